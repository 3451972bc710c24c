// Fonts and text: every font is DejaVu Sans (bold weights: DejaVu Sans Bold;
// italics slanted), loaded through FreeType and drawn through Cairo, so that
// the same text measures the same on every machine. Glyph advances are whole
// pixels (hinted metrics) and laid out by this code, so that what is drawn
// matches what was measured.
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "WinGdi.h"
#include "WinGdiObjects.h"
#include "WinGdiText.h"
#include "WinStrings.h"
#include "WinUser.h"

using namespace qwin_gdi;

namespace qwin_gdi {

namespace {

constexpr const char* kRegularFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBoldFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// FreeType and cairo handles shared by all fonts. A cairo face made from an FT_Face does not own
// it, so the FT_Face must outlive it. Bold and CBold may be the same objects as Regular and
// CRegular, so releasing each field separately would release one face twice.
struct Faces {
    FT_Library Lib = nullptr;
    FT_Face Regular = nullptr;
    FT_Face Bold = nullptr;
    cairo_font_face_t* CRegular = nullptr;
    cairo_font_face_t* CBold = nullptr;
};

// Loads both files on the first call and keeps the result on the heap for the life of the process,
// so no destructor runs at exit while fonts still refer to it. If FreeType cannot start, every
// field stays null and FontFor falls back to plain proportions.
Faces& TheFaces() {
    static Faces* f = [] {
        auto* faces = new Faces;
        if (FT_Init_FreeType(&faces->Lib) != 0) return faces;
        if (FT_New_Face(faces->Lib, kRegularFile, 0, &faces->Regular) != 0) faces->Regular = nullptr;
        // Without the bold file, bold text uses the regular face; the test below then shares the
        // cairo face too. If both files are missing, both pointers are null and so is CBold.
        if (FT_New_Face(faces->Lib, kBoldFile, 0, &faces->Bold) != 0) faces->Bold = faces->Regular;
        if (faces->Regular) faces->CRegular = cairo_ft_font_face_create_for_ft_face(faces->Regular, 0);
        if (faces->Bold == faces->Regular)
            faces->CBold = faces->CRegular;
        else if (faces->Bold)
            faces->CBold = cairo_ft_font_face_create_for_ft_face(faces->Bold, 0);
        return faces;
    }();
    return *f;
}

// FontFor measures and RenderGlyphs draws with these same options. If the two differed, the glyph
// shapes could stop fitting the advances they are placed by.
cairo_font_options_t* Options() {
    static cairo_font_options_t* o = [] {
        cairo_font_options_t* opt = cairo_font_options_create();
        cairo_font_options_set_antialias(opt, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(opt, CAIRO_HINT_STYLE_SLIGHT);
        cairo_font_options_set_hint_metrics(opt, CAIRO_HINT_METRICS_ON);
        return opt;
    }();
    return o;
}

using FontKey = std::tuple<int, bool, bool>;

// Entries are never removed, so a FontInfo reference from FontFor stays valid. Underline,
// strikeout and escapement are not part of the key: RenderGlyphs reads them from the LOGFONT on
// each call.
std::map<FontKey, FontInfo*>& FontCache() {
    static auto* cache = new std::map<FontKey, FontInfo*>;
    return *cache;
}

}  // namespace

// A negative lfHeight is the em height itself (-13 gives 13), zero means the default of 12, and a
// positive one is a cell height that has to be converted.
int EmHeight(const LOGFONT& lf) {
    if (lf.lfHeight < 0) return -lf.lfHeight;
    if (lf.lfHeight == 0) return 12;
    // A cell height: the em is the part of it without the internal leading.
    Faces& f = TheFaces();
    if (!f.Regular) return lf.lfHeight;
    const double cell = static_cast<double>(f.Regular->ascender - f.Regular->descender);
    // For example, with 2048 units per em and a cell of 2384 units, a height of 16 gives 16 * 2048
    // / 2384 = 13.7, rounded to an em of 14.
    return std::max(1, static_cast<int>(std::lround(lf.lfHeight * f.Regular->units_per_EM / cell)));
}

// FontFor uses this matrix for measuring and RenderGlyphs for drawing, so both see the same size
// and slant.
void FontMatrix(const FontInfo& font, cairo_matrix_t* m) {
    cairo_matrix_init_scale(m, font.Em, font.Em);
    if (font.Italic) {
        cairo_matrix_t shear;
        // Cairo's y axis points down, so points above the baseline have negative y. With x' = x -
        // 0.2 * y, a point 10 above the baseline moves 2 to the right, which leans the glyph
        // forward.
        cairo_matrix_init(&shear, 1, 0, -0.2, 1, 0, 0);
        cairo_matrix_multiply(m, &shear, m);
    }
}

// Reduces the LOGFONT to em, bold and italic, and builds a FontInfo only the first time that
// combination is asked for. The face name plays no part in the choice.
FontInfo& FontFor(const LOGFONT& lf) {
    // The upper bound keeps an extreme lfHeight from producing enormous glyphs; the lower one
    // keeps the scale above zero.
    const int em = std::clamp(EmHeight(lf), 1, 2000);
    // There are only two weights to choose from: 600 and above take the bold face, everything
    // lighter the regular one.
    const bool bold = lf.lfWeight >= FW_SEMIBOLD;
    const bool italic = lf.lfItalic != 0;
    const FontKey key{em, bold, italic};
    auto it = FontCache().find(key);
    if (it != FontCache().end()) return *it->second;
    auto* info = new FontInfo;
    info->Em = em;
    info->Bold = bold;
    info->Italic = italic;
    Faces& f = TheFaces();
    FT_Face face = bold ? f.Bold : f.Regular;
    cairo_font_face_t* cface = bold ? f.CBold : f.CRegular;
    info->Face = face;
    if (face && cface) {
        cairo_matrix_t fm, ctm;
        FontMatrix(*info, &fm);
        // An identity transform makes the measurements logical pixels, independent of any device
        // context. The context's own scaling enters only in RenderGlyphs.
        cairo_matrix_init_identity(&ctm);
        info->Scaled = cairo_scaled_font_create(cface, &fm, &ctm, Options());
        // Converts font units to pixels. At em 13 with 2048 units per em, an ascender of 1901
        // gives 12.07, so Ascent is 12.
        const double scale = static_cast<double>(em) / face->units_per_EM;
        info->Ascent = static_cast<int>(std::lround(face->ascender * scale));
        // FreeType gives the descender as a negative number below the baseline, while Descent is a
        // positive distance; the underline position below is negated for the same reason.
        info->Descent = static_cast<int>(std::lround(-face->descender * scale));
        info->UnderlinePos = std::max(1, static_cast<int>(std::lround(-face->underline_position * scale)));
        info->UnderlineThickness = std::max(1, static_cast<int>(std::lround(face->underline_thickness * scale)));
        info->MaxWidth = static_cast<int>(std::lround(face->max_advance_width * scale));
    } else {
        // No font file: measure with plain proportions and draw nothing.
        info->Ascent = static_cast<int>(std::lround(em * 0.93));
        info->Descent = static_cast<int>(std::lround(em * 0.24));
        info->UnderlinePos = 1;
        info->UnderlineThickness = 1;
        info->MaxWidth = em;
    }
    info->Height = info->Ascent + info->Descent;
    // Must come after Face and Scaled are set, because Glyph reads them and caches what it finds.
    // Without a face this is the fallback width of half the em.
    info->AveWidth = info->Glyph(u'x').Advance;
    FontCache()[key] = info;
    return *info;
}

// Measures a character on first use and keeps the result in Glyphs. References into an
// unordered_map survive rehashing, so a returned glyph stays valid while others are added.
const GlyphInfo& FontInfo::Glyph(char32_t c) {
    auto it = Glyphs.find(c);
    if (it != Glyphs.end()) return it->second;
    GlyphInfo g;
    if (Face && Scaled) {
        g.Index = FT_Get_Char_Index(Face, c);
        cairo_glyph_t glyph{g.Index, 0, 0};
        cairo_text_extents_t te;
        cairo_scaled_font_glyph_extents(Scaled, &glyph, 1, &te);
        g.Advance = static_cast<int>(std::lround(te.x_advance));
        // A rounds down and the right edge rounds up, so A and B cover all the ink in whole
        // pixels. With a bearing of 0.6, a width of 5.8 and an advance of 7, A is 0, the right
        // edge 7, B is 7 and C is 0.
        g.A = static_cast<int>(std::floor(te.x_bearing));
        const int right = static_cast<int>(std::ceil(te.x_bearing + te.width));
        g.B = std::max(1, right - g.A);
        // A glyph without ink, such as a space, counts its whole advance as B. B is at least 1
        // even when the advance is 0, and then C becomes -1.
        if (te.width <= 0) {
            g.A = 0;
            g.B = std::max(1, g.Advance);
        }
        // C is the remainder, so A + B + C equals the advance; it is negative when the ink reaches
        // past the advance.
        g.C = g.Advance - g.A - g.B;
    } else {
        g.Advance = std::max(1, Em / 2);
        g.B = g.Advance;
    }
    return Glyphs.emplace(c, g).first->second;
}

// The extra is added after every character, the last one included, exactly as TextOutCore does
// when no dx is given. Empty text is 0 wide. The font is not const because Glyph may add to its
// cache.
int TextWidth(FontInfo& font, std::u16string_view text, int charExtra) {
    int w = 0;
    for (char16_t c : text) w += font.Glyph(c).Advance + charExtra;
    return w;
}

// Text rendered into a coverage mask over device pixels, then blended in the
// colour. x, y: the logical position of the first glyph's origin on the
// baseline. clip (device) may narrow the drawing further.
void RenderGlyphs(GdiDC* d, Target& t, FontInfo& font, const LOGFONT& lf, double x, double y,
                  std::u16string_view text, const std::vector<int>& advances, uint32_t colour,
                  const RectList* extraClip) {
    // Without a scaled font there is nothing to draw with, although measuring still works through
    // the fallback widths.
    if (!font.Scaled || text.empty()) return;
    Faces& f = TheFaces();
    // This face carries no size. The size comes from the font matrix set below and the context's
    // transform, so scaled text is rasterised at its device size rather than stretched.
    cairo_font_face_t* cface = font.Bold ? f.CBold : f.CRegular;
    int total = 0;
    for (int a : advances) total += a;
    // The logical box that can hold the ink, with room for overhangs.
    const double margin = font.Em;
    const double lx0 = x - margin, lx1 = x + total + margin;
    const double ly0 = y - font.Ascent - margin, ly1 = y + font.Descent + margin;
    // lfEscapement counts tenths of a degree: 900 becomes 90 degrees, about 1.571 radians.
    const double escapement = lf.lfEscapement / 10.0 * 3.14159265358979323846 / 180.0;
    const XFORM m = DeviceTransform(d);
    cairo_matrix_t dev;
    cairo_matrix_init(&dev, m.eM11, m.eM12, m.eM21, m.eM22, m.eDx, m.eDy);
    cairo_matrix_t rot;
    cairo_matrix_init_identity(&rot);
    if (escapement != 0) {
        // Turns the text about its own origin instead of the origin of the logical space. The
        // angle is negated because escapement runs counterclockwise, while a positive cairo angle
        // turns clockwise with y pointing down.
        cairo_matrix_translate(&rot, x, y);
        cairo_matrix_rotate(&rot, -escapement);
        cairo_matrix_translate(&rot, -x, -y);
    }
    cairo_matrix_t full;
    // cairo_matrix_multiply applies its first operand first: the text is turned in logical space
    // and then mapped to the device.
    cairo_matrix_multiply(&full, &rot, &dev);
    // Starts inverted so that the first corner sets all four bounds. All four corners are needed,
    // since under rotation any of them can be the extreme one.
    double bx0 = 1e18, by0 = 1e18, bx1 = -1e18, by1 = -1e18;
    const double cxs[4] = {lx0, lx1, lx0, lx1}, cys[4] = {ly0, ly0, ly1, ly1};
    for (int i = 0; i < 4; ++i) {
        double px = cxs[i], py = cys[i];
        cairo_matrix_transform_point(&full, &px, &py);
        bx0 = std::min(bx0, px);
        by0 = std::min(by0, py);
        bx1 = std::max(bx1, px);
        by1 = std::max(by1, py);
    }
    RectList clip = t.Clip;
    if (extraClip) clip = CombineRects(clip, *extraClip, RegionOp::And);
    // Cutting the box down to the clip keeps the mask no larger than the part that can show, and
    // skips the surface altogether when nothing can.
    const TRect box = BoundsOf(CombineRects(
        clip,
        RectsOf(TRect{static_cast<int32_t>(std::floor(bx0)), static_cast<int32_t>(std::floor(by0)),
                      static_cast<int32_t>(std::ceil(bx1)), static_cast<int32_t>(std::ceil(by1))}),
        RegionOp::And));
    if (box.Width() <= 0 || box.Height() <= 0) return;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, box.Width(), box.Height());
    cairo_t* cr = cairo_create(surface);
    // A later cairo transform applies to the coordinates first, so points go through full and only
    // then shift by the box's corner. Mask pixel (0, 0) is thus device pixel (box.Left, box.Top).
    cairo_translate(cr, -box.Left, -box.Top);
    cairo_transform(cr, &full);
    cairo_set_font_face(cr, cface);
    cairo_matrix_t fm;
    FontMatrix(font, &fm);
    cairo_set_font_matrix(cr, &fm);
    cairo_set_font_options(cr, Options());
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    std::vector<cairo_glyph_t> glyphs;
    glyphs.reserve(text.size());
    double pen = x;
    for (size_t i = 0; i < text.size(); ++i) {
        glyphs.push_back(cairo_glyph_t{font.Glyph(text[i]).Index, pen, y});
        // The pen moves by the caller's advances, not by cairo's, so glyphs land where the text
        // was measured. There must be one advance for each character of the text.
        pen += advances[i];
    }
    cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
    // The lines go into the same mask as the glyphs, so they turn with the text, and the colour is
    // blended only once where they cross a letter.
    if (lf.lfUnderline) {
        cairo_rectangle(cr, x, y + font.UnderlinePos, total, font.UnderlineThickness);
        cairo_fill(cr);
    }
    if (lf.lfStrikeOut) {
        // The strike line starts three tenths of the ascent above the baseline: with an ascent of
        // 12 that is 3.6, rounded to 4 pixels.
        cairo_rectangle(cr, x, y - std::lround(font.Ascent * 0.3), total, font.UnderlineThickness);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    // Cairo requires a flush before the pixels are read directly, so that pending drawing has
    // reached the memory.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // box is only the bounding rectangle of the clip, which may consist of several pieces, so the
    // clip has to be applied again here. The mask is indexed relative to box, the target by device
    // coordinates.
    for (const TRect& r : CombineRects(clip, RectsOf(box), RegionOp::And))
        for (int py = r.Top; py < r.Bottom; ++py) {
            const unsigned char* row = data + static_cast<size_t>(py - box.Top) * stride;
            for (int px = r.Left; px < r.Right; ++px) BlendPixel(t, px, py, colour, row[px - box.Left]);
        }
    cairo_surface_destroy(surface);
}

// Fills a logical rectangle with a colour (text backgrounds).
void FillLogical(GdiDC* d, Target& t, double l, double tp, double r, double b, uint32_t colour, const RectList* clip) {
    double x0, y0, x1, y1;
    ToDevice(d, l, tp, x0, y0);
    ToDevice(d, r, b, x1, y1);
    if (HasRotation(d)) {
        // Turned backgrounds: each device pixel whose centre maps inside.
        const XFORM m = DeviceTransform(d);
        const double det = static_cast<double>(m.eM11) * m.eM22 - static_cast<double>(m.eM12) * m.eM21;
        // Such a transform squashes the plane to a line or a point; it has no inverse, and the
        // division below needs one.
        if (std::fabs(det) < 1e-12) return;
        double xs[4], ys[4];
        const double cx[4] = {l, r, l, r}, cy[4] = {tp, tp, b, b};
        for (int i = 0; i < 4; ++i) ToDevice(d, cx[i], cy[i], xs[i], ys[i]);
        const TRect box{static_cast<int32_t>(std::floor(*std::min_element(xs, xs + 4))),
                        static_cast<int32_t>(std::floor(*std::min_element(ys, ys + 4))),
                        static_cast<int32_t>(std::ceil(*std::max_element(xs, xs + 4))),
                        static_cast<int32_t>(std::ceil(*std::max_element(ys, ys + 4)))};
        RectList area = CombineRects(t.Clip, RectsOf(box), RegionOp::And);
        if (clip) area = CombineRects(area, *clip, RegionOp::And);
        for (const TRect& rc : area)
            for (int py = rc.Top; py < rc.Bottom; ++py)
                for (int px = rc.Left; px < rc.Right; ++px) {
                    // Maps the pixel's centre back to logical space. For a quarter turn with eM12
                    // = 1, eM21 = -1 and the other two 0, det is 1, and dx = -2.5, dy = 4.5 comes
                    // back as (4.5, 2.5). The half-open test below keeps rectangles that share an
                    // edge from both filling one pixel.
                    const double dx = px + 0.5 - m.eDx, dy = py + 0.5 - m.eDy;
                    const double lx = (dx * m.eM22 - dy * m.eM21) / det, ly = (dy * m.eM11 - dx * m.eM12) / det;
                    if (lx >= l && lx < r && ly >= tp && ly < b) PutPixel(t, px, py, colour, R2_COPYPEN);
                }
        return;
    }
    // A mirrored axis swaps the corners, hence the min and max. Edges are rounded to the nearest
    // pixel, so neighbouring rectangles with a common logical edge meet without a gap.
    RectList area = CombineRects(
        t.Clip,
        RectsOf(TRect{static_cast<int32_t>(std::lround(std::min(x0, x1))), static_cast<int32_t>(std::lround(std::min(y0, y1))),
                      static_cast<int32_t>(std::lround(std::max(x0, x1))), static_cast<int32_t>(std::lround(std::max(y0, y1)))}),
        RegionOp::And);
    if (clip) area = CombineRects(area, *clip, RegionOp::And);
    for (const TRect& rc : area)
        for (int py = rc.Top; py < rc.Bottom; ++py)
            for (int px = rc.Left; px < rc.Right; ++px) PutPixel(t, px, py, colour, R2_COPYPEN);
}

// The device rectangle of a logical one (translation part).
RectList DeviceClipOf(GdiDC* d, const TRect& r) {
    const TPoint a = ToDevicePoint(d, r.Left, r.Top), b = ToDevicePoint(d, r.Right, r.Bottom);
    return RectsOf(TRect{a.X, a.Y, b.X, b.Y});
}

// Works out the advances, then the alignment, then paints back to front: the opaque rectangle, the
// text background, the glyphs.
bool TextOutCore(GdiDC* d, int x, int y, UINT options, const TRect* rect, std::u16string_view text, const int* dx,
                 bool useAlign) {
    GdiFont* gf = CurrentFont(d);
    FontInfo& font = FontFor(gf->Log);
    std::vector<int> advances(text.size());
    int width = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // A given dx replaces both the glyph's advance and the character extra, and must hold an
        // entry for each character.
        advances[i] = dx ? dx[i] : font.Glyph(text[i]).Advance + d->S.CharExtra;
        width += advances[i];
    }
    const UINT align = useAlign ? d->S.TextAlign : 0;
    // With TA_UPDATECP the x and y arguments are ignored and the text starts at the context's
    // current position.
    if (align & TA_UPDATECP) {
        x = d->S.Position.X;
        y = d->S.Position.Y;
    }
    double left = x;
    // TA_CENTER contains the TA_RIGHT bit, so it must be compared in full and tested first. With x
    // = 100 and a width of 31, centred text starts at 85 and right-aligned text at 69.
    if ((align & TA_CENTER) == TA_CENTER)
        left = x - width / 2;
    else if (align & TA_RIGHT)
        left = x - width;
    double baseline = y + font.Ascent;
    // TA_BASELINE likewise contains the TA_BOTTOM bit. With y = 20, an ascent of 12 and a descent
    // of 3, the baseline is 32 for top alignment, 20 for baseline and 17 for bottom.
    if ((align & TA_BASELINE) == TA_BASELINE)
        baseline = y;
    else if (align & TA_BOTTOM)
        baseline = y - font.Descent;
    // The position moves to the far end of the text, and stays put for centred text. This happens
    // before the target is looked up, so it also moves when there is nothing to draw on.
    if (align & TA_UPDATECP) {
        if ((align & TA_CENTER) == TA_CENTER) {
        } else if (align & TA_RIGHT)
            d->S.Position.X = x - width;
        else
            d->S.Position.X = x + width;
    }
    Target t;
    // Having no target counts as success: the text was laid out, only without pixels to change.
    if (!GetTarget(d, t)) return true;
    RectList clip;
    const RectList* extra = nullptr;
    if (rect && (options & ETO_CLIPPED)) {
        clip = DeviceClipOf(d, *rect);
        extra = &clip;
    }
    // Depends on the option alone, so it also fills when the text is empty or the background mode
    // is transparent.
    if (rect && (options & ETO_OPAQUE))
        FillLogical(d, t, rect->Left, rect->Top, rect->Right, rect->Bottom, ToArgb(d->S.BkColor), extra);
    if (d->S.BkMode == OPAQUE && !text.empty())
        FillLogical(d, t, left, baseline - font.Ascent, left + width, baseline + font.Descent, ToArgb(d->S.BkColor),
                    extra);
    RenderGlyphs(d, t, font, gf->Log, left, baseline, text, advances, ToArgb(d->S.TextColor), extra);
    return true;
}

}  // namespace qwin_gdi

