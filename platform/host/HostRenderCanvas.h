// The drawing surface of `quorin render`: a Cairo picture over a window of
// the document's plane (host units, y up), with the document's texts in
// DejaVu Sans, the font every stand-in draws with.
#pragma once

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace host::render {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
};
// A schematic colour: 0x00BBGGRR.
inline Rgb FromBgr(int64_t c) {
    return Rgb{static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>((c >> 8) & 0xFF),
               static_cast<uint8_t>((c >> 16) & 0xFF)};
}

struct Point {
    double x = 0, y = 0;
};

struct Box {
    double x1 = 1, y1 = 1, x2 = 0, y2 = 0;  // empty until something is added
    bool Empty() const { return x2 < x1 || y2 < y1; }
    void Add(double x, double y) {
        if (Empty()) {
            x1 = x2 = x;
            y1 = y2 = y;
            return;
        }
        x1 = std::min(x1, x);
        y1 = std::min(y1, y);
        x2 = std::max(x2, x);
        y2 = std::max(y2, y);
    }
    void Add(const Box& b) {
        if (b.Empty()) return;
        Add(b.x1, b.y1);
        Add(b.x2, b.y2);
    }
    void Grow(double d) {
        x1 -= d;
        y1 -= d;
        x2 += d;
        y2 += d;
    }
    bool Contains(double x, double y) const { return !Empty() && x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

// Where each of a library's items goes when the library is drawn whole:
// side by side in rows of square cells as large as the largest item plus
// margin, each item centred in its cell (move it by dx, dy) with its name
// under it (caption).
struct Cell {
    double dx = 0, dy = 0;
    Point caption;
};
std::vector<Cell> LayOutInCells(const std::vector<Box>& items, double margin);

enum class Anchor { BottomLeft, BottomCentre, BottomRight, CentreLeft, Centre, CentreRight, TopLeft, TopCentre, TopRight };

class Canvas {
public:
    // A picture of width pixels over window (plus a margin), with extra
    // pixels below it for a legend. svg: an SVG file, else a PNG once Finish
    // is called.
    Canvas(const std::string& file, bool svg, int width, const Box& window, int legendHeight);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    bool Ok() const { return ok_; }
    // Writes the picture; false with why.
    bool Finish(std::string& why);

    double Scale() const { return scale_; }  // pixels per host unit
    Point Map(double x, double y) const { return Point{ox_ + (x - window_.x1) * scale_, oy_ + (window_.y2 - y) * scale_}; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int PlaneHeight() const { return planeHeight_; }
    cairo_t* Cr() { return cr_; }
    // Tells where the plane lies in the picture.
    template <class Outcome>
    void Describe(Outcome& o) const {
        o.scale = scale_;
        o.originX = ox_;
        o.originY = oy_;
        o.windowLeft = window_.x1;
        o.windowTop = window_.y2;
        o.width = width_;
        o.height = height_;
        o.planeHeight = planeHeight_;
    }

    void Clear(Rgb c);
    void SetColour(Rgb c, double alpha = 1);
    // Widths in host units; a width below one pixel is drawn one pixel wide.
    void Line(double x1, double y1, double x2, double y2, double width, bool roundEnds = true);
    void Polyline(const std::vector<Point>& points, double width, bool closed = false);
    void FillPolygon(const std::vector<Point>& points);
    // Several rings filled by the even-odd rule (an outline and its holes).
    void FillRings(const std::vector<std::vector<Point>>& rings);
    // Counter-clockwise from start to end degrees, as the host measures them.
    void Arc(double cx, double cy, double r, double startDeg, double endDeg, double width);
    void FillCircle(double cx, double cy, double r);
    void Circle(double cx, double cy, double r, double width);
    void FillEllipse(double cx, double cy, double rx, double ry);
    void Ellipse(double cx, double cy, double rx, double ry, double width);
    // A rectangle of the plane, turned by rotation degrees about its centre.
    void FillRect(double cx, double cy, double w, double h, double rotationDeg = 0, double cornerRadius = 0);
    void Rect(double x1, double y1, double x2, double y2, double width);
    // Diagonal lines over the polygon, spacing pixels apart.
    void Hatch(const std::vector<Point>& points, double spacingPixels);
    // A text of height host units (the font's em) at (x, y), turned by
    // rotation degrees, mirrored left to right when mirrored.
    void Text(const std::string& utf8, double x, double y, double height, double rotationDeg, bool mirrored,
              Anchor anchor, bool bold = false, bool italic = false);
    // The same in pixels of the picture, for legends and captions.
    void PixelText(const std::string& utf8, double px, double py, double sizePixels, Rgb c);
    void PixelRect(double px, double py, double w, double h, Rgb c);

private:
    void Path(const std::vector<Point>& points, bool closed);
    double Pixels(double width) const;

    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    std::string file_;
    bool svg_ = false;
    bool ok_ = false;
    int width_ = 0, height_ = 0, planeHeight_ = 0;
    Box window_;
    double scale_ = 1, ox_ = 0, oy_ = 0;
};

}  // namespace host::render
