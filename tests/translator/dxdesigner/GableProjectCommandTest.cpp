// Gable in the real host: `quorin import` of DxDesigner project folders
// (sheets, PCB projects, the project group, the folder's library and the
// log) and `quorin dump` of what it wrote.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "GableTestHelper.h"
#include "RealData.h"
#include "SheetNetlist.h"

namespace {

using namespace gabletest;
namespace fs = std::filesystem;

class GableProjectCommand : public GableHost {
protected:
    GableProjectCommand() : GableHost(true) {}
    void SetUp() override {}  // quorin runs as a child; no host in this process

    // Imports a copy of the fixture folder; the folder it wrote.
    std::string Import(const std::string& fixture) {
        CopyFixture(fixture, work_ + fixture);
        if (fixture == "proj1") CopyFixture("proj1lib", work_ + "proj1lib");
        out_ = root_.path() + "out/";
        const Outcome run = Quorin({"import", work_ + fixture, "--out", out_});
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_TRUE(Contains(run.out, "  Importer: DxDesigner\n")) << run.out;
        return out_ + "Imported " + fixture + ".PrjGrp/";
    }
    std::string Dump(const std::string& path) {
        const Outcome dump = Quorin({"dump", path});
        EXPECT_EQ(dump.exitCode, 0) << path << "\n" << dump.err;
        return dump.out;
    }
    std::string out_;
};

// The first top-level line of a dump that starts with the kind and holds
// the text.
std::string Line(const std::string& dump, const std::string& kind, const std::string& part) {
    for (size_t at = 0; at < dump.size();) {
        const size_t end = dump.find('\n', at);
        const std::string line = dump.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (line.rfind(kind + " ", 0) == 0 && Contains(line, part)) return line;
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return {};
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(GableProjectCommand, AProjectFolderImportsIntoSheetsProjectsAndAGroup) {
    const std::string imported = Import("proj1");
    EXPECT_EQ(FilesIn(imported), (std::vector<std::string>{"proj1.LOG", "proj1.PrjGrp", "proj1.SchLib", "sub.1.SchDoc",
                                                           "top.1.SchDoc", "top.2.SchDoc", "top.PrjPcb",
                                                           "top.SchDoc"}));
    // Only the output folder beside it; wir/ and the other tool's project
    // file are left alone.
    EXPECT_EQ(FilesIn(out_), (std::vector<std::string>{"Imported proj1.PrjGrp"}));
    EXPECT_EQ(ReadFile(imported + "proj1.PrjGrp"),
              "[ProjectGroup]\nVersion=1.0\n\n[Project1]\nProjectPath=" + imported + "top.PrjPcb\n");

    // sub is placed by top.1: no project of its own.
    EXPECT_EQ(Dump(imported + "top.PrjPcb"),
              "Project top.PrjPcb (PCBPROJECT)\n"
              "Document top.SchDoc (SCH)\n"
              "Document sub.1.SchDoc (SCH)\n"
              "Document top.1.SchDoc (SCH)\n"
              "Document top.2.SchDoc (SCH)\n"
              "Document proj1.SchLib (SCHLIB)\n"
              "Generated proj1.LOG (TEXT)\n"
              "Setting Option 0 = 0\n"
              "Setting Option 9 = 0\n"
              "Setting Option 10 = 0\n"
              "Setting Further 1 = 0\n"
              "Setting Further 2 = 0\n");

    const std::string log = ReadFile(imported + "proj1.LOG");  // CR LF lines
    EXPECT_TRUE(Contains(log, "Project : proj1.PrjGrp")) << log;
    EXPECT_TRUE(Contains(log, "Section : Translate - " + work_ + "proj1\r\n")) << log;
    for (const char* sheet : {"sub.1", "top.1", "top.2"})
        EXPECT_TRUE(Contains(log, std::string("Section : Translate sheet - ") + sheet + "\r\n")) << log;
    // The alias of a library absent from this machine.
    EXPECT_TRUE(Contains(log, "Library directory does not exist - ")) << log;
    EXPECT_TRUE(Contains(log, "Warning : Unable to read symbol - and2 (instance 6 on sheet top.1): left out\r\n")) << log;
    EXPECT_TRUE(Contains(log, "Translate bus net label to text - A,B\r\n")) << log;
    EXPECT_TRUE(Contains(log, "Section : Translate library - " + work_ + "proj1\r\n")) << log;
    EXPECT_FALSE(Contains(log, "Exception thrown")) << log;
}

TEST_F(GableProjectCommand, SheetsHoldTheirComponentsNetsLabelsAndConnectors) {
    const std::string imported = Import("proj1");
    const std::string top1 = Dump(imported + "top.1.SchDoc");
    EXPECT_TRUE(Contains(top1, "FixedSetting1=1 FixedSetting2=0 FixedSetting3=0 FixedSetting4=1 FillRefreshCount=1"))
        << top1;
    EXPECT_TRUE(Contains(top1, "UseCustomSheet=True CustomX=17000mil CustomY=11000mil")) << top1;

    // I 1 lib:res 1 100 100 6 1: at (1000 mil, 1000 mil), two quarter turns, mirrored.
    const std::string res = Line(top1, "Component", "LibReference=\"RES.1\"");
    for (const char* part : {"Location=(1000mil,1000mil)", "DesignItemId=\"RES.1\"", "SourceLibraryName=\"proj1.SchLib\"",
                             "Orientation=2", "IsMirrored=True"})
        EXPECT_TRUE(Contains(res, part)) << part << "\n" << res;
    // Pin 1 numbered 7 on the symbol pin "#" 1,7: the second part.
    EXPECT_TRUE(Contains(Line(top1, "Component", "LibReference=\"DUAL.1\""), "CurrentPartID=2")) << top1;
    // No NETNAME: the instance's label names the ground object.
    const std::string ground = Line(top1, "PowerObject", "Text=\"GND\"");
    EXPECT_TRUE(Contains(ground, "Style=4")) << top1;
    EXPECT_TRUE(Contains(ground, "Orientation=3")) << ground;
    // The block: a sheet symbol named after symbol and instance, with its sheet.
    EXPECT_TRUE(Contains(top1, "Text=\"sub4\"")) << top1;
    EXPECT_TRUE(Contains(top1, "SheetFileName Location=(8000mil,3600mil) Text=\"sub.1.SchDoc\"")) << top1;
    // The ripper is a wire; the annotation symbol a template with the
    // instance's attribute as a label.
    EXPECT_TRUE(Contains(top1, "Wire Location=(10000mil,9000mil) Vertices=[(10000mil,9000mil) (10100mil,9000mil)]"))
        << top1;
    EXPECT_TRUE(Contains(top1, "Template Location=(13000mil,500mil)")) << top1;
    EXPECT_TRUE(Contains(top1, "Label Location=(13100mil,400mil) Text=\"me\"")) << top1;
    // A bus label on a wire is a free label; a label off its wire moves one
    // mil along it from its first end.
    EXPECT_TRUE(Contains(top1, "Label Location=(4500mil,6000mil) Text=\"A,B\"")) << top1;
    EXPECT_FALSE(Contains(top1, "NetLabel Location=(4500mil,6000mil)")) << top1;
    EXPECT_TRUE(Contains(top1, "NetLabel Location=(6001mil,10000mil) Text=\"LBL\"")) << top1;
    EXPECT_TRUE(Contains(top1, "NetLabel Location=(1500mil,1000mil) Text=\"DATA\"")) << top1;
    // CLK and DATA are shared with top.2: off-sheet connectors, CLK from the
    // off-sheet symbol placed on it, DATA at the end of its wire.
    EXPECT_TRUE(Contains(top1, "CrossSheetConnector Location=(1000mil,8000mil) Text=\"CLK\" Orientation=0")) << top1;
    EXPECT_TRUE(Contains(top1, "CrossSheetConnector Location=(1000mil,1000mil) Text=\"DATA\" Orientation=2")) << top1;
    EXPECT_EQ(Count(top1, "CrossSheetConnector"), 2u) << top1;
    EXPECT_EQ(Count(top1, "Port "), 0u) << top1;

    const std::string top2 = Dump(imported + "top.2.SchDoc");
    // DATA and data are one net name: one connector.
    EXPECT_EQ(Count(top2, "CrossSheetConnector"), 2u) << top2;
    EXPECT_TRUE(Contains(top2, "CrossSheetConnector Location=(1000mil,1000mil) Text=\"DATA\"")) << top2;
    EXPECT_TRUE(Contains(top2, "Text=\"CLK\" Orientation=2")) << top2;
    // The sibling library's symbol.
    EXPECT_TRUE(Contains(Line(top2, "Component", "CAP.1"), "SourceLibraryName=\"proj1lib.SchLib\"")) << top2;

    // The block's pins name the ports of sub.1: SIN from its net running
    // straight up (one port width below), SOUT from the port symbol.
    const std::string sub = Dump(imported + "sub.1.SchDoc");
    EXPECT_TRUE(Contains(sub, "Port Location=(1000mil,3700mil) Name=\"SIN\" Width=300mil Alignment=2 Style=5 IOType=0"))
        << sub;
    EXPECT_TRUE(Contains(sub, "Port Location=(8700mil,4000mil) Name=\"SOUT\" Width=300mil Alignment=2 Style=2 IOType=2"))
        << sub;
    EXPECT_EQ(Count(sub, "Port "), 2u) << sub;

    const std::string top = Dump(imported + "top.SchDoc");
    EXPECT_TRUE(Contains(top, "SheetSymbol Location=(500mil,3800mil) XSize=1000mil YSize=1000mil")) << top;
    EXPECT_TRUE(Contains(top, "SymbolUpdateCount=1")) << top;
    EXPECT_TRUE(Contains(top, "Text=\"top\"")) << top;
    EXPECT_TRUE(Contains(top, "Text=\"top.1.SchDoc;top.2.SchDoc\"")) << top;
    EXPECT_TRUE(Contains(top, "Sheet size 11500mil x 7600mil")) << top;
}

TEST_F(GableProjectCommand, FlatCyclicAndEmptyProjects) {
    {
        const std::string imported = Import("flat1");
        EXPECT_EQ(FilesIn(imported),
                  (std::vector<std::string>{"flat.1.SchDoc", "flat.PrjPcb", "flat1.LOG", "flat1.PrjGrp"}));
        const std::string project = Dump(imported + "flat.PrjPcb");
        EXPECT_TRUE(Contains(project, "Setting Further 2 = 0\nSetting FlatDesign = 3\n")) << project;
        // D -100 50 1600 1150: the content moves by (100, -50), the sheet
        // takes the extent's size.
        const std::string sheet = Dump(imported + "flat.1.SchDoc");
        EXPECT_TRUE(Contains(sheet, "CustomX=17000mil CustomY=11000mil")) << sheet;
        EXPECT_TRUE(Contains(sheet, "Vertices=[(1000mil,500mil) (2000mil,500mil)]")) << sheet;
        EXPECT_TRUE(Contains(sheet, "Label Location=(1100mil,1500mil) Text=\"hello\"")) << sheet;
        fs::remove_all(out_);
    }
    {
        // ping places pong and pong ping: the first link analysed stays.
        const std::string imported = Import("cycle1");
        EXPECT_TRUE(fs::exists(imported + "ping.PrjPcb"));
        EXPECT_FALSE(fs::exists(imported + "pong.PrjPcb"));
        EXPECT_EQ(ReadFile(imported + "cycle1.PrjGrp"),
                  "[ProjectGroup]\nVersion=1.0\n\n[Project1]\nProjectPath=" + imported + "ping.PrjPcb\n");
        const std::string project = Dump(imported + "ping.PrjPcb");
        EXPECT_TRUE(Contains(project, "Document ping.1.SchDoc (SCH)\nDocument pong.1.SchDoc (SCH)\n")) << project;
        EXPECT_FALSE(Contains(project, "FlatDesign")) << project;
        fs::remove_all(out_);
    }
    {
        const std::string imported = Import("empty1");
        EXPECT_EQ(FilesIn(imported), (std::vector<std::string>{"empty1.LOG", "empty1.PrjGrp"}));
        EXPECT_EQ(ReadFile(imported + "empty1.PrjGrp"), "[ProjectGroup]\nVersion=1.0\n");
    }
}

TEST_F(GableProjectCommand, TheRealProjectImportsItsSheetWithWiresAndLabels) {
    const std::string real = std::string(QUORIN_REALDATA_DIR) + "/dxdesigner/HarlemShake";
    QUORIN_NEED_REALDATA(real);
    ::unsetenv("SV_ROOT");
    ::unsetenv("VIA_DIR");
    fs::copy(real, work_ + "HarlemShake", fs::copy_options::recursive);
    out_ = root_.path() + "out/";
    const Outcome run = Quorin({"import", work_ + "HarlemShake", "--out", out_});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string imported = out_ + "Imported HarlemShake.PrjGrp/";
    EXPECT_EQ(FilesIn(imported), (std::vector<std::string>{"HarlemShake.LOG", "HarlemShake.PrjGrp",
                                                           "HarlemShakeDetector.1.SchDoc",
                                                           "HarlemShakeDetector.PrjPcb"}));
    // Its symbol libraries are not shipped: one line per placed symbol.
    std::ifstream sheetFile(real + "/sch/HarlemShakeDetector.1");
    // A segment's first label is its net label; labels of junctions and
    // instances make none.
    size_t instances = 0, segments = 0, labels = 0;
    char previous = 0;
    for (std::string line; std::getline(sheetFile, line);) {
        if (line.empty() || line[0] == '|') continue;
        instances += line.rfind("I ", 0) == 0;
        segments += line.rfind("S ", 0) == 0;
        labels += line.rfind("L ", 0) == 0 && previous == 'S' && line.find(',') == std::string::npos;
        previous = line[0];
    }
    ASSERT_GT(instances, 0u);
    const std::string log = ReadFile(imported + "HarlemShake.LOG");
    EXPECT_EQ(Count(log, "Unable to read symbol - "), instances) << log;
    // Each placed symbol's library is named as not found, inside the
    // project folder (its variables are not set here), never the current
    // folder; the project's own "DIR [p] ." line has no alias.
    std::ifstream iniFile(real + "/viewdraw.ini");
    size_t libraries = 0;
    for (std::string line; std::getline(iniFile, line);)
        libraries += line.rfind("DIR ", 0) == 0 && line.find('(') != std::string::npos;
    ASSERT_GT(libraries, 0u);
    EXPECT_EQ(Count(log, "Library directory does not exist - " + work_ + "HarlemShake/"), libraries) << log;
    EXPECT_EQ(Count(log, "Library directory does not exist - "), libraries) << log;
    EXPECT_TRUE(Contains(log, "Library directory does not exist - " + work_ + "HarlemShake/SymbolLibs/Connection")) << log;
    EXPECT_FALSE(Contains(log, "Exception thrown")) << log;
    // What is left out is counted: each placed symbol not found and each
    // missing library is a warning of the summary.
    EXPECT_EQ(Count(log, "Warning : Unable to read symbol - "), instances) << log;
    EXPECT_TRUE(Contains(run.out, "Errors: 0, warnings: " + std::to_string(instances + libraries) + ",")) << run.out;
    const std::string sheet = Dump(imported + "HarlemShakeDetector.1.SchDoc");
    EXPECT_EQ(Count(sheet, "\nWire "), segments) << sheet;
    EXPECT_GT(labels, 0u);
    EXPECT_EQ(Count(sheet, "\nNetLabel "), labels) << sheet;
    EXPECT_TRUE(Contains(Dump(imported + "HarlemShakeDetector.PrjPcb"), "Setting FlatDesign = 3")) << sheet;

    // The nets the saved sheet implies are the file's own: each net record's
    // segments (its J points joined by its S records, ten mils a unit) one
    // saved net, nets of one label one net. The file places no symbol the
    // project ships, so no pin takes part.
    std::map<std::string, quorintest::NetMembers> fileNets;
    {
        std::ifstream in(real + "/sch/HarlemShakeDetector.1");
        std::vector<std::pair<int64_t, int64_t>> joints;
        quorintest::NetMembers segments;
        std::string name, id;
        char previous = 0;
        auto close = [&] {
            if (!segments.empty()) fileNets[name.empty() ? "N" + id : name].insert(segments.begin(), segments.end());
            joints.clear();
            segments.clear();
            name.clear();
        };
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty() || line[0] == '|') continue;
            std::istringstream fields(line.substr(1));
            if (line[0] == 'N') {
                close();
                fields >> id;
            } else if (line[0] == 'J') {
                int64_t x = 0, y = 0;
                fields >> x >> y;
                joints.push_back({x * 100000, y * 100000});
            } else if (line[0] == 'S') {
                size_t a = 0, b = 0;
                fields >> a >> b;
                if (a >= 1 && b >= 1 && a <= joints.size() && b <= joints.size())
                    segments.insert(quorintest::SegmentMember(joints[a - 1].first, joints[a - 1].second,
                                                              joints[b - 1].first, joints[b - 1].second));
            } else if (line[0] == 'L' && previous == 'S' && name.empty() && line.find(',') == std::string::npos) {
                name = line.substr(line.rfind(' ') + 1);
            } else if (line[0] == 'I') {
                close();
            }
            previous = line[0];
        }
        close();
    }
    ASSERT_GT(fileNets.size(), 1u);
    const quorintest::SheetNetlist saved = quorintest::NetlistOfSheets(
        {imported + "HarlemShakeDetector.1.SchDoc"}, quorintest::NetScope::Flat, true);
    const quorintest::NetlistComparison nets = quorintest::CompareNets(saved.Nets, fileNets);
    EXPECT_EQ(nets.Equal, fileNets.size()) << nets.Report();
}

}  // namespace
