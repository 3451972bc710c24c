// The shell's open verb, program start from a command line, and a minimal
// DDE execute conversation.
//
// Nothing here goes through a shell: a command line is split into an
// argument vector by the platform's quoting rules and started with
// CreateProcess. Documents and web addresses open through the viewer
// launcher, a program named by the environment variable QUORIN_VIEWER (run
// with the address as its one argument); without one nothing can show them.
// Every request is recorded, started or not, so that tests can see what was
// asked for.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ComBase.h"

struct TShellRequest {
    std::string Verb;                    // "open" (ShellExecute) or "exec" (WinExec)
    std::string Target;                  // the document, address or command line
    std::vector<std::string> Arguments;  // what was (or would have been) started
    int ShowCommand = 0;  // the window's show command (1: normal)
    bool Started = false;
};

// Splits a command line: blanks separate arguments, double quotes group
// (and are removed), a backslash before a quote escapes it.
QUORIN_API std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// Opens a document or address with the viewer launcher. Answers a value
// above 32 when it was started, else 31 (no viewer for it).
QUORIN_API intptr_t ShellExecuteOpen(const std::string& target, int showCommand);
// Starts the program of a command line. Above 31 when it started; 2 when the
// program could not be started; 0 for an empty command line.
QUORIN_API uint32_t WinExec(const std::string& commandLine, int showCommand);

QUORIN_API std::vector<TShellRequest> ShellRequests();
QUORIN_API void ClearShellRequests();

// DDE: one execute transaction to a service and topic. Answers false when no
// server answers the conversation (nothing is sent then).
struct TDdeExecute {
    std::string Service;
    std::string Topic;
    std::string Command;  // without its terminator
    int CodePage = 0;
    bool Asynchronous = false;
};
using TDdeServer = std::function<void(const TDdeExecute& transaction)>;
QUORIN_API bool DdeExecute(const TDdeExecute& transaction);
// A server for a service and topic (empty handler: none), compared ignoring case.
QUORIN_API void DdeSetServer(const std::string& service, const std::string& topic, TDdeServer server);
