// The `quorin` program run from a test as a user runs it: a child process
// started from an argument vector, its output captured in files.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace quorintest {

struct QuorinRun {
    int exitCode = -1;
    std::string out, err;
};

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The values after "<key>" at the start of the lines of a program's output.
inline std::vector<std::string> LinesAfter(const std::string& out, const std::string& key) {
    std::vector<std::string> values;
    std::istringstream in(out);
    for (std::string text; std::getline(in, text);)
        if (text.rfind(key, 0) == 0) values.push_back(text.substr(key.size()));
    return values;
}

// Runs <install>quorin with args. The child keeps its settings under
// <folder>home and finds its install folder itself: no QUORIN_ setting of
// the test's own environment is passed on. Its standard output and error
// are captured in <folder>stdout and <folder>stderr. extraEnvironment
// ("NAME=value" entries) is added to what the child gets.
inline QuorinRun RunQuorinProgram(const std::string& install, const std::string& folder,
                                  std::vector<std::string> args,
                                  const std::vector<std::string>& extraEnvironment = {}) {
    args.insert(args.begin(), install + "quorin");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string outFile = folder + "stdout", errFile = folder + "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> env = {"QUORIN_HOME=" + folder + "home"};
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("QUORIN_", 0) != 0) env.push_back(*e);
    env.insert(env.end(), extraEnvironment.begin(), extraEnvironment.end());
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    QuorinRun run;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = ReadWholeFile(outFile);
    run.err = ReadWholeFile(errFile);
    return run;
}

}  // namespace quorintest
