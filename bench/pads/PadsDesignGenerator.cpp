/*
 * Builds a synthetic PADS PCB design as one string, section by section, and returns it. The counts
 * of texts, drawings and parts come from a scale derived from the target size, while the 200
 * decals and part types are fixed. Later sections name items of earlier ones: part types name
 * decals, parts name part types, and routes name parts and the via. Nets are then added until the
 * string reaches the target, and the fixed seed makes a repeated call return the same text.
 */
#include "PadsDesignGenerator.h"

#include <algorithm>
#include <random>

// A target of 20 MiB gives 20971520 / 3500 = 5991 parts; below 1,050,000 bytes the floor of 300
// parts holds.
std::string GeneratePadsDesign(size_t targetBytes) {
    // Items grow with the size: about one part per 3.5 KB.
    const int scale = static_cast<int>(std::max<size_t>(300, targetBytes / 3500));
    std::string f;
    f.reserve(targetBytes + (1 << 20));
    auto line = [&](const std::string& s) {
        f += s;
        f += "\r\n";
    };
    std::mt19937 rng(42);
    auto coord = [&] { return std::to_string(static_cast<int>(rng() % 100000)); };
    line("!PADS-POWERPCB-V2005.2-MILS! DESIGN DATABASE ASCII FILE 1.0");
    line("*PCB*        GENERAL PARAMETERS OF THE PCB DESIGN");
    line("UNITS        0");
    line("MAXIMUMLAYER 4");
    line("LINEWIDTH    8");
    line("TEXTSIZE     100 10");
    line("*TEXT*       FREE TEXT");
    for (int i = 0; i < scale / 3; ++i) {
        line(coord() + " " + coord() + " 0.000 26 80 8 N LEFT UP 0");
        line("Regular <Romansim Stroke Font>");
        line("Note number " + std::to_string(i));
    }
    line("*LINES*      LINES ITEMS");
    for (int i = 0; i < scale / 6; ++i) {
        line("DRW" + std::to_string(i) + " LINES " + coord() + " " + coord() + " 1 0");
        line("OPEN 5 8 26");
        for (int k = 0; k < 5; ++k) line(coord() + " " + coord());
    }
    line("*VIA*  ITEMS");
    line("STANDARDVIA 20 3");
    line("-2 40 R");
    line("-1 40 R");
    line("0 40 R");
    const int decals = 200;
    line("*PARTDECAL*  ITEMS");
    for (int d = 0; d < decals; ++d) {
        // Gives 8 to 31 pins: decal 23 has 31 and decal 24 starts again at 8. The routes name pins
        // 1 and 2 of any part, so at least two must exist.
        const int pins = 8 + d % 24;
        line("DEC" + std::to_string(d) + " I 0 0 1 " + std::to_string(pins) + " 1 0 1");
        line("CLOSED 5 8 26");
        line("-100 -100");
        line("100 -100");
        line("100 100");
        line("-100 100");
        line("-100 -100");
        line("VALUE 0 120 0.000 26 50 5 N CENTER CENTER ORTHO");
        line("Regular <Romansim Stroke Font>");
        line("Ref.Des.");
        for (int p = 0; p < pins; ++p)
            line("T" + std::to_string(p * 50) + " 0 " + std::to_string(p * 50) + " 0 " + std::to_string(p + 1));
        line("PAD 0 3 P 35");
        line("-2 60 R");
        line("-1 60 R");
        line("0 60 R");
    }
    line("*PARTTYPE*   ITEMS");
    for (int d = 0; d < decals; ++d) line("PT" + std::to_string(d) + " DEC" + std::to_string(d) + " I UND 0 0 0 0 0");
    line("*PART*       ITEMS");
    int parts = 0;
    while (parts < scale) {
        line("U" + std::to_string(parts) + " PT" + std::to_string(parts % decals) + " " + coord() + " " + coord() +
             " 0.000 U N 0 -1 0 -1 1");
        line("VALUE 0 120 0.000 26 50 5 N CENTER CENTER ORTHO");
        line("Regular <Romansim Stroke Font>");
        line("Ref.Des.");
        ++parts;
    }
    line("*ROUTE*");
    int net = 0;
    // Tested once per net, so the last net may run past the target, and the layer data still
    // follows; the extra megabyte reserved above leaves room for both.
    while (f.size() < targetBytes) {
        line("*SIGNAL* NET" + std::to_string(net++) + " 8 0");
        for (int c = 0; c < 4; ++c) {
            // The floor of 300 parts keeps the divisor above zero. Both draws may hit the same
            // part, but the ends still differ by pin.
            const int a = static_cast<int>(rng() % parts), b = static_cast<int>(rng() % parts);
            line("U" + std::to_string(a) + ".1 U" + std::to_string(b) + ".2");
            for (int s = 0; s < 6; ++s)
                line(coord() + " " + coord() + " " + std::to_string(1 + s % 2) + " 8 0" + (s == 3 ? " STANDARDVIA" : ""));
        }
    }
    line("*MISC*      MISCELLANEOUS PARAMETERS");
    line("LAYER DATA");
    line("{");
    for (int n = 0; n <= 30; ++n) {
        line("LAYER " + std::to_string(n));
        line("{");
        line("LAYER_NAME Layer " + std::to_string(n));
        line("LAYER_TYPE ROUTING");
        line("}");
    }
    line("}");
    line("*END*     OF ASCII OUTPUT FILE");
    return f;
}

