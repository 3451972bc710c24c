/*
 * Looks up the host program's exported functions by name and wraps some of them in typed calls
 * that still work when an export is absent. One macro list produces both the enum of indexes and
 * the table of names, so an entry's index, name and pointer stay in step. InitClientAPIUnit fills
 * the pointer table; each wrapper then takes its pointer from there, tests it and falls back to a
 * fixed answer if it is null. The unit also keeps the client and server module pointers and a list
 * of objects that must be withdrawn from the host at shutdown.
 */
#include "RT_ClientAPI.h"

#include <cstring>
#include <vector>

#include "DynLib.h"
#include "RT_ClientServerInterface.h"

namespace {

// The host's exports in binding order (the names without "ClientAPI_").
#define QUORIN_CLIENT_ENTRIES(X) \
  X(GetClientInterface) X(GetPrefAnimatedPanels) X(GetPrefSaveToolsLayout) \
  X(GetPrefAutoTransparency) X(GetPrefDynamicAutoTransparency) X(GetPrefSuppressStartupScreen) \
  X(GetPrefTransparencyHighest) X(GetPrefTransparencyLowest) X(GetPrefTransparencyForce) \
  X(GetPrefPathInTitleBar) X(GetPrefUseShadow) X(GetPrefUseLuna) X(GetPrefHideFloatingPanels) \
  X(SetPrefAnimatedPanels) X(SetPrefSaveToolsLayout) X(SetPrefAutoTransparency) \
  X(SetPrefDynamicAutoTransparency) X(SetPrefSuppressStartupScreen) X(SetPrefTransparencyHighest) \
  X(SetPrefTransparencyLowest) X(SetPrefTransparencyForce) X(GetPrefPopupDelay) X(SetPrefPopupDelay) \
  X(GetPrefHideDelay) X(SetPrefHideDelay) X(SetPrefPathInTitleBar) X(SetPrefUseShadow) \
  X(SetPrefUseLuna) X(SetPrefHideFloatingPanels) X(GetPrefAnimationSpeed) X(SetPrefAnimationSpeed) \
  X(GetPrefRestoreOpenDocuments) X(SetPrefRestoreOpenDocuments) X(GetPrefNoRestoreKindCount) \
  X(GetPrefEnableDocumentInsight) X(GetPrefEnableProjectInsight) X(GetPrefEnableConnectivityInsight) \
  X(GetPrefConnectivityInsightHoverDelay) X(GetPrefConnectivityInsightHoverTree) \
  X(GetPrefConnectivityInsightHoverPreview) X(GetPrefConnectivityInsightHoverTextHint) \
  X(GetPrefConnectivityInsightClickTree) X(GetPrefConnectivityInsightClickPreview) \
  X(GetPrefConnectivityInsightClickTextHint) X(GetPrefNoRestoreKind) X(SetPrefNoRestoreKindClear) \
  X(SetPrefNoRestoreKindAdd) X(GetPrefOpenTasksIfNothingOpen) X(SetPrefOpenTasksIfNothingOpen) \
  X(GetPrefHideBinderViewTabs) X(SetPrefHideBinderViewTabs) X(GetPrefRememberFormForDocKind) \
  X(SetPrefRememberFormForDocKind) X(SetAutoShowComponentSymbols) X(GetAutoShowComponentSymbols) \
  X(GetUseExternalWebBrowser) X(SetUseExternalWebBrowser) X(SetPrefEnableDocumentInsight) \
  X(SetPrefEnableProjectInsight) X(SetPrefEnableConnectivityInsight) \
  X(SetPrefConnectivityInsightHoverDelay) X(SetPrefConnectivityInsightHoverTree) \
  X(SetPrefConnectivityInsightHoverPreview) X(SetPrefConnectivityInsightHoverTextHint) \
  X(SetPrefConnectivityInsightClickTree) X(SetPrefConnectivityInsightClickPreview) \
  X(SetPrefConnectivityInsightClickTextHint) X(GetBuiltInNavigationBar) X(SetBuiltInNavigationBar) \
  X(GetAlwaysShowNavBarInTasks) X(SetAlwaysShowNavBarInTasks) X(GetFavoritesThumbnailSize) \
  X(SetFavoritesThumbnailSize) X(ShowProductStartup) X(HideProductStartup) X(AddStartupMessage) \
  X(AddShutdownMessage) X(Synchronize) X(CheckSynchronize) X(RemoveSynchronize) \
  X(GetGroupingInDocumentsBar) X(SetGroupingInDocumentsBar) X(GetEqualButtonsInDocumentsBar) \
  X(SetEqualButtonsInDocumentsBar) X(GetAutoHideDocumentsBar) X(SetAutoHideDocumentsBar) \
  X(GetMultilineDocumentsBar) X(SetMultilineDocumentsBar) X(GetMiddleClickClosesDocumentTab) \
  X(SetMiddleClickClosesDocumentTab) X(GetIntegratedHelpSystem) X(SetIntegratedHelpSystem) \
  X(GetUseSystemLocaleLanguage) X(SetUseSystemLocaleLanguage) X(GetUseLocalizedDialogs) \
  X(SetUseLocalizedDialogs) X(GetUseLocalizedResources) X(SetUseLocalizedResources) \
  X(GetVSStyleCtrlTab) X(SetVSStyleCtrlTab) X(GetActivateLastActiveOnClose) \
  X(SetActivateLastActiveOnClose) X(GetCurrentOutputGenerator) X(SetCurrentOutputGenerator) \
  X(ConvertFileNameToWildCard) X(EraseFile) X(ExistSpecific) X(ExtractFileDirFromPath) \
  X(ExtractFileExtFromPath) X(ExtractFileNameFromPath) X(ExtractWholeFileNameFromPath) \
  X(FilePathInShort) X(GetPCharFromFile) X(ForceFileNameExtension) X(GetFileSize) X(IsFileReadOnly) \
  X(MakeNewBackUp) X(RemoveModuleFromMemory) X(SameFileName) X(SetFileFromPChar) \
  X(ConvertFileNameToExeFileName) X(SpecialFolder_QuorinLocalApplicationData) \
  X(SpecialFolder_QuorinAllUserApplicationData) X(SpecialFolder_QuorinApplicationData) \
  X(GetHelpFileAndTopic) X(GetTranslationManager) X(GetOptionsManager) X(UpdateFont) X(SetErrorInfo) \
  X(ClearErrorInfo) X(HandleException) X(QueryUpdatesInfo) X(SetUpdatesInfo)

// Expands each name to a ce constant, in list order starting at 0, which makes ceCount the length
// of the list. Adding or moving a name in the list changes the indexes and the names together.
enum TClientEntry {
#define QUORIN_ENTRY_ENUM(n) ce##n,
    QUORIN_CLIENT_ENTRIES(QUORIN_ENTRY_ENUM)
#undef QUORIN_ENTRY_ENUM
    ceCount
};
// Ties the list to the array size declared elsewhere. It checks the number of entries only, not
// their names or order.
static_assert(ceCount == cClientEntryCount, "the host table has 133 entries");

bool gEntriesBound = false;
// A null element means the host has no export of that name, or that binding has not run yet.
THostEntry gEntries[cClientEntryCount] = {};
// The two cursor functions lie outside the table and are bound by BindCursorEntryPoints.
THostEntry gBeginCursor = nullptr;
THostEntry gEndCursor = nullptr;

// Held without counting (see the header).
IClient* gClient = nullptr;
IServerModule* gServerModule = nullptr;

// A pointer and not a plain object, so that FinalizeClientAPIUnit decides when the remaining
// references are dropped, instead of static destruction.
std::vector<ComPtr<IUnknown>>* gSynchronizeObjects = nullptr;

// Only reinterprets the stored pointer. F must match the real signature and calling convention of
// the export, as nothing checks it, and the caller must test the result for null.
template <class F>
F Entry(TClientEntry index) {
    return reinterpret_cast<F>(gEntries[index]);
}

// The host fills a buffer of cHostTextBufferSize bytes; the result is read up
// to its terminator, which is forced at the end of the buffer so that a host
// that forgot it cannot make us read past the buffer.
template <class Call>
AnsiString HostText(Call call) {
    // Filled with zeros, so a host that writes nothing yields an empty string.
    std::vector<char> buffer(cHostTextBufferSize, 0);
    call(buffer.data());
    buffer[cHostTextBufferSize - 1] = 0;
    return AnsiString(buffer.data());
}

}  // namespace

