// The object tree of one ViewDraw sheet or symbol file: one object per
// record, a sheet or symbol at the root. Each class knows its record's
// fields, the kinds of child it takes, how it writes itself to the
// diagnostic dump, how it becomes host schematic objects and how it scales
// about a point.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "Classes.h"
#include "DxReader.h"
#include "RT_Geometry.h"
#include "SchInterfaces.h"
#include "WinStrings.h"

class TStringTokenizer;
class TAsciiWriter;
class TViewDrawIniFile;
class TDxSymbol;

// Kind numbers of the tree's objects.
enum TDxKind : uint8_t {
    dxInvalid = 0,
    dxSheet = 1,
    dxComponent = 2,
    dxNet = 3,
    dxAttribute = 4,
    dxPin = 5,
    dxJunction = 6,
    dxSegment = 7,
    dxLabel = 8,
    dxSignalPin = 9,
    dxText = 10,
    dxCircle = 11,
    dxArc = 12,
    dxBox = 13,
    dxPolyLine = 14,
    dxUnattachedAttribute = 15,
    dxSymbol = 16,
    dxSymbolPin = 17,
    dxStyle = 18,
    dxSize = 19,
    dxExtent = 20,
    dxFileHeader = 21,
    dxDocInfo = 22,
    dxBus = 23,
    dxKindCount
};

// The dump name of a kind ("invalid" for a number outside the table).
const char* DxKindName(uint8_t kind);

using TPoint2D = TRealPoint;
// Host objects made by a translation, each held by one counted reference
// until the caller adds it to a container or lets it go.
using TDxHostObjects = std::vector<ComPtr<ISch_BasicContainer>>;
using TPoint2DArray = std::vector<TPoint2D>;

class TDxObject;
using TDxObjectList = std::vector<std::unique_ptr<TDxObject>>;

class TDxObject {
public:
    explicit TDxObject(uint8_t kind) : kind_(kind) {}
    virtual ~TDxObject() = default;
    TDxObject(const TDxObject&) = delete;
    TDxObject& operator=(const TDxObject&) = delete;

    // ---- virtual operations, in slot order
    // Takes the object (and its ownership) when its kind fits.
    virtual bool AddChild(TDxObject* object);
    // Reads the record's fields after its key.
    virtual bool Parse(TStringTokenizer& tokens);
    virtual void Write(TAsciiWriter& writer) const;
    // Appends each host object made to the list.
    virtual bool Translate(TDxHostObjects& hostObjects, TViewDrawIniFile& ini);
    virtual void Scale(const TPoint2D& centre, double factor);

    // The children taken as attributes: name compared exactly.
    bool FindAttributes(const AnsiString& name, std::vector<class TDxAttribute*>& list) const;
    bool GetAttributeValue(const AnsiString& name, AnsiString& value) const;
    bool HasAttribute(const AnsiString& name) const;
    void AddAttribute(TDxObject* object) { children_.emplace_back(object); }
    // Frees the children past the first count (those added since).
    void DropChildrenFrom(size_t count) {
        if (count < children_.size()) children_.resize(count);
    }
    void CopyChildren(std::vector<TDxObject*>& list) const;
    void SetOwnedChild(TDxObject* object) { ownedChild_.reset(object); }
    TDxObject* OwnedChild() const { return ownedChild_.get(); }
    const TDxObjectList& Children() const { return children_; }
    uint8_t GetKind() const { return kind_; }

protected:
    // Writes the type line and the children list.
    void WriteBase(TAsciiWriter& writer) const;

    std::unique_ptr<TDxObject> ownedChild_;
    TDxObjectList children_;
    uint8_t kind_;
};

// A new object for a record key (exact), or none.
TDxObject* CreateDxObjectForRecord(const AnsiString& key);

// Scales a point about a centre.
inline TPoint2D ScalePoint(const TPoint2D& p, const TPoint2D& centre, double factor) {
    return {(p.X - centre.X) * factor + centre.X, (p.Y - centre.Y) * factor + centre.Y};
}

// ---------------------------------------------------------------------------
// Leaves

class TDxStyle : public TDxObject {
public:
    TDxStyle() : TDxObject(dxStyle) {}
    bool Parse(TStringTokenizer& tokens) override;
    uint8_t FirstCode = 2;
    uint8_t FillCode = 10;
    uint8_t ThirdCode = 7;
};

