/*
 * Starts real child processes and checks their arguments, working folder, output, exit codes and
 * handles. A helper program does what its first argument names and reports through its exit code
 * or a file that the test reads back. The usual order is create, wait, read the exit code and
 * close the handle; reading the code before the wait can answer STILL_ACTIVE.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempHome.h"
#include "WinFiles.h"
#include "WinProcess.h"

namespace {

const std::string kChild = PROCESS_CHILD;

std::string Content(const std::string& path) {
    std::string s;
    // A file that cannot be read fails the test but does not stop it; the empty text is returned.
    EXPECT_TRUE(ReadWholeFile(path, s)) << path;
    return s;
}

// Starts the child, waits for it and answers its exit code.
DWORD RunChild(const std::vector<std::string>& args, const STARTUPINFO& startup = STARTUPINFO()) {
    PROCESS_INFORMATION pi;
    std::string error;
    EXPECT_TRUE(CreateProcess(args, startup, pi, &error)) << error;
    // The exit code is final only after the process has ended, so the wait comes first.
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
    // The starting value is none of the codes the tests expect, so a call that left it unset would
    // not pass for success.
    DWORD code = 12345;
    EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, code));
    EXPECT_TRUE(CloseHandle(pi.hProcess));
    return code;
}

TEST(WinProcess, ExitCodesComeBack) {
    // 255 is the largest code that a POSIX exit status can carry.
    for (int code : {0, 1, 3, 255}) EXPECT_EQ(RunChild({kChild, "exit", std::to_string(code)}), static_cast<DWORD>(code));
}

TEST(WinProcess, ArgumentsArriveExactlyAsGiven) {
    std::string out = TempFolder() + "/args.txt";
    // Texts a shell would expand, split or run.
    const std::vector<std::string> tricky = {"two words", "a;rm -rf x", "$HOME", "`id`", "\"quoted\"", "*", "", "'single'"};
    // The program comes first, as in argv, then the helper's command and the file it writes the
    // remaining arguments to.
    std::vector<std::string> args = {kChild, "args", out};
    args.insert(args.end(), tricky.begin(), tricky.end());
    ASSERT_EQ(RunChild(args), 0u);
    std::string expected;
    // One line for each argument: the empty one must show up as a blank line, and an argument that
    // was split would add a line.
    for (const std::string& a : tricky) expected += a + "\n";
    EXPECT_EQ(Content(out), expected);
}

TEST(WinProcess, WorkingFolderAndOutputFile) {
    std::string d = TempFolder();
    STARTUPINFO startup;
    startup.workingFolder = d;
    // The file name is relative, so the file appears in d only if the child really runs there. Its
    // content is the folder the child sees.
    ASSERT_EQ(RunChild({kChild, "cwd", "here.txt"}, startup), 0u);
    EXPECT_EQ(Content(d + "/here.txt"), d);

    STARTUPINFO redirect;
    redirect.stdoutFile = d + "/out.txt";
    ASSERT_EQ(RunChild({kChild, "print", "hello"}, redirect), 0u);
    EXPECT_EQ(Content(d + "/out.txt"), "hello");
}

TEST(WinProcess, WaitTimesOutAndTerminateSetsTheCode) {
    PROCESS_INFORMATION pi;
    // The child sleeps far longer than the checks take, so it is still running when it is
    // terminated.
    ASSERT_TRUE(CreateProcess({kChild, "sleep", "60000"}, STARTUPINFO(), pi));
    EXPECT_NE(pi.dwProcessId, 0u);
    EXPECT_EQ(GetProcessId(pi.hProcess), pi.dwProcessId);
    // A timeout of 0 asks without waiting.
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 20), WAIT_TIMEOUT);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(pi.hProcess, code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_TRUE(TerminateProcess(pi.hProcess, 77));
    // Waits for the end after the terminate call, so that the code read next is the final one.
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeProcess(pi.hProcess, code));
    EXPECT_EQ(code, 77u);
    EXPECT_FALSE(TerminateProcess(pi.hProcess, 1));  // already ended
    EXPECT_TRUE(CloseHandle(pi.hProcess));
}

TEST(WinProcess, WaitReturnsWhenTheProcessEnds) {
    PROCESS_INFORMATION pi;
    ASSERT_TRUE(CreateProcess({kChild, "sleep", "50"}, STARTUPINFO(), pi));
    // A generous limit that the child stays far below.
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0);
    DWORD code = 1;
    EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, code));
    EXPECT_EQ(code, 0u);
    CloseHandle(pi.hProcess);
}

TEST(WinProcess, MissingProgramsAndBadHandlesFail) {
    PROCESS_INFORMATION pi;
    std::string error;
    // The failure must come from CreateProcess itself, not later as the exit code of a child that
    // could not run the program. The error text names the program.
    EXPECT_FALSE(CreateProcess({TempFolder() + "/no-such-program"}, STARTUPINFO(), pi, &error));
    EXPECT_NE(error.find("no-such-program"), std::string::npos);
    EXPECT_EQ(pi.hProcess, nullptr);
    // Without arguments there is no program to start.
    EXPECT_FALSE(CreateProcess({}, STARTUPINFO(), pi, &error));
    EXPECT_FALSE(CreateProcess({"no-such-program-on-path-quorin"}, STARTUPINFO(), pi));
    // A value that was not obtained from CreateProcess: each call must refuse it without using it
    // as a pointer.
    HANDLE bogus = reinterpret_cast<HANDLE>(uintptr_t{0x999});
    DWORD code;
    EXPECT_EQ(WaitForSingleObject(bogus, 0), WAIT_FAILED);
    EXPECT_FALSE(GetExitCodeProcess(bogus, code));
    EXPECT_FALSE(TerminateProcess(bogus, 1));
    EXPECT_FALSE(CloseHandle(bogus));
}

TEST(WinProcess, ProgramsAreFoundOnThePath) {
    // "true" is a program of every system; it is found without a folder.
    EXPECT_EQ(RunChild({"true"}), 0u);
}

}  // namespace
