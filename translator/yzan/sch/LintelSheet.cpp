/*
 * Reads a sheet with its border, zones and title sheet from the parser and then builds its objects
 * in a host schematic document. Loading fills the sheet's object list and, beside it, indexes by
 * net and by location that point into that list. The power symbols among these indexes decide,
 * across the sheets of the design, which ports count as power ports. Setting up the document can
 * clear the sheet's offset and builds the title sheet's objects, so it has to run before the sheet
 * is built, because building copies that offset into the objects. Ports may be held back from the
 * main pass and built later by one of two separate steps.
 */
#include <array>
#include <cstdlib>

#include "LintelDesign.h"
#include "LintelFields.h"
#include "RT_ClientServerInterface.h"
#include "LintelKeywords.h"
#include "LintelLibrary.h"
#include "LintelNetlist.h"
#include "Rt_Schematic.h"
#include "SysUtils.h"
#include "YZANParser.h"

namespace lintel {

// ---------------------------------------------------------------------------
// Sheet objects

std::unique_ptr<TOrvelObject> CreateSheetObject(int32_t token, TOrvelObject* owner) {
    // Tokens without a class of their own here go on to CreateDrawObject. Callers take a nil
    // result as an unknown group, so a new object type has to be reachable from this switch to be
    // loaded at all.
    switch (token) {
        case tkSymbol: return std::make_unique<TOrvelSymbol>(owner);
        case tkWire: return std::make_unique<TOrvelWire>(owner);
        case tkPort: return std::make_unique<TOrvelPort>(owner);
        case tkAttr: return std::make_unique<TOrvelAttr>(owner);
        case tkField: return std::make_unique<TOrvelField>(owner);
        default: return CreateDrawObject(token, owner);
    }
}

// ---------------------------------------------------------------------------
// Border, zones, title sheet

void TOrvelBorder::Load() {
    LoadGroup([&](int32_t token) {
        switch (token) {
            case tkHeight: Height = ReadCoord(); return eRead;
            case tkWidth: Width = ReadCoord(); return eRead;
            case tkIsVisible: IsVisible = ReadBoolean(); return eRead;
            case tkOffset: Offset = ReadPoint(); return eRead;
            default: return eUnknown;
        }
    });
}

// Runs its own token loop instead of LoadGroup, since the count stands bare before the nested
// groups. The loop consumes the record's closing token itself, and Load answers eChildLoaded for
// it, as it does for children that read their own group.
void TOrvelZones::LoadZoneRecord(TZoneRecord& record) {
    record.Count = ReadInteger();
    // numDirection and numType until the record's group closes.
    int32_t depth = 1;
    // Depth starts at 1 for the record's own group, already open here. A nested numDirection group
    // takes it to 2 and back to 1, and the record's close takes it to 0. The ParserDone test ends
    // the loop when the text stops before that close.
    while (depth > 0 && !ParserDone()) {
        const int32_t t = Parser->NextToken();
        if (t == cTokenOpen) ++depth;
        else if (t == cTokenClose) --depth;
        else if (t == tkNumDirection) {
            const AnsiString word = ReadString();
            // A word that is neither of the two leaves the record's value as it was; the same
            // holds for numType below.
            if (SameText(word, "Ascending")) record.Direction = 0;
            else if (SameText(word, "Descending")) record.Direction = 1;
        } else if (t == tkNumType) {
            const AnsiString word = ReadString();
            if (SameText(word, "Alphabetic")) record.NumberType = 0;
            else if (SameText(word, "Numeric")) record.NumberType = 1;
        }
    }
}

void TOrvelZones::Load() {
    LoadGroup([&](int32_t token) {
        switch (token) {
            case tkIsVisible: IsVisible = ReadBoolean(); return eRead;
            case tkTextStyleRef: TextStyleRef = ReadString(); return eRead;
            case tkHorizontalZones: LoadZoneRecord(Horizontal); return eChildLoaded;
            case tkVerticalZones: LoadZoneRecord(Vertical); return eChildLoaded;
            default: return eUnknown;
        }
    });
}

void TOrvelTitleSheet::Load() {
    LoadGroup(
        [&](int32_t token) {
            switch (token) {
                case cTokenString:
                    // A name directly inside the group, and a number after it.
                    Name = Parser->TokenText;
                    // The number is read only to move the parser past it; its value is dropped.
                    ReadFloat();
                    return eRead;
                case tkBorder:
                    // The child is stored before it loads, so a second border group in the same
                    // title sheet replaces the first one entirely.
                    Border = std::make_unique<TOrvelBorder>(this);
                    Border->Load();
                    return eChildLoaded;
                case tkZones:
                    Zones = std::make_unique<TOrvelZones>(this);
                    Zones->Load();
                    return eChildLoaded;
                case tkIsVisible: IsVisible = ReadBoolean(); return eRead;
                case tkOffset: Offset = ReadPoint(); return eRead;
                case tkTitleSheetNameDef: Name = ReadString(); return eRead;
                case tkTitleSheetScale: Scale = ReadFloat(); return eRead;
                default: break;
            }
            // Every other token is tried as a drawing object. Objects keeps them in file order,
            // which is also the order in which BuildTitleSheetObjects builds them.
            std::unique_ptr<TOrvelObject> object = CreateSheetObject(token, this);
            if (!object) return eUnknown;
            object->Load();
            Objects.push_back(std::move(object));
            return eChildLoaded;
        },
        true);
}

// ---------------------------------------------------------------------------
// Sheet

TOrvelSheet::TOrvelSheet(TOrvelObject* parent, TOrvelSchDesign* design) : TOrvelObject(parent), Design(design) {
    Kind = 24;
}

// The destructor body runs before the members are destroyed, so the host container is let go while
// the sheet's objects still exist.
TOrvelSheet::~TOrvelSheet() { HostContainer = nullptr; }

// Nil as long as no host container is set, so callers test the result before they use it.
ComPtr<ISch_Document> TOrvelSheet::Document() const {
    ComPtr<ISch_BasicContainer> container = Container();
    return container ? container.as<ISch_Document>() : nullptr;
}

void TOrvelSheet::Load() {
    // The position in this table is the value stored in PageSize, so the order must not change:
    // "Size_A4" gives 9 and "User" gives 10. A word that is not in the table leaves PageSize as it
    // was.
    static const char* const pageSizes[12] = {"Size_A",  "Size_B",  "Size_C",  "Size_D",  "Size_E", "Size_A0",
                                              "Size_A1", "Size_A2", "Size_A3", "Size_A4", "User",   "ScaleToFitPage"};
    // The name stands before the nested groups, so it must be read before LoadGroup takes over the
    // tokens.
    Name = ReadString();
    LoadGroup([&](int32_t token) {
        switch (token) {
            case tkDrawBorder: DrawBorder = ReadBoolean(); return eRead;
            case tkEntireDesign: EntireDesign = ReadBoolean(); return eRead;
            case tkIsRotated: IsRotated = ReadBoolean(); return eRead;
            case tkFieldSetRef: FieldSetRef = ReadString(); return eRead;
            case tkOffset: Offset = ReadPoint(); return eRead;
            case tkPageSize: {
                const AnsiString word = ReadString();
                for (uint8_t i = 0; i < 12; ++i)
                    if (SameText(word, pageSizes[i])) PageSize = i;
                return eRead;
            }
            case tkScaleFactor: ScaleFactor = ReadFloat(); return eRead;
            case tkSheetNum: SheetNum = ReadInteger(); return eRead;
            case tkSheetOrderNum: SheetOrderNum = ReadInteger(); return eRead;
            case tkTitleSheet:
                TitleSheet = std::make_unique<TOrvelTitleSheet>(this);
                TitleSheet->Load();
                return eChildLoaded;
            default: break;
        }
        std::unique_ptr<TOrvelObject> object = CreateSheetObject(token, this);
        if (!object) return eUnknown;
        object->Load();
        // Kind numbers tell the classes apart before the casts: 71 is a wire, 70 a port, 64 a bus
        // entry and 27 a symbol. The indexes hold plain pointers, which stay valid when the object
        // moves into Objects because only its owner changes.
        if (object->Kind == 71) {
            auto* wire = static_cast<TOrvelWire*>(object.get());
            WiresByNet.emplace(wire->NetName(), wire);
        } else if (object->Kind == 70) {
            auto* port = static_cast<TOrvelPort*>(object.get());
            PortsByNet.emplace(port->NetName, port);
        } else if (object->Kind == 64) {
            auto* entry = static_cast<TOrvelBusEntry*>(object.get());
            // The index has to be taken before the push on the next line: with two entries already
            // there, the size is 2, which is just the place the new entry gets.
            BusEntriesAt[PointKey(entry->Location)].push_back(BusEntries.size());
            BusEntries.push_back(entry);
        }
        // Power symbols are found through the netlist's component definition, so Netlist must be
        // set before the sheet is loaded; without it no symbol is entered and the sheet reports no
        // power nets.
        if (object->Kind == 27 && Netlist) {
            auto* symbol = static_cast<TOrvelSymbol*>(object.get());
            const TOrvelCompDef* def = Netlist->GetCompDef(symbol->RefDes);
            if (def && def->Header && def->Header->ComponentType == eCompPower && !def->Pins.empty()) {
                int32_t powerPins = 0;
                for (const auto& pin : def->Pins) powerPins += pin->PinType == cPinTypePower ? 1 : 0;
                // The symbol is entered under the name of its first pin, which stands for the net,
                // and only when at least one of its pins is a power pin.
                if (powerPins > 0) PowerSymbolNets.emplace(def->Pins.front()->PinName, symbol);
                // One symbol with several power pins anywhere in the design makes IsPowerNet look
                // at the other pin names too, as the index knows only the first.
                if (powerPins > 1) Design->HasMultiNetPower = true;
            }
        }
        Objects.push_back(std::move(object));
        return eChildLoaded;
    });
    // Both ends of each wire's line are entered under their location, so that a net can be looked
    // up from a point. Wires that loaded no line have no ends to enter.
    for (const auto& [net, object] : WiresByNet) {
        const auto* wire = static_cast<const TOrvelWire*>(object);
        if (!wire->Line) continue;
        WireNetAt.emplace(PointKey(wire->Line->Point1), net);
        WireNetAt.emplace(PointKey(wire->Line->Point2), net);
    }
}

// The index answers first. The slower walk over all pins is needed only when some power symbol
// carries more than one net, and it compares names without regard to case.
bool TOrvelSheet::IsPowerNet(const AnsiString& netName) const {
    if (PowerSymbolNets.count(netName)) return true;
    if (!Design->HasMultiNetPower || !Netlist) return false;
    for (const auto& [name, symbol] : PowerSymbolNets) {
        const TOrvelCompDef* def = Netlist->GetCompDef(symbol->RefDes);
        // With a single pin there is nothing more to find, since that pin's name is already the
        // key tested above.
        if (!def || def->Pins.size() < 2) continue;
        for (const auto& pin : def->Pins)
            if (SameText(pin->PinName, netName)) return true;
    }
    return false;
}

// Adds the handles of the component pins in the host document to Pins. The list is not cleared
// first, so a second call would enter the same pins again.
void TOrvelSheet::CollectPins() {
    ComPtr<ISch_Document> document = Document();
    if (!document) return;
    std::unique_ptr<TList> components = GetSchComponents(document.get());
    for (int32_t i = 0; i < components->Count(); ++i) {
        ComPtr<ISch_BasicContainer> object = SchObjectFromReference(components->Items(i));
        ComPtr<ISch_Component> component = object ? object.as<ISch_Component>() : nullptr;
        if (!component) continue;
        int32_t part = 0, mode = 0;
        component->GetState_CurrentPartID(part);
        component->GetState_DisplayMode(mode);
        ComPtr<ISch_Iterator> iterator =
            ComFetch<ISch_Iterator>([&](ISch_Iterator*& it) { return component->SchIterator_Create(it); });
        if (!iterator) continue;
        iterator->AddObjectKindFilter(MkSet({eSchPin}));
        // Limits the walk to the part and display mode the component currently shows; pins of its
        // other parts are not collected. The filters must be set before the first object is
        // fetched.
        iterator->AddPartFilter(part, mode);
        ComPtr<ISch_BasicContainer> pin =
            ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& p) { return iterator->FirstSchObject(p); });
        while (pin) {
            TSchObjectHandle handle = nullptr;
            pin->ObjectReference(handle);
            Pins.push_back(handle);
            pin = ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& p) { return iterator->NextSchObject(p); });
        }
        // The iterator was made by the component and is handed back to it once the walk is over;
        // leaving the loop early would have to do the same.
        component->SchIterator_Destroy(iterator.get());
    }
}

