/*
 * Turns the sheets of a parsed PADS Logic design into schematic documents of the host, which it
 * drives through COM interfaces. A run starts at TranslateSheets, which may ask a dialog first, or
 * at TranslateWithOptions, which takes its options from the caller; both end in
 * TranslateAllSheets, which finds a document for a sheet and hands it to FillSheet. FillSheet sets
 * paper size, grid and title fields, then a TSheetWriter draws the sheet's contents. Lengths
 * arrive in mils and are scaled by HostLength or HostUnits, which clamp and raise a flag. Guard
 * objects undo status, cursor and open documents on exit. Structure must be non-null before either
 * entry point runs.
 */
#include "PadsLogicTranslator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <unordered_map>

#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_DocumentUtils.h"
#include "RT_Importer.h"
#include "RT_Runtime.h"
#include "RT_Workspace.h"
#include "Rt_Schematic.h"
#include "SysUtils.h"

// A Logic sheet size: the style name and the width and height in mils.
struct TPadsSheetSize {
    const char* Code;
    const char* Style;
    int32_t Width, Height;
};
namespace {
// The position in this table is the size code that TranslateAllSheets reads from the design, so
// rows must not be reordered or inserted in the middle. Code 0 gives 11000 by 8500 mils and code
// 10 the last row; a code past the end falls back to index 4, the "E" row.
constexpr TPadsSheetSize cSheetSizes[] = {
    {"A", "CustomPadsA", 11000, 8500},     {"B", "CustomPadsB", 17000, 11000},   {"C", "CustomPadsC", 22000, 17000},
    {"D", "CustomPadsD", 34000, 22000},    {"E", "CustomPadsE", 44000, 34000},   {"A0", "CustomPadsA0", 46800, 33100},
    {"A1", "CustomPadsA1", 33100, 23400},  {"A2", "CustomPadsA2", 23400, 16500}, {"A3", "CustomPadsA3", 16500, 11700},
    {"A4", "CustomPadsA4", 11700, 8300},   {"F", "CustomPadsF", 40000, 28000}};
}  // namespace

namespace {

// Host units in one mil: a length of 100 mils becomes 1,000,000.
constexpr int32_t cMil = 10000;

// The host units of a length in mils, within the range a sheet holds
// (lengths beyond it are clamped to it and the clamp is told): far past the
// largest sheet, and small enough that a point moved by another stays a
// host coordinate.
constexpr int64_t cMaxMils = 100000;

// The limit times cMil is 1,000,000,000, so the product fits 32 bits, and so does the sum of two
// such values (2,000,000,000 against a maximum of 2,147,483,647). The flag is raised but not
// cleared here: a caller can convert several lengths and test it once at the end.
int32_t HostLength(int64_t mils, bool& clamped) {
    if (mils > cMaxMils || mils < -cMaxMils) {
        clamped = true;
        mils = mils > 0 ? cMaxMils : -cMaxMils;
    }
    return static_cast<int32_t>(mils * cMil);
}

// A length already in host units (a real), truncated, within that range.
int32_t HostUnits(double value, bool& clamped) {
    constexpr double limit = double(cMaxMils) * cMil;
    // Written as a negated range test so that a NaN, which fails both comparisons, also counts as
    // clamped. It then takes the positive limit, because NaN < 0 is false; casting it to an
    // integer directly would be undefined.
    if (!(value <= limit && value >= -limit)) {
        clamped = true;
        return value < 0 ? static_cast<int32_t>(-limit) : static_cast<int32_t>(limit);
    }
    return static_cast<int32_t>(value);
}

// The first operand of each difference is widened to double before the subtraction, so points at
// opposite ends of the 32-bit range do not overflow.
double SegmentLength(const TPadsLogicPoint& a, const TPadsLogicPoint& b) {
    return std::hypot(double(b.X) - a.X, double(b.Y) - a.Y);
}

// Creates a schematic object of the given kind and asks it for the interface T. The raw pointer
// from the factory is attached, so the ComPtr takes over its reference instead of adding one. The
// result is null when there is no server or the factory fails, and callers test for that before
// they set a property.
template <class T>
ComPtr<T> Make(ISch_ServerInterface* server, int32_t kind) {
    if (!server) return nullptr;
    ISch_BasicContainer* raw = nullptr;
    if (FAILED(server->SchObjectFactory(kind, eCreate_Default, raw)) || !raw) return nullptr;
    return ComPtr<ISch_BasicContainer>::attach(raw).as<T>();
}

// Sorts a file line width into the host's four width codes by upper bounds that belong to the
// lower code: 4 gives 0, 5 gives 1, 61 gives 1, 62 gives 2, and 125 or more gives 3.
int32_t LineWidthCode(int32_t width) {
    if (width <= 4) return 0;
    if (width <= 61) return 1;
    if (width <= 124) return 2;
    return 3;
}

// Maps the file's pin type to the host's electrical type. Types without a case of their own become
// 4, so an unknown type still yields a pin; EntryIOType, the mapping for sheet entries, throws on
// an unknown one instead.
int32_t PinElectrical(uint8_t type) {
    switch (type) {
        case 1: return 1;
        case 2: return 3;
        case 4: return 5;
        case 7: return 7;
        default: return 4;
    }
}

// Asks the host's font manager for the id of a font that matches the text's height, name and
// style. Font 1 is the fallback when there is no server or no manager. A text without font
// information gets Times New Roman with no underline, italic or bold, at its own height: 100 mils
// is 7.2 points and becomes 7.
int32_t FontOf(ISch_ServerInterface* server, const TPadsLogicText& text) {
    ISch_FontManager* raw = nullptr;
    if (!server || FAILED(server->GetState_SchFontManager(raw)) || !raw) return 1;
    ComPtr<ISch_FontManager> fonts = ComPtr<ISch_FontManager>::attach(raw);
    // Points from mils, halves to even.
    const int32_t size = static_cast<int32_t>(std::nearbyint(text.Height * 72.0 / 1000.0));
    const TPadsLogicFontInfo* f = text.Font.get();
    int32_t id = 1;
    fonts->GetFontID(size, 0, f && f->Underline, f && f->Italic, f && f->Bold, false,
                     AnsiToWide(f && !f->FontName.empty() ? f->FontName : AnsiString("Times New Roman")), id);
    return id;
}

// Draws one sheet into one document and is made anew for each sheet by FillSheet. It holds
// references and raw pointers and owns none of them, so translator, sheet, document and server
// must outlive it. Two members carry state between its methods: clamped_, raised while coordinates
// are converted and cleared by CheckRange, and failure_, the reason why the part in hand could not
// be built.
class TSheetWriter {
public:
    TSheetWriter(TPadsLogicTranslator& owner, TPadsLogicSheet& sheet, ISch_Document* document,
                 ISch_ServerInterface* server)
        : owner_(owner), sheet_(sheet), doc_(document), server_(server) {}

    // Each step reads the parsed sheet and not the objects that an earlier step drew, so the order
    // decides the order of insertion into the document. NetLabels also reads the document's snap
    // grid, which FillSheet must have set by then.
    void Write() {
        Texts();
        Lines();
        Parts();
        Buses();
        Wires();
        Junctions();
        NetLabels();
        OffPageReferences();
    }

private:
    void Log(const AnsiString& line) {
        if (owner_.LogSection) owner_.LogSection->AddText(cLogEvent, AnsiToWide(line));
    }
    // An item left out is a warning, so that the saved log says it even when
    // it keeps no events.
    void Log(bool added, const AnsiString& line) {
        if (added) return Log(line);
        if (owner_.LogSection) owner_.LogSection->AddText(cLogWarning, AnsiToWide(line));
    }
    // Objects arrive as different interfaces, so this asks for the container interface that
    // AddSchObject takes. False means that the object was null, lacks that interface or was
    // refused. Parts uses the result to decide whether the object has to be destroyed.
    bool Add(ISch_BasicContainer* container, IUnknown* object) {
        ComPtr<ISch_BasicContainer> o;
        if (!object || FAILED(object->QueryInterface(ISch_BasicContainer::IID, o.put_void())) || !o) return false;
        return SUCCEEDED(container->AddSchObject(o.get()));
    }
    AnsiString SheetName() const { return sheet_.SheetName; }

