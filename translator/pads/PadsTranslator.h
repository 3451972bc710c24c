// The PADS PCB translator: one loaded PADS PCB design or decal library (a
// TPadsFileStructure filled by the reader) rebuilt as primitives of an open
// host board or PCB library. Made once per file, runs one of its two drivers
// (Translate for the editor road with the options dialog, TranslateWithOptions
// for the wizard road) and is freed.
//
// Coordinates: the model keeps file units; ToBoardX/ToBoardY give absolute
// host positions (the PADS origin becomes the board origin), ToBoardLength
// sizes and offsets inside a component.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ComBase.h"
#include "PCB_Interfaces.h"
#include "PadsImporterPreferences.h"
#include "PadsModel.h"
#include "RT_Importer.h"
#include "RT_PcbObjects.h"

class TPadsAbstractPolygon;
class TPadsLinePrimitive;
class TPadsLinePolygon;
class TPADSFootPrint;
class TPadStack;
class TPad;
class TPadsPin;
class TPadsText;
class TPadsLabel;
class TPADSLine;
class TPadsPour;
class TPadsPart;
class TPadsSignal;
class TPadsTrackOrArc;
class TPadsVia;
class TPadsRule;
class TPadsPinPairConnection;

// Message severities of LogMessage.
constexpr uint8_t cPadsEvent = 3;
constexpr uint8_t cPadsWarning = 4;
constexpr uint8_t cPadsError = 5;

// Unit-level state, cleared by the caller before each PCB import.
extern std::vector<TPCBHandle> CreatedPolygons;
extern std::vector<TPCBHandle> TeardropPads;
extern bool GenerateTeardrops;
void ClearPadsTranslatorUnitState();
// After a translation that asked for teardrops: the collected pads and vias
// are selected and the host's teardrop process runs on the document.
struct IServerDocument;
bool AddTeardropsToBoard(IServerDocument* document);
// The reason a board import fails when none of the file's parts was placed.
AnsiString NothingPlacedReason(int32_t parts);

// The PCB import options dialog as the editor road shows it. The plug-in
// sets the factory; without one (and in host test mode) no dialog is shown.
// Answers true for OK, having written its table and options back.
// A plain function pointer: the plug-in's start-up sets it, and a pointer is
// set before any start-up code runs (an object with a constructor could be
// constructed after the start-up and lose the value).
using TPadsOptionsDialogRun = bool (*)(TPADSImporterOption& options, std::vector<TV7_Layer>& layerTable,
                                       const TPadsFileStructure& structure);
extern TPadsOptionsDialogRun PadsOptionsDialogFactory;

// Adds primitive to the owner given by its handle (a group, net, component,
// polygon, split plane or board); false when the owner is none of these.
bool AddPrimitiveToParent(TPCBHandle owner, IPCB_Primitive* primitive);
void SwapDoubles(double& a, double& b);

// Raised by construction without a valid board.
QUORIN_EXCEPTION_CLASS(EPadsTranslatorError, Exception);

// The circle whose diameter runs from (x1, y1) to (x2, y2).
void CircleOfDiameter(double x1, double y1, double x2, double y2, double& cx, double& cy, double& radius);
// Degrees in [0, 360), snapped to an axis within a billionth of a degree.
double AxisSnappedAngle(double degrees);

class TPadsTranslator {
public:
    // board: a host board handle, or 0 for the PCB server's current board.
    TPadsTranslator(TPCBHandle board, TPadsFileStructure* structure);
    TPadsTranslator(const TPadsTranslator&) = delete;
    TPadsTranslator& operator=(const TPadsTranslator&) = delete;
    ~TPadsTranslator();

    bool Translate();
    bool TranslateWithOptions(const std::vector<TV7_Layer>& table, const TPADSImporterOption& options);
    static void BuildLayerTable(const TPadsFileStructure* structure, std::vector<TV7_Layer>& table,
                                TPADSImporterOption& options);

    TV7_Layer GetHostLayer(int32_t code) const;
    TV7_Layer PadLayerToHostLayer(const TPad& entry) const;
    int32_t ToBoardX(double x) const;
    int32_t ToBoardY(double y) const;
    int32_t ToBoardLength(double v) const;
    TPCBHandle FindNetByName(const AnsiString& name) const;
    void SendBoardMessage();

