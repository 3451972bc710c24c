// The Y-ZAN importer's stored preferences: the default Y-ZAN-to-host layer
// mapping, the footprint-name pattern with the output library type, and the
// log-report switches. One process-wide preference object is loaded when the
// plug-in starts and saved when it ends.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "AbstractObject.h"
#include "RT_PCB.h"
#include "SysUtils.h"

class TCustomIniFile;

// The 61 built-in Y-ZAN layer names with their host layers, in the order
// the defaults are made (some names share a layer).
void ForEachDefaultLayer(const std::function<void(const AnsiString& name, TV7_Layer layer)>& visit);

// Y-ZAN layer name -> host layer, sorted by name (case ignored, duplicates
// ignored).
class TOption_LayerMapping : public TAdaptedObject {
    QUORIN_ADAPTED_CLASS(TOption_LayerMapping, TAdaptedObject)
public:
    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    AnsiString GetName(int32_t index) const;  // empty outside the list
    TV7_Layer GetLayer(int32_t index) const;  // the empty layer outside the list
    // False, and nothing added, when the name is already there.
    bool Add(const AnsiString& name, TV7_Layer layer);
    void Clear() { items_.clear(); }
    void SetDefaults();
    // Section "LayerMapping"; a missing section keeps what is there.
    void LoadFromIni(TCustomIniFile& ini);
    void SaveToIni(TCustomIniFile& ini) const;

private:
    std::vector<std::pair<AnsiString, TV7_Layer>> items_;
};

// The footprint-name pattern: Header part1 Body1 part2 Body2 part3 Footer.
class TOption_Importer : public TAdaptedObject {
    QUORIN_ADAPTED_CLASS(TOption_Importer, TAdaptedObject)
public:
    TOption_Importer() { SetDefaults(); }
    void SetDefaults();
    void AssignTo(TOption_Importer& destination) const;
    AnsiString BuildName(const AnsiString& componentName, const AnsiString& patternName,
                         const AnsiString& patternGraphics) const;
    // Section "FootprintName".
    void LoadFromIni(TCustomIniFile& ini);
    void SaveToIni(TCustomIniFile& ini) const;

    AnsiString Header;
    uint8_t Part1 = 2;
    AnsiString Body1;
    uint8_t Part2 = 1;
    AnsiString Body2;
    uint8_t Part3 = 3;
    AnsiString Footer;
    uint8_t OutputLibType = 0;
};

// The five log-report switches.
class TOption_Report : public TAdaptedObject {
    QUORIN_ADAPTED_CLASS(TOption_Report, TAdaptedObject)
public:
    TOption_Report() { SetDefaults(); }
    void SetDefaults();
    void AssignTo(TOption_Report& destination) const;
    // Section "Report".
    void LoadFromIni(TCustomIniFile& ini);
    void SaveToIni(TCustomIniFile& ini) const;

    bool LogAllErrors = true;
    bool LogAllWarnings = true;
    bool LogAllEvents = false;
    bool LogChangedNames = true;
    bool LogSkippedTokens = true;
};

class TYZANImptPreference : public TAdaptedObject {
    QUORIN_ADAPTED_CLASS(TYZANImptPreference, TAdaptedObject)
public:
    TYZANImptPreference() { SetDefaults(); }
    void SetDefaults();
    // The plug-in's registry store, in the order layer mapping, importer, report.
    void Load();
    void Save() const;
    void LoadFromIni(TCustomIniFile& ini);
    void SaveToIni(TCustomIniFile& ini) const;

    TOption_LayerMapping LayerMapping;
    TOption_Importer Importer;
    TOption_Report Report;
};

// The registry key of the preference store.
AnsiString GetYZANPreferencesKey();

// The process-wide preference object: made and loaded by the init, saved
// and freed by the finalisation; nullptr outside that span.
TYZANImptPreference* YZANImptPreference();
void InitYZANImptPreferenceUnit();
void FinalizeYZANImptPreferenceUnit();
