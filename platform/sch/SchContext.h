// What the schematic objects of one server share: the font table and the
// preferences. Objects keep it alive while they exist, also after the server
// has gone.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "HostErrors.h"
#include "SchInterfaces.h"

namespace sch {

class TSchObject;

struct SchFont {
    int32_t size = 10;
    int32_t rotation = 0;
    bool underline = false;
    bool italic = false;
    bool bold = false;
    bool strikeout = false;
    WideString name = u"Times New Roman";
};

// Fonts by id, from 1; id 1 is the system font.
class SchFontTable {
public:
    SchFontTable();
    int32_t Count() const { return static_cast<int32_t>(fonts_.size()); }
    // The id of the font, made when it is new.
    int32_t IdOf(const SchFont& font);
    const SchFont* Find(int32_t id) const;

private:
    std::vector<SchFont> fonts_;
};

// The standard sheet styles, 0..17.
struct SchSheetStyle {
    const char* name;
    int32_t width;
    int32_t height;
    int32_t xZones;
    int32_t yZones;
    int32_t margin;
};
constexpr int32_t kSheetStyleCount = 18;
// nullptr outside 0..17.
const SchSheetStyle* FindSheetStyle(int32_t style);

class SchContext {
public:
    SchFontTable fonts;
    // A call a test asked to fail (QUORIN_SCH_FAIL_CALL, see host::CallFault).
    host::CallFault fault{"QUORIN_SCH_FAIL_CALL"};
    bool markManualParameters = true;
    // The preferences the Y-ZAN schematic loader sets.
    bool importSwitch = false;
    int32_t unitSystem = 0;
    int32_t gridOption = 1;
    int32_t gridColor = 0;
};

// The estimated extent of a one-line text in a font (host units): the font
// height in points, and six tenths of that per character.
void EstimateTextExtent(const SchFontTable& fonts, int32_t fontId, const WideString& text, int32_t& width,
                        int32_t& height);

}  // namespace sch
