// Design info and title-block fields: field sets of named values, notes and
// revision notes; a field on a sheet or title sheet shows the value its set
// gives for its name, through the sheet parameter of that name when the
// sheet document has one.
#pragma once

#include "LintelDrawing.h"

namespace lintel {

class TOrvelFieldDef : public TOrvelObject {
public:
    explicit TOrvelFieldDef(TOrvelObject* parent) : TOrvelObject(parent) { Kind = 17; }
    void Load() override;
    AnsiString Name;
    AnsiString Value;
};

class TOrvelNoteDef : public TOrvelObject {
public:
    explicit TOrvelNoteDef(TOrvelObject* parent) : TOrvelObject(parent) { Kind = 18; }
    void Load() override;
    int32_t Number = 0;
    AnsiString Text;
    uint8_t Annotation = 3;  // 0 box, 1 circle, 2 triangle, 3 none
};

class TOrvelFieldSet : public TOrvelObject {
public:
    explicit TOrvelFieldSet(TOrvelObject* parent) : TOrvelObject(parent) { Kind = 19; }
    void Load() override;
    AnsiString Name;
    TOwnedList<TOrvelFieldDef> FieldDefs;
    TOwnedList<TOrvelNoteDef> Notes;
    TOwnedList<TOrvelNoteDef> RevisionNotes;
};

class TOrvelDesignInfo : public TOrvelObject {
public:
    explicit TOrvelDesignInfo(TOrvelObject* parent) : TOrvelObject(parent) { Kind = 20; }
    void Load() override;
    // The set of that name (exact case), nil when none.
    TOrvelFieldSet* FindFieldSet(const AnsiString& name) const;
    TOwnedList<TOrvelFieldSet> FieldSets;
    AnsiString Title, Author, Date, Time, Revision;
};

// The sheet parameter a field name stands for ("Drawn By" is "DrawnBy");
// the name itself when the table has none. Case counts.
AnsiString FieldParameterName(const AnsiString& fieldName);
// The text that shows a sheet parameter ("=" + its name).
AnsiString ParameterSpecialString(const AnsiString& parameterName);

class TOrvelField : public TOrvelDrawObject {
public:
    explicit TOrvelField(TOrvelObject* parent) : TOrvelDrawObject(parent) { Kind = 43; }
    void Load() override;
    void Build() override;
    AnsiString ResolveValue() const;
    bool SplitLines();
    void AttachFieldSet(const TOrvelFieldSet* set);
    // The sheet parameter of the field, nil when none.
    ComPtr<ISch_Parameter> FindParameter() const;

    AnsiString Name;
    int32_t Number = 1;
    TLocation Location;
    double Rotation = 0;
    bool IsFlipped = false;
    uint8_t Justify = 6;
    AnsiString TextStyleRef = "(Default)";
    const TOrvelFieldSet* FieldSet = nullptr;
    bool IsMultiLine = false;
    std::vector<AnsiString> Lines;
    // The design whose sheet parameters a field may fill (nil: none).
    class TOrvelSchDesign* Design = nullptr;

private:
    void PlaceLabel(ISch_Label* label);
    void PlaceTextFrame(const AnsiString& value);
};

}  // namespace lintel
