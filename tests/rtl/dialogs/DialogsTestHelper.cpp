/*
 * Gives the dialog tests their surroundings. SetUp empties a numbered folder, points the install
 * variable at it and then initialises the forms; TearDown deletes remaining forms, pumps the
 * messages left behind and removes the folder. The text field paints itself and collects typed
 * characters in its window procedure.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "DialogsTest.h"
#include "RT_Startup.h"
#include "WinHeadless.h"

// Each of these programs starts as a library does: the runtime and the
// dialog framework's hooks are in place before the first test.
QUORIN_LIBRARY_STARTUP(nullptr, nullptr)

TTestField::TTestField(TComponent* owner) : TCustomControl(owner) {
    SetBounds(0, 0, 121, 21);
    SetTabStop(true);
    SetParentColor(false);
    SetColor(clWindow);
}

void TTestField::WndProc(TMessage& m) {
    if (m.Msg == WM_LBUTTONDOWN && CanFocus()) SetFocus();
    // Codes below 32 are control characters, such as Enter (13) and Escape (27), and add no text.
    if (m.Msg == WM_CHAR && m.WParam >= 32) SetText(Text() + static_cast<char>(m.WParam));
    TCustomControl::WndProc(m);
}

void TTestField::Paint() {
    Canvas()->Brush()->SetColor(Color());
    Canvas()->Pen()->SetColor(clBtnShadow);
    Canvas()->Rectangle(ClientRect());
    Canvas()->TextOut(3, 3, Text());
}

void DialogsTest::SetUp() {
    static int counter = 0;
    const char* home = std::getenv("QUORIN_HOME");
    folder_ = std::string(home ? home : "/tmp") + "/dialogs" + std::to_string(++counter);
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(HelpFolder());
    setenv("QUORIN_INSTALL_DIR", (folder_ + "/install").c_str(), 1);
    InitForms();
}

void DialogsTest::TearDown() {
    while (Screen && Screen->FormCount() > 0) delete Screen->Forms(Screen->FormCount() - 1);
    headless::PumpMessages();
    unsetenv("QUORIN_INSTALL_DIR");
    // With an error code the removal reports failure without throwing out of TearDown.
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

void DialogsTest::WriteFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}
