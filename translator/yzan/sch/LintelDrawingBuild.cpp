// Builds of the drawing objects into their host containers.
#include <cmath>
#include <cstdlib>

#include "LintelDrawing.h"
#include "LintelLibrary.h"
#include "LintelSchUtil.h"
#include "RT_ClientServerInterface.h"
#include "Rt_Schematic.h"
#include "SysUtils.h"

namespace lintel {

// The host takes a start and an end angle, so the sweep is added to the start. The origin comes
// off the centre only, as radius and angles do not depend on it.
void TOrvelArc::Build() {
    ComPtr<ISch_Arc> arc = NewSchObjectAs<ISch_Arc>(eSchArc);
    if (!arc || !Container()) return;
    OleCheck(arc->SetState_Location(Corrected(Center)));
    OleCheck(arc->SetState_Radius(Radius));
    OleCheck(arc->SetState_StartAngle(StartAngle));
    double end = StartAngle + SweepAngle;
    // One subtraction is enough while start plus sweep stays below 720: 270 with a sweep of 180
    // gives 450, stored as 90.
    if (end >= 360.0) end -= 360.0;
    OleCheck(arc->SetState_EndAngle(end));
    OleCheck(arc->SetState_LineWidth(LineWidthClass(Width)));
    Finish(arc.get());
}

// Point1 is the centre, Point2 the start and Point3 the end of the arc. The radius comes from
// Point2 alone; Point3 gives just the direction of the end.
void TOrvel3PtArc::Build() {
    ComPtr<ISch_Arc> arc = NewSchObjectAs<ISch_Arc>(eSchArc);
    if (!arc || !Container()) return;
    const TLocation p1 = Corrected(Point1), p2 = Corrected(Point2), p3 = Corrected(Point3);
    OleCheck(arc->SetState_Location(p1));
    // Coordinates become double before the subtraction, so a wide span cannot overflow int32_t.
    // Offsets of 300000 and 400000 give a radius of 500000.
    OleCheck(arc->SetState_Radius(
        static_cast<int32_t>(std::nearbyint(std::hypot(double(p2.X) - p1.X, double(p2.Y) - p1.Y)))));
    OleCheck(arc->SetState_StartAngle(DirectionDegrees(p1, p2)));
    double end = DirectionDegrees(p1, p3);
    if (end >= 360.0) end -= 360.0;
    OleCheck(arc->SetState_EndAngle(end));
    OleCheck(arc->SetState_LineWidth(LineWidthClass(Width)));
    Finish(arc.get());
}

void TOrvelLine::Build() {
    ComPtr<ISch_Line> line = NewSchObjectAs<ISch_Line>(eSchLine);
    if (!line || !Container()) return;
    OleCheck(line->SetState_Corner(Corrected(Point1)));
    OleCheck(line->SetState_Location(Corrected(Point2)));
    // The host numbers the two broken styles the other way round: dotted is 1 here and 2 there,
    // dashed is 2 here and 1 there.
    OleCheck(line->SetState_LineStyle(Style == 1 ? 2 : Style == 2 ? 1 : 0));
    OleCheck(line->SetState_LineWidth(LineWidthClass(Width)));
    Finish(line.get());
}

void TOrvelPoly::Build() {
    ComPtr<ISch_Polygon> polygon = NewSchObjectAs<ISch_Polygon>(eSchPolygon);
    if (!polygon || !Container()) return;
    // The vertex count is set before the vertices, which the host counts from 1: Points[0] becomes
    // vertex 1.
    OleCheck(polygon->SetState_VerticesCount(static_cast<int32_t>(Points.size())));
    for (size_t i = 0; i < Points.size(); ++i)
        OleCheck(polygon->SetState_Vertex(static_cast<int32_t>(i + 1), Corrected(Points[i])));
    OleCheck(polygon->SetState_LineWidth(1));
    Finish(polygon.get());
}

namespace {

struct TIeeeDrawing {
    const char* name;
    // Each entry is x1, y1, x2, y2 in grid units, before rotation. A drawing may be wider than
    // Height: Astable runs to x = 20, twice the Height.
    std::vector<std::array<int8_t, 4>> segments;
};

const std::vector<TIeeeDrawing>& IeeeDrawings() {
    static const std::vector<TIeeeDrawing> drawings = {
        {"Adder", {{10, 2, 10, 0}, {10, 0, 0, 0}, {0, 0, 5, 5}, {5, 5, 0, 10}, {0, 10, 10, 10}, {10, 10, 10, 8}}},
        {"Amplifier", {{0, 0, 0, 10}, {0, 10, 10, 5}, {10, 5, 0, 0}}},
        {"Astable",
         {{0, 0, 5, 0}, {5, 0, 5, 10}, {5, 10, 10, 10}, {10, 10, 10, 0}, {10, 0, 15, 0}, {15, 0, 15, 10},
          {15, 10, 20, 10}, {20, 10, 20, 0}, {20, 0, 20, 5}}},
        {"Complex", {{0, 0, 10, 0}, {0, 10, 10, 10}, {5, 0, 5, 10}}},
        {"Generator", {{0, 0, 5, 0}, {5, 0, 5, 10}, {5, 10, 10, 10}, {10, 10, 10, 0}, {10, 0, 15, 0}}},
        {"Hysteresis", {{0, 0, 15, 0}, {15, 0, 15, 10}, {5, 0, 5, 10}, {5, 10, 20, 10}}},
        {"Multiplier", {{0, 10, 10, 10}, {3, 0, 3, 10}, {7, 0, 7, 10}}},
    };
    return drawings;
}

}  // namespace

// The name is matched without regard to case, and a name outside the table draws nothing.
void TOrvelIeeeSymbol::Build() {
    for (const TIeeeDrawing& drawing : IeeeDrawings()) {
        if (!SameText(Name, drawing.name)) continue;
        for (const auto& s : drawing.segments) DrawSegment(s[0], s[1], s[2], s[3]);
        return;
    }
}

void TOrvelIeeeSymbol::DrawSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    // The grid points are turned before they are scaled and shifted, so the symbol turns about
    // grid point 0,0, which lands on Location.
    const int32_t turns = QuarterTurnsOf(Rotation);
    RotateVector(x1, y1, turns);
    RotateVector(x2, y2, turns);
    auto map = [&](int32_t gx, int32_t gy) {
        const auto scale = [&](int32_t g) {
            // The product is taken in 64 bits, so a large Height cannot overflow before the
            // division. Height 300000 and g = 5 give 150000.
            return static_cast<int32_t>(std::nearbyint(double(int64_t(Height) * g) / 10.0));
        };
        return Corrected(TLocation{scale(gx) + Location.X, scale(gy) + Location.Y});
    };
    ComPtr<ISch_Line> line = NewSchObjectAs<ISch_Line>(eSchLine);
    if (!line || !Container()) return;
    OleCheck(line->SetState_Color(255));
    OleCheck(line->SetState_Location(map(x1, y1)));
    OleCheck(line->SetState_Corner(map(x2, y2)));
    Finish(line.get());
}

