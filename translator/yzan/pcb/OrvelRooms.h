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

// A record that is read whole, without a log line, and makes nothing.
class TOrvelPassiveRecord : public TOrvelDrawObject {
public:
    TOrvelPassiveRecord(TOrvelObject* parent, uint8_t kind) : TOrvelDrawObject(parent) { Kind = kind; }
    void Parse() override;
    void Commit() override {}
};
