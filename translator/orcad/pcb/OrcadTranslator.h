// The translation of one loaded Layout board into a host PCB document:
// the translator's state, unit and coordinate conversions, option intake,
// progress and the two board drivers (the editor's modal road and the
// wizard's road). The steps are in their own units: board set-up and rules
// (OrcadRules.cpp), layers (OrcadLayers.cpp) and nets (OrcadNets.cpp).
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ComBase.h"
#include "OrcadFile.h"
#include "RT_PCB.h"
#include "RT_PcbApi.h"
#include "RT_PcbPolygons.h"

struct IHandler_Status;
struct ILayerMap;
struct ILogReportOption;
struct IOrcadImporterOption;
struct IPCB_Board;
struct IPCB_LayerStack;
struct IPCB_Library;
struct IPCB_Pad;
struct IPCB_Via;
class TOrCadTranslateSettings;
class TPcbBoard;
class TReportManager;

struct TOrcadTranslateOptions {
    int32_t SolderMaskExpansion = 0, PasteMaskExpansion = 0;
    int32_t MinimumWidth = 0, MaximumWidth = 0, Clearance = 0;
    bool AllowViaUnderPad = false, UseColours = false;
    bool ImportSolderMaskRules = false, ImportPasteRules = false, FreeViasAsVias = false;
    bool ImperialUnits = true;
    int32_t PolygonGridFill4 = 0, PolygonTrackFill4 = 0, PolygonGridFill12 = 0, PolygonTrackFill12 = 0;
    double ArcStepA = 5.0, ArcStepB = 5.0;
};

// One layer's entry of a padstack: the pad reaches A left, B below, C right
// and D above its origin.
struct TPadStackEntry {
    int32_t A = 0, B = 0, C = 0, D = 0;
    uint8_t Shape = 0;
    int16_t Rotation = 0;  // 1/60 degree
    int64_t Sum() const { return int64_t(A) + B + C + D; }
    int64_t Width() const { return int64_t(A) + C; }
    int64_t Height() const { return int64_t(B) + D; }
};
// The entry of an OrCAD layer; all 0 beyond the record.
TPadStackEntry PadStackEntry(const TRecordBody* padstack, int32_t orcadLayer);
// The host pad shape of a Layout shape code.
uint8_t HostPadShape(uint8_t code);

// A point of an obstacle outline: kind 16 or 32 marks an arc centre.
struct TOrcadPoint {
    int32_t X = 0, Y = 0;
    int32_t Width = 0;
    int16_t Kind = 0;
};
// An arc in host coordinates, running counter-clockwise from Start to End
// (degrees).
struct TOrcadArc {
    int32_t X = 0, Y = 0, Radius = 0;
    double Start = 0, End = 0;
};
// The angle of a point seen from a centre, 0..360 degrees.
double OrcadAngle(double cx, double cy, double x, double y);
// The points the obstacle's body holds whole, however many it claims.
int32_t ObstaclePointCount(const TRecordBody& obstacle);
bool ObstaclePointIsArcCentre(const TRecordBody& obstacle, int32_t i);
TOrcadPoint ObstaclePoint(const TRecordBody& obstacle, int32_t i);

// The vertices a connection's body holds whole.
int32_t ConnectionVertexCount(const TRecordBody& connection);

// A host rule's kinds of objects in a scope, one bit per kind 1..6.
enum TScopeKinds : uint8_t {
    skWire = 2,
    skThruPin = 4,
    skSMTPin = 8,
    skVia = 16,
    skFill = 32,
    skPolygon = 64,
    skPins = skThruPin | skSMTPin,
};
// "IsWire Or IsVia" ... for the kinds in the set.
AnsiString ScopeKindWords(uint8_t kinds);

class TOrcadTranslator {
public:
    // Binds the board of handle, else of the file, else the current board.
    TOrcadTranslator(TOrcadPCB* model, const AnsiString& fileName, PcbHandle boardHandle);
    // Over the model alone (analysis and library roads): no board.
    explicit TOrcadTranslator(TOrcadPCB* model);
    ~TOrcadTranslator();
    TOrcadTranslator(const TOrcadTranslator&) = delete;
    TOrcadTranslator& operator=(const TOrcadTranslator&) = delete;

    TReportManager* Report = nullptr;
    IHandler_Status* Status = nullptr;
    int32_t ProgressRange = 0;
    int32_t ErrorCode = 0;
    TOrcadTranslateOptions Options;

