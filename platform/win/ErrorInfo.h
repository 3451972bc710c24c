// Error information: the description of the last failure, per thread.
//
// A library that answers a failing result leaves the reason here; the caller
// takes it (reading clears it) to show or log the message.
#pragma once

#include <cstdint>

#include "ComBase.h"
#include "WinStrings.h"

struct IErrorInfo : IUnknown {
    static constexpr GUID IID{0x1CF2B120, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
    virtual HRESULT GetGUID(GUID& guid) = 0;
    virtual HRESULT GetSource(WideString& source) = 0;
    virtual HRESULT GetDescription(WideString& description) = 0;
    virtual HRESULT GetHelpFile(WideString& helpFile) = 0;
    virtual HRESULT GetHelpContext(uint32_t& helpContext) = 0;
};

struct ICreateErrorInfo : IUnknown {
    static constexpr GUID IID{0x22F03340, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
    virtual HRESULT SetGUID(const GUID& guid) = 0;
    virtual HRESULT SetSource(const WideString& source) = 0;
    virtual HRESULT SetDescription(const WideString& description) = 0;
    virtual HRESULT SetHelpFile(const WideString& helpFile) = 0;
    virtual HRESULT SetHelpContext(uint32_t helpContext) = 0;
};

// A new, empty error-information object (it also answers IErrorInfo).
QUORIN_API HRESULT CreateErrorInfo(ICreateErrorInfo** info);
// Makes info (nullptr: none) this thread's error information. reserved must be 0.
QUORIN_API HRESULT SetErrorInfo(uint32_t reserved, IErrorInfo* info);
// Takes this thread's error information: S_OK with a counted reference, or
// S_FALSE and nullptr when there is none. Taking it clears it.
QUORIN_API HRESULT GetErrorInfo(uint32_t reserved, IErrorInfo** info);
