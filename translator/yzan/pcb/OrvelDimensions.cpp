/*
 * Turns a dimension stored as drawn graphics into a host dimension object. Parse gathers the
 * formatting values, the points and three ordered lists of graphics, and enters the dimension in
 * the design's list. Commit then picks a method by Style, which checks what it needs, creates the
 * host object, fetches its record through ReadHost, fills the record and stores it back. The
 * graphics and points are read by position, so their order in the lists matters. Checks that can
 * warn come before the host object is created, so a skipped dimension leaves nothing half made in
 * the host.
 */
#include "OrvelDimensions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "OrvelAreas.h"
#include "OrvelDesign.h"
#include "RT_PcbBinding.h"
#include "RT_PcbDimensions.h"
#include "YZANKeywords.h"
#include "YZANParser.h"

namespace {

// The index of word among words, without regard to case; current when it is
// none of them.
template <size_t N>
uint8_t WordIndex(const AnsiString& word, const char* const (&words)[N], uint8_t current) {
    // Returning current for an unknown word means that a misspelt or new word leaves the field at
    // its default or its last good value.
    for (size_t i = 0; i < N; ++i)
        if (SameText(word, words[i])) return static_cast<uint8_t>(i);
    return current;
}

// The position of a word is the value stored in Style, so this order must match
// TOrvelDimensionStyle. The warnings also use the table to name a style.
const char* const kStyles[] = {"dim_angular", "dim_baseline",       "dim_center", "dim_diameter",
                               "dim_leader",  "dim_point_to_point", "dim_radius", "dim_datum"};
// Same order as TOrvelDimensionOrient; used for both the dimension and its text.
const char* const kOrients[] = {"dim_horizontal", "dim_vertical", "dim_diagonal"};
// HostUnitCode switches on these positions, so moving or inserting an entry means changing its
// cases too. For example, "Dim_Units_mil_mm" is 8.
const char* const kUnits[] = {"Dim_Units_inch",    "Dim_Units_Mil",    "Dim_Units_mm",      "Dim_Units_cm",
                              "Dim_Units_cm_inch", "Dim_Units_cm_mil", "Dim_Units_inch_cm", "Dim_Units_inch_mm",
                              "Dim_Units_mil_mm",  "Dim_Units_mil_cm", "Dim_Units_mm_inch", "Dim_Units_mm_mil"};
const char* const kLeaderStyles[] = {"dim_leader_style_text", "dim_leader_style_circle", "dim_leader_style_square"};

// The whole of text as a number (blanks around it allowed).
bool ConvertWhole(const std::string& text, double& value) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return false;
    size_t last = text.find_last_not_of(' ');
    // std::from_chars takes neither leading blanks nor a plus sign, so both are stepped over here.
    // A lone "+" leaves first beyond last and fails on the next line.
    if (text[first] == '+') ++first;
    if (first > last) return false;
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // The number must reach the last non-blank character: " +12.5 " gives 12.5, but "12mil" fails.
    // In that second case value has already been set to 12, so a caller must look at the result
    // before using it.
    return ec == std::errc() && ptr == end;
}

std::string TrimBlanks(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    // Text made up only of blanks gives an empty string; otherwise the length counts both end
    // characters, so "  25 " has first 2 and last 3 and keeps 2 characters.
    return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Kind is tested before the cast, and a null entry or another kind gives null. The Commit methods
// lean on this to check a graphic and to reach its fields in one step.
TOrvelLine* AsLine(const std::unique_ptr<TOrvelObject>& object) {
    return object && object->Kind == okLine ? static_cast<TOrvelLine*>(object.get()) : nullptr;
}
TOrvelText* AsText(const std::unique_ptr<TOrvelObject>& object) {
    return object && object->Kind == okText ? static_cast<TOrvelText*>(object.get()) : nullptr;
}

}  // namespace

TOrvelDimension::TOrvelDimension(TOrvelObject* parent) : TOrvelDrawObject(parent) { Kind = okDimension; }
TOrvelDimension::~TOrvelDimension() = default;

