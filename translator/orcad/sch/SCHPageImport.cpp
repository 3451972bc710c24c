/*
 * Turns one Capture page into objects on a host sheet. Import walks the page's record lists in a
 * fixed order; ImportObjectList hands each record to ImportRecord, which picks a converter by the
 * record's type, and adds the object that comes back to the sheet. Parts, title blocks and wire
 * labels are put on the sheet by their own converters. Positions go through ConvertX and ConvertY,
 * which rest on the grid, margin and height the constructor read from the sheet. Parts and title
 * blocks are copies of library components, placed at the record's corner and then shifted by a
 * body size read from hidden parameters.
 */
#include "SCHPageImport.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <exception>

#include "JunctionProcessing.h"
#include "PSpiceTemplateImport.h"
#include "RT_ClientServerInterface.h"
#include "RT_Runtime.h"
#include "RT_Workspace.h"
#include "Rt_Schematic.h"
#include "SchUtil.h"
#include "SysUtils.h"

namespace {

WideString W(const AnsiString& s) { return AnsiToWide(s); }

// The host I/O type of a Capture port or pin type.
int32_t HostIOType(int32_t type) {
    // The results stay within 0 to 3, which ImportSheetEntry relies on to index its style table. A
    // type without a case gives 0.
    switch (type) {
        case 0: case 5: return 2;
        case 1: return 3;
        case 2: case 3: case 6: case 7: return 1;
        default: return 0;
    }
}

// In 64 bits: a distance near the end of the 32-bit range rounds up past it.
int32_t RoundToTen(int32_t d) {
    // Halves round away from zero and the sign is dropped, so 14 gives 10, 15 gives 20 and -15
    // gives 20 as well. INT32_MAX would round up to 2147483650; the cap brings it back to
    // 2147483640, the largest multiple of ten that fits.
    const int64_t r = std::llabs(std::llround(d / 10.0) * 10);
    return static_cast<int32_t>(std::min<int64_t>(r, INT32_MAX / 10 * 10));
}

// The match is exact, case included, so a symbol name in another case counts as unknown to the
// callers.
bool IsSymbol(const AnsiString& name, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (name == n) return true;
    return false;
}

}  // namespace

// Looks in the record's own properties first and then in the visible ones. The answer is empty
// both when the name is absent and when the value found is empty, so callers can't tell the two
// apart.
AnsiString FindPropertyValue(const AnsiString& name, TDboBaseObject& record) {
    for (int i = 0; i < record.Props.GetCount(); ++i) {
        TDboPropNameVal* p = record.Props.Get(i);
        if (p && p->GetName() == name) {
            // An empty value doesn't end the search: the loop stops at this first match, and a
            // visible property of the same name may still supply the text.
            if (!p->GetValue().empty()) return p->GetValue();
            break;
        }
    }
    for (int i = 0; i < record.VisibleProps.GetCount(); ++i) {
        TDboVisibleProp* v = record.VisibleProps.Get(i);
        if (v && v->GetName() == name) return v->GetValue();
    }
    return AnsiString();
}

TSCHPageImporter::TSCHPageImporter(TDboDesign* design, ISch_Document* sheet, TDboPage* page,
                                   IOrcadImporterOption* options, ILogSection* designLog,
                                   const AnsiString& libraryFileName, TPageNameManager* pageNames,
                                   TPSpiceModelImportManager* models, TSCHLibraryComponents* libraryComponents)
    : TSCHCommonImporter(design, sheet, sheet, nullptr, options),
      FSheet(sheet),
      FPage(page),
      FLibraryFileName(libraryFileName),
      FPageNames(pageNames),
      FModels(models),
      FLibraryComponents(libraryComponents) {
    WideString name;
    // Grid, margin and height are read once, here. A later change to the sheet's size or margin
    // would not reach ConvertX and ConvertY, so the sheet must have its final format before the
    // importer is built.
    if (FSheet) {
        OleCheck(FSheet->GetState_DocumentName(name));
        OleCheck(FSheet->GetState_SnapGridSize(FGrid));
        OleCheck(FSheet->GetState_SheetMarginWidth(FMargin));
        OleCheck(FSheet->GetState_SheetSizeY(FHeight));
    }
    FLog = AddLogSubSection(designLog, "Importing Sheet - " + ExtractFileName(WideToAnsiString(name)));
}

// ---------------------------------------------------------------------------
// Coordinates

int32_t TSCHPageImporter::SheetGrid() const { return FGrid; }

// Maps a page X to a sheet X: the left margin, put on the grid, plus the scaled length. Pins, wire
// ends and labels have to go through this same function, or points that coincide on the page would
// part on the sheet.
int32_t TSCHPageImporter::ConvertX(int32_t x) {
    if (!FSheet) return ScaleLength(int64_t{x} + 20);
    // The page's left edge is put on the grid, as its top is: a place off
    // the grid stays where it is, beside the pins and wire ends it meets.
    int64_t left = FMargin;
    // Rounds the margin away from zero to the next grid line: with a grid of 10, a margin of 25
    // becomes 30 and -25 becomes -30. A margin already on the grid is left alone, and a grid of
    // zero skips the step, which also avoids a division by zero.
    if (FGrid > 0 && left % FGrid != 0) left = left - left % FGrid + (left > 0 ? FGrid : -FGrid);
    return static_cast<int32_t>(std::clamp<int64_t>(left + ScaleLength(x), INT32_MIN, INT32_MAX));
}

// Page Y grows downward and sheet Y upward, so the scaled length is taken off the top edge. Code
// that adds an offset after this conversion must therefore use a positive value for up.
int32_t TSCHPageImporter::ConvertY(int32_t y) {
    if (!FSheet) return ScaleLength(y);
    int64_t top = int64_t{FHeight} - FMargin;
    // The top edge is rounded down to the grid, into the page: height 1000 and margin 25 give 975,
    // which becomes 970 on a grid of 10.
    if (FGrid > 0) top -= top % FGrid;
    return static_cast<int32_t>(top - ScaleLength(y));
}

AnsiString TSCHPageImporter::Location(int32_t x, int32_t y) const { return FormatSheetLocation(FSheet.get(), x, y); }

