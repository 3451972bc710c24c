// Host services the dialog framework reaches through interfaces the client
// and its user-interface manager may offer (asked for with QueryInterface;
// a host without them gives no dialog font and no key processing).
#pragma once

#include <cstdint>

#include "ComBase.h"
#include "WinStrings.h"

// Offered by the client: the host's dialog font.
struct IClientDialogFont : IUnknown {
    static constexpr GUID IID{0x5D0C7A4E, 0x21B3, 0x4F8A, {0x9E, 0x61, 0x3A, 0xC4, 0x07, 0xB9, 0x52, 0xD8}};
    virtual HRESULT GetDialogFont(bool& valid, WideString& name, int32_t& size, uint32_t& style, int32_t& color,
                                  int32_t& charset) = 0;
};

// Offered by the user-interface manager: the host's key processing.
struct IGUIKeyProcessing : IUnknown {
    static constexpr GUID IID{0xA83F19C2, 0x6E0D, 0x4B25, {0x8F, 0x47, 0xD2, 0x19, 0x6B, 0xE0, 0x3C, 0x71}};
    virtual HRESULT ProcessKey(uint16_t key, bool alt, bool shift, bool ctrl, bool& handled) = 0;
    virtual HRESULT KeyProcessed() = 0;
};
