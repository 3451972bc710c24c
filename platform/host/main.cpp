// quorin: the host executable.
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <iostream>

#include "HostCommandLine.h"

int main(int argc, char** argv) {
    // Started again at once with the allocator's settings (HeapTunables);
    // where that cannot be done, it runs as it is.
    const std::string tunables = host::HeapTunables(std::getenv("GLIBC_TUNABLES"), std::getenv("LD_PRELOAD"));
    if (!tunables.empty() && ::setenv("GLIBC_TUNABLES", tunables.c_str(), 1) == 0) ::execv("/proc/self/exe", argv);
    host::HostConfig config;
    // The install folder is the executable's, wherever it was started from.
    char self[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        std::string path(self, static_cast<size_t>(n));
        config.installFolder = path.substr(0, path.rfind('/') + 1);
        // An install folder holding "VantorConsole2001.EXE" (any content) is
        // a host of the older generation.
        config.olderSetUp = ::access((config.installFolder + "VantorConsole2001.EXE").c_str(), F_OK) == 0;
    }
    return host::RunCommandLine(argc, argv, config, std::cout, std::cerr);
}
