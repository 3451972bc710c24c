// Sheet document names of (view, page) pairs: file-name safe, unique within
// an import ignoring case, the same answer every time.
#include <gtest/gtest.h>

#include "PageNameManager.h"

namespace {

// The cases share one manager, so their order matters: an answer depends on the names already
// given out. Characters such as / and : turn into underscores, a name ends at its first dot, and
// 23 characters are kept before a counter is added, so the cut alphabet gives ...UVW and then
// ...UVW1.
TEST(PageNames, PagesOfSeveralViewsGetDistinctNamesInTheOrderAsked) {
    TPageNameManager names;
    const struct {
        const char* view;
        const char* page;
        const char* document;
    } cases[] = {
        {"SCHEMATIC1", "PAGE1", "PAGE1.SchDoc"},
        {"SCHEMATIC2", "PAGE1", "PAGE11.SchDoc"},
        {"SCHEMATIC3", "Page1", "Page12.SchDoc"},
        {"SCHEMATIC1", "A/B:C", "A_B_C.SchDoc"},
        {"SCHEMATIC1", "Top.Level", "Top.SchDoc"},
        {"SCHEMATIC1", "\"*;<=>?\\|", "_________.SchDoc"},
        {"SCHEMATIC1", "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", "ABCDEFGHIJKLMNOPQRSTUVW.SchDoc"},
        {"SCHEMATIC2", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRSTUVW1.SchDoc"},
    };
    for (const auto& c : cases) EXPECT_EQ(names.GetDocumentName(c.view, c.page), c.document) << c.view << " " << c.page;
    // Asked again in any case: the first answer, nothing added.
    EXPECT_EQ(names.GetDocumentName("schematic2", "page1"), "PAGE11.SchDoc");
    // PAGE1, PAGE11 and Page12 are taken, the last one ignoring case, so the counter reaches 3.
    EXPECT_EQ(names.GetDocumentName("SCHEMATIC4", "PAGE1"), "PAGE13.SchDoc");
}

TEST(PageNames, AViewListsItsPagesDocumentsJoinedBySemicolons) {
    TPageNameManager names;
    names.GetDocumentName("SUB", "P1");
    names.GetDocumentName("Other", "Q");
    names.GetDocumentName("SUB", "P 2");
    // The view is found ignoring case and its pages keep the order they were asked in; Q belongs
    // to another view and stays out.
    EXPECT_EQ(names.GetViewDocumentNames("sub"), "P1.SchDoc;P 2.SchDoc");
    EXPECT_EQ(names.GetViewDocumentNames("none"), "");
}

TEST(PageNames, SanitizingKeepsOtherCharactersAndCutsAt23) {
    // Control and high bytes pass unchanged; the lengths 22, 23 and 40 below lie below, at and
    // above the cut.
    EXPECT_EQ(TPageNameManager::SanitizeName("a\x01\xE9-b"), "a\x01\xE9-b");
    EXPECT_EQ(TPageNameManager::SanitizeName(std::string(22, 'x')).size(), 22u);
    EXPECT_EQ(TPageNameManager::SanitizeName(std::string(23, 'x')).size(), 23u);
    EXPECT_EQ(TPageNameManager::SanitizeName(std::string(40, 'x')).size(), 23u);
}

TEST(PageNames, AMovedNameAvoidsTakenFilesAndTheImportsOwnNamesAndIsListedForItsView) {
    TPageNameManager names;
    EXPECT_EQ(names.GetDocumentName("V", "P1"), "P1.SchDoc");
    EXPECT_EQ(names.GetDocumentName("V", "P1_1"), "P1_1.SchDoc");
    EXPECT_EQ(names.GetDocumentName("V", "P2"), "P2.SchDoc");
    // P1_1 is this import's, P1_2 a file already there.
    EXPECT_EQ(names.MoveDocumentName("V", "P1", [](const AnsiString& n) { return n == "P1_2.SchDoc"; }),
              "P1_3.SchDoc");
    EXPECT_EQ(names.GetDocumentName("v", "p1"), "P1_3.SchDoc");
    // The moved name keeps the place P1 had in the view's list, in front of P1_1.
    EXPECT_EQ(names.GetViewDocumentNames("V"), "P1_3.SchDoc;P1_1.SchDoc;P2.SchDoc");
    // A later page cannot take the moved name.
    EXPECT_EQ(names.GetDocumentName("W", "P1_3"), "P1_31.SchDoc");
}

}  // namespace
