// The board's shape and its cut-outs from the board geometry: the lines and
// arcs of the OUTLINE subclass chained end to end into closed contours (the
// largest is the board's shape), and each closed contour of the CUTOUT
// subclass a board cut-out. The pieces stay lines on their layers as well;
// pieces that close no contour, and other closed outline contours, are
// named in the log.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "AllegroTranslator.h"
#include "RT_PcbObjects.h"

namespace {

// Ends closer than this (a tenth of a mil) meet.
constexpr int64_t cMeet = 1000;
constexpr double cArcStepDegrees = 5.0;
constexpr int32_t cRegionBoardCutOut = 3;
constexpr double cPi = 3.14159265358979323846;

struct TPiece {
    const TAllegroObj* Record;
    int64_t X1, Y1, X2, Y2;
    int32_t Group;  // the record tag's first number
};

struct TContour {
    std::vector<std::pair<int64_t, int64_t>> Points;  // not closed: the last joins the first
    double Area = 0;
    int64_t Left = 0, Bottom = 0, Right = 0, Top = 0;
};

bool Meet(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    return std::llabs(x1 - x2) <= cMeet && std::llabs(y1 - y2) <= cMeet;
}

bool SamePiece(const TPiece& a, const TPiece& b) {
    if (a.Record->GetKind() != b.Record->GetKind()) return false;
    const bool same = Meet(a.X1, a.Y1, b.X1, b.Y1) && Meet(a.X2, a.Y2, b.X2, b.Y2);
    const bool reversed = Meet(a.X1, a.Y1, b.X2, b.Y2) && Meet(a.X2, a.Y2, b.X1, b.Y1);
    if (!same && !reversed) return false;
    if (a.Record->GetKind() != cKindArc) return true;
    const auto& p = static_cast<const TAllegroArc&>(*a.Record);
    const auto& q = static_cast<const TAllegroArc&>(*b.Record);
    return Meet(p.CenterX, p.CenterY, q.CenterX, q.CenterY) && (same ? p.Direction == q.Direction : p.Direction != q.Direction);
}

// The points of a piece walked from one end, without the far end (the next
// piece starts there): a line gives its start, an arc its start and a point
// every 5 degrees.
void AppendPiece(const TPiece& piece, bool reversed, std::vector<std::pair<int64_t, int64_t>>& points) {
    if (piece.Record->GetKind() != cKindArc) {
        points.emplace_back(reversed ? piece.X2 : piece.X1, reversed ? piece.Y2 : piece.Y1);
        return;
    }
    const auto& arc = static_cast<const TAllegroArc&>(*piece.Record);
    const double start = std::atan2(double(arc.StartY) - arc.CenterY, double(arc.StartX) - arc.CenterX) * 180 / cPi;
    double end = std::atan2(double(arc.EndY) - arc.CenterY, double(arc.EndX) - arc.CenterX) * 180 / cPi;
    // Counter-clockwise (direction 1) sweeps up from the start, clockwise down.
    if (arc.Direction != 0) {
        while (end <= start) end += 360;
    } else {
        while (end >= start) end -= 360;
    }
    std::vector<std::pair<int64_t, int64_t>> forward;
    forward.emplace_back(arc.StartX, arc.StartY);
    const double step = arc.Direction != 0 ? cArcStepDegrees : -cArcStepDegrees;
    for (double a = start + step; arc.Direction != 0 ? a < end : a > end; a += step)
        forward.emplace_back(std::llround(arc.CenterX + arc.Radius * std::cos(a * cPi / 180)),
                             std::llround(arc.CenterY + arc.Radius * std::sin(a * cPi / 180)));
    if (!reversed) {
        points.insert(points.end(), forward.begin(), forward.end());
    } else {
        points.emplace_back(arc.EndX, arc.EndY);
        for (size_t i = forward.size(); i-- > 1;) points.push_back(forward[i]);
    }
}

void Measure(TContour& contour) {
    const auto& p = contour.Points;
    double twice = 0;
    contour.Left = contour.Right = p.front().first;
    contour.Bottom = contour.Top = p.front().second;
    for (size_t i = 0; i < p.size(); ++i) {
        const auto& a = p[i];
        const auto& b = p[(i + 1) % p.size()];
        twice += double(a.first) * double(b.second) - double(b.first) * double(a.second);
        contour.Left = std::min(contour.Left, a.first), contour.Right = std::max(contour.Right, a.first);
        contour.Bottom = std::min(contour.Bottom, a.second), contour.Top = std::max(contour.Top, a.second);
    }
    contour.Area = std::fabs(twice) / 2;
}

// The same contour drawn again (by other pieces): the same extent and area.
bool SameContour(const TContour& a, const TContour& b) {
    return Meet(a.Left, a.Bottom, b.Left, b.Bottom) && Meet(a.Right, a.Top, b.Right, b.Top) &&
           std::fabs(a.Area - b.Area) <= 1e-6 * std::max(a.Area, b.Area) + double(cMeet) * cMeet;
}

// A line lying along an edge of a contour (both its ends on one edge): the
// contour's edge drawn again in parts.
bool AlongContour(const TPiece& piece, const TContour& contour) {
    if (piece.Record->GetKind() != cKindLine) return false;
    auto onEdge = [](int64_t px, int64_t py, const std::pair<int64_t, int64_t>& a, const std::pair<int64_t, int64_t>& b) {
        const double dx = double(b.first - a.first), dy = double(b.second - a.second);
        const double length = std::hypot(dx, dy);
        if (length == 0) return Meet(px, py, a.first, a.second);
        const double along = ((px - a.first) * dx + (py - a.second) * dy) / length;
        const double across = std::fabs((px - a.first) * dy - (py - a.second) * dx) / length;
        return across <= cMeet && along >= -cMeet && along <= length + cMeet;
    };
    const auto& p = contour.Points;
    for (size_t i = 0; i < p.size(); ++i) {
        const auto& a = p[i];
        const auto& b = p[(i + 1) % p.size()];
        if (onEdge(piece.X1, piece.Y1, a, b) && onEdge(piece.X2, piece.Y2, a, b)) return true;
    }
    return false;
}

// Chains the pieces into closed contours, walking from each unused piece in
// order to a piece that meets its free end (one of the same record first);
// the pieces of a walk that does not come back to its start are open.
void ChainPieces(const std::vector<TPiece>& pieces, std::vector<TContour>& contours, std::vector<size_t>& open) {
    std::vector<bool> used(pieces.size(), false);
    for (size_t first = 0; first < pieces.size(); ++first) {
        if (used[first]) continue;
        used[first] = true;
        std::vector<std::pair<size_t, bool>> walk{{first, false}};
        const TPiece& start = pieces[first];
        int64_t x = start.X2, y = start.Y2;
        bool closed = Meet(x, y, start.X1, start.Y1) && start.Record->GetKind() == cKindArc;
        while (!closed) {
            size_t next = pieces.size();
            bool reversed = false;
            const int32_t group = pieces[walk.back().first].Group;
            for (size_t i = 0; i < pieces.size(); ++i) {
                if (used[i]) continue;
                const bool atStart = Meet(x, y, pieces[i].X1, pieces[i].Y1);
                const bool atEnd = !atStart && Meet(x, y, pieces[i].X2, pieces[i].Y2);
                if (!atStart && !atEnd) continue;
                if (next == pieces.size() || (pieces[i].Group == group && pieces[next].Group != group)) {
                    next = i;
                    reversed = atEnd;
                }
            }
            if (next == pieces.size()) break;
            used[next] = true;
            walk.emplace_back(next, reversed);
            x = reversed ? pieces[next].X1 : pieces[next].X2;
            y = reversed ? pieces[next].Y1 : pieces[next].Y2;
            closed = Meet(x, y, start.X1, start.Y1);
        }
        if (!closed) {
            for (const auto& [index, reversed] : walk) open.push_back(index);
            continue;
        }
        TContour contour;
        for (const auto& [index, reversed] : walk) AppendPiece(pieces[index], reversed, contour.Points);
        if (contour.Points.size() < 3) {
            for (const auto& [index, reversed] : walk) open.push_back(index);
            continue;
        }
        Measure(contour);
        contours.push_back(std::move(contour));
    }
}

TPolySegment LineVertex(int64_t x, int64_t y) {
    TPolySegment s;
    s.vx = static_cast<TCoord>(x);
    s.vy = static_cast<TCoord>(y);
    return s;
}

}  // namespace