// Appends the graphics in file order, because the Commit methods find them by index. Kinds that
// are never drawn from, such as polygons, are still kept since HasGraphics compares the exact list
// sizes.
void TOrvelDimension::ParseGraphics(std::vector<std::unique_ptr<TOrvelObject>>& list) {
    ParseInner([&](int32_t inner) {
        TOrvelObject* graphic = nullptr;
        switch (inner) {
            case tkArc: graphic = ParseChild<TOrvelArc>(this); break;
            case tkLine: graphic = ParseChild<TOrvelLine>(this); break;
            case tkPcbPoly: graphic = ParseChild<TOrvelPcbPoly>(this); break;
            case tkText: graphic = ParseChild<TOrvelText>(this); break;
            case tkTriplePointArc: graphic = ParseChild<TOrvel3PtArc>(this); break;
            // Groups of graphics are entered; their graphics join the list.
            case tkDimGraphic:
            case tkDimGraphics: return true;
            default: return false;
        }
        list.emplace_back(graphic);
        return true;
    });
}

void TOrvelDimension::Parse() {
    if (!BeginParse()) return;
    if (Parser) SourceLine = Parser->LineNo;  // a skipped dimension is reported by its line
    ParseLoop([&](int32_t token) {
        switch (token) {
            case tkDimStyle: Style = WordIndex(ReadString(), kStyles, Style); return true;
            // A point directly in the dimension is its Location; the points that become host
            // references are those inside the tkDimPoints group below.
            case tkPt: Location = ReadPoint(); return true;
            case tkRotation: Rotation = ReadFloat(); return true;
            case tkIsFlipped: Flipped = ReadBoolean(); return true;
            case tkDimOrient: Orientation = WordIndex(ReadString(), kOrients, Orientation); return true;
            case tkDimTextOrient: TextOrientation = WordIndex(ReadString(), kOrients, TextOrientation); return true;
            case tkDimPrecision: Precision = ReadInteger(); return true;
            case tkDimDisplayUnits: DisplayUnits = ReadBoolean(); return true;
            case tkDimUnits: Units = WordIndex(ReadString(), kUnits, Units); return true;
            case tkDimLineWidth: LineWidth = ReadCoord(); return true;
            case tkDimLeaderStyle: LeaderStyle = WordIndex(ReadString(), kLeaderStyles, LeaderStyle); return true;
            case tkDimLeaderSize: LeaderSize = ReadCoord(); return true;
            case tkDimCenterSize: CenterSize = ReadCoord(); return true;
            case tkDimPlusLinearTol: PlusLinearTol = ReadFloat(); return true;
            case tkDimMinusLinearTol: MinusLinearTol = ReadFloat(); return true;
            case tkDimPlusDegTol: PlusDegTol = ReadFloat(); return true;
            case tkDimMinusDegTol: MinusDegTol = ReadFloat(); return true;
            case tkDimShowTolerance: ShowTolerance = ReadBoolean(); return true;
            case tkDimShowDiaSymbol: ShowDiaSymbol = ReadBoolean(); return true;
            case tkDimDimLineGraphics: ParseGraphics(DimLineGraphics); return true;
            case tkDimExtLineGraphics: ParseGraphics(ExtLineGraphics); return true;
            case tkDimTextGraphics: ParseGraphics(TextGraphics); return true;
            case tkDimPoints:
                ParseInner([&](int32_t inner) {
                    if (inner != tkPt) return false;
                    Points.push_back(ReadPoint());
                    return true;
                });
                return true;
            case tkArrowheadWidth: ArrowheadWidth = ReadCoord(); return true;
            case tkArrowheadHeight: ArrowheadHeight = ReadCoord(); return true;
            case tkDimensionId: DimensionId = ReadInteger(); return true;
            default: return false;  // "dimensionOffsets" among them: skipped
        }
    });
    // The design gets a plain pointer, not ownership, so this object has to outlive the use of
    // that list.
    if (PcbDesign) PcbDesign->Dimensions.push_back(this);
    // This waits until the loop is done because the tolerance words may come in any order. Without
    // tolerances a value has one text; tolerances of 0.1 and 0.1 give 2, and 0.1 and 0.2 give 3.
    // CommitBaseline divides by this count, so it must never be 0.
    if (ShowTolerance) ValuesPerText = PlusLinearTol != MinusLinearTol ? 3 : 2;
}

