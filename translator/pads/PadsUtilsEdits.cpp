// Coordinate edit boxes of the PADS dialogs.
#include "Controls.h"
#include "PadsUtils.h"
#include "RT_PCBCoordinates.h"
#include "RT_PCBProcs.h"

void ReadCoordinateText(const AnsiString& text, bool imperial, int32_t& value) {
    AnsiString compact;
    // Space characters alone are dropped, so "10 mm" is parsed as "10mm", while a tab stays in the
    // text.
    for (char c : text)
        if (c != ' ') compact += c;
    int32_t coord = 0;
    bool unitImperial = imperial;
    StringToCoordPCB(ShortString(compact), coord, unitImperial);
    // At 10000 units to the mil this is 99999 mil. Two clamped values still add up within int32_t,
    // since 1999980000 is below 2147483647.
    constexpr int32_t kLimit = 999990000;
    if (coord > kLimit) coord = kLimit;
    if (coord < -kLimit) coord = -kLimit;
    value = coord;
}

void ReadCoordinateEdit(const TControl& edit, bool imperial, int32_t& value) {
    ReadCoordinateText(edit.Text(), imperial, value);
}

void WriteCoordinateEdit(TControl& edit, int32_t value, bool imperial) {
    ShortString text;
    CoordToUnitShortString(value, imperial, text);
    edit.SetText(text.str());
}

