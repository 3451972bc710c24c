// The parts-library road as the import wizard drives it: the symbol and
// footprint archives analysed, the parts library resolved against them and
// imported into a schematic library, read back with `quorin dump`.
#include <filesystem>

#include "CadstarTestHelper.h"
#include "CorbelTestSupport.h"
#include "CsImporterFile.h"
#include "CsSchComponentTranslator.h"
#include "RealData.h"

namespace {

using namespace corbeltest;
namespace fs = std::filesystem;

class CorbelPartsLibrary : public CorbelInstall {
protected:
    void SetUp() override {
        AddCommandLine();
        out_ = work_ + "out/";
        fs::create_directories(out_);
    }
    // Resolves the parts library against the archives and imports it; the
    // messages of the resolution and the import's log lines.
    void Run(const std::string& parts, const std::string& symbols, const std::string& footprints) {
        StartHost();
        TSchLibraryArchive sch(symbols);
        sch.Analyze(nullptr);
        TPcbLibraryArchive pcb(footprints);
        pcb.Analyze(nullptr);
        TPartLibrary lib(parts);
        lib.Analyze(nullptr);
        lib.ResolveLibraries({&sch.Archive}, {&pcb.Archive});
        resolved_ = lib.ResolvedCount;
        for (int32_t i = 0; i < lib.GetMessageCount(); ++i) messages_.push_back(lib.GetMessage(i));
        ComPtr<cadstartest::TRecordingLog> log(new cadstartest::TRecordingLog("Import"));
        lib.Import(nullptr, log.get(), out_, nullptr);
        log_ = log->Lines();
        StopHost();
    }
    std::string Dump(const std::string& name) {
        const Outcome dump = Quorin({"dump", out_ + name});
        EXPECT_EQ(dump.exitCode, 0) << dump.err;
        return dump.out;
    }
    std::string out_;
    int32_t resolved_ = 0;
    std::vector<std::string> messages_, log_;
};

// The lines of one component of a library dump, from its heading to the next.
std::string ComponentOf(const std::string& dump, const std::string& libReference) {
    const size_t at = dump.find("LibReference=\"" + libReference + "\"");
    if (at == std::string::npos) return std::string();
    const size_t start = dump.rfind('\n', at) + 1;
    const size_t next = dump.find("LibReference=\"", at + 1);
    const size_t end = next == std::string::npos ? dump.size() : dump.rfind('\n', next);
    return dump.substr(start, end - start);
}

size_t Count(const std::string& text, const std::vector<std::string>& parts) {
    size_t n = 0;
    for (const std::string& line : LinesWith(text, parts.front())) {
        bool all = true;
        for (const std::string& p : parts) all = all && Contains(line, p);
        n += all;
    }
    return n;
}

TEST_F(CorbelPartsLibrary, ResolvedPartsBecomeComponentsOfOneSchematicLibrary) {
    Run(Fixture("parts_road.lib"), Fixture("parts_road_symbols.csa"), Fixture("parts_road_footprints.cpa"));
    EXPECT_EQ(resolved_, 3);
    EXPECT_EQ(messages_, std::vector<std::string>{"parts_road.SchLib"});
    const std::string d = Dump("parts_road.SchLib");

    // The part whose symbol is in no archive makes no component; the new
    // library's own empty component is gone.
    EXPECT_TRUE(ComponentOf(d, "MISSING").empty()) << d;
    EXPECT_FALSE(Contains(d, "Component_1")) << d;

    const std::string res = ComponentOf(d, "RES");
    ASSERT_FALSE(res.empty()) << d;
    EXPECT_TRUE(Contains(res, "ComponentDescription=\"Resistor, 1%\"")) << res;
    EXPECT_TRUE(Contains(res, "PartCount=1")) << res;
    // Pins drawn along the lines that end at the terminals, relative to the
    // symbol's origin, numbered and typed by the pin map, named by the labels.
    EXPECT_EQ(Count(res, {"Pin ", "Location=(10mil,0mil)", "Name=\"In\"", "Designator=\"1\"", "PinLength=10mil",
                          "Orientation=2", "Electrical=0", "OwnerPartId=1"}),
              1u)
        << res;
    EXPECT_EQ(Count(res, {"Pin ", "Location=(40mil,0mil)", "Designator=\"2\"", "PinLength=10mil", "Orientation=0",
                          "Electrical=7"}),
              1u)
        << res;
    EXPECT_EQ(Count(res, {"Polygon ", "OwnerPartId=1"}), 1u) << res;
    // One parameter per name whatever its case, placed at its text location
    // when the symbol has one.
    EXPECT_EQ(Count(res, {"Parameter ", "Name=\"Value\" Text=\"10k\"", "IsHidden=False"}), 1u) << res;
    EXPECT_EQ(Count(res, {"Parameter ", "Name=\"Price\"", "IsHidden=True"}), 1u) << res;
    EXPECT_FALSE(Contains(res, "duplicate")) << res;
    EXPECT_EQ(Count(res, {"Designator ", "Text=\"R?\"", "IsHidden=False", "Location=(20mil,10mil)"}), 1u) << res;
    EXPECT_EQ(Count(res, {"Implementation ", "ModelName=\"FP1\"", "ModelType=\"PCBLIB\""}), 1u) << res;

    // Two gates: hidden designator, pins renamed by the pin names.
    const std::string pair = ComponentOf(d, "PAIR");
    ASSERT_FALSE(pair.empty()) << d;
    EXPECT_TRUE(Contains(pair, "PartCount=2")) << pair;
    EXPECT_EQ(Count(pair, {"Designator ", "Text=\"U?\"", "IsHidden=True"}), 1u) << pair;
    const struct {
        const char* designator;
        const char* electrical;
        const char* part;
    } pins[] = {
        {"A", "Electrical=1", "OwnerPartId=1"},
        {"2", "Electrical=2", "OwnerPartId=1"},
        {"C", "Electrical=2", "OwnerPartId=2"},
        {"4", "", "OwnerPartId=2"},
    };
    for (const auto& p : pins)
        EXPECT_EQ(Count(pair, {"Pin ", std::string("Designator=\"") + p.designator + "\"", p.electrical, p.part}), 1u)
            << p.designator << "\n" << pair;

    // A map of another length than the pins numbers none; no footprint, no implementation.
    const std::string unplaced = ComponentOf(d, "UNPLACED");
    ASSERT_FALSE(unplaced.empty()) << d;
    EXPECT_EQ(Count(unplaced, {"Pin ", "Designator=\"1\""}), 1u) << unplaced;
    EXPECT_EQ(Count(unplaced, {"Pin ", "Designator=\"2\""}), 1u) << unplaced;
    EXPECT_FALSE(Contains(unplaced, "Implementation ")) << unplaced;
    EXPECT_TRUE(Contains(unplaced, "Text=\"X?\"")) << unplaced;
}

TEST_F(CorbelPartsLibrary, APartsLibraryWhoseSymbolsAreNowhereMakesNoDocument) {
    const std::string empty = work_ + "empty.csa";
    WriteFile(empty, "(CADSTARSCM (HEADER (FORMAT LIBRARY 2 17) (RESOLUTION (METRIC HUNDREDTH MICRON))) (LIBRARY))\n");
    Run(Fixture("parts_road.lib"), empty, Fixture("parts_road_footprints.cpa"));
    EXPECT_EQ(resolved_, 0);
    EXPECT_TRUE(messages_.empty());
    // An empty section: no text and no sections below it.
    EXPECT_EQ(log_, std::vector<std::string>{"Import:"});
    EXPECT_FALSE(Exists(out_ + "parts_road.SchLib"));
}

// The library-export service's files: a format 31 parts library with its
// symbol and footprint archives.
TEST_F(CorbelPartsLibrary, TheRealFormat31LibraryImportsItsPart) {
    QUORIN_NEED_REALDATA(QUORIN_REALDATA_DIR);
    const std::string lib = WorkCopy(RealFile("UL_2014-04-28_22-43-04.lib"), "ul.lib");
    EXPECT_EQ(GetCADSTARFileKind(lib), cfkPartsLibrary);
    EXPECT_EQ(PartsLibraryFormat(lib), 31);
    Run(lib, RealFile("UL_2014-04-28_22-43-04.csa"), RealFile("UL_2014-04-28_22-43-04.cpa"));
    EXPECT_EQ(resolved_, 1);
    ASSERT_FALSE(log_.empty());
    EXPECT_TRUE(Contains(log_[0], "format 31")) << log_[0];
    const std::string d = Dump("ul.SchLib");
    const std::string part = ComponentOf(d, "ADCLK905BCPZ-R2");
    ASSERT_FALSE(part.empty()) << d;
    // As many pins as the symbol's terminals, each with its length from the
    // symbol's pin line; the footprint of the PCB library archive.
    const std::string symbols = ReadFile(RealFile("UL_2014-04-28_22-43-04.csa"));
    size_t terminals = 0;
    for (size_t at = symbols.find("(TERMINAL "); at != std::string::npos; at = symbols.find("(TERMINAL ", at + 1))
        ++terminals;
    EXPECT_EQ(LinesWith(part, "Pin ").size(), terminals) << part;
    EXPECT_EQ(Count(part, {"Pin ", "PinLength=600mil"}), terminals) << part;
    EXPECT_EQ(Count(part, {"Pin ", "Designator=\"VCC\""}), 1u) << part;
    EXPECT_EQ(Count(part, {"Implementation ", "ModelName=\"CP_16_3\"", "ModelType=\"PCBLIB\""}), 1u) << part;
}

// The pin-map type texts and the host types they give.
TEST(CorbelPinTypes, MapTextsGiveHostTypes) {
    const struct {
        const char* text;
        int32_t type;
    } cases[] = {{"I", 0}, {"TI", 0}, {"T", 1}, {"N", 2}, {"Q", 2}, {"Y", 2}, {"TD", 2}, {"P", 7}, {"U", -1}, {"i", -1}, {"", -1}};
    for (const auto& c : cases) EXPECT_EQ(PinTypeOfMapText(c.text), c.type) << c.text;
}

}  // namespace
