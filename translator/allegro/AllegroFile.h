// The Allegro data model: one board as the extract reader found it. Every
// length is in host units (1/10000 mil) when it is stored; positions carry
// the offsets of the read that made them. The model knows nothing of the
// host beyond its layer values.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "RT_PCB.h"
#include "SysUtils.h"

// A value that ends the load (an unknown object-type word, a text block that
// does not split into eight values, a column the header lacks).
QUORIN_EXCEPTION_CLASS(EAllegroError, Exception);

// ---------------------------------------------------------------------------
// Units and values

enum : uint8_t { cAllegroMils = 0, cAllegroInch = 1, cAllegroMicron = 2, cAllegroMM = 3, cAllegroCM = 4 };

// The units and offsets of one read; set back to mils and no offsets when a
// read starts, changed by the board view.
struct TAllegroReadContext {
    uint8_t DefaultUnit = cAllegroMils;
    int32_t OffsetX = 0;
    int32_t OffsetY = 0;
};
TAllegroReadContext& AllegroReadContext();
void ResetAllegroReadContext();

// "." is the decimal point whatever the locale; blanks around the number
// are allowed; anything else gives 0.
double AllegroFloat(const AnsiString& text);
// "Yes" or "True" without case.
bool AllegroBool(const AnsiString& text);
// number x the unit's factor, halves to even; an unknown unit gives 0.
int32_t AllegroScaleToCoord(uint8_t unit, double number);
// A length with an optional unit word after the number (MIL, MILS, MM,
// MILLIMETER(S), INCH(ES), MICRON(S), CM, CENTIMETER(S), any case, whole
// words only); without one the context's default unit applies.
int32_t AllegroValueToCoord(const AnsiString& text);

// ---------------------------------------------------------------------------
// A list that keeps insertion order and finds its entries by a key without
// regard to case (the first entry of a key wins).

template <class T>
class TAllegroList {
public:
    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    T& Get(int32_t index) const { return *items_.at(static_cast<size_t>(index)).second; }
    const AnsiString& KeyOf(int32_t index) const { return items_.at(static_cast<size_t>(index)).first; }
    T* Find(const AnsiString& key) const {
        auto it = index_.find(UpperCase(key));
        return it == index_.end() ? nullptr : items_[static_cast<size_t>(it->second)].second.get();
    }
    T& Add(const AnsiString& key, std::unique_ptr<T> item) {
        index_.try_emplace(UpperCase(key), Count());
        items_.emplace_back(key, std::move(item));
        return *items_.back().second;
    }
    // Removes (and frees) the entries the predicate picks; the others keep
    // their order.
    template <class P>
    void RemoveIf(P pick) {
        std::vector<std::pair<AnsiString, std::unique_ptr<T>>> kept;
        kept.reserve(items_.size());
        for (auto& item : items_)
            if (!pick(*item.second)) kept.push_back(std::move(item));
        items_ = std::move(kept);
        index_.clear();
        for (int32_t i = 0; i < Count(); ++i) index_.try_emplace(UpperCase(items_[static_cast<size_t>(i)].first), i);
    }
    void Delete(int32_t index) {
        T* target = &Get(index);
        RemoveIf([&](const T& item) { return &item == target; });
    }

private:
    std::vector<std::pair<AnsiString, std::unique_ptr<T>>> items_;
    std::unordered_map<AnsiString, int32_t> index_;
};

// ---------------------------------------------------------------------------
// Graphic records

enum : uint8_t {
    cAllegroConnect = 0, cAllegroNotConnect = 1, cAllegroShape = 2, cAllegroVoid = 3,
    cAllegroPolygon = 4, cAllegroOther = 5, cAllegroPinObject = 6
};
enum : uint8_t { cThermalRegular = 0, cThermalThermal = 1, cThermalAnti = 2, cThermalDirect = 3 };
enum : uint8_t {
    cKindPinViaLayer = 0, cKindArc = 1, cKindLine = 2, cKindShape = 3, cKindText = 4, cKindAttribute = 5,
    cKindPin = 6, cKindVia = 7
};

class TAllegroObj {
public:
    virtual ~TAllegroObj() = default;
    virtual uint8_t GetKind() const = 0;
    // The first number of the tag text (and the second, RecordTag2); 0 when
    // it is not a whole number.
    void SetRecordTag(const AnsiString& text);
    // EAllegroError for a word that names no object type.
    void SetObjectType(const AnsiString& word);
    // Converted position with the read's offsets.
    static int32_t PositionX(const AnsiString& text);
    static int32_t PositionY(const AnsiString& text);

