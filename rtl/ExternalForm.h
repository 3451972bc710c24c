// The server module of a server plug-in, and the hook that reports every
// exception of the library to the host as error information.
//
// A server plug-in subclasses TServerModule once, gives it its server name,
// registers its processes and hands it to the host from its ServerFactory:
//
//   class TMyModule : public TServerModule {
//   public:
//       explicit TMyModule(IClient* client) : TServerModule(client, "MyServer") {}
//       void RegisterCommands() override { CommandLauncher->RegisterCommand("DoIt", DoIt); }
//       void NewDocumentInstance(const WideString&, const WideString&, ComPtr<IServerDocument>& d) override {}
//   };
//   QUORIN_EXPORT HRESULT ServerFactory(IClient* client, IServerModule** module) {
//       return CreateServerModule<TMyModule>(module, client);
//   }
//
// The steps that the module's construction runs through virtual operations
// (making the launcher, registering the processes, the creation hooks, taking
// the host's window) run in AfterConstruction, once the subclass object is
// complete, so that they reach the subclass's overrides. CreateServerModule
// calls it.
//
// The virtual operations carry their own names; the host reaches them through
// the module's IServerModule and IServerModuleOptions (AsServerModule), whose
// methods catch every exception and answer 0x8000FFFF.
#pragma once

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "RT_ClientServerInterface.h"
#include "RT_CommandLauncher.h"
#include "SysUtils.h"
#include "WinStrings.h"

class TForm;  // the forms layer's form
class TServerModule;

// Hooks that other units set before a module is made: they get the module's
// HookTarget after it is created and before it is destroyed.
using TServerModuleHook = void (*)(TServerModule* target);
struct TServerModuleHooks {
    TServerModuleHook FirstCreation = nullptr;
    TServerModuleHook SecondCreation = nullptr;
    TServerModuleHook FirstDestruction = nullptr;
    TServerModuleHook SecondDestruction = nullptr;
};
TServerModuleHooks& ServerModuleHooks();

// The library's single module object, nullptr when none exists.
TServerModule* ServerModuleObject();

// The library's application object, as far as the server module touches it:
// the owner window the module takes from the host, and the idle processing the
// forms layer installs.
using TApplicationIdleProc = void (*)();
struct TLibraryApplication {
    uintptr_t OwnerWindow = 0;
    TApplicationIdleProc Idle = nullptr;  // run on every idle call of the host
};
TLibraryApplication& LibraryApplication();
// Posted to the library's application window by the host's idle call when
// messages are waiting (the first user message).
constexpr uint32_t cApplicationIdleMessage = 1024;

using TOptionsFormFactory = TForm* (*)();

class TServerModule : public ComRefCount {
public:
    TServerModule(IClient* client, const AnsiString& serverName);
    ~TServerModule() override;
    TServerModule(const TServerModule&) = delete;
    TServerModule& operator=(const TServerModule&) = delete;

    void AfterConstruction();

    // The module as the host sees it (not counted: take a ComPtr to keep it).
    IServerModule* AsServerModule() { return &interface_; }
    IServerModuleOptions* AsServerModuleOptions() { return &interface_; }

    // ---- virtual operations, in slot order
    virtual void ApplicationIdle();                                                                    // 0
    virtual void CreateDocument(const WideString& kind, const WideString& fileName,
                                ComPtr<IServerDocument>& document);                                    // 1
    virtual void CreateDocumentShowOrHide(const WideString& kind, const WideString& fileName, bool show,
                                          ComPtr<IServerDocument>& document);                          // 2
    virtual void DestroyDocument(IServerDocument* document);                                           // 3
    virtual void Get_CommandLauncher(ComPtr<ICommandLauncher>& launcher);                              // 4
    virtual void CreateServerView(IUnknown* input, ComPtr<IServerView>& view);                         // 5
    virtual void RemoveServerView(IServerView* view);                                                  // 6
    virtual void AddServerView(IServerView* view);                                                     // 7
    virtual void CreateServerDocView(IUnknown* first, IUnknown* second, ComPtr<IServerView>& view);    // 8
    virtual TForm* CreateOptionsForm(const WideString& name);                                          // 9
    virtual void NewDocumentInstance(const WideString& kind, const WideString& fileName,
                                     ComPtr<IServerDocument>& document) = 0;                           // 10
    virtual void DoCreateDocument(const WideString& kind, const WideString& fileName, bool show,
                                  ComPtr<IServerDocument>& document);                                  // 11
    virtual void ReceiveNotification(IUnknown* notification);                                          // 12
    virtual void RegisterCommands();                                                                   // 13
    virtual void CreateCommandLauncher();                                                              // 14
    virtual void GetOptionsPage(const WideString& name, ComPtr<IOptionsPage>& page);                   // 15
    virtual void OptionsNotification(IUnknown* notification);                                          // 16
    virtual void OptionsNotificationSecond(IUnknown* notification);                                    // 17
    virtual TServerModule* HookTarget();                                                               // 18
    // The further interfaces the module answers beside IServerModule and
    // IServerModuleOptions: the interface pointer for iid (not counted; the
    // query adds the reference through it, so it must share the module's
    // count), or nullptr. The base answers none.
    virtual IUnknown* QueryInterfaceHook(REFIID iid);                                                  // 19

