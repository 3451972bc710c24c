// The older client face: the operations a loader of the older host
// generation calls on the client, in the order of their positions in that
// client's table (11, 15, 22, 23, 24, 28, 35). The older client shares its
// interface id with the newer one, so this face is reached through an id of
// this project's own.
#pragma once

#include <string>

#include "RT_ClientServerInterface.h"

struct ILegacyClient : IUnknown {
    static constexpr GUID IID{0x7B3E0A52, 0x41C6, 0x4D9E, {0x8A, 0x17, 0x5C, 0x20, 0x93, 0xE4, 0x6F, 0x11}};
    virtual void Legacy_ReleaseView(IUnknown* view) = 0;                                         // 11
    virtual void Legacy_SetCurrentDocument(IServerDocument* document) = 0;                       // 15
    virtual void Legacy_GetDocumentByName(const char* fileName, int32_t reserved,
                                          IServerDocument** document) = 0;                       // 22
    virtual const char* Legacy_GetSettingsFolder() = 0;                                          // 23
    virtual HWND Legacy_GetMainWindow() = 0;                                                     // 24
    virtual void Legacy_CreateDocument(const char* serverName, const char* kind, const char* fileName,
                                       IServerDocument** document) = 0;                          // 28
    virtual bool Legacy_ServerExists(const char* serverName) = 0;                                // 35
};

// The older server module, process table and process depth (their ids are
// the newer interfaces' ids; the layouts differ).
struct ILegacyCommandLauncher : IUnknown {
    static constexpr GUID IID{0xB3F5F50A, 0xC728, 0x462B, {0x8C, 0x35, 0x0A, 0xF0, 0x7A, 0xEF, 0xE6, 0xD5}};
    // 0 when no process of that name is registered.
    virtual int32_t LaunchCommand(const char* processName, const char* parameters, int32_t unread,
                                  IUnknown* context) = 0;  // 3
    virtual void GetCommandState(const char* processName, const char* parameters, IUnknown* context,
                                 int32_t& enabled, int32_t& checked, int32_t& visible, std::string& caption,
                                 std::string& image) = 0;  // 4
};

struct ILegacyProcessControl : IUnknown {
    static constexpr GUID IID{0xBAF46BDA, 0x19A1, 0x4848, {0xBF, 0xAC, 0x2B, 0xEC, 0x07, 0x8C, 0x89, 0x11}};
    virtual int32_t Get_ProcessDepth() = 0;             // 3
    virtual void LeaveProcess(IUnknown*, int32_t) = 0;  // 4
    virtual void EnterProcess(IUnknown*, int32_t) = 0;  // 5
    virtual void Set_ProcessDepth(int32_t value) = 0;   // 6
};

// Results marked out are written to the first argument.
struct ILegacyServerModule : IUnknown {
    static constexpr GUID IID{0xCF7702C4, 0x5044, 0x49E3, {0xBE, 0x46, 0x37, 0xB9, 0xF8, 0xFB, 0x82, 0x03}};
    virtual void ApplicationIdle() = 0;                                          // 3
    virtual void NotifyValueA(int32_t value) = 0;                                // 4
    virtual void NotifyValueB(int32_t value) = 0;                                // 5
    virtual void NotifyInterfaceA(IUnknown* value) = 0;                          // 6
    virtual void NotifyInterfaceB(IUnknown* value) = 0;                          // 7
    virtual void CreateDocument(IUnknown** document, int32_t a, int32_t b) = 0;  // 8
    virtual void DestroyDocument(IUnknown* document) = 0;                        // 9
    virtual void Get_Client(IClient** client) = 0;                               // 10
    virtual void Get_CommandLauncher(ILegacyCommandLauncher** launcher) = 0;     // 11
    virtual int32_t DocumentCount() = 0;                                         // 12
    virtual void Document(IUnknown** document, int32_t index) = 0;               // 13
    virtual void* Get_ModuleHandle() = 0;                                        // 14
    virtual const char* Get_ModuleName() = 0;                                    // 15
    virtual void Get_ProcessControl(ILegacyProcessControl** control) = 0;        // 16
    virtual int32_t ViewCount() = 0;                                             // 17
    virtual void View(IUnknown** view, int32_t index) = 0;                       // 18
    virtual const char* QueryText(int32_t value) = 0;                            // 19
    virtual int32_t QueryNumber() = 0;                                           // 20
};

// The older server factory: (out module, client), no result.
using LegacyServerFactoryProc = void (*)(ILegacyServerModule** module, IClient* client);
