/*
 * Turns the host's schematic objects into Capture records: drawings, pins, parameters and the font
 * list. CollectChildren gathers the children of the host object, ExportObject picks the method for
 * a drawing's kind, and that method asks CreateGraphic for a record, reads the host state and
 * fills the record in converted coordinates. Colours, line widths and line styles go through the
 * value maps on the way, and fonts through the shared font table. What the format cannot hold as
 * given is reported in one log shared by the whole program. A failed host call raises through
 * OleCheck, so half-made records are held by a unique_ptr and iterators are destroyed on the way
 * out.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "FontTableManager.h"
#include "IniFiles.h"
#include "RT_ClientServerInterface.h"
#include "RT_Runtime.h"
#include "Rt_Schematic.h"
#include "SCHExport.h"
#include "SchUtil.h"
#include "SysUtils.h"
#include "WinFiles.h"
#include "WinGdi.h"
#include "WinUser.h"

namespace {

// One palette colour with the index a record stores for it; sorting by colour loses the palette's
// own order, so the index has to travel along.
struct TColorEntry {
    int32_t color;
    int index;
};

// The palette of the import sorted by colour value, black first as the
// default index (the search never reaches the black of index 40 after it).
std::vector<TColorEntry> SortedPalette() {
    // The default colour is put in by hand, as the loop stops below cDboDefaultColor. Slots whose
    // palette colour is negative are left out.
    std::vector<TColorEntry> sorted{{0x000000, cDboDefaultColor}};
    for (int i = 0; i < cDboDefaultColor; ++i)
        if (DboPaletteColor(i) >= 0) sorted.push_back({DboPaletteColor(i), i});
    // Stable, so that of two equal colours the one pushed first stays in front: host black
    // 0x000000 gives cDboDefaultColor and not the index of another black in the palette.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TColorEntry& a, const TColorEntry& b) { return a.color < b.color; });
    return sorted;
}

constexpr double kPi = 3.14159265358979323846;

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int32_t Round(double v) { return static_cast<int32_t>(std::lround(v)); }

AnsiString A(const WideString& s) { return WideToAnsiString(s); }

// The vertical resolution of the host main window's device context.
int ScreenPixelsPerInch() {
    // GetDC with a null window gives the device context of the whole screen, which has to be
    // released again. 96 stands in when there is no context or it reports no positive resolution,
    // so callers can count on a value above zero.
    HDC dc = GetDC(nullptr);
    const int pixels = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc) ReleaseDC(nullptr, dc);
    return pixels > 0 ? pixels : 96;
}

// The host's kind number of an object, 0 for null.
int32_t KindOf(ISch_BasicContainer* object) {
    int32_t kind = 0;
    if (object) OleCheck(object->GetState_ObjectId(kind));
    return kind;
}

// Asks the object for another of its interfaces. The result is empty when it does not have it, so
// callers test it before use.
template <class T>
ComPtr<T> As(ISch_BasicContainer* object) {
    return ComPtr<ISch_BasicContainer>(object).as<T>();
}

// The record colour index of a host colour; one the palette lacks is named
// in the export's log with the colour it becomes.
int LoggedColor(int32_t hostColor) {
    // The colour the index stands for is looked up again and compared with the low 24 bits of the
    // host colour, the part MapDboColor works on. The default index counts as black here, matching
    // the entry SortedPalette puts in by hand.
    const int index = MapDboColor(hostColor);
    const int32_t colour = hostColor & 0xFFFFFF;
    const int32_t written = index == cDboDefaultColor ? 0 : DboPaletteColor(index);
    if (written != colour) {
        char text[128];
        std::snprintf(text, sizeof text,
                      "Colour 0x%06X is not in the Capture palette: written as colour index %d (0x%06X)", colour,
                      index, written);
        ExportLog().Add(text);
    }
    return index;
}

// A library drawing's record carries no colour (only a page graphic's
// instance header holds one): its host colour is kept for the library
// exporter, which names what it could not write.
// The design's string table holds one spelling of a text whatever its
// letter case: a name or value met in another spelling before is read back
// in that one.
void NoteSpelling(const TDboPropNameVal* property, const AnsiString& name, const AnsiString& value) {
    // Compares what the record reads back with what was asked for, so it must run after the
    // property is stored. A null property is passed over without a line.
    if (!property) return;
    if (property->GetName() != name)
        ExportLog().Add("Text \"" + name + "\" written as \"" + property->GetName() +
                        "\" (a Capture file holds one spelling of a text whatever its letter case)");
    if (property->GetValue() != value)
        ExportLog().Add("Text \"" + value + "\" written as \"" + property->GetValue() +
                        "\" (a Capture file holds one spelling of a text whatever its letter case)");
}

void SetColor(TDboGraphicInstance* record, int32_t hostColor) {
    if (record->GetInstanceData()) {
        record->SetColor(LoggedColor(hostColor));
        return;
    }
    record->SetColor(LoggedColor(hostColor));
    // The index is set on the record in either case; without instance data the host colour is also
    // noted, cut to 24 bits so that it matches the colours LoggedColor compares.
    UnheldDrawingColours().insert(hostColor & 0xFFFFFF);
}

// The ellipse test of arcs: the two angles are within a degree of a full turn.
bool IsFullTurn(double start, double end) { return std::fabs(std::fabs(start - end) - 360.0) < 1.0; }

}  // namespace

// ---------------------------------------------------------------------------
// Value maps

int MapDboColor(int32_t hostColor) {
    // The nearest palette entry going upwards, found byte by byte from the high one down. A colour
    // in the palette finds itself: the passes narrow down to the first entry not below it. In a
    // palette of 0x000000, 0x800000 and 0xFF0000, host colour 0x400000 goes to 0x800000 in the
    // first pass, and the other two leave it there. The sorted table is built once, on the first
    // call.
    static const std::vector<TColorEntry> kColors = SortedPalette();
    const int32_t c = hostColor & 0xFFFFFF;
    const int last = static_cast<int>(kColors.size()) - 1;
    size_t p = 0;
    // Moves p to the first entry at or above the target, searching from the present p upwards. As
    // the table is sorted, the condition holds for one i at most. When no later entry reaches the
    // target, or the entry at p already does, p stays.
    auto pass = [&](int32_t target) {
        for (int i = static_cast<int>(p); i < last; ++i)
            if (kColors[i].color < target && kColors[i + 1].color >= target) p = i + 1;
    };
    // The order matters: the second and third targets take their upper bytes from the entry the
    // pass before has found, not from the host colour, so that the search goes on inside that
    // group of the palette.
    pass(c & 0xFF0000);
    pass((c & 0x00FF00) + (kColors[p].color & 0xFF0000));
    pass((c & 0x0000FF) + (kColors[p].color & 0xFFFF00));
    return kColors[p].index;
}

// Three record widths: host widths up to 1 give 0, 2 gives 1, and 3 or more give 2.
int MapDboLineWidth(int32_t hostWidth) { return hostWidth <= 1 ? 0 : hostWidth == 2 ? 1 : 2; }

// Styles 1 and 2 keep their number; another one, negative numbers included, becomes 0.
int MapDboLineStyle(int32_t hostStyle) { return hostStyle == 1 || hostStyle == 2 ? hostStyle : 0; }

// The distance from the centre to the ellipse's edge in the direction of the angle, from the polar
// form of the ellipse equation. With a = 20 and b = 10 it is 20 at 0 degrees, about 12.65 at 45
// and 10 at 90. A zero radius returns 0 before it can be divided by.
double EllipseRadiusAt(double a, double b, double angleDegrees) {
    if (a == 0 || b == 0) return 0;
    const double t = angleDegrees * kPi / 180.0;
    const double x = std::cos(t) / a, y = std::sin(t) / b;
    return 1.0 / std::sqrt(x * x + y * y);
}

// The outline of a pie as a closed polygon: the centre, 31 points along the rim, the centre again,
// 33 points in all. The sweep runs upwards from the start angle and may pass 360: from 270 to 90
// it is 360 - (270 - 90) = 180 degrees. Equal angles give a full turn.
std::vector<TLocation> PieVertices(TLocation centre, int32_t radius, double startAngle, double endAngle) {
    const double sweep = startAngle < endAngle ? endAngle - startAngle : 360.0 - (startAngle - endAngle);
    std::vector<TLocation> points{centre};
    // Both ends are included, so 30 equal steps need 31 points; a quarter turn advances 3 degrees
    // a step.
    for (int i = 0; i <= 30; ++i) {
        const double a = (startAngle + sweep * i / 30.0) * kPi / 180.0;
        points.push_back({Round(centre.X + radius * std::cos(a)), Round(centre.Y + radius * std::sin(a))});
    }
    points.push_back(centre);
    return points;
}

// True for a component of kind 2 that has at least one pin on its first level. The kind is tested
// first, so other components cost no iterator.
bool IsJoiningSymbol(ISch_Component* component) {
    int32_t kind = 0;
    OleCheck(component->GetState_ComponentKind(kind));
    if (kind != 2) return false;
    ISch_Iterator* raw = nullptr;
    OleCheck(component->SchIterator_Create(raw));
    ComPtr<ISch_Iterator> it = ComPtr<ISch_Iterator>::attach(raw);
    bool pins = false;
    try {
        OleCheck(it->AddObjectKindFilter(MkSet({eSchPin})));
        OleCheck(it->SetIteratorMode(eIterateFirstLevel));
        pins = static_cast<bool>(
            ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& x) { return it->FirstSchObject(x); }));
    } catch (...) {
        // The iterator goes back to the component that made it, on the failing way as on the
        // normal one, and then the error travels on.
        component->SchIterator_Destroy(it.get());
        throw;
    }
    component->SchIterator_Destroy(it.get());
    return pins;
}

// Where the text's location would be with justification 0 while the text is still drawn in the
// same place; the justification it really has is handed out beside it. The text is measured twice,
// as it stands and with justification 0, and the difference of the boxes' left and bottom edges is
// added to the location. With the location at X 1000, the drawn box starting at 400 and the plain
// one at 1000, the result is 1000 + 400 - 1000 = 400.
TLocation TextCorner(ISch_Label* text, int32_t& justification) {
    TLocation at;
    OleCheck(text->GetState_Location(at));
    OleCheck(text->GetState_Justification(justification));
    if (justification == 0) return at;
    TCoordRect drawn, plain;
    OleCheck(text->GetState_BoundingRectangle(drawn));
    OleCheck(text->SetState_Justification(0));
    // The result is kept and checked after the next line, so that a failed read still puts the
    // user's justification back before it raises.
    const HRESULT read = text->GetState_BoundingRectangle(plain);
    OleCheck(text->SetState_Justification(justification));
    OleCheck(read);
    // The sums are made in 64 bits, where they cannot overflow, and cut to the 32-bit range of a
    // location.
    auto clamped = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    return {clamped(int64_t{at.X} + drawn.Left - plain.Left), clamped(int64_t{at.Y} + drawn.Bottom - plain.Bottom)};
}

// Part 1 is A and part 26 is Z. Numbers outside 1 to 26 raise, as there is no single letter for
// them.
AnsiString PartLetter(int part) {
    if (part < 1 || part > 26)
        throw Exception("A component of more than 26 parts cannot be named with package letters (part " +
                        std::to_string(part) + ")");
    return AnsiString(1, static_cast<char>('A' + part - 1));
}

// ---------------------------------------------------------------------------
// The export's log

void TExportLog::Clear() {
    // Both are emptied together: with the seen lines left behind, Add would hold back messages of
    // the next export that an earlier one had already given.
    FLines.clear();
    FSeen.clear();
}

// A repeated line is kept once, at the place where it first came up, so a colour met on a hundred
// objects gives one message.
void TExportLog::Add(const AnsiString& line) {
    if (FSeen.insert(line).second) FLines.push_back(line);
}

// One log for the whole program, made on first use. Its lines stay until Clear is called, across
// several exporters.
TExportLog& ExportLog() {
    static TExportLog log;
    return log;
}

// Filled by SetColor and shared by the whole program; being a set, it holds a colour once however
// many drawings use it.
std::set<int32_t>& UnheldDrawingColours() {
    static std::set<int32_t> colours;
    return colours;
}

// ---------------------------------------------------------------------------
// TSCHExporter

int TSCHExporter::MapColor(int32_t hostColor) const { return LoggedColor(hostColor); }

// Writes the fonts the shared table holds at the time of the call. ExportLabel, ExportTextFrame
// and ExportParameterAs add to that table as they run, so a font they meet after this call is not
// in the list. Without a server or a font manager the list is left empty.
void TSCHExporter::ExportFonts(TDboFontList& fonts) {
    fonts.Clear();
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    ComPtr<ISch_FontManager> manager;
    if (server)
        manager = ComFetch<ISch_FontManager>([&](ISch_FontManager*& m) { return server->GetState_SchFontManager(m); });
    if (!manager) return;
    int32_t count = 0;
    OleCheck(manager->GetState_FontCount(count));
    TFontTableManager& table = FontTableManager();
    for (int i = 0; i < table.GetCount(); ++i) {
        const int32_t id = table.GetFont(i);
        // Host font ids count from 1 up to and including the count, so these are the ones
        // GetFontAttributes can be asked for.
        if (id < 1 || id > count) continue;
        int32_t size = 0, rotation = 0;
        bool underline = false, italic = false, bold = false, strikeout = false;
        WideString face;
        OleCheck(manager->GetFontAttributes(id, size, rotation, underline, italic, bold, strikeout, face));
        // The size goes in as points here, and the height set below replaces what the record works
        // out from it: 12 points on a screen of 96 pixels an inch become -(12 * 96 / 72) = -16.
        // The minus sign is the Windows way of asking for the height of the characters and not of
        // the line cell.
        TDboFont* font = fonts.AddFont(size, rotation, underline, italic, bold, strikeout, A(face));
        // The stored height in pixels of the screen, from points as the
        // reader turns it back (72 points an inch): the record's own rule
        // (95) made every size one smaller on each way round.
        if (font) font->LogFont.lfHeight = -DboMulDiv(size, ScreenPixelsPerInch(), 72);
    }
}

// ---------------------------------------------------------------------------
// TSCHCommonExporter

TSCHCommonExporter::TSCHCommonExporter(TDboDesign* design, ISch_BasicContainer* hostObject)
    : TSCHExporter(design), FHostObject(hostObject) {
    ReadOptions();
}

// Reads the user's setting for rectangles, on when the ini file does not name it. The constructor
// calls this, so the flag holds before the first ExportRectangle.
void TSCHCommonExporter::ReadOptions() {
    const AnsiString folder = GetUserDataFolder();
    if (!folder.empty()) ForceDirectories(folder);
    TIniFile ini(IncludeTrailingPathDelimiter(folder) + "Qelsch.Ini");
    FExportHollowRectangles = ini.ReadBool("OrCAD Translator", "ExportHollowRectangles", true);
}

// Fills the list with the host object's children of the given kinds, down to the given depth, in
// the host's order. The list is emptied first and stays so without a host object. Entries can be
// null afterwards, because FixLibraryPins clears pins in place, so callers must test each one.
void TSCHCommonExporter::CollectChildren(std::vector<ComPtr<ISch_BasicContainer>>& list, const TObjectSet& kinds,
                                         int32_t depth) {
    list.clear();
    if (!FHostObject) return;
    ISch_Iterator* raw = nullptr;
    OleCheck(FHostObject->SchIterator_Create(raw));
    ComPtr<ISch_Iterator> iterator = ComPtr<ISch_Iterator>::attach(raw);
    // Used on both ways out: the object that made the iterator has to destroy it, also when a host
    // call in the loop raises.
    auto destroy = [&] {
        if (iterator) FHostObject->SchIterator_Destroy(iterator.get());
    };
    try {
        OleCheck(iterator->AddObjectKindFilter(kinds));
        OleCheck(iterator->SetIteratorMode(depth));
        // A component holds the drawings of several parts and display modes; the filter keeps to
        // the part and mode now shown.
        if (ComPtr<ISch_Component> component = FHostObject.as<ISch_Component>()) {
            int32_t part = 0, mode = 0;
            OleCheck(component->GetState_CurrentPartID(part));
            OleCheck(component->GetState_DisplayMode(mode));
            OleCheck(iterator->AddPartFilter(part, mode));
        }
        ComPtr<ISch_BasicContainer> object =
            ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& o) { return iterator->FirstSchObject(o); });
        while (object) {
            const int32_t kind = KindOf(object.get());
            // The kind is checked again beside the host's filter. The range test must come first,
            // since the set is asked by bit position and a kind outside 0 to 63 has no bit there.
            if (kind >= 0 && kind < 64 && kinds.test(static_cast<size_t>(kind))) list.push_back(object);
            object = ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& o) { return iterator->NextSchObject(o); });
        }
    } catch (...) {
        destroy();
        throw;
    }
    destroy();
    FixLibraryPins(list);
}

// For a library as host object, replaces the pins the iterator found by those of the current
// component's current part and mode. Another host object leaves the list as it is. The pins are
// added whatever kinds were asked for; ExportGraphics gets them too, and there ExportObject
// answers null for a pin.
void TSCHCommonExporter::FixLibraryPins(std::vector<ComPtr<ISch_BasicContainer>>& list) {
    ComPtr<ISch_Lib> library = FHostObject.as<ISch_Lib>();
    if (!library) return;
    // Cleared in place and not erased, so the other entries keep their positions. This comes
    // before the test for a current component: without one, the list ends up with no pins at all.
    for (auto& entry : list)
        if (KindOf(entry.get()) == eSchPin) entry = nullptr;
    ComPtr<ISch_Component> component =
        ComFetch<ISch_Component>([&](ISch_Component*& c) { return library->GetState_Current_SchComponent(c); });
    if (!component) return;
    int32_t part = 0, mode = 0;
    OleCheck(component->GetState_CurrentPartID(part));
    OleCheck(component->GetState_DisplayMode(mode));
    for (auto& pin : GetPartPins(component.get(), part, mode)) {
        // The pins collected earlier are null by now, so this catches a pin that GetPartPins gives
        // twice.
        bool present = false;
        for (auto& entry : list) present = present || entry.get() == pin.get();
        if (present) continue;
        int32_t owner = 0;
        OleCheck(As<ISch_GraphicalObject>(pin.get())->GetState_OwnerPartId(owner));
        // Pins with owner part 0 are taken along with the current part's own.
        if (owner == 0 || owner == part) list.push_back(pin);
    }
}

// The first-level pins of one part in one display mode; empty for a null component. It has an
// iterator of its own, so it does not depend on what CollectChildren was asked for.
std::vector<ComPtr<ISch_BasicContainer>> TSCHCommonExporter::GetPartPins(ISch_Component* component, int32_t partId,
                                                                         int32_t mode) {
    std::vector<ComPtr<ISch_BasicContainer>> pins;
    if (!component) return pins;
    ISch_Iterator* raw = nullptr;
    OleCheck(component->SchIterator_Create(raw));
    ComPtr<ISch_Iterator> iterator = ComPtr<ISch_Iterator>::attach(raw);
    try {
        OleCheck(iterator->AddObjectKindFilter(MkSet({eSchPin})));
        OleCheck(iterator->SetIteratorMode(eIterateFirstLevel));
        OleCheck(iterator->AddPartFilter(partId, mode));
        ComPtr<ISch_BasicContainer> object =
            ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& o) { return iterator->FirstSchObject(o); });
        while (object) {
            if (KindOf(object.get()) == eSchPin) pins.push_back(object);
            object = ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& o) { return iterator->NextSchObject(o); });
        }
    } catch (...) {
        component->SchIterator_Destroy(iterator.get());
        throw;
    }
    component->SchIterator_Destroy(iterator.get());
    return pins;
}

// An empty record for a host kind, or null for a kind without one. Related kinds share a record
// type: both rectangles become a box, both arcs an arc, a pie and a polygon a filled graphic, a
// Bezier curve and a polyline a polyline, a label and a text frame a comment text. Callers cast
// the result to the type they fill, so a changed code here needs the matching cast there.
TDboGraphicInstance* TSCHCommonExporter::CreateGraphic(int32_t hostKind) {
    int code = 0;
    switch (hostKind) {
    case eSchRectangle:
    case eSchRoundRectangle: code = 55; break;
    case eSchLine: code = 56; break;
    case eSchArc:
    case eSchEllipticalArc: code = 57; break;
    case eSchEllipse: code = 58; break;
    case eSchPie:
    case eSchPolygon: code = 59; break;
    case eSchPolyline:
    case eSchBezier:
    case eSchIeeeSymbol: code = 60; break;
    case eSchTextFrame:
    case eSchLabel: code = 61; break;
    case eSchImage: code = 62; break;
    default: return nullptr;
    }
    return CreateDboGraphicByType(FDesign, code);
}

void TSCHCommonExporter::ExportGraphics(TDboGraphicInstanceList& list) {
    std::vector<ComPtr<ISch_BasicContainer>> objects;
    CollectChildren(objects,
                    MkSet({eSchRectangle, eSchLine, eSchArc, eSchEllipticalArc, eSchRoundRectangle, eSchImage, eSchPie,
                           eSchTextFrame, eSchEllipse, eSchPolygon, eSchPolyline, eSchBezier, eSchLabel,
                           eSchIeeeSymbol}),
                    eIterateFirstLevel);
    // Skips entries cleared by FixLibraryPins and objects that give no record, so the list
    // receives no null. The records keep the order of the host objects.
    for (auto& object : objects) {
        if (!object) continue;
        if (TDboGraphicInstance* record = ExportObject(object.get(), KindOf(object.get()))) list.Add(record);
    }
}

// Chooses the export method by kind and hands it the matching interface. Null when the object
// lacks that interface or the kind has no case here. The caller takes over the record returned.
TDboGraphicInstance* TSCHCommonExporter::ExportObject(ISch_BasicContainer* object, int32_t kind) {
    switch (kind) {
    case eSchRectangle:
        if (auto r = As<ISch_Rectangle>(object)) return ExportRectangle(r.get());
        break;
    case eSchLine:
        if (auto l = As<ISch_Line>(object)) return ExportLine(l.get());
        break;
    case eSchArc:
        if (auto a = As<ISch_Arc>(object)) return ExportArc(a.get());
        break;
    case eSchEllipticalArc:
        if (auto a = As<ISch_EllipticalArc>(object)) return ExportEllipticalArc(a.get());
        break;
    case eSchRoundRectangle:
        if (auto r = As<ISch_RoundRectangle>(object)) return ExportRoundRectangle(r.get());
        break;
    case eSchImage:
        if (auto i = As<ISch_Image>(object)) return ExportImage(i.get());
        break;
    case eSchPie:
        if (auto p = As<ISch_Pie>(object)) return ExportPie(p.get());
        break;
    case eSchTextFrame:
        if (auto t = As<ISch_TextFrame>(object)) return ExportTextFrame(t.get());
        break;
    case eSchEllipse:
        if (auto e = As<ISch_Ellipse>(object)) return ExportEllipse(e.get());
        break;
    case eSchPolygon:
        if (auto p = As<ISch_Polygon>(object)) return ExportPolygon(p.get());
        break;
    case eSchPolyline:
        if (auto p = As<ISch_Polyline>(object)) return ExportPolyline(p.get());
        break;
    case eSchBezier:
        if (auto b = As<ISch_Bezier>(object)) return ExportBezier(b.get());
        break;
    case eSchLabel:
        if (auto l = As<ISch_Label>(object)) return ExportLabel(l.get());
        break;
    default: break;  // IEEE symbols are drawn by the library views' own export
    }
    return nullptr;
}

// Moves the box and the text location together, keeping the rule of ExportLabel and
// ExportTextFrame that the text starts at the box's upper left corner. The values are in record
// coordinates, where Y grows downwards, hence bottom = top + height.
void MoveTextCorner(TDboCommentText& text, int32_t left, int32_t top, int32_t width, int32_t height) {
    text.BoundBoxLeft = left;
    text.BoundBoxTop = top;
    text.BoundBoxRight = left + width;
    text.BoundBoxBott = top + height;
    text.TxtLocationX = left;
    text.TxtLocationY = top;
}

TDboGraphicInstance* TSCHCommonExporter::ExportLabel(ISch_Label* label) {
    auto* r = dynamic_cast<TDboCommentText*>(CreateGraphic(eSchLabel));
    if (!r) return nullptr;
    // The same pattern serves the other export methods: the unique_ptr deletes the record when a
    // later host call raises, and release hands it to the caller at the end.
    std::unique_ptr<TDboGraphicInstance> owner(r);
    TCoordRect box;
    OleCheck(label->GetState_BoundingRectangle(box));
    r->BoundBoxLeft = ToX(box.Left);
    r->BoundBoxTop = ToY(box.Top);
    // Once each: the old doubled right and bottom pointed far off the text.
    r->BoundBoxRight = ToX(box.Right);
    r->BoundBoxBott = ToY(box.Bottom);
    r->TxtLocationX = r->BoundBoxLeft;
    r->TxtLocationY = r->BoundBoxTop;
    int32_t font = 0, color = 0, orientation = 0;
    WideString text;
    OleCheck(label->GetState_FontId(font));
    OleCheck(label->GetState_Text(text));
    OleCheck(label->GetState_Color(color));
    OleCheck(label->GetState_Orientation(orientation));
    // The record holds the number the shared font table gives, not the host's font id. AddFont
    // also registers the font, which is how it gets into the list ExportFonts writes.
    r->FontID = FontTableManager().AddFont(font);
    r->Txt = A(text);
    SetColor(r, color);
    // The two low bits keep the four quarter turns, 0 to 3.
    r->SetRotation(orientation & 3);
    return owner.release();
}

TDboGraphicInstance* TSCHCommonExporter::ExportTextFrame(ISch_TextFrame* frame) {
    auto* r = dynamic_cast<TDboCommentText*>(CreateGraphic(eSchTextFrame));
    if (!r) return nullptr;
    std::unique_ptr<TDboGraphicInstance> owner(r);
    TLocation a, b;
    OleCheck(frame->GetState_Location(a));
    OleCheck(frame->GetState_Corner(b));
    // Location and corner may be any two opposite corners, so the edges are sorted here. Host Y
    // grows upwards, which makes the larger Y the top.
    r->BoundBoxLeft = ToX(std::min(a.X, b.X));
    r->BoundBoxTop = ToY(std::max(a.Y, b.Y));
    r->BoundBoxRight = ToX(std::max(a.X, b.X));
    r->BoundBoxBott = ToY(std::min(a.Y, b.Y));
    r->TxtLocationX = r->BoundBoxLeft;
    r->TxtLocationY = r->BoundBoxTop;
    int32_t font = 0, color = 0;
    WideString text;
    OleCheck(frame->GetState_FontId(font));
    OleCheck(frame->GetState_Text(text));
    OleCheck(frame->GetState_Color(color));
    r->FontID = FontTableManager().AddFont(font);
    r->Txt = A(text);
    SetColor(r, color);
    return owner.release();
}

// Writes an arc of a full turn as an ellipse. A host ellipse is made just for this, passed through
// ExportEllipse so that snapping and mapping are the same as for a real one, and destroyed again;
// it is not added to a document. Without a server there is no record.
TDboGraphicInstance* TSCHCommonExporter::ExportFullEllipse(ISch_GraphicalObject* source, TLocation centre,
                                                           int32_t rx, int32_t ry, int32_t lineWidth) {
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    if (!server) return nullptr;
    ComPtr<ISch_BasicContainer> made = ComFetch<ISch_BasicContainer>(
        [&](ISch_BasicContainer*& o) { return server->SchObjectFactory(eSchEllipse, eCreate_Default, o); });
    ComPtr<ISch_Ellipse> ellipse = made.as<ISch_Ellipse>();
    if (!ellipse) return nullptr;
    TDboGraphicInstance* result = nullptr;
    try {
        int32_t color = 0;
        OleCheck(source->GetState_Color(color));
        OleCheck(ellipse->SetState_LineWidth(lineWidth));
        OleCheck(ellipse->SetState_Color(color));
        // ExportEllipse takes the record's colour from the area colour, so the arc's line colour
        // has to be set there too.
        OleCheck(ellipse->SetState_AreaColor(color));
        OleCheck(ellipse->SetState_Radius(rx));
        OleCheck(ellipse->SetState_SecondaryRadius(ry));
        OleCheck(ellipse->SetState_Location(centre));
        OleCheck(ellipse->SetState_IsSolid(false));
        result = ExportEllipse(ellipse.get());
    } catch (...) {
        // The temporary ellipse belongs to no container, so it is destroyed here as well before
        // the error goes on.
        server->DestroySchObject(made.get());
        throw;
    }
    server->DestroySchObject(made.get());
    return result;
}

TDboGraphicInstance* TSCHCommonExporter::ExportArc(ISch_Arc* arc) {
    TLocation c;
    int32_t radius = 0, width = 0, color = 0;
    double start = 0, end = 0;
    OleCheck(arc->GetState_Location(c));
    OleCheck(arc->GetState_Radius(radius));
    OleCheck(arc->GetState_StartAngle(start));
    OleCheck(arc->GetState_EndAngle(end));
    OleCheck(arc->GetState_LineWidth(width));
    // Tested before snapping, as ExportEllipse snaps the centre and radii itself. The start and
    // end points of a full turn would fall together, and the record describes an arc by these two
    // points.
    if (IsFullTurn(start, end)) return ExportFullEllipse(arc, c, radius, radius, width);
    c = SnapPoint(c), radius = SnapLength(radius);
    auto* r = dynamic_cast<TDboArc*>(CreateGraphic(eSchArc));
    if (!r) return nullptr;
    std::unique_ptr<TDboGraphicInstance> owner(r);
    // The box is that of the whole circle, not of the piece drawn; the start and end points below
    // pick the piece. Both come from the snapped centre and radius, so they fit each other. With
    // the centre at 0,0 and radius 100, an arc from 0 to 90 degrees starts at 100,0 and ends at
    // 0,100 in host coordinates.
    r->BoundBoxLeft = ToX(c.X - radius);
    r->BoundBoxTop = ToY(c.Y + radius);
    r->BoundBoxRight = ToX(c.X + radius);
    r->BoundBoxBott = ToY(c.Y - radius);
    const double s = start * kPi / 180.0, e = end * kPi / 180.0;
    r->AStartX = ToX(Round(c.X + radius * std::cos(s)));
    r->AStartY = ToY(Round(c.Y + radius * std::sin(s)));
    r->AEndX = ToX(Round(c.X + radius * std::cos(e)));
    r->AEndY = ToY(Round(c.Y + radius * std::sin(e)));
    r->LineWidth = MapDboLineWidth(width);
    r->LineStyle = 0;
    OleCheck(arc->GetState_Color(color));
    SetColor(r, color);
    return owner.release();
}

TDboGraphicInstance* TSCHCommonExporter::ExportEllipticalArc(ISch_EllipticalArc* arc) {
    TLocation c;
    int32_t rx = 0, ry = 0, width = 0, color = 0;
    double start = 0, end = 0;
    OleCheck(arc->GetState_Location(c));
    OleCheck(arc->GetState_Radius(rx));
    OleCheck(arc->GetState_SecondaryRadius(ry));
    OleCheck(arc->GetState_StartAngle(start));
    OleCheck(arc->GetState_EndAngle(end));
    OleCheck(arc->GetState_LineWidth(width));
    if (IsFullTurn(start, end)) return ExportFullEllipse(arc, c, rx, ry, width);
    c = SnapPoint(c), rx = SnapLength(rx), ry = SnapLength(ry);
    auto* r = dynamic_cast<TDboArc*>(CreateGraphic(eSchEllipticalArc));
    if (!r) return nullptr;
    std::unique_ptr<TDboGraphicInstance> owner(r);
    r->BoundBoxLeft = ToX(c.X - rx);
    r->BoundBoxTop = ToY(c.Y + ry);
    r->BoundBoxRight = ToX(c.X + rx);
    r->BoundBoxBott = ToY(c.Y - ry);
    // The radius differs from one direction to another, so each end gets its own. With one radius
    // for both, the ends would lie off the ellipse that the box describes.
    const double rs = EllipseRadiusAt(rx, ry, start), re = EllipseRadiusAt(rx, ry, end);
    const double s = start * kPi / 180.0, e = end * kPi / 180.0;
    r->AStartX = ToX(Round(c.X + rs * std::cos(s)));
    r->AStartY = ToY(Round(c.Y + rs * std::sin(s)));
    r->AEndX = ToX(Round(c.X + re * std::cos(e)));
    r->AEndY = ToY(Round(c.Y + re * std::sin(e)));
    r->LineWidth = MapDboLineWidth(width);
    OleCheck(arc->GetState_Color(color));
    SetColor(r, color);
    return owner.release();
}

TDboGraphicInstance* TSCHCommonExporter::ExportEllipse(ISch_Ellipse* ellipse) {
    auto* r = dynamic_cast<TDboEllipse*>(CreateGraphic(eSchEllipse));
    if (!r) return nullptr;
    std::unique_ptr<TDboGraphicInstance> owner(r);
    TLocation c;
    int32_t rx = 0, ry = 0, width = 0, color = 0;
    bool solid = false;
    OleCheck(ellipse->GetState_Location(c));
    OleCheck(ellipse->GetState_Radius(rx));
    OleCheck(ellipse->GetState_SecondaryRadius(ry));
    OleCheck(ellipse->GetState_LineWidth(width));
    OleCheck(ellipse->GetState_IsSolid(solid));
    // The record has a single colour, and for an ellipse it is the fill's, also when the ellipse
    // is not solid.
    OleCheck(ellipse->GetState_AreaColor(color));
    c = SnapPoint(c), rx = SnapLength(rx), ry = SnapLength(ry);
    r->BoundBoxLeft = ToX(c.X - rx);
    r->BoundBoxTop = ToY(c.Y + ry);
    r->BoundBoxRight = ToX(c.X + rx);
    r->BoundBoxBott = ToY(c.Y - ry);
    r->LineWidth = MapDboLineWidth(width);
    // Fill style 0 is solid and 1 is hollow, here as for polygons, pies and rectangles.
    r->FillStyle = solid ? 0 : 1;
    SetColor(r, color);
    return owner.release();
}

TDboGraphicInstance* TSCHCommonExporter::ExportLine(ISch_Line* line) {
    auto* r = dynamic_cast<TDboLine*>(CreateGraphic(eSchLine));
    if (!r) return nullptr;
    std::unique_ptr<TDboGraphicInstance> owner(r);
    TLocation a, b;
    int32_t width = 0, style = 0, color = 0;
    OleCheck(line->GetState_Location(a));
    OleCheck(line->GetState_Corner(b));
    OleCheck(line->GetState_LineWidth(width));
    OleCheck(line->GetState_LineStyle(style));
    OleCheck(line->GetState_Color(color));
    r->LStartX = ToX(a.X);
    r->LStartY = ToY(a.Y);
    r->LEndX = ToX(b.X);
    r->LEndY = ToY(b.Y);
    r->LineWidth = MapDboLineWidth(width);
    r->LineStyle = MapDboLineStyle(style);
    SetColor(r, color);
    return owner.release();
}

namespace {

// Copies the vertices in their order, converted to record coordinates. The host counts them from
// 1, so the loop includes the count itself. Polylines and Bezier curves come through here too.
void AddVertices(TSCHCommonExporter& e, ISch_Polygon* polygon, TDboVertices& vertices) {
    int32_t count = 0;
    OleCheck(polygon->GetState_VerticesCount(count));
    for (int32_t i = 1; i <= count; ++i) {
        TLocation v;
        OleCheck(polygon->GetState_Vertex(i, v));
        vertices.AddVertex(e.ToX(v.X), e.ToY(v.Y));
    }
}

}  // namespace

TDboGraphicInstance* TSCHCommonExporter::ExportPolyline(ISch_Polyline* polyline) {
    auto* r = dynamic_cast<TDboPolyLine*>(CreateGraphic(eSchPolyline));
    if (!r) return nullptr;
    std::unique_ptr<TDboGraphicInstance> owner(r);
    AddVertices(*this, polyline, r->Vertices);
    int32_t width = 0, style = 0, color = 0;
    OleCheck(polyline->GetState_LineWidth(width));
    OleCheck(polyline->GetState_LineStyle(style));
    OleCheck(polyline->GetState_Color(color));
    r->LineWidth = MapDboLineWidth(width);
    r->LineStyle = MapDboLineStyle(style);
    SetColor(r, color);
    return owner.release();
}

TDboGraphicInstance* TSCHCommonExporter::ExportBezier(ISch_Bezier* bezier) {
    auto* r = dynamic_cast<TDboPolyLine*>(CreateGraphic(eSchBezier));
    if (!r) return nullptr;
    std::unique_ptr<TDboGraphicInstance> owner(r);
    // The curve's vertices are written as the corners of a polyline; no points along the curve are
    // worked out.
    AddVertices(*this, bezier, r->Vertices);
    int32_t width = 0, color = 0;
    OleCheck(bezier->GetState_LineWidth(width));
    OleCheck(bezier->GetState_Color(color));
    r->LineWidth = MapDboLineWidth(width);
    SetColor(r, color);
    return owner.release();
}

TDboGraphicInstance* TSCHCommonExporter::ExportPolygon(ISch_Polygon* polygon) {
    auto* r = dynamic_cast<TDboFilledGraphic*>(CreateGraphic(eSchPolygon));
    if (!r) return nullptr;
    std::unique_ptr<TDboGraphicInstance> owner(r);
    AddVertices(*this, polygon, r->Vertices);
    int32_t width = 0, color = 0;
    bool solid = false;
    OleCheck(polygon->GetState_LineWidth(width));
    OleCheck(polygon->GetState_IsSolid(solid));
    // As for the ellipse, the one colour of the record is the area colour.
    OleCheck(polygon->GetState_AreaColor(color));
    r->LineWidth = MapDboLineWidth(width);
    r->FillStyle = solid ? 0 : 1;
    SetColor(r, color);
    return owner.release();
}

TDboGraphicInstance* TSCHCommonExporter::ExportPie(ISch_Pie* pie) {
    auto* r = dynamic_cast<TDboFilledGraphic*>(CreateGraphic(eSchPie));
    if (!r) return nullptr;
    std::unique_ptr<TDboGraphicInstance> owner(r);
    TLocation c;
    int32_t radius = 0, width = 0, color = 0;
    double start = 0, end = 0;
    bool solid = false;
    OleCheck(pie->GetState_Location(c));
    OleCheck(pie->GetState_Radius(radius));
    OleCheck(pie->GetState_StartAngle(start));
    OleCheck(pie->GetState_EndAngle(end));
    OleCheck(pie->GetState_LineWidth(width));
    OleCheck(pie->GetState_IsSolid(solid));
    OleCheck(pie->GetState_AreaColor(color));
    // The outline is worked out in host coordinates and each point converted after that, so the
    // angles keep the host's direction of turning.
    for (const TLocation& p : PieVertices(c, radius, start, end)) r->Vertices.AddVertex(ToX(p.X), ToY(p.Y));
    r->LineWidth = MapDboLineWidth(width);
    r->FillStyle = solid ? 0 : 1;
    SetColor(r, color);
    return owner.release();
}

TDboGraphicInstance* TSCHCommonExporter::ExportRectangle(ISch_Rectangle* rectangle) {
    auto* r = dynamic_cast<TDboBox*>(CreateGraphic(eSchRectangle));
    if (!r) return nullptr;
    std::unique_ptr<TDboGraphicInstance> owner(r);
    TLocation a, b;
    int32_t width = 0, color = 0;
    bool solid = false;
    OleCheck(rectangle->GetState_Location(a));
    OleCheck(rectangle->GetState_Corner(b));
    OleCheck(rectangle->GetState_LineWidth(width));
    OleCheck(rectangle->GetState_IsSolid(solid));
    OleCheck(rectangle->GetState_AreaColor(color));
    // The corners as the import gives them back: the location the lower
    // one, each keeping its X.
    r->UpperLeftX = ToX(a.X);
    r->UpperLeftY = ToY(std::min(a.Y, b.Y));
    r->LowerRightX = ToX(b.X);
    r->LowerRightY = ToY(std::max(a.Y, b.Y));
    r->LineWidth = MapDboLineWidth(width);
    // Hollow when the host rectangle is, and with the user's setting on also when it is solid.
    // ExportRoundRectangle turns the setting off for its own call.
    r->FillStyle = !solid || FExportHollowRectangles ? 1 : 0;
    SetColor(r, color);
    return owner.release();
}

// Written as a plain box by ExportRectangle; the rounding of the corners is not read. The setting
// for hollow rectangles is switched off meanwhile, so a solid round rectangle stays solid. It is a
// member shared with the rectangles that follow, so it is put back on both ways out.
TDboGraphicInstance* TSCHCommonExporter::ExportRoundRectangle(ISch_RoundRectangle* rectangle) {
    const bool hollow = FExportHollowRectangles;
    FExportHollowRectangles = false;
    TDboGraphicInstance* r = nullptr;
    try {
        r = ExportRectangle(rectangle);
    } catch (...) {
        FExportHollowRectangles = hollow;
        throw;
    }
    FExportHollowRectangles = hollow;
    return r;
}

TDboGraphicInstance* TSCHCommonExporter::ExportImage(ISch_Image* image) {
    bool embedded = false;
    WideString file;
    OleCheck(image->GetState_EmbedImage(embedded));
    OleCheck(image->GetState_FileName(file));
    // A linked picture whose file is gone gives no record; an embedded one does not depend on the
    // file.
    if (!embedded && !FileExists(A(file))) return nullptr;
    auto* r = dynamic_cast<TDboBitmap*>(CreateGraphic(eSchImage));
    if (!r) return nullptr;
    std::unique_ptr<TDboGraphicInstance> owner(r);
    TLocation a, b;
    OleCheck(image->GetState_Location(a));
    OleCheck(image->GetState_Corner(b));
    // The corners are taken as they come: the location as lower left, the other corner as upper
    // right.
    r->BoundBoxLeft = ToX(a.X);
    r->BoundBoxTop = ToY(b.Y);
    r->BoundBoxRight = ToX(b.X);
    r->BoundBoxBott = ToY(a.Y);
    // A bitmap file gives its picture: the file without its 14-byte header.
    std::vector<uint8_t> dib;
    // The size is tested before the first two bytes are looked at, so a short or empty file is not
    // read past its end. More than 12 bytes must follow the file header, and the file must begin
    // with BM; otherwise dib stays empty.
    std::string bytes;
    if (!embedded && ReadWholeFile(A(file), bytes) && bytes.size() > 14 + 12 && bytes[0] == 'B' && bytes[1] == 'M')
        dib.assign(bytes.begin() + 14, bytes.end());
    r->SetBitmap(dib);
    return owner.release();
}

// ---------------------------------------------------------------------------
// Pins and parameters

TDboPin* TSCHCommonExporter::ExportPin(ISch_Pin* pin) {
    WideString name, designator;
    OleCheck(pin->GetState_Name(name));
    OleCheck(pin->GetState_Designator(designator));
    // A pin without a name goes by its designator, and the choice between bus and scalar below
    // looks at the name chosen here.
    const AnsiString pinName = A(name.empty() ? designator : name);
    std::unique_ptr<TDboPin> r;
    // Two dots mark a range, as in D0..D7, and make a bus pin.
    if (pinName.find("..") != AnsiString::npos) r = std::make_unique<TDboPinBus>(FDesign);
    else r = std::make_unique<TDboPinScalar>(FDesign);
    r->PinName = pinName;
    TLocation at;
    int32_t length = 0, orientation = 0, electrical = 0, inner = 0, outer = 0;
    bool hidden = false;
    OleCheck(pin->GetState_Location(at));
    OleCheck(pin->GetState_PinLength(length));
    OleCheck(pin->GetState_Orientation(orientation));
    OleCheck(pin->GetState_Electrical(electrical));
    OleCheck(pin->GetState_Symbol_InnerEdge(inner));
    OleCheck(pin->GetState_Symbol_OuterEdge(outer));
    OleCheck(pin->GetState_IsHidden(hidden));
    // Both ends start at the pin's location; the switch then moves the end point along one axis,
    // so the other coordinate stays equal.
    r->OffsetX = r->EndX = ToX(at.X);
    r->OffsetY = r->EndY = ToY(at.Y);
    // 100000 host units make one record unit and a remainder is dropped: 2050000 gives 20.
    const int32_t len = length / 100000;
    // Quarter turns: 0 right, 1 up, 2 left, 3 down. Record Y grows downwards, so up subtracts:
    // from 50,40 with length 20, orientation 1 ends at 50,20.
    switch (orientation & 3) {
    case 0: r->EndX = r->OffsetX + len; break;
    case 1: r->EndY = r->OffsetY - len; break;
    case 2: r->EndX = r->OffsetX - len; break;
    default: r->EndY = r->OffsetY + len; break;
    }
    r->PinType = electrical;
    r->SetAttribute02(inner == 3);
    r->SetAttribute04(outer == 1);
    // The flag has the opposite sense of the host's: it is set for a pin that is shown.
    r->SetAttribute20(!hidden);
    // The pin's own location goes along as the origin, because shown parameters are stored
    // relative to their owner.
    ExportParameters(*r, pin, at);
    return r.release();
}

// Searches all levels below the host object. For a library the pins come from FixLibraryPins
// instead, and the entries it cleared are skipped.
void TSCHCommonExporter::ExportPins(TDboPinList& list) {
    std::vector<ComPtr<ISch_BasicContainer>> objects;
    CollectChildren(objects, MkSet({eSchPin}), eIterateAllLevels);
    for (auto& object : objects) {
        if (!object) continue;
        if (ComPtr<ISch_Pin> pin = object.as<ISch_Pin>()) list.Add(ExportPin(pin.get()));
    }
}

// Writes the parameters lying directly on a component, pin, port or sheet symbol as properties of
// the record; other kinds are left alone. They are gathered first and written after the iterator
// is destroyed, so the writing needs no clean-up of its own. The owner is the host location from
// which shown parameters are measured.
void TSCHCommonExporter::ExportParameters(TDboBaseObject& record, ISch_BasicContainer* object, TLocation owner) {
    const int32_t kind = KindOf(object);
    if (kind != eSchComponent && kind != eSchPin && kind != eSchPort && kind != eSchSheetSymbol) return;
    if (!As<ISch_GraphicalObject>(object)) return;
    ISch_Iterator* raw = nullptr;
    OleCheck(object->SchIterator_Create(raw));
    ComPtr<ISch_Iterator> iterator = ComPtr<ISch_Iterator>::attach(raw);
    std::vector<ComPtr<ISch_Parameter>> parameters;
    try {
        OleCheck(iterator->AddObjectKindFilter(MkSet({eSchParameter})));
        OleCheck(iterator->SetIteratorMode(eIterateFirstLevel));
        ComPtr<ISch_BasicContainer> child =
            ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& o) { return iterator->FirstSchObject(o); });
        while (child) {
            if (ComPtr<ISch_Parameter> p = child.as<ISch_Parameter>()) parameters.push_back(p);
            child = ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& o) { return iterator->NextSchObject(o); });
        }
    } catch (...) {
        object->SchIterator_Destroy(iterator.get());
        throw;
    }
    object->SchIterator_Destroy(iterator.get());
    for (auto& p : parameters) {
        if (kind == eSchComponent) {
            WideString name;
            OleCheck(p->GetState_Name(name));
            // Left out for components, in whatever letter case; pins, ports and sheet symbols do
            // write parameters of these names.
            if (SameText(A(name), "Comment") || SameText(A(name), "Value")) continue;
        }
        ExportParameter(record, p.get(), owner);
    }
}

// The place ExportParameterAs starts from, before it takes off the shift for the orientation. It
// is the stored location, and the text is not used for it.
TLocation TSCHCommonExporter::ParameterPlace(ISch_Parameter* parameter, const AnsiString&) {
    TLocation at;
    OleCheck(parameter->GetState_Location(at));
    return at;
}

// Stores the parameter under its own name; ExportParameterAs is separate so that a caller can give
// another one.
void TSCHCommonExporter::ExportParameter(TDboBaseObject& record, ISch_Parameter* parameter, TLocation owner) {
    WideString name;
    OleCheck(parameter->GetState_Name(name));
    ExportParameterAs(record, A(name), parameter, owner);
}

void TSCHCommonExporter::ExportParameterAs(TDboBaseObject& record, const AnsiString& name, ISch_Parameter* parameter,
                                           TLocation owner) {
    WideString text;
    bool hidden = false;
    OleCheck(parameter->GetState_Text(text));
    OleCheck(parameter->GetState_IsHidden(hidden));
    // A hidden parameter becomes a property with name and value alone. It has no place on the
    // drawing, so its position, font and colour are not read and its font is not registered.
    if (hidden) {
        NoteSpelling(record.SetProperty(name, A(text)), name, A(text));
        return;
    }
    int32_t color = 0, orientation = 0, font = 0;
    TCoordRect box;
    TLocation at;
    OleCheck(parameter->GetState_Color(color));
    OleCheck(parameter->GetState_Orientation(orientation));
    OleCheck(parameter->GetState_FontId(font));
    OleCheck(parameter->GetState_BoundingRectangle(box));
    at = ParameterPlace(parameter, A(text));
    // The import moves a shown parameter by its orientation once placed:
    // written that much back, it comes back where it is.
    const TLocation shift = ParameterShiftForOrientation(parameter);
    at.X -= shift.X, at.Y -= shift.Y;
    // Stored as an offset from the owner, with Y turned round because host Y grows upwards and
    // record Y downwards. A text at 300,500 with its owner at 100,200 gives 200 and -300 before
    // ToSize, to the right and above.
    record.AddVisibleProperty(name, A(text), ToSize(at.X - owner.X), ToSize(owner.Y - at.Y), 0, 0,
                              FontTableManager().AddFont(font), orientation & 3, LoggedColor(color));
    // The property is looked up again by name, so the check sees the spelling the record really
    // holds.
    NoteSpelling(record.FindProperty(name), name, A(text));
}
