// Told by a wizard page's frame (layer mapping, output libraries) that its
// content changed; the wizard forms implement it and register themselves
// with the frames they hold.
#pragma once

#include "ComBase.h"

struct IFrameChangeNotify : IUnknown {
    static constexpr GUID IID{0x5DFFBEB7, 0x5EEB, 0x4FE6, {0xA0, 0xEA, 0x30, 0x8E, 0x17, 0x23, 0xEB, 0x75}};
    virtual HRESULT FrameChanged() = 0;  // 3
};
