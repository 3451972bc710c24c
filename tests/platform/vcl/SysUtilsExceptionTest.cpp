#include <gtest/gtest.h>

#include "SysUtils.h"

namespace {
const Exception* g_seen = nullptr;
void RecordRaise(uint32_t code, uint32_t, uint32_t argc, const void* const* args) {
    if (code == cLanguageException && argc == 1) g_seen = static_cast<const Exception*>(args[0]);
}
}  // namespace

TEST(Exceptions, RaiseHookSeesEveryException) {
    auto saved = RaiseExceptionProc;
    RaiseExceptionProc = RecordRaise;
    try {
        throw EConvertError("'x' is not a valid integer value");
    } catch (const Exception& e) {
        EXPECT_EQ(g_seen, &e);
        EXPECT_STREQ(e.ClassName(), "EConvertError");
    }
    RaiseExceptionProc = saved;
}

TEST(Exceptions, SafeCallTurnsExceptionsIntoUnexpected) {
    EXPECT_EQ(SafeCall([] {}), S_OK);
    EXPECT_EQ(SafeCall([] { throw Exception("boom"); }), E_UNEXPECTED);
    EXPECT_EQ(SafeCall([] { throw std::runtime_error("std"); }), E_UNEXPECTED);
    EXPECT_THROW(OleCheck(E_FAIL), EOleException);
    EXPECT_NO_THROW(OleCheck(S_FALSE));
}
