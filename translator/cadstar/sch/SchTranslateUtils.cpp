/*
 * Converts archive lengths, quoted names and text fields to the host's forms, and holds the
 * current display for the colour lookup. SubstituteFields cuts a text into plain and field pieces
 * and passes the fields to ConvertField. The display is shared state for the whole translation, so
 * it must be set before colours are asked for.
 */
#include "SchTranslateUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "TranslateUtils.h"

namespace {
// Not owned: the display must outlive its use here or be replaced by null, which makes
// DisplayColour find no colour.
const TCsSchDisplay* currentDisplay = nullptr;

struct TFieldKeyword {
    const char* Keyword;
    const char* Special;  // host special string when the text is only this field
};
const TFieldKeyword cFieldKeywords[] = {
    {"SHEET_NAME", "=DocumentName"}, {"COMPANY_NAME", nullptr}, {"LONG_JOBNAME", nullptr},
    {"CURRENT_USER", nullptr},       {"DESIGN TITLE", nullptr}, {"DATE", "=Date"},
    {"SHEET_NUMBER", "=SheetNumber"}, {"NUM_OF_SHEETS", "=SheetTotal"},
};

// "<@DATE@>" alone gives "=Date", but within a longer text it gives "DATE"; "<@DATEtoday@>" gives
// "today". A field with an unknown keyword stays as it is, markers included.
AnsiString ConvertField(std::string_view field, bool wholeText) {
    const std::string_view inner = field.substr(2, field.size() - 4);
    for (const TFieldKeyword& k : cFieldKeywords) {
        const std::string_view keyword = k.Keyword;
        // Matches by prefix and takes the first hit, so a new keyword that begins with an existing
        // one must stand before it in the table.
        if (inner.substr(0, keyword.size()) != keyword) continue;
        const std::string_view rest = inner.substr(keyword.size());
        if (!rest.empty()) return AnsiString(rest);
        if (wholeText && k.Special) return k.Special;
        return AnsiString(keyword);
    }
    return AnsiString(field);
}
}  // namespace

int32_t ToHostCoord(double length) {
    // A length beyond the host's range (only a damaged archive holds one)
    // is held at its edge.
    const double units = std::nearbyint(ArchiveUnitsToMils(length) * 10000.0);
    // Must precede the cast, as converting NaN to an integer is undefined. The clamp below takes
    // effect beyond about 214748 mils.
    if (std::isnan(units)) return 0;
    return static_cast<int32_t>(std::clamp<double>(units, INT32_MIN, INT32_MAX));
}

AnsiString QuotedNameToHost(const AnsiString& text) {
    if (text.size() < 2 || text.front() != '\'' || text.back() != '\'') {
        // A lone quote becomes an empty name, as does a pair of quotes with nothing between.
        if (text.size() == 1 && text[0] == '\'') return AnsiString();
        return text;
    }
    AnsiString out;
    out.reserve(2 * text.size());
    for (size_t i = 1; i + 1 < text.size(); ++i) {
        out += '\\';
        out += text[i];
    }
    return out;
}

AnsiString SubstituteFields(const AnsiString& text) {
    struct TPiece {
        std::string_view Text;
        bool Field;
    };
    std::vector<TPiece> pieces;
    const std::string_view all = text;
    size_t at = 0;
    while (at < all.size()) {
        const size_t open = all.find("<@", at);
        // The end is searched after the opening marker, so "<@>" is not a field and a field has at
        // least the four characters ConvertField strips. An opening without an end leaves the rest
        // as plain text.
        const size_t close = open == std::string_view::npos ? open : all.find("@>", open + 2);
        if (close == std::string_view::npos) {
            pieces.push_back({all.substr(at), false});
            break;
        }
        if (open > at) pieces.push_back({all.substr(at, open - at), false});
        pieces.push_back({all.substr(open, close + 2 - open), true});
        at = close + 2;
    }
    bool anyField = false;
    for (const TPiece& p : pieces) anyField |= p.Field;
    if (!anyField) return text;
    const bool wholeText = pieces.size() == 1;
    AnsiString out;
    for (const TPiece& p : pieces) out += p.Field ? ConvertField(p.Text, wholeText) : AnsiString(p.Text);
    return out;
}

void SetCurrentDisplay(const TCsSchDisplay* display) { currentDisplay = display; }
const TCsSchDisplay* GetCurrentDisplay() { return currentDisplay; }
