// The spine of the PADS object model: the item base with its virtual
// operations, the owning lists, the root (file version, units, coordinate
// factor, origin, global settings, feature marks, layers), the board with its
// named collections and lookups, layer definitions and the CAM documents.
//
// The model keeps every value as the file gives it, in file units; the
// translators apply CoordinateFactor. The reader creates and fills every
// object; the model answers questions and never talks to the host.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Classes.h"

class TPadsFileStructure;
class TPADSPCBBoard;
class TPadsRule;
class TPadsRulesCollection;
class TPadsAbstractComplexPolygon;
class TPADSCamDocumentSection;
class TPadsLogicField;
class TPadsLogicSheet;
class TPadsNetClass;
class TPadsPinPairGroup;
class TPADSPartType;
class TPadsPart;
class TPADSLine;
class TPadsSignal;
class TPadsPour;
class TPadsText;
class TPADSFootPrint;
class TPadsVia;
class TPadsJumper;
class TPadsPinPairConnection;
struct TPadsRuleScope;

// Layer codes of the PCB model.
constexpr int32_t cPadsPadLayerTop = -2;
constexpr int32_t cPadsPadLayerInner = -1;
constexpr int32_t cPadsPadLayerBottom = 0;
constexpr int32_t cPadsLayerTop = -100;
constexpr int32_t cPadsLayerBottom = -110;
constexpr int32_t cPadsLayerBoard = -120;
constexpr int32_t cPadsLayerInner = -140;
constexpr int32_t cPadsLayerAll = -150;
constexpr int32_t cPadsNoLayer = -200;

// File units (FileUnits, DisplayUnits, RulesUnits, decal units).
constexpr uint8_t cPadsUnitsBasic = 0;
constexpr uint8_t cPadsUnitsMils = 1;
constexpr uint8_t cPadsUnitsMetric = 2;
constexpr uint8_t cPadsUnitsInches = 3;
constexpr uint8_t cPadsUnitsNone = 4;

// File version codes that the model and the readers test.
constexpr uint8_t cPadsVersionNone = 0;
constexpr uint8_t cPadsVersionDecalLibrary = 6;
inline bool IsPadsLogicVersion(uint8_t version) { return version >= 22 && version <= 25; }

// Anything a model list can own.
class TPadsObject {
public:
    TPadsObject() = default;
    TPadsObject(const TPadsObject&) = delete;
    TPadsObject& operator=(const TPadsObject&) = delete;
    virtual ~TPadsObject() = default;
};

// The base of every PCB model class and of the root.
class TPADSItem : public TPadsObject {
public:
    explicit TPADSItem(TPADSItem* parent);  // 6
    ~TPADSItem() override;

    virtual TPADSItem* GetParent() const;                                   // 0
    virtual int32_t GetLayer() const;                                       // 1
    virtual void GetNetName(AnsiString& name) const;                        // 2
    virtual TPadsAbstractComplexPolygon* GetOwnerShape() const;             // 3
    virtual bool MatchesScope(const TPadsRuleScope& scope) const;           // 4
    // The most recent translated rule of the kind whose FOR scope takes this
    // item and whose scope pair has a DEFAULT side and no layer.
    virtual TPadsRule* FindRule(uint8_t kind) const;                        // 5

    TPADSItem* Parent;  // the owner; not owned
    AnsiString Name;

    // The reuse block and instance the file names for the item: few items
    // have them, so they are kept apart, made when set.
    const AnsiString& ReuseName() const;
    const AnsiString& ReuseInstance() const;
    void SetReuseName(const AnsiString& name);
    void SetReuseInstance(const AnsiString& instance);

private:
    struct TReuse {
        AnsiString Name;
        AnsiString Instance;
    };
    std::unique_ptr<TReuse> reuse_;
};

// The root of the item's parent chain; nil when the chain ends first.
TPadsFileStructure* GetFileStructure(const TPADSItem* item);

// A pointer list that frees its items (last to first) when it is freed.
class TList_AutoDestructItems : public TList {
public:
    TList_AutoDestructItems() = default;
    ~TList_AutoDestructItems() override;
    int AddItem(TPadsObject* item) { return Add(item); }
    TPadsObject* Item(int index) const { return static_cast<TPadsObject*>(Items(index)); }
    // Nil outside the list.
    template <class T>
    T* ItemAs(int index) const {
        if (index < 0 || index >= Count()) return nullptr;
        return static_cast<T*>(static_cast<TPadsObject*>(List()[index]));
    }
};

