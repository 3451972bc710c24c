/*
 * Keeps the numbered fonts and the table of sheet styles that schematic objects look up, and
 * estimates the size of a line of text. A font goes in through IdOf, which answers with a number,
 * and Find leads from that number back to the font, as the text estimate does. Fonts are only
 * appended here, so a number once given out keeps its font.
 */
#include "SchContext.h"

#include <cmath>

#include "HostText.h"

namespace sch {

SchFontTable::SchFontTable() { fonts_.push_back(SchFont{}); }

// The id is the index plus one. Every attribute must agree for a match, and the spelling of the
// name stored first stays.
int32_t SchFontTable::IdOf(const SchFont& font) {
    for (size_t i = 0; i < fonts_.size(); ++i) {
        const SchFont& f = fonts_[i];
        if (f.size == font.size && f.rotation == font.rotation && f.underline == font.underline &&
            f.italic == font.italic && f.bold == font.bold && f.strikeout == font.strikeout &&
            host::SameNoCase(f.name, font.name))
            return static_cast<int32_t>(i) + 1;
    }
    fonts_.push_back(font);
    return static_cast<int32_t>(fonts_.size());
}

// The pointer leads into a vector, so a later IdOf that adds a font can leave it dangling; use it
// before then.
const SchFont* SchFontTable::Find(int32_t id) const {
    if (id < 1 || id > Count()) return nullptr;
    return &fonts_[static_cast<size_t>(id - 1)];
}

namespace {

constexpr int32_t kMil = 10000;

// Paper sizes less a border, in mils, with their reference zones.
constexpr SchSheetStyle kStyles[kSheetStyleCount] = {
    {"A4", 11500 * kMil, 7600 * kMil, 4, 4, 200 * kMil},
    {"A3", 15500 * kMil, 11100 * kMil, 6, 4, 200 * kMil},
    {"A2", 22300 * kMil, 15700 * kMil, 8, 6, 200 * kMil},
    {"A1", 31500 * kMil, 22300 * kMil, 12, 8, 200 * kMil},
    {"A0", 44600 * kMil, 31500 * kMil, 16, 12, 200 * kMil},
    {"A", 9500 * kMil, 7500 * kMil, 4, 4, 200 * kMil},
    {"B", 15000 * kMil, 9500 * kMil, 6, 4, 200 * kMil},
    {"C", 20000 * kMil, 15000 * kMil, 8, 6, 200 * kMil},
    {"D", 32000 * kMil, 20000 * kMil, 12, 8, 200 * kMil},
    {"E", 42000 * kMil, 32000 * kMil, 16, 12, 200 * kMil},
    {"Letter", 11000 * kMil, 8500 * kMil, 4, 4, 200 * kMil},
    {"Legal", 14000 * kMil, 8500 * kMil, 5, 4, 200 * kMil},
    {"Tabloid", 17000 * kMil, 11000 * kMil, 6, 4, 200 * kMil},
    {"Extended A", 9900 * kMil, 7900 * kMil, 4, 4, 200 * kMil},
    {"Extended B", 15400 * kMil, 9900 * kMil, 6, 4, 200 * kMil},
    {"Extended C", 20600 * kMil, 15600 * kMil, 8, 6, 200 * kMil},
    {"Extended D", 32600 * kMil, 20600 * kMil, 12, 8, 200 * kMil},
    {"Extended E", 42800 * kMil, 32800 * kMil, 16, 12, 200 * kMil},
};

}  // namespace

const SchSheetStyle* FindSheetStyle(int32_t style) {
    if (style < 0 || style >= kSheetStyleCount) return nullptr;
    return &kStyles[style];
}

void EstimateTextExtent(const SchFontTable& fonts, int32_t fontId, const WideString& text, int32_t& width,
                        int32_t& height) {
    const SchFont* f = fonts.Find(fontId);
    // An unknown id counts as 10 points, the size of a default SchFont.
    const int32_t points = f ? f->size : 10;
    // One point is 1/72 inch, 1000/72 mil.
    const double h = points * 1000.0 / 72.0 * kMil;
    // Ten points give 1388889 units. Five characters of it are 4166667 wide, worked out from the
    // unrounded height.
    height = static_cast<int32_t>(std::lround(h));
    width = static_cast<int32_t>(std::lround(h * 0.6 * static_cast<double>(text.size())));
}

}  // namespace sch