    int32_t RecordTag = 0;
    int32_t RecordTag2 = 0;  // the tag's second number; 0 when it is none
    AnsiString Subclass;
    AnsiString NetName;
    uint8_t ObjectType = cAllegroOther;
    AnsiString AllegroClass;
};

class TAllegroPinViaLayer : public TAllegroObj {
public:
    uint8_t GetKind() const override { return cKindPinViaLayer; }
    void SetSize(const AnsiString& text) { SizeX = text.empty() ? 0 : AllegroValueToCoord(text); }
    void SetThermalStyle(const AnsiString& word);
    // "%d,%d,%s" of position and net.
    AnsiString ViaKey() const;

    int32_t X = 0, Y = 0;
    AnsiString PinNumber, PinName, PinType, PadStackName, PadShapeName;
    uint8_t ThermalStyle = cThermalRegular;
    int32_t SizeX = 0, SizeY = 0;
};

class TAllegroLine : public TAllegroObj {
public:
    uint8_t GetKind() const override { return cKindLine; }
    // A width of 0 is stored as 1 mil.
    void SetWidth(const AnsiString& text);
    void SetFlash(const AnsiString& text) { Flash = SameText(Trim(text), "ANTI") ? 0 : 1; }

    int32_t StartX = 0, StartY = 0, EndX = 0, EndY = 0;
    int32_t Width = 0;
    uint8_t Flash = 1;
};

class TAllegroArc : public TAllegroLine {
public:
    uint8_t GetKind() const override { return cKindArc; }
    void SetDirection(const AnsiString& text) { Direction = SameText(Trim(text), "Clockwise") ? 0 : 1; }

    int32_t CenterX = 0, CenterY = 0;
    uint8_t Direction = 1;
    int32_t Radius = 0;
};

class TAllegroObjShape : public TAllegroObj {
public:
    uint8_t GetKind() const override { return cKindShape; }
    // A rectangle's second point is a corner (with offsets); every other
    // shape's is its size (none).
    void SetPoints(const AnsiString& x1, const AnsiString& y1, const AnsiString& x2, const AnsiString& y2);

    int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    AnsiString ShapeName;
    bool Filled = false;
};

struct TAllegroTextBlock {
    int32_t Value0 = 0;
    AnsiString Value1;
    double Height = 0;     // value 2
    double LineWidth = 0;  // value 3
    double Value4 = 0, Value5 = 0, Value6 = 0, Value7 = 0;
};

class TAllegroText : public TAllegroObj {
public:
    uint8_t GetKind() const override { return cKindText; }
    void SetJustification(const AnsiString& word);
    // Eight values cut at single blanks; any other count is an EAllegroError.
    void SetTextBlock(const AnsiString& text);

    AnsiString Text;
    int32_t X = 0, Y = 0;
    double Rotation = 0;
    bool Mirror = false;
    uint8_t Justification = 0;
    TAllegroTextBlock TextBlock;
};

class TAllegroAttribute : public TAllegroText {
public:
    uint8_t GetKind() const override { return cKindAttribute; }
    AnsiString AttributeClass;
};

// One group of records sharing a record tag (or the pad figures of one pin
// on one layer), by object type.
class TAllegroContainer {
public:
    explicit TAllegroContainer(int32_t recordTag = 0) : RecordTag(recordTag) {}
    void Add(std::unique_ptr<TAllegroObj> object);
    const std::vector<std::unique_ptr<TAllegroObj>>& List(uint8_t objectType) const { return Lists[objectType]; }
    // Adds each subclass once, in list order.
    void CollectSubclasses(std::vector<AnsiString>& names) const;
    bool HasShapes() const { return !Lists[cAllegroShape].empty(); }
    bool SameShapes(const TAllegroContainer& other) const;
    bool IsBoardGeometry() const;

    std::vector<std::unique_ptr<TAllegroObj>> Lists[7];
    int32_t RecordTag = 0;
};

class TAllegroPin : public TAllegroObj {
public:
    uint8_t GetKind() const override { return cKindPin; }
    void AddPad(std::unique_ptr<TAllegroObj> figure);

    AnsiString PinNumber = "0", PinName, PinType, PadStackName, PadShapeName;
    int32_t X = 0, Y = 0;
    // Degrees the pin turns its pad stack by, in its symbol's own frame.
    double Rotation = 0;
    TAllegroList<TAllegroContainer> Pads;
};

class TAllegroVia : public TAllegroObj {
public:
    uint8_t GetKind() const override { return cKindVia; }
    int32_t X = 0, Y = 0;
    TAllegroList<TAllegroPinViaLayer> Layers;
};

