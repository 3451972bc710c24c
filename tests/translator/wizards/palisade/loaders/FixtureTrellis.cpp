// A fixture Layout loader, built as "Trellis.dll": it answers the six
// Layout entries the way the real loader does, over small text files whose
// first 44 bytes hold "OrCAD":
//
//   OrCAD LAYOUT BOARD (a .MAX) or OrCAD LAYOUT LIBRARY (a .LLB)
//   LAYER <name> <flags>   one OrCAD layer, numbered from 1 in file order;
//                          flags: R routing, P plane, D documentation,
//                          J jumper, X drill (that priority), - unused
//   BROKEN                 the load fails here
//
// The analysis fills the layer map ("Top" and "Bot" get the host's top and
// bottom layers, the others none); the import writes "<name>.PcbDoc" (or
// ".PcbLib") listing every mapping and the options it was given.
#include <cstdio>

#include "FixtureLoader.h"

using namespace fixture_loader;

namespace {

// One LAYER record of the file. Its number is not stored: it is the place in the vector plus one,
// so the vector has to stay in file order.
struct TLayer {
    std::string name;
    uint8_t type;
};

// The extension alone tells a board from a library; the content only has to hold "OrCAD" near its
// start. A file that cannot be opened counts as not valid.
bool IsValid(const WideString& path, const char* extension) {
    try {
        const std::string p = WideToAnsiString(path);
        // HasExtension turns the path's extension to upper case before comparing, so the constant
        // passed in must be upper case with its point: "main.max" matches ".MAX".
        if (!HasExtension(p, extension)) return false;
        std::FILE* f = std::fopen(p.c_str(), "rb");
        if (!f) return false;
        char head[44] = {};
        const size_t n = std::fread(head, 1, sizeof head, f);
        std::fclose(f);
        // Built from the n bytes really read, so a file shorter than 44 bytes works and a zero
        // byte does not end the search.
        return std::string(head, n).find("OrCAD") != std::string::npos;
    } catch (...) {
        return false;
    }
}

// The index in the table is both the priority and the type returned: "DR" gives 0 because R is
// tried before D, and "XP" gives 1. "-" or no flags match nothing and end as unused. Reordering
// the table changes the types.
uint8_t TypeOfFlags(const std::string& flags) {
    const char order[] = {'R', 'P', 'D', 'J', 'X'};
    for (uint8_t t = 0; t < 5; ++t)
        if (flags.find(order[t]) != std::string::npos) return t;
    return cOrcadLayerUnused;
}

// Returns false at a BROKEN line, with the layers before it still in the vector; both callers then
// drop them. Lines that are neither BROKEN nor a LAYER record, the first line included, are passed
// over.
bool Load(const std::string& path, IHandler_Status* status, std::vector<TLayer>& layers) {
    if (status) status->StartProgress(50);
    bool loaded = true;
    for (const std::string& l : ReadLines(path)) {
        if (l == "BROKEN") {
            loaded = false;
            break;
        }
        const std::string layer = Field(l, "LAYER");
        if (layer.empty()) continue;
        const size_t blank = layer.find(' ');
        // "LAYER Top R" arrives here as "Top R": the blank is at 3, the name is "Top" and the
        // flags are "R". With no blank, substr takes the whole text as the name and the empty
        // flags make the layer unused.
        layers.push_back({layer.substr(0, blank), TypeOfFlags(blank == std::string::npos ? "" : layer.substr(blank + 1))});
        if (status) status->StepProgress(1);
    }
    // Reached after a BROKEN line too, so a started progress is finished either way.
    if (status) status->FinishProgress();
    return loaded;
}

// The result says whether the file is of this kind, not whether it could be loaded. False means
// refused or an exception.
bool Analyze(const WideString& path, const char* extension, const char* outputExtension, IHandler_Status* status,
             ILayerMap* map, IStringsWrapper* outputs) {
    try {
        if (!IsValid(path, extension)) return false;
        const std::string p = WideToAnsiString(path);
        std::vector<TLayer> layers;
        // A broken file is still one of ours: true, with the map and the outputs left as they
        // were.
        if (!Load(p, status, layers)) return true;
        if (map) {
            map->Clear();
            for (size_t i = 0; i < layers.size(); ++i) {
                ILayerMapping* raw = nullptr;
                if (map->AddMapping(raw) != S_OK || !raw) return true;
                // attach takes over the reference that came back in raw, so the mapping is
                // released at the end of each pass.
                ComPtr<ILayerMapping> mapping = ComPtr<ILayerMapping>::attach(raw);
                mapping->SetName(AnsiToWide(layers[i].name));
                // 0 is what Import reports as not mapped. It is set ahead of the SetLegacyLayer
                // calls below, so it cannot undo them.
                mapping->SetLayer(0);
                ComPtr<IOrcadLayerMapping> orcad = mapping.as<IOrcadLayerMapping>();
                if (orcad) {
                    orcad->SetOrcadLayerNumber(static_cast<int32_t>(i + 1));
                    orcad->SetOrcadLayerType(layers[i].type);
                }
                if (layers[i].name == "Top") mapping->SetLegacyLayer(1);
                if (layers[i].name == "Bot") mapping->SetLegacyLayer(32);
            }
        }
        int32_t index = 0;
        // "boards/main.max" gives "main.PcbDoc", the same name Import writes. The index that comes
        // back is not used.
        if (outputs) outputs->Add(AnsiToWide(BaseName(p) + outputExtension), index);
        return true;
    } catch (...) {
        return false;
    }
}

// The values are set before the getters run because their results are not checked. The two flags
// print as 0 or 1.
std::string OptionLine(IOrcadImporterOption* option) {
    if (!option) return "no options";
    bool viaUnderPad = false, maskRules = false;
    int32_t layer = 0, width = 0;
    option->GetAllowViaUnderPad(viaUnderPad);
    option->GetImportSolderMaskRules(maskRules);
    option->GetPlacementOutlineLayer(layer);
    option->GetPlacementOutlineLineWidth(width);
    return "AllowViaUnderPad=" + std::to_string(viaUnderPad) + " ImportSolderMaskRules=" + std::to_string(maskRules) +
           " PlacementOutlineLayer=" + std::to_string(layer) + " PlacementOutlineLineWidth=" + std::to_string(width);
}

// Has no result to return: a refused file ends silently, and other outcomes go to the log when
// there is one. The layers listed come from the map as the caller left it; Load serves here only
// to find a broken file.
void Import(const WideString& path, const char* extension, const char* outputExtension, IOrcadImporterOption* option,
            ILayerMap* map, IHandler_Status* status, ILogSection* log, const WideString& folder, IProject* project) {
    try {
        if (!IsValid(path, extension)) return;
        const std::string p = WideToAnsiString(path);
        std::vector<TLayer> layers;
        if (!Load(p, status, layers)) {
            if (log) log->AddText(cLogError, AnsiToWide("Cannot read " + p));
            return;
        }
        // The + 1 skips the point, so ".PcbDoc" makes the first line "PcbDoc".
        std::vector<std::string> document = {outputExtension + 1, OptionLine(option)};
        int32_t count = 0;
        // Without a map the count stays 0, the loop does not run, and the document holds just its
        // first two lines.
        if (map) map->GetCount(count);
        for (int32_t i = 0; i < count; ++i) {
            ILayerMapping* raw = nullptr;
            if (map->GetMapping(i, raw) != S_OK || !raw) continue;
            ComPtr<ILayerMapping> mapping = ComPtr<ILayerMapping>::attach(raw);
            WideString name;
            int32_t layer = 0, number = 0;
            uint8_t type = 0;
            mapping->GetName(name);
            mapping->GetLayer(layer);
            if (ComPtr<IOrcadLayerMapping> orcad = mapping.as<IOrcadLayerMapping>()) {
                orcad->GetOrcadLayerNumber(number);
                orcad->GetOrcadLayerType(type);
            }
            // A mapping named "Inner" with number 3, type 1 and layer 0 is written as "layer 3
            // Inner type 1 -> 0", and the next line warns about it. Number and type stay 0 when
            // the mapping has no IOrcadLayerMapping.
            document.push_back("layer " + std::to_string(number) + " " + WideToAnsiString(name) + " type " +
                               std::to_string(type) + " -> " + std::to_string(layer));
            if (layer == 0 && log) log->AddText(cLogWarning, AnsiToWide("Layer " + WideToAnsiString(name) + " is not mapped"));
        }
        const std::string name = BaseName(p) + outputExtension;
        // The document joins the project inside WriteDocument, and only once it is written.
        if (!WriteDocument(Folder(folder) + name, document, project)) {
            if (log) log->AddText(cLogError, AnsiToWide("Cannot write " + name));
            return;
        }
        if (log) log->AddText(cLogEvent, AnsiToWide("Translated " + std::to_string(count) + " layers into " + name));
    } catch (...) {
        // Exceptions stop here, so the exported entries need no handler of their own.
        if (log) log->AddText(cLogError, u"The loader failed");
    }
}

}  // namespace

