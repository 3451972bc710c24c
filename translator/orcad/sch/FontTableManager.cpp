#include "FontTableManager.h"

#include <algorithm>
#include <memory>

namespace {

TDefaultSchFontProc gDefaultFont = nullptr;
// A plain pointer: the library's unload step frees it, and it runs after the
// static destructors, so an owning static would be freed twice.
TFontTableManager* gManager = nullptr;

}  // namespace

int TFontTableManager::AddFont(int32_t hostFontId) {
    auto it = std::find(FFonts.begin(), FFonts.end(), hostFontId);
    if (it != FFonts.end()) return static_cast<int>(it - FFonts.begin()) + 1;
    FFonts.push_back(hostFontId);
    return static_cast<int>(FFonts.size());
}

void TFontTableManager::Reset() {
    if (!gDefaultFont) return;
    std::optional<int32_t> id = gDefaultFont("Times New Roman", 10, 0);
    if (id) AddFont(*id);
}

void SetDefaultSchFontProc(TDefaultSchFontProc proc) { gDefaultFont = proc; }

void InitFontTableManager() {
    if (!gManager) gManager = new TFontTableManager();
}

void FinalizeFontTableManager() {
    delete gManager;
    gManager = nullptr;
}

TFontTableManager& FontTableManager() {
    InitFontTableManager();
    return *gManager;
}