    // The editor's road: the options dialog runs first (run answers whether
    // it ended with OK).
    bool TranslateBoard(const std::function<bool(TOrCadTranslateSettings&)>& runDialog);
    // The wizard's road: options from the wizard's objects, no dialog shown.
    bool TranslateBoardFromWizard(IOrcadImporterOption* importerOptions, ILayerMap* layerMap,
                                  ILogReportOption* reportOptions);
    // The library road of the wizard: the board is a library document.
    bool TranslateLibraryFromWizard(IOrcadImporterOption* importerOptions, ILayerMap* layerMap,
                                    ILogReportOption* reportOptions);
    // The editor's library road: the options dialog (rule controls hidden)
    // runs first; the board must be a library document.
    bool TranslateLibrary(const std::function<bool(TOrCadTranslateSettings&)>& runDialog);
    // The dialog's model and options (the component-list road).
    void AttachDialog(const TOrCadTranslateSettings& dialog);
    // Each name: a new host library document holding the footprints of that
    // name that are no alternatives. True when a document was made.
    bool ImportLibraryComponents(const std::vector<AnsiString>& names);
    bool SetUpLibraryBoard();
    bool TranslateLibraryComponents();
    // A new current component of the library, its name made unique; nullptr
    // when the library gives none.
    PcbHandle NewLibraryComponent(const AnsiString& name);
    void AddFootprintPads(PcbHandle component, const TRecordBody& footprint);
    // Pads, drawn obstacles and texts of footprint number into a library
    // component.
    void AddFootprintPrimitivesToLibrary(PcbHandle component, const TRecordBody& footprint, int32_t number);
    // The new library's placeholder footprint goes.
    void RemoveDefaultComponent();

    // Fills the wizard's layer map with the model's layers and default
    // host layers.
    void FillWizardLayerMap(ILayerMap* layerMap);

    void ReadOptions(const TOrCadTranslateSettings& dialog);

    int32_t OrcadToCoord(double value) const;
    int32_t CoordToOrcad(int32_t coord) const;
    int32_t ShiftX(int32_t x) const { return minX_ < 0 ? x - minX_ : x; }
    int32_t ShiftY(int32_t y) const { return minY_ < 0 ? y - minY_ : y; }
    TV7_Layer MapLayer(int32_t index) const;
    TV7_Layer MapLayerOrKeepOut(int32_t index) const { return index == 0 ? KeepOutLayer : MapLayer(index); }
    int32_t OrcadLayerOf(TV7_Layer layer) const;
    // The host net of an OrCAD net number; nullptr when none was made.
    PcbHandle NetHandle(int32_t number) const;

    // Steps, in the drivers' order.
    bool SetUpBoard();
    bool TranslateLayers();
    bool TranslateNets();
    bool TranslateComponents();
    bool TranslateTexts();
    bool TranslateConnections();
    void TranslateConnection(const TRecordBody& connection, TTrackTree& tree);
    PcbHandle CreateConnectionTrack(const TRecordBody& connection, int32_t i);
    // nullptr when the layer maps to none or no vertex follows the centre.
    PcbHandle CreateConnectionArc(const TRecordBody& connection, int32_t i);
    bool ArcRunsForward(const TRecordBody& connection, int32_t i) const;
    bool IsPlaneNetConnection(const TRecordBody& connection) const;
    // A via or free pad of a padstack at an OrCAD place (shifted); nullptr
    // when the padstack is missing.
    PcbHandle CreateViaAtVertex(int32_t x, int32_t y, int32_t padstack);
    PcbHandle CreateFreePad(int32_t x, int32_t y, int32_t padstack);
    // The via of a free-via component's pad: the padstack's copper layers,
    // sizes, span and mask expansion.
    PcbHandle CreateViaFromPadEntry(int32_t x, int32_t y, int32_t padstack);
    int32_t PadSizeOnLayer(const TRecordBody* padstack, int32_t orcadLayer) const;
    // Whether an equal object is on the board already; one that is not is
    // counted as there from now on (the caller adds it).
    bool ArcExists(PcbHandle arc);
    bool ViaExists(PcbHandle via);
    bool PadExists(PcbHandle pad);
    void FinishBoard();

