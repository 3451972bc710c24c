// Pad stacks, pads and vias.
#include "PadsPadStacks.h"
#include "PadsTestHelper.h"

namespace {

// Checks what pad stacks and vias derive from their pads: whether a part is surface mounted, mask
// expansions, thermal and anti-pad sizes, a shared rotation, and via diameters and holes. AddPad
// appends a pad of equal width and length to a stack, and tests change single fields afterwards
// where they need another form. Results depend on which layer each pad is on, which may be a
// symbolic top, inner or bottom layer or a real layer number.
TPad* AddPad(TPadStack& stack, int32_t layer, double size, uint8_t shape = cPadRound, double drill = 0) {
    auto* p = new TPad(&stack);
    p->Layer = layer;
    p->Width = size;
    p->Length = size;
    p->Shape = shape;
    p->Drill = drill;
    stack.Pads->AddItem(p);
    return p;
}

// A board with four routing layers. Vias made through it are also listed in the board, under names
// numbered by the current count so that they don't clash.
struct TStackBoard {
    TPadsFileStructure S;
    TStackBoard() { S.Board->MaxRoutingLayer = 4; }
    TPadsVia* Via(int32_t start, int32_t end) {
        auto* v = new TPadsVia(S.Board);
        v->StartLayer = start;
        v->EndLayer = end;
        S.Board->Vias->AddPadsItemObject("V" + std::to_string(S.Board->Vias->Count()), v);
        return v;
    }
};

}  // namespace

TEST(PadsPadStack, ThroughHoleAndSurfacePads) {
    TStackBoard b;
    TPadStack stack(b.S.Board);
    // Drill and pads on all three layers make this a through hole. Both tests then return false
    // and set the index to -1.
    stack.Hole->Drill = 35;
    AddPad(stack, cPadsPadLayerTop, 60, cPadRound, 35);
    AddPad(stack, cPadsPadLayerInner, 60, cPadRound, 35);
    AddPad(stack, cPadsPadLayerBottom, 60, cPadRound, 35);
    int index = 0;
    EXPECT_DOUBLE_EQ(stack.GetHoleSize(), 35);
    EXPECT_FALSE(stack.IsSmdPad(index));
    EXPECT_FALSE(stack.IsSurfacePad(index));
    EXPECT_EQ(index, -1);

    TPadStack smd(b.S.Board);
    AddPad(smd, cPadsPadLayerTop, 50, cPadSquare);
    // An inner pad of size 0 does not count as copper, so the top pad is the only one and its
    // position 0 is returned.
    AddPad(smd, cPadsPadLayerInner, 0);
    EXPECT_TRUE(smd.IsSmdPad(index));
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(smd.IsSurfacePad(index));
    EXPECT_EQ(index, 0);
    // A sized mask pad counts as a second plain pad for the SMD test only.
    AddPad(smd, 21, 56);
    EXPECT_FALSE(smd.IsSmdPad(index));
    EXPECT_TRUE(smd.IsSurfacePad(index));
    // The expansion is the whole difference of the widths, 56 - 50 = 6, not half of it per side.
    EXPECT_DOUBLE_EQ(smd.GetSolderMaskExpansion(), 6);
    // A sized pad on the opposite side ends both classifications.
    AddPad(smd, cPadsPadLayerBottom, 50);
    EXPECT_FALSE(smd.IsSmdPad(index));
    EXPECT_FALSE(smd.IsSurfacePad(index));
    EXPECT_DOUBLE_EQ(smd.GetPlainPadWidth(cPadsPadLayerTop), 50);
    EXPECT_EQ(smd.GetPlainPadShape(cPadsPadLayerTop), cPadSquare);
    // A layer without a pad has length 0.
    EXPECT_DOUBLE_EQ(smd.GetPadLength(7), 0);
}

