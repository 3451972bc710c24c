// The wrappers of the host's PCB objects: each holds a host handle and a
// copy of the object's values, reads the copy from the host (Exchange(1)),
// lets the caller change fields and writes it back (Exchange(0), or 2 for a
// placed component). Values the loader does not change go back exactly as
// the host gave them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "RT_PcbApi.h"

namespace barbican {

// Host object kinds.
enum : uint8_t {
    // CreateWrapperForHandle matches the host's ids against these values, so they must stay equal
    // to the host's numbers. 16, 17 and 19 have no name here and no wrapper.
    okArc = 1, okPad = 2, okVia = 3, okTrack = 4, okText = 5, okFill = 6, okFromTo = 7, okNet = 8, okComponent = 9,
    okPolygon = 10, okDimension = 11, okCoordinate = 12, okClass = 13, okRule = 14, okManualFromTo = 15,
    okPadstack = 18, okBoardOutline = 20
};

// The host keeps layers as its own 32-bit value; the loader speaks the
// 8-bit layer numbers 0..82. A value read and not changed goes back as read.
class THostLayer {
public:
    uint8_t Get() const { return legacy_; }
    // Changes the 8-bit number alone; the 32-bit value is worked out at the next write.
    void Set(uint8_t layer) { legacy_ = layer; }
    // The pointer refers to this object's own member, so the object must stay in place during the
    // host call.
    uint32_t* ForExchange(uint8_t direction);
    void AfterExchange(uint8_t direction);

private:
    uint8_t legacy_ = 0;
    // The number as last fetched; a difference from legacy_ shows that the caller chose another
    // layer.
    uint8_t readLegacy_ = 0;
    uint32_t host_ = 0;
    // False until the first successful fetch. Before that a write has to convert legacy_, since
    // host_ holds nothing from the host.
    bool read_ = false;
};

// Base of the wrappers, holding the fields shared by many kinds; an override fills just those its
// host entry knows. The handle is not owned: destroying a wrapper leaves the host object alone.
class TPCBObject {
public:
    // Makes no host call, so the fields hold defaults until a fetch. A store before that would
    // send those defaults to the host.
    TPCBObject(uint8_t objectId, PcbHandle handle) : Handle(handle), ObjectId(objectId) {}
    virtual ~TPCBObject() = default;

    // Virtual so that code holding a base pointer, such as CreateWrapperForHandle, moves the full
    // set of fields of the real kind.
    virtual int32_t Exchange(uint8_t direction);

    int32_t GetBoundingRectangle(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) const;
    bool IsFromUser() const;
    int32_t Invalidate() const;
    bool TestFlag(int bit) const { return (Flags >> bit) & 1; }
    void SetFlag(int bit, bool value) {
        // The result of the unsigned arithmetic is cut back to 16 bits, so bit must be 0 to 15.
        // Setting bit 3 of 0x0100 gives 0x0108.
        Flags = static_cast<uint16_t>(value ? Flags | (1u << bit) : Flags & ~(1u << bit));
    }
    bool TestExtFlag(int bit) const { return (FlagsExt >> bit) & 1; }
    // Both write at once.
    void SetFlag3(bool value) {
        SetFlag(3, value);
        // The store sends the whole copy, so other fields changed earlier are written with the
        // flag.
        Exchange(cPcbStore);
    }
    void SetFlag8Clear(bool value) {
        // The sense is inverted: true clears bit 8 and false sets it.
        SetFlag(8, !value);
        Exchange(cPcbStore);
    }

    uint8_t GetLayer() const { return Layer.Get(); }
    void SetLayer(uint8_t layer) { Layer.Set(layer); }
    // Kinds without a second point answer the first one, so Corners treats them as a single point
    // grown by the expansion.
    virtual int32_t GetX2() const { return X; }
    virtual int32_t GetY2() const { return Y; }
    // Ignored by kinds without a second point; the empty body lets HandleSetX2 work on any
    // wrapper.
    virtual void SetX2(int32_t) {}
    virtual void SetY2(int32_t) {}
    virtual double GetRotation() const { return 0.0; }
    virtual std::string GetName() const { return {}; }
    virtual std::string GetText() const { return {}; }
    // A kind with a single size has it on its own layer and 0 on the others.
    virtual int32_t GetXSizeOnLayer(uint8_t layer) const { return layer == GetLayer() ? GetSize() : 0; }
    virtual int32_t GetYSizeOnLayer(uint8_t layer) const { return layer == GetLayer() ? GetSize() : 0; }
    virtual int32_t GetSize() const { return 0; }

    // Corners of the object's rectangle, turned by its rotation and grown
    // by expansion on every side: A, B, C, D as x, y pairs.
    void Corners(int32_t expansion, int32_t corners[8]) const;