    // --- services the steps share
    void LogMessage(const AnsiString& text, uint8_t severity);
    // A log that keeps event lines (its report's options): the texts of
    // events are only built then.
    bool LogsEvents() const { return LogSection && eventsKept_; }
    void ReportStep(const AnsiString& text, int32_t count);
    void StepProgress(int32_t count);
    void CountItems();
    bool IsBoardValid() const;
    static bool HasUnsupportedCharacters(const AnsiString& text);
    AnsiString CoordXToText(int32_t x) const;
    AnsiString CoordYToText(int32_t y) const;
    AnsiString LengthToText(int32_t v) const;
    void AddTrack(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TPCBHandle owner, TPCBHandle net, TV7_Layer layer,
                  int32_t width);
    bool ShowOptionsDialog();
    void SetConversionFactor(uint8_t units);
    void RestoreConversionFactor() { CoordinateFactor = FileCoordinateFactor; }

    // --- steps
    void CreateNets();
    void AssignPlaneNets();
    void AssignPlaneNet(TV7_Layer layer, const AnsiString& netName);
    void CreateRules();
    void CreateTexts();
    bool CreateParts();
    void CreateRoutes();
    bool CreateLines();

    // --- drawing items
    void TranslateLineItem(TPADSLine& item);
    void TranslatePiece(TPadsLinePolygon& piece, TPCBHandle owner, TPADSFootPrint* decal);
    TPCBHandle CreateTrack(const TPadsLinePrimitive& corner, TPCBHandle owner, int32_t widthOverride, bool withNet,
                           double endY, double endX);
    TPCBHandle CreateArc(const TPadsLinePrimitive& corner, TPCBHandle owner, int32_t widthOverride);
    TPCBHandle CreateCircleArc(const TPadsLinePrimitive& first, TPCBHandle owner, double qx, double qy);
    TPCBHandle CreateDecalCircleArc(const TPadsLinePrimitive& first, TPCBHandle owner, double qx, double qy);
    std::vector<TPCBHandle> CreateTracksFromPiece(TPadsLinePolygon& piece, TPCBHandle owner);
    void CreateLineTexts(TPADSLine& item);
    void AlignLineText(const TPadsText& text, IPCB_Text& host);

    // --- components, decals and pads
    bool CreateBoardComponent(TPadsPart& part);
    bool CreateLibraryComponent(TPadsPart& part);
    void TranslateDecal(TPADSFootPrint& decal, TPCBHandle owner);
    // The decal's own texts (not its labels) as texts of the component,
    // placed from its origin on the layers its pieces take.
    void CreateDecalTexts(TPADSFootPrint& decal, TPCBHandle component);
    void CreateDecalPads(TPADSFootPrint& decal, TPCBHandle owner);
    void CreatePad(TPadStack& stack, const TPadsPin& pin, int32_t pinNumber, TPCBHandle owner);
    void SetSmdPad(int index, const TPadsPin& pin, const AnsiString& pinRef, IPCB_Pad& pad, TPadStack& stack);
    void LogCornerRadiusPastHalf(const AnsiString& pinRef, const TPad& e);
    void SetThroughHolePad(const TPadsPin& pin, const AnsiString& pinRef, IPCB_Pad& pad, TPadStack& stack);
    void ResetPadDefaults(IPCB_Pad& pad);
    void RefreshPad(IPCB_Pad& pad);
    bool NeedsFullStack(const TPadStack& stack) const;
    bool InnerPadsDiffer(const TPadStack& stack) const;

    // --- nets and pins (pin numbers count from 1; the decal terminal, when
    // given, names the pin when the part type has no name for it)
    AnsiString GetPinName(const TPadsPart& part, int32_t pinNumber, const TPadsPin* pin = nullptr);
    AnsiString GetPinReference(const TPadsPart& part, int32_t pinNumber, const TPadsPin* pin = nullptr);
    TPCBHandle FindPinNet(const TPadsPart& part, int32_t pinNumber, const TPadsPin* pin = nullptr);
    bool PinHasTeardrop(const TPadsPart& part, int32_t pinNumber, const TPadsPin* pin = nullptr);
    bool PinHasThermal(const TPadsPart& part, int32_t pinNumber, const TPadsPin* pin = nullptr);
    // After the parts: every pin a connection names that no pad of its
    // component carries, logged with the part and the pin.
    void ReportUnmatchedPins();