// ---------------------------------------------------------------------------
// Views

class TAllegroBoardView {
public:
    void SetUnits(const AnsiString& text);
    void SetExtents(const AnsiString& x1, const AnsiString& y1, const AnsiString& x2, const AnsiString& y2);
    void SetThickness(const AnsiString& text) { Thickness = AllegroValueToCoord(text); }

    uint8_t Units = cAllegroMils;
    AnsiString Name = "Blank";
    int32_t ExtentX1 = 0, ExtentY1 = 0, ExtentX2 = 0, ExtentY2 = 0;
    double Thickness = 0;
};

enum : uint8_t {
    cLayerSignal = 0, cLayerPlane = 1, cLayerSilkScreen = 2, cLayerSolderMask = 3, cLayerSolderPaste = 4,
    cLayerDrill = 7, cLayerMechanical = 9
};

class TAllegroLayer {
public:
    // An empty name is stored as "Air".
    void SetName(const AnsiString& text) { Name = text.empty() ? AnsiString("Air") : text; }
    void SetArtwork(const AnsiString& text);
    void SetUse(const AnsiString& text) { EmbeddedPlane = SameText(text, "EMBEDDED_PLANE"); }
    void SetConductor(const AnsiString& text) { Conductor = AllegroBool(text); }
    void SetThickness(const AnsiString& text) { Thickness = AllegroValueToCoord(text); }
    void SetDielectricThickness(const AnsiString& text) { DielectricThickness = AllegroValueToCoord(text); }

    AnsiString Name;
    uint8_t Artwork = 2;  // 0 positive, 1 negative, 2 other
    bool EmbeddedPlane = false;
    bool Conductor = true;
    AnsiString DielectricConstant, ElectricalConductivity, Material, ThermalConductivity;
    int32_t Thickness = 0;
    int32_t DielectricThickness = 0;
    uint8_t LayerType = cLayerSignal;
    TV7_Layer HostLayer = Mechanical1;
};

class TAllegroLayerStackupView {
public:
    void AddLayer(std::unique_ptr<TAllegroLayer> layer) {
        const AnsiString key = layer->Name;
        Layers.Add(key, std::move(layer));
    }
    int32_t GetLayerCount() const { return Layers.Count(); }
    TAllegroLayer& GetLayer(int32_t index) const { return Layers.Get(index); }
    const AnsiString& GetLayerName(int32_t index) const { return Layers.Get(index).Name; }
    TAllegroLayer* FindLayer(const AnsiString& name) const { return Layers.Find(name); }

    TAllegroList<TAllegroLayer> Layers;
};

struct TAllegroRule {
    AnsiString Name, Value;
};

struct TAllegroNetNode {
    AnsiString RefDes, PinNumber = "0", PinName = "0";
};

class TAllegroNet {
public:
    void AddNode(const TAllegroNetNode& node) { Nodes.push_back(node); }
    void AddRule(const TAllegroRule& rule) { Rules.push_back(rule); }
    // The first rule's value; empty when the net has none.
    AnsiString GetRuleValue(const AnsiString& name) const;
    int32_t GetNodeCount() const { return static_cast<int32_t>(Nodes.size()); }
    const TAllegroNetNode& GetNode(int32_t index) const { return Nodes.at(static_cast<size_t>(index)); }

    AnsiString Name;
    std::vector<TAllegroRule> Rules;
    std::vector<TAllegroNetNode> Nodes;
};

class TAllegroConnectivityView {
public:
    TAllegroNet& AddNet(std::unique_ptr<TAllegroNet> net) {
        const AnsiString key = net->Name;
        return Nets.Add(key, std::move(net));
    }
    int32_t GetNetCount() const { return Nets.Count(); }
    TAllegroNet& GetNet(int32_t index) const { return Nets.Get(index); }
    TAllegroNet* FindNet(const AnsiString& name) const { return Nets.Find(name); }

    TAllegroList<TAllegroNet> Nets;
};

// The pad a pad stack gives one layer ("internal_pad_def" stands for the
// inner signal layers): its shape word and size.
struct TAllegroPadStackLayer {
    AnsiString Layer, Shape;
    int32_t Width = 0, Height = 0;
};

struct TAllegroPadStack {
    AnsiString Name;
    int32_t DrillSize = 0;
    std::vector<TAllegroPadStackLayer> Layers;
};

class TAllegroPadStackView {
public:
    TAllegroPadStack& FindOrAddPadStack(const AnsiString& name);
    TAllegroPadStack* FindPadStack(const AnsiString& name) const { return PadStacks.Find(name); }

    TAllegroList<TAllegroPadStack> PadStacks;
};

