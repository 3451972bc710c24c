// Who opens an address: help links, help topics and cross-references of the
// dialogs are addresses (a web address, a help document page, a PDF page, a
// host document with an optional view, a task of the host's task page). The
// routing below hands each to the external browser, a PDF reader at a page,
// a document view already open in the host, the host's task handler or the
// host's navigation service.
#pragma once

#include <cstdint>

#include "ComBase.h"
#include "RT_ClientServerInterface.h"
#include "RT_HelpLinks.h"
#include "WinStrings.h"

// The host's address service, offered by the object the client gives as its
// navigation system.
struct INavigationService : IUnknown {
    static constexpr GUID IID{0x3F6A8C21, 0x94D2, 0x4B7E, {0xA1, 0x5C, 0x6E, 0x20, 0xD7, 0x48, 0x9B, 0x13}};
    // Splits an address into its scheme ("http"), location and a remainder.
    virtual HRESULT SplitAddress(const WideString& address, WideString& scheme, WideString& location,
                                 WideString& remainder) = 0;                                       // 7
    virtual HRESULT Navigate(int32_t flags, WideString& address, IUnknown*& object, bool& handled) = 0;  // 8
    // The address with its aliases expanded.
    virtual HRESULT ResolveAddress(const WideString& address, WideString& resolved) = 0;               // 10
};

struct ITaskAddressHandler : IUnknown {
    static constexpr GUID IID{0x82D46D14, 0xF808, 0x45CC, {0xAB, 0x41, 0xB8, 0x60, 0x27, 0x8A, 0x1A, 0xAE}};
    virtual HRESULT HandleAddress(const WideString& address, int32_t& handled) = 0;  // 3
};

// A document that owns an address of its own.
struct IDocumentAddress : IUnknown {
    static constexpr GUID IID{0xE9822C7C, 0x165E, 0x4346, {0xBA, 0x0A, 0xE5, 0x1D, 0x92, 0x08, 0x0C, 0x77}};
    virtual HRESULT GetCurrentAddress(WideString& address) = 0;                     // 3
    virtual HRESULT HandlesAddress(const WideString& address, bool& handles) = 0;   // 5
};

struct IFocusableView : IUnknown {
    static constexpr GUID IID{0xB3D04C3E, 0xCDA5, 0x4C91, {0xAE, 0xFA, 0x96, 0x5D, 0x08, 0xF4, 0x7B, 0x2F}};
    virtual HRESULT BringForward() = 0;  // 15
};

// The host export that tells whether its virtual file system has a file.
using TVFSAPI_VFS_FileExists = bool (*)(const char* path);
bool Host_VFS_FileExists(const AnsiString& path);

bool IsWebProtocol(const WideString& scheme);
bool OpenInExternalBrowser(const WideString& address);
void GetSpecialDocument(const WideString& name, ComPtr<IServerDocument>& document);
// "manual.pdf#page=12": the address becomes the located, upper-cased file
// and page 12 (-1 when the page is not a number).
bool ParsePdfPageAddress(AnsiString& address, int32_t& page);
WideString GetViewAddress(IServerDocumentView* view);
bool ViewMatchesAddress(IServerDocumentView* view, const WideString& address);
void FindViewForAddress(const WideString& address, ComPtr<IServerDocumentView>& view);

// The installed PDF reader, as the classes root of the registry tells it.
AnsiString GetAcrobatOpenCommand();
int32_t GetAcrobatMajorVersion(const AnsiString& openCommand);
bool OpenPdfAtPage(const AnsiString& file, int32_t page);
void SendAcrobatCommand(const AnsiString& command);
