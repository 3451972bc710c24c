/*
 * Implements a server module that keeps its documents, views and named processes in host memory. A
 * command enters through the launcher object, which forwards it to Launch; that finds the process
 * by name and lets it answer in the caller's buffer. Documents enter through
 * CreateDocumentShowOrHide and leave through DestroyDocument, and both must keep the ordered list,
 * the name index and the count of unindexed documents in step, since FindDocumentByName relies on
 * all three agreeing. The launcher and the documents can outlive the module when callers still
 * hold references, so the destructor cuts their links back to it.
 */
#include "HostServerModule.h"

#include <algorithm>
#include <cstring>

#include "HostDocument.h"
#include "HostErrors.h"

namespace host {

// The module's process table as the host reaches it; owned by the module.
class HostCommandLauncher : public ICommandLauncher, public ComRefCount {
public:
    explicit HostCommandLauncher(HostServerModule* module) : module_(module) {}
    QUORIN_IUNKNOWN_IMPL(ICommandLauncher)

    HRESULT LaunchCommand(const char* processName, char* parameters, int32_t bufferSize,
                          IUnknown* context) override {
        return HostCall("ICommandLauncher.LaunchCommand", [&] {
            // A caller may still hold the launcher after the module is destroyed; the command then
            // fails with a message instead of following a dead pointer.
            if (!module_) throw HostFailure("The server module is gone");
            module_->Launch(processName, parameters, bufferSize, context);
        });
    }
    HRESULT GetCommandState(const char* processName, const char*, IUnknown*, int32_t& enabled, int32_t& checked,
                            int32_t& visible, char* firstText, char* secondText) override {
        return HostCall("ICommandLauncher.GetCommandState", [&] {
            // A null name or a detached module counts as an unknown process, so the query reports
            // it disabled and hidden rather than failing.
            const bool known = module_ && processName && module_->HasProcess(processName);
            enabled = known ? -1 : 0;
            checked = 0;
            visible = known ? -1 : 0;
            if (firstText) firstText[0] = 0;
            if (secondText) secondText[0] = 0;
        });
    }
    // Called from the module's destructor; from then on LaunchCommand throws and GetCommandState
    // reports nothing as known.
    void DetachModule() { module_ = nullptr; }

private:
    // Not counted: the module holds a reference to the launcher, so a counted pointer back would
    // keep both alive forever.
    HostServerModule* module_;
};

HostServerModule::HostServerModule(WideString name, IClient* client)
    : name_(std::move(name)), client_(client), launcher_(new HostCommandLauncher(this)) {
    // The module's own reference, given back in the destructor.
    launcher_->AddRef();
    // With neither an argument nor a current host, client_ stays null.
    if (!client_)
        if (Host* h = CurrentHost()) client_ = h->Client();
}

HostServerModule::~HostServerModule() {
    for (auto& d : documents_) {
        d->NotifyViewsDestroyed();
        // Must come before the members are released, because a document held elsewhere lives on
        // and would otherwise keep a pointer to this module.
        if (auto* hd = dynamic_cast<HostDocument*>(d.get())) hd->DetachModule();
    }
    // Detach first: the Release that follows may delete the launcher.
    launcher_->DetachModule();
    launcher_->Release();
}

HRESULT HostServerModule::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IServerModule::IID && iid != IUnknown::IID) return E_NOINTERFACE;
    *out = static_cast<IServerModule*>(this);
    AddRef();
    return S_OK;
}

void HostServerModule::AddProcess(const std::string& name, Process process) {
    processes_.emplace(name, std::move(process));
}

bool HostServerModule::HasProcess(const std::string& name) const { return processes_.count(name) != 0; }

