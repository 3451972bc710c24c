/*
 * Takes the pins of a placed component and rebuilds its connections on the sheet through net
 * names. Convert runs the stages in a fixed order: gather the sheet's wires, turn each pin into a
 * named entry at a wire vertex, label those points, then draw either a sheet symbol or a column of
 * ports. Entries carries names, positions, sides and electrical types from stage to stage. The
 * caller fills Sheet, the sheet size and InstanceNumber beforehand. A failed call that goes
 * through Check throws std::runtime_error, and objects placed up to then stay on the sheet.
 */
#include "PW_SheetSymbol.h"

#include <cmath>
#include <stdexcept>

#include "PWUtils.h"
#include "RT_ClientServerInterface.h"
#include "PW_SchObjectFactory.h"
#include "PW_Types.h"
#include "Rt_Schematic.h"
#include "SysUtils.h"

namespace {

constexpr int32_t u = cPWUnit;
constexpr int32_t cLabelColour = 0x008000;

// Font id 1 is the fallback without a server or font manager, so a missing font does not stop the
// conversion.
int32_t CourierFont(int32_t size, int32_t rotation, bool italic) {
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    if (!server) return 1;
    ComPtr<ISch_FontManager> fonts =
        ComFetch<ISch_FontManager>([&](ISch_FontManager*& r) { return server->GetState_SchFontManager(r); });
    int32_t id = 1;
    if (fonts) fonts->GetFontID(size, rotation, false, italic, false, false, u"Courier New", id);
    return id;
}

// Throws instead of returning nullptr, so the callers below use the result without a test.
template <class T>
ComPtr<T> MakeObject(int32_t kind, const char* what) {
    ComPtr<T> object = NewSchObjectAs<T>(kind);
    if (!object) throw std::runtime_error(std::string("The host made no ") + what + " for a macro");
    return object;
}

void Check(HRESULT result, const char* what) {
    if (FAILED(result)) throw std::runtime_error(std::string("The host refused ") + what + " for a macro");
}

// The label joins the sheet before its properties are set, and the pointer goes back to the
// caller, who still has to set font and colour.
ComPtr<ISch_NetLabel> MakeLabel(ISch_Document* sheet, const AnsiString& text, TLocation at, int32_t orientation) {
    ComPtr<ISch_NetLabel> label = MakeObject<ISch_NetLabel>(eSchNetLabel, "net label");
    Check(sheet->AddSchObject(label.get()), "a net label");
    Check(label->SetState_Text(AnsiToWide(text)), "a net label's text");
    Check(label->SetState_Justification(0), "a net label's setting");
    Check(label->SetState_Location(at), "a net label's location");
    Check(label->SetState_Orientation(orientation), "a net label's orientation");
    return label;
}

// Vertices count from 1 in the host's interface. Unlike a label, the wire gets its properties
// before it is added to the sheet.
void MakeStub(ISch_Document* sheet, TLocation a, TLocation b) {
    ComPtr<ISch_Wire> wire = MakeObject<ISch_Wire>(eSchWire, "wire");
    Check(wire->SetState_VerticesCount(2), "a wire's vertices");
    Check(wire->SetState_Vertex(1, a), "a wire's vertex");
    Check(wire->SetState_Vertex(2, b), "a wire's vertex");
    Check(wire->SetState_LineWidth(1), "a wire's width");
    Check(sheet->AddSchObject(wire.get()), "a wire");
}

void StubLabel(ISch_Document* sheet, const AnsiString& name, TLocation at, int32_t orientation) {
    ComPtr<ISch_NetLabel> label = MakeLabel(sheet, name, at, orientation);
    Check(label->SetState_FontId(CourierFont(6, 0, true)), "a net label's font");
    Check(label->SetState_Color(cLabelColour), "a net label's colour");
}

}  // namespace

// SheetFileName is built from the FileBaseName member, not the parameter, which works because the
// class declares FileBaseName first; reordering the members would break this. With the listed
// characters replaced, a base name amp-1.2 gives amp_1_2.SCH.
TSheetSymbolConverter::TSheetSymbolConverter(ISch_Component* component, bool portsMode, const AnsiString& entryPrefix,
                                             const AnsiString& fileBaseName)
    : Component(component),
      FileBaseName(ReplaceChars(fileBaseName, "/\\.,:;+-", '_')),
      EntryPrefix(entryPrefix),
      SheetFileName(FileBaseName + ".SCH"),
      PortsMode(portsMode) {}

// The two numberings differ, so an electrical type cannot be passed through as an I/O kind; types
// other than 0, 1 and 2 give 0.
int32_t TSheetSymbolConverter::IOTypeOf(int32_t electricalType) {
    switch (electricalType) {
        case 0: return 2;
        case 1: return 3;
        case 2: return 1;
        default: return 0;
    }
}