    // Obstacles.
    bool TranslateObstacles();
    void TranslateObstacle(const TRecordBody& obstacle);
    // The board track or arc of outline point i (shifted); nullptr when the
    // point makes none.
    PcbHandle CreateSegment(const TRecordBody& obstacle, int32_t i);
    PcbHandle CreateObstacleTrack(const TRecordBody& obstacle, int32_t a, int32_t b);
    // A polygon, or a split plane on an internal plane (splitPlane set).
    PcbHandle CreatePolygon(const TRecordBody& obstacle, bool& splitPlane);
    // A region of the outline grown by half the width (unshifted); a cut-out
    // unless on an internal plane when cutOut.
    PcbHandle CreateRegion(const TRecordBody& obstacle, bool cutOut);
    void AddConfinementRule(const TRecordBody& obstacle, uint8_t kinds);
    void ReversePourOrder();
    void MoveByShift(PcbHandle object);
    // The outline's vertices, arcs walked in steps of step degrees.
    std::vector<TPcbVertex> OutlineVertices(const TRecordBody& obstacle, double step, bool shifted = true,
                                            int32_t maxPoints = INT32_MAX) const;
    void ArcToVertices(std::vector<TPcbVertex>& vertices, const TOrcadArc& arc, double step) const;
    TOrcadArc ObstacleArc(const TRecordBody& obstacle, int32_t a, int32_t c, int32_t b, bool shifted) const;
    TV7_Layer ObstacleLayer(const TRecordBody& obstacle) const;
    int32_t ObstacleWidth(const TRecordBody& obstacle, int32_t point, bool tenMil) const;
    PcbHandle ObstacleNet(const TRecordBody& obstacle) const;
    PcbHandle NewTrack(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, TV7_Layer layer);
    PcbHandle NewArc(const TOrcadArc& arc, int32_t width, TV7_Layer layer);
    // The object joins the net (its net set, added to the net).
    void AddToNet(PcbHandle object, PcbHandle net);
    // A host text of a text record: at its board place (shifted) for a free
    // text, else at its place relative to the component.
    PcbHandle NewText(const TRecordBody& text, bool onBoard, const AnsiString* replacement = nullptr);
    PcbHandle FillText(const TRecordBody& text, const AnsiString* replacement);
    void AddComponentAttributeTexts(PcbHandle component, int32_t n);
    // The footprint's name and user texts of footprint n.
    void AddFootprintTexts(PcbHandle component, int32_t n);
    // The texts of footprint n in a library ("&COMP" and "&VALUE" become
    // the designator and comment).
    void AddLibraryFootprintTexts(PcbHandle component, int32_t n);

    // Footprint obstacles as primitives of a component (unshifted); nets
    // only on the board road. For a bottom-side component each obstacle
    // goes to its layer's mirror layer when the file names one.
    void AddFootprintPrimitives(PcbHandle component, int32_t footprint, bool withNets, bool bottom);
    void CreateOutline(const TRecordBody& obstacle, bool closed, std::vector<PcbHandle>& list);
    PcbHandle CreateOutlineTrack(const TRecordBody& obstacle, int32_t a, int32_t b);
    void AddPlacementOutline(const TRecordBody& obstacle, PcbHandle component, std::vector<PcbHandle>& made);
    // The vias of a free-via component's pads.
    void AddFreeVias(const TRecordBody& component);

    // Components and pads.
    PcbHandle CreateComponent(const TRecordBody& component);
    // The host net of the current component's current pin; nullptr when no
    // connection ends there.
    PcbHandle NetOfCurrentPin() const;
    void AddToComponentClass(const AnsiString& prefix, const TRecordBody& component, PcbHandle host);
    void RenameKeyedClasses();
    // 0 top only, 1 bottom only, 2 simple through, 3 top/middle/bottom, 4
    // full stack.
    int32_t PadStackKind(const TRecordBody* padstack) const;
    int32_t SmallestMidLayer(const TRecordBody* padstack) const;
    // The largest mask-minus-copper difference of the top and bottom.
    int32_t MaskExpansion(const TRecordBody* padstack) const;
    void SetPadMaskExpansion(const TRecordBody* padstack, PcbHandle pad);
    void SetPadPasteExpansion(const TRecordBody* padstack, PcbHandle pad);
    // Rules a footprint pad asks for, named by designator and pad name.
    void AddViaUnderPadRule(PcbHandle pad, PcbHandle component);
    void AddPadPlaneConnectRule(PcbHandle pad, PcbHandle component);
    TPadStackEntry EntryOnLayer(const TRecordBody* padstack, TV7_Layer layer) const;
    // The pad of footprint pad entry b (1-based); nullptr when the entry or
    // its padstack is missing.
    PcbHandle CreatePad(const TRecordBody& footprint, int32_t b);
    int32_t CurrentComponent = -1, CurrentPin = 0;

    // Rules shared by the steps.
    AnsiString UniqueRuleName(const AnsiString& base, uint8_t ruleKind) const;
    void AddLayerClearanceRule(TV7_Layer layer, uint8_t kinds1, int32_t clearance, uint8_t kinds2);
    void AddDrillLegend(int32_t x, int32_t y);
    AnsiString PlaneNetName(int32_t layerIndex);
    void EnableRoutingLayer(TV7_Layer layer, uint8_t routingValue);

    // Net rules.
    void AddNetWidthRule(const AnsiString& net, int32_t minimum, int32_t maximum);
    void AddNetTopologyRule(const AnsiString& net, uint8_t flags);
    void AddNetLayerClearances(const AnsiString& net, int32_t number);
    void AddNetRoutingLayers(const AnsiString& net, const TRecordBody& record);
    PcbHandle FindNetByName(const AnsiString& name) const;

