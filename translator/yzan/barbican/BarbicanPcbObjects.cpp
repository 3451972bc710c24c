/*
 * Moves the values of PCB objects between local copies and the host's flat function table, with an
 * Exchange for each object type. CreateWrapperForHandle asks the host for an object's kind, builds
 * the matching wrapper and fetches it at once; the HandleGet functions read one value from such a
 * wrapper, and the HandleSet functions fetch, change one value and store. An Exchange typically
 * passes the addresses of its fields, so the same call serves both directions. THostLayer and
 * TShort convert layers and texts where the host's form differs from the copy's. The corner and
 * centre line geometry of rotated rectangles and pads is also worked out here.
 */
#include "BarbicanPcbObjects.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "BarbicanPcbApi.h"
#include "RT_PCB.h"

namespace barbican {
namespace {

constexpr double kPi = 3.14159265358979323846;
double Rad(double degrees) { return degrees * kPi / 180.0; }
int32_t Round(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

// Counts every direction but a fetch as a write, so the plain store and the store of a placed
// component are treated alike.
bool Writes(uint8_t direction) { return direction != cPcbFetch; }

// A text value as the host exchanges it.
struct TShort {
    PcbShortString s;
    // The wrapper's field itself, not a copy: Back assigns the fetched text straight to it.
    std::string& target;
    size_t limit;
    // The cut applies to the host's copy alone; a longer field keeps its full text until a fetch
    // replaces it.
    TShort(std::string& text, size_t max) : s(PcbShortString::From(text.substr(0, max))), target(text), limit(max) {}
    // Lets an Exchange write &name among the addresses of its plain fields. The host then gets the
    // inner PcbShortString, not the address of this helper.
    PcbShortString* operator&() { return &s; }
    // Must follow the host call. The field is replaced after a fetch that answered 0; after a
    // store or a failed fetch it keeps its value.
    void Back(uint8_t direction, int32_t result) {
        if (direction == cPcbFetch && result == 0) target = s.Str().substr(0, limit);
    }
};

// A host layer that cannot be converted becomes 0 instead of ending the whole exchange with an
// exception. THostLayer keeps the 32-bit value beside this number, so an unchanged layer loses
// nothing when written back.
uint8_t LegacyOf(uint32_t host) {
    try {
        return LayerToLegacy(TV7_Layer(host));
    } catch (...) {
        return 0;
    }
}

// Layer 0 maps to host value 0 without asking the converter, and a number the converter throws on
// ends as 0 too.
uint32_t HostOf(uint8_t legacy) {
    try {
        return legacy == 0 ? 0 : LegacyLayerToLayer(legacy).Value;
    } catch (...) {
        return 0;
    }
}

}  // namespace

// On a write, host_ stays as fetched while the 8-bit number still equals the one read. This
// matters for a host layer without an 8-bit number: it reads as 0, and converting that 0 back
// would send 0 instead of the host's own value. On a fetch the address is simply where the host
// puts its layer.
uint32_t* THostLayer::ForExchange(uint8_t direction) {
    if (Writes(direction) && !(read_ && legacy_ == readLegacy_)) host_ = HostOf(legacy_);
    return &host_;
}

// Callers run this after the host answered 0. The number is kept twice: legacy_ may be changed by
// Set, while readLegacy_ stays as the mark that ForExchange compares with.
void THostLayer::AfterExchange(uint8_t direction) {
    if (direction != cPcbFetch) return;
    legacy_ = readLegacy_ = LegacyOf(host_);
    read_ = true;
}

// ---------------------------------------------------------------------------

void TPCBObject::ExchangeBitField(uint8_t direction) {
    if (auto f = BARBICAN_PCB(GetObjectBitField2)) f(direction, Handle, &FlagsExt);
}

// Shows the pattern the overrides follow: exchange the bit field, look up the entry, pass the
// addresses, then take the layer back on success. A missing entry also answers 0, so 0 alone does
// not prove that the fields were filled. QueryPrimitive takes HostValue before HostByte, while the
// entries for pads, tracks, vias, fills, arcs and texts take them the other way round.
int32_t TPCBObject::Exchange(uint8_t direction) {
    ExchangeBitField(direction);
    auto f = BARBICAN_PCB(QueryPrimitive);
    if (!f) return 0;
    const int32_t r = f(direction, Handle, &Flags, &HostWord, Layer.ForExchange(direction), &Net, &HostValue, &HostByte);
    if (r == 0) Layer.AfterExchange(direction);
    return r;
}

int32_t TPCBObject::GetBoundingRectangle(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) const {
    return PcbApi_QueryObjectBoundingRectangle(Handle, x1, y1, x2, y2);
}

// The host answers 0 for yes, hence the comparison; without the entry the answer is false.
bool TPCBObject::IsFromUser() const {
    auto f = BARBICAN_PCB(QueryObjectImport_FromUser);
    return f && f(Handle) == 0;
}

int32_t TPCBObject::Invalidate() const {
    auto f = BARBICAN_PCB(QueryObjectGraphicallyInvalidate);
    return f ? f(Handle) : 0;
}

namespace {

// The rotated rectangle of centre (cx, cy), width w, height h.
void RotatedCorners(double cx, double cy, double w, double h, double rotation, int32_t c[8]) {
    // r is half the diagonal and a the angle between the diagonal and the y axis. For w = 60, h =
    // 80 and no rotation, r is 50, sin(a) * r is 30 and cos(a) * r is 40, which are the half width
    // and half height again. w and h must not both be 0, as 0 / 0 has no angle.
    const double r = std::sqrt((w / 2) * (w / 2) + (h / 2) * (h / 2));
    const double a = std::atan(w / h);
    const double p = a + Rad(-rotation);
    const double q = Rad(90 - rotation) - a;
    // Without rotation the pairs are low x low y, high x low y, low x high y, high x high y. This
    // runs row by row, not around the outline, so a caller drawing the outline must swap the last
    // two pairs.
    c[0] = Round(cx - std::sin(p) * r), c[1] = Round(cy - std::cos(p) * r);
    c[2] = Round(cx + std::cos(q) * r), c[3] = Round(cy - std::sin(q) * r);
    c[4] = Round(cx - std::cos(q) * r), c[5] = Round(cy + std::sin(q) * r);
    c[6] = Round(cx + std::sin(p) * r), c[7] = Round(cy + std::cos(p) * r);
}

}  // namespace

void TPCBObject::Corners(int32_t e, int32_t c[8]) const {
    // The cast to double comes before the subtraction, so far apart coordinates cannot overflow
    // int32_t. With X = 10, X2 = 110 and e = 5, the width is 110 and the centre 60, so an
    // unrotated rectangle runs from 5 to 115.
    const double w = std::fabs(static_cast<double>(GetX2()) - X) + 2.0 * e;
    const double h = std::fabs(static_cast<double>(GetY2()) - Y) + 2.0 * e;
    // Each coordinate is halved before the addition, which keeps the integer sum within int32_t.
    const double cx = X / 2 + GetX2() / 2, cy = Y / 2 + GetY2() / 2;
    // A zero height is answered as a flat line along x. This also keeps a single point with no
    // expansion away from the 0 / 0 in RotatedCorners.
    if (h == 0) {
        c[0] = c[4] = Round(cx - w / 2);
        c[2] = c[6] = Round(cx + w / 2);
        c[1] = c[3] = c[5] = c[7] = Round(cy);
        return;
    }
    RotatedCorners(cx, cy, w, h, GetRotation(), c);
}

// ---------------------------------------------------------------------------

int32_t TPcbPad::Exchange(uint8_t direction) {
    ExchangeBitField(direction);
    auto f = BARBICAN_PCB(QueryPad);
    if (!f) return 0;
    TShort name(Name, 20);
    // The addresses must stay in the entry's own parameter order. Neighbours often share a type,
    // such as TopXSize and TopYSize, so two swapped arguments would still compile and mix up the
    // values.
    const int32_t r = f(direction, Handle, &Flags, &HostWord, Layer.ForExchange(direction), &Net, &HostByte, &HostValue,
                        &X, &Y, &TopXSize, &TopYSize, &MidXSize, &MidYSize, &BotXSize, &BotYSize, &HoleSize, &TopShape,
                        &MidShape, &BotShape, &name, &PadByteA, &PadByteB, &Rotation, &PadText1, &PadText2,
                        &PadValue1, &PadText3, &PadByte3, &PadByte4, &PadValue2, &PadValue5, &PadValue3, &PadValue4,
                        &PadValue6, &PadFlagA, &PadFlagB);
    name.Back(direction, r);
    if (r == 0) Layer.AfterExchange(direction);
    // The external pad stack is never exchanged; its part counts as 1.
    return r & PcbApi_QueryPad_ExternalPadstack();
}

// Asks the host by handle and does not look at TopXSize and the other size fields, so a size
// changed in the copy has no effect here before it is stored. The entry fills both sizes, hence
// the unused y; a failed call or a missing entry gives 0.
int32_t TPcbPad::GetXSizeOnLayer(uint8_t layer) const {
    int32_t x = 0, y = 0;
    auto f = BARBICAN_PCB(QueryPadOrViaSizeOnLayer);
    return f && f(Handle, layer, &x, &y) == 0 ? x : 0;
}

int32_t TPcbPad::GetYSizeOnLayer(uint8_t layer) const {
    int32_t x = 0, y = 0;
    auto f = BARBICAN_PCB(QueryPadOrViaSizeOnLayer);
    return f && f(Handle, layer, &x, &y) == 0 ? y : 0;
}

uint8_t TPcbPad::GetShapeOnLayer(uint8_t layer) const {
    uint8_t shape = 0;
    auto f = BARBICAN_PCB(QueryPadOrViaShapeOnLayer);
    return f && f(Handle, layer, &shape) == 0 ? shape : 0;
}

// The smaller of the two sizes, at the price of two host calls: a pad of 600 by 200 answers 200.
int32_t TPcbPad::GetWidthOnLayer(uint8_t layer) const {
    const int32_t x = GetXSizeOnLayer(layer), y = GetYSizeOnLayer(layer);
    return x < y ? x : y;
}

// The centre and rotation come from the copy, the sizes from the host. The expansion counts twice
// per axis because it is added on both sides.
void TPcbPad::CornersOnLayer(uint8_t layer, int32_t e, int32_t c[8]) const {
    RotatedCorners(X, Y, GetXSizeOnLayer(layer) + 2.0 * e, GetYSizeOnLayer(layer) + 2.0 * e, Rotation, c);
}

void TPcbPad::EndsOnLayer(uint8_t layer, int32_t ends[4]) const {
    const int32_t sx = GetXSizeOnLayer(layer) / 2, sy = GetYSizeOnLayer(layer) / 2;
    // Equal half sizes leave no long axis, so both ends fall on the centre.
    if (sx == sy) {
        ends[0] = ends[2] = X;
        ends[1] = ends[3] = Y;
    } else if (sx > sy) {
        // The ends lie short of the pad's edge by half its width, leaving room for a round cap.
        // For 600 by 200 the half sizes are 300 and 100, so e is 200; with X = 1000, Y = 0 and no
        // rotation the ends are (800, 0) and (1200, 0).
        const double e = sx - sy, phi = Rad(Rotation);
        ends[0] = Round(X - std::cos(phi) * e), ends[1] = Round(Y - std::sin(phi) * e);
        ends[2] = Round(X + std::cos(phi) * e), ends[3] = Round(Y + std::sin(phi) * e);
    } else {
        // The long axis is now y, so the angle is measured from there. For 200 by 600 without
        // rotation, phi is 90 degrees and the ends are Y + 200 and then Y - 200 at the same X.
        const double e = sy - sx, phi = Rad(90 - Rotation);
        ends[0] = Round(X - std::cos(phi) * e), ends[1] = Round(Y + std::sin(phi) * e);
        ends[2] = Round(X + std::cos(phi) * e), ends[3] = Round(Y - std::sin(phi) * e);
    }
}

int32_t TPcbTrack::Exchange(uint8_t direction) {
    ExchangeBitField(direction);
    auto f = BARBICAN_PCB(QueryTrack);
    if (!f) return 0;
    const int32_t r = f(direction, Handle, &Flags, &HostWord, Layer.ForExchange(direction), &Net, &HostByte, &HostValue,
                        &X, &Y, &X2, &Y2, &Width, &ExtraA, &ExtraB, &ExtraC);
    if (r == 0) Layer.AfterExchange(direction);
    return r;
}

int32_t TPcbVia::Exchange(uint8_t direction) {
    ExchangeBitField(direction);
    auto f = BARBICAN_PCB(QueryVia);
    if (!f) return 0;
    // QueryVia takes the 8-bit layer number, not the 32-bit value, so THostLayer's exchange calls
    // are bypassed and a local carries the number.
    uint8_t layer = Layer.Get();
    const int32_t r = f(direction, Handle, &Flags, &HostWord, &layer, &Net, &HostByte, &HostValue, &X, &Y, &Size,
                        &HoleSize, &StartLayer, &EndLayer, &ViaFlagA, &ViaFlagB);
    if (r == 0 && direction == cPcbFetch) Layer.Set(layer);
    return r;
}

// Answers the x size alone, and 0 when the call fails or the entry is missing.
int32_t TPcbVia::GetSizeOnLayer(uint8_t layer) const {
    int32_t x = 0, y = 0;
    auto f = BARBICAN_PCB(QueryPadOrViaSizeOnLayer);
    return f && f(Handle, layer, &x, &y) == 0 ? x : 0;
}

int32_t TPcbFill::Exchange(uint8_t direction) {
    ExchangeBitField(direction);
    auto f = BARBICAN_PCB(QueryFill);
    if (!f) return 0;
    const int32_t r = f(direction, Handle, &Flags, &HostWord, Layer.ForExchange(direction), &Net, &HostByte, &HostValue,
                        &X, &Y, &X2, &Y2, &ExtraA, &Rotation);
    if (r == 0) Layer.AfterExchange(direction);
    return r;
}

int32_t TPcbArc::Exchange(uint8_t direction) {
    ExchangeBitField(direction);
    auto f = BARBICAN_PCB(QueryArc);
    if (!f) return 0;
    const int32_t r = f(direction, Handle, &Flags, &HostWord, Layer.ForExchange(direction), &Net, &HostByte, &HostValue,
                        &X, &Y, &Radius, &StartAngle, &EndAngle, &LineWidth, &ExtraA);
    if (r == 0) Layer.AfterExchange(direction);
    return r;
}

int32_t TPcbText::Exchange(uint8_t direction) {
    ExchangeBitField(direction);
    auto f = BARBICAN_PCB(QueryText);
    if (!f) return 0;
    TShort text(Text, 254);
    const int32_t r = f(direction, Handle, &Flags, &HostWord, Layer.ForExchange(direction), &Net, &HostByte, &HostValue,
                        &X, &Y, &Size, &FontId, &Rotation, &Mirrored, &text, &LineWidth, &ExtraB, &ExtraC);
    text.Back(direction, r);
    if (r == 0) Layer.AfterExchange(direction);
    return r;
}

// Exchanges neither flags nor Layer; the two end layers travel as plain 8-bit numbers, each after
// its own point.
int32_t TPcbFromTo::Exchange(uint8_t direction) {
    auto f = BARBICAN_PCB(QueryFromTo);
    return f ? f(direction, Handle, &HostWord, &X, &Y, &FromLayer, &X2, &Y2, &ToLayer, &Net) : 0;
}

int32_t TPcbManualFromTo::Exchange(uint8_t direction) {
    TShort a(NameA, 255), b(NameB, 255), c(NameC, 255);
    // The wrapper answers 1 when the entry is missing, so Back then leaves the three names as they
    // were.
    const int32_t r = PcbApi_QueryManualFromTo(direction, Handle, &HostWord, &a, &b, &c, &Value);
    a.Back(direction, r), b.Back(direction, r), c.Back(direction, r);
    return r;
}

int32_t TPcbNet::Exchange(uint8_t direction) {
    auto f = BARBICAN_PCB(QueryNet);
    if (!f) return 0;
    TShort name(Name, 255);
    const int32_t r = f(direction, Handle, &HostWord, &name, &NetByte, &NetValue);
    name.Back(direction, r);
    return r;
}

// The answer of QueryClass decides whether Name is taken back, but the member calls below
// overwrite it, so the return value is that of the last member call.
int32_t TPCBObjectClass::Exchange(uint8_t direction) {
    int32_t r = 0;
    if (auto f = BARBICAN_PCB(QueryClass)) {
        TShort name(Name, 255);
        r = f(direction, Handle, &HostWord, &MemberKind, &ClassByte, &name);
        name.Back(direction, r);
    }
    if (direction == cPcbStore || direction == cPcbStorePlaced) {
        // The host's member list is replaced as a whole: emptied first, then filled in the order
        // of Members. Without the removal, members dropped from the copy would stay in the host.
        r = PcbApi_RemoveAllMembersFromClass(Handle);
        for (const std::string& member : Members) {
            const PcbShortString text = PcbShortString::From(member);
            r = PcbApi_AddMemberToClass(Handle, &text);
        }
    } else {
        // The host gives no count, so the index runs until an answer of 1, which a missing entry
        // gives at once. A completed fetch therefore returns 1, which here marks the end of the
        // list.
        for (int32_t index = 0;; ++index) {
            PcbShortString text = PcbShortString::From("");
            r = PcbApi_GetMemberFromClassAt(Handle, index, &text);
            if (r == 1) break;
            Members.push_back(text.Str());
        }
    }
    return r;
}

int32_t TPcbCoordinate::Exchange(uint8_t direction) {
    auto f = BARBICAN_PCB(QueryCoordinate);
    if (!f) return 0;
    const int32_t r = f(direction, Handle, &Flags, &HostWord, &HostByte, &X, &Y, Layer.ForExchange(direction),
                        &CoordValue[0], &CoordValue[1], &CoordValue[2], &CoordValue[3], &CoordValue[4], &CoordValue[5]);
    if (r == 0) Layer.AfterExchange(direction);
    return r;
}

int32_t TPcbDimension::Exchange(uint8_t direction) {
    int32_t r1 = 0, r2 = 0;
    int32_t* v = DimValue;
    uint8_t* b = DimByte;
    if (auto f = BARBICAN_PCB(QueryDimension)) {
        r1 = f(direction, Handle, &Flags, &HostWord, &HostByte, &X, &Y, &v[3], &v[4], Layer.ForExchange(direction),
               &v[5], &v[6], &v[7], &v[8], &v[9], &b[4]);
        if (r1 == 0) Layer.AfterExchange(direction);
    }
    if (auto f = BARBICAN_PCB(QueryExtDimension))
        r2 = f(direction, Handle, &DimensionKind, &v[1], &v[2], &v[10], &b[1], &v[11], &DimText1, &b[2], &v[12],
               &DimText2, &DimText3, &DimFloat, &v[13], &v[14], &v[15], &b[3], &v[16], &v[17], &v[18]);
    if (auto f = BARBICAN_PCB(References_Count)) {
        // Carries the copy's count out on a store and the host's count in on a fetch. The clamp
        // must come before the loop below, which indexes the fixed table: a host count of 350
        // becomes 200, a negative one 0.
        int32_t count = ReferenceCount;
        f(direction, Handle, &count);
        // The table holds 200 references; further ones are not exchanged.
        ReferenceCount = count < 0 ? 0 : count > cMaxReferences ? cMaxReferences : count;
    }
    if (auto f = BARBICAN_PCB(References_At))
        for (int32_t i = 0; i < ReferenceCount; ++i) {
            Reference& ref = References[i];
            f(direction, Handle, i, &ref.Object, &ref.X, &ref.Y, &ref.Anchor);
        }
    // Answers of 1 and 1 give 1, while a 0 from either call, or from a missing entry, gives 0.
    return r1 & r2;
}

int32_t TPcbPolygon::Exchange(uint8_t direction) {
    auto f = BARBICAN_PCB(QueryPolygon);
    if (!f) return 0;
    if (Writes(direction)) {
        // At most 500 vertices and the closing one.
        if (VertexCount > cPolygonMaxVertices) VertexCount = cPolygonMaxVertices;
        if (VertexCount < 0) VertexCount = 0;
    }
    // The host works on a local count, so a number beyond the table never reaches VertexCount
    // unclamped.
    int32_t count = VertexCount;
    // The host may hold more vertices than the table: it reads into room
    // for as many as it can hold, and the table keeps its first 501.
    std::vector<PcbSegmentRecord> records(PcbMaxSegmentRecords);
    // Gives a store its vertices. PcbMaxSegmentRecords must be at least 501, or this copy would
    // run past the vector.
    std::copy(std::begin(Segments), std::end(Segments), records.begin());
    const int32_t r = f(direction, Handle, &Flags, &HostWord, Layer.ForExchange(direction), &Net, &HostByte,
                        &PolyByteB, &PolyByteC, &PolyByteD, &PolyValueA, &PolyValueB, &PolyByteE, &PolyByteF,
                        &PolyValueC, &PolyByteA, &count, records.data());
    // Takes back as many records as the table has, whatever the count; after a failed fetch the
    // table stays as it was.
    if (direction == cPcbFetch && r == 0) std::copy(records.begin(), records.begin() + cPolygonSegments, Segments);
    if (r == 0) Layer.AfterExchange(direction);
    // A host polygon of 700 vertices ends with a count of 500 here.
    if (direction == cPcbFetch && r == 0) VertexCount = count < 0 ? 0 : count > cPolygonMaxVertices ? cPolygonMaxVertices : count;
    return r;
}

int32_t TPcbComponent::Exchange(uint8_t direction) {
    ExchangeBitField(direction);
    if (auto f = BARBICAN_PCB(QueryComponentUniqueId)) {
        TShort id(UniqueId, 255);
        // The host call is an argument of Back, so it has filled the buffer before Back reads it.
        id.Back(direction, f(direction, Handle, &id));
    }
    if (auto f = BARBICAN_PCB(QueryComponentChannelOffset)) f(direction, Handle, &ChannelOffset);
    int32_t r = 0;
    if (auto f = BARBICAN_PCB(QueryComponent)) {
        // As with vias, the entry takes the 8-bit layer number, so the layer goes through a local
        // and returns by Set.
        uint8_t layer = Layer.Get();
        TShort pattern(Pattern, 250);
        r = f(direction, Handle, &Flags, &HostWord, &layer, &HostByte, &NameText, &CommentText, &pattern, &NameByte,
              &CommentByte, &X, &Y, &CompValue, &Rotation, &CompByte);
        pattern.Back(direction, r);
        if (r == 0 && direction == cPcbFetch) Layer.Set(layer);
    }
    // The answers of this call, the unique id and the channel offset are not reported; the return
    // value is that of QueryComponent alone.
    if (auto f = BARBICAN_PCB(QueryComponentEx)) f(direction, Handle, &ExtValue, &ExtByteA, &ExtByteB, &ExtValueB);
    return r;
}

// The component holds a handle to its name, not the text, so each call builds and fetches a
// wrapper for that text object. A null handle or a kind without a wrapper gives an empty string.
std::string TPcbComponent::GetName() const {
    if (!NameText) return {};
    auto text = CreateWrapperForHandle(NameText);
    return text ? text->GetText() : std::string();
}

int32_t TPcbRule::Exchange(uint8_t direction) {
    auto f = BARBICAN_PCB(QueryRule);
    if (!f) return 0;
    uint8_t* b = RuleBytes;
    PcbShortString* t = RuleTexts;
    int32_t* v = RuleValues;
    // The texts are already in the host's form and are passed directly, without TShort. The array
    // indices follow the parameter order, so t[4] comes after v[3].
    return f(direction, Handle, &b[0], &b[1], &b[2], &b[3], &b[4], &b[5], &b[6], &t[0], &t[1], &t[2], &t[3], &b[7],
             &b[8], &v[0], &v[1], &v[2], &v[3], &t[4], &t[5], &t[6], &t[7], &t[8], &t[9]);
}

int32_t TPcbScope::Exchange(uint8_t direction) {
    if (direction == cPcbStore || direction == cPcbStorePlaced) {
        // Old entries go before new ones are added; otherwise each store would append to the
        // host's list.
        if (auto f = BARBICAN_PCB(SetState_DeleteAllSubScopes)) f(Rule, Index);
        if (auto f = BARBICAN_PCB(SetState_AddSubscope))
            for (const TScopeEntry& e : Entries) {
                const PcbShortString name = PcbShortString::From(e.ScopeName);
                f(Rule, Index, e.ScopeKind, &name, e.ScopeByteA, e.ScopeObjectKind, e.ScopeValue1, e.ScopeValue2,
                  e.ScopeValue3, e.ScopeValue4);
            }
        return 0;
    }
    if (direction != cPcbFetch) return 0;
    Entries.clear();
    auto count = BARBICAN_PCB(GetState_SubScopesCount);
    const int32_t n = count ? count(Rule, Index) : 0;
    // Answers 1 for a scope without entries, with Entries already cleared. The rule's own exchange
    // ignores this answer, so an empty scope does not fail the rule.
    if (n <= 0) return 1;
    auto at = BARBICAN_PCB(GetState_SubscopeAt);
    // Testing at in the condition skips the loop when the entry is missing, instead of calling a
    // null pointer.
    for (int32_t i = 0; i < n && at; ++i) {
        TScopeEntry e;
        PcbShortString name = PcbShortString::From("");
        at(Rule, Index, i, &e.ScopeKind, &name, &e.ScopeByteA, &e.ScopeObjectKind, &e.ScopeValue1, &e.ScopeValue2,
           &e.ScopeValue3, &e.ScopeValue4);
        e.ScopeName = name.Str();
        Entries.push_back(std::move(e));
    }
    return 0;
}

int32_t TPcbRuleExt::Exchange(uint8_t direction) {
    auto ext = BARBICAN_PCB(QueryRuleExt);
    // An answer of 1 ends the exchange before the name and scopes are touched; a missing entry
    // lets it go on.
    if (ext && ext(direction, Handle, &RuleKind, &RuleByteA, &RuleByteB) == 1) return 1;
    int32_t r = 0;
    if (auto f = BARBICAN_PCB(QueryRuleExtEx)) {
        TShort name(RuleName, 255);
        r = f(direction, Handle, &name);
        name.Back(direction, r);
    }
    if (r != 1) {
        // Handle is a public field, so it is copied to the scopes before each exchange to keep
        // them on the same rule.
        Scope1.Rule = Scope2.Rule = Handle;
        Scope1.Exchange(direction);
        Scope2.Exchange(direction);
    }
    return r;
}

int32_t TPCBPadstackObject::Exchange(uint8_t direction) {
    bool failed = false;
    TShort name(Name, 251);
    const int32_t r = PcbApi_QueryPadstack(direction, Handle, &name);
    name.Back(direction, r);
    failed |= r == 1;
    // Each of the 82 layers is asked even after a failure, because |= does not cut the evaluation
    // short. One exchange therefore costs 83 wrapper calls.
    for (uint8_t layer = 1; layer <= 82; ++layer) {
        TPadDef& def = Layers[layer];
        failed |= PcbApi_QueryShapeInPadstack(direction, Handle, layer, def.Shape, def.XSize, def.YSize) == 1;
    }
    return failed ? 1 : 0;
}

// ---------------------------------------------------------------------------

std::unique_ptr<TPCBObject> CreateWrapperForHandle(PcbHandle handle) {
    std::unique_ptr<TPCBObject> w;
    // The mask drops the top bit of the id before the match, so 0x82 is handled as 2, a pad.
    switch (PcbApi_GetObjectIdFromObjectHandle(handle) & 0x7f) {
        case okArc: w = std::make_unique<TPcbArc>(handle); break;
        case okPad: w = std::make_unique<TPcbPad>(handle); break;
        case okVia: w = std::make_unique<TPcbVia>(handle); break;
        case okTrack: w = std::make_unique<TPcbTrack>(handle); break;
        case okText: w = std::make_unique<TPcbText>(handle); break;
        case okFill: w = std::make_unique<TPcbFill>(handle); break;
        case okFromTo: w = std::make_unique<TPcbFromTo>(handle); break;
        case okNet: w = std::make_unique<TPcbNet>(handle); break;
        case okComponent: w = std::make_unique<TPcbComponent>(handle); break;
        case okPolygon: w = std::make_unique<TPcbPolygon>(handle); break;
        case okDimension: w = std::make_unique<TPcbDimension>(handle); break;
        case okCoordinate: w = std::make_unique<TPcbCoordinate>(handle); break;
        case okClass: w = std::make_unique<TPCBObjectClass>(handle); break;
        // Rules get the extended wrapper with name and scopes; TPcbRule is not created here.
        case okRule: w = std::make_unique<TPcbRuleExt>(handle); break;
        case okManualFromTo: w = std::make_unique<TPcbManualFromTo>(handle); break;
        case okPadstack: w = std::make_unique<TPCBPadstackObject>(handle); break;
        case okBoardOutline: w = std::make_unique<TPcbBoardOutline>(handle); break;
        default: return nullptr;
    }
    // The answer is not checked: a wrapper is returned even when the fetch failed, and unfilled
    // fields then hold their defaults.
    w->Exchange(cPcbFetch);
    return w;
}

// Returns the id as the host gives it, without the mask used in CreateWrapperForHandle.
uint8_t HandleGetObjectId(PcbHandle h) { return h ? PcbApi_GetObjectIdFromObjectHandle(h) : 0; }

namespace {
// Fetches the whole object for a single value; code that needs several should keep one wrapper. A
// null handle or a kind without a wrapper gives 0, which cannot be told from a real coordinate 0.
template <class Get>
int32_t Read(PcbHandle h, Get get) {
    if (!h) return 0;
    auto w = CreateWrapperForHandle(h);
    return w ? get(*w) : 0;
}
// Fetches before the change because a store sends every field, so the others must hold the host's
// values. A null handle or a kind without a wrapper is passed over silently.
template <class Set>
void Write(PcbHandle h, Set set) {
    if (!h) return;
    auto w = CreateWrapperForHandle(h);
    if (!w) return;
    set(*w);
    w->Exchange(cPcbStore);
}
}  // namespace

int32_t HandleGetX(PcbHandle h) { return Read(h, [](TPCBObject& o) { return o.X; }); }
int32_t HandleGetY(PcbHandle h) { return Read(h, [](TPCBObject& o) { return o.Y; }); }
int32_t HandleGetX2(PcbHandle h) { return Read(h, [](TPCBObject& o) { return o.GetX2(); }); }
int32_t HandleGetY2(PcbHandle h) { return Read(h, [](TPCBObject& o) { return o.GetY2(); }); }
std::string HandleGetText(PcbHandle h) {
    if (!h) return {};
    auto w = CreateWrapperForHandle(h);
    return w ? w->GetText() : std::string();
}
// Changes the first point alone: on a track X2 stays, so its length changes.
void HandleSetX(PcbHandle h, int32_t v) { Write(h, [v](TPCBObject& o) { o.X = v; }); }
void HandleSetY(PcbHandle h, int32_t v) { Write(h, [v](TPCBObject& o) { o.Y = v; }); }
// For kinds whose SetX2 is the empty base version, the object is stored back without a change.
void HandleSetX2(PcbHandle h, int32_t v) { Write(h, [v](TPCBObject& o) { o.SetX2(v); }); }
void HandleSetY2(PcbHandle h, int32_t v) { Write(h, [v](TPCBObject& o) { o.SetY2(v); }); }

}  // namespace barbican
