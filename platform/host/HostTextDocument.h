// Plain text documents ("TEXT": logs, reports, notes) and the text editor
// server that makes them. The host keeps a text document's bytes as they are
// and writes them back unchanged.
#pragma once

#include <string>
#include <vector>

#include "HostDocument.h"
#include "HostServerModule.h"

namespace host {

// The projects a project group's text names: its "ProjectPath=" lines, in
// order (a project group is a text document of the "ProjectGroup" kind).
QUORIN_HOST_API std::vector<std::string> ProjectPathsOfGroup(const std::string& text);

struct IHostTextDocument : IUnknown {
    static constexpr GUID IID{0x2B7C4E19, 0x5A0D, 0x4F63, {0x9C, 0x21, 0x6E, 0x8B, 0x14, 0xD7, 0x30, 0xA5}};
    virtual HRESULT GetText(std::string& text) = 0;
    virtual HRESULT SetText(const std::string& text) = 0;  // marks the document modified
};

class QUORIN_HOST_API HostTextDocument : public HostDocument, public IHostTextDocument, public IHostDocumentDump {
public:
    HostTextDocument(IServerModule* module, WideString kind, WideString fileName);

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return DoAddRef(); }
    ULONG Release() override { return DoRelease(); }

    HRESULT LoadFromFile(const WideString& path) override;
    HRESULT SaveToFile(const WideString& path) override;
    // A file rewritten outside while the document is unchanged is read again,
    // so that the editor shows what the file now holds.
    HRESULT AfterExternalSave() override;

    HRESULT GetText(std::string& text) override;
    HRESULT SetText(const std::string& text) override;
    HRESULT DumpToText(std::string& text) override;

    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

// The "TextEdit" server: text documents, and the process that moves a
// view's cursor to the top of its document.
class QUORIN_HOST_API HostTextServer : public HostServerModule {
public:
    explicit HostTextServer(IClient* client = nullptr);

protected:
    ComPtr<IServerDocument> NewDocument(const WideString& kind, const WideString& fileName) override;
};

}  // namespace host