    // File coordinates in host units, offset by origin; a value outside the
    // sheet's range is clamped and CheckRange names the object.
    int32_t Length(int64_t mils) { return HostLength(mils, clamped_); }
    // Point and origin are added in 64 bits before the clamp, so a sum past the 32-bit range is
    // clamped and reported instead of wrapping around. With an origin of (1000, 500), the point
    // (100, -200) lands at 1100 and 300 mils.
    TLocation Host(const TPadsLogicPoint& p, const TPadsLogicPoint& origin = {}) {
        return TLocation{Length(int64_t{p.X} + origin.X), Length(int64_t{p.Y} + origin.Y)};
    }
    // Call this once an object's coordinates have all been converted and before those of the next
    // object are. The flag is cleared here, also when there is no log, so a missed call would put
    // the warning under the name of a later object.
    void CheckRange(const AnsiString& what) {
        if (!clamped_) return;
        clamped_ = false;
        if (owner_.LogSection)
            owner_.LogSection->AddText(cLogWarning,
                                       AnsiToWide(what + " on sheet '" + SheetName() + "' lies outside the range of " +
                                                  IntToStr(static_cast<int32_t>(cMaxMils)) +
                                                  " mils either way that a sheet holds: it is drawn clamped to it."));
    }
    // The part types and decals of the sheet; a design whose sheets share
    // them (read at the top level of the file) finds them on another sheet.
    template <class T>
    const T* FindOnSheets(T* (TPadsLogicSheet::*find)(const AnsiString&) const, const AnsiString& name) const {
        // The sheet's own definition wins over one of the same name elsewhere. After it the other
        // sheets are searched in file order and the first hit is taken. The pointer returned
        // belongs to the sheet that holds it.
        if (const T* found = (sheet_.*find)(name)) return found;
        for (int i = 0; owner_.Structure && i < owner_.Structure->GetSheetCount(); ++i)
            if (const TPadsLogicSheet* s = owner_.Structure->GetSheet(i); s && s != &sheet_)
                if (const T* found = (s->*find)(name)) return found;
        return nullptr;
    }
    const TPadsLogicPartTypeDefinition* FindPartType(const AnsiString& name) const {
        return FindOnSheets(&TPadsLogicSheet::FindPartType, name);
    }
    const TPadsLogicDecal* FindDecal(const AnsiString& name) const {
        return FindOnSheets(&TPadsLogicSheet::FindDecal, name);
    }

    // Only a text that names a title field (one the host has a special
    // string for, or one of the design's fields) is shown as that field: a
    // plain text keeps its words even when its display flag is set.
    bool NamesTitleField(const AnsiString& name) const {
        // PadsFieldToSpecialString gives back its argument when it knows no special string, so a
        // result that differs from the name means the name is in its table. Otherwise the name
        // must match one of the design's own fields, letter case aside.
        if (!SameText(PadsFieldToSpecialString(name), name)) return true;
        if (owner_.Structure)
            for (int i = 0; i < owner_.Structure->GetLogicFieldCount(); ++i)
                if (const TPadsLogicField* f = owner_.Structure->GetLogicField(i); f && SameText(f->Name, name))
                    return true;
        return false;
    }

    // Origin is (0, 0) for a text of the sheet itself and the item's position for a text that
    // belongs to a line item, whose coordinates are relative to that item.
    void Text(const TPadsLogicText& text, const TPadsLogicPoint& origin) {
        ComPtr<ISch_Label> label = Make<ISch_Label>(server_, eSchLabel);
        if (!label) return;
        // A field's text shows the host's special string of that field; it
        // goes onto the sheet first and is then placed like any text.
        const bool field = text.IsField() && NamesTitleField(text.Text);
        if (field) Add(doc_, label.get());
        const_cast<TPadsLogicText&>(text).ApplyTo(label.get());
        // Set after ApplyTo, so that this string is the one that stays. A text "DRAWN BY" becomes
        // "=DrawnBy"; a design field that is not in the table keeps its own name after the equals
        // sign.
        if (field) label->SetState_Text(AnsiToWide("=" + PadsFieldToSpecialString(text.Text)));
        label->SetState_Location(Host(text.Position, origin));
        label->SetState_FontId(FontOf(server_, text));
        CheckRange("The text '" + text.Text + "'");
        if (field) {
            Log("Field text: '" + text.Text + "' added to the sheet.");
            return;
        }
        Add(doc_, label.get());
        Log("Text: '" + text.Text + "' added to the sheet.");
    }
    void Texts() {
        for (TPadsLogicText* t : sheet_.Texts)
            if (t) Text(*t, {0, 0});
    }

    // Straight segments, arcs and circles of a piece, offset by origin.
    int Piece(ISch_BasicContainer* into, const TPadsLogicPiece& piece, const TPadsLogicPoint& origin,
              int32_t partId) {
        // Counts the shapes that could not be created or added, so the caller can tell a full
        // result from a partial one; 0 means that nothing was lost. Shapes already added stay in
        // the container.
        int missing = 0;
        auto place = [&](TPadsLogicPoint p) { return Host(p, origin); };
        const int32_t width = LineWidthCode(piece.Width);
        // Takes the same object twice, once as the interface that Add starts from and once as the
        // one that carries the part number. A null object counts as missing. The part number is
        // set before the object is added, and a partId of 0, used for drawings directly on a
        // sheet, leaves that property alone.
        auto deliver = [&](IUnknown* o, ISch_GraphicalObject* g) {
            if (!g) { ++missing; return; }
            if (partId > 0) g->SetState_OwnerPartId(partId);
            if (!Add(into, o)) ++missing;
        };
        // The two corners of a circle are the ends of a diameter. Corners (0, 0) and (200, 0) give
        // the centre (100, 0) and a radius of 100 mils, which is 1,000,000 host units. A circle
        // piece with another number of corners goes through the segment loop below.
        if (dynamic_cast<const TPadsLogicCirclePiece*>(&piece) && piece.CornerCount() == 2) {
            ComPtr<ISch_Arc> arc = Make<ISch_Arc>(server_, eSchArc);
            if (arc) {
                const TPadsLogicPoint a = piece.GetCorner(0)->Point, b = piece.GetCorner(1)->Point;
                arc->SetState_Location(Host({static_cast<int32_t>((int64_t{a.X} + b.X) / 2),
                                             static_cast<int32_t>((int64_t{a.Y} + b.Y) / 2)},
                                            origin));
                // The radius goes through HostUnits as a real number, since half the distance
                // between two whole-mil points need not be a whole number of mils; Length would
                // cut the fraction off.
                arc->SetState_Radius(HostUnits(SegmentLength(a, b) / 2 * cMil, clamped_));
                arc->SetState_StartAngle(0);
                arc->SetState_EndAngle(360);
                arc->SetState_LineWidth(width);
            }
            deliver(arc.get(), arc.get());
            return missing;
        }
        for (int i = 0; i + 1 < piece.CornerCount(); ++i) {
            const TPadsLogicCoord* a = piece.GetCorner(i);
            const TPadsLogicCoord* b = piece.GetCorner(i + 1);
            if (!a->IsStraight) {
                ComPtr<ISch_Arc> arc = Make<ISch_Arc>(server_, eSchArc);
                if (arc) {
                    // The arc is worked out from its starting corner alone; the next corner only
                    // tells that a segment follows. The shape is in mils, so centre and radius
                    // still pass through the clamping conversion.
                    const TPadsLogicArcShape shape = LogicArcOfCorner(*a);
                    arc->SetState_Location(place(shape.Center));
                    arc->SetState_Radius(Length(shape.Radius));
                    arc->SetState_StartAngle(shape.StartAngle);
                    arc->SetState_EndAngle(shape.EndAngle);
                    arc->SetState_LineWidth(width);
                }
                deliver(arc.get(), arc.get());
            } else if (a->Point != b->Point) {
                // Two equal neighbouring corners are skipped above and do not count as missing, so
                // a repeated point in the file draws no line of zero length and causes no warning.
                ComPtr<ISch_Line> line = Make<ISch_Line>(server_, eSchLine);
                if (line) {
                    line->SetState_Location(place(a->Point));
                    line->SetState_Corner(place(b->Point));
                    line->SetState_LineWidth(width);
                    line->SetState_LineStyle(piece.LineStyle == 255 ? 0 : 2);
                }
                deliver(line.get(), line.get());
            }
        }
        return missing;
    }

    void Lines() {
        for (TPadsLogicLine* item : sheet_.Lines) {
            if (!item) continue;
            for (TPadsLogicPiece* piece : item->Pieces) {
                if (!piece) continue;
                // Part number 0 marks a drawing that belongs to the sheet and not to a component.
                // Piece coordinates are relative to the item, hence its position as the origin.
                const int missing = Piece(doc_, *piece, item->Position, 0);
                CheckRange("The line item '" + item->Name + "'");
                if (missing == 0)
                    Log("Line: '" + item->Name + "' added to sheet  '" + SheetName() + ".");
                else
                    Log(false, "Unable to add line: '" + item->Name + "' to sheet  '" + SheetName() + ".");
            }
            for (TPadsLogicText* t : item->Texts)
                if (t) Text(*t, item->Position);
        }
    }

