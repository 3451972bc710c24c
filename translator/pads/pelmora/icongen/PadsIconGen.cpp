// Draws the two 16 x 16 button bitmaps of the PADS plug-in and writes them as
// 24-bit bitmaps into the host's buttons folder: PADSPCB.bmp (boards and
// every PADS library) and PADSSCH.bmp (Logic designs). The background is
// fuchsia, the colour the image lists take as transparent.
//
// Usage: padsicongen <System folder>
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

class Icon {
public:
    Icon() : px_(16 * 16, kClear) {}
    void Fill(int x0, int y0, int x1, int y1, Rgb c) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (x >= 0 && y >= 0 && x < 16 && y < 16) px_[size_t(y) * 16 + x] = c;
    }
    bool Write(const std::string& path) const {
        std::vector<uint8_t> out;
        auto put16 = [&](uint32_t v) {
            out.push_back(uint8_t(v));
            out.push_back(uint8_t(v >> 8));
        };
        auto put32 = [&](uint32_t v) {
            put16(v & 0xFFFF);
            put16(v >> 16);
        };
        const uint32_t imageSize = 16 * 3 * 16;
        out.push_back('B');
        out.push_back('M');
        for (uint32_t v : {54 + imageSize, 0u, 54u, 40u, 16u, 16u}) put32(v);
        put16(1);
        put16(24);
        for (uint32_t v : {0u, imageSize, 3780u, 3780u, 0u, 0u}) put32(v);
        for (int y = 15; y >= 0; --y)
            for (int x = 0; x < 16; ++x) {
                const Rgb& c = px_[size_t(y) * 16 + x];
                out.push_back(c.b);
                out.push_back(c.g);
                out.push_back(c.r);
            }
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return false;
        const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
        return std::fclose(f) == 0 && ok;
    }

private:
    std::vector<Rgb> px_;
};

// A board: a dark outline, green laminate, two pads joined by a track.
Icon Pcb() {
    Icon i;
    const Rgb edge{40, 40, 40}, board{20, 110, 50}, copper{220, 160, 40};
    i.Fill(1, 2, 14, 13, edge);
    i.Fill(2, 3, 13, 12, board);
    i.Fill(3, 5, 5, 7, copper);
    i.Fill(10, 8, 12, 10, copper);
    i.Fill(5, 6, 8, 6, copper);
    i.Fill(8, 6, 8, 9, copper);
    i.Fill(8, 9, 10, 9, copper);
    return i;
}

// A sheet: white paper with a blue wire into a red part.
Icon Sch() {
    Icon i;
    const Rgb edge{80, 80, 80}, paper{255, 255, 255}, wire{20, 60, 170}, part{180, 30, 30};
    i.Fill(2, 1, 13, 14, edge);
    i.Fill(3, 2, 12, 13, paper);
    i.Fill(4, 7, 6, 7, wire);
    i.Fill(7, 5, 10, 9, part);
    i.Fill(8, 6, 9, 8, paper);
    i.Fill(11, 7, 12, 7, wire);
    return i;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: padsicongen <System folder>\n");
        return 2;
    }
    const std::string buttons = std::string(argv[1]) + "/Buttons";
    mkdir(argv[1], 0755);
    mkdir(buttons.c_str(), 0755);
    const bool ok = Pcb().Write(buttons + "/PADSPCB.bmp") && Sch().Write(buttons + "/PADSSCH.bmp");
    if (!ok) std::fprintf(stderr, "padsicongen: cannot write into %s\n", buttons.c_str());
    return ok ? 0 : 1;
}