const char* const cClientEntryNames[cClientEntryCount] = {
#define QUORIN_ENTRY_NAME(n) "ClientAPI_" #n,
    QUORIN_CLIENT_ENTRIES(QUORIN_ENTRY_NAME)
#undef QUORIN_ENTRY_NAME
};

// Hands out the table itself, so a write through this pointer changes what the wrappers call.
THostEntry* ClientEntryTable() { return gEntries; }

// Takes the full export name with its "ClientAPI_" prefix and matches case. The index it answers
// fits both the name table and the pointer table; an unknown or null name gives -1.
int ClientEntryIndex(const char* name) {
    if (!name) return -1;
    for (int i = 0; i < cClientEntryCount; ++i)
        if (std::strcmp(cClientEntryNames[i], name) == 0) return i;
    return -1;
}

THostEntry FindHostEntry(const char* name) {
    // A null module name means the executable that started the process, so the search runs in the
    // host program even when this code sits in a DLL.
    HMODULE host = GetModuleHandle(nullptr);
    if (!host || !name) return nullptr;
    return GetProcAddress(host, name);
}

void BindHostEntry(THostEntry& entry, const char* name) { entry = FindHostEntry(name); }

void BindClientEntryPoints() {
    // Binds once only: a later call neither retries missing exports nor overwrites entries changed
    // through ClientEntryTable.
    if (gEntriesBound) return;
    gEntriesBound = true;
    for (int i = 0; i < cClientEntryCount; ++i) BindHostEntry(gEntries[i], cClientEntryNames[i]);
}

