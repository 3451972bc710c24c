// The PCB layout root: part definitions and the LAYOUT record, and the
// translation of a layout into a host board in its fixed order of steps.
// Every record kind is counted as read, for the model dump.
#pragma once

#include "CsComponentDef.h"
#include "CsPcbArchive.h"
#include "CsPcbBoardItems.h"
#include "CsPcbComponents.h"
#include "CsPcbDimensions.h"

class TCsLayout : public TCsObject {
public:
    TCsList<TCsFigure> Figures;  // TCsPcbFigure
    TCsList<TCsText> Texts;      // TCsPcbText
    TCsSetObjectList<TCsPcbCompInstance> Components;  // first record of an Id
    TCsList<TCsPcbNet> Nets;
    TCsBoard Board;  // the last BOARD record
    TCsList<TCsPcbTemplate> Templates;
    TCsList<TCsFigure> Coppers;  // TCsPcbCopper
    TCsList<TCsDocSymbol> DocSymbols;
    TCsList<TCsPcbArea> Areas;
    TCsDimensionMgr Dimensions;
    // Records of the layout that the translation has nothing for, by keyword.
    std::map<AnsiString, int> NotImported;
    TCsRecordCounts Pending;
    // COMP records that are variant copies of a master component: left out,
    // only the master (the layout's default variant) is imported.
    std::set<AnsiString, TTextLess> VariantCopies;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
    void Translate(IPCB_Board* board, TCsPcbAssignments& assignments, IHandler_Status* status,
                   TCsPcbLibrary& library, TCsComponentDefs& componentDefs);
    // Re-pours every polygon of the board; nothing when it has none.
    static void RebuildPours(IPCB_Board* board, IHandler_Status* status);
    // Case-insensitive, as the keyed set.
    TCsPcbCompInstance* FindComponent(const AnsiString& id) const { return Components.Find(id); }
    // The host net of the first net whose Id is exactly the text.
    IPCB_Net* FindHostNet(const AnsiString& id) const;
    // The layers of the coppers poured from the template (each once, without case).
    void CollectPouredLayers(const AnsiString& templateId, std::set<AnsiString, TTextLess>& layers) const;

private:
    void TranslateRules(IPCB_Board* board, const TCsPcbAssignments& assignments);
    void CreateNets(IPCB_Board* board);
    void MapPinNets();
    void TranslateComponents(IPCB_Board* board, TCsPcbAssignments& assignments, IHandler_Status* status,
                             TCsPcbLibrary& library, TCsComponentDefs& componentDefs);
    void TranslateConnectivity(IPCB_Board* board, TCsPcbAssignments& assignments, IHandler_Status* status);
    void TranslateTemplates(IPCB_Board* board, TCsPcbAssignments& assignments, IHandler_Status* status);
    void TranslateCoppers(IPCB_Board* board, TCsPcbAssignments& assignments, IHandler_Status* status);
    void TranslateDocSymbols(IPCB_Board* board, TCsPcbAssignments& assignments, IHandler_Status* status,
                             const TCsPcbLibrary& library);
    void TranslateDimensions(IPCB_Board* board, TCsPcbAssignments& assignments, IHandler_Status* status);
    void TranslateAreas(IPCB_Board* board, TCsPcbAssignments& assignments, IHandler_Status* status);
    void LogNotImported() const;
};

class TCsPcbDesignArchive : public TCsPcbArchive {
public:
    TCsComponentDefs ComponentDefs;
    TCsLayout Layout;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
    void Translate(IPCB_Board* board, IHandler_Status* status);
};
