// Draws the skin images of the control set (a clean, light look) with the
// sizes and state cells of the skin table, and writes them as compressed
// alpha streams (zlib at the best level; size word, 40-byte header, pixels
// blue-green-red-alpha bottom row first, straight alpha) into a C++ source.
//
// Usage: qskingen <output.cpp>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// Channels stay in floating point through all the layers of a drawing and are rounded just once,
// when the bytes are written.
struct Rgba {
    double r = 0, g = 0, b = 0, a = 0;  // straight, 0..255 and 0..1
};

Rgba C(int r, int g, int b, double a = 1) { return Rgba{double(r), double(g), double(b), a}; }

// Interpolates alpha along with the colour. t is not clamped here, so callers keep it within 0..1.
Rgba Mix(const Rgba& x, const Rgba& y, double t) {
    return Rgba{x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

class Image {
public:
    // Every pixel starts with alpha 0, so what a drawing leaves untouched is transparent, or
    // becomes the background in a plain bitmap.
    Image(int w, int h) : w_(w), h_(h), px_(size_t(w) * h) {}
    int W() const { return w_; }
    int H() const { return h_; }
    // Does no range check. Code that writes through At must keep within the image size itself,
    // while Blend and Fill clip.
    Rgba& At(int x, int y) { return px_[size_t(y) * w_ + x]; }

    // Source-over of a colour with coverage.
    void Blend(int x, int y, const Rgba& c, double coverage) {
        if (x < 0 || y < 0 || x >= w_ || y >= h_ || coverage <= 0) return;
        Rgba& d = At(x, y);
        // Coverage scales the alpha and not the colour. Half coverage of an opaque colour on an
        // empty pixel gives that full colour at alpha 0.5; on an opaque pixel it gives an even mix
        // of both at alpha 1.
        const double sa = c.a * std::min(coverage, 1.0);
        const double oa = sa + d.a * (1 - sa);
        // The colours below are divided by oa, so a fully transparent result has to leave here.
        if (oa <= 0) {
            d = Rgba{};
            return;
        }
        d.r = (c.r * sa + d.r * d.a * (1 - sa)) / oa;
        d.g = (c.g * sa + d.g * d.a * (1 - sa)) / oa;
        d.b = (c.b * sa + d.b * d.a * (1 - sa)) / oa;
        // Alpha is stored last because the three lines above still need the old value.
        d.a = oa;
    }

    // Fills the shape given by inside(x, y) (pixel-centre coordinates in the
    // cell) with colour(x, y), anti-aliased by 4 x 4 samples.
    void Fill(int ox, int oy, int w, int h, const std::function<bool(double, double)>& inside,
              const std::function<Rgba(double, double)>& colour) {
        // The loops confine a shape to its own cell, so one that reaches past w or h is cut off
        // there and does not spill into the next state's cell.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Samples lie at 1/8, 3/8, 5/8 and 7/8 of the pixel on both axes. A shape that
                // holds 8 of the 16 gives coverage 0.5. The colour is taken just once, at the
                // pixel centre.
                int hits = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx)
                        if (inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4)) ++hits;
                if (hits) Blend(ox + x, oy + y, colour(x + 0.5, y + 0.5), hits / 16.0);
            }
    }

private:
    int w_, h_;
    std::vector<Rgba> px_;
};

// Inside a rounded rectangle (x0, y0)-(x1, y1) with corner radius r.
std::function<bool(double, double)> RoundRect(double x0, double y0, double x1, double y1, double r) {
    return [=](double x, double y) {
        if (x < x0 || y < y0 || x > x1 || y > y1) return false;
        // The clamp finds the nearest point of the rectangle shrunk by r, so just the corners are
        // rounded. For a 20 x 23 cell with r 3, the sample (0.125, 0.125) is measured from (3, 3):
        // about 16.5 against 9, hence outside. r may not exceed half the shorter side, or the
        // clamp bounds would cross.
        const double cx = std::clamp(x, x0 + r, x1 - r), cy = std::clamp(y, y0 + r, y1 - r);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
    };
}

