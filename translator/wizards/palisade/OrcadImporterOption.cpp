/*
 * Holds the OrCAD import options, moves them to and from an ini-style store, and exposes them to
 * clients through an HRESULT adapter. An option object starts from Reset, is overwritten by
 * LoadFromIni and written back by SaveToIni; named choices, the layer and the line width travel as
 * text, switches and the spacing as plain values. TOrcadImporterPreference pairs these options
 * with the log options and ties both to one preference key. A new option has to be added to Reset,
 * Assign, LoadFromIni and SaveToIni alike, or it is lost on one of these paths.
 */
#include "OrcadImporterOption.h"

#include "ImporterPreference.h"
#include "IniFiles.h"
#include "LogReport.h"
#include "RT_ImportHostServices.h"
#include "RT_PCBCoordinates.h"
#include "RT_Runtime.h"
#include "Registry.h"

namespace {

// The position of a name is the stored value and the text is what the ini file holds, so
// reordering a table changes the meaning of values in memory, and rewording a name makes older
// settings load as 0.
constexpr const char* cSCHTitleBlockStyleNames[] = {"Standard", "ANSI"};
constexpr const char* cImportJunctionTypeNames[] = {"Only Cross Junctions", "All"};
constexpr const char* cGroupOutputLibraryNames[] = {"Group As PCB Project", "Group As Library Package"};

constexpr const char* cPSpiceModelDirectoryKey = "PSpiceModelDirectory";
// Both lengths are in the host's coordinate units, 10000 to the mil: 1000000 / 10000 gives the 100
// mil.
constexpr int32_t cDefaultPinToPinSpacing = 1000000;  // 100 mil
constexpr int32_t cDefaultLineWidth = 10000;          // 1 mil

// A value outside the table (a loader may store any byte) is saved as the
// first name, which loads back as 0.
template <size_t N>
AnsiString NameOf(const char* const (&names)[N], int32_t value) {
    return value >= 0 && static_cast<size_t>(value) < N ? names[value] : names[0];
}

// The comparison ignores case, and an unknown or empty name gives 0, the same value a missing key
// leads to: among the title block styles "ansi" gives 1 and "Gothic" gives 0.
template <size_t N>
int32_t IndexOfName(const char* const (&names)[N], const AnsiString& name) {
    for (size_t i = 0; i < N; ++i)
        if (SameText(names[i], name)) return static_cast<int32_t>(i);
    return 0;
}

// Identifiers ("TopOverlay") and display names ("Top Overlay") both name a
// layer; anything else, or nothing, is the empty layer.
TV7_Layer ParseStoredLayer(const AnsiString& name) {
    if (name.empty()) return NoLayer;
    TV7_Layer layer = StringToLayerById(name);
    if (!IsNoLayer(layer)) return layer;
    // The identifier was tried first; StringToLayer reports an unknown name by throwing, and
    // catching it here keeps one bad layer name from stopping the load of the other options.
    try {
        return StringToLayer(name);
    } catch (const Exception&) {
        return NoLayer;
    }
}

TPreferenceInstance<TOrcadImporterPreference> gPreferences;

}  // namespace

AnsiString SCHTitleBlockStyleName(int32_t value) { return NameOf(cSCHTitleBlockStyleNames, value); }
AnsiString ImportJunctionTypeName(int32_t value) { return NameOf(cImportJunctionTypeNames, value); }
AnsiString GroupOutputLibraryName(int32_t value) { return NameOf(cGroupOutputLibraryNames, value); }

// With CDSROOT set to /opt/cds this tests /opt/cds/tools/pspice/library/ and returns it with its
// trailing delimiter. An unset variable or a folder that does not exist gives an empty string,
// which Reset takes as no folder.
AnsiString DefaultPSpiceModelDirectory() {
    const AnsiString root = GetEnvironmentString("CDSROOT");
    if (root.empty()) return AnsiString();
    const AnsiString folder = IncludeTrailingPathDelimiter(root) + "tools/pspice/library/";
    return Host_VFS_DirectoryExists(folder) ? folder : AnsiString();
}

// ---------------------------------------------------------------------------
// TOrcadImporterOption

TOrcadImporterOption::TOrcadImporterOption() { Reset(); }

