// DrawText: lines, word wrapping, "&" prefixes, ellipses, tabs, alignment
// and measuring.
#include <algorithm>
#include <string>
#include <vector>

#include "WinGdi.h"
#include "WinGdiObjects.h"
#include "WinGdiText.h"
#include "WinStrings.h"

using namespace qwin_gdi;

namespace {

// Lays text out in a rectangle and draws it, or only measures it. Both entry points turn their
// input into UTF-16 and pass it to DrawTextCore, which splits it into paragraphs, strips prefixes,
// wraps, shortens with ellipses, and then measures or draws. That order matters, because a later
// step measures the text the earlier ones left. A Line carries its text and underline index
// through the steps, so a step that changes the text must also shift or clear the index. One
// Layout supplies the widths for wrapping, shortening, alignment and drawing, which keeps them in
// agreement.
struct Line {
    std::u16string Text;
    int Underline = -1;  // index in Text of the prefixed character
};

// Removes "&" prefixes: "&&" is one "&"; the character after the last single
// "&" is the underlined one.
Line StripPrefix(const std::u16string& s) {
    Line line;
    for (size_t i = 0; i < s.size(); ++i) {
        // "A&&B &File" becomes "A&B File" with Underline 4, the place of the "F".
        if (s[i] == u'&' && i + 1 < s.size()) {
            if (s[i + 1] == u'&') {
                line.Text += u'&';
                ++i;
                continue;
            }
            // The next character lands at the current length of Text. It exists and is not "&", so
            // the index is inside Text. A later single "&" replaces an earlier one.
            line.Underline = static_cast<int>(line.Text.size());
            continue;
        }
        if (s[i] == u'&') continue;  // a trailing single "&" shows nothing
        line.Text += s[i];
    }
    return line;
}

// TabWidth must stay above zero because Width divides by it; DrawTextCore clamps both of its
// factors to at least 1.
struct Layout {
    FontInfo* Font;
    int CharExtra;
    int TabWidth;
    bool ExpandTabs;

