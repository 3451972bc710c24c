// The export of host schematic data into a Capture database: the base of
// every exporter, the common exporter that turns drawing objects, pins and
// parameters into records, and the library exporters that put a host
// schematic library's components and symbols into a design.
//
// Host calls that fail raise (EOleException); the drivers catch them.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "ComBase.h"
#include "DboDesign.h"
#include "SchInterfaces.h"

// ---------------------------------------------------------------------------
// Value maps

// The record colour index of a host colour (0x00BBGGRR taken as a 24-bit
// number): the table entry found by refining one byte at a time.
int MapDboColor(int32_t hostColor);
// Host widths 0 and 1 give 0, 2 gives 1, 3 and above 2.
int MapDboLineWidth(int32_t hostWidth);
// Host style 1 gives 1, 2 gives 2, anything else 0.
int MapDboLineStyle(int32_t hostStyle);
// The radius of the ellipse with half-axes a and b at the angle (degrees).
double EllipseRadiusAt(double a, double b, double angleDegrees);
// The vertices of a pie, in host units: the centre, 31 points on the circle
// from the start to the end angle, the centre again.
std::vector<TLocation> PieVertices(TLocation centre, int32_t radius, double startAngle, double endAngle);

// Puts a comment text's box of that size (record units, Y down) and its
// text place at the corner.
void MoveTextCorner(TDboCommentText& text, int32_t left, int32_t top, int32_t width, int32_t height);

// ---------------------------------------------------------------------------
// The export's log

// What an export could not write as the host holds it, one line an object
// in the order met (a line met again is kept once). The drivers clear it
// before an export and write it beside the file they saved.
class TExportLog {
public:
    void Clear();
    void Add(const AnsiString& line);
    const std::vector<AnsiString>& Lines() const { return FLines; }

private:
    std::vector<AnsiString> FLines;
    std::set<AnsiString> FSeen;
};
// The log of the export running in this process (exports run one at a time).
TExportLog& ExportLog();
// The host colours of drawing objects written into records that hold no
// colour (library drawings), since the set was last cleared.
std::set<int32_t>& UnheldDrawingColours();

// ---------------------------------------------------------------------------
// Exporters

class TSCHExporter {
public:
    explicit TSCHExporter(TDboDesign* design) : FDesign(design) {}
    virtual ~TSCHExporter() = default;
    TSCHExporter(const TSCHExporter&) = delete;
    TSCHExporter& operator=(const TSCHExporter&) = delete;

    virtual void Export() = 0;
    // Fills the list from the font table: one font per host font, in table order.
    void ExportFonts(TDboFontList& fonts);
    // The record colour index; a colour the palette lacks is named in the log.
    int MapColor(int32_t hostColor) const;

protected:
    TDboDesign* FDesign;
};

class TSCHCommonExporter : public TSCHExporter {
public:
    TSCHCommonExporter(TDboDesign* design, ISch_BasicContainer* hostObject);

    // The host objects of the kinds below the host object; for a component
    // only those of its current part and display mode.
    virtual void CollectChildren(std::vector<ComPtr<ISch_BasicContainer>>& list, const TObjectSet& kinds,
                                 int32_t depth);
    virtual TDboGraphicInstance* CreateGraphic(int32_t hostKind);

    virtual TDboGraphicInstance* ExportLabel(ISch_Label* label);
    virtual TDboGraphicInstance* ExportTextFrame(ISch_TextFrame* frame);
    virtual TDboGraphicInstance* ExportArc(ISch_Arc* arc);
    virtual TDboGraphicInstance* ExportBezier(ISch_Bezier* bezier);
    virtual TDboGraphicInstance* ExportEllipse(ISch_Ellipse* ellipse);
    virtual TDboGraphicInstance* ExportEllipticalArc(ISch_EllipticalArc* arc);
    virtual TDboGraphicInstance* ExportImage(ISch_Image* image);
    virtual TDboGraphicInstance* ExportLine(ISch_Line* line);
    virtual TDboGraphicInstance* ExportPie(ISch_Pie* pie);
    virtual TDboGraphicInstance* ExportPolygon(ISch_Polygon* polygon);
    virtual TDboGraphicInstance* ExportPolyline(ISch_Polyline* polyline);
    virtual TDboGraphicInstance* ExportRectangle(ISch_Rectangle* rectangle);
    virtual TDboGraphicInstance* ExportRoundRectangle(ISch_RoundRectangle* rectangle);
    virtual void ExportParameter(TDboBaseObject& record, ISch_Parameter* parameter, TLocation owner);
    // The place a shown parameter goes out from: its location here.
    virtual TLocation ParameterPlace(ISch_Parameter* parameter, const AnsiString& text);
    // The parameter written under another name (a component's designator and comment).
    void ExportParameterAs(TDboBaseObject& record, const AnsiString& name, ISch_Parameter* parameter, TLocation owner);
    virtual TDboPin* ExportPin(ISch_Pin* pin);
    virtual int32_t ToX(int32_t x) { return x / 100000; }
    virtual int32_t ToY(int32_t y) { return -(y / 100000); }
    virtual int32_t ToSize(int32_t v) { return v / 100000; }
    // The centre and radii of arcs and ellipses before their box is written
    // (unchanged here; a library view puts them on its grid).
    virtual TLocation SnapPoint(TLocation p) { return p; }
    virtual int32_t SnapLength(int32_t v) { return v; }

