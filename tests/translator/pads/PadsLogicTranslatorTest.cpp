// The Logic translation's pure parts: linked nets, sheet document names and
// title-field special strings.
#include <gtest/gtest.h>

#include "PadsLogicTranslator.h"

namespace {

// Checks how a sheet's connections are gathered into nets, how a net's longest segment is found,
// and how sheet and field names are translated. Wire builds one connection from signal, ends and
// points and adds it to the sheet, which must have room reserved beforehand. Groups then runs the
// builder over the sheet and returns each net as a list of connection pointers, so the tests
// compare both the grouping and the order.
TPadsLogicConnection* Wire(TPadsLogicSheet& sheet, const char* signal, std::vector<const char*> ends,
                           std::vector<TPadsLogicPoint> points) {
    auto* c = new TPadsLogicConnection;
    c->SignalName = signal;
    for (const char* e : ends) c->AddEnd(e);
    // The count goes in first because SetPoint addresses the points by index.
    c->SetPointCount(static_cast<int>(points.size()));
    for (size_t i = 0; i < points.size(); ++i) c->SetPoint(static_cast<int>(i), points[i]);
    sheet.AddConnection(c);
    return c;
}

std::vector<std::vector<TPadsLogicConnection*>> Groups(TPadsLogicSheet& sheet) {
    TLinkedNetBuilder builder;
    builder.Build(&sheet);
    std::vector<std::vector<TPadsLogicConnection*>> out;
    // The lists are copied out because the builder, a local, is gone when this returns. The
    // pointers still name the connections Wire returned, so tests can compare them by identity.
    for (int i = 0; i < builder.Count(); ++i) out.push_back(builder.Items(i)->Connections);
    return out;
}

TEST(PadsLinkedNets, WiresJoinOnlyThroughSharedEndsOfOneSignal) {
    TPadsLogicSheet sheet;
    // The reserved room is an upper limit and need not be filled: five connections follow.
    sheet.ReserveConnections(8);
    TPadsLogicConnection* a1 = Wire(sheet, "A", {"U1.1", "@@@D1"}, {{0, 0}, {100, 0}});
    TPadsLogicConnection* a2 = Wire(sheet, "A", {"U2.1", "U3.1"}, {{0, 500}, {100, 500}});  // no shared end
    TPadsLogicConnection* b = Wire(sheet, "B", {"@@@D1", "U4.1"}, {{100, 0}, {200, 0}});    // other signal
    TPadsLogicConnection* a3 = Wire(sheet, "a", {"@@@d1", "U5.1"}, {{100, 0}, {100, 300}});  // case differs
    TPadsLogicConnection* a4 = Wire(sheet, "A", {"U5.1", "U6.1"}, {{100, 300}, {0, 300}});   // through a3
    const auto groups = Groups(sheet);
    // a3 joins a1 although signal and end differ in case, and a4 joins through a3's "U5.1" without
    // touching a1. a2 has the right signal but no shared end, and b has the shared end but another
    // signal, so each stays alone.
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0], (std::vector<TPadsLogicConnection*>{a1, a3, a4}));
    EXPECT_EQ(groups[1], (std::vector<TPadsLogicConnection*>{a2}));
    EXPECT_EQ(groups[2], (std::vector<TPadsLogicConnection*>{b}));
}

// A net takes its connections breadth first from its first one, each round
// in file order; nets come in the order of their first connections, other
// signals' connections between them whatever their number.
TEST(PadsLinkedNets, NetsGatherTheirConnectionsInFileOrderRoundByRound) {
    TPadsLogicSheet sheet;
    sheet.ReserveConnections(10);
    TPadsLogicConnection* a1 = Wire(sheet, "A", {"U1.1", "@@@D1"}, {{0, 0}, {100, 0}});
    TPadsLogicConnection* b1 = Wire(sheet, "B", {"U9.1", "@@@D7"}, {{0, 900}, {100, 900}});
    TPadsLogicConnection* a3 = Wire(sheet, "A", {"@@@D2", "@@@D3"}, {{200, 0}, {300, 0}});  // meets a2 only
    TPadsLogicConnection* a5 = Wire(sheet, "A", {"U7.1", "U8.1"}, {{0, 700}, {100, 700}});  // a net of its own
    TPadsLogicConnection* a2 = Wire(sheet, "A", {"@@@D1", "@@@D2"}, {{100, 0}, {200, 0}});  // meets a1
    TPadsLogicConnection* b2 = Wire(sheet, "b", {"@@@D7", "U9.2"}, {{100, 900}, {200, 900}});
    TPadsLogicConnection* a4 = Wire(sheet, "a", {"@@@D3", "U2.1"}, {{300, 0}, {300, 100}});  // meets a3
    TPadsLogicConnection* c1 = Wire(sheet, "C", {"@@@D1", "U3.1"}, {{100, 0}, {100, 50}});  // an end of A's
    TPadsLogicConnection* a6 = Wire(sheet, "A", {"U8.1", "U8.2"}, {{100, 700}, {100, 800}});  // meets a5
    const auto groups = Groups(sheet);
    ASSERT_EQ(groups.size(), 4u);
    // a1 brings in a2 through "@@@D1", a2 brings in a3 through "@@@D2", and a3 brings in a4
    // through "@@@D3". a3 stands before a2 in the sheet but comes after it here, since it is
    // reached a round later.
    EXPECT_EQ(groups[0], (std::vector<TPadsLogicConnection*>{a1, a2, a3, a4}));
    EXPECT_EQ(groups[1], (std::vector<TPadsLogicConnection*>{b1, b2}));
    EXPECT_EQ(groups[2], (std::vector<TPadsLogicConnection*>{a5, a6}));
    // c1 shares "@@@D1" with the first net, yet its signal keeps it apart. It comes last because
    // its net starts latest in the sheet.
    EXPECT_EQ(groups[3], (std::vector<TPadsLogicConnection*>{c1}));
}

