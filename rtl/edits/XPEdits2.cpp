// The edit engine: text, caret, selection, measuring, commands and text runs.
#include "XPEdits2.h"

#include <algorithm>
#include <memory>
#include <set>

#include "Graphics.h"
#include "WinGdi.h"
#include "WinImm.h"
#include "WinUser.h"

namespace {

// The letters of the Windows-1252 upper half that the OEM (437) set holds.
const std::set<char16_t>& OemRepertoire() {
    // Built on the first call and then shared by reference, so a lookup costs no rebuild.
    static const std::set<char16_t> set = {
        0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
        0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
        0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1,
        0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x00DF, 0x00B5,
        0x00B1, 0x00F7, 0x00B0, 0x00B7, 0x00B2, 0x00A0};
    return set;
}

// Only the plain space separates words. A tab or a no-break space that arrives through SetEditText
// counts as part of a word.
bool IsSpace(char16_t c) { return c == u' '; }

// The edit the shared menu acts on.
TXPEditCore* g_menuTarget = nullptr;

// Owns the one menu that all edits share and deletes it when the program's static objects are
// destroyed.
struct EditMenuHolder {
    TPopupMenu* menu = nullptr;
    ~EditMenuHolder() { delete menu; }
} g_menu;

// Changes only the letters a-z and A-Z; accented letters stay as they are. The length never
// changes, so InsertText can apply it after trimming to the maximum length.
WideString ApplyCase(const WideString& text, TEditCharCase charCase) {
    WideString out = text;
    for (char16_t& c : out) {
        if (charCase == ecUpperCase && c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
        if (charCase == ecLowerCase && c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    }
    return out;
}

}  // namespace

// Replaces characters the OEM set lacks by '?', one byte at a time, so the result has as many
// bytes as the input. In code page 1252 the byte 0xE9 (é) stays, while 0x80 (the euro sign)
// becomes '?'.
AnsiString AnsiThroughOem(const AnsiString& text) {
    AnsiString out = text;
    for (char& c : out) {
        // ASCII is the same in both sets and needs no lookup.
        if (static_cast<unsigned char>(c) < 0x80) continue;
        WideString w = AnsiToWide(std::string_view(&c, 1));
        if (w.empty() || !OemRepertoire().count(w[0])) c = '?';
    }
    return out;
}

// ClearUndo arms the capture, so the first change stores the text it replaces.
TXPEditCore::TXPEditCore() { ClearUndo(); }

// The shared menu can outlive this edit. Clearing the target turns a later click into a no-op
// instead of a call on a destroyed object.
TXPEditCore::~TXPEditCore() {
    if (g_menuTarget == this) g_menuTarget = nullptr;
}

// ---------------------------------------------------------------------------
// Text

void TXPEditCore::RebuildDisplay() {
    // The display string has as many characters as the text, so one index serves both. Measuring
    // and drawing use display_, while word search and editing use text_. Run this after a change
    // to either text_ or passwordChar_.
    display_ = passwordChar_ ? WideString(text_.size(), passwordChar_) : text_;
}

// All changes to text_ pass through here. It neither moves the caret nor recounts the visible
// characters nor notifies anyone; callers do that afterwards. Setting the text it already has
// leaves the undo state alone.
void TXPEditCore::SetEditText(const WideString& text) {
    // The copy is needed: Undo passes undoText_ itself, which is overwritten below before the new
    // text is stored.
    WideString value = text;
    if (oemConvert_) value = AnsiToWide(AnsiThroughOem(WideToAnsiString(value)));
    if (value == text_) return;
    // Only the first change after the capture is armed saves the old text, so a run of edits is
    // undone as one. Typing "b" and "c" after "a" keeps "a" as the undo text, not "ab".
    if (undoCapture_) {
        undoText_ = text_;
        undoCapture_ = false;
    }
    text_ = value;
    canUndo_ = true;
    RebuildDisplay();
}

AnsiString TXPEditCore::GetTextA() const {
    AnsiString a = WideToAnsiString(text_);
    return oemConvert_ ? AnsiThroughOem(a) : a;
}

void TXPEditCore::SetTextA(const AnsiString& text) {
    // SetEditText does not report whether it changed anything, and the OEM conversion may alter
    // the value, so the stored texts are compared instead.
    WideString before = text_;
    SetEditText(AnsiToWide(text));
    if (text_ != before) {
        CoreTextChanged();
        CoreInvalidate();
    }
    // Text set from outside is a new starting point: the user cannot undo back past it.
    ClearUndo();
}

WideString TXPEditCore::SelText() const {
    // substr throws if the start lies beyond the end, hence the clamp; it shortens an excessive
    // length by itself. The result is the real text even when a password character is shown, which
    // is why Copy checks for one.
    return text_.substr(static_cast<size_t>(std::min<int>(SelStart(), static_cast<int>(text_.size()))),
                        static_cast<size_t>(SelLength()));
}

void TXPEditCore::SetReadOnly(bool v) {
    readOnly_ = v;
    CoreInvalidate();
}

void TXPEditCore::SetPasswordChar(char16_t c) {
    passwordChar_ = c;
    RebuildDisplay();
    CoreInvalidate();
}

void TXPEditCore::SetHideSelection(bool v) {
    hideSelection_ = v;
    CoreInvalidate();
}

void TXPEditCore::SetCharCase(TEditCharCase v) {
    charCase_ = v;
    // The existing text is converted too, as a change that can be undone. Going back to ecNormal
    // does not restore the former case.
    if (v != ecNormal) SetEditText(ApplyCase(text_, v));
}

void TXPEditCore::SetHotTrack(bool v) {
    hotTrack_ = v;
    HotTrackUnderline(false);
}

// ---------------------------------------------------------------------------
// Positions

void TXPEditCore::SetSelStart(int position) {
    position = std::clamp(position, 0, static_cast<int>(display_.size()));
    // An unchanged start leaves the present selection and its length alone.
    if (position == SelStart()) return;
    SetCaretPos(position);
    anchor_ = position;
    selEnd_ = position;
    SetSelLength(0);
}

void TXPEditCore::SetSelLength(int length) {
    // The length is cut so that the selection ends within the text.
    length = std::clamp(length, 0, static_cast<int>(display_.size()) - SelStart());
    if (length == SelLength()) return;
    // A selection made leftwards has its caret at the left end. The anchor moves there so the new
    // length counts rightwards: with anchor 8 and caret 3, a length of 2 gives 3 to 5.
    if (selEnd_ < anchor_) anchor_ = caret_;
    selEnd_ = anchor_ + length;
    CoreInvalidate();
}

// Moves the caret and scrolls if needed, but leaves anchor_ and selEnd_ alone; callers set those
// themselves. It does not clamp, so the position must already be within the text. Without a window
// the position is only stored, and HandleCreateWnd applies it later.
void TXPEditCore::SetCaretPos(int position) {
    caret_ = position;
    if (!CoreHandle()) return;
    // The caret may stand just after the last whole character. With first 10 and 20 whole
    // characters, position 30 stays put and 31 scrolls.
    if (position < firstVisible_)
        ScrollTo(position);
    else if (position > firstVisible_ + wholeVisibleCount_)
        ScrollTo(FirstVisibleFor(position));
    UpdateCaret();
}

// Also called with the present firstVisible_ after an edit, because the visible counts depend on
// the text and must be taken again even if nothing scrolls.
void TXPEditCore::ScrollTo(int first) {
    firstVisible_ = first;
    if (!CoreHandle()) return;
    Recount();
    CoreInvalidate();
}

void TXPEditCore::Recount() {
    // The first count includes a character cut off at the right edge and serves drawing and mouse
    // hits. The second leaves it out and decides when the caret must scroll.
    visibleCount_ = CountFitting(firstVisible_, true);
    wholeVisibleCount_ = CountFitting(firstVisible_, false);
}

void TXPEditCore::ScrollCaretIntoView() {
    // Scrolls even if the caret is already visible: as much text as fits is placed to the left of
    // it.
    ScrollTo(FirstVisibleFor(caret_));
    UpdateCaret();
}

void TXPEditCore::UpdateCaret() {
    HWND h = CoreHandle();
    if (!h) return;
    // When the caret is at the first visible character TextWidth gives 0, so it stands exactly at
    // the left edge of the text area.
    int x = TextWidth(firstVisible_, caret_ - firstVisible_) + frameWidth_ + marginWidth_;
    int y = frameWidth_ + marginWidth_;
    // The system caret is shared by the windows of a thread, so it is moved only while this edit
    // has the focus.
    if (CoreFocused()) ::SetCaretPos(x, y);
    // The input method composes at the caret.
    if (HIMC imc = ImmGetContext(h)) {
        COMPOSITIONFORM form{CFS_POINT, TPoint{x, y}, TRect{0, 0, 0, 0}};
        ImmSetCompositionWindow(imc, &form);
        ImmReleaseContext(h, imc);
    }
}

// Moves the caret as a user action: with Shift down or during a mouse drag the selection grows
// from the anchor, otherwise it collapses at the new position. Out-of-range positions are clamped,
// so callers may pass caret_ - 1 at 0.
void TXPEditCore::MoveCaret(int position) {
    position = std::clamp(position, 0, static_cast<int>(display_.size()));
    // The Shift state as of the message being handled: input here is queued,
    // so the state at this very moment may already be released.
    bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    if (!shift && !mouseSelecting_) {
        // Comes before the anchor is set because it repaints only when there was a selection to
        // remove.
        SetSelLength(0);
        anchor_ = selEnd_ = position;
    }
    if (position == caret_) {
        UpdateCaret();
        return;
    }
    if (shift || mouseSelecting_) {
        selEnd_ = position;
        CoreInvalidate();
    }
    SetCaretPos(position);
}

void TXPEditCore::ShowCaret() {
    HWND h = CoreHandle();
    if (!h) return;
    TRect r = GetTextRect();
    CreateCaret(h, nullptr, 1, r.Height());
    // Places the new caret before it is shown, so it does not appear at an old position.
    UpdateCaret();
    ::ShowCaret(h);
}

void TXPEditCore::HideCaret() {
    HWND h = CoreHandle();
    if (!h) return;
    ::HideCaret(h);
    DestroyCaret();
}

void TXPEditCore::HotTrackUnderline(bool inside) {
    if (!transparent_ || !hotTrack_) return;
    // The underline is set on the canvas font itself, so measuring and drawing both pick it up.
    TFont* f = CoreCanvas()->Font();
    TFontStyles s = f->Style();
    s.Set(fsUnderline, inside);
    f->SetStyle(s);
    CoreInvalidate();
}

TRect TXPEditCore::GetTextRect() {
    TRect r = CoreClientRect();
    // UpdateCaret adds this same inset and the mouse handlers subtract it; the three must agree or
    // clicks and caret drift apart.
    int d = frameWidth_ + marginWidth_;
    r = TRect{r.Left + d, r.Top + d, r.Right - d, r.Bottom - d};
    return r;
}

void TXPEditCore::UpdateCursor(int x, int y) {
    TRect r = GetTextRect();
    bool inside = x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
    CoreSetCursor(inside ? crIBeam : crDefault);
}

int TXPEditCore::GetTextHeight() {
    TCanvas* c = CoreCanvas();
    HDC dc = c->Handle();
    // The canvas font is selected explicitly for the measurement, and the former one is put back
    // so the canvas finds its device context unchanged.
    HGDIOBJ old = SelectObject(dc, c->Font()->Handle());
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    return tm.tmHeight;
}

// ---------------------------------------------------------------------------
// Measuring

int TXPEditCore::TextWidth(int from, int count) {
    // An empty or out-of-range span measures 0, and a span running past the end is cut, so callers
    // need no checks of their own.
    if (count <= 0 || from < 0 || from >= static_cast<int>(display_.size())) return 0;
    count = std::min(count, static_cast<int>(display_.size()) - from);
    TCanvas* c = CoreCanvas();
    HDC dc = c->Handle();
    HGDIOBJ old = SelectObject(dc, c->Font()->Handle());
    int total = 0;
    // Measures in pieces of at most 32 characters and adds them up: 70 characters are taken as 32,
    // 32 and 6.
    for (int i = 0; i < count; i += 32) {
        TSize s{};
        GetTextExtentPoint32W(dc, display_.c_str() + from + i, std::min(32, count - i), &s);
        total += s.cx;
    }
    SelectObject(dc, old);
    return total;
}

int TXPEditCore::AvailableWidth(bool wholeOnly) {
    int w = GetTextRect().Width();
    // Some fonts, such as synthesized italics, draw beyond the character cell. Taking off that
    // overhang keeps the last whole character from being clipped.
    if (wholeOnly) {
        TCanvas* c = CoreCanvas();
        HDC dc = c->Handle();
        HGDIOBJ old = SelectObject(dc, c->Font()->Handle());
        TEXTMETRIC tm{};
        GetTextMetrics(dc, &tm);
        SelectObject(dc, old);
        w -= tm.tmOverhang;
    }
    return w;
}

// Counts the characters from first on that fit the text area. With partial set, the one that
// crosses the right edge counts too: with 25 pixels and characters 10 wide the answer is 3,
// otherwise 2 (given no overhang).
int TXPEditCore::CountFitting(int first, bool partial) {
    int len = static_cast<int>(display_.size());
    int rest = AvailableWidth(!partial);
    int count = 0;
    int i = first;
    while (i < len) {
        int n = std::min(32, len - i);
        int w = TextWidth(i, n);
        // Whole blocks are taken while they fit. Only the first block that does not fit is
        // measured character by character, which keeps long text cheap.
        if (w <= rest) {
            rest -= w;
            count += n;
            i += n;
            continue;
        }
        for (int k = 0; k < n; ++k) {
            int cw = TextWidth(i + k, 1);
            if (partial) {
                ++count;
                rest -= cw;
                if (rest < 0) return count;
            } else {
                if (cw > rest) return count;
                ++count;
                rest -= cw;
            }
        }
        return count;
    }
    return count;
}

// Walks left from the position, by blocks of 32 and then singly, while the text between still
// fits. With 100 pixels, characters 10 wide and position 37, no block fits and ten single steps
// give 27. If not even one character fits, the position itself is returned.
int TXPEditCore::FirstVisibleFor(int position) {
    int avail = AvailableWidth(true);
    int first = position;
    int width = 0;
    while (first >= 32 && width + TextWidth(first - 32, 32) <= avail) {
        width += TextWidth(first - 32, 32);
        first -= 32;
    }
    while (first > 0 && width + TextWidth(first - 1, 1) <= avail) {
        width += TextWidth(first - 1, 1);
        --first;
    }
    return first;
}

// Turns an x measured from the left edge of the text area into a caret position, choosing the
// nearer side of the character hit. With characters 10 wide and nothing scrolled, x = 5 gives 0, x
// = 6 gives 1 and x = 17 gives 2.
int TXPEditCore::CharAtX(int x) {
    int d = x < 0 ? -x : x;
    if (x < 0) {
        // Left of the area, a drag may step onto the character before the first visible one.
        // SetCaretPos then scrolls to it, so repeated mouse moves go on scrolling.
        if (firstVisible_ == 0) return 0;
        int w = TextWidth(firstVisible_ - 1, 1);
        return w / 2 >= d ? firstVisible_ : firstVisible_ - 1;
    }
    int index = firstVisible_;
    // The end includes the character cut off at the right edge, so a drag onto it can pass the
    // whole count and scroll the text.
    int end = std::min(static_cast<int>(display_.size()), firstVisible_ + visibleCount_);
    while (index < end) {
        int w = TextWidth(index, 1);
        if (w / 2 >= d) break;
        d -= w;
        ++index;
    }
    return index;
}

int TXPEditCore::AutoWidth() {
    TRect client = CoreClientRect();
    // Without a window there is nothing to measure with, so the present width is kept.
    if (!CoreHandle()) return client.Width();
    int w = TextWidth(0, static_cast<int>(display_.size())) + 2 * (frameWidth_ + marginWidth_);
    if (!display_.empty()) {
        TCanvas* c = CoreCanvas();
        HDC dc = c->Handle();
        HGDIOBJ old = SelectObject(dc, c->Font()->Handle());
        ABC abc{};
        UINT last = display_.back();
        if (GetCharABCWidthsW(dc, last, last, &abc)) {
            // abcC is the space after the last glyph. It is negative when the glyph sticks out,
            // and subtracting it then widens the result.
            w -= abc.abcC;
        } else {
            // GetCharABCWidthsW fails for fonts that are not TrueType or OpenType, so the font's
            // general overhang is used.
            TEXTMETRIC tm{};
            GetTextMetrics(dc, &tm);
            w += tm.tmOverhang;
        }
        SelectObject(dc, old);
    }
    w += 2 * frameWidth_;
    if (borderStyle_ != bsNone) w += 2 * marginWidth_;
    return w;
}

// ---------------------------------------------------------------------------
// Words

int TXPEditCore::PreviousWordStart() const {
    // Skips spaces to the left, then the word before them. In "ab cd" it goes from 5 to 3 and from
    // 3 to 0.
    int i = std::min(caret_, static_cast<int>(text_.size()));
    while (i > 0 && IsSpace(text_[static_cast<size_t>(i) - 1])) --i;
    while (i > 0 && !IsSpace(text_[static_cast<size_t>(i) - 1])) --i;
    return i;
}

int TXPEditCore::NextWordStart() const {
    int len = static_cast<int>(text_.size());
    // Skips the rest of the present word, then the spaces after it. In "ab cd" it goes from 0 to 3
    // and from 3 to 5, the end.
    int i = std::min(caret_, len);
    while (i < len && !IsSpace(text_[static_cast<size_t>(i)])) ++i;
    while (i < len && IsSpace(text_[static_cast<size_t>(i)])) ++i;
    return i;
}

// Selects the word at the index. Past the end it takes the last word; on a space it takes the word
// to the left, or the first one to the right if only spaces precede. In "ab  cd" index 3 selects 0
// to 2.
void TXPEditCore::SelectWordAt(int index) {
    int len = static_cast<int>(text_.size());
    auto at = [&](int i) { return text_[static_cast<size_t>(i)]; };
    int start = -1, end = -1;
    auto wordLeftOf = [&](int i) {
        while (i > 0 && IsSpace(at(i - 1))) --i;
        // With only spaces to the left, start stays -1 and marks that no word was found.
        if (i == 0) return;
        end = i;
        while (i > 0 && !IsSpace(at(i - 1))) --i;
        start = i;
    };
    if (index >= len) {
        wordLeftOf(len);
    } else if (!IsSpace(at(index))) {
        start = index;
        while (start > 0 && !IsSpace(at(start - 1))) --start;
        end = index;
        while (end < len && !IsSpace(at(end))) ++end;
    } else {
        bool nonSpaceLeft = false;
        for (int i = 0; i < index; ++i)
            if (!IsSpace(at(i))) nonSpaceLeft = true;
        if (nonSpaceLeft) {
            wordLeftOf(index);
        } else {
            int i = index;
            while (i < len && IsSpace(at(i))) ++i;
            if (i < len) {
                start = i;
                end = i;
                while (end < len && !IsSpace(at(end))) ++end;
            }
        }
    }
    // Empty text or text of spaces only leaves caret and selection as they were.
    if (start < 0) return;
    anchor_ = start;
    selEnd_ = end;
    CoreInvalidate();
    // The caret goes to the end where selEnd_ stands, so a later Shift move extends the selection
    // from the word's start.
    SetCaretPos(end);
}

// ---------------------------------------------------------------------------
// Editing commands

void TXPEditCore::Copy() {
    // The selection is read from the real text, so copying would reveal what the password
    // character hides.
    if (passwordChar_) return;
    WideString sel = SelText();
    if (!OpenClipboard(CoreHandle())) return;
    EmptyClipboard();
    // Two bytes for each UTF-16 unit plus the terminating zero: "abc" needs 8 bytes.
    size_t bytes = 2 * sel.size() + 2;
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (auto* p = static_cast<char16_t*>(GlobalLock(mem))) {
        std::copy(sel.begin(), sel.end(), p);
        p[sel.size()] = 0;
        GlobalUnlock(mem);
        // Once the clipboard accepts the block, the system owns it, so it is not freed here.
        SetClipboardData(CF_UNICODETEXT, mem);
    }
    CloseClipboard();
}

void TXPEditCore::Cut() {
    // In a read-only edit this amounts to a plain copy, since DeleteSelection then returns at
    // once.
    Copy();
    DeleteSelection();
}

void TXPEditCore::DeleteSelection() {
    if (readOnly_) return;
    // Must be read before MoveCaret, which normally collapses the selection.
    int length = SelLength();
    MoveCaret(SelStart());
    DeleteForward(length);
}

void TXPEditCore::DeleteBackward(int count) {
    if (readOnly_ || caret_ == 0) return;
    // The caret moves first, so the erase below starts at its new position.
    MoveCaret(caret_ - count);
    // While this is set, HandleTextChanged does nothing; otherwise it would send the caret to the
    // end of the text. It is also reset on an exception, or later changes from outside would be
    // ignored.
    internalChange_ = true;
    try {
        WideString t = text_;
        t.erase(static_cast<size_t>(caret_), static_cast<size_t>(count));
        SetEditText(t);
    } catch (...) {
        internalChange_ = false;
        throw;
    }
    internalChange_ = false;
    // With the caret at the left edge, further deleting would happen out of sight, so the text
    // before it is brought back into view. Otherwise only the counts and the picture are renewed.
    if (firstVisible_ == caret_)
        ScrollCaretIntoView();
    else
        ScrollTo(firstVisible_);
    CoreChange();
}

void TXPEditCore::DeleteForward(int count) {
    if (readOnly_) return;
    internalChange_ = true;
    try {
        WideString t = text_;
        // erase throws for a start beyond the end. At the end of the text there is nothing to
        // delete.
        if (caret_ < static_cast<int>(t.size())) t.erase(static_cast<size_t>(caret_), static_cast<size_t>(count));
        SetEditText(t);
    } catch (...) {
        internalChange_ = false;
        throw;
    }
    internalChange_ = false;
    // Nothing is left to show right of the caret, so the box would look empty although text
    // remains to the left.
    if (firstVisible_ == caret_ && caret_ == static_cast<int>(display_.size()))
        ScrollCaretIntoView();
    else
        ScrollTo(firstVisible_);
    CoreChange();
}

WideString TXPEditCore::FilterInserted(const WideString& text) const {
    WideString out;
    for (char16_t c : text) {
        // The edit has a single line, so line breaks and tabs turn into spaces one by one: a CR LF
        // pair becomes two.
        if (c < 32) {
            out += u' ';
            continue;
        }
        // Characters are judged one at a time, without regard to their place; rejected ones are
        // dropped and the rest is kept. For a signed decimal, "12a3" becomes "123".
        if (numberType_ != ntNone) {
            bool ok = false;
            switch (numberRadix_) {
                case rdxBinary: ok = c == u'0' || c == u'1'; break;
                case rdxOctal: ok = c >= u'0' && c <= u'7'; break;
                case rdxDecimal: ok = c >= u'0' && c <= u'9'; break;
                case rdxHexadecimal:
                    ok = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
                    break;
            }
            if (c == u'-' && (numberType_ == ntSignedInt || numberType_ == ntFloat)) ok = true;
            if (c == u'.' && numberType_ == ntFloat) ok = true;
            if (!ok) continue;
        }
        out += c;
    }
    return out;
}

// Replaces the selection by the filtered text. The result is built in a copy and set in one go, so
// it counts as a single change for undo.
void TXPEditCore::InsertText(const WideString& text) {
    if (readOnly_ || text.empty()) return;
    int inserted = 0;
    internalChange_ = true;
    try {
        WideString copy = text_;
        // The selection is taken out of the copy before MoveCaret, which may change its length.
        int start = SelStart();
        copy.erase(static_cast<size_t>(std::min<int>(start, static_cast<int>(copy.size()))),
                   static_cast<size_t>(SelLength()));
        MoveCaret(start);
        WideString add = FilterInserted(text);
        // A maximum of 0 or less means no limit. With a maximum of 10, 8 characters of which 3 are
        // selected, and 7 to insert, 5 remain and only 5 of the 7 go in.
        if (maxLength_ > 0 && static_cast<int>(copy.size() + add.size()) > maxLength_)
            add.resize(static_cast<size_t>(std::max(0, maxLength_ - static_cast<int>(copy.size()))));
        add = ApplyCase(add, charCase_);
        copy.insert(static_cast<size_t>(std::min<int>(caret_, static_cast<int>(copy.size()))), add);
        inserted = static_cast<int>(add.size());
        SetEditText(copy);
    } catch (...) {
        internalChange_ = false;
        throw;
    }
    internalChange_ = false;
    if (firstVisible_ == caret_ && caret_ == static_cast<int>(display_.size()))
        ScrollCaretIntoView();
    else
        ScrollTo(firstVisible_);
    // Follows ScrollTo because its scroll test needs the counts for the new text.
    SetCaretPos(caret_ + inserted);
    // SetCaretPos leaves the selection alone, and with Shift held for a capital letter MoveCaret
    // may have extended it, so it is collapsed here.
    anchor_ = selEnd_ = caret_;
    CoreInvalidate();
    CoreChange();
}

void TXPEditCore::Paste() {
    if (!OpenClipboard(CoreHandle())) return;
    WideString text;
    if (HANDLE mem = GetClipboardData(CF_UNICODETEXT)) {
        if (auto* p = static_cast<const char16_t*>(GlobalLock(mem))) {
            // The block may be larger than its text or lack a terminating zero, so the search
            // stops at whichever comes first.
            size_t max = GlobalSize(mem) / 2;
            size_t n = 0;
            while (n < max && p[n]) ++n;
            text.assign(p, n);
            GlobalUnlock(mem);
        }
    }
    CloseClipboard();
    // Inserts only after the clipboard is closed, so it is not held during the edit and its
    // notifications.
    InsertText(text);
}

void TXPEditCore::SelectAll() {
    SetSelStart(0);
    SetSelLength(static_cast<int>(display_.size()));
    // Moves the caret to the end without touching the selection just made.
    SetCaretPos(SelLength());
}

void TXPEditCore::ClearUndo() {
    undoText_.clear();
    canUndo_ = false;
    undoCapture_ = true;
}

void TXPEditCore::Undo() {
    if (!CanUndo()) return;
    // Arming the capture makes SetEditText save the present text while restoring the old one, so a
    // second Undo brings it back: "abc" goes to "a" and then to "abc" again.
    undoCapture_ = true;
    SetEditText(undoText_);
    // Armed once more, so the next edit after an undo starts a new undo step.
    undoCapture_ = true;
    CoreTextChanged();
    SelectAll();
}

// ---------------------------------------------------------------------------
// The shared edit menu

TPopupMenu* TXPEditCore::SharedEditMenu() {
    // Built on first use. PrepareEditMenu addresses the items by index with the separators
    // counted, so a change of order here must be matched there.
    if (!g_menu.menu) {
        g_menu.menu = new TPopupMenu(nullptr);
        struct Item {
            const char16_t* caption;
            void (*run)(TXPEditCore*);
        } items[] = {
            {u"&Undo", [](TXPEditCore* e) { e->Undo(); }},
            {u"-", nullptr},
            {u"Cu&t", [](TXPEditCore* e) { e->Cut(); }},
            {u"&Copy", [](TXPEditCore* e) { e->Copy(); }},
            {u"&Paste", [](TXPEditCore* e) { e->Paste(); }},
            {u"&Delete", [](TXPEditCore* e) { e->DeleteSelection(); }},
            {u"-", nullptr},
            {u"Select &All", [](TXPEditCore* e) { e->SelectAll(); }},
        };
        for (const Item& it : items) {
            auto* mi = new TMenuItem(g_menu.menu);
            mi->SetCaption(WideToAnsiString(it.caption));
            if (it.run) {
                // The function pointer is copied into the handler, because the items array is gone
                // by the time of a click.
                auto run = it.run;
                mi->OnClick = [run](void*) {
                    if (g_menuTarget) run(g_menuTarget);
                };
            }
            g_menu.menu->Items()->Add(mi);
        }
    }
    return g_menu.menu;
}

TPopupMenu* TXPEditCore::PrepareEditMenu() {
    TPopupMenu* menu = SharedEditMenu();
    // The menu handlers look the target up when clicked, so this must run on the edit concerned
    // before the menu is shown.
    g_menuTarget = this;
    TMenuItem* items = menu->Items();
    bool hasSelection = SelLength() > 0;
    items->Items(0)->SetEnabled(CanUndo());
    items->Items(2)->SetEnabled(hasSelection);
    items->Items(3)->SetEnabled(hasSelection);
    // Windows converts between CF_TEXT and CF_UNICODETEXT on demand, so this test also holds for
    // the format Paste reads.
    items->Items(4)->SetEnabled(IsClipboardFormatAvailable(CF_TEXT));
    items->Items(5)->SetEnabled(hasSelection);
    // Disabled when everything is already selected, and also for empty text, where both sides are
    // 0.
    items->Items(7)->SetEnabled(SelLength() != static_cast<int>(text_.size()));
    return menu;
}

// ---------------------------------------------------------------------------
// Messages the control forwards

bool TXPEditCore::HandleEditMessage(TMessage& m, const std::function<void()>& inherited) {
    // Returns true when the message is fully dealt with, including the inherited handling where it
    // is wanted; on false the caller must still pass it on. The place of inherited() within a case
    // matters.
    switch (m.Msg) {
        case CM_TEXTCHANGED:
            inherited();
            HandleTextChanged();
            return true;
        case CM_ENABLEDCHANGED:
            inherited();
            CoreInvalidate();
            return true;
        case CM_MOUSEENTER:
        case CM_MOUSELEAVE:
            inherited();
            if (m.LParam == 0) m.Msg == CM_MOUSEENTER ? HandleMouseEnter() : HandleMouseLeave();
            return true;
        case WM_SETFOCUS:
            inherited();
            HandleSetFocus();
            return true;
        case WM_KILLFOCUS:
            HideCaret();
            inherited();
            CoreInvalidate();
            return true;
        case WM_CANCELMODE:
            inherited();
            EndMouseSelect();
            return true;
        case WM_SETCURSOR: {
            inherited();
            TPoint p = CoreCursorPoint();
            if (!CoreDesigning()) UpdateCursor(p.X, p.Y);
            return true;
        }
        // The length is in bytes of the ANSI text, matching what WM_GETTEXT copies.
        case WM_GETTEXTLENGTH: m.Result = static_cast<LRESULT>(GetTextA().size()); return true;
        case WM_GETTEXT: {
            AnsiString t = GetTextA();
            auto size = static_cast<size_t>(m.WParam);
            auto* buffer = reinterpret_cast<char*>(m.LParam);
            m.Result = 0;
            if (!buffer || size == 0) return true;
            // The buffer size includes the terminating zero and the result does not: with size 4,
            // "hello" yields "hel" and 3.
            size_t n = std::min(size - 1, t.size());
            std::copy(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(n), buffer);
            buffer[n] = 0;
            m.Result = static_cast<LRESULT>(n);
            return true;
        }
        case WM_SETTEXT:
            SetTextA(m.LParam ? reinterpret_cast<const char*>(m.LParam) : "");
            m.Result = 1;
            return true;
        case WM_SIZE:
            inherited();
            // Runs after the inherited handling so that the new client size is used for the
            // counts.
            ScrollCaretIntoView();
            return true;
        case WM_IME_COMPOSITION:
            // The result is inserted whole; the characters the input method
            // sends for it next are swallowed (HandleKeyPress).
            if ((m.LParam & GCS_RESULTSTR) != 0)
                if (HWND h = CoreHandle())
                    if (HIMC imc = ImmGetContext(h)) {
                        // Called without a buffer it returns the size in bytes; the second call
                        // fetches the text.
                        LONG bytes = ImmGetCompositionStringW(imc, GCS_RESULTSTR, nullptr, 0);
                        if (bytes > 0) {
                            WideString result(static_cast<size_t>(bytes) / 2, u'\0');
                            ImmGetCompositionStringW(imc, GCS_RESULTSTR, result.data(), static_cast<DWORD>(bytes));
                            // Kept in bytes, two for each UTF-16 unit, because HandleKeyPress
                            // counts it down in twos. Both fields are set before inherited(),
                            // whose default handling produces the characters to swallow.
                            imeResultLength_ = bytes;
                            imeResultText_ = result;
                        }
                        ImmReleaseContext(h, imc);
                    }
            inherited();
            return true;
        case WM_IME_NOTIFY:
            if (m.WParam == IMN_SETOPENSTATUS || m.WParam == IMN_SETCOMPOSITIONWINDOW)
                if (HWND h = CoreHandle())
                    if (HIMC imc = ImmGetContext(h)) {
                        LOGFONTA font{};
                        if (GetObject(CoreCanvas()->Font()->Handle(), sizeof font, &font) > 0)
                            ImmSetCompositionFontA(imc, &font);
                        ImmReleaseContext(h, imc);
                    }
            inherited();
            return true;
        default: return false;
    }
}

// Handles the keys that yield no character; Backspace and the Ctrl letters arrive in
// HandleKeyPress. Shift with the arrows, Home and End needs no case here, as MoveCaret reads it
// itself.
void TXPEditCore::HandleKeyDown(WORD& key, TShiftState shift) {
    bool ctrl = shift.Contains(ssCtrl);
    bool shiftOnly = shift.Contains(ssShift) && !ctrl && !shift.Contains(ssAlt);
    bool ctrlOnly = ctrl && !shift.Contains(ssShift) && !shift.Contains(ssAlt);
    bool none = !ctrl && !shift.Contains(ssShift) && !shift.Contains(ssAlt);
    switch (key) {
        case VK_BACK:
            if (shift.Contains(ssAlt) && !ctrl && !shift.Contains(ssShift)) Undo();
            break;
        case VK_END: MoveCaret(static_cast<int>(display_.size())); break;
        case VK_HOME: MoveCaret(0); break;
        case VK_LEFT: MoveCaret(ctrl ? PreviousWordStart() : caret_ - 1); break;
        case VK_RIGHT: MoveCaret(ctrl ? NextWordStart() : caret_ + 1); break;
        case VK_INSERT:
            if (shiftOnly) Paste();
            if (ctrlOnly) Copy();
            break;
        case VK_DELETE:
            if (none) {
                if (SelLength() > 0)
                    DeleteSelection();
                else
                    DeleteForward(1);
            } else if (shiftOnly) {
                Cut();
            }
            break;
        default: break;
    }
}

void TXPEditCore::HandleKeyPress(char& key) {
    if (keyLock_ > 0) return;
    auto c = static_cast<unsigned char>(key);
    // Swallows the characters that repeat a composition result, a lead byte and its trail byte
    // counting as one. For two double-byte characters the count runs 4, 4, 2, 2, 0, and the stored
    // text goes in when the last byte arrives.
    if (imeResultLength_ > 0) {
        if (imeLeadByte_) {
            imeLeadByte_ = false;
            imeResultLength_ -= 2;
        } else if (IsDBCSLeadByte(c)) {
            imeLeadByte_ = true;
        } else {
            imeResultLength_ -= 2;
        }
        if (imeResultLength_ < 0) imeResultLength_ = 0;
        if (imeResultLength_ != 0) return;
    }
    if (!imeResultText_.empty()) {
        WideString result;
        // The swap empties the stored result before the insert, so it cannot go in twice.
        result.swap(imeResultText_);
        InsertText(result);
        return;
    }
    if (IsDBCSLeadByte(c)) return;
    if (c >= 32) {
        InsertText(AnsiToWide(std::string_view(&key, 1)));
        return;
    }
    // Control characters as the keyboard delivers them: 3 is Ctrl+C, 8 Backspace, 22 Ctrl+V, 24
    // Ctrl+X and 26 Ctrl+Z.
    switch (c) {
        case 3: Copy(); break;
        case 8:
            if (SelLength() > 0)
                DeleteSelection();
            else
                DeleteBackward(1);
            break;
        case 22: Paste(); break;
        case 24: Cut(); break;
        case 26: Undo(); break;
        default: break;
    }
}

void TXPEditCore::HandleMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // The second press of a double click is ignored here, so it does not disturb the word
    // selection made by HandleDblClick.
    if (button != mbLeft || shift.Contains(ssDouble)) return;
    TRect r = GetTextRect();
    if (x < r.Left || x >= r.Right || y < r.Top || y >= r.Bottom) return;
    MoveCaret(CharAtX(x - r.Left));
    // With the mouse captured, moves outside the window still arrive and can scroll the text.
    if (HWND h = CoreHandle()) SetCapture(h);
    // Set only after MoveCaret, so that a plain click places the anchor; set earlier, the click
    // would extend the old selection.
    mouseSelecting_ = true;
}

void TXPEditCore::HandleMouseMove(int x, int /*y*/) {
    if (mouseSelecting_) MoveCaret(CharAtX(x - GetTextRect().Left));
}

void TXPEditCore::HandleMouseUp() {
    // Releases the capture only if this window holds it, so another window's capture is left
    // alone.
    if (HWND h = CoreHandle(); h && GetCapture() == h) ReleaseCapture();
    EndMouseSelect();
}

void TXPEditCore::HandleDblClick(int x, int y) {
    TRect r = GetTextRect();
    if (x < r.Left || x >= r.Right || y < r.Top || y >= r.Bottom) return;
    SelectWordAt(CharAtX(x - r.Left));
}

void TXPEditCore::HandleSetFocus() {
    CoreInvalidate();
    ShowCaret();
}

void TXPEditCore::HandleKillFocus() {
    HideCaret();
    CoreInvalidate();
}

void TXPEditCore::HandleEnter(bool leftButtonDown) {
    // When a mouse press brings the focus, the click is to place the caret, so the text is not
    // selected.
    if (autoSelect_ && !leftButtonDown)
        SelectAll();
    else
        ScrollCaretIntoView();
}

void TXPEditCore::HandleTextChanged() {
    // The editing commands place the caret themselves; only a change from outside moves it to the
    // end.
    if (internalChange_) return;
    ScrollTo(0);
    MoveCaret(static_cast<int>(display_.size()));
    CoreChange();
}

void TXPEditCore::HandleCreateWnd() {
    // Caret and scroll position may have been set before the window existed, when they were only
    // stored. Going through the setters again scrolls, counts and places the caret.
    SetCaretPos(caret_);
    ScrollTo(firstVisible_);
    UpdateCaret();
}

int TXPEditCore::HandleFontChanged(int systemBorder) {
    textHeight_ = GetTextHeight();
    // The height that suits the font: with frame 1, margin 1, text height 13 and no system border
    // it is 4 + 13 + 2 = 19.
    return 2 * (frameWidth_ + marginWidth_) + textHeight_ + 2 + systemBorder;
}

void TXPEditCore::HandleMouseEnter() {
    hot_ = true;
    HotTrackUnderline(true);
}

void TXPEditCore::HandleMouseLeave() {
    hot_ = false;
    HotTrackUnderline(false);
}

// ---------------------------------------------------------------------------
// Text runs

void TXPEditCore::DrawText(const TRect& textRect, TColor background, TColor /*frame*/, TColor selectionText,
                           TColor selectionBackground, TColor textColor) {
    TCanvas* canvas = CoreCanvas();
    HDC dc = canvas->Handle();
    HGDIOBJ oldFont = SelectObject(dc, canvas->Font()->Handle());
    int len = static_cast<int>(display_.size());
    // After the text got shorter the first visible index may lie beyond its end, so it is limited
    // before use as an offset.
    int f = std::min(firstVisible_, len);
    int v = std::min(len, f + visibleCount_);
    // Clamping to the visible span makes unseen parts empty. With 5 to 15 visible and 3 to 8
    // selected, the runs are 5-5, 5-8 and 8-15.
    int s0 = std::clamp(SelStart(), f, v), s1 = std::clamp(SelStart() + SelLength(), f, v);
    bool selectionTransparent = transparent_ && hideSelection_ && !CoreFocused();
    struct Run {
        int a, b;
        TColor text, back;
        bool transparent;
    };
    Run runs[3] = {{f, s0, textColor, background, transparent_},
                   {s0, s1, selectionText, selectionBackground, transparent_ || selectionTransparent},
                   {s1, v, textColor, background, transparent_}};
    int x = textRect.Left;
    TColor curText = textColor, curBack = background;
    // Draws from the given character on, in the colours held by curText and curBack, which must be
    // set before the call. The string is passed through to its end; the clip rectangle limits what
    // shows.
    auto output = [&](int from, int xStart, const TRect& clip, bool transparent) {
        UINT options = ETO_CLIPPED | (transparent ? 0 : ETO_OPAQUE);
        SetBkMode(dc, transparent ? TRANSPARENT : OPAQUE);
        SetTextColor(dc, ColorToRGB(curText));
        SetBkColor(dc, ColorToRGB(curBack));
        // One character early, so the previous glyph's overhang stays.
        int start = from > 0 ? from - 1 : 0;
        // The start moves left by the width of the extra character, so the wanted one still lands
        // at xStart.
        int shift = from > 0 ? TextWidth(start, 1) : 0;
        int count = len - start;
        ExtTextOutW(dc, xStart - shift, textRect.Top, options, &clip, display_.c_str() + start,
                    static_cast<UINT>(std::max(0, count)), nullptr);
    };
    for (const Run& r : runs) {
        if (r.b <= r.a) continue;
        curText = r.text;
        curBack = r.back;
        int w = TextWidth(r.a, r.b - r.a);
        TRect clip{x, textRect.Top, std::min(x + w, textRect.Right), textRect.Bottom};
        output(r.a, x, clip, r.transparent);
        // The next run starts where this one was clipped, so the runs meet without gap or overlap.
        x = clip.Right;
    }
    // The space after the end of the text takes the normal colours, even when the last run was
    // selected.
    if (v == len) {
        curText = textColor;
        curBack = background;
    }
    if (x < textRect.Right) {
        TRect rest{x, textRect.Top, textRect.Right, textRect.Bottom};
        // Without text there is no glyph to draw from, so the background is filled directly, or
        // left alone when transparent.
        if (len == 0 || v == 0) {
            if (!transparent_) {
                HBRUSH b = CreateSolidBrush(ColorToRGB(curBack));
                FillRect(dc, &rest, b);
                DeleteObject(b);
            }
        } else {
            // Redraws the last visible character clipped to the remaining space: this shows its
            // overhang and, when opaque, fills the background.
            output(v, x, rest, transparent_);
        }
    }
    SelectObject(dc, oldFont);
}
