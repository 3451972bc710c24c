// The font table of the export: host font ids in the order the exporters
// met them; a database's FontID is the 1-based position of a host font here.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

class TFontTableManager {
public:
    // The 1-based position of the id; an id not yet present is appended.
    int AddFont(int32_t hostFontId);
    // Registers the host's Times New Roman 10 when the host's schematic
    // server can be had; the list is never cleared.
    void Reset();
    // Forgets every font: each export starts its own table.
    void Clear() { FFonts.clear(); }
    int GetCount() const { return static_cast<int>(FFonts.size()); }
    int32_t GetFont(int index) const { return FFonts.at(static_cast<size_t>(index)); }

private:
    std::vector<int32_t> FFonts;
};

// Asks the host's schematic server (starting "SCH" when it is not running)
// for the id of a font: face, size, rotation and no style flags. Nothing
// when there is no schematic server. The loader library installs the real
// one when it starts; by default there is none.
using TDefaultSchFontProc = std::optional<int32_t> (*)(const char* face, int size, int rotation);
void SetDefaultSchFontProc(TDefaultSchFontProc proc);

// The table of the loaded library: made at its start, freed at its end.
TFontTableManager& FontTableManager();
void InitFontTableManager();
void FinalizeFontTableManager();