// Most of these defaults are repeated as fallbacks in LoadFromIni, so a change here has to be made
// there too, or a fresh object and one loaded from an empty store will differ.
void TOrcadImporterOption::Reset() {
    StripTitleBlocks = false;
    EnabledSCHTitleBlocks = false;
    SCHTitleBlockStyle = 0;
    AutopositionParameters = false;
    UnmarkManualParameters = false;
    PinToPinSpacing = cDefaultPinToPinSpacing;
    ResizeSheet = true;
    ImportJunctionType = 0;
    ConvertOrcadShapes = true;
    UseOrcadPCBColour = false;
    ImportSolderMaskRules = true;
    ImportSolderPasteRules = true;
    AllowViaUnderPad = true;
    SuppressOnlineDRC = false;
    ImportFreeViasAsVias = false;
    PSpiceModelDirectories.Clear();
    const AnsiString folder = DefaultPSpiceModelDirectory();
    if (!folder.empty()) PSpiceModelDirectories.Add(folder);
    GroupOutputLibrary = 0;
    CompileAsIntLib = false;
    PlacementOutlineLayer = TopOverlay;
    ConvertPlacementOutline = false;
    PlacementOutlineLineWidth = cDefaultLineWidth;
    PlacementOutlineWidthImperial = true;
}

// Copies from this object into target, the reverse of the PSpiceModelDirectories.Assign call
// below, which fills the list it is called on.
void TOrcadImporterOption::Assign(TOrcadImporterOption& target) const {
    if (&target == this) return;
    target.StripTitleBlocks = StripTitleBlocks;
    target.EnabledSCHTitleBlocks = EnabledSCHTitleBlocks;
    target.SCHTitleBlockStyle = SCHTitleBlockStyle;
    target.AutopositionParameters = AutopositionParameters;
    target.UnmarkManualParameters = UnmarkManualParameters;
    target.PinToPinSpacing = PinToPinSpacing;
    target.ResizeSheet = ResizeSheet;
    target.ImportJunctionType = ImportJunctionType;
    target.ConvertOrcadShapes = ConvertOrcadShapes;
    target.UseOrcadPCBColour = UseOrcadPCBColour;
    target.ImportSolderMaskRules = ImportSolderMaskRules;
    target.ImportSolderPasteRules = ImportSolderPasteRules;
    target.AllowViaUnderPad = AllowViaUnderPad;
    target.SuppressOnlineDRC = SuppressOnlineDRC;
    target.ImportFreeViasAsVias = ImportFreeViasAsVias;
    target.PSpiceModelDirectories.Assign(PSpiceModelDirectories);
    target.GroupOutputLibrary = GroupOutputLibrary;
    target.CompileAsIntLib = CompileAsIntLib;
    target.PlacementOutlineLayer = PlacementOutlineLayer;
    target.ConvertPlacementOutline = ConvertPlacementOutline;
    target.PlacementOutlineLineWidth = PlacementOutlineLineWidth;
    target.PlacementOutlineWidthImperial = PlacementOutlineWidthImperial;
}

// Missing keys do not all act alike: switches, the spacing, the named choices and the layer go
// back to their defaults, while the folder list and the line width keep what the object held
// unless the store has a usable value. Loading into a used object can therefore mix stored and
// earlier values.
void TOrcadImporterOption::LoadFromIni(TCustomIniFile& ini) {
    const AnsiString s = cOrcadImporterSection;
    StripTitleBlocks = ini.ReadBool(s, "StripTitleBlocks", false);
    EnabledSCHTitleBlocks = ini.ReadBool(s, "EnabledSCHTitleBlocks", false);
    AutopositionParameters = ini.ReadBool(s, "AutopositionParameters", false);
    UnmarkManualParameters = ini.ReadBool(s, "UnmarkManualParameters", false);
    ResizeSheet = ini.ReadBool(s, "ResizeSheet", true);
    ConvertOrcadShapes = ini.ReadBool(s, "ConvertOrcadShapes", true);
    UseOrcadPCBColour = ini.ReadBool(s, "UseOrcadPCBColour", false);
    ImportSolderMaskRules = ini.ReadBool(s, "ImportSolderMaskRules", true);
    ImportSolderPasteRules = ini.ReadBool(s, "ImportSolderPasteRules", true);
    AllowViaUnderPad = ini.ReadBool(s, "AllowViaUnderPad", true);
    SuppressOnlineDRC = ini.ReadBool(s, "SuppressOnlineDRC", false);
    ImportFreeViasAsVias = ini.ReadBool(s, "ImportFreeViasAsVias", false);
    CompileAsIntLib = ini.ReadBool(s, "CompileAsIntLib", false);
    ConvertPlacementOutline = ini.ReadBool(s, "ConvertPlacementOutline", false);
    PinToPinSpacing = ini.ReadInteger(s, "PinToPinSpacing", cDefaultPinToPinSpacing);
    SCHTitleBlockStyle = IndexOfName(cSCHTitleBlockStyleNames, ini.ReadString(s, "SCHTitleBlockStyle", ""));
    ImportJunctionType =
        static_cast<uint8_t>(IndexOfName(cImportJunctionTypeNames, ini.ReadString(s, "ImportJunctionType", "")));
    GroupOutputLibrary =
        static_cast<uint8_t>(IndexOfName(cGroupOutputLibraryNames, ini.ReadString(s, "GroupOutputLibrary", "")));

    TStringList folders;
    // Folders are read from 0 up to the first missing or empty key, so with keys 0, 1 and 3 the
    // last is not reached.
    for (int n = 0;; ++n) {
        const AnsiString folder = ini.ReadString(s, cPSpiceModelDirectoryKey + IntToStr(n), "");
        if (folder.empty()) break;
        folders.Add(folder);
    }
    if (folders.Count() > 0) PSpiceModelDirectories.Assign(folders);

    const TV7_Layer layer = ParseStoredLayer(ini.ReadString(s, "PlacementOutlineLayer", ""));
    // The empty layer is never taken from the store: a missing or unknown name becomes TopOverlay.
    PlacementOutlineLayer = IsNoLayer(layer) ? TopOverlay : layer;
    SetLineWidthText(ini.ReadString(s, "PlacementOutlineLineWidth", ""));
}

