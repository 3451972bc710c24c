// The in-process PCB object model: the base of the wrappers of host objects.
//
// A wrapper holds the handle of one host object and a local copy of its
// values; Exchange moves all of them in one direction through the host's
// PCB library (0 store, 1 fetch, 2 store a placed component). A wrapper
// never owns the host object: it is made around a use and freed after, and
// one wrapper may be reused across an iteration by replacing its handle.
// Values are stale until a fetch and reach the host only at a store; the
// two setters that say so store at once.
//
// The classes of each kind are in RT_PcbPrimitives.h, RT_PcbGroups.h,
// RT_PcbPolygons.h, RT_PcbRules.h and RT_PcbDimensions.h; the board wrapper
// in RT_PcbBoard.h.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "RT_PCB.h"
#include "RT_PcbApi.h"
#include "WinStrings.h"

// The host's object kinds.
enum TPcbObjectKind : uint8_t {
    // The kinds are stored in one byte, the same width as TPCBObject::ObjectKind and the kind
    // argument of CreatePCBWrapperOfKind. Zero is the default of ObjectKind, so a kind that was
    // not set reads as no object and not as an arc.
    eNoObject = 0,
    eArcObject = 1,
    ePadObject = 2,
    eViaObject = 3,
    eTrackObject = 4,
    eTextObject = 5,
    eFillObject = 6,
    eFromToObject = 7,
    eNetObject = 8,
    eComponentObject = 9,
    ePolygonObject = 10,
    eRegionObject = 11,
    eComponentBodyObject = 12,
    eDimensionObject = 13,
    eCoordinateObject = 14,
    eClassObject = 15,
    eRuleObject = 16,
    eManualFromToObject = 17,
    eDifferentialPairObject = 18,
    eViolationObject = 19,
    eEmbeddedObject = 20,
    eEmbeddedBoardObject = 21,
    eSplitPlaneObject = 22,
    // The numbering jumps from 22 to 26. A table indexed by kind therefore needs 27 entries and an
    // answer for 23 to 25, and a loop over the range meets numbers that have no enumerator.
    eBoardOutlineObject = 26,
};

// A short-string value of a wrapper as the host takes it: the field's text is
// copied into a host buffer for the call and the buffer's text, cut to the
// field's length, copied back when the call's full expression ends.
//   Pcb_QueryNet(d, Handle, &ObjectWord, PcbText(Name), ...)
// A text the host gave back unchanged leaves the field as it is.
class PcbText {
public:
    // The text is cut before it enters the buffer: with maxLength 3, "TOP1" goes to the host as
    // "TOP". The field itself is not touched here. The default of 255 is the longest text that a
    // one-byte length can describe.
    explicit PcbText(ShortString& field, size_t maxLength = 255) : field_(field), maxLength_(maxLength) {
        buffer_.Assign(std::string_view(field.str()).substr(0, maxLength));
    }
    // The write-back is done by the destructor, so it needs no line after the host call. For a
    // temporary in an argument list it runs at the end of the full expression; code in that same
    // expression that reads the field still sees the old text.
    ~PcbText() {
        // The host may have left a text longer than the field takes, so the length is bounded a
        // second time on the way back: with maxLength 10, a returned length of 14 becomes 10, and
        // a returned length of 4 stays 4.
        const size_t length = buffer_.Length() < maxLength_ ? buffer_.Length() : maxLength_;
        const AnsiString& now = field_.str();
        // The sizes are compared first, so memcmp reads only bytes that both texts have. The + 1
        // steps over the byte in front of the text. A field longer than maxLength fails the size
        // test even when the host changed nothing, so CopyBack still runs: 12 characters with
        // maxLength 10 compare as 12 against 10.
        if (now.size() == length && std::memcmp(now.data(), buffer_.Bytes + 1, length) == 0) return;
        CopyBack(length);
    }
    // A copy would hold its own buffer but refer to the same field, so two destructors would write
    // back and the last one to run would decide the text.
    PcbText(const PcbText&) = delete;
    PcbText& operator=(const PcbText&) = delete;
    // Lets a PcbText stand directly where the host function expects a short string pointer. The
    // pointer leads into this object, so it is good only while the PcbText lives; kept from a
    // temporary, it dangles after the statement.
    operator PcbShortString*() { return &buffer_; }

private:
    // Expects a length already bounded by maxLength_, as the destructor passes it, and is reached
    // only when the field and the buffer differ.
    void CopyBack(size_t length);