void HostServerModule::ReturnText(char* buffer, int32_t bufferSize, const std::string& text) {
    // The comparison leaves room for the terminator: a 4-character text needs a size of 5, and a
    // size of 4 throws. Sizes of zero or less are rejected before the cast, which would turn -1
    // into a huge unsigned value.
    if (!buffer || bufferSize <= 0 || text.size() >= static_cast<size_t>(bufferSize))
        throw HostFailure("The answer (" + std::to_string(text.size() + 1) + " bytes) does not fit the " +
                          std::to_string(bufferSize < 0 ? 0 : bufferSize) + "-byte parameter buffer");
    std::memcpy(buffer, text.c_str(), text.size() + 1);
}

void HostServerModule::Launch(const char* process, char* parameters, int32_t bufferSize, IUnknown* context) {
    // A null name becomes an empty one, since std::string cannot be built from null; it normally
    // ends in the failure below.
    auto it = processes_.find(std::string(process ? process : ""));
    if (it == processes_.end())
        throw HostFailure("The server " + WideToUtf8(name_) + " has no process named \"" +
                          std::string(process ? process : "") + "\"");
    // Buffer and size are passed on as received, so a process must cope with a null or short
    // buffer itself; ReturnText does this for text answers. What it throws travels up to the
    // HostCall in LaunchCommand.
    it->second(context, parameters, bufferSize);
}

ComPtr<IServerDocument> HostServerModule::NewDocument(const WideString& kind, const WideString& fileName) {
    auto* doc = new HostDocument(this, kind, fileName);
    // Held before AddView runs, so the document is not leaked if that throws.
    ComPtr<IServerDocument> result(static_cast<IServerDocument*>(doc));
    doc->AddView(kind);
    return result;
}

HRESULT HostServerModule::ApplicationIdle() { return S_OK; }
HRESULT HostServerModule::ReceiveNotification(IUnknown*) { return S_OK; }

HRESULT HostServerModule::CreateDocument(const WideString& kind, const WideString& fileName,
                                         IServerDocument*& document) {
    return CreateDocumentShowOrHide(kind, fileName, true, document);
}

// The show flag is ignored, so this and CreateDocument give the same result.
HRESULT HostServerModule::CreateDocumentShowOrHide(const WideString& kind, const WideString& fileName, bool,
                                                   IServerDocument*& document) {
    document = nullptr;
    return HostCall("IServerModule.CreateDocument", [&] {
        ComPtr<IServerDocument> doc = NewDocument(kind, fileName);
        // A kind that NewDocument declines is not a failure: document stays null, and callers must
        // test the pointer.
        if (!doc) return;
        documents_.push_back(doc);
        // Indexed under the name the document itself reports, which an overriding NewDocument may
        // have set differently from fileName.
        if (auto* hd = dynamic_cast<HostDocument*>(doc.get()))
            byName_.Add(doc.get(), hd->FileName());
        else
            ++unnamedDocuments_;
        ComOut(&document, doc.get());
    });
}

HRESULT HostServerModule::DestroyDocument(IServerDocument* document) {
    return HostCall("IServerModule.DestroyDocument", [&] {
        auto it = std::find_if(documents_.begin(), documents_.end(),
                               [&](const ComPtr<IServerDocument>& d) { return d.get() == document; });
        // A document this module does not hold, null included, is left alone without an error.
        if (it == documents_.end()) return;
        // The erase below drops the list's reference, which may be the last; this one keeps the
        // object alive for the type test and the index removal.
        ComPtr<IServerDocument> keep = *it;
        keep->NotifyViewsDestroyed();
        documents_.erase(it);
        // The same type test as on creation, so each document is taken out of the index or the
        // count it was entered in.
        if (dynamic_cast<HostDocument*>(keep.get()))
            byName_.Remove(keep.get());
        else
            --unnamedDocuments_;
    });
}

bool HostServerModule::FindDocumentByName(const WideString& path, IServerDocument*& exact,
                                          IServerDocument*& sameButCase) const {
    // One unindexed document makes any lookup inconclusive, even for a path the index holds. Both
    // outputs are left untouched then, so callers must check the result before reading them.
    if (unnamedDocuments_) return false;
    exact = byName_.FindExact(path);
    // Filled only when there is no exact match; true with both pointers null means no document has
    // that name.
    sameButCase = exact ? nullptr : byName_.FindNoCase(path);
    return true;
}

