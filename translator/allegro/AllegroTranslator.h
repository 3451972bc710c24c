// The translation of one loaded Allegro design into an open host board: the
// fixed order of the steps, the layer lookup every step uses, the net
// attachment and the final repour. The steps are split by what they build:
// nets and rules (AllegroTranslatorRules.cpp) and the layer stack
// (AllegroTranslatorLayers.cpp).
#pragma once

#include <cstdint>
#include <unordered_map>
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
    // The object steps; they add nothing yet.
    void TranslateComponents() {}
    void TranslateSingleLayerObjects() {}
    void TranslateVias() {}
    void RebuildPolygons();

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
    // The largest number of each rule name base and kind.
    std::unordered_map<AnsiString, int32_t> RuleNumbers;
};

// The number before " ohms" (or the whole text) with "." as the decimal
// point; 0 when it is not a number.
double ImpedanceValue(const AnsiString& text);

ComPtr<IPCB_ServerInterface> AllegroPcbServer();
