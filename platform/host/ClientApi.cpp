// The functions the host exports by name for the plug-ins (ClientAPI_*,
// VFSAPI_*). Only those the system calls exist; callers cope with the rest
// being absent. None of them lets an exception out.
#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "HostClient.h"
#include "HostErrors.h"
#include "HostText.h"
#include "WinGdi.h"

namespace {

using host::CurrentClient;

// Text results go into the caller's buffer of this many bytes, terminator
// included.
constexpr size_t kTextBufferSize = 4096;

// A result that does not fit is answered as an empty text rather than cut:
// a shortened path names another file.
void ReturnText(char* buffer, const std::string& text) {
    if (!buffer) return;
    if (text.size() >= kTextBufferSize) {
        buffer[0] = 0;
        if (auto* c = CurrentClient())
            c->Note("A text result of " + std::to_string(text.size()) + " bytes does not fit the " +
                    std::to_string(kTextBufferSize) + "-byte buffer; answered an empty text.");
        return;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
}

std::string Arg(const char* text) { return text ? text : ""; }

bool Preference(const char* name, bool whenNoHost) {
    auto* c = CurrentClient();
    return c ? c->Preference(name) : whenNoHost;
}

std::string InstallFolder() {
    if (auto* c = CurrentClient()) return c->Folders().install;
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&ReturnText), &info) && info.dli_fname) {
        char real[PATH_MAX];
        std::string path = ::realpath(info.dli_fname, real) ? real : info.dli_fname;
        return path.substr(0, path.rfind('/') + 1);
    }
    return "./";
}

bool IsRegularFile(const char* path) {
    struct stat st {};
    return path && *path && ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFolder(const char* path) {
    struct stat st {};
    return path && *path && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

template <class F>
void Guard(F&& f) noexcept {
    try {
        f();
    } catch (...) {
    }
}

}  // namespace

QUORIN_EXPORT void ClientAPI_GetClientInterface(IClient** client) {
    if (!client) return;
    if (auto* c = CurrentClient()) ComOut<IClient>(client, c);
}

QUORIN_EXPORT bool ClientAPI_GetPrefUseLuna() {
    bool r = false;
    Guard([&] { r = Preference("UseLuna", false); });
    return r;
}

QUORIN_EXPORT bool ClientAPI_GetPrefHideFloatingPanels() {
    bool r = false;
    Guard([&] { r = Preference("HideFloatingPanels", false); });
    return r;
}

QUORIN_EXPORT void ClientAPI_SetPrefHideFloatingPanels(bool value) {
    Guard([&] {
        if (auto* c = CurrentClient()) c->SetPreference("HideFloatingPanels", value);
    });
}

QUORIN_EXPORT bool ClientAPI_GetUseExternalWebBrowser() {
    bool r = true;
    Guard([&] { r = Preference("UseExternalWebBrowser", true); });
    return r;
}

QUORIN_EXPORT void ClientAPI_RemoveSynchronize(IUnknown* object) {
    if (auto* c = CurrentClient(); c && object) ++c->removedSynchronizeObjects;
}

QUORIN_EXPORT bool ClientAPI_GetIntegratedHelpSystem() {
    bool r = false;
    Guard([&] { r = Preference("IntegratedHelpSystem", false); });
    return r;
}

// A 32-bit answer of which the callers read the low byte.
QUORIN_EXPORT uint32_t ClientAPI_GetUseSystemLocaleLanguage() {
    uint32_t r = 0;
    Guard([&] { r = Preference("UseSystemLocaleLanguage", false) ? 1u : 0u; });
    return r;
}

QUORIN_EXPORT bool ClientAPI_GetUseLocalizedDialogs() {
    bool r = false;
    Guard([&] { r = Preference("UseLocalizedDialogs", false); });
    return r;
}

QUORIN_EXPORT bool ClientAPI_ExistSpecific(const char* path) { return IsRegularFile(path); }

QUORIN_EXPORT bool VFSAPI_VFS_FileExists(const char* path) { return IsRegularFile(path); }

QUORIN_EXPORT bool VFSAPI_VFS_DirectoryExists(const char* path) { return IsFolder(path); }

// The PSpice model import of the Capture loader reads model libraries and
// finds the project's folder through these; the file layer is the local one.
QUORIN_EXPORT void VFSAPI_VFSAssign(const char* fileName, char* localPath) {
    Guard([&] { ReturnText(localPath, Arg(fileName)); });
}

QUORIN_EXPORT void VFSAPI_VFS_ExtractFileDir(const char* path, char* folder) {
    Guard([&] {
        const std::string p = Arg(path);
        const size_t slash = p.find_last_of('/');
        ReturnText(folder, slash == std::string::npos ? std::string() : slash == 0 ? std::string("/") : p.substr(0, slash));
    });
}

QUORIN_EXPORT void VFSAPI_VFS_ExpandRelativePath(const char* basePath, const char* relativePath, char* path) {
    Guard([&] {
        std::string base = Arg(basePath), relative = Arg(relativePath);
        if (relative.empty() || relative[0] == '/') {
            ReturnText(path, relative);
            return;
        }
        if (!base.empty() && base.back() != '/') base += '/';
        ReturnText(path, base + relative);
    });
}

QUORIN_EXPORT void ClientAPI_ExtractWholeFileNameFromPath(const char* path, char* result) {
    Guard([&] { ReturnText(result, host::FileNamePart(Arg(path))); });
}

// The file-name part of a path (the older loader's report header needs it).
QUORIN_EXPORT void ClientAPI_ExtractFileNameFromPath(const char* path, char* result) {
    Guard([&] { ReturnText(result, host::FileNamePart(Arg(path))); });
}

// The report viewer: the host notes which file it was asked to show (the
// older loader's completion dialog opens its report here).
QUORIN_EXPORT void ClientAPI_RunReportEditorWithFile(const char* fileName, const char*) {
    Guard([&] {
        if (auto* c = CurrentClient()) c->Note("report viewer: " + Arg(fileName));
    });
}

QUORIN_EXPORT void ClientAPI_ForceFileNameExtension(const char* path, const char* extension, char* result) {
    Guard([&] {
        std::string p = Arg(path);
        std::string ext = Arg(extension);
        if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
        const size_t slash = p.rfind('/');
        const size_t dot = p.rfind('.');
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) p.erase(dot);
        ReturnText(result, ext.empty() ? p : p + "." + ext);
    });
}

