/*
 * Reads the arcs, attributes, fill polygons, lines, keep-out lines and texts of a design from the
 * parser, and turns the drawable ones into host primitives. Each Parse hands ParseLoop a handler
 * that answers true for a keyword whose values it has read and false for one it leaves alone.
 * Commit then works from the stored fields together with HostLayer, so the layer has to be set
 * before it runs. Arcs, tracks and texts are created by handle, filled through a fetch and store
 * of their record, and passed to the base Commit; keep-out tracks go through the server's object
 * factory and interfaces instead.
 */
#include "OrvelDrawObjects.h"

#include <cmath>

#include "OrvelDesign.h"
#include "OrvelLibrary.h"
#include "PCB_Interfaces.h"
#include "RT_PCBCoordinates.h"
#include "RT_PcbBinding.h"
#include "RT_PcbPrimitives.h"
#include "YZANKeywords.h"
#include "YZANParser.h"

namespace {

// The order matters: an index is row * 3 + column, and JustifyOffset picks its shifts by these
// numbers.
const char* const cJustifications[9] = {"UpperLeft", "UpperCenter", "UpperRight", "Left",       "Center",
                                        "Right",     "LowerLeft",   "LowerCenter", "LowerRight"};

// The index is the rule kind that GetRuleKind returns; the empty entry holds place 0, which means
// no rule.
const char* const cRuleNames[12] = {"",
                                    "BoardEdgeClearance",
                                    "Clearance",
                                    "ComponentSpacing",
                                    "HoleToHoleClearance",
                                    "LineToLineClearance",
                                    "PadToLineClearance",
                                    "PadToPadClearance",
                                    "SilkscreenClearance",
                                    "ViaToLineClearance",
                                    "ViaToPadClearance",
                                    "ViaToViaClearance"};

bool ContainsNoCase(const AnsiString& text, const char* part) {
    return UpperCase(text).find(UpperCase(AnsiString(part))) != AnsiString::npos;
}

}  // namespace

// An unknown word gives back the caller's current value, so a record keeps the justification it
// had.
uint8_t JustificationOfWord(const AnsiString& word, uint8_t current) {
    for (uint8_t j = 0; j < 9; ++j)
        if (SameText(word, cJustifications[j])) return j;
    return current;
}

// The caller takes over the returned reference: HostInterfaceOf attaches the pointer to a ComPtr,
// which releases it later.
void* HostInterfaceOfHandle(PcbHandle handle, const GUID& iid) {
    if (!handle) return nullptr;
    ComPtr<IPCB_ServerInterface> server = HostPcbServer();
    if (!server) return nullptr;
    void* object = nullptr;
    bool found = false;
    // A successful call may still find nothing, so the result and the found flag are both checked
    // before the pointer is used.
    if (FAILED(server->InterfaceOfHandle(handle, iid, object, found)) || !found) return nullptr;
    return object;
}

void ReadDimensionRef(TOrvelObject& record, TDimensionRefs& refs) {
    // The two reads are separate statements because C++ does not fix the order in which function
    // arguments are evaluated; inside the emplace_back call the identifier and index could change
    // places.
    const int32_t id = record.ReadInteger();
    const int32_t index = record.ReadInteger();
    refs.emplace_back(id, index);
}

// ---------------------------------------------------------------------------
// Arcs

TOrvelArc::TOrvelArc(TOrvelObject* parent) : TOrvelDrawObject(parent) { Kind = okArc; }

// Serves as the default branch of both arc parsers, so its false becomes the handler's answer for
// an unknown keyword.
bool TOrvelArc::ParseShared(int32_t token) {
    switch (token) {
        case tkWidth: Width = ReadSize(); return true;
        case tkIsFlipped: Flipped = ReadBoolean(); return true;
        case tkNetNameRef: NetName = ReadString(); return true;
        case tkDimensionRef: ReadDimensionRef(*this, DimensionRefs); return true;
        default: return false;
    }
}

