// Painting: a form and its controls saved as PNG, with the colours checked
// at chosen points, and control pictures taken on their own.
#include <gtest/gtest.h>

#include "FormsTest.h"
#include "PngReader.h"
#include "TestDriver.h"
#include "WinHeadless.h"

namespace {

// Adds one ready-made scene to the shared fixture. Probe coordinates in the tests are worked out
// from the bounds set in Build, so moving a control there means moving the probes too.
class FormsPaint : public FormsTest {
protected:
    // Plain pointers into one form. Build makes that form the owner of the controls, so deleting
    // the form frees them and leaves the other pointers dangling.
    struct Scene {
        TForm* form;
        TPanel* red;
        TLabel* label;
        TTestEdit* edit;
        TButton* button;
    };
    // With no border the client area is the full 200 x 100, so control positions and picture
    // pixels share one origin. The form is already shown and its messages handled when the scene
    // is returned.
    Scene Build(bool doubleBuffered) {
        Scene s;
        s.form = CreateForm<TForm>(nullptr);
        s.form->SetBorderStyle(bsNone);
        s.form->SetBounds(0, 0, 200, 100);
        s.form->SetColor(clWhite);
        s.form->SetDoubleBuffered(doubleBuffered);
        s.red = new TPanel(s.form);
        s.red->SetParent(s.form);
        // Left alignment stretches the panel over the form's height, so it covers x 0 to 49 from
        // top to bottom and the point 25,50 lies well inside it.
        s.red->SetAlign(alLeft);
        s.red->SetWidth(50);
        s.red->SetBevelOuter(bvNone);
        s.red->SetCaption("");
        s.red->SetColor(clRed);
        s.red->SetDoubleBuffered(doubleBuffered);
        s.label = new TLabel(s.form);
        s.label->SetParent(s.form);
        s.label->SetLeft(100);
        s.label->SetTop(10);
        s.label->Font()->SetColor(clBlue);
        s.label->SetCaption("Hello");
        s.edit = new TTestEdit(s.form);
        s.edit->SetParent(s.form);
        s.edit->SetBounds(60, 60, 80, 21);
        s.edit->SetText("x");
        s.button = new TButton(s.form);
        s.button->SetParent(s.form);
        s.button->SetBounds(150, 70, 40, 25);
        s.button->SetCaption("");
        s.form->Show();
        // Showing the form queues messages. They are handled here so that the tests start from a
        // settled window.
        headless::PumpMessages();
        return s;
    }
};

// One expected pixel. The colour is in the 0x00BBGGRR form that RGB, GetSysColor and
// PngImage::ColorAt share, so the values compare directly.
struct Probe {
    const char* what;
    int x, y;
    COLORREF color;
};

// Uses EXPECT, not ASSERT, so one wrong pixel does not hide the others. PngImage::At checks no
// bounds, so the points must lie inside the picture.
void CheckProbes(const PngImage& png, const std::vector<Probe>& probes) {
    for (const Probe& p : probes) EXPECT_EQ(png.ColorAt(p.x, p.y), p.color) << p.what << " at " << p.x << "," << p.y;
}

TEST_F(FormsPaint, AFormSavedAsPngShowsItsControls) {
    // Direct and double-buffered painting must meet the same expectations.
    for (bool buffered : {false, true}) {
        Scene s = Build(buffered);
        std::string file = TempFile(buffered ? "buffered.png" : "plain.png");
        ASSERT_TRUE(SaveControlImage(s.form, file));
        PngImage png;
        ASSERT_TRUE(ReadPng(file, png));
        EXPECT_EQ(png.Width, 200);
        EXPECT_EQ(png.Height, 100);
        // The edit starts at 60,60, so x = 60 is its frame column, and 130,75 is far to the right
        // of the single "x" drawn near its left edge. The button has no caption, so its middle
        // shows the bare face colour.
        CheckProbes(png, {
                             {"red panel", 25, 50, RGB(255, 0, 0)},
                             {"form background", 180, 30, RGB(255, 255, 255)},
                             {"edit frame", 60, 70, GetSysColor(COLOR_BTNSHADOW)},
                             {"edit inside", 130, 75, RGB(255, 255, 255)},
                             {"button face", 170, 82, GetSysColor(COLOR_BTNFACE)},
                         });
        // The label's text is drawn in blue inside its bounds, nowhere else.
        int blueInside = 0, blueOutside = 0;
        TRect lb = s.label->BoundsRect();
        for (int y = 0; y < png.Height; ++y)
            for (int x = 0; x < png.Width; ++x) {
                uint32_t c = png.ColorAt(x, y);
                // The limits let softened glyph edges count as blue. White fails them because its
                // red and green are 255, and so does the pure red of the panel.
                bool blue = GetBValue(c) > 150 && GetRValue(c) < 100 && GetGValue(c) < 100;
                if (!blue) continue;
                // Right and Bottom are exclusive, as usual for a TRect: with Left = 100 and a
                // width of 30, x = 129 is inside and 130 is not.
                bool inside = x >= lb.Left && x < lb.Right && y >= lb.Top && y < lb.Bottom;
                (inside ? blueInside : blueOutside)++;
            }
        // Only a lower limit, because the exact number of text pixels depends on the font and how
        // it is drawn.
        EXPECT_GT(blueInside, 10) << buffered;
        EXPECT_EQ(blueOutside, 0) << buffered;
        // Removes the first round's form before the next one is built. If an ASSERT leaves the
        // loop early, TearDown deletes the form instead.
        delete s.form;
    }
}

TEST_F(FormsPaint, RepaintingShowsChangedColours) {
    Scene s = Build(false);
    // The colours change after the form was shown in red and white, so a picture made from stale
    // content would fail the probes.
    s.red->SetColor(clLime);
    s.form->SetColor(clYellow);
    s.form->Repaint();
    headless::PumpMessages();
    std::string file = TempFile("changed.png");
    ASSERT_TRUE(SaveControlImage(s.form, file));
    PngImage png;
    ASSERT_TRUE(ReadPng(file, png));
    CheckProbes(png, {{"lime panel", 25, 50, RGB(0, 255, 0)}, {"yellow form", 180, 30, RGB(255, 255, 0)}});
}

TEST_F(FormsPaint, AGraphicControlPaintsOnItsOwn) {
    Scene s = Build(false);
    std::string file = TempFile("label.png");
    ASSERT_TRUE(SaveControlImage(s.label, file));
    PngImage png;
    ASSERT_TRUE(ReadPng(file, png));
    EXPECT_EQ(png.Width, s.label->Width());
    EXPECT_EQ(png.Height, s.label->Height());
    // The caller owns the returned bitmap, hence the unique_ptr.
    std::unique_ptr<TBitmap> bitmap(PaintControlToBitmap(s.edit));
    EXPECT_EQ(bitmap->Width(), 80);
    // Positions now count from the edit's own corner: 0,10 and 70,15 here are the points 60,70 and
    // 130,75 of the whole-form picture.
    EXPECT_EQ(bitmap->Canvas()->Pixel(0, 10), static_cast<TColor>(GetSysColor(COLOR_BTNSHADOW)));
    EXPECT_EQ(bitmap->Canvas()->Pixel(70, 15), clWhite);
}

TEST_F(FormsPaint, TheDriverSavesControlsOfAForm) {
    TTestDriver driver;
    Scene s = Build(false);
    std::string file = TempFile("edit.png");
    // An empty control name stands for the form itself, which the width of 200 and the red panel
    // pixel confirm.
    TFormDriver(s.form).SavePng("", file);
    PngImage png;
    ASSERT_TRUE(ReadPng(file, png));
    EXPECT_EQ(png.Width, 200);
    EXPECT_EQ(png.ColorAt(25, 50), RGB(255, 0, 0));
}

TEST_F(FormsPaint, ImagesStretchTheirPictureAndBevelsDrawTheirLines) {
    auto* form = CreateForm<TForm>(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetBounds(0, 0, 100, 60);
    form->SetColor(clWhite);
    auto* image = new TImage(form);
    image->SetParent(form);
    image->SetBounds(0, 0, 40, 40);
    image->SetStretch(true);
    // Two by two pixels stretched to 40 x 40. Without stretching, the probe at 30,30 would find
    // the white form instead of navy.
    TBitmap picture;
    picture.SetSize(2, 2);
    picture.Canvas()->Brush()->SetColor(clNavy);
    picture.Canvas()->FillRect(TRect{0, 0, 2, 2});
    image->Picture()->SetGraphic(&picture);
    auto* bevel = new TBevel(form);
    bevel->SetParent(form);
    bevel->SetBounds(50, 10, 40, 20);
    // Only the top edge is drawn, as two one-pixel lines: shadow at y = 10 and highlight at y =
    // 11. The rest of the 40 x 20 bevel leaves the form visible, as the probe at y = 15 checks.
    bevel->SetShape(bsTopLine);
    form->Show();
    headless::PumpMessages();
    std::string file = TempFile("image.png");
    ASSERT_TRUE(SaveControlImage(form, file));
    PngImage png;
    ASSERT_TRUE(ReadPng(file, png));
    CheckProbes(png, {
                         {"stretched picture", 30, 30, RGB(0, 0, 128)},
                         {"beside the picture", 45, 45, RGB(255, 255, 255)},
                         {"bevel shadow line", 60, 10, GetSysColor(COLOR_BTNSHADOW)},
                         {"bevel light line", 60, 11, GetSysColor(COLOR_BTNHIGHLIGHT)},
                         {"under the bevel", 60, 15, RGB(255, 255, 255)},
                     });
}

// Two red panels differ only in ParentBackground. With styles on, the first gives way to the
// yellow form while the opaque one stays red; with styles off, both are red.
TEST_F(FormsPaint, WithVisualStylesAPanelShowsItsParentsBackground) {
    auto* form = CreateForm<TForm>(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetBounds(0, 0, 100, 50);
    form->SetColor(clYellow);
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(10, 10, 50, 30);
    panel->SetBevelOuter(bvNone);
    panel->SetCaption("");
    panel->SetColor(clRed);
    auto* opaque = new TPanel(form);
    opaque->SetParent(form);
    opaque->SetBounds(70, 10, 20, 30);
    opaque->SetBevelOuter(bvNone);
    opaque->SetCaption("");
    opaque->SetColor(clRed);
    opaque->SetParentBackground(false);
    form->Show();
    for (bool themed : {false, true}) {
        headless::SetThemesEnabled(themed);
        // The same form serves both rounds, so it and both panels are repainted after the switch;
        // otherwise the picture could still show the previous look.
        form->Repaint();
        panel->Repaint();
        opaque->Repaint();
        headless::PumpMessages();
        std::string file = TempFile(themed ? "themed.png" : "classic.png");
        ASSERT_TRUE(SaveControlImage(form, file));
        PngImage png;
        ASSERT_TRUE(ReadPng(file, png));
        EXPECT_EQ(png.ColorAt(30, 25), themed ? RGB(255, 255, 0) : RGB(255, 0, 0)) << themed;
        EXPECT_EQ(png.ColorAt(80, 25), RGB(255, 0, 0)) << themed;
    }
    // The last round leaves styles on, and the setting does not belong to the form, so it is put
    // back for the tests that follow.
    headless::SetThemesEnabled(false);
}

}  // namespace
