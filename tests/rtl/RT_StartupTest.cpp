// The runtime starts with the library that carries it, before main, and in
// its fixed order; everything it sets up is there when the first test runs.
#include <gtest/gtest.h>

#include "ExternalForm.h"
#include "Forms.h"
#include "Graphics.h"
#include "RT_ClientAPI.h"
#include "RT_CodeRedirect.h"
#include "RT_PcbBinding.h"
#include "RT_Startup.h"
#include "Rt_formsHooks.h"
#include "SysUtils.h"
#include "WinDCRedirections.h"
#include "WinGhosting.h"
#include "XPControls.h"

namespace {

int gOwnStarts = 0;
bool gRuntimeReadyForOwnStart = false;
int32_t gBindsBeforeOwnStart = 0;

void StartOwnUnits() {
    ++gOwnStarts;
    gRuntimeReadyForOwnStart = RtlStarted() && RaiseExceptionProc == &ExceptionToErrorInfo;
    gBindsBeforeOwnStart = Pcb_BindCount();
}

}  // namespace

QUORIN_LIBRARY_STARTUP(StartOwnUnits, nullptr)

TEST(Startup, TheRuntimeStartsBeforeTheLibrarysOwnUnits) {
    EXPECT_TRUE(RtlStarted());
    EXPECT_EQ(gOwnStarts, 1);
    EXPECT_TRUE(gRuntimeReadyForOwnStart);
    EXPECT_TRUE(ClientEntryPointsBound());
    // The host's PCB library was looked up once, before the library's own
    // units ran (it is absent here, so the next wrapper call tries again).
    EXPECT_EQ(gBindsBeforeOwnStart, 1);
    EXPECT_EQ(Pcb_ModuleHandle(), nullptr);
}

// What the start-up sets survives the construction of the runtime's own
// global objects, which may come after it.
TEST(Startup, ValuesSetAtStartUpAreStillThereAfterStaticInitialisation) {
    EXPECT_EQ(DreamRegistryKey(), "Software\\Quorin2004 (Dream VCL)\\");
}

TEST(Startup, TheHostsClientAndTheRaiseHookAreInPlace) {
    EXPECT_EQ(RaiseExceptionProc, &ExceptionToErrorInfo);
    // No host here: the binding ran and found no client.
    EXPECT_FALSE(GetClient());
}

TEST(Startup, PictureFormatsAreRegisteredBeforeAnyControlExists) {
    // This program makes no control before here: the formats come from the
    // library's start-up.
    struct Case {
        const char* extension;
        const char* graphicClass;
    } cases[] = {{"img", "TAlphaBitmap"}, {"bmp", "TCompressedBitmap"}, {"bmpx", "TBitmap"}};
    for (const Case& c : cases) {
        TGraphicClass found = TPicture::FileFormatClass(c.extension);
        ASSERT_NE(found, nullptr) << c.extension;
        EXPECT_EQ(found, TPicture::FindGraphicClass(c.graphicClass)) << c.extension;
    }
}

TEST(Startup, TheControlSetsWindowDCRedirectionIsInPlaceBeforeAnyControl) {
    // This program makes no control before here.
    EXPECT_TRUE(IsGetWindowDCRedirectionRegistered(XPWindowDCRedirection));
    RtlFinalize();
    EXPECT_FALSE(IsGetWindowDCRedirectionRegistered(XPWindowDCRedirection));
    RtlInitialize();
    EXPECT_TRUE(IsGetWindowDCRedirectionRegistered(XPWindowDCRedirection));
}

TEST(Startup, TheDialogFrameworksHooksAreInPlaceBeforeAnyForm) {
    // This program makes no form before here.
    ASSERT_NE(Screen, nullptr);
    EXPECT_EQ(Screen->FormCount(), 0);
    EXPECT_TRUE(FrameworkHooksInstalled());
    EXPECT_NE(FormCreatedHook, nullptr);
    EXPECT_NE(InsertComponentHook, nullptr);
    EXPECT_NE(SafeCallExceptionHook, nullptr);
    EXPECT_NE(ExceptionHandledHook, nullptr);
    EXPECT_TRUE(ProcessWindowsGhostingDisabled());
}

TEST(Startup, StartingTwiceDoesNothingAndStoppingUndoesIt) {
    RtlInitialize();
    EXPECT_EQ(RaiseExceptionProc, &ExceptionToErrorInfo);
    RtlFinalize();
    EXPECT_FALSE(RtlStarted());
    EXPECT_NE(RaiseExceptionProc, &ExceptionToErrorInfo);
    EXPECT_FALSE(FrameworkHooksInstalled());
    EXPECT_EQ(SafeCallExceptionHook, nullptr);
    RtlFinalize();
    RtlInitialize();
    EXPECT_TRUE(RtlStarted());
    EXPECT_EQ(RaiseExceptionProc, &ExceptionToErrorInfo);
    EXPECT_TRUE(FrameworkHooksInstalled());
}
