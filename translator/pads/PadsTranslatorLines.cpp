// Drawing items: the pieces of *LINES* items and decals as host tracks, arcs
// and circles, the texts of *LINES* items, the free texts of *TEXT*, and the
// justification of every text.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "PadsParts.h"
#include "PadsReader.h"
#include "PadsShapes.h"
#include "PadsTranslator.h"

namespace {

// Together with the two tests below this sorts copper pieces by kind. Filled shapes and cut-outs
// end as regions, told apart by the flag given to CreateRegionFromPiece, while open copper inside
// a decal ends as tracks and arcs.
bool IsCopperShape(const TPadsAbstractPolygon& p) {
    return p.PieceKind == cPieceCopperClosed || p.PieceKind == cPieceCopperCircle;
}
bool IsCopperCutOut(const TPadsAbstractPolygon& p) {
    return p.PieceKind == cPieceCopperCut || p.PieceKind == cPieceCopperCutCircle || p.PieceKind == cPieceCircleCut;
}
bool IsCopperOpen(const TPadsAbstractPolygon& p) { return p.PieceKind == cPieceCopperOpen; }

// A whole decimal number, nothing else.
bool ParsePinNumber(const AnsiString& text, int32_t& n) {
    // strtol reads an empty string as 0 with end at the terminator, so without this test a missing
    // number would pass as pin 0.
    if (text.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // Text left over after the digits is refused ("12A" stops at the A), and so is a negative
    // value. The upper bound keeps the cast within 32 bits, and n + 1, which DecalPinNet computes,
    // cannot overflow.
    if (!end || *end != 0 || v < 0 || v > 1000000) return false;
    n = static_cast<int32_t>(v);
    return true;
}

int32_t Div(int32_t a, int32_t b) { return a / b; }  // truncates toward zero

}  // namespace

// Inside a component, plain drawing that sits on an outer copper layer or on all layers is moved
// to the overlay of its side, so that an outline does not become copper. Other layers pass through
// unchanged. Copper pieces of a decal have to be put back on their own layer afterwards, see
// TranslatePiece.
TV7_Layer TPadsTranslator::DecalLayer(TV7_Layer layer) const {
    if (IsTopLayer(layer) || layer == MultiLayer) return TopOverlay;
    if (IsBottomLayer(layer)) return BottomOverlay;
    return layer;
}

bool TPadsTranslator::CreateLines() {
    if (!Structure) return true;
    TPADSPCBBoard* b = Structure->Board;
    for (int i = 0; i < b->Lines->Count(); ++i) {
        if (TPADSLine* item = b->GetLine(i)) {
            TranslateLineItem(*item);
            if (item->TextListCount() > 0) CreateLineTexts(*item);
        }
        // Counted for an empty slot too, so that the progress total agrees with Lines->Count().
        StepProgress(1);
    }
    return true;
}

// The order of the tests decides the result. A copper pour item is settled by the item's kind
// whatever its pieces are, then copper shapes and cut-outs go to regions, and the board item's
// closed pieces are both drawn and used to shape the board. What is left is plain drawing.
void TPadsTranslator::TranslateLineItem(TPADSLine& item) {
    for (int i = 0; i < item.PieceListCount(); ++i) {
        auto* piece = dynamic_cast<TPadsLinePolygon*>(item.GetPiece(i));
        // A piece of another class gives null here and is passed over.
        if (!piece) continue;
        if (item.LineKind == cLineKindCopperPour) {
            CreatePolygonOrSplitPlane(*piece);
        } else if (IsCopperShape(*piece) || IsCopperCutOut(*piece)) {
            CreateRegion(*piece);
        } else if (item.LineKind == cLineKindBoard &&
                   (piece->PieceKind == cPieceClosed || piece->PieceKind == cPieceCircle)) {
            // Owner boardHandle_ with a null decal marks a board piece: its coordinates get the
            // shape's origin added, and no pin is looked up for it.
            TranslatePiece(*piece, boardHandle_, nullptr);
            CreateBoardOutline(*piece);
        } else if (item.LineKind == cLineKindBoard &&
                   (piece->PieceKind == cPieceBoardCircle || piece->PieceKind == cPieceBoardClosed)) {
            // A hole through the board (a mounting hole, a slot): drawn on
            // its layer like the outline, and cut out of the board.
            TranslatePiece(*piece, boardHandle_, nullptr);
            CreateBoardCutOut(*piece);
        } else {
            TranslatePiece(*piece, boardHandle_, nullptr);
        }
    }
}

// The result says whether the piece may be made at all, not whether a net was found. True with
// found unset means that the piece names no pin, or that there is no decal or current part to look
// in. False means that the named pin could not be resolved; this has been logged and the caller
// drops the piece.
bool TPadsTranslator::DecalPinNet(TPadsAbstractPolygon& piece, TPADSFootPrint* decal, TPCBHandle& net, bool& found) {
    net = nullptr;
    found = false;
    if (piece.PinNumber.empty() || !decal || !CurrentPart) return true;
    int32_t n = 0;
    if (!ParsePinNumber(piece.PinNumber, n)) {
        LogMessage("Invalid pin number '" + piece.PinNumber + "' of a copper item in decal: " + decal->Name +
                       ". The item is skipped.",
                   cPadsError);
        return false;
    }
    const TPadsPin* pin = decal->GetPin(n);
    // The number in the piece counts from 0 while PinIndex counts from 1. A piece with "3" takes
    // GetPin(3), whose PinIndex has to be 4, and the net is then asked for pin number 4, the same
    // numbering CreateDecalPads uses.
    if (!pin || pin->PinIndex != n + 1) {
        LogMessage("Pin number '" + piece.PinNumber + "' of a copper item names no pin of decal: " + decal->Name +
                       ". The item is skipped.",
                   cPadsError);
        return false;
    }
    net = FindPinNet(*CurrentPart, n + 1, pin);
    // Set even when net is null, as for a pin that is in no connection; callers therefore test
    // both before they set a net.
    found = true;
    return true;
}

// Draws one piece for the board or for a component. The cases are tried from the most special to
// the plainest and each one returns, so a piece is made once; what reaches the loop at the end
// becomes tracks, arcs or one circle. A null decal means that the piece belongs to no footprint.
void TPadsTranslator::TranslatePiece(TPadsLinePolygon& piece, TPCBHandle owner, TPADSFootPrint* decal) {
    const bool onBoard = OnBoard(owner);
    if (IsImportedCopperKeepOut(piece)) {
        // The last argument makes the region a cut-out. The warning is given just when a region
        // was really made.
        if (CreateRegionFromPiece(piece, owner, true))
            LogMessage("WARNING: Cut-out region created from PADS keep-out on layer: " +
                           LayerToString(GetHostLayer(piece.Layer)),
                       cPadsWarning);
        return;
    }
    // Board items do not need this branch, since TranslateLineItem has already sent their copper
    // shapes and cut-outs to CreateRegion.
    if ((IsCopperShape(piece) || IsCopperCutOut(piece)) && !onBoard) {
        TPCBHandle net = nullptr;
        bool withPin = false;
        if (!DecalPinNet(piece, decal, net, withPin)) return;
        const TPCBHandle region = CreateRegionFromPiece(piece, owner, IsCopperCutOut(piece));
        if (ComPtr<IPCB_Primitive> p = InterfaceOfHandle<IPCB_Primitive>(region)) {
            IPCB_Net* current = nullptr;
            p->GetNet(current);
            // A net the region already has is kept, and the reference GetNet handed out is given
            // back. The pin's net fills in when the region has none.
            if (current)
                current->Release();
            else if (withPin && net)
                if (ComPtr<IPCB_Net> n = InterfaceOfHandle<IPCB_Net>(net)) p->SetNet(n.get());
        }
        return;
    }
    if (IsCopperOpen(piece) && !onBoard) {
        TPCBHandle net = nullptr;
        bool withPin = false;
        if (!DecalPinNet(piece, decal, net, withPin)) return;
        const TV7_Layer layer = GetHostLayer(piece.Layer);
        for (TPCBHandle h : CreateTracksFromPiece(piece, owner)) {
            ComPtr<IPCB_Primitive> p = InterfaceOfHandle<IPCB_Primitive>(h);
            if (!p) continue;
            // CreateTrack and CreateArc have put the primitive on an overlay through DecalLayer,
            // because its owner is a component. This is copper, so its own layer is set again;
            // without this line it would stay a silkscreen drawing.
            p->SetLayer(layer);
            if (withPin && net)
                if (ComPtr<IPCB_Track> track = p.as<IPCB_Track>())
                    if (ComPtr<IPCB_Net> n = InterfaceOfHandle<IPCB_Net>(net)) track->SetNet(n.get());
        }
        return;
    }
    // A placement keep-out becomes a room on the board alone. In a decal it goes on to the tests
    // below and is treated by its piece kind.
    if (IsImportedPlacementKeepOut(piece) && onBoard) {
        CreateRoom(piece);
        return;
    }
    if (piece.PieceKind == cPieceKeepOutClosed) {
        AddKeepOutPolygon(piece, owner);
        return;
    }
    if (piece.PieceKind == cPieceKeepOutCircle) {
        AddKeepOutCircle(piece, owner);
        return;
    }
    // Each corner is joined to the next, so five corners give four segments. No closing segment is
    // added: a closed outline has to repeat its first corner at the end.
    const int count = piece.CornerListCount();
    // A board circle is a circle like any other: its two corners are the
    // ends of a diameter.
    const bool circle = piece.PieceKind == cPieceCircle || piece.PieceKind == cPieceBoardCircle;
    // With fewer than two corners the loop below would not run at all and the circle would vanish
    // without a word. The shape may be missing, in which case the message carries an empty name.
    if (circle && count < 2) {
        const TPadsAbstractComplexPolygon* shape = piece.GetOwnerShape();
        LogMessage("Circle without its second point in '" + (shape ? shape->Name : AnsiString()) +
                       "'. The circle is skipped.",
                   cPadsError);
        return;
    }
    // A circle is used up by its first pair of usable corners; further corners of the same piece
    // must not add more circles.
    bool circleMade = false;
    for (int i = 0; i + 1 < count; ++i) {
        const TPadsLinePrimitive* p = piece.GetCorner(i);
        const TPadsLinePrimitive* q = piece.GetCorner(i + 1);
        if (!p || !q) continue;
        if (!p->IsArc && circle) {
            if (circleMade) continue;
            circleMade = true;
            if (decal)
                CreateDecalCircleArc(*p, owner, q->X, q->Y);
            else
                CreateCircleArc(*p, owner, q->X, q->Y);
        } else if (!p->IsArc) {
            // The end point is passed as Y, then X, the reverse of the usual order. The width of 0
            // asks for the corner's own line width.
            CreateTrack(*p, owner, 0, true, q->Y, q->X);
        } else {
            CreateArc(*p, owner, 0);
        }
    }
}

// Makes one straight track from the corner to (endX, endY); mind that endY comes first in the
// parameter list. Returns null when the host gives no object or the owner does not take it. The
// net comes from the owning shape's NetName when withNet is set.
TPCBHandle TPadsTranslator::CreateTrack(const TPadsLinePrimitive& corner, TPCBHandle owner, int32_t widthOverride,
                                        bool withNet, double endY, double endX) {
    TPCBHandle handle = nullptr;
    ComPtr<IPCB_Track> track = NewObject<IPCB_Track>(eTrackObject, handle);
    if (!track) return nullptr;
    // An override of 1 or more is already in host units and is used as it is; 0 or less takes the
    // line width of the corner, converted from file units.
    track->SetWidth(widthOverride >= 1 ? widthOverride : ToBoardLength(GetLineWidth(&corner)));
    const TPadsAbstractComplexPolygon* shape = corner.GetOwnerShape();
    if (withNet && shape)
        if (ComPtr<IPCB_Net> net = InterfaceOfHandle<IPCB_Net>(FindNetByName(shape->NetName))) track->SetNet(net.get());
    TV7_Layer layer = GetHostLayer(corner.GetLayer());
    const double ox = shape ? shape->X : 0, oy = shape ? shape->Y : 0;
    int32_t x1, y1, x2, y2;
    const bool onBoard = OnBoard(owner);
    // On the board the shape's origin is added and the point is converted as a position. Inside a
    // component the corner is converted as a plain length from the component's origin, since the
    // component is moved to its place as a whole later.
    if (onBoard) {
        x1 = ToBoardX(ox + corner.X);
        y1 = ToBoardY(oy + corner.Y);
        x2 = ToBoardX(ox + endX);
        y2 = ToBoardY(oy + endY);
    } else {
        x1 = ToBoardLength(corner.X);
        y1 = ToBoardLength(corner.Y);
        x2 = ToBoardLength(endX);
        y2 = ToBoardLength(endY);
        layer = DecalLayer(layer);
    }
    track->SetLayer(layer);
    track->SetX1(x1);
    track->SetY1(y1);
    track->SetX2(x2);
    track->SetY2(y2);
    // A track that no owner took would be left without one, so it is destroyed and its handle is
    // not returned.
    if (!AddPrimitiveToParent(owner, track.get())) {
        DestroyObject(track.get());
        return nullptr;
    }
    // LogsEvents is asked first so that the coordinate texts are not built for nothing when events
    // are not logged.
    if (onBoard && LogsEvents())
        LogMessage("Added track to board from:    (" + CoordXToText(x1) + "; " + CoordYToText(y1) + ") to " +
                       CoordXToText(x2) + "; " + CoordYToText(y2) + ") .",
                   cPadsEvent);
    return handle;
}

TPCBHandle TPadsTranslator::CreateArc(const TPadsLinePrimitive& corner, TPCBHandle owner, int32_t widthOverride) {
    TPCBHandle handle = nullptr;
    ComPtr<IPCB_Arc> arc = NewObject<IPCB_Arc>(eArcObject, handle);
    if (!arc) return nullptr;
    const TPadsAbstractComplexPolygon* shape = corner.GetOwnerShape();
    const double ox = shape ? shape->X : 0, oy = shape ? shape->Y : 0;
    // The corner holds the box of the full circle, and half of its larger side is the radius. A
    // box from (100, 50) to (300, 250) gives radius 100 and, with the radius added to its lower
    // corner, the centre (200, 150).
    arc->SetRadius(ToBoardLength(std::max((corner.ArcY2 - corner.ArcY1) / 2, (corner.ArcX2 - corner.ArcX1) / 2)));
    TCoord radius = 0;
    // The radius is read back so that the centre is worked out from the value the host holds, in
    // whole host units.
    arc->GetRadius(radius);
    TV7_Layer layer = GetHostLayer(corner.GetLayer());
    if (OnBoard(owner)) {
        arc->SetXCenter(ToBoardX(corner.ArcX1 + ox) + radius);
        arc->SetYCenter(ToBoardY(corner.ArcY1 + oy) + radius);
    } else {
        arc->SetXCenter(ToBoardLength(corner.ArcX1) + radius);
        arc->SetYCenter(ToBoardLength(corner.ArcY1) + radius);
        layer = DecalLayer(layer);
    }
    arc->SetLayer(layer);
    // Decal library files give angles in degrees, the others in tenths of a degree: 900 stands for
    // 90.
    const bool degrees = Structure && Structure->FileVersion == cPadsVersionDecalLibrary;
    double start = degrees ? corner.StartAngle : corner.StartAngle / 10;
    double end = degrees ? corner.StartAngle + corner.SweepAngle : (corner.StartAngle + corner.SweepAngle) / 10;
    // A negative sweep gives an end below the start. Start 900 with sweep -900 becomes 90 and 0,
    // and the swap makes it 0 to 90, the same piece of the circle.
    if (end < start) SwapDoubles(start, end);
    arc->SetStartAngle(start);
    arc->SetEndAngle(end);
    arc->SetLineWidth(widthOverride >= 1 ? widthOverride : ToBoardLength(GetLineWidth(&corner)));
    return AttachArc(*arc, handle, corner, owner);
}

// Last step shared by CreateArc and MakeCircle: sets the shape's net and hands the arc to its
// owner. If the owner refuses it the arc is destroyed here, so the caller must return this result
// and not the handle it passed in.
TPCBHandle TPadsTranslator::AttachArc(IPCB_Arc& arc, TPCBHandle handle, const TPadsLinePrimitive& corner,
                                      TPCBHandle owner) {
    if (const TPadsAbstractComplexPolygon* shape = corner.GetOwnerShape())
        if (ComPtr<IPCB_Net> net = InterfaceOfHandle<IPCB_Net>(FindNetByName(shape->NetName))) arc.SetNet(net.get());
    if (AddPrimitiveToParent(owner, &arc)) return handle;
    DestroyObject(&arc);
    return nullptr;
}

// A whole circle about (boardX, boardY) on the board, or about the file
// point (localX, localY) inside a component.
TPCBHandle TPadsTranslator::MakeCircle(const TPadsLinePrimitive& p, TPCBHandle owner, double radius, int32_t boardX,
                                       int32_t boardY, double localX, double localY) {
    TPCBHandle handle = nullptr;
    ComPtr<IPCB_Arc> arc = NewObject<IPCB_Arc>(eArcObject, handle);
    if (!arc) return nullptr;
    arc->SetRadius(ToBoardLength(radius));
    TV7_Layer layer = GetHostLayer(p.GetLayer());
    // The caller passes both centres and the owner picks one: the board pair is already in host
    // units, the local pair is still in file units and is converted here.
    if (OnBoard(owner)) {
        arc->SetXCenter(boardX);
        arc->SetYCenter(boardY);
    } else {
        layer = DecalLayer(layer);
        arc->SetXCenter(ToBoardLength(localX));
        arc->SetYCenter(ToBoardLength(localY));
    }
    arc->SetLayer(layer);
    arc->SetStartAngle(0);
    arc->SetEndAngle(360);
    arc->SetLineWidth(ToBoardLength(GetLineWidth(&p)));
    return AttachArc(*arc, handle, p, owner);
}

// The shape's origin is added before the centre is found. With origin (1000, 500) and corners (0,
// 0) and (200, 0) the centre is (1100, 500) and the radius 100.
TPCBHandle TPadsTranslator::CreateCircleArc(const TPadsLinePrimitive& p, TPCBHandle owner, double qx, double qy) {
    const TPadsAbstractComplexPolygon* shape = p.GetOwnerShape();
    const double ox = shape ? shape->X : 0, oy = shape ? shape->Y : 0;
    double mx = 0, my = 0, r = 0;
    CircleOfDiameter(ox + p.X, oy + p.Y, ox + qx, oy + qy, mx, my, r);
    return MakeCircle(p, owner, r, ToBoardX(mx), ToBoardY(my), mx, my);
}

// The centre is found without the shape's origin, because a component wants it relative to itself.
// The origin enters just the board pair, which MakeCircle uses when the owner is the board.
TPCBHandle TPadsTranslator::CreateDecalCircleArc(const TPadsLinePrimitive& p, TPCBHandle owner, double qx,
                                                 double qy) {
    const TPadsAbstractComplexPolygon* shape = p.GetOwnerShape();
    double mx = 0, my = 0, r = 0;
    CircleOfDiameter(p.X, p.Y, qx, qy, mx, my, r);
    const double ox = shape ? shape->X : 0, oy = shape ? shape->Y : 0;
    return MakeCircle(p, owner, r, ToBoardX(ox + mx), ToBoardY(oy + my), mx, my);
}

std::vector<TPCBHandle> TPadsTranslator::CreateTracksFromPiece(TPadsLinePolygon& piece, TPCBHandle owner) {
    std::vector<TPCBHandle> list;
    for (int i = 0; i + 1 < piece.CornerListCount(); ++i) {
        const TPadsLinePrimitive* c = piece.GetCorner(i);
        const TPadsLinePrimitive* next = piece.GetCorner(i + 1);
        if (!c || !next) continue;
        // An arc corner describes its whole arc by itself and needs the next corner only as proof
        // that a segment follows. Primitives that could not be made are left out, so the list
        // holds no null handles.
        const TPCBHandle h = c->IsArc ? CreateArc(*c, owner, 0) : CreateTrack(*c, owner, 0, true, next->Y, next->X);
        if (h) list.push_back(h);
    }
    return list;
}

void TPadsTranslator::CreateLineTexts(TPADSLine& item) {
    for (int i = 0; i < item.TextListCount(); ++i) {
        const TPadsText* t = item.GetShapeText(i);
        if (!t) continue;
        TPCBHandle handle = nullptr;
        ComPtr<IPCB_Text> text = NewObject<IPCB_Text>(eTextObject, handle);
        if (!text) continue;
        text->SetUseTTFonts(false);
        text->SetFontID(2);
        text->SetText(AnsiToWide(t->Text));
        text->SetLayer(GetHostLayer(t->Layer));
        const int32_t x = ToBoardX(item.X + t->X), y = ToBoardY(item.Y + t->Y);
        text->SetXLocation(x);
        text->SetYLocation(y);
        // Stroke width and height are halved for the host's stroke font, so a height of 100 is
        // passed on as 50.
        text->SetWidth(ToBoardLength(t->LineWidth * 0.5));
        text->SetSize(ToBoardLength(t->Height * 0.5));
        // Needs the string, font, size and location to be set already, as it measures the text's
        // box and shifts it from where it stands.
        AlignLineText(*t, *text);
        if (IsBoardValid()) Board->AddPCBObject(text.get());
        if (Structure->NonAsciiInSection[scLines - 1] && HasUnsupportedCharacters(t->Text))
            LogMessage("Unsupported characters found in dimension string at: (" + CoordXToText(x) + "; " +
                           CoordYToText(y) + ")",
                       cPadsError);
    }
}

// Moves a text so that its justification point lands on the location it was given, then turns and
// mirrors it about that same point. Expects a text that is complete and not yet turned.
void TPadsTranslator::AlignLineText(const TPadsText& t, IPCB_Text& host) {
    TCoord x0 = 0, y0 = 0;
    host.GetXLocation(x0);
    host.GetYLocation(y0);
    TCoordRect r{};
    host.GetBoundingRectangle(r);
    // Codes 1 to 9 form a grid. 1-3 leave X, 4-6 go back half the width and 7-9 the whole width;
    // within each three the first goes down the whole height, the second half, the third nothing.
    // A text at (1000, 500) with box 1000..1400 by 500..600 and code 5 moves to (800, 450). Other
    // codes move nothing.
    const uint8_t j = t.Justification;
    // In 64 bits, held at the coordinate range: a damaged file's text may
    // stand near its edge with a box wider than what is left of it.
    auto back = [](TCoord at, int64_t by) {
        // The lower bound is one above INT32_MIN, so the result can still be negated without
        // overflow.
        return static_cast<TCoord>(std::clamp<int64_t>(int64_t{at} - by, INT32_MIN + 1, INT32_MAX));
    };
    // Each edge is halved by itself and truncated before the subtraction, so the shift may differ
    // by a unit from half the width: edges -3 and 7 give 3 + 1 = 4, not 5.
    if (j >= 4 && j <= 6)
        host.SetXLocation(back(x0, int64_t{Div(r.Right, 2)} - Div(r.Left, 2)));
    else if (j >= 7 && j <= 9)
        host.SetXLocation(back(x0, int64_t{r.Right} - r.Left));
    if (j == 1 || j == 4 || j == 7)
        host.SetYLocation(back(y0, int64_t{r.Top} - r.Bottom));
    else if (j == 2 || j == 5 || j == 8)
        host.SetYLocation(back(y0, int64_t{Div(r.Top, 2)} - Div(r.Bottom, 2)));
    // The text is turned from the rotation it has (a new text's is 0, which
    // it is given first, so that it has one to turn).
    double rotation = 0;
    host.GetRotation(rotation);
    host.SetRotation(rotation);
    if (!t.Mirrored) {
        // Turned about x0, y0, the point from the file, and not about the shifted location;
        // otherwise the justification point would swing away.
        if (t.Rotation != 0) host.RotateAroundXY(x0, y0, t.Rotation);
    } else {
        // Turning backwards and then reflecting about the same point equals reflecting first and
        // then turning by the file's rotation. A rotation of 90 is therefore applied as 270 before
        // the mirroring, and the two calls cannot change places.
        host.RotateAroundXY(x0, y0, 360 - t.Rotation);
        host.MirrorAroundX(x0);
    }
}

void TPadsTranslator::CreateTexts() {
    if (!Structure) return;
    TPADSPCBBoard* b = Structure->Board;
    for (int i = 0; i < b->Texts->Count(); ++i) {
        const TPadsText* t = b->GetText(i);
        TPCBHandle handle = nullptr;
        // An empty slot gives a null text and skips the work, but still counts as a step of
        // progress.
        ComPtr<IPCB_Text> text = t ? NewObject<IPCB_Text>(eTextObject, handle) : nullptr;
        if (text) {
            text->SetText(AnsiToWide(t->Text));
            text->SetLayer(GetHostLayer(t->Layer));
            const int32_t x = ToBoardX(t->X), y = ToBoardY(t->Y);
            text->SetXLocation(x);
            text->SetYLocation(y);
            if (t->StrokeFont) {
                // The stroke font takes half of the file's height and line width: height 100
                // becomes 50. The size has to be settled in either branch before AlignLineText
                // measures the text.
                text->SetUseTTFonts(false);
                text->SetFontID(2);
                text->SetWidth(ToBoardLength(t->LineWidth / 2));
                text->SetSize(ToBoardLength(t->Height / 2));
            } else {
                // A TrueType text keeps its height and its stroke width whole.
                text->SetUseTTFonts(true);
                text->SetSize(ToBoardLength(t->Height));
                if (t->LineWidth > 0) text->SetWidth(ToBoardLength(t->LineWidth));
            }
            AlignLineText(*t, *text);
            if (IsBoardValid()) {
                Board->AddPCBObject(text.get());
                WideString shown;
                // The string is read back so that the log shows what the host holds.
                text->GetText(shown);
                LogMessage("Text: '" + WideToAnsiString(shown) + "' added to the board.", cPadsEvent);
            } else {
                LogMessage("Error importing text item: '" + t->Text + " Text item won't be added to board.",
                           cPadsError);
            }
            if (Structure->NonAsciiInSection[scText - 1] && HasUnsupportedCharacters(t->Text))
                LogMessage("Unsupported characters found in text string: " + t->Text + " at: (" + CoordXToText(x) +
                               "; " + CoordYToText(y) + ")",
                           cPadsError);
        }
        StepProgress(1);
    }
}
