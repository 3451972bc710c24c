/*
 * Reads the linear dimension records of a layout and turns them into host dimension objects.
 * Parsing runs through the HandleChild methods, which return 0 for a child they do not take or
 * cannot read; distances, points and ids stay in archive form until the host object is built.
 * CreateHostDimension then resolves the layer, makes the object, and fills in references, angle,
 * arrows and text in that order. A dimension without a layer, two extension points or a direction
 * yields no host object.
 */
#include "CsPcbDimensions.h"

#include <cmath>

#include "RT_Importer.h"
#include "RT_PcbObjects.h"
#include "TranslateUtils.h"

namespace {

constexpr uint8_t cLinearDimensionKind = 1;
constexpr int32_t cMillimetreUnit = 2;

// The words of a loose text, split at archive blanks.
std::vector<AnsiString> WordsOf(const TNode& child) {
    std::vector<AnsiString> words;
    SplitString(child.Value, cArchiveBlanks, words);
    return words;
}

// Reads the number through a tokenizer of its own, so a word that is not a number gives false
// instead of an exception or a silent zero.
bool ReadReal(const AnsiString& word, double& value) {
    TStringTokenizer t(word);
    t.SetDelimiters(cArchiveBlanks);
    return t.TryReadDouble(value);
}

// A point that does not parse is not added, so Points holds only complete points in the order of
// the records.
bool AddPoint(std::vector<TCsPoint>& points, TNode& child) {
    TCsPoint p;
    if (!p.ParseNode(&child)) return false;
    points.push_back(p);
    return true;
}

}  // namespace

// Only the first word of the loose text counts. Empty text or a word that is no number is reported
// as not read.
int TCsDimensionArrow::HandleChild(const AnsiString& keyword, TNode& child) {
    if (!keyword.empty()) return 0;
    const std::vector<AnsiString> words = WordsOf(child);
    return !words.empty() && ReadReal(words[0], ArrowSize);
}

int TCsDimensionText::HandleChild(const AnsiString& keyword, TNode& child) {
    if (!keyword.empty()) return 0;
    const std::vector<AnsiString> words = WordsOf(child);
    return !words.empty() && ReadReal(words[0], TextNumber);
}

// The id is the one required token; without it the record does not parse.
bool TCsDimExtensionLine::ParseTokens(TStringTokenizer& t) {
    t.SetDelimiters(cArchiveBlanks);
    Id = t.NextToken();
    return !Id.empty();
}

// The loose text carries two distances in a fixed order. It is accepted even when one is missing
// or unreadable, unlike the arrow size and the text gap, where the number is required.
int TCsDimExtensionLine::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "PT") return AddPoint(Points, child);
    if (!keyword.empty()) return 0;
    const std::vector<AnsiString> words = WordsOf(child);
    if (words.size() > 0) ReadReal(words[0], FirstDistance);
    if (words.size() > 1) ReadReal(words[1], SecondDistance);
    return 1;
}

bool TCsDimLinearLine::ParseTokens(TStringTokenizer& t) {
    t.SetDelimiters(cArchiveBlanks);
    Id = t.NextToken();
    return !Id.empty();
}

// The line type must match one of the two words exactly, case included; another word is refused
// and leaves External as it was. Loose text is not taken here, unlike in the extension line.
int TCsDimLinearLine::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "PT") return AddPoint(Points, child);
    if (keyword == "DIMLINETYPE") {
        const AnsiString kind = FirstToken(child.Value);
        if (kind == "DIMENSION_INTERNAL") External = false;
        else if (kind == "DIMENSION_EXTERNAL") External = true;
        else return 0;
        return 1;
    }
    return 0;
}

