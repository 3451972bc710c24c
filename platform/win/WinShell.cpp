/*
 * Starts programs from argument vectors, logs each request, and passes DDE transactions to
 * handlers registered in this process. ShellExecuteOpen and WinExec build a request, try Start,
 * then hand the finished request to Record; the outcome is encoded in the number they return. The
 * request log and the handler table live in one shared state under one mutex, which is held for
 * access to them only and not while a program is started or a handler runs.
 */
#include "WinShell.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <strings.h>

#include "WinProcess.h"

namespace {

struct ShellState {
    std::mutex mutex;
    std::vector<TShellRequest> requests;
    std::map<std::pair<std::string, std::string>, TDdeServer> servers;
};

ShellState& State() {
    static ShellState* s = new ShellState;
    return *s;
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return s;
}

// True means the process was created; nothing waits for it or learns how it ended.
bool Start(const std::vector<std::string>& arguments) {
    if (arguments.empty() || arguments[0].empty()) return false;
    PROCESS_INFORMATION info;
    if (!CreateProcess(arguments, STARTUPINFO{}, info)) return false;
    CloseHandle(info.hProcess);
    return true;
}

void Record(TShellRequest request) {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().requests.push_back(std::move(request));
}

}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
    std::vector<std::string> result;
    std::string current;
    // any tells an empty quoted argument from no argument: a "" b gives three arguments, the
    // middle one empty.
    bool inQuotes = false, any = false;
    for (size_t i = 0; i < commandLine.size(); ++i) {
        char c = commandLine[i];
        // Holds inside and outside quotes; a backslash before any other character stays, so C:\x
        // is kept whole.
        if (c == '\\' && i + 1 < commandLine.size() && commandLine[i + 1] == '"') {
            current += '"';
            ++i;
            any = true;
        } else if (c == '"') {
            inQuotes = !inQuotes;
            any = true;
        } else if ((c == ' ' || c == '\t') && !inQuotes) {
            if (any) result.push_back(current);
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    if (any) result.push_back(current);
    return result;
}

intptr_t ShellExecuteOpen(const std::string& target, int showCommand) {
    TShellRequest request{"open", target, {}, showCommand, false};
    const char* viewer = std::getenv("QUORIN_VIEWER");
    if (viewer && *viewer) {
        request.Arguments = {viewer, target};
        request.Started = Start(request.Arguments);
    }
    // The request is moved into the log next, so the outcome is copied first.
    bool started = request.Started;
    Record(std::move(request));
    return started ? 42 : 31;
}

uint32_t WinExec(const std::string& commandLine, int showCommand) {
    TShellRequest request{"exec", commandLine, SplitCommandLine(commandLine), showCommand, false};
    if (request.Arguments.empty()) {
        Record(std::move(request));
        return 0;
    }
    request.Started = Start(request.Arguments);
    bool started = request.Started;
    Record(std::move(request));
    return started ? 33 : 2;
}

std::vector<TShellRequest> ShellRequests() {
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().requests;
}

void ClearShellRequests() {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().requests.clear();
}

bool DdeExecute(const TDdeExecute& transaction) {
    TDdeServer server;
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        auto it = State().servers.find({Lower(transaction.Service), Lower(transaction.Topic)});
        if (it == State().servers.end()) return false;
        // A copy of the handler runs after the lock is released, so it may itself call
        // DdeSetServer or start a program, both of which take this mutex.
        server = it->second;
    }
    server(transaction);
    return true;
}

void DdeSetServer(const std::string& service, const std::string& topic, TDdeServer server) {
    std::lock_guard<std::mutex> lock(State().mutex);
    auto key = std::make_pair(Lower(service), Lower(topic));
    if (server)
        State().servers[key] = std::move(server);
    else
        State().servers.erase(key);
}
