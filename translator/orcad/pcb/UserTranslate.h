// The translation settings of a Layout import, as the options dialog
// (UserTranslateForm.h) shows them: the layer mapping (from the
// user's "TrellisQ4LT.ini" or the built-in table), the report settings and
// the rule options, with defaults estimated from the board. The wizard road
// fills it from the wizard's objects; the translation reads it once.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "OrcadFile.h"
#include "RT_PCB.h"

struct ILayerMap;
struct ILogReportOption;
struct IOrcadImporterOption;

// Counts of values, in first-seen order.
class TValueCountList {
public:
    void Add(int32_t value);
    int32_t MostFrequent() const;
    int32_t HighestCount() const;
    int32_t TotalCount() const;

private:
    std::vector<std::pair<int32_t, int32_t>> entries_;
    std::unordered_map<int32_t, size_t> index_;
};

class TValuesCount2List {
public:
    void Add(int32_t first, int32_t second);
    int32_t MostFrequentFirst() const;
    int32_t MostFrequentSecond() const;

private:
    struct TEntry {
        int32_t First, Second, Count;
    };
    const TEntry* Top() const;
    std::vector<TEntry> entries_;
    std::unordered_map<int64_t, size_t> index_;
};

class TOrCadTranslateSettings {
public:
    // Loads the mapping and estimates the defaults from the model.
    explicit TOrCadTranslateSettings(TOrcadPCB* model);

    struct TMappingEntry {
        AnsiString Name;
        TV7_Layer Layer;
    };
    std::vector<TMappingEntry> MappingList;
    TOrcadPCB* Model;
    // One host layer per layer record, in record order; the empty layer is
    // "Not Imported". Sized to the records the model holds.
    std::vector<TV7_Layer> LayerMap;
    bool BoardFlag = true;
    int32_t DefaultClearance = 0, DefaultMinWidth = 0, DefaultMaxWidth = 0;
    int32_t DefaultMaskExpansion = 0, DefaultPasteExpansion = 0;

    // Report settings and options, as the dialog's controls hold them.
    bool ViewErrors = true, ViewWarnings = true, ViewEvents = false;
    AnsiString DetailLevel = "Normal";
    bool UseColours = false;
    bool ImportSolderMaskRules = true, SolderMaskEnabled = true;
    bool ImportPasteRules = true, PasteEnabled = true;
    bool AllowViaUnderPad = true, ViaUnderPadEnabled = true;
    bool ImportFreeViasAsVias = false;
    AnsiString SolderMaskCaption = "Import Solder &Mask Rules";
    AnsiString PasteCaption = "Import Solder &Paste Rules";
    AnsiString ViaUnderPadCaption = "Import Allow Via &Underneath Pad";
    AnsiString FileNameText = "*.Max";
    // The library road: rules, vias and colours mean nothing to a library;
    // the dialog hides their controls.
    bool LibraryRoad = false;
    void PrepareForLibrary();

    // The defaults file; the built-in table written to it when missing.
    static AnsiString DefaultsFileName();
    void LoadLayerMapping();
    void SaveAsDefaults() const;
    AnsiString MappingStatusText() const;
    // The full name and kind of the first used layer record left unmapped;
    // -1 when every used layer is mapped.
    int32_t FirstUnmappedUsedLayer() const;
    // The box text OK shows for that layer ("" when none).
    AnsiString UnmappedLayerMessage() const;
    void ShowFileName(const AnsiString& path);
    void LoadFromWizard(IOrcadImporterOption* options, ILogReportOption* reportOptions, ILayerMap* layerMap);

    AnsiString LayerName(size_t record) const;
    int32_t LayerKind(size_t record) const;

private:
    int32_t ConvertEstimate(double value) const;
    void EstimateClearance();
    void EstimateWidths();
    void EstimateExpansion(TV7_Layer layer, int32_t& result, AnsiString& caption, bool& enabled, const char* rules);
    void CountViaUnderPadPads();
    double UnitsFactor() const;
};

// The built-in table: OrCAD layer name and legacy host layer, in order.
const std::vector<std::pair<const char*, uint8_t>>& BuiltInLayerTable();
