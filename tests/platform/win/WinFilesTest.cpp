/*
 * Runs the file functions of WinFiles.h and WinFileNames.h against real files and checks both
 * their answers and what is left on disk. Apart from the settings folder test, each test takes a
 * new folder from TempFolder and works inside it, so the tests do not see one another's files.
 * Touch and Content do the writing and reading through WriteFileAtomically and ReadWholeFile, so a
 * fault in those two shows up in many tests at once. The working folder is the one piece of
 * process state changed here, and it is put back.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "TempHome.h"
#include "WinFileNames.h"
#include "WinFiles.h"

namespace {

// The parent folder must exist, because the write does not create it. A failed ASSERT leaves only
// this helper, and the calling test goes on.
void Touch(const std::string& path, const std::string& content = "x") { ASSERT_TRUE(WriteFileAtomically(path, content)); }

// Uses EXPECT because ASSERT needs a function that returns void; after a failed read the caller
// still gets a string to compare.
std::string Content(const std::string& path) {
    std::string s;
    EXPECT_TRUE(ReadWholeFile(path, s)) << path;
    return s;
}

TEST(WinFiles, FindFileNoCaseFindsEachComponentInItsFolder) {
    std::string d = TempFolder();
    ASSERT_TRUE(ForceDirectories(d + "/Design/Lib"));
    Touch(d + "/Design/Lib/Parts.LIB");
    Touch(d + "/Design/board.pcb");
    struct Case {
        std::string asked, found;
    };
    // The folder d is spelled correctly in these rows; only the parts below it vary. A trailing
    // "/" asks for a folder and stays in the answer, and an empty answer means nothing matched.
    const Case cases[] = {
        {d + "/Design/board.pcb", d + "/Design/board.pcb"},        // as written
        {d + "/DESIGN/BOARD.PCB", d + "/Design/board.pcb"},        // every part differs
        {d + "/design/lib/parts.lib", d + "/Design/Lib/Parts.LIB"},
        {d + "/Design/Lib/", d + "/Design/Lib/"},                  // a folder
        {d + "/design/LIB/", d + "/Design/Lib/"},
        {d + "/Design/missing.pcb", ""},
        {d + "/nothing/board.pcb", ""},
        {d + "//Design//BOARD.pcb", d + "/Design/board.pcb"},           // the folder as written, doubled "/"
        {d + "/Design/Lib/../BOARD.PCB", d + "/Design/Lib/../board.pcb"},  // ".." kept as written
        {d + "/design/Lib/../BOARD.PCB", d + "/Design/Lib/../board.pcb"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(FindFileNoCase(c.asked), c.found) << c.asked;
}

TEST(WinFiles, FindFileNoCaseWorksOnRelativePaths) {
    std::string d = TempFolder();
    Touch(d + "/Report.TXT");
    // The working folder belongs to the whole process, so it is remembered here and restored
    // below. The checks in between are EXPECTs, which do not leave the test before the restore.
    std::string cwd = GetCurrentDirectory();
    ASSERT_TRUE(SetCurrentDirectory(d));
    // The answer stays relative, and a leading "./" is kept as it was asked.
    EXPECT_EQ(FindFileNoCase("report.txt"), "Report.TXT");
    EXPECT_EQ(FindFileNoCase("./REPORT.txt"), "./Report.TXT");
    ASSERT_TRUE(SetCurrentDirectory(cwd));
}

// Readers open named files without regard to case: the file's own name is
// opened, and a name that matches nothing opens nothing.
TEST(WinFiles, NamedFilesOpenWhateverTheCaseOfTheirName) {
    std::string d = TempFolder();
    ASSERT_TRUE(ForceDirectories(d + "/sym"));
    Touch(d + "/sym/c-or21.1", "V 53");
    const std::string asked[] = {d + "/sym/c-or21.1", d + "/sym/C-OR21.1", d + "/SYM/C-Or21.1"};
    for (const std::string& path : asked) {
        // In the last two rounds the asked name does not exist in that spelling, so opening it
        // unchanged would fail on a case-sensitive disk.
        EXPECT_EQ(FileNameOnDisk(path), d + "/sym/c-or21.1") << path;
        std::FILE* file = OpenFileForReading(path);
        ASSERT_NE(file, nullptr) << path;
        // Eight zeroed bytes with four read into them leave a terminator after "V 53", so the text
        // can be compared as a string.
        char text[8] = {};
        EXPECT_EQ(std::fread(text, 1, 4, file), 4u);
        std::fclose(file);
        EXPECT_EQ(std::string(text), "V 53");
        EXPECT_EQ(Content(path), "V 53");
    }
    // Unlike FindFileNoCase, which answers "", FileNameOnDisk gives the asked name back when
    // nothing matches.
    EXPECT_EQ(FileNameOnDisk(d + "/sym/c-or22.1"), d + "/sym/c-or22.1");
    EXPECT_EQ(OpenFileForReading(d + "/sym/c-or22.1"), nullptr);
    EXPECT_EQ(OpenFileForReading(""), nullptr);
    std::string bytes;
    EXPECT_FALSE(ReadWholeFile(d + "/SYM/c-or22.1", bytes));
}

// Needs a case-sensitive file system, where the two names are two files. For "a.TXT" neither
// matches exactly, and "A.TXT" comes first because "A" (0x41) sorts before "a" (0x61).
TEST(WinFiles, ExactNameIsPreferredWhenTwoDifferOnlyInCase) {
    std::string d = TempFolder();
    Touch(d + "/a.txt");
    Touch(d + "/A.TXT");
    EXPECT_EQ(FindFileNoCase(d + "/A.TXT"), d + "/A.TXT");
    EXPECT_EQ(FindFileNoCase(d + "/a.txt"), d + "/a.txt");
    // Neither spelling: the first in name order wins.
    EXPECT_EQ(FindFileNoCase(d + "/a.TXT"), d + "/A.TXT");
}

TEST(WinFiles, ExistenceTestsTellFilesFromFolders) {
    std::string d = TempFolder();
    Touch(d + "/f");
    EXPECT_TRUE(FileExists(d + "/f"));
    EXPECT_FALSE(DirectoryExists(d + "/f"));
    EXPECT_TRUE(DirectoryExists(d));
    EXPECT_FALSE(FileExists(d));
    EXPECT_FALSE(FileExists(""));
    EXPECT_FALSE(DeleteFile(d));  // a folder is not deleted as a file
    EXPECT_TRUE(DeleteFile(d + "/f"));
    // The file went with the call before, and deleting a missing file reports failure.
    EXPECT_FALSE(DeleteFile(d + "/f"));
}

TEST(WinFiles, ForceDirectoriesMakesTheWholeChain) {
    std::string d = TempFolder();
    EXPECT_TRUE(ForceDirectories(d + "/a/b/c/"));
    EXPECT_TRUE(DirectoryExists(d + "/a/b/c"));
    EXPECT_TRUE(ForceDirectories(d + "/a/b/c"));  // already there
    Touch(d + "/file");
    // A plain file stands where the chain needs a folder, so nothing can be made below it.
    EXPECT_FALSE(ForceDirectories(d + "/file/sub"));
    EXPECT_FALSE(ForceDirectories(""));
    EXPECT_TRUE(CreateDirectory(d + "/x"));
    // An existing folder is a failure here, while ForceDirectories counts it as success.
    EXPECT_FALSE(CreateDirectory(d + "/x"));
    EXPECT_TRUE(RemoveDirectory(d + "/x"));
}

TEST(WinFiles, MovesReplaceOnlyWhenAsked) {
    std::string d = TempFolder();
    Touch(d + "/from", "new");
    Touch(d + "/to", "old");
    EXPECT_FALSE(RenameFile(d + "/from", d + "/to"));
    EXPECT_EQ(Content(d + "/to"), "old");
    // Without the replace flag MoveFileEx refuses an existing target, as RenameFile does, and the
    // source stays for the next move.
    EXPECT_FALSE(MoveFileEx(d + "/from", d + "/to", 0));
    EXPECT_TRUE(MoveFileEx(d + "/from", d + "/to", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(Content(d + "/to"), "new");
    EXPECT_FALSE(FileExists(d + "/from"));
    EXPECT_TRUE(RenameFile(d + "/to", d + "/renamed"));
    EXPECT_TRUE(FileExists(d + "/renamed"));
    EXPECT_FALSE(MoveFileEx(d + "/missing", d + "/x", MOVEFILE_REPLACE_EXISTING));
    ForceDirectories(d + "/folder");
    // The replace flag covers files only: a folder in the target's place is not replaced.
    EXPECT_FALSE(MoveFileEx(d + "/renamed", d + "/folder", MOVEFILE_REPLACE_EXISTING));
}

TEST(WinFiles, CopyFileKeepsAnExistingTargetWhenAsked) {
    std::string d = TempFolder();
    Touch(d + "/a", "aaa");
    Touch(d + "/b", "bbb");
    // The last argument means "fail if the target exists".
    EXPECT_FALSE(CopyFile(d + "/a", d + "/b", true));
    EXPECT_EQ(Content(d + "/b"), "bbb");
    EXPECT_TRUE(CopyFile(d + "/a", d + "/b", false));
    EXPECT_EQ(Content(d + "/b"), "aaa");
    EXPECT_FALSE(CopyFile(d + "/none", d + "/c", false));
}

TEST(WinFiles, ListFolderSortsWithoutCaseAndSkipsDots) {
    std::string d = TempFolder();
    for (const char* n : {"b.txt", "A.txt", "c.TXT"}) Touch(d + "/" + n, "12345");
    ForceDirectories(d + "/Sub");
    std::vector<FolderEntry> entries;
    ASSERT_TRUE(ListFolder(d, entries));
    std::vector<std::string> names;
    for (const FolderEntry& e : entries) names.push_back(e.name);
    // Plain byte order would put "Sub" before "b.txt", since "S" is 0x53 and "b" is 0x62; ignoring
    // case puts it last.
    EXPECT_EQ(names, (std::vector<std::string>{"A.txt", "b.txt", "c.TXT", "Sub"}));
    EXPECT_EQ(entries[0].size, 5);
    EXPECT_FALSE(entries[0].isDirectory);
    EXPECT_TRUE(entries[3].isDirectory);
    EXPECT_FALSE(ListFolder(d + "/none", entries));
}

TEST(WinFiles, TempFileNamesAreNewFilesWithThePrefix) {
    std::string d = TempFolder();
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        std::string name = GetTempFileName(d, "QzrExtra");
        ASSERT_FALSE(name.empty());
        EXPECT_TRUE(FileExists(name));
        // Searching backwards from position 0 can only match at the start, so this is a "starts
        // with" test. Only three letters of "QzrExtra" are used.
        EXPECT_EQ(name.rfind(d + "/Qzr", 0), 0u) << name;
        EXPECT_EQ(name.substr(name.size() - 4), ".tmp");
        // Folder, "/", three prefix letters, four characters that vary and ".tmp".
        EXPECT_EQ(name.size(), d.size() + 1 + 3 + 4 + 4);
        EXPECT_TRUE(seen.insert(name).second) << name;
    }
    // A given number names the file without creating it.
    std::string fixed = GetTempFileName(d, "Ab", 0x1F);
    // The number is written in upper-case hexadecimal without padding, and a prefix shorter than
    // three letters stays as it is.
    EXPECT_EQ(fixed, d + "/Ab1F.tmp");
    EXPECT_FALSE(FileExists(fixed));
    EXPECT_EQ(GetTempFileName(d + "/missing", "Qzr"), "");
    std::string tmp = GetTempPath();
    EXPECT_EQ(tmp.back(), '/');
    EXPECT_TRUE(DirectoryExists(tmp));
}

TEST(WinFiles, SettingsFolderComesFromQuorinHome) {
    EXPECT_EQ(QuorinSettingsFolder(), SettingsFolder());
}

TEST(WinFiles, AtomicWritesReplaceTheWholeFile) {
    std::string d = TempFolder();
    // The long content comes first, so that a write over the old bytes would leave a tail of "a"
    // behind "short".
    ASSERT_TRUE(WriteFileAtomically(d + "/f.json", std::string(100000, 'a')));
    ASSERT_TRUE(WriteFileAtomically(d + "/f.json", "short"));
    EXPECT_EQ(Content(d + "/f.json"), "short");
    std::vector<FolderEntry> entries;
    ListFolder(d, entries);
    EXPECT_EQ(entries.size(), 1u);  // no temporary left behind
    EXPECT_FALSE(WriteFileAtomically(d + "/none/f.json", "x"));
}

}  // namespace
