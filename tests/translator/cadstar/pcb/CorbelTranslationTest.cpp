// Whole translations in a host started by the test: a library archive into
// a PCB library, with its status texts and log sections, and a layout into a
// board in its fixed order of steps.
#include "CorbelTestSupport.h"
#include "CsPart.h"
#include "RT_PCB.h"
#include "RT_PcbObjects.h"
#include "TranslateUtils.h"
#include "CadstarTestHelper.h"

namespace {

using namespace corbeltest;

// With this resolution 2540 units are 25.4 microns, or 1 mil. The records are set up for the tests
// below: B stands before A to show sorting, key A occurs twice, and the pads of B use the diamond
// shape to provoke a warning.
const char* const kLibrary = R"((CADSTARPCB
 (HEADER (FORMAT LIBRARY 2 21) (RESOLUTION (METRIC HUNDREDTH MICRON)))
 (ASSIGNMENTS
  (LAYERDEFS (LAYERSTACK L1 L2) (LAYER L1 "top" (ELEC 1)) (LAYER L2 "bottom" (ELEC 2)))
  (CODEDEFS (PADCODE PC "p" (ROUND 2540)) (PADCODE PD "d" (DIAMOND 2540)))
 )
 (LIBRARY
  (SYMDEF B "SO8" "WIDE" (PT 2540 2540) (PAD 1 (PT 2540 2540) PD TOP) (PAD 2 (PT 5080 2540) PD TOP)
   (SYMHEIGHT 25400))
  (SYMDEF A "EMPTY" (PT 0 0) (SYMHEIGHT 5080))
  (SYMDEF A "EMPTY AGAIN" (PT 0 0))
 )
))";

class CorbelTranslation : public CorbelInstall {
protected:
    void SetUp() override { StartHost(); }
    void TearDown() override {
        SetLogSection(nullptr);
        ClearMessages();
        CorbelInstall::TearDown();
    }
    std::vector<ComPtr<IPCB_LibComponent>> Footprints(IPCB_Library& library) {
        std::vector<ComPtr<IPCB_LibComponent>> out;
        int32_t count = 0;
        library.GetComponentCount(count);
        // Footprints come out in the library's index order, which the tests rely on when they use
        // the first or last entry.
        for (int32_t i = 0; i < count; ++i)
            out.push_back(ComFetch<IPCB_LibComponent>([&](IPCB_LibComponent*& c) { return library.GetComponent(i, c); }));
        return out;
    }
    static std::string NameOf(IPCB_LibComponent& c) {
        WideString name;
        c.GetName(name);
        return WideToAnsiString(name);
    }
};

// Three SYMDEF records give two footprints, because the second record with key A adds none and the
// name of the first, EMPTY, is kept. A comes before B although the text has them the other way
// round.
TEST_F(CorbelTranslation, ALibraryBecomesOneFootprintPerSymbolInKeyOrder) {
    ComPtr<IPCB_Library> library = NewLibrary("lib.PcbLib");
    ASSERT_TRUE(library);
    // The new library's own empty footprint is what the import road removes.
    ComPtr<IPCB_LibComponent> first =
        ComFetch<IPCB_LibComponent>([&](IPCB_LibComponent*& c) { return library->GetCurrentComponent(c); });
    ASSERT_EQ(library->DeleteComponent(first.get()), S_OK);

    auto archive = ParseArchive<TCsPcbArchive>(kLibrary);
    ComPtr<cadstartest::TRecordingLog> log(new cadstartest::TRecordingLog("Document"));
    SetLogSection(log.get());
    ComPtr<TRecordingStatus> status(new TRecordingStatus);
    EXPECT_TRUE(archive->Translate(library.get(), status.get()));
    // Translate opens sections of its own below the given one, as the "Document/Translate ..."
    // lines show, and must put the caller's section back before it returns.
    EXPECT_EQ(GetLogSection(), log.get());

    const auto footprints = Footprints(*library);
    ASSERT_EQ(footprints.size(), 2u);
    EXPECT_EQ(NameOf(*footprints[0]), "EMPTY");
    EXPECT_EQ(NameOf(*footprints[1]), "SO8 (WIDE)");
    TCoord height = 0;
    footprints[0]->GetHeight(height);
    // The height 5080 is 50.8 microns, or 2 mil, and so 20000 in board units.
    EXPECT_EQ(height, 2 * cMil);
    EXPECT_TRUE(ObjectsOf(footprints[0].get(), ePadObject).empty());
    const auto pads = ObjectsOf(footprints[1].get(), ePadObject);
    ASSERT_EQ(pads.size(), 2u);
    // The expected value is 0, so starting at -1 makes a getter that writes nothing fail the test.
    TCoord x = -1, y = -1;
    As<IPCB_Pad>(pads[0])->GetX(x), As<IPCB_Pad>(pads[0])->GetY(y);
    // Pad positions are relative to the symbol's origin: pad 1 and the origin both lie at (2540,
    // 2540), which leaves (0, 0).
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);

    // The range is 2, the number of footprints made and not of records read. Both texts are
    // cleared before the progress ends.
    EXPECT_EQ(status->Events, (std::vector<std::string>{"1 Setup layer stack...", "1 Translate PCB symbols...",
                                                        "progress 2", "2 EMPTY", "2 SO8 (WIDE)", "1 ", "2 ",
                                                        "progress end"}));
    // Only the symbol with something to say has a section, with each
    // message once, as a warning (1): a shape was changed.
    EXPECT_EQ(log->Lines(), (std::vector<std::string>{
                                "Document/Translate SO8 (WIDE): 1 Use rectangular pad shape for diamond shape on pad 1",
                                "Document/Translate SO8 (WIDE): 1 Use rectangular pad shape for diamond shape on pad 2"}));
}

