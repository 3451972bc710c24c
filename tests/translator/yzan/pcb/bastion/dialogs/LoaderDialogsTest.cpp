// The loader roads with their dialogs, as a user meets them: the loader
// asks for the loading options and the layer mapping and builds the board
// on the layers chosen (read back from the saved document), Cancel in
// either dialog stops the import, with the dialogs off nothing is shown and
// a layer the defaults do not know keeps its objects, and the boards are
// told and refreshed as the host expects after an import.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include <nlohmann/json.hpp>

#include "BastionTestHelper.h"
#include "Forms.h"
#include "RT_ClientServerInterface.h"
#include "RT_PCB.h"
#include "RT_PcbBinding.h"
#include "RT_PcbObjects.h"
#include "RT_PcbPrimitives.h"
#include "TestDriver.h"
#include "UserOptions.h"
#include "YZANAdapters.h"
#include "YZANFileAdapters.h"
#include "YZANFileStructure.h"
#include "YZANImport.h"
#include "YZANImptPreference.h"
#include "YZANLogReport.h"
#include "YZANServerModule.h"

namespace {

using namespace bastiontest;
using Json = nlohmann::json;

const std::string kPictures = QUORIN_BINARY_DIR "/test-output/bastion-dialogs/";

std::string Id(uint8_t legacy) { return LayerToStringById(LegacyLayerToLayer(legacy)); }

// Layer of each track of a saved board, by its width in host units.
std::map<int64_t, std::string> TrackLayers(const std::string& document) {
    std::map<int64_t, std::string> layers;
    const Json saved = Json::parse(ReadFile(document));
    for (const Json& o : saved.at("objects"))
        if (o.value("kind", "") == "Track") layers[o.at("fields").at("Width").get<int64_t>()] = o.at("fields").at("Layer");
    return layers;
}

class LoaderDialogs : public BastionInstall {
protected:
    void SetUp() override {
        StartHost();
        InitYZANImptPreferenceUnit();
        static const bool mapped = [] {
            MapYZANFileAdapters();
            MapFileStructureAdapters();
            return true;
        }();
        (void)mapped;
        std::filesystem::create_directories(kPictures);
    }
    void TearDown() override {
        FinalizeYZANImptPreferenceUnit();
        StopHost();
    }
    // The board's updates since the start, for documents whose path ends so.
    std::vector<std::string> Updates(const std::string& fileName) const {
        std::vector<std::string> updates;
        for (const std::string& u : host_->BoardUpdates()) {
            const size_t colon = u.find(": ");
            if (colon != std::string::npos && u.substr(0, colon).ends_with(fileName)) updates.push_back(u.substr(colon + 2));
        }
        return updates;
    }
};

// A translate dialog of the test's: maps every layer to one host layer and
// answers the report switches it was given.
class TFixedDialog : public TTranslateDialogLink {
public:
    struct Seen {
        std::string fileName;
        std::vector<std::string> names;
        int shown = 0;
    };
    TFixedDialog(Seen& seen, bool accept, TV7_Layer layer) : seen_(seen), accept_(accept), layer_(layer) {}
    void SetFileName(const AnsiString& fileName) override { seen_.fileName = fileName; }
    // Entry 0 is no layer (the reader names it after the pad styles' 0).
    void LoadLayers(const std::vector<TLibraryLayer>& list) override {
        for (size_t i = 1; i < list.size(); ++i)
            if (!list[i].Name.empty()) seen_.names.push_back(list[i].Name);
    }
    bool Execute() override {
        ++seen_.shown;
        return accept_;
    }
    void StoreLayerMapping(std::vector<TLibraryLayer>& list) override {
        for (size_t i = 1; i < list.size(); ++i)
            if (!list[i].Name.empty()) list[i].Layer = layer_;
    }
    bool ViewErrors() override { return false; }
    bool ViewWarnings() override { return true; }
    bool ViewEvents() override { return true; }

private:
    Seen& seen_;
    bool accept_;
    TV7_Layer layer_;
};

TEST_F(LoaderDialogs, TheTranslateStepTakesTheDialogsMappingAndReportSwitches) {
    const std::string file = WorkCopy("bastion/board.pcb");
    IClient* client = host_->Client();
    struct Case {
        const char* title;
        bool show, accept;
        bool translated;
        int shown;
        int tracks;
    } cases[] = {
        {"dialogs off: not shown, built", false, false, true, 0, 2},
        {"shown and accepted: built", true, true, true, 1, 2},
        {"shown and cancelled: the board unchanged", true, false, false, 1, 0},
    };
    int n = 0;
    for (const Case& k : cases) {
        const std::string name = work_ + "Board" + std::to_string(++n) + ".PcbDoc";
        IServerDocument* raw = nullptr;
        ASSERT_EQ(client->CreateNewDocument(u"PCB", AnsiToWide(name), u"", 0, raw), S_OK);
        ComPtr<IServerDocument> document = ComPtr<IServerDocument>::attach(raw);
        const PcbShortString path = PcbShortString::From(name);
        const PcbHandle board = Pcb_GetBoardHandleFromFullFileName(&path);
        yzan::TLogReport log("");
        ComPtr<IYZANImporter_LogSection> section = YZANInterfaceOf<IYZANImporter_LogSection>(log.AddSection("S"));
        TYZANRootRun run(file, section.get(), board, nullptr, nullptr, PreferenceImporterOptions().get());
        run.Root->Parse();
        TFixedDialog::Seen seen;
        const TV7_Layer mid = LegacyLayerToLayer(5);
        const bool translated = run.Root->TranslateWithDialog(
            [&] { return std::unique_ptr<TTranslateDialogLink>(new TFixedDialog(seen, k.accept, mid)); }, k.show);
        EXPECT_EQ(translated, k.translated) << k.title;
        EXPECT_EQ(seen.shown, k.shown) << k.title;
        EXPECT_EQ(seen.fileName, file) << k.title;
        EXPECT_EQ(seen.names, (std::vector<std::string>{"Top", "Bottom", "Top Silk"})) << k.title;
        int tracks = 0;
        PcbHandle it = Pcb_CreateIterator(board, eTrackObject, 0, NoLayer);
        for (PcbHandle o = Pcb_GetFirstObject(it); o; o = Pcb_GetNextObject(it)) {
            ++tracks;
            TPcbTrack track(o);
            track.Exchange(cPcbFetch);
            EXPECT_EQ(track.Layer, mid) << k.title;
        }
        Pcb_DestroyIterator(it);
        EXPECT_EQ(tracks, k.tracks) << k.title;
        // The log report keeps the kinds of messages the dialog asked for.
        EXPECT_EQ(log.Option.LogAllErrors, !k.translated) << k.title;
        EXPECT_EQ(log.Option.LogAllWarnings, true) << k.title;
        EXPECT_EQ(log.Option.LogAllEvents, k.translated) << k.title;
        EXPECT_EQ(host_->CursorStack().size(), 0u) << k.title;  // the busy cursor is back
    }
}

TEST_F(LoaderDialogs, TheLoaderAsksForOptionsAndLayersAndBuildsOnTheChosenLayers) {
    const std::string board = WorkCopy("bastion/board.pcb");
    TTestDriver driver;
    std::string rows;
    driver.QueueModal("TForm_YZANPreferencesPcb", [](TFormDriver& f) { f.Click("Button_Ok"); });
    driver.QueueModal("TYZANTranslateDialog", [&](TFormDriver& f) {
        rows = f.Command("rows", "StringGridAssociations");
        // "Bottom" goes one layer up the list: the last mid layer.
        f.Command("clickcell", "StringGridAssociations", "2,1");
        f.PressKey("Space");
        f.PressKey("Up");
        f.PressKey("Enter");
        f.SavePng("", kPictures + "loader-translate-dialog.png");
        f.Click("Button_OK");
    });
    EXPECT_EQ(LoadYZANPcbParameters(("FilePath=" + board).c_str()), 0);
    EXPECT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    ASSERT_EQ(driver.ModalRuns().size(), 2u);
    EXPECT_EQ(rows, "Top\t=>\t" + LayerToString(LegacyLayerToLayer(1)) + "\nBottom\t=>\t" +
                        LayerToString(LegacyLayerToLayer(32)) + "\nTop Silk\t=>\t" +
                        LayerToString(LegacyLayerToLayer(33)) + "\n");

    const std::string folder = work_ + "Imported board.pcb/";
    const auto layers = TrackLayers(folder + "board.PcbDoc");
    EXPECT_EQ(layers.at(120000), Id(1));   // the GND track stays on top
    EXPECT_EQ(layers.at(200000), Id(31));  // the VCC track went to mid layer 30
    EXPECT_TRUE(Exists(folder + "board.LOG"));

    // The board was told that the import begins, and refreshed by the
    // loader after it: the keep-out layer, the whole board, then every net.
    const std::vector<std::string> updates = Updates("board.PcbDoc");
    ASSERT_GE(updates.size(), 4u);
    EXPECT_EQ(updates.front(), "Notify 13");
    const std::vector<std::string> refresh(updates.end() - 4, updates.end());
    EXPECT_EQ(refresh, (std::vector<std::string>{"UpdateLayer 56", "UpdateAll", "UpdateNet GND", "UpdateNet VCC"}));
}

TEST_F(LoaderDialogs, CancelInEitherDialogStopsTheImport) {
    const std::string board = WorkCopy("bastion/board.pcb");
    {
        TTestDriver driver;
        driver.QueueModal("TForm_YZANPreferencesPcb", [](TFormDriver& f) { f.Click("Button_Cancel"); });
        EXPECT_EQ(LoadYZANPcbParameters(("FilePath=" + board).c_str()), 1);
        EXPECT_EQ(driver.ModalRuns().size(), 1u);
        EXPECT_FALSE(Exists(work_ + "Imported board.pcb"));  // stopped before any folder
    }
    {
        TTestDriver driver;
        driver.QueueModal("TForm_YZANPreferencesPcb", [](TFormDriver& f) { f.Click("Button_Ok"); });
        driver.QueueModal("TYZANTranslateDialog", [](TFormDriver& f) { f.Click("Button_Cancel"); });
        EXPECT_EQ(LoadYZANPcbParameters(("FilePath=" + board).c_str()), 1);
        EXPECT_EQ(driver.ModalRuns().size(), 2u);
        // The new document is still saved and closed, empty and without a log.
        const std::string folder = work_ + "Imported board.pcb/";
        ASSERT_TRUE(Exists(folder + "board.PcbDoc"));
        EXPECT_TRUE(TrackLayers(folder + "board.PcbDoc").empty());
        EXPECT_FALSE(Exists(folder + "board.LOG"));
        EXPECT_TRUE(Updates("board.PcbDoc").empty());  // no refresh of a board left as it was
    }
}

TEST_F(LoaderDialogs, WithTheDialogsOffAnUnknownLayerKeepsItsObjectsAndIsLogged) {
    const std::string file = WorkCopy("bastion/unknown-layer.pcb");
    TTestDriver driver;
    EXPECT_EQ(LoadYZANPcbParameters(("FilePath=" + file + "|RunOptionsDialog=False").c_str()), 0);
    EXPECT_TRUE(driver.ModalRuns().empty());
    const std::string folder = work_ + "Imported unknown-layer.pcb/";
    const auto layers = TrackLayers(folder + "unknown-layer.PcbDoc");
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers.at(120000), Id(1));
    // Y-ZAN layer 2 was the bottom layer before any mapping; it stays there.
    EXPECT_EQ(layers.at(200000), Id(32));
    const std::string log = ReadFile(folder + "unknown-layer.LOG");
    EXPECT_TRUE(Contains(log, "Layer Gizmo is not mapped to a Quorin Designer layer; its objects go to " +
                                  LayerToString(LegacyLayerToLayer(32))))
        << log;
}

