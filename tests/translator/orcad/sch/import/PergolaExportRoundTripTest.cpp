// Designs of other formats and of our own written as Capture designs and
// read back: import, `quorin export` to a design, import again, compared
// sheet by sheet on the dumps of the two imports.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <regex>

#include "PergolaTestHelper.h"
#include "RealData.h"

namespace {

namespace fs = std::filesystem;
using pgtest::Contains;

// The lines of a dump that start with the kind, in order, without the
// library's name (the second import names it after the design written) and
// without colours (the record's palette does not hold every host colour).
std::vector<std::string> Lines(const std::string& dump, const std::string& kind) {
    return pgtest::DumpLines(dump, kind, {"SourceLibraryName=\"[^\"]*\" ", "Color=0x[0-9A-F]+ "});
}

class PergolaExportRoundTrip : public ::testing::Test {
protected:
    // The folder of the project the import made; empty when it failed.
    std::string Import(const std::string& file, const std::string& out) {
        const pgtest::Outcome run = quorin_.Run({"import", file, "--out", out});
        EXPECT_EQ(run.exitCode, 0u) << run.out << run.err;
        return run.exitCode == 0 ? out + "Imported " + fs::path(file).stem().string() + ".PrjPcb/" : std::string();
    }
    pgtest::Quorin quorin_;
};

// Two wires that meet at (40,60), the label "SIG" where they meet.
void LabelWhereWiresMeet(TDboDesign& d) {
    pgtest::FillLib1(d);
    auto* view = new TDboViewDirEntry(&d);
    view->Name = view->Schematics.ViewName = "SCHEMATIC1";
    d.AddView(view);
    auto* page = new TDboPage(&d);
    page->PageName = "A";
    view->Schematics.AddPage(page);
    pgtest::AddWire(d, *page, 10, 60, 40, 60);
    TDboWire* right = pgtest::AddWire(d, *page, 40, 60, 90, 60);
    auto* label = right->Aliases.AddNew();
    label->LocationX = 40, label->LocationY = 60, label->Name = "SIG";
}

TEST_F(PergolaExportRoundTrip, ALabelWhereWiresMeetComesBackOnce) {
    const std::string dsn = quorin_.Work() + "Meet.DSN";
    pgtest::SaveLibrary(dsn, LabelWhereWiresMeet);
    const std::string first = Import(dsn, quorin_.Work() + "first/");
    ASSERT_FALSE(first.empty());
    const std::string target = quorin_.Work() + "Meet2.DSN";
    const pgtest::Outcome run = quorin_.Run({"export", first + "Meet.PrjPcb", "--to", target});
    ASSERT_EQ(run.exitCode, 0u) << run.out << run.err;
    const std::string second = Import(target, quorin_.Work() + "second/");
    ASSERT_FALSE(second.empty());
    const std::vector<std::string> before = Lines(quorin_.Dump(first + "A.SchDoc"), "NetLabel");
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(Lines(quorin_.Dump(second + "A.SchDoc"), "NetLabel"), before);
}

// The values of one field of the lines, sorted.
std::vector<std::string> Field(const std::vector<std::string>& lines, const std::string& name) {
    std::vector<std::string> values;
    const std::regex field(" " + name + "=(\"[^\"]*\"|[^ ]*)");
    for (const std::string& line : lines) {
        std::smatch m;
        values.push_back(std::regex_search(line, m, field) ? m.str(1) : "<none>");
    }
    std::sort(values.begin(), values.end());
    return values;
}

// The real CADSTAR design of four sheets: every part comes back with its
// designator and library reference, and every label, port, power object and
// sheet symbol with its name.
TEST_F(PergolaExportRoundTrip, TheRealCadstarDesignComesBackWithItsParts) {
    const std::string csa = std::string(QUORIN_REALDATA_DIR) + "/cadstar/CC2511_USB_Dongle/CC2511_USB_Dongle_1_3.csa";
    QUORIN_NEED_REALDATA(csa);
#ifdef CORBEL_LIBRARY
    // The CADSTAR import plug-in beside the Capture one in the host's System folder.
    const fs::path system = fs::path(quorin_.Work()).parent_path().parent_path() / "install" / "System";
    fs::copy_file(CORBEL_LIBRARY, system / "Corbel.IWZ", fs::copy_options::overwrite_existing);
#else
    GTEST_SKIP() << "the CADSTAR import plug-in is not built";
#endif
    const std::string first = Import(csa, quorin_.Work() + "first/");
    ASSERT_FALSE(first.empty());
    const std::string target = quorin_.Work() + "Dongle.DSN";
    const pgtest::Outcome run = quorin_.Run({"export", first + "CC2511_USB_Dongle_1_3.PrjPcb", "--to", target});
    ASSERT_EQ(run.exitCode, 0u) << run.out << run.err;
    const std::string second = Import(target, quorin_.Work() + "second/");
    ASSERT_FALSE(second.empty());
    std::ifstream log(second + "Dongle.LOG");
    const std::string text((std::istreambuf_iterator<char>(log)), {});
    EXPECT_FALSE(Contains(text, "not found in the cache")) << text;
    size_t components = 0;
    const struct {
        const char* kind;
        const char* field;
    } kinds[] = {{"Component", "LibReference"}, {"  Designator", "Text"}, {"NetLabel", "Text"},
                 {"Port", "Name"},              {"PowerObject", "Text"},  {"  SheetName", "Text"}};
    for (const char* sheet : {"TOP LEVEL.SchDoc", "RF-SoC.SchDoc", "SoC Periferials.SchDoc", "VOLTAGE REGULATOR.SchDoc"}) {
        const std::string before = quorin_.Dump(first + sheet), after = quorin_.Dump(second + sheet);
        components += Lines(before, "Component").size();
        for (const auto& k : kinds)
            EXPECT_EQ(Field(Lines(after, k.kind), k.field), Field(Lines(before, k.kind), k.field))
                << sheet << " " << k.kind;
    }
    // The design's own count of its parts (its CADSTAR file places 59).
    EXPECT_EQ(components, 59u);
}

}  // namespace
