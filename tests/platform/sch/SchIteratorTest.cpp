// Iterators over containers: kinds, depth, area and part filters.
#include <vector>

#include "SchTestHelper.h"

using namespace schtest;

namespace {

// Builds small sheets, components and libraries in a test host and compares what their iterators
// give, in order, with fixed lists. Sheet() makes the shared content and Walk() runs one whole
// iteration over a container: create, set the depth and filters, take the first object, then the
// next ones until null, and destroy. The kind, area and library tests go through Walk(). The part
// test drives the iterator by hand because it compares pin names, not kinds, and the last test
// because it changes the sheet in the middle of a walk.
class SchIterator : public SchHostTest {
protected:
    struct Filters {
        TObjectSet kinds;
        int32_t depth = eIterateFirstLevel;
        // Borrowed, not owned: the rectangle must outlive the Walk() call. Null means that no area
        // filter is added.
        const TCoordRect* area = nullptr;
        // A negative part means that no part filter is added, and mode is then ignored. Part 0
        // would still be passed on as a filter.
        int32_t part = -1, mode = 0;
    };

    // The kinds the walk gives, in order.
    std::vector<int32_t> Walk(ISch_BasicContainer* root, const Filters& f, bool library = false) {
        std::vector<int32_t> kinds;
        ComPtr<ISch_Iterator> it;
        // The library walk is created through ISch_Lib, so the root has to be a library when this
        // flag is set.
        if (library) {
            ComPtr<ISch_Lib> lib = ComPtr<ISch_BasicContainer>(root).as<ISch_Lib>();
            EXPECT_EQ(lib->SchLibIterator_Create(*it.put()), S_OK);
        } else {
            EXPECT_EQ(root->SchIterator_Create(*it.put()), S_OK);
        }
        // EXPECT_EQ records a failed creation but carries on, so this check keeps the calls below
        // from going through a null pointer.
        if (!it) return kinds;
        EXPECT_EQ(it->SetIteratorMode(f.depth), S_OK);
        if (f.kinds.any()) {
            EXPECT_EQ(it->AddObjectKindFilter(f.kinds), S_OK);
        }
        if (f.area) {
            EXPECT_EQ(it->AddAreaFilter(*f.area), S_OK);
        }
        if (f.part >= 0) {
            EXPECT_EQ(it->AddPartFilter(f.part, f.mode), S_OK);
        }
        ComPtr<ISch_BasicContainer> o;
        EXPECT_EQ(it->FirstSchObject(*o.put()), S_OK);
        // The end of the walk is a null object returned with S_OK, not an error code, so each call
        // can be checked for S_OK.
        while (o) {
            int32_t kind = 0;
            EXPECT_EQ(o->GetState_ObjectId(kind), S_OK);
            kinds.push_back(kind);
            EXPECT_EQ(it->NextSchObject(*o.put()), S_OK);
        }
        // The iterator is destroyed through the container that was walked, for both ways of
        // creating it.
        EXPECT_EQ(root->SchIterator_Destroy(it.get()), S_OK);
        return kinds;
    }