void TAllegroTranslator::DefineBoardShape() {
    std::vector<TPiece> outline, cutout;
    auto take = [&](std::vector<TPiece>& into, const TAllegroObj& record) {
        if (record.GetKind() != cKindLine && record.GetKind() != cKindArc) return;
        const auto& line = static_cast<const TAllegroLine&>(record);
        const TPiece piece{&record, line.StartX, line.StartY, line.EndX, line.EndY, record.RecordTag};
        // A piece drawn twice is chained once.
        for (const TPiece& other : into)
            if (SamePiece(piece, other)) return;
        into.push_back(piece);
    };
    const TAllegroGeometryView& geometry = Design.GeometryView;
    for (int32_t i = 0; i < geometry.GetFigureCount(); ++i) {
        const TAllegroContainer& container = geometry.GetFigures(i);
        if (!container.IsBoardGeometry()) continue;
        for (const auto& list : container.Lists)
            for (const auto& record : list) {
                if (!SameText(record->AllegroClass, "BOARD GEOMETRY")) continue;
                if (SameText(record->Subclass, "OUTLINE")) take(outline, *record);
                else if (SameText(record->Subclass, "CUTOUT")) take(cutout, *record);
            }
    }
    std::vector<TContour> outlines, cutouts;
    int32_t otherOutlines = 0;
    std::vector<size_t> openOutline, openCutout;
    ChainPieces(outline, outlines, openOutline);
    ChainPieces(cutout, cutouts, openCutout);

    // Without a closed outline the host works the shape out from the
    // outline's layer, as before.
    if (outlines.empty()) {
        OleCheck(Board->DefineOutlineFromLayer(HostLayerOfAllegroLayer("Outline")));
    } else {
        const auto largest = std::max_element(outlines.begin(), outlines.end(),
                                              [](const TContour& a, const TContour& b) { return a.Area < b.Area; });
        const TContour shape = *largest;
        IPCB_BoardOutline* raw = nullptr;
        if (SUCCEEDED(Board->GetBoardOutline(raw)) && raw) {
            ComPtr<IPCB_BoardOutline> hostOutline = ComPtr<IPCB_BoardOutline>::attach(raw);
            OleCheck(hostOutline->Clear());
            OleCheck(hostOutline->SetPointCount(static_cast<int32_t>(shape.Points.size())));
            for (size_t p = 0; p < shape.Points.size(); ++p)
                OleCheck(hostOutline->SetSegment(static_cast<int32_t>(p),
                                                 LineVertex(shape.Points[p].first, shape.Points[p].second)));
            OleCheck(hostOutline->Invalidate());
        }
        LogMessage(Format("The board's shape is the closed outline contour of %d vertices.",
                          static_cast<int32_t>(shape.Points.size())),
                   3);
        // The outline's other closed contours (the board's shape drawn again
        // aside) stay lines.
        for (const TContour& contour : outlines)
            if (&contour != &*largest && !SameContour(contour, shape)) ++otherOutlines;
        // Open pieces that lie along the board's edge draw it again.
        openOutline.erase(std::remove_if(openOutline.begin(), openOutline.end(),
                                         [&](size_t i) { return AlongContour(outline[i], shape); }),
                          openOutline.end());
    }

    int32_t made = 0;
    for (const TContour& contour : cutouts) {
        ComPtr<IPCB_SegmentedRegion> region = NewAllegroObject<IPCB_SegmentedRegion>(eRegionObject);
        if (!region) continue;
        OleCheck(region->SetSegmentCount(static_cast<int32_t>(contour.Points.size())));
        for (size_t p = 0; p < contour.Points.size(); ++p)
            OleCheck(region->SetSegment(static_cast<int32_t>(p),
                                        LineVertex(contour.Points[p].first, contour.Points[p].second)));
        OleCheck(region->SetKind(cRegionBoardCutOut));
        OleCheck(region->SetLayer(LegacyLayerToLayer(eMultiLayer)));
        AddToBoard(ComPtr<IPCB_Region>(region.get()).get());
        ++made;
    }
    if (made > 0) LogMessage(Format("%d board cut-out(s) made from the closed contours of the CUTOUT subclass.", made), 3);
    if (otherOutlines > 0)
        LogMessage(Format("%d further closed contour(s) of the OUTLINE subclass are not the board's shape: they stay "
                          "lines on its layer.",
                          otherOutlines),
                   4);
    const struct {
        const char* Subclass;
        const std::vector<size_t>& Open;
        const std::vector<TPiece>& Pieces;
    } openSets[] = {{"OUTLINE", openOutline, outline}, {"CUTOUT", openCutout, cutout}};
    for (const auto& set : openSets) {
        if (set.Open.empty()) continue;
        const TPiece& first = set.Pieces[set.Open.front()];
        LogMessage(Format("%d piece(s) of the board geometry's %s subclass close no contour (the first of them "
                          "record %d): they stay lines on its layer.",
                          static_cast<int32_t>(set.Open.size()), AnsiString(set.Subclass), first.Record->RecordTag),
                   4);
    }
}