    // A reference and not a copy: the field, and so the wrapper that holds it, must outlive the
    // PcbText, because the destructor both reads it and may write it.
    ShortString& field_;
    size_t maxLength_;
    PcbShortString buffer_;
};

// The first maxLength characters of a text.
ShortString CutShortString(const ShortString& text, size_t maxLength);

// One base declares the accessors for the values of many kinds, so code can work through a
// TPCBObject pointer without knowing the class behind it. The fields below are only the common
// values; sizes, angles, names and the like have accessors here but no storage, so a class that
// keeps them has to override those slots. The slot numbers follow declaration order, and a virtual
// inserted in the middle renumbers those after it.
class TPCBObject {
public:
    // The null default allows a wrapper to be made first and given its handle later through
    // SetHandle. The constructor is explicit so that a bare handle passed by mistake does not
    // silently turn into a temporary wrapper.
    explicit TPCBObject(PcbHandle handle = nullptr);
    // Must stay virtual: the factories return a TPCBObject pointer that the caller deletes, and
    // the destructor of the actual class has to run to release members such as strings.
    virtual ~TPCBObject() = default;

    // The common values, in declaration order.
    PcbHandle Handle = nullptr;
    // A plain byte and not the enum type, so it can hold a kind number that has no enumerator. It
    // is data only; the behaviour of the wrapper comes from its class.
    uint8_t ObjectKind = eNoObject;
    int32_t X = 0;
    int32_t Y = 0;
    uint16_t StateFlags = 0;
    // Travels together with BitField3 at the start of an exchange, through ExchangeBitFields. The
    // accessors for its single bits are getters only; this class declares no setter for them.
    uint8_t BitField2 = 0;
    uint16_t BitField3 = 0;
    uint16_t ObjectWord = 0;
    uint8_t Moveable = 0;
    // The handle of the net, not a wrapper of it. To read the net's own values, a separate wrapper
    // has to be made around this handle.
    PcbHandle Net = nullptr;
    int32_t ObjectLink = 0;
    // The layer is kept in this type, while the layer slots below take and return a one-byte
    // legacy number. Compare through GetLegacyLayer or OnLayer instead of setting the two
    // numberings side by side.
    TV7_Layer Layer;