    void ExportGraphics(TDboGraphicInstanceList& list);
    void ExportPins(TDboPinList& list);
    void ExportParameters(TDboBaseObject& record, ISch_BasicContainer* object, TLocation owner);
    // The pins of that part and display mode of the component.
    std::vector<ComPtr<ISch_BasicContainer>> GetPartPins(ISch_Component* component, int32_t partId, int32_t mode);

    bool ExportHollowRectangles() const { return FExportHollowRectangles; }
    void SetExportHollowRectangles(bool on) { FExportHollowRectangles = on; }

protected:
    // The ellipse of a full circle or full ellipse, through a free host ellipse.
    TDboGraphicInstance* ExportFullEllipse(ISch_GraphicalObject* source, TLocation centre, int32_t rx, int32_t ry,
                                           int32_t lineWidth);
    TDboGraphicInstance* ExportObject(ISch_BasicContainer* object, int32_t kind);
    void FixLibraryPins(std::vector<ComPtr<ISch_BasicContainer>>& list);
    void ReadOptions();

    ComPtr<ISch_BasicContainer> FHostObject;
    bool FExportHollowRectangles = true;
};

// Library coordinates and record kinds.
class TSCHCommonLibraryExporter : public TSCHCommonExporter {
public:
    using TSCHCommonExporter::TSCHCommonExporter;
    TDboGraphicInstance* CreateGraphic(int32_t hostKind) override;
    // A label written so that the library import puts it back at its location.
    TDboGraphicInstance* ExportLabel(ISch_Label* label) override;
    int32_t ToX(int32_t x) override { return TSCHCommonExporter::ToX(x) - FOriginX; }
    int32_t ToY(int32_t y) override { return TSCHCommonExporter::ToY(y) - FOriginY; }

    // (minX, minY, maxX, maxY) in host units; all 0 without drawing objects.
    virtual void GetBounds(int32_t& minX, int32_t& minY, int32_t& maxX, int32_t& maxY);
    virtual void ExportView(TDboLibBaseView& view);
    virtual void SetViewBox(TDboLibBaseView& view);

protected:
    // The current component of the exported part (for pins and flags).
    virtual ISch_Component* CurrentComponent() const { return nullptr; }
    // Names in the log what the component's drawing holds that the view's records cannot.
    void NoteUnheld(const TDboLibBaseView& view);
    void RawBounds(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom);

    int32_t FOriginX = 0, FOriginY = 0;
};

class TSCHLibraryExporter : public TSCHCommonExporter {
public:
    // The library is the host's schematic library document of that file.
    TSCHLibraryExporter(TDboDesign* design, const AnsiString& fileName);
    void Export() override;
    bool HasLibrary() const { return static_cast<bool>(FLibrary); }

    static bool IsSymbol(ISch_Component* component);
    static int GetSymbolType(ISch_Component* component);
    // Only the components whose library reference the filter takes.
    void SetFilter(std::function<bool(const AnsiString&)> filter) { FFilter = std::move(filter); }
    // The library's components, in its order (none without a library).
    std::vector<ComPtr<ISch_Component>> Components() const;
    // One component of the library into the design, whatever the filter.
    void ExportComponent(ISch_Component* component);
    // Whether the log names each part whose origin the library cannot keep
    // (a library written as a file; a design's placements keep theirs).
    void SetNoteOrigins(bool on) { FNoteOrigins = on; }

private:
    void WriteComponent(ISch_Component* component);

