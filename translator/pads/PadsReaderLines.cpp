// Free texts, drawing items and the records other PCB sections share: texts,
// labels, pieces with their corners, and reuse lines.
#include <cctype>
#include <cstring>
#include <vector>

#include "PadsParts.h"
#include "PadsReader.h"
#include "PadsShapes.h"

namespace {

// Pairs a word of the file with the code stored for it. LookUp searches these tables by whole
// word, so the order of entries has no effect as long as the words stay distinct.
struct TWordCode {
    const char* Word;
    uint8_t Code;
};

// Several words share a kind: CIRCLE and CIRCUT are both circles, and the parts of a dimension are
// reduced to plain shapes, with arrow and extension lines open and arrow heads closed.
constexpr TWordCode kPieceKinds[] = {
    {"OPEN", cPieceOpen},          {"CLOSED", cPieceClosed},          {"CIRCLE", cPieceCircle},
    {"CIRCUT", cPieceCircle},      {"COPOPN", cPieceCopperOpen},      {"COPCLS", cPieceCopperClosed},
    {"COPCUT", cPieceCopperCut},   {"BRDCLS", cPieceBoardClosed},     {"BRDCIR", cPieceBoardCircle},
    {"COPCIR", cPieceCopperCircle}, {"COPCCO", cPieceCopperCutCircle}, {"CIRCUR", cPieceCircleCut},
    {"KPTCLS", cPieceKeepOutClosed}, {"KPTCIR", cPieceKeepOutCircle}, {"BASPNT", cPieceOpen},
    {"ARWLN1", cPieceOpen},        {"ARWLN2", cPieceOpen},            {"EXTLN1", cPieceOpen},
    {"EXTLN2", cPieceOpen},        {"ARWHD1", cPieceClosed},          {"ARWHD2", cPieceClosed},
};

// The dimension kind has no word here. ReadLineItem derives it from the item's name.
constexpr TWordCode kLineKinds[] = {
    {"LINES", cLineKindLines},   {"BOARD", cLineKindBoard},     {"COPPER", cLineKindCopper},
    {"COPCUT", cLineKindCopperCut}, {"COPPOUR", cLineKindCopperPour}, {"KEEPOUT", cLineKindKeepOut},
};

constexpr TWordCode kVisibility[] = {{"VALUE", 0}, {"FULL_NAME", 1}, {"NAME", 2},
                                     {"FULL_BOTH", 3}, {"BOTH", 4}, {"NONE", 5}};
constexpr TWordCode kRightReading[] = {{"NONE", 0}, {"ORTHO", 1}, {"ANGLED", 2}};

// Compares without regard to case. On failure the code is left untouched, so the caller's initial
// value survives an unknown word.
template <size_t N>
bool LookUp(const TWordCode (&table)[N], const AnsiString& word, uint8_t& code) {
    for (const TWordCode& w : table)
        if (SameText(word, w.Word)) {
            code = w.Code;
            return true;
        }
    return false;
}

// Returns the column, 0 to 2, that ReadJustification combines with the row from VerticalIndex, or
// -1 for an unknown word. CENTER is valid in both functions, so the order of the two words on the
// line decides its meaning.
int HorizontalIndex(const AnsiString& w) {
    if (SameText(w, "LEFT")) return 0;
    if (SameText(w, "CENTER")) return 1;
    if (SameText(w, "RIGHT")) return 2;
    return -1;
}

int VerticalIndex(const AnsiString& w) {
    if (SameText(w, "UP")) return 0;
    if (SameText(w, "CENTER")) return 1;
    if (SameText(w, "DOWN")) return 2;
    return -1;
}

// Tells a font line from a text line in newer files. The style words are matched with exact case
// and may stand anywhere on the line.
bool HasFontStyle(const AnsiString& line) {
    return line.find("Regular") != AnsiString::npos || line.find("Bold") != AnsiString::npos ||
           line.find("Italic") != AnsiString::npos || line.find("Underline") != AnsiString::npos;
}

bool StartsWithNoCase(const AnsiString& s, const char* prefix) {
    const size_t n = std::char_traits<char>::length(prefix);
    return s.size() >= n && SameText(s.substr(0, n), prefix);
}

}  // namespace

// ---------------------------------------------------------------------------
// Texts

