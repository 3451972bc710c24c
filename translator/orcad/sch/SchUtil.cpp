/*
 * Carries values between Capture's conventions and the host's schematic server: 16-bit
 * coordinates, palette indexes and stored font records on one side, host units, colours and font
 * ids on the other. Nothing is remembered between calls; each routine fetches the server, client
 * or font manager when it needs one, and changes live in the host objects passed in. Text
 * placement runs in layers: EstimateTextExtent measures, TextSize scales the result or falls back
 * to the object's rectangle, and the placing routines turn that size into a move. The library
 * routines build components and parameters through the server's object factory, and the clean-up
 * opens, strips, saves and closes a library in that order.
 */
#include "SchUtil.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "DboObjects.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_CommandLauncher.h"
#include "RT_DocumentUtils.h"
#include "Rt_Param.h"
#include "Rt_Schematic.h"
#include "Rt_forms.h"
#include "SysUtils.h"
#include "WinGdi.h"
#include "WinUser.h"

namespace {

WideString W(const AnsiString& s) { return AnsiToWide(s); }
AnsiString A(const WideString& s) { return WideToAnsiString(s); }

// Halves to even, as the runtime rounds.
int32_t RoundEven(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

// The mask drops the high half and the cast through int16_t restores the sign: 0x0001FFF6 keeps
// 0xFFF6, which reads as -10.
int32_t FromLowWord(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF)); }

// The Capture palette, one colour to an index; -1 marks the indexes it
// leaves out. The export maps host colours back through the same table.
const int32_t kColors[48] = {
    0x8482FF, 0x84FFFF, 0x84FF84, 0x84FF00, 0xFFFF84, 0xFF8200, -1,       0xFF82FF, 0x0000FF, 0x00FFFF,
    0x00FF84, 0x42FF00, 0xFFFF00, 0xC68200, 0xC68284, 0xFF00FF, 0x424184, 0x4282FF, 0x00FF00, 0x848200,
    0x844100, 0xFF8284, 0x420084, 0x8400FF, 0x000084, 0x0082FF, 0x008200, 0x428200, 0xFF0000, 0xA50000,
    0x840084, 0xFF0084, 0x000042, 0x004184, 0x004100, 0x424100, 0x840000, 0x420000, 0x420042, 0x840042,
    0x000000, 0x008284, 0x428284, 0x848284, 0x848242, 0xC6C3C6, -1,       0xFFFFFF};

// The vertical resolution of the host main window's device context.
int LogPixelsY() {
    // A null window handle asks for the device context of the whole screen. It has to be released
    // again, and only if it was obtained.
    HDC dc = GetDC(nullptr);
    const int pixels = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc) ReleaseDC(nullptr, dc);
    // HostFontIdFromLogFont divides by this value, so a zero or negative answer is replaced by 96.
    return pixels > 0 ? pixels : 96;
}

ComPtr<ISch_FontManager> FontManager() {
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    if (!server) return nullptr;
    return ComFetch<ISch_FontManager>([&](ISch_FontManager*& m) { return server->GetState_SchFontManager(m); });
}

// The size in host units of a text object's text at its current place:
// estimated, else taken from its bounding rectangle at orientation 0.
template <class T>
void TextSize(T* object, int32_t& width, int32_t& height) {
    // Both outputs are cleared first, so a null object leaves a size of 0 by 0 rather than the
    // caller's old values.
    width = height = 0;
    if (!object) return;
    WideString text;
    int32_t font = 0;
    OleCheck(object->GetState_Text(text));
    OleCheck(object->GetState_FontId(font));
    int32_t w = 0, h = 0;
    if (EstimateTextExtent(font, A(text), w, h)) {
        // The product is formed in 64 bits and then capped, because a long text could pass the
        // 32-bit range. A measured 30 becomes 3000000; 21475 would give 2147500000 and is held at
        // 2147483647.
        width = static_cast<int32_t>(std::min<int64_t>(int64_t{w} * cDboUnit, std::numeric_limits<int32_t>::max()));
        height = static_cast<int32_t>(std::min<int64_t>(int64_t{h} * cDboUnit, std::numeric_limits<int32_t>::max()));
        return;
    }
    int32_t orientation = 0;
    OleCheck(object->GetState_Orientation(orientation));
    // The rectangle follows the text as drawn, so a quarter turn would swap width and height. The
    // object is set upright for the measurement and gets its own orientation back afterwards.
    OleCheck(object->SetState_Orientation(0));
    try {
        TCoordRect r;
        OleCheck(object->GetState_BoundingRectangle(r));
        width = std::abs(r.Right - r.Left);
        height = std::abs(r.Top - r.Bottom);
    } catch (...) {
        // The result is deliberately not checked here: a second raise would replace the exception
        // that is already on its way to the caller.
        object->SetState_Orientation(orientation);
        throw;
    }
    OleCheck(object->SetState_Orientation(orientation));
}

