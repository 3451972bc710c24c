// Dynamic loading: the module calls of the platform over the dynamic linker.
//
// A module handle is the dynamic linker's handle of a loaded object. Handles
// answered by GetModuleHandle and GetCurrentModuleHandle are not counted (the
// module stays loaded as long as whoever loaded it keeps it), handles answered
// by LoadLibrary are counted and given back with FreeLibrary.
#pragma once

#include <string>

#include "ComBase.h"

using HMODULE = void*;
using FARPROC = void*;

// Loads a shared object by path (resolving every symbol now, keeping its
// symbols to itself); nullptr when it cannot be loaded. LastDynLibError tells
// why. The system libraries "msimg32.dll" and "uxtheme.dll" (by bare name,
// without regard to case) are this library, which exports their routines
// under their plain names (WinGdi.h, WinTheme.h).
QUORIN_API HMODULE LoadLibrary(const std::string& path);
// Gives back one reference of LoadLibrary; true on success.
QUORIN_API bool FreeLibrary(HMODULE module);
// The address of an exported name, nullptr when the module does not export it.
// For the main program's handle the lookup covers the program and the objects
// loaded with it, where the host exports its entry points.
QUORIN_API FARPROC GetProcAddress(HMODULE module, const char* name);

// nullptr: the main program. A name: a module that is already loaded, found
// by the name it was loaded under, its own name, or its file name compared
// without case; this never loads anything. nullptr when not loaded.
QUORIN_API HMODULE GetModuleHandle(const char* name);
// Gives the main program a second module name (compared without case) that
// GetModuleHandle answers; an empty name removes it. The older host set-up
// answers the older loader's look-up of the host executable this way.
QUORIN_API void SetMainProgramAlias(const std::string& name);
// The full path of a loaded module (nullptr: the main program); empty when
// the handle is unknown.
QUORIN_API std::string GetModuleFileName(HMODULE module);
// The module that holds an address (code or data), nullptr when none does.
QUORIN_API HMODULE GetModuleHandleFromAddress(const void* address);
// The dynamic linker's message for the last failed LoadLibrary on this thread.
QUORIN_API std::string LastDynLibError();

// The handle of the module that compiles this call. Each translation unit has
// its own anchor, so a unit of a static library linked into a plug-in answers
// that plug-in.
namespace {
const char quorin_module_anchor = 0;
inline HMODULE GetCurrentModuleHandle() { return GetModuleHandleFromAddress(&quorin_module_anchor); }
}  // namespace
