// Y-ZAN designs onto a new board through "LoadYZANPCBFile": the translate
// dialog confirmed by the test driver, the saved board checked with
// `quorin dump`, the event-router messages of the commit read from the
// host's board updates, the report, and damaged or unusual designs.
#include <gtest/gtest.h>

#include <regex>

#include "BarbicanTestHost.h"
#include "HostCommandLine.h"
#include "HostDocument.h"
#include "IniFiles.h"
#include "TestDriver.h"
#include "LayoutFaults.h"
#include "ReportManager.h"
#include "TranslateDialog.h"

namespace fs = std::filesystem;
using namespace barbican;
using barbican_test::ReadFile;
using barbican_test::TestHost;

namespace {

const std::string kFixtures = std::string(QUORIN_FIXTURES_DIR) + "/yzan/legacy/";

std::vector<std::string> Lines(const std::string& dump, const std::string& kind) {
    std::vector<std::string> lines;
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find_first_not_of(' ');
        if (at != std::string::npos && line.compare(at, kind.size() + 2, kind + " #") == 0) lines.push_back(line);
    }
    return lines;
}
bool Has(const std::string& line, const std::string& field) {
    return (" " + line + " ").find(" " + field + " ") != std::string::npos;
}
int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class BarbicanDesign : public ::testing::Test {
protected:
    void SetUp() override {
        module_ = new TLoadYZANPCBServerModule(host_.host->Client());
        module_->AddRef();
    }
    void TearDown() override {
        if (module_) module_->Release();
    }
    std::string Copy(const std::string& fixture) {
        const std::string to = host_.Work(fixture);
        fs::copy_file(kFixtures + fixture, to, fs::copy_options::overwrite_existing);
        return to;
    }
    std::string Write(const std::string& name, const std::string& content) {
        const std::string to = host_.Work(name);
        std::ofstream(to, std::ios::binary) << content;
        return to;
    }
    // Loads the file, the translate dialog answered by script (OK when none).
    void Load(const std::string& file, TModalScript script = nullptr) {
        TTestDriver driver;
        driver.QueueFileDialog({file});
        driver.QueueModal("Orvel Importer", script ? script : [](TFormDriver& f) { f.Click("ButtonOK"); });
        barbican::ICommandLauncher* launcher = nullptr;
        module_->Get_CommandLauncher(&launcher);
        ASSERT_NE(launcher, nullptr);
        EXPECT_NE(launcher->LaunchCommand("LoadYZANPCBFile", ("FileName=" + file).c_str(), 0, nullptr), 0);
        EXPECT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
        modalRuns_ = driver.ModalRuns();
    }
    // The event-router codes noted, in order.
    std::vector<int> EventCodes() const {
        std::vector<int> codes;
        for (const std::string& u : host_.host->BoardUpdates())
            if (u.rfind("EventRouter ", 0) == 0) codes.push_back(std::stoi(u.substr(12)));
        return codes;
    }
    std::string SaveAndDump(const std::string& path) {
        IServerDocumentView* view = nullptr;
        EXPECT_EQ(host_.host->Client()->GetCurrentView(view), S_OK);
        if (!view) return {};
        IServerDocument* raw = nullptr;
        view->GetOwnerDocument(raw);
        view->Release();
        ComPtr<IServerDocument> document = ComPtr<IServerDocument>::attach(raw);
        ComPtr<host::IHostDocumentFile> file;
        EXPECT_EQ(document->QueryInterface(host::IHostDocumentFile::IID, file.put_void()), S_OK);
        EXPECT_EQ(file->SaveToFile(AnsiToWide(path)), S_OK);
        file = nullptr;
        document = nullptr;
        module_->Release();
        module_ = nullptr;
        SetCurrentClient(nullptr);
        host::StopHost();
        std::vector<std::string> args = {"quorin", "dump", path};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        std::ostringstream out, err;
        EXPECT_EQ(host::RunCommandLine(static_cast<int>(argv.size()), argv.data(), host_.config, out, err), 0)
            << err.str();
        host::StopHost();
        BindPcbApi();
        return out.str();
    }
    TestHost host_{"barbican_design"};
    TLoadYZANPCBServerModule* module_ = nullptr;
    std::vector<TModalRunRecord> modalRuns_;
};