// Builds the loaded objects in file order. Each one has its own try block, so a failing object is
// logged and the ones after it are still built.
void TOrvelSheet::Build() {
    ComPtr<ISch_Document> document = Document();
    WideString path;
    if (document) document->GetState_DocumentName(path);
    BeginProgress("Loading: " + ExtractFileName(WideToAnsiString(path)), static_cast<int32_t>(Objects.size()));
    for (const auto& object : Objects) {
        try {
            // Container and origin are set before the port test below, because a port that is put
            // off into DeferredPorts keeps this origin and does not get it again later.
            object->HostContainer = HostContainer;
            object->OriginX = Offset.X;
            object->OriginY = Offset.Y;
            StepProgress("Loading: " + ExtractFileName(WideToAnsiString(path)));
            if (object->Kind == 70) {
                // Ports wait for the second pass when the design has power
                // symbols; inline ports for the end of the sheet.
                if (Design->HasPowerNets()) continue;
                // Reached only when the design has no power nets to wait for. IsPowerPort is
                // settled before the inline test and before Build, and a deferred port keeps it.
                auto* port = static_cast<TOrvelPort*>(object.get());
                port->IsPowerPort = PortIsPowerNet(*port);
                if (port->IsInlinePort()) {
                    DeferredPorts.emplace(port->NetName, port);
                    continue;
                }
            }
            object->Build();
        } catch (const std::exception& e) {
            LogMessage(cLogError, AnsiString("An object of sheet ") + Name + " was not built: " + e.what());
        }
    }
    EndProgress();
}

