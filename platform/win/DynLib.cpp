/*
 * Maps module calls onto dlopen, dlsym and the linker's list of loaded objects. LoadLibrary takes
 * a counted reference that FreeLibrary gives back, while the GetModuleHandle functions only look
 * up and leave the count as it was. Two system library names are answered with this library
 * itself, unless they have been hidden. The alias and the hidden flags are shared by the whole
 * process; the last load error is kept per thread.
 */
#include "DynLib.h"
#include "WinHeadless.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <strings.h>

namespace {

thread_local std::string tLastError;

std::string BaseName(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// dlopen(RTLD_NOLOAD) counts a reference like any dlopen; a module handle
// that is only looked up must not keep the module loaded.
HMODULE LookUpLoaded(const char* name) {
    void* h = dlopen(name, RTLD_NOLOAD | RTLD_LAZY);
    if (h) dlclose(h);
    return h;
}

// Carries the request into the dl_iterate_phdr callback and the result out. wanted is borrowed and
// must outlive the search; found stays empty when nothing matches.
struct NoCaseSearch {
    const std::string* wanted;
    bool wantPath;
    std::string found;
};

// Returning 1 stops the walk, so the first match wins. Objects without a name, such as the main
// program, are passed over.
int MatchLoadedObject(dl_phdr_info* info, size_t, void* data) {
    auto* search = static_cast<NoCaseSearch*>(data);
    if (!info->dlpi_name || !*info->dlpi_name) return 0;
    std::string candidate = info->dlpi_name;
    std::string compared = search->wantPath ? candidate : BaseName(candidate);
    if (strcasecmp(compared.c_str(), search->wanted->c_str()) == 0) {
        search->found = candidate;
        return 1;
    }
    return 0;
}

// readlink does not terminate its result, so one byte of the buffer is kept back for the zero.
std::string MainProgramPath() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    buf[n] = 0;
    return buf;
}

// The system libraries whose routines callers bind by name at run time
// (blending and gradients, theme services) are parts of this library here.
const char* const kSystemLibraries[] = {"msimg32.dll", "uxtheme.dll"};

bool& SystemLibraryHidden(size_t i) {
    static bool hidden[sizeof kSystemLibraries / sizeof kSystemLibraries[0]] = {};
    return hidden[i];
}

// Ignores any directory: "/opt/UxTheme.dll" also gives 1. Callers that accept only bare names must
// check for a slash themselves.
int SystemLibraryIndex(const std::string& path) {
    const std::string name = BaseName(path);
    for (size_t i = 0; i < sizeof kSystemLibraries / sizeof kSystemLibraries[0]; ++i)
        if (strcasecmp(name.c_str(), kSystemLibraries[i]) == 0) return static_cast<int>(i);
    return -1;
}

// Asks the linker which object contains one of this library's own functions, so the answer holds
// wherever the library was installed.
std::string OwnPath() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<const void*>(&LastDynLibError), &info) || !info.dli_fname) return {};
    return info.dli_fname;
}

}  // namespace

namespace headless {
// Affects later look-ups and loads only; handles already given out keep working. False means the
// name is not one of the system libraries.
bool HideSystemLibrary(const std::string& name, bool hidden) {
    const int i = SystemLibraryIndex(name);
    if (i < 0) return false;
    SystemLibraryHidden(static_cast<size_t>(i)) = hidden;
    return true;
}
}  // namespace headless

HMODULE LoadLibrary(const std::string& path) {
    if (path.empty()) return nullptr;
    // "UXTHEME.DLL" is served by this library, but "./uxtheme.dll" has a slash and is loaded as an
    // ordinary file.
    if (const int i = SystemLibraryIndex(path); i >= 0 && path.find('/') == std::string::npos) {
        if (SystemLibraryHidden(static_cast<size_t>(i))) {
            tLastError = path + ": cannot open shared object file: No such file or directory";
            return nullptr;
        }
        // Opening the library again adds a reference, so a later FreeLibrary on this handle is
        // balanced and does not unload code still in use.
        return dlopen(OwnPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* e = dlerror();
        tLastError = e ? e : "cannot load " + path;
    }
    return h;
}

bool FreeLibrary(HMODULE module) { return module && dlclose(module) == 0; }

FARPROC GetProcAddress(HMODULE module, const char* name) {
    if (!module || !name) return nullptr;
    // Discards an older pending error, so that a dlerror call after the look-up does not report
    // it.
    dlerror();
    return dlsym(module, name);
}

namespace {
std::string& MainProgramAlias() {
    static std::string alias;
    return alias;
}
}  // namespace

void SetMainProgramAlias(const std::string& name) { MainProgramAlias() = name; }

HMODULE GetModuleHandle(const char* name) {
    // The alias is tested before anything else, so it wins over a loaded module of the same name.
    if (name && !MainProgramAlias().empty() && strcasecmp(name, MainProgramAlias().c_str()) == 0)
        return GetModuleHandle(nullptr);
    if (!name) {
        // The main program's handle stays valid for the life of the process.
        static HMODULE mainProgram = LookUpLoaded(nullptr);
        return mainProgram;
    }
    if (!*name) return nullptr;
    if (const int i = SystemLibraryIndex(name); i >= 0 && !std::string(name).empty() &&
                                                std::string(name).find('/') == std::string::npos)
        return SystemLibraryHidden(static_cast<size_t>(i)) ? nullptr : LookUpLoaded(OwnPath().c_str());
    // The exact name is tried first; the walk over all loaded objects is needed only when case or
    // directory differs.
    if (HMODULE h = LookUpLoaded(name)) return h;
    // Module names were written for a file system that ignores case:
    // "Hearth.DLL" must find hearth.dll.
    std::string wanted = name;
    // A name without a slash is compared with file names only, so "Hearth.DLL" finds
    // /opt/hearth.dll; one with a slash must match the whole path, still ignoring case.
    NoCaseSearch search{&wanted, wanted.find('/') != std::string::npos, {}};
    dl_iterate_phdr(MatchLoadedObject, &search);
    if (search.found.empty()) return nullptr;
    return LookUpLoaded(search.found.c_str());
}

std::string GetModuleFileName(HMODULE module) {
    if (!module) return MainProgramPath();
    link_map* map = nullptr;
    if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map) return {};
    // The linker records the main program with an empty name, so its path has to come from /proc
    // instead.
    if (!map->l_name || !*map->l_name) return MainProgramPath();
    return map->l_name;
}

HMODULE GetModuleHandleFromAddress(const void* address) {
    Dl_info info{};
    link_map* map = nullptr;
    if (!address || !dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) || !map)
        return nullptr;
    // The linker's handle of a loaded object is its link map.
    return map;
}

std::string LastDynLibError() { return tLastError; }
