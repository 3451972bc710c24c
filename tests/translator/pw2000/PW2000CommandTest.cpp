// `quorin import` of Plexwrighter 2000 libraries, run as a user runs it: the
// real executable in an install folder of its own with the import manager,
// the schematic server and Plinth.IWZ in its System folder; the preferences
// that name the libraries are written into the child's registry first.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "IniFiles.h"
#include "PWFixtureWriter.h"
#include "PW_Import.h"
#include "QuorinProgram.h"
#include "RT_Runtime.h"
#include "Registry.h"

namespace {

namespace fs = std::filesystem;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Matches may overlap, since the search resumes one character after the last hit: "aa" is found
// twice in "aaa". The tests search for distinctive text such as "\nComponent ", where the leading
// line break ties a hit to the start of a line. An empty part would give the text's length plus
// one.
size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// A test first calls StorePreferences, then Quorin, then reads what the child left: its output,
// the log in the project folder, and the written libraries through a second run with "dump". The
// order matters because the child learns of the preferences only through the registry on disk.
// Nothing is shared between tests, as SetUp builds the whole install folder anew.
class PW2000Command : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests apart that run at the same time. The
        // closing slash is needed because paths are made by plain concatenation, here and in the
        // tests.
        root_ = (fs::temp_directory_path() / ("pw2000cmd_" + std::to_string(::getpid()) + "_" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                    .string() + "/";
        // A run that was killed leaves its folder behind, and fs::copy_file below throws when its
        // target already exists.
        fs::remove_all(root_);
        install_ = root_ + "install/";
        work_ = root_ + "work/";
        fs::create_directories(install_ + "System");
        fs::create_directories(work_);
        // The two shared libraries go beside the executable and the server files into System. A
        // missing source makes fs::copy_file throw, so the test fails here and not later with a
        // puzzling log.
        for (const char* name : {"libquorinhost.so", "libqwin.so"})
            fs::copy_file(std::string(QUORIN_LIBRARIES_DIR) + "/" + name, install_ + name);
        fs::copy_file(QUORIN_EXECUTABLE, install_ + "quorin");
        fs::copy_file(ATRIUM_LIBRARY, install_ + "System/Atrium.dll");
        fs::copy_file(HEARTH_LIBRARY, install_ + "System/Hearth.DLL");
        fs::copy_file(std::string(QUORIN_SYSTEM_DIR) + "/Sch.dll", install_ + "System/Sch.dll");
        fs::copy_file(PLINTH_LIBRARY, install_ + "System/Plinth.IWZ");
        // These are the healthy defaults. A test that needs other contents writes over the same
        // path before it runs the import.
        pwfixture::WriteFile(work_ + "DEVICE.LIB", pwfixture::DeviceLibBytes(pwfixture::StandardDeviceLib()));
        pwfixture::WriteFile(work_ + "USER.LIB", pwfixture::UserLibBytes(pwfixture::StandardUserLib()));
        // The child keeps its registry under <root>home; so does this process.
        setenv("QUORIN_HOME", (root_ + "home").c_str(), 1);
    }
    // The registry goes too, since it lies in root_, so no preference reaches the next test.
    void TearDown() override { fs::remove_all(root_); }

    // Paths left out are written as empty strings, not skipped, so a second call in the same test
    // also clears the folders the first one set. The import switches are not written and keep
    // their defaults.
    void StorePreferences(const std::string& deviceLib, const std::string& userLib, const std::string& libFolder = "",
                          const std::string& modelsFolder = "", const std::string& modelOutput = "") {
        TRegistryIniFile ini(PW2000PreferenceKey());
        ini.WriteString(cPW2000ImporterSection, "PW2000DeviceLibPath", deviceLib);
        ini.WriteString(cPW2000ImporterSection, "PW2000UserLibPath", userLib);
        ini.WriteString(cPW2000ImporterSection, "ZYPLibPath", libFolder);
        ini.WriteString(cPW2000ImporterSection, "PW2000ModelPath", modelsFolder);
        ini.WriteString(cPW2000ImporterSection, "ZYPModelPath", modelOutput);
        // Without this the "Event   : Loaded" lines, which the first test counts, would depend on
        // the default report options.
        ini.WriteBool("Report", "LogAllEvents", true);
    }

    // Runs the installed copy to its end and returns its exit code with both output streams. It
    // may be called repeatedly in a test, and later runs see the files and registry left by
    // earlier ones.
    quorintest::QuorinRun Quorin(std::vector<std::string> args) {
        return quorintest::RunQuorinProgram(install_, root_, std::move(args));
    }

    // All three end in a slash. install_ and work_ lie inside root_, so removing root_ clears
    // everything.
    std::string root_, install_, work_;
};

using PW2000Import = PW2000Command;

TEST_F(PW2000Import, ADeviceLibraryBecomesOneHostLibraryPerPlexwrighterLibrary) {
    StorePreferences(work_ + "DEVICE.LIB", work_ + "USER.LIB");
    const std::string out = work_ + "out/";
    // The Status lines checked below are asked for with --progress.
    const quorintest::QuorinRun run = Quorin({"import", work_ + "DEVICE.LIB", "--out", out, "--progress"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "  Importer: PW2000\n")) << run.out;
    EXPECT_TRUE(Contains(run.out, "  Status: Loading PW2000 Libraries\n")) << run.out;
    EXPECT_TRUE(Contains(run.out, "  Status: Component: BATTERY\n")) << run.out;
    // The project folder is named after the imported file: DEVICE.LIB gives "Imported
    // DEVICE.PrjPcb", and the log in it is DEVICE.LOG.
    const std::string folder = out + "Imported DEVICE.PrjPcb/";
    for (const char* library : {"PW_Sources.SchLib", "PW_User_Library.SchLib", "PW_Digital_03.SchLib"}) {
        EXPECT_TRUE(Contains(run.out, "  Document: " + folder + library + "\n")) << library << "\n" << run.out;
        EXPECT_TRUE(fs::exists(folder + library)) << library;
    }
    EXPECT_FALSE(fs::exists(folder + "PW_Diodes.SchLib"));
    EXPECT_TRUE(Contains(run.out, "  Errors: 0, warnings: 0")) << run.out;
    // The log follows the plug-in's own report options, which ask for events.
    const std::string log = quorintest::ReadWholeFile(folder + "DEVICE.LOG");
    EXPECT_TRUE(Contains(log, "Project : DEVICE.PrjPcb\r\n")) << log;
    // The name is padded with blanks to twelve characters: BATTERY has seven, so five blanks
    // follow.
    EXPECT_TRUE(Contains(log, "    Event   : Loaded - [BATTERY     ]:[------------]\r\n")) << log;
    EXPECT_EQ(Count(log, "Event   : Loaded - ["), 6u) << log;

    // The written library is read back by the program itself, so the checks below cover saving and
    // loading as well as the conversion.
    const quorintest::QuorinRun sources = Quorin({"dump", folder + "PW_Sources.SchLib"});
    ASSERT_EQ(sources.exitCode, 0) << sources.err;
    EXPECT_FALSE(Contains(sources.out, "Component_1")) << sources.out;
    EXPECT_TRUE(Contains(sources.out, "LibReference=\"BATTERY\"")) << sources.out;
    EXPECT_TRUE(Contains(sources.out, "LibReference=\"GROUND\"")) << sources.out;
    EXPECT_EQ(Count(sources.out, "PartUpdated=True"), 2u) << sources.out;
    EXPECT_TRUE(Contains(sources.out, "FieldsLocked=True")) << sources.out;
    EXPECT_TRUE(Contains(sources.out, "Text=\"V?\"")) << sources.out;
    // 'd' takes PinYLength, 'U' PinXLength; its bubble adds BubbleYDiameter.
    EXPECT_TRUE(Contains(sources.out, "Name=\"+\" Designator=\"1\" Description=\"\" PinLength=40mil Orientation=3"))
        << sources.out;
    EXPECT_TRUE(Contains(sources.out, "Name=\"-\" Designator=\"2\" Description=\"\" PinLength=50mil Orientation=1"))
        << sources.out;
    EXPECT_TRUE(Contains(sources.out, "Symbol_OuterEdge=1")) << sources.out;

    const quorintest::QuorinRun user = Quorin({"dump", folder + "PW_User_Library.SchLib"});
    ASSERT_EQ(user.exitCode, 0) << user.err;
    EXPECT_FALSE(Contains(user.out, "Component_1")) << user.out;
    for (const char* device : {"RES", "SHAPES", "CHIP"})
        EXPECT_TRUE(Contains(user.out, std::string("LibReference=\"") + device + "\"")) << device;
    EXPECT_FALSE(Contains(user.out, "MYAMP")) << "a device library import leaves USER.LIB alone";
    // CHIP: the overlined pin name and two hidden power pins.
    EXPECT_TRUE(Contains(user.out, "Name=\"R\\\\E\\\\S\\\\E\\\\T\\\\\"")) << user.out;
    // Only the power pins carry this electrical type, so a third hit would mean that an ordinary
    // pin was given it.
    EXPECT_EQ(Count(user.out, "Electrical=7"), 2u) << user.out;
    EXPECT_TRUE(Contains(user.out, "Location=(0mil,-100mil) Name=\"VCC\" Designator=\"14\"")) << user.out;
    EXPECT_TRUE(Contains(user.out, "Location=(0mil,0mil) Name=\"GND\" Designator=\"7\"")) << user.out;
    // The hidden net is the pin's name: GND joins GND, VCC joins VCC.
    EXPECT_TRUE(Contains(user.out, "HiddenNetName=\"VCC\"")) << user.out;
    EXPECT_TRUE(Contains(user.out, "HiddenNetName=\"GND\"")) << user.out;
    // The flags are matched as one run of text, so they must belong to the same pin. Two hits mean
    // that both power pins are hidden yet keep their name and designator switched on.
    EXPECT_EQ(Count(user.out, "IsHidden=True ShowName=True ShowDesignator=True Electrical=7"), 2u) << user.out;
    // The shapes device: one graphic per drawn kind (the undrawn colours and
    // the polygon's continuation record make none).
    for (const char* kind : {"Line", "Ellipse", "Rectangle", "RoundRectangle", "Polygon", "EllipticalArc", "Polyline"})
        EXPECT_TRUE(Contains(user.out, std::string("\n  ") + kind + " ")) << kind << "\n" << user.out;
    // The polygon takes the two points of its continuation record.
    EXPECT_TRUE(Contains(user.out, "Vertices=[(0mil,0mil) (10mil,0mil) (10mil,-10mil) (0mil,-10mil) (20mil,-20mil) "
                                   "(30mil,-30mil) (0mil,0mil) (0mil,0mil)]"))
        << user.out;
    // The ellipse's centre and radii round halves to even: (1+4)/2 -> 2, (4-1)/2 -> 2.
    EXPECT_TRUE(Contains(user.out, "Ellipse Location=(20mil,-20mil) Radius=20mil SecondaryRadius=10mil")) << user.out;
    // The selector chose the optional white line.
    EXPECT_TRUE(Contains(user.out, "Line Location=(50mil,-50mil) Corner=(60mil,-60mil) Color=0xFFFFFF")) << user.out;

    // The exit code is not asserted here; if the dump fails, its output lacks the texts looked for
    // and the next checks fail.
    const quorintest::QuorinRun digital = Quorin({"dump", folder + "PW_Digital_03.SchLib"});
    EXPECT_TRUE(Contains(digital.out, "PartCount=2")) << digital.out;
    // Part 2 takes the second block of pin numbers.
    for (const char* pin : {"Name=\"A\" Designator=\"5\"", "Name=\"B\" Designator=\"6\"", "Name=\"Y\" Designator=\"4\""})
        EXPECT_TRUE(Contains(digital.out, pin)) << pin << "\n" << digital.out;
    // Part 1 keeps the first block, so pin A appears as number 1 there and as number 5 in part 2.
    EXPECT_TRUE(Contains(digital.out, "Name=\"A\" Designator=\"1\"")) << digital.out;
    EXPECT_EQ(Count(digital.out, "OwnerPartId=2"), 5u) << digital.out;  // three pins and two graphics
}

TEST_F(PW2000Import, AUserLibraryImportsItsOwnDevicesIntoAGivenFolderAndAddsToAnExistingLibrary) {
    const std::string libFolder = work_ + "libs/";
    // The preferences name a USER.LIB that does not exist, while the command line names the real
    // one. The import must therefore read its devices from the argument. The fourth value sends
    // the host library to libFolder instead of the project folder.
    StorePreferences(work_ + "DEVICE.LIB", work_ + "elsewhere/USER.LIB", libFolder);
    const std::string out = work_ + "out/";
    quorintest::QuorinRun run = Quorin({"import", work_ + "USER.LIB", "--out", out});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const quorintest::QuorinRun first = Quorin({"dump", libFolder + "PW_User_Library.SchLib"});
    EXPECT_TRUE(Contains(first.out, "LibReference=\"MYAMP\"")) << first.out;
    EXPECT_TRUE(Contains(first.out, "LibReference=\"MYMACRO\"")) << first.out;
    // RES is a device of DEVICE.LIB. That library is named in the preferences, but its devices
    // must not come along with a user library.
    EXPECT_FALSE(Contains(first.out, "LibReference=\"RES\"")) << first.out;
    EXPECT_EQ(Count(first.out, "\nComponent "), 2u) << first.out;
    // A second import opens the library and adds to it.
    run = Quorin({"import", work_ + "USER.LIB", "--out", out});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const quorintest::QuorinRun second = Quorin({"dump", libFolder + "PW_User_Library.SchLib"});
    // Components are appended even when their names are already there: two from the first import
    // and two from the second give four, with MYAMP and MYMACRO both present twice.
    EXPECT_EQ(Count(second.out, "\nComponent "), 4u) << second.out;
}

TEST_F(PW2000Import, LibraryFailuresAreLoggedWithTheTableTexts) {
    // The imported USER.LIB is healthy; the failure comes from the other library, which the
    // preferences name. The log is still written in the folder named after the imported file.
    StorePreferences(work_ + "missing/DEVICE.LIB", work_ + "USER.LIB");
    const std::string out = work_ + "out/";
    quorintest::QuorinRun run = Quorin({"import", work_ + "USER.LIB", "--out", out});
    std::string log = quorintest::ReadWholeFile(out + "Imported USER.PrjPcb/USER.LOG");
    EXPECT_TRUE(Contains(log, "Unable to load DEVICE library : " + work_ + "missing/DEVICE.LIB")) << log << run.out;

    pwfixture::UserLib lower = pwfixture::StandardUserLib();
    // The lower-case first letter is enough for a refusal. A circuit's header is treated
    // differently: PW2000ControllerTest expects "plexwrighter text" to be accepted.
    lower.headerWord = "plexwrighter UserLib32";
    fs::create_directories(work_ + "other");
    pwfixture::WriteFile(work_ + "other/USER.LIB", pwfixture::UserLibBytes(lower));
    StorePreferences(work_ + "DEVICE.LIB", work_ + "other/USER.LIB");
    // Here the roles are reversed: the device library is sound and the user library is at fault. A
    // separate output folder keeps the first run's log out of the check.
    run = Quorin({"import", work_ + "DEVICE.LIB", "--out", work_ + "out2/"});
    log = quorintest::ReadWholeFile(work_ + "out2/Imported DEVICE.PrjPcb/DEVICE.LOG");
    EXPECT_TRUE(Contains(log, "Invalid user library (USER.LIB) header. This is not a valid Plexwrighter 2000 User Library"))
        << log << run.out;
    // Nothing is written beside the sources.
    EXPECT_FALSE(fs::exists(work_ + "PW_Sources.SchLib"));

    // The "short" file stops after 34 bytes, before the PinYLength field is complete. The "word"
    // file is whole, but its header word is split by a blank. The "nopath" case writes no file and
    // stores an empty path, which has a message of its own, different from that for a path that
    // leads nowhere.
    const struct {
        const char* name;
        std::string deviceLib;  // bytes of the DEVICE.LIB the preferences name ("" for no path)
        const char* message;
    } cases[] = {
        {"short", pwfixture::DeviceLibBytes(pwfixture::StandardDeviceLib()).substr(0, 34),
         "Invalid PinYLength field size in DEVICE.LIB header"},
        {"word", [] {
             // The library is changed as a structure and then turned into bytes, so only the
             // header word differs from a good file.
             pwfixture::DeviceLib lib = pwfixture::StandardDeviceLib();
             lib.headerWord = "PLEX WRIGHTER DEVICE LIB";
             return pwfixture::DeviceLibBytes(lib);
         }(),
         "Invalid DEVICE.LIB version"},
        {"nopath", "", "Empty DEVICE.LIB path supplied. The DEVICE.LIB path must be valid & the DEVICE.LIB file must "
                       "exist. Please supply a correct DEVICE.LIB path before proceeding."},
    };
    for (const auto& c : cases) {
        // With a folder for each case, a message logged for one case cannot satisfy the next.
        const std::string folder = work_ + c.name + "/";
        fs::create_directories(folder);
        std::string deviceLib;
        // Empty bytes leave deviceLib empty too, and that empty string is what gets stored as the
        // path.
        if (!c.deviceLib.empty()) {
            deviceLib = folder + "DEVICE.LIB";
            pwfixture::WriteFile(deviceLib, c.deviceLib);
        }
        StorePreferences(deviceLib, work_ + "USER.LIB");
        run = Quorin({"import", work_ + "USER.LIB", "--out", folder + "out/"});
        log = quorintest::ReadWholeFile(folder + "out/Imported USER.PrjPcb/USER.LOG");
        // The fixed lead and the closing line break make the message match to the end of its line,
        // so a text with something added after it fails.
        EXPECT_TRUE(Contains(log, std::string("    Error   : ") + c.message + "\r\n")) << c.name << "\n" << log << run.out;
    }
}

// Every part is built in full, pins and graphics: a part count beyond the
// parts a device's pin numbers give is held to those, with a log line naming
// the device, and the library's other devices are kept.
TEST_F(PW2000Import, APartCountBeyondThePinNumbersIsHeldToThemWithALogLine) {
    pwfixture::UserLib lib = pwfixture::StandardUserLib();
    // MYAMP as a damaged file has it: its first pin without a direction
    // (none counted), its part count 0x29000000.
    lib.devices[0].pins[1].direction = '\0';
    // In decimal this is 687865856, the number the warning has to print. The count must be cut
    // before parts are built, because each part costs memory and time.
    lib.devices[0].partCount = 0x29000000;
    // Makes a gate with two real pins, A and Y; the first entry, with direction 'n', is not
    // counted. The pin numbers suffice for two parts, whatever count is passed in.
    auto device = [](const char* name, int32_t parts) {
        pwfixture::Device d;
        d.name = name;
        d.pins = {{0, 0, 'n', ""}, {-2, 0, 'R', "A"}, {2, 0, 'L', "Y"}};
        d.pinNumData = {0, 1, 2, 1, 2, 3, 4};  // two direction pins: parts 1 and 2
        d.partCount = parts;
        d.shapes = {{0, 1, -1, 0, 1, 0}};
        return d;
    };
    // GATE5 asks for more parts than its numbers give, and GATE2 for exactly as many, which is the
    // limit that must pass without a warning. They go in after MYAMP and before MYMACRO, so a
    // sound device also follows the cut ones and shows that reading went on.
    lib.devices.insert(lib.devices.begin() + 1, {device("GATE5", 5), device("GATE2", 2)});
    pwfixture::WriteFile(work_ + "USER.LIB", pwfixture::UserLibBytes(lib));
    StorePreferences(work_ + "DEVICE.LIB", work_ + "USER.LIB");
    const std::string out = work_ + "out/";
    const quorintest::QuorinRun run = Quorin({"import", work_ + "USER.LIB", "--out", out});
    // Cutting a part count is a warning and leaves the exit code at 0.
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string log = quorintest::ReadWholeFile(out + "Imported USER.PrjPcb/USER.LOG");
    const struct {
        const char* name;
        const char* line;  // nullptr: the part count stands
        // The pins are those of the whole component: two parts of two pins give four. MYAMP is
        // left with one part and one pin.
        int parts, pins;
    } cases[] = {
        {"MYAMP", "Component [MYAMP] : part count [687865856] is more than its PinNumData array numbers; only its first [1] part(s) are imported", 1, 1},
        {"GATE5", "Component [GATE5] : part count [5] is more than its PinNumData array numbers; only its first [2] part(s) are imported", 2, 4},
        {"GATE2", nullptr, 2, 4},
        {"MYMACRO", nullptr, 1, 1},
    };
    const quorintest::QuorinRun user = Quorin({"dump", out + "Imported USER.PrjPcb/PW_User_Library.SchLib"});
    // The loop below looks up each component by name, so the total is asserted first: two standard
    // devices and the two added ones.
    ASSERT_EQ(Count(user.out, "\nComponent "), 4u) << user.out << user.err << run.out;
    for (const auto& c : cases) {
        // The warning must appear once for the device, not once for each surplus part.
        if (c.line) EXPECT_EQ(Count(log, std::string("    Warning : ") + c.line + "\r\n"), 1u) << c.name << "\n" << log;
        else EXPECT_FALSE(Contains(log, std::string("Component [") + c.name + "] : part count")) << c.name << "\n" << log;
        // The component's own lines, up to the next component.
        const size_t at = user.out.find("LibReference=\"" + std::string(c.name) + "\"");
        // The rfind and substr calls below need a real position, so the test stops here when the
        // name is absent.
        ASSERT_NE(at, std::string::npos) << c.name << "\n" << user.out;
        // The header line comes before LibReference, so the start is searched backwards and the
        // end forwards. For the last component the forward search gives npos, and substr then
        // takes the rest of the text.
        const size_t from = user.out.rfind("\nComponent ", at);
        const std::string own = user.out.substr(from, user.out.find("\nComponent ", at) - from);
        // The blank after the number keeps "PartCount=2" from matching a count such as 20.
        EXPECT_TRUE(Contains(own, "PartCount=" + std::to_string(c.parts) + " ")) << c.name << "\n" << own;
        EXPECT_EQ(Count(own, "\n  Pin "), static_cast<size_t>(c.pins)) << c.name << "\n" << own;
    }
}

// Cut and corrupted libraries imported as a user does: the import ends with
// a line in the log, never with a crash, and writes inside its folder only.
TEST_F(PW2000Import, DamagedLibrariesEndWithALogLineAndWriteOnlyInTheOutputFolder) {
    const std::string good = pwfixture::DeviceLibBytes(pwfixture::StandardDeviceLib());
    std::vector<std::string> damaged;
    // Five cuts, from just after the start of the file to seven bytes before its end, so that
    // reading breaks off at different depths.
    for (size_t cut : {size_t{53}, size_t{307}, size_t{700}, size_t{1500}, good.size() - 7}) damaged.push_back(good.substr(0, cut));
    std::string huge = good;
    // Writes the bytes of 2147483647, the largest 32-bit integer in little-endian order, over 19
    // values in a row: offsets 128, 132 and so on up to 200. The length stays the same, so what
    // follows does not shift.
    for (size_t at = 52 + 76; at < 52 + 150; at += 4) huge.replace(at, 4, "\xFF\xFF\xFF\x7F");
    damaged.push_back(huge);
    pwfixture::DeviceLib far = pwfixture::StandardDeviceLib();
    // The file's structure stays valid while its coordinates sit at the ends of the 32-bit range,
    // where adding, subtracting or scaling them in 32 bits would overflow. Shapes of kind 10 also
    // get a negative point count; the other kinds keep theirs.
    for (auto& d : far.devices) {
        for (auto& p : d.pins) p.x = p.y = INT32_MAX;
        for (auto& sh : d.shapes) sh.x1 = sh.y2 = INT32_MIN, sh.pointCount = sh.kind == 10 ? INT32_MIN : sh.pointCount;
    }
    damaged.push_back(pwfixture::DeviceLibBytes(far));
    for (size_t i = 0; i < damaged.size(); ++i) {
        const std::string folder = work_ + "d" + std::to_string(i) + "/";
        fs::create_directories(folder);
        pwfixture::WriteFile(folder + "DEVICE.LIB", damaged[i]);
        // The preferences and the command line name the same damaged file, so no healthy copy can
        // stand in for it.
        StorePreferences(folder + "DEVICE.LIB", work_ + "USER.LIB");
        const quorintest::QuorinRun run = Quorin({"import", folder + "DEVICE.LIB", "--out", folder + "out/"});
        // Both 0 and 1 are accepted, because a damaged library may still import in part.
        EXPECT_LT(run.exitCode, 2) << i << run.out << run.err;
        // The folder may hold the source file and whatever lies under "out". The prefix has no
        // closing slash, so the entry of the output folder itself passes as well.
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            const std::string path = entry.path().string();
            EXPECT_TRUE(path == folder + "DEVICE.LIB" || path.rfind(folder + "out", 0) == 0) << path;
        }
        // Looks one level higher for files written beside the case's folder. Names starting with
        // 'd' pass only when they are folders, which covers d0 to d6.
        for (const auto& entry : fs::directory_iterator(work_)) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == "DEVICE.LIB" || name == "USER.LIB" || (entry.is_directory() && name[0] == 'd')) << name;
        }
        // There are seven files, so the condition holds for i from 0 to 4, the five cut ones. The
        // last two keep their full structure and need not log an error.
        if (i + 1 < damaged.size() - 1) {
            const std::string log = quorintest::ReadWholeFile(folder + "out/Imported DEVICE.PrjPcb/DEVICE.LOG");
            EXPECT_TRUE(Contains(log, "    Error   : ")) << i << "\n" << log << run.out;
        }
    }
}