    // A suffix too long to count stops at the largest part number.
    static int32_t LetterWeight(const AnsiString& s) {
        // Reads the suffix as a number in base 26 from its last character, with A as 1 and Z as
        // 26: "B" gives 2, and "AB" gives 2 + 1 * 26 = 28. Lower case counts like upper case. The
        // sum is kept in 64 bits and checked after each character, so a long suffix returns
        // INT32_MAX before anything can overflow.
        int64_t total = 0, weight = 1;
        int32_t last = 1;
        for (size_t i = s.size(); i-- > 0;) {
            const char c = static_cast<char>(toupper(static_cast<unsigned char>(s[i])));
            if (c >= 'A' && c <= 'Z') last = c - 'A' + 1;
            total += last * weight;
            if (total > INT32_MAX) return INT32_MAX;
            if (weight > INT32_MAX) weight = int64_t{INT32_MAX} + 1;
            else weight *= 26;
        }
        return static_cast<int32_t>(total);
    }

    // The length a pin decal draws: its first open two-point outline that
    // touches (0, 0); 100 without one.
    static int64_t PinDecalLength(const TPadsLogicDecal& pinDecal) {
        for (const TPadsLogicPiece* piece : pinDecal.Pieces) {
            if (!piece || piece->Kind != 0 || piece->CornerCount() != 2) continue;
            const TPadsLogicPoint a = piece->GetCorner(0)->Point, b = piece->GetCorner(1)->Point;
            if (a != TPadsLogicPoint{0, 0} && b != TPadsLogicPoint{0, 0}) continue;
            // Where the two ends differ in height, the height alone is the length, and otherwise
            // the width is. An outline from (0, 0) to (200, 0) gives 200, and one from (0, 0) to
            // (50, 150) gives 150.
            return a.Y != b.Y ? std::abs(int64_t{b.Y} - a.Y) : std::abs(int64_t{b.X} - a.X);
        }
        return 100;
    }

    // A terminal outside the body goes onto its edge with the overhang as
    // its length; one inside or on the edge moves out from its nearest side
    // by the pin decal's length (a tie leaves it, facing right).
    // The rectangle over a decal's piece points (and its terminals when
    // asked); false for a decal without any.
    struct TExtent {
        bool Any = false;
        int32_t Left = 0, Bottom = 0, Right = 0, Top = 0;
        // The first point sets all four sides. Without that the rectangle would start from its
        // zeros and stretch to (0, 0) even for a decal drawn far from it.
        void Take(const TPadsLogicPoint& p) {
            if (!Any) Left = Right = p.X, Bottom = Top = p.Y;
            Left = std::min(Left, p.X), Right = std::max(Right, p.X);
            Bottom = std::min(Bottom, p.Y), Top = std::max(Top, p.Y);
            Any = true;
        }
    };
    // PlacePin asks for the body alone, to measure a terminal against it. SheetSymbol asks for the
    // terminals as well, so that none of them lies outside the symbol.
    static TExtent ExtentOf(const TPadsLogicDecal& decal, bool withTerminals) {
        TExtent e;
        for (const TPadsLogicPiece* piece : decal.Pieces)
            for (int c = 0; piece && c < piece->CornerCount(); ++c) e.Take(piece->GetCorner(c)->Point);
        if (withTerminals)
            for (const TPadsLogicTerminal* t : decal.Terminals)
                if (t) e.Take(t->Position);
        return e;
    }

    // Turns a terminal into a pin by splitting it into a location, a length and a direction in
    // quarter turns. The location and the terminal end up one pin length apart, except in a tie or
    // where the defaults apply. Without a pin decal or a body the pin stays on its terminal with
    // length 100 and direction 0.
    void PlacePin(const TPadsLogicDecal& decal, const TPadsLogicTerminal& terminal, ISch_Pin* pin) {
        // In 64 bits: the file's values may lie far apart.
        int64_t x = terminal.Position.X, y = terminal.Position.Y;
        const TPadsLogicDecal* pinDecal = FindDecal(terminal.PinDecalName);
        int64_t length = 100;
        int32_t orientation = 0;
        const TExtent body = ExtentOf(decal, false);
        const int64_t left = body.Left, bottom = body.Bottom, right = body.Right, top = body.Top;
        if (pinDecal && body.Any) {
            const int64_t l = PinDecalLength(*pinDecal);
            // Right and left are tested before top and bottom, so a terminal beyond a corner
            // counts as a side one. With a body from (0, 0) to (400, 300), a terminal at (500,
            // 100) gives location (400, 100), length 100 and direction 0.
            if (x > right) {
                length = x - right, x = right, orientation = 0;
            } else if (x < left) {
                length = left - x, x = left, orientation = 2;
            } else if (y > top) {
                length = y - top, y = top, orientation = 1;
            } else if (y < bottom) {
                length = bottom - y, y = bottom, orientation = 3;
            } else {
                // Distances to the left, bottom, right and top sides, in that order; the switch
                // below relies on it. With a body from (0, 0) to (400, 300), a terminal at (0,
                // 100) and a decal length of 200, they are 0, 100, 400 and 200. Left wins, so the
                // pin goes to x = 200 with direction 2.
                const int64_t d[4] = {x - left, y - bottom, right - x, top - y};
                int best = 0;
                bool tie = false;
                for (int k = 1; k < 4; ++k) {
                    // A new smallest distance cancels an earlier tie, so the flag ends up true
                    // only when the smallest distance itself occurs twice. Distances 5, 5, 3, 9
                    // are no tie.
                    if (d[k] < d[best]) best = k, tie = false;
                    else if (d[k] == d[best]) tie = true;
                }
                length = l;
                if (!tie) switch (best) {
                        case 0: x += l, orientation = 2; break;
                        case 1: y += l, orientation = 3; break;
                        case 2: x -= l, orientation = 0; break;
                        default: y -= l, orientation = 1; break;
                    }
            }
        }
        const TLocation location{Length(x), Length(y)};
        pin->SetState_PinLength(Length(length));
        pin->SetState_Location(location);
        // The turn is about the pin's own location and comes after that is set, so it changes the
        // direction and leaves the location where it is.
        if (orientation) pin->RotateBy90(location, orientation);
    }

    // The text justification of a label in host terms.
    static int32_t HostJustification(uint8_t justification) {
        // Indexed by the file's justification code, 0 to 8; a larger code falls back to 0 instead
        // of reading past the table.
        static const int32_t table[9] = {0, 2, 6, 8, 1, 7, 3, 5, 4};
        return justification < 9 ? table[justification] : 0;
    }

    // Places and styles a designator, comment or parameter by its label:
    // the label's position beside the part, its quarter turn (two more on a
    // turned part), its justification and font.
    void StyleByLabel(ISch_Label* text, const TPadsLogicAttributeLabel& label, const TPadsLogicPartInstance& part) {
        // Call this after the part has been moved and turned, since the position is that of the
        // label in the file plus the part's position, with no rotation applied to it here. Done
        // earlier, the turn of the part would carry the text along.
        text->SetState_Location(Host(label.Position, part.Position));
        // The two flags add up in quarter turns: a turned label gives 1, a turned part 2 and both
        // together 3.
        text->SetState_Orientation((label.RotationFlag ? 1 : 0) + (part.RotationFlag ? 2 : 0));
        text->SetState_Justification(HostJustification(label.Justification));
        text->SetState_FontId(FontOf(server_, label));
    }