// Answers from the design's two sets of known nets and otherwise asks every sheet, because a power
// symbol on one sheet makes the net a power net on the others too. Both answers are remembered, so
// the first question must come after all sheets are loaded: a net stored as non-power stays so
// even if a later sheet brings a symbol for it.
bool TOrvelSheet::PortIsPowerNet(const TOrvelPort& port) const {
    const AnsiString& net = port.NetName;
    if (Design->NonPowerNets.count(net)) return false;
    if (Design->PowerNets.count(net)) return true;
    for (const auto& sheet : Design->Sheets)
        if (sheet->IsPowerNet(net)) {
            Design->PowerNets.insert(net);
            return true;
        }
    Design->NonPowerNets.insert(net);
    return false;
}

// The second pass for the ports that Build skipped because the design has power nets. It takes all
// ports of the sheet, inline ones included, and sets container, origin and power state itself, as
// Build set none of the power states in that case.
void TOrvelSheet::LoadPorts() {
    if (PortsByNet.empty()) return;
    BeginProgress("Loading ports", static_cast<int32_t>(PortsByNet.size()));
    for (auto& [net, object] : PortsByNet) {
        auto* port = static_cast<TOrvelPort*>(object);
        StepProgress("Port Name: " + net);
        try {
            port->HostContainer = HostContainer;
            port->OriginX = Offset.X;
            port->OriginY = Offset.Y;
            port->IsPowerPort = PortIsPowerNet(*port);
            port->Build();
        } catch (const std::exception& e) {
            LogMessage(cLogError, "The port " + net + " of sheet " + Name + " was not built: " + e.what());
        }
    }
    EndProgress();
}