bool TPADSReader::ReadJustification(TPadsText& text) {
    // Versions before 14 have no justification, and a line that has already ended carries none.
    // Both count as success and leave the text's current value.
    if (Version() < 14 || AtLineEnd()) return true;
    AnsiString horizontal, vertical;
    ReadString(horizontal);
    ReadString(vertical);
    const int h = HorizontalIndex(horizontal);
    if (h < 0) {
        text.Justification = 0;
        Log("Error loading label text justification attributes from line: " + LineText(), 2);
        return false;
    }
    const int v = VerticalIndex(vertical);
    // Packs column and row into 1 to 9: LEFT UP gives 1, CENTER DOWN gives 1 + 1 * 3 + 2 = 6,
    // RIGHT DOWN gives 9. The value 0 marks an unreadable horizontal word. An unknown vertical
    // word keeps the previous value and is not an error.
    if (v >= 0) text.Justification = static_cast<uint8_t>(1 + h * 3 + v);
    return true;
}

bool TPADSReader::ReadReuse(TPADSItem& item) {
    if (Version() <= 13) return true;
    // The reuse record may stand on the line after its item, as it does when ReadLineItem calls
    // this after finishing the header line.
    if (kind_ == tkLineEnd) NextToken();
    // The keyword must be followed by a name and an instance on the same line. If the instance is
    // absent the result is false, though the name has already been set.
    if (TokenIs(".REUSE.") || TokenIs("REUSE")) {
        NextToken();
        if (AtLineEnd()) return false;
        AnsiString text;
        ReadString(text);
        item.SetReuseName(text);
        if (AtLineEnd()) return false;
        ReadString(text);
        item.SetReuseInstance(text);
        return true;
    }
    // A record starting with R is skipped. Another token is left current, since it belongs to
    // whatever the caller reads next.
    if (TokenIs("R")) SkipRestOfLine();
    return true;
}

bool TPADSReader::ReadText(TPadsText& text) {
    SkipLineEnds();
    const uint8_t version = Version();
    // These six values are required, and the function gives up at the first one it can't read.
    // Later errors just clear ok, so reading continues through the text itself and the next record
    // starts in the right place.
    if (!(ReadNumber(text.X) && ReadNumber(text.Y) && ReadNumber(text.Rotation) && ReadInteger(text.Layer) &&
          ReadNumber(text.Height) && ReadNumber(text.LineWidth)))
        return false;
    bool ok = true;
    // The mirror flag is optional: a line that ends after the six numbers leaves Mirrored as it
    // was.
    if (!AtLineEnd()) {
        if (TokenIs("M")) {
            text.Mirrored = true;
            NextToken();
        } else if (TokenIs("N")) {
            text.Mirrored = false;
            NextToken();
        } else {
            Log("Error in line: " + LineText() + ". Mirror information for text data incorrect.", 2);
            SkipRestOfLine();
            ok = false;
        }
    }
    if (version >= 14 && !ReadJustification(text)) ok = false;
    if (version > 16 && !AtLineEnd()) ReadInteger(text.ExtraNumber);
    if (!AtLineEnd() && !ReadReuse(text)) ok = false;
    // By now the scanner may have consumed the first word of the text, so that word is put back in
    // front of the remainder with one space between them. At a line end there is no such word to
    // restore.
    auto takeLine = [&]() -> AnsiString {
        if (AtLineEnd()) return ReadRestOfLine();
        const AnsiString head = token_;
        return head + " " + ReadRestOfLine();
    };
    if (version <= 13) {
        text.Text = ReadWholeLine();
    } else if (version <= 17) {
        text.Text = takeLine();
    } else {
        AnsiString first = takeLine();
        // From version 18 a font line may precede the text. If the line just read names a style it
        // is kept as the font and the text is read after it; otherwise that line is the text.
        if (HasFontStyle(first)) {
            text.SetFontLine(first);
            text.Bold = first.find("Bold") != AnsiString::npos;
            text.Italic = first.find("Italic") != AnsiString::npos;
            text.Text = takeLine();
        } else {
            text.Text = first;
        }
    }
    // An empty text is reported as a warning but does not make the read fail.
    if (text.Text.empty()) Log("Error in line: " + LineText() + ". Nothing to load, empty line!", 1);
    return ok;
}