// The colour the object already has goes into the conversion together with the page's index, so
// the object must exist with its default colour before this call.
void TSCHPageImporter::SetColor(ISch_GraphicalObject* object, int index) {
    int32_t own = 0;
    OleCheck(object->GetState_Color(own));
    OleCheck(object->SetState_Color(DboColorToHost(own, index)));
}

// ---------------------------------------------------------------------------
// The page

void TSCHPageImporter::Import() {
    // Without a sheet or a page nothing is imported and nothing is reported. The converters below
    // use FSheet without testing it again, so this check guards them too.
    if (!FSheet || !FPage) return;
    ImportObjectList(FPage->TitleBlocks);
    ImportObjectList(FPage->WiresAndBuses);
    ImportObjectList(FPage->PartsAndBlocks);
    ImportObjectList(FPage->Ports);
    // The junctions are reconciled even when these lists fail half way.
    std::exception_ptr failure;
    // A failure in one of these two lists is kept until ProcessJunctions has run, and then passed
    // on. A failure in the four lists before them leaves Import at once, with no reconciling.
    try {
        ImportObjectList(FPage->Powers);
        ImportObjectList(FPage->OffPages);
    } catch (...) {
        failure = std::current_exception();
    }
    // Runs after the wires, parts, ports, powers and off-page connectors are on the sheet, and
    // before the remaining lists and the graphics.
    ProcessJunctions(FSheet.get(), FOptions.Intf.get(), FLog.get());
    // From here a kept failure ends the import, so the marks, bus entries, bookmarks and graphics
    // below are skipped in that case.
    if (failure) std::rethrow_exception(failure);
    ImportObjectList(FPage->DRCMarks);
    ImportObjectList(FPage->BusEntries);
    ImportObjectList(FPage->BookMarks);
    ImportGraphics(FPage->Graphics, FSheet.get());
}

// The first type that matches wins, so a new record type derived from one listed here must be
// tested before its base. A null result means the caller has nothing to add: the record is
// unknown, has no counterpart, could not be made, or was added by its own converter.
ComPtr<ISch_BasicContainer> TSCHPageImporter::ImportRecord(TDboStorableObject* record) {
    if (auto* r = dynamic_cast<TDboHierarchicalBlock*>(record)) return ImportHierarchicalBlock(*r);
    if (auto* r = dynamic_cast<TDboPart*>(record)) {
        ImportPart(*r);
        return nullptr;
    }
    if (auto* r = dynamic_cast<TDboBus*>(record)) return ImportBus(*r);
    if (auto* r = dynamic_cast<TDboWire*>(record)) return ImportWire(*r);
    if (auto* r = dynamic_cast<TDboPort*>(record)) return ImportPort(*r);
    if (auto* r = dynamic_cast<TDboBusEntry*>(record)) return ImportBusEntry(*r);
    if (auto* r = dynamic_cast<TDboPower*>(record)) return ImportPowerPort(*r);
    if (auto* r = dynamic_cast<TDboOffPage*>(record)) return ImportOffPageConnector(*r);
    if (auto* r = dynamic_cast<TDboTitleBlock*>(record)) {
        ImportTitleBlock(*r);
        return nullptr;
    }
    if (auto* r = dynamic_cast<TDboDRCMark*>(record)) return ImportDRCMark(*r);
    if (auto* r = dynamic_cast<TDboBookMark*>(record)) return ImportBookMark(*r);
    return nullptr;
}

// Works in two passes. The first converts and adds the records, the second collects the junctions
// of the wires and buses, so that junctions reach the sheet after all the segments of the list.
// For a list without wires the second pass finds nothing.
void TSCHPageImporter::ImportObjectList(TDboStorableList& list) {
    for (int i = 0; i < list.GetCount(); ++i) {
        TDboStorableObject* record = list.GetItem(i);
        if (!record) continue;
        ComPtr<ISch_BasicContainer> made = ImportRecord(record);
        if (!made) continue;
        OleCheck(FSheet->AddSchObject(made.get()));
        // Entries and properties are hung on the sheet symbol only once it is on the sheet.
        // ImportHierarchicalBlock has by then set the block's "Reference" and "Value", which
        // ImportProperties reads here.
        if (auto* block = dynamic_cast<TDboHierarchicalBlock*>(record)) {
            ImportSheetEntries(*block, made.get());
            ImportProperties(*block, made.get());
        }
    }
    TSchObjectList junctions;
    for (int i = 0; i < list.GetCount(); ++i)
        if (auto* wire = dynamic_cast<TDboWireBus*>(list.GetItem(i))) ImportWireJunctions(*wire, junctions);
    for (auto& j : junctions)
        if (j) OleCheck(FSheet->AddSchObject(j.get()));
}

// ---------------------------------------------------------------------------
// Wires, buses, net names, junctions and bus entries

ComPtr<ISch_BasicContainer> TSCHPageImporter::ImportWireBus(TDboWireBus& r, int32_t kind, int32_t lineWidth) {
    ComPtr<ISch_BasicContainer> made = MakeObject(kind);
    // Wires and buses share this path because the bus object also answers to the wire interface;
    // only the kind and the line width differ between them.
    ComPtr<ISch_Wire> wire = made.as<ISch_Wire>();
    if (!wire) return nullptr;
    OleCheck(wire->SetState_LineWidth(lineWidth));
    // A page segment is one straight line, hence two vertices. Their indexes count from 1, and the
    // count is set before the vertices are written.
    OleCheck(wire->SetState_VerticesCount(2));
    OleCheck(wire->SetState_Vertex(1, {ConvertX(r.StartX), ConvertY(r.StartY)}));
    OleCheck(wire->SetState_Vertex(2, {ConvertX(r.EndX), ConvertY(r.EndY)}));
    SetColor(wire.get(), r.GetColor());
    // The labels go onto the sheet from inside this call, ahead of the segment itself, which
    // ImportObjectList adds after the return.
    ImportWireLabels(r);
    return made;
}

ComPtr<ISch_BasicContainer> TSCHPageImporter::ImportWire(TDboWireBus& r) { return ImportWireBus(r, eSchWire, 1); }

ComPtr<ISch_BasicContainer> TSCHPageImporter::ImportBus(TDboWireBus& r) { return ImportWireBus(r, eSchBus, 2); }

