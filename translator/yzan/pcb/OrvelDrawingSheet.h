#pragma once
// The drawing sheet of a Y-ZAN layer (title sheet, border, zones and the
// drawing objects of the sheet) and detail records. The sheet and
// details are read and kept with their records; none of them makes anything
// on the board.

#include <cstdint>
#include <memory>
#include <vector>

#include "OrvelLayerStack.h"
#include "OrvelObjects.h"

enum TOrvelSheetKind : uint8_t {
    okBorder = 13,
    okZones = 14,
    okTitleSheet = 15,
    okDetail = 44,
};

// Whether a plain value (a word, number or string) comes next in the
// record's group, rather than a group or the group's end: the values these
// records read straight after a keyword are taken only then, so that a
// missing one cannot swallow a parenthesis.
bool ValueFollows(const TOrvelObject& record);

class TOrvelBorder : public TOrvelObject {
public:
    explicit TOrvelBorder(TOrvelObject* parent) : TOrvelObject(parent) { Kind = okBorder; }
    void Parse() override;

    bool Visible = true;
    int32_t Height = 0;
    int32_t Width = 0;
    TOrvelPoint Offset;
};

// One direction of a sheet's zones: how many there are and how they are
// numbered.
struct TOrvelZoneGroup {
    enum TDirection : uint8_t { zdAscending = 0, zdDescending = 1 };
    enum TNumbering : uint8_t { znAlphabetic = 0, znNumeric = 1 };
    int32_t Count = 0;
    uint8_t Direction = zdAscending;
    uint8_t Numbering = znAlphabetic;
};

class TOrvelZones : public TOrvelObject {
public:
    explicit TOrvelZones(TOrvelObject* parent) : TOrvelObject(parent) { Kind = okZones; }
    void Parse() override;

    bool Visible = true;
    ShortString TextStyle;
    TOrvelZoneGroup Horizontal;
    TOrvelZoneGroup Vertical;

private:
    void ParseZoneGroup(TOrvelZoneGroup& group);
};

class TOrvelTitleSheet : public TOrvelObject {
public:
    explicit TOrvelTitleSheet(TOrvelObject* parent) : TOrvelObject(parent) { Kind = okTitleSheet; }
    ~TOrvelTitleSheet() override;
    void Parse() override;

    ShortString Name;
    double Scale = 1.0;
    bool Visible = true;
    TOrvelPoint Offset;
    std::unique_ptr<TOrvelBorder> Border;
    std::unique_ptr<TOrvelZones> Zones;
    // Drawn on the sheet only: parsed and kept, never committed.
    std::vector<std::unique_ptr<TOrvelObject>> DrawObjects;

private:
    void ParseDrawObjects();
};

class TOrvelDetail : public TOrvelDrawObject {
public:
    explicit TOrvelDetail(TOrvelObject* parent) : TOrvelDrawObject(parent) { Kind = okDetail; }
    void Parse() override;
    void Commit() override {}

    ShortString FileName;
    TOrvelPoint Position;
    TOrvelPoint Extent;
    ShortString Title;
    ShortString Subtitle;
    ShortString TextStyle;
};