// Ignores case, so names that differ in case alone count as taken.
bool TSheetSymbolConverter::HasEntry(const AnsiString& name) const {
    for (const auto& entry : Entries)
        if (SameText(entry.first, name)) return true;
    return false;
}

// Returns false with nothing drawn when the component or sheet is missing, the pin list cannot be
// had or no pin was found. Entries is not cleared here, so a converter serves one conversion: a
// second call would label and draw the earlier entries again.
bool TSheetSymbolConverter::Convert() {
    if (!Component || !Sheet) return false;
    // Collected before any stub is drawn, so pins snap to the wires the sheet already had.
    CollectWires(Sheet.get(), SheetWires);
    if (!CollectPins()) return false;
    const bool any = PlacePinLabels();
    if (!any) return false;
    if (PortsMode) MakePorts();
    else MakeSheetSymbol();
    return any;
}

bool TSheetSymbolConverter::CollectPins() {
    std::unique_ptr<TList> pins = GetComponentPinList(Component.get());
    if (!pins) return false;
    for (int32_t i = 0; i < pins->Count(); ++i) {
        ComPtr<ISch_BasicContainer> object = SchObjectFromReference((*pins)[i]);
        ComPtr<ISch_Pin> pin = object ? object.as<ISch_Pin>() : nullptr;
        if (!pin) continue;
        TPinLocation location;
        pin->GetState_Electrical(location.ElectricalType);
        TLocation at;
        int32_t length = 0, orientation = 0;
        pin->GetState_Location(at);
        pin->GetState_PinLength(length);
        pin->GetState_Orientation(orientation);
        // The length is added along the orientation to reach the pin's far end, and the direction
        // gives the side. A pin at (100, 200) with length 300 and orientation 2 ends at (-200,
        // 200) on the left.
        switch (orientation & 3) {
            case 0: at.X += length; location.Side = 1; break;
            case 1: at.Y += length; location.Side = 2; break;
            case 2: at.X -= length; location.Side = 0; break;
            default: at.Y -= length; location.Side = 3; break;
        }
        // Moves the label point to the nearest wire vertex, with no limit on the distance; without
        // wires the pin's end stays. Coordinates become double before the subtraction, so
        // far-apart points cannot overflow int32_t. On equal distances the later vertex wins, and
        // an exact hit ends the search.
        TLocation best = at;
        double bestDistance = 1.7e308;
        for (const auto& wire : SheetWires) {
            int32_t count = 0;
            wire->GetState_VerticesCount(count);
            for (int32_t v = 1; v <= count && bestDistance > 0; ++v) {
                TLocation p;
                wire->GetState_Vertex(v, p);
                const double d = std::hypot(static_cast<double>(p.X) - at.X, static_cast<double>(p.Y) - at.Y);
                if (d <= bestDistance) {
                    bestDistance = d;
                    best = p;
                }
            }
            if (bestDistance == 0) break;
        }
        location.X = best.X;
        location.Y = best.Y;
        WideString designator;
        pin->GetState_Designator(designator);
        const AnsiString number = WideToAnsiString(designator);
        // Connections go by name, so a repeated or missing designator needs a number. Both cases
        // share NameCounter, which starts at 1: with prefix X, pins 5, 5 and one without a
        // designator become X5, X51 and XEMPTY2.
        AnsiString name = EntryPrefix + number;
        if (number.empty()) name = EntryPrefix + "EMPTY" + IntToStr(NameCounter++);
        else if (HasEntry(name)) name = EntryPrefix + number + IntToStr(NameCounter++);
        Entries.emplace_back(name, location);
    }
    return true;
}

// The loop binds by reference because it rewrites Side: top pins become left and bottom pins
// right. MakeSheetSymbol knows just these two sides and relies on that; without this step a bottom
// pin would land on the left.
bool TSheetSymbolConverter::PlacePinLabels() {
    for (auto& [name, location] : Entries) {
        ComPtr<ISch_NetLabel> label = MakeLabel(Sheet.get(), name, TLocation{location.X, location.Y}, 0);
        int32_t rotation = 0;
        if (location.Side == 2) {
            // Three quarter turns go with a font rotation of 270, and the single turn below with
            // 90, so label and text agree.
            Check(label->RotateBy90(TLocation{location.X, location.Y}, 3), "a net label's turn");
            location.Side = 0;
            rotation = 270;
        } else if (location.Side == 3) {
            Check(label->RotateBy90(TLocation{location.X, location.Y}, 1), "a net label's turn");
            location.Side = 1;
            rotation = 90;
        }
        Check(label->SetState_FontId(CourierFont(6, rotation, true)), "a net label's font");
        Check(label->SetState_Color(cLabelColour), "a net label's colour");
    }
    return !Entries.empty();
}