// The models of a device library: one component per model found, each with
// its SIM implementation linked to the model file written for it.
TEST_F(PW2000Import, DevicesGetOneComponentPerModelWithItsSimImplementationAndModelFile) {
    const std::string models = work_ + "models/";
    fs::create_directories(models);
    // Works on a copy of the fixture models, so the import cannot change the originals. "models"
    // is appended without a slash, so PW_FIXTURES has to end in one.
    for (const auto& entry : fs::directory_iterator(std::string(PW_FIXTURES) + "models"))
        fs::copy_file(entry.path(), models + entry.path().filename().string());
    // Replaces the standard library from SetUp with one whose devices refer to model files.
    pwfixture::WriteFile(work_ + "DEVICE.LIB", pwfixture::DeviceLibBytes(pwfixture::ModelDeviceLib()));
    const std::string modelOut = work_ + "spice/";
    fs::create_directories(modelOut);
    // The library folder is left empty, so the host libraries land in the project folder, while
    // the model files go to modelOut.
    StorePreferences(work_ + "DEVICE.LIB", work_ + "USER.LIB", "", models, modelOut);
    const std::string out = work_ + "out/";
    const quorintest::QuorinRun run = Quorin({"import", work_ + "DEVICE.LIB", "--out", out, "--progress"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(Contains(run.out, "  Status: Loading model... BC547B\n")) << run.out;
    const std::string folder = out + "Imported DEVICE.PrjPcb/";
    const std::string log = quorintest::ReadWholeFile(folder + "DEVICE.LOG");

    const quorintest::QuorinRun bjts = Quorin({"dump", folder + "PW_BJTs.SchLib"});
    ASSERT_EQ(bjts.exitCode, 0) << bjts.err;
    // The alias line adds BC547C beside BC547B; it reads BC547B's file.
    for (const char* reference : {"NPN TRANS:BC547B", "NPN TRANS:BC547C", "PNP TRANS:2N3906", "NPN TRANS:A:2N2222",
                                  "NPN TRANS:A:2N3904"})
        EXPECT_TRUE(Contains(bjts.out, std::string("LibReference=\"") + reference + "\"")) << reference << bjts.out;
    // These are exactly the five references above, so no component under the bare device name
    // remains beside those with models. A reference joins the device and model names with a colon.
    EXPECT_EQ(Count(bjts.out, "\nComponent "), 5u) << bjts.out;
    EXPECT_EQ(Count(bjts.out, "ModelType=\"SIM\""), 5u) << bjts.out;
    // A link holds the model's name, the path of its file and the file's kind, separated by bars.
    EXPECT_TRUE(Contains(bjts.out, "DataFileLinks=[\"BC547B|" + modelOut + "BC547B.mdl|MDL\"]")) << bjts.out;
    // The search leaves out the model name before the first bar, so it finds the links of both
    // BC547B and BC547C.
    EXPECT_EQ(Count(bjts.out, "|" + modelOut + "BC547B.mdl|MDL"), 2u) << "the alias shares the file\n" << bjts.out;
    for (const char* parameter : {"Name=\"Kind\" Text=\"General\"", "Name=\"SubKind\" Text=\"Generic Editor\"",
                                  "Name=\"Spice Prefix\" Text=\"Q\"",
                                  "Name=\"Netlist\" Text=\"Q@DESIGNATOR %1 %2 %3 @MODEL\""})
        EXPECT_TRUE(Contains(bjts.out, parameter)) << parameter << bjts.out;
    EXPECT_TRUE(Contains(bjts.out, "MapAsString=\"(1:1),(2:2),(3:3)\"")) << bjts.out;
    // A model's text starts with the lines read before it; the prefix letter leaves its name.
    EXPECT_EQ(quorintest::ReadWholeFile(modelOut + "BC547B.mdl"), "* THE BC547 FAMILY\r\n.MODEL BC547B NPN(BF=200)\r\n");
    // The file a model needs is copied beside it; a name leading out of the
    // models folder is refused.
    EXPECT_TRUE(fs::exists(modelOut + "npndata.txt"));
    // Joined to the models folder, "../" would reach its parent, so the file is not opened. The
    // import goes on and reports this as a warning.
    EXPECT_TRUE(Contains(log, "Warning : Unable to open model library file: ../ESCAPE.TXT - the name leads out")) << log;

    const quorintest::QuorinRun user = Quorin({"dump", folder + "PW_User_Library.SchLib"});
    // A subcircuit with parameters: its ".ckt" holds them on its ".SUBCKT" line.
    EXPECT_TRUE(Contains(user.out, "DataFileLinks=[\"OPAMP1|" + modelOut + "OPAMP1.ckt|CKT\"]")) << user.out;
    EXPECT_TRUE(Contains(user.out, " #|PARAMS:| ?A|A=@A| ?B|B=@B|\"")) << user.out;
    // The default from the ".SUBCKT" line, A=1, is kept as a parameter of the component, and the
    // netlist text above refers to it as @A.
    EXPECT_TRUE(Contains(user.out, "Name=\"A\" Text=\"1\"")) << user.out;
    EXPECT_TRUE(Contains(quorintest::ReadWholeFile(modelOut + "OPAMP1.ckt"), ".SUBCKT OPAMP1 1 2 3 PARAMS: A=1 B=2\r\n"));
    // ".PARAM ... FILE:" reads the model from the library file; the package
    // line of the device's file numbers its pins.
    EXPECT_TRUE(Contains(user.out, "LibReference=\"MJE13005A1:MJE13005\"")) << user.out;
    // The "+" line continues the ".MODEL" statement in SPICE, so it has to be copied along or the
    // model would lose its VAF value.
    EXPECT_EQ(quorintest::ReadWholeFile(modelOut + "MJE13005.mdl"),
              "* POWER TRANSISTORS\r\n.MODEL MJE13005 NPN(BF=40 IS=1E-13)\r\n+ VAF=100\r\n");
    EXPECT_TRUE(Contains(user.out, "LibReference=\"ALIASBAR:BC547B\"")) << user.out;
    // The package of GATE2's model: two parts of three pins, power pins 14 and 7.
    const size_t gate = user.out.find("LibReference=\"GATE2:GATE2\"");
    ASSERT_NE(gate, std::string::npos) << user.out;
    // Only the 200 characters after the reference are searched, so that the part count of a
    // component further on does not count as a match.
    EXPECT_TRUE(Contains(user.out.substr(gate, 200), "PartCount=2")) << user.out.substr(gate, 400);
    // No ".SUB", no model of the device's class: no component, said in the log.
    EXPECT_FALSE(Contains(user.out, "LibReference=\"NOSUB")) << user.out;
    EXPECT_FALSE(Contains(user.out, "LibReference=\"EMPTYQ")) << user.out;
    EXPECT_TRUE(Contains(log, "Error   : Invalid MODEL file\r\n")) << log;
    EXPECT_TRUE(Contains(log, "Warning : No model for [EMPTYQ] in model file [" + models + "EMPTYQ.MOD]")) << log;
    EXPECT_TRUE(Contains(log, "Error   : Invalid .PARAM line [.PARAM QONLY] in model file [" + models + "BADPARAM.MOD]"))
        << log;
    EXPECT_TRUE(Contains(user.out, "LibReference=\"BADPARAM:BAD1\"")) << "models read before the bad line stay";

    const quorintest::QuorinRun sources = Quorin({"dump", folder + "PW_Sources.SchLib"});
    // A source is named by its simulation kind.
    EXPECT_TRUE(Contains(sources.out, "Implementation Description=\"VSRC\" ModelName=\"VSRC\" ModelType=\"SIM\""))
        << sources.out;
    const quorintest::QuorinRun controls = Quorin({"dump", folder + "PW_SPICE_Controls.SchLib"});
    EXPECT_TRUE(Contains(controls.out, "Description=\"Control Statement\"")) << controls.out;
    // The dump puts a backslash before a quote inside a value, hence the escaped quotes around
    // DEVICE-NAME; the text itself has plain ones.
    EXPECT_TRUE(Contains(controls.out, "Text=\".NODESET V(%1)=@\\\"DEVICE-NAME\\\"\"")) << controls.out;
    EXPECT_TRUE(Contains(controls.out, "Name=\"DEVICE-NAME\" Text=\".NODESET\"")) << controls.out;

    // The written models are in the project, and the simulation settings know the folder.
    const std::string project = quorintest::ReadWholeFile(folder + "DEVICE.PrjPcb");
    EXPECT_TRUE(Contains(project, "BC547B.mdl")) << project;
    std::string settings;
    // The settings file is found by its name, so the test does not depend on where the program
    // puts it under home. If it is missing, settings stays empty and both checks fail.
    for (const auto& entry : fs::recursive_directory_iterator(root_ + "home"))
        if (entry.path().filename() == "QelSim.ini") settings = quorintest::ReadWholeFile(entry.path().string());
    EXPECT_TRUE(Contains(settings, "[Tolvar]")) << settings;
    EXPECT_TRUE(Contains(settings, "ModelPath=" + modelOut)) << settings;
}

TEST_F(PW2000Import, WithoutAModelOutputFolderModelsGoBesideTheProjectAndAMissingModelsFolderIsSaidOnce) {
    const std::string models = work_ + "models/";
    fs::create_directories(models);
    // Only one model file is provided. Devices whose model file is absent must not make the import
    // fail, as the exit code below shows.
    fs::copy_file(std::string(PW_FIXTURES) + "models/BC547B.MOD", models + "BC547B.MOD");
    pwfixture::WriteFile(work_ + "DEVICE.LIB", pwfixture::DeviceLibBytes(pwfixture::ModelDeviceLib()));
    StorePreferences(work_ + "DEVICE.LIB", work_ + "USER.LIB", "", models, "");
    quorintest::QuorinRun run = Quorin({"import", work_ + "DEVICE.LIB", "--out", work_ + "out/"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string folder = work_ + "out/Imported DEVICE.PrjPcb/";
    EXPECT_EQ(quorintest::ReadWholeFile(folder + "BC547B.mdl"), "* THE BC547 FAMILY\r\n.MODEL BC547B NPN(BF=200)\r\n");

    // Only the models folder changes from the first half of the test; the model output folder
    // stays empty.
    StorePreferences(work_ + "DEVICE.LIB", work_ + "USER.LIB", "", work_ + "nowhere/", "");
    run = Quorin({"import", work_ + "DEVICE.LIB", "--out", work_ + "out2/"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string log = quorintest::ReadWholeFile(work_ + "out2/Imported DEVICE.PrjPcb/DEVICE.LOG");
    // Several devices ask for models, but the folder is reported a single time and not per device.
    EXPECT_EQ(Count(log, "Error   : Models directory [" + work_ + "nowhere/] doesn't exist or is invalid\r\n"), 1u) << log;
    // The devices are kept, without models.
    const quorintest::QuorinRun bjts = Quorin({"dump", work_ + "out2/Imported DEVICE.PrjPcb/PW_BJTs.SchLib"});
    // The quote straight after the name matters: it excludes references such as "NPN TRANS:BC547B"
    // and so proves that the component has no model.
    EXPECT_TRUE(Contains(bjts.out, "LibReference=\"NPN TRANS\"")) << bjts.out;
    // Looking for models must not create the folder it looks in.
    EXPECT_FALSE(fs::exists(work_ + "nowhere"));
}

}  // namespace
