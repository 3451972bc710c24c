// Parts, texts, labels and connections.
#include "PadsParts.h"
#include "PadsTestHelper.h"

// Checks parts with their pin maps and labels, the reading of font lines, and the line widths and
// net names of connections. Much of what is asked for is not stored in the object itself but
// fetched through its owners, such as the board, the signal or the file parameters. The tests
// therefore build the chain of owners first, and also check that a part without an owner gives
// empty results.
TEST(PadsPart, PinMapEntriesCountFromOne) {
    TPadsFileStructure s;
    auto* type = new TPADSPartType(s.Board);
    type->Name = "R1";
    // Entries are numbered from 1, so "A" is entry 1. Entry 0 and anything past the end give an
    // empty text.
    type->PinMap->Add("A");
    type->PinMap->Add("B");
    s.Board->PartTypes->AddPadsItemObject("R1", type);
    EXPECT_EQ(type->GetPinMapEntry(0), "");
    EXPECT_EQ(type->GetPinMapEntry(1), "A");
    EXPECT_EQ(type->GetPinMapEntry(3), "");
    TPadsPart part(s.Board);
    // No part type text is set, so the type is found through the part's own name.
    part.Name = "R1";
    EXPECT_EQ(part.GetPinMapEntry(2), "B");
    // Without an owner there is no board to search, so the results are an empty text and 0.
    TPadsPart loose(nullptr);
    EXPECT_EQ(loose.GetPinMapEntry(1), "");
    EXPECT_DOUBLE_EQ(loose.GetRefDesX(), 0);
}

TEST(PadsPart, ReferenceDesignatorPositionByVersion) {
    TPadsFileStructure s;
    TPadsPart part(s.Board);
    part.RefDesX = 7;
    part.RefDesY = 8;
    TPadsLabel* value = part.Labels->NewLabel();
    value->Text = "Part Type";
    value->X = 1;
    TPadsLabel* ref = part.Labels->NewLabel();
    ref->Text = "REF.DES.";
    ref->X = 30;
    ref->Y = 40;
    // From version 14 the position comes from the label with the reference text, found by that
    // text since it is second in the list. Version 13 uses the part's own fields, 7 and 8.
    s.FileVersion = 14;
    EXPECT_DOUBLE_EQ(part.GetRefDesX(), 30);
    EXPECT_DOUBLE_EQ(part.GetRefDesY(), 40);
    s.FileVersion = 13;
    EXPECT_DOUBLE_EQ(part.GetRefDesX(), 7);
    EXPECT_DOUBLE_EQ(part.GetRefDesY(), 8);
    EXPECT_EQ(part.Labels->Count(), 2);
    // Remove only detaches the label, which then has to be deleted by the caller.
    part.Labels->Remove(value);
    delete value;
    EXPECT_EQ(part.Labels->Count(), 1);
    EXPECT_THROW(part.Labels->GetLabel(3), EListError);
}

TEST(PadsText, FontLines) {
    const struct {
        const char* Line;
        const char* Face;
        bool Stroke;
    } cases[] = {{"Regular <Romansim Stroke Font>", "Romansim Stroke Font", true},
                 {"Bold Arial Narrow  ", "Arial Narrow", false},
                 {"Italic <>", "<>", false},
                 {"NoBlank", "", true}};
    // The face is what follows the first blank, with trailing blanks removed. Angle brackets mark
    // a stroke font and are stripped, but an empty pair is taken as a plain name. A line with no
    // blank has no face and counts as stroke.
    for (const auto& c : cases) {
        TPadsText t(nullptr);
        t.SetFontLine(c.Line);
        EXPECT_EQ(t.FontName, c.Face) << c.Line;
        EXPECT_EQ(t.StrokeFont, c.Stroke) << c.Line;
    }
}

TEST(PadsConnection, WidthsFallBackToTheFileLineWidth) {
    TPadsFileStructure s;
    s.Parameters.DefaultLineWidth = 8;
    auto* signal = new TPadsSignal(s.Board);
    signal->Name = "N1";
    s.Board->Signals->AddPadsItemObject("N1", signal);
    auto* c = new TPadsPinPairConnection(signal);
    signal->Connections->AddItem(c);
    auto* corner = new TPadsTrackOrArc(c);
    c->Segments->AddItem(corner);
    // The nearest width that is set wins: the corner's 12, then the connection's 10, then the
    // file's 8.
    EXPECT_DOUBLE_EQ(corner->GetWidth(), 8);
    c->Width = 10;
    EXPECT_DOUBLE_EQ(corner->GetWidth(), 10);
    corner->Width = 12;
    EXPECT_DOUBLE_EQ(corner->GetWidth(), 12);
    AnsiString net;
    // The corner has no name of its own; it is taken from the signal that owns its connection.
    corner->GetNetName(net);
    EXPECT_EQ(net, "N1");
    EXPECT_EQ(signal->GetConnection(1), nullptr);
}