class TDxSize : public TDxObject {
public:
    TDxSize() : TDxObject(dxSize) {}
    bool Parse(TStringTokenizer& tokens) override;
    int32_t Values[3] = {0, 0, 0};
};

class TDxDocInfo : public TDxObject {
public:
    TDxDocInfo() : TDxObject(dxDocInfo) {}
    bool Parse(TStringTokenizer& tokens) override;
    int32_t GetDocumentKind() const { return DocumentKind; }
    int32_t DocumentKind = 0;
};

class TDxAttribute : public TDxObject {
public:
    TDxAttribute() : TDxObject(dxAttribute) {}
    bool AddChild(TDxObject* object) override;
    bool Parse(TStringTokenizer& tokens) override;
    void Write(TAsciiWriter& writer) const override;
    bool Translate(TDxHostObjects& hostObjects, TViewDrawIniFile& ini) override;
    void Scale(const TPoint2D& centre, double factor) override;

    const AnsiString& GetName() const { return Name; }
    const AnsiString& GetValue() const { return Value; }
    void SetName(const AnsiString& name) { Name = name; }
    void SetValue(const AnsiString& value) { Value = value; }

    TPoint2D Position;
    int32_t Size = 0;
    double Rotation = 0;
    int32_t Origin = 0;
    bool ShowName = false;
    bool ShowValue = false;
    AnsiString Name;
    AnsiString Value;

protected:
    explicit TDxAttribute(uint8_t kind) : TDxObject(kind) {}
};

class TDxUnAttachedAttribute : public TDxAttribute {
public:
    TDxUnAttachedAttribute() : TDxAttribute(dxUnattachedAttribute) {}
};

class TDxText : public TDxObject {
public:
    TDxText() : TDxObject(dxText) {}
    bool Parse(TStringTokenizer& tokens) override;
    void Write(TAsciiWriter& writer) const override;
    bool Translate(TDxHostObjects& hostObjects, TViewDrawIniFile& ini) override;
    void Scale(const TPoint2D& centre, double factor) override;
    const AnsiString& GetText() const { return Text; }

    TPoint2D Position;
    int32_t Size = 0;
    double Rotation = 0;
    int32_t Origin = 0;
    AnsiString Text;

protected:
    explicit TDxText(uint8_t kind) : TDxObject(kind) {}
};

class TDxLabel : public TDxText {
public:
    TDxLabel() : TDxText(dxLabel) {}
    bool Parse(TStringTokenizer& tokens) override;

    // With an overbar every character is followed by "\".
    void GetDisplayText(AnsiString& text) const;
    // The display text; in a bus range ("A[0:7]") ":" becomes "..".
    void GetNetName(AnsiString& text) const;
    bool IsValidNetName() const;

    bool Visible = true;
    int32_t Further = 0;
    bool Inverted = false;
};

class TDxCircle : public TDxObject {
public:
    TDxCircle() : TDxObject(dxCircle) {}
    bool Parse(TStringTokenizer& tokens) override;
    bool Translate(TDxHostObjects& hostObjects, TViewDrawIniFile& ini) override;
    void Scale(const TPoint2D& centre, double factor) override;
    TPoint2D Centre;
    double Radius = 0;
};

class TDxArc : public TDxObject {
public:
    TDxArc() : TDxObject(dxArc) {}
    bool Parse(TStringTokenizer& tokens) override;
    bool Translate(TDxHostObjects& hostObjects, TViewDrawIniFile& ini) override;
    void Scale(const TPoint2D& centre, double factor) override;
    TPoint2D Centre;
    double Radius = 0;  // 0: no arc (coinciding or collinear points)
    double StartAngle = 0;
    double EndAngle = 0;
};

class TDxBox : public TDxObject {
public:
    TDxBox() : TDxObject(dxBox) {}
    bool AddChild(TDxObject* object) override;
    bool Parse(TStringTokenizer& tokens) override;
    bool Translate(TDxHostObjects& hostObjects, TViewDrawIniFile& ini) override;
    void Scale(const TPoint2D& centre, double factor) override;
    int32_t GetStyleCount() const { return static_cast<int32_t>(Styles.size()); }
    TDxStyle* GetStyle(int32_t index) const { return Styles.at(static_cast<size_t>(index)).get(); }

    TPoint2D First;
    TPoint2D Second;
    std::vector<std::unique_ptr<TDxStyle>> Styles;

protected:
    explicit TDxBox(uint8_t kind) : TDxObject(kind) {}
};

class TDxExtent : public TDxBox {
public:
    TDxExtent() : TDxBox(dxExtent) {}
};

