// Which field each value of each entry point is kept in.
//
// The names come from the entry table itself (RT_PcbApi.h): a parameter
// "holeSize" of any entry is the object's field "HoleSize", so that an
// object exchanged through several entries (a track through QueryPrimitive
// and QueryTrack) keeps each value once. Parameters that the table names
// only by position ("value1", "byte3", "text2") are the entry's own:
// "QueryBoardGerberOptions.byte3". So every value has a field, also the ones
// whose meaning the editor keeps to itself.
#pragma once

#include <cstdint>
#include <vector>

#include "PcbValue.h"

namespace qelpcb {

enum class Conv : uint8_t {
    Plain,
    LegacyLayer,  // a legacy layer byte kept as the layer value
};

struct ParamField {
    bool pointer = false;  // a value passed by address (the others are direction, handle, index)
    FieldId id = kNoField;
    FieldId second = kNoField;  // the second half of a pair of reals
    Conv conv = Conv::Plain;
};

// The fields of every parameter of an entry, by position.
const std::vector<ParamField>& EntryFields(int slot);
// The table by slot once the fields are registered (nullptr before).
extern const std::vector<ParamField>* g_entryFields;
// EntryFields of a slot of the entry table, as an exchange asks for it.
inline const std::vector<ParamField>& EntryFieldsOfSlot(int slot) {
    return g_entryFields ? g_entryFields[slot] : EntryFields(slot);
}

// Registers every field of the table in binding order; the library's
// start-up calls it so that ids, and with them the order of fields in a
// saved file, are the same on every run.
void RegisterFields();
// The first id of a field registered after start-up (met later in a file,
// or named by an interface when first used): the order of such fields
// differs from process to process, so a document keeps its own.
FieldId FirstLaterField();

namespace fld {

// The fields the editor itself reads and writes.
struct Ids {
    FieldId Name, Layer, Net, X, Y, X2, Y2, Width, Rotation;
    FieldId StateFlags, ObjectWord, Moveable, ObjectLink, BitField2, BitField3;
    FieldId Size, HoleSize, Radius, StartAngle, EndAngle, LineWidth;
    FieldId TopXSize, TopYSize, MidXSize, MidYSize, BotXSize, BotYSize, TopShape, MidShape, BotShape, StackMode;
    FieldId XSizeOnLayer, YSizeOnLayer, ShapeOnLayer, CRPercentOnLayer;
    FieldId Text, Mirrored, FontName, Bold, Italic, TextKind, StrokeFont;
    FieldId Pattern, NameText, CommentText, NameOn, CommentOn;
    FieldId RuleKind, Scope1Expression, Scope2Expression, DimensionKind, ClassKind;
    FieldId FileName, CurrentLayer, SplitPlaneMode;
    FieldId CopperThickness, PrevLayer, NextLayer, NetName, Material, DielectricByte, Constant, Height;
    FieldId PolyHatchStyle, PolyValue1, PolyValue2;
    // The lists and the fields of their records.
    FieldId Members, SubScopes1, SubScopes2, References, TextLocations, LayerPairs;
    FieldId MemberName, SubKind, SubName, SubByte1, SubByte2, SubValue1, SubValue2, SubValue3, SubValue4;
    FieldId RefObject, RefX, RefY, RefAnchor, LocX, LocY, PairLayer1, PairLayer2, PairByte2, PairByte1;
    FieldId PlaneConnection;
    // The copper's offset from the hole per layer (the CADSTAR import's pads).
    FieldId XPadOffsetOnLayer;
};
extern const Ids* g_ids;  // set once the fields are registered
const Ids& Registered();
inline const Ids& Get() { return g_ids ? *g_ids : Registered(); }

}  // namespace fld

}  // namespace qelpcb
