// The schematic translation's operations on host objects, against the
// schematic server: pins and parameters made from CADSTAR records, and the
// operations on lists of host objects.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <random>

#include "CsPart.h"
#include "HostApi.h"
#include "RT_ClientAPI.h"
#include "Rt_Schematic.h"
#include "SchHostObjects.h"
#include "TranslateUtils.h"

namespace {

// Every test gets its own folder, with a random number in its name, and its own host, so no
// schematic object or setting passes from one test to the next.
class CadstarSchHost : public ::testing::Test {
protected:
    void SetUp() override {
        const char* home = std::getenv("QUORIN_HOME");
        folder_ = std::filesystem::path(home ? home : "/tmp") / ("cadstar-sch-" + std::to_string(std::random_device()()));
        const std::filesystem::path system = folder_ / "install" / "System";
        std::filesystem::create_directories(system);
        std::filesystem::copy_file(CADSTAR_SCH_LIBRARY, system / "Sch.dll");
        host::HostConfig config;
        config.installFolder = (folder_ / "install").string();
        config.settingsFolder = (folder_ / "home").string() + "/";
        // The runtime reaches the host through the client it is given.
        SetClient(host::StartHost(config).Client());
        // Make uses the server without checking it. A fatal failure here keeps the test body from
        // running, while TearDown still cleans up.
        ASSERT_TRUE(GetSchServer()) << "no schematic server";
    }
    void TearDown() override {
        // The client goes first so that the runtime does not keep a pointer into a host that has
        // stopped; the folder is removed last, once the host is down.
        SetClient(nullptr);
        host::StopHost();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    template <class T>
    ComPtr<T> Make(int32_t kind) {
        ISch_BasicContainer* raw = nullptr;
        EXPECT_EQ(GetSchServer()->SchObjectFactory(kind, eCreate_Default, raw), S_OK);
        // The factory hands out the basic container interface. attach takes over that reference
        // without adding one, and as<T> then asks the object for the wanted interface.
        return ComPtr<ISch_BasicContainer>::attach(raw).as<T>();
    }
    // A free line from (x1, y1) to (x2, y2).
    ComPtr<ISch_BasicContainer> Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        ComPtr<ISch_Line> line = Make<ISch_Line>(eSchLine);
        // Location and corner are stored as given, with no sorting of the ends, so a line may run
        // down or to the left, as the bounds test needs.
        EXPECT_EQ(line->SetState_Location({x1, y1}), S_OK);
        EXPECT_EQ(line->SetState_Corner({x2, y2}), S_OK);
        return line.as<ISch_BasicContainer>();
    }
    static ComPtr<ISch_GraphicalObject> Graphical(const ComPtr<ISch_BasicContainer>& object) {
        return object.as<ISch_GraphicalObject>();
    }