// ---------------------------------------------------------------------------
// Texts

ComPtr<ISch_Label> MakeOrientedLabel(int32_t kind, const AnsiString& text, TLocation at, int32_t justify,
                                     double rotation, bool flipped, int32_t font) {
    // The label is returned free: the caller has to add it to a container, and has to expect null.
    ComPtr<ISch_Label> label = NewSchObjectAs<ISch_Label>(kind);
    if (!label) return nullptr;
    int32_t j = justify, turns = QuarterTurnsOf(rotation);
    bool mirrored = flipped;
    // The three locals go in by reference and may come back changed, so the calls below must use
    // them and not the parameters.
    UprightJustification(j, turns, mirrored);
    OleCheck(label->SetState_Text(AnsiToWide(text)));
    OleCheck(label->SetState_Location(at));
    if (font > 0) OleCheck(label->SetState_FontId(font));
    OleCheck(label->SetState_Justification(JustificationToHost(j)));
    // Turn first, then mirror, both about the label's location. With an odd number of quarter
    // turns the opposite order gives another result.
    if (turns & 3) OleCheck(label->RotateBy90(at, turns & 3));
    if (mirrored) OleCheck(label->Mirror(at));
    return label;
}

// IsMultiLine and Lines come from SplitLines, so code that changes Text after Load must call
// SplitLines before this.
void TOrvelText::Build() {
    if (IsMultiLine) BuildMultiLine();
    else BuildSingleLine();
}

void TOrvelText::BuildSingleLine() {
    if (!Container()) return;
    AnsiString text = Text;
    // A single line can still end in a line break, because the split drops an empty last piece:
    // "A\r\n" counts as one line and is placed as "A".
    for (size_t at; (at = text.find("\r\n")) != AnsiString::npos;) text.erase(at, 2);
    ComPtr<ISch_Label> label = MakeOrientedLabel(eSchLabel, text, Corrected(Location), Justify, Rotation, IsFlipped,
                                                 TextStyleFont(*this, TextStyleRef));
    if (label) Finish(label.get());
}

