// The layout's board outline (BOARD), copper pour templates (TEMPLATE) and
// coppers (COPPER), and the host board outline, keep-out tracks, polygons,
// split planes, pour clearance rules and copper regions they become.
#pragma once

#include "CsPcbArchive.h"

struct IPCB_Net;

class TCsBoard : public TCsObject {
public:
    AnsiString Id, LineCodeId;
    TCsPcbShape Outline;
    bool Read = false;
    bool ParseTokens(TStringTokenizer& tokens) override;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
    // The board outline, and the outline as keep-out tracks when its line
    // code is known.
    void CreateBoardOutline(IPCB_Board* board, const TCsPcbAssignments& assignments) const;
};

class TCsPcbTemplateOutline : public TCsPcbShape {
public:
    TCsList<TCsPcbShape> Cutouts;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
};

class TCsPouringProp : public TCsObject {
public:
    AnsiString FirstCodeId, SecondCodeId;
    double Clearance = 0, SecondValue = 0, ThirdValue = 0, FourthValue = 0, FifthValue = 0;
    bool HasFirstOption = false, HasSecondOption = true;
    double FirstOption = 0, SecondOption = 0;
    bool ParseTokens(TStringTokenizer& tokens) override;
};

class TCsPcbTemplate : public TCsObject {
public:
    AnsiString Id, LineCodeId, Name, NetId, LayerId;
    TCsPouringProp Pouring;
    TCsPcbTemplateOutline Outline;
    AnsiString CopperLayerId;  // the layer its poured coppers lie on, set when translated
    bool ParseTokens(TStringTokenizer& tokens) override;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
};

void ApplyPouring(const TCsPouringProp& pouring, IPCB_Polygon* polygon);
// The polygon (with its cut-outs and clearance rule) or split plane of the
// template, or a message saying why there is none.
void TranslateTemplate(TCsPcbTemplate& tpl, const TCsPcbAssignments& assignments, IPCB_Net* net,
                       TCsHandleList& list);

class TCsPcbCopper : public TCsPcbFigure {
public:
    AnsiString PouredFrom;  // the template it was poured from; empty for free copper
    AnsiString NetId;       // NETREF: the net the copper belongs to
    int HandleChild(const AnsiString& keyword, TNode& child) override;
    const TCsLineCode* GetLineCode(const TCsAssignments& assignments) const override;
};

// An AREA of the layout: an outline on a layer with what it is for (USAGE:
// NO_TRACKS, NO_VIAS, KEEPOUT, ROUTING, PLACEMENT).
class TCsPcbArea : public TCsPcbFigure {
public:
    AnsiString Name;
    bool NoTracks = false, NoVias = false, Keepout = false, Routing = false, Placement = false;
    bool ParseNode(TNode* node) override;
    bool ParseTokens(TStringTokenizer& tokens) override;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
    // The first closed shape (outline or solid) of the area, or none.
    const TCsPcbShape* Outline() const;
    // The usage words, blank-separated, in a fixed order.
    AnsiString UsageText() const;
};

// Keep-out areas (no tracks, no vias, keep-out) become keep-out regions on
// their layer, placement areas rooms; each area made or left out is said in
// the log. The new objects' handles are appended to list.
void TranslateArea(const TCsPcbArea& area, const TCsPcbAssignments& assignments, TCsHandleList& list);

class TCsScale : public TCsObject {
public:
    double Numerator = 1.0, Denominator = 1.0;
    bool ParseTokens(TStringTokenizer& tokens) override;
};

// A library symbol placed as plain drawing on one layer, optionally scaled.
class TCsDocSymbol : public TCsObject {
public:
    AnsiString Id, SymbolId, LayerId;
    TCsPoint Position;
    TCsScale Scale;
    bool ParseTokens(TStringTokenizer& tokens) override;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
};

// The symbol's figures and texts on the doc symbol's layer, scaled and
// placed; the library symbol itself is left exactly as it was, also when
// the host fails on the way.
void TranslateDocSymbol(const TCsDocSymbol& doc, TCsHandleList& list, const TCsLibrary& library,
                        const TCsPcbAssignments& assignments);
