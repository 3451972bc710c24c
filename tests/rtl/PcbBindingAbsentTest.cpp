// The PCB library binding while the host's PCB library is not loaded, and
// the first call after it appears.
#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <type_traits>

#include "PcbStubClient.h"
#include "RT_PcbBinding.h"
#include "RT_PcbBoard.h"
#include "RT_PcbDimensions.h"
#include "RT_PcbGroups.h"
#include "RT_PcbPolygons.h"
#include "RT_PcbPrimitives.h"
#include "RT_PcbRules.h"

namespace {

// One row of the table below. The call returns int64_t so that wrappers answering handles and
// wrappers answering integers fit one array. It is a plain function pointer, so the row lambdas
// cannot capture, which is why the variables they hand out by address live at namespace scope.
struct NeutralCase {
    const char* what;
    int64_t (*call)();
    int64_t neutral;
};

// Out variables for the rows that need a real address. They hold 5, not 0, so a wrapper that
// cleared its outputs without reaching the library would be noticed.
int32_t gInt = 5;
uint8_t gByte = 5;
double gReal = 5;

// The expected answers are written by hand, apart from the entry table. A handle is widened
// through intptr_t, so a null handle compares as 0. Six rows answer 1 instead: split plane mode,
// layer pair count, manual from-to and the three class member calls. The fake handles need no
// object behind them because no entry is reached.
const NeutralCase cNeutralCases[] = {
    {"CreateObject", [] { return int64_t(reinterpret_cast<intptr_t>(Pcb_CreateObject(4))); }, 0},
    {"CreateRuleObject", [] { return int64_t(reinterpret_cast<intptr_t>(Pcb_CreateRuleObject(2))); }, 0},
    {"CreateClassObjectEx", [] { return int64_t(reinterpret_cast<intptr_t>(Pcb_CreateClassObjectEx(0))); }, 0},
    {"CreateDimensionObject", [] { return int64_t(reinterpret_cast<intptr_t>(Pcb_CreateDimensionObject(1))); }, 0},
    {"GetCurrentBoardHandle", [] { return int64_t(reinterpret_cast<intptr_t>(Pcb_GetCurrentBoardHandle())); }, 0},
    {"CreateIterator", [] { return int64_t(reinterpret_cast<intptr_t>(Pcb_CreateIterator(nullptr, 8, 0, 0u))); }, 0},
    {"CreateIteratorOnLayer", [] { return int64_t(reinterpret_cast<intptr_t>(Pcb_CreateIteratorOnLayer(nullptr, 8, 0, 1))); }, 0},
    {"GetFirstObject", [] { return int64_t(reinterpret_cast<intptr_t>(Pcb_GetFirstObject(FakeHandle(1)))); }, 0},
    {"GetNextObject", [] { return int64_t(reinterpret_cast<intptr_t>(Pcb_GetNextObject(FakeHandle(1)))); }, 0},
    {"DestroyIterator", [] { return int64_t(reinterpret_cast<intptr_t>(Pcb_DestroyIterator(FakeHandle(1)))); }, 0},
    {"GetObjectIdFromObjectHandle", [] { return int64_t(Pcb_GetObjectIdFromObjectHandle(FakeHandle(1))); }, 0},
    {"SendCommand", [] { char b[16] = ""; return int64_t(Pcb_SendCommand("Client:RunCommonDialog", b, sizeof b, 0)); }, 0},
    {"AddObjectToContainer", [] { return int64_t(Pcb_AddObjectToContainer(FakeHandle(1), FakeHandle(2))); }, 0},
    {"QueryObjectImport_FromUser", [] { return int64_t(Pcb_QueryObjectImport_FromUser(FakeHandle(1))); }, 0},
    {"QueryTrack", [] { return int64_t(Pcb_QueryTrack(1, FakeHandle(1), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)); }, 0},
    {"QueryBoardSplitPlaneMode", [] { return int64_t(Pcb_QueryBoardSplitPlaneMode(1, FakeHandle(1), &gInt)); }, 1},
    {"QueryBoardLayerPairsCount", [] { return int64_t(Pcb_QueryBoardLayerPairsCount(FakeHandle(1), &gInt, 1)); }, 1},
    {"QueryManualFromTo", [] { return int64_t(Pcb_QueryManualFromTo(1, FakeHandle(1), nullptr, nullptr, nullptr, nullptr, nullptr)); }, 1},
    {"AddMemberToClass", [] { PcbShortString s = PcbShortString::From("GND"); return int64_t(Pcb_AddMemberToClass(FakeHandle(1), &s)); }, 1},
    {"GetMemberFromClassAt", [] { PcbShortString s{}; return int64_t(Pcb_GetMemberFromClassAt(FakeHandle(1), 0, &s)); }, 1},
    {"RemoveAllMembersFromClass", [] { return int64_t(Pcb_RemoveAllMembersFromClass(FakeHandle(1))); }, 1},
    {"QueryAngularDimension", [] { return int64_t(Pcb_QueryAngularDimension(1, FakeHandle(1), &gInt, &gInt)); }, 0},
    {"QueryRadialDimension", [] { return int64_t(Pcb_QueryRadialDimension(1, FakeHandle(1), &gReal)); }, 0},
    {"QueryLeaderDimension", [] { return int64_t(Pcb_QueryLeaderDimension(1, FakeHandle(1), &gByte, &gByte, &gByte)); }, 0},
    {"QueryDatumDimension", [] { return int64_t(Pcb_QueryDatumDimension(1, FakeHandle(1), &gReal)); }, 0},
    {"QueryBaselineDimension", [] { return int64_t(Pcb_QueryBaselineDimension(1, FakeHandle(1), &gReal)); }, 0},
    {"QueryCenterDimension", [] { return int64_t(Pcb_QueryCenterDimension(1, FakeHandle(1), &gReal)); }, 0},
    {"GetState_SubScopesCount", [] { return int64_t(Pcb_GetState_SubScopesCount(FakeHandle(1), 0)); }, 0},
    {"References_Count", [] { return int64_t(Pcb_References_Count(1, FakeHandle(1), &gInt)); }, 0},
    {"QueryPadCache", [] { TPcbPadCache c; return int64_t(Pcb_QueryPadCache(1, FakeHandle(1), c)); }, 0},
};

// Holds only while no PCB library is loaded in the process, hence the check of the module handle
// before the loop and again after each call.
TEST(PcbBindingAbsent, EveryWrapperAnswersItsNeutralResultAndRetriesTheBinding) {
    ASSERT_EQ(Pcb_ModuleHandle(), nullptr);
    for (const auto& c : cNeutralCases) {
        int32_t before = Pcb_BindCount();
        // Reset for each row, so a stray write by one wrapper is not blamed on the next one.
        gInt = 5;
        gByte = 5;
        gReal = 5;
        EXPECT_EQ(c.call(), c.neutral) << c.what;
        // A failed binding must not be remembered. A wrapper that kept the failure would leave the
        // count unchanged here and would never notice a library loaded later. Only growth is asked
        // for; the plain wrappers further down must try exactly once.
        EXPECT_GT(Pcb_BindCount(), before) << c.what << " did not try to bind";
        EXPECT_EQ(Pcb_ModuleHandle(), nullptr);
        // Nothing was called, so nothing was written.
        EXPECT_EQ(gInt, 5) << c.what;
        EXPECT_EQ(gByte, 5) << c.what;
        EXPECT_EQ(gReal, 5) << c.what;
    }
    // After all those attempts no slot may hold a leftover address. Slots and entry names share
    // one index, so the message names the entry at fault.
    for (int i = 0; i < PcbSlotCount; ++i) EXPECT_EQ(Pcb_EntryAddress(PcbApiSlot(i)), nullptr) << PcbApiEntryNames[i];
}

// Every plain wrapper of the entry table, called with empty arguments: a
// missing entry is never called (so no argument is read) and the wrapper
// answers the table's neutral result.
template <class R, class... A>
bool AnswersNeutral(R (*wrapper)(A...), R (*neutral)()) {
    // Value-initialised arguments: pointers are null and numbers are 0. The decay strips
    // references so that the tuple owns its values, and a wrapper taking a reference gets the
    // tuple's own element.
    std::tuple<std::decay_t<A>...> args{};
    // A void result cannot be compared, so for such a wrapper the test is that the call returns at
    // all. The branch is chosen at compile time because the comparison would not compile for void.
    if constexpr (std::is_void_v<R>) {
        std::apply(wrapper, args);
        return true;
    } else {
        // The neutral value comes from a function returning R, so both sides of the comparison
        // have the wrapper's own result type.
        return std::apply(wrapper, args) == neutral();
    }
}

// Each wrapper has its own signature; hiding the call behind a bool function lets them share one
// array.
struct PlainWrapperCase {
    const char* name;
    bool (*answersNeutral)();
};

// The cast names the signature given in the entry table, so a wrapper declared differently stops
// the build here. The unary plus turns the lambda into a function pointer, which template
// deduction needs because it ignores conversions. The trailing comma belongs to the row, so a row
// that expands to nothing leaves no gap.
#define PLAIN_CASE_AUTO(PREFIX, NAME, RESULT, NEUTRAL, PARAMS, ARGS)                                        \
    {#NAME, [] {                                                                                           \
         return AnswersNeutral(static_cast<RESULT(*) PARAMS>(&Pcb_##NAME), +[]() -> RESULT { return NEUTRAL; }); \
     }},
// A row marked OWN or NONE expands to nothing and gets no case here.
#define PLAIN_CASE_OWN(PREFIX, NAME, RESULT, NEUTRAL, PARAMS, ARGS)
#define PLAIN_CASE_NONE(PREFIX, NAME, RESULT, NEUTRAL, PARAMS, ARGS)
// Pastes the table's WRAP word onto the macro name: AUTO selects PLAIN_CASE_AUTO. A new word in
// the table needs a macro of that name here, or the array does not compile.
#define PLAIN_CASE(PREFIX, NAME, RESULT, NEUTRAL, WRAP, PARAMS, ARGS) \
    PLAIN_CASE_##WRAP(PREFIX, NAME, RESULT, NEUTRAL, PARAMS, ARGS)

// One element for each AUTO row of the table, so a new plain entry is tested without a change
// here.
const PlainWrapperCase cPlainWrappers[] = {PCBAPI_ENTRIES(PLAIN_CASE)};

TEST(PcbBindingAbsent, EveryPlainWrapperOfTheTableAnswersItsNeutralResult) {
    ASSERT_EQ(Pcb_ModuleHandle(), nullptr);
    for (const auto& c : cPlainWrappers) {
        const int32_t before = Pcb_BindCount();
        EXPECT_TRUE(c.answersNeutral()) << c.name;
        // Exactly one attempt: a second lookup inside one call would show as before + 2.
        EXPECT_EQ(Pcb_BindCount(), before + 1) << c.name << " did not try to bind once";
    }
}

// The display string is the exception among the outputs: it is cleared although no entry ran,
// while the bit field stays at 9. The void calls need only return.
TEST(PcbBindingAbsent, DisplayStringIsEmptiedAndVoidWrappersDoNothing) {
    ShortString text = "stale";
    Pcb_GetDesignatorDisplayString(FakeHandle(1), text);
    EXPECT_EQ(text, "");
    uint8_t bits = 9;
    Pcb_GetObjectBitField2(1, FakeHandle(1), &bits);
    Pcb_SetState_DeleteAllSubScopes(FakeHandle(1), 0);
    Pcb_Percent_Update();
    EXPECT_EQ(bits, 9);
}

// Without the library every exchange answers its neutral result and the
// values keep their defaults.
TEST(PcbBindingAbsent, ObjectExchangesKeepTheirValues) {
    TPcbTrack track(FakeHandle(1));
    track.X = 5;
    track.Width = 7;
    // The answer 0 does not tell whether values arrived, since a library call that did deliver
    // them can answer 0 too. The seeded fields show that nothing was overwritten.
    EXPECT_EQ(track.Exchange(cPcbFetch), 0);
    EXPECT_EQ(track.X, 5);
    EXPECT_EQ(track.Width, 7);

    TPcbPad pad(FakeHandle(1));
    pad.StackMode = 2;
    EXPECT_EQ(pad.Exchange(cPcbFetch), 0);
    EXPECT_EQ(pad.StackMode, 2);

    TPcbText text(FakeHandle(1));
    // Unlike the other fields of these objects, DisplayString does not survive a fetch without the
    // library: the stale text is replaced by an empty one.
    text.DisplayString = "stale";
    EXPECT_EQ(text.Exchange(cPcbFetch), 0);
    EXPECT_EQ(text.FontName, "Arial");
    EXPECT_EQ(text.DisplayString, "");

    auto polygon = std::make_unique<TPcbPolygon>(FakeHandle(1));
    EXPECT_EQ(polygon->Exchange(cPcbStore), 0);

    TPcbRuleEx rule(FakeHandle(1));
    EXPECT_EQ(rule.Exchange(cPcbFetch), 0);
    EXPECT_EQ(rule.Scope1Expression, "All");

    auto dimension = std::make_unique<TPCBBaselineDimension>(FakeHandle(1));
    EXPECT_EQ(dimension->Exchange(cPcbFetch), 0);
    EXPECT_EQ(dimension->ReferenceCount, 0);

    TPcbComponent component(FakeHandle(1));
    component.Layer = BottomLayer;
    EXPECT_EQ(component.Exchange(cPcbFetch), 0);
    EXPECT_EQ(component.Layer, BottomLayer);
}

TEST(PcbBindingAbsent, APadExchangeTriesToBindOnEachOfItsCalls) {
    // The record, its two bit fields and its stack mode, then the four
    // queries of every legacy layer; a store of a full stack sends three.
    TPcbPad pad(FakeHandle(1));
    // With no library each entry call costs one binding attempt, so the difference in the count is
    // the number of calls the exchange makes.
    int32_t before = Pcb_BindCount();
    EXPECT_EQ(pad.Exchange(cPcbFetch), 0);
    EXPECT_EQ(Pcb_BindCount() - before, 4 + 4 * cPcbLegacyLayerCount);
    // The mode must be set before the store, because the per-layer calls counted below are those
    // of a full stack.
    pad.StackMode = cPadStackFull;
    before = Pcb_BindCount();
    EXPECT_EQ(pad.Exchange(cPcbStore), 0);
    EXPECT_EQ(Pcb_BindCount() - before, 4 + 3 * cPcbLegacyLayerCount);
}

// The answers differ by list type and direction, and so does what happens to the list: a class
// keeps its members after a failed fetch, while a scope and the board's layer pairs end empty.
TEST(PcbBindingAbsent, ListExchangesAnswerAsTheirCountEntries) {
    TPCBObjectClass cls(FakeHandle(1));
    cls.Members.Add("GND");
    EXPECT_EQ(cls.Exchange(cPcbStore), 1);
    EXPECT_EQ(cls.Exchange(cPcbFetch), 1);
    EXPECT_EQ(cls.Members.Count(), 1);

    TPcbManualFromTo manual(FakeHandle(1));
    EXPECT_EQ(manual.Exchange(cPcbFetch), 1);

    TPcbScope scope(FakeHandle(1), 0);
    scope.Add(1, "x");
    EXPECT_EQ(scope.Exchange(cPcbStore), 0);
    EXPECT_EQ(scope.Count(), 1u);
    // The store left the entry in place; the fetch answers 1 and drops it.
    EXPECT_EQ(scope.Exchange(cPcbFetch), 1);
    EXPECT_EQ(scope.Count(), 0u);

    TPcbBoard board(FakeHandle(1));
    // Put in beforehand so that the empty list after the fetch shows a removal. The board still
    // answers 0, although the pair count wrapper alone answers 1.
    board.LayerPairs.push_back(std::make_unique<TPcblayerPair>());
    EXPECT_EQ(board.Exchange(cPcbFetch), 0);
    EXPECT_TRUE(board.LayerPairs.empty());
    EXPECT_EQ(board.SplitPlaneMode, 1);
    EXPECT_EQ(board.Layers(1)->Name, "TopLayer");

    // Without an answer from the library no object is made for the handle, and the coordinate
    // reads as 0.
    EXPECT_EQ(CreatePCBObjectFromHandle(FakeHandle(1)), nullptr);
    EXPECT_EQ(GetPCBObjectX(FakeHandle(1)), 0);
}

// Runs last in this file: once the library is there, the next call finds it
// and the table is not bound again.
TEST(PcbBindingAbsent, TheFirstCallAfterTheLibraryAppearsBindsIt) {
    // The stub loaded below is not unloaded, and the tests above require that no module is bound.
    // The order rests on gtest running the tests of a suite as they are defined, so shuffling them
    // would break it.
    int32_t before = Pcb_BindCount();
    EXPECT_EQ(Pcb_GetCurrentBoardHandle(), nullptr);
    EXPECT_EQ(Pcb_BindCount(), before + 1);

    // The binding is not told about the load; the next wrapper call has to find the module by
    // itself.
    HMODULE stub = LoadLibrary(PCBSTUB_FULL_PATH);
    ASSERT_NE(stub, nullptr) << LastDynLibError();
    auto control = reinterpret_cast<PcbStub_Control_t>(GetProcAddress(stub, "PcbStub_Control"))();
    control->Reset();
    control->Queue("PcbApi_CreateObject", 0x4711, nullptr, 0);

    // The call that binds also reaches the entry, so its queued answer comes back at once. The
    // count stands at before + 2: one failed attempt above and this successful one.
    EXPECT_EQ(Pcb_CreateObject(4), FakeHandle(0x4711));
    EXPECT_EQ(Pcb_BindCount(), before + 2);
    EXPECT_NE(Pcb_ModuleHandle(), nullptr);
    EXPECT_EQ(Pcb_CreateObject(4), nullptr);  // the stub's own neutral answer
    EXPECT_EQ(Pcb_BindCount(), before + 2);
    EXPECT_STREQ(control->Log(), "PcbApi_CreateObject(4)\nPcbApi_CreateObject(4)\n");
}

}  // namespace
