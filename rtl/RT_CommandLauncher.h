// Processes by name, in both directions.
//
// A server module registers its processes in a TCommandLauncher, and the host
// runs them by name with a parameter buffer. The other way, any library asks
// the host to run "Server:Process" with RunProcess. TProcessControl keeps the
// host's count of processes in progress.
//
// Parameter buffers belong to the caller and come with their size in bytes
// (terminator included). A process that hands results back rewrites the
// buffer within that size, never past it; a result that does not fit is a
// failure of the process (see WriteProcessResult).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "RT_ClientServerInterface.h"
#include "WinStrings.h"

// Runs a process. context: the view or document the process acts on, or nil.
// parameters: the caller's zero-terminated buffer of bufferSize bytes (0: the
// process may not write into it).
using TLaunchRoutine = std::function<void(IUnknown* context, char* parameters, int32_t bufferSize)>;
// Reports a process's menu state into the outputs.
using TStateRoutine = std::function<void(IUnknown* context, const char* parameters, int32_t& enabled,
                                         int32_t& checked, int32_t& visible, char* firstText, char* secondText)>;

class TCommandHandler {
public:
    TCommandHandler(TLaunchRoutine launch, TStateRoutine state) : Launch(std::move(launch)), State(std::move(state)) {}
    TLaunchRoutine Launch;
    TStateRoutine State;  // empty when the process has none
};

// Process names compare without case, by the platform's text comparison.
struct TProcessNameLess {
    bool operator()(const AnsiString& a, const AnsiString& b) const;
};

class TCommandLauncher : public ICommandLauncher, public TInterfacedObjectNoRef {
public:
    explicit TCommandLauncher(const AnsiString& name);
    ~TCommandLauncher() override;

    QUORIN_IUNKNOWN_IMPL(ICommandLauncher)

    // Adds a process; a name already registered (in any case) keeps its first
    // routine and the new one is dropped.
    void RegisterCommand(const AnsiString& processName, TLaunchRoutine launch, TStateRoutine state = nullptr);
    // The handler of a name, nullptr when it is not registered.
    TCommandHandler* FindHandler(const AnsiString& processName) const;
    int32_t Count() const { return static_cast<int32_t>(handlers_.size()); }
    const AnsiString& Name() const { return name_; }

    // Runs a registered process, then refreshes the focused view (or clears
    // status-bar panes 1 to 3 when no document has the focus). An unknown
    // name is a failure.
    HRESULT LaunchCommand(const char* processName, char* parameters, int32_t bufferSize,
                          IUnknown* context) override;
    // enabled and visible all bits set, unchecked, both texts empty, then the
    // process's state routine when it has one.
    HRESULT GetCommandState(const char* processName, const char* parameters, IUnknown* context, int32_t& enabled,
                            int32_t& checked, int32_t& visible, char* firstText, char* secondText) override;

private:
    std::map<AnsiString, std::unique_ptr<TCommandHandler>, TProcessNameLess> handlers_;
    AnsiString name_;
};

class TProcessControl : public IProcessControl, public TInterfacedObjectNoRef {
public:
    QUORIN_IUNKNOWN_IMPL(IProcessControl)

    HRESULT GetProcessDepth(int32_t& depth) override;
    HRESULT PostProcess(IUnknown* context, const char* parameters) override;
    HRESULT PreProcess(const char* parameters) override;
    HRESULT SetProcessDepth(int32_t depth) override;

    int32_t ProcessDepth = 0;
};

// Writes a process's result text into the caller's buffer. Raises (so that
// the process fails) when the text and its terminator do not fit bufferSize
// bytes; the buffer is then left as it was.
void WriteProcessResult(char* parameters, int32_t bufferSize, const AnsiString& text);

// Asks the host to run "Server:Process". Without a client nothing happens. A
// client without a process launcher, or a failing process, raises. The host
// may rewrite parameters within bufferSize bytes.
void RunProcess(const char* processName, char* parameters, int32_t bufferSize, IUnknown* context = nullptr);
// The same with a fresh buffer of bufferSize bytes holding parameters (raises
// when they do not fit); answers the buffer's text after the run.
AnsiString RunProcessWithBuffer(const char* processName, const AnsiString& parameters, int32_t bufferSize,
                                IUnknown* context = nullptr);

// Shows a text file in the host: brings it to the front when it is open (at
// its top when the text editor has it), otherwise opens it as the kind the
// host gives its name. A missing file does nothing.
void ShowTextFileInHost(const AnsiString& fileName);