double TOrvelDimension::ParseDimensionValue(const AnsiString& text, const AnsiString& cut) {
    // The conversion reads a decimal point whatever the system's separator.
    const std::string& copy = text;
    double value = 0;
    // Trying the whole text first lets a bare number through when the cut is absent. "25.4 mm"
    // with a blank as cut fails here, is cut at position 4 and gives 25.4. " 25.4 mm" is cut at
    // position 0 and gives 0, so leading blanks must be removed by the caller if a unit follows.
    if (ConvertWhole(copy, value)) return value;
    const std::string& marker = cut;
    const size_t at = marker.empty() ? std::string::npos : copy.find(marker);
    if (at == std::string::npos) return 0;
    return ConvertWhole(copy.substr(0, at), value) ? value : 0;
}

uint8_t TOrvelDimension::HostUnitCode() const {
    // The cases are positions in kUnits, and for a pair the first unit decides:
    // "Dim_Units_inch_mm" is 7 and gives 1. Positions 3, 4 and 5 fall to the default.
    switch (Units) {
        case 1: case 8: case 9: return 0;    // mils first
        case 0: case 6: case 7: return 1;    // inches first
        case 2: case 10: case 11: return 2;  // millimetres first
        default: return 3;                   // centimetres first
    }
}

int32_t TOrvelDimension::MapPointToReference(const TOrvelDimension& dimension, int32_t pointIndex) {
    // Points 0 to 5 of a baseline give references 0, 1, 1, 2, 2, 3, the reverse of CommitBaseline
    // taking p(2i - 1) for reference i. For the other kinds points 0 to 3 give 0, 1, 1, 2, which
    // fits CommitDatum passing over p1. A change in either method must be made here as well.
    if (dimension.Style == dsBaseline) return (pointIndex + 1) / 2;
    return pointIndex <= 1 ? pointIndex : pointIndex - 1;
}

// Only logs; the caller must still return false so that Commit does not treat the dimension as
// made.
void TOrvelDimension::SkipWithWarning(const AnsiString& why) {
    LogImportWarning("Dimension on line " + IntToStr(SourceLine) + " skipped: " + why);
}

void TOrvelDimension::Commit() {
    // A dimension without a host layer is dropped here with no warning.
    if (IsNoLayer(HostLayer)) return;
    bool made = false;
    switch (Style) {
        case dsPointToPoint:
            // CommitLinear treats whatever is not vertical as horizontal, so diagonal ones must be
            // turned away before it.
            if (Orientation == doDiagonal) SkipWithWarning("a diagonal point-to-point dimension has no host form");
            else made = CommitLinear();
            break;
        case dsRadius:
        case dsDiameter: made = CommitRadial(); break;
        case dsLeader: made = CommitLeader(); break;
        case dsCenter: made = CommitCenter(); break;
        case dsAngular: made = CommitAngular(); break;
        case dsDatum: made = CommitDatum(); break;
        case dsBaseline: made = CommitBaseline(); break;
        default: SkipWithWarning(AnsiString("the style ") + kStyles[Style] + " is not imported"); break;
    }
    // The base step runs only once a host object has been filled and stored. A method that failed,
    // or got no object from the host, returns false and ends here.
    if (made) TOrvelObject::Commit();
}

// Passing lineFirst needs dimLines to be at least 1, as the first entry is then read without
// another size check. A caller that passes a negative extLines must not index that list unchecked.
// Success promises one point only; CommitLinear checks for its other two itself.
bool TOrvelDimension::HasGraphics(size_t dimLines, int32_t extLines, bool text, bool lineFirst) {
    if (DimLineGraphics.size() != dimLines ||
        (extLines >= 0 && ExtLineGraphics.size() != static_cast<size_t>(extLines))) {
        SkipWithWarning(AnsiString("a ") + kStyles[Style] + " dimension needs " + IntToStr(static_cast<int32_t>(dimLines)) +
                        " dimension-line and " + (extLines >= 0 ? IntToStr(extLines) : AnsiString("any")) +
                        " extension-line graphics");
        return false;
    }
    if (lineFirst && !AsLine(DimLineGraphics[0])) {
        SkipWithWarning("its first dimension line is not a line");
        return false;
    }
    if (text && (TextGraphics.empty() || !AsText(TextGraphics[0]))) {
        SkipWithWarning("it has no text");
        return false;
    }
    if (Points.empty()) {
        SkipWithWarning("it has no points");
        return false;
    }
    return true;
}

