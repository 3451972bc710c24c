/*
 * Exercises the runtime helpers: preference lookup, folders, locale, message dialogs, test mode,
 * temporary files, text and path helpers, drawing and listing. A global environment first points
 * the settings and install folders at a scratch directory through environment variables and the
 * registry store. The tests share that directory, the process environment and the registry, so
 * each one that leaves a file or key others would see removes it again. Code that ends the process
 * or reads its state once runs in a child, which reports back through its exit code or a file.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Classes.h"
#include "DynLib.h"
#include "Graphics.h"
#include "RT_Runtime.h"
#include "Rt_formsHooks.h"
#include "RT_Startup.h"
#include "Registry.h"
#include "WinFiles.h"
#include "WinMessageBox.h"
#include "WinRegistry.h"
#include "WinUser.h"

// Neither argument names a function, so this program adds no start or stop step of its own to the
// runtime's.
QUORIN_LIBRARY_STARTUP(nullptr, nullptr)

namespace fs = std::filesystem;

namespace {

// Every test runs with its own settings folder (registry store, user data)
// and its own install folder, never the real ones.
std::string gRoot, gHome, gInstall;

// Sets up the scratch folders once before the first test and removes the whole tree after the
// last, so files left under gRoot need no clean-up of their own.
class RuntimeEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // mkdtemp writes the generated name over the X characters, so the pattern has to be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/rtruntimeXXXXXX";
        gRoot = mkdtemp(pattern);
        gHome = gRoot + "/home";
        // The space in the name makes the folder tests below cover install paths that contain one.
        gInstall = gRoot + "/Quorin Install";
        fs::create_directories(gHome);
        fs::create_directories(gInstall + "/System");
        setenv("QUORIN_HOME", gHome.c_str(), 1);
        setenv("QUORIN_INSTALL_DIR", gInstall.c_str(), 1);
        RegSetStoreFolder(gHome);
    }
    void TearDown() override { fs::remove_all(gRoot); }
};
// Registered while the globals are constructed, before main runs the tests. The test framework
// takes ownership of the object, so nothing here may delete it.
const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new RuntimeEnvironment);

// Creates missing parent folders first, as an output stream does not. Binary mode keeps the line
// ends exactly as the tests spell them, with or without a carriage return.
void WriteFile(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void SetRegistryString(HKEY root, const AnsiString& key, const AnsiString& name, const AnsiString& value) {
    TRegistry registry;
    registry.SetRootKey(root);
    // A failed assertion here leaves only this helper, and the calling test goes on with the value
    // unwritten.
    ASSERT_TRUE(registry.OpenKey(key, true));
    registry.WriteString(name, value);
}

void DeleteRegistryKey(HKEY root, const AnsiString& key) {
    TRegistry registry;
    registry.SetRootKey(root);
    registry.DeleteKey(key);
}

// Sends this process's standard output to a file (in a child that ends).
void StdoutTo(const std::string& path) {
    // Text still buffered from before would otherwise be written to the file after the switch and
    // spoil the comparison.
    std::fflush(stdout);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Descriptor 1 now refers to the file, so closing the first descriptor loses nothing.
    dup2(fd, 1);
    close(fd);
}

}  // namespace

// ---------------------------------------------------------------------------

TEST(PreferenceLocation, WithoutRegistryOrIniItIsTheDefault) {
    // The flag and the location belong to the caller and together act as a cache. A false flag
    // starts the search, and the call sets it even when only the default was found.
    bool found = false;
    AnsiString location;
    EXPECT_EQ(GetPreferenceLocation(found, location, "Application"), "\\Quorin2004");
    EXPECT_TRUE(found);
    EXPECT_EQ(GetApplicationPreferenceLocation(), "\\Quorin2004");
    EXPECT_EQ(GetSettingsRootKey(), "Software\\Quorin2004");
    EXPECT_EQ(GetVantorConsoleRegistryKey(), "Software\\Quorin2004\\VantorConsole");
    EXPECT_EQ(GetFormsSettingsKey(), "Software\\Quorin2004\\VantorConsole\\Forms\\");
    AnsiString fromIni;
    // Unlike GetPreferenceLocation, the ini reader reports failure and supplies no default.
    EXPECT_FALSE(ReadPreferenceLocationFromIni("Application", fromIni));
}

TEST(PreferenceLocation, PrefFolderIniInTheSystemFolderNamesIt) {
    const std::string ini = gInstall + "/System/PrefFolder.ini";
    // The value is written without a backslash and comes back with one in front, so Custom is
    // answered as \Custom.
    WriteFile(ini, "[Preference Location]\r\nApplication=Custom\r\n");
    bool found = false;
    AnsiString location;
    EXPECT_EQ(GetPreferenceLocation(found, location, "Application"), "\\Custom");
    AnsiString fromIni;
    EXPECT_TRUE(ReadPreferenceLocationFromIni("Application", fromIni));
    EXPECT_EQ(fromIni, "\\Custom");
    // A key the file does not name falls back to the default.
    found = false;
    // The flag had to be reset first, since a true one makes the call answer the location it
    // already holds, here \Custom.
    EXPECT_EQ(GetPreferenceLocation(found, location, "Other"), "\\Quorin2004");
    fs::remove(ini);
}

TEST(PreferenceLocation, TheRegistryComesBeforeTheIniAndIsFoundOnce) {
    const std::string ini = gInstall + "/System/PrefFolder.ini";
    WriteFile(ini, "[Preference Location]\r\nApplication=FromIni\r\n");
    // Both sources now name a location, so the answer shows which of them is asked first.
    SetRegistryString(HKEY_CURRENT_USER, "\\Software\\Quorin2004\\Preference Location", "Application", "FromRegistry");
    bool found = false;
    AnsiString location;
    EXPECT_EQ(GetPreferenceLocation(found, location, "Application"), "\\FromRegistry");
    // Removes the parent key and with it the Preference Location key below, so the later tests see
    // an empty registry again.
    DeleteRegistryKey(HKEY_CURRENT_USER, "\\Software\\Quorin2004");
    // Once found it is not looked for again.
    EXPECT_EQ(GetPreferenceLocation(found, location, "Application"), "\\FromRegistry");
    found = false;
    // With the flag cleared the search runs again, finds the registry value gone and moves on to
    // the ini file.
    EXPECT_EQ(GetPreferenceLocation(found, location, "Application"), "\\FromIni");
    fs::remove(ini);
}

// ---------------------------------------------------------------------------

TEST(Folders, FollowTheInstallFolderWithoutChangingItsCase) {
    // Folder answers end in a separator, so callers can append a file name directly.
    const std::string install = gInstall + "/";
    EXPECT_EQ(GetInstallFolder(), install);
    EXPECT_EQ(GetSystemFolder(), install + "System/");
    EXPECT_EQ(GetResourcesFolder(), install + "System/Resources/");
    EXPECT_EQ(GetButtonsFolder(), install + "System/Buttons/");
    EXPECT_EQ(GetDocumentImagesFolder(), install + "System/DocumentImages/");
    EXPECT_EQ(GetInstallHelpFolder(), install + "Help/");
    // The host does not ask for the system's language here.
    EXPECT_EQ(GetLocalizedResourcesFolder(), install + "System/");
    EXPECT_EQ(GetHelpFolder(), install + "System/Help/");
}

TEST(Folders, WithoutTheOverrideTheInstallFolderIsTheProgramsFolder) {
    unsetenv("QUORIN_INSTALL_DIR");
    std::string program = GetModuleFileName(nullptr);
    // Keeps everything up to and including the last slash: /a/b/prog has it at index 4, so the
    // first five characters, /a/b/, remain.
    EXPECT_EQ(GetInstallFolder(), program.substr(0, program.rfind('/') + 1));
    // The environment is shared by the whole process, and the later tests expect the scratch
    // install folder again.
    setenv("QUORIN_INSTALL_DIR", gInstall.c_str(), 1);
}

TEST(Folders, UserDataLivesInTheSettingsFolderAndIsCreated) {
    EXPECT_EQ(GetAppDataFolder(), gHome);
    EXPECT_EQ(GetSpecialFolderPath(26), gHome);
    // An unknown folder number gives an empty string and no error, so callers have to check for
    // it.
    EXPECT_EQ(GetSpecialFolderPath(12345), "");
    const std::string expected = gHome + "/Quorin2004";
    // Holds only while no earlier test has asked for the user data folder, because the next call
    // creates it.
    EXPECT_FALSE(fs::exists(expected));
    EXPECT_EQ(GetUserDataFolder(), expected);
    EXPECT_TRUE(fs::is_directory(expected));
    EXPECT_EQ(GetApplicationDataFolder(), expected);
}

TEST(Folders, InstallFilesAreLookedForInTheHelpFolders) {
    // A name that already carries a folder is handed back unchanged, whether or not the file
    // exists.
    EXPECT_EQ(ResolveInstallFile("/some/where/manual.chm"), "/some/where/manual.chm");
    // Nothing has been written to either help folder yet, so this path names a file that does not
    // exist. Callers cannot take the answer as proof that the file is there.
    EXPECT_EQ(ResolveInstallFile("manual.chm"), gInstall + "/Help/manual.chm");
    WriteFile(gInstall + "/System/Help/manual.chm", "help");
    // Once the file exists in System/Help, that folder wins over the Help folder.
    EXPECT_EQ(ResolveInstallFile("manual.chm"), gInstall + "/System/Help/manual.chm");
    fs::remove(gInstall + "/System/Help/manual.chm");
}

// ---------------------------------------------------------------------------

TEST(Locale, ComesFromTheEnvironment) {
    struct Case {
        const char* lang;
        uint32_t locale;
        uint32_t primary;
    };
    // The primary language is the low ten bits of the locale number: 2057 is 2048 + 9 and gives 9,
    // while 1036 is 1024 + 12 and gives 12. The plain C locale counts as US English.
    const Case cases[] = {{"de_DE.UTF-8", 1031, 7}, {"en_GB.UTF-8", 2057, 9}, {"en_US", 1033, 9},
                          {"C", 1033, 9},           {"fr_FR", 1036, 12}};
    // Both variables take precedence over LANG, so a value inherited from the shell would hide
    // every case below.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    for (const Case& c : cases) {
        setenv("LANG", c.lang, 1);
        EXPECT_EQ(GetSystemLocaleId(), c.locale) << c.lang;
        EXPECT_EQ(GetPrimaryLanguageId(), c.primary) << c.lang;
    }
}

// The mappings are read once per library: each case runs in a child process
// that starts from the unit's state at load.
TEST(LanguageMappingsDeathTest, MapsTheSystemLocaleByTheFile) {
    // Two of the four lines are malformed and have to be skipped without losing the rest, and the
    // last one ends without a carriage return. German 1031 becomes 1033, French 1036 keeps its own
    // number because its line names none, and Swiss German 2055 becomes 1031. That result is not
    // looked up a second time, or it would end as 1033.
    WriteFile(gInstall + "/System/Resources/LanguageMappings.dat", "1031=1033\r\nabc=1036\r\n1036=x\r\n2055=1031\n");
    // FinalizeRuntimeUnit drops mappings the parent may already have read, as the child starts
    // with a copy of its memory. The child's environment changes end with it. It leaves through
    // _Exit, so the parent's exit handlers and global destructors do not run twice.
    EXPECT_EXIT(
        {
            FinalizeRuntimeUnit();
            unsetenv("LC_ALL");
            unsetenv("LC_MESSAGES");
            setenv("LANG", "de_DE", 1);
            bool ok = GetMappedLocaleId() == 1033;
            setenv("LANG", "fr_FR", 1);
            ok = ok && GetMappedLocaleId() == 1036;
            setenv("LANG", "de_CH", 1);
            ok = ok && GetMappedLocaleId() == 1031;
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // The next test needs the file to be missing when its child starts.
    fs::remove(gInstall + "/System/Resources/LanguageMappings.dat");
}

// The absence of the file is remembered too: writing it after the first lookup changes nothing,
// and 1031 stays 1031 until the unit is finalised.
TEST(LanguageMappingsDeathTest, AMissingFileIsNotLookedForAgain) {
    EXPECT_EXIT(
        {
            FinalizeRuntimeUnit();
            unsetenv("LC_ALL");
            unsetenv("LC_MESSAGES");
            setenv("LANG", "de_DE", 1);
            bool ok = GetMappedLocaleId() == 1031;
            WriteFile(gInstall + "/System/Resources/LanguageMappings.dat", "1031=1033\n");
            ok = ok && GetMappedLocaleId() == 1031;
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // The child wrote the file to the folder it shares with the parent, so the parent has to
    // remove it.
    fs::remove(gInstall + "/System/Resources/LanguageMappings.dat");
}

TEST(Locale, TheLocalizedFolderIsUsedOnlyWhenTheHostAsksForIt) {
    // No host exports the preference here, so the System folder is answered
    // whatever the mappings say.
    setenv("LANG", "de_DE", 1);
    EXPECT_EQ(GetLocalizedResourcesFolder(), GetSystemFolder());
}

// ---------------------------------------------------------------------------

TEST(MessageDialogs, AreShownThroughThePlatformsMessageBox) {
    // The list of shown boxes belongs to the process, and the indexes below count from an empty
    // one.
    ClearShownMessageBoxes();
    ShowErrorMessage("Disk full");
    ShowWarningMessage("Careful", "Check");
    ShowInformationMessage("Done");
    // No user is involved here: the message box records the request and answers Yes at once.
    EXPECT_EQ(ShowMessageDialog("Question", "Go on?", mtConfirmation, mbYesNo), mrYes);
    EXPECT_TRUE(ConfirmYesNo("Replace the file?"));
    std::vector<ShownMessageBox> shown = ShownMessageBoxes();
    // Each of the five calls above adds one entry in call order. The checks below read them by
    // index, so it has to stop here if one is missing.
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[0].request.caption, "Error");
    EXPECT_EQ(shown[0].request.text, "Disk full");
    EXPECT_EQ(shown[0].request.type, mtError);
    EXPECT_EQ(shown[0].request.buttons, mbOKOnly);
    EXPECT_EQ(shown[1].request.caption, "Check");
    EXPECT_EQ(shown[1].request.type, mtWarning);
    EXPECT_EQ(shown[2].request.caption, "Information");
    EXPECT_EQ(shown[2].request.type, mtInformation);
    EXPECT_EQ(shown[4].request.caption, "Confirm");
    EXPECT_EQ(shown[4].request.type, mtConfirmation);
    EXPECT_EQ(shown[4].request.buttons, mbYesNo);
}

TEST(TestModeDeathTest, ADialogPrintsItsCaptionAndTextAndEndsTheProcess) {
    // The mode follows the registry at each call: off before the key exists, on once it is
    // written, and off again after the key is deleted at the end.
    EXPECT_FALSE(IsTestModeOn());
    SetRegistryString(HKEY_LOCAL_MACHINE, "\\Software\\Quorin\\TestMode", "", "");
    EXPECT_TRUE(IsTestModeOn());

    struct Case {
        // A plain function pointer is enough, since the lambdas below capture nothing.
        void (*show)();
        const char* line;
    };
    // The line is the fixed words, the caption directly after "with", a space, the text and a line
    // end. Caption Check with text Careful therefore prints "withCheck Careful".
    const Case cases[] = {
        {[] { ShowErrorMessage("Disk full"); }, "ShowDialogWithCaption withError Disk full\n"},
        {[] { ShowWarningMessage("Careful", "Check"); }, "ShowDialogWithCaption withCheck Careful\n"},
        {[] { ShowInformationMessage("Done"); }, "ShowDialogWithCaption withInformation Done\n"},
        {[] { ShowMessageDialog("", "", mtCustom, mbOKOnly); }, "ShowDialogWithCaption with \n"},
    };
    const std::string output = gRoot + "/stdout.txt";
    for (const Case& c : cases) {
        // The child reaches its own exit with 0 only if the dialog returns, so code 1 shows that
        // the dialog ended the process.
        EXPECT_EXIT(
            {
                StdoutTo(output);
                c.show();
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(1), "");
        // The child truncates the file when it opens it, so each case compares only its own
        // output.
        EXPECT_EQ(ReadFile(output), c.line);
    }
    // A confirmation does not look at the test mode itself (the dialog
    // framework's hooks, in place since the library loaded, end the process
    // on any message dialog in test mode: they are lifted for this one).
    DoneFrameworkHooks();
    EXPECT_TRUE(ConfirmYesNo("Still asks"));
    // Put back at once, as the tests that follow run in the same process and expect the hooks.
    InitFrameworkHooks();
    EXPECT_TRUE(FrameworkHooksInstalled());

    // A key left behind would make the next dialog test end the whole program.
    DeleteRegistryKey(HKEY_LOCAL_MACHINE, "\\Software\\Quorin\\TestMode");
    EXPECT_FALSE(IsTestModeOn());
}

TEST(TestModeDeathTest, HaltFlushesStandardOutputAndUsesTheExitCode) {
    const std::string output = gRoot + "/halt.txt";
    // Standard output is a file here and the text has no line end, so it sits in the buffer until
    // something flushes it. It reaches the file only because HaltProcess does so before ending.
    EXPECT_EXIT(
        {
            StdoutTo(output);
            std::printf("partial line");
            HaltProcess(3);
        },
        ::testing::ExitedWithCode(3), "");
    EXPECT_EQ(ReadFile(output), "partial line");
}

// ---------------------------------------------------------------------------

TEST(TemporaryFiles, AreNewEmptyFilesBeginningWithQzr) {
    AnsiString first = CreateTempFileName();
    AnsiString second = CreateTempFileName();
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first, second);
    for (const AnsiString& path : {first, second}) {
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // the path begins with this prefix.
        EXPECT_EQ(path.rfind(GetTempPath() + "Qzr", 0), 0u) << path;
        EXPECT_TRUE(fs::is_regular_file(path));
        EXPECT_EQ(fs::file_size(path), 0u);
        fs::remove(path);
    }
    AnsiString inFolder = CreateTempFileNameIn(gRoot);
    EXPECT_EQ(inFolder.rfind(gRoot + "/Qzr", 0), 0u);
    EXPECT_TRUE(fs::exists(inFolder));
    // A folder that does not exist gives an empty name and no exception, so callers must test the
    // result before opening it.
    EXPECT_EQ(CreateTempFileNameIn(gRoot + "/no/such/folder"), "");
    EXPECT_EQ(CreateTempFileNameIn(""), "");
}

TEST(SmallHelpers, EnvironmentStringsAreCutAt255) {
    setenv("RT_RUNTIME_LONG", std::string(300, 'v').c_str(), 1);
    // Of the 300 characters set above, the first 255 come back and the rest are dropped without a
    // sign to the caller.
    EXPECT_EQ(GetEnvironmentString("RT_RUNTIME_LONG"), std::string(255, 'v'));
    unsetenv("RT_RUNTIME_LONG");
    EXPECT_EQ(GetEnvironmentString("RT_RUNTIME_LONG"), "");
}

TEST(SmallHelpers, CharacterEdits) {
    // An empty text gets the character as well, unlike IncludeTrailingBackslash, which leaves an
    // empty path empty.
    EXPECT_EQ(IncludeTrailingChar("", 'x'), "x");
    EXPECT_EQ(IncludeTrailingChar("abx", 'x'), "abx");
    EXPECT_EQ(IncludeTrailingChar("ab", '/'), "ab/");
    EXPECT_EQ(RemoveTrailingChar("ab/", '/'), "ab");
    EXPECT_EQ(RemoveTrailingChar("ab", '/'), "ab");
    EXPECT_EQ(RemoveTrailingChar("", '/'), "");
    EXPECT_EQ(PrependCharIfMissing("ab", '\\'), "\\ab");
    EXPECT_EQ(PrependCharIfMissing("\\ab", '\\'), "\\ab");
    EXPECT_EQ(PrependCharIfMissing("", '\\'), "\\");
    EXPECT_TRUE(SameTextNoCase("Board.PCB", "board.pcb"));
    EXPECT_FALSE(SameTextNoCase("Board", "Boards"));
    EXPECT_EQ(MaxInt2(-3, 2), 2);
    EXPECT_EQ(MinInt2(-3, 2), -3);
}

TEST(SmallHelpers, ThePlatformAnswersFixedFacts) {
    EXPECT_FALSE(IsWindows2000());
    EXPECT_TRUE(IsWindowsVistaOrLater());
    EXPECT_FALSE(IsControlKeyDown());
    EXPECT_FALSE(IsShiftKeyDown());
    EXPECT_FALSE(IsAltKeyDown());
    EXPECT_EQ(GetHostModuleHandle(), GetModuleHandle(nullptr));
    // The buffer starts as zeros and one byte is held back from the call, so a name that fills it
    // still ends in a zero.
    char host[257] = {};
    gethostname(host, sizeof host - 1);
    EXPECT_EQ(GetComputerNameStr(), host);
    EXPECT_FALSE(GetUserNameStr().empty());
    ClearIOResult();
}

TEST(SmallHelpers, MakeValidFileNameReplacesTheReservedCharacters) {
    struct Case {
        const char* text;
        const char* valid;
    };
    // Each reserved character becomes one underscore, so the length stays the same. The dot is
    // among them, which means an extension has to be added after the call. Control characters and
    // bytes above 127 pass unchanged.
    const Case cases[] = {{"a.b:c", "a_b_c"},
                          {"\"*./:<>?\\|", "__________"},
                          {"Board 1 (rev A)", "Board 1 (rev A)"},
                          {"tab\there\x01\xE9", "tab\there\x01\xE9"},
                          {"", ""}};
    for (const Case& c : cases) EXPECT_EQ(MakeValidFileName(c.text), c.valid) << c.text;
}

TEST(SmallHelpers, ShortenPathToWidthDropsLeadingFoldersFirst) {
    // Counts one unit per character, so the widths in the table can be compared with plain string
    // lengths.
    auto characters = [](const AnsiString& text) { return static_cast<int32_t>(text.size()); };
    const AnsiString windows = "C:\\Program Files\\Vendor\\App\\file.txt";
    struct Case {
        AnsiString path;
        int32_t width;
        AnsiString shortened;
    };
    // The full path is 36 characters long, and leading folders go first. Width 35 takes the
    // 26-character form and width 25 the one of 19. Width 18 keeps only the drive and the file
    // name, 14 loses the drive too, and 11 leaves the bare file name. That name is never cut, so
    // at width 3 the result is wider than asked, and callers that must not overrun have to clip
    // it.
    const Case cases[] = {
        {windows, 40, windows},
        {windows, 35, "C:\\...\\Vendor\\App\\file.txt"},
        {windows, 25, "C:\\...\\App\\file.txt"},
        {windows, 18, "C:\\...\\file.txt"},
        {windows, 14, "...\\file.txt"},
        {windows, 11, "file.txt"},
        {windows, 3, "file.txt"},
        {"/home/user/boards/main.pcb", 22, "/.../boards/main.pcb"},
        {"/home/user/boards/main.pcb", 16, "/.../main.pcb"},
        {"/home/user/boards/main.pcb", 10, "main.pcb"},
        {"/main.pcb", 2, "/main.pcb"},
        {"main.pcb", 2, "main.pcb"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShortenPathToWidth(c.path, characters, c.width), c.shortened) << c.path << " in " << c.width;
}

TEST(SmallHelpers, ShortenPathToWidthMeasuresWithTheCanvasFont) {
    TBitmap bmp;
    bmp.SetSize(10, 10);
    TCanvas* canvas = bmp.Canvas();
    const AnsiString path = "C:\\Program Files\\Vendor\\App\\file.txt";
    const AnsiString shorter = "C:\\...\\App\\file.txt";
    // A wider font needs more room for the same text.
    canvas->Font()->SetSize(8);
    // Measured at size 8 and used again as the limit at size 16, where the same text no longer
    // fits and a shorter form must be chosen.
    const int32_t narrow = canvas->TextWidth(shorter);
    EXPECT_EQ(ShortenPathToWidth(path, canvas, narrow), shorter);
    EXPECT_EQ(ShortenPathToWidth(path, canvas, canvas->TextWidth(path)), path);
    canvas->Font()->SetSize(16);
    ASSERT_GT(canvas->TextWidth(shorter), narrow);
    EXPECT_NE(ShortenPathToWidth(path, canvas, narrow), shorter);
}

// The columns and rows a drawing touched (any pixel that is not white).
struct Inked {
    // Minus one means that no pixel was touched, as 0 is a valid column and row.
    int left = -1, right = -1, top = -1, bottom = -1;
};
// Scans row by row and widens the bounds at each pixel that is not white, so the bitmap's
// background has to be white for the result to mean anything.
Inked InkOf(TCanvas* canvas, int width, int height) {
    Inked ink;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (canvas->Pixel(x, y) != clWhite) {
                if (ink.left < 0 || x < ink.left) ink.left = x;
                if (x > ink.right) ink.right = x;
                // Rows come in rising order, so the first hit fixes the top and the latest one is
                // the bottom. Columns start over in each row and need the comparisons above.
                if (ink.top < 0) ink.top = y;
                ink.bottom = y;
            }
    return ink;
}

TEST(CanvasHelpers, FillRectColorFillsOnlyTheRectangle) {
    TBitmap bmp;
    bmp.SetSize(20, 12);
    TCanvas* canvas = bmp.Canvas();
    // Right and bottom are exclusive: columns 3 to 8 and rows 2 to 6 are filled, so (8,6) is red
    // while (9,6) and (8,7) stay white. The canvas brush keeps the fill colour afterwards.
    FillRectColor(canvas, TRect{3, 2, 9, 7}, clRed);
    EXPECT_EQ(canvas->Brush()->Color(), clRed);
    struct {
        int x, y;
        TColor colour;
    } cases[] = {{3, 2, clRed}, {8, 6, clRed}, {9, 6, clWhite}, {8, 7, clWhite}, {2, 4, clWhite}, {15, 10, clWhite}};
    for (const auto& c : cases) EXPECT_EQ(canvas->Pixel(c.x, c.y), c.colour) << c.x << "," << c.y;
}

TEST(CanvasHelpers, DrawTextInRectAlignsOneCentredLineInsideTwoPixelMargins) {
    const TRect box{0, 0, 80, 24};
    const AnsiString text = "HMH";
    struct {
        int32_t alignment;
        const char* name;
    } cases[] = {{0, "left"}, {1, "right"}, {2, "centred"}, {7, "other"}};
    // Each alignment gets a fresh bitmap, or ink from the previous one would widen the bounds. The
    // unknown value 7 is expected to fall back to the left.
    for (const auto& c : cases) {
        TBitmap bmp;
        bmp.SetSize(80, 24);
        TCanvas* canvas = bmp.Canvas();
        // A background painted in another colour would count as ink in InkOf.
        canvas->Brush()->SetColor(clWhite);
        const int32_t w = canvas->TextWidth(text);
        const int32_t h = canvas->TextHeight(text);
        DrawTextInRect(canvas, box, clBlue, c.alignment, text);
        const Inked ink = InkOf(canvas, 80, 24);
        // Without any ink the bounds stay at -1 and the checks below would say little, so the test
        // stops here.
        ASSERT_GE(ink.left, 0) << c.name;
        EXPECT_EQ(canvas->Font()->Color(), clBlue) << c.name;
        // Centred top to bottom.
        EXPECT_GE(ink.top, (24 - h) / 2) << c.name;
        // For a text height of 14 the line may use rows 5 to 19 of the 24.
        EXPECT_LT(ink.bottom, (24 + h) / 2 + 1) << c.name;
        int32_t start = 2;  // left of the narrowed rectangle
        // The margins leave columns 2 to 77, 76 in all. A text 30 wide starts at 78 - 30 = 48 when
        // right aligned and at 2 + 23 = 25 when centred.
        if (c.alignment == 1) start = 78 - w;
        if (c.alignment == 2) start = 2 + (76 - w) / 2;
        EXPECT_GE(ink.left, start) << c.name;
        // Two pixels of slack allow for the blank space a glyph may have before its first stroke.
        EXPECT_LE(ink.left, start + 2) << c.name;
        EXPECT_LE(ink.right, 77) << c.name;
    }
}

TEST(CanvasHelpers, WaitAndArrowCursors) {
    ShowWaitCursor();
    // Loading a system cursor again gives the same shared handle, so handles can be compared
    // directly.
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, MAKEINTRESOURCE(IDC_WAIT)));
    ShowArrowCursor();
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, MAKEINTRESOURCE(IDC_ARROW)));
    // Were the two handles equal, the checks above would pass whichever cursor was set.
    EXPECT_NE(LoadCursor(nullptr, MAKEINTRESOURCE(IDC_WAIT)), LoadCursor(nullptr, MAKEINTRESOURCE(IDC_ARROW)));
}

TEST(SmallHelpers, NumbersWithUnitSuffixes) {
    struct Case {
        const char* text;
        long double value;
    };
    // M means milli in either case and only MEG means a million, so 2M is 0.002 and 2MEG is
    // 2000000. An exponent is read before the suffix, which makes 1e3k a million. Unknown letters
    // are ignored, alone as in 3X or after a suffix as in 0.5Mx, and so is a leading blank.
    const Case cases[] = {{"10K", 10000},  {"4.7u", 4.7e-6}, {"2MEG", 2e6},   {"2M", 0.002},   {"3X", 3},
                          {"", 0},         {"1.5meg", 1.5e6}, {"-2n", -2e-9}, {"1e3k", 1e6},   {"7", 7},
                          {"5p", 5e-12},   {"3f", 3e-15},    {"2G", 2e9},    {"1T", 1e12},    {"100", 100},
                          {"0.5Mx", 5e-4}, {" 2k", 2000}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(static_cast<double>(StrToFloatWithUnitSuffix(c.text)), static_cast<double>(c.value))
            << c.text;
}

TEST(SmallHelpers, NaturalOrderWithCase) {
    EXPECT_EQ(CompareNaturalCaseSensitive("R10", "R9"), 1);
    // Text that differs only in case is not equal here, and the lower-case letter sorts after the
    // upper-case one.
    EXPECT_EQ(CompareNaturalCaseSensitive("r1", "R1"), 1);
    EXPECT_EQ(CompareNaturalCaseSensitive("R1", "R1"), 0);
}

TEST(SmallHelpers, FileVersionsAreZeroOnThisPlatform) {
    EXPECT_EQ(GetFileVersion(GetModuleFileName(nullptr)), 0u);
    // A file that exists but has no version gives 0, while a missing one throws, so callers can
    // tell the two apart.
    EXPECT_THROW(GetFileVersion(gRoot + "/missing.dll"), Exception);
}

TEST(SmallHelpers, ListFilesRecursiveListsAFolderBeforeItsSubFolders) {
    const std::string top = gRoot + "/listing";
    WriteFile(top + "/a", "1");
    WriteFile(top + "/b", "2");
    WriteFile(top + "/S/c", "3");
    WriteFile(top + "/S/T/d", "4");
    TStringList flat;
    ListFilesRecursive(top, false, flat);
    ASSERT_EQ(flat.Count(), 2);
    // Files within one folder come in no promised order, so they are compared as a set.
    EXPECT_EQ((std::set<std::string>{flat[0], flat[1]}), (std::set<std::string>{top + "/a", top + "/b"}));

    TStringList all;
    // The trailing slash must not be doubled in the listed paths, which are compared with single
    // slashes below.
    ListFilesRecursive(top + "/", true, all);
    ASSERT_EQ(all.Count(), 4);
    EXPECT_EQ((std::set<std::string>{all[0], all[1]}), (std::set<std::string>{top + "/a", top + "/b"}));
    // Each of these folders holds one file, so the position is certain: a folder's own files come
    // first, then its sub-folders, level by level.
    EXPECT_EQ(all[2], top + "/S/c");
    EXPECT_EQ(all[3], top + "/S/T/d");

    TStringList none;
    // Neither an empty name nor a missing folder is an error, and the list simply gets nothing.
    ListFilesRecursive("", true, none);
    ListFilesRecursive(top + "/missing", true, none);
    EXPECT_EQ(none.Count(), 0);
    fs::remove_all(top);
}

TEST(SmallHelpers, NonCountedObjectsAreNeverFreedByReleases) {
    struct Thing final : IUnknown, TNonRefCountedInterfacedObject {
        QUORIN_IUNKNOWN_IMPL(IUnknown)
    };
    // Lives on the stack, so a count that reached zero and deleted the object would be fatal.
    // AddRef and Release both answer 1 however often they are called.
    Thing thing;
    EXPECT_EQ(thing.AddRef(), 1u);
    EXPECT_EQ(thing.Release(), 1u);
    EXPECT_EQ(thing.Release(), 1u);
    IUnknown* self = nullptr;
    EXPECT_EQ(thing.QueryInterface(IUnknown::IID, reinterpret_cast<void**>(&self)), S_OK);
    EXPECT_EQ(self, &thing);
}
