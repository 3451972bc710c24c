// The runtime's exception classes and text, number and file routines.
//
// Results are those of the original runtime, because report and file texts
// depend on them.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "ComBase.h"
#include "WinStrings.h"

// ---------------------------------------------------------------------------
// Exceptions
//
// Every exception of the system derives from Exception. Constructing one calls
// this module's raise hook (RaiseExceptionProc), as raising does in the
// original runtime; the exception-reporting unit installs a hook there that
// copies the message into the thread's error information.

constexpr uint32_t cDelphiException = 0x0EEDFADE;

// code, flags, argument count, arguments (args[0] is the Exception object).
using TRaiseExceptionProc = void (*)(uint32_t code, uint32_t flags, uint32_t argCount, const void* const* args);

// The hook of this module (each library has its own copy of this runtime).
extern TRaiseExceptionProc RaiseExceptionProc;

class Exception : public std::exception {
public:
    explicit Exception(AnsiString message);
    Exception(const Exception&) = default;
    Exception& operator=(const Exception&) = default;
    ~Exception() override = default;

    const AnsiString& Message() const { return message_; }
    void SetMessage(AnsiString m) { message_ = std::move(m); }
    const char* what() const noexcept override { return message_.c_str(); }
    // The class name as the original reports it ("Exception", "EOleException").
    virtual const char* ClassName() const { return "Exception"; }

private:
    AnsiString message_;
};

#define QUORIN_EXCEPTION_CLASS(Name, Parent)                                  \
    class Name : public Parent {                                              \
    public:                                                                   \
        using Parent::Parent;                                                 \
        const char* ClassName() const override { return #Name; }              \
    }

QUORIN_EXCEPTION_CLASS(EAbort, Exception);
QUORIN_EXCEPTION_CLASS(EConvertError, Exception);
QUORIN_EXCEPTION_CLASS(EInOutError, Exception);
QUORIN_EXCEPTION_CLASS(EListError, Exception);
QUORIN_EXCEPTION_CLASS(EStringListError, Exception);
QUORIN_EXCEPTION_CLASS(EStreamError, Exception);
QUORIN_EXCEPTION_CLASS(EFCreateError, EStreamError);
QUORIN_EXCEPTION_CLASS(EFOpenError, EStreamError);
QUORIN_EXCEPTION_CLASS(EReadError, EStreamError);
QUORIN_EXCEPTION_CLASS(EWriteError, EStreamError);
QUORIN_EXCEPTION_CLASS(EIntfCastError, Exception);
QUORIN_EXCEPTION_CLASS(EAbstractError, Exception);
QUORIN_EXCEPTION_CLASS(EAssertionFailed, Exception);
QUORIN_EXCEPTION_CLASS(EOutOfMemory, Exception);
QUORIN_EXCEPTION_CLASS(ERegistryException, Exception);
QUORIN_EXCEPTION_CLASS(EInvalidOperation, Exception);

class EOleException : public Exception {
public:
    EOleException(AnsiString message, HRESULT code) : Exception(std::move(message)), code_(code) {}
    const char* ClassName() const override { return "EOleException"; }
    HRESULT ErrorCode() const { return code_; }

private:
    HRESULT code_;
};

// Raises EAbort with the message "Operation aborted" (the original's Abort).
[[noreturn]] void Abort();

// Runs f; an exception becomes E_UNEXPECTED (0x8000FFFF), success 0. Every
// interface method and exported function of the system goes through this, so
// that nothing is thrown across a library boundary.
template <class F>
HRESULT SafeCall(F&& f) noexcept {
    try {
        f();
        return S_OK;
    } catch (...) {
        return E_UNEXPECTED;
    }
}