int32_t TOrvelDimension::WidthOf(const std::unique_ptr<TOrvelObject>& graphic) {
    if (const TOrvelLine* line = AsLine(graphic)) return line->Width;
    // Both arc kinds are read through TOrvelArc, so the three-point arc has to remain a class
    // derived from it. Null and other kinds give width 0.
    if (graphic && (graphic->Kind == okArc || graphic->Kind == okTriplePointArc))
        return static_cast<const TOrvelArc*>(graphic.get())->Width;
    return 0;
}

const TDimensionRefEntry* TOrvelDimension::RecordedEntry(int32_t index) const {
    const std::vector<TDimensionRefEntry>* entries =
        DimensionId != -1 && PcbDesign ? PcbDesign->FindDimensionRefs(DimensionId) : nullptr;
    if (!entries || index < 0 || index >= static_cast<int32_t>(entries->size())) return nullptr;
    const TDimensionRefEntry& entry = (*entries)[index];
    // An entry that exists but has no object counts as none, so callers keep the plain point they
    // have already put in the reference. The result points into the design's own list and is good
    // only while that list is unchanged.
    return entry.Object ? &entry : nullptr;
}

void TOrvelDimension::ReadHost(TPcbDimension& dim, uint8_t kind) const {
    // The fetch has to come first, since it fills the record from the host object and would
    // overwrite values set earlier. Fields that a Commit method does not set afterwards go back as
    // they were fetched.
    dim.Exchange(cPcbFetch);
    dim.DimensionKind = kind;
    dim.Layer = HostLayer;
}

void TOrvelDimension::SetFormat(TPcbDimension& dim) const {
    dim.DimValue10 = Precision;
    dim.DimByte1 = HostUnitCode();
    // DimText1 and DimByte2 both follow DisplayUnits and should be changed together.
    dim.DimText1 = DisplayUnits ? "10mil" : "10";
    dim.DimByte2 = DisplayUnits ? 1 : 0;
    dim.DimValue1 = ArrowheadHeight;
}

bool TOrvelDimension::CommitRadial() {
    const bool diameter = Style == dsDiameter;
    // A radius is drawn with three extension-line graphics and a diameter with two, so the count
    // also depends on the style.
    if (!HasGraphics(1, diameter ? 2 : 3, true)) return false;
    const TOrvelLine& d0 = *AsLine(DimLineGraphics[0]);
    HostObject = Pcb_CreateDimensionObject(diameter ? 10 : 3);
    if (!HostObject) return false;
    TPCBRadialDimension dim(HostObject);
    ReadHost(dim, diameter ? 10 : 3);
    // The line's end is the first point and its start goes to the third point's fields; the second
    // point is unused and cleared.
    dim.X = d0.End.X, dim.Y = d0.End.Y;
    dim.DimValue3 = dim.DimValue4 = 0;
    dim.DimValue5 = d0.Start.X, dim.DimValue6 = d0.Start.Y;
    SetFormat(dim);
    if (!diameter) dim.DimText2 = "R ";
    // The shown text begins with its sign ("R" or the diameter mark).
    std::string text = AsText(TextGraphics[0])->Text.str();
    // Dropping one byte takes off the sign. "R 25.4 mm" becomes " 25.4 mm", is trimmed to "25.4
    // mm" and yields 25.4; without the trim the cut would fall on the leading blank and give 0.
    if (!text.empty()) text.erase(0, 1);
    dim.DimValue13 = ParseDimensionValue(TrimBlanks(text), " ");
    dim.DimByte4 = 8;
    dim.DimValue7 = d0.Width;
    dim.DimValue8 = WidthOf(ExtLineGraphics[0]);
    dim.DimByte3 = diameter ? 1 : 0;
    dim.RadialValue = 1.0;
    dim.ReferenceCount = 2;
    dim.References[0] = {nullptr, Points[0].X, Points[0].Y, -1};
    dim.References[1] = {nullptr, d0.End.X, d0.End.Y, -1};
    // A recorded measured object (the arc) anchors the first reference.
    const TDimensionRefEntry* entry = RecordedEntry(0);
    // Unlike the linear, datum and baseline kinds, only the object is taken from the entry; the
    // position stays the dimension's own first point, with the fixed value 2.
    if (entry) dim.References[0] = {entry->Object, Points[0].X, Points[0].Y, 2};
    dim.Exchange(cPcbStore);
    return true;
}