void TOrvelArc::Parse() {
    if (!BeginParse()) return;
    ParseLoop([&](int32_t token) {
        switch (token) {
            case tkPt: Centre = ReadPoint(); return true;
            case tkRadius: Radius = ReadSize(); return true;
            case tkStartAngle: StartAngle = ReadFloat(); return true;
            case tkSweepAngle: SweepAngle = ReadFloat(); return true;
            default: return ParseShared(token);
        }
    });
}

// Both arc forms end here, with angles in degrees and the end given as an angle, not as a sweep.
// On an empty layer, or when the host creates nothing, no dimension references are registered.
void TOrvelArc::MakeHostArc(const TOrvelPoint& centre, int32_t radius, double startAngle, double endAngle) {
    if (IsNoLayer(HostLayer)) return;
    HostObject = Pcb_CreateObject(eArcObject);
    if (!HostObject) return;
    TPcbArc arc(HostObject);
    // Fetching first fills the record from the new object, so fields not set below go back with
    // the host's own values.
    arc.Exchange(cPcbFetch);
    arc.Layer = HostLayer;
    arc.X = centre.X;
    arc.Y = centre.Y;
    arc.Radius = radius;
    arc.StartAngle = startAngle;
    arc.EndAngle = endAngle;
    arc.LineWidth = Width;
    NetHandle = NetOfRecord(NetName.str());
    arc.Exchange(cPcbStore);
    TOrvelObject::Commit();
    if (PcbDesign) PcbDesign->RegisterDimensionRefs(DimensionRefs, HostObject, centre);
}

// The record stores a sweep while the host wants an end angle: a start of 30 with a sweep of 90
// ends at 120.
void TOrvelArc::Commit() { MakeHostArc(Centre, Radius, StartAngle, StartAngle + SweepAngle); }

TOrvel3PtArc::TOrvel3PtArc(TOrvelObject* parent) : TOrvelArc(parent) { Kind = okTriplePointArc; }

void TOrvel3PtArc::Parse() {
    if (!BeginParse()) return;
    if (Parser) SourceLine = Parser->LineNo;  // a skipped arc is reported by its line
    ParseLoop([&](int32_t token) {
        if (token == tkPt && Points.size() < 3) {
            Points.push_back(ReadPoint());
            return true;
        }
        if (token == tkPt) return false;  // a fourth point is skipped and logged
        return ParseShared(token);
    });
}

// Point 0 is the centre, point 1 the start and point 2 the end of the arc. The radius is measured
// to the start point only; the end point gives just a direction.
int32_t TOrvel3PtArc::GetRadius() const { return Points.size() < 2 ? 0 : PointDistance(Points[0], Points[1]); }

void TOrvel3PtArc::Commit() {
    // A record with fewer than three points has no arc to draw.
    if (Points.size() < 3) {
        LogImportWarning("A three-point arc on line " + IntToStr(SourceLine) + " has fewer than three points and was skipped");
        return;
    }
    double endAngle = AngleOfLine(Points[0], Points[2]);
    // Brings a full turn back to zero, so an end angle of 360 is passed on as 0.
    if (endAngle >= 360) endAngle -= 360;
    MakeHostArc(Points[0], GetRadius(), AngleOfLine(Points[0], Points[1]), endAngle);
}

// ---------------------------------------------------------------------------
// Attributes

TOrvelAttr::TOrvelAttr(TOrvelObject* parent) : TOrvelDrawObject(parent) { Kind = okAttr; }

void TOrvelAttr::Parse() {
    if (!BeginParse()) return;
    if (Parser) SourceLine = Parser->LineNo;
    // Name and value come by position, ahead of the keyword groups, so they must be read in this
    // order before the loop starts.
    Name = ReadString();
    Value = ReadString();
    ParseLoop([&](int32_t token) {
        switch (token) {
            case tkPt: Position = ReadPoint(); return true;
            case tkRotation: Rotation = ReadFloat(); return true;
            case tkIsFlipped: Flipped = ReadBoolean(); return true;
            case tkIsVisible: Visible = ReadBoolean(); return true;
            case tkJustify: Justification = JustificationOfWord(ReadString(), Justification); return true;
            case tkTextStyleRef: TextStyle = ReadString(); return true;
            case tkConstraintFormula: ConstraintFormula = ReadString(); return true;
            case tkConstraintComment: ConstraintComment = ReadString(); return true;
            case tkConstraintUnits: ConstraintUnits = ReadString(); return true;
            default: return false;
        }
    });
}

