// The combined wizard's import choices: reporting, OrCAD schematics, PSpice
// model folders, PADS boards and output libraries. One process-wide set is
// read from the registry store when Parapet loads and written back when it
// unloads.
#pragma once

#include <cstdint>

#include "AbstractObject.h"
#include "Classes.h"

class TCustomIniFile;
class TLogReportOption;

// The section of these options in the preference store.
constexpr const char* cPADSOrcadImporterSection = "PADSOrcadImporter";

class TPADSOrcadImporterOption : public TAdaptedObject {
    QUORIN_ADAPTED_CLASS(TPADSOrcadImporterOption, TAdaptedObject)
public:
    TPADSOrcadImporterOption() { Reset(); }

    // Every field to its default; the model folders become the default
    // folder alone (or none, when it does not exist).
    void Reset();
    // Missing keys keep their defaults; a stored name that matches no entry
    // gives index 0; stored folders replace the list only when there are any.
    void LoadFromIni(TCustomIniFile& ini);
    // Every key; folder keys of an earlier, longer list are removed first so
    // that the list loads back exactly as it was saved.
    void SaveToIni(TCustomIniFile& ini) const;

    bool StripTitleBlocks;
    bool EnabledSCHTitleBlocks;
    int32_t SCHTitleBlockStyle;  // 0 Standard, 1 ANSI
    bool AutopositionParameters;
    bool UnmarkManualParameters;
    int32_t PinToPinSpacing;  // host coordinate
    bool ResizeSheet;
    int32_t ImportJunctionType;  // 0 cross junctions only, 1 all
    bool ConvertOrcadShapes;
    bool ImportClearanceRules;
    bool ImportRoutingRules;
    bool ImportHighSpeedRules;
    bool AddMissingVia;
    bool PadMidValuesToLargest;
    bool GenerateTeardrops;
    bool GenerateRulesForThermals;
    bool ChangeLayerNames;
    bool ImportPlacementKeepOuts;
    bool ImportCopperAndTraceKeepOuts;
    bool ImportCopperPourAndPlaneKeepOuts;
    int32_t PlanePullbackDistance;  // host coordinate
    bool RebuildAllPlanes;
    TStringList PSpiceModelDirectories;
    int32_t GroupOutputLibrary;  // 0 as PCB project, 1 as library package
    bool CompileAsIntLib;
};

// $CDSROOT + "tools/pspice/library/" when CDSROOT is set and the host
// reports that folder; empty otherwise.
AnsiString DefaultPADSOrcadPSpiceFolder();

// The names an index is stored as ("Standard"/"ANSI", ...).
AnsiString PADSOrcadTitleBlockStyleName(int32_t value);
AnsiString PADSOrcadJunctionTypeName(int32_t value);
AnsiString PADSOrcadGroupOutputLibraryName(int32_t value);

class TPADSOrcadImporterPreference : public TAdaptedObject {
    QUORIN_ADAPTED_CLASS(TPADSOrcadImporterPreference, TAdaptedObject)
public:
    TPADSOrcadImporterPreference();
    ~TPADSOrcadImporterPreference() override;

    // Through the registry store of PADSOrcadImporterPreferenceKey(): the
    // log-report option, then the importer option.
    void Load();
    void Save() const;
    void LoadFromIni(TCustomIniFile& ini);
    void SaveToIni(TCustomIniFile& ini) const;

    TLogReportOption* LogOption;  // owned
    TPADSOrcadImporterOption Option;
};

// <settings key>\Preferences\Parapet\Preferences under the current user.
AnsiString PADSOrcadImporterPreferenceKey();

// The process-wide preferences; nullptr outside start and stop.
TPADSOrcadImporterPreference* PADSOrcadImporterPreferences();
// Creates and loads them / saves and frees them.
void StartPADSOrcadImporterPreferences();
void StopPADSOrcadImporterPreferences();