class TAllegroGeometryView {
public:
    void AddFigure(std::unique_ptr<TAllegroObj> object);
    void AddVia(std::unique_ptr<TAllegroPinViaLayer> layer);
    int32_t GetFigureCount() const { return Figures.Count(); }
    TAllegroContainer& GetFigures(int32_t index) const { return Figures.Get(index); }
    int32_t GetViaCount() const { return Vias.Count(); }
    TAllegroVia& GetVia(int32_t index) const { return Vias.Get(index); }
    void DeleteFigures(int32_t index) { Figures.Delete(index); }
    // Of containers with identical shape outlines only the first stays.
    void RemoveDuplicateShapes();

    TAllegroList<TAllegroContainer> Figures;
    TAllegroList<TAllegroVia> Vias;
};

class TAllegroSymbolDef {
public:
    // The pin at its place with its number (made when new).
    TAllegroPin& AddPin(const AnsiString& pinNumber, const AnsiString& pinName, std::unique_ptr<TAllegroObj> figure,
                        const AnsiString& pinType, const AnsiString& padShapeName, const AnsiString& padStackName,
                        const AnsiString& pinY, const AnsiString& pinX);
    void AddFigure(std::unique_ptr<TAllegroObj> object);
    void AddAttribute(std::unique_ptr<TAllegroAttribute> attribute) { Attributes.push_back(std::move(attribute)); }
    void AddVia(std::unique_ptr<TAllegroPinViaLayer> layer);

    AnsiString DeviceType;
    TAllegroList<TAllegroContainer> Figures;
    TAllegroList<TAllegroPin> Pins;
    TAllegroList<TAllegroVia> Vias;
    std::vector<std::unique_ptr<TAllegroAttribute>> Attributes;
    AnsiString RefDes;
    AnsiString SymbolName;
};

struct TAllegroSymbolInst {
    AnsiString RefDes, SymbolName;
    int32_t X = 0, Y = 0;
    bool Mirror = false;
    double Rotation = 0;
    AnsiString LibraryPath;
};

class TAllegroSymbolsView {
public:
    void AddInstance(std::unique_ptr<TAllegroSymbolInst> instance) { Instances.push_back(std::move(instance)); }
    void AddFreeObject(std::unique_ptr<TAllegroObj> object);
    // A pin of no placed symbol listed without pad figures; one pin per
    // position and net.
    void AddFreePin(std::unique_ptr<TAllegroPin> pin);
    TAllegroSymbolDef& FindOrAddDefinition(const AnsiString& refDes);
    TAllegroSymbolDef* FindDefinition(const AnsiString& refDes) const { return Definitions.Find(refDes); }
    int32_t GetDefinitionCount() const { return Definitions.Count(); }
    TAllegroSymbolDef& GetDefinition(int32_t index) const { return Definitions.Get(index); }
    int32_t GetInstanceCount() const { return static_cast<int32_t>(Instances.size()); }
    TAllegroSymbolInst& GetInstance(int32_t index) const { return *Instances.at(static_cast<size_t>(index)); }

    TAllegroList<TAllegroSymbolDef> Definitions;
    std::vector<std::unique_ptr<TAllegroSymbolInst>> Instances;
    TAllegroList<TAllegroContainer> FreeFigures;
    TAllegroList<TAllegroPin> FreePins;
};

// ---------------------------------------------------------------------------

// The names the finishing pass adds after the stack-up, and those of them
// (and a few more) that are never imported.
extern const char* const StandardSubclassNames[47];
extern const char* const NonImportedSubclassNames[31];
bool IsNonImportedSubclass(const AnsiString& name);

class TAllegroDesign {
public:
    bool HasLayers() const { return LayerStackupView.GetLayerCount() > 0; }
    int32_t GetLayerCount() const { return LayerStackupView.GetLayerCount(); }
    TAllegroLayer& GetLayer(int32_t index) const { return LayerStackupView.GetLayer(index); }
    void SetFileName(const AnsiString& text) { FileName = text; }
    const AnsiString& GetFileName() const { return FileName; }
    // Gives every stack-up layer a host layer and appends a layer for each
    // further subclass: those of names (the analysis), or the standard ones
    // and those the model holds (names nil, the load).
    void CompleteLayers(const std::vector<AnsiString>* names);

    TAllegroBoardView BoardView;
    TAllegroLayerStackupView LayerStackupView;
    TAllegroConnectivityView ConnectivityView;
    TAllegroPadStackView PadStackView;
    TAllegroSymbolsView SymbolsView;
    TAllegroGeometryView GeometryView;
    AnsiString FileName;
};