TEST_F(BarbicanDesign, DesignCommitsOntoTheNewBoard) {
    const std::string file = Copy("design1.pcb");
    std::string status;
    Load(file, [&](TFormDriver& f) {
        status = f.Text("LabelStatus");
        f.Click("ButtonOK");
    });
    EXPECT_EQ(status, "All layers mapped.");
    // 13, the commit (one 3 per pour, polygon and plane), the update
    // bracket around a repour pair per pour and filled polygon.
    EXPECT_EQ(EventCodes(), (std::vector<int>{13, 3, 3, 3, 14, 12, 7, 2, 3, 2, 3, 8, 10, 11}));
    // The repour pair comes from the board and carries the polygon; the
    // update bracket names the board.
    std::vector<std::string> notes;
    for (const std::string& u : host_.host->BoardUpdates())
        if (u.rfind("EventRouter ", 0) == 0) notes.push_back(std::regex_replace(u, std::regex("#[0-9]+"), "#n"));
    ASSERT_EQ(notes.size(), 14u);
    EXPECT_EQ(notes[5], "EventRouter 12 source=none destination=none data=board " + host_.Work("design1.pcb"));
    EXPECT_EQ(notes[7].rfind("EventRouter 2 source=board ", 0), 0u) << notes[7];
    EXPECT_NE(notes[7].find(" data=kind10 #n"), std::string::npos) << notes[7];
    EXPECT_EQ(notes[8], "EventRouter 3 source=none destination=none data=kind10 #n");

    const std::string report = ReadFile(host_.Work("design1.rpt"));
    for (const char* line : {"WARNING: Polygon Voids are not imported\r\n",
                             "Component X1 does not have PCB footprint definition and will be skipped\r\n",
                             "TOLVAR does not support copper ties between nets.\rSkipped import of polygon starting at:(",
                             "tying nets:\rGND\rAGND\r",
                             "Via Style Rule Of Net SIG Skipped: Via Style NOSUCHSTYLE Not Found\r\n"})
        EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;

    const std::string dump = SaveAndDump(host_.Work("design1.PcbDoc"));
    // The designator of U1: the attribute's place relative to the pattern.
    bool designator = false;
    for (const std::string& t : Lines(dump, "Text"))
        designator |= Has(t, "Text=\"U1\"") && Has(t, "X=11000000") && Has(t, "Y=5000000");
    EXPECT_TRUE(designator) << dump;
    // The pads on their nets, by pin name after the pad-to-pin map.
    const auto nets = Lines(dump, "Net");
    ASSERT_EQ(nets.size(), 4u) << dump;
    EXPECT_NE(dump.find("NetName=\"GND\""), std::string::npos) << dump;
    int onNets = 0;
    for (const std::string& p : Lines(dump, "Pad")) onNets += p.find("Net=") != std::string::npos && !Has(p, "Net=none");
    EXPECT_EQ(onNets, 6) << dump;

    const auto rules = Lines(dump, "Rule");
    auto ruleWith = [&](std::initializer_list<const char*> fields) {
        int n = 0;
        for (const std::string& r : rules) {
            bool all = true;
            for (const char* f : fields) all = all && Has(r, f);
            n += all;
        }
        return n;
    };
    // Board-wide 8 mil; only the 10 mil attribute becomes a layer rule.
    EXPECT_EQ(ruleWith({"RuleKind=0", "QueryRuleClearanceConstraint.gap=80000"}), 1) << dump;
    EXPECT_EQ(ruleWith({"RuleKind=0", "QueryRuleClearanceConstraint.gap=100000"}), 1) << dump;
    EXPECT_EQ(ruleWith({"RuleKind=0", "QueryRuleClearanceConstraint.gap=150000"}), 1) << dump;  // hole to hole
    EXPECT_EQ(ruleWith({"RuleKind=2"}), 1) << dump;
    EXPECT_EQ(ruleWith({"RuleKind=3"}), 1) << dump;
    EXPECT_EQ(ruleWith({"RuleKind=11"}), 1) << dump;  // the missing style makes none
    EXPECT_EQ(ruleWith({"RuleKind=22", "Name=\"R1\"", "QueryRuleConfinementConstraint.layer=TopLayer",
                        "QueryRuleConfinementConstraint.x1=9000000", "QueryRuleConfinementConstraint.y2=9000000"}),
              1)
        << dump;
    // The layer rule's scopes: layer 1 and tracks on both sides; the net
    // rules scoped by net name.
    const size_t layerRule = dump.find("QueryRuleClearanceConstraint.gap=100000");
    ASSERT_NE(layerRule, std::string::npos);
    const std::string scopes = dump.substr(layerRule, dump.find("Rule #", layerRule) - layerRule);
    EXPECT_EQ(Count(scopes, "Kind=2 Byte1=1 Byte2=0"), 2) << scopes;
    EXPECT_EQ(Count(scopes, "Kind=3 Byte1=0 Byte2=2"), 2) << scopes;
    EXPECT_EQ(Count(dump, "Name=\"VCC\" Kind=8"), 3) << dump;  // width, via style, length
    EXPECT_NE(dump.find("\"RCCR1\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"PWR\""), std::string::npos) << dump;
    // The pour, the polygon and the plane; the copper tie is not made.
    const auto polygons = Lines(dump, "Polygon");
    ASSERT_EQ(polygons.size(), 3u) << dump;
    // The pour and the polygon are poured when made and again at the end;
    // the plane once.
    EXPECT_TRUE(Has(polygons[0], "PourCount=2") && Has(polygons[0], "PolyValue1=120000")) << polygons[0];
    EXPECT_TRUE(Has(polygons[1], "PourCount=2")) << polygons[1];
    EXPECT_TRUE(Has(polygons[2], "PourCount=1") && Has(polygons[2], "Layer=InternalPlane1")) << polygons[2];
}