// Builds the inline ports that Build put aside. Their origin and power state were set there, so
// only the container is set again. The result tells that there were such ports, not that each one
// was built.
bool TOrvelSheet::BuildDeferredPorts() {
    for (auto& [net, port] : DeferredPorts) {
        try {
            port->HostContainer = HostContainer;
            port->Build();
        } catch (const std::exception& e) {
            LogMessage(cLogError, "The port " + net + " of sheet " + Name + " was not built: " + e.what());
        }
    }
    return !DeferredPorts.empty();
}

void TOrvelSheet::ApplyWireStyle() {
    ComPtr<ISch_BasicContainer> container = Container();
    if (!container) return;
    // A font of 0 means that the library has no "(WireStyle)" text style; the labels then keep the
    // font they were made with.
    const int32_t font = Library && Library->FindTextStyle("(WireStyle)") ? TextStyleFont(*this, "(WireStyle)") : 0;
    // The labels are not yet part of the sheet when they come from CreateMissingLabels. The font
    // is set first and the label then added to the container.
    for (const ComPtr<ISch_NetLabel>& label : NetLabels.CreateMissingLabels()) {
        if (font > 0) OleCheck(label->SetState_FontId(font));
        OleCheck(container->AddSchObject(label.get()));
    }
}

// ---------------------------------------------------------------------------
// Sheet documents

