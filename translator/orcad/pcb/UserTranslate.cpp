/*
 * Holds the choices of an import and works out their starting values from the defaults file and
 * the board. The constructor loads the name table, matches it to the board's layer records, then
 * scans layers, nets and component pads for the commonest clearance, widths and expansions. Two
 * small counters do the voting. Afterwards either the dialog edits the public fields or
 * LoadFromWizard overwrites them. LayerMap runs parallel to the model's layer records throughout,
 * so an index into one is an index into the other.
 */
#include "UserTranslate.h"

#include <cmath>

#include "ComBase.h"
#include "Classes.h"
#include "IniFiles.h"
#include "OrcadImporterIntf.h"
#include "RT_PCBCoordinates.h"
#include "RT_Runtime.h"
#include "WinFiles.h"

namespace {

constexpr const char* cDefaultsFile = "TrellisQ4LT.ini";
constexpr const char* cLayerSection = "Layer";
constexpr const char* cNotImported = "Not Imported";

AnsiString HostLayerName(TV7_Layer layer) {
    ShortString text;
    LayerToShortStringOrAny(layer, text);
    return text.str();
}

// A name that StringToLayer rejects by throwing becomes NoLayer, so one bad line in the defaults
// file leaves that layer unmapped instead of ending the load.
TV7_Layer LayerOfName(const AnsiString& name) {
    try {
        return StringToLayer(name);
    } catch (...) {
        return NoLayer;
    }
}

}  // namespace

void TValueCountList::Add(int32_t value) {
    // The index remembers the value's position in entries_. For a new value the size taken here is
    // the position the entry gets when it is appended just below; for a known value emplace
    // changes nothing and returns the old position.
    auto [at, added] = index_.emplace(value, entries_.size());
    if (added)
        entries_.emplace_back(value, 1);
    else
        ++entries_[at->second].second;
}

// The strict comparison lets the value seen first win a tie: 8, 10, 10, 8 gives 8. An empty list
// gives 0, which a caller cannot tell from a winning value of 0.
int32_t TValueCountList::MostFrequent() const {
    const std::pair<int32_t, int32_t>* top = nullptr;
    for (const auto& e : entries_)
        if (!top || e.second > top->second) top = &e;
    return top ? top->first : 0;
}

int32_t TValueCountList::HighestCount() const {
    int32_t n = 0;
    for (const auto& e : entries_) n = std::max(n, e.second);
    return n;
}

// Equals the number of Add calls; minus HighestCount it tells how many values differ from the
// commonest one.
int32_t TValueCountList::TotalCount() const {
    int32_t n = 0;
    for (const auto& e : entries_) n += e.second;
    return n;
}

void TValuesCount2List::Add(int32_t first, int32_t second) {
    // Packs both numbers into one key, first in the upper half and second in the lower: (1, 2)
    // becomes 0x100000002. The cast to unsigned keeps a negative second from spreading its sign
    // bits over the upper half.
    const int64_t key = (int64_t(first) << 32) ^ uint32_t(second);
    auto [at, added] = index_.emplace(key, entries_.size());
    if (added)
        entries_.push_back({first, second, 1});
    else
        ++entries_[at->second].Count;
}

// The pointer leads into entries_ and holds only until the next Add, which may move the entries.
// Ties go to the pair seen first; an empty list gives null.
const TValuesCount2List::TEntry* TValuesCount2List::Top() const {
    const TEntry* top = nullptr;
    for (const auto& e : entries_)
        if (!top || e.Count > top->Count) top = &e;
    return top;
}

// This and MostFrequentSecond read the same winning entry, so together they return a pair that
// really occurred, not two separate winners.
int32_t TValuesCount2List::MostFrequentFirst() const { return Top() ? Top()->First : 0; }
int32_t TValuesCount2List::MostFrequentSecond() const { return Top() ? Top()->Second : 0; }

const std::vector<std::pair<const char*, uint8_t>>& BuiltInLayerTable() {
    // Names may share a number, as INNER and INNER1 share 2. The order matters where a host layer
    // is looked up in the mapping, because the first entry that has it is taken.
    static const std::vector<std::pair<const char*, uint8_t>> table = {
        {"TOP", 1},      {"INNER", 2},    {"INNER1", 2},   {"INNER2", 3},   {"INNER3", 4},   {"INNER4", 5},
        {"INNER5", 6},   {"INNER6", 7},   {"INNER7", 8},   {"INNER8", 9},   {"INNER9", 10},  {"INNER10", 11},
        {"INNER11", 12}, {"INNER12", 13}, {"INNER13", 14}, {"INNER14", 15}, {"BOTTOM", 32},  {"BOT", 32},
        {"SMTOP", 37},   {"SMBOT", 38},   {"SSTOP", 33},   {"SSBOT", 34},   {"ASYTOP", 57},  {"ASYBOT", 58},
        {"SPTOP", 35},   {"SPBOT", 36},   {"DRLDWG", 73},  {"DRILL", 55},   {"GND", 39},     {"POWER", 40},
        {"PLANE", 41},   {"Conn", 75}};
    return table;
}

