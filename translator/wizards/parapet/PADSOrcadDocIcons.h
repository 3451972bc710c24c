// The 16 x 16 document icons of the combined wizard's trees: the host's
// project, board, library and schematic kinds, the two OrCAD kinds (drawn
// from "OrcadSCH.bmp") and the two PADS kinds ("PADSPCB.bmp"), both from the
// host's buttons folder.
#pragma once

#include "DocIconManager.h"

class TPADSOrcadDocIconManager : public TDocIconManager {
public:
    // The four foreign kinds by extension (letter case ignored), else what
    // the host calls the file.
    AnsiString GetKindOfFile(const AnsiString& fileName) override;
};

// Made at the plug-in's load with every kind the wizard shows, freed at its
// unload; nullptr outside.
void StartPADSOrcadDocIcons();
void StopPADSOrcadDocIcons();
TPADSOrcadDocIconManager* PADSOrcadDocIcons();
