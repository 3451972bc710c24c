/*
 * Draws shapes and text given in host units, with y running up, onto a Cairo image or SVG surface
 * whose y runs down. The constructor fits the window into the picture and fixes one scale and one
 * offset, which Map and Pixels then apply for the drawing methods. Those methods share one Cairo
 * context, so a colour set with SetColour stays in force for the shapes and text that follow,
 * while changes of clip, font or transform are undone. Drawing needs Ok() to be true, and Finish
 * comes last, because it ends the SVG surface or writes the PNG.
 */
#include "HostRenderCanvas.h"

#include <cairo-ft.h>
#include <cairo-svg.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <mutex>

namespace host::render {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kMargin = 16;  // pixels around the window

// The stand-ins draw every text in DejaVu Sans (bold and oblique where asked).
struct Faces {
    FT_Library lib = nullptr;
    cairo_font_face_t* faces[4] = {nullptr, nullptr, nullptr, nullptr};  // regular, bold, oblique, bold oblique
};

// Loads the four faces once per process, under call_once so that concurrent callers wait for the
// first. If FreeType fails to start, all four slots stay null and SelectFace falls back to a font
// chosen by name.
const Faces& LoadFaces() {
    static Faces faces;
    static std::once_flag once;
    std::call_once(once, [] {
        if (FT_Init_FreeType(&faces.lib) != 0) return;
        const char* files[4] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                                "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf",
                                "/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf"};
        for (int i = 0; i < 4; ++i) {
            FT_Face face = nullptr;
            if (FT_New_Face(faces.lib, files[i], 0, &face) != 0) continue;
            // The FT_Face is not released after this, because the cairo face goes on using it.
            faces.faces[i] = cairo_ft_font_face_create_for_ft_face(face, 0);
        }
        // Fills the gaps in rising order: bold falls back to regular, oblique to regular, and bold
        // oblique (3 & 1 = 1) to bold, which by then may itself be regular. Slot 0 has no
        // substitute and may stay null.
        for (int i = 1; i < 4; ++i)
            if (!faces.faces[i]) faces.faces[i] = faces.faces[i & 1] ? faces.faces[i & 1] : faces.faces[0];
    });
    return faces;
}

void SelectFace(cairo_t* cr, bool bold, bool italic) {
    // Bold adds 1 and italic adds 2, matching the slot order in Faces, so bold italic takes slot
    // 3.
    cairo_font_face_t* face = LoadFaces().faces[(bold ? 1 : 0) + (italic ? 2 : 0)];
    if (face)
        cairo_set_font_face(cr, face);
    else
        cairo_select_font_face(cr, "DejaVu Sans", italic ? CAIRO_FONT_SLANT_OBLIQUE : CAIRO_FONT_SLANT_NORMAL,
                               bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
}

}  // namespace

Canvas::Canvas(const std::string& file, bool svg, int width, const Box& window, int legendHeight)
    : file_(file), svg_(svg), window_(window) {
    // An empty window would give a negative size, so a square of 1,000,000 units takes its place.
    // A window with one zero side becomes square, and a single point becomes 1 by 1, which keeps
    // the divisions below defined.
    if (window_.Empty()) window_ = Box{0, 0, 1000000, 1000000};
    double ww = window_.x2 - window_.x1, wh = window_.y2 - window_.y1;
    if (ww <= 0) ww = wh > 0 ? wh : 1;
    if (wh <= 0) wh = ww;
    window_.x2 = window_.x1 + ww;
    window_.y2 = window_.y1 + wh;
    width_ = std::max(width, 64);
    scale_ = (width_ - 2.0 * kMargin) / ww;
    // Very tall documents keep a picture of sane height.
    const double maxPlane = 4.0 * width_;
    // With width 1032 and a window 1,000,000 wide and 10,000,000 high, the scale starts at 0.001
    // and would need 10,000 pixels. The limit is 4128, so the scale drops to 0.0004128.
    if (wh * scale_ > maxPlane) scale_ = maxPlane / wh;
    planeHeight_ = static_cast<int>(std::ceil(wh * scale_)) + 2 * kMargin;
    height_ = planeHeight_ + std::max(legendHeight, 0);
    // Centres the plane when the height limit has narrowed it. In that example it is 412.8 pixels
    // wide, so ox_ is 16 + (1000 - 412.8) / 2 = 309.6.
    ox_ = kMargin + ((width_ - 2.0 * kMargin) - ww * scale_) / 2;
    oy_ = kMargin;
    surface_ = svg_ ? cairo_svg_surface_create(file_.c_str(), width_, height_)
                    : cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_);
    // On failure cr_ stays null and ok_ false, so callers check Ok() before they draw.
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) return;
    cr_ = cairo_create(surface_);
    ok_ = cairo_status(cr_) == CAIRO_STATUS_SUCCESS;
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
}