TOrCadTranslateSettings::TOrCadTranslateSettings(TOrcadPCB* model) : Model(model) {
    // Must come before EstimateExpansion, which looks up its layers through MappingList.
    LoadLayerMapping();
    const uint8_t units = U8(Model ? Model->GlobalRecord() : nullptr, 260);
    BoardFlag = !(units == 4 || units == 5 || units == 6);
    EstimateClearance();
    EstimateWidths();
    EstimateExpansion(TopSolder, DefaultMaskExpansion, SolderMaskCaption, SolderMaskEnabled, " Solder &Mask Rules");
    EstimateExpansion(TopPaste, DefaultPasteExpansion, PasteCaption, PasteEnabled, " Solder &Paste Rules");
    CountViaUnderPadPads();
}

AnsiString TOrCadTranslateSettings::DefaultsFileName() {
    return IncludeTrailingPathDelimiter(GetUserDataFolder()) + cDefaultsFile;
}

AnsiString TOrCadTranslateSettings::LayerName(size_t record) const {
    return Model ? Model->NameAt(I32(Model->LayerAt(static_cast<int32_t>(record)), 0)) : AnsiString();
}

// Zero marks a layer record as unused: such a record may stay unmapped without stopping the
// import.
int32_t TOrCadTranslateSettings::LayerKind(size_t record) const {
    return Model ? I16(Model->LayerAt(static_cast<int32_t>(record)), 48) : 0;
}

// Rebuilds MappingList and then LayerMap from it, which drops mappings chosen since the last load.
// If reading the file throws, the exception reaches the caller before LayerMap has been touched.
void TOrCadTranslateSettings::LoadLayerMapping() {
    MappingList.clear();
    const AnsiString file = DefaultsFileName();
    if (!FileExists(file)) {
        for (const auto& [name, legacy] : BuiltInLayerTable())
            MappingList.push_back({name, LegacyLayerToLayer(legacy)});
        try {
            TIniFile ini(file);
            for (const TMappingEntry& e : MappingList) ini.WriteString(cLayerSection, e.Name, HostLayerName(e.Layer));
        } catch (...) {
            // The table still serves this import when the file cannot be written.
        }
    } else {
        TIniFile ini(file);
        TStringList keys;
        ini.ReadSection(cLayerSection, keys);
        for (int i = 0; i < keys.Count(); ++i) {
            const AnsiString key = keys.Strings(i);
            // An entry without a value reads as "Not Imported". An entry that maps to NoLayer
            // stays in the list, so its name still matches below.
            MappingList.push_back({key, LayerOfName(ini.ReadString(cLayerSection, key, cNotImported))});
        }
    }
    const size_t count = Model ? Model->Layers.size() : 0;
    // Starts every record as unmapped, so a record whose name is not in the list stays at NoLayer.
    LayerMap.assign(count, NoLayer);
    for (size_t r = 0; r < count; ++r) {
        const AnsiString name = LayerName(r);
        // Names are compared without regard to case, so "Top" finds "TOP", and the first matching
        // entry wins.
        for (const TMappingEntry& e : MappingList)
            if (SameText(e.Name, name)) {
                LayerMap[r] = e.Layer;
                break;
            }
    }
}

// Writes only mapped records, so lines the file already has for other names stay as they are. A
// failure to write passes to the caller.
void TOrCadTranslateSettings::SaveAsDefaults() const {
    TIniFile ini(DefaultsFileName());
    for (size_t r = 0; r < LayerMap.size(); ++r)
        if (!IsNoLayer(LayerMap[r])) ini.WriteString(cLayerSection, LayerName(r), HostLayerName(LayerMap[r]));
}

// The result is a record index, which the dialog also uses as the grid row to select.
int32_t TOrCadTranslateSettings::FirstUnmappedUsedLayer() const {
    for (size_t r = 0; r < LayerMap.size(); ++r)
        if (IsNoLayer(LayerMap[r]) && LayerKind(r) != 0) return static_cast<int32_t>(r);
    return -1;
}

