// The PCB layout root: part definitions and the LAYOUT record, and the
// translation of a layout into a host board in its fixed order of steps.
// Figures and free texts are read here; the other layout records (board,
// components, nets, templates, coppers, documentation symbols, dimensions)
// are counted until their own translation reads them.
#pragma once

#include "CsComponentDef.h"
#include "CsPcbArchive.h"

class TCsLayout : public TCsObject {
public:
    TCsList<TCsFigure> Figures;  // TCsPcbFigure
    TCsList<TCsText> Texts;      // TCsPcbText
    TCsRecordCounts Pending;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
    void Translate(IPCB_Board* board, TCsPcbAssignments& assignments, IHandler_Status* status,
                   TCsPcbLibrary& library, TCsComponentDefs& componentDefs);
    // Re-pours every polygon of the board; nothing when it has none.
    static void RebuildPours(IPCB_Board* board, IHandler_Status* status);

private:
    void TranslateRules(IPCB_Board* board, const TCsPcbAssignments& assignments);
};

class TCsPcbDesignArchive : public TCsPcbArchive {
public:
    TCsComponentDefs ComponentDefs;
    TCsLayout Layout;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
    void Translate(IPCB_Board* board, IHandler_Status* status);
};
