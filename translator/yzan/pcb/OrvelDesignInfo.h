#pragma once
// Documentation records of a PCB design's header: the grid definitions and
// the design information with its field sets. They are read and kept with
// the design; none of them makes anything on the board.

#include <memory>
#include <vector>

#include "OrvelObjects.h"

// The two words after "fieldDef": a field's name and value.
class TOrvelFieldDef : public TOrvelObject {
public:
    explicit TOrvelFieldDef(TOrvelObject* parent) : TOrvelObject(parent) { Kind = 17; }
    void Parse() override;

    ShortString Name;
    ShortString Value;
};

// A numbered note with its text and the shape drawn around its number.
class TOrvelNoteDef : public TOrvelObject {
public:
    enum TShape : uint8_t { nsBox = 0, nsCircle = 1, nsTriangle = 2, nsNone = 3 };
    explicit TOrvelNoteDef(TOrvelObject* parent) : TOrvelObject(parent) { Kind = 18; }
    void Parse() override;

    int32_t Number = 0;
    ShortString Text;
    uint8_t Shape = nsNone;
};

class TOrvelFieldSet : public TOrvelObject {
public:
    explicit TOrvelFieldSet(TOrvelObject* parent) : TOrvelObject(parent) { Kind = 19; }
    void Parse() override;

    ShortString Name;
    std::vector<std::unique_ptr<TOrvelFieldDef>> FieldDefs;
    std::vector<std::unique_ptr<TOrvelNoteDef>> NoteDefs;
    std::vector<std::unique_ptr<TOrvelNoteDef>> RevisionNoteDefs;
};

class TOrvelDesignInfo : public TOrvelObject {
public:
    explicit TOrvelDesignInfo(TOrvelObject* parent) : TOrvelObject(parent) { Kind = 20; }
    void Parse() override;

    ShortString Title;
    ShortString Author;
    ShortString Date;
    ShortString Time;
    ShortString Revision;
    std::vector<std::unique_ptr<TOrvelFieldSet>> FieldSets;
};

class TOrvelGridDfns : public TOrvelObject {
public:
    explicit TOrvelGridDfns(TOrvelObject* parent) : TOrvelObject(parent) { Kind = 16; }
    void Parse() override;

    TOrvelPoint RelOrigin;
    std::vector<ShortString> Grids;
};