    std::filesystem::path folder_;
};

TEST_F(CadstarSchHost, PinConnectionPointFollowsTheOrientation) {
    struct TCase {
        int32_t Orientation;
        TLocation Point;
    };
    // Orientations count quarter turns counterclockwise from the right. With the pin at (100, 0)
    // and length 30, orientation 1 ends at (100, 0 + 30) and 2 at (100 - 30, 0). The value 4 is
    // outside the four directions and yields the location itself.
    const TCase cases[] = {{0, {130, 0}}, {1, {100, 30}}, {2, {70, 0}}, {3, {100, -30}}, {4, {100, 0}}};
    for (const TCase& c : cases) {
        ComPtr<ISch_Pin> pin = Make<ISch_Pin>(eSchPin);
        ASSERT_EQ(pin->SetState_Location({100, 0}), S_OK);
        ASSERT_EQ(pin->SetState_PinLength(30), S_OK);
        ASSERT_EQ(pin->SetState_Orientation(c.Orientation), S_OK);
        EXPECT_EQ(PinConnectionPoint(pin.get()), c.Point) << c.Orientation;
    }
}

TEST_F(CadstarSchHost, PinsAndParametersFromRecords) {
    TCsResolution resolution;
    // The current resolution is a shared setting that points to this local object, so the end of
    // the test resets it to null before the object goes out of scope.
    SetCurrentResolution(&resolution);
    TCsTerminal terminal;
    terminal.Number = 3;
    terminal.Position.X = 2540;
    terminal.Position.Y = -5080;
    ComPtr<ISch_Pin> pin = CreateHostPin(terminal);
    ASSERT_TRUE(pin);
    TLocation at;
    ASSERT_EQ(pin->GetState_Location(at), S_OK);
    // With the default resolution 2540 record units become 10000 host units, and the sign is kept:
    // -5080 becomes -20000.
    EXPECT_EQ(at, (TLocation{10000, -20000}));
    WideString designator, name;
    ASSERT_EQ(pin->GetState_Designator(designator), S_OK);
    ASSERT_EQ(pin->GetState_Name(name), S_OK);
    // The terminal's number becomes the designator, while the name stays empty because the record
    // supplies none here.
    EXPECT_EQ(designator, u"3");
    EXPECT_EQ(name, u"");
    ComPtr<ISch_BasicContainer> container;
    ASSERT_EQ(pin->GetState_Container(*container.put()), S_OK);
    EXPECT_FALSE(container);  // not added to anything yet

    TCsAttribute attribute;
    attribute.Value = "10K";
    TCsAttributeName attributeName;
    attributeName.Name = "Value";
    TCsPartAttribute partAttribute;
    partAttribute.Name = "Tolerance";
    partAttribute.Value = "5%";
    struct TCase {
        ComPtr<ISch_Parameter> Parameter;
        const char16_t* Name;
        const char16_t* Text;
    };
    // A symbol attribute holds only its value and takes the name from a separate record, whereas a
    // part attribute carries both. Either way the parameter must be hidden and must not show its
    // name.
    const TCase cases[] = {{CreateParameter(attribute, attributeName), u"Value", u"10K"},
                           {CreateHostParameter(partAttribute), u"Tolerance", u"5%"}};
    for (const TCase& c : cases) {
        ASSERT_TRUE(c.Parameter);
        WideString n, t;
        // Both flags start as the opposite of what is expected, so a getter that leaves them
        // untouched is noticed.
        bool hidden = false, showName = true;
        ASSERT_EQ(c.Parameter->GetState_Name(n), S_OK);
        ASSERT_EQ(c.Parameter->GetState_Text(t), S_OK);
        ASSERT_EQ(c.Parameter->GetState_IsHidden(hidden), S_OK);
        ASSERT_EQ(c.Parameter->GetState_ShowName(showName), S_OK);
        EXPECT_EQ(n, c.Name);
        EXPECT_EQ(t, c.Text);
        EXPECT_TRUE(hidden);
        EXPECT_FALSE(showName);
    }
    SetCurrentResolution(nullptr);
}

TEST_F(CadstarSchHost, ListsAreBoundedColouredCopiedAndDestroyed) {
    // A null entry is skipped, and a list with nothing to measure returns this fixed rectangle,
    // which callers can recognise by its INT_MAX values.
    const TCoordRect none = ObjectsBounds({nullptr});
    EXPECT_EQ(none, (TCoordRect{INT_MAX, INT_MAX, 0, 0}));
    TSchObjectList list{Line(100, 200, 300, 50), Line(-40, 500, 10, 600)};
    const TCoordRect bounds = ObjectsBounds(list);
    // The box spans both ends of both lines whatever their direction: left is the smallest of 100,
    // 300, -40 and 10, and bottom is 50, from the end of the first line.
    EXPECT_EQ(bounds.Left, -40);
    EXPECT_EQ(bounds.Bottom, 50);
    EXPECT_EQ(bounds.Right, 300);
    EXPECT_EQ(bounds.Top, 600);

    SetObjectsColour(list, 16711680);
    for (const auto& r : list) {
        int32_t colour = 0, area = 0;
        ASSERT_EQ(Graphical(r)->GetState_Color(colour), S_OK);
        ASSERT_EQ(Graphical(r)->GetState_AreaColor(area), S_OK);
        EXPECT_EQ(colour, 16711680);
        EXPECT_EQ(area, 16711680);
    }

    // The target starts with one null entry to show that CloneObjects appends: 1 + 2 = 3 entries,
    // with the copy of list[i] at i + 1.
    TSchObjectList copies{nullptr};
    CloneObjects(list, copies);
    ASSERT_EQ(copies.size(), 3u);
    EXPECT_FALSE(copies[0]);  // what the target held stays
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_TRUE(Graphical(copies[i + 1]));
        // Different references with equal locations prove that a copy is a separate host object
        // and not a second pointer to the original.
        EXPECT_NE(SchReferenceOf(copies[i + 1].get()), SchReferenceOf(list[i].get()));
        TLocation a, b;
        ASSERT_EQ(Graphical(copies[i + 1])->GetState_Location(a), S_OK);
        ASSERT_EQ(Graphical(list[i])->GetState_Location(b), S_OK);
        EXPECT_EQ(a, b);
    }