TEST_F(LoaderDialogs, TheEditorHookImportsIntoTheCurrentBoardAfterTheDialogsOrNotAtAll) {
    IClient* client = host_->Client();
    auto current = [&](const std::string& name) {
        IServerDocument* raw = nullptr;
        EXPECT_EQ(client->CreateNewDocument(u"PCB", AnsiToWide(work_ + name), u"", 0, raw), S_OK);
        ComPtr<IServerDocument> document = ComPtr<IServerDocument>::attach(raw);
        EXPECT_EQ(client->ShowDocument(raw), S_OK);
        const PcbShortString path = PcbShortString::From(work_ + name);
        return std::make_pair(document, Pcb_GetBoardHandleFromFullFileName(&path));
    };
    auto tracks = [](PcbHandle board) {
        int found = 0;
        PcbHandle it = Pcb_CreateIterator(board, eTrackObject, 0, NoLayer);
        for (PcbHandle o = Pcb_GetFirstObject(it); o; o = Pcb_GetNextObject(it)) ++found;
        Pcb_DestroyIterator(it);
        return found;
    };
    const std::string board = WorkCopy("bastion/board.pcb");
    DialogsEnabled = true;
    {
        auto [document, handle] = current("Cancelled.PcbDoc");
        TTestDriver driver;
        driver.QueueModal("TForm_YZANPreferencesPcb", [](TFormDriver& f) { f.Click("Button_Ok"); });
        driver.QueueModal("TYZANTranslateDialog", [](TFormDriver& f) { f.Click("Button_Cancel"); });
        EXPECT_FALSE(ImportFileIntoPcb(board, nullptr));
        EXPECT_EQ(tracks(handle), 0);
        EXPECT_FALSE(Exists(work_ + "board.LOG"));
    }
    {
        auto [document, handle] = current("Current.PcbDoc");
        TTestDriver driver;
        driver.QueueModal("TForm_YZANPreferencesPcb", [](TFormDriver& f) { f.Click("Button_Ok"); });
        driver.QueueModal("TYZANTranslateDialog", [](TFormDriver& f) { f.Click("Button_OK"); });
        EXPECT_TRUE(ImportFileIntoPcb(board, nullptr));
        EXPECT_EQ(driver.ModalRuns().size(), 2u);
        EXPECT_EQ(tracks(handle), 2);
        EXPECT_TRUE(Exists(work_ + "board.LOG"));
        // The current board is told that the import begins and brings its
        // layers up to date when the design is on it; the net refresh is
        // the loader's, for the document it made.
        const std::vector<std::string> updates = Updates("Current.PcbDoc");
        ASSERT_FALSE(updates.empty());
        EXPECT_EQ(updates.front(), "Notify 13");
        EXPECT_EQ(updates.back(), "UpdateAll");
        EXPECT_EQ(std::count(updates.begin(), updates.end(), "UpdateLayer 1"), 1);
        EXPECT_EQ(std::count_if(updates.begin(), updates.end(), [](const std::string& u) { return u.starts_with("UpdateNet"); }), 0);
    }
    DialogsEnabled = false;
}

