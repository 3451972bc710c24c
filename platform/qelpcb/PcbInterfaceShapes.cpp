// Point lists, contours and geometric polygons; board and group iterators;
// the outline of a primitive grown by an expansion.
#include <algorithm>
#include <cmath>

#include "PcbInterfaces.h"
#include "PcbPadStack.h"
#include "PcbSchema.h"
#include "SysUtils.h"

namespace qelpcb {

namespace {

using Points = std::vector<std::pair<TCoord, TCoord>>;

// Our own shapes answer this, so that one of them can read another's points.
struct IPcbPoints : IUnknown {
    static constexpr GUID IID{0x6B1E2C4A, 0x58D3, 0x4F0E, {0x9A, 0x71, 0x2E, 0xC4, 0x33, 0x8B, 0x10, 0x5D}};
    // The reference points into the object's own vector, so it holds only while that object lives
    // and its points stay unchanged; ContourPoints copies from it at once.
    virtual const Points& PointsOf() = 0;
};

// Valid indexes run from 0 to size - 1, so an empty list rejects every index. It reports by
// throwing, which is why its callers run it inside SafeCall. TGeometricPolygon uses it for contour
// numbers too.
void CheckIndex(int32_t index, size_t size) {
    if (index < 0 || static_cast<size_t>(index) >= size)
        throw Exception("Point " + std::to_string(index) + " is outside the " + std::to_string(size) + " points");
}

// An indexed list: its length is set first and points are then written by position, whereas
// TContour grows by appending.
class TPointList final : public IPCB_PointList, public IPcbPoints, public ComRefCount {
public:
    // A negative count gives an empty list; otherwise all points start as (0, 0).
    explicit TPointList(int32_t count) : points_(static_cast<size_t>(std::max(count, 0))) {}
    QUORIN_IUNKNOWN_IMPL(IPCB_PointList, IPcbPoints)

    HRESULT GetCount(int32_t& count) override {
        count = static_cast<int32_t>(points_.size());
        return S_OK;
    }
    HRESULT SetCount(int32_t count) override {
        return SafeCall([&] {
            if (count < 0 || count > 10000000) throw Exception("A point list cannot hold " + std::to_string(count));
            // Points below the new count keep their values and added ones are (0, 0): going from 3
            // to 5 keeps the first three, and going back to 2 drops the rest.
            points_.resize(static_cast<size_t>(count));
        });
    }
    HRESULT GetPoint(int32_t index, TCoord& x, TCoord& y) override {
        return SafeCall([&] {
            CheckIndex(index, points_.size());
            x = points_[index].first;
            y = points_[index].second;
        });
    }
    HRESULT SetPoint(int32_t index, TCoord x, TCoord y) override {
        return SafeCall([&] {
            // Writing never lengthens the list, so SetCount has to come before SetPoint.
            CheckIndex(index, points_.size());
            points_[index] = {x, y};
        });
    }
    const Points& PointsOf() override { return points_; }

private:
    Points points_;
};

class TContour final : public IPCB_Contour, public IPcbPoints, public ComRefCount {
public:
    QUORIN_IUNKNOWN_IMPL(IPCB_Contour, IPcbPoints)

    HRESULT GetCount(int32_t& count) override {
        count = static_cast<int32_t>(points_.size());
        return S_OK;
    }
    HRESULT GetPoint(int32_t index, TCoord& x, TCoord& y) override {
        return SafeCall([&] {
            CheckIndex(index, points_.size());
            x = points_[index].first;
            y = points_[index].second;
        });
    }
    HRESULT Clear() override {
        points_.clear();
        return S_OK;
    }
    HRESULT AddPoint(TCoord x, TCoord y) override {
        return SafeCall([&] { points_.emplace_back(x, y); });
    }
    // Angles are in degrees. Direction 0 sweeps towards growing angles, any other value towards
    // falling ones. The points are appended after those already in the contour. From 350 to 10
    // with direction 0, the sweep of -340 becomes 20, giving 4 steps and points at 350, 355, 360,
    // 365 and 370; with direction 1 it stays -340, giving 68 steps the other way round.
    HRESULT AddArc(double startAngle, double endAngle, TCoord cx, TCoord cy, TCoord radius,
                   int32_t direction) override {
        return SafeCall([&] {
            // Points every 5 degrees or less along the arc, both ends included.
            double sweep = endAngle - startAngle;
            // The loops only give the sweep the sign of the direction. Equal angles count as a
            // full turn, not as nothing: a sweep of 0 becomes 360 or -360, and the last point then
            // repeats the first.
            if (direction == 0) {
                while (sweep <= 0) sweep += 360;
            } else {
                while (sweep >= 0) sweep -= 360;
            }
            // A sweep that already had the right sign may still exceed one turn, such as 0 to 800;
            // it is cut to a single turn so that the arc does not run over itself.
            if (std::fabs(sweep) > 360) sweep = direction == 0 ? 360 : -360;
            // Rounding up keeps each step at 5 degrees or less: a sweep of 12 gives 3 steps of 4
            // degrees.
            const int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / 5.0)));
            for (int i = 0; i <= steps; ++i) {
                const double a = (startAngle + sweep * i / steps) * M_PI / 180.0;
                points_.emplace_back(static_cast<TCoord>(std::lround(cx + radius * std::cos(a))),
                                     static_cast<TCoord>(std::lround(cy + radius * std::sin(a))));
            }
        });
    }
    const Points& PointsOf() override { return points_; }
    Points& Mutable() { return points_; }