bool TOrvelDimension::CommitLeader() {
    if (!HasGraphics(1, 2, true)) return false;
    const TOrvelLine& d0 = *AsLine(DimLineGraphics[0]);
    HostObject = Pcb_CreateDimensionObject(4);
    if (!HostObject) return false;
    // This works on the host object itself, so it comes before ReadHost fetches the record.
    AddMissingDimensionReferences(HostObject, 3);
    TPCBLeaderDimension dim(HostObject);
    ReadHost(dim, 4);
    dim.X = Points[0].X, dim.Y = Points[0].Y;
    dim.DimValue3 = dim.DimValue4 = dim.DimValue5 = dim.DimValue6 = 0;
    // A leader shows its text as it stands, so the string goes where the other kinds keep their
    // number format and no value is parsed.
    dim.DimText1 = AsText(TextGraphics[0])->Text;
    dim.DimValue1 = ArrowheadHeight;
    dim.DimByte4 = 8;
    dim.DimValue7 = d0.Width;
    dim.DimValue8 = WidthOf(ExtLineGraphics[0]);
    // With any other identifier the references stay as fetched.
    if (DimensionId == -1) {
        // The leader's points: its tip, the far end of the first extension
        // line, and the far end of the dimension line.
        auto otherEnd = [](const TOrvelLine& line, const TOrvelPoint& p) {
            // The comparison is exact, and End is returned when neither end matches. With the tip
            // at (0,0), an extension line from (0,0) to (50,50) gives ref1 (50,50); a dimension
            // line from (90,50) to (50,50) then ends at ref1, so ref2 is its start (90,50).
            return line.End.X == p.X && line.End.Y == p.Y ? line.Start : line.End;
        };
        TOrvelPoint ref1 = Points[0];
        if (const TOrvelLine* e0 = AsLine(ExtLineGraphics[0])) ref1 = otherEnd(*e0, Points[0]);
        const TOrvelPoint ref2 = otherEnd(d0, ref1);
        dim.ReferenceCount = 3;
        dim.References[0] = {nullptr, Points[0].X, Points[0].Y, -1};
        dim.References[1] = {nullptr, ref1.X, ref1.Y, -1};
        dim.References[2] = {nullptr, ref2.X, ref2.Y, -1};
    }
    dim.Exchange(cPcbStore);
    return true;
}

bool TOrvelDimension::CommitAngular() {
    // The last argument lets the first dimension-line graphic be something other than a line,
    // since here it is usually an arc; its kind is tested again below.
    if (!HasGraphics(4, 2, true, false)) return false;
    const TOrvelLine* e0 = AsLine(ExtLineGraphics[0]);
    const TOrvelLine* e1 = AsLine(ExtLineGraphics[1]);
    if (!e0 || !e1) {
        SkipWithWarning("its extension lines are not lines");
        return false;
    }
    const TOrvelText& t0 = *AsText(TextGraphics[0]);
    HostObject = Pcb_CreateDimensionObject(2);
    if (!HostObject) return false;
    TPCBAngularDimension dim(HostObject);
    ReadHost(dim, 2);
    dim.X = Points[0].X, dim.Y = Points[0].Y;
    dim.DimValue3 = dim.DimValue4 = 0;
    dim.DimValue5 = t0.Location.X, dim.DimValue6 = t0.Location.Y;
    dim.DimValue10 = Precision;
    dim.DimValue1 = ArrowheadHeight;
    // The shown angle ends in the degree sign.
    dim.DimValue13 = ParseDimensionValue(t0.Text.str(), "\xF8");
    // SetFormat is not used because an angle has its own unit code, one that HostUnitCode never
    // returns, and its own format.
    dim.DimByte1 = 4;
    dim.DimText1 = "10*";
    dim.DimValue2 = RoundToCoord(ArrowheadHeight * 1.5);
    dim.DimByte4 = 0;
    dim.DimByte3 = 0;
    const std::unique_ptr<TOrvelObject>& d0 = DimLineGraphics[0];
    // A plain arc stores its radius while a three-point arc has to work it out. If the first
    // graphic is neither, the radius and line width stay as fetched.
    if (d0 && d0->Kind == okArc) dim.AngularValue1 = static_cast<const TOrvelArc*>(d0.get())->Radius;
    if (d0 && d0->Kind == okTriplePointArc) dim.AngularValue1 = static_cast<const TOrvel3PtArc*>(d0.get())->GetRadius();
    if (d0 && (d0->Kind == okArc || d0->Kind == okTriplePointArc)) {
        dim.AngularValue2 = 1;
        dim.DimValue7 = WidthOf(d0);
    }
    dim.DimValue8 = e0->Width;
    dim.ReferenceCount = 4;
    dim.References[0] = {nullptr, Points[0].X, Points[0].Y, -1};
    dim.References[1] = {nullptr, e0->End.X, e0->End.Y, -1};
    dim.References[2] = {nullptr, e1->End.X, e1->End.Y, -1};
    dim.References[3] = {nullptr, e1->Start.X, e1->Start.Y, -1};
    dim.Exchange(cPcbStore);
    return true;
}

