// Where objects are and what they cover: moving, turning and mirroring an
// object with what it holds, and bounding rectangles.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "SchObject.h"

namespace sch {
namespace {

// Brings any count of quarter turns into 0..3, negative ones too: -1 gives 3 and 5 gives 1.
// Callers rely on this to undo a turn by passing its negative.
int32_t Quarter(int32_t n) { return ((n % 4) + 4) % 4; }

// Turns against the clock with Y pointing up. The point (30, 10) about (10, 10) by one quarter has
// dx = 20 and dy = 0, which become 0 and 20, giving (10, 30).
TLocation Turn(TLocation p, TLocation c, int32_t quarterTurns) {
    // The differences are taken in 64 bits, since two coordinates can lie further apart than 32
    // bits hold.
    const int64_t dx = static_cast<int64_t>(p.X) - c.X;
    const int64_t dy = static_cast<int64_t>(p.Y) - c.Y;
    int64_t x = dx, y = dy;
    switch (Quarter(quarterTurns)) {
        case 1:
            x = -dy;
            y = dx;
            break;
        case 2:
            x = -dx;
            y = -dy;
            break;
        case 3:
            x = dy;
            y = -dx;
            break;
        default:
            break;
    }
    return TLocation{static_cast<int32_t>(c.X + x), static_cast<int32_t>(c.Y + y)};
}

double NormalAngle(double a) {
    // fmod keeps the sign of its argument, so -90 stays -90 and needs the 360 added to become 270;
    // 450 gives 90 at once.
    double r = std::fmod(a, 360.0);
    if (r < 0) r += 360.0;
    return r;
}

// A bounding box; points are taken in 64 bits and held at the coordinate
// range, so an object near its edge never wraps to the other side.
struct Box {
    // The rectangle means nothing until this is true. Bounds also tests it to learn whether a
    // container or polygon contributed a point.
    bool any = false;
    TCoordRect r;
    void Add(int64_t wideX, int64_t wideY) {
        const int32_t x = static_cast<int32_t>(std::clamp<int64_t>(wideX, INT32_MIN, INT32_MAX));
        const int32_t y = static_cast<int32_t>(std::clamp<int64_t>(wideY, INT32_MIN, INT32_MAX));
        // The first point sets all four edges. Starting from a zero rectangle instead would
        // stretch each box to the origin.
        if (!any) {
            r = TCoordRect{x, y, x, y};
            any = true;
            return;
        }
        r.Left = std::min(r.Left, x);
        r.Right = std::max(r.Right, x);
        r.Bottom = std::min(r.Bottom, y);
        r.Top = std::max(r.Top, y);
    }
    void Add(TLocation p) { Add(p.X, p.Y); }
    // Two opposite corners are enough, and since each is compared with all four edges, their order
    // does not matter.
    void Add(const TCoordRect& o) {
        Add(o.Left, o.Bottom);
        Add(o.Right, o.Top);
    }
    void Around(TLocation p, int64_t rx, int64_t ry) {
        Add(int64_t{p.X} - rx, int64_t{p.Y} - ry);
        Add(int64_t{p.X} + rx, int64_t{p.Y} + ry);
    }
};

// In 64 bits, so that a step can be added to a coordinate before Box clamps the sum.
struct TStep {
    int64_t X, Y;
};

// Must keep the same sense as Turn, because RotateAbout turns a pin's Location and adds the turns
// to its Orientation: (length, 0) turned once is (0, length), which is orientation 1.
TStep Direction(int32_t orientation, int64_t length) {
    switch (Quarter(orientation)) {
        case 1:
            return {0, length};
        case 2:
            return {-length, 0};
        case 3:
            return {0, -length};
        default:
            return {length, 0};
    }
}

// The unit of the fixed sizes in Bounds; a box of 3 * kMil around a point reaches 30000 to each
// side.
constexpr int32_t kMil = 10000;

// v moved by d, kept inside the coordinate range.
int32_t Shifted(int32_t v, int64_t d) {
    // The sum is 64 bits wide because d is. With v = 0 the function serves as a plain clamped
    // narrowing, as the sheet symbol code uses it.
    return static_cast<int32_t>(std::clamp<int64_t>(v + d, INT32_MIN, INT32_MAX));
}

// A sheet symbol's box: its location is the top left corner. Its entries
// stand on a side (0 left, 1 right, 2 top, 3 bottom) at a distance from the
// top (left and right sides) or from the left (top and bottom).
struct TSheetBox {
    // Y grows upward, so the bottom edge is Top - Height.
    int64_t Left, Top, Width, Height;
};
struct TEntryPlace {
    int32_t Side;
    int64_t Distance;
};

// The box turned by n quarter turns about c, measured again from its turned
// corners, and each entry on the side it was turned to at the distance of
// its turned point.
TSheetBox TurnSheetBox(const TSheetBox& b, TLocation c, int32_t n, std::vector<TEntryPlace>& entries) {
    // Turns a point of the old box, clamped to the coordinate range first because Turn takes
    // 32-bit points. The count n must already be 0..3, as the side loop below uses it directly.
    auto turned = [&](int64_t x, int64_t y) {
        return Turn(TLocation{Shifted(0, x), Shifted(0, y)}, c, n);
    };
    Box box;
    // Two opposite corners stay opposite after a quarter turn, and Box sorts out which edge each
    // now belongs to.
    box.Add(turned(b.Left, b.Top));
    box.Add(turned(b.Left + b.Width, b.Top - b.Height));
    const TSheetBox out{box.r.Left, box.r.Top, int64_t{box.r.Right} - box.r.Left, int64_t{box.r.Top} - box.r.Bottom};
    // A quarter turn against the clock takes the left side to the bottom,
    // the bottom to the right, the right to the top and the top to the left.
    static const int32_t kTurnedSide[4] = {3, 2, 0, 1};
    for (TEntryPlace& e : entries) {
        // A side outside 0..3 is taken as left, which also keeps the table lookup below in range.
        int32_t side = e.Side < 0 || e.Side > 3 ? 0 : e.Side;
        // The entry's point on the old box. With the box at left 0, top 100, width 200, height 100
        // and one turn about the origin, the new box has left -100 and top 200. An entry on the
        // left at distance 30 is at (0, 70), turns to (-70, 0), lands on the bottom, and its
        // distance is -70 + 100 = 30.
        const TLocation p = side == 1   ? turned(b.Left + b.Width, b.Top - e.Distance)
                            : side == 2 ? turned(b.Left + e.Distance, b.Top)
                            : side == 3 ? turned(b.Left + e.Distance, b.Top - b.Height)
                                        : turned(b.Left, b.Top - e.Distance);
        // The table holds one quarter turn, so it is applied n times: for n = 2, left goes to
        // bottom and then to right.
        for (int32_t i = 0; i < n; ++i) side = kTurnedSide[side];
        e.Side = side;
        e.Distance = side < 2 ? out.Top - p.Y : p.X - out.Left;
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// Moving

void TSchObject::TransformPoints(const std::function<TLocation(TLocation)>& f) {
    // Only points that are stored are changed; an object without a Corner does not gain one by
    // being moved.
    for (SchProp p : {SchProp::Location, SchProp::Corner}) {
        if (const SchValue* kept = props_.Find(p))
            if (const auto* v = std::get_if<TLocation>(kept)) props_.Set(p, f(*v));
    }
    if (const SchValue* kept = props_.Find(SchProp::Vertices))
        if (const auto* list = std::get_if<std::vector<TLocation>>(kept); list && !list->empty())
            for (auto& p : std::get<std::vector<TLocation>>(props_.Edit(SchProp::Vertices))) p = f(p);
}

void TSchObject::MoveBy(int64_t dx, int64_t dy) {
    // Spares the walk through the whole subtree when nothing would change.
    if (dx == 0 && dy == 0) return;
    TransformPoints([&](TLocation p) { return TLocation{Shifted(p.X, dx), Shifted(p.Y, dy)}; });
    for (auto& c : Children()) c->MoveBy(dx, dy);
}

// Content moves with the object only for polygons that have vertices and for the three kinds named
// below. For the others just Location changes, so a stored Corner stays where it is.
void TSchObject::SetLocationMovingContent(TLocation to) {
    const TLocation from = Point(SchProp::Location);
    if (Has(SchFace::Polygon) && !ReadVertexList().empty()) {
        MoveBy(int64_t{to.X} - from.X, int64_t{to.Y} - from.Y);
    } else if (kind_ == eSchComponent || kind_ == eSchSheetSymbol || kind_ == eSchTemplate) {
        for (auto& c : Children()) c->MoveBy(int64_t{to.X} - from.X, int64_t{to.Y} - from.Y);
    }
    // Needed after both branches: the second moves only the children, and the first skips a
    // Location that was not stored yet.
    props_.Set(SchProp::Location, to);
}

void TSchObject::RotateAbout(TLocation center, int32_t quarterTurns) {
    const int32_t n = Quarter(quarterTurns);
    // Full turns leave everything untouched, angles included.
    if (n == 0) return;
    if (kind_ == eSchSheetSymbol) {
        // The box and its entries, which stand by side and distance.
        const TLocation at = Point(SchProp::Location);
        TSheetBox box{at.X, at.Y, Int(SchProp::XSize), Int(SchProp::YSize)};
        std::vector<TEntryPlace> entries;
        for (const auto& c : Children())
            if (c->kind_ == eSchSheetEntry) entries.push_back({c->Int(SchProp::Side), c->Int(SchProp::DistanceFromTop)});
        box = TurnSheetBox(box, center, n, entries);
        for (auto& c : Children()) c->RotateAbout(center, n);
        // The new top left corner, not the old one turned: in the example above the old corner (0,
        // 100) turns to (-100, 0), which is the new box's bottom left.
        props_.Set(SchProp::Location, TLocation{Shifted(0, box.Left), Shifted(0, box.Top)});
        props_.Set(SchProp::XSize, Shifted(0, box.Width));
        props_.Set(SchProp::YSize, Shifted(0, box.Height));
        // Pairs the children with the entries gathered earlier, so both loops must use the same
        // filter and child order. Side and distance are written after the children's own turn,
        // which does not set them.
        size_t i = 0;
        for (const auto& c : Children()) {
            if (c->kind_ != eSchSheetEntry) continue;
            c->props_.Set(SchProp::Side, entries[i].Side);
            c->props_.Set(SchProp::DistanceFromTop, Shifted(0, entries[i].Distance));
            ++i;
        }
        return;
    }
    TransformPoints([&](TLocation p) { return Turn(p, center, n); });
    if (Has(SchFace::Rectangle)) {
        // Turning can swap the corners, so they are sorted again to keep Location at the bottom
        // left. (0, 0) and (20, 10) turn to (0, 0) and (-10, 20), stored as (-10, 0) and (0, 20).
        TLocation a = Point(SchProp::Location), b = Point(SchProp::Corner);
        props_.Set(SchProp::Location, TLocation{std::min(a.X, b.X), std::min(a.Y, b.Y)});
        props_.Set(SchProp::Corner, TLocation{std::max(a.X, b.X), std::max(a.Y, b.Y)});
    }
    if (props_.Has(SchProp::Orientation))
        props_.Set(SchProp::Orientation, Quarter(Int(SchProp::Orientation) + n));
    if (Has(SchFace::Arc)) {
        const double start = Get<double>(SchProp::StartAngle), end = Get<double>(SchProp::EndAngle);
        // Only the start is normalised; the end follows by the old sweep. A full circle 0..360
        // becomes 90..450, where normalising both would leave 90..90 and no sweep.
        const double s = NormalAngle(start + 90.0 * n);
        props_.Set(SchProp::StartAngle, s);
        props_.Set(SchProp::EndAngle, s + (end - start));
    }
    if ((n % 2) == 1 && (Has(SchFace::Ellipse) || Has(SchFace::EllipticalArc))) {
        // The radii lie along the axes, so an odd number of quarter turns exchanges them and a
        // half turn does not.
        const int32_t r = Int(SchProp::Radius);
        props_.Set(SchProp::Radius, Int(SchProp::SecondaryRadius));
        props_.Set(SchProp::SecondaryRadius, r);
    }
    for (auto& c : Children()) c->RotateAbout(center, n);
}

void TSchObject::MirrorAbout(TLocation center) {
    // Mirrors across the vertical line through the center, whose Y plays no part: with center X
    // 100, a point at X 130 goes to 70.
    TransformPoints([&](TLocation p) { return TLocation{2 * center.X - p.X, p.Y}; });
    if (Has(SchFace::Rectangle)) {
        TLocation a = Point(SchProp::Location), b = Point(SchProp::Corner);
        props_.Set(SchProp::Location, TLocation{std::min(a.X, b.X), std::min(a.Y, b.Y)});
        props_.Set(SchProp::Corner, TLocation{std::max(a.X, b.X), std::max(a.Y, b.Y)});
    }
    if (kind_ == eSchComponent || kind_ == eSchIeeeSymbol) {
        // A turned and mirrored body seen in a mirror: turned the other way.
        props_.Set(SchProp::Orientation, Quarter(4 - Int(SchProp::Orientation)));
        props_.Set(SchProp::IsMirrored, !Get<bool>(SchProp::IsMirrored));
    } else if (kind_ == eSchPin || Has(SchFace::PowerObject) || kind_ == eSchNoErc) {
        // A direction: left and right change places.
        const int32_t o = Quarter(Int(SchProp::Orientation));
        if (o == 0 || o == 2) props_.Set(SchProp::Orientation, 2 - o);
    } else if (Has(SchFace::Label)) {
        props_.Set(SchProp::IsMirrored, !Get<bool>(SchProp::IsMirrored));
    }
    if (Has(SchFace::Arc)) {
        const double start = Get<double>(SchProp::StartAngle), end = Get<double>(SchProp::EndAngle);
        // A mirrored angle is 180 less the angle, which reverses the sweep, so the old end becomes
        // the new start: 0..90 gives 90..180.
        const double s = NormalAngle(180.0 - end);
        props_.Set(SchProp::StartAngle, s);
        props_.Set(SchProp::EndAngle, s + (end - start));
    }
    if (kind_ == eSchSheetEntry) {
        const int32_t side = Int(SchProp::Side);
        // On these two sides the distance is measured from the top, so it holds after the swap.
        if (side == 0 || side == 1) props_.Set(SchProp::Side, 1 - side);
    }
    for (auto& c : Children()) c->MirrorAbout(center);
}

// Children hold sheet coordinates, so a component's turn or mirror flag cannot change alone: its
// children are moved to match. The value must hold the property's type, as std::get throws
// otherwise.
void TSchObject::SetPropWithEffects(SchProp prop, SchValue value) {
    if (kind_ == eSchComponent && prop == SchProp::Orientation) {
        const int32_t from = Int(SchProp::Orientation);
        const int32_t to = Quarter(std::get<int32_t>(value));
        const TLocation at = Point(SchProp::Location);
        // The difference may be negative and is normalised by RotateAbout: from 3 to 0 gives -3,
        // one quarter turn.
        for (auto& c : Children()) c->RotateAbout(at, to - from);
        props_.Set(prop, to);
        return;
    }
    if (kind_ == eSchComponent && prop == SchProp::IsMirrored) {
        const bool to = std::get<bool>(value);
        // Storing the value it already has must not mirror the children again.
        if (to != Get<bool>(SchProp::IsMirrored)) {
            // Mirrored in the body's own frame: undo the turn, mirror, turn again.
            const int32_t o = Int(SchProp::Orientation);
            const TLocation at = Point(SchProp::Location);
            for (auto& c : Children()) {
                // The order matters. With o = 1, a child 20 above the location goes to 20 right,
                // is mirrored to 20 left and turns to 20 below; mirrored directly, it would have
                // stayed above.
                c->RotateAbout(at, -o);
                c->MirrorAbout(at);
                c->RotateAbout(at, o);
            }
        }
        props_.Set(prop, to);
        return;
    }
    props_.Set(prop, std::move(value));
}

// ---------------------------------------------------------------------------
// Covered area

bool TSchObject::HasBounds() const { return Has(SchFace::GraphicalObject); }

// The cases run from containers through shapes to single kinds and texts, and the first match
// returns, so an object with several faces is measured by the earliest.
TCoordRect TSchObject::Bounds() const {
    Box box;
    const TLocation at = Point(SchProp::Location);
    auto text = [&](const WideString& s, int32_t orientation, int32_t justification) {
        // An empty text still counts as a point, so the box is not left without one.
        if (s.empty()) {
            box.Add(at);
            return;
        }
        int32_t w = 0, h = 0;
        EstimateTextExtent(context_->fonts, Int(SchProp::FontId), s, w, h);
        const int32_t j = (justification < 0 || justification > 8) ? 0 : justification;
        // Justification is a grid: the remainder by 3 is the column, the quotient the row. For 5,
        // a text of 100 by 20 has x0 = -100 and y0 = -10, so it ends at the location and is
        // centred in height.
        const int32_t x0 = (j % 3 == 0) ? 0 : (j % 3 == 1) ? -w / 2 : -w;
        const int32_t y0 = (j / 3 == 0) ? 0 : (j / 3 == 1) ? -h / 2 : -h;
        // The far corner is reckoned from the near one, so halving an odd width loses nothing: 5
        // gives -2 and 3. Two opposite corners suffice, since the turn is by quarters.
        for (TLocation p : {TLocation{Shifted(at.X, x0), Shifted(at.Y, y0)},
                            TLocation{Shifted(at.X, int64_t{x0} + w), Shifted(at.Y, int64_t{y0} + h)}})
            box.Add(Turn(p, at, orientation));
    };

    if (IsDocument() || kind_ == eSchComponent || kind_ == eSchTemplate) {
        // Hidden texts take no room.
        for (const auto& c : Children())
            if (c->HasBounds() && !(c->Has(SchFace::Label) && c->Get<bool>(SchProp::IsHidden))) box.Add(c->Bounds());
        // Without a child that takes room, a document covers its whole sheet, while a component or
        // template shrinks to its location.
        if (!box.any) {
            if (IsDocument()) {
                box.Add(0, 0);
                box.Add(SheetWidth(), SheetHeight());
            } else {
                box.Add(at);
            }
        }
        return box.r;
    }
    if (Has(SchFace::Polygon)) {
        for (const auto& p : Get<std::vector<TLocation>>(SchProp::Vertices)) box.Add(p);
        if (!box.any) box.Add(at);
        return box.r;
    }
    if (Has(SchFace::Line) || Has(SchFace::Rectangle)) {
        box.Add(at);
        box.Add(Point(SchProp::Corner));
        return box.r;
    }
    if (Has(SchFace::Arc) || Has(SchFace::Ellipse)) {
        // The full circle or ellipse is taken, and the angles are not read, so a short arc gets
        // the same box. Widening before abs matters, as the lowest 32-bit number has no positive
        // partner.
        const int64_t r = std::abs(int64_t{Int(SchProp::Radius)});
        const int64_t r2 = props_.Has(SchProp::SecondaryRadius) ? std::abs(int64_t{Int(SchProp::SecondaryRadius)}) : r;
        box.Around(at, r, r2);
        return box.r;
    }
    switch (kind_) {
        case eSchPin: {
            const TStep d = Direction(Int(SchProp::Orientation), Int(SchProp::PinLength));
            box.Add(at);
            box.Add(int64_t{at.X} + d.X, int64_t{at.Y} + d.Y);
            return box.r;
        }
        case eSchPort: {
            const int64_t width = Int(SchProp::Width), x = at.X, y = at.Y;
            const int32_t style = Int(SchProp::Style);
            // Styles 4 to 7 stand upright: the width runs down from the location. The others run
            // to the right of it.
            if (style >= 4 && style <= 7) {
                box.Add(x - 5 * kMil, y - width);
                box.Add(x + 5 * kMil, y);
            } else {
                box.Add(x, y - 5 * kMil);
                box.Add(x + width, y + 5 * kMil);
            }
            return box.r;
        }
        case eSchSheetSymbol:
            // The location is the top left corner, so the box reaches down by YSize and right by
            // XSize.
            box.Add(at.X, int64_t{at.Y} - Int(SchProp::YSize));
            box.Add(int64_t{at.X} + Int(SchProp::XSize), at.Y);
            return box.r;
        case eSchJunction: {
            // A negative size counts as 0, so the half width is at least 20000; size 3 gives 2 *
            // 10000 * 4 = 80000.
            const int64_t half = 2 * kMil * (std::max<int64_t>(0, Int(SchProp::Size)) + 1);
            box.Around(at, half, half);
            return box.r;
        }
        case eSchIeeeSymbol: {
            // Held at one kMil at least, so a scale of 0 still leaves a box with some area.
            const int64_t half = std::max<int64_t>(kMil, std::abs(int64_t{Int(SchProp::ScaleFactor)}));
            box.Around(at, half, half);
            return box.r;
        }
        case eSchNoErc:
            box.Around(at, 3 * kMil, 3 * kMil);
            return box.r;
        case eSchSheetEntry:
            box.Around(at, 5 * kMil, 5 * kMil);
            return box.r;
        default:
            break;
    }
    if (Has(SchFace::PowerObject)) {
        box.Around(at, 5 * kMil, 5 * kMil);
        if (Get<bool>(SchProp::ShowNetName)) text(Get<WideString>(SchProp::Text), Int(SchProp::Orientation), 0);
        return box.r;
    }
    if (Has(SchFace::Label)) {
        WideString s = Get<WideString>(SchProp::Text);
        // Measured as name and value together: Name "Value" with Text "10k" is taken as "Value:
        // 10k".
        if (Has(SchFace::Parameter) && Get<bool>(SchProp::ShowName)) s = Get<WideString>(SchProp::Name) + u": " + s;
        text(s, Int(SchProp::Orientation), Int(SchProp::Justification));
        return box.r;
    }
    box.Add(at);
    return box.r;
}

// ---------------------------------------------------------------------------
// The interface's side

HRESULT TSchObject::GetState_Location(TLocation& value) {
    return Call("Location", [&] { value = Point(SchProp::Location); });
}

HRESULT TSchObject::SetState_Location(TLocation value) {
    return Call("Location", [&] { SetLocationMovingContent(value); });
}

HRESULT TSchObject::MoveByXY(int32_t dx, int32_t dy) {
    return Call("MoveByXY", [&] { MoveBy(dx, dy); });
}

HRESULT TSchObject::MoveToXY(int32_t x, int32_t y) {
    return Call("MoveToXY", [&] {
        const TLocation at = Point(SchProp::Location);
        // Unlike SetState_Location, this carries all stored points and children along for each
        // kind of object.
        MoveBy(int64_t{x} - at.X, int64_t{y} - at.Y);
        props_.Set(SchProp::Location, TLocation{x, y});
    });
}

HRESULT TSchObject::RotateBy90(TLocation center, int32_t quarterTurns) {
    return Call("RotateBy90", [&] { RotateAbout(center, quarterTurns); });
}

HRESULT TSchObject::Mirror(TLocation center) {
    return Call("Mirror", [&] { MirrorAbout(center); });
}

HRESULT TSchObject::GetState_BoundingRectangle(TCoordRect& value) {
    // An object without bounds is answered with a default rectangle, not with a failure.
    return Call("BoundingRectangle", [&] { value = HasBounds() ? Bounds() : TCoordRect{}; });
}

}  // namespace sch