namespace {

// A negative count means the text ends at its terminating zero; null text gives an empty view
// whatever the count.
std::u16string_view WideView(const char16_t* text, int count) {
    if (!text) return {};
    if (count < 0) return std::u16string_view(text);
    return std::u16string_view(text, static_cast<size_t>(count));
}

std::u16string FromAnsi(const char* text, int count) {
    if (!text) return {};
    const std::string_view v = count < 0 ? std::string_view(text) : std::string_view(text, static_cast<size_t>(count));
    return AnsiToWide(v);
}

}  // namespace

bool GetTextMetrics(HDC dc, TEXTMETRIC* tm) {
    GdiDC* d = LookupDC(dc);
    if (!d || !tm) return false;
    const LOGFONT& lf = CurrentFont(d)->Log;
    FontInfo& f = FontFor(lf);
    std::memset(tm, 0, sizeof(TEXTMETRIC));
    tm->tmHeight = f.Height;
    tm->tmAscent = f.Ascent;
    tm->tmDescent = f.Descent;
    // The part of the cell beyond the em: a height of 15 at em 13 gives 2.
    tm->tmInternalLeading = std::max(0, f.Height - f.Em);
    tm->tmExternalLeading = 0;
    tm->tmAveCharWidth = f.AveWidth;
    tm->tmMaxCharWidth = f.MaxWidth;
    // A weight of 0 in a LOGFONT means "don't care", so it is reported as normal.
    tm->tmWeight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
    tm->tmOverhang = 0;
    tm->tmDigitizedAspectX = 96;
    tm->tmDigitizedAspectY = 96;
    tm->tmFirstChar = 0x1E;
    tm->tmLastChar = 0xFF;
    tm->tmDefaultChar = 0x1F;
    tm->tmBreakChar = 0x20;
    tm->tmItalic = lf.lfItalic;
    tm->tmUnderlined = lf.lfUnderline;
    tm->tmStruckOut = lf.lfStrikeOut;
    // Despite its name, the TMPF_FIXED_PITCH bit means variable pitch when set.
    tm->tmPitchAndFamily = static_cast<BYTE>(TMPF_FIXED_PITCH | TMPF_VECTOR | TMPF_TRUETYPE | FF_SWISS);
    tm->tmCharSet = lf.lfCharSet;
    return true;
}

