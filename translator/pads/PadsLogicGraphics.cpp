/*
 * Turns PADS Logic pieces and texts into host schematic objects and finds decals by name. A piece
 * walks its corners and makes lines, arcs or a polygon through the schematic server, appending
 * them to the caller's list. The caller later hands that list to ReleaseHostObjectList, whether or
 * not the objects were placed. Texts instead fill a label that already exists, and a decal makes
 * such labels and adds them straight to a component. Lines, pieces, decals and the library delete
 * what they hold.
 */
#include "PadsLogicGraphics.h"

#include <cmath>
#include <cstdlib>

#include "Rt_Schematic.h"
#include "SchInterfaces.h"

namespace {

// The caller's server wins over the global one. A nil result needs no test by the callers, because
// MakeHostObject answers nil for it.
ComPtr<ISch_ServerInterface> ServerOf(ISch_ServerInterface* given) {
    if (given) return ComPtr<ISch_ServerInterface>(given);
    return GetSchServer();
}

// A new free host object of the kind as T; nil when the server makes none or
// the object does not offer T.
template <class T>
ComPtr<T> MakeHostObject(ISch_ServerInterface* server, int32_t kind) {
    if (!server) return nullptr;
    ComPtr<ISch_BasicContainer> object;
    // A success code with no object counts as a failure too, so the query for T below never sees
    // nil.
    if (FAILED(server->SchObjectFactory(kind, eCreate_Default, *object.put())) || !object) return nullptr;
    ComPtr<T> typed;
    if (!Supports<T>(object.get(), typed)) return nullptr;
    return typed;
}

// The list keeps one reference on every object it holds, so that free
// objects live until the caller adds them somewhere or lets them go.
void AppendToList(TList& list, ISch_BasicContainer* object) {
    // The caller's ComPtr drops its own reference at the end of its scope; without this one the
    // list could keep a dead pointer.
    object->AddRef();
    list.Add(object);
}

// Cuts towards zero: 2.7 gives 2 and -2.7 gives -2.
int32_t Truncated(double value) { return static_cast<int32_t>(std::trunc(value)); }

}  // namespace

// Adds or takes off a single turn, so the result lies from 0 to below 360 only for input from -360
// to below 720. For example, -90 gives 270 and 450 gives 90.
double NormalizeLogicAngle(double angle) {
    if (angle < 0) return angle + 360;
    if (angle >= 360) return angle - 360;
    return angle;
}

// The centre is the middle of the corner's box and the radius half its width; the height plays no
// part in the radius. A box from (0,0) to (100,100) with start 90 and sweep -90 gives centre
// (50,50), radius 50 and, after the swap, angles 0 to 90.
TPadsLogicArcShape LogicArcOfCorner(const TPadsLogicCoord& corner) {
    TPadsLogicArcShape arc;
    // Doubles keep the sums and differences of two large coordinates from overflowing 32 bits.
    const double x1 = corner.BoxCorner2.X, y1 = corner.BoxCorner2.Y;
    const double x2 = corner.BoxCorner1.X, y2 = corner.BoxCorner1.Y;
    arc.Radius = Truncated(std::fabs(x1 - x2) / 2);
    arc.Center.X = Truncated((x1 + x2) / 2);
    arc.Center.Y = Truncated((y1 + y2) / 2);
    double start = NormalizeLogicAngle(corner.StartAngle);
    double end = NormalizeLogicAngle(corner.StartAngle + corner.SweepAngle);
    // A negative sweep runs backwards, so its ends trade places and the arc is stated as if swept
    // forwards. The end may still be the smaller number: start 350 with sweep 20 ends at 10.
    if (corner.SweepAngle < 0) std::swap(start, end);
    arc.StartAngle = start;
    arc.EndAngle = end;
    return arc;
}

// Gives up just the list's own reference, so an object that something else also references lives
// on. A second call finds an empty list and does nothing.
void ReleaseHostObjectList(TList& list) {
    for (int i = 0; i < list.Count(); ++i)
        if (auto* o = static_cast<ISch_BasicContainer*>(list.Items(i))) o->Release();
    list.Clear();
}

// ---------------------------------------------------------------------------
// Pieces

TPadsLogicPiece::~TPadsLogicPiece() {
    for (TPadsLogicCoord* c : Corners) delete c;
}

// The limits belong to the upper class: 200000 gives 2, 199999 gives 1.
int32_t TPadsLogicPiece::LineWidthClass() const {
    if (Width >= 300000) return 3;
    if (Width >= 200000) return 2;
    return 1;
}

