/*
 * Holds a text document as one string of raw bytes, which loading, saving and the text calls
 * replace or copy whole. Bytes are converted only for the dump, never in the stored text. Project
 * groups are the same kind of object, told apart by the document's kind when dumped. The server at
 * the end creates the documents and gives each its first view.
 */
#include "HostTextDocument.h"

#include "HostErrors.h"
#include "HostText.h"
#include "WinFiles.h"

namespace host {

HostTextDocument::HostTextDocument(IServerModule* module, WideString kind, WideString fileName)
    : HostDocument(module, std::move(kind), std::move(fileName)) {}

// Answers the two interfaces this class adds and leaves the rest to the base. Each cast picks the
// part of the object that belongs to the interface, so the pointer must not be replaced by a plain
// this. The added reference belongs to the caller.
HRESULT HostTextDocument::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == IHostTextDocument::IID) {
        *out = static_cast<IHostTextDocument*>(this);
        AddRef();
        return S_OK;
    }
    if (iid == IHostDocumentDump::IID) {
        *out = static_cast<IHostDocumentDump*>(this);
        AddRef();
        return S_OK;
    }
    return HostDocument::QueryInterface(iid, out);
}

HRESULT HostTextDocument::LoadFromFile(const WideString& path) {
    return HostCall("IHostDocumentFile.LoadFromFile", [&] {
        // Reads into a local string, so a failed read leaves the document's present text
        // untouched.
        std::string bytes;
        if (!ReadWholeFile(WideToAnsiString(path), bytes))
            throw HostFailure("Cannot read the text file " + WideToUtf8(path));
        text_ = std::move(bytes);
    });
}

HRESULT HostTextDocument::SaveToFile(const WideString& path) {
    return HostCall("IHostDocumentFile.SaveToFile", [&] {
        if (!WriteFileAtomically(WideToAnsiString(path), text_))
            throw HostFailure("Cannot write the text file " + WideToUtf8(path));
    });
}

HRESULT HostTextDocument::AfterExternalSave() {
    // The base goes first and its failure ends the call, so the modified flag below is read after
    // the base has done its part.
    HRESULT hr = HostDocument::AfterExternalSave();
    if (FAILED(hr)) return hr;
    return HostCall("IServerDocument.AfterExternalSave", [&] {
        // Edits not yet saved win over what the file now holds.
        if (Modified()) return;
        std::string bytes;
        // A file that cannot be read is no error here: the old text stays.
        if (ReadWholeFile(WideToAnsiString(FileName()), bytes)) text_ = std::move(bytes);
    });
}

HRESULT HostTextDocument::GetText(std::string& text) {
    return HostCall("IHostTextDocument.GetText", [&] { text = text_; });
}

HRESULT HostTextDocument::SetText(const std::string& text) {
    return HostCall("IHostTextDocument.SetText", [&] {
        text_ = text;
        SetModified(-1);
    });
}

// Walks the text line by line and keeps what follows the key, matched with case at the very start
// of a line. "ProjectPath=a.prj" gives "a.prj", while a bare "ProjectPath=" gives nothing.
std::vector<std::string> ProjectPathsOfGroup(const std::string& text) {
    std::vector<std::string> projects;
    static const std::string key = "ProjectPath=";
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a line break runs to the end of the text; start then moves past the
        // size and the loop ends.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // Lines may end in CR LF, and a CR left on would become part of the path.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.compare(0, key.size(), key) == 0 && line.size() > key.size()) projects.push_back(line.substr(key.size()));
        start = end + 1;
    }
    return projects;
}

namespace {

// A project group as the project dump prints a project: its name and kind,
// then one line per project.
std::string DumpProjectGroup(const WideString& fileName, const std::string& text) {
    const std::string path = WideToAnsiString(fileName);
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is printed.
    std::string dump = "ProjectGroup " + path.substr(path.rfind('/') + 1) + " (ProjectGroup)\n";
    for (const std::string& project : ProjectPathsOfGroup(text)) dump += "Project " + project + "\n";
    return dump;
}

}  // namespace

HRESULT HostTextDocument::DumpToText(std::string& text) {
    return HostCall("IHostDocumentDump.DumpToText", [&] {
        if (SameNoCase(Kind(), u"ProjectGroup")) {
            text = DumpProjectGroup(FileName(), text_);
            return;
        }
        text = AnsiToUtf8(text_);
        // An empty document dumps as nothing, not as a blank line.
        if (!text.empty() && text.back() != '\n') text += '\n';
    });
}

HostTextServer::HostTextServer(IClient* client) : HostServerModule(u"TextEdit", client) {
    AddProcess("MoveCursorToTopOfDocument", [](IUnknown* context, char*, int32_t) {
        ComPtr<IServerDocumentView> view;
        if (context) context->QueryInterface(IServerDocumentView::IID, view.put_void());
        // Reached both for a null context and for one that is not a document view.
        if (!view) throw HostFailure("MoveCursorToTopOfDocument needs the view of a text document");
        if (auto* v = dynamic_cast<HostDocumentView*>(view.get())) v->SetParameters(u"Line=1");
    });
}

ComPtr<IServerDocument> HostTextServer::NewDocument(const WideString& kind, const WideString& fileName) {
    auto* doc = new HostTextDocument(this, kind, fileName);
    // The smart pointer holds the document before the view is added; doc is kept to reach AddView.
    ComPtr<IServerDocument> result(static_cast<IServerDocument*>(doc));
    doc->AddView(u"Text", u"Line=1");
    return result;
}

}  // namespace host