int32_t TOrvelAttr::GetRuleKind() const {
    // Starting at 1 skips the empty entry, so an attribute without a name yields 0 and not a
    // match.
    for (int32_t kind = 1; kind < 12; ++kind)
        if (SameText(Name.str(), cRuleNames[kind])) return kind;
    return 0;
}

// Converts the value text to host coordinates. The attribute's own constraint units, if they are
// one of three known words, override the units of the record; any other word leaves those in
// force.
int32_t TOrvelAttr::GetValueAsCoord() const {
    const AnsiString units = ConstraintUnits.str();
    bool metric = Units == cUnitsMM, inch = Units == cUnitsInch;
    if (SameText(units, "mil")) metric = inch = false;
    else if (SameText(units, "mm")) metric = true, inch = false;
    else if (SameText(units, "inch")) metric = false, inch = true;
    AnsiString text = Value.str();
    // A unit written in the value itself wins over the inch scaling below.
    const bool ownUnit = ContainsNoCase(text, "mm") || ContainsNoCase(text, "mil");
    bool imperial = !metric;
    int32_t coord = 0;
    StringToCoordPcbclass(ShortString(text), coord, imperial);
    // Inch values are first read as mils and then scaled. With 10000 coordinates to a mil, "0.01"
    // gives 100, and times 1000 that is 100000, or 10 mil. RoundToCoord holds large results inside
    // 32 bits.
    if (inch && !ownUnit) coord = RoundToCoord(double(coord) * 1000.0);
    return coord;
}

int32_t TOrvelAttr::GetTextHeight() const {
    const TOrvelTextStyleDef* style = Library ? Library->FindTextStyle(TextStyle.str()) : nullptr;
    // Without a library, a matching style or a font, 50 is the fallback height.
    if (!style || !style->Font) return 50;
    return static_cast<int32_t>(std::lround(style->Font->FontHeight * 0.76));
}

// ---------------------------------------------------------------------------
// Fill polygons

TOrvelFillPoly::TOrvelFillPoly(TOrvelObject* parent) : TOrvelDrawObject(parent) { Kind = okFillPoly; }

void TOrvelFillPoly::Parse() {
    if (!BeginParse()) return;
    ParseLoop([&](int32_t token) {
        switch (token) {
            case tkRotation: Rotation = ReadFloat(); return true;
            case tkPt: Points.push_back(ReadPoint()); return true;
            default: return false;
        }
    });
}

// ---------------------------------------------------------------------------
// Lines

namespace {

// Returns 1 to 4 for the known words and keeps 0 for an unknown one, which TOrvelLine::Parse
// treats as a style not yet set.
uint8_t EndStyleOfWord(const AnsiString& word) {
    static const char* const words[4] = {"LeftLeadEndStyle", "RightLeadEndStyle", "RoundedEndStyle", "TwoLeadsEndStyle"};
    for (uint8_t i = 0; i < 4; ++i)
        if (SameText(word, words[i])) return i + 1;
    return 0;
}

uint8_t LineStyleOfWord(const AnsiString& word, uint8_t current) {
    if (SameText(word, "SolidLine")) return 0;
    if (SameText(word, "DottedLine")) return 1;
    if (SameText(word, "DashedLine")) return 2;
    return current;
}

// The first "pt" of a line is its start, every later one its end.
void ReadLinePoint(TOrvelObject& record, bool& started, TOrvelPoint& start, TOrvelPoint& end) {
    (started ? end : start) = record.ReadPoint();
    // The flag belongs to the caller and lasts for the whole record: points A, B and C leave A as
    // start and C as end.
    started = true;
}

}  // namespace

