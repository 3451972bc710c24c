// PCB texts: a CADSTAR text (of several lines, aligned, turned and mirrored)
// as a stack of single-line host texts; text codes applied to host texts;
// text locations that place a component's designator or comment, and the
// footprint locations that become ".Designator" and ".Comment".
#pragma once

#include "CsCodeDefs.h"
#include "CsText.h"
#include "PcbTranslateUtils.h"

class TCsTextCode;

class TCsPcbText : public TCsText {
public:
    bool ReadFrom(TAsciiReader& reader) override;
    // On the text's own layer; nothing on a layer that maps to no host layer.
    virtual void Translate(TCsHandleList& list, const TCsAssignments& assignments);  // 7
    void TranslateOnLayer(TCsHandleList& list, const TCsAssignments& assignments, TV7_Layer layer);
};

class TCsPcbTextLoc : public TCsTextLoc {};

void ApplyTextCode(const TCsTextCode& code, IPCB_Text* text);
bool PlaceTextAtLocation(const TCsTextProp& props, IPCB_Text* text, const TCsAssignments& assignments,
                         IPCB_Board* board);
void TranslateTextLocation(const TCsTextLoc& location, TCsHandleList& list, const TCsAssignments& assignments);