private:
    Points points_;
};

class TGeometricPolygon final : public IPCB_GeometricPolygon, public ComRefCount {
public:
    QUORIN_IUNKNOWN_IMPL(IPCB_GeometricPolygon)

    HRESULT GetCount(int32_t& count) override {
        count = static_cast<int32_t>(contours_.size());
        return S_OK;
    }
    // The caller gets the polygon's own contour, not a copy, so points added through it change the
    // polygon. The reference added here is the caller's to release. The pointer is cleared first,
    // so a bad index leaves it null.
    HRESULT GetContour(int32_t index, IPCB_Contour*& contour) override {
        contour = nullptr;
        return SafeCall([&] {
            CheckIndex(index, contours_.size());
            contour = contours_[index].get();
            contour->AddRef();
        });
    }
    // The new contour joins the polygon while still empty, and the caller fills it afterwards
    // through the returned pointer, which carries its own reference.
    HRESULT AddEmptyContour(IPCB_Contour*& contour) override {
        contour = nullptr;
        return SafeCall([&] {
            contours_.push_back(ComPtr<TContour>(new TContour));
            contour = contours_.back().get();
            contour->AddRef();
        });
    }
    HRESULT AddContour(IPCB_Contour* contour) override { return AddFrom(contour); }
    HRESULT AddContourFromPointList(IPCB_PointList* points) override { return AddFrom(points); }
    HRESULT GetIsHole(int32_t index, bool& hole) override {
        return SafeCall([&] {
            CheckIndex(index, contours_.size());
            // Position alone decides: contour 0 is the outside and all later ones are holes, so
            // the outer contour must be added first.
            hole = index > 0;
        });
    }

private:
    // Copies the points into a new contour, so later edits to the source do not reach the polygon.
    // The source is read before the list is touched: a null or foreign one throws and leaves the
    // polygon as it was.
    HRESULT AddFrom(IUnknown* source) {
        return SafeCall([&] {
            Points pts;
            if (!ContourPoints(source, pts)) throw Exception("That is no contour or point list of this editor");
            auto c = ComPtr<TContour>(new TContour);
            c->Mutable() = std::move(pts);
            contours_.push_back(c);
        });
    }
    std::vector<ComPtr<TContour>> contours_;
};

// ---------------------------------------------------------------------------
// Iterators

class TBoardIterator final : public IPCB_BoardIterator, public ComRefCount {
public:
    // Only the container's id is kept; Collect looks the object up anew each time, so the iterator
    // never holds a pointer to a container that may since have been deleted.
    explicit TBoardIterator(ObjectId container) : container_(container) {}
    QUORIN_IUNKNOWN_IMPL(IPCB_BoardIterator)

