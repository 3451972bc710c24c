// The simulation models of library devices, in a host with the schematic
// server: model data (unique file names, packages, subcircuit parameters,
// the conversion map, implementations), the netlist templates of the SIM
// factory, the file stems of the model lookup, and imports of damaged model
// folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "PWFixtureWriter.h"
#include "PW_DataModel.h"
#include "PW_Library.h"
#include "PW_ModelLookup.h"
#include "PW_SimModel.h"
#include "PW_SimModelFactory.h"
#include "RT_ClientAPI.h"
#include "RT_Workspace.h"
#include "SchTestHelper.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const std::string& path) { return schtest::ReadFile(path); }

// The tests share one started host per test and a device_ that they change freely. gtest builds a
// new fixture object for each test, so changes to device_ never reach the next one.
class PW2000Models : public schtest::SchHostTest {
protected:
    void SetUp() override {
        fs::create_directories(folder_.path() + "install/System");
        // This has to come before the base SetUp, so that the install folder is complete when that
        // runs. copy_file fails on an existing target, so folder_ must be new for each test.
        fs::copy_file(HEARTH_LIBRARY, folder_.path() + "install/System/Hearth.DLL");
        schtest::SchHostTest::SetUp();
        SetClient(Client());
        fs::create_directories(Path("out"));
    }
    void TearDown() override {
        // The client is taken back before the base class ends the host, so the global set in SetUp
        // does not outlive what it points to. The workspace unit is finalized last.
        SetClient(nullptr);
        schtest::SchHostTest::TearDown();
        FinalizeWorkspaceUnit();
    }

    // A model of the device, written under <out>/<file>.
    std::unique_ptr<TSimModelData> Model(const std::string& file, const std::string& text) {
        // Nothing is written until WriteModelFile is called, so a test can still change the path,
        // the kind or the parameters. ModelName stays Q2N2222 whatever file is asked for.
        auto model = std::make_unique<TSimModelData>(&device_);
        model->ModelName = "Q2N2222";
        model->ModelFileName = Path("out/" + file);
        model->ModelText = text;
        return model;
    }

    // Imports DEVICE.LIB and USER.LIB of the work folder with the models
    // folder, both outputs going to out.
    void ImportWithModels(const std::string& models, const std::string& out) {
        // Both library files must have been written before. The result of the import is dropped,
        // because a damaged model folder may make it fail; callers judge by the files in out.
        TPlexwrighterDataModel model;
        model.DeviceLibPath = Path("DEVICE.LIB");
        model.UserLibPath = Path("USER.LIB");
        model.LibraryImport = model.ImportDeviceLib = true;
        model.ModelsFolder = models;
        model.LibraryOutputFolder = model.ModelOutputFolder = out;
        model.ImportLibraries(false, nullptr, nullptr, out, nullptr);
    }

    // library_ must stay above device_: members are built in the order they are declared, and
    // device_ is given the address of library_.
    TPlexwrighterLibrary library_{nullptr};
    TPWLibraryComponent device_{&library_};
};