AnsiString TOrCadTranslateSettings::MappingStatusText() const {
    int32_t n = 0;
    for (size_t r = 0; r < LayerMap.size(); ++r)
        if (IsNoLayer(LayerMap[r]) && LayerKind(r) != 0) ++n;
    return n == 0 ? AnsiString("All used layers mapped.") : IntToStr(n) + " layers require mapping.";
}

AnsiString TOrCadTranslateSettings::UnmappedLayerMessage() const {
    const int32_t r = FirstUnmappedUsedLayer();
    if (r < 0) return AnsiString();
    const AnsiString text = "All used OrCAD layers must be mapped to a Quorin Designer layer.\r" + LayerName(r) +
                            " is not mapped and is OrCAD layer type: " + LayerKindName(LayerKind(r));
    // Cuts the message to 255 characters, since a layer name from the board can be long.
    return text.substr(0, 255);
}

void TOrCadTranslateSettings::ShowFileName(const AnsiString& path) { FileNameText = ExtractFileName(path); }

double TOrCadTranslateSettings::UnitsFactor() const { return F64(Model ? Model->GlobalRecord() : nullptr, 64); }

// The value times the units factor is a length in inches, hence the 1000 to reach mils. It is
// rounded to whole mils before the conversion to host coordinates: with a factor of 0.001, a
// stored 12.4 becomes 12 mils.
int32_t TOrCadTranslateSettings::ConvertEstimate(double value) const {
    const double mils = std::nearbyint(value * UnitsFactor() * 1000.0);
    return MilsToCoordRounded(mils);
}

void TOrCadTranslateSettings::EstimateClearance() {
    if (!Model) return;
    TValueCountList counts;
    for (const auto& layer : Model->Layers) {
        // Only layers with an odd kind take part in the vote.
        if (!(I16(&layer->Body, 48) & 1)) continue;
        // Reads six 32-bit spacings, at offsets 16, 20, 24, 28, 32 and 36. Values of zero or less
        // are left out so that unset ones cannot win; if nothing is counted, DefaultClearance
        // stays 0.
        for (size_t at = 16; at <= 36; at += 4)
            if (const int32_t v = I32(&layer->Body, at); v > 0) counts.Add(v);
    }
    if (counts.MostFrequent() > 0) DefaultClearance = ConvertEstimate(counts.MostFrequent());
}

void TOrCadTranslateSettings::EstimateWidths() {
    if (!Model) return;
    TValuesCount2List pairs;
    // The two widths are counted as a pair, so the defaults come from one combination that nets
    // really use. Nets whose first width is not positive do not vote.
    for (const auto& net : Model->Nets)
        if (I32(&net->Body, 16) > 0) pairs.Add(I32(&net->Body, 16), I32(&net->Body, 24));
    DefaultMinWidth = ConvertEstimate(pairs.MostFrequentFirst());
    DefaultMaxWidth = ConvertEstimate(pairs.MostFrequentSecond());
}

// For each pad of each component, compares the pad's size on the given layer with its size on the
// top layer and lets the differences vote. The winner becomes the default expansion, and the pads
// that deviate from it are the ones counted for rules of their own.
void TOrCadTranslateSettings::EstimateExpansion(TV7_Layer layer, int32_t& result, AnsiString& caption, bool& enabled,
                                              const char* rules) {
    if (!Model) return;
    // Goes from host layer to layer record by way of the name in the first mapping entry for that
    // layer; -1 when there is no such entry or the board has no layer of that name.
    auto recordOf = [&](TV7_Layer wanted) -> int32_t {
        for (const TMappingEntry& e : MappingList)
            if (e.Layer == wanted) {
                for (size_t r = 0; r < Model->Layers.size(); ++r)
                    if (LayerName(r) == e.Name) return static_cast<int32_t>(r);
                return -1;
            }
        return -1;
    };
    const int32_t s = recordOf(layer), t = recordOf(TopLayer);
    // On this return the result, caption and enabled flag keep the values they had.
    if (s <= 0 || t <= 0) return;
    auto sum = [](const TRecordBody* stack, int32_t k) {
        // Each layer has 24 bytes in the padstack record, starting at offset 12, so layer 2 is
        // read from offset 60.
        const size_t at = 12 + 24 * static_cast<size_t>(k);
        return double(I32(stack, at)) + I32(stack, at + 4) + I32(stack, at + 8) + I32(stack, at + 12);
    };
    TValueCountList counts;
    for (const auto& component : Model->Components) {
        const TRecordBody* footprint = Model->FootprintByNumber(I16(&component->Body, 38));
        if (!footprint) continue;
        const int16_t pads = I16(footprint, 8);
        for (int32_t i = 1; i <= pads; ++i) {
            // Pads are numbered from 1 and take 20 bytes each from offset 52, with the padstack
            // number 12 bytes in: pad 3 has it at 52 + 40 + 12 = 104.
            const TRecordBody* stack = Model->PadstackByNumber(I16(footprint, 52 + 20 * (i - 1) + 12));
            if (!stack) continue;
            // Sums of 140 on the given layer and 120 on top give 70 - 60 = 10. Negative
            // differences, where the opening is smaller than the pad, are not counted.
            const double f = std::nearbyint(sum(stack, s) / 2 - sum(stack, t) / 2);
            if (f >= 0) counts.Add(static_cast<int32_t>(f));
        }
    }
    // The count is of the whole difference across a pad; the host's
    // expansion is the margin on each side of it, as the per-pad ones are.
    result = ConvertEstimate(counts.MostFrequent()) / 2;
    // With 100 pads counted and 90 of them at the commonest value, the caption offers 10 rules.
    // When all agree, or none were counted, the number is 0 and the option is disabled.
    caption = "Create " + IntToStr(counts.TotalCount() - counts.HighestCount()) + rules;
    enabled = counts.TotalCount() != counts.HighestCount();
}