// Returns a new text that the caller must put into a list, or null after deleting it when reading
// failed. The owner is passed to the constructor, but the text is not added to its list here.
TPadsText* TPADSReader::ReadTextItem(TPADSItem& owner) {
    auto* text = new TPadsText(&owner);
    if (ReadText(*text)) {
        if (LogsEvents()) Log("Loaded text data from line: " + LineText() + ".", 0);
        return text;
    }
    Log("Error in line: " + LineText() + ". Can't load Text Data. Please check data in this and previous line.", 2);
    delete text;
    return nullptr;
}

void TPADSReader::ReadTextSection() {
    SkipRestOfLine();
    bool allRead = true;
    TPADSPCBBoard& board = *structure_->Board;
    while (section_ == scText) {
        // A text record is read only from a line end; tokens left over from an earlier record are
        // skipped first.
        if (kind_ == tkLineEnd) {
            SkipLineEnds();
            // Skipping blank lines can run into the next section, so the section is checked again
            // before a text is created.
            if (section_ != scText) break;
            if (TPadsText* text = ReadTextItem(board))
                board.Texts->AddItem(text);
            else
                allRead = false;
        } else {
            SkipRestOfLine();
            if (kind_ == tkEndOfFile) break;
        }
    }
    LogSectionFinished(allRead, "*TEXT*");
}

// ---------------------------------------------------------------------------
// Labels

bool TPADSReader::ReadLabelList(TPADSLabelList& list, int32_t count) {
    // Old versions and a count of zero or less mean there are no labels to read, which is success.
    if (Version() < 14 || count <= 0) return true;
    list.ExpectedCount = count;
    bool ok = true;
    for (int32_t i = 0; i < count && !AtEndOfFile(); ++i) {
        const size_t mark = Mark();
        SkipLineEnds();
        TPadsLabel* label = list.NewLabel();
        if (!ReadLabel(*label)) {
            // The list already holds the label NewLabel made, so it must be removed before
            // deletion or the list would keep a dangling pointer. One bad label does not stop the
            // remaining ones from being read.
            list.Remove(label);
            delete label;
            ok = false;
        }
        // The count comes from the file, so a label that consumed no input would otherwise be
        // retried up to that many times at the same position.
        if (!MadeProgress(mark, "a label")) break;
    }
    return ok;
}

bool TPADSReader::ReadLabel(TPadsLabel& label) {
    const uint8_t version = Version();
    if (version < 14) return true;
    SkipLineEnds();
    bool ok = true;
    if (!LookUp(kVisibility, token_, label.Visibility)) {
        Log("Error loading label visibility attribute from line: " + LineText(), 2);
        ok = false;
    }
    // Steps past the visibility word whether or not it was recognized, so that the numbers after
    // it can still be read.
    NextToken();
    const bool values = ReadNumber(label.X) && ReadNumber(label.Y) && ReadNumber(label.Rotation) &&
                        ReadInteger(label.Layer) && ReadNumber(label.Height) && ReadNumber(label.LineWidth);
    if (!values) ok = false;
    if (values) {
        // The mirror flag may be written as a digit or a letter. An unknown flag makes the label
        // fail, but the token is still stepped over so that justification and right-reading can be
        // examined.
        if (TokenIs("1") || TokenIs("M")) {
            label.Mirrored = true;
        } else if (TokenIs("0") || TokenIs("N")) {
            label.Mirrored = false;
        } else {
            Log("Error loading label mirrored attribute from line: " + LineText(), 2);
            ok = false;
        }
        if (!AtLineEnd()) NextToken();
        if (!ReadJustification(label)) ok = false;
        if (!AtLineEnd() && !LookUp(kRightReading, token_, label.RightReading)) {
            Log("Error loading label right-reading attribute from line: " + LineText(), 2);
            ok = false;
        }
    }
    if (version <= 17) {
        label.Text = ReadWholeLine();
    } else {
        const AnsiString first = ReadWholeLine();
        if (HasFontStyle(first)) {
            label.SetFontLine(first);
            label.Bold = first.find("Bold") != AnsiString::npos;
            label.Italic = first.find("Italic") != AnsiString::npos;
            label.Text = ReadRestOfLine();
        }
    }
    if (label.Text.empty()) Log("Error in line: " + LineText() + ". Nothing to load, empty line!", 1);
    return ok;
}

// ---------------------------------------------------------------------------
// Pieces and corners