// Makes a net label for each alias and a plain text label for each visible property. An alias may
// be drawn away from its segment, so its label is first pulled onto the line, where it can name
// the net.
void TSCHPageImporter::ImportWireLabels(TDboWireBus& r) {
    for (int i = 0; i < r.Aliases.GetCount(); ++i) {
        TDboWireAlias* alias = r.Aliases.Get(i);
        if (!alias) continue;
        int64_t x = 0, y = 0;
        // On a vertical segment X is the line's own and Y is held between the ends: for a segment
        // from Y 10 to 50, an alias at Y 60 lands at 50 and one at 30 stays. The horizontal case
        // is the mirror image. A segment of no length takes this branch and puts the label on its
        // single point.
        if (r.StartX == r.EndX) {
            x = r.StartX;
            y = std::clamp<int64_t>(alias->LocationY, std::min(r.StartY, r.EndY), std::max(r.StartY, r.EndY));
        } else if (r.StartY == r.EndY) {
            y = r.StartY;
            x = std::clamp<int64_t>(alias->LocationX, std::min(r.StartX, r.EndX), std::max(r.StartX, r.EndX));
        } else {
            // For a slanted segment the label goes to the nearer end, since a clamped coordinate
            // would not lie on the line. The squares are taken in 64 bits because 32-bit products
            // would overflow for distant points; on a tie the end point wins.
            auto distance = [&](int64_t px, int64_t py) {
                return (px - alias->LocationX) * (px - alias->LocationX) +
                       (py - alias->LocationY) * (py - alias->LocationY);
            };
            const bool start = distance(r.StartX, r.StartY) < distance(r.EndX, r.EndY);
            x = start ? r.StartX : r.EndX;
            y = start ? r.StartY : r.EndY;
        }
        ComPtr<ISch_NetLabel> label = MakeObject(eSchNetLabel).as<ISch_NetLabel>();
        if (!label) continue;
        if (TDboFont* font = HeaderFont(alias->FontID))
            OleCheck(label->SetState_FontId(HostFontIdFromLogFont(font->LogFont)));
        const TLocation at{ConvertX(static_cast<int32_t>(x)), ConvertY(static_cast<int32_t>(y))};
        OleCheck(label->SetState_Location(at));
        OleCheck(label->RotateBy90(at, alias->GetRotation()));
        // The mask keeps the orientation in 0 to 3 whatever the alias holds, so a rotation of 5 is
        // stored as 1.
        OleCheck(label->SetState_Orientation(alias->GetRotation() & 3));
        SetColor(label.get(), alias->GetColor());
        OleCheck(label->SetState_Text(W(ConvertBusRangeName(alias->Name))));
        OleCheck(FSheet->AddSchObject(label.get()));
    }
    for (int i = 0; i < r.VisibleProps.GetCount(); ++i) {
        TDboVisibleProp* shown = r.VisibleProps.Get(i);
        if (!shown) continue;
        ComPtr<ISch_Label> text = MakeObject(eSchLabel).as<ISch_Label>();
        if (!text) continue;
        OleCheck(text->SetState_Text(W(shown->GetValue())));
        // The 10 is added in page units before the conversion, so the text stands lower on the
        // sheet than the stored place.
        OleCheck(text->SetState_Location({ConvertX(shown->LocationX), ConvertY(shown->LocationY + 10)}));
        OleCheck(FSheet->AddSchObject(text.get()));
    }
}

// Only collects junctions into made; ImportObjectList puts them on the sheet afterwards.
void TSCHPageImporter::ImportWireJunctions(TDboWireBus& r, TSchObjectList& made) {
    const bool bus = dynamic_cast<TDboBus*>(&r) != nullptr;
    auto add = [&](int32_t x, int32_t y) {
        // Every segment that ends at a junction may mark it: the page gets
        // one junction there.
        const TLocation at{ConvertX(x), ConvertY(y)};
        // The key is the converted place plus the kind, so a wire junction and a bus junction may
        // share a point, but two of one kind may not. The set belongs to the importer and
        // therefore holds across lists as well.
        if (!FJunctionsMade.insert({at.X, at.Y, bus}).second) return;
        ComPtr<ISch_BasicContainer> object = MakeObject(eSchJunction);
        ComPtr<ISch_Junction> junction = object.as<ISch_Junction>();
        if (!junction) return;
        OleCheck(junction->SetState_Location(at));
        OleCheck(junction->SetState_Locked(true));
        OleCheck(junction->SetState_Size(bus ? 1 : 0));
        made.push_back(object);
    };
    // Bit 1 marks the start and bit 2 the end, so a value of 3 makes a junction at both ends.
    if (r.Junction & 1) add(r.StartX, r.StartY);
    if (r.Junction & 2) add(r.EndX, r.EndY);
}

ComPtr<ISch_BasicContainer> TSCHPageImporter::ImportBusEntry(TDboBusEntry& r) {
    ComPtr<ISch_BasicContainer> made = MakeObject(eSchBusEntry);
    ComPtr<ISch_BusEntry> entry = made.as<ISch_BusEntry>();
    if (!entry) return nullptr;
    // The two ends of the entry become its location and the corner opposite, which keeps the slant
    // it had on the page.
    OleCheck(entry->SetState_Location({ConvertX(r.StartX), ConvertY(r.StartY)}));
    OleCheck(entry->SetState_Corner({ConvertX(r.EndX), ConvertY(r.EndY)}));
    SetColor(entry.get(), r.GetColor());
    return made;
}

// DRC marks and bookmarks have no host counterpart on a sheet.
ComPtr<ISch_BasicContainer> TSCHPageImporter::ImportDRCMark(TDboDRCMark&) { return nullptr; }
ComPtr<ISch_BasicContainer> TSCHPageImporter::ImportBookMark(TDboBookMark&) { return nullptr; }

// ---------------------------------------------------------------------------
// Parts and title blocks

namespace {

// Fetches a fresh component from the library file. It answers null without a schematic server, and
// errors of the fetch may come out as exceptions, so callers handle both.
ComPtr<ISch_Component> LoadLibraryComponent(const AnsiString& libraryFileName, const AnsiString& componentName) {
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    if (!server) return nullptr;
    return ComFetch<ISch_Component>([&](ISch_Component*& c) {
        return server->LoadComponentFromLibrary(W(libraryFileName), W(componentName), c);
    });
}

}  // namespace