// The move that turns a text about its own corner into the place Capture
// draws it at.
template <class T>
TLocation ShiftForOrientation(T* object, int32_t orientation) {
    // The object is left at orientation 0 on return. Both callers set the orientation they want
    // afterwards: PlaceForOrientation the new one, OwnShift the one it had read.
    OleCheck(object->SetState_Orientation(0));
    int32_t w = 0, h = 0;
    TextSize(object, w, h);
    // The run along the text is its width plus the width over 1.3. With w = 1300000 that is
    // 1300000 + 1000000 = 2300000; with h = 1000000 the moves are then {0, -1000000} for turn 0,
    // {1000000, -2300000} for turn 1, {2300000, 0} for turn 2 and none for turn 3.
    const int32_t extra = w + RoundEven(w / 1.3);
    switch (orientation) {
        case 0: return {0, -h};
        case 1: return {h, -extra};
        case 2: return {extra, 0};
        default: return {0, 0};
    }
}

// Moves relative to where the object stands, so a second call moves it again by the same rule;
// call it once per placed text. PlaceLabelAt, in contrast, works from a given corner.
template <class T>
void PlaceForOrientation(T* object, int32_t orientation) {
    if (!object) return;
    const TLocation shift = ShiftForOrientation(object, orientation);
    OleCheck(object->SetState_Orientation(orientation));
    TLocation at;
    // Read after the turn, so the shift is added to the location the host reports for the new
    // orientation.
    OleCheck(object->GetState_Location(at));
    OleCheck(object->SetState_Location({at.X + shift.X, at.Y + shift.Y}));
}

// The schematic document and the client's server document are two objects for the same file,
// joined here by path: the name of the first is the key for finding the second. Saving and closing
// work on the second.
ComPtr<IServerDocument> ServerDocumentOf(ISch_Document* document) {
    ComPtr<IClient> client = GetClient();
    if (!client || !document) return nullptr;
    WideString path;
    OleCheck(document->GetState_DocumentName(path));
    return ComFetch<IServerDocument>([&](IServerDocument*& d) { return client->GetDocumentByPath(path, d); });
}

}  // namespace

// ---------------------------------------------------------------------------
// Coordinates

int32_t DboToHostX(int32_t v) { return FromLowWord(v); }
// Like DboToHostX this changes only the sign convention and not the scale: the result is still in
// Capture units. The low word is read as signed before the negation, so 0xFFF6 gives 10, and the
// extreme -32768 becomes 32768, which the 32-bit result can hold.
int32_t DboToHostY(int32_t v) { return -FromLowWord(v); }

