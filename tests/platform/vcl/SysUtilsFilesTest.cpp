/*
 * Checks the file and date helpers: splitting and joining path names, searching folders by mask,
 * file times, and date encoding and formatting. Path splitting works on text alone, while the
 * search and file-age tests create real files in a temporary folder. Dates are numbers counted in
 * days, with the time of day as the fraction, and the later tests rest on that form.
 */
#include <gtest/gtest.h>
#include <utime.h>

#include <ctime>
#include <vector>

#include "SysUtils.h"
#include "TempHome.h"

namespace {

TEST(SysUtilsFiles, FileNameParts) {
    struct Case {
        const char *name, *path, *dir, *file, *ext;
    };
    // The folder part loses its closing slash, except at the root ("/") and after a doubled slash
    // ("a//"). The extension starts at the last dot of the file name, so "b.tar.gz" gives ".gz",
    // "a.b/c" gives none, and ".hidden" is all extension.
    const Case cases[] = {
        {"a/b/c.txt", "a/b/", "a/b", "c.txt", ".txt"},
        {"/c.txt", "/", "/", "c.txt", ".txt"},
        {"c", "", "", "c", ""},
        {"a.b/c", "a.b/", "a.b", "c", ""},
        {"a/b/", "a/b/", "a/b", "", ""},
        {".hidden", "", "", ".hidden", ".hidden"},
        {"a/b.tar.gz", "a/", "a", "b.tar.gz", ".gz"},
        {"a//b", "a//", "a//", "b", ""},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtractFilePath(c.name), c.path) << c.name;
        EXPECT_EQ(ExtractFileDir(c.name), c.dir) << c.name;
        EXPECT_EQ(ExtractFileName(c.name), c.file) << c.name;
        EXPECT_EQ(ExtractFileExt(c.name), c.ext) << c.name;
        EXPECT_EQ(ExtractFileDrive(c.name), "");
    }
}

TEST(SysUtilsFiles, ExtensionsAndDelimiters) {
    EXPECT_EQ(ChangeFileExt("a/b.txt", ".log"), "a/b.log");
    EXPECT_EQ(ChangeFileExt("a/b", ".log"), "a/b.log");
    // The dot belongs to the folder, so the new extension is added, not swapped in.
    EXPECT_EQ(ChangeFileExt("a.d/b", ".x"), "a.d/b.x");
    EXPECT_EQ(ChangeFileExt("a/b.txt", ""), "a/b");
    EXPECT_EQ(ChangeFileExt("BOARD.PCB", ".LOG"), "BOARD.LOG");
    EXPECT_EQ(IncludeTrailingPathDelimiter("a"), "a/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("a/"), "a/");
    EXPECT_EQ(IncludeTrailingPathDelimiter(""), "/");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("a/"), "a");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("a"), "a");
}

TEST(SysUtilsFiles, ExpandAndRelativePaths) {
    EXPECT_EQ(ExpandFileName("/a/b/../c/./d"), "/a/c/d");
    // A step above the root is dropped.
    EXPECT_EQ(ExpandFileName("/../x"), "/x");
    EXPECT_EQ(ExpandFileName("/a//b/"), "/a/b/");
    std::string d = TempFolder();
    // The current folder belongs to the whole process, so it is saved here and put back after the
    // one check that needs it changed.
    std::string cwd = GetCurrentDir();
    ASSERT_TRUE(SetCurrentDir(d));
    EXPECT_EQ(ExpandFileName("x/../y.txt"), d + "/y.txt");
    ASSERT_TRUE(SetCurrentDir(cwd));
    // The shared start is /a/; one ".." leaves b, then c/f.txt follows. In the next line file.x
    // counts as a file, not as a folder to leave.
    EXPECT_EQ(ExtractRelativePath("/a/b/", "/a/c/f.txt"), "../c/f.txt");
    EXPECT_EQ(ExtractRelativePath("/a/b/file.x", "/a/b/sub/f"), "sub/f");
    EXPECT_EQ(ExtractRelativePath("/a/b/", "/a/b/f"), "f");
    EXPECT_EQ(ExtractRelativePath("/a/b/c/", "/x/f"), "../../../x/f");
    EXPECT_EQ(ExtractRelativePath("/a/B/", "/a/b/f"), "../b/f");  // names differ in case: other folders
    EXPECT_TRUE(SameFileName("a/b", "a/b"));
    EXPECT_FALSE(SameFileName("a/b", "a/B"));
}

