// Edits that pick a path: the directory edit opens the folder browser, the
// file-name edit the open or save dialog; both can take files dropped on
// them.
#pragma once

#include <vector>

#include "CommonDialogs.h"
#include "XPEdits2.h"

// Options of XPSelectDirectory.
constexpr int sdNewFolder = 1;
constexpr int sdEditBox = 2;
constexpr int sdShares = 4;
constexpr int sdNewStyle = 8;
constexpr int sdFiles = 16;
constexpr int sdValidate = 32;

// Shows the folder browser; true with the chosen folder in directory. A
// directory that does not exist is cleared first (not preselected).
bool XPSelectDirectory(const AnsiString& caption, const WideString& root, AnsiString& directory,
                       TWinControl* owner, int options);

// What both path edits share: taking dropped files.
class TXPPathEdit : public TXPCustomButtonEdit {
public:
    using TXPCustomButtonEdit::TXPCustomButtonEdit;
    bool AcceptFiles() const { return acceptFiles_; }
    void SetAcceptFiles(bool v);
    // The files of the drop being handled (valid during OnDropFiles).
    const std::vector<AnsiString>& DroppedFiles() const { return dropped_; }
    TNotifyEvent OnDropFiles;

protected:
    void CreateWnd() override;
    void DestroyWindowHandle() override;
    void WndProc(TMessage& message) override;

private:
    bool acceptFiles_ = false;
    std::vector<AnsiString> dropped_;
};

class TXPDirectoryEdit : public TXPPathEdit {
public:
    explicit TXPDirectoryEdit(TComponent* owner) : TXPPathEdit(owner) {}
    // The browser's caption ("Select Directory" when empty).
    AnsiString DialogText;
    // Where to start when the edit is empty.
    AnsiString InitialDir;
    // A chosen folder is appended after ";" to a non-empty text.
    bool MultipleDirs = false;
    void ButtonClick() override;
    TBitmap* Glyph(TXPEditButton*) override { return EditGlyph("XPDIR"); }
};

class TXPFileNameEdit : public TXPPathEdit {
public:
    explicit TXPFileNameEdit(TComponent* owner) : TXPPathEdit(owner) {}
    bool UseSaveDialog = false;
    AnsiString DefaultExt;
    AnsiString Filter;
    int FilterIndex = 0;
    AnsiString InitialDir;
    TOpenOptions Options{ofHideReadOnly, ofPathMustExist, ofFileMustExist, ofEnableSizing};
    AnsiString Title;
    // The dialog, made on the first click and kept.
    TOpenDialog* Dialog() const { return dialog_; }
    void ButtonClick() override;
    TBitmap* Glyph(TXPEditButton*) override { return EditGlyph("XPFILENAME"); }

private:
    TOpenDialog* dialog_ = nullptr;
};
