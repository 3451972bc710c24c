// The flat entry points of the host's PCB library "QelPcb.dll".
//
// One table, PCBAPI_ENTRIES, lists every entry in binding order with its C
// signature. The binder in the runtime expands it into its slot table and
// wrappers, the host's PCB library expands it into its exports, and the
// recording stub used by the tests expands it into recorders, so names,
// order and argument lists exist exactly once.
//
//   PCBAPI_ENTRIES(X) calls, for each entry in binding order,
//     X(PREFIX, NAME, RESULT, NEUTRAL, WRAP, PARAMS, ARGS)
//   PREFIX   PcbApi_ (or PCBAPI_ for the three upper-case names); the export
//            is PREFIX##NAME, the runtime's wrapper Pcb_##NAME
//   RESULT   the entry's result type
//   NEUTRAL  what the wrapper answers when the entry is missing
//   WRAP     AUTO: the binder writes the plain wrapper; OWN: the wrapper does
//            more than forward and is written by hand; NONE: nothing calls the
//            entry, it is bound but has no wrapper
//   PARAMS   the parameter list, in parentheses, with names
//   ARGS     the same names, in parentheses
//
// Conventions of the values (all by the host's own rules):
//  - the exchange direction is one byte first: 0 store the caller's values
//    into the host object, 1 fetch them, 2 store a placed component;
//  - then the handle, then one pointer per value, in the order of the
//    object's exchange; every pointee is input on a store and output on a
//    fetch;
//  - integers and coordinates are 32-bit (host units of 1/10000 mil), angles
//    and the other 64-bit reals are doubles, layers are the host's 32-bit
//    layer value (TV7_Layer::Value) unless a legacy layer byte is named;
//  - texts are zero-terminated char* or PcbShortString (a length byte and up
//    to 255 characters);
//  - handles are pointer-sized.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// An object, board, iterator or rule handle of the host.
using PcbHandle = void*;

// Exchange directions.
constexpr uint8_t cPcbStore = 0;
// The same entry and the same argument list serve both directions, so this byte alone decides
// whether the pointees are read or written. A store takes the whole list: to change one value,
// fetch into a set of variables, alter the one, then store with the same set, since the list has
// no marks for values to leave alone. Look at the row before passing the byte: most exchanges take
// it first, but QueryBoardLayerPairsCount takes it last, after board and count, and entries such
// as SetPadSizeOnLayer or GetNextObject have no direction byte.
constexpr uint8_t cPcbFetch = 1;
// This is a second store value, so the pointees are inputs here as they are for 0. Code that
// branches on the direction must therefore not take "not cPcbStore" to mean a fetch: with 2 it
// would write over the caller's values instead of reading them. Comparing with cPcbFetch splits
// the three values correctly, because 1 is the one direction in which the pointees are outputs.
constexpr uint8_t cPcbStorePlaced = 2;  // a placed component, stored with its primitives

// A length-prefixed text of at most 255 characters, as the host reads and
// writes it.
struct PcbShortString {
    // Byte 0 holds the length and bytes 1 to 255 hold the text, with no terminating zero. "GND" is
    // stored as 3, 'G', 'N', 'D', and whatever follows is not part of the text. The array has no
    // initializer, so a default-constructed object has an indeterminate length; it must go through
    // Assign or From, or be filled by a fetch, before Length or Str is called. Don't hand Bytes +
    // 1 to a function that expects a char* text, as that would read on past the length.
    uint8_t Bytes[256];

    // The byte is unsigned, so lengths above 127 come out right: a stored 200 gives 200, not a
    // negative number. The result lies between 0 and 255, which means the text it describes cannot
    // reach beyond the array, whatever value byte 0 holds. It counts bytes, not characters, which
    // matters for a multi-byte encoding.
    size_t Length() const { return Bytes[0]; }
    // The string is built from a pointer and an explicit count, because there is no terminator to
    // search for; zero bytes inside the text are kept as well. Adding 1 skips the length byte.
    // With the largest length, 255, the last byte copied is Bytes[255], the end of the array, and
    // with length 0 the result is an empty string. The result owns its own copy, so it stays valid
    // after this object is overwritten by a later exchange.
    std::string Str() const { return std::string(reinterpret_cast<const char*>(Bytes + 1), Bytes[0]); }
    // Sets the length and the text bytes and leaves the rest of the array as it was. After
    // "TopLayer" and then "GND", byte 0 is 3 and bytes 4 to 8 still hold "Layer". Two objects with
    // equal texts can therefore differ as raw memory, so compare them through Str and not with
    // memcmp. The text must not view this object's own Bytes: the length byte is written before
    // the copy, and memcpy requires ranges that don't overlap.
    void Assign(std::string_view text) {
        // Longer texts are cut without notice: 300 bytes become the first 255, and the method
        // returns nothing that would tell the caller. A caller for whom the whole text matters,
        // such as one passing a long path or rule expression, has to compare text.size() with 255
        // beforehand. The cut counts bytes, so in a multi-byte encoding it can fall in the middle
        // of a character.
        size_t n = text.size() < 255 ? text.size() : 255;
        // The cap above has to come first, because this cast keeps just the low eight bits. With n
        // limited to 255 nothing is lost; without the limit a text of 256 bytes would be recorded
        // as length 0 and one of 300 as length 44.
        Bytes[0] = static_cast<uint8_t>(n);
        // An empty string_view may have a null data() pointer, and memcpy must not be given a null
        // pointer even for zero bytes, hence the test. For n = 0 the length byte written above
        // already makes the text empty. For n = 255 the copy fills Bytes[1] to Bytes[255], exactly
        // up to the end of the array. No terminator is added, as the length byte does that job.
        if (n) std::memcpy(Bytes + 1, text.data(), n);
    }
    // Makes the value for a call in one step, with the same cut at 255 bytes as Assign. The
    // entries take a PcbShortString by address, and the built-in & cannot be applied to the
    // temporary this returns, so keep the result in a named variable that lives until the call is
    // over. That variable must be non-const when the entry's parameter is a plain PcbShortString*,
    // as it is in the exchanges that can also fetch.
    static PcbShortString From(std::string_view text) {
        // The object starts without set bytes; Assign in the next step gives it its length and
        // text. The bytes past the text stay indeterminate, and Str and Length don't read them.
        // Anything that would write out all 256 bytes, such as a file dump or a hash, has to clear
        // the array first.
        PcbShortString s;
        s.Assign(text);
        return s;
    }
};
// The entries receive this struct as a bare address, so the compiler cannot notice when the layout
// drifts from the length byte plus 255 characters that the other side reads and writes. This check
// can. The member functions add nothing to the size because none is virtual; a virtual function or
// a further data member would change it, and a virtual one would usually also move the length byte
// away from offset 0.
static_assert(sizeof(PcbShortString) == 256);

// A block of bytes whose meaning is the host's, passed by address.
template <size_t N>
struct PcbBlock {
    // The wrapper gives a byte array a type of its own, so an entry's pointer parameter carries
    // the size: a PcbPrinterBlock* is not accepted where a PcbEmbeddedData* is wanted, which a
    // plain uint8_t* would allow. Two aliases with the same N are however one and the same type,
    // so the compiler would not tell them apart. The bytes start out unset and have alignment 1;
    // read or write a wider number inside them with memcpy and not through a cast pointer.
    uint8_t Bytes[N];
};

// Two 64-bit reals passed by one address (the grid pairs of the board).
struct PcbDoublePair {
    // QueryBoardGridsEx takes two of these, gridPair1 and gridPair2, in the middle of a list where
    // its other reals have a pointer each. The pair is therefore one argument that covers two
    // values: First at offset 0 and Second at offset 8. Passing the address of a lone double
    // through a cast would let a fetch write 8 bytes beyond it.
    double First;
    // It must directly follow First, since the entry gets no separate pointer to it. Like First it
    // starts unset, so both have to be filled before a store, even if just one of the two is to
    // change.
    double Second;
};
// Two 8-byte reals with no gap make 16 bytes. As the pair crosses the library border by address, a
// member added or changed to another type would still compile on both sides without this check,
// and the second value would be read from the wrong place.
static_assert(sizeof(PcbDoublePair) == 16);