bool TOrvelSchDesign::SetUpSheetDocument(ISch_Document* document, TOrvelSheet& sheet) {
    OleCheck(document->SetState_CustomX(Header ? Header->WorkspaceWidth : 0));
    OleCheck(document->SetState_CustomY(Header ? Header->WorkspaceHeight : 0));
    // The sheet's own title sheet goes before the design's. WriteSheetParameters makes the same
    // choice, and the two must agree so that the parameters match the fields that are drawn.
    TOrvelTitleSheet* titleSheet = sheet.TitleSheet ? sheet.TitleSheet.get() : TitleSheet.get();
    if (!titleSheet) {
        // Without any title sheet the host's border, zones and title block are all turned off, and
        // the sheet keeps its offset and margin settings.
        OleCheck(document->SetState_BorderOn(false));
        OleCheck(document->SetState_ReferenceZonesOn(false));
        OleCheck(document->SetState_TitleBlockOn(false));
        return true;
    }
    // A title sheet without a border or zones shows neither.
    OleCheck(document->SetState_BorderOn(titleSheet->Border && titleSheet->Border->IsVisible));
    OleCheck(document->SetState_ReferenceZonesOn(titleSheet->Zones && titleSheet->Zones->IsVisible));
    OleCheck(document->SetState_CustomXZones(titleSheet->Zones ? titleSheet->Zones->Horizontal.Count : 0));
    OleCheck(document->SetState_CustomYZones(titleSheet->Zones ? titleSheet->Zones->Vertical.Count : 0));
    OleCheck(document->SetState_TitleBlockOn(false));
    OleCheck(document->SetState_UseCustomMargin(true));
    // Starts above the limit tested at the end of BuildTitleSheetObjects, so any accepted line
    // lowers it and a value that is still this large means that no line was accepted.
    Margin = 650000000;
    sheet.Offset = TLocation{};
    const TLocation borderOffset = titleSheet->Border ? titleSheet->Border->Offset : TLocation{};
    // The reference point that title-sheet lines are measured from: the far side of the border in
    // X and its offset in Y. With a title-sheet offset of 100, a border offset of 50 and a width
    // of 1000, MarginRefX is 1150. A missing border adds nothing.
    MarginRefX = titleSheet->Offset.X + borderOffset.X + (titleSheet->Border ? titleSheet->Border->Width : 0);
    MarginRefY = titleSheet->Offset.Y + borderOffset.Y;
    BuildTitleSheetObjects(document, *titleSheet);
    return true;
}