    // --- routes and vias
    void AddRouteArc(TPCBHandle net, const TPadsTrackOrArc& start, const TPadsTrackOrArc& end, double cx, double cy,
                     bool counterClockwise);
    void AddRouteTrack(TPCBHandle net, const TPadsTrackOrArc& start, const TPadsTrackOrArc& end);
    static double GetDirectionAngle(double cx, double cy, double px, double py);
    static double GetDistance(double x1, double y1, double x2, double y2);
    TPCBHandle CreateVia(const TPadsSignal& signal, const TPadsTrackOrArc& corner);
    int32_t GetViaPadSize(const TPad& entry) const;
    static uint8_t GetPadShapeClass(uint8_t shape);
    bool ViaAlreadyPlaced(IPCB_Via& via);
    bool IsDuplicateTrack(IPCB_Track& track);

    // --- design rules (the rule step and its families)
    void RemoveReplacedRules();
    bool IsReplacedRuleKind(int32_t kind) const;
    static bool IsBinaryRuleKind(int32_t kind);
    static uint8_t ScopeObjectKind(uint8_t scopeKind);
    static bool IsScopeAllowed(int32_t ruleKind, uint8_t objectKind);
    bool IsSignalLayerScope(const AnsiString& layerText) const;
    void ClearRuleScope(IPCB_Rule& rule);
    bool ApplyRuleScope(IPCB_Rule& rule, TPadsRule& padsRule);
    void AddScopeCondition(int expression, int side, const TPadsRule& padsRule, IPCB_Rule& rule);
    AnsiString ScopeCondition(int side, const TPadsRule& padsRule);
    AnsiString RuleName(const TPadsRule& padsRule) const { return ScopeDescription(padsRule); }
    static AnsiString ScopeDescription(const TPadsRule& padsRule);
    static AnsiString ScopeSideWord(const AnsiString& word, const TPadsRule& padsRule, int side);
    void MakeUniqueRuleName(AnsiString& name);
    static AnsiString RuleKindDescription(int32_t kind);
    static void RemoveAllKeyword(AnsiString& expression);
    static void AddObjectCondition(int objectKind, AnsiString& expression);
    AnsiString HostLayerName(TV7_Layer layer) const;
    // A new rule of a host kind with its scope written; nil when the kind's
    // interface is missing or the scope does not fit (the rule is gone then).
    ComPtr<IPCB_Rule> NewRule(int32_t kind);
    ComPtr<IPCB_Rule> NewScopedRule(int32_t kind, TPadsRule& padsRule);
    template <class T>
    static ComPtr<T> RuleAs(IPCB_Rule& rule) {
        return ComPtr<IPCB_Rule>(&rule).as<T>();
    }
    void DestroyRule(IPCB_Rule& rule);
    bool AddRuleToBoard(IPCB_Rule& rule);
    void LogCreated(int32_t kind, const char* family, const TPadsRule& padsRule);

    // clearance rules
    void TranslateClearanceRule(TPadsRule& rule);
    void CreateClearanceRules(TPadsRule& rule);
    void CreateInheritedClearanceRules(TPadsRule& rule);
    void CreateMainClearanceRule(TPadsRule& rule);
    void CreateDeviatingClearanceRules(TPadsRule& rule);
    void CreateDifferingClearanceRules(TPadsRule& rule, const TPadsRule& parent);
    void CreateObjectPairClearanceRule(TPadsRule& rule, int pair, int direction);
    void CreateComponentClearanceRule(TPadsRule& rule);
    void CreateWidthRule(TPadsRule& rule);
    void CreatePlaneClearanceRule(TPadsRule& rule);
    void CreateSameNetViaRule(TPadsRule& rule);
    void CreateSmdToCornerRule(TPadsRule& rule);
    void CreateSmdToPlaneRule(TPadsRule& rule);
    const TPadsRule* ParentRule(const TPadsRule& rule) const;
    bool NeedsWidthRule(const TPadsRule& rule) const;
    bool NeedsPlaneClearanceRule(const TPadsRule& rule) const;
    bool NeedsValueRule(const TPadsRule& rule, int index) const;

    // routing, high-speed and differential-pair rules
    void TranslateRoutingRule(TPadsRule& rule);
    void TranslateHighSpeedRule(TPadsRule& rule);
    void TranslateDiffPairRule(TPadsRule& rule);
    void CreateRoutingLayersRule(TPadsRule& rule);
    void CreateViaStyleRules(TPadsRule& rule);
    void CreateParallelRule(TPadsRule& rule, int relation, double length, double gap, bool log);
    void CreateMatchedLengthRule(TPadsRule& rule);
    bool CreateDifferentialPair(const TPadsRule& rule, AnsiString& pairName);
    void CreateDiffPairRoutingRule(TPadsRule& rule);
    void CreateDiffPairNetRules(TPadsRule& rule, bool width);
    // The host layers of a differential-pair layer entry; empty to skip it.
    std::vector<TV7_Layer> DiffPairEntryLayers(const AnsiString& name) const;

