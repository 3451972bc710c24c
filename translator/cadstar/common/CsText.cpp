/*
 * Fills the text records from archive nodes and works out where a text block starts. ParseTokens
 * reads a record's own words and HandleChild its child records; TCsTextLoc hands keywords it does
 * not know down to TCsTextProp, while TCsAttribute passes ATTRLOC on to its Location. The
 * tokenizer's delimiter set is state that the reads depend on, so it is switched between plain
 * words and quoted text.
 */
#include "CsText.h"

int TCsTextProp::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "PT") return Position.ParseNode(&child);
    // The words are listed column by column, so that index + 1 is the code AdjustForAlignment
    // takes apart: CENTERRIGHT at index 7 becomes 8, which gives column 7 / 3 = 2 and row 7 % 3 =
    // 1. An unknown word returns 0 and leaves Alignment as it was.
    if (keyword == "ALIGN") {
        static const char* const words[] = {"BOTTOMLEFT",   "CENTERLEFT",   "TOPLEFT",
                                            "BOTTOMCENTER", "CENTERCENTER", "TOPCENTER",
                                            "BOTTOMRIGHT",  "CENTERRIGHT",  "TOPRIGHT"};
        const AnsiString v = UpperCase(child.Value);
        for (uint8_t i = 0; i < 9; ++i)
            if (v == words[i]) {
                Alignment = static_cast<uint8_t>(i + 1);
                return 1;
            }
        return 0;
    }
    // Unlike ALIGN, an unknown word is accepted here and leaves the justification as it was.
    if (keyword == "JUSTIFICATION") {
        const AnsiString v = UpperCase(child.Value);
        if (v == "CENTER") Justification = 1;
        else if (v == "RIGHT") Justification = 2;
        return 1;
    }
    if (keyword == "ORIENT") return ReadNodeDouble(child, Orientation);
    if (keyword == "MIRROR") {
        Mirror = true;
        return 1;
    }
    return 0;
}

void TCsTextProp::AssignTextProp(const TCsTextProp& other) {
    TextCodeId = other.TextCodeId;
    LayerId = other.LayerId;
    Position.Assign(other.Position);
    Alignment = other.Alignment;
    Justification = other.Justification;
    Orientation = other.Orientation;
    Mirror = other.Mirror;
}

void TCsTextProp::AdjustForAlignment(int32_t w, int32_t h, int32_t l, int32_t& x, int32_t& y) const {
    if (Alignment == 0) {
        if (Justification == 1) x -= w / 2;
        else if (Justification == 2) x -= w;
        // Without an alignment the anchor belongs to the first line, so the block drops by the
        // lines below it: h = 30 and l = 10 lower y by 20.
        y = y - h + l;
        return;
    }
    const int column = (Alignment - 1) / 3;  // 0 left, 1 centre, 2 right
    const int row = (Alignment - 1) % 3;     // 0 bottom, 1 centre, 2 top
    if (column == 1) x -= w / 2;
    else if (column == 2) x -= w;
    if (row == 1) y -= h / 2;
    else if (row == 2) y -= h;
}

bool TCsText::ParseTokens(TStringTokenizer& t) {
    t.SetDelimiters(cArchiveBlanks);
    Id = t.NextToken();
    if (Id.empty()) return false;
    // The quote is the delimiter just for the text; the blanks must come back before the two
    // identifiers that follow. A missing text code fails the record, a missing layer does not.
    t.SetDelimiters("\"");
    Text = t.NextQuoted();
    t.SetDelimiters(cArchiveBlanks);
    TextCodeId = t.NextToken();
    if (TextCodeId.empty()) return false;
    LayerId = t.NextToken();
    return true;
}

// Appends to lines without clearing it. An empty text gives one empty line, and a text ending in a
// line feed gives an empty last line.
void TCsText::GetLines(std::vector<AnsiString>& lines) const {
    size_t start = 0;
    for (;;) {
        const size_t lf = Text.find('\n', start);
        if (lf == AnsiString::npos) {
            lines.push_back(Text.substr(start));
            return;
        }
        lines.push_back(Text.substr(start, lf - start));
        start = lf + 1;
    }
}

bool TCsTextLoc::ParseTokens(TStringTokenizer& t) {
    t.SetDelimiters(cArchiveBlanks);
    AttributeId = t.NextToken();
    TextCodeId = t.NextToken();
    LayerId = t.NextToken();
    return true;
}

int TCsTextLoc::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "ATTRREF") {
        AttrRef = Trim(child.Value);
        return 1;
    }
    // Loose text replaces the text code and layer taken from the record's own words; a missing
    // second word empties LayerId.
    if (keyword.empty()) {
        TStringTokenizer t(child.Value);
        t.SetDelimiters(cArchiveBlanks);
        TextCodeId = t.NextToken();
        LayerId = t.NextToken();
        return 1;
    }
    return TCsTextProp::HandleChild(keyword, child);
}

bool TCsAttrLoc::ParseTokens(TStringTokenizer& t) {
    // No delimiter: the whole value is the text code identifier.
    TextCodeId = t.NextToken();
    return !TextCodeId.empty();
}

bool TCsAttribute::ParseTokens(TStringTokenizer& t) {
    t.SetDelimiters(cArchiveBlanks);
    Id = t.NextToken();
    if (Id.empty()) return false;
    t.SetDelimiters("\"");
    Value = t.NextQuoted();
    return true;
}

int TCsAttribute::HandleChild(const AnsiString& keyword, TNode& child) {
    return keyword == "ATTRLOC" ? Location.ParseNode(&child) : 0;
}
