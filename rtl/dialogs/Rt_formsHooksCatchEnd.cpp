// The end of every exception handler of this library: the language's
// routine that finishes a catch block is this library's own (hidden, so
// that no other module binds to it). A handler that ends normally has
// handled its exception: ExceptionHandledHook runs (the framework clears the
// host's error information there), then the language's own routine. This
// unit leans on nothing else, so every library has it at no cost.
#include <dlfcn.h>

#include <exception>

#include "Rt_formsHooks.h"

constinit TExceptionHandledHook ExceptionHandledHook = nullptr;

namespace {

using TEndCatch = void (*)();

TEndCatch LanguageEndCatch() {
    static const TEndCatch routine = reinterpret_cast<TEndCatch>(::dlsym(RTLD_NEXT, "__cxa_end_catch"));
    return routine;
}

}  // namespace

extern "C" __attribute__((visibility("hidden"))) void __cxa_end_catch() {
    if (ExceptionHandledHook && std::uncaught_exceptions() == 0) ExceptionHandledHook();
    LanguageEndCatch()();
}