    // The references are noted before the objects are destroyed, because afterwards they serve to
    // look the objects up. The list keeps its two entries, though what they stood for is gone.
    const std::vector<void*> references{SchReferenceOf(list[0].get()), SchReferenceOf(list[1].get())};
    DestroyObjects(list);
    ASSERT_EQ(list.size(), 2u);
    for (void* r : references) EXPECT_FALSE(SchObjectFromReference(r));
    // The copies must survive the destruction of their originals. The loop starts at 1 to pass
    // over the null entry.
    for (size_t i = 1; i < copies.size(); ++i) EXPECT_TRUE(SchObjectFromReference(SchReferenceOf(copies[i].get())));
}

TEST_F(CadstarSchHost, ObjectsJoinAComponentAsOnePart) {
    ComPtr<ISch_Component> component = Make<ISch_Component>(eSchComponent);
    ASSERT_TRUE(component);
    TSchObjectList list{Line(0, 0, 10, 10), Line(5, 5, 20, 0)};
    // Mode 2 is set beforehand so that the 0 expected below can only come from
    // AddObjectsToComponent resetting it.
    for (const auto& r : list) ASSERT_EQ(Graphical(r)->SetState_OwnerPartDisplayMode(2), S_OK);
    AddObjectsToComponent(list, 2, component.get());
    for (const auto& r : list) {
        ComPtr<ISch_GraphicalObject> g = Graphical(r);
        int32_t part = 0, mode = -1;
        ASSERT_EQ(g->GetState_OwnerPartId(part), S_OK);
        ASSERT_EQ(g->GetState_OwnerPartDisplayMode(mode), S_OK);
        EXPECT_EQ(part, 2);
        EXPECT_EQ(mode, 0);
        ComPtr<ISch_BasicContainer> owner;
        ASSERT_EQ(g->GetState_Container(*owner.put()), S_OK);
        // The owner is compared through its reference, which identifies the host object
        // independently of the interface it was reached by.
        EXPECT_EQ(SchReferenceOf(owner.get()), SchReferenceOf(component.get()));
    }
    EXPECT_NO_THROW(AddObjectsToComponent({}, 1, component.get()));
    // An object that is gone, or one that is no graphical object, is a fault
    // of the caller and stops the step.
    TSchObjectList stale{Line(0, 0, 1, 1)};
    // DestroyObjects leaves the entry in the list, so stale still holds one dead object rather
    // than being empty. Any exception will do for it, while a null entry must raise
    // std::logic_error.
    DestroyObjects(stale);
    EXPECT_ANY_THROW(AddObjectsToComponent(stale, 1, component.get()));
    TSchObjectList empty{ComPtr<ISch_BasicContainer>()};
    EXPECT_THROW(AddObjectsToComponent(empty, 1, component.get()), std::logic_error);
}

}  // namespace