    // net classes, from-to classes and from-tos
    void CreateNetClasses();
    void CreateFromToClasses();
    AnsiString CreateFromTo(const TPadsPinPairConnection& connection);
    static void FromToNames(const TPadsPinPairConnection& connection, AnsiString& fromPad, AnsiString& name,
                            AnsiString& netName, AnsiString& toPad);
    bool EnsureFromToForScope(const TPadsRule& rule);
    // The from-to name of a connection scope text, or the text itself when
    // the model has no such connection.
    AnsiString ConnectionScopeName(const AnsiString& text);
    const TPadsPinPairConnection* ConnectionOfPair(const AnsiString& text);

    // plane, thermal and mask rules
    void CreateDefaultPlaneConnectRule();
    void CreateCamSolderMaskRule();
    void CreateCamPasteMaskRules();
    void CreateMaskRule(int32_t kind, const AnsiString& scope, int32_t value);
    static int32_t CamValueToHost(double value);
    void CreateThermalRule(const TPadStack& stack, const AnsiString& name, bool isVia);
    void AddToNoThermalRule(const TPadStack& stack, const AnsiString& name, bool isVia);
    void CreatePadPlaneClearanceRule(const TPadStack& stack, const AnsiString& name);
    AnsiString PadStackScope(const TPadStack& stack, const AnsiString& nameText, bool isVia) const;
    void SetPadMasks(IPCB_Pad& pad, const TPadStack& stack, const AnsiString& padName);

    // --- the steps other parts of the importer fill
    void CreateJumperFromRoute(const TPadsTrackOrArc& previous, const TPadsTrackOrArc& current);
    void CreateViaThermalRule(const TPadsVia& via, const AnsiString& name);
    void CreateViaNoThermalRule(const TPadsVia& via, const AnsiString& name);
    void ApplyViaMask(TPCBHandle via, const TPadsVia& definition);
    void ApplyPadRules(IPCB_Pad& pad, const TPadStack& stack, bool thermal, bool noThermal, const AnsiString& name);
    void CreateLayerStack();
    void ChangeLayerNames();
    void RenameLayer(TV7_Layer layer, int32_t padsLayer);
    void SetLayerName(TV7_Layer layer, const AnsiString& name);
    void ChooseJumperLayer();
    bool IsLayerUsed(TV7_Layer layer) const;
    void AddJumperPad(const TPadStack* stack, IPCB_Component& component, TPCBHandle net, int32_t x, int32_t y);
    void CreateDefaultSplitPlanes();
    void ShowUsedLayers();
    void CreateMechanicalLayerPairs();
    void CreatePours();

    // --- keep-outs, regions and the board outline
    bool IsImportedCopperKeepOut(const TPadsAbstractPolygon& piece) const;
    bool IsImportedPlacementKeepOut(const TPadsAbstractPolygon& piece) const;
    TPCBHandle CreateRegionFromPiece(TPadsLinePolygon& piece, TPCBHandle owner, bool cutOut);
    ComPtr<IPCB_Region> CreateKeepOutRegion(TPadsLinePolygon& piece, TPCBHandle owner);
    ComPtr<IPCB_Region> CreateKeepOutCircleRegion(TPadsLinePolygon& piece, TPCBHandle owner);
    void CreateBoardCutOut(TPadsLinePolygon& piece);
    void AddKeepOutPolygon(TPadsLinePolygon& piece, TPCBHandle owner);
    void AddKeepOutCircle(TPadsLinePolygon& piece, TPCBHandle owner);
    void CreateRoom(TPadsLinePolygon& piece);
    void CreateBoardOutline(TPadsLinePolygon& piece);
    void AddVertexToBoardOutline(IPCB_BoardOutline& outline, const TPadsLinePrimitive& corner);
    void AddArcToBoardOutline(IPCB_BoardOutline& outline, const TPadsLinePrimitive& corner);
    bool AddCircleToBoardOutline(IPCB_BoardOutline& outline, const TPadsLinePrimitive& corner, double y2, double x2);

