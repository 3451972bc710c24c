// The directory and file-name edits.
#include "XPExtEdits.h"

#include <filesystem>

bool XPSelectDirectory(const AnsiString& caption, const WideString& root, AnsiString& directory,
                       TWinControl* /*owner*/, int /*options*/) {
    std::error_code ec;
    if (directory.empty() || !std::filesystem::is_directory(directory, ec)) directory.clear();
    AnsiString chosen = directory;
    if (!SelectDirectory(caption, WideToAnsiString(root), chosen)) return false;
    directory = chosen;
    return true;
}

void TXPPathEdit::SetAcceptFiles(bool v) {
    if (v == acceptFiles_) return;
    acceptFiles_ = v;
    if (HandleAllocated() && !IsDesigning()) DragAcceptFiles(WindowHandle(), v);
}

void TXPPathEdit::CreateWnd() {
    TXPCustomButtonEdit::CreateWnd();
    if (acceptFiles_ && !IsDesigning()) DragAcceptFiles(WindowHandle(), true);
}

void TXPPathEdit::DestroyWindowHandle() {
    if (acceptFiles_ && WindowHandle()) DragAcceptFiles(WindowHandle(), false);
    TXPCustomButtonEdit::DestroyWindowHandle();
}

void TXPPathEdit::WndProc(TMessage& m) {
    if (m.Msg != WM_DROPFILES) {
        TXPCustomButtonEdit::WndProc(m);
        return;
    }
    // The names are read for the handler and the drop is ended here.
    auto drop = reinterpret_cast<HDROP>(m.WParam);
    dropped_.clear();
    UINT count = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        UINT length = DragQueryFile(drop, i, nullptr, 0);
        std::string name(length + 1, '\0');
        DragQueryFile(drop, i, name.data(), length + 1);
        name.resize(length);
        dropped_.push_back(name);
    }
    if (OnDropFiles) OnDropFiles(this);
    dropped_.clear();
    DragFinish(drop);
    m.Result = 0;
}

void TXPDirectoryEdit::ButtonClick() {
    AnsiString text = Text();
    AnsiString start = text;
    if (!text.empty()) {
        size_t semi = text.rfind(';');
        if (semi != AnsiString::npos) start = text.substr(semi + 1);
    } else {
        start = InitialDir;
    }
    AnsiString caption = DialogText.empty() ? AnsiString("Select Directory") : DialogText;
    if (!XPSelectDirectory(caption, WideString(), start, nullptr, sdNewStyle)) return;
    SetText(!text.empty() && MultipleDirs ? text + ";" + start : start);
}

void TXPFileNameEdit::ButtonClick() {
    if (!dialog_) dialog_ = UseSaveDialog ? new TSaveDialog(this) : new TOpenDialog(this);
    AnsiString text = Text();
    size_t slash = text.find_last_of('/');
    AnsiString folder = slash == AnsiString::npos ? AnsiString() : text.substr(0, slash + 1);
    AnsiString file = slash == AnsiString::npos ? text : text.substr(slash + 1);
    dialog_->SetDefaultExt(DefaultExt);
    dialog_->SetInitialDir(folder.empty() ? InitialDir : folder);
    dialog_->SetFileName(file);
    dialog_->SetFilter(Filter);
    dialog_->SetFilterIndex(FilterIndex);
    dialog_->SetOptions(Options);
    dialog_->SetTitle(Title);
    if (dialog_->Execute()) SetText(dialog_->FileName());
}
