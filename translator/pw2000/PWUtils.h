// Routines the Plexwrighter importer uses around host documents and files:
// its settings files, library searches, saving a schematic document, angles
// of symbol arcs and the search for a file.
#pragma once

#include <cstdint>
#include <vector>

#include "SchInterfaces.h"
#include "WinStrings.h"

struct TPWPoint {
    int32_t X = 0;
    int32_t Y = 0;
};

// "Plinth.INI" / "QelSim.ini" in the host's per-user preferences folder.
AnsiString GetIniFilePath();
AnsiString GetSimulationIniPath();
// True when a component of the library has that library reference (ignoring case).
bool ComponentExistsInLibrary(const AnsiString& name, ISch_Lib* library);
// The library reference of the first component whose reference begins with
// the prefix and whose part (0 counts as 1) has that many pins; empty when none.
AnsiString FindComponentByPinCount(const AnsiString& prefix, int32_t pinCount, int32_t partId, ISch_Lib* library,
                                   int32_t displayMode);
// The pins of one part in one display mode (those every part shares included).
int32_t CountComponentPins(ISch_Component* component, int32_t partId, int32_t displayMode);
// Saves the host document of a sheet or library in the binary format.
void SaveSchDocument(ISch_Document* document, bool modified);
bool SameFloat(double a, double b);
double RadiansToDegrees(double value);
// The direction of the line from a to b in degrees, 0 up to 360.
double LineAngleDegrees(TPWPoint a, TPWPoint b);
// The host executable's System folder and the name, upper-cased.
AnsiString SystemFolderPath(const AnsiString& name);
// True and the first place where the file exists: the path itself, beside
// the host executable, the System folder, the per-user preferences folder,
// then the folders of PATH.
bool FindFile(AnsiString& path);

// The schematic library open on the file (opened when it is not); nil when
// the file does not exist or the host gives no library. Never creates one.
ComPtr<ISch_Lib> OpenSchLibDocument(const AnsiString& fileName);
// The handles of the sheet's wires (not buses), in the sheet's order.
void CollectWires(ISch_Document* sheet, std::vector<ComPtr<ISch_Wire>>& wires);
// Runs "SCH:Zoom" with ZoomLevel=<level> in every view of the sheet's document.
void ZoomDocumentViews(ISch_Document* sheet, int32_t level);
// Vertical pixels per inch of the first view with a window; 0 when none.
int32_t GetScreenPixelsPerInch(ISch_Document* sheet);
