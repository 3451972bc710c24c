// Checks that run in a child process: a plug-in library loaded beside the
// test program's own copies of the units it shares stays loaded, and its
// global destructors would run on them at exit, so the child ends without
// them (_exit). It ends without TearDown too, so it removes the test's
// folder itself.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

namespace quorintest {

inline void ExpectPassInChild(const std::function<void()>& checks, const std::string& folder) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            checks();
            std::fflush(nullptr);
            const bool failed = ::testing::Test::HasFailure();
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
            _exit(failed ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace quorintest
