// The process-wide preferences of an importer plug-in: one instance between
// start and stop, loaded once, saved at stop, and a store that fails on
// either side never stops the plug-in.
#include <gtest/gtest.h>

#include "ImporterPreference.h"

namespace {

struct TCountingPreference {
    static inline int Loads = 0;
    static inline int Saves = 0;
    static inline bool LoadFails = false;
    static inline bool SaveFails = false;
    void Load() {
        ++Loads;
        if (LoadFails) throw Exception("the store cannot be read");
    }
    void Save() const {
        ++Saves;
        if (SaveFails) throw Exception("the store cannot be written");
    }
};

void Reset(bool loadFails, bool saveFails) {
    TCountingPreference::Loads = TCountingPreference::Saves = 0;
    TCountingPreference::LoadFails = loadFails;
    TCountingPreference::SaveFails = saveFails;
}

}  // namespace

TEST(ImporterPreference, TheKeyNamesThePlugInUnderTheSettingsKey) {
    EXPECT_EQ(ImporterPreferenceKey("Palisade"), GetVantorConsoleRegistryKey() + "\\Preferences\\Palisade\\Preferences");
}

TEST(ImporterPreference, OneInstanceFromStartToStop) {
    Reset(false, false);
    TPreferenceInstance<TCountingPreference> preferences;
    EXPECT_EQ(preferences.Get(), nullptr);
    preferences.Start();
    TCountingPreference* first = preferences.Get();
    ASSERT_NE(first, nullptr);
    preferences.Start();  // a second start keeps the loaded one
    EXPECT_EQ(preferences.Get(), first);
    EXPECT_EQ(TCountingPreference::Loads, 1);
    preferences.Stop();
    EXPECT_EQ(preferences.Get(), nullptr);
    EXPECT_EQ(TCountingPreference::Saves, 1);
    preferences.Stop();  // nothing left to save
    EXPECT_EQ(TCountingPreference::Saves, 1);
}

TEST(ImporterPreference, AStoreThatFailsLeavesTheDefaultsAndStillFrees) {
    Reset(true, true);
    TPreferenceInstance<TCountingPreference> preferences;
    preferences.Start();
    EXPECT_NE(preferences.Get(), nullptr);
    preferences.Stop();
    EXPECT_EQ(preferences.Get(), nullptr);
    EXPECT_EQ(TCountingPreference::Loads, 1);
    EXPECT_EQ(TCountingPreference::Saves, 1);
}
