/*
 * Connects the plug-in to the host program: it looks up the host's exported entries by name, wraps
 * some of them for std::string, and keeps the host's client object. BindClientApi has to run
 * first, because the wrappers and FetchClientAtLoad find their entries in the table it fills;
 * until then they act as if the entry were missing. Commands the host sends are matched by name in
 * TCommandLauncher and passed to registered routines. Their parameters are "Name=Value" pairs
 * joined by '|', which the functions at the end parse, search and write back.
 */
#include "BarbicanClient.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "DynLib.h"

namespace barbican {

// Element i names the entry kept in gEntries[i]. ClientEntry compares letter case too, so the
// mixed "ClientApi_" and "ClientAPI_" prefixes must be spelled the same way in each wrapper.
const char* const ClientEntryNames[cClientEntryCount] = {
    "ClientApi_GetCurrentUserID", "ClientApi_QueryEntity", "ClientApi_QueryDocumentEntity",
    "ClientApi_GetDocumentEntityAbsoluteAddress", "ClientApi_GetDocumentOwnerBinder", "ClientApi_GetEditorKindByAddress",
    "ClientApi_CreateIterator", "ClientApi_DestroyIterator", "ClientApi_GetFirstEntity", "ClientApi_GetNextEntity",
    "ClientApi_OpenDocumentEntity", "ClientApi_SetAsCurrentDocument", "ClientApi_RunDocumentPropertiesDialog",
    "ClientApi_RepopulateDocumentEntity", "ClientApi_FindChildDocumentInBinder",
    "ClientApi_FindDocumentByNameInSameFolder", "ClientApi_FindDocumentInstanceAlreadyOpen",
    "ClientApi_FindBinderFromAnyDataHandle", "ClientApi_FindEntityByStorageName", "ClientApi_FindEntityByDataHandle",
    "ClientApi_PerformBackupSaveForDocumentEntity", "ClientApi_SendCommandToModule",
    "ClientApi_PerformSaveForDocumentEntity", "ClientApi_PerformLoadForDocumentEntity", "ClientAPI_CreateDocumentLoader",
    "ClientApi_DestroyDocumentLoader", "ClientApi_DestroyDocumentLoaderEx", "ClientApi_LoadDocument",
    "ClientApi_ShowDocument", "ClientAPI_AddKeyStrokeDontLaunch", "ClientAPI_LaunchCurrentHotkey",
    "ClientAPI_AddKeyStrokeAndLaunch", "ClientAPI_CheckProcessParameters", "ClientAPI_GetClientInterface",
    "ClientAPI_ConvertFileNameToWildCard", "ClientAPI_EraseFile", "ClientAPI_ExistSpecific",
    "ClientAPI_ExtractFileDirFromPath", "ClientAPI_ExtractFileExtFromPath", "ClientAPI_ExtractFileNameFromPath",
    "ClientAPI_ExtractWholeFileNameFromPath", "ClientAPI_FilePathInShort", "ClientAPI_GetPCharFromFile",
    "ClientAPI_ForceFileNameExtension", "ClientAPI_GetFileSize", "ClientAPI_IsFileReadOnly", "ClientAPI_MakeNewBackUp",
    "ClientAPI_RemoveModuleFromMemory", "ClientAPI_SameFileName", "ClientAPI_SetFileFromPChar",
    "ClientAPI_ConvertFileNameToExeFileName", "ClientAPI_RunReportEditorWithFile",
};

namespace {

constexpr const char* cHostExecutable = "VantorConsole2001.EXE";
// The text entries are given no buffer size, so this is the most they may write, terminator
// included.
constexpr size_t cHostTextBuffer = 4096;

void* gHostModule = nullptr;
void* gEntries[cClientEntryCount] = {};
IClient* gClient = nullptr;  // not counted: the host keeps it alive

// F has to match the host entry's real signature exactly; the cast cannot check it.
template <class F>
F Entry(const char* name) {
    return reinterpret_cast<F>(ClientEntry(name));
}

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

// Cuts everything up to and including the blank, so tabs and line ends go too. The unsigned cast
// keeps characters above 127 from counting as negative and being cut.
std::string TrimBlanks(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return s.substr(b, e - b);
}

// A local static is built on first use, so notes can be added however early the first call comes.
std::vector<std::string>& Notes() {
    static std::vector<std::string> notes;
    return notes;
}

// The parameter cache: the text parsed last and its list.
struct ParameterCache {
    std::string text;
    TParameterList list;
    bool filled = false;
};
ParameterCache& Cache() {
    static ParameterCache cache;
    return cache;
}

}  // namespace

void BindClientApi() {
    // Finds the host only if it is already loaded in this process. Otherwise the module and every
    // entry become null, and ClientApiBound answers false.
    gHostModule = GetModuleHandle(cHostExecutable);
    for (int i = 0; i < cClientEntryCount; ++i)
        gEntries[i] = gHostModule ? GetProcAddress(gHostModule, ClientEntryNames[i]) : nullptr;
}

// Null both for a name outside the table and for one the host does not export, so callers need a
// single test.
void* ClientEntry(const char* name) {
    for (int i = 0; i < cClientEntryCount; ++i)
        if (std::strcmp(ClientEntryNames[i], name) == 0) return gEntries[i];
    return nullptr;
}

bool ClientApiBound() { return gHostModule != nullptr; }

bool ClientAPI_ExistSpecific(const std::string& fileName) {
    auto f = Entry<bool (*)(const char*)>("ClientAPI_ExistSpecific");
    return f ? f(fileName.c_str()) : false;
}

// Empty when the entry is missing. The last byte is forced to 0 after the call, so a text that
// fills the buffer still ends inside it.
std::string ClientAPI_ExtractFileNameFromPath(const std::string& path) {
    auto f = Entry<void (*)(const char*, char*)>("ClientAPI_ExtractFileNameFromPath");
    if (!f) return {};
    std::vector<char> buffer(cHostTextBuffer, 0);
    f(path.c_str(), buffer.data());
    buffer.back() = 0;
    return buffer.data();
}

std::string ClientAPI_ForceFileNameExtension(const std::string& path, const std::string& extension) {
    auto f = Entry<void (*)(const char*, const char*, char*)>("ClientAPI_ForceFileNameExtension");
    if (!f) return {};
    std::vector<char> buffer(cHostTextBuffer, 0);
    f(path.c_str(), extension.c_str(), buffer.data());
    buffer.back() = 0;
    return buffer.data();
}

void ClientAPI_RunReportEditorWithFile(const std::string& fileName) {
    auto f = Entry<void (*)(const char*, const char*)>("ClientAPI_RunReportEditorWithFile");
    if (f) f(fileName.c_str(), "");
}

void SetCurrentClient(IClient* client) { gClient = client; }
IClient* CurrentClient() { return gClient; }
ComPtr<IClient> GetClient() { return ComPtr<IClient>(gClient); }

// Empty without a client or when the client does not offer the interface; callers have to test the
// pointer.
ComPtr<ILegacyClient> GetLegacyClient() {
    ComPtr<ILegacyClient> legacy;
    if (gClient) gClient->QueryInterface(ILegacyClient::IID, legacy.put_void());
    return legacy;
}

void FetchClientAtLoad() {
    // Cleared first, so a missing entry leaves no client from an earlier fetch.
    gClient = nullptr;
    auto f = Entry<void (*)(IClient**)>("ClientAPI_GetClientInterface");
    if (!f) return;
    IClient* client = nullptr;
    f(&client);
    gClient = client;
    // Held without a reference of its own.
    if (client) client->Release();
}

// Having no client is an ordinary false, but a client without a launcher raises an exception, so
// callers must be ready for both.
bool RunProcess(const std::string& processName, char* params, int32_t paramsSize, IUnknown* context) {
    if (!gClient) return false;
    ComPtr<IProcessLauncher> launcher;
    if (FAILED(gClient->QueryInterface(IProcessLauncher::IID, launcher.put_void())) || !launcher)
        throw std::runtime_error("The client offers no process launcher for " + processName);
    return SUCCEEDED(launcher->PostMessage(processName.c_str(), params, paramsSize, context));
}

// ---------------------------------------------------------------------------

TCommandLauncher::~TCommandLauncher() = default;

// Answers this object for its own interface and for IUnknown; any other id sets *out to null, as
// COM callers expect.
HRESULT TCommandLauncher::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == ICommandLauncher::IID || iid == IUnknown::IID) {
        *out = static_cast<ICommandLauncher*>(this);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

// A binary search that needs handlers_ sorted by upper-case name. lower_bound may stop at the next
// larger name, hence the equality test. The pointer refers into the vector, so a later
// RegisterCommand can invalidate it.
const TCommandLauncher::Handler* TCommandLauncher::Find(const std::string& name) const {
    const std::string key = Upper(name);
    auto it = std::lower_bound(handlers_.begin(), handlers_.end(), key,
                               [](const Handler& h, const std::string& k) { return Upper(h.name) < k; });
    return it != handlers_.end() && Upper(it->name) == key ? &*it : nullptr;
}

// The first registration of a name wins, and a repeat in any letter case is ignored. Inserting at
// the lower bound keeps the order Find depends on.
void TCommandLauncher::RegisterCommand(const std::string& name, TLaunchRoutine launch, TStateRoutine state) {
    if (Find(name)) return;
    const std::string key = Upper(name);
    auto it = std::lower_bound(handlers_.begin(), handlers_.end(), key,
                               [](const Handler& h, const std::string& k) { return Upper(h.name) < k; });
    handlers_.insert(it, Handler{name, launch, state});
}

TLaunchRoutine TCommandLauncher::FindLaunchRoutine(const std::string& name) const {
    const Handler* h = Find(name);
    return h ? h->launch : nullptr;
}

TStateRoutine TCommandLauncher::FindStateRoutine(const std::string& name) const {
    const Handler* h = Find(name);
    return h ? h->state : nullptr;
}

// Answers 1 when a routine was called and 0 for an unknown command. The size argument is ignored,
// so parameters must end with a 0; null texts count as empty.
int32_t TCommandLauncher::LaunchCommand(const char* processName, const char* parameters, int32_t, IUnknown* context) {
    TLaunchRoutine launch = FindLaunchRoutine(processName ? processName : "");
    if (!launch) return 0;
    launch(context, parameters ? parameters : "");
    return 1;
}

void TCommandLauncher::GetCommandState(const char* processName, const char* parameters, IUnknown* context,
                                       int32_t& enabled, int32_t& checked, int32_t& visible, std::string& caption,
                                       std::string& image) {
    // Defaults are set before the lookup, so a command that is unknown or has no state routine
    // shows as enabled, visible and unchecked. A state routine needs to change only what differs.
    enabled = -1;
    checked = 0;
    visible = -1;
    caption.clear();
    image.clear();
    if (TStateRoutine state = FindStateRoutine(processName ? processName : ""))
        state(context, parameters ? parameters : "", enabled, checked, visible, caption, image);
}

HRESULT TProcessControl::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == IProcessControl::IID || iid == IUnknown::IID) {
        *out = static_cast<IProcessControl*>(this);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

// ---------------------------------------------------------------------------
// Parameter strings

void ParseParameters(TParameterList& list, const char* text) {
    // Reads one character at a time, so "A=1|B=2" gives A with "1" and B with "2". Only '|' ends a
    // pair; a further '=' inside a value is dropped, so "A=x=y" gives "xy". Names are trimmed and
    // stop growing at 255 characters, while values keep their blanks.
    list.clear();
    std::string name, value;
    bool inName = true, inValue = false;
    auto endPair = [&] {
        // A piece without '=' or with a blank name adds nothing to the list.
        if (inValue) {
            std::string n = TrimBlanks(name);
            if (!n.empty()) list.push_back({n, value});
        }
        name.clear();
        value.clear();
        inName = true;
        inValue = false;
    };
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p == '=') {
            inName = false;
            inValue = true;
        } else if (*p == '|') {
            endPair();
        } else if (inValue) {
            value += *p;
        } else if (inName && name.size() < 255) {
            name += *p;
        }
    }
    // The last pair has no '|' after it, so it is closed here.
    endPair();
}