void TSheetSymbolConverter::MakeSheetSymbol() {
    // Symbols stack downwards, 160 units high with a gap of 40: InstanceNumber 0 starts at
    // SheetHeight less 40 units, 1 at SheetHeight less 240.
    const TLocation origin{SheetWidth - 240 * u, SheetHeight - 40 * u * (InstanceNumber + 1) - 160 * u * InstanceNumber};
    SheetSymbol = MakeObject<ISch_SheetSymbol>(eSchSheetSymbol, "sheet symbol");
    Check(Sheet->AddSchObject(SheetSymbol.get()), "a sheet symbol");
    Check(SheetSymbol->SetState_Location(origin), "a sheet symbol's location");
    Check(SheetSymbol->SetState_XSize(130 * u), "a sheet symbol's size");
    Check(SheetSymbol->SetState_YSize(160 * u), "a sheet symbol's size");
    const int32_t font = CourierFont(8, 0, false);
    ComPtr<ISch_SheetName> name =
        ComFetch<ISch_SheetName>([&](ISch_SheetName*& r) { return SheetSymbol->GetState_SheetName(r); });
    if (name) {
        Check(name->SetState_Text(AnsiToWide(EntryPrefix)), "a sheet name");
        Check(name->SetState_Location(TLocation{origin.X, origin.Y + 10 * u}), "a sheet name's location");
        Check(name->SetState_FontId(font), "a sheet name's font");
    }
    ComPtr<ISch_SheetFileName> file =
        ComFetch<ISch_SheetFileName>([&](ISch_SheetFileName*& r) { return SheetSymbol->GetState_SheetFileName(r); });
    if (file) {
        Check(file->SetState_Text(AnsiToWide(SheetFileName)), "a sheet file name");
        Check(file->SetState_Location(origin), "a sheet file name's location");
        Check(file->SetState_FontId(font), "a sheet file name's font");
    }
    // Each side counts its own entries from 1, so the k-th entry of a side lies 10 * k units below
    // the top edge. The stub's y comes from the same k, which keeps the wire on its entry.
    int32_t counters[2] = {1, 1};
    for (const auto& [entryName, location] : Entries) {
        const int32_t side = location.Side == 1 ? 1 : 0;
        const int32_t k = counters[side]++;
        ComPtr<ISch_SheetEntry> entry = MakeObject<ISch_SheetEntry>(eSchSheetEntry, "sheet entry");
        Check(SheetSymbol->AddSchObject(entry.get()), "a sheet entry");
        Check(entry->SetState_Name(AnsiToWide(entryName)), "a sheet entry's name");
        Check(entry->SetState_IOType(IOTypeOf(location.ElectricalType)), "a sheet entry's kind");
        Check(entry->SetState_Style(2), "a sheet entry's style");
        Check(entry->SetState_Side(side), "a sheet entry's side");
        Check(entry->SetState_DistanceFromTop(k * 10 * u), "a sheet entry's place");
        const int32_t y = origin.Y - 10 * u * k;
        // The label sits at the stub's outer end and bears the name already placed at the pin,
        // which is what links the two.
        if (side == 0) {
            const TLocation a{origin.X - 60 * u, y}, b{origin.X, y};
            MakeStub(Sheet.get(), a, b);
            StubLabel(Sheet.get(), entryName, a, 0);
        } else {
            const TLocation a{origin.X + 130 * u, y}, b{origin.X + 180 * u, y};
            MakeStub(Sheet.get(), a, b);
            StubLabel(Sheet.get(), entryName, b, 2);
        }
    }
}

// Ports form a single column, 20 units apart in the order of Entries; the pin's side plays no
// part.
void TSheetSymbolConverter::MakePorts() {
    const TLocation origin{SheetWidth - 120 * u, SheetHeight - 40 * u};
    int32_t i = 0;
    for (const auto& [entryName, location] : Entries) {
        const int32_t y = origin.Y - 20 * u * i++;
        ComPtr<ISch_Port> port = MakeObject<ISch_Port>(eSchPort, "port");
        Check(Sheet->AddSchObject(port.get()), "a port");
        Check(port->SetState_Name(AnsiToWide(entryName)), "a port's name");
        Check(port->SetState_IOType(IOTypeOf(location.ElectricalType)), "a port's kind");
        Check(port->SetState_Location(TLocation{origin.X, y}), "a port's location");
        Check(port->SetState_Style(2), "a port's style");
        const TLocation a{origin.X - 60 * u, y}, b{origin.X, y};
        MakeStub(Sheet.get(), a, b);
        StubLabel(Sheet.get(), entryName, a, 0);
    }
}
