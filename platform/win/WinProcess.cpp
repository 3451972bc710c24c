/*
 * Starts child processes and offers Windows-style handles to wait for them, read their exit codes
 * and kill them. A handle is a number that keys an entry in Table(), whose mutex guards the
 * entries. Poll collects an ended child's status and stores it in the entry, as the system hands
 * it out only once. Long waits run in WaitFor on a copied pid without the lock, so callers look
 * the handle up again afterwards. A child whose handle is closed while it runs becomes an orphan,
 * reaped during a later CreateProcess or CloseHandle.
 */
#include "WinProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "WinFiles.h"

extern char** environ;

namespace {

// Once ended is set, the pid has been given back to the system and may belong to another process,
// so it must not be signalled or waited for. If terminated is set, terminateCode is reported
// instead of status.
struct Process {
    pid_t pid = 0;
    bool ended = false;
    int status = 0;
    bool terminated = false;
    DWORD terminateCode = 0;
};

struct ProcessTable {
    std::mutex mutex;
    std::unordered_map<uintptr_t, Process> processes;
    std::vector<pid_t> orphans;  // closed while running; reaped later
    uintptr_t next = 0x10000;
};

ProcessTable& Table() {
    static ProcessTable* t = new ProcessTable;
    return *t;
}

// The caller holds the table lock. A running child makes waitpid return 0 and stays listed; ECHILD
// means there is nothing left to reap, so the entry goes.
void ReapOrphans(ProcessTable& t) {
    t.orphans.erase(std::remove_if(t.orphans.begin(), t.orphans.end(),
                                   [](pid_t pid) {
                                       int st = 0;
                                       pid_t r = ::waitpid(pid, &st, WNOHANG);
                                       return r == pid || (r < 0 && errno == ECHILD);
                                   }),
                    t.orphans.end());
}

// Collects the exit status if the process has ended (without waiting).
bool Poll(Process& p) {
    // A second waitpid on a reaped child would fail and lose the real status, so the stored one is
    // kept.
    if (p.ended) return true;
    int st = 0;
    pid_t r;
    do r = ::waitpid(p.pid, &st, WNOHANG);
    while (r < 0 && errno == EINTR);
    if (r == p.pid) {
        p.ended = true;
        p.status = st;
    } else if (r < 0) {
        // Someone else reaped it; nothing more can be learnt.
        p.ended = true;
        // GetExitCodeProcess reads this as a normal exit with code 0.
        p.status = 0;
    }
    return p.ended;
}

// Waits up to ms for the process to end, without holding the table lock.
void WaitFor(pid_t pid, DWORD ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // The descriptor becomes readable when the process ends, so poll can wait for it without
    // reaping.
    int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd >= 0) {
        pollfd pfd{fd, POLLIN, 0};
        for (;;) {
            int timeout = -1;
            if (ms != INFINITE) {
                // Worked out again on each turn, so interruptions by signals do not lengthen the
                // wait. It is held at 0 or more because a negative timeout makes poll wait
                // forever.
                auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                  std::chrono::steady_clock::now());
                timeout = static_cast<int>(std::max<int64_t>(0, left.count()));
            }
            int r = ::poll(&pfd, 1, timeout);
            if (r < 0 && errno == EINTR) continue;
            // The outcome is not passed on; callers learn it from Poll.
            break;
        }
        ::close(fd);
        return;
    }
    // Kernels without process descriptors: look every few milliseconds.
    for (;;) {
        // Zeroed because waitid also returns 0 when nothing has ended; si_pid then tells the cases
        // apart.
        siginfo_t info{};
        // WNOWAIT leaves the status in place for Poll to collect.
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid)
            return;
        if (ms != INFINITE && std::chrono::steady_clock::now() >= deadline) return;
        ::usleep(2000);
    }
}

// A relative path with a slash is fixed to the parent's folder, because the child may change
// folder before it starts the program: "bin/tool" in "/work" becomes "/work/bin/tool". A bare name
// stays as it is for the PATH search.
std::string AbsoluteProgram(const std::string& program) {
    if (program.empty() || program[0] == '/' || program.find('/') == std::string::npos) return program;
    std::string cwd = GetCurrentDirectory();
    return cwd.empty() ? program : cwd + "/" + program;
}

}  // namespace