TEST(PadsLinkedNets, LongestSegmentKeepsTheFirstOfEqualsAndNeedsTwoPoints) {
    TPadsLogicSheet sheet;
    sheet.ReserveConnections(4);
    // A single point makes no segment, but the connection still belongs to the net through "Y".
    Wire(sheet, "S", {"X", "Y"}, {{0, 0}});
    // The segments are 300, 300 and 400 long. The next connection adds another of 400, which must
    // not replace this one.
    Wire(sheet, "S", {"Y", "Z"}, {{0, 0}, {0, 300}, {300, 300}, {300, 700}});
    Wire(sheet, "S", {"Z", "W"}, {{300, 700}, {700, 700}});
    Wire(sheet, "T", {"Q"}, {{5, 5}});
    TLinkedNetBuilder builder;
    builder.Build(&sheet);
    ASSERT_EQ(builder.Count(), 2);
    // The -1 values occur in none of the points, so they show whether the outputs were written.
    TPadsLogicPoint p1{-1, -1}, p2{-1, -1};
    ASSERT_TRUE(builder.Items(0)->FindLongestSegment(p1, p2));
    // 400 long twice: the first met, in connection then point order.
    EXPECT_EQ(p1, (TPadsLogicPoint{300, 300}));
    EXPECT_EQ(p2, (TPadsLogicPoint{300, 700}));
    TPadsLogicPoint q1{-1, -1}, q2{-1, -1};
    // The only connection of "T" has one point and so no segment. The call returns false and
    // leaves both outputs as they were, so the result must be checked before the points are used.
    EXPECT_FALSE(builder.Items(1)->FindLongestSegment(q1, q2));
    EXPECT_EQ(q1, (TPadsLogicPoint{-1, -1}));
}

TEST(PadsLogicNames, SheetDocumentNamesAndFieldSpecialStrings) {
    struct Case {
        const char* name;
        int32_t number;
        const char* document;
    };
    // Only the exact "$$$NONE" is replaced by a name made from the sheet number. In lower case it
    // is kept as an ordinary name. Each character unfit for a file name becomes its own
    // underscore, so the nine after "q" give nine underscores.
    for (const Case& c : {Case{"$$$NONE", 3, "Sheet 3.SchDoc"}, Case{"A/B:C", 1, "A_B_C.SchDoc"},
                          Case{"$$$none", 2, "$$$none.SchDoc"}, Case{"q\"*;<=>?\\|", 1, "q_________.SchDoc"}}) {
        TPadsLogicSheet sheet;
        sheet.SheetName = c.name;
        sheet.SheetNumber = c.number;
        EXPECT_EQ(PadsLogicSheetDocumentName(sheet), c.document) << c.name;
    }
    // Field names are matched without regard to case, and different fields can map to one string:
    // file name and sheet name both give "DocumentName".
    EXPECT_EQ(PadsFieldToSpecialString("filename"), "DocumentName");
    EXPECT_EQ(PadsFieldToSpecialString("FileName"), "DocumentName");
    EXPECT_EQ(PadsFieldToSpecialString("Sheet Name"), "DocumentName");
    EXPECT_EQ(PadsFieldToSpecialString("drawing number"), "DocumentNumber");
    EXPECT_EQ(PadsFieldToSpecialString("Title"), "Title");
}

}  // namespace