TEST_F(PW2000Models, EachDistinctTextGetsItsOwnFileAndAFileNotWrittenHereIsNeverReplaced) {
    const struct {
        const char* text;
        const char* file;  // where the text ends up
    } cases[] = {
        {".MODEL Q2N2222 NPN(BF=100)", "Q2N2222.mdl"},
        {".model q2n2222 npn(bf=100)", "Q2N2222.mdl"},  // equal but for case: the same file
        {".MODEL Q2N2222 NPN(BF=120)", "Q2N2222_1.mdl"},
        {".MODEL Q2N2222 NPN(BF=140)", "Q2N2222_2.mdl"},
        {".MODEL Q2N2222 NPN(BF=120)", "Q2N2222_1.mdl"},
    };
    // The order of the rows matters. Each row makes a new model, so the knowledge of which text is
    // in which file has to outlive the models: BF=120 gets _1 in the third row, BF=140 then takes
    // _2, and the fifth row finds _1 again instead of taking _3.
    for (const auto& c : cases) {
        auto model = Model("Q2N2222.mdl", c.text);
        // 87 is the success answer, both for a file just written and for one that is used again.
        // ModelFileName is both input and output: it holds the wanted path before the call and the
        // real one after it.
        EXPECT_EQ(model->WriteModelFile(), 87) << c.text;
        EXPECT_EQ(model->ModelFileName, Path(std::string("out/") + c.file)) << c.text;
    }
    // The second row's lower-case text did not replace the first one. The file also gains a line
    // end that the model text does not have.
    EXPECT_EQ(Read(Path("out/Q2N2222.mdl")), ".MODEL Q2N2222 NPN(BF=100)\r\n");
    EXPECT_EQ(Read(Path("out/Q2N2222_2.mdl")), ".MODEL Q2N2222 NPN(BF=140)\r\n");

    // Files that were there before the import: a different text takes the
    // next free name, the same text is used as it is.
    schtest::WriteFile(Path("out/BC547.mdl"), "a user's own model\r\n");
    // With both BC547.mdl and BC547_1.mdl taken by other texts, the search has to go on to _2.
    schtest::WriteFile(Path("out/BC547_1.mdl"), "another one\r\n");
    // This file differs from the model text below in case and in its closing line end, and neither
    // makes it a different text.
    schtest::WriteFile(Path("out/BC337.mdl"), ".MODEL BC337 NPN\r\n");
    auto other = Model("BC547.mdl", ".MODEL BC547 NPN");
    EXPECT_EQ(other->WriteModelFile(), 87);
    EXPECT_EQ(other->ModelFileName, Path("out/BC547_2.mdl"));
    EXPECT_EQ(Read(Path("out/BC547.mdl")), "a user's own model\r\n");
    EXPECT_EQ(Read(Path("out/BC547_1.mdl")), "another one\r\n");
    EXPECT_EQ(Read(Path("out/BC547_2.mdl")), ".MODEL BC547 NPN\r\n");
    auto same = Model("BC337.mdl", ".model bc337 npn");
    EXPECT_EQ(same->WriteModelFile(), 87);
    EXPECT_EQ(same->ModelFileName, Path("out/BC337.mdl"));

    // A file that cannot be written is a failure, and the model links no file.
    schtest::WriteFile(Path("plain"), "x");
    auto failed = Model("x.mdl", ".MODEL X D");
    // "plain" is an ordinary file here, so no file can be created below it and the write has to
    // fail with 112.
    failed->ModelFileName = Path("plain/x.mdl");
    EXPECT_EQ(failed->WriteModelFile(), 112);
    EXPECT_EQ(failed->ModelFileName, "");
    // The failed text is in no file: the next model with it tries again.
    fs::remove(Path("plain"));
    // The same path can now be written. Had the failed text been noted as stored, this second
    // model would be pointed to a file that does not exist.
    fs::create_directories(Path("plain"));
    auto again = Model("x.mdl", ".MODEL X D");
    again->ModelFileName = Path("plain/x.mdl");
    EXPECT_EQ(again->WriteModelFile(), 87);
    EXPECT_EQ(Read(Path("plain/x.mdl")), ".MODEL X D\r\n");
}

TEST_F(PW2000Models, ASubcircuitWithParametersCarriesThemOnItsFirstSubcktLine) {
    auto sub = Model("AMP.ckt", "* amplifier\n.SUBCKT AMP 1 2\n.SUBCKT INNER 3\n.ENDS\n.ENDS");
    // This flag decides whether the parameters reach the file. The D1 model below leaves it alone,
    // and its parameter changes neither its file nor its template.
    sub->IsModel = false;
    sub->Parameters.AddParameter("A", "1");
    sub->Parameters.AddParameter("B", "2");
    // The refused duplicate does not change the value either: the file below still says A=1, not
    // A=3.
    EXPECT_EQ(sub->Parameters.AddParameter("a", "3"), -1) << "names are compared without regard to case";
    EXPECT_EQ(sub->WriteModelFile(), 87);
    // The comment line before the .SUBCKT is passed over and the inner .SUBCKT gets no parameters.
    // Each line feed of the text becomes a carriage return and line feed.
    EXPECT_EQ(Read(Path("out/AMP.ckt")), "* amplifier\r\n.SUBCKT AMP 1 2 PARAMS: A=1 B=2\r\n.SUBCKT INNER 3\r\n.ENDS\r\n.ENDS\r\n");
    // Each parameter adds one "?A|A=@A|" piece, in the order in which it was added.
    EXPECT_EQ(sub->NetlistTemplate, " #|PARAMS:| ?A|A=@A| ?B|B=@B|");
    EXPECT_EQ(sub->ModelText, "* amplifier\n.SUBCKT AMP 1 2\n.SUBCKT INNER 3\n.ENDS\n.ENDS") << "the text itself stays";

    auto model = Model("D1.mdl", ".MODEL D1 D");
    model->Parameters.AddParameter("A", "1");
    EXPECT_EQ(model->WriteModelFile(), 87);
    EXPECT_EQ(Read(Path("out/D1.mdl")), ".MODEL D1 D\r\n") << "a model is written as it is";
    EXPECT_EQ(model->NetlistTemplate, "");
}