int TCsDimension::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "DIMREF") {
        Reference = Trim(child.Value);
        return 1;
    }
    if (keyword == "DIMARROW") return Arrow.ParseNode(&child);
    if (keyword == "DIMTEXT") return DimText.ParseNode(&child);
    if (keyword == "TEXT") return Text.ParseNode(&child);
    if (keyword == "UNITS") {
        Units = Trim(child.Value);
        return 1;
    }
    // The loose text gives the layer id first and a second word after it. Only the layer is
    // required, since the host layer is later looked up from it.
    if (keyword.empty()) {
        const std::vector<AnsiString> words = WordsOf(child);
        LayerId = words.size() > 0 ? words[0] : AnsiString();
        SecondWord = words.size() > 1 ? words[1] : AnsiString();
        return !LayerId.empty();
    }
    return 0;
}

// The base has no host counterpart and returns none; a kind of dimension becomes importable by
// overriding this.
ComPtr<IPCB_Primitive> TCsDimension::CreateHostDimension(const TCsPcbAssignments&) { return nullptr; }

// Takes the two records that only a linear dimension has and leaves the shared ones, such as
// arrow, text and units, to the base.
int TCsLinearDimension::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "EXTLINE") return ExtensionLine.ParseNode(&child);
    if (keyword == "LINEARLINE") return LinearLine.ParseNode(&child);
    return TCsDimension::HandleChild(keyword, child);
}

int TCsDimensionMgr::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "LINEARDIM") return AddParsedTo<TCsLinearDimension>(LinearDimensions, child);
    return 0;
}

bool SetReferences(const TCsDimExtensionLine& line, IPCB_LinearDimension* dimension, int32_t n) {
    int32_t offered = 0;
    OleCheck(dimension->GetReferencesCount(offered));
    // Both counts are checked before the first write, so a failure leaves the dimension's
    // references untouched.
    if (static_cast<int32_t>(line.Points.size()) < n || offered < n) return false;
    for (int32_t i = 0; i < n; ++i) {
        TDimensionReference r;
        // The reference is a bare position: it names no object, so the dimension is not tied to a
        // primitive.
        r.Object = nullptr;
        r.X = ArchiveUnitsToCoord(line.Points[static_cast<size_t>(i)].X);
        r.Y = ArchiveUnitsToCoord(line.Points[static_cast<size_t>(i)].Y);
        r.Anchor = -1;
        OleCheck(dimension->SetReference(i, r));
    }
    OleCheck(dimension->SetExtensionOffset(ArchiveUnitsToCoord(line.FirstDistance)));
    OleCheck(dimension->SetExtensionLineExtension(ArchiveUnitsToCoord(line.SecondDistance)));
    return true;
}

bool DimensionAngle(const TCsDimLinearLine& line, double& degrees) {
    if (line.Points.size() < 2) return false;
    const TCsPoint& a = line.Points[0];
    const TCsPoint& b = line.Points[1];
    // atan2 gives -180 to 180 degrees, so negative results are turned once round: from (0,0) to
    // (0,-5) it gives -90, which becomes 270.
    degrees = std::atan2(b.Y - a.Y, b.X - a.X) * 180.0 / M_PI;
    if (degrees < 0) degrees += 360.0;
    // Adding 360 to a tiny negative angle can round to exactly 360.0; this brings it back to 0 and
    // keeps the upper bound exclusive.
    if (degrees >= 360.0) degrees -= 360.0;
    return true;
}