    // --- pours, split planes and copper regions
    struct TOutlineTarget;
    struct TArcRecord {
        TCoord CenterX = 0, CenterY = 0, Radius = 0;
        double Start = 0, Sweep = 0;
    };
    void CreatePourPolygons(TPadsPour& pour);
    void CreatePolygonOrSplitPlane(TPadsAbstractPolygon& piece);
    void BuildPolygonOutline(const TOutlineTarget& target, TPadsAbstractPolygon& piece);
    bool CreatePolygonFromPadsCircle(const TOutlineTarget& target, const TPadsLinePrimitive& corner, double y2,
                                     double x2);
    void AddPseudoArcSegmentToPolygon(const TOutlineTarget& target, const TPadsAbstractPolygon& piece, int index,
                                      const TPadsLinePrimitive* previous);
    void AddLineSegmentToPolygon(const TOutlineTarget& target, const TPadsLinePrimitive& corner, bool isLast,
                                 double ox, double oy, const TPadsLinePrimitive* previous);
    void FinishPolygon(const TOutlineTarget& target);
    TArcRecord GetHostArcGeometry(const TPadsAbstractPolygon& piece, int index) const;
    bool CreateRegion(TPadsLinePolygon& piece);

    // --- rule state: names given (upper-cased) with the shared counter, the
    // from-tos made (upper-cased name), the thermal data of stacks with their
    // own rule, and the shared rules that later stacks extend.
    std::unordered_set<AnsiString> UsedRuleNames;
    int32_t RuleNameCounter = 1;
    std::unordered_map<AnsiString, TPCBHandle> RegisteredFromTos;
    struct TThermalData {
        AnsiString Name;
        bool IsVia = false;
        int32_t Expansion = 0, ConductorWidth = 0, AirGap = 0, ConductorCount = 0;
        TPCBHandle Rule = nullptr;
    };
    std::vector<TThermalData> ThermalRules;
    std::unordered_set<AnsiString> ViaThermalNames;
    // Shared rules in the order made. A rule gone from the board or with a
    // scope past the sharing limit takes no more stacks, and as scopes only
    // grow it never will again: Open is the first one that may still take one,
    // so a stack checks one rule instead of every full one before it.
    struct TSharedRules {
        std::vector<TPCBHandle> Rules;
        size_t Open = 0;
    };
    TSharedRules NoThermalPadRules, NoThermalViaRules;
    std::unordered_map<int32_t, TSharedRules> PadPlaneClearanceRules;  // by clearance
    ComPtr<IPCB_Rule> OpenSharedRule(TSharedRules& shared, WideString& scope1);
    // The translated clearance rules of the default, class and net scopes by
    // their position in the sorted list, and the classes of each net: the
    // parent of a class or net rule without a walk of the list.
    struct TParentIndex {
        std::pair<int, const TPadsRule*> Default{-1, nullptr};
        std::unordered_map<AnsiString, std::pair<int, const TPadsRule*>> ByClass, ByNet;
        std::unordered_map<AnsiString, std::vector<AnsiString>> ClassesOfNet;
    } ParentIndex;
    void IndexTranslatedRule(const TPadsRule& rule, int position);

