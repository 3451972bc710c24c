// The PADS plug-in's document icons: one 16 x 16 image list with the host's
// project, board, library and sheet kinds and the five PADS file kinds
// (the PADS ones drawn from "PADSPCB.bmp" and "PADSSCH.bmp" of the host's
// buttons folder; a missing bitmap leaves its image empty).
#pragma once

#include "Classes.h"

class TCustomImageList;

void StartPadsDocIcons();
void StopPadsDocIcons();
// Adds the kind's image once (kinds compare without letter case).
void AddPadsDocIcon(const AnsiString& kind);
// The image of a kind; -1 for a kind never added (or before start-up).
int GetPadsDocIconIndex(const AnsiString& kind);
TCustomImageList* PadsDocIconImages();
// The kind of a path by its extension: ".ASC" PADS_PCB, ".D" PADS_PCBLib,
// ".P" PADS_PartLib, ".TXT" PADS_Logic, ".C" PADS_CAELib (letter case
// ignored), else the host's document kind of the path.
AnsiString PadsDocKindOfPath(const AnsiString& path);
// The bitmap file of a kind: the buttons folder's PADS bitmaps for the PADS
// kinds, empty (the host's own image) for the others.
AnsiString PadsDocIconBitmap(const AnsiString& kind);
class TDocIconManager;
// The manager behind the icons (nullptr before start-up).
TDocIconManager* PadsDocIconManager();