    HRESULT FirstPCBObject(IPCB_Primitive*& object) override {
        object = nullptr;
        return SafeCall([&] {
            // Each call gathers the objects afresh, so this is where changed filters and newly
            // added objects take effect.
            Collect();
            next_ = 0;
            object = Advance();
        });
    }
    HRESULT NextPCBObject(IPCB_Primitive*& object) override {
        object = nullptr;
        return SafeCall([&] {
            // Calling this without FirstPCBObject also works: the first call collects and starts
            // at the beginning.
            if (!collected_) Collect();
            object = Advance();
        });
    }
    // Only the filters change here. A walk under way goes on through the ids it has already
    // collected.
    HRESULT AddFilter_Reset() override {
        kinds_ = 0;
        layers_.reset();
        area_ = false;
        method_ = 2;
        return S_OK;
    }
    // Bit k stands for kind k, so 0x12 asks for kinds 1 and 4; 0 means no filter by kind.
    HRESULT AddFilter_ObjectSet(uint32_t kinds) override {
        kinds_ = kinds;
        return S_OK;
    }
    HRESULT AddFilter_LayerSet(const TLegacyLayerSet& layers) override {
        // A private copy is kept, so the caller's set need not outlive this call. A null pointer
        // stands for all layers.
        layers_ = std::make_unique<TLegacyLayerSet>(layers);
        return S_OK;
    }
    HRESULT AddFilter_Area(TCoord x1, TCoord y1, TCoord x2, TCoord y2) override {
        area_ = true;
        // The two corners may come in any order; sorting them here lets Collect compare against a
        // proper box.
        left_ = std::min(x1, x2), right_ = std::max(x1, x2);
        bottom_ = std::min(y1, y2), top_ = std::max(y1, y2);
        return S_OK;
    }
    HRESULT AddFilter_AllLayers() override {
        layers_.reset();
        return S_OK;
    }
    HRESULT AddFilter_Method(int32_t method) override {
        method_ = method;
        return S_OK;
    }

private:
    // Takes a snapshot of matching ids and closes the store's iterator before the first object is
    // handed out, so the caller may change or delete objects between calls without disturbing the
    // walk.
    void Collect() {
        PcbStore& store = PcbStore::Instance();
        PcbObject* container = store.FindById(container_);
        if (!container) ObjectGone();
        // One kind asked for on a board or group: the store walks that kind
        // alone, in the order the walk of every kind would give it. A library
        // board walks its current footprint whatever the kind, so it is
        // walked whole.
        int kind = 0;
        const bool library = container->IsBoard() && static_cast<PcbBoard*>(container)->IsLibrary();
        // Clearing the lowest set bit leaves 0 only if a single kind is asked for: 0x10 & 0x0F is
        // 0, but 0x12 & 0x11 leaves 0x10. The test for nonzero must stay, since __builtin_ctz is
        // undefined for 0.
        if (!library && kinds_ && (kinds_ & (kinds_ - 1)) == 0) {
            const int bit = __builtin_ctz(kinds_);
            if (bit >= 1 && bit < kKindSlots) kind = bit;
        }
        PcbIterator* it = store.CreateIterator(container, kind, method_, 0);
        objects_.clear();
        const FieldId layer = fld::Get().Layer;
        for (PcbObject* o = store.First(it); o; o = store.Next(it)) {
            // The mask has 32 bits, so a kind of 32 or more can never be asked for; testing that
            // first also avoids an undefined shift.
            if (kinds_ && (o->Kind() >= 32 || !((kinds_ >> o->Kind()) & 1u))) continue;
            // A net lies on no layer: it is yielded whatever the layer
            // filter (the loaders refresh every net of the board so).
            if (layers_ && o->Kind() != kNet) {
                // If the layer cannot be converted, the object is treated as being on legacy layer
                // 0 and passes only if the set holds that one.
                uint8_t legacy = 0;
                try {
                    legacy = LayerToLegacy(TV7_Layer(static_cast<uint32_t>(o->Fields().GetInt(layer))));
                } catch (...) {
                }
                if (!layers_->Has(legacy)) continue;
            }
            if (area_) {
                int32_t l, b, r, t;
                // Bounding boxes are compared, not true shapes, and boxes that merely touch the
                // area count as inside. An object without bounds is dropped once an area is set.
                if (!PcbStore::Bounds(*o, l, b, r, t) || r < left_ || l > right_ || t < bottom_ || b > top_) continue;
            }
            objects_.push_back(o->Id());
        }
        store.DestroyIterator(it);
        collected_ = true;
    }
    // Ids whose object has been deleted since Collect are skipped. The reference is detached, so
    // the caller owns it. At the end it returns null, and goes on doing so until FirstPCBObject
    // starts again.
    IPCB_Primitive* Advance() {
        while (next_ < objects_.size()) {
            if (PcbObject* o = PcbStore::Instance().FindById(objects_[next_++]))
                return InterfaceOf<IPCB_Primitive>(o).detach();
        }
        return nullptr;
    }

