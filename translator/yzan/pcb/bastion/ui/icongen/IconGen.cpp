// Draws the 16 x 16 document icons of the Y-ZAN plug-in (its design,
// schematic and library files, and the CSV and database files the wizard
// lists) and writes them as 24-bit bitmaps into the host's System folder:
// Buttons/YZANPcbDoc.bmp, Buttons/YZANSchDoc.bmp, Buttons/YZANLibDoc.bmp,
// DocumentImages/CSV.bmp and DocumentImages/MDB.bmp. The background is
// fuchsia, the colour the image lists take as transparent.
//
// Usage: yzanicongen <System folder>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Rgb {
    uint8_t r, g, b;
};

constexpr Rgb kClear{255, 0, 255};
constexpr Rgb kOutline{96, 96, 96};
constexpr Rgb kPaper{255, 255, 255};
constexpr Rgb kFold{200, 200, 200};

class Icon {
public:
    Icon() : px_(16 * 16, kClear) {}
    void Set(int x, int y, Rgb c) {
        if (x >= 0 && y >= 0 && x < 16 && y < 16) px_[size_t(y) * 16 + x] = c;
    }
    void Fill(int x0, int y0, int x1, int y1, Rgb c) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) Set(x, y, c);
    }
    void HLine(int x0, int x1, int y, Rgb c) { Fill(x0, y, x1, y, c); }
    void VLine(int x, int y0, int y1, Rgb c) { Fill(x, y0, x, y1, c); }

    // A sheet of paper with a folded top-right corner, columns 2..13.
    void Page() {
        for (int y = 1; y <= 14; ++y)
            for (int x = 3; x <= 12; ++x)
                if (x - 9 <= y) Set(x, y, kPaper);
        VLine(2, 0, 15, kOutline);
        HLine(2, 13, 15, kOutline);
        HLine(2, 9, 0, kOutline);
        VLine(13, 4, 15, kOutline);
        for (int k = 0; k < 4; ++k) Set(10 + k, k, kOutline);
        // The folded corner: a small triangle edged below and on the left.
        Set(11, 2, kFold);
        Fill(11, 3, 12, 3, kFold);
        VLine(10, 1, 4, kOutline);
        HLine(10, 13, 4, kOutline);
    }

    bool Write(const std::string& path) const {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return false;
        const uint32_t rowBytes = 16 * 3;  // already a multiple of 4
        const uint32_t imageSize = rowBytes * 16;
        std::vector<uint8_t> out;
        auto put16 = [&](uint32_t v) {
            out.push_back(uint8_t(v));
            out.push_back(uint8_t(v >> 8));
        };
        auto put32 = [&](uint32_t v) {
            put16(v & 0xFFFF);
            put16(v >> 16);
        };
        out.push_back('B');
        out.push_back('M');
        put32(54 + imageSize);
        put32(0);
        put32(54);
        put32(40);
        put32(16);
        put32(16);
        put16(1);
        put16(24);
        put32(0);
        put32(imageSize);
        put32(3780);
        put32(3780);
        put32(0);
        put32(0);
        for (int y = 15; y >= 0; --y)  // bottom row first
            for (int x = 0; x < 16; ++x) {
                const Rgb& c = px_[size_t(y) * 16 + x];
                out.push_back(c.b);
                out.push_back(c.g);
                out.push_back(c.r);
            }
        const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
        return std::fclose(f) == 0 && ok;
    }

private:
    std::vector<Rgb> px_;
};

// A design: a green board with copper tracks and pads.
Icon PcbDoc() {
    Icon i;
    i.Page();
    const Rgb board{30, 120, 60}, copper{230, 170, 40};
    i.Fill(4, 6, 11, 13, board);
    i.HLine(5, 10, 8, copper);
    i.VLine(7, 8, 12, copper);
    i.Fill(4, 7, 5, 9, copper);
    i.Fill(10, 11, 11, 12, copper);
    i.HLine(7, 10, 12, copper);
    return i;
}

// A schematic: a resistor between two wires and a ground mark.
Icon SchDoc() {
    Icon i;
    i.Page();
    const Rgb wire{20, 60, 170}, part{180, 30, 30};
    i.HLine(3, 4, 7, wire);
    const int zigzag[] = {7, 6, 7, 8, 7, 6, 7, 8, 7};
    for (int k = 0; k < 9; ++k) i.Set(4 + k, zigzag[k], part);
    i.HLine(11, 12, 7, wire);
    i.VLine(8, 8, 11, wire);
    i.HLine(6, 10, 12, wire);
    i.HLine(7, 9, 13, wire);
    return i;
}

// A library: three stacked parts of different colours.
Icon LibDoc() {
    Icon i;
    i.Page();
    const Rgb a{200, 120, 30}, b{40, 110, 190}, c{60, 150, 70}, pin{120, 120, 120};
    i.Fill(5, 6, 10, 7, a);
    i.Fill(5, 9, 10, 10, b);
    i.Fill(5, 12, 10, 13, c);
    for (int y : {6, 9, 12}) {
        i.Set(4, y, pin);
        i.Set(11, y + 1, pin);
    }
    return i;
}

// Comma-separated values: a table of cells with a header row.
Icon CsvDoc() {
    Icon i;
    i.Page();
    const Rgb head{40, 120, 60}, line{150, 150, 150};
    i.Fill(4, 5, 11, 6, head);
    for (int y = 8; y <= 13; y += 2) i.HLine(4, 11, y, line);
    i.VLine(7, 5, 13, line);
    i.VLine(7, 5, 6, kPaper);
    return i;
}

// A database: a stack of discs.
Icon MdbDoc() {
    Icon i;
    const Rgb body{180, 60, 60}, top{230, 130, 130}, edge{110, 30, 30};
    i.Fill(3, 3, 12, 13, body);
    i.HLine(4, 11, 2, edge);
    i.HLine(4, 11, 14, edge);
    i.VLine(2, 3, 13, edge);
    i.VLine(13, 3, 13, edge);
    i.Fill(4, 3, 11, 4, top);
    i.HLine(3, 12, 5, edge);
    i.HLine(3, 12, 9, edge);
    return i;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: yzanicongen <System folder>\n");
        return 2;
    }
    std::string system = argv[1];
    if (system.empty() || system.back() != '/') system += '/';
    ::mkdir(system.c_str(), 0777);
    ::mkdir((system + "Buttons").c_str(), 0777);
    ::mkdir((system + "DocumentImages").c_str(), 0777);
    const struct {
        const char* path;
        Icon icon;
    } icons[] = {
        {"Buttons/YZANPcbDoc.bmp", PcbDoc()},       {"Buttons/YZANSchDoc.bmp", SchDoc()},
        {"Buttons/YZANLibDoc.bmp", LibDoc()},       {"DocumentImages/CSV.bmp", CsvDoc()},
        {"DocumentImages/MDB.bmp", MdbDoc()},
    };
    for (const auto& i : icons)
        if (!i.icon.Write(system + i.path)) {
            std::fprintf(stderr, "yzanicongen: cannot write %s%s\n", system.c_str(), i.path);
            return 1;
        }
    return 0;
}