void TOrcadImporterOption::SaveToIni(TCustomIniFile& ini) const {
    const AnsiString s = cOrcadImporterSection;
    ini.WriteBool(s, "StripTitleBlocks", StripTitleBlocks);
    ini.WriteBool(s, "EnabledSCHTitleBlocks", EnabledSCHTitleBlocks);
    ini.WriteBool(s, "AutopositionParameters", AutopositionParameters);
    ini.WriteBool(s, "UnmarkManualParameters", UnmarkManualParameters);
    ini.WriteBool(s, "ResizeSheet", ResizeSheet);
    ini.WriteBool(s, "ConvertOrcadShapes", ConvertOrcadShapes);
    ini.WriteBool(s, "UseOrcadPCBColour", UseOrcadPCBColour);
    ini.WriteBool(s, "ImportSolderMaskRules", ImportSolderMaskRules);
    ini.WriteBool(s, "ImportSolderPasteRules", ImportSolderPasteRules);
    ini.WriteBool(s, "AllowViaUnderPad", AllowViaUnderPad);
    ini.WriteBool(s, "SuppressOnlineDRC", SuppressOnlineDRC);
    ini.WriteBool(s, "ImportFreeViasAsVias", ImportFreeViasAsVias);
    ini.WriteBool(s, "CompileAsIntLib", CompileAsIntLib);
    ini.WriteBool(s, "ConvertPlacementOutline", ConvertPlacementOutline);
    ini.WriteInteger(s, "PinToPinSpacing", PinToPinSpacing);
    // Choices are written by name; an out-of-range style such as 7 is written as "Standard" and
    // comes back as 0.
    ini.WriteString(s, "SCHTitleBlockStyle", SCHTitleBlockStyleName(SCHTitleBlockStyle));
    ini.WriteString(s, "ImportJunctionType", ImportJunctionTypeName(ImportJunctionType));
    ini.WriteString(s, "GroupOutputLibrary", GroupOutputLibraryName(GroupOutputLibrary));

    // Folder keys left by a longer list would load again after the new ones.
    TStringList names;
    // The key names are gathered before any deletion, so the loop walks a fixed list. When three
    // folders shrink to one, keys 1 and 2 would otherwise still follow the new key 0 in
    // LoadFromIni.
    ini.ReadSection(s, names);
    const AnsiString prefix = cPSpiceModelDirectoryKey;
    for (int i = 0; i < names.Count(); ++i)
        if (names.Strings(i).size() > prefix.size() && SameText(names.Strings(i).substr(0, prefix.size()), prefix))
            ini.DeleteKey(s, names.Strings(i));
    // Numbering from 0 without gaps is what the reading loop depends on.
    for (int n = 0; n < PSpiceModelDirectories.Count(); ++n)
        ini.WriteString(s, prefix + IntToStr(n), PSpiceModelDirectories.Strings(n));

    ini.WriteString(s, "PlacementOutlineLayer", LayerToStringById(PlacementOutlineLayer));
    ini.WriteString(s, "PlacementOutlineLineWidth", GetLineWidthText());
}

