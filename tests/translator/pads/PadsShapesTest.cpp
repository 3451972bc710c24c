// Pieces, corners, arcs and line widths.
#include "PadsParts.h"
#include "PadsShapes.h"
#include "PadsTestHelper.h"

namespace {

// Builds a file structure in memory instead of reading one. The helpers nest: Line puts a shape on
// the board, Piece a piece into a shape, and Corner a corner into a piece. Each hangs the new
// object into its owner's list and returns it for further changes.
struct TShapeFile {
    TPadsFileStructure S;
    TPADSLine* Line(uint8_t kind) {
        auto* l = new TPADSLine(S.Board);
        l->LineKind = kind;
        S.Board->Lines->AddPadsItemObject("L", l);
        return l;
    }
    template <class P>
    P* Piece(TPadsAbstractComplexPolygon* shape, uint8_t kind, int32_t layer) {
        auto* p = new P(shape);
        p->PieceKind = kind;
        p->Layer = layer;
        shape->Pieces->AddItem(p);
        return p;
    }
    TPadsLinePrimitive* Corner(TPadsAbstractPolygon* piece, double x, double y) {
        auto* c = new TPadsLinePrimitive(piece);
        c->X = x;
        c->Y = y;
        piece->Corners->AddItem(c);
        return c;
    }
};

}  // namespace

TEST(PadsPiece, KeepOutLayersByVersion) {
    TShapeFile f;
    TPADSLine* line = f.Line(cLineKindLines);
    auto* ko = f.Piece<TPadsLinePolygon>(line, cPieceKeepOutClosed, cPadsLayerAll);
    // The layer is worked out at each call from the structure's version, so the same piece answers
    // with the board layer at 14 and with its stored layer at 13.
    f.S.FileVersion = 14;
    EXPECT_EQ(ko->GetLayer(), cPadsLayerBoard);
    f.S.FileVersion = 13;
    EXPECT_EQ(ko->GetLayer(), cPadsLayerAll);
    auto* open = f.Piece<TPadsLinePolygon>(line, cPieceOpen, 26);
    EXPECT_EQ(f.Corner(open, 0, 0)->GetLayer(), 26);
    TPADSLine* board = f.Line(cLineKindBoard);
    auto* outline = f.Piece<TPadsLinePolygon>(board, cPieceClosed, 5);
    TPadsLinePrimitive* c = f.Corner(outline, 0, 0);
    // On a board line the corner reports the board layer whatever the piece stores; GetPieceLayer
    // still reads the stored 5.
    EXPECT_EQ(c->GetLayer(), cPadsLayerBoard);
    EXPECT_EQ(GetPieceLayer(c), 5);
    EXPECT_EQ(c->GetOwnerShape(), board);
}

// In a pour the arc corner is the centre, and the corners before and after it are the arc's ends,
// here 50 and 50.5 away. Angles are stored in tenths of a degree, so 900 and 1800 give 90 and 180,
// and the pour's origin is added to the centre.
TEST(PadsPiece, PourArcsFromTheirNeighbours) {
    TShapeFile f;
    auto* pour = new TPadsPour(f.S.Board);
    pour->X = 1000;
    pour->Y = 2000;
    f.S.Board->Pours->AddPadsItemObject("P", pour);
    auto* piece = f.Piece<TPadsPourPolygon>(pour, 0, 1);
    f.Corner(piece, 50, 0);
    TPadsLinePrimitive* centre = f.Corner(piece, 0, 0);
    centre->IsArc = true;
    centre->StartAngle = 900;
    centre->SweepAngle = 1800;
    f.Corner(piece, 0, 50.5);
    TPadsArcGeometry g;
    ASSERT_TRUE(piece->GetArc(1, g));
    EXPECT_DOUBLE_EQ(g.Radius, 50.5);
    EXPECT_DOUBLE_EQ(g.Start, 90);
    EXPECT_DOUBLE_EQ(g.Sweep, 180);
    EXPECT_DOUBLE_EQ(g.X, 1000);
    EXPECT_DOUBLE_EQ(g.Y, 2000);
    // An arc corner at either end of the list has no neighbour there.
    EXPECT_FALSE(piece->GetArc(0, g));
    EXPECT_FALSE(piece->GetArc(2, g));
    // The piece has three corners, so index 9 must be refused and not read.
    EXPECT_FALSE(piece->GetArc(9, g));
}

