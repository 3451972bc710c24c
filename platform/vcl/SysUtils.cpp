#include "SysUtils.h"

#include <cstdio>

#include "ErrorInfo.h"

TRaiseExceptionProc RaiseExceptionProc = nullptr;

Exception::Exception(AnsiString message)
    : message_(std::move(message)), raiseAddress_(__builtin_extract_return_addr(__builtin_return_address(0))) {
    if (RaiseExceptionProc) {
        const void* args[1] = {this};
        RaiseExceptionProc(cLanguageException, 1, 1, args);
    }
}

void Abort() { throw EAbort("Operation aborted"); }

AnsiString TakeErrorInfoText() {
    IErrorInfo* raw = nullptr;
    if (GetErrorInfo(0, &raw) != S_OK || !raw) return AnsiString();
    WideString description;
    const HRESULT got = raw->GetDescription(description);
    raw->Release();
    return SUCCEEDED(got) ? WideToAnsiString(description) : AnsiString();
}

void OleCheck(HRESULT hr) {
    if (SUCCEEDED(hr)) return;
    // A method that caught a failure answers E_UNEXPECTED and leaves its
    // reason as the thread's error information: that reason is the message
    // (taking it clears it, as any reader of the error information does).
    // Other results were answered as they stand, with no reason left.
    if (hr == E_UNEXPECTED)
        if (AnsiString reason = TakeErrorInfoText(); !reason.empty()) throw EOleException(reason, hr);
    char buf[64];
    snprintf(buf, sizeof buf, "Unspecified error (0x%08X)", static_cast<unsigned>(hr));
    throw EOleException(buf, hr);
}

void Assert(bool condition, std::string_view message, TSourcePlace where) {
    if (condition) return;
    std::string_view file = where.file_name();
    size_t slash = file.find_last_of('/');
    if (slash != std::string_view::npos) file.remove_prefix(slash + 1);
    AnsiString text = message.empty() ? AnsiString("Assertion failed") : AnsiString(message);
    throw EAssertionFailed(text + " (" + AnsiString(file) + ", line " + std::to_string(where.line()) + ")");
}