TEST_F(LoaderDialogs, TheLibraryProcessAsksForTheLoadingOptionsAndStopsOnCancel) {
    const std::string library = WorkCopy("library.lia");
    auto run = [&](const std::string& target) {
        char parameters[1024];
        const std::string text = "FileName=" + library + "|PCBLibPath=" + target;
        std::snprintf(parameters, sizeof parameters, "%s", text.c_str());
        LoadYZANPCBLibraryProcess(nullptr, parameters, sizeof parameters);
    };
    TTestDriver driver;
    driver.QueueModal("TForm_YZANPreferencesPcb", [](TFormDriver& f) { f.Click("Button_Cancel"); });
    run(work_ + "Cancelled.PcbLib");
    EXPECT_TRUE(DialogsEnabled);  // no "RunLoadOptionsDialog": the dialogs are on
    EXPECT_EQ(driver.ModalRuns().size(), 1u);
    EXPECT_FALSE(Exists(work_ + "Cancelled.PcbLib"));
    EXPECT_FALSE(Exists(work_ + "library.LOG"));

    driver.QueueModal("TForm_YZANPreferencesPcb", [](TFormDriver& f) { f.Click("Button_Ok"); });
    run(work_ + "Parts.PcbLib");
    EXPECT_EQ(driver.ModalRuns().size(), 2u);
    EXPECT_TRUE(Exists(work_ + "Parts.PcbLib"));
    EXPECT_TRUE(Contains(ReadFile(work_ + "library.LOG"), "Importing Library - " + library));
    DialogsEnabled = false;
}

}  // namespace