// Each corner but the last starts one segment, and that corner alone decides whether it is an arc
// or a line. An arc is built from the corner's own box and angles, not from the next point.
// Objects the server cannot make are skipped and the result is still true, so true does not
// promise a complete drawing.
bool TPadsLogicPiece::CreateHostPrimitives(TList& list, ISch_ServerInterface* given) {
    ComPtr<ISch_ServerInterface> server = ServerOf(given);
    for (int i = 0; i + 1 < CornerCount(); ++i) {
        const TPadsLogicCoord* a = GetCorner(i);
        const TPadsLogicCoord* b = GetCorner(i + 1);
        if (!a->IsStraight) {
            ComPtr<ISch_Arc> arc = MakeHostObject<ISch_Arc>(server.get(), eSchArc);
            if (!arc) continue;
            const TPadsLogicArcShape shape = LogicArcOfCorner(*a);
            arc->SetState_Location(TLocation{shape.Center.X, shape.Center.Y});
            arc->SetState_Radius(shape.Radius);
            arc->SetState_StartAngle(shape.StartAngle);
            arc->SetState_EndAngle(shape.EndAngle);
            arc->SetState_LineWidth(LineWidthClass());
            AppendToList(list, arc.get());
        } else if (a->Point != b->Point) {
            // Reached only when the two points differ, so repeated points leave no zero-length
            // line.
            ComPtr<ISch_Line> line = MakeHostObject<ISch_Line>(server.get(), eSchLine);
            if (!line) continue;
            line->SetState_Corner(TLocation{a->Point.X, a->Point.Y});
            line->SetState_Location(TLocation{b->Point.X, b->Point.Y});
            line->SetState_LineWidth(LineWidthClass());
            // Only style 0 maps to host style 2; every other value, the default 255 included, maps
            // to 0.
            line->SetState_LineStyle(LineStyle == 0 ? 2 : 0);
            AppendToList(list, line.get());
        }
    }
    return true;
}

bool TPadsLogicCirclePiece::CreateHostPrimitives(TList& list, ISch_ServerInterface* given) {
    // The two corners are read as the ends of a horizontal diameter: (100,50) and (300,50) give
    // centre (200,50) and radius 100. Unlike the base method, this one reports a failure to make
    // the arc.
    if (CornerCount() != 2) return false;
    ComPtr<ISch_ServerInterface> server = ServerOf(given);
    ComPtr<ISch_Arc> arc = MakeHostObject<ISch_Arc>(server.get(), eSchArc);
    if (!arc) return false;
    const TPadsLogicPoint p1 = GetCorner(0)->Point, p2 = GetCorner(1)->Point;
    arc->SetState_Location(TLocation{Truncated((double(p1.X) + p2.X) / 2), Truncated((double(p1.Y) + p2.Y) / 2)});
    arc->SetState_Radius(Truncated(std::fabs(double(p2.X) - p1.X) / 2));
    arc->SetState_StartAngle(0);
    arc->SetState_EndAngle(0);
    arc->SetState_LineWidth(LineWidthClass());
    AppendToList(list, arc.get());
    return true;
}

// A polygon takes only vertices, so one arc corner is enough to send the whole outline to the base
// method, which draws separate lines and arcs.
bool TPadsLogicCopperClosedPiece::CreateHostPrimitives(TList& list, ISch_ServerInterface* given) {
    for (const TPadsLogicCoord* c : Corners)
        if (!c->IsStraight) return TPadsLogicPiece::CreateHostPrimitives(list, given);
    const int n = CornerCount();
    if (n <= 2) return false;
    ComPtr<ISch_ServerInterface> server = ServerOf(given);
    ComPtr<ISch_Polygon> polygon = MakeHostObject<ISch_Polygon>(server.get(), eSchPolygon);
    if (!polygon) return false;
    // The last corner is left out, as suits a closed outline that ends where it began: five
    // corners give four vertices. Host vertices count from 1, hence the k - 1 below.
    polygon->SetState_VerticesCount(n - 1);
    for (int k = 1; k <= n - 1; ++k) {
        const TPadsLogicPoint p = GetCorner(k - 1)->Point;
        polygon->SetState_Vertex(k, TLocation{p.X, p.Y});
    }
    polygon->SetState_LineWidth(LineWidthClass());
    AppendToList(list, polygon.get());
    return true;
}

// ---------------------------------------------------------------------------
// Lines, texts, labels

TPadsLogicLine::~TPadsLogicLine() {
    for (auto* p : Pieces) delete p;
    for (auto* t : Texts) delete t;
}

void TPadsLogicLine::SetPieceCount(int count) { Pieces.resize(static_cast<size_t>(count < 0 ? 0 : count), nullptr); }

// Takes ownership of the piece and deletes the one it replaces. SetPieceCount must have made the
// slot first.
void TPadsLogicLine::SetPiece(int index, TPadsLogicPiece* piece) {
    Assert(index >= 0 && index < PieceCount(), "TPadsLogicLine.SetPiece index is out of range.");
    delete Pieces[static_cast<size_t>(index)];
    Pieces[static_cast<size_t>(index)] = piece;
}

void TPadsLogicLine::SetTextCount(int count) { Texts.resize(static_cast<size_t>(count < 0 ? 0 : count), nullptr); }

void TPadsLogicLine::SetText(int index, TPadsLogicText* text) {
    Assert(index >= 0 && index < TextCount(), "TPadsLogicLine.SetText index is out of range.");
    delete Texts[static_cast<size_t>(index)];
    Texts[static_cast<size_t>(index)] = text;
}