// Answers the name asked for in the LOGFONT, not that of the face drawn with. A null buffer asks
// for the size needed, terminator included; otherwise the count excludes it. A six-letter name
// with size 4 copies three letters and answers 3.
int GetTextFace(HDC dc, int size, char* faceName) {
    GdiDC* d = LookupDC(dc);
    if (!d) return 0;
    const char* name = CurrentFont(d)->Log.lfFaceName;
    const int n = static_cast<int>(std::strlen(name));
    if (!faceName) return n + 1;
    if (size <= 0) return 0;
    const int k = std::min(n, size - 1);
    std::memcpy(faceName, name, static_cast<size_t>(k));
    faceName[k] = 0;
    return k;
}

// The height is that of the font's cell, so even empty text has one.
bool GetTextExtentPoint32W(HDC dc, const char16_t* text, int count, TSize* size) {
    GdiDC* d = LookupDC(dc);
    if (!d || !size || count < -1) return false;
    FontInfo& f = FontFor(CurrentFont(d)->Log);
    const auto v = WideView(text, count);
    *size = TSize{TextWidth(f, v, d->S.CharExtra), f.Height};
    return true;
}

// The converted length is passed on, so the wide version never has to look for a terminator.
bool GetTextExtentPoint32A(HDC dc, const char* text, int count, TSize* size) {
    const std::u16string w = FromAnsi(text, count);
    return GetTextExtentPoint32W(dc, w.c_str(), static_cast<int>(w.size()), size);
}