QUORIN_EXPORT void ClientAPI_ConvertFileNameToExeFileName(const char* name, char* result) {
    Guard([&] { ReturnText(result, InstallFolder() + host::FileNamePart(Arg(name))); });
}

// No manager until the host was given a translation.
QUORIN_EXPORT void ClientAPI_GetTranslationManager(IUnknown** manager) {
    if (!manager) return;
    *manager = nullptr;
    if (auto* c = CurrentClient(); c && c->translations) ComOut<IUnknown>(manager, c->translations.get());
}

// font: the logical description of a plug-in's font. With a locale font set
// it takes that face and character set and the answer is 1; else 0 and the
// font stays as it is.
QUORIN_EXPORT int32_t ClientAPI_UpdateFont(void* font) {
    int32_t r = 0;
    Guard([&] {
        auto* c = CurrentClient();
        if (!c || !font || !c->localeFont.set) return;
        auto* log = static_cast<LOGFONT*>(font);
        std::memset(log->lfFaceName, 0, sizeof log->lfFaceName);
        std::memcpy(log->lfFaceName, c->localeFont.face.data(),
                    std::min(c->localeFont.face.size(), sizeof log->lfFaceName - 1));
        log->lfCharSet = c->localeFont.charset;
        r = 1;
    });
    return r;
}

QUORIN_EXPORT void ClientAPI_SetErrorInfo(const WideChar* source, const WideChar* description, void*) {
    Guard([&] {
        auto* c = CurrentClient();
        if (!c) return;
        host::ReportedError e;
        e.text = source ? WideString(source) : WideString();
        e.details = description ? WideString(description) : WideString();
        c->reportedErrors.push_back(std::move(e));
        c->errorPending = true;
    });
}

QUORIN_EXPORT void ClientAPI_ClearErrorInfo() {
    if (auto* c = CurrentClient()) c->errorPending = false;
}

// The host's answer to an exception a plug-in could not handle: the reported
// error is shown (here: kept as a host message) and no longer pending.
QUORIN_EXPORT void ClientAPI_HandleException(void*) {
    Guard([&] {
        auto* c = CurrentClient();
        if (!c) return;
        if (!c->errorPending || c->reportedErrors.empty()) c->reportedErrors.push_back({});
        host::ReportedError& e = c->reportedErrors.back();
        e.handled = true;
        c->errorPending = false;
        c->Note("Error reported by a plug-in: " + WideToUtf8(e.text) +
                (e.details.empty() ? "" : " (" + WideToUtf8(e.details) + ")"));
    });
}

QUORIN_EXPORT void ClientAPI_BeginCursor(uint16_t cursor) {
    Guard([&] {
        if (auto* c = CurrentClient()) c->cursors.push_back(static_cast<int16_t>(cursor));
    });
}

QUORIN_EXPORT void ClientAPI_EndCursor() {
    if (auto* c = CurrentClient(); c && !c->cursors.empty()) c->cursors.pop_back();
}