TEST_F(PW2000Models, PackageLinesGivePartsPinNumbersAndPowerPins) {
    // PinNumData has an unused entry 0, then DirectionPinCount entries, then the same number for
    // each part. With 3 pins, the first part therefore starts at entry 4, which is where the rows
    // are compared.
    device_.DirectionPinCount = 3;
    device_.PartCount = 1;
    device_.BusData = "VCC=14;GND=7";
    device_.SpiceTemplate = "X %1 %2 %3 %14b %7b";
    device_.PinNumData = {0, 11, 12, 13, 11, 12, 13};
    device_.PinNumDataCount = 7;
    const struct {
        const char* line;
        const char* package;
        int32_t parts;
        std::vector<int32_t> pins;  // from entry 4 on
        const char* busData;
        const char* templateText;
    } cases[] = {
        {"PKG:DIP14 [VCC=14;GND=7] (1,2,3)(4,5,6)", "DIP14", 2, {1, 2, 3, 4, 5, 6}, "VCC=14;GND=7", "X %1 %2 %3 %14b %7b"},
        {"PKG:DIP8 (A:1,2,1)", "DIP8", 1, {1, 2, 3}, "VCC=14;GND=7", "X %1 %2 %3 %14b %7b"},
        {"PKG:DIP8", "DIP8", 1, {11, 12, 13}, "VCC=14;GND=7", "X %1 %2 %3 %14b %7b"},
        // A field that is not a number keeps the device's pins; the groups count the parts.
        {"PKG:SO8 (1,X,3)(4,5,6)", "SO8", 2, {11, 12, 13}, "VCC=14;GND=7", "X %1 %2 %3 %14b %7b"},
        {"PKG:SO16 [VCC=16;GND=8] (1,2,3)", "SO16", 1, {1, 2, 3}, "VCC=16;GND=8", "X %1 %2 %3 %16b %8b"},
        // Fewer power pins than the device has: its own bus data and template stay.
        {"PKG:SO16 [VCC=16] (1,2,3)", "SO16", 1, {1, 2, 3}, "VCC=14;GND=7", "X %1 %2 %3 %14b %7b"},
        // A fresh number passes over the largest power pin (3).
        {"PKG:SO8 [VCC=3;GND=1] (1,1,2)", "SO8", 1, {1, 4, 2}, "VCC=3;GND=1", "X %1 %2 %3 %3b %1b"},
        // A group with a further "(" ends there, and that "(" starts the next one.
        {"PKG:DIP8 (AB:1,2(3)", "DIP8", 1, {1, 2, 3}, "VCC=14;GND=7", "X %1 %2 %3 %14b %7b"},
    };
    // A number repeated in a group is replaced by a fresh one: (1,2,1) gives 1, 2, 3. Power pins
    // in brackets also replace those in the template by position, so [VCC=16;GND=8] turns %14b
    // into %16b and %7b into %8b.
    for (const auto& c : cases) {
        // Each row reads into a new model of the same device. ReadPackage must leave the device
        // itself alone, since rows after the VCC=16 one still expect VCC=14.
        TSimModelData model(&device_);
        // ReadPackage answers 0 for success, unlike WriteModelFile with its 87.
        EXPECT_EQ(model.ReadPackage(c.line), 0) << c.line;
        EXPECT_EQ(model.Package, c.package) << c.line;
        EXPECT_EQ(model.PartCount, c.parts) << c.line;
        // A fatal check, because the iterators below would run past the end of a shorter vector.
        ASSERT_GE(model.PinNumData.size(), c.pins.size() + 4) << c.line;
        EXPECT_EQ(std::vector<int32_t>(model.PinNumData.begin() + 4, model.PinNumData.begin() + 4 + c.pins.size()), c.pins)
            << c.line;
        EXPECT_EQ(model.BusData, c.busData) << c.line;
        EXPECT_EQ(model.TemplateText, c.templateText) << c.line;
    }
    TSimModelData dip14(&device_);
    dip14.ReadPackage("PKG:DIP14 [VCC=14;GND=7] (1,2,3)(4,5,6)");
    // One unused entry, 3 for the device and 3 for each of the two parts: 1 + 3 + 2 * 3 = 10.
    EXPECT_EQ(dip14.PinNumCount, 10);
    // Many pins of one part, all numbered 1: the repeats take 2, 3, ... in turn.
    std::string many = "PKG:BGA (";
    // At this size, a search that started again from 1 for each repeat would take about 60000 *
    // 60000 / 2 = 1.8 billion steps.
    for (int i = 0; i < 60000; ++i) many += i ? ",1" : "1";
    device_.DirectionPinCount = 60000;
    TSimModelData large(&device_);
    EXPECT_EQ(large.ReadPackage(many + ")"), 0);
    EXPECT_EQ(large.PartCount, 1);
    ASSERT_EQ(large.PinNumData.size(), 120001u);
    // Entries 0 to 60000 come before the part, so 60001 is its first pin, which keeps its 1. The
    // second becomes 2 and the last, entry 120000, becomes 60000.
    EXPECT_EQ(large.PinNumData[60001], 1);
    EXPECT_EQ(large.PinNumData[60002], 2);
    EXPECT_EQ(large.PinNumData[120000], 60000);
    // Back to the three pins that the line below lists.
    device_.DirectionPinCount = 3;
    TSimModelData broken(&device_);
    // "GND" has no "=" with a number, so the line is refused, and the entry at fault is left in
    // the global ErrorDetailText.
    EXPECT_EQ(broken.ReadPackage("PKG:DIP14 [VCC=14;GND] (1,2,3)"), 111);
    EXPECT_EQ(ErrorDetailText, "GND");
}

