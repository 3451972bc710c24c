/*
 * Checks how exceptions are reported to a raise hook and how they cross a COM-style boundary in
 * both directions. SafeCall turns an exception into a result code, and OleCheck turns a failing
 * code back into an exception, with the text left in the error object if there is one.
 */
#include <gtest/gtest.h>

#include "ErrorInfo.h"
#include "SysUtils.h"

namespace {
// Kept for comparing addresses only; the object is gone once its handler ends.
const Exception* g_seen = nullptr;
void RecordRaise(uint32_t code, uint32_t, uint32_t argc, const void* const* args) {
    if (code == cLanguageException && argc == 1) g_seen = static_cast<const Exception*>(args[0]);
}
}  // namespace

TEST(Exceptions, RaiseHookSeesEveryException) {
    // The hook is global, so the old one is put back at the end for the tests that follow.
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
    // S_FALSE is a success code, though not S_OK.
    EXPECT_NO_THROW(OleCheck(S_FALSE));
}

TEST(Exceptions, OleCheckSaysTheReasonTheCalleeLeft) {
    ICreateErrorInfo* made = nullptr;
    ASSERT_EQ(CreateErrorInfo(&made), S_OK);
    made->SetDescription(u"AddSchComponent: the call failed");
    IErrorInfo* info = nullptr;
    ASSERT_EQ(made->QueryInterface(IErrorInfo::IID, reinterpret_cast<void**>(&info)), S_OK);
    // info holds a reference of its own, so the maker can go.
    made->Release();
    auto message = [](HRESULT hr) -> std::string {
        try {
            OleCheck(hr);
        } catch (const EOleException& e) {
            EXPECT_EQ(e.ErrorCode(), hr);
            return e.what();
        }
        return "no exception";
    };
    SetErrorInfo(0, info);
    EXPECT_EQ(message(E_UNEXPECTED), "AddSchComponent: the call failed");
    // Taken: the next failure, with no reason left, says its code.
    EXPECT_EQ(message(E_UNEXPECTED), "Unspecified error (0x8000FFFF)");
    // A result other than E_UNEXPECTED is not a caught failure's answer.
    SetErrorInfo(0, info);
    EXPECT_EQ(message(E_FAIL), "Unspecified error (0x80004005)");
    // Clears whatever the E_FAIL check may have left behind, so that no later check picks up this
    // text.
    SetErrorInfo(0, nullptr);
    info->Release();
}