bool TOrvelDimension::CommitDatum() {
    // One reference per extension line, each at the x of its line and the
    // height of its point (p0 for the first, p(i + 1) for line i after it).
    const int32_t lines = static_cast<int32_t>(ExtLineGraphics.size());
    // HasGraphics does not fit here: a datum has no dimension line, may have any number of
    // extension lines from one up, and its text is not read.
    if (!DimLineGraphics.empty() || lines < 1) {
        SkipWithWarning("a dim_datum dimension needs no dimension-line and at least 1 extension-line graphic");
        return false;
    }
    if (lines > cPcbDimensionListLength) {
        SkipWithWarning("it has more extension lines than the " + IntToStr(cPcbDimensionListLength) +
                        " references a host dimension holds");
        return false;
    }
    for (const auto& graphic : ExtLineGraphics)
        if (!AsLine(graphic)) {
            SkipWithWarning("its extension lines are not lines");
            return false;
        }
    // Three lines read p0, p2 and p3 and so need 4 points; a single line reads p0 alone.
    if (static_cast<int32_t>(Points.size()) < (lines > 1 ? lines + 1 : 1)) {
        SkipWithWarning("it has fewer points than its extension lines need");
        return false;
    }
    const TOrvelLine& e0 = *AsLine(ExtLineGraphics[0]);
    HostObject = Pcb_CreateDimensionObject(5);
    if (!HostObject) return false;
    AddMissingDimensionReferences(HostObject, lines);
    TPCBDatumDimension dim(HostObject);
    ReadHost(dim, 5);
    dim.X = e0.Start.X, dim.Y = e0.Start.Y;
    dim.DimValue5 = e0.End.X, dim.DimValue6 = e0.End.Y;
    // A diagonal orientation leaves the fetched angle in place.
    if (Orientation != doDiagonal) dim.DatumValue = Orientation == doVertical ? 90 : 0;
    SetFormat(dim);
    dim.DimValue2 = RoundToCoord(ArrowheadHeight * 1.5);
    dim.DimByte4 = 8;
    // With no dimension line to measure, the first extension line gives both widths.
    dim.DimValue7 = dim.DimValue8 = e0.Width;
    dim.ReferenceCount = lines;
    for (int32_t i = 0; i < lines; ++i) {
        const TOrvelPoint& p = Points[i == 0 ? 0 : i + 1];
        // The drawn position is written first and replaced only where an object was recorded for
        // that index, so one dimension can mix both sorts of reference.
        dim.References[i] = {nullptr, AsLine(ExtLineGraphics[i])->Start.X, p.Y, -1};
        if (const TDimensionRefEntry* entry = RecordedEntry(i))
            dim.References[i] = {entry->Object, entry->X, entry->Y, entry->Value};
    }
    dim.Exchange(cPcbStore);
    return true;
}

