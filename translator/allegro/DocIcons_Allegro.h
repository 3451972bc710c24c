// The plug-in's document icons: one 16 x 16 image per document kind the
// wizard shows, the Allegro kind from "AllegroPCB.bmp" in the host's Buttons
// folder, every other kind the host's own image.
#pragma once

#include "SysUtils.h"

class TDocIconManager;

void RegisterDocumentIcon(const AnsiString& kindName);
// -1 for a kind never registered.
int GetDocumentIconIndex(const AnsiString& kindName);
// nil outside the plug-in's life.
TDocIconManager* AllegroDocIcons();
void InitAllegroDocIcons();
void FinalizeAllegroDocIcons();
