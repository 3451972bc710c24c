/*
 * Keeps the importer's settings in memory and moves them to and from an ini-style store in the
 * registry. TYZANImptPreference passes each operation on to its three option objects, and each of
 * those reads and writes a section of its own, so they can share one TCustomIniFile. The init
 * function creates the global object, whose constructor sets the defaults, and then loads the
 * stored values over them; the finalise function saves and frees it.
 */
#include "YZANImptPreference.h"

#include <algorithm>
#include <functional>

#include "IniFiles.h"
#include "RT_Importer_YZAN.h"
#include "RT_Runtime.h"
#include "Registry.h"

namespace {

constexpr const char* cLayerMappingSection = "LayerMapping";
constexpr const char* cFootprintSection = "FootprintName";
constexpr const char* cReportSection = "Report";

// Turns a stored name into its index in NamePartNames, ignoring case. Text that matches none of
// the four entries gives the fallback, so an unknown value ends up as the default of its position.
uint8_t NamePartOf(const AnsiString& text, uint8_t fallback) {
    for (uint8_t i = 0; i < 4; ++i)
        if (SameText(text, NamePartNames[i])) return i;
    return fallback;
}

// Picks the text for one slot of the name pattern. A kind other than the three named ones adds
// nothing, so the fixed texts on both sides of the slot meet.
AnsiString NamePart(uint8_t kind, const AnsiString& component, const AnsiString& pattern,
                    const AnsiString& graphics) {
    switch (kind) {
        case cNamePartComponent: return component;
        case cNamePartPattern: return pattern;
        case cNamePartGraphics: return graphics;
        default: return AnsiString();
    }
}

// The option fields are plain bytes that a caller can set to anything, so an index past the table
// falls back to entry 0. With size 4, index 3 gives the last entry and 9 gives the first.
const char* SafeName(const char* const* table, size_t size, uint8_t index) {
    return index < size ? table[index] : table[0];
}

// Owned by the init and finalise functions below. A pointer fetched through YZANImptPreference
// must not be used after the finalise call.
TYZANImptPreference* gPreference = nullptr;

}  // namespace

// ---------------------------------------------------------------------------
// TOption_LayerMapping

AnsiString TOption_LayerMapping::GetName(int32_t index) const {
    return index >= 0 && index < Count() ? items_[index].first : AnsiString();
}

TV7_Layer TOption_LayerMapping::GetLayer(int32_t index) const {
    return index >= 0 && index < Count() ? items_[index].second : NoLayer;
}

// This is the one place that inserts, which keeps items_ sorted by CompareText as the binary
// search requires. The search stops at the first entry not less than the name: either an equal
// name or the spot where the new one belongs. The first entry wins, so after "Top" an attempt to
// add "TOP" returns false and leaves the layer alone.
bool TOption_LayerMapping::Add(const AnsiString& name, TV7_Layer layer) {
    auto it = std::lower_bound(items_.begin(), items_.end(), name,
                               [](const auto& item, const AnsiString& key) { return CompareText(item.first, key) < 0; });
    if (it != items_.end() && CompareText(it->first, name) == 0) return false;
    items_.insert(it, {name, layer});
    return true;
}

// Numbered names count up from a base: "Mid 1" to "Mid 16" give legacy 2 to 17, "INT1" to "INT14"
// give 18 to 31, "Plane1" to "Plane4" give 41 to 44, and "Drill1" to "Drill4" give 65 to 68. The
// four Fab names share 64, and MECH4 shares 60 with Label. "Mid 1" has a space and "INT1" has
// none, which matters when names are matched.
void ForEachDefaultLayer(const std::function<void(const AnsiString& name, TV7_Layer layer)>& visit) {
    auto add = [&](const AnsiString& name, uint8_t legacy) { visit(name, LegacyLayerToLayer(legacy)); };
    add("Top", 1);
    for (int i = 1; i <= 16; ++i) add("Mid " + IntToStr(i), static_cast<uint8_t>(1 + i));
    add("Bottom", 32);
    add("Board", 56);
    add("Top Mask", 37);
    add("Bot Mask", 38);
    add("Top Silk", 33);
    add("Bot Silk", 34);
    add("Top Paste", 35);
    add("Bot Paste", 36);
    add("Top Assy", 57);
    add("Bot Assy", 58);
    add("Title", 59);
    add("MECH4", 60);
    for (int i = 1; i <= 14; ++i) add("INT" + IntToStr(i), static_cast<uint8_t>(17 + i));
    add("Ground", 39);
    add("Power", 40);
    for (int i = 1; i <= 4; ++i) add("Plane" + IntToStr(i), static_cast<uint8_t>(40 + i));
    add("Label", 60);
    add("ManualDim", 61);
    add("AutoDim", 62);
    for (int i = 1; i <= 4; ++i) add("Fab" + IntToStr(i), 64);
    add("Drill", 73);
    for (int i = 1; i <= 4; ++i) add("Drill" + IntToStr(i), static_cast<uint8_t>(64 + i));
}

