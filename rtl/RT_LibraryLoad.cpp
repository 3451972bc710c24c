#include "RT_LibraryLoad.h"

namespace {

using TExportedStep = void (*)();

void RunExportedStep(HMODULE module, const char* name) {
    if (auto step = reinterpret_cast<TExportedStep>(GetProcAddress(module, name))) step();
}

}  // namespace

HMODULE LoadStartedLibrary(const std::string& path) {
    HMODULE module = LoadLibrary(path);
    // A library that was never unmapped did not run its start-up again.
    if (module) RunExportedStep(module, "QuorinLibraryStart");
    return module;
}

bool FreeStoppedLibrary(HMODULE module) {
    if (!module) return false;
    const std::string path = GetModuleFileName(module);
    const bool freed = FreeLibrary(module);
    if (!freed || path.empty()) return freed;
    // Still mapped after its loader gave it back: it stops now, while the
    // objects it frees and the libraries it talks to are still there.
    if (HMODULE kept = GetModuleHandle(path.c_str())) RunExportedStep(kept, "QuorinLibraryStop");
    return freed;
}
