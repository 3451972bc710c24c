// What Hearth.DLL shows beyond the workspace interfaces: the record of the
// entries its message list took, for tests and the host's own output.
#pragma once

#include <cstdint>

#include "ComBase.h"
#include "WinStrings.h"

namespace hearth {

struct HearthMessage {
    WideString messageClass;
    WideString text;
    WideString source;
    WideString document;
    WideString process;     // run when the user activates the entry
    WideString parameters;  // of that process
    int32_t imageIndex = 0;
};

// Answered by the workspace's message manager.
struct IHearthMessageLog : IUnknown {
    static constexpr GUID IID{0x0B95E1C4, 0x7F2A, 0x4D6E, {0x83, 0x1A, 0x5C, 0x90, 0x2E, 0x47, 0xB3, 0x16}};
    virtual HRESULT GetMessageCount(int32_t& count) = 0;
    virtual HRESULT GetMessage(int32_t index, HearthMessage& message) = 0;
    virtual HRESULT ClearMessages() = 0;
};

}  // namespace hearth
