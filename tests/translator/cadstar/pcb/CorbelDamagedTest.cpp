// Damaged archives imported as libraries and layouts: every cut and a
// damaged copy of the handmade archives gives a saved document of what could
// be read, with the reader's problems in the file's log section, and never
// a failure.
#include <filesystem>

#include "CadstarTestHelper.h"
#include "CorbelTestSupport.h"
#include "CsImporterFile.h"
#include "TranslateUtils.h"

namespace {

using namespace corbeltest;

// Cuts small fixture archives at evenly spaced bytes, turns over bytes in one more copy, and runs
// each result through the importer classes directly, without the command line. In both fixtures a
// copy is written to the work folder, analysed, then imported into an output folder that has to
// exist first, and the test looks there for the saved document. Analyze comes before Import
// throughout. Cut PCB archives must also log a warning, which a recording log makes visible.
// Schematic designs and parts libraries have their own fixture, because what they must leave
// behind depends on what could be read.
class CorbelDamaged : public CorbelInstall {
protected:
    void SetUp() override { StartHost(); }

    // Imports bytes as the file kind; the lines logged.
    template <class File>
    std::vector<std::string> Import(const std::string& bytes, const std::string& name, const std::string& document) {
        // The output folder carries the name of the import, so a document saved by another import
        // cannot satisfy the check for this one, as long as name and document together are unique.
        const std::string path = work_ + name;
        WriteFile(path, bytes);
        const std::string out = work_ + "out-" + name + "/";
        std::filesystem::create_directories(out);
        ComPtr<cadstartest::TRecordingLog> log(new cadstartest::TRecordingLog("Document"));
        File file(path);
        EXPECT_NO_THROW({
            file.Analyze(nullptr);
            file.Import(nullptr, log.get(), out, nullptr);
        }) << name;
        EXPECT_TRUE(Exists(out + document)) << name;
        return log->Lines();
    }
};

// Goes by the recorded text alone: one line with ": 1 " anywhere in it is enough, so this depends
// on how TRecordingLog lays out its lines. No lines at all gives false.
bool HasWarning(const std::vector<std::string>& lines) {
    for (const std::string& l : lines)
        if (Contains(l, ": 1 ")) return true;
    return false;
}

TEST_F(CorbelDamaged, CutAndDamagedArchivesImportWhatCouldBeRead) {
    const struct {
        const char* fixture;
        bool library;
    } cases[] = {{"library_footprint.cpa", true}, {"layout_four_layers.cpa", false}};
    for (const auto& c : cases) {
        const std::string bytes = ReadFile(Fixture(c.fixture));
        const size_t lastClose = bytes.rfind(')');
        // Adding 1 keeps the step above zero for tiny files and the number of cuts at 30 or fewer:
        // 3000 bytes give a step of 101 and cuts at 0, 101 and so on to 2929. The first cut, at 0,
        // is an empty file.
        const size_t step = bytes.size() / 30 + 1;
        // Restarts for each fixture, so both write cut1.cpa and share its output folder; the
        // extensions .PcbLib and .PcbDoc keep their documents apart.
        int n = 0;
        for (size_t cut = 0; cut < bytes.size(); cut += step) {
            const std::string base = "cut" + std::to_string(++n);
            const std::string damaged = bytes.substr(0, cut);
            const auto lines = c.library ? Import<TPcbLibraryArchive>(damaged, base + ".cpa", base + ".PcbLib")
                                         : Import<TPcbDesignArchive>(damaged, base + ".cpa", base + ".PcbDoc");
            // substr leaves out the byte at cut, so a cut exactly at lastClose already loses the
            // final parenthesis and must be warned about. A later cut loses only what follows the
            // last record, and no warning is demanded.
            if (cut <= lastClose) {
                EXPECT_TRUE(HasWarning(lines)) << c.fixture << " cut at " << cut;
            }
        }
        // Every 23rd byte turned over.
        std::string flipped = bytes;
        // The first 20 bytes stay intact. The complement is computed as an int, hence the cast
        // back to char.
        for (size_t i = 20; i < flipped.size(); i += 23) flipped[i] = static_cast<char>(~flipped[i]);
        // The logged lines are dropped here: for this copy only the saved document and the absence
        // of an exception count.
        if (c.library) Import<TPcbLibraryArchive>(flipped, "flipped.cpa", "flipped.PcbLib");
        else Import<TPcbDesignArchive>(flipped, "flippedlayout.cpa", "flippedlayout.PcbDoc");
        ClearMessages();
    }
}

// Cut and damaged schematic designs, layouts with dimensions and parts
// libraries go through their roads without a failure; the designs keep the
// sheets they could read.
class CorbelDamagedSchematics : public CorbelInstall {
protected:
    void SetUp() override {
        AddCommandLine();
        StartHost();
    }
};

TEST_F(CorbelDamagedSchematics, CutDesignsDimensionsAndPartsLibrariesImportWhatCouldBeRead) {
    // These two libraries stay undamaged; they are what each damaged copy of the parts library is
    // resolved against.
    const std::string symbols = Fixture("parts_road_symbols.csa");
    const std::string footprints = Fixture("parts_road_footprints.cpa");
    const struct {
        const char* fixture;
        const char* extension;
    } cases[] = {{"sch_sheet_objects.csa", ".csa"}, {"sch_blocks.csa", ".csa"}, {"layout_dimensions.cpa", ".cpa"},
                 {"parts_road.lib", ".lib"}};
    // Counts on across the fixtures, so each copy has a file and an output folder of its own, and
    // the total can be checked at the end.
    int n = 0;
    for (const auto& c : cases) {
        const std::string bytes = ReadFile(Fixture(c.fixture));
        // At most 25 cuts per fixture: 1000 bytes give a step of 41 and cuts from 0 to 984. The
        // damaged copy is added to these.
        const size_t step = bytes.size() / 25 + 1;
        std::vector<std::string> copies;
        for (size_t cut = 0; cut < bytes.size(); cut += step) copies.push_back(bytes.substr(0, cut));
        std::string flipped = bytes;
        for (size_t i = 20; i < flipped.size(); i += 23) flipped[i] = static_cast<char>(~flipped[i]);
        copies.push_back(flipped);
        for (const std::string& damaged : copies) {
            const std::string name = "d" + std::to_string(++n);
            const std::string path = work_ + name + c.extension;
            WriteFile(path, damaged);
            const std::string out = work_ + "out-" + name + "/";
            std::filesystem::create_directories(out);
            ComPtr<cadstartest::TRecordingLog> log(new cadstartest::TRecordingLog("Document"));
            EXPECT_NO_THROW({
                if (std::string(c.extension) == ".csa") {
                    TSchDesignArchive file(path);
                    file.Analyze(nullptr);
                    file.Import(nullptr, log.get(), out, nullptr);
                    // Every sheet the archive still names is saved.
                    for (int i = 0; i < file.GetMessageCount(); ++i)
                        EXPECT_TRUE(Exists(out + file.GetMessage(i))) << c.fixture << " " << name;
                } else if (std::string(c.extension) == ".cpa") {
                    TPcbDesignArchive file(path);
                    file.Analyze(nullptr);
                    file.Import(nullptr, log.get(), out, nullptr);
                    EXPECT_TRUE(Exists(out + name + ".PcbDoc")) << name;
                } else {
                    TSchLibraryArchive sch(symbols);
                    sch.Analyze(nullptr);
                    TPcbLibraryArchive pcb(footprints);
                    pcb.Analyze(nullptr);
                    TPartLibrary file(path);
                    file.Analyze(nullptr);
                    // Takes pointers into sch and pcb, so both must be analysed before this and
                    // stay alive through Import. They are declared ahead of file and therefore
                    // destroyed after it.
                    file.ResolveLibraries({&sch.Archive}, {&pcb.Archive});
                    file.Import(nullptr, log.get(), out, nullptr);
                    // Checked in both directions: a part that was resolved must give a library,
                    // and a copy without resolved parts must not leave one behind.
                    EXPECT_EQ(Exists(out + name + ".SchLib"), file.ResolvedCount > 0) << name;
                }
            }) << c.fixture << " " << name;
            ClearMessages();
        }
    }
    // About 25 cuts and one damaged copy of each fixture were imported.
    EXPECT_GT(n, 4 * 20);
}

}  // namespace