TEST_F(PW2000Models, TheConversionMapNamesSourcesWhateverTheirCase) {
    // The map is one object for the whole process, so a change made here is still there for tests
    // that run later. That is why GROUND is mapped to GND again further down.
    TConversionMap& map = ConversionMap();
    EXPECT_EQ(map.Convert("v source"), "VSRC");
    EXPECT_EQ(map.Convert("+V"), "VSRC2");
    EXPECT_EQ(map.Convert("RESISTOR"), "");
    const int32_t count = map.Count();
    // SetMapping replaces the entry of a known name, so the count stays the same, whereas Add
    // refuses such a name with -1 in whatever case it is written.
    map.SetMapping("GROUND", "EARTH");
    EXPECT_EQ(map.Count(), count);
    EXPECT_EQ(map.Convert("ground"), "EARTH");
    map.SetMapping("GROUND", "GND");
    EXPECT_EQ(map.Add("Ground", "X"), -1);
    // Items are numbered from 0, so count is the first index past the end.
    EXPECT_EQ(map.GetItem(count), nullptr);
}

TEST_F(PW2000Models, NetlistTemplatesAreWrittenInTheHostSyntax) {
    device_.Name = "MY-PART";
    device_.Description = "A part";
    device_.Package = "DIP8";
    const struct {
        const char* source;
        const char* converted;
        std::vector<std::string> parameters;  // name=value, in order
    } cases[] = {
        {"R%D %1 %2 %V ", "R@DESIGNATOR %1 %2 @COMMENT", {}},
        {"%N", "@\"DEVICE-NAME\"", {"DEVICE-NAME=MY-PART"}},
        {"%Dx", "@\"DESIGNATOR\"x", {}},
        // The first placeholder of the map wins wherever it stands in the token.
        {"%M%D", "%M@DESIGNATOR", {}},
        {"%Dy%M", "@\"DESIGNATOR\"y%M", {}},
        {"A %I\r\nB %P\nC", "A @DESCRIPTION\r\nB @PACKAGE\r\nC", {"DESCRIPTION=A part", "PACKAGE=DIP8"}},
        {"", "", {}},
    };
    // A name is put in quotes when the text after it would run into it: "%Dx" needs them, "R%D "
    // does not. Only one placeholder is replaced in each token, so "%M%D" keeps its %M. Pin
    // numbers such as %1 pass through, and a blank at the end is dropped.
    for (const auto& c : cases) {
        device_.SpiceTemplate = c.source;
        TSIMModelFactory factory;
        factory.LibraryDevice = &device_;
        TSimModelData data(&device_);
        TParameterDataList parameters;
        EXPECT_EQ(factory.ConvertNetlistTemplate(data, parameters), c.converted) << c.source;
        std::vector<std::string> names;
        for (size_t i = 0; i < parameters.Count(); ++i)
            names.push_back(parameters.Item(i).Name + "=" + parameters.Item(i).Value);
        EXPECT_EQ(names, c.parameters) << c.source;
    }

    const struct {
        const char* name;
        char prefix;
        const char* description;
        const char* comment;
        const char* modelDescription;
        const char* modelName;
    } names[] = {
        {".NODESET", 'X', "Sets nodes", "NS", "Control Statement", ".NODESET"},
        {"OPAMP", 'X', "", "", "SUBCKT", "OPAMP"},
        {"V SOURCE", 'V', "A source", "5V", "VSRC", "VSRC"},
        {"DIODE", 'D', "", "1N4148", "DIODE", "1N4148"},
    };
    for (const auto& n : names) {
        device_.Name = n.name;
        device_.SpicePrefix = n.prefix;
        device_.Description = n.description;
        device_.Comment = n.comment;
        TSIMModelFactory factory;
        factory.LibraryDevice = &device_;
        // With prefix 'X', a name that starts with a dot is a control statement and another one a
        // subcircuit; both keep the device name as model name. "V SOURCE" becomes VSRC, as in the
        // conversion map, and the diode takes its model name from the comment.
        EXPECT_EQ(factory.GetModelDescription(), n.modelDescription) << n.name;
        EXPECT_EQ(factory.GetModelName(), n.modelName) << n.name;
    }
}