// The first match wins when a name occurs twice. The pointer refers into the list and holds only
// until the list is changed.
TParameter* FindParameter(TParameterList& list, const std::string& name) {
    const std::string key = Upper(TrimBlanks(name));
    for (TParameter& p : list)
        if (Upper(TrimBlanks(p.Name)) == key) return &p;
    return nullptr;
}

const TParameter* FindParameter(const TParameterList& list, const std::string& name) {
    // The cast only lets both overloads share one search, which does not change the list.
    return FindParameter(const_cast<TParameterList&>(list), name);
}

std::string ParametersText(const TParameterList& list) {
    std::string text;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i) text += '|';
        // An empty value is written as one blank, so A empty and B "2" give "A= |B=2";
        // GetParameterFromString trims it back to empty.
        text += list[i].Name + "=" + (list[i].Value.empty() ? std::string(" ") : list[i].Value);
    }
    return text;
}

// Writes all or nothing: seven characters need eight bytes, and a smaller or null buffer is left
// alone, with a note kept for TakeParameterNotes.
bool WriteParameters(const TParameterList& list, char* buffer, size_t bufferSize) {
    const std::string text = ParametersText(list);
    if (!buffer || text.size() + 1 > bufferSize) {
        Notes().push_back("Parameters of " + std::to_string(text.size()) + " characters do not fit a buffer of " +
                          std::to_string(bufferSize) + " bytes; they were not written");
        return false;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

bool GetParameterFromString(const char* text, const std::string& name, std::string& value) {
    value.clear();
    if (!text || !*text) return false;
    ParameterCache& cache = Cache();
    // Compares the contents, not the pointer, because a buffer may be rewritten in place between
    // calls. Reading several names from one text then parses it once.
    if (!cache.filled || cache.text != text) {
        cache.text = text;
        ParseParameters(cache.list, text);
        cache.filled = true;
    }
    const TParameter* p = FindParameter(cache.list, name);
    if (!p) return false;
    // The cut to 255 characters comes before the trim, so leading blanks count towards the limit.
    value = TrimBlanks(p->Value.substr(0, 255));
    return true;
}

bool SetParameterInString(char* buffer, size_t bufferSize, const std::string& name, const std::string& value) {
    if (!buffer || bufferSize == 0) return false;
    TParameterList list;
    // strnlen keeps the read inside the buffer even when no terminator is present.
    ParseParameters(list, std::string(buffer, strnlen(buffer, bufferSize)).c_str());
    const std::string v = TrimBlanks(value);
    // Replaces the value in place or appends a new pair: setting b to "2" in "A=1" gives
    // "A=1|b=2". A blank name adds nothing, but the text is still rewritten from the parsed list.
    if (TParameter* p = FindParameter(list, name))
        p->Value = v;
    else if (!TrimBlanks(name).empty())
        list.push_back({TrimBlanks(name), v});
    return WriteParameters(list, buffer, bufferSize);
}

std::vector<std::string> TakeParameterNotes() {
    std::vector<std::string> notes;
    // The swap empties the store, so each note is handed out once.
    notes.swap(Notes());
    return notes;
}

}  // namespace barbican
