/*
 * Holds the combined wizard's settings, gives them their defaults and moves them to and from an
 * ini section. Choices from a fixed list are kept in memory as an index but stored as a name, so
 * the name tables are part of the stored format. TPADSOrcadImporterPreference joins these settings
 * with the log options, reading and writing both through the same ini. One shared instance serves
 * the plug-in between the start and stop calls.
 */
#include "PADSOrcadImporterOption.h"

#include "ImporterPreference.h"
#include "IniFiles.h"
#include "LogReport.h"
#include "RT_ImportHostServices.h"
#include "RT_Runtime.h"
#include "Registry.h"

namespace {

// An entry's position is the value kept in memory and its text is what the ini file holds.
// Reordering a table changes what a stored name means to the importer, and rewording an entry
// makes names saved earlier load as 0.
constexpr const char* cTitleBlockStyleNames[] = {"Standard", "ANSI"};
constexpr const char* cJunctionTypeNames[] = {"Only Cross Junctions", "All"};
constexpr const char* cGroupOutputLibraryNames[] = {"Group As PCB Project", "Group As Library Package"};
constexpr const char* cPSpiceModelDirectoryKey = "PSpiceModelDirectory";
constexpr int32_t cDefaultPinToPinSpacing = 1000000;     // 100 mil
constexpr int32_t cDefaultPlanePullbackDistance = 100000;  // 10 mil

// An index outside the table is stored as the first name (it loads as 0).
template <size_t N>
AnsiString NameOf(const char* const (&names)[N], int32_t value) {
    return value >= 0 && static_cast<size_t>(value) < N ? names[value] : names[0];
}

// Letter case is ignored, so "ansi" gives 1 in the title block table. A name that is not in the
// table gives 0, the first choice, and raises nothing.
template <size_t N>
int32_t IndexOfName(const char* const (&names)[N], const AnsiString& name) {
    for (size_t i = 0; i < N; ++i)
        if (SameText(names[i], name)) return static_cast<int32_t>(i);
    return 0;
}

TPreferenceInstance<TPADSOrcadImporterPreference> gPreferences;

}  // namespace

AnsiString PADSOrcadTitleBlockStyleName(int32_t value) { return NameOf(cTitleBlockStyleNames, value); }
AnsiString PADSOrcadJunctionTypeName(int32_t value) { return NameOf(cJunctionTypeNames, value); }
AnsiString PADSOrcadGroupOutputLibraryName(int32_t value) { return NameOf(cGroupOutputLibraryNames, value); }

// With CDSROOT set to "/opt/cds" the candidate is "/opt/cds/tools/pspice/library/". It is returned
// only when the host finds that folder; a caller has to treat an empty result as no default.
AnsiString DefaultPADSOrcadPSpiceFolder() {
    const AnsiString root = GetEnvironmentString("CDSROOT");
    if (root.empty()) return AnsiString();
    const AnsiString folder = IncludeTrailingPathDelimiter(root) + "tools/pspice/library/";
    return Host_VFS_DirectoryExists(folder) ? folder : AnsiString();
}

// ---------------------------------------------------------------------------
// TPADSOrcadImporterOption

void TPADSOrcadImporterOption::Reset() {
    // The same defaults appear again as fallback values in LoadFromIni. Change both together, or a
    // fresh option and one loaded from an ini without the key will differ.
    StripTitleBlocks = false;
    EnabledSCHTitleBlocks = false;
    SCHTitleBlockStyle = 0;
    AutopositionParameters = false;
    UnmarkManualParameters = false;
    PinToPinSpacing = cDefaultPinToPinSpacing;
    ResizeSheet = true;
    ImportJunctionType = 0;
    ConvertOrcadShapes = true;
    ImportClearanceRules = true;
    ImportRoutingRules = true;
    ImportHighSpeedRules = true;
    AddMissingVia = true;
    PadMidValuesToLargest = true;
    GenerateTeardrops = true;
    GenerateRulesForThermals = true;
    ChangeLayerNames = true;
    ImportPlacementKeepOuts = true;
    ImportCopperAndTraceKeepOuts = true;
    ImportCopperPourAndPlaneKeepOuts = true;
    PlanePullbackDistance = cDefaultPlanePullbackDistance;
    RebuildAllPlanes = false;
    // After a reset the list holds one folder at most: the default when it exists on this machine,
    // else nothing.
    PSpiceModelDirectories.Clear();
    const AnsiString folder = DefaultPADSOrcadPSpiceFolder();
    if (!folder.empty()) PSpiceModelDirectories.Add(folder);
    GroupOutputLibrary = 0;
    CompileAsIntLib = false;
}

