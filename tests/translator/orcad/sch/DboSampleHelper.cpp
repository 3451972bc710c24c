/*
 * Builds a database in memory from fixed values, then adjusts it to what a write and a read are
 * expected to change. BuildSample fills the library tables, adds components and symbols, and for a
 * design goes on to a schematic view with two pages. The builders hand objects made with new to
 * lists and setters and do not delete them, so ownership passes with the call. Strings that
 * records hold by index go into the table of the design's own library, so a record belongs with
 * the design it was built for. ExpectAsRead works on a finished sample, because it walks the views
 * and components already there.
 */
#include "DboSampleHelper.h"

namespace dbotest {

namespace {

// A packed 8-bit DIB of 2 x 1 pixels with a two-colour table.
std::vector<uint8_t> SmallDib() {
    // Comes to 52 bytes: a 40-byte header, two palette entries of 4 bytes and one pixel row. The
    // row has 2 pixel bytes but is padded to 4, as DIB rows end on a 4-byte boundary, and the
    // image size field says 4 accordingly.
    TBytes b;
    b.i32(40).i32(2).i32(1).i16(1).i16(8).i32(0).i32(4).i32(0).i32(0).i32(2).i32(0);
    b.i32(0x000000).i32(0xFFFFFF);
    b.u8(0).u8(1).u8(0).u8(0);
    return b.get();
}

// Adds one graphic of each kind used in library views. Neighbouring fields mostly get different
// numbers, so that two fields swapped between writing and reading show up as a difference.
void LibraryGraphics(TDboBaseDesign* d, TDboGraphicInstanceList& g) {
    auto* box = new TDboLibBox(d);
    // Negative and positive corners together show whether the sign of a coordinate survives.
    box->UpperLeftX = -10, box->UpperLeftY = -20, box->LowerRightX = 30, box->LowerRightY = 40;
    box->LineStyle = 1, box->LineWidth = 2, box->FillStyle = 3, box->BoxHatchStyle = 4;
    g.Add(box);
    auto* line = new TDboLibLine(d);
    line->LStartX = 1, line->LStartY = 2, line->LEndX = 3, line->LEndY = 4, line->LineStyle = 5, line->LineWidth = 6;
    g.Add(line);
    auto* arc = new TDboLibArc(d);
    arc->BoundBoxLeft = 1, arc->BoundBoxTop = 2, arc->BoundBoxRight = 3, arc->BoundBoxBott = 4;
    arc->AStartX = 5, arc->AStartY = 6, arc->AEndX = 7, arc->AEndY = 8, arc->LineStyle = 9, arc->LineWidth = 10;
    g.Add(arc);
    auto* ellipse = new TDboLibEllipse(d);
    ellipse->BoundBoxLeft = -1, ellipse->BoundBoxTop = -2, ellipse->BoundBoxRight = 11, ellipse->BoundBoxBott = 12;
    ellipse->FillStyle = 1, ellipse->EllipseHatchStyle = 2;
    g.Add(ellipse);
    auto* filled = new TDboLibFilledGraphic(d);
    filled->FillStyle = 1, filled->HatchStyle = 5;
    // Three vertices here and two in the polyline below, so a vertex count that is lost or fixed
    // would be noticed.
    filled->Vertices.AddVertex(0, 0), filled->Vertices.AddVertex(10, -5), filled->Vertices.AddVertex(3, 7);
    g.Add(filled);
    auto* poly = new TDboLibPolyLine(d);
    poly->LineWidth = 1;
    poly->Vertices.AddVertex(-3, 4), poly->Vertices.AddVertex(5, 6);
    g.Add(poly);
    auto* text = new TDboLibCommentText(d);
    text->BoundBoxRight = 40, text->BoundBoxBott = 10, text->TxtLocationX = 2, text->TxtLocationY = 8;
    text->FontID = 2, text->Txt = "Body text";
    g.Add(text);
    auto* bitmap = new TDboLibBitmap(d);
    bitmap->SetBitmap(SmallDib());
    bitmap->BoundBoxRight = 2, bitmap->BoundBoxBott = 1;
    g.Add(bitmap);
    auto* ieee = new TDboLibIEEE(d);
    ieee->LocationX = 7, ieee->LocationY = -7, ieee->IEEESym = "Schmitt";
    auto* nested = new TDboLibIEEEPolyLine(d);
    nested->Unknown = 9;
    nested->Vertices.AddVertex(1, 1), nested->Vertices.AddVertex(2, 3);
    nested->ID = 45;
    // The symbol has a graphics list of its own. Two different kinds go in, so the nested list
    // must also tell its items apart by type.
    ieee->Graphics.Add(nested);
    auto* nestedLine = new TDboLibLine(d);
    nestedLine->LEndX = 4;
    ieee->Graphics.Add(nestedLine);
    g.Add(ieee);
}

// Alternates the pin class: even i gives a scalar pin, odd i a bus pin. With i = 1 the result is
// bus pin "P2" at offset (10, -1), ending at (7, 4). A count of 1 gives a scalar pin alone.
void Pins(TDboBaseDesign* d, TDboPinList& pins, int count) {
    for (int i = 0; i < count; ++i) {
        TDboPin* pin = i % 2 ? static_cast<TDboPin*>(new TDboPinBus(d)) : new TDboPinScalar(d);
        pin->PinName = "P" + std::to_string(i + 1);
        pin->OffsetX = i * 10, pin->OffsetY = -i, pin->EndX = i * 10 - 3, pin->EndY = 4;
        // The attribute is set on the second pin only, so both states occur as soon as count is at
        // least 2.
        pin->PinType = i, pin->SetAttribute04(i == 1);
        pin->SetProperty("Pin Group", std::to_string(i));
        pin->AddVisibleProperty("Pin Group", std::to_string(i), 5, 6, 1, 1, 1, i % 4, 7);
        pins.Add(pin);
    }
}

// Makes a view with the full set of graphics and the given number of pins. The extents are plain
// numbers and are not worked out from the graphics, so changing LibraryGraphics does not move
// them.
TDboLibView* View(TDboBaseDesign* d, const std::string& name, int pins) {
    auto* v = new TDboLibView(d);
    v->ViewName = name;
    v->SetProperty("Implementation", "LM7400");
    LibraryGraphics(d, v->Graphics);
    v->Left = -5, v->Top = -6, v->Right = 40, v->Bottom = 60;
    Pins(d, v->Pins, pins);
    v->AddVisibleProperty("Part Reference", "U?", 7, -14, 0, 0, 1, 0, 48);
    v->Path = "path";
    v->Implement = "LM7400";
    v->Ref = "U";
    v->Value = "7400";
    v->SetFlag01(true);
    v->SetFlag02(true);
    v->SetFlag04Inverted(true);
    // 5 << 3 is 40, which sets bits 3 and 5. It is OR-ed in so that bits already set in the field
    // stay as they are.
    v->IType_PinBit |= 5 << 3;
    return v;
}

// Gives each package a ".Normal" view of 3 pins and a ".Convert" view of 2, then lists two parts
// per package in the part info. Parts refer to their package by name, so both loops must run over
// the same names.
TDboLibComponent* Component(TDboBaseDesign* d, const std::string& name, const std::vector<std::string>& packages,
                            const std::string& libPath) {
    auto* c = new TDboLibComponent(d);
    for (const auto& pk : packages) {
        auto* package = new TDboLibPackage(d);
        package->Name = pk;
        package->LibPath = libPath;
        package->AddView(View(d, pk + ".Normal", 3));
        package->AddView(View(d, pk + ".Convert", 2));
        c->Packages.Add(package);
    }
    // PartInfo is used straight after construction, so the component must come with one.
    TDboLibPartInfo& info = *c->PartInfo;
    info.CompName = name;
    info.LibPath = libPath;
    info.CompRefName = "U";
    info.CompFootprint = "DIP14";
    info.SetProperty("Value", name);
    int n = 0;
    for (const auto& pk : packages) {
        // k restarts for each package but n runs on, so part letters and pin numbers do not repeat
        // within a component. For "RES", package RES_A gets parts A and B and RES_B gets C and D;
        // part C has n = 2 and so the pins 7, 8 and 9.
        for (int k = 0; k < 2; ++k, ++n) {
            auto* part = new TDboLibPart(d);
            part->PartNumber = std::string(1, static_cast<char>('A' + n));
            part->PkgName = pk;
            for (int p = 0; p < 3; ++p) part->PartPins.AddNew()->PinNumber = std::to_string(n * 3 + p + 1);
            info.AddPart(part);
        }
    }
    return c;
}

// T decides the kind of symbol through its constructor; the contents are the same for each kind:
// one line, one scalar pin and a 10 by 10 extent. T needs the view members used here.
template <class T>
T* Symbol(TDboBaseDesign* d, const std::string& name) {
    auto* s = new T(d);
    s->ViewName = name;
    auto* line = new TDboLibLine(d);
    line->LEndX = 10;
    s->Graphics.Add(line);
    Pins(d, s->Pins, 1);
    s->Right = 10, s->Bottom = 10;
    return s;
}

// Makes page graphics through the type factory, so the codes 55 to 62 must all be known to it: the
// result is used without a null check. Code 55 with firstId 5000 gives GR_ID 5055, colour 5,
// rotation 3 and LocationY -55.
void PageGraphics(TDboBaseDesign* d, TDboGraphicInstanceList& g, int32_t firstId) {
    for (int code = 55; code <= 62; ++code) {
        TDboGraphicInstance* gi = CreateDboGraphicByType(d, code);
        TDboGraphicInstanceData* h = gi->GetInstanceData();
        h->GR_ID = firstId + code;
        h->BoundingBoxRight = static_cast<int16_t>(code);
        h->LocationX = 3, h->LocationY = static_cast<int16_t>(-code);
        gi->SetColor(code - 50);
        gi->SetRotation(code % 4);
        // From here on each cast yields null for the other kinds, so a line acts only on the
        // graphics it is meant for. They add the contents that the common instance data does not
        // hold.
        if (auto* f = dynamic_cast<TDboFilledGraphic*>(gi)) f->Vertices.AddVertex(1, 2);
        if (auto* p = dynamic_cast<TDboPolyLine*>(gi)) p->Vertices.AddVertex(3, 4);
        if (auto* t = dynamic_cast<TDboCommentText*>(gi)) t->Txt = "Note", t->FontID = 1;
        if (auto* b = dynamic_cast<TDboBitmap*>(gi)) b->SetBitmap(SmallDib());
        if (auto* b = dynamic_cast<TDboBox*>(gi)) b->LowerRightX = 20;
        g.Add(gi);
    }
}

// The nets tie the page together: id 7 is used by the wire net, the alias "VCC", the wire and the
// scalar part pin, id 8 by the bus net and the bus part pin. Change an id in one place and the
// others must follow.
TDboPage* Page(TDboBaseDesign* d, const std::string& name, bool full) {
    auto* p = new TDboPage(d);
    p->PageName = name;
    p->SetPageSize("ORCC");
    p->Props.SetProperty("Page Count", "2");
    // The short page keeps its name, size and properties but has empty lists, which covers the
    // case of zero counts.
    if (!full) return p;
    auto* tb = new TDboTitleBlock(d);
    tb->SymName = "TitleBlock0", tb->LocationX = 500, tb->LocationY = 700;
    tb->AddVisibleProperty("Title", "Sample", 510, 710, 500, 700, 1, 1, 48);
    p->TitleBlocks.Add(tb);
    auto* wn = p->WireNets.AddNew();
    wn->NetID = 7, wn->d1 = 1;
    auto* bn = p->BusNets.AddNew();
    bn->NetID = 8;
    bn->References.AddNew()->Reference = 70;
    bn->References.AddNew()->Reference = 71;
    auto* alias = p->NetAliases.AddNew();
    alias->Alias = "VCC", alias->NetID = 7;
    auto* wire = new TDboWire(d);
    wire->StartX = 10, wire->StartY = 20, wire->EndX = 110, wire->EndY = 20, wire->NetName = 7;
    wire->SetProperty("Net Name", "VCC");
    auto* wa = wire->Aliases.AddNew();
    wa->LocationX = 40, wa->LocationY = 18, wa->SetRotation(1), wa->FontID = 1, wa->Name = "VCC";
    wire->AddVisibleProperty("Net Name", "VCC", 40, 18, 10, 20, 1, 2, 48);
    p->WiresAndBuses.Add(wire);
    auto* bus = new TDboBus(d);
    bus->StartX = 0, bus->EndY = 200, bus->Junction = 1;
    p->WiresAndBuses.Add(bus);
    auto* part = new TDboPart(d);
    part->SearchIndex = 1000;
    // Holds the index of the text in the library's string table, not the text itself, so it means
    // nothing in another design.
    part->NameIdx = d->GetBaseLib()->AddString("U1");
    part->ViewName = "7400.Normal";
    part->LocationX = 100, part->LocationY = 200;
    part->SetRotation(1), part->SetMirror(1);
    part->SetDesignator("U1A");
    part->SetValue("7400");
    // The text stands at (107, 186), the part's place (100, 200) plus (7, -14), the same offset as
    // "Part Reference" has in the library view.
    part->AddVisibleProperty("Part Reference", "U1A", 107, 186, 100, 200, 1, 0, 48);
    for (int i = 0; i < 2; ++i) {
        // The first pin is scalar on net 7, the second a bus pin on net 8. The cast gives both
        // branches of the conditional a common type.
        TDboPinProps* pp = i ? static_cast<TDboPinProps*>(new TDboPinPropsBus(d)) : new TDboPinPropsScalar(d);
        pp->PinNumber = static_cast<int16_t>(i), pp->LocationX = 5, pp->NetID = 7 + i;
        part->PinProps.Add(pp);
    }
    part->SrcPkg = "7400", part->PartNo = 1;
    part->SetFlag8000(true);
    p->PartsAndBlocks.Add(part);
    auto* block = new TDboHierarchicalBlock(d);
    block->SetName("SUB1");
    block->SetImplementation("SUBSHEET");
    block->Width = 50, block->Height = 40, block->LocationX = 300;
    Pins(d, block->Pins, 2);
    block->PinProps.Add(new TDboPinPropsScalar(d));
    p->PartsAndBlocks.Add(block);
    auto* port = new TDboPort(d);
    // Rotation 2 and the place (100, 200) are the input of the shift that ExpectAsRead applies to
    // ports.
    port->SetName("IN1"), port->LocationX = 100, port->LocationY = 200, port->SetRotation(2), port->PortType = 1;
    port->VisibleProps.AddNew()->UserPropNameIdx = d->GetBaseLib()->AddString("Name");
    p->Ports.Add(port);
    auto* power = new TDboPower(d);
    power->SetName("GND"), power->SymName = "GND", power->LocationX = 40;
    p->Powers.Add(power);
    auto* off = new TDboOffPage(d);
    off->SetName("SIG"), off->LocationY = 90;
    p->OffPages.Add(off);
    auto* drc = new TDboDRCMark(d);
    drc->ID = 3, drc->Name = "DRC1", drc->LocX = 1, drc->Info1 = "info", drc->Data3[6] = 9;
    p->DRCMarks.Add(drc);
    auto* entry = new TDboBusEntry(d);
    entry->StartX = 1, entry->EndX = 11, entry->EndY = 10;
    p->BusEntries.Add(entry);
    // The ids become 5055 to 5062, away from the small ids used by the other records of the page.
    PageGraphics(d, p->Graphics, 5000);
    auto* mark = new TDboBookMark(d);
    mark->ID = 4, mark->TxtID = "here", mark->LocY = 77, mark->Data1[0] = 1;
    p->BookMarks.Add(mark);
    return p;
}

}  // namespace

// Expects an empty design, as it adds to the lists without clearing them. A second call on the
// same design would add the fonts, components and symbols again.
void BuildSample(TDboDesign& d, bool library) {
    TDboLib& lib = *d.GetLib();
    lib.Fonts.AddFont(10, 0, false, false, false, false, "Arial");
    lib.Fonts.AddFont(12, 90, true, true, true, true, "Courier New");
    lib.Aliases.AddAlias("7400X", "7400");
    lib.Unknown1 = 11, lib.Unknown2 = 22, lib.RootViewName = library ? "" : "SCHEMATIC1";
    // The library case uses a fixed path, the other asks the design for its default library path;
    // the components get the same one.
    const std::string path = library ? "C:\\LIBS\\SAMPLE.OLB" : d.GetDefaultLibraryPath();
    d.AddComponent(Component(&d, "7400", {"7400"}, path));
    d.AddComponent(Component(&d, "RES", {"RES_A", "RES_B"}, path));
    d.AddSymbol(Symbol<TDboPowerSymbol>(&d, "GND"));
    d.AddSymbol(Symbol<TDboPortSymbol>(&d, "PORTLEFT-L"));
    d.AddSymbol(Symbol<TDboOffPageSymbol>(&d, "OFFPAGELEFT-L"));
    d.AddSymbol(Symbol<TDboTitleBlockSymbol>(&d, "TitleBlock0"));
    // A library has no schematic, so the view and its pages are left out.
    if (library) return;
    auto* view = new TDboViewDirEntry(&d);
    view->Name = "SCHEMATIC1";
    view->Schematics.ViewName = "SCHEMATIC1";
    view->Schematics.SetProperty("Title", "Sample");
    view->Schematics.AddPage(Page(&d, "PAGE1", true));
    // Compound file names may not contain a slash, so this page name cannot serve unchanged as the
    // name of a stream.
    view->Schematics.AddPage(Page(&d, "PAGE/2", false));
    d.AddView(view);
}

// Call it once per sample: the port shift is added to the present place and the directory entries
// are appended, so a second call would apply both again. The same clock value goes into page and
// directory times, so the write must have used that value.
void ExpectAsRead(TDboDesign& d, int32_t clock, bool library) {
    for (int v = 0; v < d.GetViewCount(); ++v) {
        TDboViewDirEntry* view = d.GetView(v);
        for (int p = 0; p < view->Schematics.Pages.GetCount(); ++p) {
            TDboPage* page = view->Schematics.Pages.Get(p);
            page->lTime = page->hTime = clock;
            for (int i = 0; i < page->Ports.GetCount(); ++i) {
                TDboPort* port = page->Ports.Get(i);
                port->Width = 30, port->Height = 20;
                // The shift depends on the rotation, which must be 0 to 3 as it indexes these
                // tables. Port IN1 has rotation 2, so it moves by (30, 10) from (100, 200) to
                // (130, 210).
                const int dx[4] = {0, 10, 30, 10}, dy[4] = {10, 30, 10, 20};
                port->LocationX = static_cast<int16_t>(port->LocationX + dx[port->GetRotation()]);
                port->LocationY = static_cast<int16_t>(port->LocationY + dy[port->GetRotation()]);
            }
        }
    }
    d.GetViewDirectory().Date = clock;
    d.GetPackageDirectory().Date = clock;
    if (library) {
        for (int i = 0; i < d.GetComponentCount(); ++i) {
            // One entry per component, in component order: "7400" and then "RES" for the sample.
            // The code 31 is the one found in the packages directory of the real libraries.
            TDboLibPkgDirEntry* e = d.GetPackageDirectory().AddNew();
            e->EntryName = d.GetComponent(i)->PartInfo->CompName;
            e->Unknown[0] = 31;
        }
    }
}

}  // namespace dbotest
