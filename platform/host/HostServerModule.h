// A server module that lives inside the host: the base of the stand-in
// servers ("PCB", "SCH", "Hearth", ...) and of the servers tests register.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "HostApi.h"
#include "HostDocumentIndex.h"
#include "HostText.h"

namespace host {

class HostCommandLauncher;

class QUORIN_HOST_API HostServerModule : public IServerModule, public ComRefCount {
public:
    // A process: rewrites the caller's parameter buffer (bufferSize bytes)
    // to answer; throws (HostFailure) to fail with a message.
    using Process = std::function<void(IUnknown* context, char* parameters, int32_t bufferSize)>;

    // client: the host's client when nullptr.
    explicit HostServerModule(WideString name, IClient* client = nullptr);
    ~HostServerModule() override;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return DoAddRef(); }
    ULONG Release() override { return DoRelease(); }

    void AddProcess(const std::string& name, Process process);  // the first registration of a name wins
    bool HasProcess(const std::string& name) const;
    const WideString& Name() const { return name_; }
    const std::vector<ComPtr<IServerDocument>>& Documents() const { return documents_; }
    // The module's documents by file name (DocumentIndex), or false when it
    // holds a document whose name the module cannot follow (one not made as
    // a HostDocument): then walk Documents().
    bool FindDocumentByName(const WideString& path, IServerDocument*& exact, IServerDocument*& sameButCase) const;
    // A HostDocument of this module tells it its new file name.
    void DocumentRenamed(IServerDocument* document, const WideString& path) { byName_.Rename(document, path); }

    // Writes text into the caller's buffer; throws when it does not fit with its terminator.
    static void ReturnText(char* buffer, int32_t bufferSize, const std::string& text);

    // IServerModule
    HRESULT ApplicationIdle() override;
    HRESULT ReceiveNotification(IUnknown* notification) override;
    HRESULT CreateDocument(const WideString& kind, const WideString& fileName, IServerDocument*& document) override;
    HRESULT DestroyDocument(IServerDocument* document) override;
    HRESULT GetClient(IClient*& client) override;
    HRESULT GetCommandLauncher(ICommandLauncher*& launcher) override;
    HRESULT GetDocumentCount(int32_t& count) override;
    HRESULT GetDocument(int32_t index, IServerDocument*& document) override;
    HRESULT GetModuleHandle(HMODULE_T& handle) override;
    HRESULT GetModuleName(WideString& name) override;
    HRESULT GetProcessControl(IProcessControl*& control) override;
    HRESULT GetViewCount(int32_t& count) override;
    HRESULT GetView(int32_t index, IServerView*& view) override;
    HRESULT CreateOptionsView(const WideString& name, IExternalForm*& view) override;
    HRESULT CreateServerView(IUnknown* input, IServerView*& view) override;
    HRESULT CreateServerDocView(IUnknown* first, IUnknown* second, IServerView*& view) override;
    HRESULT RemoveServerView(IServerView* view) override;
    HRESULT AddServerView(IServerView* view) override;
    HRESULT CreateDocumentShowOrHide(const WideString& kind, const WideString& fileName, bool show,
                                     IServerDocument*& document) override;

protected:
    // Makes the document object for a kind; the base makes a HostDocument
    // with one view named after the kind. nullptr: no document of that kind.
    virtual ComPtr<IServerDocument> NewDocument(const WideString& kind, const WideString& fileName);

private:
    friend class HostCommandLauncher;
    void Launch(const char* process, char* parameters, int32_t bufferSize, IUnknown* context);

    WideString name_;
    IClient* client_;  // not counted: the host outlives its servers
    std::map<std::string, Process, NoCaseLess> processes_;
    std::vector<ComPtr<IServerDocument>> documents_;
    DocumentIndex<IServerDocument> byName_;
    size_t unnamedDocuments_ = 0;  // documents_ that byName_ cannot hold
    std::vector<ComPtr<IServerView>> views_;
    HostCommandLauncher* launcher_;
};

}  // namespace host