    PcbHandle Handle;
    uint8_t ObjectId;
    int32_t X = 0;
    int32_t Y = 0;
    uint16_t Flags = 0;
    uint8_t FlagsExt = 0;
    // The host's own value, kept so that a store can hand it back; the same holds for HostByte and
    // HostValue.
    uint16_t HostWord = 0;
    THostLayer Layer;
    uint8_t HostByte = 0;
    PcbHandle Net = nullptr;
    int32_t HostValue = 0;

protected:
    // The bit field before each primitive's own exchange.
    void ExchangeBitField(uint8_t direction);
};

// A pad has one centre and a size per layer, and does not override GetX2 or GetY2. Corners
// therefore covers just the centre and the expansion; CornersOnLayer gives the pad's real
// rectangle.
class TPcbPad : public TPCBObject {
public:
    explicit TPcbPad(PcbHandle handle) : TPCBObject(okPad, handle) {}
    int32_t Exchange(uint8_t direction) override;
    std::string GetName() const override { return Name; }
    // Cuts to the 20 characters that Exchange sends, so the copy already shows what the host will
    // get.
    void SetName(const std::string& name) { Name = name.substr(0, 20); }
    double GetRotation() const override { return Rotation; }
    int32_t GetXSizeOnLayer(uint8_t layer) const override;
    int32_t GetYSizeOnLayer(uint8_t layer) const override;
    uint8_t GetShapeOnLayer(uint8_t layer) const;
    int32_t GetWidthOnLayer(uint8_t layer) const;
    void CornersOnLayer(uint8_t layer, int32_t expansion, int32_t corners[8]) const;
    // The ends of the pad's centre line on a layer: x1, y1, x2, y2.
    void EndsOnLayer(uint8_t layer, int32_t ends[4]) const;

