/*
 * Holds the behaviour shared by the wrappers: flag access, the default getters and setters, corner
 * geometry, and helpers that work on a bare handle. A wrapper is a local copy of a host object:
 * Exchange fills or stores its fields, and plain setters change only the copy until a store is
 * made. Subclasses override the virtual accessors that mean something for them; the defaults here
 * return zero or empty values and ignore writes. The corner and per-layer getters are built on
 * those virtual accessors, so they follow a subclass's overrides. The handle helpers wrap, fetch,
 * act and free within one call.
 */
#include "RT_PcbObjects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "RT_PcbBinding.h"

namespace {

constexpr double cDegToRad = 0.017453292519943295;

// Rounds to the nearest integer, ties to even, as the host's coordinates do.
int32_t Nearest(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

template <class T>
bool Bit(T set, int bit) {
    return (set >> bit) & 1;
}

// The operators promote small types to int, so the result is cast back to T. Bits other than the
// chosen one are kept.
template <class T>
void SetBit(T& set, int bit, bool on) {
    if (on)
        set = static_cast<T>(set | (T(1) << bit));
    else
        set = static_cast<T>(set & ~(T(1) << bit));
}

}  // namespace

// ---------------------------------------------------------------------------

// Both copies cut the text in place: no string is made on the way, and the
// field keeps its own storage when the text comes back.
void PcbText::CopyBack(size_t length) {
    // The text starts at the second byte of the buffer. Its length is passed in, so no terminator
    // is needed.
    field_ = std::string_view(reinterpret_cast<const char*>(buffer_.Bytes + 1), length);
}

// With a limit of 250, a text of 250 characters is returned whole and one of 251 loses its last
// character.
ShortString CutShortString(const ShortString& text, size_t maxLength) {
    if (text.size() <= maxLength) return text;
    return ShortString(text.str().substr(0, maxLength));
}

// ---------------------------------------------------------------------------

TPcbCorners RotatedBoxCorners(int32_t cx, int32_t cy, int32_t w, int32_t h, double rotation) {
    // At rotation 0 the corners come in the order (-x, -y), (+x, -y), (-x, +y), (+x, +y) from the
    // centre. Positive angles turn counterclockwise with y pointing up. For w 80 and h 60 at 0
    // degrees, the first corner is (cx - 40, cy - 30); at 90 degrees it moves to (cx + 30, cy -
    // 40).
    TPcbCorners c{};
    // Keeps a zero height out of the division below, where w and h both 0 would give NaN. The box
    // becomes a horizontal segment with corners 0 and 2 on one end and 1 and 3 on the other;
    // rotation is not used.
    if (h == 0) {
        // Ties go to even, so cx 10 and w 5 give 7.5 and 12.5, rounded to 8 and 12: a span of 4,
        // not 5.
        c.X[0] = c.X[2] = Nearest(cx - w / 2.0);
        c.X[1] = c.X[3] = Nearest(cx + w / 2.0);
        for (int i = 0; i < 4; ++i) c.Y[i] = cy;
        return c;
    }
    // Half the diagonal, the distance from the centre to each corner. For w 80 and h 60 it is 50.
    double r = std::sqrt((w / 2.0) * (w / 2.0) + (h / 2.0) * (h / 2.0));
    // The angle between the half diagonal and the vertical side, about 53.13 degrees for 80 by 60.
    double t = std::atan(static_cast<double>(w) / h);
    double a = t + (-rotation) * cDegToRad;
    // Corners 0 and 3 lie opposite each other and share angle a with the signs swapped; corners 1
    // and 2 do the same with b.
    double b = (90 - rotation) * cDegToRad - t;
    c.X[0] = Nearest(cx - std::sin(a) * r);
    c.Y[0] = Nearest(cy - std::cos(a) * r);
    c.X[1] = Nearest(cx + std::cos(b) * r);
    c.Y[1] = Nearest(cy - std::sin(b) * r);
    c.X[2] = Nearest(cx - std::cos(b) * r);
    c.Y[2] = Nearest(cy + std::sin(b) * r);
    c.X[3] = Nearest(cx + std::sin(a) * r);
    c.Y[3] = Nearest(cy + std::cos(a) * r);
    return c;
}

namespace {

// Reads the object through its virtual getters. In a class that doesn't override GetX2 and GetY2,
// both points are the same, so the box is a square of twice the margin.
TPcbCorners BoxCorners(TPCBObject& o, int32_t margin) {
    int32_t x1 = o.GetX(), y1 = o.GetY(), x2 = o.GetX2(), y2 = o.GetY2();
    // The margin is added on both sides: points 100 apart with margin 5 give 110.
    int32_t w = std::abs(x2 - x1) + 2 * margin;
    int32_t h = std::abs(y2 - y1) + 2 * margin;
    // Each half is truncated toward zero before the sum.
    int32_t cx = x1 / 2 + x2 / 2;
    // Halving first keeps the sum of two large coordinates from overflowing, at the cost of
    // precision: 3 and 5 give 1 + 2 = 3, not 4.
    int32_t cy = y1 / 2 + y2 / 2;
    return RotatedBoxCorners(cx, cy, w, h, o.GetRotation());
}

}  // namespace

// ---------------------------------------------------------------------------

TPCBObject::TPCBObject(PcbHandle handle) : Handle(handle) {}

// Kept apart from Exchange so that an override with its own record can still move these fields;
// without this call, flags such as tenting would not travel.
void TPCBObject::ExchangeBitFields(uint8_t direction) {
    Pcb_GetObjectBitField2(direction, Handle, &BitField2);
    Pcb_GetObjectBitField3(direction, Handle, &BitField3);
}

// Compares after conversion, since Layer is not held as a legacy number.
bool TPCBObject::OnLayer(uint8_t legacyLayer) const { return LegacyLayerToLayer(legacyLayer) == Layer; }

// X and Y are not in this record, so a subclass with a position must exchange it itself.
int32_t TPCBObject::Exchange(uint8_t direction) {
    ExchangeBitFields(direction);
    return Pcb_QueryPrimitive(direction, Handle, &StateFlags, &ObjectWord, &Layer.Value, &Net, &ObjectLink, &Moveable);
}

// The host computes the rectangle from its own object, so field changes not yet stored don't
// affect it.
int32_t TPCBObject::GetBoundingRect(int32_t& left, int32_t& bottom, int32_t& right, int32_t& top) {
    return Pcb_QueryObjectBoundingRectangle(Handle, &left, &bottom, &right, &top);
}

// Moves only the X and Y fields of the copy. A second point is not touched here, and the host
// learns of the move only through a store.
void TPCBObject::MoveBy(int32_t dx, int32_t dy) {
    X += dx;
    Y += dy;
}

// The host call's 0 is turned into true.
bool TPCBObject::ImportFromUser() { return Pcb_QueryObjectImport_FromUser(Handle) == 0; }
int32_t TPCBObject::GraphicallyInvalidate() { return Pcb_QueryObjectGraphicallyInvalidate(Handle); }

bool TPCBObject::GetStateBit4() { return Bit(StateFlags, 4); }
bool TPCBObject::GetBitField2Bit4() { return Bit(BitField2, 4); }
bool TPCBObject::GetBitField2Bit0() { return Bit(BitField2, 0); }
bool TPCBObject::GetBitField2Bit1() { return Bit(BitField2, 1); }
bool TPCBObject::GetBitField2Bit3() { return Bit(BitField2, 3); }
bool TPCBObject::GetBitField2Bit5() { return Bit(BitField2, 5); }
bool TPCBObject::GetBitField2Bit6() { return Bit(BitField2, 6); }
void TPCBObject::SetStateBit4(bool on) { SetBit(StateFlags, 4, on); }
bool TPCBObject::GetStateBit3() { return Bit(StateFlags, 3); }
// Unlike the plain flag setters this one stores at once, and the store carries the whole record,
// so other pending field changes go to the host with it.
void TPCBObject::SetStateBit3AndStore(bool on) {
    SetBit(StateFlags, 3, on);
    Exchange(cPcbStore);
}
// The sense is inverted: flags 0x0100 give false, and flags with bit 8 clear give true.
bool TPCBObject::GetStateBit8Clear() { return !Bit(StateFlags, 8); }
void TPCBObject::SetStateBit8ClearAndStore(bool on) {
    // Passing true clears the bit, to match the getter.
    SetBit(StateFlags, 8, !on);
    Exchange(cPcbStore);
}
// True when either side is tented, while the setter writes both. Writing the value back to an
// object tented on one side therefore tents both.
bool TPCBObject::GetTenting() { return GetTentingTop() || GetTentingBottom(); }
void TPCBObject::SetTenting(bool on) {
    SetTentingTop(on);
    SetTentingBottom(on);
}
// Top is bit 1 and bottom is bit 2 of BitField3: 2 is top only, 4 is bottom only, 6 is both.
bool TPCBObject::GetTentingTop() { return Bit(BitField3, 1); }
void TPCBObject::SetTentingTop(bool on) { SetBit(BitField3, 1, on); }
bool TPCBObject::GetTentingBottom() { return Bit(BitField3, 2); }
void TPCBObject::SetTentingBottom(bool on) { SetBit(BitField3, 2, on); }
bool TPCBObject::GetStateBit11() { return Bit(StateFlags, 11); }
void TPCBObject::SetStateBit11(bool on) { SetBit(StateFlags, 11, on); }
bool TPCBObject::GetStateBit13() { return Bit(StateFlags, 13); }
void TPCBObject::SetStateBit13(bool on) { SetBit(StateFlags, 13, on); }
// The base has no storage for this flag: it reads false and the setter ignores its value.
bool TPCBObject::GetFlagA() { return false; }
void TPCBObject::SetFlagA(bool) {}
bool TPCBObject::GetFlagB() { return false; }
void TPCBObject::SetFlagB(bool) {}
bool TPCBObject::GetStateBit12() { return Bit(StateFlags, 12); }
void TPCBObject::SetStateBit12(bool on) { SetBit(StateFlags, 12, on); }
bool TPCBObject::GetStateBit14() { return Bit(StateFlags, 14); }
void TPCBObject::SetStateBit14(bool on) { SetBit(StateFlags, 14, on); }
bool TPCBObject::GetStateBit15() { return Bit(StateFlags, 15); }
void TPCBObject::SetStateBit15(bool on) { SetBit(StateFlags, 15, on); }

PcbHandle TPCBObject::GetHandle() { return Handle; }
uint8_t TPCBObject::GetObjectKind() { return ObjectKind; }
int32_t TPCBObject::GetX() { return X; }
int32_t TPCBObject::GetY() { return Y; }
// An object without a second point reports its first, so code that works on two points sees zero
// length.
int32_t TPCBObject::GetX2() { return X; }
int32_t TPCBObject::GetY2() { return Y; }
uint16_t TPCBObject::GetStateFlags() { return StateFlags; }
uint16_t TPCBObject::GetObjectWord() { return ObjectWord; }
uint8_t TPCBObject::GetLegacyLayer() { return LayerToLegacy(Layer); }
bool TPCBObject::GetMoveable() { return Moveable != 0; }
PcbHandle TPCBObject::GetNet() { return Net; }
int32_t TPCBObject::GetObjectLink() { return ObjectLink; }

// From here on, a 0 or empty value can simply mean that the class doesn't override the getter.
int32_t TPCBObject::GetValue1() { return 0; }
int32_t TPCBObject::GetValue2() { return 0; }
int32_t TPCBObject::GetValue3() { return 0; }
int32_t TPCBObject::GetTopXSize() { return 0; }
int32_t TPCBObject::GetTopYSize() { return 0; }
int32_t TPCBObject::GetMidXSize() { return 0; }
int32_t TPCBObject::GetMidYSize() { return 0; }
int32_t TPCBObject::GetBotXSize() { return 0; }
int32_t TPCBObject::GetBotYSize() { return 0; }
int32_t TPCBObject::GetHoleSize() { return 0; }
uint8_t TPCBObject::GetTopShape() { return 0; }
uint8_t TPCBObject::GetMidShape() { return 0; }
uint8_t TPCBObject::GetBotShape() { return 0; }
ShortString TPCBObject::GetName() { return {}; }
double TPCBObject::GetRotation() { return 0.0; }
int32_t TPCBObject::GetWidth() { return 0; }
int32_t TPCBObject::GetShape() { return 0; }
int32_t TPCBObject::GetSize() { return 0; }
// Falls back on the virtual GetSize, so a class with one size need override only that.
int32_t TPCBObject::GetXSize() { return GetSize(); }
int32_t TPCBObject::GetYSize() { return GetSize(); }
uint8_t TPCBObject::GetViaByte1() { return 0; }
uint8_t TPCBObject::GetViaByte2() { return 0; }
int32_t TPCBObject::GetRadius() { return 0; }
double TPCBObject::GetStartAngle() { return 0.0; }
double TPCBObject::GetEndAngle() { return 0.0; }
int32_t TPCBObject::GetLineWidth() { return 0; }

// Each of the four edge getters makes its own host query. GetBoundingRect gets all the edges with
// one. The locals start at 0, which is the result if the host writes nothing.
int32_t TPCBObject::GetBoundsLeft() {
    int32_t l = 0, b = 0, r = 0, t = 0;
    Pcb_QueryObjectBoundingRectangle(Handle, &l, &b, &r, &t);
    return l;
}
int32_t TPCBObject::GetBoundsBottom() {
    int32_t l = 0, b = 0, r = 0, t = 0;
    Pcb_QueryObjectBoundingRectangle(Handle, &l, &b, &r, &t);
    return b;
}
int32_t TPCBObject::GetBoundsRight() {
    int32_t l = 0, b = 0, r = 0, t = 0;
    Pcb_QueryObjectBoundingRectangle(Handle, &l, &b, &r, &t);
    return r;
}
int32_t TPCBObject::GetBoundsTop() {
    int32_t l = 0, b = 0, r = 0, t = 0;
    Pcb_QueryObjectBoundingRectangle(Handle, &l, &b, &r, &t);
    return t;
}

int32_t TPCBObject::GetStrokeFont() { return 0; }
bool TPCBObject::GetMirrored() { return false; }
ShortString TPCBObject::GetText() { return {}; }
uint8_t TPCBObject::GetFromToByte1() { return 0; }
uint8_t TPCBObject::GetFromToByte2() { return 0; }

// Every corner getter computes the whole box and keeps one coordinate, so reading all four corners
// computes it eight times. The parameter m is the margin added on each side.
int32_t TPCBObject::GetCorner1X(int32_t m) { return BoxCorners(*this, m).X[0]; }
int32_t TPCBObject::GetCorner1Y(int32_t m) { return BoxCorners(*this, m).Y[0]; }
int32_t TPCBObject::GetCorner2X(int32_t m) { return BoxCorners(*this, m).X[1]; }
int32_t TPCBObject::GetCorner2Y(int32_t m) { return BoxCorners(*this, m).Y[1]; }
int32_t TPCBObject::GetCorner3X(int32_t m) { return BoxCorners(*this, m).X[2]; }
int32_t TPCBObject::GetCorner3Y(int32_t m) { return BoxCorners(*this, m).Y[2]; }
int32_t TPCBObject::GetCorner4X(int32_t m) { return BoxCorners(*this, m).X[3]; }
int32_t TPCBObject::GetCorner4Y(int32_t m) { return BoxCorners(*this, m).Y[3]; }

// The per-layer getters give 0 when the object is on another layer, which can't be told from a
// real 0. Callers that need the difference have to check the layer themselves.
int32_t TPCBObject::GetSizeOnLayer(uint8_t l) { return OnLayer(l) ? GetSize() : 0; }
int32_t TPCBObject::GetXSizeOnLayer(uint8_t l) { return OnLayer(l) ? GetXSize() : 0; }
int32_t TPCBObject::GetYSizeOnLayer(uint8_t l) { return OnLayer(l) ? GetYSize() : 0; }
int32_t TPCBObject::GetShapeOnLayer(uint8_t l) { return OnLayer(l) ? GetShape() : 0; }
int32_t TPCBObject::GetWidthOnLayer(uint8_t l) { return OnLayer(l) ? GetWidth() : 0; }
int32_t TPCBObject::GetCorner1XOnLayer(uint8_t l, int32_t m) { return OnLayer(l) ? GetCorner1X(m) : 0; }
int32_t TPCBObject::GetCorner1YOnLayer(uint8_t l, int32_t m) { return OnLayer(l) ? GetCorner1Y(m) : 0; }
int32_t TPCBObject::GetCorner2XOnLayer(uint8_t l, int32_t m) { return OnLayer(l) ? GetCorner2X(m) : 0; }
int32_t TPCBObject::GetCorner2YOnLayer(uint8_t l, int32_t m) { return OnLayer(l) ? GetCorner2Y(m) : 0; }
int32_t TPCBObject::GetCorner3XOnLayer(uint8_t l, int32_t m) { return OnLayer(l) ? GetCorner3X(m) : 0; }
int32_t TPCBObject::GetCorner3YOnLayer(uint8_t l, int32_t m) { return OnLayer(l) ? GetCorner3Y(m) : 0; }
int32_t TPCBObject::GetCorner4XOnLayer(uint8_t l, int32_t m) { return OnLayer(l) ? GetCorner4X(m) : 0; }
int32_t TPCBObject::GetCorner4YOnLayer(uint8_t l, int32_t m) { return OnLayer(l) ? GetCorner4Y(m) : 0; }
int32_t TPCBObject::GetXOnLayer(uint8_t l) { return OnLayer(l) ? GetX() : 0; }
int32_t TPCBObject::GetYOnLayer(uint8_t l) { return OnLayer(l) ? GetY() : 0; }
int32_t TPCBObject::GetX2OnLayer(uint8_t l) { return OnLayer(l) ? GetX2() : 0; }
int32_t TPCBObject::GetY2OnLayer(uint8_t l) { return OnLayer(l) ? GetY2() : 0; }

void TPCBObject::SetHandle(PcbHandle handle) { Handle = handle; }
void TPCBObject::SetObjectKind(uint8_t kind) { ObjectKind = kind; }
void TPCBObject::SetX(int32_t x) { X = x; }
void TPCBObject::SetY(int32_t y) { Y = y; }
// Does nothing in the base, although GetX2 returns X: writing a second point here must not move
// the first.
void TPCBObject::SetX2(int32_t) {}
void TPCBObject::SetY2(int32_t) {}
void TPCBObject::SetStateFlags(uint16_t flags) { StateFlags = flags; }
void TPCBObject::SetObjectWord(uint16_t word) { ObjectWord = word; }
void TPCBObject::SetLegacyLayer(uint8_t legacyLayer) { Layer = LegacyLayerToLayer(legacyLayer); }
// Stored as exactly 1 or 0, the form in which the host record takes it.
void TPCBObject::SetMoveable(bool moveable) { Moveable = moveable ? 1 : 0; }
void TPCBObject::SetNet(PcbHandle net) { Net = net; }
void TPCBObject::SetObjectLink(int32_t link) { ObjectLink = link; }
// These setters drop the value without a sign to the caller; a class that holds such a property
// has to override both getter and setter.
void TPCBObject::SetValue1(int32_t) {}
void TPCBObject::SetValue2(int32_t) {}
void TPCBObject::SetValue3(int32_t) {}
void TPCBObject::SetTopXSize(int32_t) {}
void TPCBObject::SetTopYSize(int32_t) {}
void TPCBObject::SetMidXSize(int32_t) {}
void TPCBObject::SetMidYSize(int32_t) {}
void TPCBObject::SetBotXSize(int32_t) {}
void TPCBObject::SetBotYSize(int32_t) {}
void TPCBObject::SetHoleSize(int32_t) {}
void TPCBObject::SetTopShape(uint8_t) {}
void TPCBObject::SetMidShape(uint8_t) {}
void TPCBObject::SetBotShape(uint8_t) {}
void TPCBObject::SetName(const ShortString&) {}
void TPCBObject::SetRotation(double) {}
void TPCBObject::SetWidth(int32_t) {}
void TPCBObject::SetShape(int32_t) {}
void TPCBObject::SetSize(int32_t) {}
// Doesn't forward to SetSize, though GetXSize falls back on GetSize.
void TPCBObject::SetXSize(int32_t) {}
void TPCBObject::SetYSize(int32_t) {}
void TPCBObject::SetViaByte1(uint8_t) {}
void TPCBObject::SetViaByte2(uint8_t) {}
void TPCBObject::SetRadius(int32_t) {}
void TPCBObject::SetStartAngle(double) {}
void TPCBObject::SetEndAngle(double) {}
void TPCBObject::SetLineWidth(int32_t) {}
void TPCBObject::SetStrokeFont(int32_t) {}
void TPCBObject::SetMirrored(bool) {}
void TPCBObject::SetText(const ShortString&) {}
void TPCBObject::SetFromToByte1(uint8_t) {}
void TPCBObject::SetFromToByte2(uint8_t) {}

// ---------------------------------------------------------------------------

TPcbComponentBody::TPcbComponentBody(PcbHandle handle) : TPCBObject(handle) { ObjectKind = eComponentBodyObject; }
TPcbDifferentialPair::TPcbDifferentialPair(PcbHandle handle) : TPCBObject(handle) {
    ObjectKind = eDifferentialPairObject;
}

// ---------------------------------------------------------------------------

namespace {

template <class Read>
auto WithWrapper(PcbHandle handle, Read read) -> decltype(read(std::declval<TPCBObject&>())) {
    using R = decltype(read(std::declval<TPCBObject&>()));
    // A null handle, or below it a kind without a wrapper, gives the zero value of the result
    // type: 0 for a number, an empty string for a text.
    if (!handle) return R{};
    std::unique_ptr<TPCBObject> o(CreatePCBObjectFromHandle(handle));
    if (!o) return R{};
    // The wrapper is freed on return, so read must hand back a value and not a reference into the
    // object.
    return read(*o);
}

// The wrapper is fetched before write changes it, because the store sends the whole record;
// without the fetch, default values would overwrite the object's other properties.
template <class Write>
void StoreWithWrapper(PcbHandle handle, Write write) {
    if (!handle) return;
    std::unique_ptr<TPCBObject> o(CreatePCBObjectFromHandle(handle));
    if (!o) return;
    write(*o);
    // The store's result is dropped, so callers get no sign of a failure.
    o->Exchange(cPcbStore);
}

}  // namespace

// Each of these calls makes and fetches a fresh wrapper. To read several properties of one object,
// hold a single wrapper instead.
int32_t GetPCBObjectX(PcbHandle h) { return WithWrapper(h, [](TPCBObject& o) { return o.GetX(); }); }
int32_t GetPCBObjectY(PcbHandle h) { return WithWrapper(h, [](TPCBObject& o) { return o.GetY(); }); }
int32_t GetPCBObjectX2(PcbHandle h) { return WithWrapper(h, [](TPCBObject& o) { return o.GetX2(); }); }
int32_t GetPCBObjectY2(PcbHandle h) { return WithWrapper(h, [](TPCBObject& o) { return o.GetY2(); }); }
// The text is replaced in every case, and becomes empty for a null handle.
void GetPCBObjectText(PcbHandle h, ShortString& text) {
    text = WithWrapper(h, [](TPCBObject& o) { return o.GetText(); });
}
void SetPCBObjectX(PcbHandle h, int32_t v) { StoreWithWrapper(h, [v](TPCBObject& o) { o.SetX(v); }); }
void SetPCBObjectY(PcbHandle h, int32_t v) { StoreWithWrapper(h, [v](TPCBObject& o) { o.SetY(v); }); }
// For a class that doesn't override SetX2 the value is ignored, yet the object is still fetched
// and stored.
void SetPCBObjectX2(PcbHandle h, int32_t v) { StoreWithWrapper(h, [v](TPCBObject& o) { o.SetX2(v); }); }
void SetPCBObjectY2(PcbHandle h, int32_t v) { StoreWithWrapper(h, [v](TPCBObject& o) { o.SetY2(v); }); }
