// The PCB layout root: part definitions and the LAYOUT record. Figures and
// free texts are read here; the other layout records (board, components,
// nets, templates, coppers, documentation symbols, dimensions) are counted
// and read by their own translation.
#pragma once

#include "CsComponentDef.h"
#include "CsPcbArchive.h"

class TCsLayout : public TCsObject {
public:
    TCsList<TCsFigure> Figures;
    TCsList<TCsText> Texts;
    TCsRecordCounts Pending;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
};

class TCsPcbDesignArchive : public TCsPcbArchive {
public:
    TCsComponentDefs ComponentDefs;
    TCsLayout Layout;
    int HandleChild(const AnsiString& keyword, TNode& child) override;
};
