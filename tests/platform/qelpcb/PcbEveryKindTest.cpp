// A board with one object of every kind, built by a plug-in wholly through
// the runtime's PCB wrappers, saved by the host and loaded by a fresh one:
// every value the wrappers sent is kept, the wrappers fetch back every value
// they store, and the document's dump shows each kind.
#include <algorithm>
#include <filesystem>
#include <sstream>

#include "DynLib.h"
#include "HostApi.h"
#include "QelPcbTestHelper.h"

using namespace qelpcbtest;

namespace {

class PcbEveryKind : public QelPcbTest {
protected:
    void SetUp() override {
        QelPcbTest::SetUp();
        std::filesystem::copy_file(PCB_BUILDER_PATH, Install() + "System/PcbBuilder.dll",
                                   std::filesystem::copy_options::overwrite_existing);
        path_ = Folder() + "every.PcbDoc";
        Start();  // again, with the plug-in in place
    }

    // Runs a process of the plug-in; its answer.
    std::string Run(const char* process, const std::string& parameters = "") {
        char buffer[1024] = {};
        parameters.copy(buffer, sizeof buffer - 1);
        host::Host* h = host::CurrentHost();
        EXPECT_NE(h, nullptr);
        if (!h) return {};
        EXPECT_EQ(h->RunProcess(process, buffer, sizeof buffer), S_OK) << process;
        return buffer;
    }

    // The dump without its first line (the document's file name).
    std::string Objects(IServerDocument* doc) {
        std::string text = Dump(doc);
        return text.substr(text.find('\n') + 1);
    }

    std::string path_;
};

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
    return parts;
}

// The lines of a dump with a value that the other dump does not show the
// same: every Name=value of each line of `before` must stand in the same
// line of `after`. A value the host shows as its default only once it was
// stored (a designator's font size, say) may be added.
std::vector<std::string> LinesThatLostValues(const std::string& before, const std::string& after) {
    const auto b = Split(before, '\n'), a = Split(after, '\n');
    if (b.size() != a.size()) return {"line counts differ: " + std::to_string(b.size()) + " and " + std::to_string(a.size())};
    std::vector<std::string> lost;
    for (size_t i = 0; i < b.size(); ++i) {
        const auto have = Split(a[i], ' ');
        for (const std::string& token : Split(b[i], ' '))
            if (std::find(have.begin(), have.end(), token) == have.end()) {
                lost.push_back(b[i] + "\n  now: " + a[i]);
                break;
            }
    }
    return lost;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

TEST_F(PcbEveryKind, EveryValueSurvivesASaveAndAFreshHostsWrappers) {
    IServerDocument* doc = NewDocument("PCB", path_);
    ASSERT_NE(doc, nullptr);
    // 19 primitives and groups, a component, 8 dimensions, 2 classes, 2 rules.
    EXPECT_EQ(Run("PcbBuilder:BuildEveryKind"), "Objects=32");
    const std::string built = Objects(doc);
    ASSERT_EQ(Save(doc, path_), S_OK);

    Start();
    IServerDocument* loaded = Open(path_);
    ASSERT_NE(loaded, nullptr);
    const std::string afterLoad = Objects(loaded);
    EXPECT_EQ(afterLoad, built);

    // Overwritten with empty wrappers, nearly every object loses values ...
    const std::string answer = Run("PcbBuilder:RestoreEveryKind", "Restore=False");
    // With the host's own outline and designator texts, and the component's.
    EXPECT_EQ(answer, "Objects=38");
    const std::string wiped = Objects(loaded);
    size_t objectsChanged = 0;
    for (const std::string& line : Split(afterLoad, '\n'))
        objectsChanged += line.find(" #") != std::string::npos && wiped.find(line + "\n") == std::string::npos;
    EXPECT_GE(objectsChanged, 32u) << wiped;

    // ... and the fetched wrappers stored again give each one back whole.
    Start();
    loaded = Open(path_);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Run("PcbBuilder:RestoreEveryKind"), answer);
    EXPECT_EQ(Joined(LinesThatLostValues(afterLoad, Objects(loaded))), "");
}

TEST_F(PcbEveryKind, TheDumpShowsEachKindWithTheValuesTheWrappersGave) {
    ASSERT_NE(NewDocument("PCB", path_), nullptr);
    Run("PcbBuilder:BuildEveryKind");
    ASSERT_EQ(Save(documents_.back().get(), path_), S_OK);
    Start();
    IServerDocument* loaded = Open(path_);
    ASSERT_NE(loaded, nullptr);
    const std::string dump = Dump(loaded);
    // The host program prints the saved file the same way.
    const std::string install = InstallQuorin(Folder() + "user/");
    const RunResult printed = RunQuorin(install, Folder() + "user/", {"dump", path_});
    EXPECT_EQ(printed.exitCode, 0) << printed.err;
    EXPECT_EQ(printed.out, dump);
    const char* expected[] = {
        "Arcs (1)", "Pads (1)", "Vias (1)", "Tracks (1)", "Texts (1)", "Fills (1)", "Nets (1)", "Components (1)",
        "Polygons (1)", "Regions (1)", "Dimensions (8)", "Coordinates (1)", "Classes (2)", "Rules (2)",
        "Violations (1)", "Split planes (1)", "Board outline (2)",
        // A few values where the wrappers put them.
        "Name=\"GND\"", "Pattern=\"SOIC8\"", "Name=\"Component side\"", "Name=\"Room_U1\"",
        "Scope1Expression=\"InNet('It''s (odd)')\"", "Name=\"It's (odd)\"", "BoardDocument=\"panel.PcbDoc\"",
        "Layer InternalPlane1:", "NetName=\"GND\"", "QueryRuleConfinementConstraint.kind=1 QueryRuleConfinementConstraint.x1=",
        "QueryRuleConfinementConstraint.layer=BottomLayer",
    };
    for (const char* e : expected) EXPECT_NE(dump.find(e), std::string::npos) << e << "\n" << dump;
}

TEST_F(PcbEveryKind, ThePluginsStartUpReadsTheHostsMillimetreDigits) {
    IOptionsManager* raw = nullptr;
    ASSERT_EQ(host::CurrentHost()->Client()->GetOptionsManager(raw), S_OK);
    ComPtr<IOptionsManager> options = ComPtr<IOptionsManager>::attach(raw);
    IOptionsWriter* rawWriter = nullptr;
    ASSERT_EQ(options->GetOptionsWriter(u"QelPCB", rawWriter), S_OK);
    ComPtr<IOptionsWriter> writer = ComPtr<IOptionsWriter>::attach(rawWriter);
    ASSERT_EQ(writer->WriteString(u"SystemOptions", u"FractionalDigits_mm", u"4"), S_OK);
    writer = nullptr;
    options = nullptr;
    Start();  // the plug-in is loaded again, after the option was written
    using DigitsFn = int32_t (*)();
    auto digits = reinterpret_cast<DigitsFn>(
        ::GetProcAddress(::GetModuleHandle("PcbBuilder.dll"), "PcbBuilder_DigitsAtStart"));
    ASSERT_NE(digits, nullptr);
    EXPECT_EQ(digits(), 4);
}

}  // namespace
