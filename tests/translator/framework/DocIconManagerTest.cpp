// The document-icon manager: one image per kind, whatever the letter case;
// images from a bitmap file or copied from the host's own list; the image
// of a file through the kind the manager gives it.
#include <gtest/gtest.h>

#include <filesystem>

#include "DocIconManager.h"
#include "FrameworkTestHelper.h"
#include "Graphics.h"
#include "ImgList.h"

namespace {

using namespace fwtest;

// A 16 x 16 picture of one colour on a fuchsia bottom-left corner (the
// colour the lists take as transparent).
void WriteBitmap(const std::string& path, TColor colour) {
    TBitmap b;
    b.SetSize(16, 16);
    b.Canvas()->Brush()->SetColor(colour);
    b.Canvas()->FillRect(TRect{0, 0, 16, 16});
    b.Canvas()->SetPixel(0, 15, clFuchsia);
    b.SaveToFile(path);
}

TColor CentreOf(TCustomImageList* list, int index) {
    TBitmap b;
    EXPECT_TRUE(list->GetBitmap(index, &b));
    return b.Canvas()->Pixel(8, 8);
}

TEST(DocIconManager, EachKindIsAddedOnceWithoutRegardToCase) {
    TempFolder folder;
    WriteBitmap(folder.path() + "red.bmp", clRed);
    WriteBitmap(folder.path() + "blue.bmp", clBlue);
    WriteFile(folder.path() + "junk.bmp", "not a bitmap at all");

    TDocIconManager icons;
    icons.AddIcon("YZAN16_PCB", folder.path() + "red.bmp");
    icons.AddIcon("yzan16_pcb", folder.path() + "blue.bmp");  // the same kind: nothing added
    icons.AddIcon("MISSING", folder.path() + "none.bmp");     // an empty image in its place
    icons.AddIcon("BROKEN", folder.path() + "junk.bmp");      // unreadable: an empty image too
    icons.AddIcon("BLUE", folder.path() + "blue.bmp");

    ASSERT_EQ(icons.Images()->Count(), 4);
    EXPECT_EQ(icons.Kinds().Count(), 4);
    EXPECT_EQ(icons.GetKindImageIndex("YZAN16_PCB"), 0);
    EXPECT_EQ(icons.GetKindImageIndex("Yzan16_Pcb"), 0);
    EXPECT_EQ(icons.GetKindImageIndex("MISSING"), 1);
    EXPECT_EQ(icons.GetKindImageIndex("BROKEN"), 2);
    EXPECT_EQ(icons.GetKindImageIndex("BLUE"), 3);
    EXPECT_EQ(icons.GetKindImageIndex("NEVER"), -1);
    EXPECT_EQ(icons.GetKindImageIndex(""), -1);
    EXPECT_EQ(CentreOf(icons.Images(), 0), clRed);
    EXPECT_EQ(CentreOf(icons.Images(), 3), clBlue);
    EXPECT_NE(CentreOf(icons.Images(), 1), clRed);
    EXPECT_EQ(icons.Images()->Width(), 16);
    EXPECT_EQ(icons.Images()->Height(), 16);
}

// Files of one made-up kind; the rest as the base has them.
class TMineIcons : public TDocIconManager {
public:
    AnsiString GetKindOfFile(const AnsiString& fileName) override {
        return SameText(ExtractFileExt(fileName), ".mine") ? AnsiString("MINE") : TDocIconManager::GetKindOfFile(fileName);
    }
};

class DocIconManagerWithHost : public HostFixture {};

TEST_F(DocIconManagerWithHost, HostKindsTakeTheHostsImageAndFilesTheirKindsImage) {
    MakeFolder(SystemFolder() + "DocumentImages");
    WriteBitmap(SystemFolder() + "DocumentImages/PCB.bmp", clGreen);
    WriteBitmap(root_.path() + "mine.bmp", clYellow);
    StartHost();

    TMineIcons icons;
    icons.AddIcon("MINE", root_.path() + "mine.bmp");
    icons.AddIcon("PCB", "");
    icons.AddIcon("SCH", "");  // the host has no picture of it: an empty image
    ASSERT_EQ(icons.Images()->Count(), 3);
    EXPECT_EQ(CentreOf(icons.Images(), 0), clYellow);
    EXPECT_EQ(CentreOf(icons.Images(), 1), clGreen);

    EXPECT_EQ(icons.GetKindOfFile("/designs/Board.PcbDoc"), "PCB");
    const struct {
        const char* file;
        int image;
    } cases[] = {
        {"/designs/Board.PcbDoc", 1}, {"/designs/a.MINE", 0},     {"/designs/Sheet.SchDoc", 2},
        {"/designs/Board.pcblib", -1}, {"/designs/notes.xyz", -1}, {"", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(icons.GetImageIndex(c.file), c.image) << c.file;
}

TEST(DocIconManager, WithoutAHostFilesHaveNoKind) {
    TDocIconManager icons;
    icons.AddIcon("PCB", "");
    EXPECT_EQ(icons.GetKindOfFile("/designs/Board.PcbDoc"), "");
    EXPECT_EQ(icons.GetImageIndex("/designs/Board.PcbDoc"), -1);
    EXPECT_EQ(icons.GetKindImageIndex("PCB"), 0);
}

}  // namespace