TOrvelLine::TOrvelLine(TOrvelObject* parent) : TOrvelDrawObject(parent) { Kind = okLine; }

void TOrvelLine::Parse() {
    if (!BeginParse()) return;
    bool started = false;
    ParseLoop([&](int32_t token) {
        switch (token) {
            case tkPt:
                ReadLinePoint(*this, started, Start, End);
                // Points is still empty only at the first point, so this picks whichever of Start
                // and End was just read.
                Points.push_back(Points.empty() ? Start : End);
                return true;
            case tkEndStyle: {
                // The first known style fills EndStyle1 and later ones go to EndStyle2. An unknown
                // word stores 0, so a first slot holding it is still open for the next style.
                const uint8_t style = EndStyleOfWord(ReadString());
                (EndStyle1 == 0 ? EndStyle1 : EndStyle2) = style;
                return true;
            }
            case tkWidth: Width = ReadSize(); return true;
            case tkStyle: LineStyle = LineStyleOfWord(ReadString(), LineStyle); return true;
            case tkIsFlipped: Flipped = ReadBoolean(); return true;
            case tkNetNameRef: NetName = ReadString(); return true;
            case tkDimensionRef: ReadDimensionRef(*this, DimensionRefs); return true;
            default: return false;
        }
    });
    // Ends left unset become 3, the number of "RoundedEndStyle".
    if (EndStyle1 == 0) EndStyle1 = 3;
    if (EndStyle2 == 0) EndStyle2 = 3;
    // Two points are the start and the end; one or none, a line from start to end.
    if (Points.size() < 3) std::vector<TOrvelPoint>().swap(Points);
    else Points.shrink_to_fit();
}

// The line owns its template tracks, which are separate from the tracks it has placed, so they are
// destroyed with it.
TOrvelLine::~TOrvelLine() {
    for (PcbHandle t : templates_) Pcb_DestroyObject(t);
}

// Makes the tracks afresh on the first commit, makes them and keeps templates on the second, and
// copies the templates from the third on, as long as the layer stays the same. HostObject is left
// at the last track made.
void TOrvelLine::Commit() {
    if (IsNoLayer(HostLayer)) return;
    // A line of n points is n - 1 tracks, one per segment, so its corners
    // stay; a line of two points, or fewer, runs from start to end.
    std::vector<std::pair<TOrvelPoint, TOrvelPoint>> segments;
    for (size_t i = 1; i < Points.size(); ++i) segments.emplace_back(Points[i - 1], Points[i]);
    if (segments.empty()) segments.emplace_back(Start, End);
    const PcbHandle net = NetOfRecord(NetName.str());
    // The size test also rejects a set cut short by a failed copy or creation; such a set is
    // rebuilt on the next commit. On a first commit the list is empty while there is at least one
    // segment, so nothing is copied.
    const bool copied = templates_.size() == segments.size() && templateLayer_ == HostLayer;
    // The counter moves only when the templates cannot be used, so a line committed once never
    // pays for templates. A change of layer on a later commit rebuilds them at once.
    const bool keep = !copied && ++commits_ > 1;
    if (keep) {
        for (PcbHandle t : templates_) Pcb_DestroyObject(t);
        templates_.clear();
        templateLayer_ = HostLayer;
    }
    for (size_t k = 0; k < segments.size(); ++k) {
        const auto& [from, to] = segments[k];
        // If the host fails to copy a template, control falls through and this one track is
        // created from its values.
        if (copied)
            if (const PcbHandle handle = Pcb_ReplicateObject(templates_[k])) {
                HostObject = handle;
                NetHandle = net;
                TOrvelObject::Commit();
                if (PcbDesign) PcbDesign->RegisterTrackDimensionRefs(DimensionRefs, HostObject, from, to);
                continue;
            }
        const PcbHandle handle = Pcb_CreateObject(eTrackObject);
        if (!handle) return;
        HostObject = handle;
        TPcbTrack track(HostObject);
        track.Exchange(cPcbFetch);
        track.Layer = HostLayer;
        track.X = from.X;
        track.Y = from.Y;
        track.X2 = to.X;
        track.Y2 = to.Y;
        track.Width = Width;
        NetHandle = net;
        track.Exchange(cPcbStore);
        // The copy must be taken after the store, so that it holds the values, and before the base
        // Commit, so that it is still a free object.
        if (keep)
            if (const PcbHandle copy = Pcb_ReplicateObject(HostObject)) templates_.push_back(copy);
        TOrvelObject::Commit();
        if (PcbDesign) PcbDesign->RegisterTrackDimensionRefs(DimensionRefs, HostObject, from, to);
    }
}