void TOption_LayerMapping::SetDefaults() {
    Clear();
    ForEachDefaultLayer([this](const AnsiString& name, TV7_Layer layer) { Add(name, layer); });
}

void TOption_LayerMapping::LoadFromIni(TCustomIniFile& ini) {
    // This check must come before Clear, or a first run without stored settings would lose the
    // defaults set by the preference's constructor.
    if (!ini.SectionExists(cLayerMappingSection)) return;
    Clear();
    // Entries are numbered from 0 and reading stops at the first number that lacks either key.
    // With complete pairs 0, 1 and 3 in the store, two entries are loaded. The stored order is
    // free, because Add sorts.
    for (int n = 0;; ++n) {
        const AnsiString nameKey = "LayerName" + IntToStr(n), layerKey = "PCBLayer" + IntToStr(n);
        if (!ini.ValueExists(cLayerMappingSection, nameKey) || !ini.ValueExists(cLayerMappingSection, layerKey)) break;
        const TV7_Layer layer = StringToLayerById(ini.ReadString(cLayerMappingSection, layerKey, "NoLayer"));
        Add(ini.ReadString(cLayerMappingSection, nameKey, "YZANLayer"), layer);
    }
}

void TOption_LayerMapping::SaveToIni(TCustomIniFile& ini) const {
    // Without the erase, a shorter list would leave old numbers behind: going from 5 entries to 3
    // would keep 3 and 4, and the next load would read them again.
    ini.EraseSection(cLayerMappingSection);
    for (int32_t i = 0; i < Count(); ++i) {
        ini.WriteString(cLayerMappingSection, "LayerName" + IntToStr(i), items_[i].first);
        ini.WriteString(cLayerMappingSection, "PCBLayer" + IntToStr(i), LayerToStringById(items_[i].second));
    }
}

// ---------------------------------------------------------------------------
// TOption_Importer

void TOption_Importer::SetDefaults() {
    // LoadFromIni repeats these pattern values as its fallbacks, so change both together.
    Header.clear();
    Part1 = cNamePartPattern;
    Body1 = "_";
    Part2 = cNamePartComponent;
    Body2 = "(";
    Part3 = cNamePartGraphics;
    Footer = ")";
    OutputLibType = 0;
}

// Copies field by field, so a new option has to be added here as well as in the defaults, load and
// save.
void TOption_Importer::AssignTo(TOption_Importer& d) const {
    d.Header = Header;
    d.Part1 = Part1;
    d.Body1 = Body1;
    d.Part2 = Part2;
    d.Body2 = Body2;
    d.Part3 = Part3;
    d.Footer = Footer;
    d.OutputLibType = OutputLibType;
}

// With the defaults, component "R1", pattern "RES" and graphics "A" give "RES_R1(A)". The fixed
// texts stay even when a part is empty, so empty graphics give "RES_R1()".
AnsiString TOption_Importer::BuildName(const AnsiString& c, const AnsiString& p, const AnsiString& g) const {
    return Header + NamePart(Part1, c, p, g) + Body1 + NamePart(Part2, c, p, g) + Body2 + NamePart(Part3, c, p, g) +
           Footer;
}

// There is no section check here, unlike in the layer mapping, so each field is overwritten, with
// its fallback where a key is missing.
void TOption_Importer::LoadFromIni(TCustomIniFile& ini) {
    Header = ini.ReadString(cFootprintSection, "PCBNameHeader", "");
    Part1 = NamePartOf(ini.ReadString(cFootprintSection, "PCBYZANName1", ""), cNamePartPattern);
    Body1 = ini.ReadString(cFootprintSection, "PCBNameBody1", "_");
    Part2 = NamePartOf(ini.ReadString(cFootprintSection, "PCBYZANName2", ""), cNamePartComponent);
    Body2 = ini.ReadString(cFootprintSection, "PCBNameBody2", "(");
    Part3 = NamePartOf(ini.ReadString(cFootprintSection, "PCBYZANName3", ""), cNamePartGraphics);
    Footer = ini.ReadString(cFootprintSection, "PCBNameFooter", ")");
    OutputLibType = OutputLibraryTypeIndex(ini.ReadString(cFootprintSection, "OutputLibType", ""));
}

