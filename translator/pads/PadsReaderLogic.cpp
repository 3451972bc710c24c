// PADS Logic designs: sheets with their sections, *FIELDS*, and the small
// value readers every Logic record shares.
#include <algorithm>
#include <cctype>
#include <iterator>
#include <vector>

#include "PadsLogicModel.h"
#include "PadsReader.h"
#include "PadsUtils.h"

namespace {

int32_t RoundToInt(double value) {
    if (value >= 2147483647.0) return 2147483647;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(Round(value));
}

// The face of a font line that names styles: what follows the style words,
// without the angle brackets of a stroke font.
AnsiString FaceAfterStyles(const AnsiString& text) {
    AnsiString rest = Trim(text);
    for (;;) {
        const size_t blank = rest.find(' ');
        const AnsiString word = rest.substr(0, blank);
        if (!(SameText(word, "Regular") || SameText(word, "Bold") || SameText(word, "Italic") ||
              SameText(word, "Underline")))
            break;
        rest = blank == AnsiString::npos ? AnsiString() : Trim(rest.substr(blank));
    }
    if (rest.size() > 2 && rest.front() == '<' && rest.back() == '>') rest = rest.substr(1, rest.size() - 2);
    return rest;
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared value readers

TPadsLogicPoint TPADSReader::ReadPoint() {
    TPadsLogicPoint p;
    double x = 0, y = 0;
    if (ReadNumber(x)) p.X = RoundToInt(x);
    if (ReadNumber(y)) p.Y = RoundToInt(y);
    return p;
}

bool TPADSReader::ReadFlag() {
    int32_t v = 0;
    ReadInteger(v);
    return v != 0;
}

uint8_t TPADSReader::ReadOrientation() {
    int32_t v = 0;
    ReadInteger(v);
    return v >= 0 && v <= 3 ? static_cast<uint8_t>(v) : 0;
}

uint8_t TPADSReader::ReadLogicJustification(bool flag) {
    int32_t v = 0;
    ReadInteger(v);
    switch (v) {
        case 0: return 0;
        case 1: return flag ? 2 : 1;
        case 2: return flag ? 1 : 2;
        case 3: return 3;
        case 4: return 4;
        case 5:
        case 6: return 5;
        case 8: return 6;
        case 9:
        case 10: return 7;
        case 12: return 8;
        default: return 0;
    }
}

uint8_t TPADSReader::ReadPartTypeKind() {
    int32_t v = 0;
    ReadInteger(v);
    switch (v) {
        case 1: return 1;
        case 2: return 2;
        case 4: return 3;
        case 16: return 4;
        default: return 0;
    }
}

uint8_t TPADSReader::ReadTerminalFlags() {
    int32_t v = 0;
    ReadInteger(v);
    if (v == 0) return 0;
    if (v & 32) return 1;
    if (v & 64) return 2;
    return 0;
}

TPadsLogicFontInfo* TPADSReader::ReadFont() {
    // The word standing at the reading position counts for the styles but
    // is no part of the face.
    const AnsiString word = kind_ == tkWord ? token_ : AnsiString();
    const AnsiString text = ReadRestOfLine();
    auto* font = new TPadsLogicFontInfo;
    const AnsiString line = word.empty() ? text : word + " " + text;
    // The style words anywhere in the line, letter case aside.
    const AnsiString upper = UpperCase(line);
    font->Bold = upper.find("BOLD") != AnsiString::npos;
    font->Italic = upper.find("ITALIC") != AnsiString::npos;
    font->Underline = upper.find("UNDERLINE") != AnsiString::npos;
    const bool styled =
        font->Bold || font->Italic || font->Underline || upper.find("REGULAR") != AnsiString::npos;
    font->FontName = styled ? FaceAfterStyles(line) : text;
    // A quoted face ("Default Font") is the text between the quotes.
    const size_t close = line.size() > 1 && line[0] == '"' ? line.find('"', 1) : AnsiString::npos;
    if (close != AnsiString::npos) font->FontName = line.substr(1, close - 1);
    return font;
}

void TPADSReader::ReadFieldLine(AnsiString& name, AnsiString& value) {
    AnsiString text;
    if (AtLineEnd()) {
        text = ReadRestOfLine();
    } else {
        text = token_ + " ";
        text += ReadRestOfLine();
    }
    const size_t quote = text.size() > 1 ? text.find('"', 1) : AnsiString::npos;
    if (quote == AnsiString::npos) {
        name.clear();
        value = Trim(text);
        return;
    }
    name = Trim(text.substr(1, quote - 1));
    value = Trim(text.substr(quote + 1));
}

void TPADSReader::ReadLogicTextRecord(TPadsLogicText& text, bool label) {
    text.Position = ReadPoint();
    text.RotationFlag = ReadFlag();
    int32_t raw = 0;
    ReadInteger(raw);
    text.RawJustification = static_cast<uint32_t>(raw);
    switch (raw) {
        case 1: text.Justification = text.RotationFlag ? 2 : 1; break;
        case 2: text.Justification = text.RotationFlag ? 1 : 2; break;
        case 3: text.Justification = 3; break;
        case 4: text.Justification = 4; break;
        case 5:
        case 6: text.Justification = 5; break;
        case 8: text.Justification = 6; break;
        case 9:
        case 10: text.Justification = 7; break;
        case 12: text.Justification = 8; break;
        default: text.Justification = 0; break;
    }
    double height = 0, width = 0;
    if (ReadNumber(height)) text.Height = RoundToInt(height);
    if (ReadNumber(width)) text.Width = RoundToInt(width);
    int32_t display = 0;
    if (kind_ == tkInteger) ReadInteger(display);
    if (AtLineEnd()) {
        text.Font.reset(new TPadsLogicFontInfo);
        text.Font->FontName = "Default Font";
    } else {
        text.Font.reset(ReadFont());
    }
    SkipLineEnds();
    text.Text = ReadWordsToLineEnd();
    SkipLineEnds();
    text.DisplayFlag = display == 1;
    if (label) {
        auto& l = static_cast<TPadsLogicAttributeLabel&>(text);
        l.SecondDisplayFlag = display == 3;
        l.AttributeName = text.Text;
    }
}

// ---------------------------------------------------------------------------
// Sheets

void TPADSReader::ReadSheet() {
    if (TokenIs("*SHT*")) NextToken();
    int32_t number = 0, unused = 0;
    AnsiString name, word;
    ReadInteger(number);
    ReadString(name);
    ReadInteger(unused);
    ReadString(word);
    NextToken();
    // A sheet the *SHEETS* section listed is this one, not a second of its
    // number.
    TPadsLogicSheet* sheet = ClaimListedSheet(number);
    if (!sheet) {
        sheet = new TPadsLogicSheet;
        structure_->AddSheet(sheet);
    }
    sheetLineSeen_ = true;
    sheet->SheetNumber = number;
    sheet->SheetName = name;
    sheet->SheetValue = 0;
    sheet->SheetWord = word;
    struct TSheetSection {
        uint8_t Code;
        void (TPADSReader::*Read)(TPadsLogicSheet&);
    };
    static const TSheetSection kOrder[] = {
        {scCae, &TPADSReader::ReadCaeBlock},           {scText, &TPADSReader::ReadLogicTextSection},
        {scLines, &TPADSReader::ReadLogicLinesSection}, {scCaeDecal, &TPADSReader::ReadCaeDecalSection},
        {scPartType, &TPADSReader::ReadLogicPartTypeSection}, {scPart, &TPADSReader::ReadLogicPartSection},
        {scBusses, &TPADSReader::ReadLogicBusSection},  {scOffPage, &TPADSReader::ReadOffPageSection},
        {scTieDots, &TPADSReader::ReadTieDotSection},   {scConnection, &TPADSReader::ReadLogicConnectionSection},
        {scNetNames, &TPADSReader::ReadNetNameSection},
    };
    for (const TSheetSection& s : kOrder) {
        SkipLineEnds();
        if (section_ == s.Code) (this->*s.Read)(*sheet);
    }
    LogSectionFinished(true, "*SHT*");
    // What stands out of the sheet's order goes back to the section loop,
    // which passes it over up to the next section keyword.
    if (section_ == scSheet && !TokenIs("*SHT*")) SkipSection();
}

namespace {

// A sheet's sections in their order: the place of each, its keyword as the
// log names it, and whether it belongs to the whole design (decals and part
// types, which every sheet's parts draw on, and the *CAE* settings) rather
// than to the sheet's drawing.
struct TSheetSectionOrder {
    uint8_t Code;
    const char* Keyword;
    bool DesignWide;
};
constexpr TSheetSectionOrder kSheetOrder[] = {
    {scCae, "*CAE*", true},           {scText, "*TEXT*", false},         {scLines, "*LINES*", false},
    {scCaeDecal, "*CAEDECAL*", true}, {scPartType, "*PARTTYPE*", true},  {scPart, "*PART*", false},
    {scBusses, "*BUSSES*", false},    {scOffPage, "*OFFPAGE REFS*", false}, {scTieDots, "*TIEDOTS*", false},
    {scConnection, "*CONNECTION*", false}, {scNetNames, "*NETNAMES*", false},
};

int SheetOrderRank(uint8_t code) {
    for (size_t i = 0; i < std::size(kSheetOrder); ++i)
        if (kSheetOrder[i].Code == code) return static_cast<int>(i);
    return -1;
}

}  // namespace

TPadsLogicSheet* TPADSReader::ClaimListedSheet(int32_t number) {
    for (auto it = listedSheets_.begin(); it != listedSheets_.end(); ++it)
        if ((*it)->SheetNumber == number) {
            TPadsLogicSheet* sheet = *it;
            listedSheets_.erase(it);
            return sheet;
        }
    return nullptr;
}

// "*SHEETS*   ACTIVE SHEETS" and a line per sheet: its number and name (a
// sheet line's value and word may follow).
void TPADSReader::ReadSheetList() {
    SkipRestOfLine();
    SkipLineEnds();
    while (section_ == scSheets && !AtEndOfFile()) {
        const size_t before = p_;
        if (kind_ != tkInteger) {
            Log("The line " + LineText() + " of the *SHEETS* section names no sheet number: it is passed over.", 1);
            SkipRestOfLine();
        } else {
            int32_t number = 0;
            ReadInteger(number);
            AnsiString name;
            if (!AtLineEnd()) ReadString(name);
            // A sheet line read before the list gave this sheet already; the
            // one sheet made for sections read before the list is its first.
            TPadsLogicSheet* sheet = nullptr;
            bool known = false;
            for (int i = 0; i < structure_->GetSheetCount() && !known; ++i) {
                const TPadsLogicSheet* s = structure_->GetSheet(i);
                known = s && s != implicitSheet_ && s->SheetNumber == number &&
                        std::find(listedSheets_.begin(), listedSheets_.end(), s) == listedSheets_.end();
            }
            if (known) {
                SkipRestOfLine();
            } else if (listedSheets_.size() == 1 && implicitSheet_ == listedSheets_.front()) {
                sheet = implicitSheet_;
                implicitSheet_ = nullptr;
            } else {
                sheet = new TPadsLogicSheet;
                structure_->AddSheet(sheet);
                listedSheets_.push_back(sheet);
            }
            if (sheet) {
                sheet->SheetNumber = number;
                sheet->SheetName = name.empty() ? AnsiString("$$$NONE") : name;
                if (kind_ == tkInteger) {
                    int32_t unused = 0;
                    ReadInteger(unused);
                    if (!AtLineEnd()) ReadString(sheet->SheetWord);
                }
                SkipRestOfLine();
            }
        }
        SkipLineEnds();
        if (p_ == before) NextToken();
    }
    LogSectionFinished(true, "*SHEETS*");
}

// The sheet a top-level section lands on. The sections of one sheet follow
// in the sheet's order; a section that stands at or before the place of the
// last one begins the next sheet of the list. Without a list the design is
// one sheet; runs past the end of the list stay on its last sheet.
TPadsLogicSheet& TPADSReader::TopLevelSheet(int rank) {
    if (!kSheetOrder[rank].DesignWide) {
        if (topRank_ >= 0 && rank <= topRank_) ++topRun_;
        topRank_ = rank;
    }
    if (listedSheets_.empty()) {
        auto* sheet = new TPadsLogicSheet;
        sheet->SheetNumber = 1;
        sheet->SheetName = "$$$NONE";
        structure_->AddSheet(sheet);
        listedSheets_.push_back(sheet);
        implicitSheet_ = sheet;
        Log("The design names no sheet: its sections are read onto one sheet.", 0);
    }
    // A design that names no sheet is one sheet, whatever its runs.
    const bool named = !(listedSheets_.size() == 1 && listedSheets_.front() == implicitSheet_);
    if (named && topRun_ >= listedSheets_.size() && topRun_ != lastOverflowRun_) {
        lastOverflowRun_ = topRun_;
        const int listed = static_cast<int>(listedSheets_.size());
        Log("The sheet sections begin again in line " + LineText() + " but the *SHEETS* section lists " +
                IntToStr(listed) + (listed == 1 ? " sheet" : " sheets") + ": what follows is read onto sheet " +
                IntToStr(listedSheets_.back()->SheetNumber) + ".",
            1);
    }
    return *listedSheets_[std::min(topRun_, listedSheets_.size() - 1)];
}

bool TPADSReader::ReadTopLevelLogicSection(uint8_t code) {
    if (code == scSheets) {
        LogSectionFound("*SHEETS*");
        ReadSheetList();
        return true;
    }
    const int rank = SheetOrderRank(code);
    if (rank < 0) return false;
    const char* keyword = kSheetOrder[rank].Keyword;
    // After a sheet line a sheet's sections keep their order; one out of it
    // is passed over, and the log says so.
    if (sheetLineSeen_) {
        Log(AnsiString("The ") + keyword + " section in line " + LineText() +
                " stands out of its sheet's order: it is not read.",
            1);
        return false;
    }
    TPadsLogicSheet& sheet = TopLevelSheet(rank);
    LogSectionFound(keyword);
    switch (code) {
        case scCae: ReadCaeBlock(sheet); break;
        case scText: ReadLogicTextSection(sheet); break;
        case scLines: ReadLogicLinesSection(sheet); break;
        case scCaeDecal: ReadCaeDecalSection(sheet); break;
        case scPartType: ReadLogicPartTypeSection(sheet); break;
        case scPart: ReadLogicPartSection(sheet); break;
        case scBusses: ReadLogicBusSection(sheet); break;
        case scOffPage: ReadOffPageSection(sheet); break;
        case scTieDots: ReadTieDotSection(sheet); break;
        case scConnection: ReadLogicConnectionSection(sheet); break;
        default: ReadNetNameSection(sheet); break;
    }
    // A reader that stopped inside its section (a connection section
    // without signals, say) leaves the rest, which is passed over with a
    // line; read again, it would begin the next sheet.
    const bool rest = section_ == code && kind_ != tkSection && !AtEndOfFile();
    LogSectionFinished(true, keyword);
    if (rest) {
        Log(AnsiString("The rest of the ") + keyword + " section from line " + LineText() + " is not read.", 1);
        SkipSection();
    }
    return true;
}

void TPADSReader::ReadCaeBlock(TPadsLogicSheet& sheet) {
    SkipRestOfLine();
    SkipLineEnds();
    // An empty block: the next section's keyword follows at once and is
    // left for its reader (stepping over it lost the section's first line).
    if (kind_ == tkSection) return;
    NextToken();
    if (section_ != scCae) return;
    ReadNumber(sheet.CaeValue);
    SkipRestOfLine();
    NextToken();
    SkipLineEnds();
    if (section_ == scCae && PadsContainsOrEquals("WINDOWCENTER", token_)) {
        SkipRestOfLine();
        NextToken();
    }
    while (section_ == scCae && !AtEndOfFile() && PadsContainsOrEquals("BITCS", token_)) {
        SkipRestOfLine();
        NextToken();
    }
    SkipLineEnds();
}

void TPADSReader::ReadLogicTextSection(TPadsLogicSheet& sheet) {
    SkipRestOfLine();
    SkipLineEnds();
    while (kind_ == tkInteger && section_ == scText) {
        auto* text = new TPadsLogicText;
        ReadLogicTextRecord(*text, false);
        sheet.AddText(text);
        SkipLineEnds();
    }
}

TPadsLogicPiece* TPADSReader::ReadLogicPiece() {
    auto* piece = new TPadsLogicPiece;
    static const char* const kKinds[] = {"OPEN", "CLOSED", "CIRCLE", "COPOPN", "COPCLS"};
    for (uint8_t i = 0; i < 5; ++i)
        if (PadsContainsOrEquals(kKinds[i], token_)) {
            piece->Kind = i;
            break;
        }
    NextToken();
    int32_t corners = 0;
    ReadInteger(corners);
    ReadInteger(piece->Width);
    ReadInteger(piece->LineStyle);
    NextToken();
    if (piece->Kind == cLogicPieceCircle) {
        auto* arc = new TPadsLogicCoord;
        arc->IsStraight = false;
        SkipLineEnds();
        arc->BoxCorner1 = ReadPoint();
        SkipLineEnds();
        arc->BoxCorner2 = ReadPoint();
        arc->Point = arc->BoxCorner1;
        piece->AddCorner(arc);
        SkipLineEnds();
        return piece;
    }
    for (int32_t i = 0; i < corners && !AtEndOfFile(); ++i) {
        const size_t mark = Mark();
        SkipLineEnds();
        if (kind_ == tkSection) break;
        auto* corner = new TPadsLogicCoord;
        corner->Point = ReadPoint();
        if (!AtLineEnd()) {
            int32_t values[6] = {};
            for (int32_t& v : values) ReadInteger(v);
            corner->IsStraight = false;
            corner->StartAngle = values[0];
            corner->SweepAngle = values[1];
            corner->BoxCorner1 = TPadsLogicPoint{values[2], values[3]};
            corner->BoxCorner2 = TPadsLogicPoint{values[4], values[5]};
        }
        piece->AddCorner(corner);
        NextToken();
        if (!MadeProgress(mark, "a corner")) break;
    }
    return piece;
}

void TPADSReader::ReadLogicLinesSection(TPadsLogicSheet& sheet) {
    SkipRestOfLine();
    SkipLineEnds();
    while (section_ == scLines && !AtEndOfFile()) {
        const size_t before = p_;
        auto* line = new TPadsLogicLine;
        ReadString(line->Name);
        NextToken();
        int32_t x = 0, y = 0, pieces = 0, texts = 0;
        ReadInteger(x);
        ReadInteger(y);
        line->Position = TPadsLogicPoint{x, y};
        ReadInteger(pieces);
        ReadInteger(texts);
        SkipRestOfLine();
        NextToken();
        // The arrays take what the file holds, never more than it announced.
        std::vector<TPadsLogicPiece*> readPieces;
        for (int32_t i = 0; i < pieces && !AtEndOfFile() && section_ == scLines; ++i) {
            const size_t mark = Mark();
            SkipLineEnds();
            readPieces.push_back(ReadLogicPiece());
            if (!MadeProgress(mark, "a line piece")) break;
        }
        // Pieces the item did not announce (a piece word followed by its
        // corner count where the next item's name would stand) are its own:
        // read as such, with one warning, instead of putting the reader out
        // of step for the rest of the section.
        int32_t unannounced = 0;
        while (!AtEndOfFile() && section_ == scLines) {
            SkipLineEnds();
            if (!StandsAtLogicPieceWord()) break;
            const size_t mark = Mark();
            readPieces.push_back(ReadLogicPiece());
            ++unannounced;
            if (!MadeProgress(mark, "a line piece")) break;
        }
        if (unannounced > 0)
            Log("The line item '" + line->Name + "' announces " + IntToStr(pieces) + " pieces but " +
                    IntToStr(unannounced) + " more follow it: they are read as its pieces.",
                1);
        line->SetPieceCount(static_cast<int>(readPieces.size()));
        for (size_t i = 0; i < readPieces.size(); ++i) line->SetPiece(static_cast<int>(i), readPieces[i]);
        std::vector<TPadsLogicText*> readTexts;
        for (int32_t i = 0; i < texts && !AtEndOfFile() && section_ == scLines; ++i) {
            const size_t mark = Mark();
            SkipLineEnds();
            auto* text = new TPadsLogicText;
            ReadLogicTextRecord(*text, false);
            readTexts.push_back(text);
            if (!MadeProgress(mark, "a line text")) break;
        }
        line->SetTextCount(static_cast<int>(readTexts.size()));
        for (size_t i = 0; i < readTexts.size(); ++i) line->SetText(static_cast<int>(i), readTexts[i]);
        sheet.AddLine(line);
        SkipLineEnds();
        if (p_ == before) NextToken();
    }
}

bool TPADSReader::StandsAtLogicPieceWord() const {
    if (kind_ != tkWord) return false;
    bool piece = false;
    for (const char* word : {"OPEN", "CLOSED", "CIRCLE", "COPOPN", "COPCLS"}) piece = piece || TokenIs(word);
    // A piece's second word is its corner count; an item's is its kind word.
    return piece && p_ < size_ && (std::isdigit(static_cast<unsigned char>(data_[p_])) || data_[p_] == '-');
}

void TPADSReader::ReadLogicPartSection(TPadsLogicSheet& sheet) {
    SkipRestOfLine();
    SkipLineEnds();
    const uint8_t version = Version();
    while (section_ == scPart && !AtEndOfFile()) {
        const size_t before = p_;
        auto* part = new TPadsLogicPartInstance;
        sheet.AddPart(part);
        ReadString(part->ReferenceName);
        ReadString(part->PartTypeName);
        part->Position = ReadPoint();
        part->RotationFlag = ReadFlag();
        part->Orientation = ReadOrientation();
        ReadInteger(part->Value1);
        ReadInteger(part->Value2);
        ReadInteger(part->Value3);
        ReadInteger(part->Value4);
        int32_t labels = 0, attributes = 0, pins = 0, flags1 = 0, flags2 = 0;
        ReadInteger(labels);
        ReadInteger(attributes);
        ReadInteger(pins);
        ReadInteger(flags1);
        part->AttributesNotListed = (flags1 & 1) != 0;
        if (flags1 & 4) part->FirstFlagB = false;
        if (flags1 & 8) part->FirstFlagC = false;
        ReadInteger(part->ExtraValue);
        ReadInteger(flags2);
        if (flags2 & 1) part->DisplayFlag1 = false;
        if (flags2 & 2) part->DisplayFlag2 = false;
        if (flags2 & 8) part->DisplayFlag3 = false;
        if (flags2 & 16) part->DisplayFlag4 = false;
        if (version == 24 || version == 25) {
            part->Font1.reset(ReadFont());
            part->Font2.reset(ReadFont());
        }
        SkipLineEnds();
        for (int32_t i = 0; i < labels && !AtEndOfFile() && section_ == scPart; ++i) {
            const size_t mark = Mark();
            auto* label = new TPadsLogicAttributeLabel;
            ReadLogicTextRecord(*label, true);
            part->Labels.push_back(label);
            if (!MadeProgress(mark, "a part label")) break;
        }
        if (part->AttributesNotListed) {
            part->AttributeCount = attributes;
        } else {
            for (int32_t i = 0; i < attributes && !AtEndOfFile() && section_ == scPart; ++i) {
                const size_t mark = Mark();
                SkipLineEnds();
                auto* attribute = new TPadsLogicAttribute;
                ReadFieldLine(attribute->Name, attribute->Value);
                part->Attributes.push_back(attribute);
                NextToken();
                if (!MadeProgress(mark, "a part attribute")) break;
            }
        }
        for (int32_t i = 0; i < pins && !AtEndOfFile() && section_ == scPart; ++i) {
            const size_t mark = Mark();
            SkipLineEnds();
            auto* pin = new TPadsLogicPartInstancePin;
            ReadInteger(pin->PinNumber);
            pin->Position = ReadPoint();
            pin->Flag = ReadFlag();
            pin->Justification = ReadLogicJustification(pin->Flag);
            part->Pins.push_back(pin);
            NextToken();
            if (!MadeProgress(mark, "a part pin")) break;
        }
        SkipLineEnds();
        if (p_ == before) NextToken();
    }
}

void TPADSReader::ReadLogicBusSection(TPadsLogicSheet& sheet) {
    SkipRestOfLine();
    SkipLineEnds();
    while (section_ == scBusses && !AtEndOfFile()) {
        const size_t before = p_;
        auto* bus = new TPadsLogicBus;
        ReadString(bus->Name);
        ReadString(bus->SecondWord);
        int32_t corners = 0;
        ReadInteger(corners);
        SkipLineEnds();
        for (int32_t i = 0; i < corners && !AtEndOfFile() && section_ == scBusses; ++i) {
            const size_t mark = Mark();
            bus->Points.push_back(ReadPoint());
            SkipLineEnds();
            if (!MadeProgress(mark, "a bus corner")) break;
        }
        sheet.AddBus(bus);
        if (p_ == before) NextToken();
    }
}

void TPADSReader::ReadOffPageSection(TPadsLogicSheet& sheet) {
    SkipRestOfLine();
    SkipLineEnds();
    while (section_ == scOffPage && !AtEndOfFile()) {
        const size_t before = p_;
        auto* reference = new TPadsLogicOffPageReference;
        ReadString(reference->Name);
        ReadString(reference->SecondWord);
        ReadString(reference->SymbolName);
        reference->Position = ReadPoint();
        reference->Flag = ReadFlag();
        reference->Orientation = ReadOrientation();
        ReadInteger(reference->Value);
        SkipLineEnds();
        sheet.AddOffPageReference(reference);
        if (p_ == before) NextToken();
    }
}

void TPADSReader::ReadTieDotSection(TPadsLogicSheet& sheet) {
    SkipRestOfLine();
    SkipLineEnds();
    while (section_ == scTieDots && !AtEndOfFile()) {
        const size_t before = p_;
        auto* dot = new TPadsLogicTieDot;
        ReadString(dot->Name);
        dot->Position = ReadPoint();
        SkipLineEnds();
        sheet.AddTieDot(dot);
        if (p_ == before) NextToken();
    }
}

void TPADSReader::ReadLogicSignal(TPadsLogicSheet& sheet) {
    NextToken();
    AnsiString name;
    ReadString(name);
    int32_t flags = 0, count = 0;
    ReadInteger(flags);
    ReadInteger(count);
    SkipLineEnds();
    std::vector<TPadsLogicConnection*> connections;
    if (flags == 1) {
        SkipLineEnds();
    } else if (flags == 5) {
        auto* connection = new TPadsLogicConnection;
        connection->SignalName = name;
        connection->SignalFlags = flags;
        for (int32_t i = 0; i < count && !AtEndOfFile() && section_ == scConnection; ++i) {
            const size_t mark = Mark();
            AnsiString end;
            ReadString(end);
            connection->AddEnd(end);
            SkipLineEnds();
            if (!MadeProgress(mark, "a connection end")) break;
        }
        connections.push_back(connection);
    } else if (flags == 0 || flags == 2 || flags > 63) {
        std::vector<TPadsLogicAttribute> attributes;
        for (int32_t i = 0; i < count && !AtEndOfFile() && section_ == scConnection; ++i) {
            const size_t mark = Mark();
            SkipLineEnds();
            TPadsLogicAttribute a;
            ReadFieldLine(a.Name, a.Value);
            attributes.push_back(a);
            NextToken();
            if (!MadeProgress(mark, "a signal attribute")) break;
        }
        if (kind_ == tkLineEnd) {
            SkipLineEnds();
        } else {
            while (section_ == scConnection && !AtEndOfFile() && token_ != "*SIGNAL*" && token_ != "*NETNAMES*") {
                const size_t before = p_;
                auto* connection = new TPadsLogicConnection;
                connection->SignalName = name;
                connection->SignalFlags = flags;
                AnsiString end;
                ReadString(end);
                connection->AddEnd(end);
                ReadString(end);
                connection->AddEnd(end);
                for (const TPadsLogicAttribute& a : attributes)
                    connection->AddAttribute(new TPadsLogicAttribute(a.Name, a.Value));
                int32_t corners = 0;
                ReadInteger(corners);
                NextToken();
                SkipLineEnds();
                for (int32_t i = 0; i < corners && !AtEndOfFile() && section_ == scConnection; ++i) {
                    const size_t mark = Mark();
                    connection->Points.push_back(ReadPoint());
                    NextToken();
                    if (!MadeProgress(mark, "a connection corner")) break;
                }
                SkipLineEnds();
                connections.push_back(connection);
                if (p_ == before) NextToken();
            }
        }
    }
    sheet.ReserveConnections(static_cast<int>(connections.size()));
    for (TPadsLogicConnection* c : connections) sheet.AddConnection(c);
}

void TPADSReader::ReadLogicConnectionSection(TPadsLogicSheet& sheet) {
    SkipRestOfLine();
    SkipLineEnds();
    if (token_.find("*SIGNAL*") == AnsiString::npos) return;
    while (section_ == scConnection && !AtEndOfFile()) {
        const size_t before = p_;
        ReadLogicSignal(sheet);
        if (p_ == before) NextToken();
    }
}

void TPADSReader::ReadNetNameSection(TPadsLogicSheet& sheet) {
    SkipRestOfLine();
    const uint8_t version = Version();
    for (;;) {
        SkipLineEnds();
        if (section_ != scNetNames || AtEndOfFile()) break;
        const size_t before = p_;
        auto* netName = new TPadsLogicNetName;
        ReadString(netName->NetName);
        ReadString(netName->SecondWord);
        netName->Position = ReadPoint();
        netName->Flag = ReadFlag();
        netName->Justification = ReadLogicJustification(netName->Flag);
        netName->Position2 = ReadPoint();
        netName->Flag2 = ReadFlag();
        netName->Justification2 = ReadLogicJustification(netName->Flag2);
        ReadInteger(netName->Value);
        if (version == 24 || version == 25) {
            NextToken();
            NextToken();
            netName->Font.reset(ReadFont());
        }
        sheet.AddNetName(netName);
        if (p_ == before) NextToken();
    }
}

void TPADSReader::ReadFieldsSection() {
    SkipRestOfLine();
    SkipLineEnds();
    while (section_ == scFields && !AtEndOfFile()) {
        const size_t before = p_;
        auto* field = new TPadsLogicField;
        ReadFieldLine(field->Name, field->Value);
        structure_->AddLogicField(field);
        NextToken();
        SkipLineEnds();
        if (p_ == before) NextToken();
    }
    LogSectionFinished(true, "*FIELDS*");
}
