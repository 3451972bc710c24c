// The small routines both import wizards call: the folder their files share,
// numbered unique names, moving a sorted entry to a new name, and the words
// of a caught failure.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <stdexcept>
#include <vector>

#include "ImporterObject.h"
#include "ProjectManager.h"

namespace {

TEST(CommonFolderTest, ShareOrNot) {
    struct Case {
        std::vector<const char*> files;
        // Chooses between "/data/" and "/data" for the same files. When no folder is shared the
        // answer is empty either way.
        bool withDelimiter;
        const char* folder;
    } const cases[] = {
        {{}, true, ""},
        {{}, false, ""},
        {{"/data/a.pcb"}, true, "/data/"},
        {{"/data/a.pcb"}, false, "/data"},
        {{"/data/a.pcb", "/DATA/b.sch"}, true, "/data/"},
        {{"/data/a.pcb", "/DATA/b.sch"}, false, "/data"},
        {{"/data/a.pcb", "/data/sub/b.sch"}, true, ""},
        {{"/data/a.pcb", "/data/sub/b.sch"}, false, ""},
        {{"/data/a.pcb", "/other/a.pcb", "/data/c.pcb"}, true, ""},
        // A bare file name lies in no folder.
        {{"a.pcb", "b.pcb"}, true, ""},
    };
    // "/data/a.pcb" and "/DATA/b.sch" share a folder because case is ignored, and the answer keeps
    // the first file's spelling. "/data" and "/data/sub" do not: the folders must be the same, and
    // no common parent is looked for.
    for (const Case& c : cases) {
        TStringList files;
        for (const char* f : c.files) files.Add(f);
        EXPECT_EQ(CommonFolder(files, c.withDelimiter), c.folder)
            << (c.files.empty() ? "(none)" : c.files.front()) << " " << c.withDelimiter;
    }
}

TEST(UniqueNumberedNameTest, TakesTheFirstFreeNumber) {
    std::set<AnsiString> taken;
    // Holds the set by reference, so each new assignment to it changes what counts as free.
    auto isFree = [&](const AnsiString& name) { return taken.count(name) == 0; };
    EXPECT_EQ(UniqueNumberedName("Board", "PrjPcb", isFree), "Board.PrjPcb");
    taken = {"Board.PrjPcb"};
    EXPECT_EQ(UniqueNumberedName("Board", "PrjPcb", isFree), "Board (1).PrjPcb");
    // A gap in the series is filled first.
    taken = {"Board.PrjPcb", "Board (2).PrjPcb"};
    EXPECT_EQ(UniqueNumberedName("Board", "PrjPcb", isFree), "Board (1).PrjPcb");
    taken = {"Board.PrjPcb", "Board (1).PrjPcb", "Board (2).PrjPcb"};
    // The plain name, (1) and (2) are all taken, so counting goes on to 3.
    EXPECT_EQ(UniqueNumberedName("Board", "PrjPcb", isFree), "Board (3).PrjPcb");
}

TEST(RenameListEntryTest, KeepsTheObjectAndTheOrder) {
    TStringList list;
    // In a sorted list a new name can mean a new place: "Alpha" at index 0 becomes "Delta" at
    // index 2, and the other two move up.
    list.SetSorted(true);
    list.SetDuplicates(dupError);
    // Only the addresses matter; they show which object belongs to which entry.
    int a = 0, b = 0, c = 0;
    list.AddObject("Alpha", &a);
    list.AddObject("Bravo", &b);
    list.AddObject("Charlie", &c);
    RenameListEntry(list, list.IndexOf("Alpha"), "Delta");
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Strings(0), "Bravo");
    EXPECT_EQ(list.Strings(1), "Charlie");
    EXPECT_EQ(list.Strings(2), "Delta");
    EXPECT_EQ(list.Objects(2), &a);
    EXPECT_EQ(list.IndexOf("Alpha"), -1);
}

AnsiString ReasonOfThrown(const std::function<void()>& thrower) {
    try {
        thrower();
    } catch (...) {
        // current_exception must be called inside the handler; outside it there is no exception to
        // hand over.
        return FailureReason(std::current_exception());
    }
    // Differs from all the expected words, so a thrower that does not throw fails its check.
    return "nothing thrown";
}

TEST(FailureReasonTest, WordsOfEveryKindOfFailure) {
    EXPECT_EQ(ReasonOfThrown([] { throw Exception("The file is gone"); }), "The file is gone");
    EXPECT_EQ(ReasonOfThrown([] { throw std::runtime_error("out of range"); }), "out of range");
    // An int is neither of the two exception types above and carries no text, so the fixed words
    // are used.
    EXPECT_EQ(ReasonOfThrown([] { throw 42; }), "unknown failure");
}

}  // namespace