class TDxPolyLine : public TDxObject {
public:
    TDxPolyLine() : TDxObject(dxPolyLine) {}
    bool Parse(TStringTokenizer& tokens) override;
    bool Translate(TDxHostObjects& hostObjects, TViewDrawIniFile& ini) override;
    void Scale(const TPoint2D& centre, double factor) override;
    TPoint2DArray Points;
};

// ---------------------------------------------------------------------------
// Nets

class TDxJunction : public TDxObject {
public:
    TDxJunction() : TDxObject(dxJunction) {}
    bool Parse(TStringTokenizer& tokens) override;
    TPoint2D Position;
    int32_t JunctionKind = -1;
};

class TDxSegment : public TDxObject {
public:
    TDxSegment() : TDxObject(dxSegment) {}
    bool AddChild(TDxObject* object) override;
    bool Parse(TStringTokenizer& tokens) override;
    TDxLabel* GetFirstLabel() const { return Labels.empty() ? nullptr : Labels.front().get(); }
    bool TouchesJunction(int32_t number) const { return First == number || Second == number; }

    int32_t First = -1;
    int32_t Second = -1;
    bool Visited = false;
    std::vector<std::unique_ptr<TDxLabel>> Labels;

protected:
    explicit TDxSegment(uint8_t kind) : TDxObject(kind) {}
};

class TDxBus : public TDxSegment {
public:
    TDxBus() : TDxSegment(dxBus) {}
};

class TDxNet : public TDxObject {
public:
    TDxNet() : TDxObject(dxNet) {}
    bool AddChild(TDxObject* object) override;
    bool Parse(TStringTokenizer& tokens) override;
    // Wires and buses with the net labels of their first labels.
    bool Translate(TDxHostObjects& hostObjects, TViewDrawIniFile& ini) override;

    // The n-th junction of the net, counted from 1; none out of range.
    TDxJunction* FindJunction(int32_t number) const;
    // The first label name reached from the junction over segments of one
    // kind, depth first; empty when none.
    void NetNameAtJunction(int32_t number, AnsiString& name);
    ComPtr<ISch_Port> CreatePort(const AnsiString& name, TViewDrawIniFile& ini) const;
    ComPtr<ISch_CrossSheetConnector> CreateOffSheetConnector(const AnsiString& name, TViewDrawIniFile& ini) const;
    void CollectLabelNames(TStrings& busNames, TStrings& wireNames) const;

    int32_t NetId = 0;
    // Junctions where two of the net's wire segments meet and go on as one
    // wire (set by the sheet where the point lies on another net's wire, so
    // that no wire end of this net lies there).
    std::set<int32_t> JoinedThrough;
    std::vector<std::unique_ptr<TDxJunction>> Junctions;
    std::vector<std::unique_ptr<TDxSegment>> Segments;
    std::vector<std::unique_ptr<TDxLabel>> Labels;
    std::vector<std::unique_ptr<TDxStyle>> Styles;
};

// ---------------------------------------------------------------------------
// Components

class TDxComponentPin : public TDxObject {
public:
    TDxComponentPin() : TDxObject(dxPin) {}
    bool AddChild(TDxObject* object) override;
    bool Parse(TStringTokenizer& tokens) override;
    // The value of its "#" attribute.
    bool GetPinNumber(AnsiString& text) const { return GetAttributeValue("#", text); }
    int32_t PinId = 0;

protected:
    explicit TDxComponentPin(uint8_t kind) : TDxObject(kind) {}
};

class TDxComponentSignalPin : public TDxComponentPin {
public:
    TDxComponentSignalPin() : TDxComponentPin(dxSignalPin) {}
    bool Parse(TStringTokenizer& tokens) override;
    int32_t NetId = 0;
    int32_t JunctionId = 0;
};

// The size, extent and doc-info records of a file (a later one replaces
// the earlier).
class TDxFileHeader : public TDxObject {
public:
    bool AddChild(TDxObject* object) override;
    TDxSize* SizeRecord() const { return size_.get(); }
    TDxExtent* ExtentRecord() const { return extent_.get(); }
    TDxDocInfo* DocInfoRecord() const { return docInfo_.get(); }

protected:
    explicit TDxFileHeader(uint8_t kind) : TDxObject(kind) {}
    std::unique_ptr<TDxSize> size_;
    std::unique_ptr<TDxExtent> extent_;
    std::unique_ptr<TDxDocInfo> docInfo_;
};

