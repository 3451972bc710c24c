// Loading and freeing the libraries of the host's System folder so that
// each one runs its start-up when it is loaded and its shut-down when its
// loader frees it, whether or not the dynamic linker unmaps it.
//
// The dynamic linker keeps a freed library mapped until the process ends
// when another library bound one of its unique symbols (the static object of
// a template or of an inline function that both compiled, such as the
// standard library's shared-pointer tag); which library that is depends on
// which others were loaded before it. Its unload step would then run only
// at exit, after the destructors of its own objects (a crash in a library
// whose shut-down frees an object those destructors already freed), and
// loading it again would not start it again. These calls run the library's
// exported steps (QUORIN_LIBRARY_STARTUP, RT_Startup.h) in that case.
//
// Use them for libraries that this loader alone loads and frees.
#pragma once

#include <string>

#include "DynLib.h"

// LoadLibrary, and the library's start-up when it was stopped while it
// stayed mapped; nullptr when it cannot be loaded.
HMODULE LoadStartedLibrary(const std::string& path);
// FreeLibrary, and the library's shut-down when it is still mapped after.
bool FreeStoppedLibrary(HMODULE module);