void TOrCadTranslateSettings::CountViaUnderPadPads() {
    if (!Model) return;
    int32_t n = 0;
    // Counts per placed component, not per footprint: a footprint with 4 flagged pads that 3
    // components use adds 12. The flag is bit 0 of the byte 15 bytes into the pad's entry.
    for (const auto& component : Model->Components) {
        const TRecordBody* footprint = Model->FootprintByNumber(I16(&component->Body, 38));
        if (!footprint) continue;
        const int16_t pads = I16(footprint, 8);
        for (int32_t i = 1; i <= pads; ++i)
            if (U8(footprint, 52 + 20 * (i - 1) + 15) & 1) ++n;
    }
    ViaUnderPadCaption = "Create " + IntToStr(n) + " Allow Via &Under Pad Rules";
    ViaUnderPadEnabled = n != 0;
}

// Each value is taken over only when its getter succeeds, so a failed call or a null option object
// leaves the earlier setting. The three rule options are also skipped while the board gives them
// nothing to do.
void TOrCadTranslateSettings::LoadFromWizard(IOrcadImporterOption* options, ILogReportOption* reportOptions,
                                           ILayerMap* layerMap) {
    DetailLevel = "Normal";
    if (options) {
        bool v = false;
        if (SUCCEEDED(options->GetUseOrcadPCBColour(v))) UseColours = v;
        if (SolderMaskEnabled && SUCCEEDED(options->GetImportSolderMaskRules(v))) ImportSolderMaskRules = v;
        if (PasteEnabled && SUCCEEDED(options->GetImportSolderPasteRules(v))) ImportPasteRules = v;
        if (ViaUnderPadEnabled && SUCCEEDED(options->GetAllowViaUnderPad(v))) AllowViaUnderPad = v;
        if (SUCCEEDED(options->GetImportFreeViasAsVias(v))) ImportFreeViasAsVias = v;
    }
    if (reportOptions) {
        bool v = false;
        if (SUCCEEDED(reportOptions->GetLogAllErrors(v))) ViewErrors = v;
        if (SUCCEEDED(reportOptions->GetLogAllWarnings(v))) ViewWarnings = v;
        if (SUCCEEDED(reportOptions->GetLogAllEvents(v))) ViewEvents = v;
    }
    for (size_t r = 0; r < LayerMap.size(); ++r) {
        // The wizard's map replaces the loaded one completely: a layer it does not know ends as
        // NoLayer even if the defaults file mapped it, and a null map clears every record.
        LayerMap[r] = NoLayer;
        if (!layerMap) continue;
        ILayerMapping* raw = nullptr;
        if (FAILED(layerMap->FindMapping(AnsiToWide(LayerName(r)), raw)) || !raw) continue;
        // Takes over the reference FindMapping handed out, so it is released at the end of this
        // pass.
        ComPtr<ILayerMapping> mapping = ComPtr<ILayerMapping>::attach(raw);
        int32_t layer = 0;
        if (SUCCEEDED(mapping->GetLayer(layer))) LayerMap[r] = LayerFromInteger(layer);
    }
}

// Call it before the dialog is constructed, because the constructor reads LibraryRoad and these
// flags, and after LoadFromWizard, which could switch the options on again.
void TOrCadTranslateSettings::PrepareForLibrary() {
    LibraryRoad = true;
    ImportSolderMaskRules = ImportPasteRules = false;
    AllowViaUnderPad = ImportFreeViasAsVias = false;
}
