// Device records of DEVICE.LIB and USER.LIB read into devices, and the
// library reader's headers, order and failures, on files written by the
// fixture writer.
#include <gtest/gtest.h>

#include <filesystem>

#include "PWFixtureWriter.h"
#include "PW_DataModel.h"
#include "PW_Library.h"
#include "PW_LibraryComponent.h"
#include "PW_Types.h"
#include "RT_Runtime.h"

namespace {

using namespace pwfixture;

// The path depends on the name alone, so a tag used again, as in the loops over cut files, names
// the same two files once more.
std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("pw2000_rec_" + name)).string();
}

// A data model set up for a library import of the two files.
struct Loaded {
    TPlexwrighterDataModel model;
    uint8_t code = 0;
    // Both files are written before the readers are opened on them, and the paths are set before
    // either. The result of LoadLibraries is kept in code, where 0 means both libraries were read.
    // Tests that want just the code build a temporary and read it; those that use Find keep the
    // object in a local, so the model outlives the pointers.
    Loaded(const std::string& deviceBytes, const std::string& userBytes, const std::string& tag) {
        model.DeviceLibPath = TempPath(tag + "_DEVICE.LIB");
        model.UserLibPath = TempPath(tag + "_USER.LIB");
        WriteFile(model.DeviceLibPath, deviceBytes);
        WriteFile(model.UserLibPath, userBytes);
        model.LibraryImport = true;
        model.ImportDeviceLib = model.ImportUserLib = true;
        model.OpenDeviceLibReader();
        model.OpenUserLibReader();
        code = model.Library->LoadLibraries();
    }
    TPWLibraryComponent* Find(const char* name) { return model.Library->FindDevice(name); }
};

// Turns each character of directions into a pin at 0,0 with an empty name. The callers start both
// lists with a filler for index 0, 'n' among the directions and 0 among the numbers, so that real
// pins count from 1.
Device DeviceWithDirections(const std::string& name, const std::string& directions, std::vector<int32_t> pinNums) {
    Device d;
    d.name = name;
    for (char c : directions) d.pins.push_back({0, 0, c, ""});
    d.pinNumData = std::move(pinNums);
    return d;
}

// With a single device its record starts at byte 52, straight after the header, which lets the
// header test patch a field at a fixed offset.
std::string OneDevice(const Device& d) {
    DeviceLib lib;
    lib.devices = {d};
    return DeviceLibBytes(lib);
}

TEST(PW2000Records, NamesDirectionPinsAndSinglePartPinNumbers) {
    DeviceLib lib;
    // "TILDE~~" is found below as "TILDE~", with one tilde fewer. Its two R pins carry the numbers
    // 5 and 6.
    lib.devices = {DeviceWithDirections("TILDE~~", "nRRXL", {0, 5, 6}), DeviceWithDirections("ONE", "nRT", {0, 3}),
                   DeviceWithDirections("SAME", "nRR", {0, 7, 7}), DeviceWithDirections("MAC-", "nR", {0, 1})};
    Loaded l(DeviceLibBytes(lib), UserLibBytes(UserLib{}), "names");
    ASSERT_EQ(l.code, 0);
    TPWLibraryComponent* tilde = l.Find("TILDE~");
    ASSERT_NE(tilde, nullptr);
    EXPECT_EQ(tilde->DirectionPinCount, 2);
    EXPECT_EQ(tilde->LastPinIndex, 4);
    // With two direction pins the block 5, 6 is appended once more, so the indexes run from 0 to
    // 4. "ONE" has a single direction pin and gets no second block: its last index stays 1.
    EXPECT_EQ(tilde->PinNumData, (std::vector<int32_t>{0, 5, 6, 5, 6}));
    EXPECT_EQ(tilde->MacroState, 1);
    TPWLibraryComponent* one = l.Find("ONE");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->DirectionPinCount, 1);
    EXPECT_EQ(one->LastPinIndex, 1);
    // Only the copied block is renumbered.
    EXPECT_EQ(l.Find("SAME")->PinNumData, (std::vector<int32_t>{0, 7, 7, 7, 8}));
    EXPECT_EQ(l.Find("MAC-")->MacroState, 0);
}

TEST(PW2000Records, PackedPinNumbersDecode) {
    // A number is packed as five groups. 0 to 9 are the digits, 10 starts the capitals and 36 the
    // small letters. 62 reads as a space, and trailing spaces are cut, so {1, 2, 62, 62, 62} gives
    // "12". 63 adds nothing in the first four places, as in "A1", but gives "?" in the last, which
    // also keeps the two spaces of "AB  ?".
    const struct {
        std::vector<int32_t> groups;
        const char* text;
    } cases[] = {{{1, 2, 62, 62, 62}, "12"}, {{10, 63, 1, 62, 62}, "A1"}, {{10, 11, 62, 62, 63}, "AB  ?"},
                 {{63, 63, 63, 63, 63}, "?"},  {{36, 0, 62, 62, 62}, "a0"}};
    for (const auto& c : cases) EXPECT_EQ(DecodePinNumber(PackedPinNumber(c.groups)), c.text);
    // A value that is not packed comes back as its plain decimal text.
    EXPECT_EQ(DecodePinNumber(14), "14");
}

