// The COM start-up step: COM for the loading thread while the library is
// loaded, undone only when the step's own initialisation counted.
#include <gtest/gtest.h>

#include "RT_StartupCom.h"
#include "WinComInit.h"

TEST(ComStartup, InitialisesTheThreadAndUndoesOnlyItsOwnInitialisation) {
    struct Case {
        const char* what;
        int initialisedBefore;
    } cases[] = {{"COM not yet initialised", 0}, {"COM already initialised on the thread", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < c.initialisedBefore; ++i) CoInitialize(nullptr);
        ASSERT_EQ(CoInitializeCount(), c.initialisedBefore);
        InitComStartupUnit();
        EXPECT_TRUE(ComStartupInitialised());
        EXPECT_EQ(CoInitializeCount(), c.initialisedBefore + 1);
        InitComStartupUnit();  // once per load
        EXPECT_EQ(CoInitializeCount(), c.initialisedBefore + 1);
        FinalizeComStartupUnit();
        EXPECT_FALSE(ComStartupInitialised());
        EXPECT_EQ(CoInitializeCount(), c.initialisedBefore);
        // A second stop does not undo what others initialised.
        FinalizeComStartupUnit();
        EXPECT_EQ(CoInitializeCount(), c.initialisedBefore);
        for (int i = 0; i < c.initialisedBefore; ++i) CoUninitialize();
    }
}

TEST(ComStartup, EachInitialisationIsMatchedByOneUninitialisation) {
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    CoUninitialize();
    CoUninitialize();
    EXPECT_EQ(CoInitializeCount(), 0);
    CoUninitialize();  // without a matching initialisation: nothing
    EXPECT_EQ(CoInitializeCount(), 0);
}