TEST(SysUtilsFiles, FindFirstListsMatchesWithoutCase) {
    std::string d = TempFolder();
    // The content is four bytes long, which the Size check below relies on.
    for (const char* n : {"A.IWZ", "b.iwz", "c.txt", ".hidden.iwz", "noext"}) ASSERT_TRUE(WriteFileAtomically(d + "/" + n, "1234"));
    // A folder whose name fits the mask, to show that folders are listed on request only.
    ASSERT_TRUE(ForceDirectories(d + "/Sub.iwz"));
    auto find = [&](const char* mask, int attr) {
        std::vector<AnsiString> names;
        TSearchRec rec;
        // FindFirst and FindNext return 0 as long as there is a match and an error code otherwise,
        // which ends the loop.
        for (int r = FindFirst(d + "/" + mask, attr, rec); r == 0; r = FindNext(rec)) names.push_back(rec.Name);
        FindClose(rec);
        return names;
    };
    // The attributes do not narrow the search to files that have them: they let in hidden entries
    // and folders besides the plain files. The names come sorted without case.
    EXPECT_EQ(find("*.IWZ", faArchive), (std::vector<AnsiString>{"A.IWZ", "b.iwz"}));
    EXPECT_EQ(find("*.iwz", faAnyFile), (std::vector<AnsiString>{".hidden.iwz", "A.IWZ", "b.iwz", "Sub.iwz"}));
    // "*.*" also matches names without a dot, such as "noext". The hidden file stays out because
    // only folders were asked for.
    EXPECT_EQ(find("*.*", faDirectory), (std::vector<AnsiString>{".", "..", "A.IWZ", "b.iwz", "c.txt", "noext", "Sub.iwz"}));
    EXPECT_EQ(find("?.txt", 0), (std::vector<AnsiString>{"c.txt"}));
    // A mask ending in a dot matches only names without an extension.
    EXPECT_EQ(find("*.", 0), (std::vector<AnsiString>{"noext"}));
    TSearchRec rec;
    ASSERT_EQ(FindFirst(d + "/c.txt", 0, rec), 0);
    EXPECT_EQ(rec.Size, 4);
    EXPECT_EQ(rec.Attr & faDirectory, 0);
    // The end of a search, a mask without matches and a missing folder have three different codes.
    EXPECT_EQ(FindNext(rec), ERROR_NO_MORE_FILES);
    FindClose(rec);
    EXPECT_EQ(FindFirst(d + "/*.none", faAnyFile, rec), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(FindFirst(d + "/missing/*.*", faAnyFile, rec), ERROR_PATH_NOT_FOUND);
}

TEST(SysUtilsFiles, FileAgeIsThePackedLocalTime) {
    std::string f = TempFolder() + "/dated.txt";
    ASSERT_TRUE(WriteFileAtomically(f, "x"));
    tm local{};
    local.tm_year = 2004 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 15;
    local.tm_hour = 10;
    local.tm_min = 20;
    local.tm_sec = 30;
    // Leaves it to mktime to find out whether daylight saving applies on that day.
    local.tm_isdst = -1;
    time_t t = mktime(&local);
    utimbuf times{t, t};
    ASSERT_EQ(utime(f.c_str(), &times), 0);
    // Years since 1980, month, day, hour, minute and half seconds, from the top bits down. The 30
    // seconds are stored as 15; an odd second could not be kept, so an even one is used for the
    // exact round trip.
    int32_t expected = ((2004 - 1980) << 25) | (3 << 21) | (15 << 16) | (10 << 11) | (20 << 5) | 15;
    EXPECT_EQ(FileAge(f), expected);
    TDateTime dt = 0;
    ASSERT_TRUE(FileAge(f, dt));
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", dt), "2004-03-15 10:20:30");
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", FileDateToDateTime(expected)), "2004-03-15 10:20:30");
    EXPECT_EQ(DateTimeToFileDate(FileDateToDateTime(expected)), expected);
    EXPECT_EQ(FileAge(f + ".missing"), -1);
    EXPECT_EQ(FileGetAttr(f) & faDirectory, 0);
    EXPECT_NE(FileGetAttr(TempFolder()) & faDirectory, 0);
    EXPECT_EQ(FileGetAttr(f + ".missing"), -1);
}

TEST(SysUtilsFiles, DatesAndTimes) {
    // Day 0 is 30 December 1899. 1 March 1900 is day 61 because February 1900 had 28 days.
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
    EXPECT_EQ(EncodeDate(2000, 1, 1), 36526);
    EXPECT_EQ(EncodeDate(1900, 3, 1), 61);
    EXPECT_DOUBLE_EQ(EncodeTime(12, 0, 0, 0), 0.5);
    int y, m, d, h, n, s, ms;
    // The fraction 0.75 of 24 hours is 18:00.
    DecodeDate(36526.75, y, m, d);
    DecodeTime(36526.75, h, n, s, ms);
    EXPECT_EQ((std::vector<int>{y, m, d, h, n, s, ms}), (std::vector<int>{2000, 1, 1, 18, 0, 0, 0}));
    // Before day 0 the whole part counts backwards but the fraction still counts forwards: -1.25
    // is one day back, 29 December, at 0.25 of a day, 06:00.
    DecodeDate(-1.25, y, m, d);
    DecodeTime(-1.25, h, n, s, ms);
    EXPECT_EQ((std::vector<int>{y, m, d, h}), (std::vector<int>{1899, 12, 29, 6}));
    EXPECT_EQ(DayOfWeek(36526), 7);  // a Saturday
    // The week starts with Sunday as 1.
    EXPECT_EQ(DayOfWeek(36527), 1);
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_FALSE(IsLeapYear(1900));
    try {
        EncodeDate(2001, 2, 29);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Invalid argument to date encode");
    }
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    EXPECT_EQ(DateTimeToUnix(UnixToDateTime(1000000000)), 1000000000);
    TDateTime now = Now();
    EXPECT_GT(now, EncodeDate(2020, 1, 1));
    EXPECT_DOUBLE_EQ(Date(), static_cast<double>(static_cast<int64_t>(Date())));
}

TEST(SysUtilsFiles, FormatDateTimePatterns) {
    TDateTime dt = EncodeDate(2000, 1, 1) + EncodeTime(18, 5, 9, 5);
    struct Case {
        const char *format, *text;
    };
    // "mm" means minutes right after an hour and the month elsewhere, so "yyyy-mm-dd hh:mm" gives
    // 01 and then 05. An am/pm mark anywhere in the pattern turns the hours to the 12-hour clock:
    // 18 becomes 6. Quoted text is copied as it stands.
    const Case cases[] = {
        {"dd/mm/yyyy", "01/01/2000"},
        {"hh:nn:ss", "18:05:09"},
        {"c", "01/01/2000 18:05:09"},
        {"yyyy-mm-dd hh:mm", "2000-01-01 18:05"},
        {"d mmm yy", "1 Jan 00"},
        {"dddd, mmmm d", "Saturday, January 1"},
        {"ddd", "Sat"},
        {"h:nn am/pm", "6:05 pm"},
        {"h:nn AM/PM", "6:05 PM"},
        {"h:nn a/p", "6:05 p"},
        {"hh:nn ampm", "06:05 PM"},
        {"'at' hh", "at 18"},
        {"\"day\" d", "day 1"},
        {"s.zzz", "9.005"},
        {"t", "18:05"},
        {"tt", "18:05:09"},
        {"ddddd", "01/01/2000"},
        {"dddddd", "01 January 2000"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatDateTime(c.format, dt), c.text) << c.format;
    // "c" leaves the time out when the fraction is zero.
    EXPECT_EQ(FormatDateTime("c", EncodeDate(2000, 1, 1)), "01/01/2000");
    EXPECT_EQ(DateTimeToStr(EncodeDate(2000, 1, 1)), "01/01/2000");
    EXPECT_EQ(DateTimeToStr(dt), "01/01/2000 18:05:09");
    EXPECT_EQ(DateToStr(dt), "01/01/2000");
    EXPECT_EQ(TimeToStr(dt), "18:05:09");
}

}  // namespace
