/*
 * Keeps the importer's switches and log options in one global object and moves them to and from an
 * ini-style store. The registry methods only open the store at the preferences key and pass it to
 * LoadFromIni and SaveToIni. InitAllegroPreferenceUnit must run before the global is used, and
 * FinalizeAllegroPreferenceUnit writes the values back and deletes it.
 */
#include "Preference_Allegro.h"

#include "IniFiles.h"
#include "RT_Runtime.h"
#include "Registry.h"

namespace {
const char* const cSection = "AllegroImporter";
}

// ReportOption has to be created in the initializer, since SetDefaults calls through it at once.
TAllegroImporterPreference::TAllegroImporterPreference() : ReportOption(std::make_unique<TLogReportOption>()) {
    SetDefaults();
}

void TAllegroImporterPreference::SetDefaults() {
    ReportOption->SetDefaults();
    PolygonConnectStyleDirect = true;
    PlaneConnectStyleDirect = true;
    ImportAutoCutouts = true;
}

void TAllegroImporterPreference::LoadFromIni(TCustomIniFile& ini) {
    ReportOption->LoadFromIni(ini);
    // A missing value reads as true, the same default as in SetDefaults; change both together.
    PolygonConnectStyleDirect = ini.ReadBool(cSection, "PolygonConnectStyleDirect", true);
    PlaneConnectStyleDirect = ini.ReadBool(cSection, "PlaneConnectStyleDirect", true);
    ImportAutoCutouts = ini.ReadBool(cSection, "ImportAutoCutouts", true);
}

void TAllegroImporterPreference::SaveToIni(TCustomIniFile& ini) const {
    ReportOption->SaveToIni(ini);
    ini.WriteBool(cSection, "PolygonConnectStyleDirect", PolygonConnectStyleDirect);
    ini.WriteBool(cSection, "PlaneConnectStyleDirect", PlaneConnectStyleDirect);
    ini.WriteBool(cSection, "ImportAutoCutouts", ImportAutoCutouts);
}

void TAllegroImporterPreference::LoadFromRegistry() {
    TRegistryIniFile ini(GetAllegroPreferencesKey());
    LoadFromIni(ini);
}

void TAllegroImporterPreference::SaveToRegistry() const {
    TRegistryIniFile ini(GetAllegroPreferencesKey());
    SaveToIni(ini);
}

AnsiString GetAllegroPreferencesKey() {
    return GetVantorConsoleRegistryKey() + "\\Preferences\\" + "Importer_Allegro" + "\\Preferences";
}

TAllegroImporterPreference* AllegroImporterPreferences = nullptr;

void InitAllegroPreferenceUnit() {
    // A second call keeps the live object and does not reload it, so unsaved changes survive.
    if (AllegroImporterPreferences) return;
    AllegroImporterPreferences = new TAllegroImporterPreference;
    AllegroImporterPreferences->LoadFromRegistry();
}

void FinalizeAllegroPreferenceUnit() {
    if (!AllegroImporterPreferences) return;
    // Swallowing the exception lets the delete below run even when the save fails.
    try {
        AllegroImporterPreferences->SaveToRegistry();
    } catch (...) {
        // The settings could not be written; the plug-in still unloads.
    }
    delete AllegroImporterPreferences;
    // Cleared so that a second finalize does nothing and a later init builds a new object.
    AllegroImporterPreferences = nullptr;
}