// PlacementOutlineWidthImperial picks the unit of the text, and SetLineWidthText sets it again
// from the unit it reads, so a saved width comes back in the same unit.
AnsiString TOrcadImporterOption::GetLineWidthText() const {
    ShortString text;
    CoordToUnitShortString(PlacementOutlineLineWidth, PlacementOutlineWidthImperial, text);
    return text.str();
}

// The width and its unit change together or not at all: a text giving 0 or less returns false and
// leaves both as they were, while 10 mil stores 100000 with the imperial flag set.
bool TOrcadImporterOption::SetLineWidthText(const AnsiString& text) {
    int32_t width = 0;
    bool imperial = true;
    StringToCoordPcbclass(ShortString(text), width, imperial);
    if (width <= 0) return false;
    PlacementOutlineLineWidth = width;
    PlacementOutlineWidthImperial = imperial;
    return true;
}

// ---------------------------------------------------------------------------
// TOrcadImporterPreference

TOrcadImporterPreference::TOrcadImporterPreference() : LogOption(new TLogReportOption) {}

// LogOption is created in the constructor and owned here, so outside holders of the pointer must
// not delete it or use it after this object is gone.
TOrcadImporterPreference::~TOrcadImporterPreference() { delete LogOption; }

void TOrcadImporterPreference::LoadFromIni(TCustomIniFile& ini) {
    LogOption->LoadFromIni(ini);
    Option.LoadFromIni(ini);
}

void TOrcadImporterPreference::SaveToIni(TCustomIniFile& ini) const {
    LogOption->SaveToIni(ini);
    Option.SaveToIni(ini);
}

void TOrcadImporterPreference::Load() { LoadPreferenceFromKey(*this, OrcadImporterPreferenceKey()); }

void TOrcadImporterPreference::Save() const { SavePreferenceToKey(*this, OrcadImporterPreferenceKey()); }

// Load and Save both take their key from here; changing the name would leave settings already
// stored under the old key unread.
AnsiString OrcadImporterPreferenceKey() { return ImporterPreferenceKey("Palisade"); }

TOrcadImporterPreference* OrcadImporterPreferences() { return gPreferences.Get(); }

// Start has to come before the shared preferences are used, and Stop after their last use.
void StartOrcadImporterPreferences() { gPreferences.Start(); }

void StopOrcadImporterPreferences() { gPreferences.Stop(); }

// ---------------------------------------------------------------------------
// TOrcadImporterOptionAdapter

HRESULT TOrcadImporterOptionAdapter::GetStripTitleBlocks(bool& v) { return Read(v, &TOrcadImporterOption::StripTitleBlocks); }
HRESULT TOrcadImporterOptionAdapter::GetEnabledSCHTitleBlocks(bool& v) { return Read(v, &TOrcadImporterOption::EnabledSCHTitleBlocks); }
HRESULT TOrcadImporterOptionAdapter::GetSCHTitleBlockStyle(int32_t& v) { return Read(v, &TOrcadImporterOption::SCHTitleBlockStyle); }
HRESULT TOrcadImporterOptionAdapter::GetAutopositionParameters(bool& v) { return Read(v, &TOrcadImporterOption::AutopositionParameters); }
HRESULT TOrcadImporterOptionAdapter::GetUnmarkManualParameters(bool& v) { return Read(v, &TOrcadImporterOption::UnmarkManualParameters); }
HRESULT TOrcadImporterOptionAdapter::GetPinToPinSpacing(int32_t& v) { return Read(v, &TOrcadImporterOption::PinToPinSpacing); }
HRESULT TOrcadImporterOptionAdapter::GetResizeSheet(bool& v) { return Read(v, &TOrcadImporterOption::ResizeSheet); }
HRESULT TOrcadImporterOptionAdapter::GetImportJunctionType(uint8_t& v) { return Read(v, &TOrcadImporterOption::ImportJunctionType); }
HRESULT TOrcadImporterOptionAdapter::GetConvertOrcadShapes(bool& v) { return Read(v, &TOrcadImporterOption::ConvertOrcadShapes); }
HRESULT TOrcadImporterOptionAdapter::GetUseOrcadPCBColour(bool& v) { return Read(v, &TOrcadImporterOption::UseOrcadPCBColour); }
HRESULT TOrcadImporterOptionAdapter::GetImportSolderMaskRules(bool& v) { return Read(v, &TOrcadImporterOption::ImportSolderMaskRules); }
HRESULT TOrcadImporterOptionAdapter::GetImportSolderPasteRules(bool& v) { return Read(v, &TOrcadImporterOption::ImportSolderPasteRules); }
HRESULT TOrcadImporterOptionAdapter::GetImportFreeViasAsVias(bool& v) { return Read(v, &TOrcadImporterOption::ImportFreeViasAsVias); }
HRESULT TOrcadImporterOptionAdapter::GetAllowViaUnderPad(bool& v) { return Read(v, &TOrcadImporterOption::AllowViaUnderPad); }
HRESULT TOrcadImporterOptionAdapter::GetSuppressOnlineDRC(bool& v) { return Read(v, &TOrcadImporterOption::SuppressOnlineDRC); }
HRESULT TOrcadImporterOptionAdapter::GetConvertPlacementOutline(bool& v) { return Read(v, &TOrcadImporterOption::ConvertPlacementOutline); }
HRESULT TOrcadImporterOptionAdapter::GetPlacementOutlineLineWidth(int32_t& v) { return Read(v, &TOrcadImporterOption::PlacementOutlineLineWidth); }

