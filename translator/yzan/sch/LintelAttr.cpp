/*
 * Reads one attribute from the file: first its name and value, which stand before the group, then
 * the fields inside it. A justification word is turned into the number that the attribute stores.
 */
#include "LintelAttr.h"

#include "LintelKeywords.h"
#include "SysUtils.h"

namespace lintel {

int32_t JustificationCode(const AnsiString& word) {
    static const char* const words[9] = {"UpperLeft", "UpperCenter", "UpperRight", "Left",      "Center",
                                         "Right",     "LowerLeft",   "LowerCenter", "LowerRight"};
    // The position in the table is the code, so the order of the words must stay: "Center" gives
    // 4, and "lowerleft", matched without regard to case, gives 6.
    for (int32_t i = 0; i < 9; ++i)
        if (SameText(word, words[i])) return i;
    return -1;
}

void TOrvelAttr::Load() {
    Name = ReadString();
    Value = ReadString();
    LoadGroup([&](int32_t token) {
        switch (token) {
            case tkPt: Location = ReadPoint(); return eRead;
            case tkRotation: Rotation = ReadFloat(); return eRead;
            case tkIsFlipped: IsFlipped = ReadBoolean(); return eRead;
            case tkIsVisible: IsVisible = ReadBoolean(); return eRead;
            case tkJustify: {
                const int32_t code = JustificationCode(ReadString());
                // A word outside the table gives -1, which would become 255 in the uint8_t, so
                // Justify keeps its value.
                if (code >= 0) Justify = static_cast<uint8_t>(code);
                return eRead;
            }
            case tkTextStyleRef: TextStyleRef = ReadString(); return eRead;
            case tkConstraintFormula: ConstraintFormula = ReadString(); return eRead;
            case tkConstraintComment: ConstraintComment = ReadString(); return eRead;
            case tkConstraintUnits: ConstraintUnits = ReadString(); return eRead;
            default: return eUnknown;
        }
    });
}

}  // namespace lintel