void TPADSOrcadImporterOption::LoadFromIni(TCustomIniFile& ini) {
    const AnsiString s = cPADSOrcadImporterSection;
    StripTitleBlocks = ini.ReadBool(s, "StripTitleBlocks", false);
    EnabledSCHTitleBlocks = ini.ReadBool(s, "EnabledSCHTitleBlocks", false);
    // Goes through the name table, so a name that is unknown or no longer in use loads as 0
    // ("Standard").
    SCHTitleBlockStyle = IndexOfName(cTitleBlockStyleNames, ini.ReadString(s, "SCHTitleBlockStyle", ""));
    AutopositionParameters = ini.ReadBool(s, "AutopositionParameters", false);
    UnmarkManualParameters = ini.ReadBool(s, "UnmarkManualParameters", false);
    PinToPinSpacing = ini.ReadInteger(s, "PinToPinSpacing", cDefaultPinToPinSpacing);
    ResizeSheet = ini.ReadBool(s, "ResizeSheet", true);
    ImportJunctionType = IndexOfName(cJunctionTypeNames, ini.ReadString(s, "ImportJunctionType", ""));
    ConvertOrcadShapes = ini.ReadBool(s, "ConvertOrcadShapes", true);
    ImportClearanceRules = ini.ReadBool(s, "ImportClearanceRules", true);
    ImportRoutingRules = ini.ReadBool(s, "ImportRoutingRules", true);
    ImportHighSpeedRules = ini.ReadBool(s, "ImportHighSpeedRules", true);
    AddMissingVia = ini.ReadBool(s, "AddMissingVia", true);
    PadMidValuesToLargest = ini.ReadBool(s, "PadMidValuesToLargest", true);
    GenerateTeardrops = ini.ReadBool(s, "GenerateTeardrops", true);
    GenerateRulesForThermals = ini.ReadBool(s, "GenerateRulesForThermals", true);
    ChangeLayerNames = ini.ReadBool(s, "ChangeLayerNames", true);
    ImportPlacementKeepOuts = ini.ReadBool(s, "ImportPlacementKeepOuts", true);
    ImportCopperAndTraceKeepOuts = ini.ReadBool(s, "ImportCopperAndTraceKeepOuts", true);
    ImportCopperPourAndPlaneKeepOuts = ini.ReadBool(s, "ImportCopperPourAndPlaneKeepOuts", true);
    PlanePullbackDistance = ini.ReadInteger(s, "PlanePullbackDistance", cDefaultPlanePullbackDistance);
    RebuildAllPlanes = ini.ReadBool(s, "RebuildAllPlanes", false);
    // Folders are gathered in a local list first, because the current list may only be replaced
    // once it is known that the ini holds any.
    TStringList folders;
    // Keys are numbered from 0 and reading stops at the first missing number: with 0, 1 and 3
    // present, two folders load and number 3 is not reached.
    for (int n = 0;; ++n) {
        const AnsiString folder = ini.ReadString(s, cPSpiceModelDirectoryKey + IntToStr(n), "");
        if (folder.empty()) break;
        folders.Add(folder);
    }
    // Assign replaces the whole list and does not add to it. An ini without folder keys leaves the
    // list as it was, so a default folder found by Reset stays.
    if (folders.Count() > 0) PSpiceModelDirectories.Assign(folders);
    GroupOutputLibrary = IndexOfName(cGroupOutputLibraryNames, ini.ReadString(s, "GroupOutputLibrary", ""));
    CompileAsIntLib = ini.ReadBool(s, "CompileAsIntLib", false);
}

