// The PADS importer's fourteen options with a lock each, and the plug-in's
// persisted preferences (those options and the log report options) in the
// host's per-user preference store.
#pragma once

#include <array>
#include <cstdint>

#include "AbstractObject.h"

class TCustomIniFile;
class TLogReportOption;

class TPADSImporterOption : public TAdaptedObject {
    QUORIN_ADAPTED_CLASS(TPADSImporterOption, TAdaptedObject)
public:
    // The options in their order (also the index of their locks).
    enum TOptionIndex {
        oImportClearanceRules, oImportRoutingRules, oImportHighSpeedRules, oImportDiffPairRules, oAddMissingVia,
        oPadMidValuesToLargest, oGenerateTeardrops, oGenerateRulesForThermals, oChangeLayerNames,
        oImportPlacementKeepOuts, oImportCopperAndTraceKeepOuts, oImportCopperPourAndPlaneKeepOuts,
        oPlanePullbackDistance, oRebuildAllPlanes, cOptionCount
    };

    TPADSImporterOption();

    // A locked option ignores every write.
    void SetImportClearanceRules(bool value) { SetFlag(oImportClearanceRules, ImportClearanceRules, value); }
    void SetImportRoutingRules(bool value) { SetFlag(oImportRoutingRules, ImportRoutingRules, value); }
    void SetImportHighSpeedRules(bool value) { SetFlag(oImportHighSpeedRules, ImportHighSpeedRules, value); }
    void SetImportDiffPairRules(bool value) { SetFlag(oImportDiffPairRules, ImportDiffPairRules, value); }
    void SetAddMissingVia(bool value) { SetFlag(oAddMissingVia, AddMissingVia, value); }
    void SetPadMidValuesToLargest(bool value) { SetFlag(oPadMidValuesToLargest, PadMidValuesToLargest, value); }
    void SetGenerateTeardrops(bool value) { SetFlag(oGenerateTeardrops, GenerateTeardrops, value); }
    void SetGenerateRulesForThermals(bool value) {
        SetFlag(oGenerateRulesForThermals, GenerateRulesForThermals, value);
    }
    void SetChangeLayerNames(bool value) { SetFlag(oChangeLayerNames, ChangeLayerNames, value); }
    void SetImportPlacementKeepOuts(bool value) { SetFlag(oImportPlacementKeepOuts, ImportPlacementKeepOuts, value); }
    void SetImportCopperAndTraceKeepOuts(bool value) {
        SetFlag(oImportCopperAndTraceKeepOuts, ImportCopperAndTraceKeepOuts, value);
    }
    void SetImportCopperPourAndPlaneKeepOuts(bool value) {
        SetFlag(oImportCopperPourAndPlaneKeepOuts, ImportCopperPourAndPlaneKeepOuts, value);
    }
    void SetPlanePullbackDistance(int32_t value) {
        if (!Locks[oPlanePullbackDistance]) PlanePullbackDistance = value;
    }
    void SetRebuildAllPlanes(bool value) { SetFlag(oRebuildAllPlanes, RebuildAllPlanes, value); }

    void SetLock(TOptionIndex option, bool locked) { Locks[static_cast<size_t>(option)] = locked; }
    bool IsLocked(TOptionIndex option) const { return Locks[static_cast<size_t>(option)]; }
    void UnlockAll() { Locks.fill(false); }
    void CopyLocksTo(TPADSImporterOption& dest) const { dest.Locks = Locks; }
    // dest's setters in option order (dest's locks apply).
    void AssignTo(TPADSImporterOption& dest) const;
    void SetDefaults();
    // Section "PADSImporter"; a missing value gives the default.
    void LoadFromIni(TCustomIniFile& ini);
    void SaveToIni(TCustomIniFile& ini) const;

    bool ImportClearanceRules = true;
    bool ImportRoutingRules = true;
    bool ImportHighSpeedRules = true;
    bool ImportDiffPairRules = true;
    bool AddMissingVia = true;
    bool PadMidValuesToLargest = true;
    bool GenerateTeardrops = true;
    bool GenerateRulesForThermals = true;
    bool ChangeLayerNames = true;
    bool ImportPlacementKeepOuts = true;
    bool ImportCopperAndTraceKeepOuts = true;
    bool ImportCopperPourAndPlaneKeepOuts = true;
    int32_t PlanePullbackDistance = 100000;  // host units (10 mil)
    bool RebuildAllPlanes = false;
    std::array<bool, cOptionCount> Locks{};

private:
    void SetFlag(TOptionIndex option, bool& field, bool value) {
        if (!Locks[static_cast<size_t>(option)]) field = value;
    }
};

class TPADSImporterPreference : public TAdaptedObject {
    QUORIN_ADAPTED_CLASS(TPADSImporterPreference, TAdaptedObject)
public:
    TPADSImporterPreference();
    ~TPADSImporterPreference() override;

    void Load();
    void Save();
    void LoadFromIni(TCustomIniFile& ini);
    void SaveToIni(TCustomIniFile& ini) const;

    TLogReportOption* LogOptions;          // owned
    TPADSImporterOption* ImporterOptions;  // owned
};

// The host settings key + "\Preferences\Importer_PADS\Preferences".
AnsiString GetPadsPreferencesKey();

// The plug-in's single preference object: made and loaded when the plug-in
// starts, saved and freed when it stops.
extern TPADSImporterPreference* PadsImporterPreferences;
void InitPadsImporterPreferencesUnit();
void FinalizePadsImporterPreferencesUnit();
