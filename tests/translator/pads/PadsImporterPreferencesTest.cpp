// The importer's options with their locks and the persisted preferences.
#include "IniFiles.h"
#include "LogReport.h"
#include "PadsImporterPreferences.h"
#include "PadsTestHelper.h"

TEST(PadsImporterOption, DefaultsAndLocks) {
    TPADSImporterOption o;
    EXPECT_TRUE(o.ImportClearanceRules && o.ImportRoutingRules && o.ImportHighSpeedRules && o.ImportDiffPairRules &&
                o.AddMissingVia && o.PadMidValuesToLargest && o.GenerateTeardrops && o.GenerateRulesForThermals &&
                o.ChangeLayerNames && o.ImportPlacementKeepOuts && o.ImportCopperAndTraceKeepOuts &&
                o.ImportCopperPourAndPlaneKeepOuts);
    EXPECT_EQ(o.PlanePullbackDistance, 100000);
    EXPECT_FALSE(o.RebuildAllPlanes);
    // Lock indices run from 0 to cOptionCount - 1, so the loop can cast a plain counter.
    for (int i = 0; i < TPADSImporterOption::cOptionCount; ++i)
        EXPECT_FALSE(o.IsLocked(static_cast<TPADSImporterOption::TOptionIndex>(i)));
    o.SetLock(TPADSImporterOption::oGenerateTeardrops, true);
    // A setter on a locked option does nothing and reports nothing.
    o.SetGenerateTeardrops(false);
    EXPECT_TRUE(o.GenerateTeardrops);
    o.UnlockAll();
    o.SetGenerateTeardrops(false);
    EXPECT_FALSE(o.GenerateTeardrops);
    o.SetLock(TPADSImporterOption::oPlanePullbackDistance, true);
    o.SetPlanePullbackDistance(5);
    EXPECT_EQ(o.PlanePullbackDistance, 100000);
}

TEST(PadsImporterOption, CopyingWithLocks) {
    TPADSImporterOption source, dest;
    source.SetRebuildAllPlanes(true);
    source.SetAddMissingVia(false);
    source.SetLock(TPADSImporterOption::oAddMissingVia, true);
    dest.SetLock(TPADSImporterOption::oRebuildAllPlanes, true);
    // Values pass through the target's setters, so its lock keeps RebuildAllPlanes false. The
    // source's lock on AddMissingVia neither stops the copy nor travels with it.
    source.AssignTo(dest);
    EXPECT_FALSE(dest.RebuildAllPlanes);
    EXPECT_FALSE(dest.AddMissingVia);
    // The wizard road: unlock, copy the values, then the locks.
    dest.UnlockAll();
    source.AssignTo(dest);
    // The locks must come last; copied before the values, they would block them.
    source.CopyLocksTo(dest);
    EXPECT_TRUE(dest.RebuildAllPlanes);
    EXPECT_TRUE(dest.IsLocked(TPADSImporterOption::oAddMissingVia));
    dest.SetAddMissingVia(true);
    EXPECT_FALSE(dest.AddMissingVia);
    // The defaults go through the setters before the locks are lifted.
    dest.SetDefaults();
    // The first call leaves the locked value alone but lifts the lock, so only the second one
    // restores the default.
    EXPECT_FALSE(dest.AddMissingVia);
    EXPECT_FALSE(dest.IsLocked(TPADSImporterOption::oAddMissingVia));
    dest.SetDefaults();
    EXPECT_TRUE(dest.AddMissingVia);
}

TEST(PadsImporterOption, IniSectionWritesLockedValuesToo) {
    padstest::TempFolder folder;
    TMemIniFile ini(folder.Path() + "prefs.ini");
    TPADSImporterOption o;
    o.SetChangeLayerNames(false);
    o.SetPlanePullbackDistance(250000);
    o.SetLock(TPADSImporterOption::oChangeLayerNames, true);
    o.SaveToIni(ini);
    // Flags are stored as 0 or 1, and a lock does not keep a value from being written.
    EXPECT_EQ(ini.ReadString("PADSImporter", "ChangeLayerNames", "?"), "0");
    EXPECT_EQ(ini.ReadInteger("PADSImporter", "PlanePullbackDistance", 0), 250000);
    TPADSImporterOption back;
    back.LoadFromIni(ini);
    EXPECT_FALSE(back.ChangeLayerNames);
    EXPECT_EQ(back.PlanePullbackDistance, 250000);
    TMemIniFile empty(folder.Path() + "empty.ini");
    TPADSImporterOption defaults;
    // Set away from the default first, to show that a missing key restores the default and does
    // not keep the present value.
    defaults.SetImportRoutingRules(false);
    defaults.LoadFromIni(empty);
    EXPECT_TRUE(defaults.ImportRoutingRules);
    EXPECT_EQ(defaults.PlanePullbackDistance, 100000);
}

TEST(PadsImporterPreference, LoadsAndSavesInTheRegistryStore) {
    EXPECT_NE(GetPadsPreferencesKey().find("\\Preferences\\Importer_PADS\\Preferences"), std::string::npos);
    {
        // The object ends with this block, so what is read afterwards must come from the store.
        TPADSImporterPreference p;
        p.Load();  // nothing stored yet: the defaults
        EXPECT_TRUE(p.ImporterOptions->GenerateTeardrops);
        p.ImporterOptions->SetGenerateTeardrops(false);
        p.LogOptions->LogAllEvents = true;
        p.Save();
    }
    // Creates the shared preferences object and loads it, so the values saved above are already in
    // it.
    InitPadsImporterPreferencesUnit();
    ASSERT_NE(PadsImporterPreferences, nullptr);
    EXPECT_FALSE(PadsImporterPreferences->ImporterOptions->GenerateTeardrops);
    EXPECT_TRUE(PadsImporterPreferences->LogOptions->LogAllEvents);
    PadsImporterPreferences->ImporterOptions->SetGenerateTeardrops(true);
    // Saves before it frees the object and clears the pointer: the change made just above is found
    // by the next load.
    FinalizePadsImporterPreferencesUnit();
    EXPECT_EQ(PadsImporterPreferences, nullptr);
    TPADSImporterPreference again;
    again.Load();
    EXPECT_TRUE(again.ImporterOptions->GenerateTeardrops);
}