// An "I" record: one placed symbol.
class TDxComponent : public TDxFileHeader {
public:
    TDxComponent() : TDxFileHeader(dxComponent) {}
    bool AddChild(TDxObject* object) override;
    bool Parse(TStringTokenizer& tokens) override;
    void GetSymbolName(AnsiString& name) const { name = SymbolName; }
    int32_t GetPinCount() const { return static_cast<int32_t>(Pins.size()); }
    TDxComponentPin* GetPin(int32_t index) const { return Pins.at(static_cast<size_t>(index)).get(); }
    TDxComponentPin* FindPin(int32_t pinId) const;

    // The placed symbol file (scaled by the instance's scale); the caller
    // owns it. None for a symbol name that is not a plain file name: a
    // symbol is only looked up inside the symbol folder of its library.
    std::unique_ptr<TDxSymbol> LoadSymbol(TViewDrawIniFile& ini) const;
    // The symbol name names a file of a symbol folder (no folder parts).
    bool HasPlainSymbolName() const;
    // The log line of a symbol that could not be read, naming the instance
    // and its sheet.
    AnsiString UnreadSymbolText(const TViewDrawIniFile& ini) const;
    // "(instance N on sheet S)", the sheet the ini file is translating.
    AnsiString PlaceText(const TViewDrawIniFile& ini) const;
    // Whether the instance changes its symbol's geometry (its scale); what
    // its attributes change of the symbol is put back once it is built.
    bool ChangesItsSymbol() const;
    // The instance's symbol, shared with the other instances of the
    // translation that leave it as it is; read afresh for one that changes
    // it. What reading it logs goes to the log each time.
    std::shared_ptr<TDxSymbol> SharedSymbol(TViewDrawIniFile& ini) const;
    // The symbol file LoadSymbol reads.
    AnsiString SymbolPath(const TViewDrawIniFile& ini) const;
    // The road of an ordinary component (rippers, power objects, templates
    // and components).
    bool Translate(TDxHostObjects& hostObjects, TViewDrawIniFile& ini) override;
    // The same for a symbol already loaded for this instance (LoadSymbol),
    // which it changes by the instance's attributes.
    bool TranslateSymbol(TDxSymbol& symbol, TDxHostObjects& hostObjects, TViewDrawIniFile& ini);
    void Place(ISch_GraphicalObject* object, TViewDrawIniFile& ini) const;
    void SetupHostComponent(ISch_Component* component, TViewDrawIniFile& ini) const;
    void ApplyInstanceAttributes(TDxSymbol& symbol) const;
    int32_t BestPartIndex(const TDxSymbol& symbol) const;
    ComPtr<ISch_Wire> CreateRipperWire(const TDxSymbol& symbol, TViewDrawIniFile& ini) const;
    static bool IsPowerSymbol(const TDxSymbol& symbol);
    ComPtr<ISch_PowerObject> CreatePowerObject(const TDxSymbol& symbol, TViewDrawIniFile& ini) const;
    bool TranslateAttributesToLabels(TDxHostObjects& hostObjects, TViewDrawIniFile& ini) const;
    ComPtr<ISch_Port> CreatePortFromSymbol(const TDxSymbol& symbol, const AnsiString& netName,
                                           TViewDrawIniFile& ini) const;
    ComPtr<ISch_CrossSheetConnector> CreateOffSheetConnectorFromSymbol(const TDxSymbol& symbol,
                                                                       const AnsiString& netName,
                                                                       TViewDrawIniFile& ini) const;
    ComPtr<ISch_SheetSymbol> CreateSheetSymbolInstance(TDxSymbol& symbol, TViewDrawIniFile& ini) const;
    // Cuts at the first ";"; without one both parts are empty.
    static void SplitSignalValue(const AnsiString& text, AnsiString& before, AnsiString& after);

    int32_t InstanceId = 0;
    TPoint2D Position;
    double Rotation = 0;
    AnsiString LibraryAlias;
    AnsiString SymbolName;
    int32_t SymbolFileNumber = 0;
    std::vector<std::unique_ptr<TDxComponentPin>> Pins;
    std::vector<std::unique_ptr<TDxLabel>> Labels;
    double ScaleFactor = 1.0;
};