TEST_F(PW2000Models, AnImplementationWithoutANetlistGainsOneAndKeepsItsOtherParameters) {
    ComPtr<ISch_Implementation> implementation = Make<ISch_Implementation>(eSchImplementation);
    ASSERT_TRUE(implementation);
    for (const char* name : {"Kind", "Value"}) {
        ComPtr<ISch_Parameter> p = Make<ISch_Parameter>(eSchParameter);
        p->SetState_Name(AnsiToWide(name));
        p->SetState_Text(u"old");
        SCH_EXPECT_OK(implementation->AddSchParameter(p.get()));
    }
    TSimModelData data(&device_);
    data.NetlistTemplate = "R@DESIGNATOR";
    data.Parameters.AddParameter("Value", "10k");
    data.Parameters.AddParameter("Tolerance", "5%");
    // The four results show each case: Kind is not in the data and stays, Value is overwritten,
    // and Netlist and Tolerance are new.
    EXPECT_EQ(data.UpdateNetlistParameters(implementation.get()), 0);
    EXPECT_EQ(data.UpdateNetlistParameters(nullptr), 105);
    // A sorted map makes the comparison independent of the order in which the iterator gives the
    // parameters.
    std::map<std::string, std::string> seen;
    ComPtr<ISch_Iterator> iterator =
        ComFetch<ISch_Iterator>([&](ISch_Iterator*& r) { return implementation->SchIterator_Create(r); });
    ASSERT_TRUE(iterator);
    for (ComPtr<ISch_BasicContainer> o = ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& r) { return iterator->FirstSchObject(r); });
         o; o = ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& r) { return iterator->NextSchObject(r); })) {
        ComPtr<ISch_Parameter> p = o.as<ISch_Parameter>();
        WideString name, text;
        p->GetState_Name(name);
        p->GetState_Text(text);
        seen[WideToAnsiString(name)] = WideToAnsiString(text);
    }
    // The iterator goes back to the implementation that created it, and only after the loop has
    // ended.
    implementation->SchIterator_Destroy(iterator.get());
    const std::map<std::string, std::string> expected = {
        {"Kind", "old"}, {"Value", "10k"}, {"Netlist", "R@DESIGNATOR"}, {"Tolerance", "5%"}};
    EXPECT_EQ(seen, expected);
}