namespace {

// Width, height and line height of lines in a font, measured with the
// scratch label inside the container; one rectangle per line.
struct TMeasure {
    // L is the height given to blank lines, and 1000000 applies until a line with a height is
    // measured. A blank line followed by one 900000 high gives H = 1900000 and L = 900000.
    int32_t W = 0, H = 0, L = 1000000;
    std::vector<TCoordRect> Boxes;
};

bool MeasureLines(ISch_BasicContainer* container, const std::vector<AnsiString>& lines, int32_t font,
                  TMeasure& m) {
    ComPtr<ISch_Label> scratch = ScratchLabel();
    if (!scratch || !container) return false;
    OleCheck(container->AddSchObject(scratch.get()));
    for (const AnsiString& line : lines) {
        OleCheck(scratch->SetState_Text(AnsiToWide(line)));
        if (font > 0) OleCheck(scratch->SetState_FontId(font));
        TCoordRect box;
        scratch->GetState_BoundingRectangle(box);
        const int32_t w = std::abs(box.Right - box.Left), h = std::abs(box.Top - box.Bottom);
        if (h > 0) m.L = h;
        m.W = std::max(m.W, w);
        m.H += line.empty() ? m.L : h;
        // Blank lines get a box too, because BuildMultiLine reads Boxes with the index of Lines.
        m.Boxes.push_back(box);
    }
    container->RemoveSchObject(scratch.get());
    return true;
}

}  // namespace

void TOrvelText::BuildMultiLine() {
    ComPtr<ISch_BasicContainer> container = Container();
    if (!container) return;
    const int32_t font = TextStyleFont(*this, TextStyleRef);
    ComPtr<ISch_Document> owner =
        ComFetch<ISch_Document>([&](ISch_Document*& d) { return container->GetState_OwnerDocument(d); });
    int32_t ownerKind = 0;
    if (owner) owner->GetState_ObjectId(ownerKind);
    // The document that owns the container decides the form: one text frame on a sheet, separate
    // labels otherwise.
    if (ownerKind == eSchSheet) {
        ComPtr<ISch_TextFrame> frame = NewSchObjectAs<ISch_TextFrame>(eSchTextFrame);
        TMeasure m;
        if (!frame || !MeasureLines(container.get(), Lines, font, m)) return;
        OleCheck(frame->SetState_Text(AnsiToWide(Text)));
        if (font > 0) OleCheck(frame->SetState_FontId(font));
        TLocation at = Corrected(Location);
        // Justify modulo 3 means left, centre, right; 0 to 2 is top, 3 to 5 middle, 6 to 8 bottom.
        // The location moves to the frame's lower left corner: Justify 4 at 1000,1000 with W 600
        // and H 200 gives 700,900, and the opposite corner is 1300,1100.
        if (Justify == 1 || Justify == 4 || Justify == 7) at.X -= m.W / 2;
        if (Justify == 2 || Justify == 5 || Justify == 8) at.X -= m.W;
        if (Justify <= 2) at.Y -= m.H;
        if (Justify >= 3 && Justify <= 5) at.Y -= m.H / 2;
        OleCheck(frame->SetState_Location(at));
        OleCheck(frame->SetState_Corner(TLocation{at.X + m.W, at.Y + m.H}));
        OleCheck(frame->SetState_WordWrap(true));
        OleCheck(frame->SetState_ClipToRect(false));
        OleCheck(frame->SetState_ShowBorder(false));
        OleCheck(frame->SetState_IsSolid(false));
        OleCheck(frame->SetState_Alignment(0));
        const int32_t turns = QuarterTurnsOf(Rotation);
        if (turns) OleCheck(frame->RotateBy90(at, turns));
        if (IsFlipped) OleCheck(frame->Mirror(at));
        Finish(frame.get());
        return;
    }
    // In a library: one label per line, the first line on top.
    TMeasure m;
    if (!MeasureLines(container.get(), Lines, font, m)) return;
    const TLocation at = Corrected(Location);
    for (size_t u = 0; u < Lines.size(); ++u) {
        TCoordRect box = m.Boxes[u];
        const int32_t w = box.Right - box.Left;
        // Lines stack downwards from the top of the block: with three lines of 100 and H 300 they
        // start 200, 100 and 0 above the location, before the box offset and the justification.
        int32_t x1 = box.Left + at.X, y1 = box.Bottom + at.Y + m.H - int32_t(u + 1) * m.L;
        if (Justify <= 2) y1 -= m.H;
        else if (Justify <= 5) y1 -= m.H / 2;
        if (Justify % 3 == 1) x1 -= m.W / 2;
        else if (Justify % 3 == 2) x1 -= m.W;
        const int32_t p = std::abs(w);
        const int32_t ax = Justify % 3 == 0 ? x1 : Justify % 3 == 1 ? x1 + p / 2 : x1 + p;
        const int32_t ay = Justify <= 2 ? y1 + m.L : Justify <= 5 ? y1 + m.L / 2 : y1;
        // Started afresh for each line, since UprightJustification may change its arguments.
        int32_t j = Justify, turns = QuarterTurnsOf(Rotation);
        bool mirrored = IsFlipped;
        UprightJustification(j, turns, mirrored);
        ComPtr<ISch_Label> label = NewSchObjectAs<ISch_Label>(eSchLabel);
        if (!label) continue;
        OleCheck(label->SetState_Text(AnsiToWide(Lines[u])));
        OleCheck(label->SetState_Location(TLocation{ax, ay}));
        if (font > 0) OleCheck(label->SetState_FontId(font));
        OleCheck(label->SetState_Justification(JustificationToHost(j)));
        // The pivot is the location of the whole text, not of the line, so the lines turn and
        // mirror together as one block.
        if (turns & 3) OleCheck(label->RotateBy90(at, turns & 3));
        if (mirrored) OleCheck(label->Mirror(at));
        Finish(label.get());
    }
}

