// The output-structure page of the CADSTAR wizard: how the analysed files
// are grouped into output projects (all libraries in one, each design in
// one named after it), shown as a tree of projects, files and the documents
// each file makes; files move or copy (Ctrl) between projects by dragging;
// the output folder is proposed and handed to the import with the projects.
#pragma once

#include <functional>
#include <memory>

#include "ExtCtrls.h"
#include "Forms.h"
#include "ProjectManager.h"
#include "StdCtrls.h"

class TCsFile;
class TXPDirectoryEdit;
class TdxTreeList;
class TdxTreeListNode;

class TCsOutputLibraryFrame : public TFrame {
public:
    explicit TCsOutputLibraryFrame(TComponent* owner);
    ~TCsOutputLibraryFrame() override;

    // The default structure of the lists (path -> TCsFile, not owned).
    void SetFiles(const TStrings& libraries, const TStrings& designs);
    // The directory text is not empty and names an existing folder.
    bool IsOutputDirectoryValid() const;
    // The directory text, and a copy of every project with its files in
    // manager (projects in name order, files in path order).
    void DistributeLibraries(AnsiString& outputDir, TProjectManager& manager) const;
    void SuggestOutputDirectory();
    void RebuildTree();
    // Run when the directory changes.
    std::function<void()> OnChanged;

    // Whether the dragged file row may be dropped on target with Ctrl held
    // (copy) or not; and the drop itself.
    bool CanDrop(TdxTreeListNode* dragged, TdxTreeListNode* target, bool copy) const;
    void Drop(TdxTreeListNode* dragged, TdxTreeListNode* target, bool copy);

    TStringList Libraries, Designs;
    std::unique_ptr<TProjectManager> Projects;

    TPanel* Panel_IntLibTop;
    TLabel* Label_IntLibDesc;
    TLabel* Label_IntLibDir;
    TXPDirectoryEdit* DirEdit_IntLib;
    TPanel* Panel_IntLibBorder;
    TdxTreeList* Grid_IntLib;
    TPanel* Panel_IntLibCommands;

private:
    TProject* ProjectOfRow(TdxTreeListNode* node) const;
    void AddFileRow(TdxTreeListNode* projectRow, TCsFile* file);

    TPoint hintPoint_{-1, -1};
};

// The host's default extension of a document kind ("PCBPROJECT"), without
// the point; fallback without a host.
AnsiString CsHostExtension(const char* kind, const char* fallback);