    ObjectId container_;
    uint32_t kinds_ = 0;
    std::unique_ptr<TLegacyLayerSet> layers_;
    bool area_ = false;
    TCoord left_ = 0, bottom_ = 0, right_ = 0, top_ = 0;
    int32_t method_ = 2;
    bool collected_ = false;
    std::vector<ObjectId> objects_;
    size_t next_ = 0;
};

// ---------------------------------------------------------------------------
// Outlines of primitives

void AddRectangle(Points& p, double cx, double cy, double w, double h, double angle) {
    const double a = angle * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    // Corners run counterclockwise from the lower left and are turned about the centre. With w =
    // 4, h = 2 and 90 degrees, the corner (-2, -1) lands at (1, -2) from the centre.
    const double xs[] = {-w / 2, w / 2, w / 2, -w / 2}, ys[] = {-h / 2, -h / 2, h / 2, h / 2};
    for (int i = 0; i < 4; ++i)
        p.emplace_back(static_cast<TCoord>(std::lround(cx + xs[i] * c - ys[i] * s)),
                       static_cast<TCoord>(std::lround(cy + xs[i] * s + ys[i] * c)));
}

// Points stand every 5 degrees from 0 to 355, and the start is not repeated. They lie on the
// circle itself, so the edges between them run slightly inside it, by about 0.1% of the radius at
// most.
void AddCircle(Points& p, double cx, double cy, double r) {
    for (int i = 0; i < 72; ++i) {
        const double a = i * 5.0 * M_PI / 180.0;
        p.emplace_back(static_cast<TCoord>(std::lround(cx + r * std::cos(a))),
                       static_cast<TCoord>(std::lround(cy + r * std::sin(a))));
    }
}

// A stadium: the two end circles of a track (or an oblong pad) joined.
void AddStadium(Points& p, double x1, double y1, double x2, double y2, double r) {
    // Each end gets a half circle of 37 points, and the straight sides arise from joining them.
    // For (0, 0) to (100, 0) with r = 10, the first runs from (0, 10) through (-10, 0) to (0,
    // -10), the second from (100, -10) through (110, 0) to (100, 10). If both ends coincide, atan2
    // gives 0 and the halves form a circle.
    const double along = std::atan2(y2 - y1, x2 - x1);
    for (int i = 0; i <= 36; ++i) {
        const double a = along + M_PI / 2 + i * M_PI / 36;
        p.emplace_back(static_cast<TCoord>(std::lround(x1 + r * std::cos(a))),
                       static_cast<TCoord>(std::lround(y1 + r * std::sin(a))));
    }
    for (int i = 0; i <= 36; ++i) {
        const double a = along - M_PI / 2 + i * M_PI / 36;
        p.emplace_back(static_cast<TCoord>(std::lround(x2 + r * std::cos(a))),
                       static_cast<TCoord>(std::lround(y2 + r * std::sin(a))));
    }
}

}  // namespace

ComPtr<IPCB_PointList> NewPointList(int32_t count) { return new TPointList(count); }
ComPtr<IPCB_Contour> NewContour() { return new TContour; }
ComPtr<IPCB_GeometricPolygon> NewGeometricPolygon() { return new TGeometricPolygon; }
ComPtr<IPCB_BoardIterator> NewBoardIterator(PcbObject& container) { return new TBoardIterator(container.Id()); }

// Replaces the given points with a copy and returns true; for a null source, or one that does not
// answer IPcbPoints, it returns false and leaves them untouched.
bool ContourPoints(IUnknown* source, Points& points) {
    if (!source) return false;
    ComPtr<IPcbPoints> ours;
    if (FAILED(source->QueryInterface(IPcbPoints::IID, ours.put_void())) || !ours) return false;
    points = ours->PointsOf();
    return true;
}