bool ClientEntryPointsBound() { return gEntriesBound; }

// Has no guard, so each call looks both names up again. InitClientAPIUnit does not call it, and
// until it has run Host_BeginCursor and Host_EndCursor do nothing.
void BindCursorEntryPoints() {
    BindHostEntry(gBeginCursor, "ClientAPI_BeginCursor");
    BindHostEntry(gEndCursor, "ClientAPI_EndCursor");
}

ComPtr<IClient> GetClient() { return ComPtr<IClient>(gClient); }
// Stores the bare pointer, so the caller must keep the client alive until another one, or null, is
// set.
void SetClient(IClient* client) { gClient = client; }
ComPtr<IServerModule> GetServerModule() { return ComPtr<IServerModule>(gServerModule); }
void SetServerModule(IServerModule* module) { gServerModule = module; }

// Answers 0 when no client is set. A failure code from the client raises out of this function, as
// there is no SafeCallReporting here.
uintptr_t GetDialogParentWindow() {
    ComPtr<IClient> client = GetClient();
    if (!client) return 0;
    HWND handle = nullptr;
    OleCheck(client->GetMainWindowHandle(handle));
    return reinterpret_cast<uintptr_t>(handle);
}

// Creates the list on first use, so it can be called before InitClientAPIUnit.
std::vector<ComPtr<IUnknown>>& SynchronizeObjects() {
    if (!gSynchronizeObjects) gSynchronizeObjects = new std::vector<ComPtr<IUnknown>>;
    return *gSynchronizeObjects;
}

void UnregisterSynchronizeObjects() {
    if (!gSynchronizeObjects) return;
    // Taken out of the list first, so that a host calling back sees a
    // consistent list.
    std::vector<ComPtr<IUnknown>> objects;
    // The swap leaves the shared list empty but in place. An object added during the loop below
    // lands there and is not visited in this pass.
    objects.swap(*gSynchronizeObjects);
    for (auto& object : objects) {
        // Only objects that answer ISynchronizeObject are reported to the host; the others are
        // just released. The extra reference in sync ends with this statement.
        if (ComPtr<ISynchronizeObject> sync = object.as<ISynchronizeObject>()) Host_RemoveSynchronize(sync.get());
        // Drops the list's reference straight after the host has let go, so objects are released
        // one by one in list order.
        object.reset();
    }
}

// ---------------------------------------------------------------------------

void Host_GetClientInterface(IClient*& client) {
    // Without the export the caller's pointer is left as it was, so set it to null before the
    // call.
    if (auto f = Entry<TClientAPI_GetClientInterface>(ceGetClientInterface)) f(&client);
}

bool Host_GetPrefUseLuna() {
    auto f = Entry<TClientAPI_GetBoolean>(ceGetPrefUseLuna);
    // False stands for "the host cannot say", as in most of the boolean getters here.
    return f ? f() : false;
}

bool Host_GetPrefHideFloatingPanels() {
    auto f = Entry<TClientAPI_GetBoolean>(ceGetPrefHideFloatingPanels);
    return f ? f() : false;
}

void Host_SetPrefHideFloatingPanels(bool value) {
    if (auto f = Entry<TClientAPI_SetBoolean>(ceSetPrefHideFloatingPanels)) f(value);
}

bool Host_GetUseExternalWebBrowser() {
    auto f = Entry<TClientAPI_GetBoolean>(ceGetUseExternalWebBrowser);
    // Here the fallback is true, unlike the other boolean getters, so a host without this export
    // counts as using the external browser.
    return f ? f() : true;
}

