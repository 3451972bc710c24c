// What the schematic objects of one server share: the font table and the
// preferences. Objects keep it alive while they exist, also after the server
// has gone.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

// A failure on purpose, for tests of how a caller copes with a failed host
// call: with QUORIN_SCH_FAIL_CALL="<name>:<n>" in the environment when the
// server starts, the n-th call (from 1) of the schematic objects' method of
// that name fails as a failed call of the real host does (the failing
// result, and "<name>: the call failed" as the thread's error text); the
// calls after it run again. The name is the one a failure reports:
// "AddSchObject", "RemoveSchComponent", or a property's name for its reads
// and writes alike ("LibReference"). Unset, a call costs one test of a flag.
class SchCallFault {
public:
    SchCallFault();
    bool Fails(const char* where) { return armed_ && Counts(where); }

private:
    bool Counts(const char* where);
    std::string name_;
    long long left_ = 0;
    bool armed_ = false;
};

class SchContext {
public:
    SchFontTable fonts;
    SchCallFault fault;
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
