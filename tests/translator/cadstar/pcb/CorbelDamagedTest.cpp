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

class CorbelDamaged : public CorbelInstall {
protected:
    void SetUp() override { StartHost(); }

    // Imports bytes as the file kind; the lines logged.
    template <class File>
    std::vector<std::string> Import(const std::string& bytes, const std::string& name, const std::string& document) {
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
        const size_t step = bytes.size() / 30 + 1;
        int n = 0;
        for (size_t cut = 0; cut < bytes.size(); cut += step) {
            const std::string base = "cut" + std::to_string(++n);
            const std::string damaged = bytes.substr(0, cut);
            const auto lines = c.library ? Import<TPcbLibraryArchive>(damaged, base + ".cpa", base + ".PcbLib")
                                         : Import<TPcbDesignArchive>(damaged, base + ".cpa", base + ".PcbDoc");
            if (cut <= lastClose) {
                EXPECT_TRUE(HasWarning(lines)) << c.fixture << " cut at " << cut;
            }
        }
        // Every 23rd byte turned over.
        std::string flipped = bytes;
        for (size_t i = 20; i < flipped.size(); i += 23) flipped[i] = static_cast<char>(~flipped[i]);
        if (c.library) Import<TPcbLibraryArchive>(flipped, "flipped.cpa", "flipped.PcbLib");
        else Import<TPcbDesignArchive>(flipped, "flippedlayout.cpa", "flippedlayout.PcbDoc");
        ClearMessages();
    }
}

}  // namespace