TOrvelLineKeepOut::TOrvelLineKeepOut(TOrvelObject* parent) : TOrvelDrawObject(parent) { Kind = okLineKeepOut; }

void TOrvelLineKeepOut::Parse() {
    if (!BeginParse()) return;
    bool started = false;
    ParseLoop([&](int32_t token) {
        switch (token) {
            case tkPt: ReadLinePoint(*this, started, Start, End); return true;
            case tkWidth: Width = ReadSize(); return true;
            default: return false;
        }
    });
}

void TOrvelLineKeepOut::Commit() {
    if (!GetBoardInterface()) return;
    ComPtr<IPCB_ServerInterface> server = HostPcbServer();
    if (!server) return;
    IPCB_Primitive* raw = nullptr;
    if (FAILED(server->PCBObjectFactory(eTrackObject, 0, 0, raw)) || !raw) return;
    // The factory hands over a reference, and attach takes it without adding another, so the
    // object is released when this method ends.
    ComPtr<IPCB_Primitive> object = ComPtr<IPCB_Primitive>::attach(raw);
    ComPtr<IPCB_Track> track = object.as<IPCB_Track>();
    if (!track) return;
    track->SetX1(Start.X);
    track->SetY1(Start.Y);
    track->SetX2(End.X);
    track->SetY2(End.Y);
    // The record's own layer and width: left at the host's defaults, every
    // keep-out line of a file would land on one layer at one width.
    if (!IsNoLayer(HostLayer)) track->SetLayer(HostLayer);
    track->SetWidth(Width);
    track->SetKeepout(true);
    TPCBHandle handle = nullptr;
    track->GetHandle(handle);
    HostObject = handle;
    // The base Commit is not called here; the track joins its container directly, and only if both
    // handles exist.
    if (ContainerHandle && HostObject) Pcb_AddObjectToContainer(ContainerHandle, HostObject);
}

// ---------------------------------------------------------------------------
// Texts

TOrvelText::TOrvelText(TOrvelObject* parent) : TOrvelDrawObject(parent) { Kind = okText; }

void TOrvelText::Parse() {
    if (!BeginParse()) return;
    ParseLoop([&](int32_t token) {
        switch (token) {
            // The text itself is a bare string token without a keyword, so it is taken from the
            // parser's current token.
            case cTokenString: Text = ShortString(Parser->TokenText); return true;
            case tkPt: Location = ReadPoint(); return true;
            case tkTextStyleRef: TextStyle = ReadString(); return true;
            case tkRotation: Rotation = ReadFloat(); return true;
            case tkIsFlipped: Flipped = ReadBoolean(); return true;
            case tkJustify: Justification = JustificationOfWord(ReadString(), Justification); return true;
            case tkExtent:
                ExtentWidth = ReadCoord();
                ExtentHeight = ReadCoord();
                return true;
            default: return false;
        }
    });
}