#pragma pack(push, 1)
// One vertex record of a polygon, split plane or board outline (37 bytes).
struct PcbSegmentRecord {
    // The kind describes the side that arrives at this vertex, so for a straight side its start is
    // the vertex of the record before. In an outline of N vertices the closing side, from vertex
    // N-1 back to vertex 0, is thus the one described by record N, the repeated vertex 0. For a
    // square, records 0 to 3 are the corners and record 4 carries the closing side. Code that
    // reverses or rotates an outline must move the kinds along with their sides, not just copy
    // them with the points.
    uint8_t Kind;  // 0: a straight segment ending at this vertex
    // Under the one-byte packing this sits at offset 1, not on a 4-byte boundary. Reading and
    // assigning the member directly is fine, as the compiler knows the packing, but don't pass its
    // address on as an int32_t*, which promises an alignment it lacks; copy it to a local variable
    // first. In units of 1/10000 mil, 1 mil is 10000 and 1 inch is 10000000, so the 32-bit range
    // ends near 214748 mil, about 214.7 inches either way. Sums and products of coordinates should
    // be done in 64 bits or in double.
    int32_t X;
    // It sits at offset 5, so the rule about taking its address holds here too. When an outline is
    // built by hand, X and Y of record N must equal those of record 0, or the outline does not
    // close.
    int32_t Y;
    // These 28 bytes start at offset 9 and bring the record to 37. They are kept as raw bytes
    // because nothing here interprets them; when records are copied, shifted or stored back after
    // a fetch, take the bytes along unchanged, or a side whose kind is not 0 loses its values. For
    // new records, clear them, since the array has no initial value and a store passes it on as it
    // is.
    uint8_t HostValues[28];  // the host's further values of other kinds
};
#pragma pack(pop)
static_assert(sizeof(PcbSegmentRecord) == 37);

// The records of one outline: N vertices, vertex 0 repeated at index N.
constexpr int32_t PcbMaxSegmentRecords = 5001;
// One record is reserved for the repeated vertex 0: 5001 records leave room for 5000 distinct
// vertices, in indices 0 to 4999, with the copy at index 5000. Check a vertex count against this
// limit and an array size against PcbMaxSegmentRecords; mixing them up is off by one. QueryPolygon
// and QuerySplitPlane take a count pointer and a record pointer but no capacity, so give a fetch
// the full array. That is 5001 * 37 = 185037 bytes, a good deal for a stack frame.
constexpr int32_t PcbMaxOutlineVertices = PcbMaxSegmentRecords - 1;

// The per-plane connection bytes of the pad cache (internal planes 1..16).
using PcbPlaneConnections = PcbBlock<16>;
// The embedded object's data.
using PcbEmbeddedData = PcbBlock<4096>;
// The printer options' fixed block.
using PcbPrinterBlock = PcbBlock<27>;

// Value lists that several entries share.
#define PCBAPI_COMMON_PARAMS \
    uint16_t *stateFlags, uint16_t *objectWord, uint32_t *layer, PcbHandle *net, uint8_t *moveable, int32_t *objectLink
// The names must stay in the order of PCBAPI_COMMON_PARAMS, because rows use both macros at the
// same position, one for the declaration and one for the forwarded call. Swapping stateFlags and
// objectWord here would still compile, as both are uint16_t*, and would exchange the two values.
// It has no parentheses of its own, since it is placed in the middle of a list. Some rows spell
// their values out because they differ: QueryVia has a one-byte layer, QueryPrimitive puts
// objectLink before moveable, and QueryPolygon has no objectLink.
#define PCBAPI_COMMON_ARGS stateFlags, objectWord, layer, net, moveable, objectLink

// Entries whose values no caller of this system describes take this shape;
// they are bound and exported like the others, and nothing calls them.
#define PCBAPI_GENERIC_PARAMS (PcbHandle handle, void* args)
// Unlike PCBAPI_COMMON_ARGS this includes its parentheses, because it is the whole ARGS part of a
// row. They also keep the comma inside from splitting it into two macro arguments when it is
// handed on to X. The two names must match those in PCBAPI_GENERIC_PARAMS.
#define PCBAPI_GENERIC_ARGS (handle, args)
// Fills in the five parts a placeholder row shares. The signature is not a description of the
// entry's real arguments, so don't call through it: to use such an entry, replace its row, at the
// same position, with a full X row. X arrives as a macro name and is expanded when the result is
// scanned again, so PCBAPI_GENERIC(PCBAPI_DECLARE_SLOT, PcbApi_, CleanNet) ends up as
// PcbSlot_CleanNet. NAME is macro-expanded on its way through here, so an object-like macro with
// an entry's name would alter it, which does not happen in direct rows.
#define PCBAPI_GENERIC(X, PREFIX, NAME) \
    X(PREFIX, NAME, int32_t, 0, NONE, PCBAPI_GENERIC_PARAMS, PCBAPI_GENERIC_ARGS)

