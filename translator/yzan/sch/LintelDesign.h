// The schematic design section and its sheets: the design header, program
// and grid state, the design's and each sheet's title sheet with border and
// reference zones, and the sheets with their objects. The design build makes
// one host sheet document per sheet (and a top sheet with one sheet symbol
// per sheet for a flat design of several sheets), sets each up from its title
// sheet, builds its objects in two passes and saves every document.
#pragma once

#include <map>

#include <set>
#include <unordered_map>

#include "LintelAttr.h"
#include "LintelFields.h"
#include "LintelObjects.h"
#include "LintelSubNet.h"
#include "LintelWire.h"

struct IServerDocument;

namespace lintel {

class TOrvelSchDesign;
class TOrvelSheet;
class TOrvelCompDef;
class TOrvelSymbolDef;
class TOrvelSymbolPin;
class TOrvelAttachedSymbol;
class TOrvelDesignInfo;

// Makes the object of a sheet or title-sheet keyword, nil for a keyword no
// class reads (it is then skipped with its group).
std::unique_ptr<TOrvelObject> CreateSheetObject(int32_t token, TOrvelObject* owner);

// A placed symbol as the design reads it: which instance it places. The
// sheet files power symbols by it and the design decides flat or not.
class TOrvelSymbol : public TOrvelObject {
public:
    explicit TOrvelSymbol(TOrvelObject* parent) : TOrvelObject(parent) { Kind = 27; }
    void Load() override;
    void Build() override;
    const TOrvelAttr* FindAttr(const AnsiString& name) const;
    const TOrvelAttachedSymbol* FindAttachedSymbol(const TOrvelCompDef& def) const;
    bool ApplyAttribute(ISch_Component* component, const AnsiString& name, const AnsiString& value,
                        const TOrvelSymbolDef* symbolDef);
    void AssignHiddenPinNets(ISch_Component* component, const AnsiString& designator) const;
    AnsiString NetAtSymbolPoint(const AnsiString& name) const;
    bool AddPowerObject(const AnsiString& name, const TOrvelSymbolPin& pin);
    bool ReplaceLinkWithPort(const AnsiString& name, const TOrvelSymbolPin& pin, uint8_t pinType);
    void BuildPinObjects(TOrvelCompDef& def);

    AnsiString SymbolRef;
    AnsiString RefDes;
    int32_t PartNum = 1;
    uint8_t AltType = 0;  // 0 Normal, 1 IEEE, 2 DeMorgan
    TLocation Location;
    double Rotation = 0;
    bool IsFlipped = false;
    TOwnedList<TOrvelAttr> Attrs;
    TOwnedList<TOrvelAttr> SimAttrs;

private:
    void PlaceComponent(TOrvelCompDef& def, const AnsiString& name);
    void BuildModule(ISch_Component* component, const AnsiString& moduleName);
};

// "RefDes" is the host's "Designator", "Type" its "Comment".
AnsiString HostParameterName(const AnsiString& attrName);

class TOrvelBorder : public TOrvelObject {
public:
    explicit TOrvelBorder(TOrvelObject* parent) : TOrvelObject(parent) { Kind = 13; }
    void Load() override;
    bool IsVisible = true;
    int32_t Height = 0;
    int32_t Width = 0;
    TLocation Offset;
};

struct TZoneRecord {
    int32_t Count = 0;
    uint8_t Direction = 0;   // 0 ascending, 1 descending
    uint8_t NumberType = 0;  // 0 alphabetic, 1 numeric
};

class TOrvelZones : public TOrvelObject {
public:
    explicit TOrvelZones(TOrvelObject* parent) : TOrvelObject(parent) { Kind = 14; }
    void Load() override;
    bool IsVisible = true;
    AnsiString TextStyleRef;
    TZoneRecord Horizontal;
    TZoneRecord Vertical;

private:
    void LoadZoneRecord(TZoneRecord& record);
};

class TOrvelTitleSheet : public TOrvelObject {
public:
    explicit TOrvelTitleSheet(TOrvelObject* parent) : TOrvelObject(parent) { Kind = 15; }
    void Load() override;
    AnsiString Name;
    double Scale = 1.0;
    bool IsVisible = false;
    TLocation Offset;
    std::unique_ptr<TOrvelBorder> Border;
    std::unique_ptr<TOrvelZones> Zones;
    TOwnedList<TOrvelObject> Objects;
};

class TOrvelSheet : public TOrvelObject {
public:
    explicit TOrvelSheet(TOrvelObject* parent, TOrvelSchDesign* design);
    ~TOrvelSheet() override;
    void Load() override;
    void Build() override;

    bool IsPowerNet(const AnsiString& netName) const;
    void CollectPins();
    // The sheet's document (nil when gone).
    ComPtr<ISch_Document> Document() const;

