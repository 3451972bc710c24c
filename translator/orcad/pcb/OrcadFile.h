// The in-memory image of one Layout board (.MAX) or footprint library
// (.LLB): every name text of the file and one list per stored record kind,
// each record keeping its body exactly as the file holds it (the reader only
// writes name-list indexes into it). Nothing is converted here: lengths stay
// in the file's units and the translation converts them.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "WinStrings.h"

// Record kinds of the file.
enum TOrcadRecordKind : int16_t {
    okHeader = 1,
    okGlobal = 2,
    okNetClass = 3,
    okParameter = 4,
    okName = 5,
    okLayer = 6,
    okPadstack = 7,
    okFootprint = 8,
    okPackage = 9,
    okComponent = 10,
    okNet = 11,
    okConnection = 12,
    okObstacle = 13,
    okText = 14,
    okNote = 15,
    okColour = 16,
    okAttribute = 17,
    okHost = 18,
    okError = 19,
    okEndOfFile = 20,
    okNoAttribute = 21,
    okCountAttribute = 22,
    okPinAttribute = 23,
    okPin = 24,
    okSpareVia = 25,
    okObstacleInstance = 26,
};

using TRecordBody = std::vector<uint8_t>;

// Little-endian fields of a body. A field that does not lie wholly inside
// the body reads as 0 and is not written: short records are kept as the file
// holds them, and nothing is ever read or written beyond their end.
inline bool FieldFits(const TRecordBody& b, size_t offset, size_t width) {
    return offset <= b.size() && width <= b.size() - offset;
}
template <class T>
T BodyField(const TRecordBody* b, size_t offset) {
    T v{};
    if (b && FieldFits(*b, offset, sizeof(T))) std::memcpy(&v, b->data() + offset, sizeof(T));
    return v;
}
template <class T>
void SetBodyField(TRecordBody& b, size_t offset, T v) {
    if (FieldFits(b, offset, sizeof(T))) std::memcpy(b.data() + offset, &v, sizeof(T));
}
inline int32_t I32(const TRecordBody* b, size_t offset) { return BodyField<int32_t>(b, offset); }
inline int16_t I16(const TRecordBody* b, size_t offset) { return BodyField<int16_t>(b, offset); }
inline uint16_t U16(const TRecordBody* b, size_t offset) { return BodyField<uint16_t>(b, offset); }
inline uint8_t U8(const TRecordBody* b, size_t offset) { return BodyField<uint8_t>(b, offset); }
inline double F64(const TRecordBody* b, size_t offset) { return BodyField<double>(b, offset); }
// The text at offset up to its first zero byte, at most maxLength bytes and
// never beyond the body.
AnsiString BodyText(const TRecordBody* b, size_t offset, size_t maxLength);

class TOrcadRecord {
public:
    TOrcadRecord(int16_t kind, TRecordBody body) : Kind(kind), Body(std::move(body)) {}
    int16_t Kind;
    TRecordBody Body;
};

using TOrcadRecordList = std::vector<std::unique_ptr<TOrcadRecord>>;

class TOrcadPCB {
public:
    // Name and note texts in file order, with the reader's "none" fillers.
    std::vector<AnsiString> Names;
    TOrcadRecordList NetClasses, Layers, Padstacks, Footprints, Packages, Components, Nets, Connections,
        Obstacles, Texts, Attributes, Globals, Parameters, Hosts, Errors, Colours, Pins, SpareVias,
        ObstacleInstances;

    // The list that keeps records of a kind; nullptr for kinds not stored.
    TOrcadRecordList* ListOf(int16_t kind);
    // A name record appends its text; a stored kind takes the body over and
    // answers the record; other kinds store nothing (nullptr).
    TOrcadRecord* AddRecord(TRecordBody body, int16_t kind);

    // Bodies by record number (1-based) or position (0-based); nullptr
    // outside the list.
    TRecordBody* FootprintByNumber(int32_t n) { return Numbered(Footprints, n); }
    TRecordBody* PackageByNumber(int32_t n) { return Numbered(Packages, n); }
    TRecordBody* PadstackByNumber(int32_t n) { return Numbered(Padstacks, n); }
    TRecordBody* NetByNumber(int32_t n) { return Numbered(Nets, n); }
    TRecordBody* ComponentAt(int32_t i) { return At(Components, i); }
    TRecordBody* ConnectionAt(int32_t i) { return At(Connections, i); }
    TRecordBody* ObstacleAt(int32_t i) { return At(Obstacles, i); }
    TRecordBody* TextAt(int32_t i) { return At(Texts, i); }
    TRecordBody* AttributeAt(int32_t i) { return At(Attributes, i); }
    TRecordBody* LayerAt(int32_t i) { return At(Layers, i); }
    TRecordBody* ColourAt(int32_t i) { return At(Colours, i); }
    // The first global record; nullptr when the file had none.
    TRecordBody* GlobalRecord() { return At(Globals, 0); }

    // The name at a list index, cut to 255 characters; "" outside the list.
    AnsiString NameAt(int64_t i) const;

private:
    static TRecordBody* At(TOrcadRecordList& list, int64_t i) {
        return i >= 0 && i < static_cast<int64_t>(list.size()) ? &list[static_cast<size_t>(i)]->Body : nullptr;
    }
    static TRecordBody* Numbered(TOrcadRecordList& list, int64_t n) { return At(list, n - 1); }
};

// "Etch", "Plane", "Documentation", "Jumper", "Drill", "Spare"; any other
// value (combinations too) "Unknown".
AnsiString LayerKindName(int32_t kind);

// Colour values: the low 28 bits are the colour; 0x10000000 and above hide.
inline bool IsVisibleColour(uint32_t value) { return value < 0x10000000u; }
inline uint32_t ColourBits(uint32_t value) { return value & 0x0FFFFFFFu; }

// Finds repeated track segments: one node per segment, keyed by its low and
// high X and Y and two further keys; a segment whose keys the tree already
// holds is a repeat.
class TTrackTree {
public:
    struct TNode {
        int32_t Keys[6] = {};
        TNode* Child[4] = {};
    };

    // The root holds (w, h, w, h, 0, 0).
    TTrackTree(int32_t width, int32_t height);
    ~TTrackTree();
    TTrackTree(const TTrackTree&) = delete;
    TTrackTree& operator=(const TTrackTree&) = delete;

    // Stores the node unless an equal one is held; Inserted tells which. The
    // tree takes the node when it is stored; otherwise the caller keeps it.
    // Iterative, so a long run of ordered segments cannot exhaust the stack.
    TNode* Insert(TNode* node);
    // Keys given directly; true when the segment is new.
    bool InsertKeys(int32_t lowX, int32_t highX, int32_t lowY, int32_t highY, int32_t k5, int32_t k6);

    TNode* Root = nullptr;
    bool Inserted = false;
};
