/*
 * Keeps one icon manager for the plug-in's life and answers icon lookups from it.
 * InitAllegroDocIcons creates the manager and registers the kinds, after which a lookup by kind or
 * by file asks it for an image index. Before that, and again after FinalizeAllegroDocIcons, gIcons
 * is null and both lookups give -1.
 */
#include "DocIcons_Allegro.h"

#include "DocIconManager.h"
#include "RT_Runtime.h"

namespace {

// ".brd" and ".alg" files are Allegro designs to the wizard's trees; every
// other file is what the host calls it.
class TAllegroDocIconManager : public TDocIconManager {
public:
    AnsiString GetKindOfFile(const AnsiString& fileName) override {
        const AnsiString extension = UpperCase(ExtractFileExt(fileName));
        if (extension == ".BRD" || extension == ".ALG") return "Allegro_PCB";
        return TDocIconManager::GetKindOfFile(fileName);
    }
};

TDocIconManager* gIcons = nullptr;

}  // namespace

TDocIconManager* AllegroDocIcons() { return gIcons; }

void RegisterDocumentIcon(const AnsiString& kindName) {
    if (!gIcons) return;
    gIcons->AddIcon(kindName, SameText(kindName, "Allegro_PCB") ? GetButtonsFolder() + "AllegroPCB.bmp" : AnsiString());
}

int GetDocumentIconIndex(const AnsiString& kindName) { return gIcons ? gIcons->GetKindImageIndex(kindName) : -1; }

int GetFileIconIndex(const AnsiString& fileName) { return gIcons ? gIcons->GetImageIndex(fileName) : -1; }

void InitAllegroDocIcons() {
    if (gIcons) return;
    // Set before the loop, because RegisterDocumentIcon returns without registering while gIcons
    // is null.
    gIcons = new TAllegroDocIconManager;
    for (const char* kind : {"PCBPROJECT", "PCB", "PCBLIB", "Allegro_PCB", "SCH", "SCHLIB"}) RegisterDocumentIcon(kind);
}

void FinalizeAllegroDocIcons() {
    delete gIcons;
    gIcons = nullptr;
}