void TOrvelAttr::Build() {
    ComPtr<ISch_BasicContainer> container = Container();
    if (!container) return;
    int32_t kind = 0;
    container->GetState_ObjectId(kind);
    // Attributes are placed here for sheets and templates alone; another container gets no label
    // from this method.
    if (kind != eSchSheet && kind != eSchTemplate) return;
    ComPtr<ISch_Label> label =
        MakeOrientedLabel(eSchLabel, Value, TLocation{Location.X - OriginX, Location.Y - OriginY}, Justify, Rotation,
                          IsFlipped, TextStyleFont(*this, TextStyleRef));
    if (label) OleCheck(container->AddSchObject(label.get()));
}

// ---------------------------------------------------------------------------
// Buses and junctions

void TOrvelBus::Build() {
    ComPtr<ISch_Bus> bus = NewSchObjectAs<ISch_Bus>(eSchBus);
    if (!bus) return;
    ComPtr<ISch_BasicContainer> container = Container();
    OleCheck(bus->SetState_VerticesCount(static_cast<int32_t>(Points.size())));
    for (size_t i = 0; i < Points.size(); ++i)
        OleCheck(bus->SetState_Vertex(static_cast<int32_t>(i + 1), Corrected(Points[i])));
    OleCheck(bus->SetState_LineWidth(2));
    bool added = false;
    // Only a container that is also a document takes the bus.
    if (container && container.as<ISch_Document>()) {
        OleCheck(container->AddSchObject(bus.get()));
        added = true;
    }
    // A bus of a template or component is never added: it goes again.
    if (!added)
        if (ComPtr<ISch_ServerInterface> server = GetSchServer()) server->DestroySchObject(bus.get());
    if (DispName && NameText && !Name.empty()) {
        // The name text needs the container and origin of the bus before it builds, as its
        // position is computed from them.
        NameText->HostContainer = HostContainer;
        NameText->OriginX = OriginX;
        NameText->OriginY = OriginY;
        // The name is moved off the bus according to its own rotation, 200000 up when it is
        // unturned. This changes NameText itself, so the shift adds up with each call of Build.
        switch (QuarterTurnsOf(NameText->Rotation)) {
            case 0: NameText->Location.Y += 200000; break;
            case 1: NameText->Location.X -= 50000; break;
            case 2: NameText->Location.Y -= 200000; break;
            default: NameText->Location.X += 50000; break;
        }
        NameText->Text = Name;
        // The text was just replaced, so the lines and the multi-line switch have to be worked out
        // again before Build reads them.
        NameText->SplitLines();
        NameText->Build();
    }
}

void TOrvelJunction::Build() {
    ComPtr<ISch_Junction> junction = NewSchObjectAs<ISch_Junction>(eSchJunction);
    ComPtr<ISch_BasicContainer> container = Container();
    if (!junction || !container) return;
    OleCheck(junction->SetState_Location(Corrected(Location)));
    OleCheck(junction->SetState_Size(0));
    OleCheck(container->AddSchObject(junction.get()));
}

}  // namespace lintel