// A name/object string list that frees its objects (last to first) when it
// is freed. Names compare without case (the string list's own order); a
// sorted list searches by bisection, an unsorted one scans in order.
//
// A sorted list takes new items in a queue and orders them on the first
// access by position, so that filling it with many thousand items costs no
// more than sorting them once; lookups by name (FindAs, and the duplicate
// test of AddPadsItemObject) go through a hash of the names and never wait
// for that.
class TStringList_AutoDestructObjects : public TStringList {
public:
    explicit TStringList_AutoDestructObjects(bool acceptDuplicates = false, bool sorted = true);
    ~TStringList_AutoDestructObjects() override;

    // Adds the pair when the name is new or duplicates are accepted and
    // answers a number of 0 or more (on a sorted list the item's place is
    // known once the list is next read by position); otherwise frees item at
    // once and answers -1.
    virtual int AddPadsItemObject(const AnsiString& name, TPadsObject* item);

    TPadsObject* ObjectAt(int index) const { return static_cast<TPadsObject*>(Objects(index)); }
    // Nil outside the list.
    template <class T>
    T* ItemAs(int index) const {
        if (index < 0 || index >= Count()) return nullptr;
        return static_cast<T*>(ObjectAt(index));
    }
    // The object of that name (without case; among equal names the one a
    // sorted list puts first); nil when absent.
    TPadsObject* FindObject(const AnsiString& name) const;
    template <class T>
    T* FindAs(const AnsiString& name) const {
        return static_cast<T*>(FindObject(name));
    }

    // The string list's own operations see the queued items in their places.
    int Add(const AnsiString& s) override;
    int AddObject(const AnsiString& s, void* object) override;
    void Clear() override;
    void Delete(int index) override;
    void Exchange(int index1, int index2) override;
    bool Find(const AnsiString& s, int& index) const override;
    int IndexOf(const AnsiString& s) const override;
    int IndexOfName(const AnsiString& name) const override;
    int IndexOfObject(const void* object) const override;
    void Insert(int index, const AnsiString& s) override;
    void InsertObject(int index, const AnsiString& s, void* object) override;
    void Move(int curIndex, int newIndex) override;
    void Sort() override;
    void CustomSort(TStringListSortCompare compare) override;
    AnsiString Get(int index) const override;
    int GetCount() const override;
    void* GetObject(int index) const override;
    void Put(int index, const AnsiString& s) override;
    void PutObject(int index, void* object) override;

private:
    struct TQueued {
        AnsiString Name;
        TPadsObject* Item;
    };
    void Flush() const;
    void RebuildIndex();
    static AnsiString Key(const AnsiString& name);
    mutable std::vector<TQueued> queued_;
    std::unordered_map<AnsiString, TPadsObject*> index_;
};

// Global settings of the *PCB* block.
struct TPADSParameters {
    uint8_t DisplayUnits = cPadsUnitsMils;
    double HatchGrid = 0;
    double HatchAngle = 0;
    double ThermalLineWidth = 0;
    int32_t ThermalFlags = 0;
    double TextSize = 0;
    double TextLineWidth = 0;
    AnsiString ViaMode;
    double OriginX = 50000.0;
    double OriginY = 50000.0;
    double DefaultLineWidth = 0;
    double RouteLineWidth = 0;
};

// Global settings of the *SCH* block of Logic files.
struct TPadsLogicParameters {
    int32_t CurrentSheet = 1;
    int32_t UserGridX = 10;
    int32_t UserGridY = 10;
    int32_t LogicLineWidth = 10;
    int32_t ConnectionWidth = 5;
    int32_t BusWidth = 20;
    int32_t BusMiterLength = 100;
    bool PowerGroundNetNamesVisible = false;
    int32_t TextHeight = 100;
    int32_t TextWidth = 8;
    int32_t DotGrid = 10;
    int32_t TieDotSize = 20;
    int32_t RefNameHeight = 80;
    int32_t RefNameWidth = 8;
    int32_t PartNameHeight = 80;
    int32_t PartNameWidth = 0;
    int32_t PinNameHeight = 60;
    int32_t PinNameWidth = 6;
    int32_t PinNumberHeight = 60;
    int32_t PinNumberWidth = 6;
    int32_t NetNameHeight = 100;
    int32_t NetNameWidth = 10;
    uint8_t SheetSize = 4;
    AnsiString JobName = "None";
    bool OffPageSheetNumbersVisible = false;
    int32_t OffPageSheetNumbersPerLine = 1;
    AnsiString SheetNumberLeftSeparator = "[";
    AnsiString SheetNumberRightSeparator = "]";
    AnsiString DefaultFontName = "Arial";
    AnsiString BorderName;
};

