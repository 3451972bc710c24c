/*
 * Holds the options of an import and keeps them between sessions, in an ini-style store or in the
 * registry. The preference object joins the report options and the import options and passes
 * loading and saving on to both. The init function makes the single preference object and loads
 * it; the finalize function saves and frees it, so the accessor gives nullptr before and after.
 */
#include "DxDesignerImporterOption.h"

#include "IniFiles.h"
#include "LogReport.h"
#include "RT_Runtime.h"
#include "Registry.h"
#include "StringTokenizer.h"

namespace {

constexpr const char* kSection = "DxDesignerImporter";
const char* const kBoxFillNames[] = {"Hollow", "Solid"};

TDxDesignerImporterPreference* gPreference = nullptr;

}  // namespace

// A value other than dxBoxHollow reads as "Solid", which keeps the index inside the table.
const char* BoxFillConversionName(uint8_t value) { return kBoxFillNames[value == dxBoxHollow ? 0 : 1]; }

void TDxDesignerImporterOption::SetDefaults() {
    NoBom.Clear();
    NoEco.Clear();
    ImportInstalledLibrary = true;
    BoxFillConversion = dxBoxSolid;
}

// The lists are copied through their joined text, so this object's old entries are replaced and
// the two share nothing.
void TDxDesignerImporterOption::Assign(const TDxDesignerImporterOption& other) {
    SetNoBomText(other.GetNoBomText());
    SetNoEcoText(other.GetNoEcoText());
    ImportInstalledLibrary = other.ImportInstalledLibrary;
    BoxFillConversion = other.BoxFillConversion;
}

void TDxDesignerImporterOption::LoadFromIni(TCustomIniFile& ini) {
    ImportInstalledLibrary = ini.ReadBool(kSection, "ImportInstalledLibrary", true);
    const AnsiString fill = ini.ReadString(kSection, "BoxFillConversion", kBoxFillNames[dxBoxSolid]);
    // A text that is neither name, from a hand-edited setting for instance, falls back to solid.
    BoxFillConversion = SameText(fill, kBoxFillNames[dxBoxHollow]) ? dxBoxHollow : dxBoxSolid;
    // A missing key reads as an empty text, which empties the list and does not keep its earlier
    // entries.
    SetNoBomText(ini.ReadString(kSection, "NoBom", ""));
    SetNoEcoText(ini.ReadString(kSection, "NoEco", ""));
}

void TDxDesignerImporterOption::SaveToIni(TCustomIniFile& ini) const {
    ini.WriteBool(kSection, "ImportInstalledLibrary", ImportInstalledLibrary);
    ini.WriteString(kSection, "BoxFillConversion", BoxFillConversionName(BoxFillConversion));
    ini.WriteString(kSection, "NoBom", GetNoBomText());
    ini.WriteString(kSection, "NoEco", GetNoEcoText());
}

AnsiString TDxDesignerImporterOption::JoinList(const TStringList& list) {
    AnsiString text;
    for (int i = 0; i < list.Count(); ++i) text += (i ? "," : "") + list.Strings(i);
    return text;
}

// Replaces the list with the pieces of the text. For "A, B" the first comma at 1 gives "A" and
// start 2; no comma follows, so the end at 4 closes "B" and start 5 ends the loop. An empty text
// yields an empty list.
void TDxDesignerImporterOption::SplitList(const AnsiString& text, TStringList& list) {
    list.Clear();
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == AnsiString::npos) comma = text.size();
        const AnsiString piece = Trim(text.substr(start, comma - start));
        if (!piece.empty()) list.Add(piece);
        start = comma + 1;
    }
}

// ---------------------------------------------------------------------------

TDxDesignerImporterPreference::TDxDesignerImporterPreference()
    : ReportOption(new TLogReportOption), Option(new TDxDesignerImporterOption) {}

// Defined here because the header just declares TLogReportOption, and the unique_ptr needs the
// full type to delete it.
TDxDesignerImporterPreference::~TDxDesignerImporterPreference() = default;

void TDxDesignerImporterPreference::LoadFromIni(TCustomIniFile& ini) {
    ReportOption->LoadFromIni(ini);
    Option->LoadFromIni(ini);
}

void TDxDesignerImporterPreference::SaveToIni(TCustomIniFile& ini) const {
    ReportOption->SaveToIni(ini);
    Option->SaveToIni(ini);
}

void TDxDesignerImporterPreference::LoadFromRegistry() {
    TRegistryIniFile ini(GetImporterPreferenceKey());
    LoadFromIni(ini);
}

void TDxDesignerImporterPreference::SaveToRegistry() const {
    TRegistryIniFile ini(GetImporterPreferenceKey());
    SaveToIni(ini);
}

AnsiString GetImporterPreferenceKey() {
    return GetVantorConsoleRegistryKey() + "\\Preferences\\" + "Gable" + "\\Preferences";
}

TDxDesignerImporterPreference* DxDesignerPreference() { return gPreference; }

void InitPreferenceDxDesignerUnit() {
    if (gPreference) return;
    gPreference = new TDxDesignerImporterPreference;
    try {
        gPreference->LoadFromRegistry();
    } catch (const std::exception&) {
        // Unreadable settings: the defaults stand.
    }
}

// Saving comes before the delete, and a failure to save is swallowed so that the object is freed
// in either case.
void FinalizePreferenceDxDesignerUnit() {
    if (!gPreference) return;
    try {
        gPreference->SaveToRegistry();
    } catch (...) {
        // The settings could not be written; the plug-in still unloads.
    }
    delete gPreference;
    gPreference = nullptr;
}
