// Server modules: the plug-ins of the System folder and the in-process ones.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "DynLib.h"
#include "ElfExports.h"
#include "HostClient.h"
#include "HostErrors.h"
#include "HostText.h"
#include "RT_LibraryLoad.h"
#include "WinUser.h"

namespace host {
namespace {

// The platform libraries, loaded before the server plug-ins so that those
// find them among the loaded modules (and unloaded after them, so that the
// objects plug-ins hold of theirs are still theirs to release).
const char* const kPlatformLibraries[] = {"QelPcb.dll", "Hearth.DLL", "Sch.dll"};

using ServerFactoryProc = HRESULT (*)(IClient* client, IServerModule** module);

std::vector<std::string> RegularFilesIn(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    while (dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        // The listing tells most entries' kind; a link (to a file or not) and
        // an entry of a file system that does not tell are asked.
        if (e->d_type == DT_REG) {
            names.push_back(name);
            continue;
        }
        if (e->d_type != DT_LNK && e->d_type != DT_UNKNOWN) continue;
        struct stat st {};
        if (::stat((folder + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());  // the same order on every machine
    return names;
}

}  // namespace

void HostClient::Record(const std::string& fileName, LibraryOutcome outcome, std::string note) {
    static const char* const kWords[] = {"loaded platform library", "loaded server", "skipped", "failed to load"};
    Note(std::string(kWords[static_cast<int>(outcome)]) + " " + fileName + (note.empty() ? "" : ": " + note));
    records_.push_back({fileName, outcome, std::move(note)});
}

void* HostClient::LoadLibraryFile(const std::string& path, std::string& error) {
    HMODULE handle = LoadStartedLibrary(path);
    if (!handle) {
        error = ::LastDynLibError();
        if (error.empty()) error = "cannot be loaded";
        return nullptr;
    }
    libraries_.push_back({path, handle});
    return handle;
}

bool HostClient::CallServerFactory(void* handle, const std::string& fileName, bool olderForm) {
    auto factory = reinterpret_cast<ServerFactoryProc>(::GetProcAddress(handle, "ServerFactory"));
    if (!factory) {
        Record(fileName, LibraryOutcome::Skipped, "exports no ServerFactory");
        return false;
    }
    IServerModule* raw = nullptr;
    ClearThreadError();
    HRESULT hr = S_OK;
    ComPtr<IServerModule> module;
    if (olderForm) {
        try {
            module = CallOlderServerFactory(reinterpret_cast<void*>(factory));
        } catch (const std::exception& e) {
            Record(fileName, LibraryOutcome::Failed, std::string("ServerFactory failed: ") + e.what());
            return false;
        }
    } else {
        hr = factory(this, &raw);
        module = ComPtr<IServerModule>::attach(raw);
    }
    if (FAILED(hr) || !module) {
        WideString source, description;
        std::string why = PeekThreadError(source, description) ? WideToUtf8(description) : "";
        char code[16];
        snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
        Record(fileName, LibraryOutcome::Failed,
               std::string("ServerFactory answered ") + (module ? "" : "no module, ") + code +
                   (why.empty() ? "" : " (" + why + ")"));
        return false;
    }
    std::string why;
    if (!RegisterServerModule(module.get(), &why)) {
        Record(fileName, LibraryOutcome::Failed, why);
        return false;
    }
    WideString name;
    module->GetModuleName(name);
    Record(fileName, LibraryOutcome::Server, WideToUtf8(name));
    return true;
}

void HostClient::LoadServerPlugins() {
    const std::vector<std::string> files = RegularFilesIn(folders_.system);
    std::vector<std::string> platform;  // file names loaded as platform libraries

    for (const char* wanted : kPlatformLibraries) {
        auto it = std::find(files.begin(), files.end(), wanted);
        if (it == files.end())
            it = std::find_if(files.begin(), files.end(), [&](const std::string& f) { return SameNoCase(f, std::string(wanted)); });
        if (it == files.end()) continue;  // a host without that library still runs
        std::string error;
        if (LoadLibraryFile(folders_.system + *it, error)) {
            Record(*it, LibraryOutcome::Platform, "");
            platform.push_back(*it);
        } else {
            Record(*it, LibraryOutcome::Failed, error);
        }
    }

    for (const std::string& name : files) {
        const std::string path = folders_.system + name;
        if (std::find(platform.begin(), platform.end(), name) != platform.end()) {
            auto lib = std::find_if(libraries_.begin(), libraries_.end(), [&](const Library& l) { return l.path == path; });
            if (lib != libraries_.end() && ::GetProcAddress(lib->handle, "ServerFactory")) CallServerFactory(lib->handle, name);
            continue;
        }
        std::string reason;
        switch (FindElfExport(path, "ServerFactory", &reason)) {
            case ElfExportResult::NotASharedObject:
            case ElfExportResult::NotExported:
                Record(name, LibraryOutcome::Skipped, reason);
                continue;
            case ElfExportResult::Exported:
                break;
        }
        std::string error;
        void* handle = LoadLibraryFile(path, error);
        if (!handle) {
            Record(name, LibraryOutcome::Failed, error);
            continue;
        }
        if (!CallServerFactory(handle, name, olderSetUp)) {
            // Nothing of it is in use: unload it again.
            libraries_.pop_back();
            FreeStoppedLibrary(handle);
        }
    }
}

bool HostClient::RegisterServerModule(IServerModule* module, std::string* why) {
    if (!module) {
        if (why) *why = "no module";
        return false;
    }
    WideString name;
    if (FAILED(module->GetModuleName(name)) || name.empty()) {
        if (why) *why = "the module has no name";
        return false;
    }
    if (FindServer(name)) {
        if (why) *why = "a server module named " + WideToUtf8(name) + " is already registered";
        return false;
    }
    servers_.push_back({name, ComPtr<IServerModule>(module)});
    return true;
}

void HostClient::Shutdown() {
    currentView_ = nullptr;
    SetEditorImport(nullptr, nullptr);
    shown_.clear();
    // Servers go in the reverse order of their arrival, then the libraries
    // that held them, so no object outlives its code.
    // A module may still call the host while it goes (to save its options),
    // so it leaves the list before its last reference is dropped.
    while (!servers_.empty()) {
        ComPtr<IServerModule> last = std::move(servers_.back().module);
        servers_.pop_back();
        last = nullptr;
    }
    while (!libraries_.empty()) {
        void* handle = libraries_.back().handle;
        libraries_.pop_back();
        // It stops now even when the dynamic linker keeps it mapped.
        FreeStoppedLibrary(handle);
    }
    for (HWND* window : {&mainWindow_, &applicationWindow_}) {
        if (*window && ::IsWindow(*window)) ::DestroyWindow(*window);
        *window = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Preferences, kept in the option store under the host's own name.

namespace {
const WideString kPreferenceServer = u"Client";
const WideString kPreferenceSection = u"Preferences";

bool DefaultPreference(const std::string& name) {
    // The external browser is on unless the user turns it off; the rest off.
    return SameNoCase(name, std::string("UseExternalWebBrowser"));
}
}  // namespace

bool HostClient::Preference(const std::string& name) const {
    WideString value;
    if (!options_->Read(kPreferenceServer, kPreferenceSection, Utf8ToWide(name), value)) return DefaultPreference(name);
    return SameNoCase(value, WideString(u"True"));
}

void HostClient::SetPreference(const std::string& name, bool value) {
    options_->Write(kPreferenceServer, kPreferenceSection, Utf8ToWide(name), value ? u"True" : u"False");
}

}  // namespace host