// The 13 colours of a layer, in the order of the COLORS block.
class TPadsLayerColors : public TPadsObject {
public:
    enum { Route, Via, Pad, Copper, Line2D, Text, Error, TopComponent, BottomComponent, RefDes, PartType,
           Attribute, KeepOut, Count };
    std::array<int32_t, Count> Colors{};
};

// One LAYER block of the *MISC* layer data.
class TPadsLayer : public TPADSItem {
public:
    explicit TPadsLayer(TPADSPCBBoard* board);
    ~TPadsLayer() override;
    bool IsPlaneCandidate() const { return HasPourOutline && !HasTracks; }

    int32_t Number = 0;
    AnsiString LayerName;
    AnsiString LayerType;
    AnsiString Plane;
    AnsiString RoutingDirection;
    AnsiString AssociatedSilkScreen;
    AnsiString AssociatedPasteMask;
    AnsiString AssociatedSolderMask;
    AnsiString AssociatedAssembly;
    AnsiString Component;
    AnsiString Routable;
    AnsiString Visible;
    AnsiString Selectable;
    AnsiString Enabled;
    double LayerThickness = 0;
    double CopperThickness = 0;
    double Dielectric = 0;
    TPadsLayerColors* Colors;  // owned
    bool HasPourOutline = false;
    bool HasTracks = false;
};

// CAM documents.
class TPADSCamDocument : public TPadsObject {
public:
    explicit TPADSCamDocument(const AnsiString& name) : Name(name) {}
    AnsiString Name;
    uint8_t PlotType = 0;
    uint8_t DeviceType = 0;
    std::array<bool, 30> LayerSet{};  // layers 1..30
    double PadOversize = 0;
    bool HasLayer(int32_t layer) const { return layer >= 1 && layer <= 30 && LayerSet[layer - 1]; }
};

class TPADSCamDocumentList : public TStringList_AutoDestructObjects {
public:
    TPADSCamDocumentList() : TStringList_AutoDestructObjects(false, true) {}
    // A new document under the name, or under the name followed by 1, 2, ...
    // when the name is taken.
    TPADSCamDocument* AddDocument(const AnsiString& name);
    TPADSCamDocument* Document(int index) const { return ItemAs<TPADSCamDocument>(index); }
    AnsiString Directory;
};

class TPADSCamDocumentSection : public TPADSItem {
public:
    explicit TPADSCamDocumentSection(TPadsFileStructure* root);
    ~TPADSCamDocumentSection() override;

    double GetSolderMaskOversize(uint8_t device, int32_t side) const;
    double GetPasteMaskOversize(uint8_t device, int32_t side) const;
    double SolderMaskOversizeForDevice(uint8_t device) const;
    double SolderMaskOversize() const;
    double PasteMaskOversize(int32_t side) const;
    bool HasSolderMaskOversize() const { return SolderMaskOversize() != 0; }
    bool HasPasteMaskOversize() const { return PasteMaskOversize(cPadsLayerTop) != 0 || PasteMaskOversize(cPadsLayerBottom) != 0; }

    TPADSCamDocumentList* Documents;  // owned
};

// The board: every named collection of a PCB file.
class TPADSPCBBoard : public TPADSItem {
public:
    explicit TPADSPCBBoard(TPadsFileStructure* root);
    ~TPADSPCBBoard() override;

    TPadsPart* GetPart(int index) const;
    TPADSLine* GetLine(int index) const;
    TPadsSignal* GetSignal(int index) const;
    TPadsPour* GetPour(int index) const;
    TPadsText* GetText(int index) const;

    // The name up to the first "@" when it holds one.
    TPADSPartType* FindPartType(const AnsiString& name) const;
    TPADSFootPrint* FindFootprint(const AnsiString& name) const;
    TPadsSignal* FindSignal(const AnsiString& name) const;
    TPadsVia* FindVia(const AnsiString& name) const;
    TPadsJumper* FindJumper(const AnsiString& name) const;
    bool HasVia(const AnsiString& name) const { return FindVia(name) != nullptr; }
    TPADSFootPrint* GetPartFootprint(const TPadsPart* part) const;

    // Raises MaxRoutingLayer (never beyond the root's layer count).
    void SetMaxRoutingLayer(int32_t layer);

    // A walk over the connections of every signal; signals without
    // connections are passed over.
    TPadsPinPairConnection* FirstConnection();
    TPadsPinPairConnection* NextConnection();
    // Exact pin texts, either order.
    TPadsPinPairConnection* FindConnection(const AnsiString& pinA, const AnsiString& pinB) const;
    TPadsPinPairConnection* FindConnectionByPair(const AnsiString& pair) const;