// Breaks at either line end character and drops empty pieces: "A", CR LF, CR LF, "B" gives two
// lines, so a blank line takes no room in the layout.
void TOrvelText::SplitLines(std::vector<AnsiString>& lines) const {
    const AnsiString text = Text.str();
    AnsiString line;
    for (char c : text) {
        if (c == '\r' || c == '\n') {
            if (!line.empty()) lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
}

// Gives the top left corner of the text box relative to Location, before rotation. For a box 200
// wide and 100 high, "Center" (4) gives -100, 50 and "LowerLeft" (6) gives 0, 100.
TOrvelPoint TOrvelText::JustifyOffset() const {
    TOrvelPoint o;
    switch (Justification) {
        case 1: case 4: case 7: o.X = ExtentWidth / -2; break;
        case 2: case 5: case 8: o.X = -ExtentWidth; break;
        default: break;
    }
    switch (Justification) {
        case 3: case 4: case 5: o.Y = ExtentHeight / 2; break;
        case 6: case 7: case 8: o.Y = ExtentHeight; break;
        default: break;
    }
    return o;
}

void TOrvelText::MakeTextLine(const AnsiString& line, const TOrvelTextStyleDef& style, const TOrvelPoint& position) {
    HostObject = Pcb_CreateObject(eTextObject);
    if (!HostObject) return;
    TPcbText text(HostObject);
    text.Exchange(cPcbFetch);
    text.Layer = HostLayer;
    // Longer lines are cut to the length the host record can hold.
    text.Text = ShortString(line.substr(0, TPcbText::TextLength));
    const TOrvelFont* font = style.Font.get();
    if (style.DisplayTrueType) {
        text.SetTextKind(1);
        if (font) {
            text.SetFontName(font->FontFace);
            text.Size = font->FontHeight;
            text.SetItalic(font->FontItalic ? 1 : 0);
            // Only a weight of exactly 700 counts as bold.
            text.SetBold(font->FontWeight == 700 ? 1 : 0);
        }
    } else {
        text.SetTextKind(0);
        if (font) {
            text.StrokeFont = font->StrokeFontNumber();
            text.Size = font->StrokeTextHeight();
        }
    }
    if (font) text.Width = font->StrokeWidth;
    text.X = position.X;
    text.Y = position.Y;
    text.Mirrored = Flipped ? 1 : 0;
    // A mirrored text turns the other way, so the angle changes sign along with the mirrored
    // offset in Commit.
    text.Rotation = Flipped ? -Rotation : Rotation;
    text.Exchange(cPcbStore);
    TOrvelObject::Commit();
}

void TOrvelText::Commit() {
    if (IsNoLayer(HostLayer) || !Library) return;
    const auto* style = Library->FindTextStyle(TextStyle.str());
    if (!style) {
        LogImportWarning("Text \"" + Text.str() + "\" on line " + IntToStr(SourceLine) + " names the text style \"" +
                         TextStyle.str() + "\", which is not in the library; the text was skipped");
        return;
    }
    std::vector<AnsiString> lines;
    SplitLines(lines);
    // Leaves before the pitch is worked out, which divides by the number of lines.
    if (lines.empty()) return;
    TOrvelPoint offset = JustifyOffset();
    // The lines share the box height evenly, whatever the font height: 100 over two lines gives a
    // pitch of 50.
    const int32_t pitch = static_cast<int32_t>(std::lround(double(ExtentHeight) / double(lines.size())));
    const double a = Rotation * M_PI / 180.0;
    for (const AnsiString& line : lines) {
        // The step comes before placing, so each line sits at the bottom of its own strip. A
        // "LowerLeft" box 100 high with two lines places them at 50 and 0 above Location.
        offset.Y -= pitch;
        // Turns the offset about Location, always from the unrotated value so that errors do not
        // add up: at 90 degrees an offset of 0, 50 becomes -50, 0.
        double rx = offset.X * std::cos(a) - offset.Y * std::sin(a);
        const double ry = offset.X * std::sin(a) + offset.Y * std::cos(a);
        // Mirroring follows the rotation and changes only X, about the vertical through Location.
        if (Flipped) rx = -rx;
        TOrvelPoint position;
        // The sum is formed as a double and held inside the 32-bit range, so a text near the limit
        // cannot wrap round.
        position.X = RoundToCoord(std::nearbyint(rx) + Location.X);
        position.Y = RoundToCoord(std::nearbyint(ry) + Location.Y);
        MakeTextLine(line, *style, position);
    }
}
