// The older client face: the operations a loader of the older host
// generation calls on the client, in the order of their positions in that
// client's table (11, 15, 22, 23, 24, 28, 35). The older client shares its
// interface id with the newer one, so this face is reached through an id of
// this project's own.
#pragma once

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