TEST(PW2000Records, SharedTextOffsetsFillEveryFieldAndTheIndexTextOnce) {
    // Comment and description hold the same text. Both fields must receive it, while the index
    // text takes it once: "same Q", not "same same Q".
    Device d = DeviceWithDirections("TEXTS", "nR", {0, 1});
    d.comment = "same";
    d.description = "same";
    d.designator = "Q";
    Loaded l(OneDevice(d), UserLibBytes(UserLib{}), "texts");
    ASSERT_EQ(l.code, 0);
    TPWLibraryComponent* t = l.Find("TEXTS");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Comment, "same");
    EXPECT_EQ(t->Description, "same");
    EXPECT_EQ(t->DesignatorPrefix, "Q");
    EXPECT_EQ(t->IndexText, "same Q");
}

TEST(PW2000Records, ShapesSplitAtTheSelectorsAndUserEntriesOfKind163SkipTheirs) {
    Loaded l(DeviceLibBytes(StandardDeviceLib()), UserLibBytes(StandardUserLib()), "shapes");
    ASSERT_EQ(l.code, 0);
    TPWLibraryComponent* shapes = l.Find("SHAPES");
    ASSERT_NE(shapes, nullptr);
    // The shapes of one device end up in three lists, so the counts 10, 1 and 1 show on which side
    // of a selector each one fell.
    EXPECT_EQ(shapes->BodyShapes.size(), 10u);
    EXPECT_EQ(shapes->SelectorShapes.size(), 1u);
    EXPECT_EQ(shapes->OptionalShapes.size(), 1u);
    TPWLibraryComponent* macro = l.Find("MYMACRO");
    ASSERT_NE(macro, nullptr);
    EXPECT_TRUE(macro->BodyShapes.empty());
    EXPECT_EQ(macro->MacroState, 2);
    ASSERT_NE(l.Find("MYAMP"), nullptr);
    // MYAMP keeps its body shape although MYMACRO has none, so shapes are not skipped for the
    // whole of USER.LIB.
    EXPECT_EQ(l.Find("MYAMP")->BodyShapes.size(), 1u);
    EXPECT_EQ(l.model.BinaryFormatVersion, 11);
}

TEST(PW2000Records, PinTypesComeFromTheirOwnTemplateTokens) {
    // The type is worked out from SpiceTemplate alone, so the component needs no library behind
    // it.
    TPWLibraryComponent device(nullptr);
    // The letters after a pin's number give its type: i is 0, io is 1, o is 2, and b with a letter
    // after it is 7. Without such letters, or without a token, the type is 4. In "%1 %10i" pin 1
    // must give 4: the number is matched whole, not as the start of 10. "%4b" gives 4 because
    // nothing follows the b.
    const struct {
        const char* spiceTemplate;
        int32_t pin, type;
    } cases[] = {{"%1i %2o %3io", 1, 0}, {"%1i %2o %3io", 2, 2}, {"%1i %2o %3io", 3, 1},
                 {"%1 %10i", 1, 4},      {"%1 %10i", 10, 0},     {"%4bi", 4, 7},
                 {"%4b", 4, 4},          {"", 1, 4}};
    for (const auto& c : cases) {
        device.SpiceTemplate = c.spiceTemplate;
        EXPECT_EQ(device.ElectricalTypeOfPin(c.pin), c.type) << c.spiceTemplate << " pin " << c.pin;
    }
    // Built for a model of the model files, 'b' marks no power pin: what
    // follows it is not read.
    device.BuildingModel = true;
    // The token "%4bi" gave 7 above and gives 4 here, while pin 5 still finds its own token behind
    // it.
    device.SpiceTemplate = "%4bi %5i";
    EXPECT_EQ(device.ElectricalTypeOfPin(4), 4);
    EXPECT_EQ(device.ElectricalTypeOfPin(5), 0);
}