    ComPtr<ISch_Lib> FLibrary;
    std::function<bool(const AnsiString&)> FFilter;
    bool FNoteOrigins = false;
};

class TSCHLibraryComponentExporter : public TSCHCommonLibraryExporter {
public:
    TSCHLibraryComponentExporter(TDboDesign* design, ISch_Component* component, ISch_Lib* library);
    void Export() override;
    // Only the current display mode's drawing objects and pins (the host
    // gives those shared by every part in each mode); the pins of a later
    // view in the order of the normal view's, which the part's pin numbers follow.
    void CollectChildren(std::vector<ComPtr<ISch_BasicContainer>>& list, const TObjectSet& kinds,
                         int32_t depth) override;
    // To the nearest record unit: a point computed from what the import
    // read (an arc's end on its circle) goes out where it was read.
    int32_t ToX(int32_t x) override { return ToGrid(int64_t{x} - FMinX); }
    int32_t ToY(int32_t y) override { return -ToGrid(int64_t{y} - FMaxY); }
    // An arc's or ellipse's box is its centre and radii on the grid, so that
    // it reads back as the circle it was written as.
    TLocation SnapPoint(TLocation p) override {
        return {static_cast<int32_t>(FMinX + int64_t{ToGrid(int64_t{p.X} - FMinX)} * 100000),
                static_cast<int32_t>(FMaxY + int64_t{ToGrid(int64_t{p.Y} - FMaxY)} * 100000)};
    }
    int32_t SnapLength(int32_t v) override { return static_cast<int32_t>(int64_t{ToGrid(v)} * 100000); }
    void GetBounds(int32_t& minX, int32_t& minY, int32_t& maxX, int32_t& maxY) override;
    void SetViewBox(TDboLibBaseView& view) override;
    static AnsiString GetViewSuffix(int mode);
    // The top left corner of the part's frame (host units): the point of
    // the body that a Capture part has as its origin.
    TLocation FrameCorner() const { return {FMinX, FMaxY}; }

protected:
    ISch_Component* CurrentComponent() const override { return FComponent.get(); }

private:
    AnsiString PackageName(int part, int parts) const;
    void ExportPackages();
    void ExportViews(TDboLibPackage& package);
    void ExportParts();
    // The component's parameters, designator and comment as the view's properties.
    void ExportComponentTexts(TDboLibView& view);
    // Every footprint with its pin map, and the models a library cannot hold named in the log.
    void ExportModels();

    ComPtr<ISch_Component> FComponent;
    TDboLibComponent* FLibComponent;
    int32_t FMinX = 0, FMinY = 0, FMaxX = 0, FMaxY = 0;
    bool FOffGrid = false;  // a point was written off the record grid

    // The nearest record unit, a half unit up: the same wherever the frame
    // lies, so the frame's own edge, rounded alike, is the edge of every
    // point written.
    int32_t ToGrid(int64_t v) {
        FOffGrid = FOffGrid || v % 100000 != 0;
        return static_cast<int32_t>(NearestUnit(v));
    }

public:
    // The record unit nearest to a host length, a half unit up.
    static int64_t NearestUnit(int64_t v) {
        const int64_t up = v + 50000;
        return up >= 0 ? up / 100000 : -((-up + 99999) / 100000);
    }
};

class TSCHLibrarySymbolExporter : public TSCHCommonLibraryExporter {
public:
    TSCHLibrarySymbolExporter(TDboDesign* design, int symbolType, ISch_Component* component, ISch_Lib* library);
    ~TSCHLibrarySymbolExporter() override;
    void Export() override;
    void SetViewBox(TDboLibBaseView& view) override;

protected:
    ISch_Component* CurrentComponent() const override { return FComponent.get(); }

private:
    ComPtr<ISch_Component> FComponent;
    TDboLibSymbol* FSymbol;
};

// Draws an IEEE symbol of the kind (1..34; others draw nothing) at the host
// location with library polylines and arcs appended to graphics; points go
// through toX and toY, then turn about the converted location.
void DrawIeeeSymbol(TDboDesign* design, TDboGraphicInstanceList& graphics, int kind, TLocation at, int orientation,
                    const std::function<int32_t(int32_t)>& toX, const std::function<int32_t(int32_t)>& toY);

