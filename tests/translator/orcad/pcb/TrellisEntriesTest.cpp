// Trellis's entry points in a host started by the test: recognition by
// name field and extension, the wizard's analysis (layer-map defaults and
// the document it lists), and the model TrellisPcbData hands out.
#include <gtest/gtest.h>

#include "DynLib.h"
#include "LayoutWriter.h"
#include "OrcadEntries.h"
#include "OrcadFile.h"
#include "OrcadFiles.h"
#include "OrcadLayerMap.h"
#include "RT_PCB.h"
#include "TrellisTestHelper.h"

namespace {

using layouttest::TLayoutWriter;
using namespace trellistest;

// Each test gets a running host from SetUp. Rows flattens a layer map into plain values, so that a
// mismatch prints as readable names.
class TrellisEntries : public TrellisInstall {
protected:
    void SetUp() override { StartHost(); }

    struct TRow {
        std::string name;
        int32_t number;
        uint8_t kind;
        std::string layer;
    };
    // The cast is unchecked, so it holds only while the map stores nothing but TOrcadLayerMapping.
    // The host layer becomes its display name, the form the expected table uses.
    static std::vector<TRow> Rows(TOrcadLayerMap& map) {
        std::vector<TRow> rows;
        for (int32_t i = 0; i < map.Count(); ++i) {
            auto* m = static_cast<TOrcadLayerMapping*>(map.Mappings.Items(i));
            WideString name;
            int32_t layer = 0;
            m->GetName(name);
            m->GetLayer(layer);
            rows.push_back({WideToAnsiString(name), m->OrcadLayerNumber, m->OrcadLayerType,
                            LayerToString(LayerFromInteger(layer))});
        }
        return rows;
    }
};

TEST_F(TrellisEntries, RecognisesTheNameFieldAndTheExtension) {
    auto file = [&](const std::string& name, const std::string& header) {
        TLayoutWriter w;
        w.Header(header).Global(0.001, 0).End();
        return WorkFile(name, w.Bytes());
    };
    const struct {
        std::string path;
        bool max, llb;
    } cases[] = {
        {file("a.MAX", "OrCAD Layout"), true, false},
        {file("b.max", "OrCAD Layout"), true, false},  // the extension's case is ignored
        {file("c.LLB", "OrCAD Layout"), false, true},
        {file("d.MAX", "ORCAD Layout"), false, false},  // the name's is not
        {file("e.MAX", "Layout by OrCAD"), true, false},
        {file("f.MAX", std::string(35, 'x') + "OrCAD"), true, false},  // anywhere in the 40 bytes
        {WorkFile("g.MAX", {1, 0, 44, 0, 'O', 'r', 'C', 'A', 'D'}), false, false},  // fewer than 44 bytes
        {work_ + "missing.MAX", false, false},
    };
    // Each path is tried with both extensions: c.LLB must be refused as .MAX as well as accepted
    // as .LLB.
    for (const auto& c : cases) {
        EXPECT_EQ(IsValidOrcadFile(c.path, ".MAX"), c.max) << c.path;
        EXPECT_EQ(IsValidOrcadFile(c.path, ".LLB"), c.llb) << c.path;
    }
}

TEST_F(TrellisEntries, TheAnalysisProposesHostLayersAndListsTheBoard) {
    TLayoutWriter w;
    w.Header().Global(0.001, 9);  // one more than the file holds
    w.Layer("ANY", 0);
    w.Layer("Bottom2", 1).Layer("BOTTOM", 1).Layer("top", 1).Layer("PWR", 2).Layer("GND", 2);
    w.Layer("SMTOP", 4).Layer("NOTES10", 4).Layer("NOTES9", 4);
    w.End();
    const std::string path = WorkFile("layers.MAX", w.Bytes());
    TOrcadLayerMap map;
    ComPtr<IStringsWrapper> names = NewStringsWrapper();
    AnalyzeOrcadFile(path, "PCB", nullptr, &map, names.get());
    const std::vector<TRow> rows = Rows(map);
    // Nine layers are written but eight rows come back: ANY, of kind 0, gets none. A wrong count
    // stops here, before the fixed indexes below.
    ASSERT_EQ(rows.size(), 8u);
    // Case is ignored, as top shows, and Bottom2 is not taken for the bottom layer. Planes and
    // notes are not numbered in file order, which would make PWR plane 1, nor in plain character
    // order, which would put NOTES10 before NOTES9.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Bottom2", "Mid Layer 1"},   {"BOTTOM", "Bottom Layer"},      {"top", "Top Layer"},
        {"PWR", "Internal Plane 2"},  {"GND", "Internal Plane 1"},     {"SMTOP", "Top Solder Mask"},
        {"NOTES10", "Mechanical Layer 2"}, {"NOTES9", "Mechanical Layer 1"}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(rows[i].name, expected[i].first);
        EXPECT_EQ(rows[i].number, static_cast<int32_t>(i + 1));
        EXPECT_EQ(rows[i].layer, expected[i].second) << rows[i].name;
    }
    EXPECT_EQ(rows[3].kind, cOrcadLayerPlane);
    EXPECT_EQ(rows[5].kind, cOrcadLayerDocumentation);
    int32_t count = 0;
    names->GetCount(count);
    ASSERT_EQ(count, 1);
    WideString listed;
    names->Get(0, listed);
    EXPECT_EQ(WideToAnsiString(listed), "layers.PcbDoc");
}