TEST(PadsPiece, LineArcsFromTheirBoundingSquare) {
    TShapeFile f;
    TPADSLine* line = f.Line(cLineKindLines);
    line->X = 1000;
    line->Y = 2000;
    auto* piece = f.Piece<TPadsLinePolygon>(line, cPieceOpen, 1);
    TPadsLinePrimitive* c = f.Corner(piece, 0, 0);
    c->ArcX2 = 100;
    c->ArcY2 = 100;
    TPadsArcGeometry g;
    ASSERT_TRUE(piece->GetArc(0, g));
    EXPECT_DOUBLE_EQ(g.X, 1000);
    EXPECT_DOUBLE_EQ(g.Y, 2000);
    EXPECT_DOUBLE_EQ(g.CenterOffset, 50);
    EXPECT_DOUBLE_EQ(g.Radius, 50);
    // X and Y name the corner of the square, not the centre, which lies CenterOffset further
    // along: 1000 + 50 = 1050.
    EXPECT_DOUBLE_EQ(g.X + g.CenterOffset, 1050);
}

TEST(PadsPiece, LineWidthInTheCurrentDecalUnits) {
    TShapeFile f;
    f.S.Parameters.DefaultLineWidth = 10;
    TPADSLine* line = f.Line(cLineKindLines);
    auto* piece = f.Piece<TPadsLinePolygon>(line, cPieceOpen, 1);
    TPadsLinePrimitive* c = f.Corner(piece, 0, 0);
    // The piece has no width of its own, so the default of 10 is converted from the file's units
    // to the decal's: 10 * 0.0254 = 0.254 from 1 to 2, and 10 / 0.0254 the other way. Equal units,
    // or decal units of 0, leave 10 as it is.
    const struct {
        uint8_t File, Decal;
        double Width;
    } cases[] = {{1, 2, 0.254}, {2, 1, 393.7007874015748}, {3, 1, 10000}, {3, 2, 254},
                 {0, 1, 10.0 / 38100}, {0, 2, 10.0 / 1500000}, {1, 1, 10}, {2, 0, 10}};
    for (const auto& k : cases) {
        f.S.FileUnits = k.File;
        CurrentDecalUnits = k.Decal;
        EXPECT_DOUBLE_EQ(GetLineWidth(c), k.Width) << int(k.File) << "->" << int(k.Decal);
    }
    // A width on the piece itself takes precedence over the default.
    piece->Width = 3;
    EXPECT_DOUBLE_EQ(GetLineWidth(c), 3);
    // This variable is shared by the whole program; left changed, it would scale the widths of
    // later tests.
    CurrentDecalUnits = cPadsUnitsBasic;
}

TEST(PadsPiece, ShapesFindTheRuleOfTheirSignal) {
    TShapeFile f;
    TPADSLine* line = f.Line(cLineKindCopper);
    line->NetName = "GND";
    auto* piece = f.Piece<TPadsLinePolygon>(line, cPieceCopperClosed, 1);
    // The signal is looked up by net name at each call: it is null while the board has no GND, and
    // found once one is added, so the earlier miss is not remembered.
    EXPECT_EQ(piece->GetSignal(), nullptr);
    EXPECT_EQ(piece->FindRule(0), nullptr);
    auto* signal = new TPadsSignal(f.S.Board);
    signal->Name = "GND";
    f.S.Board->Signals->AddPadsItemObject("GND", signal);
    EXPECT_EQ(piece->GetSignal(), signal);
}
