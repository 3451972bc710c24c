/*
 * Gives each test a temporary folder and, on first request, one shown form on which lists are
 * placed. PixelAt and SavePng let pending messages run before they take a picture, so it shows the
 * current state. TearDown deletes the remaining forms before it clears the cached pointer, the
 * sort hook and the folder.
 */
#include <stdlib.h>

#include <filesystem>

#include "GridTest.h"
#include "TestDriver.h"
#include "WinHeadless.h"

void GridTest::SetUp() {
    InitForms();
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/quorin-grid-XXXXXX";
    const char* made = mkdtemp(tmpl);
    ASSERT_NE(made, nullptr);
    folder_ = made;
}

void GridTest::TearDown() {
    while (Screen && Screen->FormCount() > 0) delete Screen->Forms(Screen->FormCount() - 1);
    form_ = nullptr;
    headless::PumpMessages();
    // The sort hook belongs to no single list, so one left set would change the order in later
    // tests.
    SetTreeListSortCompare(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

TForm* GridTest::Form() {
    if (!form_) {
        form_ = CreateForm<TForm>(nullptr);
        form_->SetBorderStyle(bsNone);
        form_->SetBounds(0, 0, 400, 300);
        form_->Show();
        headless::PumpMessages();
    }
    return form_;
}

TdxTreeList* GridTest::MakeList(std::initializer_list<const char*> captions) {
    auto* list = new TdxTreeList(Form());
    list->SetParent(Form());
    list->SetBounds(10, 10, 300, 200);
    for (const char* c : captions) list->CreateColumn()->SetCaption(c);
    headless::PumpMessages();
    return list;
}

TColor GridTest::PixelAt(TControl* control, int x, int y) {
    headless::PumpMessages();
    std::unique_ptr<TBitmap> bitmap(PaintControlToBitmap(control));
    return bitmap->Canvas()->Pixel(x, y);
}

std::string GridTest::SavePng(TControl* control, const std::string& name) {
    headless::PumpMessages();
    std::string path = folder_ + "/" + name;
    EXPECT_TRUE(SaveControlImage(control, path));
    return path;
}