    // ---- fields
    IClient* Client = nullptr;  // not counted: the host keeps its client alive
    std::vector<ComPtr<IServerDocument>> Documents;
    AnsiString ServerName;
    std::vector<ComPtr<IServerView>> Views;
    // Options pages by name with the form that builds each; no module of the
    // system has any, so it stays empty (nullptr) unless a subclass makes it.
    std::unique_ptr<std::map<AnsiString, TOptionsFormFactory, TProcessNameLess>> OptionsPages;
    std::unique_ptr<TCommandLauncher> CommandLauncher;
    std::unique_ptr<TProcessControl> ProcessControl;

private:
    // The two host interfaces, answered by one object that shares the
    // module's reference count.
    class TInterfaces final : public IServerModule, public IServerModuleOptions {
    public:
        explicit TInterfaces(TServerModule& owner) : owner_(owner) {}

        HRESULT QueryInterface(REFIID iid, void** out) override;
        ULONG AddRef() override { return owner_.DoAddRef(); }
        ULONG Release() override { return owner_.DoRelease(); }

        HRESULT ApplicationIdle() override;
        HRESULT ReceiveNotification(IUnknown* notification) override;
        HRESULT CreateDocument(const WideString& kind, const WideString& fileName,
                               IServerDocument*& document) override;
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

        HRESULT GetOptionsPage(const WideString& name, IOptionsPage*& page) override;
        HRESULT OptionsNotification(IUnknown* notification) override;
        HRESULT OptionsNotificationSecond(IUnknown* notification) override;

    private:
        TServerModule& owner_;
    };

    TInterfaces interface_{*this};
};

// Records a message as the thread's error information, with this library's
// file name as the source.
void SetErrorInfoMessage(const AnsiString& message);
// SafeCall for the methods the host calls: the system's exceptions are
// reported when raised; a failure of the standard library (which raises no
// such exception) is reported here, so the host always learns why.
template <class F>
HRESULT SafeCallReporting(F&& f) noexcept {
    try {
        f();
        return S_OK;
    } catch (const Exception&) {
        HandleSafeCallException();
        return E_UNEXPECTED;
    } catch (const std::exception& e) {
        SetErrorInfoMessage(e.what());
        HandleSafeCallException();
        return E_UNEXPECTED;
    } catch (...) {
        SetErrorInfoMessage("Unknown exception");
        HandleSafeCallException();
        return E_UNEXPECTED;
    }
}

// The export of a server plug-in.
using TServerFactory = HRESULT (*)(IClient* client, IServerModule** module);

// Builds a server module of class T from args, hands out its IServerModule
// and answers 0; on any exception nothing is handed out and the answer is
// 0x8000FFFF (the message is the thread's error information).
template <class T, class... Args>
HRESULT CreateServerModule(IServerModule** module, Args&&... args) noexcept {
    if (!module) return E_POINTER;
    *module = nullptr;
    return SafeCallReporting([&] {
        T* created = new T(std::forward<Args>(args)...);
        ComPtr<IServerModule> hold(created->AsServerModule());
        created->AfterConstruction();
        *module = hold.detach();
    });
}

// ---------------------------------------------------------------------------
// Exception reporting: every exception raised in this library leaves its
// message, with the library's file name as the source, as the thread's error
// information, so that a host seeing a failing result can show why.

// Unit start-up: installs ExceptionToErrorInfo as this library's raise hook,
// chaining to the hook it replaces. Unit shut-down puts that hook back.
void InitExternalFormUnit();
void FinalizeExternalFormUnit();
void ExceptionToErrorInfo(uint32_t code, uint32_t flags, uint32_t argCount, const void* const* args);
// This library's file name without its folder.
WideString GetModuleFileNameOnly();