    // Slots in the host's order.
    virtual int32_t Exchange(uint8_t direction);                                              // 0
    // The edges come back through the references in the order left, bottom, right, top. All four
    // have the same type, so swapped arguments compile without a warning. The int32_t result is
    // separate from the edges.
    virtual int32_t GetBoundingRect(int32_t& left, int32_t& bottom, int32_t& right, int32_t& top);  // 1
    virtual void MoveBy(int32_t dx, int32_t dy);                                               // 2
    virtual bool ImportFromUser();                                                             // 3
    virtual int32_t GraphicallyInvalidate();                                                   // 4
    virtual bool GetStateBit4();                                                               // 5
    virtual bool GetBitField2Bit4();                                                           // 6
    virtual bool GetBitField2Bit0();                                                           // 7
    virtual bool GetBitField2Bit1();                                                           // 8
    virtual bool GetBitField2Bit3();                                                           // 9
    virtual bool GetBitField2Bit5();                                                           // 10
    virtual bool GetBitField2Bit6();                                                           // 11
    // Changes only the local copy, unlike the two setters with AndStore in their names; the host
    // sees the new bit after the next storing Exchange.
    virtual void SetStateBit4(bool on);                                                        // 12
    virtual bool GetStateBit3();                                                               // 13
    // Reaches the host without a separate call to Exchange. An exchange moves the whole set of
    // values and not one bit, so the wrapper should have been fetched first; otherwise defaults or
    // stale values can go out along with the bit.
    virtual void SetStateBit3AndStore(bool on);                                                // 14
    // Named for the clear bit, so true stands for a 0 in bit 8, the reverse of the neighbouring
    // state bit getters. The setter in slot 16 uses the same sense.
    virtual bool GetStateBit8Clear();                                                          // 15
    virtual void SetStateBit8ClearAndStore(bool on);                                           // 16
    virtual bool GetTenting();                                                                 // 17
    virtual void SetTenting(bool on);                                                          // 18
    virtual bool GetTentingTop();                                                              // 19
    virtual void SetTentingTop(bool on);                                                       // 20
    virtual bool GetTentingBottom();                                                           // 21
    virtual void SetTentingBottom(bool on);                                                    // 22
    virtual bool GetStateBit11();                                                              // 23
    virtual void SetStateBit11(bool on);                                                       // 24
    virtual bool GetStateBit13();                                                              // 25
    virtual void SetStateBit13(bool on);                                                       // 26
    virtual bool GetFlagA();                                                                   // 27
    virtual void SetFlagA(bool on);                                                            // 28
    virtual bool GetFlagB();                                                                   // 29
    virtual void SetFlagB(bool on);                                                            // 30
    virtual bool GetStateBit12();                                                              // 31
    virtual void SetStateBit12(bool on);                                                       // 32
    virtual bool GetStateBit14();                                                              // 33
    virtual void SetStateBit14(bool on);                                                       // 34
    virtual bool GetStateBit15();                                                              // 35
    virtual void SetStateBit15(bool on);                                                       // 36
    // The single-value getters from here have setters in the same order further down. Up to slot
    // 74 the setter is 72 slots later: GetNet is 47 and SetNet 119. The four bounds getters have
    // no setters, so from slot 79 the distance is 68: GetText is 81 and SetText 149.
    virtual PcbHandle GetHandle();                                                             // 37
    virtual uint8_t GetObjectKind();                                                           // 38
    virtual int32_t GetX();                                                                    // 39
    virtual int32_t GetY();                                                                    // 40
    // The base has no field for a second point; a kind that has one must supply it by overriding
    // these two getters and the setters in slots 113 and 114.
    virtual int32_t GetX2();                                                                   // 41
    virtual int32_t GetY2();                                                                   // 42
    virtual uint16_t GetStateFlags();                                                          // 43
    virtual uint16_t GetObjectWord();                                                          // 44
    virtual uint8_t GetLegacyLayer();                                                          // 45
    virtual bool GetMoveable();                                                                // 46
    virtual PcbHandle GetNet();                                                                // 47
    virtual int32_t GetObjectLink();                                                           // 48
    virtual int32_t GetValue1();                                                               // 49
    virtual int32_t GetValue2();                                                               // 50
    virtual int32_t GetValue3();                                                               // 51
    virtual int32_t GetTopXSize();                                                             // 52
    virtual int32_t GetTopYSize();                                                             // 53
    virtual int32_t GetMidXSize();                                                             // 54
    virtual int32_t GetMidYSize();                                                             // 55
    virtual int32_t GetBotXSize();                                                             // 56
    virtual int32_t GetBotYSize();                                                             // 57
    virtual int32_t GetHoleSize();                                                             // 58
    virtual uint8_t GetTopShape();                                                             // 59
    virtual uint8_t GetMidShape();                                                             // 60
    virtual uint8_t GetBotShape();                                                             // 61
    // Returns the text by value, so changing the result does not change the object; that takes
    // SetName and a store.
    virtual ShortString GetName();                                                             // 62
    virtual double GetRotation();                                                              // 63
    virtual int32_t GetWidth();                                                                // 64
    virtual int32_t GetShape();                                                                // 65
    virtual int32_t GetSize();                                                                 // 66
    virtual int32_t GetXSize();                                                                // 67
    virtual int32_t GetYSize();                                                                // 68
    virtual uint8_t GetViaByte1();                                                             // 69
    virtual uint8_t GetViaByte2();                                                             // 70
    virtual int32_t GetRadius();                                                               // 71
    virtual double GetStartAngle();                                                            // 72
    virtual double GetEndAngle();                                                              // 73
    virtual int32_t GetLineWidth();                                                            // 74
    // Gives one edge for each slot, in the same order as GetBoundingRect. A caller that needs the
    // whole rectangle gets it there with one call.
    virtual int32_t GetBoundsLeft();                                                           // 75
    virtual int32_t GetBoundsBottom();                                                         // 76
    virtual int32_t GetBoundsRight();                                                          // 77
    virtual int32_t GetBoundsTop();                                                            // 78
    virtual int32_t GetStrokeFont();                                                           // 79
    virtual bool GetMirrored();                                                                // 80
    virtual ShortString GetText();                                                             // 81
    virtual uint8_t GetFromToByte1();                                                          // 82
    virtual uint8_t GetFromToByte2();                                                          // 83
    // Each of these eight slots gives one coordinate of one corner. Pass the same margin to all of
    // them when building an outline, or the corners belong to boxes of different sizes. Corners
    // count from 1 here, while the arrays in TPcbCorners count from 0.
    virtual int32_t GetCorner1X(int32_t margin);                                               // 84
    virtual int32_t GetCorner1Y(int32_t margin);                                               // 85
    virtual int32_t GetCorner2X(int32_t margin);                                               // 86
    virtual int32_t GetCorner2Y(int32_t margin);                                               // 87
    virtual int32_t GetCorner3X(int32_t margin);                                               // 88
    virtual int32_t GetCorner3Y(int32_t margin);                                               // 89
    virtual int32_t GetCorner4X(int32_t margin);                                               // 90
    virtual int32_t GetCorner4Y(int32_t margin);                                               // 91
    // From here to slot 108 the layer is an argument, in the one-byte legacy numbering and not as
    // a TV7_Layer. These slots only read; no setter in this class takes a layer beside its value.
    virtual int32_t GetSizeOnLayer(uint8_t legacyLayer);                                       // 92
    virtual int32_t GetXSizeOnLayer(uint8_t legacyLayer);                                      // 93
    virtual int32_t GetYSizeOnLayer(uint8_t legacyLayer);                                      // 94
    virtual int32_t GetShapeOnLayer(uint8_t legacyLayer);                                      // 95
    virtual int32_t GetWidthOnLayer(uint8_t legacyLayer);                                      // 96
    // The layer comes before the margin. Both are integers, so swapped arguments compile, and the
    // margin is then cut to a byte: 300 would arrive as layer 44.
    virtual int32_t GetCorner1XOnLayer(uint8_t legacyLayer, int32_t margin);                   // 97
    virtual int32_t GetCorner1YOnLayer(uint8_t legacyLayer, int32_t margin);                   // 98
    virtual int32_t GetCorner2XOnLayer(uint8_t legacyLayer, int32_t margin);                   // 99
    virtual int32_t GetCorner2YOnLayer(uint8_t legacyLayer, int32_t margin);                   // 100
    virtual int32_t GetCorner3XOnLayer(uint8_t legacyLayer, int32_t margin);                   // 101
    virtual int32_t GetCorner3YOnLayer(uint8_t legacyLayer, int32_t margin);                   // 102
    virtual int32_t GetCorner4XOnLayer(uint8_t legacyLayer, int32_t margin);                   // 103
    virtual int32_t GetCorner4YOnLayer(uint8_t legacyLayer, int32_t margin);                   // 104
    virtual int32_t GetXOnLayer(uint8_t legacyLayer);                                          // 105
    virtual int32_t GetYOnLayer(uint8_t legacyLayer);                                          // 106
    virtual int32_t GetX2OnLayer(uint8_t legacyLayer);                                         // 107
    virtual int32_t GetY2OnLayer(uint8_t legacyLayer);                                         // 108
    // Used to carry one wrapper through an iteration. The values still belong to the previous
    // object until the next fetch, so a store straight after this call would write them into the
    // new object.
    virtual void SetHandle(PcbHandle handle);                                                  // 109
    // Changes the stored kind but cannot change the class of the wrapper, so the overrides of the
    // old kind stay in force. CreatePCBWrapperOfKind gives a wrapper of another class.
    virtual void SetObjectKind(uint8_t kind);                                                  // 110
    virtual void SetX(int32_t x);                                                              // 111
    virtual void SetY(int32_t y);                                                              // 112
    virtual void SetX2(int32_t x);                                                             // 113
    virtual void SetY2(int32_t y);                                                             // 114
    // Replaces all 16 bits. To change one, start from GetStateFlags or use the setter of that bit:
    // clearing bit 3 in 0x0018 has to give 0x0010, with bit 4 kept.
    virtual void SetStateFlags(uint16_t flags);                                                // 115
    virtual void SetObjectWord(uint16_t word);                                                 // 116
    virtual void SetLegacyLayer(uint8_t legacyLayer);                                          // 117
    virtual void SetMoveable(bool moveable);                                                   // 118
    virtual void SetNet(PcbHandle net);                                                        // 119
    virtual void SetObjectLink(int32_t link);                                                  // 120
    virtual void SetValue1(int32_t v);                                                         // 121
    virtual void SetValue2(int32_t v);                                                         // 122
    virtual void SetValue3(int32_t v);                                                         // 123
    virtual void SetTopXSize(int32_t v);                                                       // 124
    virtual void SetTopYSize(int32_t v);                                                       // 125
    virtual void SetMidXSize(int32_t v);                                                       // 126
    virtual void SetMidYSize(int32_t v);                                                       // 127
    virtual void SetBotXSize(int32_t v);                                                       // 128
    virtual void SetBotYSize(int32_t v);                                                       // 129
    virtual void SetHoleSize(int32_t v);                                                       // 130
    virtual void SetTopShape(uint8_t v);                                                       // 131
    virtual void SetMidShape(uint8_t v);                                                       // 132
    virtual void SetBotShape(uint8_t v);                                                       // 133
    virtual void SetName(const ShortString& name);                                             // 134
    // The angle is in degrees, as in slots 144 and 145, so it needs converting to radians before
    // it goes into the standard sine and cosine.
    virtual void SetRotation(double degrees);                                                  // 135
    virtual void SetWidth(int32_t v);                                                          // 136
    virtual void SetShape(int32_t v);                                                          // 137
    virtual void SetSize(int32_t v);                                                           // 138
    virtual void SetXSize(int32_t v);                                                          // 139
    virtual void SetYSize(int32_t v);                                                          // 140
    virtual void SetViaByte1(uint8_t v);                                                       // 141
    virtual void SetViaByte2(uint8_t v);                                                       // 142
    virtual void SetRadius(int32_t v);                                                         // 143
    virtual void SetStartAngle(double degrees);                                                // 144
    virtual void SetEndAngle(double degrees);                                                  // 145
    virtual void SetLineWidth(int32_t v);                                                      // 146
    virtual void SetStrokeFont(int32_t v);                                                     // 147
    virtual void SetMirrored(bool mirrored);                                                   // 148
    virtual void SetText(const ShortString& text);                                             // 149
    virtual void SetFromToByte1(uint8_t v);                                                    // 150
    // The last of the 152 slots. A virtual added after it keeps the numbers above, but moves the
    // virtuals that derived classes add of their own.
    virtual void SetFromToByte2(uint8_t v);                                                    // 151

protected:
    // BitField2 and BitField3, the start of every exchange.
    void ExchangeBitFields(uint8_t direction);
    // Whether a legacy layer number names the object's layer.
    bool OnLayer(uint8_t legacyLayer) const;
};