TEST(PW2000ModelLookup, ModelNamesGiveTheirFileStems) {
    const struct {
        const char* name;
        const char* stem;
    } cases[] = {
        {"BC547B", "BC547B"},
        {"MJE13005A1", "MJE13001"},  // the last digit stands for the last character kept
        {"MJE13005AB", "MJE13005"},
        {":Q1", "*"},
        {"2N2222:A", "2N2222"},
        {"AB-C", "ABC"},
        {"", "*"},
    };
    // A stem has at most eight characters. "MJE13005A1" is cut to "MJE13005", and its final digit
    // 1 then replaces the eighth character, giving "MJE13001"; "MJE13005AB" ends in a letter and
    // is only cut. A colon ends the name, hyphens are left out, and an empty result becomes "*".
    for (const auto& c : cases) EXPECT_EQ(ModelFileStem(c.name), c.stem) << c.name;
    for (const char* bad : {"../x.lib", "a/b", "..", "a\\b", ""}) EXPECT_FALSE(IsPlainFileName(bad)) << bad;
    EXPECT_TRUE(IsPlainFileName("power.lib"));
}

// Damaged model folders imported as a user does: every device ends with a
// component or a log line, and nothing is written outside the output folders.
TEST_F(PW2000Models, DamagedModelFilesNeverCrashHangOrWriteOutsideTheOutputFolder) {
    const std::string fixtures = std::string(PW_FIXTURES) + "models/";
    std::vector<std::pair<std::string, std::string>> files;
    // The length of the longest file sets how far the cuts below go.
    size_t longest = 0;
    for (const auto& entry : fs::directory_iterator(fixtures)) {
        files.emplace_back(entry.path().filename().string(), Read(entry.path().string()));
        longest = std::max(longest, files.back().second.size());
    }
    // The libraries are written once and serve all the imports; only the model folder changes from
    // one to the next.
    pwfixture::WriteFile(Path("DEVICE.LIB"), pwfixture::DeviceLibBytes(pwfixture::ModelDeviceLib()));
    pwfixture::WriteFile(Path("USER.LIB"), pwfixture::UserLibBytes(pwfixture::UserLib{}));
    // Each import has its own folder, so files left by one cannot affect another.
    auto import = [&](const std::string& name, const std::function<void(const std::string&)>& fill) {
        const std::string models = Path(name + "/models/");
        const std::string out = Path(name + "/out/");
        fs::create_directories(models);
        fill(models);
        ImportWithModels(models, out);
        for (const auto& entry : fs::recursive_directory_iterator(Path(name))) {
            const std::string path = entry.path().string();
            // rfind with position 0 tests for a prefix. The iterator gives the two folders
            // themselves without their closing slash, hence the comparisons with "/" added.
            EXPECT_TRUE(path.rfind(models, 0) == 0 || path.rfind(out, 0) == 0 || path + "/" == models || path + "/" == out)
                << name << ": " << path;
        }
        return out;
    };
    // Every file cut at the same place, every 29 bytes.
    for (size_t cut = 0; cut <= longest; cut += 29)
        import("cut" + std::to_string(cut), [&](const std::string& models) {
            // A file shorter than the cut is written whole, because substr stops at the end of the
            // text. The first cut, at 0, makes every file empty.
            for (const auto& [file, text] : files) schtest::WriteFile(models + file, text.substr(0, cut));
        });
    // Lines of 100,000 characters: a name, a ".PARAM" and a package line.
    const std::string longName(100000, 'B');
    import("long", [&](const std::string& models) {
        schtest::WriteFile(models + "BC547B.MOD", ".MODEL Q" + longName + " NPN(BF=1)\n");
        schtest::WriteFile(models + "MJE13001.MOD", "PKG:TO" + std::string(100000, '(') + "\n.PARAM QX " + longName + "\n");
        std::string pairs = "*{";
        // The names P0 to P19999 all differ, so none of them is refused as a duplicate.
        for (int i = 0; i < 20000; ++i) pairs += "P" + std::to_string(i) + "=1 ";
        schtest::WriteFile(models + "OPAMP1.SUB", pairs + "}\n.SUBCKT XOPAMP1 1\n.ENDS\n");
        // These are 100,000 empty power entries and 100,000 empty pin fields, none of which holds
        // a number.
        schtest::WriteFile(models + "GATE2.SUB", "PKG:DIP [" + std::string(100000, ';') + "] (" + std::string(100000, ',') +
                                                     ")\n.SUBCKT XGATE2 1\n.ENDS\n");
    });
    // A model file that is a folder counts as missing: the 'Q' device reads NPN.MOD.
    const std::string out = import("folder", [&](const std::string& models) {
        fs::create_directories(models + "BC547B.MOD");
        schtest::WriteFile(models + "NPN.MOD", ".MODEL Q2N2222 NPN(BF=100)\n");
    });
    ASSERT_TRUE(OpenServerDocument(out + "PW_BJTs.SchLib"));
    const std::string bjts = Dump(out + "PW_BJTs.SchLib");
    // The component is named after the .MODEL line without its leading Q, so this name proves that
    // NPN.MOD was read.
    EXPECT_NE(bjts.find("LibReference=\"NPN TRANS:2N2222\""), std::string::npos) << bjts;
}