// The text code is looked up first because font, height and line width come from it. When it is
// unknown, nothing is set, not even the text position.
bool ApplyDimensionText(const TCsPcbText& text, IPCB_LinearDimension* host, const TCsPcbAssignments& assignments) {
    const TCsTextCode* code = assignments.FindTextCode(text.TextCodeId);
    if (!code) return false;
    if (!code->Font.Name.empty()) {
        OleCheck(host->SetUseTTFonts(true));
        OleCheck(host->SetFontName(AnsiToWide(code->Font.Name)));
        OleCheck(host->SetBold(code->Font.Bold));
        OleCheck(host->SetItalic(code->Font.Italic));
        OleCheck(host->SetTextHeight(ArchiveUnitsToCoord(code->Height)));
    } else {
        // A code without a font name gets the host's stroke font, with the height scaled by 0.7: a
        // code height of 1000 archive units is set as 700.
        OleCheck(host->SetUseTTFonts(false));
        OleCheck(host->SetFontID(1));
        OleCheck(host->SetTextHeight(ArchiveUnitsToCoord(code->Height * 0.7)));
    }
    OleCheck(host->SetTextLineWidth(ArchiveUnitsToCoord(code->LineWidth)));
    // The word may stand anywhere in the text; its presence alone decides whether the host shows
    // units after the value.
    if (text.Text.find("UNITS") != AnsiString::npos) {
        OleCheck(host->SetShowUnits(true));
        OleCheck(host->SetTextFormat(AnsiToWide("10mil")));
    } else {
        OleCheck(host->SetShowUnits(false));
    }
    OleCheck(host->SetTextPosition(0));
    OleCheck(host->SetTextX(ArchiveUnitsToCoord(text.Position.X)));
    OleCheck(host->SetTextY(ArchiveUnitsToCoord(text.Position.Y)));
    return true;
}

// An unknown text code does not stop this: arrow size, unit and gap are still set. A unit other
// than exactly "MM" leaves the host's own unit in place.
void ApplyDimensionProperties(const TCsDimension& dimension, IPCB_LinearDimension* host,
                              const TCsPcbAssignments& assignments) {
    OleCheck(host->SetArrowSize(ArchiveUnitsToCoord(dimension.Arrow.ArrowSize)));
    ApplyDimensionText(dimension.Text, host, assignments);
    if (dimension.Units == "MM") OleCheck(host->SetTextDimensionUnit(cMillimetreUnit));
    OleCheck(host->SetTextGap(ArchiveUnitsToCoord(dimension.DimText.TextNumber)));
}

ComPtr<IPCB_Primitive> TCsLinearDimension::CreateHostDimension(const TCsPcbAssignments& assignments) {
    const TV7_Layer layer = assignments.LayerDefs.HostLayerOf(LayerId);
    // Checked before the host object exists, so this way out has nothing to destroy.
    if (IsNoLayer(layer)) {
        AddMessage("Layer is set to NoLayer");
        return nullptr;
    }
    ComPtr<IPCB_ServerInterface> server = CsPcbServer();
    if (!server) return nullptr;
    IPCB_Primitive* raw = nullptr;
    if (FAILED(server->PCBObjectFactory(eDimensionObject, cLinearDimensionKind, 0, raw)) || !raw) return nullptr;
    // Takes over the reference the factory handed out without adding another.
    ComPtr<IPCB_Primitive> object = ComPtr<IPCB_Primitive>::attach(raw);
    ComPtr<IPCB_LinearDimension> dimension = object.as<IPCB_LinearDimension>();
    // From here on, a way out without a result must destroy the object through the server as well
    // as return none, or a half-made dimension would be left behind.
    if (!dimension) {
        server->DestroyPCBObject(object.get());
        return nullptr;
    }
    if (!SetReferences(ExtensionLine, dimension.get(), 2)) {
        AddError("Error - Unable to get dimension points.");
        server->DestroyPCBObject(object.get());
        return nullptr;
    }
    double angle = 0;
    if (!DimensionAngle(LinearLine, angle)) {
        AddError("Error - Unable to get dimension angle");
        server->DestroyPCBObject(object.get());
        return nullptr;
    }
    OleCheck(dimension->SetLayer(layer));
    OleCheck(dimension->SetRotation(angle));
    OleCheck(dimension->SetArrowPosition(0));
    if (LinearLine.External) OleCheck(dimension->SetArrowPosition(1));
    ApplyDimensionProperties(*this, dimension.get(), assignments);
    // The caller receives a finished object, but nothing here adds it to a board.
    return object;
}