// The IEEE symbols of a component's current part and display mode, drawn
// into a view's graphics in the coordinates of the exporter of that view (so
// they move with the body's other graphics).
class TSCHIeeeExporter : public TSCHCommonExporter {
public:
    TSCHIeeeExporter(TDboDesign* design, TDboGraphicInstanceList& graphics, ISch_BasicContainer* hostObject,
                     TSCHCommonExporter* coordinates);
    void Export() override;

private:
    TDboGraphicInstanceList& FGraphics;
    TSCHCommonExporter* FCoordinates;
};

class TPageNameManager;
struct IDocument;
struct IProject;

// Points of a sheet found by position: whether one lies at a place, and
// those inside a box, each with its position in the list it was made from.
class TSheetPointIndex {
public:
    void Assign(std::vector<TLocation> points);
    bool Contains(TLocation at) const;
    // Edges included; in no particular order.
    void InBox(int64_t left, int64_t bottom, int64_t right, int64_t top,
               const std::function<void(TLocation, int32_t)>& take) const;

private:
    struct TEntry {
        TLocation At;
        int32_t Index;
    };
    std::vector<TEntry> FByX, FByY;
};

// One host schematic sheet into one page record.
class TSCHSheetExporter : public TSCHCommonExporter {
public:
    // projectDocument (may be absent) gives the sheet's nets after a compile.
    TSCHSheetExporter(TDboDesign* design, TDboPage* page, TPageNameManager& pageNames, ISch_Document* sheet,
                      IDocument* projectDocument = nullptr);
    ~TSCHSheetExporter() override;
    void Export() override;
    int32_t ToX(int32_t x) override { return static_cast<int32_t>((int64_t{x} - FLeft) / 100000); }
    int32_t ToY(int32_t y) override { return FYOffset - y / 100000; }
    // A label written so that the import puts it back at its location.
    TDboGraphicInstance* ExportLabel(ISch_Label* label) override;
    // A justified parameter from where it is drawn, its justification named.
    TLocation ParameterPlace(ISch_Parameter* parameter, const AnsiString& text) override;
    TDboPage* Page() const { return FPage; }
    ISch_Document* Sheet() const { return FSheet.get(); }
    // The host sheet symbol a block of this page was made from; none for a
    // block of another page.
    ISch_SheetSymbol* SymbolOf(const TDboHierarchicalBlock* block) const;
    // The name of the net each port of the sheet is on, by port name (the
    // first port of a name); ports on no net are left out.
    std::map<AnsiString, AnsiString> PortNets();

    // Gives every junction, pin and multiple connection on a segment of the
    // wire a vertex of its own (up to 50 vertices).
    void SplitWire(ISch_Polyline* wire);
    void ExportWire(ISch_Polyline* wire, bool bus);
    bool HasJunctionAt(TLocation at);
    static bool PointOnSegment(int32_t x, int32_t y, const TDboWireBus& segment, bool withEnds);

private:
    // A line of the export's log about this sheet.
    void Note(const AnsiString& what) const;
    AnsiString Place(TLocation at) const;
    // Names in the log each object of the sheet of a kind a page cannot hold.
    void NoteLeftOut();
    // Names in the log the sheet's set-up, which a page cannot hold.
    void NoteSetUp();
    void NoteJustification(ISch_Label* text, const AnsiString& words, int32_t justification);
    void SetPageSize();
    template <class F>
    void ForEach(int32_t kind, F&& f);
    std::vector<TLocation> MultipleConnections();
    void TakeConnections();
    bool HasConnectionAt(TLocation at);
    void AttachNetLabels(TDboWireBus& segment);
    void TakeLabels();
    void ExportPageGraphics();
    void NoteGraphicMove(ISch_BasicContainer* object, int32_t kind);
    // Names in the log the junctions and net labels no segment carries.
    void NoteMarksNotWritten();
    TDboPort* ExportPort(ISch_Port* port);
    TDboPower* ExportPower(ISch_PowerObject* power);
    TDboOffPage* ExportOffPage(ISch_CrossSheetConnector* connector);
    TDboPart* ExportPart(ISch_Component* component);
    TDboTitleBlock* ExportTitleBlock(ISch_Component* component);
    TDboHierarchicalBlock* ExportSheetSymbol(ISch_SheetSymbol* symbol);
    // at, width and height: the sheet symbol's (host units).
    TDboPin* ExportSheetEntry(ISch_SheetEntry* entry, TLocation at, int32_t width, int32_t height);
    // Whether a host object of kind 33 lies at the record point, turned back
    // into host units.
    bool HasNoErcAt(int x, int y);
    void ExportNetAliases();
    // The net alias id of the net that holds the object; -1 in none.
    int32_t FindNetId(ISch_BasicContainer* object);
    TDboBusEntry* ExportBusEntry(ISch_BusEntry* entry);
    // The record colour of a port, power object, sheet symbol or bus entry:
    // the default index when it has its kind's own colour (the reader gives
    // it back as the host's), else the palette's.
    int ObjectColor(ISch_BasicContainer* object, int32_t kind);
    std::map<int32_t, int32_t> FKindColors;
    void PlaceOnSymbol(TDboPortInst& record, const AnsiString& symbol, int shift, int32_t orientation, TLocation at,
                       bool add);
    void AddTextProperty(TDboBaseObject& record, const AnsiString& name, const AnsiString& value,
                         ISch_Label* text, TLocation owner);