TEST_F(CorbelTranslation, APartLinkedToAFootprintNamesItsPads) {
    ComPtr<IPCB_Library> library = NewLibrary("linked.PcbLib");
    auto archive = ParseArchive<TCsPcbArchive>(kLibrary);
    TCsPart part;
    auto pin = std::make_unique<TPinName>();
    pin->Name = "1", pin->Value = "A";
    part.PinNames.push_back(std::move(pin));
    // Symbols are found by key, so "B" means the SO8 record; the cast reaches SetLinkedPart, which
    // is called on the derived symbol type.
    auto* so8 = static_cast<TCsPcbSymbol*>(archive->Library->FindSymbol("B"));
    ASSERT_NE(so8, nullptr);
    so8->SetLinkedPart(&part);
    // A null status is accepted, so a translation can run without anyone listening.
    ASSERT_TRUE(archive->Translate(library.get(), nullptr));
    const auto footprints = Footprints(*library);
    ASSERT_FALSE(footprints.empty());
    // The library's own first footprint is not deleted here, so the test takes the last entry,
    // which is B because the keys are sorted.
    const auto pads = ObjectsOf(footprints.back().get(), ePadObject);
    ASSERT_EQ(pads.size(), 2u);
    WideString one, two;
    As<IPCB_Pad>(pads[0])->GetName(one);
    As<IPCB_Pad>(pads[1])->GetName(two);
    // Pin 1 is listed in the part with the value A, so its pad is renamed. Pin 2 has no entry and
    // its pad keeps the number as its name.
    EXPECT_EQ(one, u"A");
    EXPECT_EQ(two, u"2");
}

TEST_F(CorbelTranslation, ALayoutWithoutRecordsShowsOnlyTheStepsThatAlwaysRun) {
    ComPtr<IPCB_Board> board = NewBoard("empty.PcbDoc");
    auto archive = ParseArchive<TCsPcbDesignArchive>(
        "(CADSTARPCB (HEADER (FORMAT LAYOUT 2 21)) (ASSIGNMENTS (LAYERDEFS (LAYERSTACK L1) (LAYER L1 \"t\" (ELEC 1))) "
        "(CODEDEFS (SPACINGCODE P_V 2540) (SPACINGCODE V_C 2540) (SPACINGCODE p_v 2540))) (LAYOUT))");
    ComPtr<TRecordingStatus> status(new TRecordingStatus);
    archive->Translate(board.get(), status.get());
    EXPECT_EQ(status->MainTexts(), (std::vector<std::string>{"Setup layer stack...", "Create board outline...",
                                                             "Create nets...", "Translate rules..."}));
    // rfind returns 0 only for events that begin with "progress", so neither a start nor an end of
    // a range may occur when there are no records to step through.
    for (const std::string& e : status->Events) EXPECT_NE(e.rfind("progress", 0), 0u) << e;
    const auto rules = ObjectsOf(board.get(), eRuleObject);
    // Three spacing codes, two of them differing only in case, are expected to leave two rules,
    // with ViaToCopper in second place.
    ASSERT_EQ(rules.size(), 2u);
    WideString name, scope;
    ComPtr<IPCB_Rule> second = As<IPCB_Rule>(rules[1]);
    second->GetName(name);
    second->GetScope1Expression(scope);
    EXPECT_EQ(name, u"ViaToCopper");
    EXPECT_EQ(scope, u"IsVia");
}

// One translation after another: the second one's units and log come from
// its own archive, not from the first.
TEST_F(CorbelTranslation, EachTranslationStartsFromItsOwnHeader) {
    // Only the format version and the file name change between calls; the pad's ORIENT stays 900.
    // The result remains -1 if no footprint or pad was made, so a missing pad cannot pass for a
    // rotation.
    const auto rotationOf = [&](const char* version, const char* file) {
        ComPtr<IPCB_Library> library = NewLibrary(file);
        auto archive = ParseArchive<TCsPcbArchive>(
            std::string("(CADSTARPCB (HEADER (FORMAT LIBRARY ") + version +
            ")) (ASSIGNMENTS (LAYERDEFS (LAYERSTACK L1) (LAYER L1 \"t\" (ELEC 1))) (CODEDEFS (PADCODE PC \"p\" (ROUND "
            "2540)))) (LIBRARY (SYMDEF S \"S\" (PT 0 0) (PAD 1 (PT 0 0) PC TOP (ORIENT 900)))))");
        archive->Translate(library.get(), nullptr);
        const auto footprints = Footprints(*library);
        double rotation = -1;
        if (!footprints.empty())
            if (auto pads = ObjectsOf(footprints.back().get(), ePadObject); !pads.empty())
                As<IPCB_Pad>(pads[0])->GetRotation(rotation);
        return rotation;
    };
    // The version decides the angle unit: 2 4 reads 900 as tenths of a degree, giving 90, and 2 21
    // as thousandths, giving 0.9. Running the old format first would expose a unit carried over,
    // since the second result would then be 90 as well.
    EXPECT_DOUBLE_EQ(rotationOf("2 4", "old.PcbLib"), 90.0);
    EXPECT_DOUBLE_EQ(rotationOf("2 21", "new.PcbLib"), 0.9);
}

}  // namespace
