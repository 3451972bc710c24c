/*
 * Builds benchmark input files for a range of PCB and schematic formats, each of roughly the size
 * the caller asks for. Most writers take the same path: UnitsFor generates a small sample to learn
 * the bytes per unit, the generator builds the whole file in memory for the resulting count, and
 * WriteText stores it. The generators written out here use no random numbers and share no state,
 * so the same count gives the same bytes. The Allegro writer measures its sample on disk instead,
 * and the DxDesigner writer fills a folder with a symbol and numbered sheets.
 */
#include "FormatGenerators.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "PadsDesignGenerator.h"
#include "RampartBoardHelper.h"
#include "YZANDesignGenerator.h"

namespace importbench {
namespace {

// Binary mode keeps the line ends as the generators made them, \r\n in the Y-ZAN schematic and \n
// elsewhere, and leaves the Layout records unchanged. The folder must exist already, since an
// ofstream does not create one; the result is then false.
bool WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

// Units of a generator that make about `bytes`, from the size of a small sample.
template <class F>
int UnitsFor(size_t bytes, int sample, F&& generate) {
    // The sample's fixed head and tail are counted into the unit size, so the estimate is only
    // approximate. With 1000 units in 200000 bytes a unit takes 200, and a target of 1000000 bytes
    // gives 5000 units. sample must not be 0; the result is at least 1 even for a tiny target.
    const double perUnit = static_cast<double>(generate(sample).size()) / sample;
    return std::max(1, static_cast<int>(static_cast<double>(bytes) / perUnit));
}

std::string Pt(int64_t x, int64_t y) { return "(PT " + std::to_string(x) + " " + std::to_string(y) + ")"; }

// A layout: resistors in rows, each pair in a routed net, and a copper pour
// per hundred components.
std::string CadstarLayout(int n) {
    // The ids defined in this head (L1 to L3, LC1, TC1, CC1, PC1, S1) are what the loops below
    // refer to, so renaming one means changing its uses there too.
    std::string text =
        "(CADSTARPCB\n (HEADER (FORMAT LAYOUT 2 21) (RESOLUTION (METRIC HUNDREDTH MICRON)))\n (ASSIGNMENTS\n"
        "  (LAYERDEFS (LAYERSTACK L1 L2 L3)\n   (LAYER L1 \"Top\" (ELEC 1)) (LAYER L2 \"Bottom\" (ELEC 2))\n"
        "   (LAYER L3 \"Silk\" (NONELEC 3) (LASUBTYP LAYERSUBTYPE_SILKSCREEN)))\n"
        "  (CODEDEFS (LINECODE LC1 \"Outline\" 2540) (TEXTCODE TC1 \"Name\" 254 127000 100000)\n"
        "   (COPPERCODE CC1 \"Copper\" 2540) (PADCODE PC1 \"Smd\" (RECTANGLE 30480 12700 12700)))\n )\n"
        " (LIBRARY\n  (SYMDEF S1 \"R0603\" (PT 0 0) (PAD 1 (PT 0 0) PC1 TOP) (PAD 2 (PT 127000 0) PC1 TOP)\n"
        "   (FIGURE F1 LC1 L3 (OPENSHAPE (PT -25400 -25400) (PT 152400 -25400))))\n )\n (LAYOUT\n";
    // Coordinates are in hundredths of a micron, as the header says, so the pitch is 5.08 mm and
    // pad 2 of the symbol lies 1.27 mm from pad 1. With 100 components to a row, component 250
    // stands in column 50 of row 2.
    const int64_t pitch = 508000;
    auto x0 = [&](int c) { return static_cast<int64_t>(c % 100) * pitch; };
    auto y0 = [&](int c) { return static_cast<int64_t>(c / 100) * pitch; };
    for (int c = 0; c < n; ++c)
        text += "  (COMP C" + std::to_string(c) + " \"R" + std::to_string(c) + "\" PA1 S1 " + Pt(x0(c), y0(c)) +
                " (TEXTLOC COMP_NAME TC1 L3 " + Pt(x0(c), y0(c) + 50800) + "))\n";
    // Steps by two, so each component belongs to at most one net, and with an odd n the last one
    // stays unconnected. A pair never straddles two rows, because c is even and a row holds 100.
    for (int c = 0; c + 1 < n; c += 2) {
        const std::string id = std::to_string(c / 2);
        // The route leaves from pad 2 of the first component, hence the 127000, and ends on pad 1
        // of the second, which is at its origin. For c = 0 it runs from (127000, 0) up to y =
        // 50800, along to x = 457200 and down to (508000, 0).
        const int64_t ax = x0(c) + 127000, ay = y0(c), bx = x0(c + 1), by = y0(c + 1);
        text += "  (NET N" + id + " (SIGNAME \"S" + id + "\") (PIN P0 C" + std::to_string(c) + " 2) (PIN P1 C" +
                std::to_string(c + 1) + " 1)\n   (CONN P0 P1 W0 (ROUTE L1 " + Pt(ax, ay) + " (ROUTEWIDTH 20320) " +
                Pt(ax + 50800, ay + 50800) + " " + Pt(ax + 127000, ay + 50800) + " " + Pt(bx - 50800, by + 50800) +
                " " + Pt(bx, by) + ")))\n";
    }
    // Rounds up: 250 components get three pours. Each pour covers one row, 100 pitches wide and
    // one high, and the first point is repeated to close its outline.
    for (int p = 0; p * 100 < n; ++p) {
        const std::string id = std::to_string(p);
        const int64_t y = static_cast<int64_t>(p) * pitch;
        // Net p * 50 is the number the loop above gives the pair that starts at component p * 100,
        // the first in this pour's row.
        text += "  (TEMPLATE T" + id + " LC1 \"Pour" + id + "\" N" + std::to_string(p * 50) +
                " L2 (POURING CC1 CC1 25400 43180 20320 90000 0 NONE NONE)\n   (OUTLINE " + Pt(0, y) + " " +
                Pt(100 * pitch, y) + " " + Pt(100 * pitch, y + pitch) + " " + Pt(0, y + pitch) + " " + Pt(0, y) + "))\n";
    }
    return text + " )\n)\n";
}

// A schematic design: sheets of 50 resistors, each wired to the next.
std::string CadstarDesign(int sheets) {
    constexpr int perSheet = 50;
    std::string text =
        "(CADSTARSCM\n (HEADER (FORMAT DESIGN 2 17) (RESOLUTION (METRIC HUNDREDTH MICRON)))\n (ASSIGNMENTS\n"
        "  (CODEDEFS (LINECODE LC1 \"Thin\" 2540) (TEXTCODE TC1 \"Name\" 2540 254000 203200)\n"
        "   (ATTRNAME AT1 \"VALUE\") (TERMINALCODE TR1 \"Dot\" (ROUND 20)))\n"
        "  (SETTINGS (DESIGNAREA (PT 0 0) (PT 25400000 17780000)))\n )\n"
        " (LIBRARY\n  (SYMDEF SY1 \"RES\" \"\" (PT 0 0)\n"
        "   (FIGURE F1 LC1 NO_SHEET (OPENSHAPE (PT 0 0) (PT 25400 0)))\n"
        "   (FIGURE F2 LC1 NO_SHEET (OUTLINE (PT 25400 -5080) (PT 76200 -5080) (PT 76200 5080) (PT 25400 5080) "
        "(PT 25400 -5080)))\n"
        "   (FIGURE F3 LC1 NO_SHEET (OPENSHAPE (PT 101600 0) (PT 76200 0)))\n"
        "   (TERMINAL 1 TR1 (PT 0 0)) (TERMINAL 2 TR1 (PT 101600 0))\n"
        "   (TEXTLOC SYMBOL_NAME TC1 (PT 50800 25400))))\n"
        " (PARTS (PART PA1 \"RESISTOR\" (PARTDEFINITION \"R\" (GATEDEFINITION \"A\" \"RES\" \"\" 2))))\n (SHEETS\n";
    for (int s = 0; s < sheets; ++s) text += "  (SHEET SH" + std::to_string(s) + " \"Sheet " + std::to_string(s) + "\")\n";
    text += " )\n (SCHEMATIC\n";
    const int64_t pitch = 254000;
    for (int s = 0; s < sheets; ++s)
        for (int k = 0; k < perSheet; ++k) {
            // Numbers run on over the sheets, so symbol, component and net names are unique in the
            // design: s = 2, k = 3 gives 103.
            const std::string id = std::to_string(s * perSheet + k);
            text += "  (SYMBOL SC" + id + " SY1 SH" + std::to_string(s) + " " + Pt(k * pitch, 0) + " (COMP \"R" + id +
                    "\") (PARTREF PA1) (ATTR AT1 \"10k\" (ATTRLOC TC1 " + Pt(k * pitch, -25400) + ")))\n";
        }
    // The chain stops at the end of each sheet, so 50 symbols give 49 nets and the net numbers 49,
    // 99 and so on are left out.
    for (int s = 0; s < sheets; ++s)
        for (int k = 0; k + 1 < perSheet; ++k) {
            const std::string a = std::to_string(s * perSheet + k), b = std::to_string(s * perSheet + k + 1);
            // The path starts at terminal 2, which the symbol places 101600 from its origin, and
            // ends at terminal 1 of the next symbol, at that symbol's origin. If the symbol's
            // terminals move, these offsets must follow.
            text += "  (NET N" + a + " (SIGNAME \"S" + a + "\") (TERM P1 SC" + a + " 2) (TERM P2 SC" + b + " 1)\n" +
                    "   (CONN P1 P2 LC1 SH" + std::to_string(s) + " (PATH " + Pt(k * pitch + 101600, 0) + " " +
                    Pt((k + 1) * pitch, 0) + ")))\n";
        }
    return text + " )\n)\n";
}

// A Logic sheet: a text, the gate and pin decals, a two-gate part type, the
// parts in rows, and one wire from each part's first pin.
std::string LogicSheet(int number) {
    constexpr int parts = 500;
    // The sheet number goes into every part and signal name, which keeps them unique when
    // LogicDesign strings several sheets together.
    const std::string n = std::to_string(number);
    std::string text = "*SHT* " + n + " S" + n + " -1 NONE\n\n*CAE*\nGRIDSIZE 25\n\n*TEXT*\n"
                       "100 100 0 1 100 10 1 Regular Arial\nSheet " + n + "\n\n"
                       "*CAEDECAL*\n"
                       "GATEDM 0 0 100 100 200 200 1 1 0 2 0 0 Regular Arial\nRegular Arial\n"
                       "0 100 0 12 80 8 Regular Arial\nREF-DES\n"
                       "CLOSED 5 10 255 0\n0 0\n100 0\n100 100\n0 100\n0 0\n"
                       "T300 50 0 0 0 0 0 1 0 0 0 1 PINSHORT\nP-100 0 0 1 0 0 0 1 0\n"
                       "T-100 50 0 0 0 0 0 1 0 0 0 1 PINSHORT\nP-100 0 0 1 0 0 0 1 0\n"
                       "PINSHORT 0 0 100 100 200 200 0 1 0 0 0 0 Regular Arial\nRegular Arial\n"
                       "OPEN 2 10 255 0\n0 0\n150 0\n\n"
                       "*PARTTYPE*\nDUAL NONE 2 1 0 0 0\nG:GATEDM 0 2\n1.0.I.A 2.0.O.Y\nG:GATEDM 0 2\n3.0.I.A 4.0.O.Y\n"
                       "SIGPIN 14.0.VCC\n\n*PART*\n";
    for (int i = 0; i < parts; ++i) {
        // Twenty-five parts to a row, 400 apart, which makes 20 rows: i = 30 stands at (3000,
        // 1400).
        const std::string x = std::to_string(1000 + (i % 25) * 400), y = std::to_string(1000 + (i / 25) * 400);
        text += "U" + n + "_" + std::to_string(i) + "-A DUAL " + x + " " + y +
                " 0 0 100 10 0 0 1 1 0 0 0 0\nRegular Arial\nRegular Arial\n0 100 0 12 80 8 1 Regular Arial\n"
                "REF-DES\n\"Value\" 7400\n";
    }
    text += "\n*CONNECTION*\n";
    for (int i = 0; i < parts; ++i) {
        // The added 300 and 50 are the position of the gate decal's first terminal, T300 50, which
        // belongs to pin 1. Moving that terminal without this line would leave the wires off their
        // pins.
        const int xi = 1000 + (i % 25) * 400 + 300, yi = 1000 + (i / 25) * 400 + 50;
        const std::string ref = "U" + n + "_" + std::to_string(i);
        // Each wire has two points, the pin and a free end 200 above it, named by a @@@D number
        // that is unique only within its sheet.
        text += "*SIGNAL* N" + n + "_" + std::to_string(i) + " 0 0\n" + ref + ".1 @@@D" + std::to_string(i) + " 2 0\n" +
                std::to_string(xi) + " " + std::to_string(yi) + "\n" + std::to_string(xi) + " " +
                std::to_string(yi + 200) + "\n";
    }
    return text + "\n";
}

std::string LogicDesign(int sheets) {
    // Head and tail appear once, while each sheet brings its own decals and part type. Sheets are
    // numbered from 1.
    std::string text = "*PADS-LOGIC-V2005.2*\n\n*SCH*\n\nUSERGRID 10 10\nSHEET SIZE B\n\n";
    for (int s = 1; s <= sheets; ++s) text += LogicSheet(s);
    return text + "*FIELDS*\n\"Title\" Bench\n\n*END*\n";
}

// A Y-ZAN schematic: NAND gates on one sheet, each with its output wire,
// and power objects, bus entries and ports among them.
std::string YzanSchematic(int n) {
    std::string f;
    // Ends each line with \r\n, so the strings passed in carry no line end of their own.
    auto line = [&](const std::string& s) {
        f += s;
        f += "\r\n";
    };
    line("ORVEL_ASCII \"bench.sch\"");
    line("(asciiHeader (asciiVersion 3 0) (fileUnits Mil))");
    line("(library \"Library_1\"");
    line("  (symbolDef \"NAND\" (originalName \"NAND\")");
    line("    (pin (pinNum 1) (pt 0 100) (rotation 180) (pinLength 100))");
    line("    (pin (pinNum 2) (pt 0 0) (rotation 180) (pinLength 100))");
    line("    (pin (pinNum 3) (pt 200 50) (rotation 0) (pinLength 100))");
    line("    (line (pt 0 -50) (pt 0 150) (width 10)))");
    line("  (symbolDef \"PWR\" (originalName \"PWR\") (pin (pinNum 1) (pt 0 0) (rotation 90) (pinLength 0)))");
    line("  (compDef \"NAND_1\" (originalName \"NAND\") (compHeader (numPins 3) (numParts 1) (refDesPrefix \"U\"))");
    line("    (compPin \"1\" (pinName \"A\") (partNum 1) (symPinNum 1) (pinType Input))");
    line("    (compPin \"2\" (pinName \"B\") (partNum 1) (symPinNum 2) (pinType Input))");
    line("    (compPin \"3\" (pinName \"Y\") (partNum 1) (symPinNum 3) (pinType Output))");
    line("    (attachedSymbol (partNum 1) (altType Normal) (symbolName \"NAND\")))");
    line("  (compDef \"VCC_1\" (originalName \"VCC\") (compHeader (compType Power) (numPins 1) (numParts 1))");
    line("    (compPin \"1\" (pinName \"VCC\") (partNum 1) (symPinNum 1) (pinType Power))");
    line("    (attachedSymbol (partNum 1) (altType Normal) (symbolName \"PWR\")))");
    line(")");
    line("(netlist \"Netlist_1\"");
    // The instances and nets must come from the same tests on i as the drawing loop below, which
    // refers to them by name. A power instance exists only where i % 8 is 1, and that is where the
    // PWR symbol is placed.
    for (int i = 0; i < n; ++i) {
        const std::string s = std::to_string(i);
        line("  (compInst \"U" + s + "\" (compRef \"NAND_1\") (originalName \"NAND\") (compValue \"74HC00\"))");
        if (i % 8 == 1) line("  (compInst \"#PWR" + s + "\" (compRef \"VCC_1\") (originalName \"VCC\"))");
        line("  (net \"N" + s + "\" (node \"U" + s + "\" \"3\"))");
    }
    line(")");
    line("(schematicDesign \"BENCH\"");
    line("  (schDesignHeader (workspaceSize 110000 85000))");
    // Rows of 100 gates, 160 rows a sheet, so that every point lies inside
    // the workspace (a larger file has more sheets).
    constexpr int kPerSheet = 16000;
    for (int i = 0; i < n; ++i) {
        // Closes the sheet before and opens the next: i = 16000 ends the first and starts "Bench
        // 2". The last sheet is closed after the loop.
        if (i % kPerSheet == 0) {
            if (i > 0) line("  )");
            const int sheet = i / kPerSheet + 1;
            line(std::string("  (sheet \"Bench") + (sheet > 1 ? " " + std::to_string(sheet) : std::string()) +
                 "\" (sheetNum " + std::to_string(sheet) + ")");
        }
        const std::string s = std::to_string(i);
        // The row restarts on each sheet, the column follows from i alone: i = 16123 gives x =
        // 23000, y = 500. The largest values are 99000 and 79500, which leaves room for the wire
        // ends within 110000 by 85000.
        const int x = (i % 100) * 1000, y = (i % kPerSheet / 100) * 500;
        const std::string end = "(pt " + std::to_string(x + 700) + " " + std::to_string(y + 50) + ")";
        line("    (symbol (symbolRef \"NAND\") (refDesRef \"U" + s + "\") (partNum 1) (pt " + std::to_string(x) + " " +
             std::to_string(y) + "))");
        // The wire starts at x + 300, where the output pin ends: it sits at 200 in the symbol and
        // is 100 long. It stops at the point the extra objects below share.
        line("    (wire (line (pt " + std::to_string(x + 300) + " " + std::to_string(y + 50) + ") " + end +
             " (width 10) (netNameRef \"N" + s + "\")))");
        // The three tests pick different remainders of 8 (0 and 4, then 1, then 3), so at most one
        // extra object sits on a wire's end.
        if (i % 4 == 0) line("    (busEntry (busNameRef \"D[0:99]\") " + end + " (orient Left))");
        if (i % 8 == 1) line("    (symbol (symbolRef \"PWR\") (refDesRef \"#PWR" + s + "\") (partNum 1) " + end + ")");
        if (i % 8 == 3) line("    (port " + end + " (portType LEFTANGLE_SGL_HORZ) (netNameRef \"N" + s + "\") (rotation 0))");
    }
    // With no gates the loop has opened no sheet, so one is opened here to match the closing
    // bracket that follows.
    if (n == 0) line("  (sheet \"Bench\" (sheetNum 1)");
    line("  )");
    line(")");
    return f;
}

// A DxDesigner project folder: a two-pin symbol, and sheets of 40 placed
// symbols and 40 labelled nets (the first named as on the next sheet).
std::string DxSheet(int number, int sheets) {
    std::string f = "V 53\nK 1 bench\nY 0\nD 0 0 1700 1100\nZ 1\n";
    for (int c = 1; c <= 40; ++c) {
        // Symbol numbers and designators start again at R1 on each sheet. The x positions run from
        // 40 to 1600, inside the 1700 wide sheet.
        const std::string n = std::to_string(c);
        f += "I " + n + " res 1 " + std::to_string(40 * c) + " 100 0 1\nA 0 0 10 0 3 3 REFDES=R" + n + "\n";
        f += "C " + n + " 1 1\nC " + n + " 2 2\n";
    }
    for (int n = 1; n <= 40; ++n) {
        const std::string y = std::to_string(200 + 20 * n);
        const std::string name = n == 1 ? "LINK" + std::to_string(std::min(number, sheets - 1)) : "N" + std::to_string(n);
        // Three junctions in a row, which the S lines join by their order in the net: 1 to 2, then
        // 2 to 3. The rows lie at y = 220 to 1000.
        f += "N " + std::to_string(n) + "\nJ 100 " + y + " 1\nJ 200 " + y + " 2\nJ 300 " + y + " 3\n";
        f += "S 1 2\nL 150 " + y + " 10 0 3 0 1 0 " + name + "\nS 2 3\n";
    }
    for (int t = 0; t < 10; ++t) f += "T 10 " + std::to_string(1000 + t * 10) + " 8 0 1 note " + std::to_string(t) + "\n";
    return f + "E\n";
}

// An OrCAD Layout board file of layers and nets (its records as the file
// holds them: kind, length, body).
std::string LayoutBoard(int n) {
    std::string bytes;
    // Appends a four-byte head of kind and length and a zeroed body, and returns where the body
    // starts. It is an offset and not a pointer because the next append may move the string's
    // buffer. The length counts the body only, and numbers go out in the byte order of the
    // machine.
    auto record = [&](int16_t kind, uint16_t length) {
        const size_t at = bytes.size();
        bytes.resize(at + 4 + length, '\0');
        std::memcpy(&bytes[at], &kind, 2);
        std::memcpy(&bytes[at + 2], &length, 2);
        return at + 4;
    };
    // The type of the value decides how many bytes are written, so the casts and braces at the
    // calls matter: int16_t{7} fills two bytes, 0.001 eight. Nothing checks the range, so the
    // offset plus that size must stay within the record's body.
    auto put = [&](size_t at, auto value) { std::memcpy(&bytes[at], &value, sizeof value); };
    auto name = [&](const std::string& text) {
        // The one byte beyond the text stays zero and ends the string: TOP makes a body of 4 bytes
        // and a record of 8.
        const size_t at = record(5, static_cast<uint16_t>(text.size() + 1));
        std::memcpy(&bytes[at], text.data(), text.size());
    };
    size_t header = record(1, 44);
    std::memcpy(&bytes[header], "OrCAD Layout", 12);
    put(header + 40, int16_t{7});
    const size_t global = record(2, 1054);
    put(global + 64, 0.001);
    // Capped so that the number fits the signed 16-bit field.
    put(global + 128, static_cast<int16_t>(std::min(n, 32000)));
    for (int i = 0; i < n; ++i) {
        const std::string layer = i == 0 ? "TOP" : i == 1 ? "BOTTOM" : i == 2 ? "GND" : "DOC" + std::to_string(i);
        // Three name records with the same text come directly before the record of each layer.
        for (int k = 0; k < 3; ++k) name(layer);
        const size_t at = record(6, 52);
        // Fills six neighbouring 32-bit fields, at offsets 16 to 36, with one value that cycles
        // through 8, 9 and 10 from layer to layer.
        for (size_t o = 16; o <= 36; o += 4) put(at + o, int32_t{8 + (i % 3)});
        put(at + 48, static_cast<int16_t>(i == 2 ? 2 : i < 2 ? 1 : 4));
    }
    for (int i = 0; i < n; ++i) {
        name("NET" + std::to_string(i));
        const size_t at = record(11, 44);
        // Every tenth net gets 1, 2 or 3 in turn (net 0 gets 1, net 10 gets 2, net 30 gets 1
        // again); the others hold -1.
        put(at + 12, int32_t{i % 10 == 0 ? 1 + (i / 10) % 3 : -1});
        put(at + 16, int32_t{8 + (i % 4)});
        put(at + 24, int32_t{20 + (i % 4)});
        // A single byte at an odd offset, so the value must stay a uint8_t; a wider type would
        // overwrite the bytes after it.
        put(at + 31, uint8_t{static_cast<uint8_t>(i % 7 == 0 ? 0x02 : 0)});
    }
    record(20, 4);
    return bytes;
}

}  // namespace

// This generator takes the size in bytes itself, so no sample is needed.
bool WritePadsPcb(const std::string& path, size_t bytes) { return WriteText(path, GeneratePadsDesign(bytes)); }

bool WritePadsLogic(const std::string& path, size_t bytes) {
    // The unit is a whole sheet of 500 parts, so the size moves in steps of one sheet and a small
    // target still gives a full one.
    return WriteText(path, LogicDesign(UnitsFor(bytes, 1, LogicDesign)));
}

bool WriteCadstarLayout(const std::string& path, size_t bytes) {
    // A sample of 1000 components includes ten pours, so their share is part of the size per
    // component.
    return WriteText(path, CadstarLayout(UnitsFor(bytes, 1000, CadstarLayout)));
}

bool WriteCadstarDesign(const std::string& path, size_t bytes) {
    return WriteText(path, CadstarDesign(UnitsFor(bytes, 4, CadstarDesign)));
}

bool WriteYzanSchematic(const std::string& path, size_t bytes) {
    return WriteText(path, YzanSchematic(UnitsFor(bytes, 1000, YzanSchematic)));
}

bool WriteAllegroExtract(const std::string& path, size_t bytes) {
    // The generator writes straight to a file, so the sample of 100 components is measured there
    // and then overwritten by the real board.
    rampartest::WriteGeneratedBoard(path, 100);
    const double perComponent = static_cast<double>(std::filesystem::file_size(path)) / 100;
    rampartest::WriteGeneratedBoard(path, std::max(1, static_cast<int>(static_cast<double>(bytes) / perComponent)));
    return std::filesystem::exists(path);
}

bool WriteDxDesignerProject(const std::string& folder, size_t bytes) {
    namespace fs = std::filesystem;
    // One generated sheet serves as the measure, and the small symbol file is left out of it.
    // There are at least two sheets, however small the target.
    const int sheets = std::max(2, static_cast<int>(static_cast<double>(bytes) / DxSheet(1, 2).size()));
    fs::create_directories(fs::path(folder) / "sym");
    fs::create_directories(fs::path(folder) / "sch");
    bool ok = WriteText(folder + "/sym/res.1",
                        "V 53\nY 1\nD 0 0 40 20\nU 20 30 10 0 1 3 REFDES=R?\nb 10 5 30 15\n"
                        "P 1 0 10 10 10 0 2 0\nL 12 10 8 0 1 0 1 0 A\nA 5 12 8 0 1 3 #=1\n"
                        "P 2 40 10 30 10 0 3 0\nL 28 10 8 0 7 0 1 0 B\nA 35 12 8 0 1 3 #=2\nE\n");
    // After the first failed write ok stays false and the remaining sheets are neither generated
    // nor written.
    for (int s = 1; s <= sheets; ++s) ok = ok && WriteText(folder + "/sch/bench." + std::to_string(s), DxSheet(s, sheets));
    return ok;
}

// The size is ignored and the board has three components; the parameter only keeps the signature
// like that of the other writers.
bool WriteYzanThreeComponents(const std::string& path, size_t) {
    return WriteText(path, yzanbench::GenerateDesign(3));
}

bool WriteYzanBoard(const std::string& path, size_t bytes) {
    return WriteText(path, yzanbench::GenerateDesign(UnitsFor(bytes, 2000, [](int n) {
                         return yzanbench::GenerateDesign(n);
                     })));
}

bool WriteOrcadLayoutBoard(const std::string& path, size_t bytes) {
    // One unit is a layer together with a net, since LayoutBoard writes n of each.
    return WriteText(path, LayoutBoard(UnitsFor(bytes, 1000, LayoutBoard)));
}

}  // namespace importbench

#ifndef QUORIN_BENCH_CAPTURE
// Stands in when the Capture writer is not built, so callers still link and get false.
// QUORIN_BENCH_CAPTURE must be defined whenever CaptureGenerator.cpp is linked, or the function
// would be defined twice.
bool importbench::WriteCaptureDesign(const std::string&, size_t) { return false; }
#endif