    TDboPage* FPage;
    TPageNameManager& FPageNames;
    ComPtr<ISch_Document> FSheet;
    ComPtr<IDocument> FProjectDocument;
    // The sheet's junctions and multiple connections, taken once per export,
    // with the junctions and pins where wires are cut.
    std::vector<TLocation> FJunctions, FConnections;
    TSheetPointIndex FJunctionIndex, FConnectionIndex, FCutIndex;
    bool FConnectionsTaken = false;
    // Wire vertices and pin ends, taken again once a wire gets a vertex.
    TSheetPointIndex FConnectionEndIndex;
    bool FConnectionEndsTaken = false;
    TSheetPointIndex FNoErcIndex;
    bool FNoErcTaken = false;
    // The net alias id of each net member.
    std::unordered_map<void*, int32_t> FNetOfMember;
    bool FNetsTaken = false;
    // The sheet's net labels in record coordinates.
    struct TSheetLabel {
        ComPtr<ISch_Label> Label;
        TLocation At;
        AnsiString Name;
        bool Attached;
    };
    std::vector<TSheetLabel> FLabels;
    TSheetPointIndex FLabelIndex;
    bool FLabelsTaken = false;
    // The host places (X, Y) where a written segment marks a junction.
    std::set<std::pair<int32_t, int32_t>> FJunctionsWritten;
    // The record places of the pins whose host ends are not where those
    // ends go out, by host place.
    std::map<std::pair<int32_t, int32_t>, std::pair<int32_t, int32_t>> FPinPlaces;
    // The pin of each of those places, for the log, and the places named.
    std::map<std::pair<int32_t, int32_t>, AnsiString> FPinOwners;
    std::set<std::pair<int32_t, int32_t>> FPinPlacesNoted;
    // Where a wire's vertex goes out: on the pin it ends on, else its own
    // place; a vertex taken more than half a grid away is named once.
    std::pair<int32_t, int32_t> WirePoint(TLocation at, bool bus);
    // The host place a record place of the page is read back at.
    TLocation HostPlace(int32_t x, int32_t y) const;
    // Where a host place comes back once written on the grid.
    TLocation OnGrid(TLocation at);
    // Names in the log an object whose place comes back more than half a
    // grid from where it is (what: its kind and name).
    void NoteMove(const AnsiString& what, TLocation at, TLocation written);
    static bool MovedFar(TLocation at, TLocation written);
    int32_t FMargin = 0;
    // The page's left edge (host units) and top edge (record units) on the grid.
    int32_t FLeft = 0;
    int32_t FYOffset = 0;
    std::map<const TDboHierarchicalBlock*, ComPtr<ISch_SheetSymbol>> FBlockSymbols;
};

// The library content a project's sheets use, put into the design so that
// parts, power objects, ports and connectors find their views: the
// components placed on the project's sheets, taken from the project's
// schematic libraries or else from the placed parts themselves, and the
// symbol library "OrCAD-CAPSYM.SchLib" of the
// host's templates.
class TSCHCacheExporter : public TSCHExporter {
public:
    // opened (may be absent) collects the documents the export opened.
    TSCHCacheExporter(TDboDesign* design, IProject* project, std::vector<AnsiString>* opened = nullptr);
    ~TSCHCacheExporter() override;
    void Export() override;

private:
    // The library content of a placed part whose library reference no
    // project library holds: the placement itself turned back into its
    // library's frame, with the gates it lacks from the later placements.
    void CreateLibraryFromProject(const std::vector<ComPtr<ISch_Component>>& placed, size_t first);