TEST_F(BarbicanDesign, CancelledDialogLeavesTheBoardEmpty) {
    const std::string file = Copy("design1.pcb");
    Load(file, [](TFormDriver& f) { f.Click("ButtonCancel"); });
    EXPECT_EQ(EventCodes(), (std::vector<int>{13}));
    const std::string dump = SaveAndDump(host_.Work("cancel.PcbDoc"));
    EXPECT_TRUE(Lines(dump, "Net").empty()) << dump;
    EXPECT_TRUE(Lines(dump, "Rule").empty()) << dump;
    EXPECT_TRUE(Lines(dump, "Component").empty()) << dump;
}

// A small design around one layer definition and its contents.
std::string SmallDesign(const std::string& units, const std::string& layerAttrs, const std::string& contents) {
    return "ORVEL_ASCII \"s\"\r\n(asciiHeader (fileUnits " + units + "))\r\n(library \"L\")\r\n(netlist \"N\")\r\n"
           "(pcbDesign \"d\"\r\n (layerDef \"Top\" (layerNum 1) (layerType Signal) " + layerAttrs + ")\r\n"
           " (layerContents (layerNumRef 1)\r\n" + contents + " )\r\n)\r\n";
}

std::vector<std::string> RuleLines(const std::string& dump, const std::string& kind) {
    std::vector<std::string> out;
    for (const std::string& r : Lines(dump, "Rule"))
        if (Has(r, "RuleKind=" + kind)) out.push_back(r);
    return out;
}

TEST_F(BarbicanDesign, BareClearanceValuesTakeTheFilesUnitsForEveryRule) {
    Load(Copy("clearance_bare.pcb"));
    const auto rules = RuleLines(SaveAndDump(host_.Work("bare.PcbDoc")), "0");
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_TRUE(Has(rules[0], "QueryRuleClearanceConstraint.gap=80000")) << rules[0];
    EXPECT_TRUE(Has(rules[1], "QueryRuleClearanceConstraint.gap=100000")) << rules[1];  // 10 mil, not 10 mm
}

TEST_F(BarbicanDesign, WithoutClearanceAttributesNoBoardRuleIsMade) {
    Load(Write("none.pcb", SmallDesign("Mil", "", "")));
    EXPECT_TRUE(RuleLines(SaveAndDump(host_.Work("none.PcbDoc")), "0").empty());
}

TEST_F(BarbicanDesign, MillimetreDesignLandsAtTheSamePlaces) {
    Load(Copy("design1_mm.pcb"));
    const std::string dump = SaveAndDump(host_.Work("mm.PcbDoc"));
    bool designator = false;
    for (const std::string& t : Lines(dump, "Text"))
        designator |= Has(t, "Text=\"U1\"") && Has(t, "X=11000000") && Has(t, "Y=5000000");
    EXPECT_TRUE(designator) << dump;
    const auto rules = RuleLines(dump, "0");
    int board = 0, layer = 0;
    for (const std::string& r : rules) {
        board += Has(r, "QueryRuleClearanceConstraint.gap=80000");
        layer += Has(r, "QueryRuleClearanceConstraint.gap=100000");
    }
    EXPECT_EQ(board, 1) << dump;
    EXPECT_EQ(layer, 1) << dump;
}