    // A sheet with a wire, a component holding two pins, a junction and a net label.
    ComPtr<ISch_Document> Sheet() {
        ComPtr<ISch_Document> sheet = NewSheet(Path("walk.SchDoc"));
        ComPtr<ISch_Wire> wire = Make<ISch_Wire>(eSchWire);
        // The count comes first because a vertex can be written only within 1..count.
        wire->SetState_VerticesCount(2);
        wire->SetState_Vertex(1, {0, 0});
        wire->SetState_Vertex(2, {1000000, 0});
        ComPtr<ISch_Component> c = Make<ISch_Component>(eSchComponent);
        c->SetState_Location({5000000, 5000000});
        // The pins go into the component, not onto the sheet, so they lie one level down: at
        // (5000000, 5000000) and (6000000, 5000000).
        for (int i = 0; i < 2; ++i) {
            ComPtr<ISch_Pin> pin = Make<ISch_Pin>(eSchPin);
            pin->SetState_Location({5000000 + i * 1000000, 5000000});
            c->AddSchObject(pin.get());
        }
        ComPtr<ISch_Junction> junction = Make<ISch_Junction>(eSchJunction);
        junction->SetState_Location({1000000, 0});
        ComPtr<ISch_NetLabel> label = Make<ISch_NetLabel>(eSchNetLabel);
        label->SetState_Location({9000000, 9000000});
        label->SetState_Text(u"CLK");
        // The order of this list is the order the tests expect from a first-level walk.
        for (ISch_BasicContainer* o : std::initializer_list<ISch_BasicContainer*>{wire.get(), c.get(), junction.get(),
                                                                                 label.get()})
            EXPECT_EQ(sheet->AddSchObject(o), S_OK);
        return sheet;
    }
};

using Kinds = std::vector<int32_t>;

// Results follow the order on the sheet, not the order in the filter: asking for net labels and
// wires gives the wire first. The filter does not stop the descent either: with all levels and
// only pins asked for, the component is left out but its two pins still come. The last case also
// gives a designator, which Sheet() never adds; it comes with the component and precedes the pins.
TEST_F(SchIterator, KindsAndDepthChooseWhatComes) {
    ComPtr<ISch_Document> sheet = Sheet();
    struct Case {
        TObjectSet kinds;
        int32_t depth;
        Kinds expected;
    } cases[] = {
        {TObjectSet(), eIterateFirstLevel, {eSchWire, eSchComponent, eSchJunction, eSchNetLabel}},
        {MkSet({eSchNetLabel, eSchWire}), eIterateFirstLevel, {eSchWire, eSchNetLabel}},
        {MkSet({eSchPin}), eIterateFirstLevel, {}},
        {MkSet({eSchPin}), eIterateAllLevels, {eSchPin, eSchPin}},
        {MkSet({eSchComponent, eSchPin, eSchDesignator}), eIterateAllLevels,
         {eSchComponent, eSchDesignator, eSchPin, eSchPin}},
    };
    for (const auto& c : cases) {
        Filters f;
        f.kinds = c.kinds;
        f.depth = c.depth;
        EXPECT_EQ(Walk(sheet.get(), f), c.expected) << c.kinds.to_string() << " depth " << c.depth;
    }
}

TEST_F(SchIterator, AreaFilterGivesWhatMeetsTheArea) {
    ComPtr<ISch_Document> sheet = Sheet();
    // Holds the wire from (0, 0) to (1000000, 0) and the junction at its end. The component at
    // 5000000 and the label at 9000000 lie outside.
    const TCoordRect nearOrigin{-100000, -100000, 1100000, 100000};
    const TCoordRect reversed{1100000, 100000, -100000, -100000};
    const TCoordRect farAway{-9000000, -9000000, -8000000, -8000000};
    Filters f;
    f.area = &nearOrigin;
    EXPECT_EQ(Walk(sheet.get(), f), (Kinds{eSchWire, eSchJunction}));
    f.area = &reversed;
    EXPECT_EQ(Walk(sheet.get(), f), (Kinds{eSchWire, eSchJunction})) << "corners in either order";
    f.area = &farAway;
    EXPECT_EQ(Walk(sheet.get(), f), Kinds{});
}

// A pin passes when both its part and its mode match, or when its part is 0. GND is stored with
// mode 0 yet is still expected for part 1, mode 1, and it is the only pin left for part 3, which
// has no pins of its own.
TEST_F(SchIterator, PartFilterKeepsThePartAndWhatEveryPartShares) {
    ComPtr<ISch_Component> c = Make<ISch_Component>(eSchComponent);
    struct Pin {
        int32_t part, mode;
        const char16_t* name;
    } pins[] = {{1, 0, u"A1"}, {2, 0, u"A2"}, {1, 1, u"B1"}, {0, 0, u"GND"}};
    for (const auto& p : pins) {
        ComPtr<ISch_Pin> pin = Make<ISch_Pin>(eSchPin);
        pin->SetState_Name(p.name);
        pin->SetState_OwnerPartId(p.part);
        pin->SetState_OwnerPartDisplayMode(p.mode);
        SCH_OK(c->AddSchObject(pin.get()));
    }
    struct Case {
        int32_t part, mode;
        std::vector<WideString> names;
    } cases[] = {{1, 0, {u"A1", u"GND"}}, {2, 0, {u"A2", u"GND"}}, {1, 1, {u"B1", u"GND"}}, {3, 0, {u"GND"}}};
    for (const auto& k : cases) {
        ComPtr<ISch_Iterator> it;
        SCH_OK(c->SchIterator_Create(*it.put()));
        // Without this the walk could also give the component's own designator, which is not a
        // pin, and the cast below relies on getting pins.
        SCH_OK(it->AddObjectKindFilter(MkSet({eSchPin})));
        SCH_OK(it->AddPartFilter(k.part, k.mode));
        std::vector<WideString> names;
        ComPtr<ISch_BasicContainer> o;
        SCH_OK(it->FirstSchObject(*o.put()));
        for (; o; it->NextSchObject(*o.put())) {
            WideString n;
            o.as<ISch_Pin>()->GetState_Name(n);
            names.push_back(n);
        }
        EXPECT_EQ(names, k.names) << "part " << k.part << " mode " << k.mode;
    }
}

TEST_F(SchIterator, LibraryGivesItsComponentsThenTheCurrentOnesContent) {
    ComPtr<ISch_Lib> lib = NewLibrary(Path("walk.SchLib"));
    ComPtr<ISch_Component> second = Make<ISch_Component>(eSchComponent);
    SCH_OK(lib->AddSchComponent(second.get()));
    // Must come before AddSchObject below, since the library passes the new object to whichever
    // component is current.
    SCH_OK(lib->SetState_Current_SchComponent(second.get()));
    ComPtr<ISch_Line> line = Make<ISch_Line>(eSchLine);
    SCH_OK(lib->AddSchObject(line.get()));  // goes to the current component
    ComPtr<ISch_BasicContainer> container;
    SCH_OK(line->GetState_Container(*container.put()));
    EXPECT_EQ(container.as<ISch_Component>().get(), second.get());

    Filters all;
    // Two components are expected although the test adds one, as a new library already holds one.
    // The designator and parameter belong to the current component and come before the added line.
    EXPECT_EQ(Walk(lib.get(), all),
              (Kinds{eSchComponent, eSchComponent, eSchDesignator, eSchParameter, eSchLine}));
    Filters lines;
    lines.kinds = MkSet({eSchLine});
    EXPECT_EQ(Walk(lib.get(), lines), Kinds{eSchLine});
    EXPECT_EQ(Walk(lib.get(), lines, true), (Kinds{eSchComponent, eSchComponent}))
        << "the component walk gives components whatever else is asked";
}

TEST_F(SchIterator, WalkIsTakenAtTheStartAndEndsWithItsDestruction) {
    ComPtr<ISch_Document> sheet = Sheet();
    ComPtr<ISch_Iterator> it;
    SCH_OK(sheet->SchIterator_Create(*it.put()));
    ComPtr<ISch_BasicContainer> first, second;
    SCH_OK(it->FirstSchObject(*first.put()));
    ASSERT_TRUE(first);
    // Removing and destroying what the walk would give next does not break it.
    SCH_OK(it->NextSchObject(*second.put()));
    ComPtr<ISch_BasicContainer> third;
    ComPtr<ISch_Iterator> peek;
    // A second iterator finds the junction without moving the first one.
    SCH_OK(sheet->SchIterator_Create(*peek.put()));
    SCH_OK(peek->AddObjectKindFilter(MkSet({eSchJunction})));
    SCH_OK(peek->FirstSchObject(*third.put()));
    SCH_OK(Server()->DestroySchObject(third.get()));
    ComPtr<ISch_BasicContainer> next;
    SCH_OK(it->NextSchObject(*next.put()));
    int32_t kind = 0;
    SCH_OK(next->GetState_ObjectId(kind));
    EXPECT_EQ(kind, eSchNetLabel) << "the destroyed junction is skipped";
    // The test still holds a pointer to the iterator, so the call after this reaches the object
    // and must fail with an error that names the cause.
    SCH_OK(sheet->SchIterator_Destroy(it.get()));
    EXPECT_EQ(it->NextSchObject(*next.put()), E_UNEXPECTED);
    EXPECT_NE(TakeError().find("destroyed"), std::string::npos);
}

}  // namespace