    // --- state
    int32_t ProgressPosition = 0;
    int32_t ProgressTotal = 0;
    int32_t NameCounter = 1;
    std::unordered_map<AnsiString, TPCBHandle> NetsByName;  // upper-cased name
    ComPtr<IPCB_Contour> Contour;
    std::unordered_set<uint32_t> UsedLayers;
    std::unique_ptr<TPADSImporterOption> Options;
    std::vector<TV7_Layer> LayerTable;
    ComPtr<IHandler_Status> StatusHandler;
    ComPtr<ILogSection> LogSection;
    // The caller reads the model no more once it is translated: each
    // signal's connections and their corners are let go when its tracks and
    // vias are placed (on a large board they are much of the model's
    // memory, and the board's objects take their room).
    bool ReleaseRoutesAsPlaced = false;
    // Components the parts step put on the board (a board file's parts).
    int32_t ComponentsPlaced = 0;
    double CoordinateFactor = 10000.0;
    TPadsFileStructure* Structure;  // not owned
    ComPtr<IPCB_Board> Board;
    double FileCoordinateFactor = 0;
    TPadsPart* CurrentPart = nullptr;
    TV7_Layer JumperLayer = NoLayer;

private:
    ComPtr<IPCB_ServerInterface> server_;
    TPCBHandle boardHandle_ = nullptr;
    int32_t displayUnit_ = 1;
    bool eventsKept_ = true;
    // Pin reference -> the first signal (in list order) whose connection names it.
    std::unordered_map<AnsiString, TPadsSignal*> pinSignals_;
    std::unordered_set<AnsiString> teardropPins_, thermalPins_;
    bool pinIndexBuilt_ = false;
    std::unordered_map<AnsiString, TPadsPinPairConnection*> connectionIndex_;  // "PinA\nPinB", both orders
    bool connectionIndexBuilt_ = false;
    // Tracks and vias this translation placed on the board, for the
    // duplicate tests: a track equals another of the same layer and width
    // with the same ends either way round (it keeps the ends as placed, for
    // the log), a via one with every field equal.
    struct TTrackKey {
        int32_t X1, Y1, X2, Y2, Width;
        uint32_t Layer;
    };
    struct TViaKey {
        int32_t X, Y, Size, Hole;
        uint32_t Low, High;
    };
    struct TTrackKeyHash {
        size_t operator()(const TTrackKey& k) const;
    };
    struct TTrackKeyEqual {
        bool operator()(const TTrackKey& a, const TTrackKey& b) const;
    };
    struct TViaKeyHash {
        size_t operator()(const TViaKey& k) const;
    };
    struct TViaKeyEqual {
        bool operator()(const TViaKey& a, const TViaKey& b) const;
    };
    std::unordered_set<TTrackKey, TTrackKeyHash, TTrackKeyEqual> placedTracks_;
    std::unordered_set<TViaKey, TViaKeyHash, TViaKeyEqual> placedVias_;
    void BuildPinIndex();
    std::unordered_set<std::string> missingPartTypes_;  // part types reported missing, once each
    std::unordered_set<std::string> padPins_;           // pin references the pads took
    std::unordered_set<std::string> placedParts_;       // parts made into components (upper case)
    std::map<std::string, int> skippedLabels_;          // attribute labels made into no text, by name
    // At the end: what the file holds that the board does not, by kind and count.
    void ReportLeftOut();
    void Run(bool withDialog, bool& result);
    template <class T>
    ComPtr<T> NewObject(uint8_t kind, TPCBHandle& handle);
    template <class T>
    ComPtr<T> InterfaceOfHandle(TPCBHandle handle) const;
    bool OnBoard(TPCBHandle owner) const { return owner == boardHandle_; }
    TV7_Layer DecalLayer(TV7_Layer layer) const;
    void SetTextStyle(IPCB_Text& text, const TPadsText& label);
    void DestroyObject(IPCB_Primitive* object);
    TPCBHandle AttachArc(IPCB_Arc& arc, TPCBHandle handle, const TPadsLinePrimitive& corner, TPCBHandle owner);
    TPCBHandle MakeCircle(const TPadsLinePrimitive& p, TPCBHandle owner, double radius, int32_t boardX,
                          int32_t boardY, double localX, double localY);
    void LabelText(TPadsPart& part, const TPadsLabel& label, const AnsiString& text, TPCBHandle component,
                   bool halfSizes);
    TV7_Layer AreaLayer(const TPadsAbstractPolygon& piece) const;
    void FillContourFromCorners(const TPadsAbstractPolygon& piece, bool onBoard);
    bool FillContourFromCircle(const TPadsAbstractPolygon& piece, bool onBoard);
    bool SetRegionOutline(IPCB_Region& region);
    void AddKeepOutRegion(ComPtr<IPCB_Region> region, TPCBHandle owner);
    ComPtr<IPCB_BoardOutline> ValidOutline() const;
    void AppendOutlineVertex(IPCB_BoardOutline& outline, const TPolySegment& vertex);
    void TakeOutlineWidth(IPCB_BoardOutline& outline, const TPadsLinePrimitive& corner);
    bool CircleQuarters(const TPadsLinePrimitive& corner, double x2, double y2, TPolySegment (&vertices)[5]);
    void ZoomBoardView();
    bool CheckPourPiece(const TPadsAbstractPolygon& piece);
    void DrawPlaneOutline(TPadsAbstractPolygon& piece);
    bool HasSplitPlane(TV7_Layer layer) const;
    void CreateDefaultSplitPlane(TV7_Layer layer, const AnsiString& netName, IPCB_BoardOutline& outline,
                                 int32_t count);
    bool DecalPinNet(TPadsAbstractPolygon& piece, TPADSFootPrint* decal, TPCBHandle& net, bool& found);
};
