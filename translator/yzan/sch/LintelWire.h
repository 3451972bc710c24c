// Wires, ports and the per-sheet net label bookkeeping of a schematic
// design: a wire becomes a host wire (shortened where it ends on a bus entry
// point, with a host bus entry there), a shown wire name a net label on the
// wire; ports become host ports, power objects, net labels or wires with a
// port; every named net with wires on a sheet gets at least one net label.
#pragma once

#include <map>

#include "LintelDrawing.h"

namespace lintel {

class TOrvelSheet;

// "No point found".
constexpr TLocation cNoPoint{-1000000, -1000000};

// The nearest point of the segment to p: the orthogonal projection, or the
// nearer end when the projection falls outside the segment.
TLocation NearestPointOnSegment(TLocation a, TLocation b, TLocation p);

// The longest wire segment of one net on a sheet and whether the net still
// needs a label there.
struct TSegmentInfo {
    bool NeedsLabel = true;
    TLocation A, B;
    void NoteWire(ISch_Wire* wire);
    TLocation LabelPoint() const;
};

class TNetLabelMgr {
public:
    void SetPortsAreLabels(bool value) { portsAreLabels_ = value; }
    void NoteWire(const AnsiString& net, ISch_Wire* wire);
    void NoteLabel(const AnsiString& net, ISch_BasicContainer* object);
    // One free host net label per net still without one, in net-name order.
    std::vector<ComPtr<ISch_NetLabel>> CreateMissingLabels();

private:
    struct TNoCase {
        bool operator()(const AnsiString& a, const AnsiString& b) const;
    };
    std::map<AnsiString, TSegmentInfo, TNoCase> nets_;
    bool portsAreLabels_ = false;
};

// The sheet that owns an object (nil when its parent is not a sheet).
TOrvelSheet* SheetOf(const TOrvelObject& object);

class TOrvelWire : public TOrvelDrawObject {
public:
    explicit TOrvelWire(TOrvelObject* parent) : TOrvelDrawObject(parent) { Kind = 71; }
    ~TOrvelWire() override;
    void Load() override;
    void Build() override;
    ComPtr<ISch_Wire> HostWire() const;
    void SetHostWire(ISch_Wire* wire);
    bool IsHorizontal() const { return Line && Line->Point1.Y == Line->Point2.Y; }
    bool IsVertical() const { return Line && Line->Point1.X == Line->Point2.X; }
    AnsiString NetName() const { return Line ? Line->NetNameRef : AnsiString(); }
    void ConvertBusEntries();
    void AddBusEntry(TLocation entry, TLocation end, int32_t direction, uint8_t endStyle);

    std::unique_ptr<TOrvelLine> Line;
    bool ShowName = false;
    std::unique_ptr<TOrvelText> NameText;
    TSchObjectHandle HostWireHandle = nullptr;
};

class TOrvelPort : public TOrvelDrawObject {
public:
    explicit TOrvelPort(TOrvelObject* parent) : TOrvelDrawObject(parent) { Kind = 70; }
    void Load() override;
    void Build() override;
    bool IsInlinePort() const { return IsDoubleSided && Shape != 4; }
    int32_t QuarterTurns() const { return QuarterTurnsOf(Rotation); }
    int32_t FacingDirection() const;
    int32_t IOType() const;
    int32_t ComputeWidth(const AnsiString& name);
    TLocation FindNearestWireEnd(TOrvelWire*& wire) const;
    TLocation FindNearestPin(TLocation start, bool& found) const;
    TLocation JoinInlinePort();
    void PlaceInlineNetLabel(TLocation p);

    TLocation Location;
    bool IsDoubleSided = true;
    bool IsVertical = true;
    uint8_t Shape = 0;  // 1 left angle, 2 right angle, 3 both, 4 vertical line, 5 no outline
    AnsiString NetName;
    double Rotation = 0;
    bool IsFlipped = false;
    bool IsPowerPort = false;

private:
    ISch_Document* SheetDocument() const;
    void NoteLabel(ISch_BasicContainer* object) const;
    void Log(const AnsiString& text) const { LogMessage(cLogWarning, text); }
};

// A coordinate as the log writes it, in the file's unit kind.
AnsiString CoordText(int32_t coord, int32_t units);

}  // namespace lintel
