// Records and symbols translated into host objects of the schematic
// server, read back through the host's interfaces.
#include "DxDesignerImporterOption.h"
#include "DxReader.h"
#include "DxSymbol.h"
#include "DxTranslateUtils.h"
#include "GableTestHelper.h"
#include "RT_ClientServerInterface.h"
#include "Rt_Schematic.h"
#include "ViewDrawIniFile.h"

namespace {

using namespace gabletest;

// Each test starts from a small symbol source or a hand-made record, translates it into host
// objects and reads those back through their interfaces. GableHost supplies the running host and
// the folder `work_`. The option pointer in `ini_` is set only by the tests that need one.
class GableSymbol : public GableHost {
protected:
    // Writes the records between fixed header lines and the closing E, then reads the file with
    // the real reader. Each record must end in a newline, since E is appended directly behind the
    // last one. The file name matters: "part.1" comes back as "PART.1" in symbol references and
    // swap texts. A failed read is reported with the records as the message.
    std::unique_ptr<TDxSymbol> Symbol(const std::string& records, const std::string& name = "part.1") {
        const std::string path = work_ + name;
        WriteFile(path, "V 53\nY 1\n" + records + "E\n");
        TDxReader reader;
        auto symbol = reader.ReadSymbol(path, log_.get());
        EXPECT_NE(symbol, nullptr) << records;
        return symbol;
    }
    ComPtr<ISch_Component> Build(TDxSymbol& symbol) { return symbol.BuildComponent(ini_, nullptr); }