HRESULT HostServerModule::GetClient(IClient*& client) {
    client = nullptr;
    return HostCall("IServerModule.GetClient", [&] { ComOut(&client, client_); });
}

HRESULT HostServerModule::GetCommandLauncher(ICommandLauncher*& launcher) {
    launcher = nullptr;
    return HostCall("IServerModule.GetCommandLauncher",
                    [&] { ComOut(&launcher, static_cast<ICommandLauncher*>(launcher_)); });
}

HRESULT HostServerModule::GetDocumentCount(int32_t& count) {
    return HostCall("IServerModule.GetDocumentCount", [&] { count = static_cast<int32_t>(documents_.size()); });
}

HRESULT HostServerModule::GetDocument(int32_t index, IServerDocument*& document) {
    document = nullptr;
    return HostCall("IServerModule.GetDocument", [&] {
        // With 3 documents, 0 to 2 are valid while -1 and 3 throw. Indexes shift on removal: after
        // destroying document 1, the former 2 answers to 1.
        if (index < 0 || static_cast<size_t>(index) >= documents_.size())
            throw HostFailure("Document index " + std::to_string(index) + " is out of range");
        ComOut(&document, documents_[index].get());
    });
}

HRESULT HostServerModule::GetModuleHandle(HMODULE_T& handle) {
    handle = nullptr;  // lives in the host, not in a library of its own
    return S_OK;
}

HRESULT HostServerModule::GetModuleName(WideString& name) {
    return HostCall("IServerModule.GetModuleName", [&] { name = name_; });
}

HRESULT HostServerModule::GetProcessControl(IProcessControl*& control) {
    // Success with a null pointer means there is no process control, so callers must test the
    // pointer as well as the result.
    control = nullptr;
    return S_OK;
}

HRESULT HostServerModule::GetViewCount(int32_t& count) {
    return HostCall("IServerModule.GetViewCount", [&] { count = static_cast<int32_t>(views_.size()); });
}

HRESULT HostServerModule::GetView(int32_t index, IServerView*& view) {
    view = nullptr;
    return HostCall("IServerModule.GetView", [&] {
        if (index < 0 || static_cast<size_t>(index) >= views_.size())
            throw HostFailure("View index " + std::to_string(index) + " is out of range");
        ComOut(&view, views_[index].get());
    });
}

HRESULT HostServerModule::CreateOptionsView(const WideString&, IExternalForm*& view) {
    // This and the two creators below make nothing yet succeed; views get into views_ only through
    // AddServerView.
    view = nullptr;
    return S_OK;
}
HRESULT HostServerModule::CreateServerView(IUnknown*, IServerView*& view) {
    view = nullptr;
    return S_OK;
}
HRESULT HostServerModule::CreateServerDocView(IUnknown*, IUnknown*, IServerView*& view) {
    view = nullptr;
    return S_OK;
}

HRESULT HostServerModule::RemoveServerView(IServerView* view) {
    return HostCall("IServerModule.RemoveServerView", [&] {
        // Removes every entry for this view, so one added twice is gone after a single call; an
        // unknown view changes nothing.
        views_.erase(std::remove_if(views_.begin(), views_.end(),
                                    [&](const ComPtr<IServerView>& v) { return v.get() == view; }),
                     views_.end());
    });
}

HRESULT HostServerModule::AddServerView(IServerView* view) {
    return HostCall("IServerModule.AddServerView", [&] {
        // Null is skipped without an error, so GetView has no empty entries to hand out.
        // Duplicates are kept and each counts in GetViewCount.
        if (view) views_.push_back(ComPtr<IServerView>(view));
    });
}

}  // namespace host
