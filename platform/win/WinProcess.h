// Processes: starting programs and waiting for them.
//
// A program is started from an argument vector (posix_spawn); no shell ever
// sees the arguments, so no text of theirs is interpreted.
#pragma once

#include <string>
#include <vector>

#include "ComBase.h"
#include "WinTypes.h"

constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
constexpr DWORD STILL_ACTIVE = 259;

struct PROCESS_INFORMATION {
    HANDLE hProcess = nullptr;
    HANDLE hThread = nullptr;  // not used here; always null
    DWORD dwProcessId = 0;
    DWORD dwThreadId = 0;
};

// How to start: the working folder (empty: this process's) and files for the
// standard streams (empty: inherited). Output files are created or truncated.
struct STARTUPINFO {
    std::string workingFolder;
    std::string stdinFile;
    std::string stdoutFile;
    std::string stderrFile;
};

// Starts arguments[0] with the arguments (arguments[0] is found on PATH when
// it has no "/"; a relative path is taken from this process's folder, not the
// working folder). False when it cannot be started; error then tells why.
QUORIN_API bool CreateProcess(const std::vector<std::string>& arguments, const STARTUPINFO& startup,
                              PROCESS_INFORMATION& info, std::string* error = nullptr);
// WAIT_OBJECT_0 when the process has ended, WAIT_TIMEOUT when it is still
// running after milliseconds (INFINITE waits), WAIT_FAILED for a bad handle.
QUORIN_API DWORD WaitForSingleObject(HANDLE process, DWORD milliseconds);
// STILL_ACTIVE while it runs; afterwards its exit code, the code given to
// TerminateProcess, or 128 + the signal that ended it.
QUORIN_API bool GetExitCodeProcess(HANDLE process, DWORD& exitCode);
// Kills the process; its exit code becomes exitCode.
QUORIN_API bool TerminateProcess(HANDLE process, DWORD exitCode);
// Gives back the handle; a process still running goes on and is reaped when
// it ends.
QUORIN_API bool CloseHandle(HANDLE handle);
QUORIN_API DWORD GetProcessId(HANDLE process);
QUORIN_API void Sleep(DWORD milliseconds);
