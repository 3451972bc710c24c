#include "DocIcons_Allegro.h"

#include "DocIconManager.h"
#include "RT_Runtime.h"

namespace {
TDocIconManager* gIcons = nullptr;
}

TDocIconManager* AllegroDocIcons() { return gIcons; }

void RegisterDocumentIcon(const AnsiString& kindName) {
    if (!gIcons) return;
    gIcons->AddIcon(kindName, SameText(kindName, "Allegro_PCB") ? GetButtonsFolder() + "AllegroPCB.bmp" : AnsiString());
}

int GetDocumentIconIndex(const AnsiString& kindName) { return gIcons ? gIcons->GetKindImageIndex(kindName) : -1; }

void InitAllegroDocIcons() {
    if (gIcons) return;
    gIcons = new TDocIconManager;
    for (const char* kind : {"PCBPROJECT", "PCB", "PCBLIB", "Allegro_PCB", "SCH", "SCHLIB"}) RegisterDocumentIcon(kind);
}

void FinalizeAllegroDocIcons() {
    delete gIcons;
    gIcons = nullptr;
}