TEST_F(BarbicanDesign, RoomWithoutOutlineIsSkippedWithAReport) {
    Load(Copy("room_no_outline.pcb"));
    const std::string report = ReadFile(host_.Work("room_no_outline.rpt"));
    EXPECT_NE(report.find("Room R2 Skipped: It Has No Outline\r\n"), std::string::npos) << report;
    const std::string dump = SaveAndDump(host_.Work("room.PcbDoc"));
    EXPECT_TRUE(RuleLines(dump, "22").empty()) << dump;  // no half-made room rule
    EXPECT_EQ(dump.find("\"RCCR2\""), std::string::npos) << dump;
}

TEST_F(BarbicanDesign, PolygonOf600PointsKeepsTheFirst500) {
    Load(Copy("polygon600.pcb"));
    const std::string report = ReadFile(host_.Work("polygon600.rpt"));
    EXPECT_NE(report.find("Polygon With 600 Points Cut To 500\r\n"), std::string::npos) << report;
    const std::string dump = SaveAndDump(host_.Work("poly.PcbDoc"));
    ASSERT_EQ(Lines(dump, "Polygon").size(), 1u) << dump;
    // 500 vertices, closed on the first point.
    EXPECT_NE(dump.find("Outline (500 vertices): (0,0) (10000,10000)"), std::string::npos) << dump;
    // the 500th point is (499, 499 mod 7), then the closing first point
    EXPECT_NE(dump.find("(4990000,20000) (0,0)\n"), std::string::npos) << dump;
}

TEST_F(BarbicanDesign, DimensionsWithManyReferencesAreSkippedWithAReport) {
    std::string refs;
    for (int i = 0; i < 250; ++i) refs += " (dimensionRef (pt " + std::to_string(i) + " 0))";
    Load(Write("dims.pcb", SmallDesign("Mil", "", "  (dimension" + refs + ")\r\n  (line (pt 0 0) (pt 10 0))\r\n")));
    const std::string report = ReadFile(host_.Work("dims.rpt"));
    EXPECT_NE(report.find("Skipping Token dimension On Line"), std::string::npos) << report;
    const std::string dump = SaveAndDump(host_.Work("dims.PcbDoc"));
    EXPECT_EQ(Lines(dump, "Track").size(), 1u) << dump;  // what follows is still read
}

TEST_F(BarbicanDesign, EveryCutOfTheDesignLoadsWithoutHarm) {
    const std::string whole = ReadFile(kFixtures + "design1.pcb");
    ASSERT_NE(host_.NewBoard("PCB", "cuts.PcbDoc"), nullptr);  // every cut commits onto it
    int confirmed = 0;
    for (size_t cut = 59; cut < whole.size(); cut += 59) {
        const std::string name = "cut" + std::to_string(cut) + ".pcb";
        TTestDriver driver;
        driver.QueueModal("Orvel Importer", [&](TFormDriver& f) {
            ++confirmed;
            f.Click("ButtonOK");
        });
        driver.QueueModal("", [](TFormDriver& f) { f.SetModalResult(1); });
        driver.QueueModal("", [](TFormDriver& f) { f.SetModalResult(1); });
        EXPECT_TRUE(ImportFileIntoPcb(Write(name, whole.substr(0, cut)))) << cut;
        EXPECT_TRUE(fs::exists(host_.Work("cut" + std::to_string(cut) + ".rpt"))) << cut;
    }
    EXPECT_GT(confirmed, 20);  // the cuts past the root reach the dialog and commit
    // Nothing but the inputs and their reports in the folder.
    for (const auto& entry : fs::directory_iterator(host_.root / "work")) {
        const std::string ext = entry.path().extension().string();
        if (entry.path().filename().string().rfind("~$", 0) == 0) continue;  // the host's lock of the open board
        EXPECT_TRUE(ext == ".pcb" || ext == ".rpt") << entry.path();
    }
}

