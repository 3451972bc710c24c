/*
 * Keeps a process-wide table of resource records and hands out pointers into it as HRSRC handles.
 * Registering replaces an equal record, or adds one, and notes the module; lookups scan the table,
 * and size and data are read straight from the record behind the handle. A handle lasts until its
 * record is replaced or its module is unregistered.
 */
#include "WinResources.h"

#include <algorithm>
#include <memory>
#include <strings.h>

namespace {

// Derives from HRSRC__ so that a handle can be cast back to its record; handles must therefore
// come from FindResource.
struct Resource : HRSRC__ {
    HMODULE Module;
    std::string Type, Name;
    const void* Data;
    size_t Size;
};

// Records are allocated one by one, so a handle keeps its address while the vector moves its
// entries.
std::vector<std::unique_ptr<Resource>>& Table() {
    static auto* table = new std::vector<std::unique_ptr<Resource>>;
    return *table;
}

std::vector<HMODULE>& Modules() {
    static auto* modules = new std::vector<HMODULE>;
    return *modules;
}

bool Same(const std::string& a, const char* b) { return b && strcasecmp(a.c_str(), b) == 0; }

}  // namespace

void RegisterModuleResource(HMODULE module, const char* type, const char* name, const void* data, size_t size) {
    if (!type || !name) return;
    auto& table = Table();
    table.erase(std::remove_if(table.begin(), table.end(),
                               [&](const auto& r) { return r->Module == module && Same(r->Type, type) && Same(r->Name, name); }),
                table.end());
    auto r = std::make_unique<Resource>();
    r->Module = module;
    r->Type = type;
    r->Name = name;
    r->Data = data;
    r->Size = size;
    table.push_back(std::move(r));
    auto& modules = Modules();
    if (std::find(modules.begin(), modules.end(), module) == modules.end()) modules.push_back(module);
}

void UnregisterModuleResources(HMODULE module) {
    auto& table = Table();
    table.erase(std::remove_if(table.begin(), table.end(), [&](const auto& r) { return r->Module == module; }),
                table.end());
    auto& modules = Modules();
    modules.erase(std::remove(modules.begin(), modules.end(), module), modules.end());
}

HRSRC FindResource(HMODULE module, const char* name, const char* type) {
    for (const auto& r : Table())
        if (r->Module == module && Same(r->Type, type) && Same(r->Name, name)) return r.get();
    return nullptr;
}

DWORD SizeofResource(HMODULE, HRSRC resource) {
    return resource ? static_cast<DWORD>(static_cast<Resource*>(resource)->Size) : 0;
}

const void* LockResource(HRSRC resource) { return resource ? static_cast<Resource*>(resource)->Data : nullptr; }

std::vector<HMODULE> ResourceModules() { return Modules(); }
