// Resources of modules: named blocks of data that a library carries in its
// own code (skins, glyph bitmaps) and registers under its module handle at
// start-up. FindResource looks in one module; the module list holds every
// module that registered resources, in the order of registration.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "ComBase.h"
#include "DynLib.h"
#include "WinTypes.h"

struct HRSRC__ {};
using HRSRC = HRSRC__*;

// Resource types.
inline constexpr const char* RT_RCDATA = "RCDATA";
inline constexpr const char* RT_BITMAP = "BITMAP";

// The data must stay valid until the module's resources are unregistered
// (a library's own constant tables). A second registration of the same
// module, type and name replaces the first.
QUORIN_API void RegisterModuleResource(HMODULE module, const char* type, const char* name, const void* data,
                                       size_t size);
QUORIN_API void UnregisterModuleResources(HMODULE module);
// Names compare without regard to case; nullptr when the module has no such
// resource.
QUORIN_API HRSRC FindResource(HMODULE module, const char* name, const char* type);
QUORIN_API DWORD SizeofResource(HMODULE module, HRSRC resource);
// The resource's bytes (no copy).
QUORIN_API const void* LockResource(HRSRC resource);
// The modules that registered resources.
QUORIN_API std::vector<HMODULE> ResourceModules();