// Adds nothing; the base of outlines, components, nets, coordinates and
// dimensions.
class TPcbGroupObject : public TPCBObject {
public:
    using TPCBObject::TPCBObject;
};

// A component body exchanges exactly the common values.
class TPcbComponentBody : public TPCBObject {
public:
    // The class has no field and no Exchange of its own, so the base Exchange does the work. A
    // field added here would also need an Exchange override, or it would never travel to or from
    // the host.
    explicit TPcbComponentBody(PcbHandle handle = nullptr);
};

// A differential pair exchanges exactly the common values.
class TPcbDifferentialPair : public TPCBObject {
public:
    // As with the component body, the base Exchange serves this class. It has no field for a name,
    // so GetName gives the base answer and not a name fetched from the host.
    explicit TPcbDifferentialPair(PcbHandle handle = nullptr);
};

// The corners of a box rotated about its centre: the rule of slots 84..91
// for a box of width w and height h (margins added) around (cx, cy).
struct TPcbCorners {
    // X[i] and Y[i] together are one corner, so the two arrays must be filled and read with the
    // same index.
    int32_t X[4];
    int32_t Y[4];
};
// Takes the full width and height, with margins already added by the caller. At rotation 0, a box
// of 40 by 20 around (100, 50) has its corners at x 80 and 120 and y 40 and 60; a quarter turn
// gives x 90 and 110 and y 30 and 70. The results are whole numbers, so other angles lose the
// fraction.
TPcbCorners RotatedBoxCorners(int32_t cx, int32_t cy, int32_t w, int32_t h, double rotation);