bool TOrvelDimension::CommitBaseline() {
    if (DimLineGraphics.empty() || ExtLineGraphics.empty() || TextGraphics.empty()) {
        SkipWithWarning("a dim_baseline dimension needs graphics in each of its three lists");
        return false;
    }
    const TOrvelLine* line = nullptr;
    // The first dimension-line graphic that is a line supplies the width, as other graphics may
    // come before it. If none is a line the loop ends with null, which is caught below.
    for (const auto& graphic : DimLineGraphics)
        if ((line = AsLine(graphic))) break;
    const TOrvelLine* e0 = AsLine(ExtLineGraphics[0]);
    if (!line || !e0) {
        SkipWithWarning("it has no dimension line or its first extension line is not a line");
        return false;
    }
    std::vector<const TOrvelText*> texts;
    for (const auto& graphic : TextGraphics)
        if (const TOrvelText* text = AsText(graphic)) texts.push_back(text);
    // Each value shows ValuesPerText texts (the value and its tolerances);
    // the references are the base and one per value: p0, p1, p3, p5, ...
    const int32_t values = static_cast<int32_t>(texts.size()) / ValuesPerText;
    const int32_t lastPoint = values >= 2 ? 2 * values - 1 : 1;
    // The base point takes one reference of its own, hence the extra 1 against the size of the
    // host's list.
    if (values + 1 > cPcbDimensionListLength) {
        SkipWithWarning("it has more values than the " + IntToStr(cPcbDimensionListLength) +
                        " references a host dimension holds");
        return false;
    }
    if (static_cast<int32_t>(Points.size()) <= lastPoint) {
        SkipWithWarning("it has fewer points than its values need");
        return false;
    }
    HostObject = Pcb_CreateDimensionObject(6);
    if (!HostObject) return false;
    AddMissingDimensionReferences(HostObject, values + 1);
    TPCBBaselineDimension dim(HostObject);
    ReadHost(dim, 6);
    dim.X = Points[0].X, dim.Y = Points[0].Y;
    dim.DimValue3 = dim.DimValue4 = dim.DimValue5 = dim.DimValue6 = 0;
    if (Orientation != doDiagonal) dim.BaselineValue = Orientation == doVertical ? 90 : 0;
    SetFormat(dim);
    dim.DimValue2 = RoundToCoord(ArrowheadHeight * 1.5);
    dim.DimByte4 = 0;
    dim.DimByte3 = 0;
    dim.DimValue7 = line->Width;
    dim.DimValue8 = e0->Width;
    dim.ReferenceCount = values + 1;
    for (int32_t i = 0; i <= values; ++i) {
        // For i = 0, 1, 2, 3 this reads p0, p1, p3 and p5; the lastPoint check above keeps the
        // highest index within Points.
        const TOrvelPoint& p = Points[i <= 1 ? i : 2 * i - 1];
        dim.References[i] = {nullptr, p.X, p.Y, -1};
        if (const TDimensionRefEntry* entry = RecordedEntry(i))
            dim.References[i] = {entry->Object, entry->X, entry->Y, entry->Value};
    }
    dim.TextLocationCount = values;
    for (int32_t i = 0; i < values; ++i) dim.TextLocations[i] = {texts[i]->Location.X, texts[i]->Location.Y};
    dim.Exchange(cPcbStore);
    return true;
}

bool TOrvelDimension::CommitCenter() {
    if (!HasGraphics(2, -1, false)) return false;
    const TOrvelLine& d0 = *AsLine(DimLineGraphics[0]);
    HostObject = Pcb_CreateDimensionObject(7);
    if (!HostObject) return false;
    TPCBCenterDimension dim(HostObject);
    ReadHost(dim, 7);
    dim.X = Points[0].X, dim.Y = Points[0].Y;
    // The size is the length of the first line if it is level or upright: (0,50) to (100,50) gives
    // 100. A slanted line gives 0.
    dim.DimValue11 = d0.Start.Y == d0.End.Y   ? std::abs(d0.Start.X - d0.End.X)
                     : d0.Start.X == d0.End.X ? std::abs(d0.Start.Y - d0.End.Y)
                                              : 0;
    dim.DimValue7 = d0.Width;
    // ReferenceCount is the fetched one here, so the point is written only if the host object
    // already has a reference to hold it.
    if (dim.ReferenceCount > 0) dim.References[0] = {nullptr, Points[0].X, Points[0].Y, -1};
    dim.Exchange(cPcbStore);
    return true;
}

