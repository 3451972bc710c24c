/*
 * Keeps track of which projects are open and focused, finds or opens them by path, and collects
 * messages. The list of projects is not stored but read from the registered server's documents on
 * each call, so without a server it is empty. The server and the focused project are held as plain
 * pointers, and their owners must clear them through SetServer, Focus or Forget before they die.
 * One global instance is made by Instance and released by Free.
 */
#include "HearthWorkspace.h"

#include "HearthProject.h"
#include "HearthServer.h"
#include "HostApi.h"
#include "HostErrors.h"
#include "HostText.h"

namespace hearth {
namespace {

Workspace* gWorkspace = nullptr;  // plain: made on first use, freed at unload

// NewDocument in the server makes a ProjectDocument for these same two kinds, so a further project
// kind needs a change in both places.
bool IsProjectKind(const WideString& kind) {
    return host::SameNoCase(kind, WideString(u"PCBPROJECT")) ||
           host::SameNoCase(kind, WideString(u"INTEGRATEDLIBRARY"));
}

}  // namespace

// ---------------------------------------------------------------------------
// MessageLog

void MessageLog::Keep(HearthMessage message) {
    // Both AddMessage forms end here. Class "Error" with text "x" is noted as "Message Error: x";
    // the note is written before the move, which may empty the message.
    std::string line = "Message";
    if (!message.messageClass.empty()) line += " " + ToUtf8(message.messageClass);
    NoteToHost(line + ": " + ToUtf8(message.text));
    messages_.push_back(std::move(message));
}

HRESULT MessageLog::AddMessage(const WideString& messageClass, const WideString& text, const WideString& source,
                               const WideString& document, const WideString& process, const WideString& parameters,
                               int32_t imageIndex, int32_t, int32_t, int32_t) {
    return host::HostCall("IMessagesManager.AddMessage", [&] {
        Keep(HearthMessage{messageClass, text, source, document, process, parameters, imageIndex});
    });
}

HRESULT MessageLog::GetMessageCount(int32_t& count) {
    count = static_cast<int32_t>(messages_.size());
    return S_OK;
}

HRESULT MessageLog::GetMessage(int32_t index, HearthMessage& message) {
    return host::HostCall("IHearthMessageLog.GetMessage", [&] {
        // Indexes count from zero, and the sign is tested before the cast to an unsigned type.
        if (index < 0 || static_cast<size_t>(index) >= messages_.size())
            throw host::HostFailure("Message index " + std::to_string(index) + " is out of range");
        message = messages_[index];
    });
}

HRESULT MessageLog::ClearMessages() {
    messages_.clear();
    return S_OK;
}

HRESULT MessageLog::IsActive(int32_t& active) {
    active = 1;
    return S_OK;
}

HRESULT MessageLog::AddMessage(const WideString& text) {
    return host::HostCall("IHearthMessageService.AddMessage", [&] {
        HearthMessage m;
        m.text = text;
        m.source = u"Quorin Designer";
        Keep(std::move(m));
    });
}

// ---------------------------------------------------------------------------
// Workspace

Workspace& Workspace::Instance() {
    if (!gWorkspace) {
        gWorkspace = new Workspace;
        // This is the workspace's own reference, given back by Free; it keeps the object alive
        // while callers take and release theirs.
        gWorkspace->AddRef();
    }
    return *gWorkspace;
}

Workspace* Workspace::Existing() { return gWorkspace; }

void Workspace::Free() {
    Workspace* w = gWorkspace;
    // Cleared before the release, so that Existing answers null while the destructor runs.
    gWorkspace = nullptr;
    if (w) w->Release();
}

Workspace::Workspace() : free_(new ProjectDocument(nullptr, WideString(), WideString())), messages_(new MessageLog) {}

Workspace::~Workspace() = default;

void Workspace::Forget(ProjectDocument* project) {
    // Another project's focus is left alone, and no other project takes over when the focused one
    // goes.
    if (focused_ == project) focused_ = nullptr;
}

// The pointers are not counted, so they are good only while the documents stay open. A document
// that cannot tell its kind is skipped.
std::vector<ProjectDocument*> Workspace::Projects() const {
    std::vector<ProjectDocument*> projects;
    if (!server_) return projects;
    for (const auto& d : server_->Documents()) {
        WideString kind;
        if (FAILED(d->GetKind(kind)) || !IsProjectKind(kind)) continue;
        if (auto* p = dynamic_cast<ProjectDocument*>(d.get())) projects.push_back(p);
    }
    return projects;
}

ProjectDocument* Workspace::FindProject(const WideString& fileName) const {
    for (ProjectDocument* p : Projects())
        if (host::SameNoCase(p->FileName(), fileName)) return p;
    return nullptr;
}

HRESULT Workspace::GetProjectByPath(const WideString& path, IProject*& project) {
    project = nullptr;
    return host::HostCall("IWorkspace.GetProjectByPath", [&] {
        ProjectDocument* found = nullptr;
        // An empty path means the focused project. Otherwise a project's own file name wins over a
        // project that merely holds the path, and the free-documents project comes last. Without a
        // match the result is null.
        if (path.empty()) {
            found = focused_;
        } else if (!(found = FindProject(path))) {
            for (ProjectDocument* p : Projects())
                if (p->Holds(path)) {
                    found = p;
                    break;
                }
            if (!found && free_->Holds(path)) found = free_.get();
        }
        ComOut(&project, found ? static_cast<IProject*>(found) : nullptr);
    });
}

HRESULT Workspace::OpenProjectByPath(const WideString& path, int32_t mode, IProject*& project) {
    project = nullptr;
    return host::HostCall("IWorkspace.OpenProjectByPath", [&] {
        host::Host* h = host::CurrentHost();
        if (!h || !server_) throw host::HostFailure("The workspace has no host to open projects in");
        if (path.empty()) throw host::HostFailure("A project needs a file name");
        // A project that is already open is reused, so the same file is not opened twice under
        // names differing only in case.
        ProjectDocument* found = FindProject(path);
        ComPtr<IServerDocument> document;
        if (found) {
            document = static_cast<IServerDocument*>(found);
        } else {
            WideString kind;
            h->Client()->GetDocumentKindOfFile(path, kind);
            // Any other or unknown kind is opened as PCBPROJECT; the cast below then checks that a
            // project really came back.
            if (!IsProjectKind(kind)) kind = u"PCBPROJECT";
            IServerDocument* raw = nullptr;
            HRESULT hr = h->Client()->OpenDocument(kind, path, raw);
            // Attached before the result is tested, so a pointer returned along with a failure is
            // still released.
            document = ComPtr<IServerDocument>::attach(raw);
            if (FAILED(hr)) {
                WideString source, description;
                const std::string why = host::PeekThreadError(source, description) ? ": " + ToUtf8(description) : "";
                throw host::HostFailure("Cannot open the project " + ToUtf8(path) + why);
            }
            if (!document) return;  // no such file: the host has said why
            found = dynamic_cast<ProjectDocument*>(document.get());
            if (!found) throw host::HostFailure(ToUtf8(path) + " did not open as a project");
        }
        // The focus moves for every mode and before the showing, so it stays on this project even
        // if ShowDocument fails.
        focused_ = found;
        if (mode == 1) host::OleCheckHost(h->Client()->ShowDocument(document.get()), "Cannot show the project");
        ComOut(&project, static_cast<IProject*>(found));
    });
}

HRESULT Workspace::GetFreeDocumentsProject(IProject*& project) {
    project = nullptr;
    ComOut(&project, static_cast<IProject*>(free_.get()));
    return S_OK;
}

HRESULT Workspace::GetSpecialDocumentPath(const WideString& name, WideString& path) {
    // The workspace keeps no special documents (templates, the workspace file).
    path.clear();
    return S_OK;
}

HRESULT Workspace::GetMessagesManager(IMessagesManager*& manager) {
    manager = nullptr;
    ComOut(&manager, static_cast<IMessagesManager*>(messages_.get()));
    return S_OK;
}

HRESULT Workspace::GetFocusedProject(IProject*& project) {
    project = nullptr;
    ComOut(&project, focused_ ? static_cast<IProject*>(focused_) : nullptr);
    return S_OK;
}

HRESULT Workspace::GetNewUniqueId(WideString& id) {
    // The number of ids issued so far is written in base 26 from the last letter backwards. For n
    // = 27 the last two places both become B, giving "AAAAAABB". Removing entries from uniqueIds_
    // would make ids repeat.
    uint64_t n = uniqueIds_.size();
    id.assign(8, u'A');
    for (size_t i = 8; i-- > 0 && n > 0; n /= 26) id[i] = static_cast<char16_t>(u'A' + n % 26);
    uniqueIds_.push_back(id);
    return S_OK;
}

}  // namespace hearth
