#include "SysUtils.h"

#include <cstdio>

TRaiseExceptionProc RaiseExceptionProc = nullptr;

Exception::Exception(AnsiString message) : message_(std::move(message)) {
    if (RaiseExceptionProc) {
        const void* args[1] = {this};
        RaiseExceptionProc(cDelphiException, 1, 1, args);
    }
}

void Abort() { throw EAbort("Operation aborted"); }

void OleCheck(HRESULT hr) {
    if (FAILED(hr)) {
        char buf[64];
        snprintf(buf, sizeof buf, "Unspecified error (0x%08X)", static_cast<unsigned>(hr));
        throw EOleException(buf, hr);
    }
}
