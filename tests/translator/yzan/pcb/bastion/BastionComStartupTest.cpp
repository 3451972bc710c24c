// The plug-in's library initialises COM on the thread that loads it and
// undoes it when it is unloaded.
#include <gtest/gtest.h>

#include <string>

#include "DynLib.h"
#include "WinComInit.h"

TEST(BastionLibrary, COMIsInitialisedOnTheLoadingThreadWhileItIsLoaded) {
    const int before = CoInitializeCount();
    HMODULE library = LoadLibrary(std::string(BASTION_SYSTEM_DIR) + "/Bastion.IWZ");
    ASSERT_NE(library, nullptr) << LastDynLibError();
    EXPECT_EQ(CoInitializeCount(), before + 1);
    EXPECT_TRUE(FreeLibrary(library));
    EXPECT_EQ(GetModuleHandle("Bastion.IWZ"), nullptr);
    EXPECT_EQ(CoInitializeCount(), before);
}