QUORIN_EXPORT bool IsValidMAX(const WideString& path) { return IsValid(path, ".MAX"); }
QUORIN_EXPORT bool IsValidLLB(const WideString& path) { return IsValid(path, ".LLB"); }

QUORIN_EXPORT bool AnalyzeMAX(const WideString& path, IHandler_Status* status, ILayerMap* map, IStringsWrapper* outputs) {
    return Analyze(path, ".MAX", ".PcbDoc", status, map, outputs);
}

QUORIN_EXPORT bool AnalyzeLLB(const WideString& path, IHandler_Status* status, ILayerMap* map, IStringsWrapper* outputs) {
    return Analyze(path, ".LLB", ".PcbLib", status, map, outputs);
}

QUORIN_EXPORT void ImportMAX(const WideString& path, IOrcadImporterOption* option, ILayerMap* map,
                             IHandler_Status* status, ILogSection* log, const WideString& folder, IProject* project) {
    Import(path, ".MAX", ".PcbDoc", option, map, status, log, folder, project);
}

QUORIN_EXPORT void ImportLLB(const WideString& path, IOrcadImporterOption* option, ILayerMap* map,
                             IHandler_Status* status, ILogSection* log, const WideString& folder, IProject* project) {
    Import(path, ".LLB", ".PcbLib", option, map, status, log, folder, project);
}
