// Failures inside the host: every interface method and export catches
// everything, and a failure the host itself detects is left as the thread's
// error information, as the plug-ins leave theirs.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

#include "HostExport.h"
#include "WinStrings.h"

namespace host {

// Replaces the thread's error information (source "quorin").
QUORIN_HOST_API void SetThreadError(const std::string& description);
// Takes the thread's error information (clearing it); false when there is none.
QUORIN_HOST_API bool TakeThreadError(WideString& source, WideString& description);
// Looks at it without clearing it.
QUORIN_HOST_API bool PeekThreadError(WideString& source, WideString& description);
QUORIN_HOST_API void ClearThreadError();

// Raised inside HostCall to answer the failing result with a message.
class QUORIN_HOST_API HostFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws HostFailure for a failing result: what, followed by the thread's
// error information when the callee left some.
QUORIN_HOST_API void OleCheckHost(HRESULT hr, const std::string& what);

// A failure on purpose, for tests of how a caller copes with a failed host
// call: with "<name>:<n>" in the environment variable given when the server
// starts, the n-th call (from 1) named name fails as a failed call of the
// real host does (the failing result, "<name>: the call failed" as the
// thread's error text); the calls after it run again. Unset, a call costs one test
// of a flag. The schematic server reads QUORIN_SCH_FAIL_CALL (the name of an
// object method: "AddSchObject", or a property's for its reads and writes),
// the PCB server QUORIN_PCB_FAIL_CALL ("PCBObjectFactory <kind>": the
// making of an object of that kind).
class QUORIN_HOST_API CallFault {
public:
    explicit CallFault(const char* variable);
    bool Armed() const { return armed_; }
    bool Fails(std::string_view where) { return armed_ && Counts(where); }

private:
    bool Counts(std::string_view where);
    std::string name_;
    long long left_ = 0;
    bool armed_ = false;
};

template <class F>
HRESULT HostCall(const char* where, F&& f) noexcept {
    try {
        f();
        return S_OK;
    } catch (const HostFailure& e) {
        try {
            SetThreadError(e.what());
        } catch (...) {
        }
        return E_UNEXPECTED;
    } catch (const std::exception& e) {
        try {
            SetThreadError(std::string(where) + ": " + e.what());
        } catch (...) {
        }
        return E_UNEXPECTED;
    } catch (...) {
        try {
            SetThreadError(std::string(where) + ": unexpected failure");
        } catch (...) {
        }
        return E_UNEXPECTED;
    }
}

}  // namespace host
