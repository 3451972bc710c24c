/*
 * Keeps the importer's options and log settings in the registry between sessions. One table of
 * Boolean options drives defaults, copying, loading and saving, while the pullback distance and
 * the plane rebuild flag are handled by hand beside it. Values are written through the setters, so
 * a locked option keeps its value when defaults, a copy or stored settings arrive, whereas saving
 * reads the fields directly. InitPadsImporterPreferencesUnit must run before the shared object is
 * used, and FinalizePadsImporterPreferencesUnit saves and frees it.
 */
#include "PadsImporterPreferences.h"

#include "IniFiles.h"
#include "LogReport.h"
#include "RT_Runtime.h"
#include "Registry.h"

namespace {

constexpr const char* kSection = "PADSImporter";

// The Boolean options with their value names, in option order.
struct TFlagOption {
    // Doubles as the key in the ini section, so renaming an entry orphans the stored value and the
    // option then loads as true.
    const char* Name;
    bool TPADSImporterOption::*Field;
    void (TPADSImporterOption::*Setter)(bool);
};

// The setter, not the entry's position, picks the lock. A flag that does not default to true
// cannot stand here and needs its own line in the four methods below, as RebuildAllPlanes has.
constexpr TFlagOption kFlags[] = {
    {"ImportClearanceRules", &TPADSImporterOption::ImportClearanceRules, &TPADSImporterOption::SetImportClearanceRules},
    {"ImportRoutingRules", &TPADSImporterOption::ImportRoutingRules, &TPADSImporterOption::SetImportRoutingRules},
    {"ImportHighSpeedRules", &TPADSImporterOption::ImportHighSpeedRules,
     &TPADSImporterOption::SetImportHighSpeedRules},
    {"ImportDiffPairRules", &TPADSImporterOption::ImportDiffPairRules, &TPADSImporterOption::SetImportDiffPairRules},
    {"AddMissingVia", &TPADSImporterOption::AddMissingVia, &TPADSImporterOption::SetAddMissingVia},
    {"PadMidValuesToLargest", &TPADSImporterOption::PadMidValuesToLargest,
     &TPADSImporterOption::SetPadMidValuesToLargest},
    {"GenerateTeardrops", &TPADSImporterOption::GenerateTeardrops, &TPADSImporterOption::SetGenerateTeardrops},
    {"GenerateRulesForThermals", &TPADSImporterOption::GenerateRulesForThermals,
     &TPADSImporterOption::SetGenerateRulesForThermals},
    {"ChangeLayerNames", &TPADSImporterOption::ChangeLayerNames, &TPADSImporterOption::SetChangeLayerNames},
    {"ImportPlacementKeepOuts", &TPADSImporterOption::ImportPlacementKeepOuts,
     &TPADSImporterOption::SetImportPlacementKeepOuts},
    {"ImportCopperAndTraceKeepOuts", &TPADSImporterOption::ImportCopperAndTraceKeepOuts,
     &TPADSImporterOption::SetImportCopperAndTraceKeepOuts},
    {"ImportCopperPourAndPlaneKeepOuts", &TPADSImporterOption::ImportCopperPourAndPlaneKeepOuts,
     &TPADSImporterOption::SetImportCopperPourAndPlaneKeepOuts},
};

// Serves both SetDefaults and the fallback for a missing stored value, so the two agree.
constexpr int32_t kDefaultPullback = 100000;

}  // namespace

TPADSImporterOption::TPADSImporterOption() { SetDefaults(); }

// Copies values but not locks; CopyLocksTo carries those.
void TPADSImporterOption::AssignTo(TPADSImporterOption& dest) const {
    for (const TFlagOption& f : kFlags) (dest.*f.Setter)(this->*f.Field);
    dest.SetPlanePullbackDistance(PlanePullbackDistance);
    dest.SetRebuildAllPlanes(RebuildAllPlanes);
}

void TPADSImporterOption::SetDefaults() {
    for (const TFlagOption& f : kFlags) (this->*f.Setter)(true);
    SetPlanePullbackDistance(kDefaultPullback);
    SetRebuildAllPlanes(false);
    // Unlocking comes last, so an option locked at the time of the call keeps its value and is
    // merely freed for later writes.
    UnlockAll();
}

void TPADSImporterOption::LoadFromIni(TCustomIniFile& ini) {
    for (const TFlagOption& f : kFlags) (this->*f.Setter)(ini.ReadBool(kSection, f.Name, true));
    SetPlanePullbackDistance(ini.ReadInteger(kSection, "PlanePullbackDistance", kDefaultPullback));
    SetRebuildAllPlanes(ini.ReadBool(kSection, "RebuildAllPlanes", false));
}

void TPADSImporterOption::SaveToIni(TCustomIniFile& ini) const {
    for (const TFlagOption& f : kFlags) ini.WriteBool(kSection, f.Name, this->*f.Field);
    ini.WriteInteger(kSection, "PlanePullbackDistance", PlanePullbackDistance);
    ini.WriteBool(kSection, "RebuildAllPlanes", RebuildAllPlanes);
}

// ---------------------------------------------------------------------------

TPADSImporterPreference::TPADSImporterPreference()
    : LogOptions(new TLogReportOption), ImporterOptions(new TPADSImporterOption) {}

TPADSImporterPreference::~TPADSImporterPreference() {
    delete LogOptions;
    delete ImporterOptions;
}

void TPADSImporterPreference::LoadFromIni(TCustomIniFile& ini) {
    LogOptions->LoadFromIni(ini);
    ImporterOptions->LoadFromIni(ini);
}

void TPADSImporterPreference::SaveToIni(TCustomIniFile& ini) const {
    LogOptions->SaveToIni(ini);
    ImporterOptions->SaveToIni(ini);
}

void TPADSImporterPreference::Load() {
    TRegistryIniFile ini(GetPadsPreferencesKey());
    LoadFromIni(ini);
}

void TPADSImporterPreference::Save() {
    TRegistryIniFile ini(GetPadsPreferencesKey());
    SaveToIni(ini);
}

AnsiString GetPadsPreferencesKey() {
    return GetVantorConsoleRegistryKey() + "\\Preferences\\" + "Importer_PADS" + "\\Preferences";
}

// Constant initialisation makes the pointer null before any dynamic initialiser runs, so the null
// tests below hold however early they are reached.
constinit TPADSImporterPreference* PadsImporterPreferences = nullptr;

void InitPadsImporterPreferencesUnit() {
    if (PadsImporterPreferences) return;
    PadsImporterPreferences = new TPADSImporterPreference;
    PadsImporterPreferences->Load();
}

void FinalizePadsImporterPreferencesUnit() {
    if (!PadsImporterPreferences) return;
    try {
        PadsImporterPreferences->Save();
    } catch (...) {
        // The preferences could not be written; the plug-in still unloads.
    }
    delete PadsImporterPreferences;
    // Null again, so a second finalize does nothing and a later init starts afresh.
    PadsImporterPreferences = nullptr;
}