TEST_F(BarbicanDesign, DialogDefaultsConfigurationsAndReportLevels) {
    const std::string file = Copy("design1.pcb");
    const std::string cfg = host_.Work("saved.cfg");
    std::string firstStatus, afterEdit, afterLoad, detailEnabled;
    std::vector<std::string> requests;
    Load(file, [&](TFormDriver& f) {
        firstStatus = f.Text("LabelStatus");
        // Save Configuration through the host's dialog; clearing the report
        // boxes disables the detail level; Load restores them.
        TTestDriver* d = TTestDriver::Current();
        d->QueueFileDialog({cfg});
        f.Click("ButtonSaveConfig");
        f.Click("CheckBoxViewErrors");
        f.Click("CheckBoxViewWarnings");
        detailEnabled = f.Enabled("ComboBoxDetailLevel") ? "on" : "off";
        d->QueueFileDialog({cfg});
        f.Click("ButtonLoadConfig");
        afterLoad = f.Text("LabelStatus");
        detailEnabled += f.Enabled("ComboBoxDetailLevel") ? " on" : " off";  // the loaded boxes are ticked
        for (const TFileDialogRequest& r : d->FileDialogs())
            if (r.Title == "YDIF Configuaration File") requests.push_back(std::string(r.Save ? "save " : "open ") + r.FileName);
        f.Click("ButtonOK");
    });
    EXPECT_EQ(firstStatus, "All layers mapped.");
    EXPECT_EQ(detailEnabled, "off on");
    EXPECT_EQ(afterLoad, "All layers mapped.");
    // Both through the host's common dialog, starting at the file's ".cfg".
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].rfind("save ", 0), 0u) << requests[0];
    EXPECT_NE(requests[0].find("design1.cfg"), std::string::npos) << requests[0];
    EXPECT_EQ(requests[1].rfind("open ", 0), 0u) << requests[1];
    TIniFile saved(cfg);
    EXPECT_EQ(saved.ReadString("Layer", "Top", ""), "Top Layer");
    EXPECT_EQ(saved.ReadString("Layer", "Ground", ""), "Internal Plane 1");
    EXPECT_EQ(saved.ReadString("Report", "ReportViewErrors", ""), "True");
    EXPECT_EQ(saved.ReadString("Report", "ReportViewEvents", ""), "False");
    EXPECT_EQ(saved.ReadString("Report", "ReportDetailLevel", ""), "Normal");
    // The first run wrote the defaults.
    TIniFile ini(IniFilePath());
    TStringList keys;
    ini.ReadSection("Layer", keys);
    EXPECT_EQ(keys.Count(), 60);
    EXPECT_EQ(ini.ReadString("Layer", "Drill4", ""), LayerToString(68));
}

TEST_F(BarbicanDesign, PlaneLayersTakeTheirNetOrNoNetAndTheHostsDielectric) {
    Load(Write("planes.pcb",
               "ORVEL_ASCII \"p\"\r\n(library \"L\")\r\n(netlist \"N\" (net \"GND\"))\r\n(pcbDesign \"d\"\r\n"
               " (layerDef \"Ground\" (layerNum 3) (layerType Plane) (netNameRef \"GND\"))\r\n"
               " (layerDef \"Power\" (layerNum 4) (layerType Plane))\r\n)\r\n"));
    const std::string dump = SaveAndDump(host_.Work("planes.PcbDoc"));
    std::string ground, power;
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Layer InternalPlane1:", 0) == 0) ground = line;
        if (line.rfind("Layer InternalPlane2:", 0) == 0) power = line;
    }
    EXPECT_TRUE(Has(ground, "NetName=\"GND\"")) << dump;
    EXPECT_TRUE(Has(power, "NetName=\"(No Net)\"")) << dump;
    for (const char* field : {"CopperThickness=14000", "Material=\"FR-4\"", "Constant=4.8", "Height=126000"})
        EXPECT_TRUE(Has(ground, field)) << field << "\n" << ground;
}

const std::string kPictures = QUORIN_BINARY_DIR "/test-output/barbican-translate/";