    // One gate's graphics and pins as the given part number; false when the
    // decal's terminals do not match the gate's pins.
    bool BuildGate(ISch_Component* component, const TPadsLogicGate& gate, const TPadsLogicDecal& decal,
                   int32_t partId) {
        for (TPadsLogicPiece* piece : decal.Pieces)
            if (piece) Piece(component, *piece, {0, 0}, partId);
        // Terminals and gate pins are paired by index, so equal counts are what makes
        // GetTerminal(i) below valid for each pin. The graphics are already in the component at
        // this point; a caller that gets false must discard the whole component, as Parts does.
        if (decal.TerminalCount() != gate.PinCount()) {
            failure_ = "its decal '" + decal.Name + "' has " + IntToStr(decal.TerminalCount()) +
                       " terminals for the " + IntToStr(gate.PinCount()) + " pins of its gate";
            return false;
        }
        for (int i = 0; i < gate.PinCount(); ++i) {
            const TPadsLogicGatePin* gp = gate.GetPin(i);
            ComPtr<ISch_Pin> pin = Make<ISch_Pin>(server_, eSchPin);
            if (!pin || !gp) return false;
            pin->SetState_OwnerPartId(partId);
            pin->SetState_Designator(AnsiToWide(IntToStr(gp->PinNumber)));
            pin->SetState_Name(AnsiToWide(gp->PinName));
            pin->SetState_Electrical(PinElectrical(gp->PinType));
            pin->SetState_SwapId_Pin(AnsiToWide(IntToStr(gp->SwapNumber)));
            // The gate's swap value goes onto its pins, so each pin carries both the group it may
            // be swapped in and that of its gate.
            pin->SetState_SwapId_Gate(AnsiToWide(IntToStr(gate.Value)));
            PlacePin(decal, *decal.GetTerminal(i), pin.get());
            Add(component, pin.get());
        }
        return true;
    }

    // Returns false so that a caller can record the reason and leave in a single return statement;
    // Parts writes the reason to the log.
    bool MissingDecal(const AnsiString& name) {
        failure_ = "its gate's decal '" + name + "' is not in the design";
        return false;
    }

    // Rotation code 1 gives a quarter turn; mirror code 1 or 3 mirrors about
    // the position, 2 or 3 then adds a half turn and one more mirror.
    static void RotateAndMirror(ISch_GraphicalObject* object, const TLocation& at, int32_t rotation, int32_t mirror) {
        // The quarter turn comes before the mirrors. Turning and mirroring do not commute, so
        // swapping the steps would leave a turned and mirrored part facing another way.
        if (rotation == 1) object->RotateBy90(at, 1);
        if (mirror == 1 || mirror == 3) object->Mirror(at);
        if (mirror == 2 || mirror == 3) {
            object->RotateBy90(at, 2);
            object->Mirror(at);
        }
    }

    // Builds the component around (0, 0), moves and turns it as a whole, and only then places the
    // texts that have labels. On false or an exception the component is left half built, and Parts
    // destroys it.
    bool Component(const TPadsLogicPartInstance& part, const TPadsLogicPartTypeDefinition& type,
                   ISch_Component* component) {
        // A kind-1 part type is one gate repeated once per listed gate name.
        const bool repeated = type.Kind == 1;
        // A repeated gate needs a part for each listed name, and any other type one for each gate.
        // Both cases give at least 1, so a type with an empty list still has a part.
        const int32_t count = repeated ? std::max(1, type.PinNames.Count())
                                       : (type.GateCount() > 0 ? type.GateCount() : 1);
        AnsiString designator = part.ReferenceName;
        int32_t current = 1;
        const size_t dash = designator.find('-');
        // The reference name carries the gate after its first dash. For a repeated gate the suffix
        // is looked up in the list of names, and an unknown one selects part 1. Otherwise "U1-2"
        // and "U1-B" both give the designator "U1" and part 2, the first as a number and the
        // second through LetterWeight.
        if (dash != AnsiString::npos) {
            const AnsiString suffix = designator.substr(dash + 1);
            designator = designator.substr(0, dash);
            if (repeated) {
                const int at = type.PinNames.IndexOf(suffix);
                current = at >= 0 ? at + 1 : 1;
            } else {
                int32_t n = 0;
                current = TryStrToInt(suffix, n) ? n : LetterWeight(suffix);
            }
        }
        component->SetState_LibReference(AnsiToWide(type.Name));
        component->SetState_PartCount(count);
        component->SetState_CurrentPartID(current);
        if (repeated) {
            const TPadsLogicGate* gate = type.GetGate(0);
            const TPadsLogicDecal* decal = gate ? FindDecal(gate->FirstDecalName()) : nullptr;
            if (!decal) return MissingDecal(gate ? gate->FirstDecalName() : AnsiString());
            // The same gate and decal are built once per part number, so the parts have the same
            // graphics and pins and differ in their owner number.
            for (int32_t id = 1; id <= count; ++id)
                if (!BuildGate(component, *gate, *decal, id)) return false;
        } else {
            for (int g = 0; g < type.GateCount(); ++g) {
                const TPadsLogicGate* gate = type.GetGate(g);
                if (!gate) continue;
                // The part picks one of the gate's decal alternatives.
                const TPadsLogicDecal* decal = FindDecal(gate->GetDecalName(part.AltDecalIndex));
                if (!decal) return MissingDecal(gate->GetDecalName(part.AltDecalIndex));
                // Part numbers start at 1 while gates are indexed from 0. A null gate is passed
                // over without shifting the numbers of the gates after it.
                if (!BuildGate(component, *gate, *decal, g + 1)) return false;
            }
        }
        for (size_t i = 0; i < type.SignalPins.size(); ++i) {
            const TPadsLogicSignalPin* sp = type.SignalPins[i];
            ComPtr<ISch_Pin> pin = Make<ISch_Pin>(server_, eSchPin);
            if (!pin) continue;
            pin->SetState_Designator(AnsiToWide(IntToStr(sp->PinNumber)));
            pin->SetState_Name(AnsiToWide(sp->SignalName));
            // Signal pins have no place in the decal, so they are lined up from x = 40 mils in
            // steps of 10: the third one stands at 60. They are hidden, and the hidden net name
            // carries the signal that they connect to.
            pin->SetState_Location(TLocation{Length(40 + 10 * static_cast<int64_t>(i)), 0});
            pin->SetState_Electrical(7);
            pin->SetState_OwnerPartId(0);
            pin->SetState_IsHidden(true);
            pin->SetState_HiddenNetName(AnsiToWide(sp->SignalName));
            Add(component, pin.get());
        }
        // Parameters with a label are remembered here with that label and styled at the end, once
        // the component has been moved and turned. The ComPtr keeps each parameter alive until
        // then.
        std::vector<std::pair<ComPtr<ISch_Parameter>, const TPadsLogicAttributeLabel*>> styled;
        for (TPadsLogicAttribute* a : part.Attributes) {
            if (!a) continue;
            ComPtr<ISch_Parameter> p = Make<ISch_Parameter>(server_, eSchParameter);
            if (!p) continue;
            p->SetState_Name(AnsiToWide(a->Name));
            p->SetState_Text(AnsiToWide(a->Value));
            const TPadsLogicAttributeLabel* label = part.FindLabel(a->Name);
            // An attribute without a label has no place on the sheet, so its parameter is kept but
            // hidden; with a label, the display flag decides.
            p->SetState_IsHidden(!label || !label->DisplayFlag);
            if (label) styled.emplace_back(p, label);
            if (SameText(a->Name, "Description")) component->SetState_ComponentDescription(AnsiToWide(a->Value));
            Add(component, p.get());
        }
        // Parts are laid out about (0, 0), so moving by the part's position brings that origin
        // onto it. The move comes first because RotateAndMirror then turns about the same
        // position, which leaves the origin in place.
        const TLocation at = Host(part.Position);
        component->MoveByXY(at.X, at.Y);
        RotateAndMirror(component, Host(part.Position), part.RotationFlag ? 1 : 0, part.Orientation);
        // The labels place their texts where the file shows them, after the
        // part is turned: they keep their own orientation.
        // The part's first two display flags show its designator and its
        // part type.
        ComPtr<ISch_Designator> d;
        if (SUCCEEDED(component->GetState_SchDesignator(*d.put())) && d) {
            d->SetState_Text(AnsiToWide(designator));
            d->SetState_IsHidden(!part.DisplayFlag1);
            if (const TPadsLogicAttributeLabel* label = part.FindLabel("REF-DES")) StyleByLabel(d.get(), *label, part);
        }
        ComPtr<ISch_Parameter> c;
        if (SUCCEEDED(component->GetState_SchComment(*c.put())) && c) {
            c->SetState_Text(AnsiToWide(type.Name));
            c->SetState_IsHidden(!part.DisplayFlag2);
            if (const TPadsLogicAttributeLabel* label = part.FindLabel("PART-TYPE")) StyleByLabel(c.get(), *label, part);
        }
        for (auto& [parameter, label] : styled) StyleByLabel(parameter.get(), *label, part);
        return true;
    }

    // Covers pin types 0 to 9 and throws on others. The exception passes through SheetSymbol, so
    // no entry is made with a guessed direction.
    static int32_t EntryIOType(uint8_t pinType) {
        switch (pinType) {
            case 0: case 3: return 1;
            case 1: return 3;
            case 2: case 5: return 2;
            case 4: case 6: case 7: case 8: case 9: return 0;
            default: throw Exception("Assertion failure (PadsLogicTranslator: sheet entry pin type)");
        }
    }