bool TOrvelDimension::CommitLinear() {
    // The drawn form of a linear dimension: two arrow lines and two arrow
    // heads, two extension lines, its value as the first text, and three
    // points. Anything short of that is not read past its end.
    if (!HasGraphics(4, 2, true)) return false;
    const TOrvelLine* d0 = AsLine(DimLineGraphics[0]);
    const TOrvelLine* e0 = AsLine(ExtLineGraphics[0]);
    const TOrvelLine* e1 = AsLine(ExtLineGraphics[1]);
    const TOrvelText* t0 = AsText(TextGraphics[0]);
    if (!e0 || !e1) {
        SkipWithWarning("its extension lines are not lines");
        return false;
    }
    if (Points.size() < 3) {
        SkipWithWarning("it has fewer than 3 points");
        return false;
    }
    HostObject = Pcb_CreateDimensionObject(1);
    if (!HostObject) return false;
    TPCBLinearDimension dim(HostObject);
    ReadHost(dim, 1);
    const TOrvelPoint& p0 = Points[0];
    const TOrvelPoint& p1 = Points[1];
    const TOrvelPoint& p2 = Points[2];
    const bool vertical = Orientation == doVertical;
    if (vertical) {
        // The three points are moved onto the dimension line through p2, keeping only their
        // positions along the measured direction. In the horizontal case (0,0), (100,0) and
        // (50,40) become (0,40), (100,40) and (50,40); in the vertical case they all take the x of
        // p2.
        dim.X = dim.DimValue3 = dim.DimValue5 = p2.X;
        dim.Y = p0.Y;
        dim.DimValue4 = p1.Y;
        dim.DimValue6 = p2.Y;
        dim.LinearValue = 90;
    } else {
        dim.X = p0.X;
        dim.DimValue3 = p1.X;
        dim.DimValue5 = p2.X;
        dim.Y = dim.DimValue4 = dim.DimValue6 = p2.Y;
        dim.LinearValue = 0;
    }
    SetFormat(dim);
    dim.DimValue13 = ParseDimensionValue(t0->Text.str(), " ");
    dim.DimByte4 = 0;
    dim.DimValue7 = d0->Width;
    dim.DimValue8 = e0->Width;
    // Arrows drawn outside the extension lines span the whole arrow line.
    const int32_t a = vertical ? std::min(d0->Start.Y, d0->End.Y) : std::min(d0->Start.X, d0->End.X);
    const int32_t b = vertical ? std::max(d0->Start.Y, d0->End.Y) : std::max(d0->Start.X, d0->End.X);
    // Only the first arrow line and first extension line decide this. With the extension line at x
    // 0, an arrow line from -60 to 0 starts before it, so the length is 60 and the arrows are
    // outside. One from 0 to 50 does not, and a head height of 20 then gives a length of 30.
    if (a < (vertical ? e0->Start.Y : e0->Start.X)) {
        dim.DimValue2 = b - a;
        dim.DimByte3 = 1;
    } else {
        dim.DimValue2 = RoundToCoord(ArrowheadHeight * 1.5);
        dim.DimByte3 = 0;
    }
    // Measured across the dimension direction: a level arrow line at y 40 and an extension line
    // ending at y 45 give 5.
    dim.DimValue9 = vertical ? std::abs(d0->Start.X - e0->End.X) : std::abs(d0->Start.Y - e0->End.Y);
    // The measured points, the feet of the two extension lines, unless the
    // measured objects recorded themselves.
    dim.ReferenceCount = 2;
    dim.References[0] = {nullptr, e0->Start.X, e0->Start.Y, -1};
    dim.References[1] = {nullptr, e1->Start.X, e1->Start.Y, -1};
    for (int32_t i = 0; i < 2; ++i)
        if (const TDimensionRefEntry* entry = RecordedEntry(i))
            dim.References[i] = {entry->Object, entry->X, entry->Y, entry->Value};
    // Until this store the values exist only in dim, so it must come after the last field is set.
    dim.Exchange(cPcbStore);
    return true;
}