HRESULT TOrcadImporterOptionAdapter::GetPSpiceModelDirectoryCount(int32_t& count) {
    // Set before the guarded call, so that a failure inside it leaves the caller a count of 0 and
    // not an unset value.
    count = 0;
    return Guarded([&] { count = Option()->PSpiceModelDirectories.Count(); });
}

HRESULT TOrcadImporterOptionAdapter::GetPlacementOutlineLayer(int32_t& layer) {
    layer = 0;
    return Guarded([&] { layer = LayerValue(Option()->PlacementOutlineLayer); });
}

// The index counts from 0 and must be below the count from GetPSpiceModelDirectoryCount; folder is
// emptied first, so it holds no stale path when the lookup fails.
HRESULT TOrcadImporterOptionAdapter::GetPSpiceModelDirectory(int32_t index, WideString& folder) {
    folder.clear();
    return Guarded([&] { folder = AnsiToWide(Option()->PSpiceModelDirectories.Strings(index)); });
}

HRESULT TOrcadImporterOptionAdapter::SetStripTitleBlocks(bool v) { return Write(v, &TOrcadImporterOption::StripTitleBlocks); }
HRESULT TOrcadImporterOptionAdapter::SetEnabledSCHTitleBlocks(bool v) { return Write(v, &TOrcadImporterOption::EnabledSCHTitleBlocks); }
HRESULT TOrcadImporterOptionAdapter::SetSCHTitleBlockStyle(int32_t v) { return Write(v, &TOrcadImporterOption::SCHTitleBlockStyle); }
HRESULT TOrcadImporterOptionAdapter::SetAutopositionParameters(bool v) { return Write(v, &TOrcadImporterOption::AutopositionParameters); }
HRESULT TOrcadImporterOptionAdapter::SetUnmarkManualParameters(bool v) { return Write(v, &TOrcadImporterOption::UnmarkManualParameters); }
HRESULT TOrcadImporterOptionAdapter::SetPinToPinSpacing(int32_t v) { return Write(v, &TOrcadImporterOption::PinToPinSpacing); }
HRESULT TOrcadImporterOptionAdapter::SetResizeSheet(bool v) { return Write(v, &TOrcadImporterOption::ResizeSheet); }
// The low byte is kept: 257 becomes 1 and -1 becomes 255. A byte outside the name table can be
// held, and it is saved as "Only Cross Junctions", which loads as 0.
HRESULT TOrcadImporterOptionAdapter::SetImportJunctionType(int32_t v) {
    return Write(static_cast<uint8_t>(v & 0xFF), &TOrcadImporterOption::ImportJunctionType);
}
HRESULT TOrcadImporterOptionAdapter::SetConvertOrcadShapes(bool v) { return Write(v, &TOrcadImporterOption::ConvertOrcadShapes); }

HRESULT TOrcadImporterOptionAdapter::Reset() {
    return Guarded([&] { Option()->Reset(); });
}

// This removes the default folder too, so a client that wants just its own folders calls it before
// AddPSpiceModelDirectory.
HRESULT TOrcadImporterOptionAdapter::ClearPSpiceModelDirectories() {
    return Guarded([&] { Option()->PSpiceModelDirectories.Clear(); });
}

// The folder's position in the list becomes the number in its ini key: the third one is saved as
// PSpiceModelDirectory2.
HRESULT TOrcadImporterOptionAdapter::AddPSpiceModelDirectory(const WideString& folder) {
    return Guarded([&] { Option()->PSpiceModelDirectories.Add(WideToAnsiString(folder)); });
}
