// The small routines through which both directions of the Capture
// translation talk to the host's schematic server: unit, colour and font
// conversion, text sizes for placing labels and parameters, library
// components and their parameters, saving, closing and compiling host
// documents, and the clean-up of an imported library.
//
// Host calls that fail raise (EOleException); nothing here catches them.
// Given an object of the wrong kind, or without a schematic server, the
// routines do nothing and answer empty results.
#pragma once

#include <cstdint>

#include "ComBase.h"
#include "SchInterfaces.h"
#include "WinStrings.h"

struct TDboLogFont;

// One Capture unit (10 mil) in host units.
constexpr int32_t cDboUnit = 100000;
// The Capture colour that leaves the host object's own colour.
constexpr int cDboDefaultColor = 48;
// Library graphics keep no colour in the file; they are drawn in this one.
constexpr int32_t cDboLibraryGraphicColor = 0xFF0000;

// ---------------------------------------------------------------------------
// Coordinates. Capture keeps 16-bit signed values with Y growing downward;
// only the low 16 bits of the argument count.

int32_t DboToHostX(int32_t v);
int32_t DboToHostY(int32_t v);
// v x 100000, held to the host's 32-bit range (a 16-bit value scaled does
// not always fit).
int32_t DboToHostCoord(int64_t v);
// Truncated toward zero.
int32_t HostToDboCoord(int32_t v);
// A Capture Y measured from the top of the document's sheet, in host units
// from its bottom; anything but a schematic document counts as 760 high.
int32_t FlipSheetY(ISch_BasicContainer* document, int32_t y);
// The turn of a host part (0..3 quarter turns) as the placement tables of
// a Capture part count it. Both keep a mirrored part as its body mirrored
// in the body's own frame and then turned, but the tables count a mirrored
// part's turn against the mirror: the other way round.
int32_t PlacementTurn(int32_t orientation, bool mirrored);
// The sheet height of a host sheet style, in Capture units.
int32_t DboSheetHeightOfStyle(int32_t style);
// The standard sheet style of the server's settings with that size, margin
// and zone counts (host units); -1 when none has them or there is no server.
int32_t FindStandardSheetStyle(int32_t width, int32_t height, int32_t margin, int32_t xZones, int32_t yZones);

// ---------------------------------------------------------------------------
// Colours and fonts

// The palette's colour of a Capture colour index; -1 for the default index
// and for the indexes the palette leaves out (6, 46, past 48).
int32_t DboPaletteColor(int32_t index);
int32_t DboColorToHost(int32_t hostDefault, int32_t index);
// The host font id of a stored font record; 0 without a font manager.
int32_t HostFontIdFromLogFont(const TDboLogFont& font);
// "Times New Roman" 10, no style.
int32_t DefaultHostFontId();

// ---------------------------------------------------------------------------
// Text size and placement (host units)

// Measures on the host main window's device context; width is a third of
// the pixels, height the font's size. False when the measure fails.
bool EstimateTextExtent(int32_t fontId, const AnsiString& text, int32_t& width, int32_t& height);
void GetLabelTextSize(ISch_Label* label, int32_t& width, int32_t& height);
void GetParameterTextSize(ISch_Parameter* parameter, int32_t& width, int32_t& height);
void PlaceLabelForOrientation(ISch_Label* label, int32_t orientation);
// How far PlaceLabelForOrientation moves the label at its own orientation;
// the label is left as it was.
TLocation LabelShiftForOrientation(ISch_Label* label);
// The same for PlaceParameterForOrientation and the parameter.
TLocation ParameterShiftForOrientation(ISch_Parameter* parameter);
// How far PlaceLabelAt puts a label from the corner it is given, for the
// rotation of the label's font (up and right positive).
TLocation LabelShiftAtFont(ISch_Label* label);
void PlaceParameterForOrientation(ISch_Parameter* parameter, int32_t orientation);
void PlaceLabelAt(ISch_Label* label, int32_t orientation, int32_t x, int32_t y);
// Through the server's own text measure; false (both 0) without it.
bool MeasureHostText(const AnsiString& text, int32_t fontId, int32_t& width, int32_t& height);

// ---------------------------------------------------------------------------
// Components, parameters and libraries

// A new component of that name, added to the library and made current; nil
// when the document is no library.
ComPtr<ISch_Component> CreateLibraryComponent(ISch_BasicContainer* library, const AnsiString& name);
// A hidden parameter added to the component; nil when there is none.
ComPtr<ISch_Parameter> AddComponentParameter(ISch_BasicContainer* component, const AnsiString& name,
                                             const AnsiString& value);
// The text of the first parameter of exactly that name (case matters).
AnsiString FindComponentParameterValue(ISch_BasicContainer* component, const AnsiString& name);
void AddComponentPart(ISch_Component* component);
void SetComponentModeCount(ISch_Component* component, int32_t count);
void SelectNormalDisplayMode(ISch_Component* component);
void SelectAlternateDisplayMode(ISch_Component* component);
void AddComponentAlias(ISch_Component* component, const AnsiString& alias);
AnsiString GetFootprintModelName(ISch_Component* component);
// "D[0:7]" and "D[7-0]" take ".." between the indexes.
AnsiString ConvertBusRangeName(const AnsiString& name);
void MirrorPort(ISch_BasicContainer* port);
// The markers a library import leaves on its components for the page
// import: their right and bottom extents, as hidden parameters.
constexpr const char* cRightParameter = "Quorin-Right";
constexpr const char* cBottomParameter = "Quorin-Bottom";
void RemovePositionParameters(ISch_Component* component);
// Opens the saved library, removes the markers from every component, saves
// and closes it.
void CleanUpImportedLibrary(const AnsiString& fileName);

// ---------------------------------------------------------------------------
// Documents and processes

// "Hearth:SaveObject" as binary; nothing when the host holds no document of
// that file.
void SaveHostDocument(ISch_Document* document);
void CloseHostDocument(ComPtr<ISch_Document>& document);
void CompileWorkspaceProject();
