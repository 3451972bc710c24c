/*
 * Reads the drawing objects of a schematic, with their fonts and text styles, into fields, and
 * holds the helpers used when they are built. CreateDrawObject turns a keyword into an object,
 * whose Load then reads the group: LoadGroup hands each token to a lambda that consumes the value
 * and answers eRead, eChildLoaded for a nested object that read itself, or eUnknown. Work that
 * depends on several values waits until LoadGroup returns, since they may come in differing order.
 * At build time TextStyleFont resolves a style name through the loaded library, and Finish puts a
 * host object into its container.
 */
#include "LintelDrawing.h"

#include <cmath>

#include "LintelKeywords.h"
#include "LintelLibrary.h"
#include "LintelSchUtil.h"
#include "RT_ClientServerInterface.h"
#include "Rt_Schematic.h"
#include "SysUtils.h"
#include "YZANParser.h"

namespace lintel {

// Gives nil when there is no schematic server, so callers must test the result before using it.
ComPtr<ISch_BasicContainer> NewSchObject(int32_t kind, int32_t creationMode) {
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    if (!server) return nullptr;
    return ComFetch<ISch_BasicContainer>(
        [&](ISch_BasicContainer*& o) { return server->SchObjectFactory(kind, creationMode, o); });
}

// Rounds to the nearest quarter turn and brings it into 0 to 3: -90 gives -1, then 3, and 450
// gives 5, then 1. An infinite or NaN angle counts as no turn.
int32_t QuarterTurnsOf(double degrees) {
    if (!std::isfinite(degrees)) return 0;
    const double turns = std::nearbyint(degrees / 90.0);
    // The fmod comes before the cast so that even a huge angle fits the integer; its result keeps
    // the sign, which the next line removes.
    const int64_t t = static_cast<int64_t>(std::fmod(turns, 4.0));
    return static_cast<int32_t>(((t % 4) + 4) % 4);
}

// The angle runs from the positive X axis towards positive Y, from 0 up to but not including 360:
// a line straight towards negative Y gives -90 from atan2, then 270. Two equal points have no
// direction and give 0. The differences are taken as doubles, as two far-apart coordinates could
// overflow an integer.
double DirectionDegrees(TLocation from, TLocation to) {
    const double dx = double(to.X) - from.X, dy = double(to.Y) - from.Y;
    if (dx == 0 && dy == 0) return 0;
    double a = std::atan2(dy, dx) * 180.0 / M_PI;
    if (a < 0) a += 360.0;
    if (a >= 360.0) a -= 360.0;
    return a;
}

// Splits at CR LF pairs only; a lone CR or LF stays inside its line. An empty line between two
// breaks is kept, so "a", break, break, "b" gives three lines, and an empty text gives none.
std::vector<AnsiString> SplitTextLines(const AnsiString& text) {
    std::vector<AnsiString> lines;
    size_t start = 0;
    for (size_t at; (at = text.find("\r\n", start)) != AnsiString::npos; start = at + 2)
        lines.push_back(text.substr(start, at - start));
    // Only a non-empty rest is added, so a break at the very end makes no extra empty line.
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// The last step of building an object: it hands the object to the container, and does nothing when
// either is nil.
void TOrvelDrawObject::Finish(ISch_GraphicalObject* object) const {
    ComPtr<ISch_BasicContainer> container = Container();
    if (!container || !object) return;
    // Within a component the object must belong to a part and a display mode, so it takes the
    // component's current ones before it is added. Whoever builds a component has to set these two
    // first.
    if (ComPtr<ISch_Component> component = container.as<ISch_Component>()) {
        int32_t part = 0, mode = 0;
        component->GetState_CurrentPartID(part);
        component->GetState_DisplayMode(mode);
        OleCheck(object->SetState_OwnerPartId(part));
        OleCheck(object->SetState_OwnerPartDisplayMode(mode));
    }
    OleCheck(container->AddSchObject(object));
}

// ---------------------------------------------------------------------------
// Loads

void TOrvelArc::Load() {
    LoadGroup([&](int32_t token) {
        switch (token) {
            case tkPt: Center = ReadPoint(); return eRead;
            case tkRadius: Radius = ReadCoord(); return eRead;
            case tkStartAngle: StartAngle = ReadFloat(); return eRead;
            case tkSweepAngle: SweepAngle = ReadFloat(); return eRead;
            case tkWidth: Width = ReadCoord(); return eRead;
            case tkIsFlipped: IsFlipped = ReadBoolean(); return eRead;
            case tkNetNameRef: NetNameRef = CleanOverbarName(ReadString()); return eRead;
            default: return eUnknown;
        }
    });
}

// The points are told apart only by their order in the group.
void TOrvel3PtArc::Load() {
    int32_t points = 0;
    LoadGroup([&](int32_t token) {
        switch (token) {
            case tkPt: {
                // Read before the position is looked at, so that a fourth point is still consumed,
                // though it is stored nowhere.
                const TLocation p = ReadPoint();
                if (points == 0) Point1 = p;
                else if (points == 1) Point2 = p;
                else if (points == 2) Point3 = p;
                ++points;
                return eRead;
            }
            case tkWidth: Width = ReadCoord(); return eRead;
            case tkIsFlipped: IsFlipped = ReadBoolean(); return eRead;
            case tkNetNameRef: NetNameRef = CleanOverbarName(ReadString()); return eRead;
            default: return eUnknown;
        }
    });
}

// The first point goes to Point1 and a later one to Point2. An end style belongs to the point read
// just before it, which is why the points are counted: point, style, point, style sets EndStyle1,
// then EndStyle2.
void TOrvelLine::Load() {
    int32_t points = 0;
    LoadGroup([&](int32_t token) {
        switch (token) {
            case tkPt:
                if (!HasPoint1) {
                    Point1 = ReadPoint();
                    HasPoint1 = true;
                } else {
                    Point2 = ReadPoint();
                }
                ++points;
                return eRead;
            case tkEndStyle: {
                static const char* const words[4] = {"LeftLead", "RightLead", "Rounded", "TwoLeads"};
                const AnsiString word = ReadString();
                // Codes are the word's position plus 1, which leaves 0 to mean that no style was
                // given. An unknown word gets the same code as "LeftLead".
                uint8_t code = 1;
                for (uint8_t i = 0; i < 4; ++i)
                    if (SameText(word, words[i])) code = uint8_t(i + 1);
                if (points == 1) EndStyle1 = code;
                else if (points == 2) EndStyle2 = code;
                return eRead;
            }
            case tkStyle: {
                const AnsiString word = ReadString();
                // Any word other than these two gives 0.
                Style = SameText(word, "DottedLine") ? 1 : SameText(word, "DashedLine") ? 2 : 0;
                return eRead;
            }
            case tkWidth: Width = ReadCoord(); return eRead;
            case tkIsFlipped: IsFlipped = ReadBoolean(); return eRead;
            case tkNetNameRef: NetNameRef = CleanOverbarName(ReadString()); return eRead;
            default: return eUnknown;
        }
    });
    // An end without a style is given code 3, the one for "Rounded". This has to wait for the
    // whole group, as a style can follow its point.
    if (EndStyle1 == 0) EndStyle1 = 3;
    if (EndStyle2 == 0) EndStyle2 = 3;
}

void TOrvelPoly::Load() {
    LoadGroup([&](int32_t token) {
        switch (token) {
            case tkPt: Points.push_back(ReadPoint()); return eRead;
            case tkIsFlipped: IsFlipped = ReadBoolean(); return eRead;
            case tkNetNameRef: NetNameRef = CleanOverbarName(ReadString()); return eRead;
            case tkIsCopperTie: IsCopperTie = ReadBoolean(); return eRead;
            case tkTieNetValue: TieNetValue = ReadString(); return eRead;
            default: return eUnknown;
        }
    });
}

void TOrvelIeeeSymbol::Load() {
    Name = ReadString();
    LoadGroup([&](int32_t token) {
        switch (token) {
            case tkPt: Location = ReadPoint(); return eRead;
            case tkHeight: Height = ReadCoord(); return eRead;
            case tkRotation: Rotation = ReadFloat(); return eRead;
            case tkIsFlipped: IsFlipped = ReadBoolean(); return eRead;
            default: return eUnknown;
        }
    });
}

void TOrvelSkippedObject::Load() {
    // Read to the group's end; what it holds builds nothing.
    int32_t depth = 1;
    // The depth starts at 1 for the group being read; a nested group takes it to 2 and back, and
    // the group's own close brings it to 0. The ParserDone test ends the loop when the input stops
    // inside the group.
    while (depth > 0 && !ParserDone()) {
        const int32_t t = Parser->NextToken();
        if (t == cTokenOpen) ++depth;
        else if (t == cTokenClose) --depth;
    }
}

void TOrvelText::Load() {
    LoadGroup(
        [&](int32_t token) {
            switch (token) {
                case cTokenString: Text = CleanOverbarName(Parser->TokenText); return eRead;
                case tkPt: Location = ReadPoint(); return eRead;
                case tkRotation: Rotation = ReadFloat(); return eRead;
                case tkIsFlipped: IsFlipped = ReadBoolean(); return eRead;
                case tkJustify: {
                    // A negative code means the word was not recognised, and Justify then keeps
                    // its earlier value.
                    const int32_t code = JustificationCode(ReadString());
                    if (code >= 0) Justify = static_cast<uint8_t>(code);
                    return eRead;
                }
                case tkTextStyleRef: TextStyleRef = ReadString(); return eRead;
                case tkExtent: Extent = ReadPoint(); return eRead;
                default: return eUnknown;
            }
        },
        true);
    // Done after the group, when Text is final whatever place the string had in it.
    SplitLines();
}

// Lines and IsMultiLine are derived from Text, so this must run again whenever Text changes. A
// single line ending in a break still counts as one line.
void TOrvelText::SplitLines() {
    Lines = SplitTextLines(Text);
    IsMultiLine = Lines.size() > 1;
}

void TOrvelBus::Load() {
    Name = CleanOverbarName(ReadString());
    LoadGroup([&](int32_t token) {
        switch (token) {
            case tkPt: Points.push_back(ReadPoint()); return eRead;
            case tkDispName: DispName = ReadBoolean(); return eRead;
            case tkText:
                NameText = std::make_unique<TOrvelText>(this);
                NameText->Load();
                return eChildLoaded;
            default: return eUnknown;
        }
    });
}

void TOrvelBusEntry::Load() {
    LoadGroup([&](int32_t token) {
        switch (token) {
            // Cleaned in the same way as the name in TOrvelBus::Load, so that the two can be
            // matched.
            case tkBusNameRef: BusNameRef = CleanOverbarName(ReadString()); return eRead;
            case tkPt: Location = ReadPoint(); return eRead;
            case tkOrient: {
                static const char* const words[4] = {"Up", "Left", "Down", "Right"};
                const AnsiString word = ReadString();
                // The code is the word's position: Up 0, Left 1, Down 2, Right 3. An unknown word
                // leaves Orient as it was.
                for (uint8_t i = 0; i < 4; ++i)
                    if (SameText(word, words[i])) Orient = i;
                return eRead;
            }
            default: return eUnknown;
        }
    });
}

void TOrvelJunction::Load() {
    LoadGroup([&](int32_t token) {
        switch (token) {
            case tkPt: Location = ReadPoint(); return eRead;
            case tkNetNameRef: NetNameRef = CleanOverbarName(ReadString()); return eRead;
            default: return eUnknown;
        }
    });
}

// Turns a height in mils into points, at 72 points to 1000 mils. TrueType rounds to the nearest
// and stroke fonts round up: 100 mils is 7.2 points, which gives 7 or 8. The small subtraction
// keeps a rounding error just above a whole number from adding a point.
int32_t FontPointSize(int32_t height, bool trueType) {
    const double x = double(height) * 72.0 / 1000.0;
    return static_cast<int32_t>(trueType ? std::nearbyint(x) : std::ceil(x - 1e-9));
}

void TOrvelFont::Load() {
    LoadGroup([&](int32_t token) {
        switch (token) {
            case tkFontType: TrueType = !SameText(ReadString(), "Stroke"); return eRead;
            case tkFontFamily: {
                const AnsiString word = ReadString();
                Family = SameText(word, "Serif") ? 0 : SameText(word, "Sanserif") ? 1 : 2;
                return eRead;
            }
            case tkFontFace: Face = ReadString(); return eRead;
            case tkFontHeight:
                // Whole mils on every road (the library is read before the
                // design switches its conversion on).
                Height = CoordToWholeMils(ReadCoord(false));
                // The rounding depends on TrueType as it stands here, so it follows a font type
                // read earlier in the group.
                Size = FontPointSize(Height, TrueType);
                return eRead;
            case tkStrokeWidth: StrokeWidth = ReadCoord(false); return eRead;
            case tkFontWeight:
                Weight = ReadInteger();
                // Only a weight of exactly 700 is bold; 600 or 800 is not.
                Bold = Weight == 700;
                return eRead;
            case tkFontItalic: Italic = ReadBoolean(); return eRead;
            case tkFontCharSet: CharSet = ReadInteger(); return eRead;
            case tkFontOutPrecision:
            case tkFontClipPrecision:
            case tkFontQuality:
            // These values are not kept, but they must be read so that the parser moves past them.
            case tkFontPitchAndFamily: ReadInteger(); return eRead;
            default: return eUnknown;
        }
    });
    // A stroke font is shown as plain Arial of at least 5 points: a height of 50 mils gives 3.6,
    // rounded up to 4, then raised to 5. It comes after the group so that a face or weight read
    // there cannot undo it; Italic is kept.
    if (!TrueType) {
        if (Size < 5) Size = 5;
        Bold = false;
        Face = "Arial";
    }
}

void TOrvelTextStyleDef::Load() {
    Name = ReadString();
    LoadGroup([&](int32_t token) {
        switch (token) {
            case tkFont:
                Font = std::make_unique<TOrvelFont>(this);
                Font->Load();
                return eChildLoaded;
            case tkTextStyleAllowTType: AllowTrueType = ReadBoolean(); return eRead;
            case tkTextStyleDisplayTType: DisplayTrueType = ReadBoolean(); return eRead;
            default: return eUnknown;
        }
    });
}

// Gives the host's font ID for a style, or 0 when the library, the style, its font or the font
// manager is missing, or when the host call fails. Callers therefore get no error, only 0.
int32_t TextStyleFont(const TOrvelObject& object, const AnsiString& styleName) {
    if (!object.Library) return 0;
    const TOrvelTextStyleDef* style = object.Library->FindTextStyle(styleName);
    if (!style || !style->Font) return 0;
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    ComPtr<ISch_FontManager> fonts =
        server ? ComFetch<ISch_FontManager>([&](ISch_FontManager*& f) { return server->GetState_SchFontManager(f); })
               : nullptr;
    int32_t id = 0;
    if (!fonts) return 0;
    const TOrvelFont& f = *style->Font;
    // Only the size, italic, bold and face reach the host, so the values TOrvelFont::Load settles
    // on for stroke fonts take effect here.
    if (FAILED(fonts->GetFontID(f.Size, 0, false, f.Italic, f.Bold, false, AnsiToWide(f.Face), id))) return 0;
    return id;
}

// The caller owns the new object and still has to call its Load; owner becomes its parent. Nil
// means the keyword is not a drawing object.
std::unique_ptr<TOrvelObject> CreateDrawObject(int32_t token, TOrvelObject* owner) {
    switch (token) {
        case tkArc: return std::make_unique<TOrvelArc>(owner);
        case tkTriplePointArc: return std::make_unique<TOrvel3PtArc>(owner);
        case tkLine: return std::make_unique<TOrvelLine>(owner);
        case tkPoly: return std::make_unique<TOrvelPoly>(owner);
        case tkIeeeSymbol: return std::make_unique<TOrvelIeeeSymbol>(owner);
        case tkText: return std::make_unique<TOrvelText>(owner);
        case tkBus: return std::make_unique<TOrvelBus>(owner);
        case tkBusEntry: return std::make_unique<TOrvelBusEntry>(owner);
        case tkJunction: return std::make_unique<TOrvelJunction>(owner);
        // These four are recognised, but their class only reads past the group.
        case tkTable: return std::make_unique<TOrvelSkippedObject>(owner, 60);
        case tkInfoPoint: return std::make_unique<TOrvelSkippedObject>(owner, 46);
        case tkRefPoint: return std::make_unique<TOrvelSkippedObject>(owner, 57);
        case tkXRef: return std::make_unique<TOrvelSkippedObject>(owner, 72);
        default: return nullptr;
    }
}

}  // namespace lintel