    int32_t TopXSize = 0, TopYSize = 0, MidXSize = 0, MidYSize = 0, BotXSize = 0, BotYSize = 0, HoleSize = 0;
    uint8_t TopShape = 0, MidShape = 0, BotShape = 0;
    std::string Name;  // at most 20 characters
    uint8_t PadByteA = 0;
    double Rotation = 0.0;
    uint8_t PadByteB = 0;
    // The host's further pad values, carried unchanged.
    PcbShortString PadText1{}, PadText2{}, PadText3{};
    int32_t PadValue1 = 0, PadValue2 = 0, PadValue3 = 0, PadValue4 = 0, PadValue6 = 0;
    int64_t PadValue5 = 0;
    uint8_t PadByte3 = 0, PadByte4 = 0, PadFlagA = 0, PadFlagB = 0;
};

class TPcbTrack : public TPCBObject {
public:
    explicit TPcbTrack(PcbHandle handle) : TPCBObject(okTrack, handle) {}
    int32_t Exchange(uint8_t direction) override;
    int32_t GetX2() const override { return X2; }
    int32_t GetY2() const override { return Y2; }
    void SetX2(int32_t v) override { X2 = v; }
    void SetY2(int32_t v) override { Y2 = v; }
    int32_t X2 = 0, Y2 = 0, Width = 0, ExtraA = 0, ExtraB = 0, ExtraC = 0;
};

// The inherited GetXSizeOnLayer answers Size when the layer equals the via's own and 0 otherwise.
// GetSizeOnLayer asks the host instead, for any layer.
class TPcbVia : public TPCBObject {
public:
    explicit TPcbVia(PcbHandle handle) : TPCBObject(okVia, handle) {}
    int32_t Exchange(uint8_t direction) override;
    int32_t GetSize() const override { return Size; }
    int32_t GetSizeOnLayer(uint8_t layer) const;
    int32_t Size = 0, HoleSize = 0;
    uint8_t StartLayer = 0, EndLayer = 0;
    uint8_t ViaFlagA = 0, ViaFlagB = 0;  // host values
};

class TPcbFill : public TPCBObject {
public:
    explicit TPcbFill(PcbHandle handle) : TPCBObject(okFill, handle) {}
    int32_t Exchange(uint8_t direction) override;
    int32_t GetX2() const override { return X2; }
    int32_t GetY2() const override { return Y2; }
    void SetX2(int32_t v) override { X2 = v; }
    void SetY2(int32_t v) override { Y2 = v; }
    double GetRotation() const override { return Rotation; }
    int32_t X2 = 0, Y2 = 0, ExtraA = 0;
    double Rotation = 0.0;
};

// Has no second point and no GetSize, so the inherited Corners sees X and Y alone and ignores
// Radius.
class TPcbArc : public TPCBObject {
public:
    explicit TPcbArc(PcbHandle handle) : TPCBObject(okArc, handle) {}
    int32_t Exchange(uint8_t direction) override;
    int32_t Radius = 0;
    double StartAngle = 0.0, EndAngle = 0.0;
    int32_t LineWidth = 0, ExtraA = 0;
};

class TPcbText : public TPCBObject {
public:
    explicit TPcbText(PcbHandle handle) : TPCBObject(okText, handle) {}
    int32_t Exchange(uint8_t direction) override;
    std::string GetText() const override { return Text; }
    // Cuts at the limit Exchange applies, so the copy does not hold text that a store would drop.
    void SetText(const std::string& text) { Text = text.substr(0, 254); }
    double GetRotation() const override { return Rotation; }
    int32_t GetSize() const override { return Size; }
    int32_t Size = 0, FontId = 0;
    double Rotation = 0.0;
    uint8_t Mirrored = 0;
    std::string Text;  // at most 254 characters
    int32_t LineWidth = 0, ExtraB = 0, ExtraC = 0;
};

// X and Y belong to FromLayer, X2 and Y2 to ToLayer. The inherited Layer is not exchanged for this
// kind.
class TPcbFromTo : public TPCBObject {
public:
    explicit TPcbFromTo(PcbHandle handle) : TPCBObject(okFromTo, handle) {}
    int32_t Exchange(uint8_t direction) override;
    int32_t GetX2() const override { return X2; }
    int32_t GetY2() const override { return Y2; }
    void SetX2(int32_t v) override { X2 = v; }
    void SetY2(int32_t v) override { Y2 = v; }
    int32_t X2 = 0, Y2 = 0;
    uint8_t FromLayer = 0, ToLayer = 0;
};

// Joins names instead of points; the inherited coordinates and flags are not exchanged and keep
// their defaults.
class TPcbManualFromTo : public TPCBObject {
public:
    explicit TPcbManualFromTo(PcbHandle handle) : TPCBObject(okManualFromTo, handle) {}
    int32_t Exchange(uint8_t direction) override;
    std::string NameA, NameB, NameC;
    int32_t Value = 0;
};

class TPcbNet : public TPCBObject {
public:
    explicit TPcbNet(PcbHandle handle) : TPCBObject(okNet, handle) {}
    int32_t Exchange(uint8_t direction) override;
    std::string GetName() const override { return Name; }
    std::string Name;
    uint8_t NetByte = 0;
    int32_t NetValue = 0;
};

class TPCBObjectClass : public TPCBObject {
public:
    explicit TPCBObjectClass(PcbHandle handle) : TPCBObject(okClass, handle) {}
    int32_t Exchange(uint8_t direction) override;
    std::string Name;
    uint8_t MemberKind = 0;  // 0 nets, 1 components
    uint8_t ClassByte = 0;
    // Member names in host order. A store replaces the host's list with this one, so an empty list
    // empties the class.
    std::vector<std::string> Members;
};

class TPcbCoordinate : public TPCBObject {
public:
    explicit TPcbCoordinate(PcbHandle handle) : TPCBObject(okCoordinate, handle) {}
    int32_t Exchange(uint8_t direction) override;
    int32_t CoordValue[6] = {};
};

class TPcbDimension : public TPCBObject {
public:
    // Size of the inline References table and the upper limit for ReferenceCount; both must change
    // together.
    static constexpr int32_t cMaxReferences = 200;
    explicit TPcbDimension(PcbHandle handle) : TPCBObject(okDimension, handle) {}
    int32_t Exchange(uint8_t direction) override;
    uint8_t DimensionKind = 8;
    int32_t DimValue[19] = {};  // DimValue1..18 at [1..18]
    uint8_t DimByte[5] = {};     // DimByte1..4 at [1..4]
    PcbShortString DimText1{}, DimText2{}, DimText3{};
    double DimFloat = 0.0;
    struct Reference {
        PcbHandle Object = nullptr;
        int32_t X = 0, Y = 0, Anchor = 0;
    };
    // Stored inside the object, which makes it large; CreateWrapperForHandle builds it on the
    // heap. Entries from ReferenceCount on are not exchanged.
    Reference References[cMaxReferences];
    int32_t ReferenceCount = 0;
};

// One vertex record of a polygon's table.
constexpr int32_t cPolygonSegments = 501;
// One less than the table, which leaves a record for the closing vertex: 501 - 1 = 500.
constexpr int32_t cPolygonMaxVertices = cPolygonSegments - 1;

class TPcbPolygon : public TPCBObject {
public:
    // The kind is a parameter so that the board outline can share this class and its exchange.
    explicit TPcbPolygon(PcbHandle handle, uint8_t kind = okPolygon) : TPCBObject(kind, handle) {}
    int32_t Exchange(uint8_t direction) override;
    uint8_t PolyByteA = 0, PolyByteB = 0, PolyByteC = 0, PolyByteD = 0;
    int32_t PolyValueA = 0, PolyValueB = 0, PolyValueC = 0;
    // Exchange limits this to 0..500 before a write and after a successful fetch, so a larger
    // value set by a caller is lowered in the copy as well.
    int32_t VertexCount = 0;
    PcbSegmentRecord Segments[cPolygonSegments] = {};
    uint8_t PolyByteE = 0, PolyByteF = 0;
};

// Differs from a polygon in the object id alone; fields and exchange are inherited.
class TPcbBoardOutline : public TPcbPolygon {
public:
    explicit TPcbBoardOutline(PcbHandle handle) : TPcbPolygon(handle, okBoardOutline) {}
};

class TPcbComponent : public TPCBObject {
public:
    explicit TPcbComponent(PcbHandle handle) : TPCBObject(okComponent, handle) {}
    int32_t Exchange(uint8_t direction) override;
    // The designator text.
    std::string GetName() const override;
    double GetRotation() const override { return Rotation; }
    std::string UniqueId;
    int32_t ChannelOffset = 0;
    // Handles of separate text objects. To change the designator, change the text object behind
    // NameText; GetName merely reads it.
    PcbHandle NameText = nullptr, CommentText = nullptr;
    std::string Pattern;  // at most 250 characters
    uint8_t NameByte = 0, CommentByte = 0;
    int32_t CompValue = 0;
    double Rotation = 0.0;
    uint8_t CompByte = 0;
    int32_t ExtValue = 0;
    uint8_t ExtByteA = 0, ExtByteB = 0;
    int32_t ExtValueB = 0;
};

// Carries a rule as bytes, texts and numbers in host form. It has the same object id as
// TPcbRuleExt, so ObjectId does not tell the two classes apart.
class TPcbRule : public TPCBObject {
public:
    explicit TPcbRule(PcbHandle handle) : TPCBObject(okRule, handle) {}
    int32_t Exchange(uint8_t direction) override;
    uint8_t RuleBytes[9] = {};  // RuleKind and the further bytes, in exchange order
    PcbShortString RuleTexts[10] = {};
    int32_t RuleValues[4] = {};
};

// One entry of a rule's scope.
struct TScopeEntry {
    uint8_t ScopeKind = 0;
    std::string ScopeName;
    uint8_t ScopeByteA = 0, ScopeObjectKind = 0;
    int32_t ScopeValue1 = 0, ScopeValue2 = 0, ScopeValue3 = 0, ScopeValue4 = 0;
};

// Not a host object of its own: it is addressed by the rule's handle and an index, and therefore
// stands outside TPCBObject.
class TPcbScope {
public:
    TPcbScope(PcbHandle rule, uint8_t index) : Rule(rule), Index(index) {}
    int32_t Exchange(uint8_t direction);
    PcbHandle Rule;
    uint8_t Index;
    std::vector<TScopeEntry> Entries;
};

// The two scopes are exchanged with the rule, so one store rewrites both in the host. They are
// built with indices 0 and 1, by which the host tells them apart.
class TPcbRuleExt : public TPCBObject {
public:
    explicit TPcbRuleExt(PcbHandle handle) : TPCBObject(okRule, handle), Scope1(handle, 0), Scope2(handle, 1) {}
    int32_t Exchange(uint8_t direction) override;
    uint8_t RuleKind = 0;
    std::string RuleName;
    uint8_t RuleByteA = 0, RuleByteB = 0;
    TPcbScope Scope1, Scope2;
};

// One layer of a pad stack.
struct TPadDef {
    uint8_t Shape = 0;
    int32_t XSize = 0, YSize = 0;
};

class TPCBPadstackObject : public TPCBObject {
public:
    explicit TPCBPadstackObject(PcbHandle handle) : TPCBObject(okPadstack, handle) {}
    // Non-zero when any of the calls answered 1.
    int32_t Exchange(uint8_t direction) override;
    std::string Name;  // at most 251 characters
    // Indexed directly by layer number, so element 0 stays unused and the array needs 83 places.
    TPadDef Layers[83];  // layers 1..82
};

// The wrapper of the host object's kind, read; nullptr for kinds without one.
std::unique_ptr<TPCBObject> CreateWrapperForHandle(PcbHandle handle);

// These functions suit a single access by handle, since each get or set of a value builds and
// fetches a new wrapper. Null handles are accepted and give 0 or an empty text.
uint8_t HandleGetObjectId(PcbHandle handle);
int32_t HandleGetX(PcbHandle handle);
int32_t HandleGetY(PcbHandle handle);
int32_t HandleGetX2(PcbHandle handle);
int32_t HandleGetY2(PcbHandle handle);
std::string HandleGetText(PcbHandle handle);
// Writes to the host at once. A wrapper the caller already holds does not see the change, and
// storing that wrapper later would put its old value back.
void HandleSetX(PcbHandle handle, int32_t value);
void HandleSetY(PcbHandle handle, int32_t value);
void HandleSetX2(PcbHandle handle, int32_t value);
void HandleSetY2(PcbHandle handle, int32_t value);

}  // namespace barbican