    // A hierarchical part: a sheet symbol over its gate decal's extent with
    // a sheet entry per terminal on the side the terminal stands on; its file
    // name is the sub-sheet's document. False when a decal's terminals do not
    // match its gate's pins or a terminal has no pin decal.
    bool SheetSymbol(const TPadsLogicPartInstance& part, const TPadsLogicPartTypeDefinition& type,
                     ISch_SheetSymbol* symbol) {
        symbol->SetState_Location(TLocation{0, 0});
        ComPtr<ISch_SheetName> name;
        if (SUCCEEDED(symbol->GetState_SheetName(*name.put())) && name) {
            name->SetState_Text(AnsiToWide(part.ReferenceName));
            name->SetState_IsHidden(!part.DisplayFlag1);
        }
        ComPtr<ISch_SheetFileName> fileName;
        if (SUCCEEDED(symbol->GetState_SheetFileName(*fileName.put())) && fileName) {
            fileName->SetState_IsHidden(true);
            // The symbol finds its sub-sheet by sheet number and takes the name from
            // PadsLogicSheetDocumentName. TranslateAllSheets starts from the same function when it
            // names a file, so a change to the naming belongs there and not here.
            for (int i = 0; i < owner_.Structure->GetSheetCount(); ++i)
                if (const TPadsLogicSheet* s = owner_.Structure->GetSheet(i); s && s->SheetNumber == part.SubSheetNumber)
                    fileName->SetState_Text(AnsiToWide(PadsLogicSheetDocumentName(*s)));
        }
        for (int g = 0; g < type.GateCount(); ++g) {
            const TPadsLogicGate* gate = type.GetGate(g);
            if (!gate) continue;
            const TPadsLogicDecal* decal = FindDecal(gate->FirstDecalName());
            if (!decal) throw Exception("Assertion failure (PadsLogicTranslator: the gate decal " +
                                        gate->FirstDecalName() + " is missing)");
            const TExtent extent = ExtentOf(*decal, true);
            const int32_t left = extent.Left, bottom = extent.Bottom, right = extent.Right, top = extent.Top;
            // The symbol is anchored at its top left corner, with the size counted to the right
            // and downwards. The terminals are part of the extent, so an entry's distance from
            // that corner is not negative.
            symbol->SetState_Location(Host({left, top}));
            symbol->SetState_XSize(Length(int64_t{right} - left));
            symbol->SetState_YSize(Length(int64_t{top} - bottom));
            if (decal->TerminalCount() != gate->PinCount()) return false;
            for (int i = 0; i < decal->TerminalCount(); ++i) {
                const TPadsLogicTerminal& t = *decal->GetTerminal(i);
                if (!FindDecal(t.PinDecalName)) return false;
                const TPadsLogicGatePin* pin = gate->GetPin(i);
                ComPtr<ISch_SheetEntry> entry = Make<ISch_SheetEntry>(server_, eSchSheetEntry);
                if (!entry || !pin) return false;
                entry->SetState_Style(2);
                // Right and left sides count from the top; the top and bottom
                // sides (left open by the format) count from the left edge.
                if (t.Position.X >= right) {
                    entry->SetState_Side(1);
                    entry->SetState_DistanceFromTop(Length(int64_t{top} - t.Position.Y));
                } else if (t.Position.X <= left) {
                    entry->SetState_Side(0);
                    entry->SetState_DistanceFromTop(Length(int64_t{top} - t.Position.Y));
                } else {
                    entry->SetState_Side(t.Position.Y < top ? 3 : 2);
                    entry->SetState_DistanceFromTop(Length(int64_t{t.Position.X} - left));
                }
                // An entry needs a name to be told apart by, so a pin without one is shown under
                // its number.
                entry->SetState_Name(AnsiToWide(pin->PinName.empty() ? IntToStr(pin->PinNumber) : pin->PinName));
                entry->SetState_IOType(EntryIOType(pin->PinType));
                Add(symbol, entry.get());
            }
        }
        const TLocation at = Host(part.Position);
        symbol->MoveByXY(at.X, at.Y);
        RotateAndMirror(symbol, Host(part.Position), part.RotationFlag ? 1 : 0, part.Orientation);
        // The REF-DES label places the name where the file shows it.
        if (const TPadsLogicAttributeLabel* label = part.FindLabel("REF-DES"); label && name)
            StyleByLabel(name.get(), *label, part);
        return true;
    }

    void Parts() {
        for (TPadsLogicPartInstance* part : sheet_.Parts) {
            if (!part) continue;
            const TPadsLogicPartTypeDefinition* type = FindPartType(part->PartTypeName);
            // A hierarchical part whose type is not found takes the ordinary branch below, which
            // reports the missing type by name.
            if (part->Hierarchical && type) {
                ComPtr<ISch_SheetSymbol> symbol = Make<ISch_SheetSymbol>(server_, eSchSheetSymbol);
                bool added = false;
                try {
                    // Built first and added last: the document does not receive a symbol that
                    // SheetSymbol gave up on. A std::exception from one part is caught here, so
                    // the remaining parts of the sheet are still drawn.
                    added = symbol && SheetSymbol(*part, *type, symbol.get()) && Add(doc_, symbol.get());
                } catch (const std::exception&) {
                    added = false;
                }
                // An object that did not reach the document has no container to own it, so the
                // server is told to destroy it. This also covers a finished symbol that Add was
                // refused.
                if (symbol && !added) server_->DestroySchObject(symbol.as<ISch_BasicContainer>().get());
                if (added) ++owner_.PartsPlaced;
                CheckRange("The part '" + part->ReferenceName + "'");
                // A symbol that cannot be built is named, as a part is.
                if (!added)
                    Log(false, "Unable to add part: '" + part->ReferenceName + "' to sheet  '" + SheetName() + ".");
                continue;
            }
            bool added = false;
            // Cleared for each part, so that the reason for an earlier failure is not logged again
            // for this one.
            failure_.clear();
            if (type) {
                ComPtr<ISch_Component> component = Make<ISch_Component>(server_, eSchComponent);
                try {
                    added = component && Component(*part, *type, component.get()) && Add(doc_, component.get());
                } catch (const std::exception& e) {
                    added = false;
                    failure_ = e.what();
                }
                if (component && !added) server_->DestroySchObject(component.as<ISch_BasicContainer>().get());
                if (added) ++owner_.PartsPlaced;
            } else {
                failure_ = "the part type '" + part->PartTypeName + "' is not in the design";
            }
            // Called whether or not the part was added, because a failed build may have raised the
            // flag as well, and the next part must start with it cleared.
            CheckRange("The part '" + part->ReferenceName + "'");
            Log(added, AnsiString(added ? "Added part: '" : "Unable to add part: '") + part->ReferenceName +
                "' to sheet  '" + SheetName() + ".");
            // Why a part is left out, right after the line that names it.
            if (!added && !failure_.empty()) Log("The part '" + part->ReferenceName + "' is left out: " + failure_ + ".");
        }
    }

    void Buses() {
        for (TPadsLogicBus* bus : sheet_.Buses) {
            if (!bus || bus->Points.empty()) continue;
            ComPtr<ISch_Bus> b = Make<ISch_Bus>(server_, eSchBus);
            if (!b) continue;
            b->SetState_Location(Host(bus->Points.front()));
            b->SetState_Text(AnsiToWide(bus->Name));
            b->SetState_LineWidth(2);
            b->SetState_LineStyle(1);
            b->SetState_VerticesCount(static_cast<int32_t>(bus->Points.size()));
            // Vertices are numbered from 1 in the host and from 0 in the file's list, hence the
            // added one. Their count is set before the vertices are filled in.
            for (size_t i = 0; i < bus->Points.size(); ++i)
                b->SetState_Vertex(static_cast<int32_t>(i) + 1, Host(bus->Points[i]));
            CheckRange("The bus '" + bus->Name + "'");
            Add(doc_, b.get());
        }
    }