// A power pin's hidden net is its own name; only the "D" that marks a
// digital supply is dropped.
TEST(PW2000Records, PowerPinsJoinTheNetOfTheirName) {
    // A lone "D" stays as it is instead of leaving an empty net name, and the Ds inside "VDD" are
    // kept.
    const struct {
        const char* name;
        const char* net;
    } cases[] = {{"GND", "GND"}, {"VCC", "VCC"}, {"VDD", "VDD"}, {"VSS", "VSS"},
                 {"DGND", "GND"}, {"DVCC", "VCC"}, {"D", "D"},     {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(TPWLibraryComponent::PowerPinNetName(c.name), c.net) << c.name;
}

TEST(PW2000Library, DevicesSortByLibraryNameWithDigitsByValueAndFindComparesNames) {
    // The lookup ignores case, as "battery" shows, and a name it does not list, such as "RES",
    // falls to PW_User_Library.
    EXPECT_EQ(LibraryNameOfDevice("battery"), "PW_Sources");
    EXPECT_EQ(LibraryNameOfDevice("RES"), "PW_User_Library");
    EXPECT_EQ(LibraryNameOfDevice("SIP7"), "PW_Connectors");
    EXPECT_EQ(LibraryNameOfDevice("P-EMOS 4T:A"), "PW_MOSFET_MESFET");
    // Compared character by character, "10" would come before "9"; taken as numbers, 9 comes
    // first.
    EXPECT_LT(CompareNaturalCaseSensitive("PW_Digital_9", "PW_Digital_10"), 0);

    Device first = DeviceWithDirections("SELECTOR", "nR", {0, 1});
    first.kind = 12;
    DeviceLib lib;
    // Written out of order on purpose: the list must come back sorted, not in the order of the
    // file.
    lib.devices = {first, DeviceWithDirections("4011", "nR", {0, 1}), DeviceWithDirections("BATTERY", "nR", {0, 1}),
                   DeviceWithDirections("4008", "nR", {0, 1})};
    Loaded l(DeviceLibBytes(lib), UserLibBytes(UserLib{}), "order");
    ASSERT_EQ(l.code, 0);
    std::vector<std::string> names;
    for (const auto& d : l.model.Library->Devices) names.push_back(d->Name);
    EXPECT_EQ(names, (std::vector<std::string>{"4008", "4011", "BATTERY", "SELECTOR"}));
    // A kind-12 device first in the list does not answer for every name.
    EXPECT_EQ(l.Find("BATTERY")->Name, "BATTERY");
    EXPECT_EQ(l.Find("NONE"), nullptr);
    // A second load on the same reader is refused with 4, the code for libraries already loaded.
    EXPECT_EQ(l.model.Library->LoadLibraries(), 4);
}

TEST(PW2000Library, MacrosAreFoundByNameAmongTheMacrosOnly) {
    UserLib lib = StandardUserLib();
    Device macro = DeviceWithDirections("MACRO2", "nR", {0, 1});
    // Two embedded devices make a macro without any wire; the two devices below test the case of a
    // single one.
    macro.embeddedDevices = 2;
    lib.devices.push_back(macro);
    Device wired = DeviceWithDirections("WIRED", "nR", {0, 1});
    wired.embeddedDevices = 1;
    wired.embeddedWires = 1;
    Device single = DeviceWithDirections("SINGLE", "nR", {0, 1});
    single.embeddedDevices = 1;
    lib.devices.push_back(wired);
    lib.devices.push_back(single);
    Loaded l(DeviceLibBytes(StandardDeviceLib()), UserLibBytes(lib), "macros");
    ASSERT_EQ(l.code, 0);
    TPWLibraryComponent* found = l.Find("MACRO2");
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(found->IsMacro);
    EXPECT_GT(found->EmbeddedCircuitPosition, 30);
    // The offset is the position of the embedded circuit. 0 stands for "no macro", and it is also
    // the answer for a device that exists but is not one, such as MYAMP.
    EXPECT_EQ(l.model.Library->FindMacroOffset("MACRO2"), found->EmbeddedCircuitPosition);
    EXPECT_EQ(l.model.Library->FindMacroOffset("MYAMP"), 0);
    EXPECT_EQ(l.model.Library->FindMacroOffset("MYMACRO"), 0);
    // One embedded device with a wire is a macro; without one it is not.
    ASSERT_NE(l.Find("WIRED"), nullptr);
    EXPECT_EQ(l.Find("WIRED")->MacroState, 3);
    ASSERT_NE(l.Find("SINGLE"), nullptr);
    EXPECT_EQ(l.Find("SINGLE")->MacroState, 2);
}

TEST(PW2000Library, HeaderFailuresGiveTheTableCodes) {
    DeviceLib lib = StandardDeviceLib();
    const std::string good = DeviceLibBytes(lib);
    const std::string user = UserLibBytes(StandardUserLib());
    // Each case spoils one thing and pairs it with a good second library, so the code can come
    // from that one cause.
    lib.headerWord = "PLEX WRIGHTER DEVICE LIB";
    EXPECT_EQ(Loaded(DeviceLibBytes(lib), user, "word").code, 6);
    EXPECT_EQ(Loaded(good.substr(0, 34), user, "short34").code, 13);
    UserLib lower = StandardUserLib();
    lower.headerWord = "plexwrighter UserLib32";
    EXPECT_EQ(Loaded(good, UserLibBytes(lower), "userword").code, 8);
    DeviceLib old = StandardDeviceLib();
    old.version = 4.0f;
    EXPECT_EQ(Loaded(DeviceLibBytes(old), user, "version").code, 9);

    // IndexData announced with a size of 0; a USER.LIB ending right after a record body.
    Device bare;
    bare.name = "BARE";
    std::string zeroIndex = OneDevice(bare);
    // The record starts at 52 and its fixed part takes 254 bytes, so the size of the index data
    // lies at 306. Four zero bytes there make it 0 without moving anything else.
    zeroIndex.replace(52 + 254, 4, std::string(4, '\0'));
    EXPECT_EQ(Loaded(zeroIndex, user, "zeroindex").code, 30);
    UserLib one;
    one.devices = {bare};
    // 30 bytes of header, 4 bytes before the record and the body itself are kept; the file ends
    // where the reader expects the record to go on.
    EXPECT_EQ(Loaded(good, UserLibBytes(one).substr(0, 30 + 4 + RecordBody(bare).size()), "bodyend").code, 1);

    TPlexwrighterDataModel missing;
    missing.DeviceLibPath = TempPath("absent_DEVICE.LIB");
    missing.LibraryImport = true;
    missing.OpenDeviceLibReader();
    EXPECT_EQ(missing.Library->LoadLibraries(), 2);
    EXPECT_EQ(LibraryErrorMessage(2, missing.DeviceLibPath, ""), "Unable to load DEVICE library : " + missing.DeviceLibPath);
    // rfind with position 0 tests for a prefix, as the message goes on after this sentence.
    EXPECT_EQ(LibraryErrorMessage(2, "", "").rfind("Empty DEVICE.LIB path supplied.", 0), 0u);
    EXPECT_EQ(LibraryErrorMessage(4, "", ""), "DEVICE.LIB & USER.LIB already loaded");
    EXPECT_EQ(LibraryErrorLevel(4), cLogWarning);
    EXPECT_EQ(LibraryErrorLevel(115), cLogEvent);
    EXPECT_EQ(LibraryErrorMessage(13, "", ""), "Invalid PinYLength field size in DEVICE.LIB header");
}

// Every cut of the libraries and counts, sizes and offsets blown up: the
// reader stops with a code, keeps the devices read before, and never reads
// outside the file (the sanitizer builds check the last part).
TEST(PW2000Library, CutAndCorruptedFilesStopWithACodeAndKeepWhatWasRead) {
    const std::string device = DeviceLibBytes(StandardDeviceLib());
    const std::string user = UserLibBytes(StandardUserLib());
    // 61 is odd, so successive cuts fall at changing places within four-byte fields: 0, 61, 122
    // and 183 leave the remainders 0, 1, 2 and 3.
    for (size_t cut = 0; cut < device.size(); cut += 61) {
        Loaded l(device.substr(0, cut), user, "cut");
        // Below 52 bytes the header is incomplete and the load must fail. From there on the code
        // is left open and just the device count is bounded.
        if (cut < 52) {
            EXPECT_NE(l.code, 0) << cut;
        }
        EXPECT_LE(l.model.Library->Devices.size(), 6u);
    }
    for (size_t cut = 0; cut < user.size(); cut += 61) {
        Loaded l(device, user.substr(0, cut), "ucut");
        EXPECT_NE(l.code, 0) << cut;
        EXPECT_GE(l.model.Library->Devices.size(), 6u) << "DEVICE.LIB devices are kept";
    }
    // Every int32 of the first record replaced by a huge value in turn.
    const size_t first = 52;
    // The steps reach 304, so the last replacement covers bytes 304 to 307 and runs two bytes past
    // the fixed part, into the index data size at 306.
    for (size_t at = first; at < first + 254; at += 4) {
        std::string bad = device;
        // Read as a little-endian int32 this is 2147483647, the largest value, so adding anything
        // to it overflows a reader that does not check first.
        const char huge[4] = {'\xFF', '\xFF', '\xFF', '\x7F'};
        bad.replace(at, 4, huge, 4);
        Loaded l(bad, user, "huge");
        EXPECT_LE(l.model.Library->Devices.size(), 8u);
        // Some fields can hold any value without stopping the load, so 0 is accepted; a code other
        // than 0 must have a message.
        if (l.code) {
            EXPECT_FALSE(LibraryErrorMessage(l.code, "", "").empty()) << int(l.code);
        }
    }
}

}  // namespace