TEST_F(TrellisEntries, AFailedLoadListsNothing) {
    TLayoutWriter w;
    // The bytes read, low byte first, as record type 11 and length 44, with only two bytes
    // following. End is left out, so nothing after them can pass for the rest of the body.
    w.Header().Global(0.001, 1).Raw({11, 0, 44, 0, 1, 2});  // a body cut short
    const std::string path = WorkFile("cut.MAX", w.Bytes());
    // Recognition must accept the file, or the empty list below could come from a refused header
    // instead of the failed load.
    ASSERT_TRUE(IsValidOrcadFile(path, ".MAX"));
    TOrcadLayerMap map;
    ComPtr<IStringsWrapper> names = NewStringsWrapper();
    AnalyzeOrcadFile(path, "PCB", nullptr, &map, names.get());
    // Starts at -1 so that a GetCount that writes nothing cannot pass for an empty list.
    int32_t count = -1;
    names->GetCount(count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(LoadPcbData(path), nullptr);
}

TEST_F(TrellisEntries, TrellisPcbDataHandsOutAModelTheCallerGivesBack) {
    AddSystemLibrary("Trellis.dll");
    HMODULE trellis = LoadLibrary(system_ + "Trellis.dll");
    ASSERT_NE(trellis, nullptr) << LastDynLibError();
    using TData = TOrcadPCB* (*)(const char*);
    using TFree = void (*)(TOrcadPCB*);
    // The compiler cannot check these casts: TData and TFree must match the exported signatures.
    // The third export is data, so its address is already the text.
    auto data = reinterpret_cast<TData>(GetProcAddress(trellis, "TrellisPcbData"));
    auto release = reinterpret_cast<TFree>(GetProcAddress(trellis, "TrellisFreePcbData"));
    auto description = reinterpret_cast<const char*>(GetProcAddress(trellis, "TrellisModuleDescription"));
    ASSERT_TRUE(data && release && description);
    // Both strings take an explicit length of 19: 18 visible characters and the terminating zero,
    // which is compared too.
    EXPECT_EQ(std::string(description, 19), std::string("||Orcad (*.MAX)|||\0", 19));
    TOrcadPCB* model = data(Fixture("net_record.MAX").c_str());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->Nets.size(), 1u);
    EXPECT_EQ(model->NameAt(I32(model->NetByNumber(1), 0)), "CLK");
    // The model goes back through the module that made it, after the last read and before
    // FreeLibrary, since release points into that module.
    release(model);
    EXPECT_EQ(data((work_ + "missing.MAX").c_str()), nullptr);
    FreeLibrary(trellis);
}

}  // namespace