    void Wires() {
        for (int i = 0; i < sheet_.ConnectionCount(); ++i) {
            TPadsLogicConnection* c = sheet_.GetConnection(i);
            if (!c || c->Points.empty()) continue;
            ComPtr<ISch_Wire> w = Make<ISch_Wire>(server_, eSchWire);
            if (!w) continue;
            // The wire carries its signal name as its own text; the label that shows the net on
            // the sheet is a separate object made by NetLabels.
            w->SetState_Text(AnsiToWide(c->SignalName));
            w->SetState_LineWidth(1);
            w->SetState_LineStyle(0);
            w->SetState_Location(Host(c->Points.front()));
            w->SetState_VerticesCount(static_cast<int32_t>(c->Points.size()));
            for (size_t k = 0; k < c->Points.size(); ++k)
                w->SetState_Vertex(static_cast<int32_t>(k) + 1, Host(c->Points[k]));
            CheckRange("A wire of the signal '" + c->SignalName + "'");
            Add(doc_, w.get());
        }
    }

    void Junctions() {
        for (TPadsLogicTieDot* dot : sheet_.TieDots) {
            if (!dot) continue;
            ComPtr<ISch_Junction> j = Make<ISch_Junction>(server_, eSchJunction);
            if (!j) continue;
            j->SetState_Location(Host(dot->Position));
            CheckRange("The junction '" + dot->Name + "'");
            Add(doc_, j.get());
        }
    }

    // The sheet's grid snapping: the nearest multiple of the snap grid (halves
    // away from zero) while snapping is on.
    int32_t Snap(int32_t value) const {
        bool on = false;
        int32_t grid = 0;
        if (FAILED(doc_->GetState_SnapGridOn(on)) || !on || FAILED(doc_->GetState_SnapGridSize(grid)) || grid <= 0)
            return value;
        // Half a grid step is added to the magnitude, and the sign is put back after the division.
        // With a grid of 100,000, the value 250,000 gives 300,000 and -250,000 gives -300,000. The
        // sum is in 64 bits, and a grid that is off, unreadable or not positive returns the value
        // unchanged.
        const int64_t half = grid / 2, v = value;
        const int64_t n = v >= 0 ? (v + half) / grid : -((-v + half) / grid);
        return static_cast<int32_t>(n * grid);
    }

    // A label centred on the segment's middle across its run, snapped; back
    // to the snapped middle itself when that would leave the segment.
    void PlaceOnSegment(ISch_NetLabel* label, const TLocation& a, const TLocation& b, bool vertical) {
        const TLocation m{static_cast<int32_t>((int64_t{a.X} + b.X) / 2), static_cast<int32_t>((int64_t{a.Y} + b.Y) / 2)};
        TCoordRect box{};
        // The label is put on the middle first and its box measured there, so text and orientation
        // must already be set. With a run from 0 to 1,000,000, a box 200,000 wide and a grid of
        // 100,000, x becomes 400,000. A box 1,200,000 wide would give -100,000, which is off the
        // run, so x falls back to 500,000.
        label->SetState_Location(m);
        label->GetState_BoundingRectangle(box);
        if (vertical) {
            const int32_t y = Snap(m.Y - (box.Top - box.Bottom) / 2);
            const bool off = y < std::min(a.Y, b.Y) || y > std::max(a.Y, b.Y);
            label->SetState_Location(TLocation{m.X, off ? Snap(m.Y) : y});
        } else {
            const int32_t x = Snap(m.X - (box.Right - box.Left) / 2);
            const bool off = x < std::min(a.X, b.X) || x > std::max(a.X, b.X);
            label->SetState_Location(TLocation{off ? Snap(m.X) : x, m.Y});
        }
    }

    // Puts one label on each group of connected wires, at its longest segment, and one on each
    // bus. The builder groups the sheet's connections itself and does not need the wires drawn
    // before.
    void NetLabels() {
        TLinkedNetBuilder builder;
        builder.Build(&sheet_);
        for (int i = 0; i < builder.Count(); ++i) {
            TPadsLogicPoint p1, p2;
            // False means that no connection of the net has two points, so there is no segment to
            // put a label on.
            if (!builder.Items(i)->FindLongestSegment(p1, p2)) continue;
            ComPtr<ISch_NetLabel> label = Make<ISch_NetLabel>(server_, eSchNetLabel);
            if (!label) continue;
            label->SetState_Text(AnsiToWide(builder.Items(i)->Name));
            label->SetState_Orientation(p1.X == p2.X ? 1 : 0);
            // A label is positioned only once the sheet has accepted it. The direction of the
            // segment decides both the turn of the label and the axis along which it is centred,
            // and both use the same test on X.
            if (Add(doc_, label.get())) PlaceOnSegment(label.get(), Host(p1), Host(p2), p1.X == p2.X);
            CheckRange("The net label '" + builder.Items(i)->Name + "'");
        }
        for (TPadsLogicBus* bus : sheet_.Buses) {
            if (!bus || bus->Points.empty()) continue;
            // Picks the leftmost point of the bus, and the highest of several equally far left, so
            // the label's place does not depend on the direction in which the bus was drawn.
            TPadsLogicPoint at = bus->Points.front();
            for (const TPadsLogicPoint& p : bus->Points)
                if (p.X < at.X || (p.X == at.X && p.Y > at.Y)) at = p;
            AnsiString name = bus->Name;
            // Rewrites a range from the file's colon to the two dots used here: "D[0:7]" becomes
            // "D[0..7]". The search goes on two characters further, just past the dots it put in.
            for (size_t k = name.find(':'); k != AnsiString::npos; k = name.find(':', k + 2)) name.replace(k, 1, "..");
            ComPtr<ISch_NetLabel> label = Make<ISch_NetLabel>(server_, eSchNetLabel);
            if (!label) continue;
            label->SetState_Text(AnsiToWide(name));
            label->SetState_Orientation(0);
            label->SetState_Location(Host(at));
            CheckRange("The net label '" + name + "'");
            Add(doc_, label.get());
        }
    }

    void OffPageReferences() {
        for (TPadsLogicOffPageReference* r : sheet_.OffPageReferences) {
            if (!r) continue;
            // Converted once and checked at once, since the branches below use this point both as
            // a location and as the centre of their turns.
            const TLocation at = Host(r->Position);
            CheckRange("The off-page reference '" + r->Name + "'");
            const AnsiString symbol = UpperCase(r->SymbolName);
            if (symbol.find("$PWR_SYMS") != AnsiString::npos || symbol.find("$GND_SYMS") != AnsiString::npos) {
                const bool power = symbol.find("PWR_SYMS") != AnsiString::npos;
                ComPtr<ISch_PowerObject> port = Make<ISch_PowerObject>(server_, eSchPowerObject);
                bool added = false;
                if (port) {
                    port->SetState_Location(at);
                    port->SetState_ShowNetName(true);
                    port->SetState_Text(AnsiToWide(r->Name));
                    port->SetState_Style(power ? 2 : 4);
                    // The base direction of the symbol, one quarter turn for power and three for
                    // ground, is applied before the turn and mirror from the file, which are
                    // relative to it.
                    port->RotateBy90(at, power ? 1 : 3);
                    RotateAndMirror(port.get(), at, r->Flag ? 1 : 0, r->Orientation);
                    added = Add(doc_, port.get());
                }
                Log(added, AnsiString(added ? "Added offpage ref as pwr port: '" : "Unable to add offpage ref as pwr port: '") +
                    r->Name + "' to sheet  '" + SheetName() + ".");
            } else if (symbol == "$OSR_SYMS" || symbol == "@TERM") {
                ComPtr<ISch_Port> port = Make<ISch_Port>(server_, eSchPort);
                bool added = false;
                if (port) {
                    // The port is 300 mils wide and its location is its left end. With a value of
                    // 0 it starts 300 mils to the left, so its right end falls on the reference
                    // point. Turns are made about that point, so this end stays there. The point
                    // is already clamped, so the subtraction cannot overflow.
                    port->SetState_Location(r->Value == 0 ? TLocation{at.X - 300 * cMil, at.Y} : at);
                    port->SetState_Width(300 * cMil);
                    port->SetState_Name(AnsiToWide(r->Name));
                    port->SetState_Style(2);
                    port->SetState_IOType(0);
                    RotateAndMirror(port.get(), at, r->Flag ? 1 : 0, r->Orientation);
                    added = Add(doc_, port.get());
                }
                Log(added, AnsiString(added ? "Added offpage ref as port: '" : "Unable to add offpage ref: '") + r->Name +
                    "' to sheet  '" + SheetName() + ".");
            }
        }
    }

    TPadsLogicTranslator& owner_;
    TPadsLogicSheet& sheet_;
    ISch_Document* doc_;
    ISch_ServerInterface* server_;
    bool clamped_ = false;  // a coordinate of the object being made was clamped
    AnsiString failure_;    // why the part being made could not be built
};

}  // namespace

