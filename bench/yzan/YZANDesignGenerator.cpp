/*
 * Builds the text of a PCB design in memory, as nested parenthesised records that depend only on
 * n. GenerateDesign writes the header, then the library, the netlist and the board through one
 * shared TWriter, so names are defined before later sections refer to them. The sections agree
 * through shared rules: component i has kind i % 3, and RefDes and Net form the names on both
 * sides of a reference. Tallies are gathered while writing, so a change to the records must keep
 * TDesignCounts in step.
 */
#include "YZANDesignGenerator.h"

#include <algorithm>

namespace yzanbench {

namespace {

constexpr int cPitch = 400;    // mil between the components of the grid
constexpr int cColumns = 100;  // components in a row
constexpr int cMaxRows = 400;  // rows at the most (400 mil apart)

// The three footprints: a through-hole DIP of 8 pads, a surface SO of 8
// pads and a two-pad resistor. Component i uses kind i % 3.
struct TKind {
    // The library defines the pattern and component under these names plus "_1", with the bare
    // name as originalName. References by patternRef and compRef must carry the suffix too.
    const char* Pattern;
    const char* Component;
    int Pins;
};
constexpr TKind cKinds[3] = {{"DIP8", "IC_DIP", 8}, {"SO8", "IC_SO", 8}, {"R0805", "RES", 2}};

// Collects the text in one growing string, ending each line with CR LF whatever the platform.
class TWriter {
public:
    explicit TWriter(size_t reserve) { text_.reserve(reserve); }
    void Line(const std::string& s) {
        text_ += s;
        text_ += "\r\n";
    }
    // Moves the text out instead of copying it, so it must be the last call on the writer.
    std::string Take() { return std::move(text_); }

private:
    std::string text_;
};

std::string Num(int v) { return std::to_string(v); }
std::string Pt(int x, int y) { return "(pt " + Num(x) + " " + Num(y) + ")"; }
std::string Net(int i) { return "N" + Num(i); }
std::string RefDes(int i) { return "U" + Num(i); }

// Writes styles first, then the patterns whose pads name them, then the component definitions that
// attach the patterns. The parentheses are balanced by hand across several Line calls, so a record
// added or removed must keep the count.
void WriteLibrary(TWriter& w) {
    w.Line("(library \"BenchLibrary\"");
    w.Line("  (padStyleDef \"TH60\" (holeDiam 35)");
    w.Line("    (padShape (layerNumRef 0) (layerType Signal) (padShapeType Ellipse) (shapeWidth 60) (shapeHeight 60)))");
    w.Line("  (padStyleDef \"SQ60\" (holeDiam 35)");
    w.Line("    (padShape (layerNumRef 0) (layerType Signal) (padShapeType Rect) (shapeWidth 60) (shapeHeight 60)))");
    w.Line("  (padStyleDef \"SMD\" (holeDiam 0) (startRange 1) (endRange 1)");
    w.Line("    (padShape (layerNumRef 1) (layerType Signal) (padShapeType Rect) (shapeWidth 24) (shapeHeight 60)))");
    w.Line("  (viaStyleDef \"V20\" (holeDiam 12)");
    w.Line("    (viaShape (layerNumRef 0) (layerType Signal) (viaShapeType Ellipse) (shapeWidth 24) (shapeHeight 24)))");
    w.Line("  (textStyleDef \"(Default)\" (font (fontType Stroke) (fontHeight 60) (strokeWidth 6)))");
    // DIP8: two rows of four through-hole pads, 300 mil apart.
    w.Line("  (patternDefExtended \"DIP8_1\" (originalName \"DIP8\") (patternGraphicsNameRef \"Primary\")");
    w.Line("    (patternGraphicsDef (patternGraphicsNameDef \"Primary\")");
    w.Line("      (multiLayer");
    for (int p = 1; p <= 8; ++p) {
        // Numbers the pads around the body: 1 to 4 run right along y = 0, and 5 to 8 come back
        // along y = 300. Pad 4 is at (300, 0), pad 5 at (300, 300) and pad 8 at (0, 300).
        const int x = p <= 4 ? (p - 1) * 100 : (8 - p) * 100, y = p <= 4 ? 0 : 300;
        w.Line("        (pad (padNum " + Num(p) + ") (padStyleRef \"" + (p == 1 ? "SQ60" : "TH60") + "\") " + Pt(x, y) + ")");
    }
    w.Line("      )");
    w.Line("      (layerContents (layerNumRef 6)");
    w.Line("        (line " + Pt(-50, -50) + " " + Pt(350, -50) + " (width 8)) (line " + Pt(350, -50) + " " +
           Pt(350, 350) + " (width 8))");
    w.Line("        (line " + Pt(350, 350) + " " + Pt(-50, 350) + " (width 8)) (line " + Pt(-50, 350) + " " +
           Pt(-50, -50) + " (width 8)))))");
    // SO8: two rows of four surface pads on the top layer.
    w.Line("  (patternDefExtended \"SO8_1\" (originalName \"SO8\") (patternGraphicsNameRef \"Primary\")");
    w.Line("    (patternGraphicsDef (patternGraphicsNameDef \"Primary\")");
    w.Line("      (multiLayer");
    for (int p = 1; p <= 8; ++p) {
        // The same walk on a 50 mil pitch with rows 200 mil apart, so pad 5 lies at (150, 200),
        // opposite pad 4.
        const int x = p <= 4 ? (p - 1) * 50 : (8 - p) * 50, y = p <= 4 ? 0 : 200;
        w.Line("        (pad (padNum " + Num(p) + ") (padStyleRef \"SMD\") " + Pt(x, y) + ")");
    }
    w.Line("      )");
    // After the width value, the closing parentheses end the width, the line, the layer contents,
    // the graphics definition and the pattern.
    w.Line("      (layerContents (layerNumRef 6) (line " + Pt(-30, 40) + " " + Pt(180, 40) + " (width 6)))))");
    // R0805: two surface pads.
    w.Line("  (patternDefExtended \"R0805_1\" (originalName \"R0805\") (patternGraphicsNameRef \"Primary\")");
    w.Line("    (patternGraphicsDef (patternGraphicsNameDef \"Primary\")");
    w.Line("      (multiLayer (pad (padNum 1) (padStyleRef \"SMD\") " + Pt(0, 0) +
           ") (pad (padNum 2) (padStyleRef \"SMD\") " + Pt(80, 0) + "))");
    w.Line("      (layerContents (layerNumRef 6) (line " + Pt(-30, 40) + " " + Pt(110, 40) + " (width 6)))))");
    for (const TKind& kind : cKinds) {
        w.Line(std::string("  (compDef \"") + kind.Component + "_1\" (originalName \"" + kind.Component + "\")");
        w.Line("    (compHeader (sourceLibrary \"bench\") (numPins " + Num(kind.Pins) +
               ") (numParts 1) (refDesPrefix \"U\"))");
        for (int p = 1; p <= kind.Pins; ++p)
            w.Line("    (compPin \"" + Num(p) + "\" (pinName \"P" + Num(p) + "\") (partNum 1) (symPinNum " + Num(p) +
                   ") (gateEq 0) (pinEq 0) (pinType Passive))");
        std::string map;
        // Maps pad p to pin p, as a flat run of pairs; this relies on the pin count of a kind
        // matching the pads its pattern draws.
        for (int p = 1; p <= kind.Pins; ++p) map += " (padNum " + Num(p) + ") (compPinRef \"" + Num(p) + "\")";
        w.Line(std::string("    (attachedPattern (patternNum 1) (patternName \"") + kind.Pattern + "_1\") (numPads " +
               Num(kind.Pins) + ")");
        w.Line("      (padPinMap" + map + ")))");
    }
    w.Line(")");
}

// Net i joins pin 1 of component i and pin 2 of component i + 1 (the last
// net closes the ring at component 0).
void WriteNetlist(TWriter& w, int n, TDesignCounts& counts) {
    w.Line("(netlist \"BenchNetlist\"");
    // Uses the same i % 3 as the placement in WriteDesign, so the pattern named here is the one
    // placed for that reference designator.
    for (int i = 0; i < n; ++i)
        w.Line("  (compInst \"" + RefDes(i) + "\" (compRef \"" + cKinds[i % 3].Component + "_1\") (compValue \"V" +
               Num(i % 97) + "\") (patternName \"" + cKinds[i % 3].Pattern + "\"))");
    for (int i = 0; i < n; ++i) {
        // Pin 1 of a component is on its own net and pin 2 on that of its predecessor, so two pins
        // suffice for any kind. With n = 1000, N999 joins U999 pin 1 to U0 pin 2; with n = 1 both
        // nodes are on U0.
        std::string line = "  (net \"" + Net(i) + "\" (node \"" + RefDes(i) + "\" \"1\") (node \"" +
                           RefDes((i + 1) % n) + "\" \"2\")";
        if (i % 50 == 0) line += " (attr \"Width\" \"12\")";
        w.Line(line + ")");
        counts.Nodes += 2;
    }
    counts.Nets = n;
    for (const char* cls : {"Power", "Clocks"}) {
        std::string line = std::string("  (netClass \"") + cls + "\"";
        // Power takes N0 to N9 and Clocks N10 to N19. The upper bound is cut at n, so 15 nets
        // leave Clocks with N10 to N14, and 10 or fewer leave it empty.
        const int first = cls[0] == 'P' ? 0 : 10;
        for (int i = first; i < std::min(n, first + 10); ++i) line += " (netNameRef \"" + Net(i) + "\")";
        w.Line(line + ")");
    }
    w.Line(")");
}

// Describes the dimension as positions along the measured axis and across it; point swaps the two
// for a vertical one, so both orientations share the code. The text shows to - from, so from
// should be the smaller.
void WriteDimension(TWriter& w, bool horizontal, int from, int to, int at) {
    auto point = [&](int along, int across) { return horizontal ? Pt(along, across) : Pt(across, along); };
    const int mid = (from + to) / 2;
    w.Line(std::string("    (dimension (dimStyle dim_point_to_point) (dimOrient ") +
           (horizontal ? "dim_horizontal" : "dim_vertical") + ") (dimPrecision 1) (dimUnits Dim_Units_mil_mm)" +
           " (arrowheadWidth 10) (arrowheadHeight 20)");
    // The dimension line is drawn in two halves that meet at mid, where the text is placed as
    // well.
    w.Line("      (dimDimLineGraphics (line " + point(from, at) + " " + point(mid, at) + " (width 6)) (line " +
           point(mid, at) + " " + point(to, at) + " (width 6))");
    // One stroke per arrowhead, pointing inward: for 0 to 400 they end at 20 and 380 along the
    // axis, 10 across from the line.
    w.Line("        (line " + point(from, at) + " " + point(from + 20, at + 10) + " (width 6)) (line " + point(to, at) +
           " " + point(to - 20, at + 10) + " (width 6)))");
    w.Line("      (dimExtLineGraphics (line " + point(from, 0) + " " + point(from, at + 50) + " (width 4)) (line " +
           point(to, 0) + " " + point(to, at + 50) + " (width 4)))");
    w.Line("      (dimTextGraphics (text " + point(mid, at + 20) + " \"" + Num(to - from) +
           "\" (textStyleRef \"(Default)\")))");
    w.Line("      (dimPoints " + point(from, 0) + " " + point(to, 0) + " " + point(mid, at) + "))");
}

void WriteDesign(TWriter& w, int n, TDesignCounts& counts) {
    // Rows of 100 components; past 400 rows the rows grow longer instead,
    // so that every point lies inside the coordinate range of a board.
    const int columns = std::max(cColumns, (n + cMaxRows - 1) / cMaxRows);
    // Rounds up so a partly filled row counts. For n = 16000 there are 100 columns and 160 rows;
    // for n = 50000 the columns grow to 125 and the rows stay at 400.
    const int rows = (n + columns - 1) / columns;
    // A design smaller than one row is only as wide as its components: n = 10 gives 4000 mil.
    const int width = std::min(n, columns) * cPitch, height = rows * cPitch;
    // Fills the grid row by row: with 100 columns, component 250 sits at (20000, 800).
    auto x = [columns](int i) { return (i % columns) * cPitch; };
    auto y = [columns](int i) { return (i / columns) * cPitch; };
    w.Line("(pcbDesign \"BenchDesign\"");
    w.Line("  (pcbDesignHeader (gridDfns (grid \"25.0\") (grid \"50.0\")))");
    w.Line("  (layerDef \"Top\" (layerNum 1) (layerType Signal))");
    w.Line("  (layerDef \"Bottom\" (layerNum 2) (layerType Signal))");
    w.Line("  (layerDef \"Board\" (layerNum 3) (layerType NonSignal))");
    w.Line("  (layerDef \"Top Silk\" (layerNum 6) (layerType NonSignal))");
    w.Line("  (multiLayer");
    for (int i = 0; i < n; ++i)
        w.Line(std::string("    (pattern (patternRef \"") + cKinds[i % 3].Pattern +
               "_1\") (patternGraphicsNameRef \"Primary\") (refDesRef \"" + RefDes(i) + "\") " + Pt(x(i), y(i)) +
               (i % 7 == 0 ? " (rotation 90.0)" : "") + ")");
    // Starting at 0 rounds the number up: n = 10 gives vias at components 0, 4 and 8.
    for (int i = 0; i < n; i += 4) {
        w.Line("    (via (viaStyleRef \"V20\") " + Pt(x(i) + 50, y(i) + 150) + " (netNameRef \"" + Net(i) + "\"))");
        ++counts.Vias;
    }
    w.Line("  )");
    // The tracks of each net, alternately on the top and bottom layer.
    for (int layer = 1; layer <= 2; ++layer) {
        w.Line("  (layerContents (layerNumRef " + Num(layer) + ")");
        // Even nets go on layer 1 and odd ones on layer 2, so together the two passes write one
        // track per net.
        for (int i = layer - 1; i < n; i += 2) {
            // Wraps like the netlist, so the last track returns to component 0. At a row end the
            // track crosses the board: with 100 columns, N99 runs from (39600, 0) to (100, 400).
            const int j = (i + 1) % n;
            w.Line("    (line " + Pt(x(i), y(i)) + " " + Pt(x(j) + 100, y(j)) + " (width 10) (netNameRef \"" + Net(i) +
                   "\"))");
            ++counts.Tracks;
        }
        // The pour belongs inside the contents of layer 2, so it is written before that block
        // closes.
        if (layer == 2) {
            w.Line("    (copperPour95 (pourType SolidPour) (netNameRef \"" + Net(0) +
                   "\") (width 10) (pourSpacing 20) (thermalType Therm45) (thermalWidth 12)");
            w.Line("      (viaThermalType NoTherm) (viaThermalWidth 9) (pcbPoly " + Pt(-200, -200) + " " +
                   Pt(width, -200) + " " + Pt(width, height) + " " + Pt(-200, height) + "))");
            ++counts.Pours;
        }
        w.Line("  )");
    }
    // The outline lies 100 mil outside the pour on all four sides.
    w.Line("  (layerContents (layerNumRef 3)");
    w.Line("    (boardOutlineObj (width 5) (enhancedPolygon (polyPoint -300 -300 0) (polyPoint " + Num(width + 100) +
           " -300 0) (polyPoint " + Num(width + 100) + " " + Num(height + 100) + " 0) (polyPoint -300 " +
           Num(height + 100) + " 0))))");
    w.Line("  (layerContents (layerNumRef 6)");
    w.Line("    (text " + Pt(0, -600) + " \"BENCH " + Num(n) + "\" (textStyleRef \"(Default)\"))");
    // The first two dimensions measure the full outline, the last two a single grid step. With n =
    // 1000 the texts are 40400, 4400, 400 and 400.
    WriteDimension(w, true, -300, width + 100, -500);
    WriteDimension(w, false, -300, height + 100, -500);
    WriteDimension(w, true, 0, cPitch, height + 300);
    WriteDimension(w, false, 0, cPitch, width + 300);
    // A fixed number for the four calls above; it must change with them.
    counts.Dimensions = 4;
    w.Line("  )");
    w.Line(")");
}

}  // namespace

std::string GenerateDesign(int n, TDesignCounts* counts) {
    TDesignCounts made;
    // Allows about 600 bytes per component plus 16 KiB for the fixed parts, or 616384 bytes for n
    // = 1000, to limit regrowth. It is only a reservation, so longer text still fits.
    TWriter w(static_cast<size_t>(n) * 600 + 16384);
    w.Line("ORVEL_ASCII \"bench.pcb\"");
    w.Line("(asciiHeader (asciiVersion 3 0) (fileUnits Mil))");
    WriteLibrary(w);
    WriteNetlist(w, n, made);
    made.Components = n;
    WriteDesign(w, n, made);
    // Callers that need no tallies may pass null, which is the default.
    if (counts) *counts = made;
    return w.Take();
}

}  // namespace yzanbench
