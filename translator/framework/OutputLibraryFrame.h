// The output-library page of the importer wizards: the libraries to import
// in one project named "Libraries.<PCB project extension>", shown as a tree
// (project, library files, their documents) below an output folder edit.
// The wizard that holds it is told when the folder changes.
#pragma once

#include "ExtCtrls.h"
#include "FrameChangeNotify.h"
#include "StdCtrls.h"

class TDocIconManager;
class TProjectManager;
class TXPDirectoryEdit;
class TdxTreeList;

class TOutputLibraryFrame : public TPanel {
public:
    TOutputLibraryFrame(TComponent* owner, TWinControl* parent);
    ~TOutputLibraryFrame() override;

    // Told (FrameChanged) when the output folder changes; not owned.
    void SetWizardForm(IFrameChangeNotify* wizard) { wizard_ = wizard; }
    // Keeps the files (path -> importer file, not owned) and puts them all
    // into one project; icons may be nullptr.
    void Setup(TDocIconManager* icons, const TStrings& files);
    // The output folder edit names a folder that exists.
    bool HasOutputDirectory() const;
    // The output folder, and each project of the page as a project of the
    // same name in manager (when the name is free) with the same files.
    void DistributeLibraries(AnsiString& outputFolder, TProjectManager& manager) const;
    // "Libraries.<PCB project extension>".
    static AnsiString LibraryProjectName();

    TLabel* Label_Description;
    TXPDirectoryEdit* DirEdit_LibraryDir;
    TdxTreeList* TreeList_Library;

private:
    IFrameChangeNotify* wizard_ = nullptr;
    TStringList files_;  // path -> importer file
};
