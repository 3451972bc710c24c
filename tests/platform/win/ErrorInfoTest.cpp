/*
 * Checks the per-thread slot that carries a COM error description from a failing call to its
 * caller. MakeInfo builds an object through its writing interface and returns the reading one;
 * SetErrorInfo stores it, and GetErrorInfo hands it out and empties the slot. Tests on the same
 * thread share that slot, so each one leaves it empty for the next.
 */
#include <gtest/gtest.h>

#include <thread>

#include "ErrorInfo.h"

namespace {

ComPtr<IErrorInfo> MakeInfo(const WideString& source, const WideString& description) {
    ICreateErrorInfo* raw = nullptr;
    EXPECT_EQ(CreateErrorInfo(&raw), S_OK);
    // Takes over the reference that CreateErrorInfo handed out; adding another would leak the
    // object.
    ComPtr<ICreateErrorInfo> create = ComPtr<ICreateErrorInfo>::attach(raw);
    create->SetSource(source);
    create->SetDescription(description);
    return create.as<IErrorInfo>();
}

// raw starts as null, so an empty slot gives an empty pointer that callers can test.
ComPtr<IErrorInfo> Take() {
    IErrorInfo* raw = nullptr;
    GetErrorInfo(0, &raw);
    return ComPtr<IErrorInfo>::attach(raw);
}

}  // namespace

TEST(ErrorInfo, TakingAnswersWhatWasSetAndClearsIt) {
    ComPtr<IErrorInfo> info = MakeInfo(u"Lib.dll", u"Disk full");
    ASSERT_TRUE(info);
    EXPECT_EQ(SetErrorInfo(0, info.get()), S_OK);

    IErrorInfo* raw = nullptr;
    EXPECT_EQ(GetErrorInfo(0, &raw), S_OK);
    ComPtr<IErrorInfo> taken = ComPtr<IErrorInfo>::attach(raw);
    // The very same object must come back, not a copy of its texts.
    ASSERT_EQ(taken.get(), info.get());
    WideString source, description;
    taken->GetSource(source);
    taken->GetDescription(description);
    EXPECT_EQ(source, u"Lib.dll");
    EXPECT_EQ(description, u"Disk full");

    // raw still holds the earlier pointer, so the null check below proves that the failing call
    // overwrites it.
    EXPECT_EQ(GetErrorInfo(0, &raw), S_FALSE);
    EXPECT_EQ(raw, nullptr);
}

TEST(ErrorInfo, SettingNothingClearsAndALaterSetReplaces) {
    // The temporary pointer is gone at the end of the statement, so the slot has to hold its own
    // reference.
    SetErrorInfo(0, MakeInfo(u"a", u"first").get());
    SetErrorInfo(0, MakeInfo(u"b", u"second").get());
    ComPtr<IErrorInfo> taken = Take();
    ASSERT_TRUE(taken);
    WideString description;
    taken->GetDescription(description);
    EXPECT_EQ(description, u"second");

    SetErrorInfo(0, MakeInfo(u"c", u"third").get());
    SetErrorInfo(0, nullptr);
    EXPECT_FALSE(Take());
}

TEST(ErrorInfo, EachThreadHasItsOwn) {
    SetErrorInfo(0, MakeInfo(u"main", u"main thread").get());
    bool otherSawNothing = false;
    WideString otherDescription;
    std::thread other([&] {
        otherSawNothing = !Take();
        SetErrorInfo(0, MakeInfo(u"other", u"other thread").get());
        ComPtr<IErrorInfo> own = Take();
        if (own) own->GetDescription(otherDescription);
    });
    // The captured results are written by the other thread and may be read only after join.
    other.join();
    EXPECT_TRUE(otherSawNothing);
    EXPECT_EQ(otherDescription, u"other thread");
    ComPtr<IErrorInfo> mine = Take();
    ASSERT_TRUE(mine);
    WideString description;
    mine->GetDescription(description);
    EXPECT_EQ(description, u"main thread");
}

TEST(ErrorInfo, TheObjectAnswersBothInterfacesAndRejectsBadArguments) {
    ICreateErrorInfo* raw = nullptr;
    ASSERT_EQ(CreateErrorInfo(&raw), S_OK);
    ComPtr<ICreateErrorInfo> create = ComPtr<ICreateErrorInfo>::attach(raw);
    GUID g{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    create->SetGUID(g);
    create->SetHelpFile(u"help.chm");
    create->SetHelpContext(42);
    ComPtr<IErrorInfo> info = create.as<IErrorInfo>();
    ASSERT_TRUE(info);
    EXPECT_EQ(info.as<ICreateErrorInfo>().get(), create.get());
    // COM identity: asking for IUnknown through either interface must give the same pointer.
    EXPECT_EQ(info.as<IUnknown>().get(), create.as<IUnknown>().get());
    GUID back{};
    WideString helpFile;
    uint32_t context = 0;
    info->GetGUID(back);
    info->GetHelpFile(helpFile);
    info->GetHelpContext(context);
    EXPECT_EQ(back, g);
    EXPECT_EQ(helpFile, u"help.chm");
    EXPECT_EQ(context, 42u);

    EXPECT_EQ(CreateErrorInfo(nullptr), E_POINTER);
    EXPECT_EQ(SetErrorInfo(1, info.get()), E_INVALIDARG);
    IErrorInfo* out = nullptr;
    EXPECT_EQ(GetErrorInfo(0, nullptr), E_POINTER);
    // Also shows that the rejected set with a first argument of 1 stored nothing.
    EXPECT_EQ(GetErrorInfo(0, &out), S_FALSE);
}
