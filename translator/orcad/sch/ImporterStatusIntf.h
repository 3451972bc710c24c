// The importer framework's log section and status handler, as the database
// object calls them. Declared here until the framework's own header takes
// their place; the identifiers and slot order are the framework's.
#pragma once

#include <cstdint>

#include "ComBase.h"
#include "WinStrings.h"

struct ILogReport;

struct ILogSection : IUnknown {
    static constexpr GUID IID{0xE217DF20, 0x1018, 0x46DE, {0xBB, 0x46, 0x0A, 0x3D, 0x8D, 0xE0, 0x3C, 0x56}};
    virtual HRESULT GetLogReport(ILogReport*& report) = 0;                               // 3
    virtual HRESULT CreateSubSection(const WideString& name, ILogSection*& section) = 0;  // 4
    // kind: 0 error, 1 warning, 2 event
    virtual HRESULT AddText(int32_t kind, const WideString& text) = 0;  // 5
    virtual HRESULT AddDescription(const WideString& text) = 0;         // 6
};

struct IHandler_Status : IUnknown {
    static constexpr GUID IID{0xB1E21CD0, 0x5DE9, 0x4365, {0x99, 0x3A, 0xA5, 0xDB, 0x34, 0x6F, 0xDB, 0xA1}};
    virtual HRESULT GetStatusCaption(WideString& text) = 0;        // 3
    virtual HRESULT GetStatusText(WideString& text) = 0;           // 4
    virtual HRESULT GetStatusDetail(WideString& text) = 0;         // 5
    virtual HRESULT SetStatusCaption(const WideString& text) = 0;  // 6
    virtual HRESULT SetStatusText(const WideString& text) = 0;     // 7
    virtual HRESULT SetStatusDetail(const WideString& text) = 0;   // 8
    virtual HRESULT PushStatus() = 0;                              // 9
    virtual HRESULT PopStatus() = 0;                               // 10
    virtual HRESULT BeginProgress(int32_t maximum) = 0;            // 11
    virtual HRESULT StepProgress(int32_t count) = 0;               // 12
    virtual HRESULT EndProgress() = 0;                             // 13
};
