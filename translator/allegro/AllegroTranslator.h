// The translation of one loaded Allegro design into an open host board: the
// fixed order of the steps, the layer lookup every step uses, the net
// attachment and the final repour. The steps are split by what they build:
// nets and rules (AllegroTranslatorRules.cpp) and the layer stack
// (AllegroTranslatorLayers.cpp).
#pragma once

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "AllegroFile.h"
#include "ComBase.h"
#include "PCB_Interfaces.h"
#include "RT_Importer.h"

class TAllegroLayerMap;

// The record nets are grouped by for width rules: the five width and
// impedance texts of the group's first net, and its nets in view order.
struct TAllegroWidthRule {
    AnsiString MinLineWidth, EtchWidthAverage, ImpedanceAverage, ImpedanceMinimum, ImpedanceMaximum;
    std::vector<AnsiString> Nets;
};

// The records of one list of a container, in list order.
using TAllegroRecords = std::vector<const TAllegroObj*>;
TAllegroRecords RecordsOf(const std::vector<std::unique_ptr<TAllegroObj>>& list);
using TAllegroPrimitives = std::vector<ComPtr<IPCB_Primitive>>;

// The quadrant (1..4) of an angle in degrees; 360 is in the first, and an
// angle outside 0..360 gives 0.
int QuadrantOfAngle(double degrees);
// The point at radius and angle about the centre, worked out within the
// angle's quadrant; 0, or -4 (and the centre) for an angle outside 0..360.
int PolarPointByQuadrant(double radius, double degrees, double centreX, double centreY, double& x, double& y);
// 1 round, 2 rectangular, 3 octagonal, 0 none: by the words the shape name holds.
uint8_t PadShapeKind(const AnsiString& shapeName);
// Where a text starts: its x moved left by half (centred) or all (right
// justified) of its width, a character taken as 0.8 of the height.
int32_t TextAnchorX(const TAllegroText& text);

// The board setting switched on and the PCB editor option switched off
// while a board is filled (both put back afterwards).
extern const char16_t* const cAllegroBoardSetting;
extern const char16_t* const cAllegroSystemOption;

class TAllegroTranslator {
public:
    // EAssertionFailed "Invalid board interface!" without a board that has
    // a handle.
    TAllegroTranslator(IPCB_Board* board, TAllegroDesign& design);

    bool Translate(TAllegroLayerMap& layerMap);

    TV7_Layer HostLayerOfAllegroLayer(const AnsiString& name);
    TV7_Layer MappedLayerOf(const TAllegroLayer& layer) const;
    ComPtr<IPCB_Net> FindHostNetByName(const AnsiString& name);
    void AttachToNet(IPCB_Primitive* primitive, const AnsiString& netName);
    void AttachPadToNodeNet(IPCB_Primitive* pad, const AnsiString& designator, const AnsiString& pinNumber);
    void AddToBoard(IPCB_Primitive* primitive);
    // 3 event, 4 warning, 5 error; others are dropped.
    void LogMessage(const AnsiString& text, int level);

    // The steps, in the order Translate runs them.
    void SetDisplayUnits();
    void TranslateNets();
    void TranslateWidthRules();
    void TranslateConnectStyleRules();
    void TranslateLayers();
    void TranslateComponents();
    void TranslateSingleLayerObjects();
    void TranslateVias();
    void RebuildPolygons();

    // Components (AllegroTranslatorComponents.cpp): a placed symbol is
    // built around the origin from its own definition and moved into place.
    ComPtr<IPCB_Component> CreateComponent(const TAllegroSymbolInst& instance, const TAllegroSymbolDef& definition);
    void PlaceComponentText(IPCB_Text* hostText, const TAllegroText& text, int32_t offsetX, int32_t offsetY);
    void AddPrimitivesToComponent(const TAllegroPrimitives& primitives, IPCB_Component* component, int32_t offsetX,
                                  int32_t offsetY);
    void AddPrimitiveToComponent(IPCB_Primitive* primitive, IPCB_Component* component, int32_t offsetX,
                                 int32_t offsetY);
    // rotation: the degrees the placed symbol turns by.
    ComPtr<IPCB_Pad> CreatePinPad(const TAllegroPin& pin, bool mirrored, double rotation = 0);
    void CreateFreePad(const TAllegroPin& pin);
    void ApplyPadShapeOnLayer(const AnsiString& shapeName, const TAllegroContainer& figures, TV7_Layer layer,
                              IPCB_Pad* pad, bool mirrored);
    ComPtr<IPCB_Via> CreateVia(const TAllegroVia& via);