TEST(PadsPadStack, PasteMaskThermalAndAntiPad) {
    TStackBoard b;
    TPadStack stack(b.S.Board);
    TPad* copper = AddPad(stack, cPadsPadLayerTop, 50);
    copper->Length = 30;
    TPad* paste = AddPad(stack, 23, 54);
    paste->Length = 31;
    // Width grows by 54 - 50 = 4 but length only by 31 - 30 = 1, and the smaller difference is the
    // result.
    EXPECT_DOUBLE_EQ(stack.GetPasteMaskExpansion(), 1);
    TPadStack th(b.S.Board);
    AddPad(th, cPadsPadLayerTop, 60, cPadRound, 30);
    TPad* thermal = AddPad(th, cPadsPadLayerInner, 70, cPadRoundThermal);
    // For this round thermal the width 70 is the inner and the length 90 the outer diameter. The
    // gap is (90 - 70) / 2 = 10, and the expansion is measured from the drill of 30: (70 - 30) / 2
    // = 20.
    thermal->Length = 90;
    thermal->SpokeCount = 4;
    thermal->SpokeWidth = 8;
    AddPad(th, 2, 100, cPadRoundAntiPad);
    int32_t spokes = 0;
    double width = 0, gap = 0, expansion = 0, clearance = 0;
    ASSERT_TRUE(th.GetInnerThermal(spokes, width, gap, expansion));
    EXPECT_EQ(spokes, 4);
    EXPECT_DOUBLE_EQ(width, 8);
    EXPECT_DOUBLE_EQ(gap, 10);
    EXPECT_DOUBLE_EQ(expansion, 20);
    ASSERT_TRUE(th.GetAntiPadClearance(clearance));
    // Half of what the anti-pad exceeds the drill by: (100 - 30) / 2 = 35.
    EXPECT_DOUBLE_EQ(clearance, 35);
    EXPECT_FALSE(stack.GetAntiPadClearance(clearance));
}

TEST(PadsPadStack, CommonRotation) {
    TStackBoard b;
    TPadStack stack(b.S.Board);
    // Starting at -1 shows that the call writes the value: an empty stack agrees on rotation 0.
    double rotation = -1;
    EXPECT_TRUE(stack.GetCommonRotation(rotation));
    EXPECT_DOUBLE_EQ(rotation, 0);
    TPad* top = AddPad(stack, cPadsPadLayerTop, 50, cPadRectFinger);
    top->FingerRotation = 90;
    AddPad(stack, cPadsPadLayerBottom, 50, cPadRectFinger)->FingerRotation = 90;
    EXPECT_TRUE(stack.GetCommonRotation(rotation));
    EXPECT_DOUBLE_EQ(rotation, 90);
    // One pad at another angle is enough to leave the stack without a common rotation.
    AddPad(stack, cPadsPadLayerInner, 50, cPadRectFinger)->FingerRotation = 45;
    EXPECT_FALSE(stack.GetCommonRotation(rotation));
}

TEST(PadsVia, DiametersHolesAndLayers) {
    TStackBoard b;
    for (int n = 1; n <= 4; ++n) {
        auto* l = new TPadsLayer(b.S.Board);
        l->Number = n;
        b.S.Layers->AddPadsItemObject("L" + std::to_string(n), l);
    }
    TPadsVia* blind = b.Via(1, 2);
    AddPad(*blind, cPadsPadLayerTop, 30);
    AddPad(*blind, cPadsPadLayerInner, 40);
    AddPad(*blind, cPadsPadLayerBottom, 50);
    // The diameter is the smallest pad that counts for the via, here 30, while the largest width
    // looks at all pads and gives 50.
    EXPECT_DOUBLE_EQ(blind->GetViaDiameter(), 30);
    EXPECT_DOUBLE_EQ(blind->GetLargestPadWidth(), 50);
    TPadsVia* buried = b.Via(2, 3);
    AddPad(*buried, 2, 44);
    AddPad(*buried, cPadsPadLayerBottom, 38);
    // The bottom pad's 38 counts although this via ends at layer 3 of 4.
    EXPECT_DOUBLE_EQ(buried->GetViaDiameter(), 38);
    // Layer 9 is not among the four layers listed above, so the via gets no diameter despite its
    // pad.
    TPadsVia* outside = b.Via(2, 9);
    AddPad(*outside, 2, 44);
    EXPECT_DOUBLE_EQ(outside->GetViaDiameter(), 0);

    TPadsVia* through = b.Via(cPadsLayerTop, cPadsLayerBottom);
    EXPECT_DOUBLE_EQ(through->GetHoleSize(), 0);
    // A via without pad lines has no size rather than reading a pad it lacks.
    EXPECT_DOUBLE_EQ(through->GetViaDiameter(), 0);
    AddPad(*through, cPadsPadLayerTop, 40);
    AddPad(*through, cPadsPadLayerInner, 36);
    AddPad(*through, 25, 20);  // a mask layer above the routing layers
    // The smaller of 40 and 36. The mask pad of 20 must not count, or it would be taken as the
    // smallest.
    EXPECT_DOUBLE_EQ(through->GetViaDiameter(), 36);
    // The hole size comes from the via's own Drill, which was 0 until now.
    through->Drill = 18;
    EXPECT_DOUBLE_EQ(through->GetHoleSize(), 18);

    TPadsVia zero(b.S.Board);
    // Layer 0 is no real layer and is read as the bottom for the start but as the top for the end.
    zero.StartLayer = 0;
    zero.EndLayer = 0;
    EXPECT_EQ(zero.GetStartLayer(), cPadsLayerBottom);
    EXPECT_EQ(zero.GetEndLayer(), cPadsLayerTop);
}