Canvas::~Canvas() {
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
}

bool Canvas::Finish(std::string& why) {
    if (!ok_) {
        why = "the picture could not be made";
        return false;
    }
    cairo_surface_flush(surface_);
    cairo_status_t status = CAIRO_STATUS_SUCCESS;
    if (svg_) {
        // Finishing completes the SVG output, and write errors show up in the status read
        // afterwards. Nothing can be drawn on the surface after this.
        cairo_surface_finish(surface_);
        status = cairo_surface_status(surface_);
    } else {
        status = cairo_surface_write_to_png(surface_, file_.c_str());
    }
    if (status != CAIRO_STATUS_SUCCESS) {
        why = cairo_status_to_string(status);
        return false;
    }
    return true;
}

// A width of 0 is therefore a valid way to ask for a one-pixel line at whatever scale.
double Canvas::Pixels(double width) const { return std::max(width * scale_, 1.0); }

void Canvas::Clear(Rgb c) {
    SetColour(c);
    cairo_paint(cr_);
}

void Canvas::SetColour(Rgb c, double alpha) {
    if (alpha >= 1)
        cairo_set_source_rgb(cr_, c.r / 255.0, c.g / 255.0, c.b / 255.0);
    else
        cairo_set_source_rgba(cr_, c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha);
}

void Canvas::Line(double x1, double y1, double x2, double y2, double width, bool roundEnds) {
    const Point a = Map(x1, y1), b = Map(x2, y2);
    cairo_set_line_width(cr_, Pixels(width));
    cairo_set_line_cap(cr_, roundEnds ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
    cairo_move_to(cr_, a.x, a.y);
    cairo_line_to(cr_, b.x, b.y);
    cairo_stroke(cr_);
}

// Leaves the path current in the context without painting it. The caller must stroke, fill or clip
// it.
void Canvas::Path(const std::vector<Point>& points, bool closed) {
    cairo_new_path(cr_);
    for (size_t i = 0; i < points.size(); ++i) {
        const Point p = Map(points[i].x, points[i].y);
        if (i == 0)
            cairo_move_to(cr_, p.x, p.y);
        else
            cairo_line_to(cr_, p.x, p.y);
    }
    if (closed) cairo_close_path(cr_);
}

void Canvas::Polyline(const std::vector<Point>& points, double width, bool closed) {
    if (points.size() < 2) return;
    Path(points, closed);
    cairo_set_line_width(cr_, Pixels(width));
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr_);
}

void Canvas::FillPolygon(const std::vector<Point>& points) {
    if (points.size() < 3) return;
    Path(points, true);
    cairo_fill(cr_);
}

void Canvas::FillRings(const std::vector<std::vector<Point>>& rings) {
    cairo_new_path(cr_);
    for (const auto& ring : rings) {
        if (ring.size() < 3) continue;
        for (size_t i = 0; i < ring.size(); ++i) {
            const Point p = Map(ring[i].x, ring[i].y);
            if (i == 0)
                cairo_move_to(cr_, p.x, p.y);
            else
                cairo_line_to(cr_, p.x, p.y);
        }
        cairo_close_path(cr_);
    }
    // A point inside a hole lies within two rings, an even count, and stays unpainted. The winding
    // rule is put back because the other fills count on it.
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(cr_);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
}

void Canvas::Arc(double cx, double cy, double r, double startDeg, double endDeg, double width) {
    const Point c = Map(cx, cy);
    double sweep = endDeg - startDeg;
    while (sweep <= 0) sweep += 360;
    // Equal angles give a sweep of 0, which becomes 360, a full circle. From 270 to 90 the sweep
    // is -180, which becomes 180.
    if (sweep > 360) sweep = 360;
    cairo_new_path(cr_);
    // The plane's y runs up, the picture's down: counter-clockwise there is
    // clockwise here.
    cairo_arc_negative(cr_, c.x, c.y, std::max(r * scale_, 0.5), -startDeg * kPi / 180,
                       -(startDeg + sweep) * kPi / 180);
    cairo_set_line_width(cr_, Pixels(width));
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr_);
}