// clang-format off
#define PCBAPI_ENTRIES(X) \
    /* Editor state and user interaction (23) */ \
    PCBAPI_GENERIC(X, PcbApi_, QueryFocusedPrimitive) \
    PCBAPI_GENERIC(X, PcbApi_, GetCurrentComponent) \
    X(PcbApi_, GetCurrentBoardHandle, PcbHandle, nullptr, AUTO, (), ()) \
    X(PcbApi_, SendCommand, int32_t, 0, AUTO, \
      (const char* process, char* parameters, uint16_t size, uint32_t flags), \
      (process, parameters, size, flags)) \
    PCBAPI_GENERIC(X, PcbApi_, GetCurrentEditorWindow) \
    X(PcbApi_, Percent_Init, void, void(), AUTO, (const PcbShortString* caption, int32_t total), (caption, total)) \
    X(PcbApi_, Percent_Update, void, void(), AUTO, (), ()) \
    PCBAPI_GENERIC(X, PcbApi_, Percent_UpdateByNumber) \
    X(PcbApi_, Percent_Finish, void, void(), AUTO, (), ()) \
    PCBAPI_GENERIC(X, PcbApi_, ClearUndoRedo) \
    PCBAPI_GENERIC(X, PcbApi_, SetCurrentBoardHandle) \
    X(PcbApi_, GetBoardHandleFromFileName, PcbHandle, nullptr, AUTO, (const PcbShortString* path), (path)) \
    X(PcbApi_, GetBoardHandleFromFullFileName, PcbHandle, nullptr, AUTO, (const PcbShortString* path), (path)) \
    PCBAPI_GENERIC(X, PcbApi_, GetObjectAtCursor) \
    PCBAPI_GENERIC(X, PcbApi_, GetObjectAtXYAskUserIfAmbiguous) \
    PCBAPI_GENERIC(X, PcbApi_, ExecuteMacroExt) \
    PCBAPI_GENERIC(X, PcbApi_, ExecuteMacro) \
    PCBAPI_GENERIC(X, PcbApi_, CleanNet) \
    PCBAPI_GENERIC(X, PcbApi_, RunNetAnalyser) \
    PCBAPI_GENERIC(X, PcbApi_, LoadComponentFromLibrary) \
    PCBAPI_GENERIC(X, PcbApi_, ChooseRectangleByCorners) \
    PCBAPI_GENERIC(X, PcbApi_, ChooseLocation) \
    PCBAPI_GENERIC(X, PcbApi_, QueryCursorLocation) \
    /* Object creation, destruction, containers and display (19) */ \
    X(PcbApi_, ReplicateObject, PcbHandle, nullptr, AUTO, (PcbHandle object), (object)) \
    X(PcbApi_, CreateObject, PcbHandle, nullptr, AUTO, (uint8_t kind), (kind)) \
    X(PcbApi_, CreateDimensionObject, PcbHandle, nullptr, AUTO, (uint8_t kind), (kind)) \
    X(PcbApi_, DestroyObject, int32_t, 0, AUTO, (PcbHandle object), (object)) \
    X(PcbApi_, CreateRuleObject, PcbHandle, nullptr, AUTO, (uint8_t kind), (kind)) \
    PCBAPI_GENERIC(X, PcbApi_, CreateRule_FromParameters) \
    X(PcbApi_, CreateClassObject, PcbHandle, nullptr, AUTO, (uint8_t kind), (kind)) \
    X(PcbApi_, CreateClassObjectEx, PcbHandle, nullptr, AUTO, (uint8_t kind), (kind)) \
    PCBAPI_GENERIC(X, PcbApi_, FindDominantRuleForObject) \
    PCBAPI_GENERIC(X, PcbApi_, FindDominantRuleForObjectPair) \
    PCBAPI_GENERIC(X, PcbApi_, AnalyzeNet) \
    PCBAPI_GENERIC(X, PcbApi_, ShowObject) \
    PCBAPI_GENERIC(X, PcbApi_, HideObject) \
    PCBAPI_GENERIC(X, PcbApi_, InvertObject) \
    PCBAPI_GENERIC(X, PcbApi_, ScreenDisplay) \
    X(PcbApi_, AddObjectToContainer, int32_t, 0, AUTO, (PcbHandle container, PcbHandle object), (container, object)) \
    PCBAPI_GENERIC(X, PcbApi_, SetOwnerBoard) \
    X(PcbApi_, DeleteObjectFromContainer, int32_t, 0, AUTO, (PcbHandle container, PcbHandle object), (container, object)) \
    PCBAPI_GENERIC(X, PcbApi_, DeleteObjectFromComponent) \
    /* Pads, vias and tracks (16) */ \
    X(PcbApi_, QueryPad, int32_t, 0, AUTO, \
      (uint8_t d, PcbHandle h, PCBAPI_COMMON_PARAMS, int32_t* x, int32_t* y, \
       int32_t* topXSize, int32_t* topYSize, int32_t* midXSize, int32_t* midYSize, int32_t* botXSize, int32_t* botYSize, \
       int32_t* holeSize, uint8_t* topShape, uint8_t* midShape, uint8_t* botShape, PcbShortString* name, \
       uint8_t* padByte1, uint8_t* padByte2, double* rotation, PcbShortString* padText1, PcbShortString* padText2, \
       int32_t* padValue1, PcbShortString* padText3, uint8_t* padByte3, uint8_t* padByte4, int32_t* padValue2, \
       int64_t* padValue5, int32_t* padValue3, int32_t* padValue4, int32_t* padValue6, uint8_t* padFlagA, uint8_t* padFlagB), \
      (d, h, PCBAPI_COMMON_ARGS, x, y, topXSize, topYSize, midXSize, midYSize, botXSize, botYSize, holeSize, topShape, \
       midShape, botShape, name, padByte1, padByte2, rotation, padText1, padText2, padValue1, padText3, padByte3, padByte4, \
       padValue2, padValue5, padValue3, padValue4, padValue6, padFlagA, padFlagB)) \
    X(PcbApi_, QueryPadCache, int32_t, 0, OWN, \
      (uint8_t d, PcbHandle pad, uint8_t* cacheByte1, int32_t* cacheValue1, int32_t* cacheValue2, int32_t* cacheValue3, \
       uint8_t* cacheByte2, int32_t* cacheValue4, int32_t* pasteMaskExpansion, int32_t* solderMaskExpansion, \
       int32_t* cacheValue5, int32_t* cacheValue6, uint8_t* cacheByte3, uint8_t* cacheByte4, \
       uint8_t* pasteMaskExpansionMode, uint8_t* solderMaskExpansionMode, uint8_t* cacheByte5, uint8_t* cacheByte6), \
      (d, pad, cacheByte1, cacheValue1, cacheValue2, cacheValue3, cacheByte2, cacheValue4, pasteMaskExpansion, \
       solderMaskExpansion, cacheValue5, cacheValue6, cacheByte3, cacheByte4, pasteMaskExpansionMode, \
       solderMaskExpansionMode, cacheByte5, cacheByte6)) \
    X(PcbApi_, QueryPadOrViaShapeOnLayer, int32_t, 0, AUTO, (PcbHandle h, uint8_t layer, uint8_t* shape), (h, layer, shape)) \
    X(PcbApi_, SetPadShapeOnLayer, int32_t, 0, AUTO, (PcbHandle h, uint8_t layer, uint8_t shape), (h, layer, shape)) \
    X(PcbApi_, SetPadSizeOnLayer, int32_t, 0, AUTO, (PcbHandle h, uint8_t layer, int32_t xSize, int32_t ySize), \
      (h, layer, xSize, ySize)) \
    X(PcbApi_, SetCRPctOnLayer, int32_t, 0, AUTO, (PcbHandle h, uint8_t layer, uint8_t percent), (h, layer, percent)) \
    X(PcbApi_, QueryPadStackMode, int32_t, 0, AUTO, (uint8_t d, PcbHandle h, uint8_t* stackMode), (d, h, stackMode)) \
    PCBAPI_GENERIC(X, PcbApi_, QueryViaStackMode) \
    PCBAPI_GENERIC(X, PcbApi_, QueryViaStackSizeOnLayer) \
    X(PcbApi_, QueryPadOrViaSizeOnLayer, int32_t, 0, AUTO, (PcbHandle h, uint8_t layer, int32_t* xSize, int32_t* ySize), \
      (h, layer, xSize, ySize)) \
    X(PcbApi_, QueryPadCornerRadiusOnLayer, int32_t, 0, AUTO, (PcbHandle h, uint8_t layer, int32_t* radius), \
      (h, layer, radius)) \
    X(PcbApi_, QueryPadCRPercentageOnLayer, int32_t, 0, AUTO, (PcbHandle h, uint8_t layer, uint8_t* percent), \
      (h, layer, percent)) \
    X(PcbApi_, QueryPadConnectToLayer, int32_t, 0, AUTO, \
      (uint8_t d, PcbHandle pad, uint8_t layer, uint8_t* connection, uint8_t* connectMode), \
      (d, pad, layer, connection, connectMode)) \
    PCBAPI_GENERIC(X, PcbApi_, QueryPad_PwrGnd) \
    X(PcbApi_, QueryTrack, int32_t, 0, AUTO, \
      (uint8_t d, PcbHandle h, PCBAPI_COMMON_PARAMS, int32_t* x, int32_t* y, int32_t* x2, int32_t* y2, int32_t* width, \
       int32_t* trackValue1, int32_t* trackValue2, int32_t* trackValue3), \
      (d, h, PCBAPI_COMMON_ARGS, x, y, x2, y2, width, trackValue1, trackValue2, trackValue3)) \
    X(PcbApi_, QueryVia, int32_t, 0, AUTO, \
      (uint8_t d, PcbHandle h, uint16_t* stateFlags, uint16_t* objectWord, uint8_t* legacyLayer, PcbHandle* net, \
       uint8_t* moveable, int32_t* objectLink, int32_t* x, int32_t* y, int32_t* size, int32_t* holeSize, \
       uint8_t* viaByte1, uint8_t* viaByte2, uint8_t* viaFlagA, uint8_t* viaFlagB), \
      (d, h, stateFlags, objectWord, legacyLayer, net, moveable, objectLink, x, y, size, holeSize, viaByte1, viaByte2, \
       viaFlagA, viaFlagB)) \
    /* Nets, classes, from-tos and coordinates (9) */ \
    X(PcbApi_, QueryNet, int32_t, 0, AUTO, \
      (uint8_t d, PcbHandle h, uint16_t* objectWord, PcbShortString* name, uint8_t* netByte, int32_t* netValue), \
      (d, h, objectWord, name, netByte, netValue)) \
    X(PcbApi_, QueryClass, int32_t, 0, AUTO, \
      (uint8_t d, PcbHandle h, uint16_t* objectWord, uint8_t* classByte1, uint8_t* classByte2, PcbShortString* name), \
      (d, h, objectWord, classByte1, classByte2, name)) \
    X(PcbApi_, GetMemberFromClassAt, int32_t, 1, AUTO, (PcbHandle h, int32_t index, PcbShortString* member), \
      (h, index, member)) \
    X(PcbApi_, AddMemberToClass, int32_t, 1, AUTO, (PcbHandle h, const PcbShortString* member), (h, member)) \
    X(PcbApi_, RemoveAllMembersFromClass, int32_t, 1, AUTO, (PcbHandle h), (h)) \
    PCBAPI_GENERIC(X, PcbApi_, QueryNetRules) \
    X(PcbApi_, QueryFromTo, int32_t, 0, AUTO, \
      (uint8_t d, PcbHandle h, uint16_t* objectWord, int32_t* x, int32_t* y, uint8_t* fromToByte1, int32_t* x2, \
       int32_t* y2, uint8_t* fromToByte2, PcbHandle* net), \
      (d, h, objectWord, x, y, fromToByte1, x2, y2, fromToByte2, net)) \
    X(PcbApi_, QueryManualFromTo, int32_t, 1, AUTO, \
      (uint8_t d, PcbHandle h, uint16_t* objectWord, PcbShortString* text1, PcbShortString* text2, \
       PcbShortString* text3, int32_t* value), \
      (d, h, objectWord, text1, text2, text3, value)) \
    X(PcbApi_, QueryCoordinate, int32_t, 0, AUTO, \
      (uint8_t d, PcbHandle h, uint16_t* stateFlags, uint16_t* objectWord, uint8_t* moveable, int32_t* x, int32_t* y, \
       uint32_t* layer, int32_t* value1, int32_t* value2, int32_t* value3, int32_t* value4, int32_t* value5, \
       int32_t* value6), \
      (d, h, stateFlags, objectWord, moveable, x, y, layer, value1, value2, value3, value4, value5, value6)) \
    /* Dimensions (18) */ \
    X(PcbApi_, QueryDimension, int32_t, 0, AUTO, \
      (uint8_t d, PcbHandle h, uint16_t* stateFlags, uint16_t* objectWord, uint8_t* moveable, int32_t* x, int32_t* y, \
       int32_t* value3, int32_t* value4, uint32_t* layer, int32_t* value5, int32_t* value6, int32_t* value7, \
       int32_t* value8, int32_t* value9, uint8_t* byte4), \
      (d, h, stateFlags, objectWord, moveable, x, y, value3, value4, layer, value5, value6, value7, value8, value9, byte4)) \
    X(PcbApi_, QueryExtDimension, int32_t, 0, AUTO, \
      (uint8_t d, PcbHandle h, uint8_t* dimensionKind, int32_t* value1, int32_t* value2, int32_t* value10, \
       uint8_t* byte1, int32_t* value11, PcbShortString* text1, uint8_t* byte2, int32_t* value12, \
       PcbShortString* text2, PcbShortString* text3, double* value13, int32_t* value14, int32_t* value15, \
       int32_t* value16, uint8_t* byte3, int32_t* value17, int32_t* value18, int32_t* value19), \
      (d, h, dimensionKind, value1, value2, value10, byte1, value11, text1, byte2, value12, text2, text3, value13, \
       value14, value15, value16, byte3, value17, value18, value19)) \
    X(PcbApi_, References_Count, int32_t, 0, AUTO, (uint8_t d, PcbHandle h, int32_t* count), (d, h, count)) \
    X(PcbApi_, References_At, int32_t, 0, AUTO, \
      (uint8_t d, PcbHandle h, int32_t index, PcbHandle* object, int32_t* x, int32_t* y, int32_t* anchor), \
      (d, h, index, object, x, y, anchor)) \
    X(PcbApi_, References_Add, int32_t, 0, AUTO, \
      (PcbHandle h, PcbHandle object, int32_t x, int32_t y, int32_t anchor), (h, object, x, y, anchor)) \
    X(PcbApi_, TextLocations_Count, int32_t, 0, AUTO, (uint8_t d, PcbHandle h, int32_t* count), (d, h, count)) \
    X(PcbApi_, TextLocations_At, int32_t, 0, AUTO, (uint8_t d, PcbHandle h, int32_t index, int32_t* x, int32_t* y), \
      (d, h, index, x, y)) \
    PCBAPI_GENERIC(X, PcbApi_, TextLocations_Add) \
    X(PcbApi_, QueryLinearDimension, int32_t, 0, AUTO, (uint8_t d, PcbHandle h, double* value), (d, h, value)) \
    X(PcbApi_, QueryAngularDimension, int32_t, 0, OWN, (uint8_t d, PcbHandle h, int32_t* value1, int32_t* value2), \
      (d, h, value1, value2)) \
    X(PcbApi_, QueryRadialDimension, int32_t, 0, OWN, (uint8_t d, PcbHandle h, double* value), (d, h, value)) \
    X(PcbApi_, QueryLeaderDimension, int32_t, 0, OWN, \
      (uint8_t d, PcbHandle h, uint8_t* byte1, uint8_t* byte2, uint8_t* byte3), (d, h, byte1, byte2, byte3)) \
    X(PcbApi_, QueryDatumDimension, int32_t, 0, OWN, (uint8_t d, PcbHandle h, double* value), (d, h, value)) \
    X(PcbApi_, QueryBaselineDimension, int32_t, 0, OWN, (uint8_t d, PcbHandle h, double* value), (d, h, value)) \
    X(PcbApi_, QueryCenterDimension, int32_t, 0, OWN, (uint8_t d, PcbHandle h, double* value), (d, h, value)) \
    PCBAPI_GENERIC(X, PcbApi_, QueryOriginalDimension) \
    PCBAPI_GENERIC(X, PcbApi_, QueryLinearDiameterDimension) \
    PCBAPI_GENERIC(X, PcbApi_, QueryRadialDiameterDimension) \
    /* Other primitives (10) */ \
    X(PcbApi_, QueryPrimitive, int32_t, 0, AUTO, \
      (uint8_t d, PcbHandle h, uint16_t* stateFlags, uint16_t* objectWord, uint32_t* layer, PcbHandle* net, \
       int32_t* objectLink, uint8_t* moveable), \
      (d, h, stateFlags, objectWord, layer, net, objectLink, moveable)) \
    X(PcbApi_, QueryFill, int32_t, 0, AUTO, \
      (uint8_t d, PcbHandle h, PCBAPI_COMMON_PARAMS, int32_t* x, int32_t* y, int32_t* x2, int32_t* y2, \
       int32_t* fillValue, double* rotation), \
      (d, h, PCBAPI_COMMON_ARGS, x, y, x2, y2, fillValue, rotation)) \
    X(PcbApi_, QueryRegion, int32_t, 0, AUTO, \
      (uint8_t d, PcbHandle h, uint8_t* regionByte, PCBAPI_COMMON_PARAMS, int32_t* value6, int32_t* value5, \
       int32_t* value1, int32_t* value2, int32_t* value3, int32_t* value4), \
      (d, h, regionByte, PCBAPI_COMMON_ARGS, value6, value5, value1, value2, value3, value4)) \
    X(PcbApi_, QueryArc, int32_t, 0, AUTO, \
      (uint8_t d, PcbHandle h, PCBAPI_COMMON_PARAMS, int32_t* x, int32_t* y, int32_t* radius, double* startAngle, \
       double* endAngle, int32_t* lineWidth, int32_t* arcValue), \
      (d, h, PCBAPI_COMMON_ARGS, x, y, radius, startAngle, endAngle, lineWidth, arcValue)) \
    X(PcbApi_, QueryEmbeddedBoard, int32_t, 0, AUTO, \
      (uint8_t d, PcbHandle h, uint16_t* stateFlags, uint16_t* objectWord, uint8_t* moveable, int32_t* x, int32_t* y, \
       PcbShortString* boardDocument, int32_t* value1, int32_t* value2, int32_t* value3, int32_t* value4, \
       int64_t* value5, uint8_t* embeddedFlag, uint8_t* embeddedByte), \
      (d, h, stateFlags, objectWord, moveable, x, y, boardDocument, value1, value2, value3, value4, value5, embeddedFlag, \
       embeddedByte)) \
    X(PcbApi_, QueryText, int32_t, 0, AUTO, \
      (uint8_t d, PcbHandle h, PCBAPI_COMMON_PARAMS, int32_t* x, int32_t* y, int32_t* size, int32_t* strokeFont, \
       double* rotation, uint8_t* mirrored, PcbShortString* text, int32_t* width, int32_t* textValue1, \
       int32_t* textValue2), \
      (d, h, PCBAPI_COMMON_ARGS, x, y, size, strokeFont, rotation, mirrored, text, width, textValue1, textValue2)) \
    X(PcbApi_, QueryTrueTypeTextInfo, int32_t, 0, AUTO, \
      (uint8_t d, PcbHandle h, uint8_t* trueTypeByte, PcbShortString* fontName, uint8_t* bold, uint8_t* italic, \
       uint8_t* trueTypeByte2, int32_t* trueTypeValue), \
      (d, h, trueTypeByte, fontName, bold, italic, trueTypeByte2, trueTypeValue)) \
    X(PcbApi_, QueryBarCodeTextInfo, int32_t, 0, AUTO, \
      (uint8_t d, PcbHandle h, uint8_t* textKind, uint8_t* barCodeByte1, uint8_t* barCodeByte2, uint8_t* barCodeByte3), \
      (d, h, textKind, barCodeByte1, barCodeByte2, barCodeByte3)) \
    X(PcbApi_, QueryPolygon, int32_t, 0, AUTO, \
      (uint8_t d, PcbHandle h, uint16_t* stateFlags, uint16_t* objectWord, uint32_t* layer, PcbHandle* net, \
       uint8_t* moveable, uint8_t* polyByte1, uint8_t* polyByte2, uint8_t* polyByte3, int32_t* polyValue1, \
       int32_t* polyValue2, uint8_t* polyByte4, uint8_t* hatchStyle, int32_t* polyValue3, uint8_t* polyByte0, \
       int32_t* segmentCount, PcbSegmentRecord* segments), \
      (d, h, stateFlags, objectWord, layer, net, moveable, polyByte1, polyByte2, polyByte3, polyValue1, polyValue2, \
       polyByte4, hatchStyle, polyValue3, polyByte0, segmentCount, segments)) \
    X(PcbApi_, QuerySplitPlane, int32_t, 0, AUTO, \
      (uint8_t d, PcbHandle h, uint16_t* stateFlags, uint16_t* objectWord, uint32_t* layer, PcbHandle* net, \
       uint8_t* moveable, uint8_t* splitPlaneByte, int32_t* segmentCount, PcbSegmentRecord* segments), \
      (d, h, stateFlags, objectWord, layer, net, moveable, splitPlaneByte, segmentCount, segments)) \
    /* Components (10) */ \
    X(PcbApi_, QueryComponent, int32_t, 0, AUTO, \
      (uint8_t d, PcbHandle h, uint16_t* stateFlags, uint16_t* objectWord, uint8_t* legacyLayer, uint8_t* moveable, \
       PcbHandle* nameText, PcbHandle* commentText, PcbShortString* pattern, uint8_t* nameOn, uint8_t* commentOn, \
       int32_t* x, int32_t* y, int32_t* componentValue1, double* rotation, uint8_t* componentByte1), \
      (d, h, stateFlags, objectWord, legacyLayer, moveable, nameText, commentText, pattern, nameOn, commentOn, x, y, \
       componentValue1, rotation, componentByte1)) \
    PCBAPI_GENERIC(X, PcbApi_, QueryLibComponent) \
    X(PcbApi_, QueryComponentEx, int32_t, 0, AUTO, \
      (uint8_t d, PcbHandle h, int32_t* exValue1, uint8_t* exByte1, uint8_t* exByte2, int32_t* exValue2), \
      (d, h, exValue1, exByte1, exByte2, exValue2)) \
    PCBAPI_GENERIC(X, PcbApi_, QueryComponent_ApplyAutopositionNameComment) \
    X(PcbApi_, QueryComponentUniqueId, int32_t, 0, NONE, (uint8_t d, PcbHandle h, PcbShortString* uniqueId), \
      (d, h, uniqueId)) \
    X(PcbApi_, QueryComponentSourceLinks, int32_t, 0, AUTO, \
      (uint8_t d, PcbHandle h, PcbShortString* link1, PcbShortString* link2, PcbShortString* link3, \
       PcbShortString* link4, PcbShortString* link5, PcbShortString* link6, PcbShortString* link7, \
       PcbShortString* link8), \
      (d, h, link1, link2, link3, link4, link5, link6, link7, link8)) \
    X(PcbApi_, QueryDefaultPCB3DModel, int32_t, 0, AUTO, (uint8_t d, PcbHandle h, PcbShortString* model), (d, h, model)) \
    X(PcbApi_, QueryComponentKind, int32_t, 0, AUTO, (uint8_t d, PcbHandle h, int32_t* kind), (d, h, kind)) \
    X(PcbApi_, QueryComponentChannelOffset, int32_t, 0, AUTO, (uint8_t d, PcbHandle h, int32_t* offset), (d, h, offset)) \
    PCBAPI_GENERIC(X, PcbApi_, QueryComponent_GetObjectAt) \
    /* Object state and bounds (6) */ \
    X(PcbApi_, QueryObjectBoundingRectangle, int32_t, 0, AUTO, \
      (PcbHandle h, int32_t* left, int32_t* bottom, int32_t* right, int32_t* top), (h, left, bottom, right, top)) \
    PCBAPI_GENERIC(X, PcbApi_, QueryObjectBoundingRectangleChildren) \
    X(PcbApi_, QueryObjectImport_FromUser, int32_t, 0, AUTO, (PcbHandle h), (h)) \
    PCBAPI_GENERIC(X, PcbApi_, QueryObjectSetState_Default) \
    X(PcbApi_, QueryObjectGraphicallyInvalidate, int32_t, 0, AUTO, (PcbHandle h), (h)) \
    PCBAPI_GENERIC(X, PcbApi_, QuerySheet) \
    /* Board settings (17) */ \
    X(PcbApi_, QueryBoard, int32_t, 0, AUTO, \
      (uint8_t d, PcbHandle board, int32_t* value0, PcbShortString* fileName, uint8_t* byte1, int32_t* value1, \
       int32_t* value2, int32_t* value3, int32_t* value4, uint8_t* byte2, uint32_t* currentLayer, int32_t* value5), \
      (d, board, value0, fileName, byte1, value1, value2, value3, value4, byte2, currentLayer, value5)) \
    X(PcbApi_, QueryBoardGridsEx, int32_t, 0, AUTO, \
      (uint8_t d, PcbHandle board, uint8_t* gridByte0, uint8_t* gridByte1, uint8_t* gridByte2, uint8_t* gridByte3, \
       double* gridValue1, PcbDoublePair* gridPair1, double* gridValue2, double* gridValue3, int32_t* gridInt1, \
       int32_t* gridInt2, double* gridValue4, PcbDoublePair* gridPair2, double* gridValue5, double* gridValue6), \
      (d, board, gridByte0, gridByte1, gridByte2, gridByte3, gridValue1, gridPair1, gridValue2, gridValue3, gridInt1, \
       gridInt2, gridValue4, gridPair2, gridValue5, gridValue6)) \
    PCBAPI_GENERIC(X, PcbApi_, QueryBoardGrids) \
    X(PcbApi_, QueryBoardSplitPlaneMode, int32_t, 1, AUTO, (uint8_t d, PcbHandle board, int32_t* mode), (d, board, mode)) \
    /* note the order: board, count, then the direction */ \
    X(PcbApi_, QueryBoardLayerPairsCount, int32_t, 1, AUTO, (PcbHandle board, int32_t* count, uint8_t d), \
      (board, count, d)) \
    X(PcbApi_, QueryBoardLayerPairAt, int32_t, 0, AUTO, \
      (uint8_t d, PcbHandle board, int32_t index, uint32_t* layer1, uint32_t* layer2, uint8_t* pairByte2, \
       uint8_t* pairByte1), \
      (d, board, index, layer1, layer2, pairByte2, pairByte1)) \
    X(PcbApi_, QueryBoardEngineeringChangeOrderOptions, int32_t, 0, AUTO, \
      (uint8_t d, PcbHandle board, uint8_t* option1, PcbShortString* option2), (d, board, option1, option2)) \
    X(PcbApi_, QueryBoardOutputOptions, int32_t, 0, AUTO, \
      (uint8_t d, PcbHandle board, int32_t* value1, int32_t* value2, uint8_t* byte1, uint8_t* byte2, uint8_t* byte3, \
       uint8_t* byte4, uint8_t* byte5, uint8_t* byte6, uint8_t* byte7, uint8_t* byte8, uint8_t* byte9, \
       uint8_t* byte10, uint8_t* byte11, uint8_t* byte12, uint8_t* byte13, uint8_t* byte14, uint8_t* byte15, \
       uint8_t* byte16, uint8_t* byte17, uint8_t* byte18, uint8_t* byte19, uint8_t* byte20, uint8_t* byte21, \
       uint8_t* byte22), \
      (d, board, value1, value2, byte1, byte2, byte3, byte4, byte5, byte6, byte7, byte8, byte9, byte10, byte11, byte12, \
       byte13, byte14, byte15, byte16, byte17, byte18, byte19, byte20, byte21, byte22)) \
    X(PcbApi_, QueryBoardOutputOptionsPlotLayers, int32_t, 0, AUTO, \
      (uint8_t d, PcbHandle board, uint8_t index, uint8_t* plot), (d, board, index, plot)) \
    X(PcbApi_, QueryBoardOutputOptionsFlipLayers, int32_t, 0, AUTO, \
      (uint8_t d, PcbHandle board, uint8_t index, uint8_t* flip), (d, board, index, flip)) \
    X(PcbApi_, QueryBoardGerberOptions, int32_t, 0, AUTO, \
      (uint8_t d, PcbHandle board, uint8_t* byte1, uint8_t* byte2, uint8_t* byte3, uint8_t* byte4, uint8_t* byte5, \
       uint8_t* byte6, uint8_t* byte7, int32_t* value1, int32_t* value2, int32_t* value3, int32_t* value4, \
       int32_t* value5, PcbShortString* text1, int32_t* value6, uint8_t* byte8, uint8_t* byte9, int32_t* value7, \
       int32_t* value8, uint8_t* byte10), \
      (d, board, byte1, byte2, byte3, byte4, byte5, byte6, byte7, value1, value2, value3, value4, value5, text1, value6, \
       byte8, byte9, value7, value8, byte10)) \
    X(PcbApi_, QueryBoardPrinterOptions, int32_t, 0, AUTO, \
      (uint8_t d, PcbHandle board, PcbShortString* text1, PcbShortString* text2, PcbShortString* text3, \
       uint8_t* byte1, uint8_t* byte2, uint8_t* byte3, uint8_t* byte4, uint8_t* byte5, uint8_t* byte6, \
       int32_t* value1, double* real1, double* real2, double* real3, PcbPrinterBlock* block, uint8_t* byte7, \
       uint8_t* byte8, double* real4, double* real5, double* real6, int32_t* value2, int32_t* value3, \
       uint8_t* byte9, uint8_t* byte10, uint8_t* byte11, uint8_t* byte12, uint8_t* byte13), \
      (d, board, text1, text2, text3, byte1, byte2, byte3, byte4, byte5, byte6, value1, real1, real2, real3, block, \
       byte7, byte8, real4, real5, real6, value2, value3, byte9, byte10, byte11, byte12, byte13)) \
    X(PcbApi_, QueryBoardPrinterOptionsPlotterPen, int32_t, 0, AUTO, \
      (uint8_t d, PcbHandle board, uint8_t index, int32_t* value1, int32_t* value2), (d, board, index, value1, value2)) \
    X(PcbApi_, QueryBoardPrinterOptionsCompositeLayer, int32_t, 0, AUTO, \
      (uint8_t d, PcbHandle board, uint8_t index, int32_t* value1, int32_t* value2, uint8_t* byte1, int32_t* value3), \
      (d, board, index, value1, value2, byte1, value3)) \
    X(PcbApi_, QueryBoardAdvancedPlacerOptions, int32_t, 0, AUTO, \
      (uint8_t d, PcbHandle board, PcbShortString* text1, PcbShortString* text2, uint8_t* byte1, uint8_t* byte2, \
       uint8_t* byte3, uint8_t* byte4), \
      (d, board, text1, text2, byte1, byte2, byte3, byte4)) \
    PCBAPI_GENERIC(X, PcbApi_, QueryBoardAdvancedPlacerOptionsExt) \
    PCBAPI_GENERIC(X, PcbApi_, QueryBoardDesignRuleCheckerOptions) \
    /* System options and component-type mappings (11) */ \
    PCBAPI_GENERIC(X, PcbApi_, QuerySystemOptions) \
    PCBAPI_GENERIC(X, PcbApi_, QuerySystemOptionsPlaceArray) \
    PCBAPI_GENERIC(X, PcbApi_, QuerySystemOptionsPorts) \
    PCBAPI_GENERIC(X, PcbApi_, QuerySystemOptionsMiscellaneousEx) \
    PCBAPI_GENERIC(X, PcbApi_, QuerySystemOptionsMiscellaneous) \
    PCBAPI_GENERIC(X, PcbApi_, GetState_ComponentTypeMappingsCount) \
    PCBAPI_GENERIC(X, PcbApi_, SetState_DeleteAllComponentTypeMappings) \
    PCBAPI_GENERIC(X, PcbApi_, SetState_AddComponentTypeMapping) \
    PCBAPI_GENERIC(X, PcbApi_, GetState_ComponentTypeMappingAt) \
    PCBAPI_GENERIC(X, PcbApi_, QuerySystemGetGlobalPrimitive) \
    PCBAPI_GENERIC(X, PcbApi_, QuerySystemGetGlobalDimension) \
    /* Embedded objects, rules and rule scopes (13) */ \
    X(PcbApi_, QueryEmbedded, int32_t, 0, AUTO, \
      (uint8_t d, PcbHandle h, PcbShortString* name, PcbEmbeddedData* data), (d, h, name, data)) \
    X(PcbApi_, QueryRule, int32_t, 0, AUTO, \
      (uint8_t d, PcbHandle h, uint8_t* byte1, uint8_t* byte2, uint8_t* byte3, uint8_t* byte4, uint8_t* byte5, \
       uint8_t* byte6, uint8_t* byte7, PcbShortString* text1, PcbShortString* text2, PcbShortString* text3, \
       PcbShortString* text4, uint8_t* byte8, uint8_t* byte9, int32_t* value1, int32_t* value2, int32_t* value3, \
       int32_t* value4, PcbShortString* text5, PcbShortString* text6, PcbShortString* text7, PcbShortString* text8, \
       PcbShortString* text9, PcbShortString* text10), \
      (d, h, byte1, byte2, byte3, byte4, byte5, byte6, byte7, text1, text2, text3, text4, byte8, byte9, value1, value2, \
       value3, value4, text5, text6, text7, text8, text9, text10)) \
    X(PcbApi_, QueryRuleEx, int32_t, 0, AUTO, \
      (uint8_t d, PcbHandle h, uint8_t* ruleKind, uint8_t* exByte1, int32_t* exValue, uint8_t* exByte2, \
       PcbShortString* scope1Expression, PcbShortString* scope2Expression), \
      (d, h, ruleKind, exByte1, exValue, exByte2, scope1Expression, scope2Expression)) \
    PCBAPI_GENERIC(X, PcbApi_, QueryRuleScopeDescriptions) \
    PCBAPI_GENERIC(X, PcbApi_, QueryObjectParameters) \
    PCBAPI_GENERIC(X, PcbApi_, Scope2_Includes) \
    PCBAPI_GENERIC(X, PcbApi_, Scope1_Includes) \
    X(PcbApi_, QueryRuleExt, int32_t, 0, AUTO, \
      (uint8_t d, PcbHandle h, uint8_t* ruleKind, uint8_t* extByte1, uint8_t* extByte2), \
      (d, h, ruleKind, extByte1, extByte2)) \
    X(PcbApi_, QueryRuleExtEx, int32_t, 0, AUTO, (uint8_t d, PcbHandle h, PcbShortString* name), (d, h, name)) \
    X(PcbApi_, SetState_DeleteAllSubScopes, void, void(), AUTO, (PcbHandle rule, uint8_t scope), (rule, scope)) \
    /* the name is copied by the caller and passed by address */ \
    X(PcbApi_, SetState_AddSubscope, void, void(), AUTO, \
      (PcbHandle rule, uint8_t scope, uint8_t kind, const PcbShortString* name, uint8_t byte1, uint8_t byte2, \
       int32_t value1, int32_t value2, int32_t value3, int32_t value4), \
      (rule, scope, kind, name, byte1, byte2, value1, value2, value3, value4)) \
    X(PcbApi_, GetState_SubScopesCount, int32_t, 0, AUTO, (PcbHandle rule, uint8_t scope), (rule, scope)) \
    X(PcbApi_, GetState_SubscopeAt, void, void(), AUTO, \
      (PcbHandle rule, uint8_t scope, int32_t index, uint8_t* kind, PcbShortString* name, uint8_t* byte1, \
       uint8_t* byte2, int32_t* value1, int32_t* value2, int32_t* value3, int32_t* value4), \
      (rule, scope, index, kind, name, byte1, byte2, value1, value2, value3, value4)) \
    /* Layer stack (6); the legacy layer number precedes the board handle */ \
    X(PcbApi_, QueryLayer, int32_t, 0, AUTO, \
      (uint8_t d, uint8_t layer, PcbHandle board, PcbShortString* name, int32_t* copperThickness, uint8_t* byte1, \
       uint8_t* byte2, uint8_t* prevLayer, uint8_t* nextLayer, uint8_t* byte3), \
      (d, layer, board, name, copperThickness, byte1, byte2, prevLayer, nextLayer, byte3)) \
    X(PcbApi_, QueryInternalPlane, int32_t, 0, AUTO, \
      (uint8_t d, uint8_t layer, PcbHandle board, PcbShortString* name, int32_t* copperThickness, uint8_t* byte1, \
       uint8_t* byte2, uint8_t* prevLayer, uint8_t* nextLayer, PcbShortString* netName), \
      (d, layer, board, name, copperThickness, byte1, byte2, prevLayer, nextLayer, netName)) \
    X(PcbApi_, QueryLayerDielectric, int32_t, 0, AUTO, \
      (uint8_t d, uint8_t layer, PcbHandle board, PcbShortString* material, uint8_t* dielectricByte, \
       double* constant, int32_t* height), \
      (d, layer, board, material, dielectricByte, constant, height)) \
    X(PcbApi_, QueryBoardExternalDielectrics, int32_t, 0, AUTO, \
      (uint8_t d, PcbHandle board, PcbShortString* topMaterial, uint8_t* topByte, double* topConstant, \
       int32_t* topHeight, PcbShortString* bottomMaterial, uint8_t* bottomByte, double* bottomConstant, \
       int32_t* bottomHeight), \
      (d, board, topMaterial, topByte, topConstant, topHeight, bottomMaterial, bottomByte, bottomConstant, \
       bottomHeight)) \
    PCBAPI_GENERIC(X, PcbApi_, InsertLayerInStack) \
    PCBAPI_GENERIC(X, PcbApi_, RemoveLayerFromStack) \
    /* Violations and rule constraints (49) */ \
    X(PcbApi_, QueryViolation, int32_t, 0, AUTO, \
      (uint8_t d, PcbHandle h, PcbShortString* text1, PcbShortString* text2, int32_t* value1, int32_t* value2, \
       int32_t* value3), \
      (d, h, text1, text2, value1, value2, value3)) \
    PCBAPI_GENERIC(X, PcbApi_, QueryRuleParallelSegmentConstraint) \
    X(PcbApi_, QueryRuleClearanceConstraint, int32_t, 0, AUTO, (uint8_t d, PcbHandle rule, int32_t* gap), \
      (d, rule, gap)) \
    X(PcbApi_, QueryRuleMaxMinLengthConstraint, int32_t, 0, AUTO, \
      (uint8_t d, PcbHandle rule, int32_t* maximum, int32_t* minimum), (d, rule, maximum, minimum)) \
    PCBAPI_GENERIC(X, PcbApi_, QueryRuleMaxMinWidthConstraint) \
    X(PcbApi_, QueryRuleMaxMinWidthConstraintExt, int32_t, 0, AUTO, \
      (uint8_t d, PcbHandle rule, int32_t* maximum, int32_t* minimum, int32_t* preferred), \
      (d, rule, maximum, minimum, preferred)) \
    PCBAPI_GENERIC(X, PcbApi_, QueryRuleMaxMinWidthConstraintByLayer) \
    PCBAPI_GENERIC(X, PcbApi_, QueryRuleDifferentialPairsGapByLayer) \
    PCBAPI_GENERIC(X, PcbApi_, QueryRuleDifferentialPairsMaxUncoupledLength) \
    PCBAPI_GENERIC(X, PcbApi_, QueryRuleRoutingCornerStyleRule) \
    PCBAPI_GENERIC(X, PcbApi_, QueryRuleRoutingViaStyleRule) \
    X(PcbApi_, QueryRuleRoutingViaStyleRuleExt, int32_t, 0, AUTO, \
      (uint8_t d, PcbHandle rule, int32_t* value1, int32_t* value2, int32_t* value3, int32_t* value4, \
       int32_t* value5, int32_t* value6), \
      (d, rule, value1, value2, value3, value4, value5, value6)) \
    PCBAPI_GENERIC(X, PcbApi_, QueryRuleRoutingLayersRule) \
    X(PcbApi_, QueryRuleRoutingTopologyRule, int32_t, 0, AUTO, (uint8_t d, PcbHandle rule, uint8_t* topology), \
      (d, rule, topology)) \
    PCBAPI_GENERIC(X, PcbApi_, QueryRuleRoutingPriorityRule) \
    X(PcbApi_, QueryRulePowerPlaneConnectStyleRule, int32_t, 0, AUTO, \
      (uint8_t d, PcbHandle rule, uint8_t* style, int32_t* distanceA, int32_t* distanceB, int32_t* conductorCount, \
       int32_t* distanceC), \
      (d, rule, style, distanceA, distanceB, conductorCount, distanceC)) \
    PCBAPI_GENERIC(X, PcbApi_, QueryRulePolygonConnectStyleRule) \
    X(PcbApi_, QueryRulePasteMaskExpansionRule, int32_t, 0, AUTO, (uint8_t d, PcbHandle rule, int32_t* expansion), \
      (d, rule, expansion)) \
    X(PcbApi_, QueryRuleSolderMaskExpansionRule, int32_t, 0, AUTO, (uint8_t d, PcbHandle rule, int32_t* expansion), \
      (d, rule, expansion)) \
    PCBAPI_GENERIC(X, PcbApi_, QueryRulePowerPlaneExpansionRule) \
    PCBAPI_GENERIC(X, PcbApi_, QueryRuleDaisyChainStubLengthConstraint) \
    PCBAPI_GENERIC(X, PcbApi_, QueryRuleMatchedNetLengthsConstraint) \
    PCBAPI_GENERIC(X, PcbApi_, QueryRuleShortCircuitConstraint) \
    PCBAPI_GENERIC(X, PcbApi_, QueryRuleBrokenNetRule) \
    X(PcbApi_, QueryRuleViasUnderSMDConstraint, int32_t, 0, AUTO, (uint8_t d, PcbHandle rule, uint8_t* allowed), \
      (d, rule, allowed)) \
    PCBAPI_GENERIC(X, PcbApi_, QueryRuleMaximumViaCountRule) \
    PCBAPI_GENERIC(X, PcbApi_, QueryRuleMinimumAnnularRingRule) \
    PCBAPI_GENERIC(X, PcbApi_, QueryRuleAcuteAngleRule) \
    X(PcbApi_, QueryRuleConfinementConstraint, int32_t, 0, AUTO, \
      (uint8_t d, PcbHandle rule, uint8_t* kind, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2, uint32_t* layer), \
      (d, rule, kind, x1, y1, x2, y2, layer)) \
    PCBAPI_GENERIC(X, PcbApi_, QueryRuleSMDToCorner) \
    PCBAPI_GENERIC(X, PcbApi_, QueryRuleComponentClearanceConstraint) \
    PCBAPI_GENERIC(X, PcbApi_, QueryRuleComponentRotationsRule) \
    PCBAPI_GENERIC(X, PcbApi_, QueryRulePermittedLayersRule) \
    PCBAPI_GENERIC(X, PcbApi_, QueryRuleSignalStimulus) \
    PCBAPI_GENERIC(X, PcbApi_, QueryRuleMaxOvershootRise) \
    PCBAPI_GENERIC(X, PcbApi_, QueryRuleMaxOvershootFall) \
    PCBAPI_GENERIC(X, PcbApi_, QueryRuleMaxUndershootRise) \
    PCBAPI_GENERIC(X, PcbApi_, QueryRuleMaxUndershootFall) \
    PCBAPI_GENERIC(X, PcbApi_, QueryRuleMaxMinImpedance) \
    PCBAPI_GENERIC(X, PcbApi_, QueryRuleMinSignalTopValue) \
    PCBAPI_GENERIC(X, PcbApi_, QueryRuleMaxSignalBaseValue) \
    PCBAPI_GENERIC(X, PcbApi_, QueryRuleFlightTime_RisingEdge) \
    PCBAPI_GENERIC(X, PcbApi_, QueryRuleFlightTime_FallingEdge) \
    PCBAPI_GENERIC(X, PcbApi_, QueryRuleMaxSlope_RisingEdge) \
    PCBAPI_GENERIC(X, PcbApi_, QueryRuleMaxSlope_FallingEdge) \
    PCBAPI_GENERIC(X, PcbApi_, QueryRuleSupplyNets) \
    PCBAPI_GENERIC(X, PcbApi_, QueryRuleTestpointUsage) \
    PCBAPI_GENERIC(X, PcbApi_, QueryRuleTestpointStyle) \
    PCBAPI_GENERIC(X, PcbApi_, QueryRuleTestpointStyleExtended) \
    /* Further board and system queries (6); the two scratch values are one variable */ \
    X(PcbApi_, QueryBoardLayerInfo, int32_t, 0, AUTO, \
      (uint8_t d, PcbHandle board, uint8_t layer, int32_t* scratch1, int32_t* scratch2, int32_t* info), \
      (d, board, layer, scratch1, scratch2, info)) \
    PCBAPI_GENERIC(X, PcbApi_, QueryBoardWindowRectangle) \
    PCBAPI_GENERIC(X, PcbApi_, QueryBoardInternalPlaneNets) \
    PCBAPI_GENERIC(X, PcbApi_, QuerySystemOptionsLayerDrawingOrder) \
    PCBAPI_GENERIC(X, PcbApi_, QuerySystemOptionsPolygon) \
    PCBAPI_GENERIC(X, PcbApi_, QuerySystemOptionsProtection) \
    /* Iterators (9) */ \
    X(PcbApi_, CreateIterator, PcbHandle, nullptr, AUTO, \
      (PcbHandle container, uint8_t kind, uint8_t method, uint32_t layer), (container, kind, method, layer)) \
    X(PcbApi_, DestroyIterator, PcbHandle, nullptr, AUTO, (PcbHandle iterator), (iterator)) \
    X(PcbApi_, GetNextObject, PcbHandle, nullptr, AUTO, (PcbHandle iterator), (iterator)) \
    X(PcbApi_, GetFirstObject, PcbHandle, nullptr, AUTO, (PcbHandle iterator), (iterator)) \
    /* kinds: bit n stands for object kind n + 1; layers: layerCount layer values */ \
    X(PcbApi_, CreateSpatialIterator, PcbHandle, nullptr, AUTO, \
      (PcbHandle board, int32_t x1, int32_t y1, uint32_t kinds, int32_t layerCount, const uint32_t* layers, \
       int32_t y2, int32_t x2), \
      (board, x1, y1, kinds, layerCount, layers, y2, x2)) \
    PCBAPI_GENERIC(X, PcbApi_, CreateSpatialIteratorA) \
    X(PcbApi_, DestroySpatialIterator, PcbHandle, nullptr, AUTO, (PcbHandle iterator), (iterator)) \
    X(PcbApi_, GetNextSpatialObject, PcbHandle, nullptr, AUTO, (PcbHandle iterator), (iterator)) \
    X(PcbApi_, GetFirstSpatialObject, PcbHandle, nullptr, AUTO, (PcbHandle iterator), (iterator)) \
    /* Geometry tests and rule lookup (10) */ \
    PCBAPI_GENERIC(X, PcbApi_, TestTrack) \
    PCBAPI_GENERIC(X, PCBAPI_, GetUnaryRuleForPrimitive) \
    PCBAPI_GENERIC(X, PCBAPI_, GetBinaryRuleForPrimitive) \
    PCBAPI_GENERIC(X, PCBAPI_, CheckPrimitivesOverlapWithClearance) \
    PCBAPI_GENERIC(X, PcbApi_, TestFill) \
    PCBAPI_GENERIC(X, PcbApi_, TestPad) \
    PCBAPI_GENERIC(X, PcbApi_, TestArc) \
    PCBAPI_GENERIC(X, PcbApi_, TestText) \
    PCBAPI_GENERIC(X, PcbApi_, TestVia) \
    PCBAPI_GENERIC(X, PcbApi_, ConvertTextToStrokeArray) \
    /* Event routing and process depth (8) */ \
    X(PcbApi_, EventRouter_SendMessage, int32_t, 0, AUTO, \
      (PcbHandle source, PcbHandle destination, uint16_t code, PcbHandle data), (source, destination, code, data)) \
    PCBAPI_GENERIC(X, PcbApi_, EventRouter_SendMessageEx) \
    PCBAPI_GENERIC(X, PcbApi_, GetState_ProcessDepth) \
    PCBAPI_GENERIC(X, PcbApi_, SetState_ProcessDepth) \
    PCBAPI_GENERIC(X, PcbApi_, RunEventHandler) \
    PCBAPI_GENERIC(X, PcbApi_, CreateEventHandler) \
    PCBAPI_GENERIC(X, PcbApi_, DestroyEventHandler) \
    PCBAPI_GENERIC(X, PcbApi_, EventHandlerPerformanceIsPoor) \
    /* Robots (8) */ \
    PCBAPI_GENERIC(X, PcbApi_, AddRobotToRobotsList) \
    PCBAPI_GENERIC(X, PcbApi_, RemoveRobotFromRobotsList) \
    PCBAPI_GENERIC(X, PcbApi_, GetRobotAt) \
    PCBAPI_GENERIC(X, PcbApi_, GetRobotsCount) \
    PCBAPI_GENERIC(X, PcbApi_, CreateRobot) \
    PCBAPI_GENERIC(X, PcbApi_, DeleteRobot) \
    PCBAPI_GENERIC(X, PcbApi_, GetRobotObjectHandleByName) \
    PCBAPI_GENERIC(X, PcbApi_, GetRobotNameAndCallback) \
    /* Object identity, panels, painters, library readers and shapes (20) */ \
    X(PcbApi_, GetObjectIdFromObjectHandle, uint8_t, 0, AUTO, (PcbHandle h), (h)) \
    PCBAPI_GENERIC(X, PcbApi_, GetPalette) \
    X(PcbApi_, GetObjectBitField2, void, void(), AUTO, (uint8_t d, PcbHandle h, uint8_t* bits), (d, h, bits)) \
    X(PcbApi_, GetObjectBitField3, void, void(), AUTO, (uint8_t d, PcbHandle h, uint16_t* bits), (d, h, bits)) \
    PCBAPI_GENERIC(X, PcbApi_, ChangePanelHandle) \
    PCBAPI_GENERIC(X, PcbApi_, ResetPanel) \
    PCBAPI_GENERIC(X, PcbApi_, CreateBoardOutline) \
    PCBAPI_GENERIC(X, PcbApi_, UpdateBoardOutline) \
    PCBAPI_GENERIC(X, PcbApi_, CreatePainter) \
    PCBAPI_GENERIC(X, PcbApi_, Export_ToPainter) \
    PCBAPI_GENERIC(X, PcbApi_, Export_ToPainter_ByHandle) \
    PCBAPI_GENERIC(X, PcbApi_, CreateLibReader) \
    PCBAPI_GENERIC(X, PcbApi_, GetLibReaderCount) \
    PCBAPI_GENERIC(X, PcbApi_, GetLibReaderPattern) \
    PCBAPI_GENERIC(X, PcbApi_, DestroyLibReader) \
    PCBAPI_GENERIC(X, PcbApi_, CreateLibComponent) \
    PCBAPI_GENERIC(X, PcbApi_, DestroyLibComponent) \
    PCBAPI_GENERIC(X, PcbApi_, SetBoardIsFullyLoaded) \
    PCBAPI_GENERIC(X, PcbApi_, GrowPolyshape) \
    X(PcbApi_, GetDesignatorDisplayString, void, void(), OWN, (PcbHandle h, PcbShortString* text), (h, text)) \
    /* Net analyser and output shapes (10) */ \
    PCBAPI_GENERIC(X, PcbApi_, CreateNetAnalyzer) \
    PCBAPI_GENERIC(X, PcbApi_, FreeNetAnalyzer) \
    PCBAPI_GENERIC(X, PcbApi_, RunNetAnalyzer) \
    PCBAPI_GENERIC(X, PcbApi_, GetTraceCount) \
    PCBAPI_GENERIC(X, PcbApi_, GetTrace) \
    PCBAPI_GENERIC(X, PcbApi_, GetTraceCornerCount) \
    PCBAPI_GENERIC(X, PcbApi_, GetTraceCornerProperties) \
    PCBAPI_GENERIC(X, PcbApi_, GetTraceTerminations) \
    PCBAPI_GENERIC(X, PcbApi_, GetLayerPolygonShapesForOutput) \
    PCBAPI_GENERIC(X, PcbApi_, GetLayerPolygonShapesForOutputEx) \
    /* Pad stacks, bound by the older Y-ZAN loader (4) */ \
    PCBAPI_GENERIC(X, PcbApi_, GetState_PadStackByName) \
    PCBAPI_GENERIC(X, PcbApi_, QueryPad_ExternalPadstack) \
    /* a pad stack's name, then its shape and size per layer 1..82 */ \
    X(PcbApi_, QueryPadstack, int32_t, 1, NONE, (uint8_t d, PcbHandle h, PcbShortString* name), (d, h, name)) \
    X(PcbApi_, QueryShapeInPadstack, int32_t, 1, NONE, \
      (uint8_t d, PcbHandle h, uint8_t layer, uint8_t* shape, int32_t* xSize, int32_t* ySize), \
      (d, h, layer, shape, xSize, ySize))