// Returns false and leaves p1 and p2 as they were when no connection has at least two points. The
// comparison is strict, so of several equally long segments the first in the net's order wins and
// the label's place is repeatable.
bool TLinkedNet::FindLongestSegment(TPadsLogicPoint& p1, TPadsLogicPoint& p2) const {
    bool found = false;
    for (const TPadsLogicConnection* c : Connections) {
        if (c->Points.size() < 2) continue;
        // The first segment found seeds the result, so the comparisons below do not depend on what
        // the caller had in p1 and p2.
        if (!found) {
            p1 = c->Points[0];
            p2 = c->Points[1];
            found = true;
        }
        for (size_t j = 0; j + 1 < c->Points.size(); ++j)
            if (SegmentLength(c->Points[j], c->Points[j + 1]) > SegmentLength(p1, p2)) {
                p1 = c->Points[j];
                p2 = c->Points[j + 1];
            }
    }
    return found;
}

// Splits the sheet's connections into nets: groups of one signal name that hang together through
// shared ends. Two separate groups of the same name become two nets, and NetLabels then labels
// each of them. Nets from an earlier call are dropped first. The nets refer to the sheet's own
// connections, so the sheet must outlive them.
void TLinkedNetBuilder::Build(TPadsLogicSheet* sheet) {
    Nets.clear();
    if (!sheet) return;
    std::vector<TPadsLogicConnection*> work;
    for (int i = 0; i < sheet->ConnectionCount(); ++i)
        if (TPadsLogicConnection* c = sheet->GetConnection(i)) work.push_back(c);
    // Only connections of one signal name (letter case aside) join: each
    // name's connections in file order, so that a net gathers them in the
    // order a scan of all of them would, without that scan for every one.
    std::unordered_map<AnsiString, std::vector<size_t>> byName;
    std::vector<const std::vector<size_t>*> nameOf(work.size());
    for (size_t i = 0; i < work.size(); ++i) byName[UpperCase(work[i]->SignalName)].push_back(i);
    for (size_t i = 0; i < work.size(); ++i) nameOf[i] = &byName[UpperCase(work[i]->SignalName)];
    std::vector<bool> taken(work.size(), false);
    // Each net starts at the first connection no net has taken yet.
    for (size_t seed = 0; seed < work.size(); ++seed) {
        if (taken[seed]) continue;
        taken[seed] = true;
        std::vector<TPadsLogicConnection*> group{work[seed]};
        const std::vector<size_t>& sameName = *nameOf[seed];
        // The group grows while this loop runs, so connections found through a neighbour are
        // themselves searched for neighbours. If wire 1 touches 2 and 2 touches 3, a start at 1
        // also brings in 3. An index is used because push_back may move the vector's storage.
        for (size_t m = 0; m < group.size(); ++m)
            for (size_t k : sameName)
                if (!taken[k] && work[k]->SharesEndWith(*group[m])) {
                    group.push_back(work[k]);
                    taken[k] = true;
                }
        // The net takes its name, in the letter case found there, from the connection it started
        // with, which is the first of the group in file order.
        auto net = std::make_unique<TLinkedNet>(sheet, group.front()->SignalName);
        for (TPadsLogicConnection* c : group) net->Add(c);
        Nets.push_back(std::move(net));
    }
}

// Finds the host's special string for a title field, letter case aside: "Drawn By" gives
// "DrawnBy". An unknown name comes back unchanged, and NamesTitleField relies on that to tell the
// two cases apart.
AnsiString PadsFieldToSpecialString(const AnsiString& name) {
    static const char* const table[][2] = {
        {"FILENAME", "DocumentName"},      {"CURRENT DATE", "CurrentDate"},    {"CURRENT TIME", "CurrentTime"},
        {"SHEET NUMBER", "SheetNumber"},   {"NUMBER OF SHEETS", "SheetTotal"}, {"MODIFIED DATE", "ModifiedDate"},
        {"APPROVED BY", "ApprovedBy"},     {"CHECKED BY", "CheckedBy"},        {"COMPANY NAME", "CompanyName"},
        {"DRAWING NUMBER", "DocumentNumber"}, {"DRAWN BY", "DrawnBy"},         {"SHEET NAME", "DocumentName"}};
    const AnsiString upper = UpperCase(name);
    for (const auto& row : table)
        if (upper == row[0]) return row[1];
    return name;
}

// Makes a file name out of a sheet name, without a folder. A sheet named "$$$NONE" with number 3
// gives "Sheet 3.SchDoc", and "CPU/IO" gives "CPU_IO.SchDoc". Different sheet names can therefore
// end in the same file name.
AnsiString PadsLogicSheetDocumentName(const TPadsLogicSheet& sheet) {
    AnsiString name = sheet.SheetName == "$$$NONE" ? "Sheet " + IntToStr(sheet.SheetNumber) : sheet.SheetName;
    for (char& c : name)
        if (AnsiString("\"*/:;<=>?\\|").find(c) != AnsiString::npos) c = '_';
    return name + ".SchDoc";
}

TPadsLogicTranslator::TPadsLogicTranslator(const AnsiString& outputPath, TPadsFileStructure* structure)
    : OutputPath(outputPath), Structure(structure) {}

// Throws on null, so a translation without a project is one where this was not called. In that
// case TranslateAllSheets fills further sheets only if Target is set.
void TPadsLogicTranslator::SetProject(IProject* project) {
    if (!project) throw Exception("Assertion failure");
    Project = project;
}

// Gives the names as they derive from the sheets. TranslateAllSheets may still add a number when a
// file of that name exists; the paths actually saved are in Written.
void TPadsLogicTranslator::ListSheetNames(TStringList& list) const {
    for (int i = 0; i < Structure->GetSheetCount(); ++i)
        if (const TPadsLogicSheet* sheet = Structure->GetSheet(i)) list.Add(PadsLogicSheetDocumentName(*sheet));
}

namespace {

// Tells the schematic server a code (13 before a translation, 14 after).
void SendServerMessage(int32_t code) {
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    ComPtr<ISch_ServerMessages> messages = server ? server.as<ISch_ServerMessages>() : nullptr;
    if (messages) messages->ProcessServerMessage(code);
}

// Code 13 now, code 14 when the translation is left (also by an exception).
struct TServerMessageBracket {
    TServerMessageBracket() { SendServerMessage(13); }
    ~TServerMessageBracket() { SendServerMessage(14); }
};

}  // namespace

// Brings the three rule options in line with what the design holds. A group of rules that is
// present is switched on and left unlocked; one that is absent is switched off and locked, so that
// it cannot be chosen.
void ApplyRuleAvailability(const TPadsFileStructure& structure, TPADSImporterOption& options) {
    options.UnlockAll();
    options.SetImportClearanceRules(structure.HasClearanceRules);
    options.SetImportRoutingRules(structure.HasRoutingRules);
    options.SetImportHighSpeedRules(structure.HasHighSpeedRules);
    options.SetLock(TPADSImporterOption::oImportClearanceRules, !structure.HasClearanceRules);
    options.SetLock(TPADSImporterOption::oImportRoutingRules, !structure.HasRoutingRules);
    options.SetLock(TPADSImporterOption::oImportHighSpeedRules, !structure.HasHighSpeedRules);
}

namespace {

// The status handler's texts, saved now and given back when the translation
// is left (also by an exception).
struct TSavedStatus {
    explicit TSavedStatus(IHandler_Status* status) : Status(status) {
        if (Status) Status->PushTexts();
    }
    ~TSavedStatus() {
        if (!Status) return;
        // The translation's own progress is ended before the texts are given back, and only if one
        // was begun; a run that stops before that leaves the caller's progress untouched.
        if (progress) Status->FinishProgress();
        Status->PopTexts();
    }
    bool progress = false;  // the translation began a progress of its own
    IHandler_Status* Status;
};

// The busy cursor while the sheets are made.
struct TBusyCursor {
    TBusyCursor() { Host_BeginCursor(static_cast<uint16_t>(-11)); }
    ~TBusyCursor() { Host_EndCursor(); }
};

}  // namespace

// Counts texts, lines, parts and buses, the same four that the progress step in TranslateAllSheets
// adds up. Keep the two in line, or the progress ends short of its total or runs past it. The sum
// is made in 64 bits and capped at INT32_MAX.
int32_t TPadsLogicTranslator::CountItems() const {
    int64_t total = 0;
    for (int i = 0; i < Structure->GetSheetCount(); ++i)
        if (const TPadsLogicSheet* sheet = Structure->GetSheet(i))
            total += static_cast<int64_t>(sheet->Texts.size()) + sheet->Lines.size() + sheet->Parts.size() +
                     sheet->Buses.size();
    return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}

