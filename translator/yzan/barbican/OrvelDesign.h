// The netlist and design sections of a Y-ZAN file: component instances,
// nets with their nodes and rules, net classes; the design's layer
// definitions with their planes and clearance rules; placed patterns,
// copper pours, planes, filled polygons and rooms.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "OrvelDraw.h"

namespace barbican {

// Clearance and rule values: the attribute's own constraint units when it
// names one, else the file's units (a bare "8" in a mil file is 8 mil for
// the board rule and for the layer rules alike).
int32_t AttributeLength(const TOrvelAttr& attribute, uint8_t fileUnits);

// The host polygons made while a commit runs, repoured at its end; nullptr
// outside a commit.
std::vector<PcbHandle>* RepourList();
// Begins with an index of the board's nets by name, which FindHostNet
// answers from while the commit runs (the nets the commit makes join it).
void BeginRepourList(PcbHandle board);
void EndRepourList();
// The first net of the board of that name from the commit's index; false
// when no commit runs.
bool IndexedHostNet(const std::string& name, PcbHandle& net);
void IndexHostNet(const std::string& name, PcbHandle net);

// ---------------------------------------------------------------------------
// Netlist

class TOrvelCompInst : public TOrvelDesignObject {
public:
    using TOrvelDesignObject::TOrvelDesignObject;
    void Parse() override;
    void Commit() override {}
    std::string RefDes, CompRef, OriginalName, CompValue, PatternName;
    TOrvelObjectList Attributes;
};

class TOrvelNode : public TOrvelDesignObject {
public:
    using TOrvelDesignObject::TOrvelDesignObject;
    void Parse() override;
    void Commit() override {}
    std::string CompRef, PinName;
};

class TOrvelNet : public TOrvelDesignObject {
public:
    using TOrvelDesignObject::TOrvelDesignObject;
    void Parse() override;
    void Commit() override;
    const TOrvelAttr* FindAttribute(const std::string& name) const;
    std::string Name;
    bool IsPlane = false, IsVisible = true;
    std::string PlaneColor;
    std::vector<std::unique_ptr<TOrvelNode>> Nodes;
    TOrvelObjectList Attributes;

private:
    PcbHandle NewNetRule(uint8_t kind);
    void AddWidthRule(const std::string& text);
    void AddLengthRule(int32_t minimum, int32_t maximum);
    void AddViaStyleRule(const std::string& styleName);
};

class TOrvelNetClass : public TOrvelDesignObject {
public:
    using TOrvelDesignObject::TOrvelDesignObject;
    void Parse() override;
    void Commit() override;
    std::string Name;
    std::vector<std::string> Members;
    TOrvelObjectList Attributes;
};

class TOrvelClassToClass : public TOrvelDesignObject {
public:
    using TOrvelDesignObject::TOrvelDesignObject;
    void Parse() override;
    void Commit() override {}
    std::string FirstClass, SecondClass;
    TOrvelObjectList Attributes;
};

class TOrvelNetlist : public TOrvelObject {
public:
    using TOrvelObject::TOrvelObject;
    void Parse() override;
    void Commit() override;
    std::string GetCompRef(const std::string& refDes) const;
    std::string GetCompValue(const std::string& refDes) const;
    const TOrvelCompInst* FindCompInst(const std::string& refDes) const;