    // Board objects and figures (AllegroTranslatorShapes.cpp).
    void TranslateContainer(const TAllegroContainer& container);
    TAllegroPrimitives CreateSegments(const TAllegroRecords& records);
    TAllegroPrimitives CreateOtherObjects(const TAllegroRecords& records);
    TAllegroPrimitives CreateSplitLines(const TAllegroRecords& records);
    TAllegroPrimitives CreateAntiEtchKeepouts(const TAllegroRecords& records);
    TAllegroPrimitives CreateShapePolygons(const TAllegroRecords& records);
    TAllegroPrimitives CreateCutouts(const TAllegroRecords& records);
    ComPtr<IPCB_Primitive> CreateTrack(const TAllegroLine& line);
    ComPtr<IPCB_Primitive> CreateArc(const TAllegroArc& arc);
    ComPtr<IPCB_Primitive> CreateText(const TAllegroText& text);
    ComPtr<IPCB_Primitive> CreateKeepout(const TAllegroRecords& records);
    ComPtr<IPCB_Primitive> CreateConfinementRule(const TAllegroRecords& records, bool keepIn);
    // The figure's tracks and arcs; empty when its layer maps to no layer.
    TAllegroPrimitives CreateFigure(const TAllegroObjShape& figure);
    ComPtr<IPCB_Region> CreateRegionFromOutline(const TAllegroRecords& records);
    // The board's shape from the closed outline contours of the board
    // geometry, and the board cut-outs from its closed cut-out contours.
    void DefineBoardShape();
    void AddPrimitivesToBoard(const TAllegroPrimitives& primitives);
    void AddKeepoutToBoard(IPCB_Primitive* primitive);

    void TranslateNetClearance(IPCB_Net* hostNet, const TAllegroNet& net);
    void CreateDefaultWidthRule(const TAllegroWidthRule& group);
    void CreateWidthRule(const TAllegroWidthRule& group);
    AnsiString UniqueRuleName(const AnsiString& base, int32_t ruleKind);

    ComPtr<IPCB_Board> Board;
    TAllegroDesign& Design;
    TAllegroLayerMap* LayerMap = nullptr;
    ComPtr<IHandler_Status> StatusHandler;
    ComPtr<ILogSection> LogSection;

private:
    // Every object of the kinds (bits by object kind) the board holds.
    std::vector<ComPtr<IPCB_Primitive>> BoardObjects(uint32_t kinds);
    void SetStatusTexts(const AnsiString& text1, const AnsiString* text2);
    void ApplyWidths(IPCB_MaxMinWidthConstraint* rule, const TAllegroWidthRule& group);

    // Host nets by upper-cased name, filled as the net step makes them.
    std::unordered_map<AnsiString, ComPtr<IPCB_Net>> NetIndex;
    bool NetIndexBuilt = false;
    // Pads of a pin that has no pad figures, from its pad stack's layers.
    // rotation: the pad's on the board, the pad stack's sizes being in the
    // symbol's own frame.
    void ApplyPadStackLayers(const TAllegroPadStack& stack, IPCB_Pad* pad, bool mirrored, double rotation);
    // Net names by upper-cased "designator<tab>pin number" of their nodes.
    std::unordered_map<AnsiString, AnsiString> NodeNets;
    bool NodeNetsBuilt = false;
    // Upper-cased names the missing-layer warning was given for.
    std::unordered_set<AnsiString> WarnedLayers;
    // What the extract holds and the translation leaves out, by kind, named
    // in the log at the end with its count.
    void LeaveOut(const char* what, size_t count = 1);
    void LogLeftOut();
    std::vector<std::pair<AnsiString, size_t>> LeftOut;
    // The largest number of each rule name base and kind.
    std::unordered_map<AnsiString, int32_t> RuleNumbers;
};

// The number before " ohms" (or the whole text) with "." as the decimal
// point; 0 when it is not a number.
double ImpedanceValue(const AnsiString& text);

ComPtr<IPCB_ServerInterface> AllegroPcbServer();

// EAssertionFailed "<text> (AllegroTranslator, line <line>)".
[[noreturn]] void AllegroAssertion(const char* text, int line);
// A new object of the kind through the PCB server's factory, or none.
ComPtr<IPCB_Primitive> NewAllegroPrimitive(uint8_t kind);
template <class T>
ComPtr<T> NewAllegroObject(uint8_t kind) {
    ComPtr<IPCB_Primitive> object = NewAllegroPrimitive(kind);
    return object ? object.as<T>() : nullptr;
}