    ComPtr<IProject> FProject;
    std::vector<AnsiString>* FOpened;
};

// The hierarchy of the root view once every sheet is exported: one record
// for each placement of a part, block and title block on every path of
// sheet symbols from the root. A placement takes its own reference, value
// and other properties from the texts "=" + name that an imported hierarchy
// left on the child sheet, looked up through the parameters of the sheet
// symbols on its path; a block's placement lists its entries as pins and the
// nets of the sheet it places, named as they are on that path; a part's
// placement lists its pins.
class TSCHHierarchyExporter : public TSCHExporter {
public:
    TSCHHierarchyExporter(TDboDesign* design, const std::vector<std::unique_ptr<TSCHSheetExporter>>& sheets);
    ~TSCHHierarchyExporter() override;
    void Export() override;

private:
    struct TPath;
    struct TPending;
    void NumberPlacements();
    void PlaceView(TDboViewDirEntry* view, TDboHierarchyRecordList& records,
                   TDboSimpleObjectList<TDboHierarchyTitleBlock>& titleBlocks, TPath& path);
    void PlacePart(TDboPart& part, TDboHierarchyRecord& record, const TPath& path);
    void PlaceBlock(TDboHierarchicalBlock& block, TDboPage& page, TDboHierarchyRecord& record, TPath& path);
    void PlaceTitleBlock(TDboTitleBlock& block, TDboHierarchyTitleBlock& record, const TPath& path);
    // The text with each leading "=" + name replaced, from the innermost
    // block of the path outwards, by that block's parameter of the name;
    // false (and the text as it is) when a name is missing on the way.
    bool Resolve(const AnsiString& text, const TPath& path, size_t levels, AnsiString& value);
    // The nets of the view's pages as they are named on the path.
    void AddNets(TDboViewDirEntry* view, const TPath& path, TDboSimpleObjectList<TDboHierarchyNet>& nets);
    // The page's records take the values of their first placement.
    void SetPageValues();
    // The blocks lose the parameters that carried values along the paths.
    void DropPathParameters();
    TSCHSheetExporter* SheetOf(const TDboPage* page) const;
    const std::vector<std::pair<AnsiString, AnsiString>>& ParametersOf(const TDboHierarchicalBlock* block);
    const std::map<AnsiString, AnsiString>& PortNetsOf(TSCHSheetExporter* sheet);

    const std::vector<std::unique_ptr<TSCHSheetExporter>>& FSheets;
    std::map<const TDboHierarchicalBlock*, std::vector<std::pair<AnsiString, AnsiString>>> FParameters;
    // Block parameters that a placement below the block took.
    std::map<const TDboHierarchicalBlock*, std::vector<AnsiString>> FTaken;
    // Block parameters that became the block's own placement values.
    std::map<const TDboHierarchicalBlock*, std::vector<AnsiString>> FOwn;
    std::vector<std::unique_ptr<TPending>> FPending;
    std::map<TSCHSheetExporter*, std::map<AnsiString, AnsiString>> FPortNets;
    size_t FPlacements = 0;
};

// A host project as a design: one view of one page per schematic sheet.
class TSCHProjectExporter : public TSCHExporter {
public:
    TSCHProjectExporter(TDboDesign* design, IProject* project);
    ~TSCHProjectExporter() override;
    void Export() override;

private:
    // Closes, without saving, the documents the export opened.
    void CloseOpened();

    ComPtr<IProject> FProject;
    std::vector<AnsiString> FOpened;
    std::unique_ptr<TPageNameManager> FPageNames;
    std::vector<std::unique_ptr<TSCHSheetExporter>> FSheets;
};

// The letter of part p (1 A, 2 B, ...); raises past Z.
AnsiString PartLetter(int part);

// A graphical component (kind 2) with pins: a drawing that joins the wires
// at its pins, such as a signal reference. It goes out as a part of its own,
// so that its wires come back joined at its pins; one without pins is a
// title block.
bool IsJoiningSymbol(ISch_Component* component);

// A Capture text is placed by its corner: where a text justified by another
// point would stand unjustified, drawn where it is (host units), and its
// justification; its own location and 0 for one that is not justified.
TLocation TextCorner(ISch_Label* text, int32_t& justification);