// Names in a model file that lead out of the models folder are refused: an
// alias file, a ".PARAM ... FILE:" library and an XSIMCODE file beside it.
TEST_F(PW2000Models, NamesLeadingOutOfTheModelsFolderAreNotFollowed) {
    const std::string models = Path("models/"), out = Path("out/");
    fs::create_directories(models);
    schtest::WriteFile(models + "BC547B.MOD",
                       ".MODEL QBC547B NPN(BF=1 XSIMCODE(A={MODEL_PATH}../secret.txt))\n"
                       "ALIAS:Q../ESCAPE\n.MODEL QBC547X NPN\n"
                       ".PARAM QOUT FILE:../outside.lib\n");
    // These three files exist just where the names above lead. Without them a name that was
    // followed would find nothing, and the checks below would pass all the same.
    schtest::WriteFile(Path("ESCAPE.MOD"), ".MODEL QESC NPN\n");
    schtest::WriteFile(Path("outside.lib"), ".MODEL QOUT NPN\n");
    schtest::WriteFile(Path("secret.txt"), "not for the output folder\n");
    pwfixture::DeviceLib lib;
    lib.devices = {pwfixture::ModelDeviceLib().devices[0]};  // 'Q' with ALIAS:QBC547B
    pwfixture::WriteFile(Path("DEVICE.LIB"), pwfixture::DeviceLibBytes(lib));
    pwfixture::WriteFile(Path("USER.LIB"), pwfixture::UserLibBytes(pwfixture::UserLib{}));
    ImportWithModels(models, out);
    ASSERT_TRUE(OpenServerDocument(out + "PW_BJTs.SchLib"));
    const std::string dump = Dump(out + "PW_BJTs.SchLib");
    EXPECT_NE(dump.find("LibReference=\"NPN TRANS:BC547B\""), std::string::npos) << dump;
    // The second model stands after the refused alias in the same file, so a refused name must not
    // end the reading of the file.
    EXPECT_NE(dump.find("LibReference=\"NPN TRANS:BC547X\""), std::string::npos) << dump;
    // A followed name would show as TRANS:ESC or TRANS:OUT. The closing quote limits the match to
    // the whole name.
    for (const char* name : {"ESC\"", "OUT\""}) EXPECT_EQ(dump.find(std::string("TRANS:") + name), std::string::npos) << name;
    for (const auto& entry : fs::recursive_directory_iterator(out))
        EXPECT_EQ(entry.path().filename().string().find("secret"), std::string::npos) << entry.path();
    EXPECT_EQ(Read(Path("secret.txt")), "not for the output folder\n");
}

}  // namespace