void Canvas::FillCircle(double cx, double cy, double r) {
    const Point c = Map(cx, cy);
    cairo_new_path(cr_);
    cairo_arc(cr_, c.x, c.y, std::max(r * scale_, 0.5), 0, 2 * kPi);
    cairo_fill(cr_);
}

void Canvas::Circle(double cx, double cy, double r, double width) {
    const Point c = Map(cx, cy);
    cairo_new_path(cr_);
    cairo_arc(cr_, c.x, c.y, std::max(r * scale_, 0.5), 0, 2 * kPi);
    cairo_set_line_width(cr_, Pixels(width));
    cairo_stroke(cr_);
}

// Arranges the items in a grid close to square, with rows running downwards. Five items give
// ceil(sqrt(5)) = 3 columns, so item 4 lands in column 1 of row 1. With no items there are 0
// columns, but the loop that divides by them never runs.
std::vector<Cell> LayOutInCells(const std::vector<Box>& items, double margin) {
    double cell = 0;
    for (const Box& b : items)
        if (!b.Empty()) cell = std::max({cell, b.x2 - b.x1, b.y2 - b.y1});
    cell = cell * 1.3 + margin;
    const size_t columns = static_cast<size_t>(std::ceil(std::sqrt(static_cast<double>(items.size()))));
    std::vector<Cell> cells;
    cells.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const double cx = (i % columns) * cell + cell / 2, cy = -static_cast<double>(i / columns) * cell;
        Box b = items[i];
        if (b.Empty()) b.Add(0, 0);
        // The offset brings the centre of the box to the centre of the cell. An item reaches at
        // most 1 / 2.6, about 0.385 of a cell, below the centre when margin is not negative, so a
        // caption at 0.42 starts clear of it.
        cells.push_back({cx - (b.x1 + b.x2) / 2, cy - (b.y1 + b.y2) / 2, {cx, cy - cell * 0.42}});
    }
    return cells;
}

void Canvas::FillEllipse(double cx, double cy, double rx, double ry) {
    const Point c = Map(cx, cy);
    cairo_save(cr_);
    cairo_translate(cr_, c.x, c.y);
    // The floor of half a pixel also keeps the scale from being zero, which would put the context
    // into an error state.
    cairo_scale(cr_, std::max(rx * scale_, 0.5), std::max(ry * scale_, 0.5));
    cairo_new_path(cr_);
    cairo_arc(cr_, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr_);
    cairo_fill(cr_);
}

void Canvas::Ellipse(double cx, double cy, double rx, double ry, double width) {
    const Point c = Map(cx, cy);
    cairo_save(cr_);
    cairo_translate(cr_, c.x, c.y);
    cairo_scale(cr_, std::max(rx * scale_, 0.5), std::max(ry * scale_, 0.5));
    cairo_new_path(cr_);
    cairo_arc(cr_, 0, 0, 1, 0, 2 * kPi);
    // The transform is restored before stroking while the path survives, so the pen keeps an even
    // width instead of being stretched with the ellipse.
    cairo_restore(cr_);
    cairo_set_line_width(cr_, Pixels(width));
    cairo_stroke(cr_);
}

void Canvas::FillRect(double cx, double cy, double w, double h, double rotationDeg, double cornerRadius) {
    const Point c = Map(cx, cy);
    const double pw = std::max(w * scale_, 1.0), ph = std::max(h * scale_, 1.0);
    // The radius is held to half the shorter side so that the corner arcs cannot overlap.
    double rr = std::min(cornerRadius * scale_, std::min(pw, ph) / 2);
    cairo_save(cr_);
    cairo_translate(cr_, c.x, c.y);
    cairo_rotate(cr_, -rotationDeg * kPi / 180);
    cairo_new_path(cr_);
    if (rr <= 0.5) {
        cairo_rectangle(cr_, -pw / 2, -ph / 2, pw, ph);
    } else {
        const double x = -pw / 2, y = -ph / 2;
        // The arcs run clockwise from the top right corner, and cairo joins each to the one before
        // with a straight edge.
        cairo_arc(cr_, x + pw - rr, y + rr, rr, -kPi / 2, 0);
        cairo_arc(cr_, x + pw - rr, y + ph - rr, rr, 0, kPi / 2);
        cairo_arc(cr_, x + rr, y + ph - rr, rr, kPi / 2, kPi);
        cairo_arc(cr_, x + rr, y + rr, rr, kPi, 3 * kPi / 2);
        cairo_close_path(cr_);
    }
    cairo_restore(cr_);
    cairo_fill(cr_);
}