// Wraps a handle in the class of its kind and fetches it; nil for a nil
// handle or a kind without a class. The caller frees the wrapper.
TPCBObject* CreatePCBObjectFromHandle(PcbHandle handle);
// The same class, unfetched: every value its default (a dimension of the
// base class; CreatePcbDimensionOfKind gives the class of a dimension kind).
TPCBObject* CreatePCBWrapperOfKind(uint8_t kind, PcbHandle handle);

// One coordinate of a host object through its wrapper: 0 / nothing for a nil
// handle or a kind without a class.
int32_t GetPCBObjectX(PcbHandle handle);
// A result of 0 can be a real coordinate or the answer for a nil handle, so check the handle first
// where that matters. For several values of one object, a single wrapper from
// CreatePCBObjectFromHandle saves making one for each call.
int32_t GetPCBObjectY(PcbHandle handle);
// Meaningful only for kinds whose class has a second point, since the base wrapper stores just X
// and Y.
int32_t GetPCBObjectX2(PcbHandle handle);
int32_t GetPCBObjectY2(PcbHandle handle);
// The text comes back only through the reference, with no result to tell a nil handle from an
// object without text. Give the variable a known value before the call if the difference matters.
void GetPCBObjectText(PcbHandle handle, ShortString& text);
// The wrapper does not outlive the call, so the change has to be stored within it. Setting X and
// then Y is two separate changes: going from (10, 20) to (30, 40), the object stands at (30, 20)
// in between.
void SetPCBObjectX(PcbHandle handle, int32_t value);
void SetPCBObjectY(PcbHandle handle, int32_t value);
// The second point is set apart from the first, so moving a whole object that has two points takes
// all four setters. One wrapper with a single store avoids the half-moved states.
void SetPCBObjectX2(PcbHandle handle, int32_t value);
void SetPCBObjectY2(PcbHandle handle, int32_t value);