// Destroys the loaded originals kept in FLoaded. The copies handed out by Place are not tracked
// here and stay on their sheets. Each entry has its own handler, so one failure doesn't stop the
// rest, and nothing is thrown out of the destructor.
TSCHLibraryComponents::~TSCHLibraryComponents() {
    for (auto& [name, component] : FLoaded) {
        try {
            DestroySchObject(component);
        } catch (...) {
            // The host is going away: nothing is left to free.
        }
    }
}

// Loads a component from the library once and hands out a copy for each placement. Callers turn,
// move and strip parameters from what they get, so giving out the original would spoil the next
// placement.
ComPtr<ISch_Component> TSCHLibraryComponents::Place(const AnsiString& componentName) {
    auto found = FLoaded.find(componentName);
    if (found == FLoaded.end()) {
        // Counts attempts, not successes. A name that fails to load is not remembered, so each
        // later part of that name tries again and is counted again.
        ++FLoads;
        ComPtr<ISch_Component> loaded = LoadLibraryComponent(FLibraryFileName, componentName);
        if (!loaded) return nullptr;
        found = FLoaded.emplace(componentName, loaded).first;
    }
    ComPtr<ISch_BasicContainer> copy = ComFetch<ISch_BasicContainer>(
        [&](ISch_BasicContainer*& c) { return found->second.as<ISch_BasicContainer>()->Replicate(c); });
    return copy.as<ISch_Component>();
}

// Takes a copy from the shared cache when there is one, and otherwise loads straight from the
// library file. The result is not on a sheet yet.
ComPtr<ISch_Component> TSCHPageImporter::PlaceLibraryComponent(const AnsiString& componentName) {
    ComPtr<ISch_Component> component = FLibraryComponents ? FLibraryComponents->Place(componentName)
                                                          : LoadLibraryComponent(FLibraryFileName, componentName);
    if (!component) return nullptr;
    // Copies of one original need ids of their own. If there is no workspace, or it gives no new
    // id, the component keeps the id it came with.
    if (ComPtr<IWorkspace> workspace = GetWorkspace()) {
        WideString id;
        if (SUCCEEDED(workspace->GetNewUniqueId(id))) OleCheck(component->SetState_UniqueId(id));
    }
    return component;
}