void Canvas::Rect(double x1, double y1, double x2, double y2, double width) {
    Polyline({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}, width, true);
}

void Canvas::Hatch(const std::vector<Point>& points, double spacingPixels) {
    if (points.size() < 3) return;
    cairo_save(cr_);
    Path(points, true);
    cairo_clip(cr_);
    double x1, y1, x2, y2;
    cairo_clip_extents(cr_, &x1, &y1, &x2, &y2);
    cairo_set_line_width(cr_, 1);
    const double spacing = std::max(spacingPixels, 2.0);
    // Each line climbs at 45 degrees from the bottom edge to the top. Starting one height left of
    // the box covers its left side: for a box 100 wide and 40 high at x 0, d runs from -40 up to
    // 100.
    for (double d = x1 - (y2 - y1); d < x2; d += spacing) {
        cairo_move_to(cr_, d, y2);
        cairo_line_to(cr_, d + (y2 - y1), y1);
    }
    cairo_stroke(cr_);
    cairo_restore(cr_);
}

void Canvas::Text(const std::string& utf8, double x, double y, double height, double rotationDeg, bool mirrored,
                  Anchor anchor, bool bold, bool italic) {
    if (utf8.empty()) return;
    const double size = height * scale_;
    if (size < 0.5) return;
    const Point p = Map(x, y);
    cairo_save(cr_);
    SelectFace(cr_, bold, italic);
    cairo_set_font_size(cr_, size);
    cairo_translate(cr_, p.x, p.y);
    cairo_rotate(cr_, -rotationDeg * kPi / 180);
    // Mirroring comes after the move and the turn, so the text flips along its own baseline and
    // its anchor stays at the given point.
    if (mirrored) cairo_scale(cr_, -1, 1);
    cairo_text_extents_t ext;
    cairo_text_extents(cr_, utf8.c_str(), &ext);
    cairo_font_extents_t font;
    cairo_font_extents(cr_, &font);
    double dx = 0, dy = 0;
    switch (anchor) {
        case Anchor::BottomCentre: case Anchor::Centre: case Anchor::TopCentre: dx = -ext.x_advance / 2; break;
        case Anchor::BottomRight: case Anchor::CentreRight: case Anchor::TopRight: dx = -ext.x_advance; break;
        default: break;
    }
    switch (anchor) {
        // Positive dy moves the text down. With ascent 9 and descent 3 the baseline lands 3 below
        // the point, and the line reaches 6 either way. Bottom anchors put the baseline itself on
        // the point, so descenders hang below it.
        case Anchor::CentreLeft: case Anchor::Centre: case Anchor::CentreRight: dy = font.ascent / 2 - font.descent / 2; break;
        case Anchor::TopLeft: case Anchor::TopCentre: case Anchor::TopRight: dy = font.ascent; break;
        default: dy = 0; break;
    }
    cairo_move_to(cr_, dx, dy);
    cairo_show_text(cr_, utf8.c_str());
    cairo_restore(cr_);
}

// Here py is the baseline. The colour is set inside the save, so the caller's colour returns
// afterwards, whereas PixelRect leaves its own colour in force.
void Canvas::PixelText(const std::string& utf8, double px, double py, double sizePixels, Rgb c) {
    cairo_save(cr_);
    SelectFace(cr_, false, false);
    cairo_set_font_size(cr_, sizePixels);
    SetColour(c);
    cairo_move_to(cr_, px, py);
    cairo_show_text(cr_, utf8.c_str());
    cairo_restore(cr_);
}

void Canvas::PixelRect(double px, double py, double w, double h, Rgb c) {
    SetColour(c);
    cairo_new_path(cr_);
    cairo_rectangle(cr_, px, py, w, h);
    cairo_fill(cr_);
}

}  // namespace host::render