// Needs ItemTotal to be set, since that is the length of the progress it starts. A progress
// already running is finished first. Without a status handler nothing happens and progressBegun_
// keeps its value, which tells TSavedStatus whether there is something to finish.
void TPadsLogicTranslator::BeginProgress() {
    if (!Status) return;
    progressBegun_ = true;
    Status->FinishProgress();
    Status->StartProgress(ItemTotal);
    Status->SetText1(u"Translating Sheets...");
    Status->SetText2(u"Translating Sheets...");
}

bool TPadsLogicTranslator::TranslateWithOptions(const TPADSImporterOption& options) {
    ApplyRuleAvailability(*Structure, Options);
    // The caller's options have the last word: the locks derived from the design are lifted, the
    // given values are assigned, and the given locks are copied after them.
    TPADSImporterOption given;
    options.AssignTo(given);
    Options.UnlockAll();
    given.AssignTo(Options);
    options.CopyLocksTo(Options);
    ItemTotal = CountItems();
    // The guards are undone in reverse order of their declaration: first the cursor, then the
    // closing message to the server, and last the status texts.
    TSavedStatus saved(Status);
    TServerMessageBracket bracket;
    TBusyCursor busy;
    BeginProgress();
    saved.progress = progressBegun_;
    TranslateAllSheets();
    return true;
}

// A hook for the options dialog. While it is null, TranslateSheets goes on without asking; once
// set, it receives the options to edit, and a false result cancels the translation.
TPadsLogicOptionsDialogRun PadsLogicOptionsDialog = nullptr;


bool TPadsLogicTranslator::TranslateSheets() {
    ApplyRuleAvailability(*Structure, Options);
    ItemTotal = CountItems();
    // These two guards stand before the early returns below, so a cancelled run also sends both
    // server messages and gives the status texts back. No progress has been begun by then, so none
    // is finished.
    TSavedStatus saved(Status);
    TServerMessageBracket bracket;
    // In test mode the dialog is not shown and nothing is translated.
    if (IsTestModeOn()) return false;
    if (PadsLogicOptionsDialog && !PadsLogicOptionsDialog(Options, *Structure)) return false;
    TBusyCursor busy;
    BeginProgress();
    saved.progress = progressBegun_;
    TranslateAllSheets();
    return true;
}

namespace {

// The host's open document of a path; nullptr when none is open there.
ComPtr<IServerDocument> OpenDocumentOf(IClient* client, const AnsiString& path) {
    if (!client) return nullptr;
    const WideString wide = AnsiToWide(path);
    return ComFetch<IServerDocument>([&](IServerDocument*& d) { return client->GetDocumentByPath(wide, d); });
}

}  // namespace

// Goes through the sheets in file order and finds or creates a document for each. The first sheet
// goes into Target when that is set. The others get files beside OutputPath, are saved there and
// are noted in Written. A sheet whose document cannot be reached is passed over and the rest still
// run.
void TPadsLogicTranslator::TranslateAllSheets() {
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    ComPtr<IClient> client = GetClient();
    const uint8_t code = Structure->GetSheetSize();
    const TPadsSheetSize& size = cSheetSizes[code < std::size(cSheetSizes) ? code : 4];
    // A design of no sheet makes nothing: said as an error, not passed over.
    if (Structure->GetSheetCount() == 0 && LogSection)
        LogSection->AddText(cLogError, u"The design holds no sheet: nothing is imported.");
    for (int i = 0; i < Structure->GetSheetCount(); ++i) {
        TPadsLogicSheet* sheet = Structure->GetSheet(i);
        if (!sheet) continue;
        // The progress moves on by the sheet's items once it is done with.
        struct TStepAfter {
            IHandler_Status* status;
            size_t items;
            ~TStepAfter() {
                if (status && items) status->StepProgress(static_cast<int32_t>(std::min<size_t>(items, INT32_MAX)));
            }
        } stepAfter{Status, sheet->Texts.size() + sheet->Lines.size() + sheet->Parts.size() + sheet->Buses.size()};
        // The editor's road fills the document it opened with the first
        // sheet; that document is the host's to save.
        if (Target && i == 0) {
            FillSheet(*sheet, Target, server.get(), size);
            continue;
        }
        AnsiString path = IncludeTrailingPathDelimiter(ExtractFilePath(OutputPath)) +
                          PadsLogicSheetDocumentName(*sheet);
        // A sheet already there is never replaced: a free name beside it.
        if (std::filesystem::exists(path)) {
            // The base is taken once, before the loop, so the numbers do not pile up:
            // "Main.SchDoc" is followed by "Main_1.SchDoc" and then "Main_2.SchDoc" until a name
            // is free.
            const AnsiString base = ChangeFileExt(path, "");
            for (int n = 1; std::filesystem::exists(path); ++n) path = base + "_" + IntToStr(n) + ".SchDoc";
            if (LogSection)
                LogSection->AddText(cLogWarning, AnsiToWide("A document of the name exists; the import writes " +
                                                            ExtractFileName(path) + "."));
        }
        // A sheet the import opens is closed once it is saved, unless a
        // document was open there before.
        const bool wasOpen = OpenDocumentOf(client.get(), path) != nullptr;
        ComPtr<IServerDocument> document;
        OpenOrCreateDocument(path, "SCH", "Binary", document, true);
        // A null client switches the closing off, which is how a document that was open before
        // stays open. It is declared after the ComPtr of the document and so runs before that
        // reference is released.
        struct TCloseOpened {
            IClient* client;
            IServerDocument* document;
            ~TCloseOpened() {
                if (client && document) client->CloseDocument(document);
            }
        } closeOpened{wasOpen ? nullptr : client.get(), document.get()};
        ISch_Document* raw = nullptr;
        if (!document || !server || FAILED(server->GetSchDocumentByPath(AnsiToWide(path), raw)) || !raw) continue;
        // Takes over the reference that GetSchDocumentByPath returned, so it is released at the
        // end of this pass. Target, by contrast, is used as it is and not released here.
        ComPtr<ISch_Document> doc = ComPtr<ISch_Document>::attach(raw);
        // The wizard's road always has a project; the editor's road has none
        // and still fills and saves the sheets beside its document.
        if (!Project && !Target) continue;
        if (Project) OleCheck(Project->AddSourceDocument(AnsiToWide(path)));
        FillSheet(*sheet, doc.get(), server.get(), size);
        SaveDocumentAs(document.get(), true, "SCH Binary Files");
        // Reached only after the save call has returned, so the list does not name a sheet whose
        // document was skipped.
        Written.Add(path);
    }
}

// Prepares a document and draws the sheet into it, whether it is the editor's own or one made by
// the import. It does not save; that is left to the caller.
void TPadsLogicTranslator::FillSheet(TPadsLogicSheet& sheet, ISch_Document* doc, ISch_ServerInterface* server,
                                     const TPadsSheetSize& size) {
    {
        doc->SetState_UseCustomSheet(true);
        doc->SetState_CustomSheetStyle(AnsiToWide(size.Style));
        doc->SetState_CustomX(size.Width * cMil);
        doc->SetState_CustomY(size.Height * cMil);
        bool clamped = false;
        // Comes before the drawing because the label placement reads this grid back from the
        // document. The clamp flag is a local one, as the writer with its own flag does not exist
        // yet.
        doc->SetState_SnapGridSize(HostLength(Structure->GetUserGridX(), clamped));
        if (clamped && LogSection)
            LogSection->AddText(cLogWarning, AnsiToWide("The user grid of " + IntToStr(Structure->GetUserGridX()) +
                                                        " mils is more than a sheet holds: it is clamped."));
        for (int f = 0; f < Structure->GetLogicFieldCount(); ++f) {
            const TPadsLogicField* field = Structure->GetLogicField(f);
            if (!field) continue;
            // Looked up under the host's name for the field, so a parameter that the document
            // already has receives the value instead of a second one being added beside it.
            ComPtr<ISch_Parameter> existing = FindSchParameterByName(doc, PadsFieldToSpecialString(field->Name));
            if (existing) {
                existing->SetState_Text(AnsiToWide(field->Value));
                continue;
            }
            ComPtr<ISch_Parameter> p = Make<ISch_Parameter>(server, eSchParameter);
            if (!p) continue;
            field->WriteTo(p.get());
            doc->AddSchObject(p.as<ISch_BasicContainer>().get());
            if (LogSection) LogSection->AddText(cLogEvent, AnsiToWide("Field: '" + field->Name + "' added to the design."));
        }
        TSheetWriter(*this, sheet, doc, server).Write();
    }
}