    std::string Name;
    TOrvelObjectList GlobalAttrs;
    std::vector<std::unique_ptr<TOrvelCompInst>> CompInsts;
    std::vector<std::unique_ptr<TOrvelNet>> Nets;
    std::vector<std::unique_ptr<TOrvelNetClass>> NetClasses;
    std::vector<std::unique_ptr<TOrvelClassToClass>> ClassToClass;

private:
    std::unordered_map<std::string, size_t> compIndex_;  // upper-cased designator, first instance
};

// ---------------------------------------------------------------------------
// Design header and title sheets: read and kept, nothing built.

class TOrvelBorder : public TOrvelObject {
public:
    using TOrvelObject::TOrvelObject;
    void Parse() override;
    void Commit() override {}
    bool IsVisible = true;
    int32_t Height = 0, Width = 0;
    TOrvelPoint Offset;
};

class TOrvelZones : public TOrvelObject {
public:
    using TOrvelObject::TOrvelObject;
    void Parse() override;
    void Commit() override {}
    struct TZoneRow {
        int32_t Count = 0;
        uint8_t NumDirection = 0;  // 0 Ascending, 1 Descending
        uint8_t NumType = 0;       // 0 Alphabetic, 1 Numeric
    };
    bool IsVisible = true;
    std::string TextStyle;
    TZoneRow Horizontal, Vertical;

private:
    void ReadZoneRow(TZoneRow& row);
};

class TOrvelTitleSheet : public TOrvelObject {
public:
    using TOrvelObject::TOrvelObject;
    void Parse() override;
    void Commit() override {}
    std::string Name;
    double Scale = 1.0;
    bool IsVisible = true;
    TOrvelPoint Offset;
    std::unique_ptr<TOrvelBorder> Border;
    std::unique_ptr<TOrvelZones> Zones;
    TOrvelObjectList DrawObjects;  // its "pcbDrawObj" groups
};

class TOrvelGridDfns : public TOrvelObject {
public:
    using TOrvelObject::TOrvelObject;
    void Parse() override;
    void Commit() override {}
    TOrvelPoint Origin;
    std::vector<std::string> Grids;
};

// A field set's entries read their values only: the set's own loop counts
// their closing brackets.
class TOrvelFieldDef : public TOrvelObject {
public:
    using TOrvelObject::TOrvelObject;
    void Parse() override;
    void Commit() override {}
    std::string Name, Value;
};

class TOrvelNoteDef : public TOrvelObject {
public:
    using TOrvelObject::TOrvelObject;
    void Parse() override;
    void Commit() override {}
    int32_t Number = 0;
    std::string Text;
    uint8_t Shape = 3;  // 0 box, 1 circle, 2 triangle, 3 none
};

class TOrvelFieldSet : public TOrvelObject {
public:
    using TOrvelObject::TOrvelObject;
    void Parse() override;
    void Commit() override {}
    std::string Name;
    std::vector<std::unique_ptr<TOrvelFieldDef>> Fields;
    std::vector<std::unique_ptr<TOrvelNoteDef>> Notes, RevisionNotes;
};

class TOrvelDesignInfo : public TOrvelObject {
public:
    using TOrvelObject::TOrvelObject;
    void Parse() override;
    void Commit() override {}
    std::string Title, Author, Date, Time, Revision;
    std::vector<std::unique_ptr<TOrvelFieldSet>> FieldSets;
};

class TOrvelPcbDesignHeader : public TOrvelDesignObject {
public:
    using TOrvelDesignObject::TOrvelDesignObject;
    void Parse() override;
    void Commit() override {}
    TOrvelPoint WorkspaceSize;
    std::unique_ptr<TOrvelGridDfns> GridDfns;
    std::unique_ptr<TOrvelDesignInfo> DesignInfo;
    int32_t SolderSwell = 0, PasteSwell = 0, PlaneSwell = 0;
};

// ---------------------------------------------------------------------------
// Design

class TOrvelLayerDef : public TOrvelDesignObject {
public:
    using TOrvelDesignObject::TOrvelDesignObject;
    void Parse() override;
    void Commit() override;
    std::string Name;
    int32_t LayerNumber = 0;
    uint8_t LayerType = 0;  // 1 Signal, 2 Plane, 3 NonSignal
    uint8_t LayerBias = 0;
    std::string NetName, FieldSetRef;
    TOrvelObjectList Attributes;
    std::unique_ptr<TOrvelTitleSheet> TitleSheet;
    int32_t MinClearance = 0;

private:
    void AddClearanceRule(uint8_t kind1, uint8_t kind2, const TOrvelAttr& attribute);
};

class TOrvelPCBDesign : public TOrvelDesignObject {
public:
    using TOrvelDesignObject::TOrvelDesignObject;
    ~TOrvelPCBDesign() override;
    void Parse() override;
    void Commit() override;
    std::string Name;
    std::unique_ptr<TOrvelPcbDesignHeader> Header;
    TOrvelObjectList GlobalAttrs;
    std::vector<std::unique_ptr<TOrvelLayerDef>> LayerDefs;
    TOrvelObjectList MultiLayer;
    std::vector<std::unique_ptr<TOrvelLayerContents>> LayerContents;
    int32_t MinClearance = 1000000000;  // 100000 mil
    bool ClearanceRead = false;

private:
    void SetDefaultClearance();
    void AssignPadsToNets();
};

// ---------------------------------------------------------------------------
// Placed patterns, pours, planes, polygons, rooms

class TOrvelPattern : public TOrvelDrawObject {
public:
    using TOrvelDrawObject::TOrvelDrawObject;
    void Parse() override;
    void Commit() override;
    std::string PatternName, RefDes, GraphicsName;
    TOrvelPoint Location;
    double Rotation = 0.0;
    bool IsFlipped = false, IsFixed = false;
    TOrvelObjectList Attributes;
};

// A pour's or polygon's companions: read and kept, nothing built.
class TOrvelFillPoly : public TOrvelDrawObject {
public:
    using TOrvelDrawObject::TOrvelDrawObject;
    void Parse() override;
    void Commit() override {}
    std::vector<TOrvelPoint> Points;
    double Rotation = 0.0;
};

// A "vertex" group's content is read by its pour's loop.
struct TOrvelVertex {};

struct TOrvelThermal {
    TOrvelPoint Start, End;
};

class TOrvelCopperPourIsland : public TOrvelDrawObject {
public:
    using TOrvelDrawObject::TOrvelDrawObject;
    void Parse() override;
    void Commit() override {}
    std::vector<TOrvelPoint> Outline, Cutout;
    std::vector<TOrvelThermal> Thermals;
};

class TOrvelFillets : public TOrvelDrawObject {
public:
    using TOrvelDrawObject::TOrvelDrawObject;
    void Parse() override;
    void Commit() override {}
    struct TFillet {
        TOrvelPoint Point;
        int32_t Radius = 0;
    };
    int32_t ChordHeight = 0;
    std::vector<TFillet> Fillets;
};

class TOrvelCopperPour : public TOrvelDrawObject {
public:
    using TOrvelDrawObject::TOrvelDrawObject;
    void Parse() override;
    void Commit() override;
    uint8_t PourType = 0;
    std::string NetName;
    int32_t Width = 0, PourSpacing = 0, PourBackoff = 0;
    bool UseDesignRules = true;
    double Smoothness = 1.0;
    uint8_t ThermalType = 0;
    int32_t ThermalWidth = 0, ThermalSpokes = 0;
    uint8_t IslandRemoval = 0;
    std::string Area;
    std::vector<TOrvelPoint> Outline;
    std::unique_ptr<TOrvelFillPoly> Fill;
    std::vector<TOrvelVertex> Vertices;
    std::vector<TOrvelThermal> Thermals;
    std::vector<std::unique_ptr<TOrvelCopperPourIsland>> Islands;
};

class TOrvelPlane : public TOrvelDrawObject {
public:
    using TOrvelDrawObject::TOrvelDrawObject;
    void Parse() override;
    void Commit() override;
    int32_t Width = 0;
    std::vector<TOrvelPoint> Outline;
    std::string NetName;
};

class TOrvelPcbPoly : public TOrvelDrawObject {
public:
    using TOrvelDrawObject::TOrvelDrawObject;
    void Parse() override;
    void Commit() override;
    int32_t MinX() const;
    int32_t MinY() const;
    int32_t MaxX() const;
    int32_t MaxY() const;
    std::vector<std::string> FindTieNets(const std::string& tieValue) const;
    std::vector<TOrvelPoint> Points;
    bool IsFlipped = false, IsCopperTie = false;
    std::string NetName, TieNetValue;
    std::unique_ptr<TOrvelFillets> Fillets;
};

// Cut-outs and keep-outs read as polygons and build nothing.
class TOrvelPolyCutOut : public TOrvelPcbPoly {
public:
    using TOrvelPcbPoly::TOrvelPcbPoly;
    void Parse() override;
    void Commit() override {}
};

class TOrvelRoom : public TOrvelDrawObject {
public:
    using TOrvelDrawObject::TOrvelDrawObject;
    ~TOrvelRoom() override;
    void Parse() override;
    void Commit() override;
    std::string Name;
    uint8_t FillPattern = 0;
    uint8_t PlacementSide = 2;  // 0 top, 1 bottom, 2 either
    bool IsFixed = false;
    bool HasInclusionList = false;
    std::vector<std::string> Inclusions;
    TOrvelObjectList Attributes;
    std::unique_ptr<TOrvelPcbPoly> Outline;

private:
    void AddComponentClass(const std::string& name, const std::vector<std::string>& designators);
};

// Reads one "thermal" group: its first "pt" starts a spoke, its second ends
// it and keeps it; other groups are skipped.
void ReadThermal(TOrvelObject& owner, std::vector<TOrvelThermal>& thermals);

// Makes, reads and keeps a placed pattern, pour, plane, polygon or room;
// false for any other token.
bool ReadAreaObject(TOrvelObject& owner, int32_t token, TOrvelObjectList& list, bool inLayerContents);

// Fills a host polygon's segments from the points, at most the table's
// vertices and the closing segment; answers false when points were cut.
bool FillPolygon(TPcbPolygon& polygon, const std::vector<TOrvelPoint>& points);

}  // namespace barbican