// Each case fills p, and the end of the function turns it into one contour. If p stays empty, the
// result is a polygon without contours, not null. A negative expansion shrinks the shape.
ComPtr<IPCB_GeometricPolygon> OutlineOf(PcbObject& o, int legacyLayer, TCoord expansion) {
    const fld::Ids& f = fld::Get();
    const FieldMap& v = o.Fields();
    const double e = expansion;
    const double x = static_cast<double>(v.GetInt(f.X)), y = static_cast<double>(v.GetInt(f.Y));
    Points p;
    switch (o.Kind()) {
        case kPad: {
            int64_t sx = 0, sy = 0;
            padstack::Size(o, legacyLayer, sx, sy);
            const int64_t shape = padstack::Shape(o, legacyLayer);
            // The expansion applies on both sides, hence twice: a width of 60 with e = 4 becomes
            // 68. With e = -30 it becomes 0, and the pad has no outline.
            const double w = std::max(0.0, sx + 2 * e), h = std::max(0.0, sy + 2 * e);
            const double rot = v.GetReal(f.Rotation);
            if (w <= 0 || h <= 0) break;
            if (shape == 1 && w == h) {
                AddCircle(p, x, y, w / 2);
            } else if (shape == 1) {
                // The cap centres lie half the difference of the sides from the middle, along the
                // longer side. For 100 by 60 that is 20, with radius 30, so the full length is 2 *
                // 20 + 2 * 30 = 100. A tall pad's axis is the turned y direction, hence (-sin,
                // cos).
                const double a = rot * M_PI / 180.0, half = (std::max(w, h) - std::min(w, h)) / 2;
                const double dx = (w > h ? std::cos(a) : -std::sin(a)) * half;
                const double dy = (w > h ? std::sin(a) : std::cos(a)) * half;
                AddStadium(p, x - dx, y - dy, x + dx, y + dy, std::min(w, h) / 2);
            } else {
                AddRectangle(p, x, y, w, h, rot);
            }
            break;
        }
        case kVia: {
            // The size is a diameter, so it is halved before the expansion is added.
            const double r = v.GetInt(f.Size) / 2.0 + e;
            if (r > 0) AddCircle(p, x, y, r);
            break;
        }
        case kTrack: {
            const double r = v.GetInt(f.Width) / 2.0 + e;
            if (r > 0) AddStadium(p, x, y, static_cast<double>(v.GetInt(f.X2)), static_cast<double>(v.GetInt(f.Y2)), r);
            break;
        }
        case kFill: {
            const double x2 = static_cast<double>(v.GetInt(f.X2)), y2 = static_cast<double>(v.GetInt(f.Y2));
            // The corners may be stored in either order, so the size is taken as an absolute
            // value; the rotation turns the box about its middle.
            AddRectangle(p, (x + x2) / 2, (y + y2) / 2, std::fabs(x2 - x) + 2 * e, std::fabs(y2 - y) + 2 * e,
                         v.GetReal(f.Rotation));
            break;
        }
        case kArc: {
            // The outline is a full disc out to the outer edge of the line; the arc's start and
            // end angles play no part.
            const double r = static_cast<double>(v.GetInt(f.Radius)) + v.GetInt(f.LineWidth) / 2.0 + e;
            if (r > 0) AddCircle(p, x, y, r);
            break;
        }
        default: {
            // Outlined objects grow from their vertices' box; others have none.
            int32_t l, b, r, t;
            if (!o.Segments().empty()) {
                for (size_t i = 0; i + 1 < o.Segments().size(); ++i) {
                    const TPolySegment s = SegmentOf(o.Segments()[i]);
                    p.emplace_back(s.vx, s.vy);
                }
                // With any expansion the vertices give way to the grown box; if the object has no
                // bounds, they are kept unexpanded.
                if (expansion != 0 && PcbStore::Bounds(o, l, b, r, t)) {
                    p.clear();
                    AddRectangle(p, (l + r) / 2.0, (b + t) / 2.0, r - l + 2 * e, t - b + 2 * e, 0);
                }
            } else if (PcbStore::Bounds(o, l, b, r, t)) {
                AddRectangle(p, (l + r) / 2.0, (b + t) / 2.0, r - l + 2 * e, t - b + 2 * e, 0);
            }
            break;
        }
    }
    ComPtr<IPCB_GeometricPolygon> g = NewGeometricPolygon();
    if (!p.empty()) {
        auto list = ComPtr<TPointList>(new TPointList(0));
        IPCB_PointList* l = list.get();
        // The length must be set before the points are written. AddContourFromPointList copies
        // them, so the list can go at the end of this block.
        l->SetCount(static_cast<int32_t>(p.size()));
        for (size_t i = 0; i < p.size(); ++i) l->SetPoint(static_cast<int32_t>(i), p[i].first, p[i].second);
        g->AddContourFromPointList(l);
    }
    return g;
}

}  // namespace qelpcb
