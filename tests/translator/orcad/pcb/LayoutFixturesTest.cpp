// The checked-in fixtures: each record file is what its description says,
// each loads into the list of its kind, and every cut and many damaged
// copies load to a status with a report line, never crashing or hanging.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>

#include "LayoutWriter.h"
#include "OrcadLoader.h"
#include "ReportManager.h"
#include "TrellisTestHelper.h"

namespace {

using namespace trellistest;
namespace fs = std::filesystem;

std::vector<uint8_t> FileBytes(const std::string& path) {
    const std::string s = ReadFile(path);
    return std::vector<uint8_t>(s.begin(), s.end());
}

std::vector<std::string> Descriptions() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(Fixture("")))
        if (e.path().extension() == ".txt") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

class LayoutFixtures : public TrellisInstall {
protected:
    int32_t LoadBytes(const std::vector<uint8_t>& bytes, TReportManager& report) {
        const std::string path = WorkFile("damaged.MAX", bytes);
        TOrcadLoader loader;
        loader.Report = &report;
        std::unique_ptr<TOrcadPCB> model = loader.Load(path, nullptr, 0);
        EXPECT_TRUE(model);
        return loader.Status;
    }
};

// A description's record file: a footprint library (.LLB) or a board.
std::string RecordFile(const std::string& n) {
    return Exists(Fixture(n + ".LLB")) ? Fixture(n + ".LLB") : Fixture(n + ".MAX");
}

TEST_F(LayoutFixtures, EachRecordFileIsWhatItsDescriptionSays) {
    const std::vector<std::string> names = Descriptions();
    ASSERT_GE(names.size(), 16u);
    for (const std::string& n : names)
        EXPECT_EQ(FileBytes(RecordFile(n)), layouttest::BytesOfDescription(Fixture(n + ".txt")))
            << n << ".MAX is out of date: run layoutfixture " << n << ".txt " << n << ".MAX";
}

TEST_F(LayoutFixtures, EachFixtureLoadsItsRecordsIntoTheirLists) {
    const struct {
        const char* file;
        size_t (*count)(TOrcadPCB&);
        size_t expected;
    } cases[] = {
        {"header_only", [](TOrcadPCB& m) { return m.Globals.size(); }, 1},
        {"global_record", [](TOrcadPCB& m) { return m.Globals.size(); }, 1},
        {"layer_record", [](TOrcadPCB& m) { return m.Layers.size(); }, 1},
        {"padstack_record", [](TOrcadPCB& m) { return m.Padstacks.size(); }, 1},
        {"footprint_record", [](TOrcadPCB& m) { return m.Footprints.size(); }, 1},
        {"package_record", [](TOrcadPCB& m) { return m.Packages.size(); }, 1},
        {"component_record", [](TOrcadPCB& m) { return m.Components.size(); }, 1},
        {"net_record", [](TOrcadPCB& m) { return m.Nets.size(); }, 1},
        {"connection_record", [](TOrcadPCB& m) { return m.Connections.size(); }, 1},
        {"obstacle_record", [](TOrcadPCB& m) { return m.Obstacles.size(); }, 1},
        {"text_record", [](TOrcadPCB& m) { return m.Texts.size(); }, 1},
        {"colour_record", [](TOrcadPCB& m) { return m.Colours.size(); }, 2},
        {"attribute_record", [](TOrcadPCB& m) { return m.Attributes.size(); }, 1},
        {"names_and_notes", [](TOrcadPCB& m) { return m.Names.size(); }, 4},
        {"end_record", [](TOrcadPCB& m) { return m.Nets.size(); }, 0},
    };
    for (const auto& c : cases) {
        TReportManager report;
        TOrcadLoader loader;
        loader.Report = &report;
        std::unique_ptr<TOrcadPCB> model = loader.Load(Fixture(std::string(c.file) + ".MAX"), nullptr, 0);
        ASSERT_TRUE(model) << c.file;
        EXPECT_EQ(loader.Status, 4) << c.file;
        EXPECT_EQ(c.count(*model), c.expected) << c.file;
        EXPECT_EQ(report.LoadWarningCount + report.LoadErrorCount, 0) << c.file;
    }
    // What the names bind to.
    TOrcadLoader loader;
    std::unique_ptr<TOrcadPCB> notes = loader.Load(Fixture("names_and_notes.MAX"), nullptr, 0);
    EXPECT_EQ(notes->NameAt(I32(notes->NetByNumber(1), 0)), "NET1");
    std::unique_ptr<TOrcadPCB> side = loader.Load(Fixture("attribute_record.MAX"), nullptr, 0);
    EXPECT_EQ(U16(side->ComponentAt(0), 36) & 0x200, 0x200);
    std::unique_ptr<TOrcadPCB> component = loader.Load(Fixture("component_record.MAX"), nullptr, 0);
    EXPECT_EQ(component->NameAt(I32(component->ComponentAt(0), 52)), "74HC00");
}

TEST_F(LayoutFixtures, EveryCutAndDamagedCopyLoadsToAStatusWithAReportLine) {
    std::mt19937 random(36);
    for (const std::string& n : Descriptions()) {
        const std::vector<uint8_t> whole = FileBytes(RecordFile(n));
        // Bytes after the end-of-file record are never read: cuts stop there.
        // Cuts fall on every byte near a record's start and on a stride
        // through the bodies.
        size_t end = 0;
        std::set<size_t> cuts;
        while (end + 4 <= whole.size()) {
            for (size_t near = 0; near < 8; ++near) cuts.insert(end + near);
            const size_t length = whole[end + 2] | (whole[end + 3] << 8);
            const bool last = whole[end] == 20 && whole[end + 1] == 0;
            end += 4 + length;
            if (last) break;
        }
        for (size_t at = 0; at < end; at += 13) cuts.insert(at);
        for (size_t cut : cuts) {
            if (cut >= std::min(end, whole.size())) continue;
            TReportManager report;
            const int32_t status = LoadBytes(std::vector<uint8_t>(whole.begin(), whole.begin() + cut), report);
            // The first record is the header (48 bytes): a cut inside it
            // stops before anything is read; later cuts say what went wrong.
            EXPECT_TRUE(IsLoadFailure(status)) << n << " cut at " << cut;
            if (cut >= 48) {
                EXPECT_FALSE(report.LoadErrors.empty()) << n << " cut at " << cut;
            }
        }
        for (int copy = 0; copy < 40; ++copy) {
            std::vector<uint8_t> bytes = whole;
            for (int flips = 0; flips < 3; ++flips) bytes[random() % bytes.size()] ^= static_cast<uint8_t>(1 + random() % 255);
            TReportManager report;
            const int32_t status = LoadBytes(bytes, report);
            // A damaged first record stops the load before anything is read.
            if (status == cLoadShortHeader || status == cLoadBadHeader || status == cLoadShortBody) {
                EXPECT_TRUE(!report.LoadErrors.empty() || report.LoadEvents.empty()) << n << " copy " << copy;
            }
        }
    }
}

}  // namespace