// What a sheet knows of one named net: whether it becomes a port (mark 1) or
// is shared with another sheet (mark 2), and whether its connector is made.
enum TNetInfoKind : uint8_t { niPlain = 0, niBus = 1, niWire = 2 };
struct TNetInfo {
    TNetInfo(int32_t netId, const AnsiString& name, uint8_t kind) : NetId(netId), NetName(name), Kind(kind) {}
    int32_t NetId;
    AnsiString NetName;
    uint8_t Mark = 0;
    bool Placed = false;
    uint8_t Kind;
    AnsiString BusName;  // of a wire net: its net's bus label
};

// A block a sheet places: the block's sheet files and the symbol's pins.
struct TSheetSymbolInfo {
    TSheetSymbolInfo();
    ~TSheetSymbolInfo();
    // False when the project has no sheet of that block.
    bool Build(TViewDrawIniFile& ini, const TDxSymbol& symbol, const AnsiString& blockName);
    // Each sheet file's document name, joined by ";".
    void GetFileNames(AnsiString& text) const;
    std::unique_ptr<TDxFileList> SheetFiles;
    TDxSortedStrings PinNames;
};

// Names compared without case, in sorted order.
struct TDxNoCaseLess {
    bool operator()(const AnsiString& a, const AnsiString& b) const;
};

// The root of a sheet file, and one sheet of a project: what the analysis
// keeps of it between the reading for the analysis and the reading for the
// translation (named nets, placed blocks, parents and children).
class TDxSheet : public TDxFileHeader {
public:
    TDxSheet() : TDxFileHeader(dxSheet) {}
    TDxSheet(const AnsiString& path, const AnsiString& blockName, int32_t number);
    ~TDxSheet() override;
    bool AddChild(TDxObject* object) override;
    void Write(TAsciiWriter& writer) const override;
    // Frees what was read (components, nets and the rest); the bookkeeping stays.
    void ClearObjects();

    void Analyse(TViewDrawIniFile& ini);
    void AnalyseNets();
    void AnalyseSheetSymbols(TViewDrawIniFile& ini);
    void CollectSheetSymbolFiles(TStrings& list) const;
    void MarkSharedNets(TDxSheet& other);
    void MarkPortNets(TDxSheet& parent);

    // False (and nothing changes) when this sheet lies below the sheet.
    bool AddChildSheet(TDxSheet* sheet);
    void AddParent(TDxSheet* sheet);
    void CollectDescendants(TDxFileList& list) const;
    bool HasChildSheets() const;
    int32_t GetParentCount() const;
    TDxSheet* GetParent(int32_t index) const;

    bool SetupSheetDocument(ISch_Document* document, TViewDrawIniFile& ini);
    bool TranslateToDocument(ISch_Document* document, TViewDrawIniFile& ini);

    TDxNet* FindNet(int32_t netId) const;
    TNetInfo* FindNetInfo(const AnsiString& name) const;
    const TDxSortedStrings* GetSheetSymbolPins(const AnsiString& symbolName) const;
    const AnsiString& GetBlockName() const { return BlockName; }
    const AnsiString& GetFileName() const { return FilePath; }
    // <name>.<N>.<sheet extension>
    AnsiString GetDocumentFileName() const;
    void GetComponentNetName(const TDxComponent& component, AnsiString& name) const;

    std::vector<std::unique_ptr<TDxComponent>> Components;
    std::vector<std::unique_ptr<TDxNet>> Nets;
    TDxObjectList Others;
    AnsiString BlockName;
    int32_t SheetNumber = 0;
    AnsiString FilePath;
    TPoint2D Offset;
    std::map<AnsiString, std::unique_ptr<TNetInfo>, TDxNoCaseLess> NetInfos;
    std::map<AnsiString, std::unique_ptr<TSheetSymbolInfo>, TDxNoCaseLess> SheetSymbols;
    std::unique_ptr<TDxFileList> ParentSheets = std::make_unique<TDxFileList>();  // path -> sheet, not owned
    std::unique_ptr<TDxFileList> ChildSheets = std::make_unique<TDxFileList>();

private:
    void AddToDocument(ISch_Document* document, ISch_BasicContainer* object, TViewDrawIniFile& ini);
    void AddListToDocument(ISch_Document* document, const TDxHostObjects& objects, TViewDrawIniFile& ini);
    void PlaceNetConnectors(ISch_Document* document, TViewDrawIniFile& ini);
    // Where a junction of one net lies on another net's wire: the net's two
    // segments there become one wire, or, when they cannot, the log names
    // both nets and the point.
    void JoinWiresOverOtherNets(TViewDrawIniFile& ini);
    void TranslateComponents(ISch_Document* document, TViewDrawIniFile& ini);
};