    TViewDrawIniFile ini_{"/nowhere"};
    ComPtr<RecordingLog> log_ = NewLog();
};

// The component's children of one kind, in the component's order.
template <class T>
std::vector<ComPtr<T>> ChildrenOf(ISch_Component* component, int32_t kind) {
    ComPtr<ISch_BasicContainer> basic = ComPtr<ISch_Component>(component).as<ISch_BasicContainer>();
    std::unique_ptr<TList> list = GetSchChildObjects(basic.get(), MkSet({kind}));
    std::vector<ComPtr<T>> out;
    for (int i = 0; i < list->Count(); ++i) out.push_back(SchObjectFromReference(list->Items(i)).template as<T>());
    return out;
}

std::string Text(const WideString& w) { return WideToUtf8(w); }

// Serves every interface that has GetState_Text; here labels, designators and parameters.
template <class T>
std::string TextOf(T* object) {
    WideString text;
    EXPECT_EQ(object->GetState_Text(text), S_OK);
    return Text(text);
}

// Calls Translate on records built by hand, without the reader. The results are appended to the
// list passed in. One unit of the records becomes 100000 host units, so position {1, 2} is
// expected at {100000, 200000}.
TEST_F(GableSymbol, RecordTranslations) {
    // A text: rotation 5 is orientation 3, mirrored about its own location.
    TDxHostObjects made;
    TDxText text;
    text.Position = {1, 2};
    text.Rotation = 5;
    text.Origin = 1;
    text.Text = "hi";
    ASSERT_TRUE(text.Translate(made, ini_));
    // An ASSERT, since the next line indexes the list and must not run when it is empty.
    ASSERT_EQ(made.size(), 1u);
    ComPtr<ISch_Label> label = made[0].as<ISch_Label>();
    // The -1 values are no expected result, so a getter that leaves its argument alone cannot
    // pass.
    int32_t orientation = -1, justification = -1;
    bool mirrored = false;
    TLocation at;
    ASSERT_EQ(label->GetState_Orientation(orientation), S_OK);
    ASSERT_EQ(label->GetState_IsMirrored(mirrored), S_OK);
    ASSERT_EQ(label->GetState_Justification(justification), S_OK);
    ASSERT_EQ(label->GetState_Location(at), S_OK);
    EXPECT_EQ(orientation, 3);
    EXPECT_TRUE(mirrored);
    // Origin 1 of the record comes out as justification 6 of the label; the two number their
    // positions differently.
    EXPECT_EQ(justification, 6);
    EXPECT_EQ(at, (TLocation{100000, 200000}));
    EXPECT_EQ(TextOf(label.get()), "hi");

    // Attribute labels by visibility.
    struct Visibility {
        // Name and value are joined by "=" only when both show; otherwise the visible one stands
        // alone.
        bool name, value;
        const char* text;  // nullptr: no label
    } visibilities[] = {{true, true, "REFDES=U1"}, {false, true, "U1"}, {true, false, "REFDES"}, {false, false, nullptr}};
    for (const Visibility& v : visibilities) {
        TDxAttribute a;
        a.Name = "REFDES";
        a.Value = "U1";
        a.ShowName = v.name;
        a.ShowValue = v.value;
        TDxHostObjects labels;
        // An attribute that shows neither part still translates successfully; it just adds no
        // label.
        EXPECT_TRUE(a.Translate(labels, ini_));
        ASSERT_EQ(labels.size(), v.text ? 1u : 0u) << v.name << v.value;
        if (v.text) {
            EXPECT_EQ(TextOf(labels[0].as<ISch_Label>().get()), v.text);
        }
    }

    // Boxes: no style is hollow whatever the option; fill code 1 (12) is
    // solid; a hatched code follows the option.
    TDxDesignerImporterOption option;
    ini_.Option = &option;
    // Code 7 is the one that follows the option: solid with dxBoxSolid, hollow with dxBoxHollow.
    // Code 12 is solid although the option says hollow, and code 10 is hollow although the option
    // says solid.
    struct Fill {
        int styleFill;  // -1: no style
        uint8_t conversion;
        bool solid;
    } fills[] = {{-1, dxBoxSolid, false}, {12, dxBoxHollow, true}, {7, dxBoxSolid, true}, {7, dxBoxHollow, false},
                 {10, dxBoxSolid, false}};
    for (const Fill& f : fills) {
        TDxBox box;
        box.First = {0, 0};
        box.Second = {2, 3};
        // With -1 the box gets no style child at all, which is a different case from a style with
        // some fill code.
        if (f.styleFill >= 0) {
            auto* style = new TDxStyle;
            style->FillCode = static_cast<uint8_t>(f.styleFill);
            box.AddChild(style);
        }
        option.BoxFillConversion = f.conversion;
        TDxHostObjects polygons;
        ASSERT_TRUE(box.Translate(polygons, ini_));
        ComPtr<ISch_Polygon> polygon = polygons[0].as<ISch_Polygon>();
        // Starts as the opposite of the expected value, so the check fails if the getter writes
        // nothing.
        bool solid = !f.solid;
        int32_t count = 0;
        TLocation third;
        ASSERT_EQ(polygon->GetState_IsSolid(solid), S_OK);
        ASSERT_EQ(polygon->GetState_VerticesCount(count), S_OK);
        // Vertices count from 1. The third is the corner opposite First, so Second = {2, 3} must
        // appear there as {200000, 300000}.
        ASSERT_EQ(polygon->GetState_Vertex(3, third), S_OK);
        EXPECT_EQ(solid, f.solid) << f.styleFill << " " << int(f.conversion);
        EXPECT_EQ(count, 4);
        EXPECT_EQ(third, (TLocation{200000, 300000}));
    }
    // `option` is local to the test while `ini_` belongs to the fixture, so the pointer is cleared
    // before the option goes out of scope.
    ini_.Option = nullptr;

    // Poly lines: a line per pair of points.
    TDxPolyLine three, one;
    three.Points = {{0, 0}, {1, 0}, {1, 1}};
    one.Points = {{0, 0}};
    TDxHostObjects lines;
    EXPECT_TRUE(three.Translate(lines, ini_));
    EXPECT_TRUE(one.Translate(lines, ini_));
    // Three points give two lines and the single point gives none, although its Translate also
    // returns true.
    ASSERT_EQ(lines.size(), 2u);
    TLocation corner, location;
    // The second line runs from (1, 0) to (1, 1). Its corner is the earlier point and its location
    // the later one.
    ASSERT_EQ(lines[1].as<ISch_Line>()->GetState_Corner(corner), S_OK);
    ASSERT_EQ(lines[1].as<ISch_Line>()->GetState_Location(location), S_OK);
    EXPECT_EQ(corner, (TLocation{100000, 0}));
    EXPECT_EQ(location, (TLocation{100000, 100000}));

    // An arc without radius makes nothing; a circle is a whole arc.
    TDxArc flat;
    TDxCircle circle;
    circle.Radius = 2;
    TDxHostObjects arcs;
    // Unlike the one-point poly line, an arc without radius reports failure. The size check below
    // also proves that it left nothing in the list.
    EXPECT_FALSE(flat.Translate(arcs, ini_));
    EXPECT_TRUE(circle.Translate(arcs, ini_));
    ASSERT_EQ(arcs.size(), 1u);
    int32_t radius = 0;
    ASSERT_EQ(arcs[0].as<ISch_Arc>()->GetState_Radius(radius), S_OK);
    EXPECT_EQ(radius, 200000);
}

// The symbol's attributes are sorted by name. REFDES becomes the designator, DEVICE the comment
// and Desc the description, and DEVICE and Desc are kept as parameters too. PARTS does not become
// a parameter, while an unreserved name such as Value does.
TEST_F(GableSymbol, ComponentTextsBecomeDesignatorCommentDescriptionAndParameters) {
    auto symbol = Symbol(
        "U 0 0 10 0 1 3 REFDES=U?\nU 0 0 10 0 1 3 DEVICE=7400\nU 0 0 10 0 1 1 Desc=quad nand\n"
        "U 0 0 10 0 1 0 PARTS=1\nU 0 0 10 0 1 3 Value=10k\n");
    ComPtr<ISch_Component> component = Build(*symbol);
    ASSERT_TRUE(component);
    WideString description;
    ASSERT_EQ(component->GetState_ComponentDescription(description), S_OK);
    EXPECT_EQ(Text(description), "quad nand");
    ComPtr<ISch_Designator> designator =
        ComFetch<ISch_Designator>([&](ISch_Designator*& d) { return component->GetState_SchDesignator(d); });
    EXPECT_EQ(TextOf(designator.get()), "U?");
    bool hidden = false;
    ASSERT_EQ(designator->GetState_IsHidden(hidden), S_OK);
    EXPECT_FALSE(hidden);  // the attribute shows its value
    ComPtr<ISch_Parameter> comment =
        ComFetch<ISch_Parameter>([&](ISch_Parameter*& c) { return component->GetState_SchComment(c); });
    EXPECT_EQ(TextOf(comment.get()), "7400");
    ComPtr<ISch_BasicContainer> basic = component.as<ISch_BasicContainer>();
    ComPtr<ISch_Parameter> desc = FindSchParameterByName(basic.get(), "Desc");
    ASSERT_TRUE(desc);
    EXPECT_EQ(TextOf(desc.get()), "quad nand");
    ComPtr<ISch_Parameter> device = FindSchParameterByName(basic.get(), "DEVICE");
    ASSERT_TRUE(device);
    // Starts true because false is expected. `hidden` is reused in the same way: it is false
    // before the DEVICE check, which expects true, and true before the Value check, which expects
    // false.
    bool showName = true;
    ASSERT_EQ(device->GetState_IsHidden(hidden), S_OK);
    ASSERT_EQ(device->GetState_ShowName(showName), S_OK);
    // DEVICE has the same visibility number, 3, as Value, yet its parameter is hidden. Its text
    // already shows as the comment.
    EXPECT_TRUE(hidden);
    EXPECT_FALSE(showName);
    EXPECT_FALSE(FindSchParameterByName(basic.get(), "PARTS"));
    ComPtr<ISch_Parameter> value = FindSchParameterByName(basic.get(), "Value");
    ASSERT_TRUE(value);
    ASSERT_EQ(value->GetState_IsHidden(hidden), S_OK);
    EXPECT_FALSE(hidden);
    WideString symbolName;
    int32_t completed = 0;
    ASSERT_EQ(component->GetState_SymbolReference(symbolName), S_OK);
    ASSERT_EQ(component->GetState_CompletedCount(completed), S_OK);
    // The symbol reference is the file name in upper case, with its extension.
    EXPECT_EQ(Text(symbolName), "PART.1");
    EXPECT_EQ(completed, 1);
}

// A plain copy of one pin's state, so that tests can compare values without further interface
// calls. Numbers start at -1, which keeps an unwritten field apart from a real 0; for `part`, 0
// means the pin is shared by all parts.
struct PinView {
    std::string designator, name;
    int32_t part = -1;
    bool hidden = false;
    std::string hiddenNet, swap, partGroup, partPin;
    int32_t electrical = -1, orientation = -1, edge = -1, unit = -1, length = -1;
    TLocation location;
};

// Keeps the component's pin order, which the tests rely on when they index the result. Return
// codes are not checked here; a getter that fails without writing shows up as a default value, or
// as the previous text in the reused `w`.
std::vector<PinView> Pins(ISch_Component* component) {
    std::vector<PinView> views;
    for (const auto& pin : ChildrenOf<ISch_Pin>(component, eSchPin)) {
        PinView v;
        WideString w;
        pin->GetState_Designator(w);
        v.designator = Text(w);
        pin->GetState_Name(w);
        v.name = Text(w);
        pin->GetState_HiddenNetName(w);
        v.hiddenNet = Text(w);
        pin->GetState_SwapId_Pin(w);
        v.swap = Text(w);
        pin->GetState_SwapId_PartGroup(w);
        v.partGroup = Text(w);
        pin->GetState_SwapId_PartPin(w);
        v.partPin = Text(w);
        pin->GetState_OwnerPartId(v.part);
        pin->GetState_IsHidden(v.hidden);
        pin->GetState_Electrical(v.electrical);
        pin->GetState_Orientation(v.orientation);
        pin->GetState_Symbol_OuterEdge(v.edge);
        pin->GetState_PinUnitLength(v.unit);
        pin->GetState_PinLength(v.length);
        pin->GetState_Location(v.location);
        views.push_back(v);
    }
    return views;
}

// The position of a number in the "#=" list decides its part: "#=1,5" gives pin 1 to part 1 and
// pin 5 to part 2. Ranges are expanded first, so "A[1:4:2],C" becomes A1, A3, C for parts 1, 2 and
// 3.
TEST_F(GableSymbol, PinsPerPartWithTheirGeometry) {
    auto symbol = Symbol(
        "U 0 0 10 0 1 0 PARTS=2\n"
        "P 1 0 0 10 0 0 2 1\nL 12 0 8 0 1 0 0 0 IN\nA 5 2 8 0 1 3 #=1,5\nA 5 2 8 0 1 0 PINTYPE=out\n"
        "P 2 20 -30 20 -10 0 2 0\nA 5 2 8 0 1 3 #=7,7\n"
        "P 3 0 0 0 10 0 2 0\nA 5 2 8 0 1 3 #=A[1:4:2],C\n"
        "P 4 0 0 0 10 0 2 0\nA 5 2 8 0 1 3 #=A[3:1]\n"
        "P 5 0 0 0 10 0 2 0\nA 5 2 8 0 1 3 #=2,10\n"
        "l 2 0 0 1 1\n");
    ComPtr<ISch_Component> component = Build(*symbol);
    int32_t parts = 0;
    ASSERT_EQ(component->GetState_PartCount(parts), S_OK);
    // The count comes from PARTS=2. It stays 2 although the list with C assigns a pin to part 3.
    EXPECT_EQ(parts, 2);
    const std::vector<PinView> pins = Pins(component.get());
    std::vector<std::string> designators;
    for (const PinView& p : pins) designators.push_back(p.designator + "/" + std::to_string(p.part));
    // Sorted as text within a symbol pin; equal numbers merge into part 0;
    // a range running down gives none; C is the third number; 10 sorts before 2.
    EXPECT_EQ(designators, (std::vector<std::string>{"1/1", "5/2", "7/0", "A1/1", "A3/2", "C/3", "10/2", "2/1"}));
    const PinView& first = pins[0];
    EXPECT_EQ(first.name, "IN");
    EXPECT_EQ(first.electrical, 2);
    EXPECT_EQ(first.orientation, 2);  // the first point lies left of the second
    EXPECT_EQ(first.length, 1000000);
    // The pin runs from (0, 0) to (10, 0) and is located at its second point, x = 1000000.
    // Orientation 2 points left, so the length of 1000000 leads back to the first point at 0.
    EXPECT_EQ(first.location, (TLocation{1000000, 0}));
    EXPECT_EQ(first.edge, 1);  // the bubble
    EXPECT_EQ(first.unit, 100000);
    // Pins of a multi-part symbol carry their part's swap texts, unless shared.
    EXPECT_EQ(first.partGroup, "PART.1");
    EXPECT_EQ(first.partPin, "IN");
    EXPECT_EQ(pins[2].partGroup, "");
    EXPECT_EQ(pins[2].orientation, 3);
    EXPECT_EQ(pins[2].length, 2000000);
    EXPECT_EQ(pins[2].edge, 0);
    // The graphics once per part.
    const auto lines = ChildrenOf<ISch_Line>(component.get(), eSchLine);
    // The source holds a single line record; with two parts it is made twice, and the second copy
    // belongs to part 2.
    ASSERT_EQ(lines.size(), 2u);
    int32_t part = 0;
    lines[1]->GetState_OwnerPartId(part);
    EXPECT_EQ(part, 2);
}

// Pins without graphics come from attributes: SIGNAL gives a net and its pin numbers, NC gives
// numbers only. PINSWAP lists groups of pin names.
TEST_F(GableSymbol, HiddenPowerAndNoConnectPinsAndPinSwaps) {
    auto symbol = Symbol(
        "U 0 0 10 0 1 0 SIGNAL=GND;3,4\nU 0 0 10 0 1 0 SIGNAL=VCC;4,8\nU 0 0 10 0 1 0 NC=9,3\nU 0 0 10 0 1 0 NC=2\n"
        "U 0 0 10 0 1 0 PINSWAP=(A,B),(C,D)\n"
        "P 1 0 0 10 0 0 2 0\nL 12 0 8 0 1 0 1 0 B\nA 5 2 8 0 1 3 #=1\n"
        "P 2 0 0 10 0 0 2 0\nL 12 0 8 0 1 0 1 0 D\nA 5 2 8 0 1 3 #=2\n");
    ComPtr<ISch_Component> component = Build(*symbol);
    const std::vector<PinView> pins = Pins(component.get());
    // Two drawn pins and five hidden ones. Number 4 is claimed by GND first, so VCC adds only 8,
    // and number 3 in the NC list is already taken by GND as well.
    ASSERT_EQ(pins.size(), 7u);
    // Swap groups count from 1 and are matched by pin name: B is in (A,B), giving "PART.1:1", and
    // D is in (C,D), giving "PART.1:2".
    EXPECT_EQ(pins[0].swap, "PART.1:1");
    EXPECT_EQ(pins[1].swap, "PART.1:2");
    // Power pins take name and hidden net from their signal and have electrical type 7. No-connect
    // pins are named by their own number, have no net and type 4. NC=9 is written before NC=2, yet
    // 2 comes first. The drawn pin 2 does not keep the hidden pin 2 from being made.
    struct Hidden {
        const char* designator;
        const char* name;
        const char* net;
        int32_t electrical;
        int32_t x;
    } hidden[] = {{"3", "GND", "GND", 7, 4000000}, {"4", "GND", "GND", 7, 5000000}, {"8", "VCC", "VCC", 7, 7000000},
                  {"2", "2", "", 4, 7000000}, {"9", "9", "", 4, 10000000}};
    for (size_t i = 0; i < std::size(hidden); ++i) {
        // The drawn pins take the first two places, so the hidden ones start at index 2.
        const PinView& p = pins[2 + i];
        EXPECT_EQ(p.designator, hidden[i].designator) << i;
        EXPECT_EQ(p.name, hidden[i].name) << i;
        EXPECT_EQ(p.hiddenNet, hidden[i].net) << i;
        EXPECT_EQ(p.electrical, hidden[i].electrical) << i;
        EXPECT_EQ(p.location.X, hidden[i].x) << i;
        EXPECT_TRUE(p.hidden) << i;
        EXPECT_EQ(p.part, 0) << i;
        EXPECT_EQ(p.orientation, 3) << i;
    }
}

// The CLASS attribute is looked up in the option's two text lists. No match gives kind 0, a match
// in the first list alone 5, in the second alone 1, in both 2. One symbol is built four times, so
// a build must leave it usable for the next.
TEST_F(GableSymbol, FootprintModelAndComponentKindByClass) {
    auto symbol = Symbol("U 0 0 10 0 1 0 PKG_TYPE=R0805\nU 0 0 10 0 1 0 CLASS=MECH\n");
    TDxDesignerImporterOption option;
    ini_.Option = &option;
    struct Kind {
        const char* noBom;
        const char* noEco;
        int32_t kind;
    } kinds[] = {{"", "", 0}, {"mech", "", 5}, {"", "MECH", 1}, {"MECH", "x, mech", 2}};
    for (const Kind& k : kinds) {
        option.SetNoBomText(k.noBom);
        option.SetNoEcoText(k.noEco);
        ComPtr<ISch_Component> component = Build(*symbol);
        int32_t kind = -1;
        ASSERT_EQ(component->GetState_ComponentKind(kind), S_OK);
        EXPECT_EQ(kind, k.kind) << k.noBom << " / " << k.noEco;
        const auto models = ChildrenOf<ISch_Implementation>(component.get(), eSchImplementation);
        // Each build has exactly one model; repeated builds do not pile them up.
        ASSERT_EQ(models.size(), 1u);
        WideString name, type;
        models[0]->GetState_ModelName(name);
        models[0]->GetState_ModelType(type);
        EXPECT_EQ(Text(name), "R0805");
        EXPECT_EQ(Text(type), "PCBLIB");
    }
    ini_.Option = nullptr;
}

// First the HETERO text alone is classified by where its parentheses stand. Then two symbols of a
// group are merged into one component, once as successive parts and once as display modes.
TEST_F(GableSymbol, HeterogeneousKindsAndGroups) {
    struct Case {
        const char* value;
        int32_t kind;
        const char* group;
    } cases[] = {{"", 0, ""},          {"AMP", 0, "AMP"},        {"AMP,A,B", 1, "AMP"},  {"AMP,(A,B)", 2, "AMP"},
                 {"(AMP),(A)", 3, "AMP"}, {"(AMP),A", 4, "AMP"}};
    for (const Case& c : cases) {
        auto symbol = Symbol(std::string("U 0 0 10 0 1 0 HETERO=") + c.value + "\n");
        EXPECT_EQ(symbol->GetHeteroKind(), c.kind) << c.value;
        // For an empty HETERO value only the kind is checked, not the group name.
        if (*c.value) {
            EXPECT_EQ(symbol->GetHeteroGroupName(), c.group) << c.value;
        }
    }
    // Parts: U1 with two parts and U2 with one make three parts.
    auto u1 = Symbol("U 0 0 10 0 1 0 HETERO=U,U1,U2\nU 0 0 10 0 1 0 PARTS=2\nP 1 0 0 10 0 0 2 0\nA 0 0 8 0 1 3 #=1,2\n",
                     "u1.1");
    auto u2 = Symbol("U 0 0 10 0 1 0 HETERO=U,U1,U2\nP 1 0 0 10 0 0 2 0\nA 0 0 8 0 1 3 #=3\nc 0 0 1\n", "u2.1");
    std::vector<TDxSymbol*> group = {u1.get(), u2.get()};
    // The symbol that is asked decides what is current. U1 takes parts 1 and 2, so the only part
    // of U2 becomes part 3, and since u2 is asked the current part is 3.
    ComPtr<ISch_Component> parts = u2->BuildHeteroComponent(group, ini_, nullptr);
    ASSERT_TRUE(parts);
    int32_t count = 0, current = 0;
    WideString reference;
    parts->GetState_PartCount(count);
    parts->GetState_CurrentPartID(current);
    parts->GetState_LibReference(reference);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(current, 3);
    // The component is named after the group, not after either of its symbols.
    EXPECT_EQ(Text(reference), "U");
    std::vector<std::string> designators;
    for (const PinView& p : Pins(parts.get())) designators.push_back(p.designator + "/" + std::to_string(p.part));
    EXPECT_EQ(designators, (std::vector<std::string>{"1/1", "2/2", "3/3"}));
    // Views: every symbol one display mode of the same parts.
    auto v1 = Symbol("U 0 0 10 0 1 0 HETERO=V,(V1,V2)\nP 1 0 0 10 0 0 2 0\nA 0 0 8 0 1 3 #=1\n", "v1.1");
    auto v2 = Symbol("U 0 0 10 0 1 0 HETERO=V,(V1,V2)\nP 1 0 0 10 0 0 2 0\nA 0 0 8 0 1 3 #=1\n", "v2.1");
    // The group holds plain pointers; v1 and v2 own the symbols and must live until the component
    // is built.
    group = {v1.get(), v2.get()};
    ComPtr<ISch_Component> views = v2->BuildHeteroComponent(group, ini_, nullptr);
    int32_t modes = 0, mode = -1;
    views->GetState_DisplayModeCount(modes);
    views->GetState_DisplayMode(mode);
    EXPECT_EQ(modes, 2);
    // Display modes count from 0, so asking v2, the second symbol, makes mode 1 current.
    EXPECT_EQ(mode, 1);
    std::vector<int32_t> pinModes;
    for (const auto& pin : ChildrenOf<ISch_Pin>(views.get(), eSchPin)) {
        int32_t m = -1;
        pin->GetState_OwnerPartDisplayMode(m);
        pinModes.push_back(m);
    }
    // Pin 1 is present in both symbols and is not merged: each mode keeps its own copy.
    EXPECT_EQ(pinModes, (std::vector<int32_t>{0, 1}));
}

// Writes its files itself, because Symbol() always puts "Y 1" in the header and these cases need 3
// and 0.
TEST_F(GableSymbol, AnnotationSymbolsAreGraphicalComponentsAndBlocksSheetSymbols) {
    const std::string path = work_ + "note.1";
    WriteFile(path, "V 53\nY 3\nP 1 0 0 10 0 0 2 0\nb 0 0 5 5\nE\n");
    TDxReader reader;
    auto note = reader.ReadSymbol(path, nullptr);
    ASSERT_NE(note, nullptr);
    ComPtr<ISch_Component> graphic = Build(*note);
    ASSERT_TRUE(graphic);
    int32_t kind = -1;
    graphic->GetState_ComponentKind(kind);
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(ChildrenOf<ISch_Pin>(graphic.get(), eSchPin).size(), 0u);
    EXPECT_EQ(ChildrenOf<ISch_Line>(graphic.get(), eSchLine).size(), 1u);  // the pin, drawn

    // The block reuses the path and the reader of the first symbol. Its D record spans (0, 0) to
    // (40, 30), and its pin starts on the left edge at y = 10.
    WriteFile(path, "V 53\nY 0\nD 0 0 40 30\nP 1 0 10 10 10 0 2 0\nL 12 10 8 0 1 0 1 0 D[0:3]\nA 0 0 8 0 1 3 PINTYPE=BI\nE\n");
    auto block = reader.ReadSymbol(path, nullptr);
    ComPtr<ISch_SheetSymbol> sheetSymbol = block->MakeSheetSymbol(ini_);
    ASSERT_TRUE(sheetSymbol);
    int32_t width = 0, height = 0;
    TLocation at;
    sheetSymbol->GetState_XSize(width);
    sheetSymbol->GetState_YSize(height);
    sheetSymbol->GetState_Location(at);
    EXPECT_EQ(width, 4000000);
    EXPECT_EQ(height, 3000000);
    // A sheet symbol is located at its top left corner, so y is the upper edge, 30 units, and not
    // 0.
    EXPECT_EQ(at, (TLocation{0, 3000000}));
    std::unique_ptr<TList> entries =
        GetSchChildObjects(sheetSymbol.as<ISch_BasicContainer>().get(), MkSet({eSchSheetEntry}));
    ASSERT_EQ(entries->Count(), 1);
    ComPtr<ISch_SheetEntry> entry = SchObjectFromReference(entries->Items(0)).as<ISch_SheetEntry>();
    WideString name;
    int32_t side = -1, io = -1, distance = -1;
    entry->GetState_Name(name);
    entry->GetState_Side(side);
    entry->GetState_IOType(io);
    entry->GetState_DistanceFromTop(distance);
    // A bus range is rewritten from the "0:3" form to the host's "0..3".
    EXPECT_EQ(Text(name), "D[0..3]");
    EXPECT_EQ(side, 0);
    EXPECT_EQ(io, 3);
    // Measured downwards from the top edge: 30 - 10 = 20 units, which is 2000000.
    EXPECT_EQ(distance, 2000000);
}

}  // namespace
