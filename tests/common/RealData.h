// Real files written by other tools, for the tests that import them.
//
// They are found at $QUORIN_REALDATA when it is set, else in the shared
// folder beside the source tree (QUORIN_REALDATA_DIR names whichever is in
// force). A clone with neither skips the tests that need them, each with
// one line naming the folder, and counts the skip in the file that
// $QUORIN_REALDATA_SKIPS names (`make test` prints the count at its end).
// With $QUORIN_REALDATA set, a missing file fails the test: CI sets it, so
// no real-file test can skip there.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace quorintest {

inline bool RealDataRequired() {
    const char* set = ::getenv("QUORIN_REALDATA");
    return set != nullptr && *set != '\0';
}

// Records one skipped test in the skip list of the run (one line each).
inline void CountRealDataSkip(const std::string& test) {
    const char* list = ::getenv("QUORIN_REALDATA_SKIPS");
    if (list == nullptr || *list == '\0') return;
    const int fd = ::open(list, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const std::string line = test + "\n";
    [[maybe_unused]] const ssize_t written = ::write(fd, line.data(), line.size());
    ::close(fd);
}

inline std::string CurrentTestName() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return info ? std::string(info->test_suite_name()) + "." + info->name() : std::string("?");
}

}  // namespace quorintest

// Use at the start of a test (or its SetUp) that reads `path` from the real
// files: skips the test when no real files are to be had, fails it when
// $QUORIN_REALDATA is set and the file is not there.
#define QUORIN_NEED_REALDATA(path)                                                          \
    do {                                                                                    \
        const std::string quorinRealPath_ = (path);                                         \
        if (!std::filesystem::exists(quorinRealPath_)) {                                    \
            if (::quorintest::RealDataRequired()) {                                         \
                FAIL() << "real file missing: " << quorinRealPath_                          \
                       << " (QUORIN_REALDATA=" << ::getenv("QUORIN_REALDATA") << ")";       \
            }                                                                               \
            ::quorintest::CountRealDataSkip(::quorintest::CurrentTestName());               \
            GTEST_SKIP() << "real files not found in " << QUORIN_REALDATA_DIR               \
                         << " (set QUORIN_REALDATA to their folder)";                       \
        }                                                                                   \
    } while (0)