TPadsLogicText::~TPadsLogicText() = default;

// Raw values step by 16 between groups of three, and the result is three times the group plus the
// remainder: 17 gives 3 + 1 = 4. Unlisted values, 0 among them, give 0.
int32_t TPadsLogicText::TextJustification() const {
    switch (RawJustification) {
        case 1: return 1;
        case 2: return 2;
        case 16: return 3;
        case 17: return 4;
        case 18: return 5;
        case 32: return 6;
        case 33: return 7;
        case 34: return 8;
        default: return 0;
    }
}

void TPadsLogicText::ApplyTo(ISch_Label* label) {
    if (!label) return;
    label->SetState_Text(AnsiToWide(Text));
    const TLocation location{Position.X, Position.Y};
    label->SetState_Location(location);
    label->SetState_Justification(TextJustification());
    // The quarter turn is made about the text's own position, so it follows the setting of the
    // location.
    if (RotationFlag) label->RotateBy90(location, 1);
}

// Attribute labels use another raw code than plain texts. Its bits 1, 2, 4 and 8 add 2, 6, 1 and 3
// to the result, so 9 gives 2 + 3 = 5. Combinations not listed give 0.
int32_t TPadsLogicAttributeLabel::LabelJustification() const {
    switch (RawJustification) {
        case 1: return 2;
        case 2: return 6;
        case 3: return 8;
        case 4: return 1;
        case 6: return 7;
        case 8: return 3;
        case 9: return 5;
        case 12: return 4;
        default: return 0;
    }
}

void TPadsLogicAttributeLabel::ApplyTo(ISch_Label* label) {
    // The base call has to come first, since it sets the plain text's justification, which the
    // next line replaces.
    TPadsLogicText::ApplyTo(label);
    if (label) label->SetState_Justification(LabelJustification());
}

// ---------------------------------------------------------------------------
// Terminals, decals, library

bool TPadsLogicTerminal::OrientationBit1() const {
    // Either field can set the bit, and 3 or more sets both bits. RawOrientation 2 with
    // Orientation 1 therefore makes both OrientationBit1 and OrientationBit2 true.
    if (RawOrientation == 1 || RawOrientation >= 3) return true;
    if (Orientation != 0) return Orientation == 1 || Orientation >= 3;
    return false;
}

bool TPadsLogicTerminal::OrientationBit2() const {
    if (RawOrientation == 2 || RawOrientation >= 3) return true;
    if (Orientation != 0) return Orientation == 2 || Orientation >= 3;
    return false;
}

TPadsLogicDecal::~TPadsLogicDecal() {
    for (auto* o : Labels) delete o;
    for (auto* o : Pieces) delete o;
    for (auto* o : Texts) delete o;
    for (auto* o : Terminals) delete o;
}

TPadsLogicAttributeLabel* TPadsLogicDecal::FindLabel(const AnsiString& attributeName) const {
    for (auto* l : Labels)
        if (l->AttributeName == attributeName) return l;
    return nullptr;
}

// Stops at the first piece that fails. Objects of earlier pieces stay in the list, so the caller
// must release it after false as well.
bool TPadsLogicDecal::CreatePieceObjects(TList& list, ISch_ServerInterface* server) {
    for (TPadsLogicPiece* piece : Pieces)
        if (!piece->CreateHostPrimitives(list, server)) return false;
    return true;
}

// The labels go to the part and display mode the component has current at the call, so the caller
// selects those beforehand. When a label cannot be made, the ones already added remain on the
// component.
bool TPadsLogicDecal::AddTextsTo(ISch_Component* component, ISch_ServerInterface* given) {
    if (!component) return false;
    ComPtr<ISch_ServerInterface> server = ServerOf(given);
    int32_t part = 0, mode = 0;
    component->GetState_CurrentPartID(part);
    component->GetState_DisplayMode(mode);
    for (TPadsLogicText* text : Texts) {
        ComPtr<ISch_Label> label = MakeHostObject<ISch_Label>(server.get(), eSchLabel);
        if (!label) return false;
        text->ApplyTo(label.get());
        label->SetState_OwnerPartId(part);
        label->SetState_OwnerPartDisplayMode(mode);
        component->AddSchObject(label.get());
    }
    return true;
}

// The decals go with their lists, so pointers obtained from FindDecal must not be used afterwards.
void TPadsSchDecalLibrary::Clear() {
    for (TPadsLogicDecalList* l : Lists) delete l;
    Lists.clear();
}

// The first list that knows the name wins, so the order of AddLibrary calls decides between decals
// of equal name.
TPadsLogicDecal* TPadsSchDecalLibrary::FindDecal(const AnsiString& name) const {
    for (const TPadsLogicDecalList* l : Lists)
        if (TPadsLogicDecal* d = l->FindAs<TPadsLogicDecal>(name)) return d;
    return nullptr;
}