// dx receives running totals for the whole text, not just the part that fits, so it needs room for
// every character. With advances of 7, 7, 7 and a maxExtent of 15, dx is 7, 14, 21, fit is 2 and
// the width is 21.
bool GetTextExtentExPointW(HDC dc, const char16_t* text, int count, int maxExtent, int* fit, int* dx, TSize* size) {
    GdiDC* d = LookupDC(dc);
    if (!d || count < -1) return false;
    FontInfo& f = FontFor(CurrentFont(d)->Log);
    const auto v = WideView(text, count);
    int w = 0, fitted = 0;
    bool stop = false;
    for (size_t i = 0; i < v.size(); ++i) {
        w += f.Glyph(v[i]).Advance + d->S.CharExtra;
        if (dx) dx[i] = w;
        // Once a character does not fit, counting ends for good, even if a negative extra brings
        // the total back under the limit. Without fit the limit is not applied.
        if (!stop && (!fit || w <= maxExtent))
            fitted = static_cast<int>(i + 1);
        else
            stop = true;
    }
    if (fit) *fit = fitted;
    if (size) *size = TSize{w, f.Height};
    return true;
}

bool GetTextExtentExPointA(HDC dc, const char* text, int count, int maxExtent, int* fit, int* dx, TSize* size) {
    const std::u16string w = FromAnsi(text, count);
    return GetTextExtentExPointW(dc, w.c_str(), static_cast<int>(w.size()), maxExtent, fit, dx, size);
}