std::function<bool(double, double)> Circle(double cx, double cy, double r) {
    return [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}

std::function<Rgba(double, double)> Solid(Rgba c) {
    return [=](double, double) { return c; };
}

// y is relative to the cell passed to Fill, so the gradient starts afresh in each stacked cell
// when h is the cell height.
std::function<Rgba(double, double)> VGradient(Rgba top, Rgba bottom, double h) {
    return [=](double, double y) { return Mix(top, bottom, std::clamp(y / h, 0.0, 1.0)); };
}

std::function<Rgba(double, double)> HGradient(Rgba left, Rgba right, double w) {
    return [=](double x, double) { return Mix(left, right, std::clamp(x / w, 0.0, 1.0)); };
}

// A framed, rounded button face in a cell.
struct Face {
    Rgba Border, Top, Bottom;
    Rgba Ring;  // an inner ring (hot, default), a == 0 for none
};

// Paints in layers: the border colour fills the whole shape, then the gradient covers it from one
// pixel in, which leaves a one-pixel frame. The order matters, since each layer hides the one
// below.
void DrawFace(Image& img, int ox, int oy, int w, int h, double radius, const Face& f) {
    img.Fill(ox, oy, w, h, RoundRect(0, 0, w, h, radius), Solid(f.Border));
    img.Fill(ox, oy, w, h, RoundRect(1, 1, w - 1, h - 1, std::max(radius - 1, 0.5)), VGradient(f.Top, f.Bottom, h));
    // The ring is the area inside the face but outside a rectangle two pixels further in, so it
    // covers the pixels between 1 and 3 from the edge and leaves the gradient visible in the
    // middle.
    if (f.Ring.a > 0) {
        auto ring = RoundRect(1, 1, w - 1, h - 1, std::max(radius - 1, 0.5));
        auto inner = RoundRect(3, 3, w - 3, h - 3, std::max(radius - 2, 0.5));
        img.Fill(ox, oy, w, h, [=](double x, double y) { return ring(x, y) && !inner(x, y); }, Solid(f.Ring));
    }
}

// State faces: normal, hot, pressed, disabled, default.
const Rgba kBorder = C(0, 60, 116), kDisabledBorder = C(201, 199, 186);
Face ButtonFace(int state) {
    switch (state) {
        case 1: return {kBorder, C(255, 255, 255), C(236, 235, 230), C(248, 179, 48)};
        case 2: return {kBorder, C(226, 225, 218), C(242, 241, 236), C(0, 0, 0, 0)};
        case 3: return {kDisabledBorder, C(245, 244, 234), C(245, 244, 234), C(0, 0, 0, 0)};
        case 4: return {kBorder, C(255, 255, 255), C(236, 235, 230), C(105, 130, 238)};
        default: return {kBorder, C(255, 255, 255), C(236, 235, 230), C(0, 0, 0, 0)};
    }
}

void PushButton(Image& img) {
    // The five state cells of 23 rows fill the table's height of 115.
    for (int s = 0; s < 5; ++s) DrawFace(img, 0, s * 23, 20, 23, 3, ButtonFace(s));
}

Rgba GlyphColour(int state) {
    static const Rgba c[4] = {C(33, 161, 33), C(33, 161, 33), C(26, 128, 26), C(202, 200, 187)};
    // The mask keeps the index within the four entries.
    return c[state & 3];
}

// Stacks cells of 13 x 13 in groups of four states: group 0 is the empty box, group 1 adds the
// tick or the radio dot, and group 2, for check boxes, a filled square. That makes 12 cells and
// 156 rows for check boxes, 8 cells and 104 rows for radio buttons.
void CheckBox(Image& img, bool radio) {
    const int groups = radio ? 2 : 3;
    for (int g = 0; g < groups; ++g)
        for (int s = 0; s < 4; ++s) {
            // Group 1 in state 2 is cell 6 and starts at row 78.
            const int oy = (g * 4 + s) * 13;
            const Rgba border = s == 3 ? kDisabledBorder : C(28, 81, 128);
            const Rgba top = s == 2 ? C(176, 176, 167) : (s == 3 ? C(255, 255, 255) : C(220, 220, 215));
            const Rgba bottom = s == 2 ? C(227, 225, 210) : C(255, 255, 255);
            if (radio) {
                img.Fill(0, oy, 13, 13, Circle(6.5, 6.5, 6.5), Solid(border));
                img.Fill(0, oy, 13, 13, Circle(6.5, 6.5, 5.5), VGradient(top, bottom, 13));
                if (s == 1) {
                    // The hot ring lies between radii 4 and 5.5. It is drawn before the dot, so
                    // the mark stays on top.
                    auto a = Circle(6.5, 6.5, 5.5), b = Circle(6.5, 6.5, 4);
                    img.Fill(0, oy, 13, 13, [=](double x, double y) { return a(x, y) && !b(x, y); },
                             Solid(C(248, 179, 48)));
                }
                if (g == 1) img.Fill(0, oy, 13, 13, Circle(6.5, 6.5, 2.5), Solid(GlyphColour(s)));
            } else {
                img.Fill(0, oy, 13, 13, RoundRect(0, 0, 13, 13, 0.5), Solid(border));
                img.Fill(0, oy, 13, 13, RoundRect(1, 1, 12, 12, 0.5), VGradient(top, bottom, 13));
                if (s == 1) {
                    // The square counterpart of the radio ring is two pixels wide, just inside the
                    // border, and is likewise drawn before the mark.
                    auto a = RoundRect(1, 1, 12, 12, 0.5), b = RoundRect(3, 3, 10, 10, 0.5);
                    img.Fill(0, oy, 13, 13, [=](double x, double y) { return a(x, y) && !b(x, y); },
                             Solid(C(248, 179, 48)));
                }
                if (g == 1) {
                    // A tick: two strokes.
                    auto tick = [](double x, double y) {
                        auto seg = [&](double x0, double y0, double x1, double y1) {
                            const double dx = x1 - x0, dy = y1 - y0;
                            // t is the position of the sample's projection on the stroke, held to
                            // 0..1 so that points beyond an end are measured from that end. This
                            // gives round caps, and the limit of 1.1 below makes the stroke 2.2
                            // pixels wide.
                            const double t = std::clamp(((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
                            const double px = x0 + t * dx - x, py = y0 + t * dy - y;
                            return px * px + py * py <= 1.1 * 1.1;
                        };
                        // Both strokes share the point (5.5, 8.5), so their round ends join
                        // without a notch.
                        return seg(3.5, 6.5, 5.5, 8.5) || seg(5.5, 8.5, 9.5, 4);
                    };
                    img.Fill(0, oy, 13, 13, tick, Solid(GlyphColour(s)));
                }
                if (g == 2) img.Fill(0, oy, 13, 13, RoundRect(3, 3, 10, 10, 0.5), Solid(GlyphColour(s)));
            }
        }
}

Face SpinFace(int state) {
    switch (state) {
        case 1: return {C(152, 180, 228), C(253, 255, 255), C(185, 218, 251), C(0, 0, 0, 0)};
        case 2: return {C(122, 150, 205), C(110, 142, 241), C(210, 222, 235), C(0, 0, 0, 0)};
        case 3: return {C(232, 232, 223), C(247, 247, 244), C(247, 247, 244), C(0, 0, 0, 0)};
        default: return {C(180, 200, 236), C(226, 236, 253), C(180, 200, 251), C(0, 0, 0, 0)};
    }
}

void SpinButton(Image& img) {
    // Four cells of 16 rows make up the table's height of 64.
    for (int s = 0; s < 4; ++s) DrawFace(img, 0, s * 16, 15, 16, 2, SpinFace(s));
}

Rgba ArrowColour(int state) {
    static const Rgba c[4] = {C(77, 97, 133), C(55, 75, 115), C(255, 255, 255), C(201, 199, 186)};
    return c[state & 3];
}

// A filled triangle pointing in direction d (0 up, 1 down, 2 left, 3 right).
std::function<bool(double, double)> Triangle(double w, double h, int d) {
    return [=](double x, double y) {
        // Working in fractions of the cell stretches the triangle to cells that are not square.
        double u = x / w, v = y / h;  // 0..1
        switch (d) {
            // The tip is at v = 0.15 and the half-width grows by 0.6 per unit of v. At v = 1 it is
            // 0.51, so the base spans the full width. The other directions mirror or transpose
            // this rule.
            case 0: return v >= 0.15 && std::abs(u - 0.5) <= (v - 0.15) * 0.6;
            case 1: return v <= 0.85 && std::abs(u - 0.5) <= (0.85 - v) * 0.6;
            case 2: return u >= 0.15 && std::abs(v - 0.5) <= (u - 0.15) * 0.6;
            default: return u <= 0.85 && std::abs(v - 0.5) <= (0.85 - u) * 0.6;
        }
    };
}

void SpinGlyph(Image& img, int d) {
    // The cell height comes from the image, so the table alone sets it: 24 rows give cells of 7 x
    // 6, and 28 rows cells of 6 x 7.
    const int cw = img.W(), ch = img.H() / 4;
    for (int s = 0; s < 4; ++s) img.Fill(0, s * ch, cw, ch, Triangle(cw, ch, d), Solid(ArrowColour(s)));
}

void SpeedButton(Image& img) { DrawFace(img, 0, 0, img.W(), img.H(), 3, ButtonFace(0)); }

void ProgressFrame(Image& img) {
    img.Fill(0, 0, img.W(), img.H(), RoundRect(0, 0, img.W(), img.H(), 3), Solid(C(104, 104, 104)));
    img.Fill(0, 0, img.W(), img.H(), RoundRect(1, 1, img.W() - 1, img.H() - 1, 2), Solid(C(255, 255, 255)));
}

void ProgressChunk(Image& img, bool horizontal) {
    // A green chunk with a two-pixel transparent gap after it.
    const int w = img.W(), h = img.H();
    // The horizontal chunk is drawn two columns short, so the gap is at its right. The vertical
    // one is moved down two rows, so its gap is at the top. The colour runs across the bar's
    // thickness in both.
    if (horizontal)
        img.Fill(0, 0, w - 2, h, RoundRect(0, 0, w - 2, h, 0.5), VGradient(C(172, 237, 173), C(40, 190, 40), h));
    else
        img.Fill(0, 2, w, h - 2, RoundRect(0, 0, w, h - 2, 0.5), HGradient(C(172, 237, 173), C(40, 190, 40), w));
}

void ScrollPattern(Image& img) {
    // The pattern is fixed at 8 x 8 and written through At, so the image must be at least that
    // large.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) img.At(x, y) = ((x + y) & 1) ? C(255, 255, 255) : C(192, 192, 192);
}

// Opaque frame parts: the active cell on top, the inactive one below.
void FramePart(Image& img, int cells, bool vertical) {
    const int cw = img.W(), ch = img.H() / cells;
    const Rgba active[2] = {C(0, 88, 238), C(61, 149, 255)}, inactive[2] = {C(122, 150, 223), C(157, 185, 235)};
    for (int c = 0; c < cells; ++c) {
        const Rgba* p = c == 0 ? active : inactive;
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x) {
                // Dividing by the size less one makes the last row or column reach exactly 1. The
                // max avoids a division by zero in a cell one pixel thick.
                const double t = vertical ? double(y) / std::max(ch - 1, 1) : double(x) / std::max(cw - 1, 1);
                // Vertical cells run from p[1] at the top to p[0] at the bottom. Horizontal ones
                // are symmetric: at width 5 the weights of p[0] are 0.75, 0.625, 0.5, 0.625 and
                // 0.75, so the middle is lightest.
                img.At(x, c * ch + y) = Mix(p[1], p[0], vertical ? t : 0.5 + 0.5 * std::abs(t - 0.5));
            }
    }
}

// Stacks two groups of four states, 8 cells of 21 rows and 168 in all. The second group is a
// greyed copy of the first.
void CaptionButton(Image& img, bool close) {
    for (int g = 0; g < 2; ++g)
        for (int s = 0; s < 4; ++s) {
            Rgba top = close ? C(230, 120, 90) : C(90, 150, 255), bottom = close ? C(200, 60, 30) : C(30, 90, 230);
            if (s == 1) {
                top = Mix(top, C(255, 255, 255), 0.3);
                bottom = Mix(bottom, C(255, 255, 255), 0.2);
            }
            // Swapping the gradient ends makes the pressed face look sunken.
            if (s == 2) std::swap(top, bottom);
            // Greying comes after the state changes, so hot and pressed still differ in the second
            // group. The close button's normal top (230, 120, 90) becomes (215, 160, 145).
            if (g == 1 || s == 3) {
                top = Mix(top, C(200, 200, 200), 0.5);
                bottom = Mix(bottom, C(200, 200, 200), 0.5);
            }
            DrawFace(img, 0, (g * 4 + s) * 21, 21, 21, 3, Face{C(255, 255, 255), top, bottom, C(0, 0, 0, 0)});
        }
}

void CaptionGlyph(Image& img, int kind) {
    for (int cell = 0; cell < 8; ++cell) {
        const int oy = cell * 13;
        // Cells 3 to 7 are drawn half transparent: the disabled state of the first group and the
        // whole second group, in step with the greyed faces of CaptionButton.
        const double alpha = (cell % 4 == 3 || cell >= 4) ? 0.5 : 1.0;
        const Rgba white = C(255, 255, 255, alpha);
        std::function<bool(double, double)> shape;
        switch (kind) {
            case 0:  // close: a cross
                // The two bands follow the diagonals of the 13 x 13 cell, where x = y and x + y =
                // 13.
                shape = [](double x, double y) { return std::abs(x - y) < 1.3 || std::abs(x + y - 13) < 1.3; };
                // The capture copies the band test before shape is overwritten. Capturing shape by
                // reference would make the new function call itself without end.
                shape = [s = shape](double x, double y) { return x > 2 && x < 11 && y > 2 && y < 11 && s(x, y); };
                break;
            case 1:  // help: a question mark
                shape = [](double x, double y) {
                    const double d = std::hypot(x - 6.5, y - 4.5);
                    // The hook is a circular band with its lower left quarter removed, as y grows
                    // downwards.
                    const bool arc = d > 1.5 && d < 3.2 && !(y > 4.5 && x < 6.5);
                    const bool stem = x > 5.5 && x < 7.5 && y > 6.5 && y < 8.5;
                    const bool dot = x > 5.5 && x < 7.5 && y > 9.5 && y < 11.5;
                    return arc || stem || dot;
                };
                break;
            case 2:  // maximise: a window
                shape = [](double x, double y) {
                    const bool outer = x > 2 && x < 11 && y > 2 && y < 11;
                    const bool inner = x > 3.5 && x < 9.5 && y > 5 && y < 9.5;
                    return outer && !inner;
                };
                break;
            case 3:  // minimise: a bar
                shape = [](double x, double y) { return x > 2 && x < 8 && y > 8.5 && y < 11; };
                break;
            default:  // restore: two windows
                shape = [](double x, double y) {
                    auto win = [&](double x0, double y0) {
                        const bool outer = x > x0 && x < x0 + 7 && y > y0 && y < y0 + 7;
                        const bool inner = x > x0 + 1.3 && x < x0 + 5.7 && y > y0 + 2.5 && y < y0 + 5.7;
                        return outer && !inner;
                    };
                    // The rear window is left out over the front window's whole square, not just
                    // its frame, so it does not show through the front one's empty middle.
                    return win(2, 4) || (win(4.5, 1.5) && !(x > 2 && x < 9 && y > 4 && y < 11));
                };
        }
        img.Fill(0, oy, 13, 13, shape, Solid(white));
    }
}

void Gradient(Image& img, Rgba top, Rgba bottom) {
    for (int y = 0; y < img.H(); ++y)
        for (int x = 0; x < img.W(); ++x) img.At(x, y) = Mix(top, bottom, double(y) / std::max(img.H() - 1, 1));
}

void TabItem(Image& img) {
    // The shape extends three rows below the image, so the lower corner arcs and the bottom border
    // are cut off and the tab is open at its lower edge.
    img.Fill(0, 0, img.W(), img.H(), RoundRect(0, 0, img.W(), img.H() + 3, 3), Solid(C(145, 155, 156)));
    img.Fill(0, 0, img.W(), img.H(), RoundRect(1, 1, img.W() - 1, img.H() + 3, 2),
             VGradient(C(255, 255, 255), C(236, 235, 230), img.H()));
}

void TabPane(Image& img) {
    for (int y = 0; y < img.H(); ++y)
        for (int x = 0; x < img.W(); ++x) {
            const bool edge = x == 0 || y == 0 || x == img.W() - 1 || y == img.H() - 1;
            img.At(x, y) = edge ? C(145, 155, 156) : C(252, 252, 254);
        }
}

// Little-endian fields of the stored forms.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    // Shifting the value gives the same byte order whatever the byte order of the machine running
    // the tool.
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// An image stored by AlphaStream with its transparency. W and H measure the whole image with its
// stacked cells, so they must match the cell sizes fixed in Draw.
struct Skin {
    const char* Name;
    int W, H;
    std::function<void(Image&)> Draw;
};

// Plain bitmaps are drawn over a background: the key colour for glyphs that
// are drawn colour-keyed, else a face colour.
struct PlainSkin {
    const char* Name;
    int W, H;
    Rgba Background;
    std::function<void(Image&)> Draw;
};

// BitmapFile recognises keyed images by comparing with these exact channel values, so a plain
// image given this background is always treated as keyed.
const Rgba kKey = C(255, 0, 255);

// A 24-bit bitmap file (rows bottom first, padded to four bytes).
std::vector<uint8_t> BitmapFile(Image& img, const Rgba& background) {
    // Rounds the row up to a multiple of four: 17 pixels take 51 bytes and are stored in 52.
    const int stride = (3 * img.W() + 3) / 4 * 4;
    const uint32_t imageSize = uint32_t(stride) * img.H();
    std::vector<uint8_t> out;
    auto put32 = [&](uint32_t v) { Put32(out, v); };
    auto put16 = [&](uint16_t v) { Put16(out, v); };
    out.push_back('B');
    out.push_back('M');
    // The pixels start at 54, after a file header of 14 bytes and an information header of 40. The
    // total size here and the offset two fields on both depend on that.
    put32(54 + imageSize);
    put32(0);
    put32(54);
    put32(40);
    put32(uint32_t(img.W()));
    // A positive height declares the rows bottom first, which the pixel loop has to match.
    put32(uint32_t(img.H()));
    put16(1);
    put16(24);
    put32(0);
    put32(imageSize);
    // Resolution and palette counts are left at zero, as a 24-bit image has no palette.
    for (int i = 0; i < 4; ++i) put32(0);
    // Rounds and clamps before narrowing, since a value above 255 would otherwise wrap round to a
    // dark one.
    auto byte = [](double v) { return uint8_t(std::clamp(std::lround(v), 0L, 255L)); };
    for (int y = img.H() - 1; y >= 0; --y) {
        for (int x = 0; x < img.W(); ++x) {
            const Rgba& p = img.At(x, y);
            // Glyph edges are not blended into the key colour: a pixel is
            // either the glyph's or the key.
            const bool keyed = background.r == kKey.r && background.g == kKey.g && background.b == kKey.b;
            // Alpha 0.5, that is 8 of 16 samples, already counts as glyph. Colours are held
            // straight, so an edge pixel drawn once on an empty image keeps the full glyph colour.
            const double a = keyed ? (p.a >= 0.5 ? 1.0 : 0.0) : p.a;
            out.push_back(byte(p.b * a + background.b * (1 - a)));
            out.push_back(byte(p.g * a + background.g * (1 - a)));
            out.push_back(byte(p.r * a + background.r * (1 - a)));
        }
        // Pads the row to the stride that imageSize was computed with.
        for (int i = 3 * img.W(); i < stride; ++i) out.push_back(0);
    }
    return out;
}

void Faces(Image& img, int cells, double radius) {
    // The division has to leave no remainder, or rows at the bottom stay undrawn: 88 rows give
    // four cells of 22, and 60 rows cells of 15.
    const int ch = img.H() / cells;
    for (int s = 0; s < cells; ++s) DrawFace(img, 0, s * ch, img.W(), ch, radius, SpinFace(s % 4));
}

// Stacked glyph cells: groups of four states per direction.
void ArrowGlyphs(Image& img, const std::vector<int>& directions) {
    // Cells are square, so the height must be the width times four states times the number of
    // directions: 9 x 4 x 4 = 144.
    const int cw = img.W(), ch = cw;
    int cell = 0;
    // cell runs on across directions. The pressed state of the fourth one is cell 3 x 4 + 2 = 14
    // and starts at row 126.
    for (int d : directions)
        for (int s = 0; s < 4; ++s, ++cell) img.Fill(0, cell * ch, cw, ch, Triangle(cw, ch, d), Solid(ArrowColour(s)));
}

void Shaft(Image& img, bool vertical) {
    const int cw = img.W(), ch = img.H() / 4;
    const Rgba tones[4] = {C(243, 241, 236), C(238, 237, 229), C(226, 225, 218), C(250, 250, 248)};
    for (int s = 0; s < 4; ++s)
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x) {
                // The edge lines follow the long sides of the shaft: left and right for a vertical
                // one, top and bottom for a horizontal one.
                const bool edge = vertical ? (x == 0 || x == cw - 1) : (y == 0 || y == ch - 1);
                img.At(x, s * ch + y) = edge ? C(238, 237, 229) : tones[s];
            }
}

// Draws four lines, six pixels long, on every second row or column of each 8 x 8 cell. The pixels
// between them stay transparent and so become the key colour. Positions are fixed and unchecked,
// which requires an image of 8 x 32.
void Grippers(Image& img, bool vertical) {
    for (int s = 0; s < 4; ++s)
        for (int i = 0; i < 4; ++i) {
            const int o = 1 + 2 * i;
            for (int j = 1; j < 7; ++j) {
                if (vertical)
                    img.At(j, s * 8 + o) = s == 3 ? C(201, 199, 186) : C(238, 244, 254);
                else
                    img.At(o, s * 8 + j) = s == 3 ? C(201, 199, 186) : C(238, 244, 254);
            }
        }
}

void DropGlyph(Image& img) { img.Fill(0, 0, img.W(), img.H(), Triangle(img.W(), img.H(), 1), Solid(C(77, 97, 133))); }

void Dots(Image& img) {
    // The dots are squares of two pixels starting at x = 4, 9 and 14.
    for (int i = 0; i < 3; ++i)
        img.Fill(0, 0, img.W(), img.H(), RoundRect(4 + 5 * i, 1, 6 + 5 * i, 3, 0.3), Solid(C(0, 0, 0)));
}

void FolderGlyph(Image& img) {
    // The folder's body and its tab overlap in one colour, so they merge into a single outline.
    img.Fill(0, 0, img.W(), img.H(), RoundRect(7, 2, 17, 10, 0.5), Solid(C(214, 170, 50)));
    img.Fill(0, 0, img.W(), img.H(), RoundRect(7, 1, 11, 3, 0.5), Solid(C(214, 170, 50)));
}

void FileGlyph(Image& img) {
    // The white sheet is laid over a dark one that is a pixel larger on each side, which leaves
    // the outline.
    img.Fill(0, 0, img.W(), img.H(), RoundRect(8, 0, 16, 11, 0.3), Solid(C(96, 96, 96)));
    img.Fill(0, 0, img.W(), img.H(), RoundRect(9, 1, 15, 10, 0.3), Solid(C(255, 255, 255)));
}

void StdArrows(Image& img) {
    // Columns enabled, disabled; rows down, up, right, left.
    const int directions[4] = {1, 0, 3, 2};
    for (int col = 0; col < 2; ++col)
        for (int row = 0; row < 4; ++row)
            img.Fill(col * 8, row * 8, 8, 8, Triangle(8, 8, directions[row]),
                     Solid(col == 0 ? C(0, 0, 0) : C(128, 128, 128)));
}

// Builds the uncompressed form in memory and returns it deflated. An empty result means that
// compression failed, as a successful zlib stream has at least its header and checksum.
std::vector<uint8_t> AlphaStream(Image& img) {
    const uint32_t count = uint32_t(img.W()) * img.H();
    std::vector<uint8_t> raw;
    auto put32 = [&](uint32_t v) { Put32(raw, v); };
    auto put16 = [&](uint16_t v) { Put16(raw, v); };
    // The size word counts the header and the pixels but not itself. A 20 x 115 image has 2300
    // pixels, so it holds 9240 and the raw data is 9244 bytes long.
    put32(40 + 4 * count);
    put32(40);
    put32(uint32_t(img.W()));
    put32(uint32_t(img.H()));
    put16(1);
    put16(32);
    put32(0);
    put32(4 * count);
    for (int i = 0; i < 4; ++i) put32(0);
    auto byte = [](double v) { return uint8_t(std::clamp(std::lround(v), 0L, 255L)); };
    for (int y = img.H() - 1; y >= 0; --y)
        for (int x = 0; x < img.W(); ++x) {
            const Rgba& p = img.At(x, y);
            // Fully transparent pixels are written as four zero bytes, so no leftover colour gets
            // into the stream.
            const bool clear = p.a <= 0;
            raw.push_back(clear ? 0 : byte(p.b));
            raw.push_back(clear ? 0 : byte(p.g));
            raw.push_back(clear ? 0 : byte(p.r));
            // Alpha goes from 0..1 to a byte: 0.5 gives 127.5, which is rounded to 128.
            raw.push_back(byte(p.a * 255));
        }
    // compressBound gives the worst case, so the buffer suffices. compress2 then replaces size
    // with the real length, to which the buffer is cut.
    uLongf size = compressBound(uLong(raw.size()));
    std::vector<uint8_t> out(size);
    if (compress2(out.data(), &size, raw.data(), uLong(raw.size()), Z_BEST_COMPRESSION) != Z_OK) return {};
    out.resize(size);
    return out;
}

}  // namespace

// Draws the two tables in turn, collects the generated source in memory and writes it in one go at
// the end. Returns 2 for wrong usage and 1 when compressing or writing fails.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: qskingen <output.cpp>\n");
        return 2;
    }
    // Each height is the number of cells times the cell height that the drawing function uses,
    // such as 12 x 13 = 156 for XPCHECKBOX. A change on one side needs the same change on the
    // other.
    const std::vector<Skin> skins = {
        {"XPPUSHBUTTON", 20, 115, PushButton},
        {"XPCHECKBOX", 13, 156, [](Image& i) { CheckBox(i, false); }},
        {"XPRADIOBUTTON", 13, 104, [](Image& i) { CheckBox(i, true); }},
        {"XPSPINBTNUP", 15, 64, SpinButton},
        {"XPSPINBTNDOWN", 15, 64, SpinButton},
        {"XPSPINBTNLEFT", 15, 64, SpinButton},
        {"XPSPINBTNRIGHT", 15, 64, SpinButton},
        {"XPSPINGLYPHUP", 7, 24, [](Image& i) { SpinGlyph(i, 0); }},
        {"XPSPINGLYPHDOWN", 7, 24, [](Image& i) { SpinGlyph(i, 1); }},
        {"XPSPINGLYPHLEFT", 6, 28, [](Image& i) { SpinGlyph(i, 2); }},
        {"XPSPINGLYPHRIGHT", 6, 28, [](Image& i) { SpinGlyph(i, 3); }},
        {"XPSPEEDBTN", 20, 138, SpeedButton},
        {"XPSPEEDSPLIT", 24, 138, SpeedButton},
        {"XPSPEEDDROPDOWN", 11, 138, SpeedButton},
        {"XPPROGRESSBARHORZ", 9, 19, ProgressFrame},
        {"XPPROGRESSBARVERT", 19, 9, ProgressFrame},
        {"XPPROGRESSCHUNKHORZ", 10, 12, [](Image& i) { ProgressChunk(i, true); }},
        {"XPPROGRESSCHUNKVERT", 12, 10, [](Image& i) { ProgressChunk(i, false); }},
        {"STDSCROLLPATTERN", 8, 8, ScrollPattern},
        {"FRAMECAPTION", 66, 58, [](Image& i) { FramePart(i, 2, true); }},
        {"FRAMELEFT", 5, 62, [](Image& i) { FramePart(i, 2, false); }},
        {"FRAMERIGHT", 5, 62, [](Image& i) { FramePart(i, 2, false); }},
        {"FRAMEBOTTOM", 49, 10, [](Image& i) { FramePart(i, 2, true); }},
        {"CAPTIONBUTTON", 21, 168, [](Image& i) { CaptionButton(i, false); }},
        {"CLOSEBUTTON", 21, 168, [](Image& i) { CaptionButton(i, true); }},
        {"CLOSEBUTTONGLYPH", 13, 104, [](Image& i) { CaptionGlyph(i, 0); }},
        {"HELPBUTTONGLYPH", 13, 104, [](Image& i) { CaptionGlyph(i, 1); }},
        {"MAXBUTTONGLYPH", 13, 104, [](Image& i) { CaptionGlyph(i, 2); }},
        {"MINBUTTONGLYPH", 13, 104, [](Image& i) { CaptionGlyph(i, 3); }},
        {"RESTOREBUTTONGLYPH", 13, 104, [](Image& i) { CaptionGlyph(i, 4); }},
        {"TABBACKGROUND", 10, 600, [](Image& i) { Gradient(i, C(252, 252, 254), C(244, 243, 238)); }},
        {"TABITEMTOP", 18, 90, TabItem},
        {"TABITEMTOPBOTH", 18, 90, TabItem},
        {"TABITEMTOPLEFT", 18, 90, TabItem},
        {"TABITEMTOPRIGHT", 18, 90, TabItem},
        {"TABPANEEDGE", 48, 48, TabPane},
    };
    const Rgba face = C(236, 233, 216);
    // Glyphs here use the key colour. Faces and shafts use the face colour, with which their
    // antialiased corners are blended.
    const std::vector<PlainSkin> plains = {
        {"SCROLLARROWS", 17, 68, face, [](Image& i) { Faces(i, 4, 2); }},
        {"SCROLLARROWGLYPHS", 9, 144, kKey, [](Image& i) { ArrowGlyphs(i, {0, 1, 2, 3}); }},
        {"SCROLLSHAFTVERTICAL", 17, 68, face, [](Image& i) { Shaft(i, true); }},
        {"SCROLLSHAFTHORIZONTAL", 17, 68, face, [](Image& i) { Shaft(i, false); }},
        {"SCROLLTHUMBVERTICAL", 15, 88, face, [](Image& i) { Faces(i, 4, 2); }},
        {"SCROLLTHUMBHORIZONTAL", 22, 60, face, [](Image& i) { Faces(i, 4, 2); }},
        {"SCROLLTHUMBGRIPPERVERTICAL", 8, 32, kKey, [](Image& i) { Grippers(i, true); }},
        {"SCROLLTHUMBGRIPPERHORIZONTAL", 8, 32, kKey, [](Image& i) { Grippers(i, false); }},
        {"XPCOMBOBUTTON", 15, 64, face, [](Image& i) { Faces(i, 4, 2); }},
        {"XPCOMBO", 20, 7, kKey, DropGlyph},
        {"STDCOMBO", 18, 5, kKey, DropGlyph},
        {"XPELLIPSIS", 20, 4, kKey, Dots},
        {"XPDIR", 24, 11, kKey, FolderGlyph},
        {"XPFILENAME", 24, 11, kKey, FileGlyph},
        {"STDARROWS", 16, 32, kKey, StdArrows},
        {"WIZARD_TOPBACK", 17, 74, C(255, 255, 255), [](Image& i) { Gradient(i, C(255, 255, 255), C(229, 236, 248)); }},
        {"WIZARD_KEYLINE", 17, 1, C(255, 255, 255), [](Image& i) { Gradient(i, C(128, 156, 209), C(128, 156, 209)); }},
    };
    // out collects the data arrays while table collects the entries that refer to them. The table
    // is appended after the arrays because the generated code must declare them first.
    std::string out =
        "// Written by qskingen: the control set's skin images as compressed alpha streams.\n"
        "#include <cstring>\n#include <strings.h>\n\n#include \"DynLib.h\"\n#include \"WinResources.h\"\n"
        "#include \"XPSkinResources.h\"\n\nnamespace {\n\n";
    std::string table =
        "struct SkinEntry {\n    const char* Name;\n    const unsigned char* Data;\n    unsigned long Size;\n"
        "    const char* Type;\n};\n"
        "const SkinEntry kSkinEntries[] = {\n";
    // name is written as a quoted string, but type goes out bare, so it must be an identifier that
    // the generated source's headers define.
    auto emit = [&](const char* name, const std::vector<uint8_t>& data, const char* type, int index) {
        out += "const unsigned char kSkin" + std::to_string(index) + "[] = {";
        for (size_t i = 0; i < data.size(); ++i) {
            if (i % 20 == 0) out += "\n    ";
            out += std::to_string(data[i]) + ",";
        }
        out += "\n};\n";
        table += "    {\"" + std::string(name) + "\", kSkin" + std::to_string(index) + ", " + std::to_string(data.size()) +
                 ", " + type + "},\n";
    };
    // The number runs on through both loops, since it forms the array names and these must be
    // unique.
    int index = 0;
    for (const Skin& s : skins) {
        Image img(s.W, s.H);
        s.Draw(img);
        const std::vector<uint8_t> data = AlphaStream(img);
        // This return comes before the output file is opened, so a failure here leaves an existing
        // file as it was.
        if (data.empty()) {
            std::fprintf(stderr, "qskingen: compression failed for %s\n", s.Name);
            return 1;
        }
        emit(s.Name, data, "RT_RCDATA", index++);
    }
    for (const PlainSkin& s : plains) {
        Image img(s.W, s.H);
        s.Draw(img);
        emit(s.Name, BitmapFile(img, s.Background), "RT_BITMAP", index++);
    }
    // Closes the entry table and the unnamed namespace, so that the functions that follow are
    // visible to other source files.
    out += table + "};\n\n}  // namespace\n\n";
    // The generated functions all work from the one table. The lookup ignores case, searches both
    // resource types, and reports an unknown name with size 0 and a null pointer.
    out +=
        "void RegisterXPSkinResources() {\n"
        "    HMODULE module = GetCurrentModuleHandle();\n"
        "    for (const SkinEntry& e : kSkinEntries) RegisterModuleResource(module, e.Type, e.Name, e.Data, e.Size);\n"
        "}\n\n"
        "void UnregisterXPSkinResources() { UnregisterModuleResources(GetCurrentModuleHandle()); }\n\n"
        "const unsigned char* XPSkinResourceData(const char* name, unsigned long& size) {\n"
        "    for (const SkinEntry& e : kSkinEntries)\n"
        "        if (strcasecmp(e.Name, name) == 0) {\n"
        "            size = e.Size;\n"
        "            return e.Data;\n"
        "        }\n"
        "    size = 0;\n"
        "    return nullptr;\n"
        "}\n";
    // Binary mode keeps the line ends as they are on every platform.
    FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // Buffered data may fail to reach the disk until the file is closed, so the result of fclose
    // counts too. It is tested first, so the file is closed even after a short write.
    return (std::fclose(f) == 0 && ok) ? 0 : 1;
}