void TPADSOrcadImporterOption::SaveToIni(TCustomIniFile& ini) const {
    const AnsiString s = cPADSOrcadImporterSection;
    ini.WriteBool(s, "StripTitleBlocks", StripTitleBlocks);
    ini.WriteBool(s, "EnabledSCHTitleBlocks", EnabledSCHTitleBlocks);
    // The index is written as its name; LoadFromIni turns it back through the same table.
    ini.WriteString(s, "SCHTitleBlockStyle", PADSOrcadTitleBlockStyleName(SCHTitleBlockStyle));
    ini.WriteBool(s, "AutopositionParameters", AutopositionParameters);
    ini.WriteBool(s, "UnmarkManualParameters", UnmarkManualParameters);
    ini.WriteInteger(s, "PinToPinSpacing", PinToPinSpacing);
    ini.WriteBool(s, "ResizeSheet", ResizeSheet);
    ini.WriteString(s, "ImportJunctionType", PADSOrcadJunctionTypeName(ImportJunctionType));
    ini.WriteBool(s, "ConvertOrcadShapes", ConvertOrcadShapes);
    ini.WriteBool(s, "ImportClearanceRules", ImportClearanceRules);
    ini.WriteBool(s, "ImportRoutingRules", ImportRoutingRules);
    ini.WriteBool(s, "ImportHighSpeedRules", ImportHighSpeedRules);
    ini.WriteBool(s, "AddMissingVia", AddMissingVia);
    ini.WriteBool(s, "PadMidValuesToLargest", PadMidValuesToLargest);
    ini.WriteBool(s, "GenerateTeardrops", GenerateTeardrops);
    ini.WriteBool(s, "GenerateRulesForThermals", GenerateRulesForThermals);
    ini.WriteBool(s, "ChangeLayerNames", ChangeLayerNames);
    ini.WriteBool(s, "ImportPlacementKeepOuts", ImportPlacementKeepOuts);
    ini.WriteBool(s, "ImportCopperAndTraceKeepOuts", ImportCopperAndTraceKeepOuts);
    ini.WriteBool(s, "ImportCopperPourAndPlaneKeepOuts", ImportCopperPourAndPlaneKeepOuts);
    ini.WriteInteger(s, "PlanePullbackDistance", PlanePullbackDistance);
    ini.WriteBool(s, "RebuildAllPlanes", RebuildAllPlanes);
    // Folder keys left by a longer list would load again after the new ones.
    TStringList names;
    // The key names are copied out before anything is deleted, so deleting keys does not disturb
    // the list the loop walks.
    ini.ReadSection(s, names);
    const AnsiString prefix = cPSpiceModelDirectoryKey;
    // Matches keys that start with the prefix, in any letter case, and have something after it; a
    // key that is just the prefix stays. When three folders were saved before and one is saved
    // now, keys 0 to 2 go and only 0 is written again. New keys sharing this prefix would be
    // deleted here too.
    for (int i = 0; i < names.Count(); ++i)
        if (names.Strings(i).size() > prefix.size() && SameText(names.Strings(i).substr(0, prefix.size()), prefix))
            ini.DeleteKey(s, names.Strings(i));
    // Numbering runs from 0 without gaps, which LoadFromIni relies on to find the end of the list.
    // This has to come after the deletion above, or the new keys would be removed as well.
    for (int n = 0; n < PSpiceModelDirectories.Count(); ++n)
        ini.WriteString(s, prefix + IntToStr(n), PSpiceModelDirectories.Strings(n));
    ini.WriteString(s, "GroupOutputLibrary", PADSOrcadGroupOutputLibraryName(GroupOutputLibrary));
    ini.WriteBool(s, "CompileAsIntLib", CompileAsIntLib);
}

// ---------------------------------------------------------------------------
// TPADSOrcadImporterPreference

TPADSOrcadImporterPreference::TPADSOrcadImporterPreference() : LogOption(new TLogReportOption) {}
// LogOption is a plain pointer owned by this object: the constructor makes it and nothing else
// here frees it.
TPADSOrcadImporterPreference::~TPADSOrcadImporterPreference() { delete LogOption; }

void TPADSOrcadImporterPreference::LoadFromIni(TCustomIniFile& ini) {
    // The log options and the importer options share this ini, the latter under
    // cPADSOrcadImporterSection. SaveToIni must cover the same two parts, or one of them would not
    // survive a save and load.
    LogOption->LoadFromIni(ini);
    Option.LoadFromIni(ini);
}

void TPADSOrcadImporterPreference::SaveToIni(TCustomIniFile& ini) const {
    LogOption->SaveToIni(ini);
    Option.SaveToIni(ini);
}

// Load and Save take their key from the same function, so what one writes the other finds.
void TPADSOrcadImporterPreference::Load() { LoadPreferenceFromKey(*this, PADSOrcadImporterPreferenceKey()); }

void TPADSOrcadImporterPreference::Save() const { SavePreferenceToKey(*this, PADSOrcadImporterPreferenceKey()); }

AnsiString PADSOrcadImporterPreferenceKey() { return ImporterPreferenceKey("Parapet"); }

// The shared instance belongs to gPreferences, so callers must not delete the pointer or keep it
// past the stop.
TPADSOrcadImporterPreference* PADSOrcadImporterPreferences() { return gPreferences.Get(); }

void StartPADSOrcadImporterPreferences() { gPreferences.Start(); }

void StopPADSOrcadImporterPreferences() { gPreferences.Stop(); }
