// The control base: look selection, colour scheme, the modified protocol,
// printing with frames, transparency, re-coloured skins and a skinned
// control painted in the three looks.
#include "ControlText.h"
#include "ControlsTest.h"
#include "Forms.h"
#include "TestDriver.h"
#include "WinHeadless.h"
#include "WinTheme.h"
#include "XPControls.h"

namespace {

class XPControls : public ControlsTest {};

// Visual styles decide first and give look 2 at both versions tried. Without them, a version below
// 5.1 together with UseLuna gives 1, and the other rows give 0. A comparison of the minor number
// alone would get 4.10 and 6.0 wrong.
TEST_F(XPControls, LookFollowsThemesVersionAndLunaPreference) {
    struct Case {
        bool themes;
        DWORD major, minor;
        bool luna;
        uint8_t look;
    } cases[] = {{true, 5, 0, true, 2},  {true, 5, 1, false, 2}, {false, 5, 1, true, 0}, {false, 5, 0, true, 1},
                 {false, 4, 10, true, 1}, {false, 5, 0, false, 0}, {false, 6, 0, true, 0}};
    for (const Case& c : cases) {
        // The last row's settings stay in force after the loop. TearDown resets styles and
        // version, while UseLuna is put back by the next SetUp.
        headless::SetThemesEnabled(c.themes);
        headless::SetSystemVersion(c.major, c.minor);
        UseLuna = c.luna;
        EXPECT_EQ(XPLookMode(), c.look) << c.themes << " " << c.major << "." << c.minor << " " << c.luna;
    }
}

TEST_F(XPControls, ColourSchemeOfEachLook) {
    // UseLuna is true from SetUp and styles are off, so version 5.0 selects look 1, whose scheme
    // has fixed colours.
    headless::SetSystemVersion(5, 0);
    UpdateXPColors();
    ASSERT_EQ(XPLookMode(), 1);
    EXPECT_EQ(XPScrollSize, 17);
    EXPECT_EQ(XPColorWindow, clWhite);
    EXPECT_EQ(ColorToRGB(XPColorFace), RGB(239, 235, 222));
    EXPECT_EQ(ColorToRGB(XPColorSelection), RGB(49, 106, 197));
    EXPECT_EQ(ColorToRGB(XPColorBorder), RGB(196, 195, 191));
    EXPECT_EQ(ColorToRGB(XPColorDisabled), RGB(241, 241, 237));
    EXPECT_EQ(ColorToRGB(XPColorGrayText), RGB(161, 161, 146));
    // Back at 5.1 without styles the look is 0. The scheme now holds the system colour constants
    // themselves, which is why these are compared without ColorToRGB: a constant follows a later
    // change of the system colours, a fixed RGB value would not.
    headless::SetSystemVersion(5, 1);
    UpdateXPColors();
    EXPECT_EQ(XPScrollSize, GetSystemMetrics(SM_CXHSCROLL));
    EXPECT_EQ(XPColorFace, clBtnFace);
    EXPECT_EQ(XPColorSelectionText, clHighlightText);
    EXPECT_EQ(XPColorGrayText, clGrayText);
    EXPECT_EQ(XPCheckSize, 13);  // the system's check boxes are 4 x 3 cells of 13
}

// A control holding a number, with the modified protocol.
class TValueControl : public TXPCustomControl {
public:
    using TXPCustomControl::TXPCustomControl;
    int Value = 0;
    // Modified means different from the saved number, not merely touched: setting 7 and then 0
    // again before any clear reads as unmodified.
    bool IsModified() override { return Value != saved_; }
    void ClearModified() override { saved_ = Value; }

private:
    // The value at the last clear. It starts equal to Value, so a new control is unmodified.
    int saved_ = 0;
};

// One message carries both requests, with WPARAM choosing between asking and clearing, so a caller
// needs no more than a window handle. Here 0 equals the saved 0, 7 differs, the clear saves 7, and
// 8 differs again.
TEST_F(XPControls, ModifiedProtocolAsksAndClears) {
    TForm* form = CreateForm<TForm>(nullptr);
    auto* value = new TValueControl(form);
    value->SetParent(form);
    auto* plain = new TXPCustomControl(form);
    plain->SetParent(form);
    // The window is created on demand inside the parent's, so the handle is asked for only after
    // SetParent.
    HWND h = value->Handle();
    EXPECT_EQ(SendMessage(h, XPM_MODIFIED, XPM_ASKMODIFIED, 0), 0);
    value->Value = 7;
    EXPECT_EQ(SendMessage(h, XPM_MODIFIED, XPM_ASKMODIFIED, 0), 1);
    SendMessage(h, XPM_MODIFIED, XPM_CLEARMODIFIED, 0);
    EXPECT_EQ(SendMessage(h, XPM_MODIFIED, XPM_ASKMODIFIED, 0), 0);
    value->Value = 8;
    // Perform hands the message to the control without going through its window handle, and has to
    // give the same answer as SendMessage.
    EXPECT_EQ(value->Perform(XPM_MODIFIED, XPM_ASKMODIFIED, 0), 1);
    // The base answers "not modified" and erases nothing.
    EXPECT_EQ(SendMessage(plain->Handle(), XPM_MODIFIED, XPM_ASKMODIFIED, 0), 0);
    // WPARAM 0 means there is no context to draw on. The answer 1 is how a window says that its
    // background is dealt with.
    EXPECT_EQ(plain->Perform(WM_ERASEBKGND, 0, 0), 1);
}

// Paints its client blue and its one-pixel border red in WM_NCPAINT through
// GetWindowDC, as the framed controls of the set do.
class TFramedControl : public TXPCustomControl {
public:
    using TXPCustomControl::TXPCustomControl;
    // Set from inside WM_NCPAINT because the redirection lasts only while WM_PRINT is handled; a
    // test looking after Perform returns would find it off.
    bool SawRedirection = false;

protected:
    void CreateParams(TCreateParams& params) override {
        TXPCustomControl::CreateParams(params);
        // The border style gives the window a nonclient edge, so there is something outside the
        // client area for WM_NCPAINT to paint.
        params.Style |= WS_BORDER;
    }
    void Paint() override {
        Canvas()->Brush()->SetColor(clBlue);
        Canvas()->FillRect(ClientRect());
    }
    void WndProc(TMessage& m) override {
        if (m.Msg == WM_NCPAINT) {
            SawRedirection = XPPrintRedirectionActive();
            // While a WM_PRINT is handled this has to yield the printing context. Otherwise the
            // red frame would go to the window and be absent from the picture.
            HDC dc = GetWindowDC(Handle());
            HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
            // A window context has its origin at the window's outer corner, so the frame runs over
            // the full width and height and not over the client rectangle.
            TRect r{0, 0, Width(), Height()};
            FrameRect(dc, &r, red);
            DeleteObject(red);
            ReleaseDC(Handle(), dc);
            m.Result = 0;
            // Returns without the inherited handling, so nothing else paints over the red frame in
            // this message.
            return;
        }
        TXPCustomControl::WndProc(m);
    }
};

TEST_F(XPControls, PrintingIncludesTheFrame) {
    TForm* form = CreateForm<TForm>(nullptr);
    auto* framed = new TFramedControl(form);
    framed->SetParent(form);
    framed->SetBounds(0, 0, 40, 30);
    framed->HandleNeeded();
    // The green start colour appears in neither paint, so a pixel that printing missed would be
    // recognised by it.
    Surface s(40, 30, RGB(0, 255, 0));
    EXPECT_EQ(framed->Perform(WM_PRINT, reinterpret_cast<WPARAM>(s.dc), PRF_NONCLIENT | PRF_CLIENT), 1);
    EXPECT_TRUE(framed->SawRedirection);
    EXPECT_FALSE(XPPrintRedirectionActive());
    // The first two probes are opposite corners of the 40 by 30 window and lie on the border; (20,
    // 15) lies in the client area. Together they show that both flags of the request were served.
    EXPECT_EQ(s.At(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(s.At(39, 29), RGB(255, 0, 0));
    EXPECT_EQ(s.At(20, 15), RGB(0, 0, 255));
    // Outside printing, GetWindowDC gives the window's own context.
    HDC own = GetWindowDC(framed->Handle());
    EXPECT_NE(own, s.dc);
    ReleaseDC(framed->Handle(), own);
}

// A parent painting a vertical gradient from black to blue.
class TGradientParent : public TCustomControl {
public:
    using TCustomControl::TCustomControl;

protected:
    void Paint() override {
        for (int y = 0; y < Height(); ++y) {
            // Dividing by Height() - 1 makes the last row full blue. With 100 rows, row 30 gets 30
            // * 255 / 99 = 77. The control has to be at least two rows high for this.
            Canvas()->Pen()->SetColor(static_cast<TColor>(RGB(0, 0, y * 255 / (Height() - 1))));
            Canvas()->MoveTo(0, y);
            // LineTo leaves out its end point, so ending at Width() still paints the last column.
            Canvas()->LineTo(Width(), y);
        }
    }
};

class TClearControl : public TXPCustomTransparentControl {
public:
    using TXPCustomTransparentControl::TXPCustomTransparentControl;
};

TEST_F(XPControls, TransparentControlShowsItsParentsGradient) {
    TForm* form = CreateForm<TForm>(nullptr);
    form->SetBounds(0, 0, 120, 120);
    auto* panel = new TGradientParent(form);
    panel->SetParent(form);
    panel->SetBounds(0, 0, 100, 100);
    auto* clear = new TClearControl(form);
    clear->SetParent(panel);
    clear->SetBounds(20, 30, 40, 40);
    // Red occurs nowhere in the gradient, so it would show at once if the control filled itself
    // with its own colour.
    clear->SetColor(clRed);
    clear->SetParentColor(false);
    Surface s(40, 40, RGB(0, 255, 0));
    clear->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(s.dc), 0);
    // The control sits at row 30 of the panel, so its row y has to show the panel's row 30 + y.
    // For y = 20 that is 50 * 255 / 99 = 128; a background drawn without the offset would give 51.
    for (int y : {0, 20, 39}) EXPECT_EQ(s.At(10, y), RGB(0, 0, (30 + y) * 255 / 99)) << y;
    // Narrowed to a rectangle, the rest stays as it was.
    Surface part(40, 40, RGB(0, 255, 0));
    const TRect corner{0, 0, 10, 10};
    PaintParentBackground(clear, part.dc, &corner);
    // The rectangle is in the control's own coordinates, and the gradient keeps its offset inside
    // it: row 5 shows the panel's row 35, a blue of 90.
    EXPECT_EQ(part.At(5, 5), RGB(0, 0, 35 * 255 / 99));
    EXPECT_EQ(part.At(20, 20), RGB(0, 255, 0));
    // Without a parent nothing is drawn.
    TClearControl orphan(nullptr);
    Surface none(10, 10, RGB(0, 255, 0));
    PaintParentBackground(&orphan, none.dc);
    EXPECT_EQ(none.At(5, 5), RGB(0, 255, 0));
    // With no parent to ask, the control's own colour is the fallback.
    EXPECT_EQ(GetParentColor(&orphan), orphan.Color());
    EXPECT_EQ(GetParentColor(clear), panel->Color());
    // Opaque, or at design time: its own colour.
    for (bool designing : {false, true}) {
        // One flag drives both settings: the first round is opaque at run time, the second
        // transparent at design time. Red in both means the parent shows through only when the
        // control is transparent and not being designed.
        clear->SetTransparent(designing);
        clear->SetDesigning(designing, false);
        Surface own(40, 40, RGB(0, 255, 0));
        clear->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(own.dc), 0);
        EXPECT_EQ(own.At(10, 10), RGB(255, 0, 0)) << designing;
    }
}

TEST_F(XPControls, EverySkinHasTheSizeOfTheTable) {
    const char* names[] = {"XPPUSHBUTTON",  "XPCHECKBOX",        "XPRADIOBUTTON",     "XPSPINBTNUP",
                           "XPSPINGLYPHLEFT", "XPPROGRESSBARVERT", "XPPROGRESSCHUNKHORZ", "STDSCROLLPATTERN",
                           "FRAMECAPTION",  "FRAMEBOTTOM",       "CLOSEBUTTON",       "RESTOREBUTTONGLYPH",
                           "XPSPEEDSPLIT",  "TABPANEEDGE"};
    for (const char* name : names) {
        const TXPSkinLayout* layout = XPSkinLayout(name);
        // ASSERT rather than EXPECT, because the checks below read through the pointer.
        ASSERT_NE(layout, nullptr) << name;
        TAlphaImage* image = XPSkin(name);
        EXPECT_EQ(image->Width, layout->Width) << name;
        EXPECT_EQ(image->Height, layout->Height) << name;
        // The states of a skin are cells of equal height stacked from top to bottom, so they must
        // fill the picture exactly. A remainder would shift what XPSkinCellRect cuts out.
        EXPECT_EQ(layout->Cells * layout->CellHeight, layout->Height) << name;
        EXPECT_EQ(image->ResourceName, name);
    }
    const char* plain[] = {"SCROLLARROWS", "SCROLLARROWGLYPHS", "SCROLLTHUMBHORIZONTAL", "XPCOMBOBUTTON",
                           "XPCOMBO", "XPFILENAME", "STDARROWS", "WIZARD_KEYLINE"};
    for (const char* name : plain) {
        const TXPSkinLayout* layout = XPSkinLayout(name);
        ASSERT_NE(layout, nullptr) << name;
        // Skins without an alpha channel are fetched as plain bitmaps through a separate call; the
        // table's Alpha field tells the two sorts apart.
        TBitmap* bitmap = XPSkinBitmap(name);
        EXPECT_EQ(bitmap->Width(), layout->Width) << name;
        EXPECT_EQ(bitmap->Height(), layout->Height) << name;
        EXPECT_FALSE(layout->Alpha) << name;
    }
    // The classic arrows are keyed magenta around black (enabled) and grey
    // (disabled) glyphs.
    TBitmap* arrows = XPSkinBitmap("STDARROWS");
    EXPECT_EQ(arrows->Canvas()->Pixel(0, 7), clFuchsia);
    EXPECT_EQ(arrows->Canvas()->Pixel(3, 3), clBlack);
    // The same row as the probe before, eight pixels further right, where a disabled arrow stands.
    EXPECT_EQ(arrows->Canvas()->Pixel(11, 3), clGray);
    EXPECT_THROW(XPSkinBitmap("XPPUSHBUTTON"), EResNotFound);  // an alpha stream, not a bitmap
    EXPECT_EQ(XPSkinLayout("NOSUCHSKIN"), nullptr);
    // Compares pointers: the name is matched without regard to case, and both calls return one
    // shared image. A caller must therefore not delete what it gets.
    EXPECT_EQ(XPSkin("xppushbutton"), XPSkin("XPPUSHBUTTON"));  // loaded once
    // Cells count from 0 and are 23 high here, so cell 3 runs from 3 * 23 = 69 to 92 over the full
    // width of 20.
    EXPECT_EQ(XPSkinCellRect(*XPSkinLayout("XPPUSHBUTTON"), 3), (TRect{0, 69, 20, 92}));
}

TEST_F(XPControls, RecolouredSkinFollowsSystemColours) {
    TAlphaImage* pattern = nullptr;
    LoadRecoloredSkin(pattern, "STDSCROLLPATTERN");
    ASSERT_NE(pattern, nullptr);
    // Captures the pointer by reference, so each call reads the image that pattern holds at that
    // moment, even if re-colouring has replaced it.
    auto pixel = [&](int x, int y) {  // top-down (x, y) of the bottom-up section
        // The rows lie bottom-up in memory, so the top row is the one at Height - 1. Each pixel
        // takes four bytes, with blue first and red third.
        const uint8_t* p = pattern->Bits + 4 * ((pattern->Height - 1 - y) * pattern->Width + x);
        return RGB(p[2], p[1], p[0]);
    };
    // The pattern alternates white and silver, re-coloured to highlight and face.
    EXPECT_EQ(pixel(0, 0), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(pixel(1, 0), GetSysColor(COLOR_BTNHIGHLIGHT));
    const int index = COLOR_BTNFACE;
    const COLORREF colour = RGB(10, 20, 30);
    // Changes the face colour alone, so the highlight pixel has to keep its value while its
    // neighbour follows.
    SetSysColors(1, &index, &colour);
    // Lets the notice of the colour change be delivered before the pixels are read again.
    headless::PumpMessages();
    EXPECT_EQ(pixel(0, 0), RGB(10, 20, 30));
    EXPECT_EQ(pixel(1, 0), GetSysColor(COLOR_BTNHIGHLIGHT));
    // TearDown does not restore the system colours, so the test does it here and checks on the way
    // that the skin follows back too.
    headless::ResetSysColors();
    headless::PumpMessages();
    EXPECT_EQ(pixel(0, 0), GetSysColor(COLOR_BTNFACE));
}

TEST_F(XPControls, ThemedEditColoursOnlyWithVisualStyles) {
    TColor fill = clFuchsia, text = clFuchsia;
    // With styles off both values must come back untouched. A caller can therefore put its own
    // colours in first and keep them when there is no theme.
    GetThemedEditColors(true, false, fill, text);
    EXPECT_EQ(fill, clFuchsia);
    EXPECT_EQ(text, clFuchsia);
    headless::SetThemesEnabled(true);
    struct Case {
        // Disabled outranks read-only: the last row is both and expects state 4, the same as
        // disabled alone.
        bool enabled, readOnly;
        int state;
    } cases[] = {{true, false, 1}, {false, false, 4}, {true, true, 6}, {false, true, 4}};
    HTHEME theme = OpenThemeData(nullptr, u"EDIT");
    ASSERT_NE(theme, nullptr);
    for (const Case& c : cases) {
        COLORREF expectedFill = 0, expectedText = 0;
        // The expected colours are read from the theme for the same part and state, so the test
        // does not depend on what the theme's colours are.
        ASSERT_EQ(GetThemeColor(theme, 1, c.state, 3802, &expectedFill), S_OK);
        ASSERT_EQ(GetThemeColor(theme, 1, c.state, 3803, &expectedText), S_OK);
        // Reset for each row, so a call that wrote nothing could not pass on the colours of the
        // row before.
        fill = text = clFuchsia;
        GetThemedEditColors(c.enabled, c.readOnly, fill, text);
        EXPECT_EQ(static_cast<COLORREF>(fill), expectedFill) << c.state;
        EXPECT_EQ(static_cast<COLORREF>(text), expectedText) << c.state;
    }
    CloseThemeData(theme);
}

// A push button of the three looks, as the control set's buttons paint.
class TSkinButton : public TXPCustomControl {
public:
    using TXPCustomControl::TXPCustomControl;
    int Row = 0;  // skin state row: normal, hot, pressed, disabled, default

protected:
    void Paint() override {
        HDC dc = Canvas()->Handle();
        TRect r = ClientRect();
        switch (XPLookMode()) {
            case 1:
                // The skin's rounded corners let what lies behind show, so the parent's background
                // has to be there before the cell is drawn over it.
                PaintParentBackground(this, dc);
                DrawXPSkinCell(dc, r, "XPPUSHBUTTON", Row);
                break;
            case 2: {
                HTHEME theme = OpenThemeData(Handle(), u"BUTTON");
                // Indexed by Row, so the order has to match the rows of the skin, and Row has to
                // stay between 0 and 4.
                static constexpr int kStates[5] = {PBS_NORMAL, PBS_HOT, PBS_PRESSED, PBS_DISABLED, PBS_DEFAULTED};
                DrawThemeBackground(theme, dc, BP_PUSHBUTTON, kStates[Row], &r, nullptr);
                CloseThemeData(theme);
                break;
            }
            default:
                // The classic frame knows only raised and pushed here. Hot, disabled and default
                // rows get the same frame as normal, and disabled shows in the caption's colour
                // alone.
                DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (Row == 2 ? DFCS_PUSHED : 0));
        }
        DrawControlText(Canvas(), r, u"OK", Font(), Row == 3 ? XPColorGrayText : clFontColor, caCenter, clCenter,
                        BaseTextFlags(), ceNone);
    }
};

// The minor number completes a version 5.x; with the styles flag and the UseLuna that SetUp turns
// on, it selects the look.
struct Look {
    const char* name;
    bool themes;
    DWORD minor;
};

TEST_F(XPControls, SkinnedButtonPaintsInEachLook) {
    const Look looks[] = {{"classic", false, 1}, {"skins", false, 0}, {"styles", true, 1}};
    for (const Look& look : looks) {
        headless::SetThemesEnabled(look.themes);
        headless::SetSystemVersion(5, look.minor);
        UpdateXPColors();
        for (int row : {0, 3}) {
            TForm* form = CreateForm<TForm>(nullptr);
            form->SetBounds(0, 0, 120, 60);
            // A colour of the test's own, so that the parent can be recognised in the button's
            // corner further down.
            form->SetColor(static_cast<TColor>(RGB(200, 220, 240)));
            auto* button = new TSkinButton(form);
            button->SetParent(form);
            button->SetBounds(10, 10, 75, 23);
            button->Row = row;
            const std::string file = TempFile(std::string(look.name) + std::to_string(row) + ".png");
            ASSERT_TRUE(SaveControlImage(button, file)) << look.name;
            PngImage png;
            ASSERT_TRUE(ReadPng(file, png)) << look.name;
            EXPECT_EQ(png.Width, 75) << look.name;
            EXPECT_EQ(png.Height, 23) << look.name;

            // What each look shows in the face, beside the caption.
            const COLORREF face = png.ColorAt(8, 11);
            // The probe at (8, 11) is in the middle row of the 23, left of the centred caption.
            // How it is checked depends on the look.
            if (look.themes) {
                // The reference has the button's size and the form's colour beneath, so parts the
                // theme blends or leaves open come out alike in both pictures.
                Surface expected(75, 23, RGB(200, 220, 240));
                HTHEME theme = OpenThemeData(nullptr, u"BUTTON");
                TRect r{0, 0, 75, 23};
                DrawThemeBackground(theme, expected.dc, BP_PUSHBUTTON, row == 3 ? PBS_DISABLED : PBS_NORMAL, &r, nullptr);
                CloseThemeData(theme);
                EXPECT_EQ(face, expected.At(8, 11)) << look.name << row;
                EXPECT_EQ(png.ColorAt(37, 2), expected.At(37, 2)) << look.name << row;
            } else if (look.minor == 0) {
                // The cell of the state row, stretched: its centre colour.
                TAlphaImage* skin = XPSkin("XPPUSHBUTTON");
                // Turns a row counted from the top into one of the bottom-up image. The middle of
                // state row 3 is 3 * 23 + 11 = 80 rows from the top, so it lies at Height - 1 - 80
                // in memory. Column 9 is near the middle of the 20 pixel cell.
                const int y = skin->Height - 1 - (row * 23 + 11);
                const uint8_t* p = skin->Bits + 4 * (y * skin->Width + 9);
                const COLORREF cell = RGB(p[2], p[1], p[0]);
                // The cell is stretched from 20 to 75 pixels, which can blend neighbouring
                // columns, so each channel may be off by up to three steps.
                EXPECT_LE(std::abs(GetRValue(face) - GetRValue(cell)), 3) << row;
                EXPECT_LE(std::abs(GetGValue(face) - GetGValue(cell)), 3) << row;
                EXPECT_LE(std::abs(GetBValue(face) - GetBValue(cell)), 3) << row;
                EXPECT_EQ(png.ColorAt(0, 0), RGB(200, 220, 240)) << "rounded corner shows the parent";
            } else {
                EXPECT_EQ(face, GetSysColor(COLOR_BTNFACE));
            }

            // The caption is centred.
            TRect ink{75, 23, 0, 0};
            // Taken in the middle column above the caption, so that it is the face the text stands
            // on.
            const COLORREF paper = png.ColorAt(37, 4);
            // Stays four pixels inside the button on each side, so that its border is not counted
            // as caption.
            for (int y = 4; y < 19; ++y)
                for (int x = 4; x < 71; ++x) {
                    const COLORREF c = png.ColorAt(x, y);
                    const int d = std::abs(GetRValue(c) - GetRValue(paper)) + std::abs(GetGValue(c) - GetGValue(paper)) +
                                  std::abs(GetBValue(c) - GetBValue(paper));
                    // Adds up the differences of the three channels. Shading of the face and the
                    // faint edges of letters stay below 60 and are left out.
                    if (d < 60) continue;
                    ink.Left = std::min(ink.Left, x);
                    ink.Right = std::max(ink.Right, x + 1);
                    ink.Top = std::min(ink.Top, y);
                    ink.Bottom = std::max(ink.Bottom, y + 1);
                }
            // The box starts inside out with Left 75 and Right 0, so this fails when no caption
            // pixel was found.
            ASSERT_LT(ink.Left, ink.Right) << look.name << row;
            // Left + Right is twice the caption's middle, so it is compared with the whole width
            // and no half pixel is lost. A difference of 3 means one and a half pixels off centre;
            // the 4 below allows two pixels vertically.
            EXPECT_LE(std::abs((ink.Left + ink.Right) - 75), 3) << look.name << row;
            EXPECT_LE(std::abs((ink.Top + ink.Bottom) - 23), 4) << look.name << row;
            // The form owns the button and takes it along, so the next round starts with neither.
            delete form;
        }
    }
    // The disabled row of the skin is a different cell from the normal one.
    TAlphaImage* skin = XPSkin("XPPUSHBUTTON");
    auto centre = [&](int row) {
        const uint8_t* p = skin->Bits + 4 * ((skin->Height - 1 - (row * 23 + 11)) * skin->Width + 9);
        return RGB(p[2], p[1], p[0]);
    };
    EXPECT_NE(centre(0), centre(3));
}

}  // namespace
