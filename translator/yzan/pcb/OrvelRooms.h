// Rooms (placement-confinement rules over a component class), test points
// (the test-point flags of the pad or via under them) and the drawn records
// that make nothing on the board.
#pragma once

#include <memory>
#include <vector>

#include "OrvelAreas.h"

enum TOrvelRoomKind : uint8_t {
    okFromTo = 47,
    okGluePoint = 48,
    okInfoPoint = 49,
    okPickPoint = 55,
    okRefPoint = 61,
    okRoom = 63,
    okTable = 64,
};

class TOrvelRoom : public TOrvelDrawObject {
public:
    explicit TOrvelRoom(TOrvelObject* parent) : TOrvelDrawObject(parent) { Kind = okRoom; }
    void Parse() override;
    void Commit() override;
    void MakeComponentClass(const AnsiString& className, const std::vector<AnsiString>& designators) const;

    ShortString Name;
    bool Fixed = false;
    std::unique_ptr<TOrvelPcbPoly> Polygon;
    std::vector<std::unique_ptr<TOrvelAttr>> Attrs;
    uint8_t FillPattern = 0;
    bool HasInclusionList = false;
    std::vector<AnsiString> Inclusions;
    uint8_t PlacementSide = 2;  // 0 top, 1 bottom, 2 either
};

class TOrvelTestPoint : public TOrvelDrawObject {
public:
    explicit TOrvelTestPoint(TOrvelObject* parent) : TOrvelDrawObject(parent) { Kind = okTestPoint; }
    void Parse() override;
    void Commit() override;
    void ReportMissingTarget();

    TOrvelPoint Location;
    bool Fixed = false;
    bool Bottom = false;
    bool SnapToCenter = false;
    std::unique_ptr<TOrvelObject> Association;  // read whole, kept
};

// The records below keep what they read and make nothing on the board. A
// group they do not know is passed over without a log line.
class TOrvelInertRecord : public TOrvelDrawObject {
public:
    using TOrvelDrawObject::TOrvelDrawObject;
    void Commit() override {}

protected:
    // The record's parse loop; keyword answers whether it read the token.
    template <class F>
    void ParseFields(F&& keyword) {
        if (!BeginParse()) return;
        ParseLoop([&](int32_t token) {
            if (!keyword(token)) SkipGroupQuietly();
            return true;
        });
    }
};

class TOrvelFromTo : public TOrvelInertRecord {
public:
    explicit TOrvelFromTo(TOrvelObject* parent) : TOrvelInertRecord(parent) { Kind = okFromTo; }
    void Parse() override;
    ShortString NetName;
    std::vector<TOrvelPoint> Points;
};

// A glue point or a pick point (the same fields, two kinds).
class TOrvelMarkPoint : public TOrvelInertRecord {
public:
    TOrvelMarkPoint(TOrvelObject* parent, uint8_t kind) : TOrvelInertRecord(parent) { Kind = kind; }
    void Parse() override;
    TOrvelPoint Location;
    bool Flipped = false;
    bool Visible = true;
};

class TOrvelGluePoint : public TOrvelMarkPoint {
public:
    explicit TOrvelGluePoint(TOrvelObject* parent) : TOrvelMarkPoint(parent, okGluePoint) {}
};

class TOrvelPickPoint : public TOrvelMarkPoint {
public:
    explicit TOrvelPickPoint(TOrvelObject* parent) : TOrvelMarkPoint(parent, okPickPoint) {}
};

class TOrvelInfoPoint : public TOrvelInertRecord {
public:
    explicit TOrvelInfoPoint(TOrvelObject* parent) : TOrvelInertRecord(parent) { Kind = okInfoPoint; }
    void Parse() override;
    TOrvelPoint Location;
    int32_t Clearance = 0;
    ShortString Description;
    ShortString RuleCategory;
    ShortString RuleType;
    int32_t ViolationNumber = 0;
    uint8_t ViolationType = 2;  // 0 error, 1 warning, 2 ignored, 3 overridden
    ShortString Severity;
};

class TOrvelRefPoint : public TOrvelInertRecord {
public:
    explicit TOrvelRefPoint(TOrvelObject* parent) : TOrvelInertRecord(parent) { Kind = okRefPoint; }
    void Parse() override;
    TOrvelPoint Location;
};

class TOrvelTable : public TOrvelInertRecord {
public:
    explicit TOrvelTable(TOrvelObject* parent) : TOrvelInertRecord(parent) { Kind = okTable; }
    void Parse() override;
    // 0 note, 1 revision note, 2 drill, 3 spare gate, 4 power, 5 net index
    uint8_t TableType = 0;
    uint8_t TableInfo = 2;  // 0 drill, 1 power, 2 note
    TOrvelPoint Location;
    int32_t ExtentWidth = 0;
    int32_t ExtentHeight = 0;
    double Rotation = 0;
    ShortString TextStyle;
    ShortString Title;
    int32_t Width = 0;
};

// A record that is read whole, without a log line, and makes nothing.
class TOrvelPassiveRecord : public TOrvelDrawObject {
public:
    TOrvelPassiveRecord(TOrvelObject* parent, uint8_t kind) : TOrvelDrawObject(parent) { Kind = kind; }
    void Parse() override;
    void Commit() override {}
};
