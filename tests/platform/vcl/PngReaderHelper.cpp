// A small reader of 8-bit PNG files (what the window world writes): enough
// to look at chosen pixels of a saved picture.
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "PngReader.h"

namespace {
// PNG stores its integers with the most significant byte first, so 00 00 01 02 gives 258. The
// caller must make sure that four bytes can be read at p.
uint32_t Be32(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

// Picks the neighbour nearest to a + b - c. The order of the tests settles ties as PNG demands: a
// before b before c. With a=10, b=20, c=15, p is 15, the distances are 5, 5 and 0, and c wins.
int Paeth(int a, int b, int c) {
    int p = a + b - c;
    int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}
}  // namespace

// Walks the chunks, inflates the joined image data, then undoes the row filters. The image is
// first written after the inflating has succeeded, so a false result leaves the caller's image as
// it was.
bool ReadPng(const std::string& path, PngImage& image) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (file.size() < 8 || !std::equal(signature, signature + 8, file.begin())) return false;
    size_t pos = 8;
    int width = 0, height = 0, colorType = -1, depth = 0;
    std::vector<uint8_t> compressed;
    while (pos + 8 <= file.size()) {
        uint32_t length = Be32(&file[pos]);
        std::string type(reinterpret_cast<const char*>(&file[pos + 4]), 4);
        // A chunk takes 12 bytes besides its data: length, type and a closing checksum, which is
        // stepped over unread.
        if (pos + 12 + length > file.size()) return false;
        const uint8_t* data = &file[pos + 8];
        if (type == "IHDR") {
            width = static_cast<int>(Be32(data));
            height = static_cast<int>(Be32(data + 4));
            depth = data[8];
            colorType = data[9];
            if (data[12] != 0) return false;  // no interlacing
        } else if (type == "IDAT") {
            // IDAT chunks are pieces of one zlib stream, so they must be joined in file order
            // before inflating.
            compressed.insert(compressed.end(), data, data + length);
        } else if (type == "IEND") {
            break;
        }
        pos += 12 + length;
    }
    // Palette pictures (type 3) get 0 channels here and are refused below.
    int channels = colorType == 6 ? 4 : colorType == 2 ? 3 : colorType == 0 ? 1 : colorType == 4 ? 2 : 0;
    if (depth != 8 || channels == 0 || width <= 0 || height <= 0) return false;
    size_t stride = static_cast<size_t>(width) * static_cast<size_t>(channels);
    // Each row has one filter byte in front of its pixels, hence stride + 1.
    std::vector<uint8_t> raw((stride + 1) * static_cast<size_t>(height));
    uLongf rawSize = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &rawSize, compressed.data(), static_cast<uLong>(compressed.size())) != Z_OK ||
        rawSize != raw.size())
        return false;
    // The row above the first one counts as zeros.
    std::vector<uint8_t> prev(stride, 0), cur(stride);
    image.Width = width;
    image.Height = height;
    image.Pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    for (int y = 0; y < height; ++y) {
        const uint8_t* line = &raw[static_cast<size_t>(y) * (stride + 1)];
        uint8_t filter = line[0];
        for (size_t i = 0; i < stride; ++i) {
            // The left neighbour is the same channel one pixel back, not one byte back; the first
            // pixel has zeros there.
            int a = i >= static_cast<size_t>(channels) ? cur[i - static_cast<size_t>(channels)] : 0;
            int b = prev[i];
            int c = i >= static_cast<size_t>(channels) ? prev[i - static_cast<size_t>(channels)] : 0;
            int x = line[1 + i];
            switch (filter) {
                case 1: x += a; break;
                case 2: x += b; break;
                case 3: x += (a + b) / 2; break;
                case 4: x += Paeth(a, b, c); break;
                default: break;
            }
            // Filter sums wrap modulo 256: 200 + 100 is stored as 44.
            cur[i] = static_cast<uint8_t>(x);
        }
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = &cur[static_cast<size_t>(x) * static_cast<size_t>(channels)];
            uint32_t r, g, b, a = 255;
            if (channels >= 3) {
                r = p[0], g = p[1], b = p[2];
                if (channels == 4) a = p[3];
            } else {
                r = g = b = p[0];
                if (channels == 2) a = p[1];
            }
            // Pixels are packed as 0xAARRGGBB, row by row from the top.
            image.Pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                (a << 24) | (r << 16) | (g << 8) | b;
        }
        // The finished row becomes the row above; the old one is wholly overwritten in the next
        // pass.
        std::swap(prev, cur);
    }
    return true;
}