void TOption_Importer::SaveToIni(TCustomIniFile& ini) const {
    ini.EraseSection(cFootprintSection);
    ini.WriteString(cFootprintSection, "PCBNameHeader", Header);
    ini.WriteString(cFootprintSection, "PCBYZANName1", SafeName(NamePartNames, 4, Part1));
    ini.WriteString(cFootprintSection, "PCBNameBody1", Body1);
    ini.WriteString(cFootprintSection, "PCBYZANName2", SafeName(NamePartNames, 4, Part2));
    ini.WriteString(cFootprintSection, "PCBNameBody2", Body2);
    ini.WriteString(cFootprintSection, "PCBYZANName3", SafeName(NamePartNames, 4, Part3));
    ini.WriteString(cFootprintSection, "PCBNameFooter", Footer);
    ini.WriteString(cFootprintSection, "OutputLibType", SafeName(OutputLibraryTypeNames, 3, OutputLibType));
}

// ---------------------------------------------------------------------------
// TOption_Report

void TOption_Report::SetDefaults() {
    LogAllErrors = true;
    LogAllWarnings = true;
    LogAllEvents = false;
    LogChangedNames = true;
    LogSkippedTokens = true;
}

void TOption_Report::AssignTo(TOption_Report& d) const {
    d.LogAllErrors = LogAllErrors;
    d.LogAllWarnings = LogAllWarnings;
    d.LogAllEvents = LogAllEvents;
    d.LogChangedNames = LogChangedNames;
    d.LogSkippedTokens = LogSkippedTokens;
}

// Each switch falls back on its own to the value SetDefaults gives, so a store that lacks one key
// still supplies the others.
void TOption_Report::LoadFromIni(TCustomIniFile& ini) {
    LogAllErrors = ini.ReadBool(cReportSection, "LogAllErrors", true);
    LogAllWarnings = ini.ReadBool(cReportSection, "LogAllWarnings", true);
    LogAllEvents = ini.ReadBool(cReportSection, "LogAllEvents", false);
    LogChangedNames = ini.ReadBool(cReportSection, "LogChangedNames", true);
    LogSkippedTokens = ini.ReadBool(cReportSection, "LogSkippedTokens", true);
}

void TOption_Report::SaveToIni(TCustomIniFile& ini) const {
    ini.EraseSection(cReportSection);
    ini.WriteBool(cReportSection, "LogAllErrors", LogAllErrors);
    ini.WriteBool(cReportSection, "LogAllWarnings", LogAllWarnings);
    ini.WriteBool(cReportSection, "LogAllEvents", LogAllEvents);
    ini.WriteBool(cReportSection, "LogChangedNames", LogChangedNames);
    ini.WriteBool(cReportSection, "LogSkippedTokens", LogSkippedTokens);
}

// ---------------------------------------------------------------------------
// TYZANImptPreference

void TYZANImptPreference::SetDefaults() {
    LayerMapping.SetDefaults();
    Importer.SetDefaults();
    Report.SetDefaults();
}

void TYZANImptPreference::LoadFromIni(TCustomIniFile& ini) {
    LayerMapping.LoadFromIni(ini);
    Importer.LoadFromIni(ini);
    Report.LoadFromIni(ini);
}

void TYZANImptPreference::SaveToIni(TCustomIniFile& ini) const {
    LayerMapping.SaveToIni(ini);
    Importer.SaveToIni(ini);
    Report.SaveToIni(ini);
}

void TYZANImptPreference::Load() {
    TRegistryIniFile ini(GetYZANPreferencesKey());
    LoadFromIni(ini);
}

void TYZANImptPreference::Save() const {
    TRegistryIniFile ini(GetYZANPreferencesKey());
    SaveToIni(ini);
}

// Load and Save both use this key, so after a change here, settings stored under the old key are
// no longer found.
AnsiString GetYZANPreferencesKey() {
    return GetVantorConsoleRegistryKey() + "\\Preferences\\" + "LoadYZANPCB" + "\\Preferences";
}

TYZANImptPreference* YZANImptPreference() { return gPreference; }

// A second call returns at once, so it does not reload over unsaved edits.
void InitYZANImptPreferenceUnit() {
    if (gPreference) return;
    gPreference = new TYZANImptPreference;
    gPreference->Load();
}

void FinalizeYZANImptPreferenceUnit() {
    if (!gPreference) return;
    // Saving has to come before the delete. The pointer is then reset, so a second call does
    // nothing and a later init can start afresh.
    gPreference->Save();
    delete gPreference;
    gPreference = nullptr;
}