// Puts the title sheet's objects into the document's template. The first template found is emptied
// and used again, else a new one is made, and when neither works the objects go straight into the
// document.
void TOrvelSchDesign::BuildTitleSheetObjects(ISch_Document* document, TOrvelTitleSheet& titleSheet) {
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    ComPtr<ISch_Template> templ;
    std::unique_ptr<TList> templates = GetSchChildObjects(document, MkSet({eSchTemplate}));
    if (templates->Count() > 0) {
        ComPtr<ISch_BasicContainer> first = SchObjectFromReference(templates->Items(0));
        templ = first ? first.as<ISch_Template>() : nullptr;
    }
    if (templ) {
        // The children are collected in a list first and destroyed from it, so nothing of the old
        // template shows beneath the new objects.
        std::unique_ptr<TList> children = GetSchChildObjects(templ.get(), TObjectSet().set());
        for (int32_t i = 0; i < children->Count(); ++i)
            if (ComPtr<ISch_BasicContainer> child = SchObjectFromReference(children->Items(i)))
                if (server) server->DestroySchObject(child.get());
    } else if (server) {
        ComPtr<ISch_BasicContainer> made = ComFetch<ISch_BasicContainer>(
            [&](ISch_BasicContainer*& o) { return server->SchObjectFactory(eSchTemplate, 0, o); });
        templ = made ? made.as<ISch_Template>() : nullptr;
        if (templ) OleCheck(document->AddSchObject(templ.get()));
    }
    int32_t colour = 0;
    document->GetState_Color(colour);
    ComPtr<ISch_BasicContainer> target = templ ? ComPtr<ISch_BasicContainer>(templ.get())
                                               : ComPtr<ISch_BasicContainer>(document);
    // The template takes over the document's colour.
    if (templ) OleCheck(templ->SetState_Color(colour));
    titleSheet.SetContainer(target.get());
    for (const auto& object : titleSheet.Objects) {
        // A title-sheet field shows nothing without its field set.
        if (object->Kind == 43 && !static_cast<TOrvelField*>(object.get())->FieldSet) continue;
        try {
            object->HostContainer = titleSheet.HostContainer;
            object->Build();
            TLocation a, b;
            if (templ && object->LineEnds(a, b)) OfferMarginLine(a, b);
        } catch (const std::exception& e) {
            LogMessage(cLogError, AnsiString("A title-sheet object was not built: ") + e.what());
        }
    }
    // Margin lines are offered only for a template, so without one there is no measured margin to
    // write.
    if (!templ) return;
    // No line lowered the starting value, so a fixed margin is used instead.
    if (Margin > 649999999) Margin = 2000000;
    OleCheck(document->SetState_CustomMarginWidth(Margin));
}

// Keeps the smallest usable distance between a title-sheet line and the reference point. A level
// line is measured in Y, an upright one in X, and a sloped one keeps -1 and is refused. Distances
// up to 100000 are taken as lying on the border itself. With MarginRefY 0, a level line at Y
// 1500000 sets Margin to 1500000, and a later one at 2000000 changes nothing.
void TOrvelSchDesign::OfferMarginLine(TLocation a, TLocation b) {
    int64_t distance = -1;
    // The subtraction is done in 64 bits because two far-apart 32-bit coordinates could overflow.
    // The cast back is harmless, as an accepted distance is below Margin.
    if (a.Y == b.Y) distance = std::llabs(int64_t(a.Y) - MarginRefY);
    else if (a.X == b.X) distance = std::llabs(int64_t(a.X) - MarginRefX);
    if (distance > 100000 && distance < Margin) Margin = static_cast<int32_t>(distance);
}