bool TPADSReader::ReadCorner(TPadsLinePolygon& piece) {
    SkipLineEnds();
    auto* corner = new TPadsLinePrimitive(&piece);
    bool ok = ReadNumber(corner->X) && ReadNumber(corner->Y);
    // Two numbers make a plain corner; more data on the line makes it an arc, which then needs six
    // further values: two angles and two points.
    if (ok && !AtLineEnd()) {
        corner->IsArc = true;
        double values[6] = {};
        for (double& v : values)
            if (ok) ok = ReadNumber(v);
        // Before version 7 a seventh number shifts the points by one place and the third value is
        // dropped. For 0 900 5 1 2 3 4 the angles are 0 and 900, the points become (1, 2) and (3,
        // 4), and the 5 is discarded.
        if (ok && Version() < 7 && IsNumeric()) {
            double extra = 0;
            ok = ReadNumber(extra);
            // The older layout has one more value after the angles.
            values[2] = values[3];
            values[3] = values[4];
            values[4] = values[5];
            values[5] = extra;
        }
        corner->StartAngle = values[0];
        corner->SweepAngle = values[1];
        corner->ArcX1 = values[2];
        corner->ArcY1 = values[3];
        corner->ArcX2 = values[4];
        corner->ArcY2 = values[5];
    }
    if (ok) {
        // The piece's list receives the corner on success; on failure the corner is deleted here,
        // so it is held by one side or the other.
        piece.Corners->AddItem(corner);
        if (LogsEvents()) Log("Loaded line primitive from line: " + LineText(), 0);
    } else {
        Log("Bad line primitive data in line: " + LineText() + ". Data will be discarded.", 2);
        delete corner;
    }
    // Runs after success and failure alike, so a bad corner does not shift the ones that follow
    // it.
    SkipRestOfLine();
    return ok;
}

// A section's remarks name the fields of its records. Files written under a
// newer header may keep an older record layout: a piece line without its
// line style ("PIECETYPE CORNERS WIDTHHGHT LEVEL RESTRICTIONS"), a pad line
// without its corner radius ("LEVEL SIZE SHAPE IDIA [DRILL [PLATED]]").
void TPADSReader::NoteRemark(size_t from, size_t to) {
    const AnsiString remark = UpperCase(AnsiString(data_, from, to - from));
    // Finds a whole word, not a fragment: CORNER is not found inside CORNERS, because the next
    // character is a letter. After such a miss the search goes on one position further along. The
    // casts keep bytes above 127 valid for isalnum.
    auto hasWord = [&](const char* word) {
        for (size_t at = remark.find(word); at != AnsiString::npos; at = remark.find(word, at + 1)) {
            const size_t end = at + std::strlen(word);
            const bool before = at == 0 || !std::isalnum(static_cast<unsigned char>(remark[at - 1]));
            const bool after = end >= remark.size() || !std::isalnum(static_cast<unsigned char>(remark[end]));
            if (before && after) return true;
        }
        return false;
    };
    // A remark that names these fields settles the layout as 1 or 0. Other remarks leave the
    // earlier answer alone; a negative value means that no remark has decided yet.
    if (hasWord("PIECETYPE") && hasWord("CORNERS")) remarkPieceLineStyle_ = hasWord("LINESTYLE") ? 1 : 0;
    // LEVEL has to be the first word of the remark, which keeps piece remarks that mention LEVEL
    // further on from being read as pad layouts.
    if (remark.find_first_not_of(" \t") == remark.find("LEVEL") && hasWord("SIZE") && hasWord("SHAPE"))
        remarkPadCornerRadius_ = hasWord("CORNER") || hasWord("CORNERRADIUS") ? 1 : 0;
}

// Whether the piece line being read carries a line style before its level.
// Only files read with the newest layout have one; of those, a section
// whose remarks give the older layout has none, and without a remark the
// count of the line's fields tells: the line style and the level, then the
// restrictions of a keep-out or the pin of a decal's copper, against the
// level alone (or the level and the restrictions) of the older layout.
bool TPADSReader::PieceHasLineStyle(uint8_t kind) const {
    if (!structure_->NewerLayout) return false;
    if (remarkPieceLineStyle_ >= 0) return remarkPieceLineStyle_ == 1;
    // Counts the fields from the current token to the line end by looking at the raw data, without
    // moving the scanner, so the caller can still read them normally.
    std::vector<AnsiString> fields;
    if (!AtLineEnd()) fields.push_back(token_);
    for (size_t at = p_; at < size_ && data_[at] != '\r' && data_[at] != '\n';) {
        if (data_[at] == ' ' || data_[at] == '\t') {
            ++at;
            continue;
        }
        const size_t start = at;
        while (at < size_ && data_[at] != ' ' && data_[at] != '\t' && data_[at] != '\r' && data_[at] != '\n') ++at;
        fields.emplace_back(data_, start, at - start);
    }
    // Two numbers on a decal's copper piece may be the older level and pin:
    // that case goes by the header, as every line with more fields does.
    if (fields.size() == 1) return false;
    const bool keepOut = kind == cPieceKeepOutClosed || kind == cPieceKeepOutCircle;
    // Two fields on a keep-out, the second starting with a letter, are a level and its
    // restrictions: "0 R" has no line style, while "1 0 R" has one.
    return !(fields.size() == 2 && keepOut && std::isalpha(static_cast<unsigned char>(fields[1][0])));
}

