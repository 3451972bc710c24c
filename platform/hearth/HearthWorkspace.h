// The workspace: the open projects (the "Hearth" server's project
// documents), the focused one, the free-documents project and the message
// list. One per loaded library.
#pragma once

#include <vector>

#include "HearthApi.h"
#include "RT_Workspace.h"

namespace hearth {

class HearthServer;
class ProjectDocument;

// The host's message list: every entry is kept (for tests and the host's
// own output) and shown among the host's messages.
class MessageLog : public IMessagesManager, public IHearthMessageLog, public IHearthMessageService, public ComRefCount {
public:
    QUORIN_IUNKNOWN_IMPL(IMessagesManager, IHearthMessageLog, IHearthMessageService)

    HRESULT AddMessage(const WideString& messageClass, const WideString& text, const WideString& source,
                       const WideString& document, const WideString& process, const WideString& parameters,
                       int32_t imageIndex, int32_t reserved1, int32_t reserved2, int32_t reserved3) override;
    HRESULT GetMessageCount(int32_t& count) override;
    HRESULT GetMessage(int32_t index, HearthMessage& message) override;
    HRESULT ClearMessages() override;
    // The message service: always takes messages.
    HRESULT IsActive(int32_t& active) override;
    HRESULT AddMessage(const WideString& text) override;

private:
    void Keep(HearthMessage message);
    std::vector<HearthMessage> messages_;
};

class Workspace : public IWorkspace, public ComRefCount {
public:
    // The library's workspace, made on first use.
    static Workspace& Instance();
    // The workspace when it was made, else nullptr.
    static Workspace* Existing();
    // Frees it (at unload).
    static void Free();

    QUORIN_IUNKNOWN_IMPL(IWorkspace, IDMObject)

    HRESULT GetProjectByPath(const WideString& path, IProject*& project) override;
    HRESULT OpenProjectByPath(const WideString& path, int32_t mode, IProject*& project) override;
    HRESULT GetFreeDocumentsProject(IProject*& project) override;
    HRESULT GetSpecialDocumentPath(const WideString& name, WideString& path) override;
    HRESULT GetMessagesManager(IMessagesManager*& manager) override;
    HRESULT GetFocusedProject(IProject*& project) override;
    // Eight capitals counting up from "AAAAAAAA"; every id handed out is kept.
    HRESULT GetNewUniqueId(WideString& id) override;
    const std::vector<WideString>& IssuedUniqueIds() const { return uniqueIds_; }

    void SetServer(HearthServer* server) { server_ = server; }
    HearthServer* Server() const { return server_; }
    void Focus(ProjectDocument* project) { focused_ = project; }
    void Forget(ProjectDocument* project);
    ProjectDocument* Focused() const { return focused_; }
    // The open projects in the order opened.
    std::vector<ProjectDocument*> Projects() const;
    ProjectDocument* FindProject(const WideString& fileName) const;
    MessageLog& Messages() { return *messages_; }

private:
    Workspace();
    ~Workspace() override;

    HearthServer* server_ = nullptr;       // not counted: the host owns its servers
    ProjectDocument* focused_ = nullptr;   // not counted: its server owns it
    ComPtr<ProjectDocument> free_;
    ComPtr<MessageLog> messages_;
    std::vector<WideString> uniqueIds_;
};

}  // namespace hearth
