// The older host binding of Barbican: the client entry points bound by name
// from the host executable, the current client and its older face, host
// processes, the process table and process depth the server module hands
// to the host, and parameter strings.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RT_LegacyClient.h"

namespace barbican {

// --- host entry table
constexpr int cClientEntryCount = 52;
// The names in binding order (the letter case is part of each name).
extern const char* const ClientEntryNames[cClientEntryCount];
void BindClientApi();
void* ClientEntry(const char* name);  // the bound address, or nullptr
bool ClientApiBound();               // the host executable was found

bool ClientAPI_ExistSpecific(const std::string& fileName);
std::string ClientAPI_ExtractFileNameFromPath(const std::string& path);
std::string ClientAPI_ForceFileNameExtension(const std::string& path, const std::string& extension);
void ClientAPI_RunReportEditorWithFile(const std::string& fileName);

// --- the current client (held without a reference of its own)
void SetCurrentClient(IClient* client);
IClient* CurrentClient();
ComPtr<IClient> GetClient();
ComPtr<ILegacyClient> GetLegacyClient();
// Fetches the client once through ClientAPI_GetClientInterface (load time).
void FetchClientAtLoad();

// Runs a host process through the client's process launcher; the host may
// write answers back into params, at most paramsSize bytes. False without a
// client; an error when the client has no process launcher.
bool RunProcess(const std::string& processName, char* params, int32_t paramsSize, IUnknown* context = nullptr);

// --- process table and depth (older interfaces of the server module)
using TLaunchRoutine = void (*)(IUnknown* context, const char* parameters);
using TStateRoutine = void (*)(IUnknown* context, const char* parameters, int32_t& enabled, int32_t& checked,
                               int32_t& visible, std::string& caption, std::string& image);

using ICommandLauncher = ::ILegacyCommandLauncher;
using IProcessControl = ::ILegacyProcessControl;

// Objects freed by their owner, never by the host's references.
class TCommandLauncher : public ICommandLauncher {
public:
    ~TCommandLauncher();
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return 0; }
    ULONG Release() override { return 0; }
    int32_t LaunchCommand(const char* processName, const char* parameters, int32_t unread, IUnknown* context) override;
    void GetCommandState(const char* processName, const char* parameters, IUnknown* context, int32_t& enabled,
                         int32_t& checked, int32_t& visible, std::string& caption, std::string& image) override;

    // A name already present keeps its first routines; names ignore case.
    void RegisterCommand(const std::string& name, TLaunchRoutine launch, TStateRoutine state);
    TLaunchRoutine FindLaunchRoutine(const std::string& name) const;
    TStateRoutine FindStateRoutine(const std::string& name) const;

private:
    struct Handler {
        std::string name;
        TLaunchRoutine launch;
        TStateRoutine state;
    };
    const Handler* Find(const std::string& name) const;
    std::vector<Handler> handlers_;  // sorted by upper-cased name
};

class TProcessControl : public IProcessControl {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return 0; }
    ULONG Release() override { return 0; }
    int32_t Get_ProcessDepth() override { return Depth; }
    void LeaveProcess(IUnknown*, int32_t) override { --Depth; }
    void EnterProcess(IUnknown*, int32_t) override { ++Depth; }
    void Set_ProcessDepth(int32_t value) override { Depth = value; }
    int32_t Depth = 0;
};

// --- parameter strings: Name=Value pairs joined by "|"
struct TParameter {
    std::string Name;   // at most 255 characters
    std::string Value;  // empty for no value
};
using TParameterList = std::vector<TParameter>;

void ParseParameters(TParameterList& list, const char* text);
const TParameter* FindParameter(const TParameterList& list, const std::string& name);
TParameter* FindParameter(TParameterList& list, const std::string& name);
// The list as text; a value-less parameter is written with one blank.
std::string ParametersText(const TParameterList& list);
// Writes the list into buffer when it fits bufferSize bytes with its NUL;
// else leaves buffer unchanged, notes why (ParameterNotes) and answers false.
bool WriteParameters(const TParameterList& list, char* buffer, size_t bufferSize);
bool GetParameterFromString(const char* text, const std::string& name, std::string& value);
bool SetParameterInString(char* buffer, size_t bufferSize, const std::string& name, const std::string& value);
// What parameter writes refused, for the caller's report (oldest first).
std::vector<std::string> TakeParameterNotes();

}  // namespace barbican