bool CreateProcess(const std::vector<std::string>& arguments, const STARTUPINFO& startup, PROCESS_INFORMATION& info,
                   std::string* error) {
    info = PROCESS_INFORMATION();
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (arguments.empty() || arguments[0].empty()) return fail("no program given");

    std::string program = AbsoluteProgram(arguments[0]);
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    // The pointers borrow from arguments, which must stay unchanged until the spawn returns. The
    // child sees argv[0] as the caller gave it, not the absolute path.
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // An empty name leaves the stream as inherited from the parent.
    if (!startup.stdinFile.empty())
        posix_spawn_file_actions_addopen(&actions, 0, startup.stdinFile.c_str(), O_RDONLY, 0);
    if (!startup.stdoutFile.empty())
        posix_spawn_file_actions_addopen(&actions, 1, startup.stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (!startup.stderrFile.empty())
        posix_spawn_file_actions_addopen(&actions, 2, startup.stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    // File actions run in the order added, so relative redirection names above are resolved before
    // the folder changes.
    if (!startup.workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, startup.workingFolder.c_str());

    // The child starts with no blocked signals and default handlers.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    // Without these flags the mask and the handler set above would be ignored.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    int rc = program.find('/') == std::string::npos
                 ? posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), environ)
                 : posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, so rc is used rather than errno.
    if (rc != 0) return fail(std::string("cannot start ") + arguments[0] + ": " + std::strerror(rc));

    ProcessTable& t = Table();
    std::lock_guard lock(t.mutex);
    ReapOrphans(t);
    uintptr_t h = t.next;
    // Numbers of closed handles are not put back for reuse, so an old handle does not come to mean
    // a newer process.
    t.next += 4;
    Process p;
    p.pid = pid;
    t.processes.emplace(h, p);
    // Only a number in pointer form; it must not be dereferenced.
    info.hProcess = reinterpret_cast<HANDLE>(h);
    info.dwProcessId = static_cast<DWORD>(pid);
    return true;
}

DWORD WaitForSingleObject(HANDLE process, DWORD milliseconds) {
    ProcessTable& t = Table();
    pid_t pid;
    {
        std::lock_guard lock(t.mutex);
        auto it = t.processes.find(reinterpret_cast<uintptr_t>(process));
        if (it == t.processes.end()) return WAIT_FAILED;
        if (Poll(it->second)) return WAIT_OBJECT_0;
        pid = it->second.pid;
    }
    // With zero milliseconds the call is just a check of the current state.
    if (milliseconds > 0) WaitFor(pid, milliseconds);
    std::lock_guard lock(t.mutex);
    // Another thread may have closed the handle during the wait, so the earlier iterator cannot be
    // used.
    auto it = t.processes.find(reinterpret_cast<uintptr_t>(process));
    if (it == t.processes.end()) return WAIT_FAILED;
    return Poll(it->second) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

bool GetExitCodeProcess(HANDLE process, DWORD& exitCode) {
    ProcessTable& t = Table();
    std::lock_guard lock(t.mutex);
    auto it = t.processes.find(reinterpret_cast<uintptr_t>(process));
    if (it == t.processes.end()) return false;
    Process& p = it->second;
    if (!Poll(p)) {
        exitCode = STILL_ACTIVE;
    } else if (p.terminated) {
        exitCode = p.terminateCode;
    } else if (WIFEXITED(p.status)) {
        exitCode = static_cast<DWORD>(WEXITSTATUS(p.status));
    } else if (WIFSIGNALED(p.status)) {
        // The shell convention: a child ended by signal 9 gives 137.
        exitCode = 128 + static_cast<DWORD>(WTERMSIG(p.status));
    } else {
        exitCode = 0;
    }
    return true;
}

bool TerminateProcess(HANDLE process, DWORD exitCode) {
    ProcessTable& t = Table();
    pid_t pid;
    {
        std::lock_guard lock(t.mutex);
        auto it = t.processes.find(reinterpret_cast<uintptr_t>(process));
        if (it == t.processes.end()) return false;
        Process& p = it->second;
        // Polling first, under the same lock as the kill, keeps the signal from going to a pid
        // already reaped here.
        if (Poll(p)) return false;  // already ended
        if (::kill(p.pid, SIGKILL) != 0) return false;
        p.terminated = true;
        p.terminateCode = exitCode;
        pid = p.pid;
    }
    // Blocks until the process is gone; the lock is free meanwhile, so other handles stay usable.
    WaitFor(pid, INFINITE);
    std::lock_guard lock(t.mutex);
    auto it = t.processes.find(reinterpret_cast<uintptr_t>(process));
    if (it != t.processes.end()) Poll(it->second);
    return true;
}

bool CloseHandle(HANDLE handle) {
    ProcessTable& t = Table();
    std::lock_guard lock(t.mutex);
    auto it = t.processes.find(reinterpret_cast<uintptr_t>(handle));
    if (it == t.processes.end()) return false;
    // Closing does not stop the child. Its pid is kept so that it can be reaped later instead of
    // staying a zombie.
    if (!Poll(it->second)) t.orphans.push_back(it->second.pid);
    t.processes.erase(it);
    ReapOrphans(t);
    return true;
}

DWORD GetProcessId(HANDLE process) {
    ProcessTable& t = Table();
    std::lock_guard lock(t.mutex);
    auto it = t.processes.find(reinterpret_cast<uintptr_t>(process));
    return it == t.processes.end() ? 0 : static_cast<DWORD>(it->second.pid);
}

void Sleep(DWORD milliseconds) {
    // 1500 ms becomes 1 second and 500000000 nanoseconds, which keeps the second field below one
    // second as nanosleep requires.
    timespec ts{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    // nanosleep writes the time left back into ts, so after a signal the loop sleeps only the
    // rest.
    while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}