// Saturates instead of wrapping. 21474 gives 2147400000 and fits, while 21475 would give
// 2147500000 and returns 2147483647. The 64-bit argument lets callers pass a difference of two
// 32-bit values without overflow.
int32_t DboToHostCoord(int64_t v) {
    const int64_t r = v * cDboUnit;
    if (r > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (r < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
}

// The remainder is lost, so a round trip is exact only for multiples of 100000: 250000 gives 2 and
// -250000 gives -2.
int32_t HostToDboCoord(int32_t v) { return v / cDboUnit; }

int32_t FindStandardSheetStyle(int32_t width, int32_t height, int32_t margin, int32_t xZones, int32_t yZones) {
    // Styles are numbered 0 to 17, the same numbering that DboSheetHeightOfStyle switches on.
    constexpr int32_t cStandardSheetStyles = 18;
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    ComPtr<ISch_Preferences> preferences;
    if (server)
        preferences = ComFetch<ISch_Preferences>([&](ISch_Preferences*& p) { return server->GetState_SchPreferences(p); });
    if (!preferences) return -1;
    for (int32_t style = 0; style < cStandardSheetStyles; ++style) {
        int32_t x = 0, y = 0, m = 0, zx = 0, zy = 0;
        OleCheck(preferences->GetState_SheetStyle_XSize(style, x));
        OleCheck(preferences->GetState_SheetStyle_YSize(style, y));
        OleCheck(preferences->GetState_SheetStyle_MarginWidth(style, m));
        OleCheck(preferences->GetState_SheetStyle_XZones(style, zx));
        OleCheck(preferences->GetState_SheetStyle_YZones(style, zy));
        // All five values must match exactly, with no tolerance, and the lowest matching style
        // wins. A sheet that is one host unit off is reported as -1.
        if (x == width && y == height && m == margin && zx == xZones && zy == yZones) return style;
    }
    return -1;
}

// Styles 0 and 5 to 12, and numbers outside the table, share the height of 760 that FlipSheetY
// also assumes for an object that is no document.
int32_t DboSheetHeightOfStyle(int32_t style) {
    switch (style) {
        case 1: return 1110;
        case 2: return 1570;
        case 3: return 2230;
        case 4: return 3150;
        case 13: return 790;
        case 14: return 990;
        case 15: return 1560;
        case 16: return 2060;
        case 17: return 3280;
        default: return 760;
    }
}

// Only the low two bits of the turn count. Mirrored turns 1 and 3 change places, 2 stays, and 0
// gives 4, which the outer mask brings back to 0.
int32_t PlacementTurn(int32_t orientation, bool mirrored) {
    return mirrored ? (4 - (orientation & 3)) & 3 : orientation & 3;
}

// Subtracts y from the sheet height, since Capture counts down from the top and the host up from
// the bottom. On style 1 a y of 110 gives 1110 - 110 = 1000 Capture units, or 100000000 host
// units.
int32_t FlipSheetY(ISch_BasicContainer* object, int32_t y) {
    ComPtr<ISch_Document> document = ComPtr<ISch_BasicContainer>(object).as<ISch_Document>();
    if (!document) return DboToHostCoord(int64_t{760} - y);
    bool custom = false;
    OleCheck(document->GetState_UseCustomSheet(custom));
    if (custom) {
        int32_t height = 0;
        OleCheck(document->GetState_CustomY(height));
        // A custom height is already in host units, so only y is scaled here; the style heights
        // below are in Capture units and are scaled after the subtraction.
        return static_cast<int32_t>(int64_t{height} - int64_t{y} * cDboUnit);
    }
    int32_t style = 0;
    OleCheck(document->GetState_SheetStyle(style));
    return DboToHostCoord(int64_t{DboSheetHeightOfStyle(style)} - y);
}

// ---------------------------------------------------------------------------
// Colours and fonts

int32_t DboPaletteColor(int32_t index) { return index < 0 || index >= 48 ? -1 : kColors[index]; }

int32_t DboColorToHost(int32_t hostDefault, int32_t index) {
    // Indexes the palette leaves out (6, 46 and past 48) keep the host
    // object's own colour, as the default index does: any other guess would
    // invent a colour the drawing never had.
    if (index < 0 || index >= 48) return hostDefault;
    // The left-out mark is tested as negative and not as zero, because 0x000000 at index 40 is a
    // real black.
    return kColors[index] < 0 ? hostDefault : kColors[index];
}

// Turns the record's pixel height into points at 72 to the inch. The sign is flipped because a
// negative lfHeight means character height: -16 at 96 pixels per inch gives 12.
int32_t HostFontIdFromLogFont(const TDboLogFont& font) {
    ComPtr<ISch_FontManager> fonts = FontManager();
    if (!fonts) return 0;
    const int32_t size = -DboMulDiv(font.lfHeight, 72, LogPixelsY());
    int32_t id = 0;
    // Bold is asked for at a weight of exactly 700. The zero passed after the size is the
    // rotation, so the font found is unrotated.
    OleCheck(fonts->GetFontID(size, 0, font.lfUnderline != 0, font.lfItalic != 0, font.lfWeight == 700,
                              font.lfStrikeOut != 0, W(font.FaceName()), id));
    return id;
}

int32_t DefaultHostFontId() {
    ComPtr<ISch_FontManager> fonts = FontManager();
    if (!fonts) return 0;
    int32_t id = 0;
    OleCheck(fonts->GetFontID(10, 0, false, false, false, false, u"Times New Roman", id));
    return id;
}

// ---------------------------------------------------------------------------
// Text size and placement

bool EstimateTextExtent(int32_t fontId, const AnsiString& text, int32_t& width, int32_t& height) {
    // A false return leaves both at 0, and TextSize then measures the object's rectangle instead.
    width = height = 0;
    HDC dc = GetDC(nullptr);
    if (!dc) return false;
    TSize size;
    const bool measured = GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    ReleaseDC(nullptr, dc);
    if (!measured) return false;
    // Integer division drops the remainder: 100 pixels give 33. The result is not in host units
    // yet; TextSize multiplies it by cDboUnit.
    width = size.cx / 3;
    if (ComPtr<ISch_FontManager> fonts = FontManager()) {
        int32_t points = 0, rotation = 0;
        bool underline = false, italic = false, bold = false, strikeout = false;
        WideString name;
        // Success speaks for the text measurement alone. Without a font manager, or when the
        // font's attributes can't be read, the height stays 0 and the function still returns true.
        if (fonts->GetFontAttributes(fontId, points, rotation, underline, italic, bold, strikeout, name) == S_OK)
            height = points;
    }
    return true;
}

void GetLabelTextSize(ISch_Label* label, int32_t& width, int32_t& height) { TextSize(label, width, height); }
void GetParameterTextSize(ISch_Parameter* parameter, int32_t& width, int32_t& height) {
    TextSize(parameter, width, height);
}

void PlaceLabelForOrientation(ISch_Label* label, int32_t orientation) { PlaceForOrientation(label, orientation); }

namespace {

// The move at the object's own orientation; the object is left as it was.
template <class T>
TLocation OwnShift(T* object) {
    if (!object) return {0, 0};
    int32_t orientation = 0;
    OleCheck(object->GetState_Orientation(orientation));
    TLocation shift{0, 0};
    try {
        shift = ShiftForOrientation(object, orientation);
    } catch (...) {
        // Measuring has turned the object upright, so the orientation is put back on the failing
        // path too. The result goes unchecked to keep the first exception.
        object->SetState_Orientation(orientation);
        throw;
    }
    OleCheck(object->SetState_Orientation(orientation));
    return shift;
}

}  // namespace

TLocation LabelShiftForOrientation(ISch_Label* label) { return OwnShift(label); }
TLocation ParameterShiftForOrientation(ISch_Parameter* parameter) { return OwnShift(parameter); }
void PlaceParameterForOrientation(ISch_Parameter* parameter, int32_t orientation) {
    PlaceForOrientation(parameter, orientation);
}

// Takes the turn from the rotation of the label's font, not from the label's own orientation, and
// changes nothing on the label. The moves are those PlaceLabelAt adds before it negates Y, so the
// two tables have to change together.
TLocation LabelShiftAtFont(ISch_Label* label) {
    if (!label) return {0, 0};
    int32_t font = 0, orientation = 0;
    OleCheck(label->GetState_FontId(font));
    if (ComPtr<ISch_FontManager> fonts = FontManager()) {
        int32_t points = 0, rotation = 0;
        bool underline = false, italic = false, bold = false, strikeout = false;
        WideString name;
        if (fonts->GetFontAttributes(font, points, rotation, underline, italic, bold, strikeout, name) == S_OK)
            orientation = rotation == 90 ? 1 : rotation == 180 ? 2 : rotation == 270 ? 3 : 0;
    }
    int32_t w = 0, h = 0;
    GetLabelTextSize(label, w, h);
    const int32_t extra = w + RoundEven(w / 1.3);
    switch (orientation) {
        case 0: return {0, h};
        case 1: return {h, extra};
        case 2: return {extra, 0};
        default: return {0, 0};
    }
}

// Sets an absolute position, so repeating the call with the same turn of 0 to 3 gives the same
// place. The corner comes with Y growing downward.
void PlaceLabelAt(ISch_Label* label, int32_t orientation, int32_t x, int32_t y) {
    if (!label) return;
    int32_t w = 0, h = 0;
    GetLabelTextSize(label, w, h);
    const int32_t extra = w + RoundEven(w / 1.3);
    TLocation at;
    OleCheck(label->GetState_Location(at));
    switch (orientation) {
        case 0: at = {x, y + h}; break;
        case 1: at = {x + h, y + extra}; break;
        case 2: at = {x + extra, y}; break;
        case 3: at = {x, y}; break;
        default: break;
    }
    // The offsets above are added while Y still grows downward; the sign is turned once, at the
    // end. For turn 1 at x = 0, y = 2000000 with w = 1300000 and h = 1000000, the location is
    // {1000000, 4300000} and then {1000000, -4300000}.
    at.Y = -at.Y;
    OleCheck(label->SetState_Location(at));
    OleCheck(label->SetState_Orientation(orientation));
}

bool MeasureHostText(const AnsiString& text, int32_t fontId, int32_t& width, int32_t& height) {
    width = height = 0;
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    if (!server) return false;
    // A failed measure is answered with false here, not raised as the OleCheck calls do.
    return server->MeasureText(W(text), fontId, width, height) == S_OK;
}

// ---------------------------------------------------------------------------
// Components, parameters and libraries

ComPtr<ISch_Component> CreateLibraryComponent(ISch_BasicContainer* document, const AnsiString& name) {
    ComPtr<ISch_Lib> library = ComPtr<ISch_BasicContainer>(document).as<ISch_Lib>();
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    if (!library || !server) return nullptr;
    ComPtr<ISch_BasicContainer> made = ComFetch<ISch_BasicContainer>(
        [&](ISch_BasicContainer*& o) { return server->SchObjectFactory(eSchComponent, eCreate_Default, o); });
    ComPtr<ISch_Component> component = made.as<ISch_Component>();
    if (!component) return nullptr;
    StatusBarSetState(2, W("Component: " + name));
    // The name is set before the component goes into the library, and the component is in the
    // library before it is made current.
    OleCheck(component->SetState_LibReference(W(name)));
    OleCheck(library->AddSchComponent(component.get()));
    OleCheck(library->SetState_Current_SchComponent(component.get()));
    return component;
}

ComPtr<ISch_Parameter> AddComponentParameter(ISch_BasicContainer* component, const AnsiString& name,
                                             const AnsiString& value) {
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    if (!component || !server) return nullptr;
    ComPtr<ISch_BasicContainer> made = ComFetch<ISch_BasicContainer>(
        [&](ISch_BasicContainer*& o) { return server->SchObjectFactory(eSchParameter, eCreate_Default, o); });
    ComPtr<ISch_Parameter> parameter = made.as<ISch_Parameter>();
    if (!parameter) return nullptr;
    // No search for an existing parameter of this name comes first: a second call adds a second
    // one, and FindComponentParameterValue goes on answering with whichever comes first in the
    // component's list.
    OleCheck(component->AddSchObject(parameter.get()));
    OleCheck(parameter->SetState_Name(W(name)));
    OleCheck(parameter->SetState_Text(W(value)));
    OleCheck(parameter->SetState_IsHidden(true));
    return parameter;
}

// An empty answer has three causes that the caller can't tell apart: the object is no component,
// no parameter has the name, or the parameter's text is empty.
AnsiString FindComponentParameterValue(ISch_BasicContainer* component, const AnsiString& name) {
    if (!ComPtr<ISch_BasicContainer>(component).as<ISch_Component>()) return AnsiString();
    std::unique_ptr<TList> parameters = GetSchParameters(component);
    for (int i = 0; i < parameters->Count(); ++i) {
        ComPtr<ISch_Parameter> p = SchObjectFromReference(parameters->Items(i)).as<ISch_Parameter>();
        if (!p) continue;
        WideString n;
        OleCheck(p->GetState_Name(n));
        if (A(n) != name) continue;
        WideString text;
        OleCheck(p->GetState_Text(text));
        return A(text);
    }
    return AnsiString();
}

// Counts up from the present value, so each call adds one more part; it is not a way to set a
// total.
void AddComponentPart(ISch_Component* component) {
    if (!component) return;
    int32_t parts = 0;
    OleCheck(component->GetState_PartCount(parts));
    OleCheck(component->SetState_PartCount(parts + 1));
}

void SetComponentModeCount(ISch_Component* component, int32_t count) {
    if (!component || count <= 1) return;
    int32_t parts = 0;
    OleCheck(component->GetState_PartCount(parts));
    if (parts > count) OleCheck(component->SetState_DisplayModeCount(count));
}

void SelectNormalDisplayMode(ISch_Component* component) {
    if (component) OleCheck(component->SetState_DisplayMode(0));
}

void SelectAlternateDisplayMode(ISch_Component* component) {
    if (!component) return;
    int32_t modes = 0;
    OleCheck(component->GetState_DisplayModeCount(modes));
    // Mode 1 is the second mode, so the count is raised to 2 before it is selected. A component
    // that already has more modes keeps them.
    if (modes < 2) OleCheck(component->SetState_DisplayModeCount(2));
    OleCheck(component->SetState_DisplayMode(1));
}

void AddComponentAlias(ISch_Component* component, const AnsiString& alias) {
    if (component) OleCheck(component->AddAlias(W(alias)));
}

// Takes the first PCBLIB model marked current; if none is, the last PCBLIB model in the list
// stands. Models of other types are passed over even when current.
AnsiString GetFootprintModelName(ISch_Component* component) {
    if (!component) return AnsiString();
    std::unique_ptr<TList> models = GetSchImplementations(component);
    ComPtr<ISch_Implementation> chosen;
    for (int i = 0; i < models->Count(); ++i) {
        ComPtr<ISch_Implementation> m = SchObjectFromReference(models->Items(i)).as<ISch_Implementation>();
        if (!m) continue;
        WideString type;
        OleCheck(m->GetState_ModelType(type));
        if (!SameText(A(type), "PCBLIB")) continue;  // the host spells it either way
        chosen = m;
        bool current = false;
        OleCheck(m->GetState_IsCurrent(current));
        if (current) break;
    }
    if (!chosen) return AnsiString();
    WideString name;
    OleCheck(chosen->GetState_ModelName(name));
    return A(name);
}

AnsiString ConvertBusRangeName(const AnsiString& name) {
    // Both brackets must be present, so a plain name such as "NET-1" keeps its hyphen.
    if (name.find('[') == AnsiString::npos || name.find(']') == AnsiString::npos) return name;
    AnsiString out;
    for (char c : name) out += (c == ':' || c == '-') ? AnsiString("..") : AnsiString(1, c);
    return out;
}

// Flips a port about its location: the location moves back by the port's width, and the paired
// styles and I/O types change places. The other styles and types are kept.
void MirrorPort(ISch_BasicContainer* object) {
    ComPtr<ISch_Port> port = ComPtr<ISch_BasicContainer>(object).as<ISch_Port>();
    if (!port) return;
    TLocation at;
    int32_t width = 0, style = 0, io = 0;
    OleCheck(port->GetState_Location(at));
    OleCheck(port->GetState_Width(width));
    OleCheck(port->GetState_Style(style));
    // Styles 4 to 7 move along Y, the rest along X. In each group the two middle styles swap by
    // subtraction from their sum: 3 - 1 = 2, and 11 - 5 = 6.
    if (style < 4 || style > 7) {
        at.X -= width;
        if (style == 1 || style == 2) style = 3 - style;
    } else {
        at.Y -= width;
        if (style == 5 || style == 6) style = 11 - style;
    }
    OleCheck(port->SetState_Location(at));
    OleCheck(port->SetState_Style(style));
    OleCheck(port->GetState_IOType(io));
    // Types 1 and 2 swap in the same way, since the sum of the pair is 3.
    if (io == 1 || io == 2) OleCheck(port->SetState_IOType(3 - io));
}

void RemovePositionParameters(ISch_Component* component) {
    if (!component) return;
    std::unique_ptr<TList> parameters = GetSchParameters(component);
    // The markers are collected first and removed in a second loop, so no removal happens while
    // the list is being walked by index. The held pointers also keep each parameter alive between
    // RemoveSchObject and DestroySchObject.
    std::vector<ComPtr<ISch_Parameter>> doomed;
    for (int i = 0; i < parameters->Count(); ++i) {
        ComPtr<ISch_Parameter> p = SchObjectFromReference(parameters->Items(i)).as<ISch_Parameter>();
        if (!p) continue;
        WideString n;
        OleCheck(p->GetState_Name(n));
        const AnsiString name = A(n);
        // A search from the end limited to position 0 is a test for a prefix, so names that
        // continue after the marker are removed as well.
        if (name.rfind(cRightParameter, 0) == 0 || name.rfind(cBottomParameter, 0) == 0) doomed.push_back(p);
    }
    for (ComPtr<ISch_Parameter>& p : doomed) {
        OleCheck(component->RemoveSchObject(p.get()));
        DestroySchObject(p);
    }
}

void CleanUpImportedLibrary(const AnsiString& fileName) {
    ComPtr<IClient> client = GetClient();
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    if (!client || !server || fileName.empty()) return;
    // The returned document is not kept: the call is there to have the library open before it is
    // looked up by path on the schematic server.
    ComFetch<IServerDocument>(
        [&](IServerDocument*& d) { return client->OpenDocument(u"SCHLIB", W(fileName), d); });
    ComPtr<ISch_Document> document =
        ComFetch<ISch_Document>([&](ISch_Document*& d) { return server->GetSchDocumentByPath(W(fileName), d); });
    if (!document) return;
    std::unique_ptr<TList> components = GetSchComponents(document.get());
    for (int i = 0; i < components->Count(); ++i)
        RemovePositionParameters(SchObjectFromReference(components->Items(i)).as<ISch_Component>().get());
    // Saving has to come before closing, or the removals would stay in memory only.
    SaveHostDocument(document.get());
    CloseHostDocument(document);
}

// ---------------------------------------------------------------------------
// Documents and processes

void SaveHostDocument(ISch_Document* document) {
    ComPtr<IServerDocument> serverDocument = ServerDocumentOf(document);
    if (!serverDocument) return;
    SaveDocumentAs(serverDocument.get(), true, "BINARY");
}

// Takes the pointer by reference and clears the caller's copy. The server document is looked up
// first, as that needs the schematic document's name, and the reference is let go before the host
// is told to close.
void CloseHostDocument(ComPtr<ISch_Document>& document) {
    ComPtr<IServerDocument> serverDocument = ServerDocumentOf(document.get());
    document = nullptr;
    ComPtr<IClient> client = GetClient();
    if (serverDocument && client) OleCheck(client->CloseDocument(serverDocument.get()));
}

void CompileWorkspaceProject() {
    // The same buffer is filled with the parameters and handed to the process with its full size,
    // so it has to stay alive until RunProcess returns.
    char parameters[256] = "";
    SetParameterInString(parameters, sizeof parameters, "ObjectKind", "All");
    ComPtr<IClient> client = GetClient();
    ComPtr<IServerDocumentView> view;
    // Without a client the view stays null, and the process is started all the same.
    if (client) view = ComFetch<IServerDocumentView>([&](IServerDocumentView*& v) { return client->GetCurrentView(v); });
    RunProcess("Hearth:Compile", parameters, sizeof parameters, view.get());
}