// clang-format on

// The function type of each entry: PcbApi_QueryTrack_t and so on.
#define PCBAPI_DECLARE_TYPE(PREFIX, NAME, RESULT, NEUTRAL, WRAP, PARAMS, ARGS) using PREFIX##NAME##_t = RESULT(*) PARAMS;
// Gives, for instance, PcbApi_QueryNet_t as a pointer to a function returning int32_t; the
// parentheses around the parameters come from PARAMS. No calling convention is written, so the
// compiler's default applies and both libraries must agree on it. The types don't guard against
// swapped neighbours of one type: CreateSpatialIterator takes y2 before x2, and
// QueryRuleMaxMinLengthConstraint the maximum before the minimum. The table is one logical line,
// so errors in a row may be reported here, and notes inside it must use the block form, because a
// line comment would swallow the rows after it.
PCBAPI_ENTRIES(PCBAPI_DECLARE_TYPE)
#undef PCBAPI_DECLARE_TYPE

// The slot of each entry in binding order: PcbSlot_QueryTrack and so on.
enum PcbApiSlot : int {
// PREFIX is left out of the slot name, so NAME must be unique in the whole table, also between the
// PcbApi_ and PCBAPI_ rows. A row entered twice stops the build here as a repeated enumerator,
// whereas the type aliases above would accept an identical repeat. The comma belongs to the macro,
// so the expansion ends in one and PcbSlotCount can follow directly.
#define PCBAPI_DECLARE_SLOT(PREFIX, NAME, RESULT, NEUTRAL, WRAP, PARAMS, ARGS) PcbSlot_##NAME,
    // Numbering starts at 0 and follows the rows: the first 23 rows take slots 0 to 22,
    // ReplicateObject is 23, QueryPad is 42 and QueryTrack 56. PcbSlotCount comes after the last
    // row and so equals the number of rows; it is not a slot. Inserting, removing or moving a row
    // renumbers the ones after it. The name array below shifts in step because it expands the same
    // table, but code built earlier that holds slot numbers must be rebuilt.
    PCBAPI_ENTRIES(PCBAPI_DECLARE_SLOT)
#undef PCBAPI_DECLARE_SLOT
    PcbSlotCount
};
// The counts in the table's section headings, 23 + 19 + 16 and so on to the final 4, add up to
// 282, so adjust the heading as well as this number when a row is added or removed. The check
// notices a lost or extra row but not a misspelt name or two rows in the wrong order. The array
// below has this size and is indexed by slot: PcbApiEntryNames[PcbSlot_QueryTrack] is
// "PcbApi_QueryTrack", joined by the compiler from the two neighbouring literals.
static_assert(PcbSlotCount == 282, "the host's PCB library has 282 entries");

// The exported names in binding order.
inline constexpr const char* PcbApiEntryNames[PcbSlotCount] = {
#define PCBAPI_DECLARE_NAME(PREFIX, NAME, RESULT, NEUTRAL, WRAP, PARAMS, ARGS) #PREFIX #NAME,
    PCBAPI_ENTRIES(PCBAPI_DECLARE_NAME)
#undef PCBAPI_DECLARE_NAME
};