TEST_F(BarbicanDesign, TranslateDialogRowsStatusAndLayout) {
    fs::create_directories(kPictures);
    std::unique_ptr<TTranslateDialog> dialog(CreateForm<TTranslateDialog>(nullptr));
    // Entry 0 is the no-layer entry and never shown; empty names neither.
    dialog->SetLayerList({{"", 0}, {"top", 0}, {"", 0}, {"Bottom", 0}, {"Odd1", 0}, {"Odd2", 0}});
    ASSERT_EQ(dialog->RowCount(), 4);
    EXPECT_EQ(dialog->RowLayers, (std::vector<TLayer>{1, 32, 0, 0}));  // case ignored in the defaults
    EXPECT_EQ(dialog->LabelStatus->Caption(), "2 layers not mapped.");
    EXPECT_EQ(dialog->ComboBoxTolvarLayers->Items()->Count(), 75);
    dialog->ChooseRowLayer(2, LayerToString(57));
    dialog->ChooseRowLayer(3, LayerToString(58));
    EXPECT_EQ(dialog->LabelStatus->Caption(), "All layers mapped.");
    // Save As Defaults skips rows that are not imported; Reset brings the
    // ini file's mapping back.
    dialog->ChooseRowLayer(1, "Not Imported");
    dialog->SaveAsDefaults();
    dialog->ResetToDefaults();
    EXPECT_EQ(dialog->RowLayers, (std::vector<TLayer>{1, 32, 57, 58}));
    EXPECT_EQ(dialog->ComboBoxTolvarLayers->Items()->Count(), 75);

    TLayerNameList list = {{"", 0}, {"TOP", 0}, {"Bottom", 0}, {"Odd1", 0}, {"Odd2", 0}};
    dialog->ApplyMapping(list);
    EXPECT_EQ(list[1].second, 1);
    EXPECT_EQ(list[4].second, 58);

    // Report levels: only the ticked categories take the level.
    TReportManager report;
    dialog->ComboBoxDetailLevel->SetItemIndex(3);  // "Detailed"
    dialog->CheckBoxViewWarnings->SetChecked(false);
    dialog->ApplyReportSettings(report);
    EXPECT_EQ(report.LoadErrorLevel, 4);
    EXPECT_EQ(report.ImportErrorLevel, 4);
    EXPECT_EQ(report.LoadWarningLevel, 2);
    EXPECT_EQ(report.ImportEventLevel, 0);

    dialog->Show();
    EXPECT_TRUE(SaveControlImage(dialog.get(), kPictures + "options.png"));
    EXPECT_GT(fs::file_size(kPictures + "options.png"), 1000u);
    for (const std::string& fault : quorintest::LayoutFaults(dialog.get())) ADD_FAILURE() << fault;
}

TEST_F(BarbicanDesign, CancelWithTheLayerBoxShownEndsTheCommit) {
    const std::string file = Copy("design1.pcb");
    bool shown = false;
    Load(file, [&](TFormDriver& f) {
        f.Command("clickcell", "StringGridAssociations", "2,0");
        shown = f.Visible("ComboBoxTolvarLayers");
        f.Click("ButtonCancel");
    });
    EXPECT_TRUE(shown);
    ASSERT_FALSE(modalRuns_.empty());
    EXPECT_EQ(modalRuns_.front().Result, mrCancel);
    EXPECT_EQ(EventCodes(), (std::vector<int>{13}));
    const std::string dump = SaveAndDump(host_.Work("cancelbox.PcbDoc"));
    EXPECT_TRUE(Lines(dump, "Rule").empty()) << dump;
    EXPECT_TRUE(Lines(dump, "Net").empty()) << dump;
}

TEST_F(BarbicanDesign, MissingSectionsAreReported) {
    const struct {
        const char* name;
        const char* body;
        const char* line;
    } cases[] = {{"nolib.pcb", "(netlist \"N\")\r\n(pcbDesign \"d\")\r\n", "The File Has No Library Section\r\n"},
                 {"nonet.pcb", "(library \"L\")\r\n(pcbDesign \"d\")\r\n", "The File Has No Netlist Section\r\n"},
                 {"nodesign.pcb", "(library \"L\")\r\n(netlist \"N\" (net \"A\"))\r\n", "The File Has No Design Section\r\n"}};
    for (const auto& c : cases) {
        TTestDriver driver;
        driver.QueueModal("Orvel Importer", [](TFormDriver& f) { f.Click("ButtonOK"); });
        driver.QueueModalResult("YDIF Translator", 1);
        EXPECT_TRUE(ImportFileIntoPcb(Write(c.name, std::string("ORVEL_ASCII \"x\"\r\n") + c.body))) << c.name;
        const std::string report = ReadFile(host_.Work(std::string(c.name).replace(std::string(c.name).size() - 3, 3, "rpt")));
        EXPECT_NE(report.find(c.line), std::string::npos) << c.name << "\n" << report;
        EXPECT_EQ(Count(report, "The File Has No"), 1) << c.name << "\n" << report;
    }
}