bool TPADSReader::ReadPiece(TPadsAbstractComplexPolygon& owner, bool ownerIsDecal) {
    const uint8_t version = Version();
    if (structure_->NewerLayout && TokenIs("TAG")) {
        // Newer files open and close groups of pieces with TAG pieces; they
        // carry no corners and draw nothing.
        SkipRestOfLine();
        return true;
    }
    auto* piece = new TPadsLinePolygon(&owner);
    bool ok = true;
    if (!LookUp(kPieceKinds, token_, piece->PieceKind)) {
        Log("Error in line :" + LineText() + ". Unknown graphic object type: " + token_ + ".", 2);
        ok = false;
    }
    NextToken();
    int32_t corners = 0;
    const bool counts = ReadInteger(corners) && ReadNumber(piece->Width);
    if (!counts) ok = false;
    // If the corner count can't be read it stays 0 and the corner loop below does not run. If just
    // the width is bad, the corner lines are still consumed, although the piece is discarded.
    piece->CornerCount = corners;
    if (counts) {
        const uint8_t kind = piece->PieceKind;
        // The line style is stepped over and not stored, which makes the level the current token
        // for the code below.
        if (kind_ == tkInteger && PieceHasLineStyle(kind)) NextToken();
        if (kind_ == tkWord) {
            if (TokenIs("TOP"))
                piece->Layer = cPadsLayerTop;
            else if (TokenIs("BOTTOM"))
                piece->Layer = cPadsLayerBottom;
            else if (TokenIs("INNER"))
                piece->Layer = cPadsLayerInner;
            else if (TokenIs("ALL"))
                piece->Layer = cPadsLayerAll;
            else
                Log("Unexpected value " + token_ + " in line " + LineText(), 2);
            NextToken();
        } else if (ReadInteger(piece->Layer)) {
            // From version 16, negative levels have special meanings for some kinds: -1 is the
            // bottom layer for copper and keep-outs, and -2 the inner layers for keep-outs. Other
            // kinds keep the number as read.
            if (version >= 16) {
                const bool copperOrKeepOut = kind == cPieceCopperOpen || kind == cPieceCopperClosed ||
                                             kind == cPieceCopperCircle || kind == cPieceKeepOutClosed ||
                                             kind == cPieceKeepOutCircle;
                if (piece->Layer == -1 && copperOrKeepOut) piece->Layer = cPadsLayerBottom;
                if (piece->Layer == -2 && (kind == cPieceKeepOutClosed || kind == cPieceKeepOutCircle))
                    piece->Layer = cPadsLayerInner;
            }
        } else {
            ok = false;
        }
        // On a decal, a copper piece may name the pin it belongs to after the level.
        if (ownerIsDecal && !AtLineEnd() &&
            (kind == cPieceCopperClosed || kind == cPieceCopperOpen || kind == cPieceCopperCircle))
            ReadString(piece->PinNumber);
        if ((kind == cPieceKeepOutClosed || kind == cPieceKeepOutCircle) && !AtLineEnd()) {
            AnsiString restrictions;
            ReadString(restrictions);
            static const struct {
                char Letter;
                uint8_t Bit;
            } kLetters[] = {{'P', 1}, {'H', 2}, {'R', 4}, {'C', 8}, {'V', 16}, {'T', 32}};
            // Each letter sets its own bit wherever it occurs, so "PR" gives 1 + 4 = 5.
            for (const auto& l : kLetters)
                if (restrictions.find(l.Letter) != AnsiString::npos) piece->Flags |= l.Bit;
            // One structure flag is set per piece, tested in the order R, P, C: restrictions "PR"
            // mark route keep-outs. The piece's own Flags still hold all the letters.
            if (restrictions.find('R') != AnsiString::npos)
                structure_->HasRouteKeepOuts = true;
            else if (restrictions.find('P') != AnsiString::npos)
                structure_->HasPlacementKeepOuts = true;
            else if (restrictions.find('C') != AnsiString::npos)
                structure_->HasCopperKeepOuts = true;
        }
    }
    SkipRestOfLine();
    for (int32_t i = 0; i < corners && !AtEndOfFile(); ++i) {
        const size_t mark = Mark();
        if (!ReadCorner(*piece)) ok = false;
        if (!MadeProgress(mark, "a corner")) break;
    }
    // The owner's list takes the piece only if its header and all the corners that were read are
    // good; one bad corner discards the whole piece.
    if (ok)
        owner.Pieces->AddItem(piece);
    else
        delete piece;
    return ok;
}

