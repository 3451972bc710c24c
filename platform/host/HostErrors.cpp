/*
 * Moves failure texts through the thread's single error information slot and turns a failing
 * HRESULT into a HostFailure carrying the text found there. Texts come in as UTF-8 and are stored
 * wide. The test fault is parsed once from the environment, then counted down by matching calls.
 */
#include "HostErrors.h"

#include <cstdio>
#include <cstdlib>

#include "ErrorInfo.h"

namespace host {

CallFault::CallFault(const char* variable) {
    const char* asked = std::getenv(variable);
    if (!asked) return;
    const std::string text(asked);
    // The last colon splits the value, so the name may itself hold colons: "A:B:3" gives "A:B" and
    // 3. An empty name, trailing characters or a count below 1 leave the fault unarmed.
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return;
    char* end = nullptr;
    const long long n = std::strtoll(text.c_str() + colon + 1, &end, 10);
    if (*end != '\0' || n < 1) return;
    name_ = text.substr(0, colon);
    left_ = n;
    armed_ = true;
}

bool CallFault::Counts(std::string_view where) {
    // The count drops only when the name matches: with 3, two matching calls pass and the third
    // fires, then disarms.
    if (name_ != where || --left_ > 0) return false;
    armed_ = false;
    return true;
}

void SetThreadError(const std::string& description) {
    ICreateErrorInfo* raw = nullptr;
    if (FAILED(CreateErrorInfo(&raw)) || !raw) return;
    ComPtr<ICreateErrorInfo> info = ComPtr<ICreateErrorInfo>::attach(raw);
    info->SetSource(u"quorin");
    info->SetDescription(Utf8ToWide(description));
    if (auto e = info.as<IErrorInfo>()) ::SetErrorInfo(0, e.get());
}

bool TakeThreadError(WideString& source, WideString& description) {
    IErrorInfo* raw = nullptr;
    if (::GetErrorInfo(0, &raw) != S_OK || !raw) return false;
    ComPtr<IErrorInfo> info = ComPtr<IErrorInfo>::attach(raw);
    source.clear();
    description.clear();
    info->GetSource(source);
    info->GetDescription(description);
    return true;
}

bool PeekThreadError(WideString& source, WideString& description) {
    IErrorInfo* raw = nullptr;
    if (::GetErrorInfo(0, &raw) != S_OK || !raw) return false;
    ComPtr<IErrorInfo> info = ComPtr<IErrorInfo>::attach(raw);
    source.clear();
    description.clear();
    info->GetSource(source);
    info->GetDescription(description);
    ::SetErrorInfo(0, info.get());  // reading takes it; put it back for the caller
    return true;
}

void ClearThreadError() { ::SetErrorInfo(0, nullptr); }

void OleCheckHost(HRESULT hr, const std::string& what) {
    if (SUCCEEDED(hr)) return;
    WideString source, description;
    // Peeking leaves the text in the slot; without one, the message falls back to the hexadecimal
    // code.
    if (PeekThreadError(source, description) && !description.empty())
        throw HostFailure(what + ": " + WideToUtf8(description));
    char code[16];
    snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    throw HostFailure(what + " (" + code + ")");
}

}  // namespace host
