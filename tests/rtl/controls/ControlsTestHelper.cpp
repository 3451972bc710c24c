/*
 * Gives each control test a known starting state and the whole run one temporary folder. The
 * environment makes that folder before the first test and removes it after the last, and TempFile
 * hands out numbered subfolders of it. Surface pairs a memory context with a bitmap and releases
 * both; InkBox reads its pixels back to find where something was drawn.
 */
#include <stdlib.h>

#include <filesystem>

#include "ControlsTest.h"
#include "Forms.h"
#include "WinHeadless.h"
#include "WinRegistry.h"
#include "XPControls.h"

namespace {

std::string gRoot;
int gCounter = 0;

class HomeEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        char tmpl[] = "/tmp/quorin-controls-XXXXXX";
        const char* made = mkdtemp(tmpl);
        ASSERT_NE(made, nullptr);
        gRoot = made;
        std::filesystem::create_directories(gRoot + "/home");
        setenv("QUORIN_HOME", (gRoot + "/home").c_str(), 1);
        RegSetStoreFolder("");
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload reports a failed removal in ec instead of throwing out of the
        // teardown.
        std::filesystem::remove_all(gRoot, ec);
    }
};

// Registered during static initialisation, before the tests run. Googletest takes ownership and
// deletes the environment, so nothing here may.
[[maybe_unused]] ::testing::Environment* const gEnv = ::testing::AddGlobalTestEnvironment(new HomeEnvironment);

}  // namespace

void ControlsTest::SetUp() {
    InitForms();
    headless::SetThemesEnabled(false);
    headless::SetSystemVersion(5, 1);
    UseLuna = true;
    InitXPControls();
    // Comes after the version and UseLuna are set, because the scheme depends on the look they
    // select.
    UpdateXPColors();
}

// Deletes forms from the last index down and rereads the count each time, as deleting one form can
// take others with it.
void ControlsTest::TearDown() {
    while (Screen && Screen->FormCount() > 0) delete Screen->Forms(Screen->FormCount() - 1);
    headless::PumpMessages();
    headless::SetThemesEnabled(false);
    headless::SetSystemVersion(5, 1);
}

std::string ControlsTest::TempFile(const std::string& name) {
    // The counter rises with each call, so two requests for the same name land in different
    // folders, such as t1 and t2, and cannot overwrite each other.
    const std::string dir = gRoot + "/t" + std::to_string(++gCounter);
    std::filesystem::create_directories(dir);
    return dir + "/" + name;
}

Surface::Surface(int w, int h, COLORREF fill) : width(w), height(h) {
    dc = CreateCompatibleDC(nullptr);
    HDC screen = GetDC(nullptr);
    bitmap = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(nullptr, screen);
    old = SelectObject(dc, bitmap);
    Fill(TRect{0, 0, w, h}, fill);
}

Surface::~Surface() {
    // GDI does not delete a bitmap that is still selected into a context, so the context's first
    // bitmap goes back before the deletion.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

void Surface::Fill(const TRect& r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

TRect Surface::InkBox(COLORREF paper, const TRect& within) const {
    // Starts inside out, so the first differing pixel sets all four sides. A single pixel at (3,
    // 5) gives {3, 5, 4, 6}, as Right and Bottom are exclusive.
    TRect box{within.Right, within.Bottom, within.Left, within.Top};
    bool any = false;
    for (int y = within.Top; y < within.Bottom; ++y)
        for (int x = within.Left; x < within.Right; ++x)
            if (At(x, y) != paper) {
                any = true;
                box.Left = std::min(box.Left, x);
                box.Top = std::min(box.Top, y);
                box.Right = std::max(box.Right, x + 1);
                box.Bottom = std::max(box.Bottom, y + 1);
            }
    return any ? box : TRect{};
}