// ---------------------------------------------------------------------------
// *LINES*

bool TPADSReader::ReadLineItem() {
    const uint8_t version = Version();
    auto* item = new TPADSLine(structure_->Board);
    ReadString(item->Name);
    bool ok = true;
    uint8_t kind = cLineKindLines;
    if (version == cPadsVersionDecalLibrary) {
        kind = cLineKindLines;
    } else if (!LookUp(kLineKinds, token_, kind)) {
        Log("Unknown line type in line: " + LineText() + " at position: " + IntToStr(tokenColumn_) +
                ". Line kind: " + token_,
            2);
        ok = false;
    }
    // Dimensions are ordinary lines recognized by a name prefix: D_ before version 16, DIM from
    // then on. A board outline or copper item with such a name keeps its own kind.
    if (kind == cLineKindLines &&
        (version < 16 ? StartsWithNoCase(item->Name, "D_") : StartsWithNoCase(item->Name, "DIM")))
        kind = cLineKindDimension;
    item->LineKind = kind;
    NextToken();
    if (!(ReadNumber(item->X) && ReadNumber(item->Y) && ReadInteger(item->PieceCount))) ok = false;
    int32_t texts = 0;
    if (!AtLineEnd()) {
        // Copper carries its net name right after the piece count. Other kinds may have a text
        // count there first, and a net name after that.
        if (kind == cLineKindCopper) {
            ReadString(item->NetName);
        } else {
            item->NetName.clear();
            if (kind_ == tkInteger) ReadInteger(texts);
        }
        if (kind_ == tkWord) ReadString(item->NetName);
    }
    item->TextCount = texts;
    SkipRestOfLine();
    ReadReuse(*item);
    for (int32_t i = 0; i < item->PieceCount && !AtEndOfFile(); ++i) {
        const size_t mark = Mark();
        SkipLineEnds();
        // A piece count larger than the pieces present must not pull lines of the next section
        // into this item.
        if (section_ != scLines) break;
        // The result is ignored on purpose of the flow here: a rejected piece has been deleted and
        // logged by ReadPiece, and the item keeps its other pieces.
        ReadPiece(*item, false);
        if (!MadeProgress(mark, "a line piece")) break;
    }
    for (int32_t i = 0; i < texts && !AtEndOfFile(); ++i) {
        const size_t mark = Mark();
        if (TPadsText* text = ReadTextItem(*item)) item->Texts->AddItem(text);
        if (!MadeProgress(mark, "a line text")) break;
    }
    // Only header errors decide this. Pieces and texts were read even for a bad header, so the
    // next item starts after them, and deleting the item discards them.
    if (ok) {
        if (LogsEvents()) Log("Loaded line: " + item->Name + ".", 0);
        const AnsiString name = item->Name;
        structure_->Board->Lines->AddPadsItemObject(name, item);
    } else {
        Log("Error loading line object: " + item->Name + ". Data will be discarded.", 2);
        delete item;
    }
    return ok;
}

void TPADSReader::ReadLinesSection() {
    SkipRestOfLine();
    SkipLineEnds();
    bool allRead = true;
    while (section_ == scLines) {
        const size_t before = p_;
        if (!ReadLineItem()) allRead = false;
        SkipLineEnds();
        // When neither the item nor the blank-line skip moved the position, one token is forced
        // through so that the loop can't stay in the same place.
        if (p_ == before) NextToken();
    }
    LogSectionFinished(allRead, "*LINES*");
}
