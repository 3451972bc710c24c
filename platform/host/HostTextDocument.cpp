#include "HostTextDocument.h"

#include "HostErrors.h"
#include "WinFiles.h"

namespace host {

HostTextDocument::HostTextDocument(IServerModule* module, WideString kind, WideString fileName)
    : HostDocument(module, std::move(kind), std::move(fileName)) {}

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
    HRESULT hr = HostDocument::AfterExternalSave();
    if (FAILED(hr)) return hr;
    return HostCall("IServerDocument.AfterExternalSave", [&] {
        if (Modified()) return;
        std::string bytes;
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

HRESULT HostTextDocument::DumpToText(std::string& text) {
    return HostCall("IHostDocumentDump.DumpToText", [&] {
        text = AnsiToUtf8(text_);
        if (!text.empty() && text.back() != '\n') text += '\n';
    });
}

HostTextServer::HostTextServer(IClient* client) : HostServerModule(u"TextEdit", client) {
    AddProcess("MoveCursorToTopOfDocument", [](IUnknown* context, char*, int32_t) {
        ComPtr<IServerDocumentView> view;
        if (context) context->QueryInterface(IServerDocumentView::IID, view.put_void());
        if (!view) throw HostFailure("MoveCursorToTopOfDocument needs the view of a text document");
        if (auto* v = dynamic_cast<HostDocumentView*>(view.get())) v->SetParameters(u"Line=1");
    });
}

ComPtr<IServerDocument> HostTextServer::NewDocument(const WideString& kind, const WideString& fileName) {
    auto* doc = new HostTextDocument(this, kind, fileName);
    ComPtr<IServerDocument> result(static_cast<IServerDocument*>(doc));
    doc->AddView(u"Text", u"Line=1");
    return result;
}

}  // namespace host