    int Width(std::u16string_view s) const {
        int w = 0;
        for (char16_t c : s) {
            if (c == u'\t' && ExpandTabs) {
                // Moves to the next stop, even from exactly on one: with TabWidth 40, 25 becomes
                // 40 and 40 becomes 80. Stops count from the start of s, so s has to begin where
                // its line begins.
                w = (w / TabWidth + 1) * TabWidth;
                continue;
            }
            w += Font->Glyph(c).Advance + CharExtra;
        }
        return w;
    }
};

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t'; }

// Word wrapping of one paragraph into lines no wider than width. A word that
// does not fit on a line of its own stays whole (and overflows) unless
// breakWords.
std::u16string RightTrimmed(std::u16string s) {
    while (!s.empty() && IsSpace(s.back())) s.pop_back();
    return s;
}

// Greedy filling: cur grows token by token until the next one would overflow. At least one line is
// returned, so an empty paragraph still takes up a line's height.
std::vector<std::u16string> Wrap(const std::u16string& para, const Layout& lay, int width, bool breakWords) {
    std::vector<std::u16string> out;
    std::u16string cur;
    size_t pos = 0;
    const size_t n = para.size();
    while (pos < n) {
        // The next token: the blanks before a word, and the word.
        size_t j = pos;
        while (j < n && IsSpace(para[j])) ++j;
        while (j < n && !IsSpace(para[j])) ++j;
        // Blanks belong to the word after them: "aa bb" gives "aa" and " bb". A break before a
        // word can therefore drop its blanks.
        const std::u16string token = para.substr(pos, j - pos);
        const std::u16string candidate = cur + token;
        // Trailing blanks never force a break, and a cur of blanks alone is not pushed as an empty
        // line. With glyphs 10 wide and width 50, "aaa bbb" measures 70, so "aaa" goes out and
        // "bbb" starts the next line.
        if (!RightTrimmed(cur).empty() && lay.Width(RightTrimmed(candidate)) > width) {
            out.push_back(RightTrimmed(cur));
            size_t k = 0;
            while (k < token.size() && IsSpace(token[k])) ++k;
            cur = token.substr(k);
        } else {
            cur = candidate;
        }
        // Cuts off the longest prefix that fits, but at least one character, so the loop ends even
        // when width is tiny. With glyphs 10 wide and width 25, "abcde" becomes "ab", "cd" and a
        // remaining "e".
        while (breakWords && cur.size() > 1 && lay.Width(RightTrimmed(cur)) > width) {
            size_t k = 1;
            while (k < cur.size() && lay.Width(std::u16string_view(cur).substr(0, k + 1)) <= width) ++k;
            out.push_back(cur.substr(0, k));
            cur.erase(0, k);
        }
        pos = j;
    }
    out.push_back(RightTrimmed(cur));
    return out;
}

void EndEllipsis(Line& line, const Layout& lay, int width, bool wordOnly) {
    if (lay.Width(line.Text) <= width) return;
    const std::u16string dots = u"...";
    std::u16string s = line.Text;
    while (!s.empty()) {
        if (wordOnly) {
            // Steps back over the last word, then over the blanks before it: "one two three"
            // becomes "one two", then "one".
            size_t k = s.size();
            while (k > 0 && !IsSpace(s[k - 1])) --k;
            while (k > 0 && IsSpace(s[k - 1])) --k;
            if (k == 0) {
                // One word left: shorten it by characters.
                s.pop_back();
            } else {
                s.resize(k);
            }
        } else {
            s.pop_back();
        }
        // If even the dots do not fit, the loop ends with s empty and the line becomes "...",
        // wider than the rectangle.
        if (lay.Width(s + dots) <= width) break;
    }
    line.Text = s + dots;
    // Clears the index when its character was cut off, since it would now point at a dot or past
    // the end.
    if (line.Underline >= static_cast<int>(s.size())) line.Underline = -1;
}

void PathEllipsis(Line& line, const Layout& lay, int width) {
    if (lay.Width(line.Text) <= width) return;
    const std::u16string& s = line.Text;
    const size_t slash = s.find_last_of(u"\\/");
    // Without a separator there is no file name to protect, so the end is shortened instead.
    if (slash == std::u16string::npos) {
        EndEllipsis(line, lay, width, false);
        return;
    }
    // The tail keeps the last separator and what follows; only the head loses characters, from its
    // end, as in "C:\do...\a.txt". s refers to line.Text, so both parts are copied before it is
    // overwritten.
    const std::u16string tail = s.substr(slash);
    std::u16string head = s.substr(0, slash);
    while (!head.empty() && lay.Width(head + u"..." + tail) > width) head.pop_back();
    line.Text = head + u"..." + tail;
    line.Underline = -1;
}

int DrawTextCore(GdiDC* d, const std::u16string& text, TRect* rect, UINT format) {
    FontInfo& font = FontFor(CurrentFont(d)->Log);
    Layout lay{&font, d->S.CharExtra, 8 * std::max(1, font.AveWidth), (format & DT_EXPANDTABS) != 0};
    // The second byte of format is the tab width in average characters: 0x0400 with an average
    // width of 7 gives 28. A zero byte counts as 1.
    if (format & DT_TABSTOP) lay.TabWidth = std::max(1, static_cast<int>((format >> 8) & 0xFF)) * std::max(1, font.AveWidth);
    const int width = rect->Right - rect->Left;
    const bool single = (format & DT_SINGLELINE) != 0;
    const bool prefix = !(format & DT_NOPREFIX);

    // Paragraphs.
    std::vector<std::u16string> paras;
    if (single) {
        paras.push_back(text);
    } else {
        std::u16string cur;
        for (size_t i = 0; i < text.size(); ++i) {
            // A lone CR, a lone LF and a CR LF pair each end one paragraph. "a\n" gives "a" and an
            // empty last paragraph, which counts as a line.
            if (text[i] == u'\r' || text[i] == u'\n') {
                paras.push_back(cur);
                cur.clear();
                if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
                continue;
            }
            cur += text[i];
        }
        paras.push_back(cur);
    }
    std::vector<Line> lines;
    for (const std::u16string& p : paras) {
        // Prefixes first, so that wrapping measures what is shown.
        Line stripped = prefix ? StripPrefix(p) : Line{p, -1};
        if ((format & DT_WORDBREAK) && !single) {
            const auto parts = Wrap(stripped.Text, lay, width, (format & DT_EDITCONTROL) != 0);
            // Finds each part again in the unwrapped text to carry the underline over. Searching
            // from offset skips dropped blanks and earlier equal words: for "one two" with
            // Underline 4, "two" is found at 4 and gets index 0.
            size_t offset = 0;
            for (const std::u16string& part : parts) {
                Line l{part, -1};
                const size_t at = stripped.Text.find(part, offset);
                if (at != std::u16string::npos) {
                    if (stripped.Underline >= static_cast<int>(at) &&
                        stripped.Underline < static_cast<int>(at + part.size()))
                        l.Underline = stripped.Underline - static_cast<int>(at);
                    offset = at + part.size();
                }
                lines.push_back(l);
            }
        } else {
            lines.push_back(stripped);
        }
    }
    if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS))
        for (Line& l : lines) {
            if (format & DT_PATH_ELLIPSIS)
                PathEllipsis(l, lay, width);
            else
                EndEllipsis(l, lay, width, (format & DT_WORD_ELLIPSIS) && !(format & DT_END_ELLIPSIS));
        }

    const int lineHeight = font.Height;
    const int total = lineHeight * static_cast<int>(lines.size());
    int maxWidth = 0;
    for (const Line& l : lines) maxWidth = std::max(maxWidth, lay.Width(l.Text));
    // Only Right and Bottom change, and nothing is drawn. The new width is that of the widest
    // line, which can exceed the width passed in.
    if (format & DT_CALCRECT) {
        rect->Right = rect->Left + maxWidth;
        rect->Bottom = rect->Top + total;
        return total;
    }
    int y = rect->Top;
    // Vertical alignment applies to single lines only. With Top 10, Bottom 40 and line height 16,
    // centring gives y = 10 + 14 / 2 = 17.
    if (single) {
        if (format & DT_VCENTER)
            y = rect->Top + (rect->Bottom - rect->Top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            y = rect->Bottom - lineHeight;
    }
    const int firstY = y;
    Target t;
    // Without a target the loop still runs and the same height is returned.
    const bool canDraw = GetTarget(d, t);
    const bool clip = !(format & DT_NOCLIP);
    const RectList clipRects = clip ? DeviceClipOf(d, *rect) : RectList{};
    for (const Line& l : lines) {
        const int lw = lay.Width(l.Text);
        int x = rect->Left;
        if (format & DT_CENTER)
            x = rect->Left + (width - lw) / 2;
        else if (format & DT_RIGHT)
            x = rect->Right - lw;
        if (canDraw) {
            if (!(format & DT_PREFIXONLY)) {
                // Tabs are drawn as gaps: the text is drawn in runs.
                std::u16string run;
                int runX = x, pen = 0;
                // Draws the collected run at runX. pen advances by the same rule as Layout::Width,
                // so text after a tab lands where it was measured.
                auto flush = [&]() {
                    if (run.empty()) return;
                    TextOutCore(d, runX, y, clip ? ETO_CLIPPED : 0, clip ? rect : nullptr, run, nullptr, false);
                    run.clear();
                };
                for (char16_t c : l.Text) {
                    if (c == u'\t' && lay.ExpandTabs) {
                        flush();
                        pen = (pen / lay.TabWidth + 1) * lay.TabWidth;
                        runX = x + pen;
                        continue;
                    }
                    run += c;
                    pen += font.Glyph(c).Advance + lay.CharExtra;
                }
                flush();
            }
            // Independent of DT_PREFIXONLY, which suppresses the text but still leaves this
            // underline.
            if (l.Underline >= 0 && !(format & DT_HIDEPREFIX)) {
                const int ux = x + lay.Width(std::u16string_view(l.Text).substr(0, static_cast<size_t>(l.Underline)));
                const int uw = font.Glyph(l.Text[static_cast<size_t>(l.Underline)]).Advance;
                const int uy = y + font.Ascent + font.UnderlinePos;
                FillLogical(d, t, ux, uy, ux + uw, uy + font.UnderlineThickness, ToArgb(d->S.TextColor),
                            clip ? &clipRects : nullptr);
            }
        }
        y += lineHeight;
    }
    // The distance from the rectangle's top to the end of the text, including any alignment
    // offset: 17 - 10 + 16 = 23 for the centred line above.
    return firstY - rect->Top + total;
}

}  // namespace

int DrawTextW(HDC dc, const char16_t* text, int count, TRect* rect, UINT format) {
    GdiDC* d = LookupDC(dc);
    if (!d || !rect) return 0;
    std::u16string s;
    // A negative count reads up to the terminator; otherwise exactly count characters are taken.
    // Null text is laid out as an empty string.
    if (text) s = count < 0 ? std::u16string(text) : std::u16string(text, static_cast<size_t>(count));
    return DrawTextCore(d, s, rect, format);
}

int DrawTextA(HDC dc, const char* text, int count, TRect* rect, UINT format) {
    GdiDC* d = LookupDC(dc);
    if (!d || !rect) return 0;
    std::u16string s;
    // Here count is in bytes of the ANSI text. Conversion comes first, so indexes and widths in
    // the layout refer to UTF-16 units.
    if (text) s = AnsiToWide(count < 0 ? std::string_view(text) : std::string_view(text, static_cast<size_t>(count)));
    return DrawTextCore(d, s, rect, format);
}
