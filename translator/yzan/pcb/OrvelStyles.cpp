/*
 * Reads pad, via, font and text styles from the design file and converts their values to what the
 * host uses. A pad or via style collects one shape record per shape group, and a text style owns a
 * font. One table of shapes, indexed by shape kind, serves both the parsing of shape words and the
 * lookup of host shapes and display names. Named records are held in a case-blind collection that
 * owns them. The size and font calculations use only parsed fields, so they are meaningful after
 * Parse.
 */
#include "OrvelStyles.h"

#include <cmath>

#include "YZANKeywords.h"
#include "YZANParser.h"

namespace {

// A row's index in the table is the shape kind; the row holds the file's word, the host's shape
// number and a readable name.
struct TShapeWord {
    const char* Word;
    uint8_t HostShape;
    const char* DisplayName;
};

// The row order must agree with the shape kind constants, because ShapeKindOfWord returns the
// index. "RndRect" is row 4 and gives host shape 9. Many rows share host shape 1, so a kind cannot
// be recovered from its host shape.
const TShapeWord cShapes[14] = {
    {"", 0, "No Shape"},
    {"Ellipse", 1, "Ellipse"},
    {"Oval", 1, "Oval"},
    {"Rect", 2, "Rectangle"},
    {"RndRect", 9, "Rounded Rectangle"},
    {"Thrm2", 1, "Thermal 2 Spoke"},
    {"Thrm2_90", 1, "Thermal 2 Spoke/90"},
    {"Thrm4", 1, "Thermal 4 Spoke"},
    {"Thrm4_45", 1, "Thermal 4 Spoke/45"},
    {"Direct", 1, "Direct Connect"},
    {"NoConnect", 1, "No Connect"},
    {"Polygon", 3, "Polygon"},
    {"Target", 1, "Target"},
    {"MtHole", 1, "Mounting Hole"},
};

// The kind of a shape word among kinds 1..last; current when none matches.
uint8_t ShapeKindOfWord(const AnsiString& word, uint8_t last, uint8_t current) {
    // Row 0 is left out, so no word in the file can select it. The upper limit lets vias accept a
    // shorter part of the table than pads.
    for (uint8_t k = 1; k <= last; ++k)
        if (SameText(word, cShapes[k].Word)) return k;
    return current;
}

int32_t RoundHalfEven(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

}  // namespace

// A kind past the table gives 0, the same answer as kind 0. The limit repeats the table's size
// here and in ShapeKindName, so a new row means changing all three.
uint8_t HostPadShapeOfKind(uint8_t kind) { return kind < 14 ? cShapes[kind].HostShape : 0; }
const char* ShapeKindName(uint8_t kind) { return kind < 14 ? cShapes[kind].DisplayName : ""; }

// ---------------------------------------------------------------------------
// TOrvelStyleDef

void TOrvelStyleDef::Add(const AnsiString& name, TOrvelObject* record) {
    // The index entry is made first, while Count() is still the position the new record will get.
    // A repeated name keeps its first entry: both records stay owned, but Find returns the earlier
    // one.
    index_.emplace(UpperCase(name), Count());
    definitions_.emplace_back(name, std::unique_ptr<TOrvelObject>(record));
}

TOrvelObject* TOrvelStyleDef::Find(const AnsiString& name) const {
    // Upper-casing here matches what Add stored, so "Via25" and "VIA25" are the same style. The
    // collection keeps ownership of the returned record, and an unknown name gives null.
    auto it = index_.find(UpperCase(name));
    return it == index_.end() ? nullptr : definitions_[it->second].second.get();
}

// ---------------------------------------------------------------------------
// Shapes

TOrvelShapeByLayer::TOrvelShapeByLayer(TOrvelObject* parent, bool via) : TOrvelObject(parent), via_(via) {
    // One class serves pads and vias. The flag picks the record kind here and decides in Parse
    // which shape keywords are accepted.
    Kind = via ? okViaShapeByLayer : okPadShapeByLayer;
}

void TOrvelShapeByLayer::Parse() {
    if (!BeginParse()) return;
    ParseLoop([&](int32_t token) {
        switch (token) {
            case tkLayerNumRef: LayerNumber = ReadInteger(); return true;
            case tkLayerType: {
                // An unknown word leaves LayerType unchanged.
                const AnsiString word = ReadString();
                if (SameText(word, "Signal")) LayerType = 1;
                else if (SameText(word, "Plane")) LayerType = 2;
                else if (SameText(word, "NonSignal")) LayerType = 3;
                return true;
            }
            case tkSpokeWidth: SpokeWidth = ReadSize(); return true;
            case tkNoCopperPourConnect: NoCopperPourConnect = ReadBoolean(); return true;
            case tkShapeWidth: ShapeWidth = ReadSize(); return true;
            case tkShapeHeight: ShapeHeight = ReadSize(); return true;
            case tkRotation: Rotation = ReadFloat(); return true;
            case tkInsideDiam: InsideDiam = ReadSize(); return true;
            case tkOutsideDiam: OutsideDiam = ReadSize(); return true;
            case tkSides: Sides = ReadInteger(); return true;
            case tkPadShapeType:
                // A pad keyword inside a via shape is answered as not read, just like an unknown
                // one; the via keyword below is treated the same way in a pad shape.
                if (via_) return false;
                ShapeType = ShapeKindOfWord(ReadString(), skMtHole, ShapeType);
                return true;
            case tkViaShapeType:
                if (!via_) return false;
                // Vias stop at the polygon kind, so the words "Target" and "MtHole", which follow
                // it in the table, leave ShapeType as it was.
                ShapeType = ShapeKindOfWord(ReadString(), skPolygon, ShapeType);
                return true;
            case tkShapeOutline:
                if (via_) return false;
                ParseInner([&](int32_t inner) {
                    if (inner != tkPt) return false;
                    // Points are added in file order, which is the order of the outline's corners.
                    Outline.push_back(ReadPoint());
                    return true;
                });
                return true;
            default: return false;
        }
    });
}

int32_t TOrvelShapeByLayer::EffectiveDiameter() const {
    // Doubles keep the squares from overflowing: 50000 squared is already more than a 32-bit
    // integer holds.
    const double w = ShapeWidth, h = ShapeHeight;
    switch (ShapeType) {
        case skEllipse: case skOval: case skTarget: case skMtHole: return ShapeWidth > ShapeHeight ? ShapeWidth : ShapeHeight;
        // The diagonal: 30 by 40 gives 50.
        case skRect: case skPolygon: return RoundHalfEven(std::sqrt(w * w + h * h));
        case skRndRect: {
            // The radius is half the shorter side. For 70 by 60 it is 30, the remaining sides are
            // 40 and 30 with a diagonal of 50, and the result is 80. Radius and diagonal are
            // rounded separately before they are added.
            const int32_t r = RoundHalfEven((w < h ? w : h) * 0.5);
            return r + RoundHalfEven(std::sqrt((w - r) * (w - r) + (h - r) * (h - r)));
        }
        // Thermal shapes take their size from OutsideDiam and ignore ShapeWidth and ShapeHeight.
        case skThrm2: case skThrm2_90: case skThrm4: case skThrm4_45: return OutsideDiam;
        // Direct, no-connect and unset shapes have no size of their own here.
        default: return 0;
    }
}

// ---------------------------------------------------------------------------
// Pad and via styles

TOrvelHoleStyleDef::TOrvelHoleStyleDef(TOrvelObject* parent, bool via) : TOrvelObject(parent), via_(via) {
    Kind = via ? okViaStyleDef : okPadStyleDef;
}

void TOrvelHoleStyleDef::Parse() {
    if (!BeginParse()) return;
    Name = ReadString();
    ParseLoop([&](int32_t token) {
        switch (token) {
            case tkHoleDiam: HoleDiam = ReadSize(); return true;
            case tkIsHolePlated: IsHolePlated = ReadBoolean(); return true;
            case tkHoleOffset: {
                const TOrvelPoint p = ReadPoint();
                HoleOffsetX = p.X;
                HoleOffsetY = p.Y;
                return true;
            }
            case tkUseGlobalSwell: UseGlobalSwell = ReadBoolean(); return true;
            case tkLocalSwell: LocalSwell = ReadCoord(); return true;
            case tkStartRange: StartRange = ReadInteger(); return true;
            case tkEndRange: EndRange = ReadInteger(); return true;
            case tkPadShape:
                if (via_) return false;
                // The style owns its shapes and keeps them in file order. Several shapes for one
                // layer are all kept.
                Shapes.emplace_back(ParseChild<TOrvelPadShapeByLayer>(this));
                return true;
            case tkViaShape:
                if (!via_) return false;
                Shapes.emplace_back(ParseChild<TOrvelViaShapeByLayer>(this));
                return true;
            default: return false;
        }
    });
    // The layers a style uses are named after their numbers until the
    // design's layer definitions name them.
    SetLibraryLayerName(StartRange, IntToStr(StartRange));
    SetLibraryLayerName(EndRange, IntToStr(EndRange));
    // Done after the loop, since the range and shape groups may come in any order. A shape on
    // layer 3 names that layer "3"; a second one just sets the same text again.
    for (const auto& shape : Shapes) SetLibraryLayerName(shape->LayerNumber, IntToStr(shape->LayerNumber));
}

// ---------------------------------------------------------------------------
// Fonts and text styles

void TOrvelFont::Parse() {
    if (!BeginParse()) return;
    ParseLoop([&](int32_t token) {
        switch (token) {
            // Anything but "Stroke" counts as type 1.
            case tkFontType: FontType = SameText(ReadString(), "Stroke") ? 0 : 1; return true;
            case tkFontFamily: {
                const AnsiString word = ReadString();
                // Words other than these two, including unknown ones, give 2.
                FontFamily = SameText(word, "Serif") ? 0 : SameText(word, "Sanserif") ? 1 : 2;
                return true;
            }
            case tkFontFace: FontFace = ReadString(); return true;
            case tkFontHeight: FontHeight = ReadSize(); return true;
            case tkStrokeWidth: StrokeWidth = ReadSize(); return true;
            case tkFontWeight: FontWeight = ReadInteger(); return true;
            case tkFontItalic: FontItalic = ReadBoolean(); return true;
            case tkFontCharSet: FontCharSet = ReadInteger(); return true;
            case tkFontOutPrecision: FontOutPrecision = ReadInteger(); return true;
            case tkFontClipPrecision: FontClipPrecision = ReadInteger(); return true;
            case tkFontQuality: FontQuality = ReadInteger(); return true;
            case tkFontPitchAndFamily: FontPitchAndFamily = ReadInteger(); return true;
            default: return false;
        }
    });
}

int32_t TOrvelFont::StrokeTextHeight() const {
    // The factor depends on the font face: a FontHeight of 100 gives 76 for LCOM. For other faces
    // it gives 62.5, which rounds to the even 62.
    return RoundHalfEven(FontHeight * (SameText(FontFace.str(), "LCOM") ? 0.76 : 0.625));
}

// Uses the same face test as StrokeTextHeight. Change both together, or a font number would be
// paired with the other font's height factor.
int32_t TOrvelFont::StrokeFontNumber() const { return SameText(FontFace.str(), "LCOM") ? 3 : 2; }

void TOrvelTextStyleDef::Parse() {
    if (!BeginParse()) return;
    Name = ReadString();
    ParseLoop([&](int32_t token) {
        switch (token) {
            // A later font group replaces the earlier one. Without such a group this Parse sets no
            // font, so callers need to allow for that.
            case tkFont: Font.reset(ParseChild<TOrvelFont>(this)); return true;
            case tkTextStyleAllowTType: AllowTrueType = ReadBoolean(); return true;
            case tkTextStyleDisplayTType: DisplayTrueType = ReadBoolean(); return true;
            default: return false;
        }
    });
}