    TOrvelSchDesign* Design;
    AnsiString Name;
    int32_t SheetNum = 0;
    std::unique_ptr<TOrvelTitleSheet> TitleSheet;
    AnsiString FieldSetRef;
    TOwnedList<TOrvelObject> Objects;
    bool DrawBorder = true;
    bool EntireDesign = false;
    bool IsRotated = false;
    uint8_t PageSize = 0;
    double ScaleFactor = 1.0;
    TLocation Offset;
    int32_t SheetOrderNum = 0;
    std::multimap<AnsiString, TOrvelObject*> WiresByNet;
    std::multimap<AnsiString, TOrvelObject*> PortsByNet;
    std::map<AnsiString, TOrvelSymbol*> PowerSymbolNets;
    std::vector<TSchObjectHandle> Pins;
    // The project's setting of whether ports count as net labels.
    bool PortsAreLabels = false;
    std::vector<TOrvelBusEntry*> BusEntries;
    // Point indexes built as the sheet is read: the bus entries at a point
    // (in file order) and the net of the first wire (in WiresByNet order)
    // with an end at a point.
    static uint64_t PointKey(TLocation p) {
        return (uint64_t(uint32_t(p.X)) << 32) | uint32_t(p.Y);
    }
    std::unordered_map<uint64_t, std::vector<size_t>> BusEntriesAt;  // positions in BusEntries
    std::unordered_map<uint64_t, AnsiString> WireNetAt;
    std::multimap<AnsiString, TOrvelPort*> DeferredPorts;
    TNetLabelMgr NetLabels;
    // Ports of the second pass; deferred inline ports; missing net labels.
    void LoadPorts();
    bool BuildDeferredPorts();
    void ApplyWireStyle();
    bool PortIsPowerNet(const TOrvelPort& port) const;
};

class TOrvelSCHDesignHeader : public TOrvelObject {
public:
    explicit TOrvelSCHDesignHeader(TOrvelObject* parent) : TOrvelObject(parent) { Kind = 25; }
    void Load() override;
    int32_t WorkspaceWidth = 0;
    int32_t WorkspaceHeight = 0;
    std::unique_ptr<TOrvelDesignInfo> DesignInfo;
};

struct TGridState {
    int32_t AbsGrid = 1000000;
    int32_t RelGrid = 1000000;
    bool IsAbsoluteGrid = true;
    bool IsDottedGrid = false;
    bool IsVisibleGrid = true;
};

class TOrvelSchDesign : public TOrvelObject {
public:
    explicit TOrvelSchDesign(TOrvelObject* parent) : TOrvelObject(parent) { Kind = 26; }
    ~TOrvelSchDesign() override;
    void Load() override;
    void Build() override;

    bool IsFlat() const;
    int32_t DocumentCount() const;
    AnsiString DocumentName(int32_t index) const;
    TOrvelSheet* FindSheetByNumber(int32_t number) const;
    bool HasPowerNets() const;
    // Creates and opens the sheet's document in ProjectDir.
    ComPtr<ISch_Document> CreateSheetDocument(const TOrvelSheet& sheet);
    bool SetUpSheetDocument(ISch_Document* document, TOrvelSheet& sheet);
    void WriteSheetParameters(ISch_Document* document, const TOrvelSheet& sheet, int32_t sheetTotal);
    // The margin rule for a built title-sheet line from a to b: a horizontal
    // (then a vertical) line further than 10 mil from the reference edge
    // brings the margin down to its distance. Other lines count nothing.
    void OfferMarginLine(TLocation a, TLocation b);

    AnsiString Name;
    std::unique_ptr<TOrvelSCHDesignHeader> Header;
    TOwnedList<TOrvelAttr> GlobalAttrs;
    std::unique_ptr<TOrvelTitleSheet> TitleSheet;
    TOwnedList<TOrvelSheet> Sheets;
    std::vector<TSchObjectHandle> SheetParams;
    int32_t SheetCount = 0;
    int32_t Margin = 650000000;
    int32_t MarginRefX = 0;
    int32_t MarginRefY = 0;
    bool HasMultiNetPower = false;
    TGridState GridState;
    std::vector<TSchObjectHandle> Documents;
    // Net names known to carry (or not) a power symbol on some sheet.
    mutable std::set<AnsiString> PowerNets;
    mutable std::set<AnsiString> NonPowerNets;
    // Sub-nets of a flat design of several sheets, by net name (in the
    // order they are made within a name).
    std::multimap<AnsiString, std::unique_ptr<TYZANSubNet>> SubNets;
    void BuildSubNets();
    void BuildSheetSubNets(TOrvelSheet& sheet);
    // The document of a sheet while the design is built (nil otherwise).
    ComPtr<ISch_Document> DocumentOfSheet(const TOrvelSheet& sheet) const;
    // The component definitions the placed symbols use, each once, in the
    // order they are first placed.
    std::vector<const TOrvelCompDef*> UsedCompDefs() const;

private:
    void LoadProgramState();
    // Gives every field of the title sheets and sheets its field set.
    void AttachFieldSets();
    void LoadGridState();
    void SetProjectConnectivity(bool flat);
    void BuildTopSheet();
    void BuildTitleSheetObjects(ISch_Document* document, TOrvelTitleSheet& titleSheet);
};

}  // namespace lintel