// Brings the sheet's number, total and document name into the document's parameters and collects
// the handles of all parameters, old and new, in SheetParams.
void TOrvelSchDesign::WriteSheetParameters(ISch_Document* document, const TOrvelSheet& sheet, int32_t sheetTotal) {
    SheetParams.clear();
    WideString path;
    document->GetState_DocumentName(path);
    // The order number wins when it is positive: an order number of 0 with a sheet number of 3
    // writes "3".
    const AnsiString values[3][2] = {
        {"SheetNumber", IntToStr(sheet.SheetOrderNum > 0 ? sheet.SheetOrderNum : sheet.SheetNum)},
        {"SheetTotal", IntToStr(sheetTotal)},
        {"DocumentName", ExtractFileName(WideToAnsiString(path))}};
    bool present[3] = {false, false, false};
    std::unique_ptr<TList> parameters = GetSchParameters(document);
    for (int32_t i = 0; i < parameters->Count(); ++i) {
        ComPtr<ISch_BasicContainer> object = SchObjectFromReference(parameters->Items(i));
        ComPtr<ISch_Parameter> parameter = object ? object.as<ISch_Parameter>() : nullptr;
        if (!parameter) continue;
        WideString name;
        parameter->GetState_Name(name);
        for (int v = 0; v < 3; ++v)
            if (SameText(WideToAnsiString(name), values[v][0])) {
                OleCheck(parameter->SetState_Text(AnsiToWide(values[v][1])));
                present[v] = true;
            }
        // Every existing parameter is recorded, whether or not it was one of the three.
        SheetParams.push_back(parameters->Items(i));
    }
    // A sheet that lacks one of the three (the host's template gives them)
    // gets it, so that the values are never lost; so does a title-block
    // parameter of the host's sheets that a field of this sheet fills.
    std::vector<std::array<AnsiString, 2>> wanted;
    for (int v = 0; v < 3; ++v)
        if (!present[v]) wanted.push_back({values[v][0], values[v][1]});
    const TOrvelTitleSheet* titleSheet = sheet.TitleSheet ? sheet.TitleSheet.get() : TitleSheet.get();
    // Looks through the sheet's own fields and those of the title sheet in force; the second entry
    // is nil when there is none.
    for (const auto* objects : {&sheet.Objects, titleSheet ? &titleSheet->Objects : nullptr}) {
        if (!objects) continue;
        for (const auto& object : *objects) {
            if (object->Kind != 43) continue;
            static const char* const titleBlock[] = {"CurrentDate", "CurrentTime", "ModifiedDate", "ApprovedBy",
                                                     "CheckedBy",   "CompanyName", "DocumentNumber", "DrawnBy"};
            const AnsiString name = FieldParameterName(static_cast<const TOrvelField*>(object.get())->Name);
            bool known = false, there = false;
            for (const char* t : titleBlock) known = known || name == t;
            // Also tests what is already wanted, so two fields of the same name ask for one
            // parameter only. The document's list was taken before any parameter was added, so it
            // cannot show the new ones.
            for (const auto& w : wanted) there = there || SameText(w[0], name);
            for (int32_t i = 0; i < parameters->Count() && !there; ++i) {
                ComPtr<ISch_BasicContainer> o = SchObjectFromReference(parameters->Items(i));
                ComPtr<ISch_Parameter> p = o ? o.as<ISch_Parameter>() : nullptr;
                WideString n;
                if (p) p->GetState_Name(n);
                there = SameText(WideToAnsiString(n), name);
            }
            // The text is left empty: the parameter only has to exist for the field that refers to
            // it.
            if (known && !there) wanted.push_back({name, AnsiString()});
        }
    }
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    for (size_t v = 0; v < wanted.size() && server; ++v) {
        ComPtr<ISch_BasicContainer> made = ComFetch<ISch_BasicContainer>(
            [&](ISch_BasicContainer*& o) { return server->SchObjectFactory(eSchParameter, 0, o); });
        ComPtr<ISch_Parameter> parameter = made ? made.as<ISch_Parameter>() : nullptr;
        if (!parameter) continue;
        OleCheck(parameter->SetState_Name(AnsiToWide(wanted[v][0])));
        OleCheck(parameter->SetState_Text(AnsiToWide(wanted[v][1])));
        // Hidden, so that the parameter holds the value without being drawn as a text of its own.
        OleCheck(parameter->SetState_IsHidden(true));
        OleCheck(document->AddSchObject(parameter.get()));
        TSchObjectHandle handle = nullptr;
        parameter->ObjectReference(handle);
        SheetParams.push_back(handle);
    }
}

}  // namespace lintel
