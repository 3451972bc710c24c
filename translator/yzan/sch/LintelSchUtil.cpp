/*
 * Handles the host side of a schematic import: the project, its files and documents, saving,
 * views, a shared scratch label and some text helpers. CreateProjectForImport comes first, since
 * it fills ProjectPath and ProjectDir in the loader state, which CurrentProject and CreateDocument
 * read; FinishImport closes the run. File names pass through ImportTargetPath, and files made here
 * are recorded in one shared set, so the import can reuse or delete its own files while leaving
 * older ones alone.
 */
#include "LintelSchUtil.h"

#include <filesystem>
#include <set>

#include "LintelObjects.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_CommandLauncher.h"
#include "RT_DocumentUtils.h"
#include "RT_ImportHostServices.h"
#include "RT_Workspace.h"
#include "Rt_Param.h"
#include "Rt_Schematic.h"
#include "Rt_forms.h"
#include "WinFiles.h"
#include "WinGdi.h"
#include "WinUser.h"

namespace lintel {

namespace {

// Keys are absolute, normalised paths, so two spellings of one file, such as a/../b and b, match.
// Membership decides whether a file may be reused or deleted.
std::set<AnsiString>& CreatedFiles() {
    static std::set<AnsiString> files;
    return files;
}

AnsiString AbsolutePath(const AnsiString& path) {
    if (path.empty()) return path;
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::absolute(std::filesystem::path(path), ec);
    return ec ? path : AnsiString(p.lexically_normal().string());
}

ComPtr<IWorkspace> Workspace() { return GetWorkspace(); }

}  // namespace

// ---------------------------------------------------------------------------
// Loader status

void BeginLoaderStatus() {
    // EndLoaderStatus must pop what is pushed here; CreateProjectForImport and FinishImport form
    // that pair.
    StatusBarPush();
    StatusBarSetState(2, u"Importing Y-ZAN 2000 ASCII design");
}

void SetLoaderStatusText(const AnsiString& text) { StatusBarSetState(2, AnsiToWide(text)); }

void EndLoaderStatus() { StatusBarPop(); }

std::vector<AnsiString>& PendingLogNotes() {
    static std::vector<AnsiString> notes;
    return notes;
}

// ---------------------------------------------------------------------------
// Files of this import

bool CreatedByThisImport(const AnsiString& path) { return CreatedFiles().count(AbsolutePath(path)) > 0; }
void ForgetCreatedFiles() { CreatedFiles().clear(); }

// Picks a path that does not overwrite a file from before the import: if Top.SchDoc is such a
// file, the answer is Top (1).SchDoc, or the next free number. Nothing is created or reserved, so
// the caller must make the file before asking for another name.
AnsiString ImportTargetPath(const AnsiString& folder, const AnsiString& name, bool note) {
    const AnsiString first = IncludeTrailingPathDelimiter(folder) + name;
    if (!FileExists(first) || CreatedByThisImport(first)) return first;
    const AnsiString extension = ExtractFileExt(name);
    const AnsiString base = name.substr(0, name.size() - extension.size());
    for (int32_t n = 1;; ++n) {
        const AnsiString candidate = IncludeTrailingPathDelimiter(folder) + base + " (" + IntToStr(n) + ")" + extension;
        if (!FileExists(candidate)) {
            if (note)
                PendingLogNotes().push_back("The file " + first + " exists already and is kept; " +
                                        ExtractFileName(candidate) + " is written instead.");
            return candidate;
        }
    }
}

// Answers whether the file exists afterwards, not whether this call made it; an exception from the
// creation is turned into that same answer.
bool CreateEmptyDocumentFile(const AnsiString& path) {
    SetLoaderStatusText(ExtractFileName(path));
    bool made = false;
    try {
        made = CreateEmptyFile(path, true);
    } catch (...) {
        made = false;
    }
    const bool exists = FileExists(path);
    // Only a file made by this call is recorded. Recording an older one would let later steps
    // reuse or delete it.
    if (made && exists) CreatedFiles().insert(AbsolutePath(path));
    return exists;
}

// ---------------------------------------------------------------------------
// Project

ComPtr<IProject> CurrentProject() {
    ComPtr<IWorkspace> workspace = Workspace();
    // The project is looked up by path on each call instead of being held, so the answer is null
    // until ProjectPath is set or while there is no workspace.
    if (!workspace || Loader().ProjectPath.empty()) return nullptr;
    return ComFetch<IProject>(
        [&](IProject*& p) { return workspace->GetProjectByPath(AnsiToWide(Loader().ProjectPath), p); });
}

void NotifyImportBegins() {
    if (ComPtr<IClient> client = GetClient())
        if (ComPtr<IClientImportBracket> bracket = client.as<IClientImportBracket>()) bracket->BeginImport();
}

void NotifyImportEnds() {
    if (ComPtr<IClient> client = GetClient())
        if (ComPtr<IClientImportBracket> bracket = client.as<IClientImportBracket>()) bracket->EndImport(0);
}

// With ProjectGiven set, ProjectPath must already be filled and that project is opened. Otherwise
// a folder and an empty project file are made first, and ProjectPath is set from them. ProjectDir
// follows from ProjectPath in both cases.
void CreateProjectForImport(const AnsiString& fileName, const AnsiString& outputDirectory) {
    TLoaderState& state = Loader();
    BeginLoaderStatus();
    ComPtr<IWorkspace> workspace = Workspace();
    if (!state.ProjectGiven) {
        // Absolute paths throughout: the current folder is never changed.
        const AnsiString source = AbsolutePath(fileName);
        AnsiString folder;
        if (!outputDirectory.empty()) {
            folder = AbsolutePath(outputDirectory);
            if (!DirectoryExists(folder)) CreateDir(folder);
        } else {
            const AnsiString parent = ExtractFilePath(source);
            const AnsiString name = ExtractFileName(source);
            AnsiString candidate = "Imported " + name;
            // If "Imported top.asc" exists, the next import of top.asc goes to "Imported (1)
            // top.asc", which keeps the results apart.
            for (int32_t n = 1; DirectoryExists(parent + candidate); ++n)
                candidate = Format("Imported (%d) %s", n, name);
            folder = parent + candidate;
            CreateDir(folder);
        }
        const AnsiString projectName =
            ChangeFileExt(ExtractFileName(source), state.IsDesignRoad ? ".PrjPcb" : ".LibPkg");
        // The name may come back with a number when the output folder already holds such a
        // project, so the state must take this result and not projectName.
        const AnsiString project = ImportTargetPath(folder, projectName);
        CreateEmptyDocumentFile(project);
        state.ProjectPath = project;
        if (workspace && FileExists(project))
            ComFetch<IProject>([&](IProject*& p) { return workspace->OpenProjectByPath(AnsiToWide(project), 0, p); });
    } else if (workspace) {
        ComFetch<IProject>([&](IProject*& p) { return workspace->OpenProjectByPath(AnsiToWide(state.ProjectPath), 0, p); });
    }
    state.ProjectDir = IncludeTrailingPathDelimiter(ExtractFilePath(state.ProjectPath));
    NotifyImportBegins();
}

AnsiString FindProjectLibraryDocument() {
    ComPtr<IProject> project = CurrentProject();
    if (!project) return AnsiString();
    int32_t count = 0;
    project->GetDocumentCount(count);
    for (int32_t i = 0; i < count; ++i) {
        ComPtr<IDocument> document = ComFetch<IDocument>([&](IDocument*& d) { return project->GetDocument(i, d); });
        if (!document) continue;
        WideString kind, path;
        document->GetDocumentKind(kind);
        if (!SameText(WideToAnsiString(kind), "SCHLIB")) continue;
        document->GetFullPath(path);
        return WideToAnsiString(path);
    }
    return AnsiString();
}

// The project must not be null. The library leaves the project and is closed in the client before
// its file is deleted.
void RemoveCreatedLibrary(IProject* project) {
    AnsiString& library = Loader().CreatedLibraryPath;
    if (library.empty()) return;
    // A copy is needed because library refers to the loader state itself, which is cleared next so
    // that a second call does nothing.
    const AnsiString path = library;
    library.clear();
    // A library that this import did not make stays in the project and on disk.
    if (!FileExists(path) || !CreatedByThisImport(path)) return;
    project->RemoveDocument(AnsiToWide(path));
    if (ComPtr<IClient> client = GetClient()) {
        ComPtr<IServerDocument> document =
            ComFetch<IServerDocument>([&](IServerDocument*& d) { return client->GetDocumentByPath(AnsiToWide(path), d); });
        if (document) client->CloseDocument(document.get());
    }
    DeleteFile(path);
}

// The library and the imported source file are taken out before SaveProject, so the saved project
// does not list them. The end notice comes last, after the save.
void FinishImport(const AnsiString& fileName) {
    EndLoaderStatus();
    if (ComPtr<IProject> project = CurrentProject()) {
        if (Loader().IsDesignRoad) RemoveCreatedLibrary(project.get());
        if (Loader().ProjectGiven && FileExists(fileName)) project->RemoveDocument(AnsiToWide(AbsolutePath(fileName)));
        lintel::SaveProject(project.get(), true);
    }
    NotifyImportEnds();
}

// The path is filled on every route, but document is opened only for SCH and SCHLIB. Other kinds
// are added to the project as generated documents and leave document null. A file that cannot be
// made ends the call with EApiErr.
void CreateDocument(const AnsiString& name, const AnsiString& kind, AnsiString& path,
                    ComPtr<IServerDocument>& document) {
    document = nullptr;
    path = ImportTargetPath(Loader().ProjectDir, name);
    ComPtr<IProject> project = CurrentProject();
    ComPtr<IClient> client = GetClient();
    const bool schematic = SameText(kind, "SCH") || SameText(kind, "SCHLIB");
    auto open = [&] {
        if (client)
            document = ComFetch<IServerDocument>(
                [&](IServerDocument*& d) { return client->OpenDocument(AnsiToWide(kind), AnsiToWide(path), d); });
    };
    // A sheet this import made already (two sheets of one name) is opened.
    if (FileExists(path) && SameText(kind, "SCH")) {
        // ImportTargetPath returns an existing path only for a file of this import, so an older
        // sheet of the same name is not opened here.
        open();
        return;
    }
    // Without a project (a database library goes among the free
    // documents) the document is made all the same, as a free one.
    if (!project && (!schematic || Loader().ProjectDir.empty())) return;
    if (!CreateEmptyDocumentFile(path)) throw EApiErr("Error creating Document!");
    if (!project) {
        if (SameText(kind, "SCHLIB")) Loader().CreatedLibraryPath = path;
        open();
        return;
    }
    if (schematic) {
        OleCheck(project->AddSourceDocument(AnsiToWide(path)));
        if (SameText(kind, "SCHLIB")) Loader().CreatedLibraryPath = path;
        open();
    } else {
        OleCheck(project->AddGeneratedDocument(AnsiToWide(path)));
    }
}

void SaveDocument(IServerDocument* document, bool modified, const AnsiString& format) {
    if (!document) return;
    SaveDocumentAs(document, modified, format);
}

ComPtr<IServerDocument> HostDocumentOf(ISch_Document* document) {
    ComPtr<IClient> client = GetClient();
    if (!document || !client) return nullptr;
    WideString path;
    document->GetState_DocumentName(path);
    return ComFetch<IServerDocument>([&](IServerDocument*& d) { return client->GetDocumentByPath(path, d); });
}

void SaveDocumentBinary(ISch_Document* document, bool modified) {
    SaveDocument(HostDocumentOf(document).get(), modified, "BINARY");
}

// The inner call needs its leading :: to reach the global function; without it this function would
// call itself without end.
void SaveProject(IProject* project, bool modified) {
    if (!project) return;
    project->PrepareForSave();
    ::SaveProject(project, modified);
}

namespace {
template <class F>
void ForEachDocumentView(ISch_Document* document, F f) {
    ComPtr<IServerDocument> host = HostDocumentOf(document);
    if (!host) return;
    int32_t count = 0;
    host->GetCount(count);
    for (int32_t i = 0; i < count; ++i) {
        ComPtr<IServerDocumentView> view =
            ComFetch<IServerDocumentView>([&](IServerDocumentView*& v) { return host->GetView(i, v); });
        if (view) f(view.get());
    }
}
}  // namespace

void RefreshDocumentViews(ISch_Document* document) {
    ForEachDocumentView(document, [](IServerDocumentView* view) { view->UpdateView(); });
}

void ZoomDocument(ISch_Document* document, int32_t zoom) {
    ForEachDocumentView(document, [&](IServerDocumentView* view) {
        // Each view gets its own writable buffer, passed on with its size. The longest text,
        // "ZoomLevel=-2147483648", has 21 characters and fits.
        char buffer[64];
        const AnsiString text = "ZoomLevel=" + IntToStr(zoom);
        std::snprintf(buffer, sizeof buffer, "%s", text.c_str());
        RunProcess("SCH:Zoom", buffer, static_cast<int32_t>(sizeof buffer), view);
    });
}

// Uses the first view for which a window is found, with the client's main window as a substitute.
// The answer 0 means unknown, so callers must test it before dividing by it.
int32_t DocumentPixelsPerInch(IServerDocument* document) {
    if (!document) return 0;
    int32_t count = 0;
    document->GetCount(count);
    for (int32_t i = 0; i < count; ++i) {
        ComPtr<IServerDocumentView> view =
            ComFetch<IServerDocumentView>([&](IServerDocumentView*& v) { return document->GetView(i, v); });
        if (!view) continue;
        HWND window = nullptr;
        view->GetWindowHandle(window);
        if (!window)
            if (ComPtr<IClient> client = GetClient()) client->GetMainWindowHandle(window);
        if (!window) continue;
        HDC dc = GetDC(window);
        const int32_t pixels = GetDeviceCaps(dc, LOGPIXELSY);
        ReleaseDC(window, dc);
        return pixels;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Scratch label

ComPtr<ISch_Label>& ScratchLabel() {
    static ComPtr<ISch_Label> label;
    return label;
}

// Keeps the present label if it still answers as a label; otherwise makes a new one. Without a
// schematic server the holder stays as it is.
void CreateScratchLabel() {
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    if (!server) return;
    ComPtr<ISch_Label>& label = ScratchLabel();
    if (label) {
        int32_t kind = 0;
        if (SUCCEEDED(label->GetState_ObjectId(kind)) && kind == eSchLabel) return;
    }
    ComPtr<ISch_BasicContainer> object =
        ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& o) { return server->SchObjectFactory(eSchLabel, 0, o); });
    label = object ? object.as<ISch_Label>() : nullptr;
}

void DestroyScratchLabel() {
    ComPtr<ISch_Label>& label = ScratchLabel();
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    if (!label) return;
    // The local reference keeps the object alive while the shared holder is emptied, so
    // ScratchLabel does not hand out a label that is being destroyed.
    ComPtr<ISch_Label> held = label;
    label = nullptr;
    if (server) server->DestroySchObject(held.get());
}

// ---------------------------------------------------------------------------
// Tokenizer

TStringTokenizer::TStringTokenizer(const AnsiString& delimiters, const AnsiString& text) : delimiters_(delimiters) {
    SetText(text);
}

void TStringTokenizer::SetText(const AnsiString& text) {
    text_ = text;
    tokenNumber_ = 0;
    token_.clear();
    offset_ = 0;
    length_ = static_cast<int32_t>(text.size());
    tokenCount_ = CountTokens();
}

// A run of delimiters separates only once, so "a,,b" split at commas gives a and b. Tokens are
// trimmed, so blanks between two delimiters give an empty token with the answer true; the end of
// the text is told by false alone.
bool TStringTokenizer::NextToken() {
    if (offset_ < 0) return false;
    if (delimiters_.empty()) {
        // The whole text once; then the tokenizer is finished.
        if (offset_ >= length_ && tokenNumber_ > 0) return false;
        token_ = text_;
        offset_ = length_;
        ++tokenNumber_;
        return true;
    }
    int32_t at = offset_;
    while (at < length_ && IsDelimiter(text_[static_cast<size_t>(at)])) ++at;
    if (at >= length_) {
        offset_ = length_;
        token_.clear();
        return false;
    }
    int32_t end = at;
    while (end < length_ && !IsDelimiter(text_[static_cast<size_t>(end)])) ++end;
    token_ = Trim(text_.substr(static_cast<size_t>(at), static_cast<size_t>(end - at)));
    // Steps over the one delimiter that ended the token; further ones are skipped by the next
    // call.
    offset_ = end < length_ ? end + 1 : length_;
    ++tokenNumber_;
    return true;
}

// Counts one for the start of the text and one more for each delimiter run with text after it, so
// "a,b," gives 2: the last run reaches the end and adds nothing.
int32_t TStringTokenizer::CountTokens() const {
    if (text_.empty()) return 0;
    int32_t count = 1;
    size_t at = 0;
    for (;;) {
        while (at < text_.size() && !IsDelimiter(text_[at])) ++at;
        if (at >= text_.size()) break;
        while (at < text_.size() && IsDelimiter(text_[at])) ++at;
        if (at >= text_.size()) break;
        ++count;
    }
    return count;
}

// ---------------------------------------------------------------------------
// Text helpers

bool IsIdentifier(const AnsiString& text) {
    // Only ASCII letters, digits and the underscore pass. A leading digit is accepted, and so is
    // empty text, so callers that need a name must test for empty themselves.
    for (char c : text) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

void ReplaceFirstNoCase(AnsiString& text, const AnsiString& pattern, const AnsiString& replacement) {
    if (pattern.empty()) return;
    // The position is found in the uppercase copy and used in the original, which relies on
    // UpperCase keeping the length. The replacement is not searched again.
    const size_t at = UpperCase(text).find(UpperCase(pattern));
    if (at != AnsiString::npos) text.replace(at, pattern.size(), replacement);
}

// The text is parsed into a list, changed and written back whole. An existing parameter gets the
// new value instead of a second entry.
void SetStringParameter(AnsiString& paramText, const AnsiString& name, const AnsiString& value) {
    TParameterList list;
    list.SetState_FromString(paramText);
    if (TParameter* existing = list.FindParameter(name)) existing->Value = Trim(value);
    else list.AddParameter(name, Trim(value));
    paramText = list.GetState_ToString();
}

// The array size must match the number of names: a larger size would leave null pointers, which
// IsSimParameterName would pass to SameText.
const char* const cSimParameterNames[22] = {
    "SimType",    "SimModel",   "SimFile",    "SimPins",    "SimNetlist", "SimDefaults", "SimField1",  "SimField2",
    "SimField3",  "SimField4",  "SimField5",  "SimField6",  "SimField7",  "SimField8",   "SimField9",  "SimField10",
    "SimField11", "SimField12", "SimField13", "SimField14", "SimField15", "SimField16"};

bool IsSimParameterName(const AnsiString& name) {
    for (const char* n : cSimParameterNames)
        if (SameText(name, n)) return true;
    return false;
}

AnsiString DefaultModelPath() { return "C:\\Program Files\\Y-ZAN 2002\\Lib\\Sim\\"; }

AnsiString ExpandModelPath(const AnsiString& text) {
    static const AnsiString placeholder = "{MODEL_PATH}";
    // The placeholder is written in capitals because it is compared with uppercase text, so any
    // case in the input matches. Only the first occurrence is replaced.
    const size_t at = UpperCase(text).find(placeholder);
    if (at == AnsiString::npos) return text;
    AnsiString out = text;
    out.erase(at, placeholder.size());
    // The inserted path ends with a backslash, so one that follows the placeholder is dropped:
    // {model_path}\d.mdl becomes the default path directly followed by d.mdl.
    if (at < out.size() && out[at] == '\\') out.erase(at, 1);
    AnsiString path = DefaultModelPath();
    if (path.empty() || path.back() != '\\') path += '\\';
    out.insert(at, path);
    return out;
}

}  // namespace lintel