// Writes last - first + 1 entries. The context's character extra is not included, unlike in the
// extent functions.
bool GetCharWidth32W(HDC dc, UINT first, UINT last, int* widths) {
    GdiDC* d = LookupDC(dc);
    if (!d || !widths || last < first) return false;
    FontInfo& f = FontFor(CurrentFont(d)->Log);
    for (UINT c = first; c <= last; ++c) widths[c - first] = f.Glyph(static_cast<char32_t>(c)).Advance;
    return true;
}

bool GetCharWidth32A(HDC dc, UINT first, UINT last, int* widths) {
    GdiDC* d = LookupDC(dc);
    // Each value is converted as a single byte, so nothing above 255 can be asked for.
    if (!d || !widths || last < first || last > 255) return false;
    FontInfo& f = FontFor(CurrentFont(d)->Log);
    for (UINT c = first; c <= last; ++c) {
        const char ch = static_cast<char>(c);
        const std::u16string w = AnsiToWide(std::string_view(&ch, 1));
        widths[c - first] = f.Glyph(w.empty() ? u'?' : w[0]).Advance;
    }
    return true;
}

bool GetCharABCWidthsW(HDC dc, UINT first, UINT last, ABC* widths) {
    GdiDC* d = LookupDC(dc);
    if (!d || !widths || last < first) return false;
    FontInfo& f = FontFor(CurrentFont(d)->Log);
    for (UINT c = first; c <= last; ++c) {
        const GlyphInfo& g = f.Glyph(static_cast<char32_t>(c));
        widths[c - first] = ABC{g.A, static_cast<UINT>(g.B), g.C};
    }
    return true;
}

