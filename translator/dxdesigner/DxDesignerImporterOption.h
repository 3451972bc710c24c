// The options of one DxDesigner import (box fill conversion, linked
// libraries, the CLASS values kept out of the bill of materials and out of
// the engineering-change process) and the plug-in's persisted preference:
// report options and options, section "DxDesignerImporter".
#pragma once

#include <memory>

#include "DxReader.h"
#include "ImporterObject.h"

class TCustomIniFile;
class TLogReportOption;

enum TDxBoxFillConversion : uint8_t { dxBoxHollow = 0, dxBoxSolid = 1 };

class TDxDesignerImporterOption : public TAdaptedObject {
    QUORIN_ADAPTED_CLASS(TDxDesignerImporterOption, TAdaptedObject)
public:
    TDxDesignerImporterOption() { SetDefaults(); }
    void SetDefaults();
    void Assign(const TDxDesignerImporterOption& other);
    void LoadFromIni(TCustomIniFile& ini);
    void SaveToIni(TCustomIniFile& ini) const;

    // Letter case ignored.
    bool IsNoBomClass(const AnsiString& value) const { return NoBom.IndexOf(value) >= 0; }
    bool IsNoEcoClass(const AnsiString& value) const { return NoEco.IndexOf(value) >= 0; }
    // The list joined with "," (no blank).
    AnsiString GetNoBomText() const { return JoinList(NoBom); }
    AnsiString GetNoEcoText() const { return JoinList(NoEco); }
    // Split at ",", pieces trimmed, empty ones dropped.
    void SetNoBomText(const AnsiString& text) { SplitList(text, NoBom); }
    void SetNoEcoText(const AnsiString& text) { SplitList(text, NoEco); }

    TDxSortedStrings NoBom;
    TDxSortedStrings NoEco;
    bool ImportInstalledLibrary = true;
    uint8_t BoxFillConversion = dxBoxSolid;

private:
    static AnsiString JoinList(const TStringList& list);
    static void SplitList(const AnsiString& text, TStringList& list);
};

// "Hollow" or "Solid".
const char* BoxFillConversionName(uint8_t value);

class TDxDesignerImporterPreference : public TAdaptedObject {
    QUORIN_ADAPTED_CLASS(TDxDesignerImporterPreference, TAdaptedObject)
public:
    TDxDesignerImporterPreference();
    ~TDxDesignerImporterPreference() override;
    void LoadFromRegistry();
    void SaveToRegistry() const;
    void LoadFromIni(TCustomIniFile& ini);
    void SaveToIni(TCustomIniFile& ini) const;

    std::unique_ptr<TLogReportOption> ReportOption;
    std::unique_ptr<TDxDesignerImporterOption> Option;
};

// The preference key: the host's preferences key, "\Preferences\Gable\Preferences".
AnsiString GetImporterPreferenceKey();

// The plug-in's preference singleton (made and loaded at start-up, saved and
// freed at shut-down); nullptr outside that time.
TDxDesignerImporterPreference* DxDesignerPreference();
void InitPreferenceDxDesignerUnit();
void FinalizePreferenceDxDesignerUnit();