// A netlist read after the design takes the place of the one before it
// for what follows (its nets are the board's), while the design keeps the
// netlist it was read with: its pads go onto the nets by that one's nodes.
TEST_F(BarbicanDesign, ASecondNetlistAfterTheDesignIsBuiltAndTheDesignKeepsItsOwn) {
    Load(Copy("second_netlist_after_design.pcb"));
    const std::string report = ReadFile(host_.Work("second_netlist_after_design.rpt"));
    // Lines are numbered as in the loader's other report lines: by the line
    // breaks before the section (the second netlist starts the 33rd line).
    EXPECT_NE(report.find("Netlist N2 On Line 32 Replaces Netlist N1; What Was Read Before It Keeps N1\r\n"),
              std::string::npos)
        << report;
    const std::string dump = SaveAndDump(host_.Work("second.PcbDoc"));
    std::vector<std::string> names;
    for (const std::string& n : Lines(dump, "Net"))
        for (const char* name : {"A", "B", "C"})
            if (n.find(std::string("Name=\"") + name + "\"") != std::string::npos) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "C"})) << dump;
    // R1's pad 1 is on A by the first netlist's node; B is no net of the
    // board, so pad 2 is on none.
    std::vector<std::string> onNets;
    for (const std::string& p : Lines(dump, "Pad"))
        if (!Has(p, "Net=(none)")) onNets.push_back(p);
    ASSERT_EQ(onNets.size(), 1u) << dump;
    EXPECT_TRUE(Has(onNets[0], "Name=\"1\"")) << onNets[0];
}

// Sections read again, before or after the design: each import ends with a
// report, naming a netlist or library that replaced an earlier one.
TEST_F(BarbicanDesign, SectionsReadAgainAreReportedAndKeptForWhatWasReadWithThem) {
    const std::string library = "(library \"L1\" (padStyleDef \"P\" (holeDiam 35)))\r\n";
    const std::string design = "(pcbDesign \"d\"\r\n (layerDef \"Top\" (layerNum 1) (layerType Signal))\r\n"
                               " (layerContents (layerNumRef 1) (line (pt 0 0) (pt 10 0) (netNameRef \"A\")))\r\n)\r\n";
    const struct {
        const char* name;
        std::string body;
        const char* line;  // nullptr: no line on sections read again
    } cases[] = {
        {"nets_twice.pcb", library + "(netlist \"N1\" (net \"A\"))\r\n(netlist \"N2\" (net \"A\"))\r\n" + design,
         "Netlist N2 On Line 3 Replaces Netlist N1; What Was Read Before It Keeps N1\r\n"},
        {"nets_around.pcb", library + "(netlist \"N1\" (net \"A\"))\r\n" + design + "(netlist \"N2\")\r\n",
         "Netlist N2 On Line 7 Replaces Netlist N1; What Was Read Before It Keeps N1\r\n"},
        {"library_around.pcb", library + "(netlist \"N\" (net \"A\"))\r\n" + design + "(library \"L2\")\r\n",
         "Library L2 On Line 7 Replaces Library L1; What Was Read Before It Keeps L1\r\n"},
        // The design read before any library sees the empty one a file starts with.
        {"library_after.pcb", "(netlist \"N\" (net \"A\"))\r\n" + design + library, nullptr},
    };
    for (const auto& c : cases) {
        TTestDriver driver;
        driver.QueueModal("Orvel Importer", [](TFormDriver& f) { f.Click("ButtonOK"); });
        driver.QueueModalResult("YDIF Translator", 1);
        EXPECT_TRUE(ImportFileIntoPcb(Write(c.name, "ORVEL_ASCII \"x\"\r\n" + c.body))) << c.name;
        std::string rpt = c.name;
        const std::string report = ReadFile(host_.Work(rpt.replace(rpt.size() - 3, 3, "rpt")));
        EXPECT_EQ(Count(report, " Replaces "), c.line ? 1 : 0) << c.name << "\n" << report;
        if (c.line) EXPECT_NE(report.find(c.line), std::string::npos) << c.name << "\n" << report;
        EXPECT_EQ(Count(report, "The File Has No"), 0) << c.name << "\n" << report;
    }
}

TEST(BarbicanDetailLevels, TextsToNumbers) {
    const std::pair<const char*, int> cases[] = {{"None", 0}, {"Brief", 1}, {"Normal", 2}, {"Full", 3}, {"Detailed", 4}, {"x", 2}};
    for (const auto& [text, level] : cases) EXPECT_EQ(DetailLevelOf(text), level) << text;
}

}  // namespace
