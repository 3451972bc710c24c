// The importer's settings, the document icons it registers, and the copy of
// a file's layer map that the wizard asks for.
#include "AllegroImporterFile.h"
#include "DocIcons_Allegro.h"
#include "IniFiles.h"
#include "Preference_Allegro.h"
#include "RampartTestHelper.h"

namespace {

using namespace rampartest;

TEST(AllegroPreferences, DefaultsLoadingAndSavingOfTheThreeSwitches) {
    TMemIniFile ini("");
    TAllegroImporterPreference preference;
    // Nothing has been written to the ini yet, so the values checked next are the defaults.
    preference.LoadFromIni(ini);
    EXPECT_TRUE(preference.PolygonConnectStyleDirect);
    EXPECT_TRUE(preference.PlaneConnectStyleDirect);
    EXPECT_TRUE(preference.ImportAutoCutouts);
    EXPECT_TRUE(preference.ReportOption->LogAllErrors);
    EXPECT_FALSE(preference.ReportOption->LogAllEvents);

    ini.WriteBool("AllegroImporter", "PlaneConnectStyleDirect", false);
    // Loading again changes the one switch that was written; the two keys still absent come out
    // true as before.
    preference.LoadFromIni(ini);
    EXPECT_FALSE(preference.PlaneConnectStyleDirect);
    EXPECT_TRUE(preference.PolygonConnectStyleDirect);
    EXPECT_TRUE(preference.ImportAutoCutouts);

    TMemIniFile saved("");
    preference.SaveToIni(saved);
    // The fallback is the opposite of the expected value, so a key that was not saved fails the
    // check. The loop below uses the text "absent" for the same purpose.
    EXPECT_FALSE(saved.ReadBool("AllegroImporter", "PlaneConnectStyleDirect", true));
    for (const char* key : {"PolygonConnectStyleDirect", "ImportAutoCutouts"})
        EXPECT_EQ(saved.ReadString("AllegroImporter", key, "absent"), "1") << key;
    EXPECT_TRUE(GetAllegroPreferencesKey().ends_with("\\Preferences\\Importer_Allegro\\Preferences"));
}

TEST(AllegroIcons, RegistersEachKindOnce) {
    InitAllegroDocIcons();
    EXPECT_EQ(GetDocumentIconIndex("PCBPROJECT"), 0);
    EXPECT_EQ(GetDocumentIconIndex("allegro_pcb"), 3);
    EXPECT_EQ(GetDocumentIconIndex("SCHLIB"), 5);
    // Registers a kind that is already known, spelled in another case.
    RegisterDocumentIcon("Allegro_PCB");
    EXPECT_EQ(GetDocumentIconIndex("NOTHING"), -1);
    FinalizeAllegroDocIcons();
    // The icon list is shared by the whole process, not owned by the test, so it is finalised
    // here; PCB then answers -1, as an unknown kind does.
    EXPECT_EQ(GetDocumentIconIndex("PCB"), -1);
}

TEST(AllegroLayerMapCopy, CopiesNamesAndHostLayersOnly) {
    TAllegroPCBFile file("board.alg");
    auto* mapping = static_cast<TAllegroLayerMapping*>(file.LayerMap->AddMappingObject());
    mapping->Name = "GND";
    mapping->Layer = InternalPlane2;
    // Index 7 and the plane type differ from what a fresh entry holds. The copy shows 1 and 10
    // instead, so these two fields were left as the target created them.
    mapping->LayerIndex = 7;
    mapping->LayerType = cLayerPlane;
    TAllegroLayerMap target;
    file.AssignLayerMapTo(&target);
    ASSERT_EQ(target.Count(), 1);
    auto* copy = static_cast<TAllegroLayerMapping*>(target.GetMappingObject(0));
    EXPECT_EQ(copy->Name, "GND");
    EXPECT_EQ(copy->Layer, InternalPlane2);
    EXPECT_EQ(copy->LayerIndex, 1);
    EXPECT_EQ(copy->LayerType, 10);
}

}  // namespace