void Host_RemoveSynchronize(IUnknown* object) {
    if (auto f = Entry<TClientAPI_RemoveSynchronize>(ceRemoveSynchronize)) f(object);
}

bool Host_GetIntegratedHelpSystem() {
    auto f = Entry<TClientAPI_GetBoolean>(ceGetIntegratedHelpSystem);
    return f ? f() : false;
}

bool Host_GetUseSystemLocaleLanguage() {
    auto f = Entry<TClientAPI_GetUseSystemLocaleLanguage>(ceGetUseSystemLocaleLanguage);
    // Only the low byte carries the answer. A result of 0x1200 therefore reads as false and 0x1201
    // as true.
    return f ? (f() & 0xFF) != 0 : false;
}

bool Host_GetUseLocalizedDialogs() {
    auto f = Entry<TClientAPI_GetBoolean>(ceGetUseLocalizedDialogs);
    return f ? f() : false;
}

bool Host_ExistSpecific(const AnsiString& path) {
    auto f = Entry<TClientAPI_ExistSpecific>(ceExistSpecific);
    return f ? f(path.c_str()) : false;
}

// Without the export the result is empty and no buffer is made. Otherwise HostText supplies the
// buffer, and the lambda puts it after the path in the host's argument order.
AnsiString Host_ExtractWholeFileNameFromPath(const AnsiString& path) {
    auto f = Entry<TClientAPI_PathToText>(ceExtractWholeFileNameFromPath);
    if (!f) return {};
    return HostText([&](char* buffer) { f(path.c_str(), buffer); });
}

AnsiString Host_ForceFileNameExtension(const AnsiString& path, const AnsiString& extension) {
    auto f = Entry<TClientAPI_PathExtToText>(ceForceFileNameExtension);
    if (!f) return {};
    return HostText([&](char* buffer) { f(path.c_str(), extension.c_str(), buffer); });
}

AnsiString Host_ConvertFileNameToExeFileName(const AnsiString& path) {
    auto f = Entry<TClientAPI_PathToText>(ceConvertFileNameToExeFileName);
    if (!f) return {};
    return HostText([&](char* buffer) { f(path.c_str(), buffer); });
}

void Host_GetTranslationManager(ComPtr<IUnknown>& manager) {
    // Cleared first, so a host without the export leaves null and not the caller's earlier
    // manager.
    manager = nullptr;
    if (auto f = Entry<TClientAPI_GetTranslationManager>(ceGetTranslationManager)) {
        IUnknown* raw = nullptr;
        f(&raw);
        // Takes over the reference the host handed out through raw; adding another one would keep
        // the manager alive for good.
        manager = ComPtr<IUnknown>::attach(raw);
    }
}

int32_t Host_UpdateFont(void* font) {
    auto f = Entry<TClientAPI_UpdateFont>(ceUpdateFont);
    // Answers 0 when the export is missing, so the caller cannot tell that from a host that
    // returned 0.
    return f ? f(font) : 0;
}

void Host_SetErrorInfo(const WideString& source, const WideString& description, void* object) {
    if (auto f = Entry<TClientAPI_SetErrorInfo>(ceSetErrorInfo)) f(source.c_str(), description.c_str(), object);
}

void Host_ClearErrorInfo() {
    if (auto f = Entry<TClientAPI_ClearErrorInfo>(ceClearErrorInfo)) f();
}

void Host_HandleException(void* exceptionObject) {
    if (auto f = Entry<TClientAPI_HandleException>(ceHandleException)) f(exceptionObject);
}

void Host_BeginCursor(uint16_t cursor) {
    // Cast directly because Entry reads only the indexed table.
    if (auto f = reinterpret_cast<TClientAPI_BeginCursor>(gBeginCursor)) f(cursor);
}

void Host_EndCursor() {
    if (auto f = reinterpret_cast<TClientAPI_EndCursor>(gEndCursor)) f();
}

// ---------------------------------------------------------------------------

void InitClientAPIUnit() {
    BindClientEntryPoints();
    SynchronizeObjects();
}

// The objects are withdrawn while the list still exists and the RemoveSynchronize entry is bound.
// Setting the pointer to null afterwards makes a second call do nothing; the bound entries are
// kept.
void FinalizeClientAPIUnit() {
    UnregisterSynchronizeObjects();
    delete gSynchronizeObjects;
    gSynchronizeObjects = nullptr;
}