    void ComputeExtents();
    void BeginProgress(const AnsiString& caption, int32_t total);
    void StepProgress();
    void EndProgress();

    PcbHandle BoardHandle() const { return boardHandle_; }
    IPCB_Board* BoardInterface() const { return boardIntf_.get(); }
    const std::vector<AnsiString>& PlaneNets() const { return planeNets_; }
    uint8_t DefaultTopology() const { return defaultTopology_; }

private:
    void BindBoard(PcbHandle handle);
    ComPtr<IPCB_Library> Library() const;
    bool IsLibraryBoard() const;
    void UnbindBoard();
    bool RunSteps();
    void SetViewAndNotify();
    void RefreshBoard();
    std::string ObjectKey(PcbHandle handle, uint8_t kind) const;
    void ReadExistingObjects();
    bool ExistsOnBoard(PcbHandle handle, uint8_t kind);
    std::unordered_set<std::string> existing_;
    // Record numbers of texts and obstacles by owner, read once.
    const std::vector<size_t>& TextsOwnedBy(int32_t owner);
    std::unordered_map<int32_t, std::vector<size_t>> textOwners_, obstacleOwners_;
    bool textOwnersRead_ = false, obstacleOwnersRead_ = false;
    void AddTextToComponent(PcbHandle component, PcbHandle text);
    void RelayerText(PcbHandle text, uint8_t layerByte);
    TV7_Layer ConnectionLayer(const TRecordBody& connection, int32_t i) const;
    void SetViaModeFromSizes(IPCB_Via* via) const;
    std::vector<TPcbVertex> FittedOutline(const TRecordBody& obstacle, double step);
    void AddBoardSegment(PcbHandle segment, PcbHandle net);
    bool TranslateLibrarySteps();
    AnsiString BoardLayerName(TV7_Layer layer) const;
    void ApplyColours();
    void AddRule(PcbHandle rule, bool report);
    void SetFullStack(IPCB_Pad* pad, const TRecordBody* padstack);
    PcbHandle BuildPad(const TRecordBody* padstack, int32_t x, int32_t y, const AnsiString* name, bool freePad);
    // Component classes named after a designator when their record asks.
    std::vector<std::pair<AnsiString, PcbHandle>> classKeys_;
    // Connection ends (component, pin) and the first connection's net.
    std::unordered_map<int64_t, int32_t> pinNets_;

    TOrcadPCB* model_;
    AnsiString fileName_;
    PcbHandle boardHandle_ = nullptr;
    std::unique_ptr<TPcbBoard> board_;
    ComPtr<IPCB_Board> boardIntf_;
    ComPtr<IPCB_LayerStack> layerStack_;
    std::vector<TV7_Layer> layerMap_;
    std::unordered_map<int32_t, PcbHandle> netHandles_;
    uint8_t defaultTopology_ = 0;
    std::vector<AnsiString> planeNets_;
    int32_t progressTotal_ = 0, progressCount_ = 0, progressShown_ = 0;
    int32_t minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0;
    IOrcadImporterOption* importerOptions_ = nullptr;
    double unitsFactor_ = 0;
    // The highest number UniqueRuleName has seen or given per base and
    // kind, read from the board once: every rule of a big board is then not
    // walked again for each new name.
    mutable std::map<std::pair<AnsiString, uint8_t>, int32_t> ruleNumbers_;
    // The board's width rules in board order, read once by the net step and
    // kept up to date as it adds and extends them.
    struct TWidthRule {
        PcbHandle Handle;
        int32_t Minimum, Maximum, Preferred;
        size_t ScopeLength;
        bool All;
    };
    std::vector<TWidthRule> widthRules_;
    bool widthRulesRead_ = false;
    // The width rules of each set of widths (minimum, preferred, maximum),
    // by their place in widthRules_: the first rule covering all nets, and
    // the others by the length of their scope, so that a net finds the first
    // rule of its widths with room for it without walking the full ones.
    struct TWidthRuleSet {
        size_t FirstAll = SIZE_MAX;
        std::map<size_t, std::set<size_t>> ByScopeLength;
    };
    std::map<std::tuple<int32_t, int32_t, int32_t>, TWidthRuleSet> widthRuleSets_;
    void IndexWidthRule(size_t index);
    // The routing-layers mask of the board-wide rule; each translation
    // starts without one, so that two imports in one process agree.
    int32_t referenceMask_ = -1;
};

// Walks the board's objects of a kind (every layer); fn answers false to stop.
void ForEachBoardObject(PcbHandle board, uint8_t kind, const std::function<bool(PcbHandle)>& fn);
