/*
 * Reads the components of a schematic library and builds from each a Capture part or symbol record
 * in the design. The library exporter works inside a transaction and hands each component to a
 * part or a symbol exporter; both fill their views through one common routine. The host's current
 * part and display mode are shared state that decides which children and bounds are seen, so they
 * are set before reading. A part's frame is fixed at construction and serves all its views.
 * Packages are built before parts, which take their names from them.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>

#include "FontTableManager.h"
#include "RT_ClientServerInterface.h"
#include "Rt_Schematic.h"
#include "SCHExport.h"
#include "SchUtil.h"
#include "SysUtils.h"

namespace {

AnsiString A(const WideString& s) { return WideToAnsiString(s); }

AnsiString LibReference(ISch_Component* component) {
    WideString name;
    OleCheck(component->GetState_LibReference(name));
    return A(name);
}

// Gathers the whole list before returning, so the iterator is already gone when a caller starts to
// change the library's current component, part or display mode.
std::vector<ComPtr<ISch_Component>> LibraryComponents(ISch_Lib* library) {
    std::vector<ComPtr<ISch_Component>> list;
    ISch_Iterator* raw = nullptr;
    OleCheck(library->SchLibIterator_Create(raw));
    ComPtr<ISch_Iterator> iterator = ComPtr<ISch_Iterator>::attach(raw);
    try {
        OleCheck(iterator->AddObjectKindFilter(MkSet({eSchComponent})));
        ComPtr<ISch_BasicContainer> object =
            ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& o) { return iterator->FirstSchObject(o); });
        while (object) {
            if (ComPtr<ISch_Component> c = object.as<ISch_Component>()) list.push_back(c);
            object = ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& o) { return iterator->NextSchObject(o); });
        }
    } catch (...) {
        // The iterator goes back to the library on the failing path as well. The result isn't
        // checked, so the first exception is the one that travels on.
        library->SchIterator_Destroy(iterator.get());
        throw;
    }
    library->SchIterator_Destroy(iterator.get());
    return list;
}

// Start value for a minimum, and negated for a maximum, in RawBounds: the first real box replaces
// it on all four sides. Its negative still fits in 32 bits.
constexpr int32_t kNoMinimum = 0x7FFFFFFE;

int32_t KindOfObject(ISch_BasicContainer* object) {
    int32_t kind = 0;
    if (object) OleCheck(object->GetState_ObjectId(kind));
    return kind;
}

AnsiString Quoted(const WideString& text) { return "\"" + A(text) + "\""; }

// The component's parameter of that name, or nothing.
ComPtr<ISch_Parameter> NamedParameter(ISch_Component* component, const AnsiString& name) {
    return FindSchParameterByName(component, name);
}

// A missing parameter reads as empty text, so callers can compare texts without testing for null
// first.
WideString TextOf(ISch_Parameter* parameter) {
    WideString text;
    if (parameter) OleCheck(parameter->GetState_Text(text));
    return text;
}

}  // namespace

// ---------------------------------------------------------------------------
// TSCHCommonLibraryExporter

TDboGraphicInstance* TSCHCommonLibraryExporter::CreateGraphic(int32_t hostKind) {
    // Several host kinds share one record type: a round rectangle becomes the same record as a
    // rectangle, and a bezier the same as a polyline. NoteUnheld reports the kinds that lose
    // something this way. A kind not listed gives null.
    int code = 0;
    switch (hostKind) {
    case eSchRectangle:
    case eSchRoundRectangle: code = 40; break;
    case eSchLine: code = 41; break;
    case eSchArc:
    case eSchEllipticalArc: code = 42; break;
    case eSchEllipse: code = 43; break;
    case eSchPie:
    case eSchPolygon: code = 44; break;
    case eSchPolyline:
    case eSchBezier:
    case eSchIeeeSymbol: code = 45; break;
    case eSchTextFrame:
    case eSchLabel: code = 46; break;
    case eSchImage: code = 47; break;
    default: return nullptr;
    }
    return CreateDboGraphicByType(FDesign, code);
}

TDboGraphicInstance* TSCHCommonLibraryExporter::ExportLabel(ISch_Label* label) {
    TDboGraphicInstance* record = TSCHCommonExporter::ExportLabel(label);
    // A null or a record of another type is returned as the base class made it; only a comment
    // text is moved.
    auto* text = dynamic_cast<TDboCommentText*>(record);
    if (!text) return record;
    // The library import puts a label at the text's corner moved by the
    // rotation of its font; written that much back from its location, it
    // comes back where it is. The box keeps the label's size.
    TLocation at;
    OleCheck(label->GetState_Location(at));
    // The shift is subtracted in x and added in y: a label at x 1000000 with a shift of 200000 is
    // written from x 800000. It is applied in host units, before conversion.
    const TLocation shift = LabelShiftAtFont(label);
    TCoordRect box;
    OleCheck(label->GetState_BoundingRectangle(box));
    MoveTextCorner(*text, ToX(at.X - shift.X), ToY(at.Y + shift.Y), ToSize(box.Right - box.Left),
                   ToSize(box.Top - box.Bottom));
    return record;
}

// Joins the boxes of the drawing objects on the first level, in host coordinates with y upward.
// Pins aren't among the kinds collected, so they never widen the frame. The result depends on the
// part and display mode the host currently shows.
void TSCHCommonLibraryExporter::RawBounds(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) {
    left = kNoMinimum, bottom = kNoMinimum, top = -kNoMinimum, right = -kNoMinimum;
    std::vector<ComPtr<ISch_BasicContainer>> objects;
    CollectChildren(objects,
                    MkSet({eSchRectangle, eSchLine, eSchArc, eSchEllipticalArc, eSchRoundRectangle, eSchImage, eSchPie,
                           eSchTextFrame, eSchEllipse, eSchPolygon, eSchPolyline, eSchBezier, eSchLabel,
                           eSchIeeeSymbol}),
                    eIterateFirstLevel);
    bool any = false;
    for (auto& object : objects) {
        ComPtr<ISch_GraphicalObject> g = object.as<ISch_GraphicalObject>();
        if (!g) continue;
        TCoordRect box;
        OleCheck(g->GetState_BoundingRectangle(box));
        // An elliptical arc spans its whole ellipse, as an arc its circle:
        // an arc read back as an elliptical arc gives the same frame.
        if (ComPtr<ISch_EllipticalArc> arc = object.as<ISch_EllipticalArc>()) {
            TLocation c;
            int32_t rx = 0, ry = 0;
            OleCheck(arc->GetState_Location(c));
            OleCheck(arc->GetState_Radius(rx));
            OleCheck(arc->GetState_SecondaryRadius(ry));
            // Absolute radii keep left below right and bottom below top in the box built next.
            rx = std::abs(rx), ry = std::abs(ry);
            // A centre at (500000, 0) with radii 300000 and 100000 gives left 200000, right
            // 800000, top 100000 and bottom -100000, even if the arc covers only a quarter of
            // that.
            box.Left = c.X - rx, box.Right = c.X + rx, box.Top = c.Y + ry, box.Bottom = c.Y - ry;
        }
        // A label is written at its anchor and read back from its corner
        // there: its box is taken where it will lie.
        if (ComPtr<ISch_Label> label = object.as<ISch_Label>()) {
            int32_t justification = 0, orientation = 0;
            OleCheck(label->GetState_Justification(justification));
            OleCheck(label->GetState_Orientation(orientation));
            // Only a justified label that lies unturned is moved. The kind is tested too, because
            // other objects, such as designators and parameters, can also be reached through the
            // label interface.
            if (justification != 0 && (orientation & 3) == 0 && KindOfObject(object.get()) == eSchLabel) {
                TLocation at;
                OleCheck(label->GetState_Location(at));
                // The right edge is set first, since it needs the old left edge for the width. A
                // box from 100 to 400 with its anchor at 250 becomes 250 to 550.
                box.Right = at.X + (box.Right - box.Left), box.Left = at.X;
                box.Top = at.Y + (box.Top - box.Bottom), box.Bottom = at.Y;
            }
        }
        left = std::min(left, box.Left);
        top = std::max(top, box.Top);
        right = std::max(right, box.Right);
        bottom = std::min(bottom, box.Bottom);
        any = true;
    }
    // Without any object the start values would still stand here and pass for huge bounds, so an
    // empty drawing gets a zero box at the origin.
    if (!any) left = top = right = bottom = 0;
}

void TSCHCommonLibraryExporter::GetBounds(int32_t& minX, int32_t& minY, int32_t& maxX, int32_t& maxY) {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    RawBounds(left, top, right, bottom);
    minX = std::min(left, right);
    maxX = std::max(left, right);
    minY = std::min(top, bottom);
    maxY = std::max(top, bottom);
}

void TSCHCommonLibraryExporter::SetViewBox(TDboLibBaseView& view) {
    int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    GetBounds(minX, minY, maxX, maxY);
    view.Left = 0;
    view.Top = 0;
    // The edges are subtracted in 64 bits because two 32-bit edges can lie further apart than 32
    // bits hold. The division drops what is left below one unit: a width of 1250000 gives 12.
    view.Right = static_cast<int16_t>((int64_t{maxX} - minX) / 100000);
    view.Bottom = static_cast<int16_t>((int64_t{maxY} - minY) / 100000);
}

// Logs what the view just written could not keep. It has to run after the graphics, because it
// reads the set of unheld colours that ExportView empties before they are written.
void TSCHCommonLibraryExporter::NoteUnheld(const TDboLibBaseView& view) {
    ISch_Component* component = CurrentComponent();
    // The log names the component when there is one and falls back to the view's name.
    const AnsiString name = component ? LibReference(component) : view.ViewName;
    // Drawing objects a library record holds as another kind, or in part.
    std::vector<ComPtr<ISch_BasicContainer>> changed;
    CollectChildren(changed, MkSet({eSchRoundRectangle, eSchPie, eSchBezier, eSchIeeeSymbol}), eIterateFirstLevel);
    for (auto& object : changed) {
        const char* what = nullptr;
        switch (KindOfObject(object.get())) {
        case eSchRoundRectangle: what = "a round rectangle written as a rectangle"; break;
        case eSchPie: what = "a pie written as a filled polygon"; break;
        case eSchBezier: what = "a bezier curve written as the polyline of its control points"; break;
        case eSchIeeeSymbol: what = "an IEEE symbol written as lines and arcs"; break;
        default: break;
        }
        if (what) ExportLog().Add("Part " + name + ": " + what + " (a Capture library holds no such object)");
    }
    std::vector<ComPtr<ISch_BasicContainer>> labels;
    CollectChildren(labels, MkSet({eSchLabel}), eIterateFirstLevel);
    for (auto& object : labels) {
        ComPtr<ISch_Label> label = object ? object.as<ISch_Label>() : nullptr;
        if (!label) continue;
        int32_t justification = 0;
        OleCheck(label->GetState_Justification(justification));
        if (justification != 0)
            ExportLog().Add("Part " + name + ": justification " + std::to_string(justification) +
                            " of a label not written (a Capture library text is placed by its corner)");
    }
    for (int32_t colour : UnheldDrawingColours()) {
        // This is the colour a drawing comes back with anyway, so nothing is lost and nothing is
        // logged.
        if (colour == cDboLibraryGraphicColor) continue;
        char text[200];
        std::snprintf(text, sizeof text,
                      ": drawing colour 0x%06X not written (a Capture library drawing holds no colour; it is read "
                      "back as 0x%06X)",
                      colour, cDboLibraryGraphicColor);
        ExportLog().Add("Part " + name + text);
    }
    // Emptied again so that the next view doesn't report these colours a second time.
    UnheldDrawingColours().clear();
}

// Shared by parts and symbols. The box is set first, then the graphics, the IEEE symbols and the
// pins are written; the flags at the end apply to part views only.
void TSCHCommonLibraryExporter::ExportView(TDboLibBaseView& view) {
    SetViewBox(view);
    // Colours left from an earlier view would otherwise be reported under this one.
    UnheldDrawingColours().clear();
    ExportGraphics(view.Graphics);
    // Passing this exporter makes the symbols use its coordinate conversion, so they line up with
    // the graphics already in the view.
    TSCHIeeeExporter(FDesign, view.Graphics, FHostObject.get(), this).Export();
    NoteUnheld(view);
    ExportPins(view.Pins);
    auto* libView = dynamic_cast<TDboLibView*>(&view);
    ISch_Component* component = CurrentComponent();
    if (!libView || !component) return;
    libView->SetFlag02(true);
    libView->SetFlag04Inverted(false);  // sets bit 0x04: no pin shows its number yet
    libView->SetFlag01(false);
    int32_t part = 0, mode = 0;
    OleCheck(component->GetState_CurrentPartID(part));
    OleCheck(component->GetState_DisplayMode(mode));
    // The two flags hold for the view as a whole, so one visible pin that shows its name or number
    // is enough to turn one on. Hidden pins are passed over: a view whose only named pin is hidden
    // keeps the name flag off.
    for (auto& object : GetPartPins(component, part, mode)) {
        ComPtr<ISch_Pin> pin = object.as<ISch_Pin>();
        if (!pin) continue;
        bool hidden = false, name = false, number = false;
        OleCheck(pin->GetState_IsHidden(hidden));
        if (hidden) continue;
        OleCheck(pin->GetState_ShowName(name));
        OleCheck(pin->GetState_ShowDesignator(number));
        if (name) libView->SetFlag01(true);
        if (number) libView->SetFlag04Inverted(true);
    }
}

// ---------------------------------------------------------------------------
// TSCHLibraryExporter

TSCHLibraryExporter::TSCHLibraryExporter(TDboDesign* design, const AnsiString& fileName)
    : TSCHCommonExporter(design, nullptr) {
    // If there is no server, or the path gives no schematic library, FLibrary stays null. Export
    // and ExportComponent then do nothing, and Components returns an empty list.
    if (ComPtr<ISch_ServerInterface> server = GetSchServer()) {
        ComPtr<ISch_Document> document = ComFetch<ISch_Document>(
            [&](ISch_Document*& d) { return server->GetSchDocumentByPath(AnsiToWide(fileName), d); });
        FLibrary = document.as<ISch_Lib>();
        FHostObject = FLibrary;
    }
}

// Either the component kind or a parameter is enough. The parameter's text is compared without
// regard to case, so "true" counts as well.
bool TSCHLibraryExporter::IsSymbol(ISch_Component* component) {
    int32_t kind = 0;
    OleCheck(component->GetState_ComponentKind(kind));
    return kind == 2 || SameText(FindComponentParameterValue(component, "IsSymbol"), "True");
}

// The whole text must be a decimal number, otherwise the type is 64: "33" gives 33, while "33a"
// and a missing parameter give 64. Only the low byte is kept, so "300" gives 44.
int TSCHLibraryExporter::GetSymbolType(ISch_Component* component) {
    const AnsiString text = FindComponentParameterValue(component, "SymbolType");
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || !end || *end != '\0') return 64;
    return static_cast<int>(value & 0xFF);
}

void TSCHLibraryExporter::Export() {
    // The font table is emptied before the first component and written to the library after the
    // last, so it covers this run only.
    FontTableManager().Reset();
    if (!FLibrary) return;
    OleCheck(FLibrary->TransactionBegin());
    try {
        std::set<AnsiString> written;
        for (auto& component : LibraryComponents(FLibrary.get())) {
            const AnsiString reference = LibReference(component.get());
            // The filter sees the name in its own spelling, and it runs before the duplicate test,
            // so a component left out doesn't use up its name.
            if (FFilter && !FFilter(reference)) continue;
            // A component is a stream named after it: one of a name.
            AnsiString key = reference;
            // Names that differ only in case count as the same: after "LM324", a component "lm324"
            // is logged and skipped. The unsigned char parameter matters because toupper is
            // undefined for negative values other than EOF.
            std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::toupper(c); });
            if (!written.insert(key).second) {
                ExportLog().Add("Part " + reference +
                                ": a second component of that name not written (a Capture library holds one)");
                continue;
            }
            WriteComponent(component.get());
        }
    } catch (...) {
        // The transaction is closed on failure too. Its result is ignored here so that the
        // original exception is the one rethrown.
        FLibrary->TransactionEnd();
        throw;
    }
    OleCheck(FLibrary->TransactionEnd());
    ExportFonts(FDesign->GetLib()->Fonts);
}

std::vector<ComPtr<ISch_Component>> TSCHLibraryExporter::Components() const {
    if (!FLibrary) return {};
    return LibraryComponents(FLibrary.get());
}

// Writes one component in a transaction of its own. Unlike Export it applies no filter, doesn't
// look for repeated names, and neither resets the font table nor writes the fonts.
void TSCHLibraryExporter::ExportComponent(ISch_Component* component) {
    if (!FLibrary || !component) return;
    OleCheck(FLibrary->TransactionBegin());
    try {
        WriteComponent(component);
    } catch (...) {
        FLibrary->TransactionEnd();
        throw;
    }
    OleCheck(FLibrary->TransactionEnd());
}

void TSCHLibraryExporter::WriteComponent(ISch_Component* component) {
    const AnsiString reference = LibReference(component);
    // The library's current component is set before anything below reads or changes its part and
    // display mode.
    OleCheck(FLibrary->SetState_Current_SchComponent(component));
    int32_t aliases = 0;
    OleCheck(component->GetState_AliasCount(aliases));
    for (int32_t i = 0; i < aliases; ++i) {
        WideString alias;
        OleCheck(component->GetState_Alias(i, alias));
        FDesign->GetLib()->Aliases.AddAlias(A(alias), reference);
    }
    std::unique_ptr<TSCHCommonExporter> exporter;
    // A plain pointer kept for the origin note after ownership moves to exporter, and valid as
    // long as exporter lives. It stays null for a symbol, which therefore gets no such note.
    TSCHLibraryComponentExporter* part = nullptr;
    if (IsSymbol(component)) {
        exporter = std::make_unique<TSCHLibrarySymbolExporter>(FDesign, GetSymbolType(component), component,
                                                               FLibrary.get());
    } else {
        auto made = std::make_unique<TSCHLibraryComponentExporter>(FDesign, component, FLibrary.get());
        part = made.get();
        exporter = std::move(made);
    }
    exporter->SetExportHollowRectangles(FExportHollowRectangles);
    exporter->Export();
    // A Capture part's origin is the top left corner of its frame: a part
    // whose own origin lies elsewhere comes back moved by that much.
    if (part && FNoteOrigins && (part->FrameCorner().X != 0 || part->FrameCorner().Y != 0)) {
        // There are 10000 host units in a mil. A frame corner at (1000000, 500000) is reported as
        // a move by (-100mil,-50mil). The corner is widened to 64 bits before negation, so even
        // the lowest 32-bit value can be negated.
        auto mil = [](int64_t v) { return std::to_string(v / 10000) + "mil"; };
        const TLocation corner = part->FrameCorner();
        ExportLog().Add("Part " + reference + ": its origin is not the top left corner of its body, which is a Capture "
                        "part's origin; read back, its drawing and pins are moved by (" +
                        mil(-int64_t{corner.X}) + "," + mil(-int64_t{corner.Y}) + ")");
    }
}

// ---------------------------------------------------------------------------
// TSCHLibraryComponentExporter

TSCHLibraryComponentExporter::TSCHLibraryComponentExporter(TDboDesign* design, ISch_Component* component,
                                                           ISch_Lib*)
    : TSCHCommonLibraryExporter(design, component), FComponent(component), FLibComponent(new TDboLibComponent(design)) {
    // The record joins the design here while still empty, and Export later fills it in place
    // through the same pointer.
    design->AddComponent(FLibComponent);
    // The frame is the normal view's of the first part, whichever the host shows.
    OleCheck(FComponent->SetState_CurrentPartID(1));
    OleCheck(FComponent->SetState_DisplayMode(0));
    // RawBounds returns left, top, right, bottom. Host y counts upward, so top goes into FMaxY and
    // bottom into FMinY.
    RawBounds(FMinX, FMaxY, FMaxX, FMinY);
    // The frame's edges on the 10 mil of a record unit, each where the
    // drawing's own edge goes out: the nearest unit, as every point is
    // written. A pin on that grid is written exactly, and so is the part
    // placed by the same box; a body read back gives the same frame again
    // (an edge taken up or down to the grid put the drawing one unit inside
    // it, and the next export moved the frame by that unit).
    auto nearest = [](int32_t v) { return static_cast<int32_t>(NearestUnit(v) * 100000); };
    // Each pair is put in order before rounding: a right edge left of the left one is raised to
    // it, which gives a frame of no width and not a negative one.
    FMaxX = std::max(FMaxX, FMinX), FMinY = std::min(FMinY, FMaxY);
    // An edge at 1240000 goes to 1200000 and one at 1270000 to 1300000. From here on the frame
    // doesn't change, whatever part or mode is exported.
    FMinX = nearest(FMinX), FMaxY = nearest(FMaxY), FMaxX = nearest(FMaxX), FMinY = nearest(FMinY);
}

// Narrows the collected children to the display mode the host shows. In a mode other than the
// normal one it also puts pins in the order of the normal view, matching them by designator.
void TSCHLibraryComponentExporter::CollectChildren(std::vector<ComPtr<ISch_BasicContainer>>& list,
                                                   const TObjectSet& kinds, int32_t depth) {
    TSCHCommonLibraryExporter::CollectChildren(list, kinds, depth);
    int32_t mode = 0;
    OleCheck(FComponent->GetState_DisplayMode(mode));
    // Returns -1 for objects that belong to no single mode, which are parameters and anything that
    // isn't graphical. The filter below keeps those in every mode.
    auto modeOf = [](ISch_BasicContainer* object) {
        int32_t kind = 0, m = 0;
        OleCheck(object->GetState_ObjectId(kind));
        ComPtr<ISch_GraphicalObject> g = ComPtr<ISch_BasicContainer>(object).as<ISch_GraphicalObject>();
        if (kind == eSchParameter || !g) return -1;
        OleCheck(g->GetState_OwnerPartDisplayMode(m));
        return static_cast<int>(m);
    };
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const ComPtr<ISch_BasicContainer>& o) {
                                  if (!o) return false;
                                  const int m = modeOf(o.get());
                                  return m >= 0 && m != mode;
                              }),
               list.end());
    // Normal mode sets the order, so it needs no sorting. This return also ends the recursion,
    // because the nested call below runs in mode 0 and stops here.
    if (mode == 0 || !kinds.test(eSchPin)) return;
    auto designator = [](const ComPtr<ISch_BasicContainer>& o) {
        WideString number;
        ComPtr<ISch_Pin> pin = o ? o.as<ISch_Pin>() : nullptr;
        if (pin) OleCheck(pin->GetState_Designator(number));
        return pin ? A(number) : AnsiString();
    };
    std::vector<ComPtr<ISch_BasicContainer>> normal;
    // The mode is changed only to read the normal pins, and must be put back on both paths.
    // Otherwise the rest of the converted view would be collected from the normal one.
    OleCheck(FComponent->SetState_DisplayMode(0));
    try {
        CollectChildren(normal, MkSet({eSchPin}), depth);
    } catch (...) {
        FComponent->SetState_DisplayMode(mode);
        throw;
    }
    OleCheck(FComponent->SetState_DisplayMode(mode));
    std::vector<AnsiString> order;
    for (auto& o : normal)
        if (o && o.as<ISch_Pin>()) order.push_back(designator(o));
    // A pin ranks by its place in the normal view, a pin unknown there comes after all of those,
    // and anything that isn't a pin comes last. With a normal order of 1, 2, 3, the pins 3, 9, 1
    // are sorted to 1, 3, 9.
    auto rank = [&](const ComPtr<ISch_BasicContainer>& o) {
        if (!o || !o.as<ISch_Pin>()) return order.size() + 1;
        const auto at = std::find(order.begin(), order.end(), designator(o));
        return static_cast<size_t>(at - order.begin());
    };
    // The sort has to be stable: unknown pins share one rank, as do pins with the same designator,
    // and they keep the order in which they were collected.
    std::stable_sort(list.begin(), list.end(), [&](const ComPtr<ISch_BasicContainer>& a,
                                                   const ComPtr<ISch_BasicContainer>& b) { return rank(a) < rank(b); });
}

// Gives the unrounded bounds of whatever part and mode the host shows now, unlike the fixed frame
// in FMinX to FMaxY. Top and bottom are passed as maxY and minY.
void TSCHLibraryComponentExporter::GetBounds(int32_t& minX, int32_t& minY, int32_t& maxX, int32_t& maxY) {
    RawBounds(minX, maxY, maxX, minY);
}

void TSCHLibraryComponentExporter::SetViewBox(TDboLibBaseView& view) {
    // Each view gets the frame of part 1 in its normal mode and not its own bounds, so all views
    // of a component share one origin and size.
    view.HostMinX = FMinX, view.HostMinY = FMinY, view.HostMaxX = FMaxX, view.HostMaxY = FMaxY;
    view.Left = 0;
    view.Top = 0;
    // The edges are already multiples of 100000, so this division leaves no remainder: -500000 to
    // 1000000 gives 15.
    view.Right = static_cast<int16_t>(std::llabs(int64_t{FMaxX} - FMinX) / 100000);
    view.Bottom = static_cast<int16_t>(std::llabs(int64_t{FMaxY} - FMinY) / 100000);
}

AnsiString TSCHLibraryComponentExporter::GetViewSuffix(int mode) {
    if (mode == 0) return ".Normal";
    if (mode == 1) return ".Convert";
    return ".View" + std::to_string(mode);
}

// A single part keeps the bare component name; with several, the part's letter is added. CompName
// must be set before this is called, which Export does first.
AnsiString TSCHLibraryComponentExporter::PackageName(int part, int parts) const {
    const AnsiString reference = FLibComponent->PartInfo->CompName;
    return parts == 1 ? reference : reference + PartLetter(part);
}

// The order matters: the name and the reference prefix are set first because the log lines,
// package names and views read them, and ExportParts counts the packages that ExportPackages has
// added.
void TSCHLibraryComponentExporter::Export() {
    TDboLibPartInfo& info = *FLibComponent->PartInfo;
    info.CompName = LibReference(FComponent.get());
    if (ComPtr<ISch_Designator> designator = ComFetch<ISch_Designator>(
            [&](ISch_Designator*& d) { return FComponent->GetState_SchDesignator(d); })) {
        WideString text;
        OleCheck(designator->GetState_Text(text));
        AnsiString prefix = A(text);
        // Removes each question mark wherever it stands, so "U?" becomes "U".
        prefix.erase(std::remove(prefix.begin(), prefix.end(), '?'), prefix.end());
        info.CompRefName = prefix;
    }
    info.CompFootprint = GetFootprintModelName(FComponent.get());
    ExportModels();
    ExportPackages();
    ExportParts();
    if (FOffGrid)
        ExportLog().Add("Part " + info.CompName +
                        ": points off the 10 mil grid written on it (a Capture library unit is 10 mil)");
}

void TSCHLibraryComponentExporter::ExportModels() {
    TDboLibPartInfo& info = *FLibComponent->PartInfo;
    struct Footprint {
        AnsiString name, map;
        bool current;
    };
    std::vector<Footprint> footprints;
    std::unique_ptr<TList> models = GetSchImplementations(FComponent.get());
    for (int i = 0; i < models->Count(); ++i) {
        ComPtr<ISch_Implementation> m = SchObjectFromReference(models->Items(i)).as<ISch_Implementation>();
        if (!m) continue;
        WideString type, name, map;
        bool current = false;
        OleCheck(m->GetState_ModelType(type));
        OleCheck(m->GetState_ModelName(name));
        // Models of other kinds are logged and dropped before they get a number, so the numbering
        // below counts footprints only.
        if (!SameText(A(type), "PCBLIB")) {
            ExportLog().Add("Part " + info.CompName + ": model " + Quoted(name) + " of kind " + A(type) +
                            " not written (a Capture library part holds footprints only)");
            continue;
        }
        OleCheck(m->GetState_MapAsString(map));
        OleCheck(m->GetState_IsCurrent(current));
        footprints.push_back({A(name), A(map), current});
    }
    // One current footprint without a pin map is what the footprint field
    // says alone; anything more goes out in the part info's properties.
    if (footprints.empty() ||
        (footprints.size() == 1 && footprints[0].current && footprints[0].map.empty()))
        return;
    AnsiString current;
    // Numbers start at 0 and tie a footprint's name to its pin map. With two footprints of which
    // the second is current, the current number is "1". If several are marked current, the first
    // one is used.
    for (size_t k = 0; k < footprints.size(); ++k) {
        const AnsiString number = std::to_string(k);
        info.SetProperty(cDboFootprintProperty + number, footprints[k].name);
        if (!footprints[k].map.empty()) info.SetProperty(cDboPinMapProperty + number, footprints[k].map);
        if (footprints[k].current && current.empty()) current = number;
    }
    // Written even if no footprint is current, in which case the text is empty.
    info.SetProperty(cDboCurrentFootprintProperty, current);
}

void TSCHLibraryComponentExporter::ExportComponentTexts(TDboLibView& view) {
    const AnsiString name = FLibComponent->PartInfo->CompName;
    // The top left corner of the frame, from which the positions of the texts are measured.
    const TLocation owner{FMinX, FMaxY};
    // The description the host keeps beside the parameters, first: read
    // back, it is a parameter too, and the first of them.
    WideString description;
    OleCheck(FComponent->GetState_ComponentDescription(description));
    // A parameter named Description takes precedence. It goes out with the other parameters below,
    // so adding the host's description as well would give the same property twice.
    if (!description.empty() && !NamedParameter(FComponent.get(), "Description"))
        view.SetProperty("Description", A(description));
    // Every parameter but the comment and value, which Capture holds as one.
    ExportParameters(view, FComponent.get(), owner);
    if (ComPtr<ISch_Designator> designator = ComFetch<ISch_Designator>(
            [&](ISch_Designator*& d) { return FComponent->GetState_SchDesignator(d); }))
        ExportParameterAs(view, "Part Reference", designator.get(), owner);
    ComPtr<ISch_Parameter> comment =
        ComFetch<ISch_Parameter>([&](ISch_Parameter*& p) { return FComponent->GetState_SchComment(p); });
    ComPtr<ISch_Parameter> value = NamedParameter(FComponent.get(), "Value");
    // The value parameter stands in only where the comment is missing or empty. Otherwise the
    // comment becomes the Value property: with comment "LM324" and value "10k", the property comes
    // from the comment and view.Value holds "10k".
    if (value && (!comment || TextOf(comment.get()).empty())) {
        ExportParameterAs(view, "Value", value.get(), owner);
    } else if (comment) {
        ExportParameterAs(view, "Value", comment.get(), owner);
        // A value beside a comment of another text goes in the view's own
        // value, which the import gives back as a hidden parameter; a shown
        // one is shown as a property of its own too, which the import gives
        // back as the shown parameter.
        if (value && TextOf(value.get()) != TextOf(comment.get())) {
            view.Value = A(TextOf(value.get()));
            bool hidden = false;
            OleCheck(value->GetState_IsHidden(hidden));
            if (!hidden) ExportParameterAs(view, cDboHostValueProperty, value.get(), owner);
        }
    }
    // A shown text's place is its anchor; how the text lies about it is not held.
    std::vector<ComPtr<ISch_Label>> texts;
    if (ComPtr<ISch_Designator> d = ComFetch<ISch_Designator>(
            [&](ISch_Designator*& x) { return FComponent->GetState_SchDesignator(x); }))
        texts.push_back(ComPtr<ISch_Label>(d.get()));
    std::vector<ComPtr<ISch_BasicContainer>> parameters;
    CollectChildren(parameters, MkSet({eSchParameter}), eIterateFirstLevel);
    for (auto& p : parameters)
        if (ComPtr<ISch_Parameter> parameter = p.as<ISch_Parameter>()) texts.push_back(ComPtr<ISch_Label>(parameter.get()));
    for (auto& text : texts) {
        bool hidden = false;
        int32_t justification = 0;
        OleCheck(text->GetState_IsHidden(hidden));
        OleCheck(text->GetState_Justification(justification));
        WideString label;
        if (auto p = text.as<ISch_Parameter>()) OleCheck(p->GetState_Name(label));
        // A hidden text has no visible place to lose, so only shown ones are reported.
        if (!hidden && justification != 0)
            ExportLog().Add("Part " + name + ": justification " + std::to_string(justification) + " of its text " +
                            Quoted(label) + " not written (a Capture property is placed by its corner)");
    }
}

void TSCHLibraryComponentExporter::ExportPackages() {
    int32_t parts = 0;
    OleCheck(FComponent->GetState_PartCount(parts));
    // A component that reports no parts is still written as one.
    parts = std::max<int32_t>(parts, 1);
    if (parts > 26) PartLetter(parts);  // refuses before anything is written
    for (int p = 1; p <= parts; ++p) {
        auto* package = new TDboLibPackage(FDesign);
        package->Name = PackageName(p, parts);
        // The package must be in the list before its views are made, because ExportViews
        // recognises the first package by comparing it with entry 0.
        FLibComponent->Packages.Add(package);
        OleCheck(FComponent->SetState_CurrentPartID(p));
        ExportViews(*package);
    }
}

void TSCHLibraryComponentExporter::ExportViews(TDboLibPackage& package) {
    int32_t modes = 0;
    OleCheck(FComponent->GetState_DisplayModeCount(modes));
    // Three modes are logged as "display mode 3" and five as "display modes 3 to 5".
    if (modes > 2)
        ExportLog().Add("Part " + FLibComponent->PartInfo->CompName + ": display mode" +
                        (modes == 3 ? AnsiString(" 3") : "s 3 to " + std::to_string(modes)) +
                        " not written (a Capture part has a normal and a converted view)");
    // At least the normal view is written, and at most the normal and the converted one.
    modes = std::min<int32_t>(std::max<int32_t>(modes, 1), 2);
    const bool first = FLibComponent->Packages.GetCount() > 0 && FLibComponent->Packages.Get(0) == &package;
    for (int m = 0; m < modes; ++m) {
        // Set before ExportView, since the graphics, pins and flags are all read for the mode the
        // host shows.
        OleCheck(FComponent->SetState_DisplayMode(m));
        auto view = std::make_unique<TDboLibView>(FDesign);
        view->ViewName = package.Name + GetViewSuffix(m);
        view->Ref = FLibComponent->PartInfo->CompRefName;
        ExportView(*view);
        // The component's texts once, on its first view: the import gives
        // them to the component whichever view holds them.
        if (first && m == 0) ExportComponentTexts(*view);
        package.AddView(view.release());
    }
    // Back to normal mode for the next package and for ExportParts, whose pin lists would
    // otherwise come from the converted view.
    OleCheck(FComponent->SetState_DisplayMode(0));
}

void TSCHLibraryComponentExporter::ExportParts() {
    TDboLibPartInfo& info = *FLibComponent->PartInfo;
    const int parts = FLibComponent->Packages.GetCount();
    for (int p = 1; p <= parts; ++p) {
        OleCheck(FComponent->SetState_CurrentPartID(p));
        auto* part = new TDboLibPart(FDesign);
        // Part letters are used only when there is more than one part; a single part has an empty
        // number.
        part->PartNumber = parts > 1 ? PartLetter(p) : AnsiString();
        part->PkgName = FLibComponent->Packages.Get(p - 1)->Name;
        info.AddPart(part);
        std::vector<ComPtr<ISch_BasicContainer>> pins;
        // Normal mode is in force here, so the list has the order that CollectChildren also gives
        // to the pins of a converted view.
        CollectChildren(pins, MkSet({eSchPin}), eIterateAllLevels);
        for (auto& object : pins) {
            ComPtr<ISch_Pin> pin = object.as<ISch_Pin>();
            if (!pin) continue;
            WideString number, gate, swap;
            OleCheck(pin->GetState_Designator(number));
            OleCheck(pin->GetState_SwapId_Gate(gate));
            OleCheck(pin->GetState_SwapId_Pin(swap));
            int32_t owner = 0, length = 0;
            OleCheck(pin->GetState_OwnerPartId(owner));
            OleCheck(pin->GetState_PinLength(length));
            if (length == 0)
                ExportLog().Add("Part " + info.CompName + ": pin " + A(number) +
                                " has no length: its direction is not written (it is read back from the body)");
            // Owner 0 marks a pin common to all parts. The pin is collected once for each part, so
            // this message appears once for each part as well.
            if (owner == 0 && parts > 1)
                ExportLog().Add("Part " + info.CompName + ": pin " + A(number) +
                                ", shared by every part, written on each part (a Capture part lists its own pins)");
            if (!gate.empty() || !swap.empty())
                ExportLog().Add("Part " + info.CompName + ": pin swap groups not written (a Capture part holds none)");
            // The notes above don't leave a pin out: each one gets its entry, including a pin with
            // no length.
            part->PartPins.AddNew()->PinNumber = A(number);
        }
    }
    // Leaves the host on the first part, as the constructor set it.
    OleCheck(FComponent->SetState_CurrentPartID(1));
}

// ---------------------------------------------------------------------------
// TSCHLibrarySymbolExporter

TSCHLibrarySymbolExporter::TSCHLibrarySymbolExporter(TDboDesign* design, int symbolType, ISch_Component* component,
                                                     ISch_Lib*)
    : TSCHCommonLibraryExporter(design, component),
      FComponent(component),
      FSymbol(CreateDboSymbolByType(design, symbolType)) {}

// The symbol belongs to this object until Export passes it to the design. After that the pointer
// is null and the delete does nothing.
TSCHLibrarySymbolExporter::~TSCHLibrarySymbolExporter() { delete FSymbol; }

void TSCHLibrarySymbolExporter::SetViewBox(TDboLibBaseView& view) {
    // The box's own width and height, wherever it lies about the origin.
    TSCHCommonLibraryExporter::SetViewBox(view);
}

void TSCHLibrarySymbolExporter::Export() {
    // There is nothing to write when no symbol record was created for the type, or when an earlier
    // call has already handed it over.
    if (!FSymbol) return;
    FSymbol->ViewName = LibReference(FComponent.get());
    ExportView(*FSymbol);
    TDboLibSymbol* symbol = FSymbol;
    // Cleared before the design receives the symbol, so that the destructor can't delete a record
    // the design now holds.
    FSymbol = nullptr;
    FDesign->AddSymbol(symbol);
}