// Goes through AnsiToWide byte by byte, so the widths belong to the characters that the ANSI
// drawing calls would show.
bool GetCharABCWidthsA(HDC dc, UINT first, UINT last, ABC* widths) {
    GdiDC* d = LookupDC(dc);
    if (!d || !widths || last < first || last > 255) return false;
    FontInfo& f = FontFor(CurrentFont(d)->Log);
    for (UINT c = first; c <= last; ++c) {
        const char ch = static_cast<char>(c);
        const std::u16string w = AnsiToWide(std::string_view(&ch, 1));
        const GlyphInfo& g = f.Glyph(w.empty() ? u'?' : w[0]);
        widths[c - first] = ABC{g.A, static_cast<UINT>(g.B), g.C};
    }
    return true;
}

bool ExtTextOutW(HDC dc, int x, int y, UINT options, const TRect* rect, const char16_t* text, UINT count,
                 const int* dx) {
    GdiDC* d = LookupDC(dc);
    if (!d) return false;
    // Null text is allowed with any count, so that a call can fill just the rectangle with
    // ETO_OPAQUE.
    return TextOutCore(d, x, y, options, rect, WideView(text, text ? static_cast<int>(count) : 0), dx, true);
}

bool ExtTextOutA(HDC dc, int x, int y, UINT options, const TRect* rect, const char* text, UINT count, const int* dx) {
    GdiDC* d = LookupDC(dc);
    if (!d) return false;
    const std::u16string w = FromAnsi(text, text ? static_cast<int>(count) : 0);
    // dx is matched to the characters after conversion, not to the bytes passed in.
    return TextOutCore(d, x, y, options, rect, w, dx, true);
}

bool TextOutW(HDC dc, int x, int y, const char16_t* text, int count) {
    // A negative count draws nothing, whereas the extent functions take -1 as "up to the
    // terminator".
    return ExtTextOutW(dc, x, y, 0, nullptr, text, count < 0 ? 0 : static_cast<UINT>(count), nullptr);
}

bool TextOutA(HDC dc, int x, int y, const char* text, int count) {
    return ExtTextOutA(dc, x, y, 0, nullptr, text, count < 0 ? 0 : static_cast<UINT>(count), nullptr);
}