// Finds the body's width and height in sheet lengths, for OffsetByOrientation. The hidden size
// parameters win over the measured bounds. On false, w and h still hold usable figures, measured
// or partly replaced, and both callers go on with them after a warning.
bool TSCHPageImporter::ReadBodyOffsets(ISch_Component* component, const AnsiString& suffix, bool needMarker,
                                       int32_t& w, int32_t& h) {
    TCoordRect bounds{};
    OleCheck(component->GetState_BoundingRectangle(bounds));
    // The measured bounds are rounded to tens, so a width of 196 counts as 200. This is the
    // fallback for a component that carries no size parameters.
    w = RoundToTen(bounds.Right - bounds.Left);
    h = RoundToTen(bounds.Top - bounds.Bottom);
    // Widens only the measured width; a right parameter read below replaces it again.
    if (w == ScaleLength(10)) w = ScaleLength(20);
    try {
        // The first round reads the right parameter into w, the second the bottom one into h. If
        // the second fails to parse, w already has its new value.
        for (int k = 0; k < 2; ++k) {
            const AnsiString base = k == 0 ? cRightParameter : cBottomParameter;
            AnsiString text;
            bool found = false;
            if (ComPtr<ISch_Parameter> p = FindSchParameterByName(component, base + suffix)) {
                found = true;
                WideString value;
                OleCheck(p->GetState_Text(value));
                text = WideToAnsiString(value);
            } else if (!suffix.empty()) {
                // Later parts of a component look for their own suffixed parameter first and fall
                // back to the plain one here. With no suffix the first search has already covered
                // the plain name.
                if (ComPtr<ISch_Parameter> q = FindSchParameterByName(component, base)) {
                    found = true;
                    WideString value;
                    OleCheck(q->GetState_Text(value));
                    text = WideToAnsiString(value);
                }
            }
            // Without needMarker a missing parameter leaves the measured size in place. With it,
            // the empty text goes on to the parse like any other value.
            if (!found && !needMarker) continue;
            int64_t v = 0;
            if (!TryParseInt(text, v)) return false;
            (k == 0 ? w : h) = ScaleLength(v);
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

namespace {

// The page places a part by the upper left corner of its turned body, the host by the component's
// origin. This moves the component by the difference; w and h are the sizes before turning, so the
// width runs vertically at turns 1 and 3.
void OffsetByOrientation(ISch_Component* component, int32_t w, int32_t h) {
    int32_t orientation = 0;
    bool mirrored = false;
    OleCheck(component->GetState_Orientation(orientation));
    OleCheck(component->GetState_IsMirrored(mirrored));
    int32_t dx = 0, dy = 0;
    // With w 40 and h 20, turn 0 needs no move unless mirrored, when it goes 40 right; turn 1 goes
    // 40 down, and 20 right as well if mirrored; turn 2 goes 20 down, and 40 right unless
    // mirrored.
    switch (PlacementTurn(orientation, mirrored)) {
        case 0: if (mirrored) dx = w; break;
        case 1: dy = -w; if (mirrored) dx = h; break;
        case 2: dy = -h; if (!mirrored) dx = w; break;
        case 3: if (!mirrored) dx = h; break;
    }
    OleCheck(component->MoveByXY(dx, dy));
}

TLocation ComponentLocation(ISch_Component* component) {
    TLocation at{};
    OleCheck(component->GetState_Location(at));
    return at;
}

}  // namespace

// Places one part: copy the library component, choose its part and view, place, turn and mirror
// it, write its properties, then correct the position by the body size. The steps build on each
// other, so keep their order when adding one.
void TSCHPageImporter::ImportPart(TDboPart& r) {
    // Written into the record first, so that ImportProperties below finds the current designator
    // and value among the part's properties.
    r.SetProperty("Part Reference", r.DesignatorStr);
    r.SetProperty("Value", r.GetValue());
    // The package name is the fallback; the design may resolve it to another component name when
    // the source library matters.
    AnsiString name = r.SrcPkg;
    if (FDesign) FDesign->ResolveComponentName(r.SrcPkg, r.GetSourceLibrary(), name);
    ComPtr<ISch_Component> component;
    // An exception from the library is treated like a missing component: the part is logged and
    // skipped, and the rest of the page goes on.
    try {
        component = PlaceLibraryComponent(name);
    } catch (const std::exception&) {
        component = nullptr;
    }
    // A library without that component answers none: the part is as missing.
    if (!component) {
        LogText(cDboLogWarning, "Part " + r.SrcPkg + " at " + Location(ConvertX(r.LocationX), ConvertY(r.LocationY)) +
                                    ", not found in the cache library!");
        return;
    }
    OleCheck(FSheet->AddSchObject(component.get()));
    // The page counts the parts of a package from 0 and the host from 1, so PartNo 0 becomes part
    // 1.
    const int32_t currentPart = r.PartNo + 1;
    OleCheck(component->SetState_CurrentPartID(currentPart));
    OleCheck(component->SetState_PartIdLocked(r.GetFlag8000()));
    const AnsiString footprint = FindPropertyValue("PCB Footprint", r);
    if (!footprint.empty()) {
        if (ComPtr<ISch_Implementation> model = MakeObject(eSchImplementation).as<ISch_Implementation>()) {
            OleCheck(model->SetState_ModelName(W(footprint)));
            OleCheck(model->SetState_ModelType(u"PCBLib"));
            OleCheck(component->AddSchObject(model.get()));
        }
    }
    // Pos counts from 1 and gives 0 when nothing is found, so any view name containing ".Convert"
    // selects the alternate display mode.
    OleCheck(component->SetState_DisplayMode(Pos(".Convert", r.ViewName) > 0 ? 1 : 0));
    OleCheck(component->MoveToXY(ConvertX(r.LocationX), ConvertY(r.LocationY)));
    int rotation = r.GetRotation();
    const int mirror = r.GetMirror();
    // Quarter turns change sense under this mirror, so 1 becomes 3 and 3 becomes 1, while 0 and 2
    // stay. It has to happen before the orientation is set.
    if (mirror == 1 && (rotation == 1 || rotation == 3)) rotation = 4 - rotation;
    OleCheck(component->SetState_Orientation(rotation));
    // Mirrors about the component's own location, so the point set by MoveToXY holds.
    if (mirror != 0) OleCheck(component->Mirror(ComponentLocation(component.get())));
    ImportProperties(r, component.get());
    ImportPartPSpiceData(r, component.get());
    int32_t w = 0, h = 0;
    // The size parameters of the first part have no suffix; part 2 looks for "1", part 3 for "2".
    const AnsiString suffix = currentPart == 1 ? AnsiString() : IntToStr(currentPart - 1);
    if (!ReadBodyOffsets(component.get(), suffix, false, w, h)) {
        const TLocation at = ComponentLocation(component.get());
        LogText(cDboLogWarning, "Part " + r.SrcPkg + " at " + Location(at.X, at.Y) + ", placed from cache!");
    }
    OffsetByOrientation(component.get(), w, h);
    // The size parameters must outlive ReadBodyOffsets and go only now. They are removed from this
    // copy; the original in the cache keeps them for the next placement.
    RemovePositionParameters(component.get());
}

// Places a title block much as ImportPart does a part, but sets the mirror as a state instead of
// mirroring about a point, and demands the size parameters.
void TSCHPageImporter::ImportTitleBlock(TDboTitleBlock& r) {
    if (FOptions.Intf && FOptions.StripTitleBlocks()) return;
    ComPtr<ISch_Component> component;
    try {
        component = PlaceLibraryComponent(r.SymName);
    } catch (const std::exception&) {
        // A thrown error and a null result are logged with different words, so the log tells which
        // of the two happened.
        LogText(cDboLogWarning, "Part " + r.SymName + " at " +
                                    Location(ConvertX(r.LocationX), ConvertY(r.LocationY)) +
                                    ", not found in the cache library!");
        return;
    }
    if (!component) {
        LogText(cDboLogWarning, "Unable to import TitleBlock " + r.SymName + "!");
        return;
    }
    OleCheck(component->MoveToXY(ConvertX(r.LocationX), ConvertY(r.LocationY)));
    OleCheck(component->SetState_Orientation(r.GetRotation()));
    OleCheck(component->SetState_IsMirrored(r.GetMirror() != 0));
    bool mirrored = false;
    int32_t orientation = 0;
    OleCheck(component->GetState_IsMirrored(mirrored));
    OleCheck(component->GetState_Orientation(orientation));
    // A mirrored quarter turn needs the opposite direction: 1 becomes 3 and 3 becomes 1. The test
    // uses the state read back from the component, not the record's values.
    if (mirrored && (orientation == 1 || orientation == 3))
        OleCheck(component->SetState_Orientation((r.GetRotation() + 2) % 4));
    int32_t w = 0, h = 0;
    // Passing true means a component without size parameters isn't quietly given its measured
    // bounds, unlike an ordinary part.
    if (!ReadBodyOffsets(component.get(), AnsiString(), true, w, h)) {
        const TLocation at = ComponentLocation(component.get());
        LogText(cDboLogWarning, "Part " + r.SymName + " at " + Location(at.X, at.Y) + ", placed from cache!");
    }
    OleCheck(FSheet->AddSchObject(component.get()));
    OffsetByOrientation(component.get(), w, h);
    OleCheck(component->SetState_ComponentKind(2));
    ImportProperties(r, component.get());
    ComPtr<ISch_Parameter> comment;
    OleCheck(component->GetState_SchComment(*comment.put()));
    // The library component's comment would otherwise show as extra text beside the title block.
    if (comment) OleCheck(comment->SetState_IsHidden(true));
    RemovePositionParameters(component.get());
}

// Uses the package name as the model name unless the part names an implementation of the model
// type, which then takes its place and is also requested from the model manager. FPSpiceData is
// only ever raised here, so one part with a model marks the whole page.
void TSCHPageImporter::ImportPartPSpiceData(TDboPart& r, ISch_Component* component) {
    AnsiString modelName = r.SrcPkg;
    if (r.GetImplementationType() == 5 && !r.GetImplementation().empty()) {
        modelName = r.GetImplementation();
        if (FModels) FModels->AddModelRequest(modelName, r.GetImplementationPath());
    }
    TPSpiceTemplateImporter templates(AnsiString(), FLog.get(), modelName, component);
    if (templates.Import()) FPSpiceData = true;
}

// ---------------------------------------------------------------------------
// Hierarchical blocks

ComPtr<ISch_BasicContainer> TSCHPageImporter::ImportHierarchicalBlock(TDboHierarchicalBlock& r) {
    r.SetProperty("Reference", r.RefStr);
    if (FPageNames) r.SetProperty("Value", FPageNames->GetViewDocumentNames(r.GetImplementation()));
    ComPtr<ISch_BasicContainer> made = MakeObject(eSchSheetSymbol);
    ComPtr<ISch_SheetSymbol> symbol = made.as<ISch_SheetSymbol>();
    if (!symbol) return nullptr;
    const TLocation at{ConvertX(r.LocationX), ConvertY(r.LocationY)};
    OleCheck(symbol->SetState_Location(at));
    int32_t x = ScaleLength(r.Width), y = ScaleLength(r.Height);
    // A quarter turn swaps the sides: a block 40 wide and 20 high becomes 20 wide and 40 high.
    // ImportSheetEntry picks its far edge by the same rule, and the two must agree.
    if (r.GetRotation() & 1) std::swap(x, y);
    OleCheck(symbol->SetState_XSize(x));
    OleCheck(symbol->SetState_YSize(y));
    if (r.GetMirror() != 0) OleCheck(symbol->Mirror(at));
    SetColor(symbol.get(), r.GetColor());
    return made;
}

// Gives a pin's distance from the left (u) and top (v) of the block as it stands on the sheet. x
// and y are measured from the left and top of the unturned block, rx and ry are what remains to
// the right and bottom. Unturned with mirror 1, a pin at 0,10 on a block 40 wide comes out at
// 40,10.
void TSCHPageImporter::SheetEntryPosition(int rotation, int mirror, int32_t x, int32_t y, int32_t rx, int32_t ry,
                                          int32_t& u, int32_t& v) {
    struct TPair {
        int32_t a, b;
    };
    const TPair p[4][4] = {
        {{x, y}, {rx, y}, {x, ry}, {ry, rx}},
        {{y, rx}, {y, x}, {ry, rx}, {ry, x}},
        {{rx, ry}, {x, ry}, {rx, y}, {x, y}},
        {{ry, x}, {ry, rx}, {y, x}, {ry, x}},
    };
    // A rotation or mirror outside 0 to 3 leaves the pin where the unturned block has it, and
    // keeps the table from being read out of bounds.
    u = x, v = y;
    if (rotation < 0 || rotation > 3 || mirror < 0 || mirror > 3) return;
    u = p[rotation][mirror].a;
    v = p[rotation][mirror].b;
}

ComPtr<ISch_BasicContainer> TSCHPageImporter::ImportSheetEntry(TDboHierarchicalBlock& block, TDboPin& pin) {
    ComPtr<ISch_BasicContainer> made = MakeObject(eSchSheetEntry);
    ComPtr<ISch_SheetEntry> entry = made.as<ISch_SheetEntry>();
    if (!entry) return nullptr;
    OleCheck(entry->SetState_Name(W(ConvertBusRangeName(pin.PinName))));
    const int32_t io = HostIOType(pin.PinType);
    OleCheck(entry->SetState_IOType(io));
    const int rotation = block.GetRotation();
    const int32_t x = ScaleLength(pin.OffsetX), y = ScaleLength(pin.OffsetY);
    const int32_t rx = ScaleLength(block.Width) - x, ry = ScaleLength(block.Height) - y;
    // The width of the block after turning, which is the value u has on the right edge.
    const int32_t f = ScaleLength((rotation & 1) ? block.Height : block.Width);
    int32_t u = 0, v = 0;
    SheetEntryPosition(rotation, block.GetMirror(), x, y, rx, ry, u, v);
    // Sides are 0 left, 1 right, 2 top and 3 bottom. The left and right tests come first, so a
    // corner pin goes to a vertical edge, and a pin on none of the tested edges ends up at the
    // bottom. An unturned block 40 wide with a pin at 40,10 gives side 1 and a distance of 10 page
    // units, scaled.
    const int side = u == 0 ? 0 : u == f ? 1 : v == 0 ? 2 : 3;
    static const int32_t kStyles[4][4] = {{0, 1, 2, 3}, {0, 2, 1, 3}, {4, 5, 6, 7}, {4, 6, 5, 7}};
    OleCheck(entry->SetState_Side(side));
    OleCheck(entry->SetState_Style(kStyles[side][io & 3]));
    // On the left and right sides the distance runs down from the top; on the top and bottom ones
    // it runs from the left.
    OleCheck(entry->SetState_DistanceFromTop(side < 2 ? v : u));
    return made;
}

void TSCHPageImporter::ImportSheetEntries(TDboHierarchicalBlock& block, ISch_BasicContainer* symbol) {
    for (int i = 0; i < block.Pins.GetCount(); ++i) {
        TDboPin* pin = block.Pins.GetPin(i);
        if (!pin) continue;
        if (ComPtr<ISch_BasicContainer> entry = ImportSheetEntry(block, *pin)) OleCheck(symbol->AddSchObject(entry.get()));
    }
}

// ---------------------------------------------------------------------------
// Ports, off-page connectors and powers

int32_t TSCHPageImporter::PortStyleFromSymbol(int rotation, const AnsiString& name) {
    // Rows are the rotation, columns the four port shapes in the order tested below. The -L and -R
    // forms share a column, since ImportPort tells them apart by alignment. PORTRIGHT-L at
    // rotation 1 gives 5.
    static const int32_t kStyles[4][4] = {{3, 1, 2, 0}, {7, 6, 5, 4}, {3, 2, 1, 0}, {7, 5, 6, 4}};
    int column = -1;
    if (IsSymbol(name, {"PORTBOTH-L", "PORTBOTH-R"})) column = 0;
    else if (IsSymbol(name, {"PORTLEFT-L", "PORTLEFT-R"})) column = 1;
    else if (IsSymbol(name, {"PORTRIGHT-L", "PORTRIGHT-R"})) column = 2;
    else if (IsSymbol(name, {"PORTNO-L", "PORTNO-R"})) column = 3;
    // An unknown name or rotation takes style 0, so ImportPort can call this before it knows
    // whether the symbol is recognised.
    if (column < 0 || rotation < 0 || rotation > 3) return 0;
    return kStyles[rotation][column];
}

ComPtr<ISch_BasicContainer> TSCHPageImporter::ImportPort(TDboPort& r) {
    ComPtr<ISch_BasicContainer> made = MakeObject(eSchPort);
    ComPtr<ISch_Port> port = made.as<ISch_Port>();
    if (!port) return nullptr;
    OleCheck(port->SetState_Width(ScaleLength(r.Width)));
    SetColor(port.get(), r.GetColor());
    OleCheck(port->SetState_Name(W(ConvertBusRangeName(r.GetName()))));
    OleCheck(port->SetState_IOType(HostIOType(r.PortType)));
    const int rotation = r.GetRotation();
    const bool mirrored = r.GetMirror() != 0;
    OleCheck(port->SetState_Style(PortStyleFromSymbol(rotation, r.SymName)));
    const bool left = IsSymbol(r.SymName, {"PORTBOTH-L", "PORTLEFT-L", "PORTNO-L", "PORTRIGHT-L"});
    const bool right = IsSymbol(r.SymName, {"PORTBOTH-R", "PORTLEFT-R", "PORTNO-R", "PORTRIGHT-R"});
    // For an unknown symbol PlaceUnknownPort takes over the position and, when it finds the
    // symbol, the width too. Name, colour, I/O type and style are already set by then.
    if (!left && !right) {
        PlaceUnknownPort(r, port.get());
        return made;
    }
    const bool straight = rotation == 0 || rotation == 3;
    // The text keeps to the symbol's named side at rotations 0 and 3 and changes to the other side
    // at 1 and 2.
    OleCheck(port->SetState_Alignment(left ? (straight ? 1 : 2) : (straight ? 2 : 1)));
    int32_t dx = 0, dy = 0;
    switch (rotation) {
        case 0: if (mirrored) dx = 30; break;
        case 1: if (mirrored) dy = 30; break;
        case 2: if (!mirrored) dx = -30; break;
        case 3: dy = mirrored ? 20 : -10; break;
    }
    // The offsets are page units scaled on their own and added after the conversion, so a positive
    // dy moves the port up the sheet. At rotation 2 an unmirrored port moves 30 units left.
    OleCheck(port->SetState_Location({ConvertX(r.LocationX) + ScaleLength(dx), ConvertY(r.LocationY) + ScaleLength(dy)}));
    if (mirrored) MirrorPort(port.get());
    return made;
}

// Reports the symbol but still places the port. With the symbol's drawing at hand the port is laid
// so that one end meets the symbol's first pin; otherwise it stands at the record's location.
void TSCHPageImporter::PlaceUnknownPort(TDboPort& r, ISch_Port* port) {
    LogText(cDboLogError, r.GetName() + " (of type " + r.SymName +
                              ") is an unknown Port. Quorin Designer recognises the following Ports (L & R) - "
                              "PORTBOTH, PORTNO, PORTLEFT, PORTRIGHT");
    TDboLibBaseView* view = FDesign ? FDesign->FindView(r.SymName, AnsiString()) : nullptr;
    if (!view) {
        OleCheck(port->SetState_Location({ConvertX(r.LocationX), ConvertY(r.LocationY)}));
        return;
    }
    const int rotation = r.GetRotation();
    const int32_t lx = r.LocationX, ly = r.LocationY, width = r.Width, height = r.Height;
    int32_t ax = lx, ay = ly;
    switch (rotation) {
        case 0: ay = ly - height / 2; break;
        case 1: ax = lx - height / 2, ay = ly - width; break;
        case 2: ax = lx - width, ay = ly - height / 2; break;
        case 3: ax = lx - height / 2, ay = ly - height; break;
    }
    const int32_t x0 = view->GetFirstPinX(), y0 = view->GetFirstPinY();
    // Turns the first pin with the symbol, as offsets right and down. For a symbol with Right 30
    // and a pin at 30,5, rotation 1 gives 5,0.
    int32_t o1 = x0, o2 = y0;
    switch (rotation) {
        case 1: o1 = y0, o2 = view->Right - x0; break;
        case 2: o1 = view->Right - x0, o2 = view->Bottom - y0; break;
        case 3: o1 = view->Bottom - y0, o2 = x0; break;
    }
    const int32_t bodyWidth = ScaleLength(std::abs(view->Right - view->Left));
    OleCheck(port->SetState_Width(bodyWidth));
    TLocation at{ConvertX(ax) + ScaleLength(o1), ConvertY(ay) - ScaleLength(o2)};
    if (rotation & 1) {
        // A pin at the very top of an upright symbol needs the body below it, so the port starts
        // one body length lower. The horizontal case is alike: with a body of 30 and the pin 30
        // from the left edge, the port moves 30 left so that its right end meets the pin.
        if (at.Y == ConvertY(ay)) at.Y -= bodyWidth;
    } else if (at.X - bodyWidth == ConvertX(ax)) {
        at.X -= bodyWidth;
    }
    OleCheck(port->SetState_Location(at));
    int turned = rotation;
    if (r.GetMirror() != 0 && (turned == 0 || turned == 2)) turned = 2 - turned;
    if (turned == 1) OleCheck(port->RotateBy90(at, 1));
    if (turned == 3) OleCheck(port->RotateBy90(at, 3));
    // Turning may shift the port, so its location is set once more.
    OleCheck(port->SetState_Location(at));
}

// Puts the object where the symbol's first pin lies after turning and mirroring, because that is
// where the wire meets it. Returns false, with the object untouched, when the design, the symbol
// or its pin is missing; the callers then fall back to the record's location.
bool TSCHPageImporter::PlaceAtSymbolHotSpot(TDboPortInst& r, ISch_Label* object) {
    TDboLibBaseView* view = FDesign ? FDesign->FindView(r.SymName, r.GetSourceLibrary()) : nullptr;
    if (!view || view->Pins.GetCount() == 0 || !view->Pins.GetPin(0)) return false;
    TDboPin& pin = *view->Pins.GetPin(0);
    const int32_t bw = ScaleLength(std::abs(view->Right - view->Left));
    const int32_t bh = ScaleLength(std::abs(view->Bottom - view->Top));
    // py is negated to point up the sheet: a pin 10 below the symbol's origin gives minus 10,
    // scaled. Widening first keeps the smallest 32-bit value from overflowing.
    const int32_t px = ScaleLength(pin.OffsetX), py = ScaleLength(-int64_t{pin.OffsetY});
    // The edge that holds the pin, as quarter turns: 0 left, 1 bottom, 2 right, 3 top. A pin on no
    // edge counts as top. Added to the rotation below, a bottom pin at rotation 3 gives
    // orientation 0.
    int side = 3;
    if (pin.OffsetX == view->Left) side = 0;
    else if (pin.OffsetX == view->Right) side = 2;
    else if (pin.OffsetY == view->Top) side = 3;
    else if (pin.OffsetY == view->Bottom) side = 1;
    const int32_t x = ConvertX(r.LocationX), y = ConvertY(r.LocationY);
    const int rotation = r.GetRotation();
    const bool m = r.GetMirror() != 0;
    TLocation at{x, y};
    // The record's location is the upper left corner of the turned symbol. Unturned but mirrored,
    // a symbol 20 wide with its pin at 5 has the pin at 15; at rotation 1 a pin 10 below the
    // origin lies 10 to the right. A rotation outside 0 to 3 keeps the corner itself.
    switch (rotation) {
        case 0: at = {x + (m ? bw - px : px), y + py}; break;
        case 1: at = {x - py, m ? y - px : y + px - bw}; break;
        case 2: at = {x + (m ? px : bw - px), y - bh - py}; break;
        case 3: at = {x + bh + py, m ? y + px - bw : y - px}; break;
    }
    OleCheck(object->SetState_Location(at));
    OleCheck(object->SetState_Orientation((rotation + side) % 4));
    return true;
}

ComPtr<ISch_BasicContainer> TSCHPageImporter::ImportOffPageConnector(TDboOffPage& r) {
    ComPtr<ISch_BasicContainer> made = MakeObject(eSchCrossSheetConnector);
    ComPtr<ISch_CrossSheetConnector> connector = made.as<ISch_CrossSheetConnector>();
    if (!connector) return nullptr;
    SetColor(connector.get(), 8);
    OleCheck(connector->SetState_Text(W(ConvertBusRangeName(r.GetName()))));
    if (!PlaceAtSymbolHotSpot(r, connector.get()))
        OleCheck(connector->SetState_Location({ConvertX(r.LocationX), ConvertY(r.LocationY)}));
    TLocation at{};
    OleCheck(connector->GetState_Location(at));
    if (r.GetMirror() != 0) {
        int32_t orientation = 0;
        OleCheck(connector->GetState_Orientation(orientation));
        // A connector at orientation 1 or 3 is first turned by half, so that the mirror that
        // follows leaves it pointing the right way.
        if (orientation == 1 || orientation == 3) OleCheck(connector->RotateBy90(at, 2));
        OleCheck(connector->Mirror(at));
    }
    const bool leftL = r.SymName == "OFFPAGELEFT-L";
    OleCheck(connector->SetState_Style(leftL ? 0 : 1));
    // Connectors from the design's default library, other than OFFPAGELEFT-L, take a further
    // quarter turn. It is added to the orientation as it stands after placement and mirroring, so
    // it has to stay behind both.
    if (!leftL && FDesign && SameText(r.GetSourceLibrary(), FDesign->GetDefaultLibraryPath())) {
        int32_t orientation = 0;
        OleCheck(connector->GetState_Orientation(orientation));
        OleCheck(connector->SetState_Orientation((orientation + 1) % 4));
    }
    // An unrecognised type is still placed, with the style of OFFPAGELEFT-R; only the log tells of
    // it.
    if (!leftL && r.SymName != "OFFPAGELEFT-R")
        LogText(cDboLogWarning, Format("Off-Page Connector of type %s at (%s,%s) is not recognised",
                                       {r.SymName, FormatSheetCoord(FSheet.get(), at.X),
                                        FormatSheetCoord(FSheet.get(), at.Y)}));
    return made;
}

ComPtr<ISch_BasicContainer> TSCHPageImporter::ImportPowerPort(TDboPower& r) {
    ComPtr<ISch_BasicContainer> made = MakeObject(eSchPowerObject);
    ComPtr<ISch_PowerObject> power = made.as<ISch_PowerObject>();
    if (!power) return nullptr;
    SetColor(power.get(), r.GetColor());
    OleCheck(power->SetState_Text(W(r.GetName())));
    if (r.FindVisibleProperty("Name")) OleCheck(power->SetState_ShowNetName(true));
    // Style matching is skipped on this path, so the port keeps the style it was made with and no
    // replacement is logged.
    if (!PlaceAtSymbolHotSpot(r, power.get())) {
        // Without its symbol the power port still stands where it was drawn.
        OleCheck(power->SetState_Location({ConvertX(r.LocationX), ConvertY(r.LocationY)}));
        return made;
    }
    int32_t style = -1;
    const AnsiString& s = r.SymName;
    if (IsSymbol(s, {"VCC", "VCC_CIRCLE"})) style = 0;
    else if (s == "VCC_ARROW") style = 1;
    else if (s == "VCC_BAR") style = 2;
    else if (s == "VCC_WAVE") style = 3;
    else if (IsSymbol(s, {"GND", "GND_POWER", "GND POWER"})) style = 4;
    else if (IsSymbol(s, {"GND_SIGNAL", "GND SIGNAL", "GND_FIELD SIGNAL"})) style = 5;
    else if (s == "GND_EARTH") style = 6;
    // A symbol outside the known names gets the style of VCC_ARROW, and the log gives its type and
    // place so that the user can find it.
    if (style < 0) {
        style = 1;
        TLocation at{};
        OleCheck(power->GetState_Location(at));
        LogText(cDboLogWarning, Format("Power Port of type %s at (%s,%s) was replaced with Arrow style port",
                                       {s, FormatSheetCoord(FSheet.get(), at.X), FormatSheetCoord(FSheet.get(), at.Y)}));
    }
    OleCheck(power->SetState_Style(style));
    return made;
}