    int32_t SignalCursor = -1;
    int32_t ConnectionCursor = -1;
    int32_t MaxRoutingLayer = 2;
    TList_AutoDestructItems* Texts;
    TStringList_AutoDestructObjects* Lines;
    TStringList_AutoDestructObjects* Clusters;
    TStringList_AutoDestructObjects* Vias;
    TStringList_AutoDestructObjects* Jumpers;
    TStringList_AutoDestructObjects* Signals;
    TStringList_AutoDestructObjects* Footprints;
    TStringList_AutoDestructObjects* PartTypes;
    TStringList_AutoDestructObjects* Parts;
    TStringList_AutoDestructObjects* Pours;

private:
    TPadsPinPairConnection* ConnectionFrom(int32_t signal, int32_t connection);
};

// The root of the model.
class TPadsFileStructure : public TPADSItem {
public:
    TPadsFileStructure();
    ~TPadsFileStructure() override;

    void UpdateLayerCount();
    void UpdateMaxRoutingLayerLimit();
    void SetFileUnits(uint8_t units);
    void SetDefaultOrigin();

    TPadsLayer* GetLayer(int index) const;
    TPadsLayer* FindLayer(int32_t number) const;
    // Exact name; nil unless the layer data loaded.
    TPadsLayer* FindLayerByName(const AnsiString& name) const;
    AnsiString GetLayerName(int32_t number) const;
    int32_t GetPasteMaskLayer(int32_t side) const;
    int32_t GetSolderMaskLayer(int32_t side) const;
    int32_t GetAssemblyLayer(int32_t side) const;
    int32_t GetThermalSpokeCount() const;

    TPadsNetClass* FindNetClass(const AnsiString& name) const;
    TPadsPinPairGroup* FindPinPairGroup(const AnsiString& name) const;

    // Logic side.
    int GetLogicFieldCount() const { return static_cast<int>(LogicFields.size()); }
    TPadsLogicField* GetLogicField(int index) const;
    void AddLogicField(TPadsLogicField* field);
    int GetSheetCount() const { return static_cast<int>(LogicSheets.size()); }
    TPadsLogicSheet* GetSheet(int index) const;
    void AddSheet(TPadsLogicSheet* sheet);
    int32_t GetUserGridX() const { return LogicParameters.UserGridX; }
    uint8_t GetSheetSize() const { return LogicParameters.SheetSize; }

    bool IsLogicFile() const { return IsPadsLogicVersion(FileVersion); }
    bool IsDecalLibrary() const { return FileVersion == cPadsVersionDecalLibrary; }

    AnsiString FileName;
    uint8_t FileVersion = 0;
    uint8_t FileUnits = 0;
    uint8_t RulesUnits = 0;
    TPADSParameters Parameters;
    double CoordinateFactor = 10000.0;
    TPADSPCBBoard* Board;
    TStringList_AutoDestructObjects* Layers;
    TPadsRulesCollection* Rules;
    TPADSCamDocumentSection* CamSection;
    TStringList* PlaneNets;  // net name, layer number in the object slot
    bool LayersLoaded = false;
    bool HasTeardrops = false;
    bool HasThermals = false;
    bool HasMidLayerPads = false;
    bool HasRoutingRules = false;
    bool HasHighSpeedRules = false;
    bool HasClearanceRules = false;
    bool HasPlacementKeepOuts = false;
    bool HasRouteKeepOuts = false;
    std::array<bool, 28> NonAsciiInSection{};  // by section code - 1
    int32_t LayerCount = 30;
    int32_t MaxRoutingLayerLimit = 0;
    bool Is250LayerFile = false;
    bool HasCopperKeepOuts = false;
    // Files written from 2007 on: drawing pieces carry a line style before
    // their layer, square and rectangular-finger pads a corner radius before
    // their drill.
    bool NewerLayout = false;
    // The file ended before its *END* keyword: what was read is kept, and the
    // translation tells the user that the design may be incomplete.
    bool Incomplete = false;
    TPadsLogicParameters LogicParameters;
    std::vector<TPadsLogicField*> LogicFields;  // owned
    std::vector<TPadsLogicSheet*> LogicSheets;  // owned

    // The plane net entries.
    int PlaneNetCount() const { return PlaneNets->Count(); }
    AnsiString PlaneNetName(int index) const { return PlaneNets->Strings(index); }
    int32_t PlaneNetLayer(int index) const {
        return static_cast<int32_t>(reinterpret_cast<intptr_t>(PlaneNets->Objects(index)));
    }
    void AddPlaneNet(const AnsiString& net, int32_t layer) {
        PlaneNets->AddObject(net, reinterpret_cast<void*>(static_cast<intptr_t>(layer)));
    }
};
