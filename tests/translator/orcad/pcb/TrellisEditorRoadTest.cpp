// The PCB editor's road through Trellis's exports in a host started by the
// test: the options dialog, the translation into an open board, the ".rpt"
// report beside the file and the result dialog (each dialog as a PNG).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "DynLib.h"
#include "IniFiles.h"
#include "LayoutWriter.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_DocumentUtils.h"
#include "RT_PcbBinding.h"
#include "RT_PcbGroups.h"
#include "RT_PcbObjects.h"
#include "RT_PcbPrimitives.h"
#include "TestDriver.h"
#include "TrellisTestHelper.h"
#include "Classes.h"
#include "OrcadHost.h"
#include "OrcadTranslator.h"
#include "RT_PcbRules.h"
#include "PCB_Interfaces.h"
#include "UserTranslate.h"
#include "UserTranslateForm.h"
#include "WinMessageBox.h"

namespace {

using layouttest::TLayoutWriter;
using namespace trellistest;

// The trailing slash matters: picture names are appended to this directly, without a separator.
const std::string kPictures = QUORIN_BINARY_DIR "/test-output/trellis/";

using TImportFileIntoPcb = bool (*)(const PcbShortString*, const PcbShortString*, PcbHandle);

using TImportLibraryIntoPcb = bool (*)(const PcbShortString*, const PcbShortString*);
using TCreateTranslateDialog = TOrCadTranslateDialog* (*)(TComponent*, TOrcadPCB*);
using TRunTranslateDialog = bool (*)(TOrCadTranslateDialog*);
using TImportLibraryComponentList = bool (*)(void*, const TStrings*, TOrCadTranslateDialog*);
using TTrellisPcbData = TOrcadPCB* (*)(const char*);
using TTrellisFreePcbData = void (*)(TOrcadPCB*);

// A host library's footprints: name and pad count, in library order.
std::vector<std::pair<std::string, int>> FootprintsOf(const std::string& libraryPath) {
    // An empty result has several causes: no server, no library under that path, or a library
    // without footprints. A caller that must tell these apart has to look the library up itself
    // first.
    std::vector<std::pair<std::string, int>> out;
    ComPtr<IPCB_ServerInterface> server = OrcadPcbServer();
    IPCB_Library* raw = nullptr;
    if (!server || FAILED(server->GetPCBLibraryByPath(AnsiToWide(libraryPath), raw)) || !raw) return out;
    // The lookup hands its caller a reference; attach takes it over, so the library is released on
    // every way out.
    ComPtr<IPCB_Library> library = ComPtr<IPCB_Library>::attach(raw);
    int32_t count = 0;
    library->GetComponentCount(count);
    for (int32_t i = 0; i < count; ++i) {
        IPCB_LibComponent* c = nullptr;
        // A component that cannot be fetched is skipped, so the result can be shorter than the
        // library's own count.
        if (FAILED(library->GetComponent(i, c)) || !c) continue;
        ComPtr<IPCB_LibComponent> component = ComPtr<IPCB_LibComponent>::attach(c);
        WideString name;
        component->GetName(name);
        int pads = 0;
        IPCB_BoardIterator* it = nullptr;
        if (SUCCEEDED(component->GroupIterator_Create(it)) && it) {
            IPCB_Primitive* p = nullptr;
            for (it->FirstPCBObject(p); p; it->NextPCBObject(p)) {
                uint8_t kind = 0;
                p->GetObjectKind(kind);
                // The comparison adds 1 for a pad and 0 for any other primitive.
                pads += kind == ePadObject;
                p->Release();
                // Cleared after the release, so that a call to NextPCBObject that sets nothing
                // ends the loop instead of handing back a released pointer.
                p = nullptr;
            }
            // The component that made the iterator ends it first, while the pointer is still held;
            // only then is this function's own reference given up.
            component->GroupIterator_Destroy(it);
            it->Release();
        }
        out.emplace_back(WideToAnsiString(name), pads);
    }
    return out;
}

// What the result dialog showed, filled in while it is open. Both strings stay empty if the dialog
// never appears, so the comparisons in the tests also prove that it was shown.
struct TResultSeen {
    std::string status;
    std::string viewReport;
};

// Gives each test a host of its own, the loaded DLL and an empty open board. The tests drive the
// DLL through its exported entries alone and then read the outcome back from the board, the report
// file and the dialogs.
class TrellisEditorRoad : public TrellisInstall {
protected:
    void SetUp() override {
        AddSystemLibrary("Trellis.dll");
        StartHost();
        // Message boxes are recorded across calls; starting from none lets a test compare the
        // whole list with what its own import raised.
        ClearShownMessageBoxes();
        std::filesystem::create_directories(kPictures);
        trellis_ = LoadLibrary(system_ + "Trellis.dll");
        // A failed assertion here skips the test body, but TearDown still runs, so it has to cope
        // with members that were never set.
        ASSERT_NE(trellis_, nullptr) << LastDynLibError();
        import_ = reinterpret_cast<TImportFileIntoPcb>(GetProcAddress(trellis_, "ImportFileIntoPcb"));
        ASSERT_NE(import_, nullptr);
        const std::string boardPath = work_ + "target.PcbDoc";
        OpenOrCreateDocument(boardPath, "PCB", "PCB Binary Files", document_, true);
        ASSERT_TRUE(document_);
        const PcbShortString path = PcbShortString::From(boardPath);
        // The handle is looked up by full path, so the document has to be open before this line.
        board_ = Pcb_GetBoardHandleFromFullFileName(&path);
        ASSERT_NE(board_, nullptr);
    }
    void TearDown() override {
        // Teardown runs in reverse: the document is let go while the DLL and the host are still
        // there, then the DLL is unloaded, then the host stops.
        document_ = nullptr;
        if (trellis_) FreeLibrary(trellis_);
        StopHost();
    }

    // Runs the whole road in one call. The dialogs are modal, so every script a test needs has to
    // be queued before this is called; it returns what the export reports, true for a finished
    // translation.
    bool Import(const std::string& file) {
        const PcbShortString path = PcbShortString::From(file), unused = PcbShortString::From("");
        return import_(&path, &unused, board_);
    }
    // The result dialog's texts, closed with Close.
    void QueueResult(TTestDriver& driver, TResultSeen& seen, const std::string& picture) {
        // The script runs later, inside the import. It therefore holds the picture name by value,
        // since callers pass a temporary, and writes to the caller's record by reference, which
        // has to outlive the import.
        driver.QueueModal("Orcad Translator", [&seen, picture](TFormDriver& f) {
            // Both texts and the picture are taken before the click, because ButtonOK closes the
            // dialog.
            seen.status = f.Text("LabelStatus");
            // The driver answers with text: "1" for a ticked box, "0" for a clear one.
            seen.viewReport = f.Command("checked", "CheckBoxViewReport");
            f.SavePng("", kPictures + picture);
            f.Click("ButtonOK");
        });
    }
    // Names come in the iterator's order and are not sorted. An empty result means that nothing
    // was translated, which the failure tests rely on.
    std::vector<std::string> NetNames() const {
        std::vector<std::string> names;
        TPcbNet net;
        PcbHandle it = Pcb_CreateIterator(board_, eNetObject, 0, NoLayer);
        for (PcbHandle h = Pcb_GetFirstObject(it); h; h = Pcb_GetNextObject(it)) {
            // One object serves for all nets: setting the handle chooses the net, and the fetch
            // then loads its fields, so the name is valid only after Exchange.
            net.Handle = h;
            net.Exchange(cPcbFetch);
            names.push_back(net.Name.str());
        }
        Pcb_DestroyIterator(it);
        return names;
    }
    static std::vector<std::string> LinesOf(const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        // Cuts the carriage return that getline leaves on CRLF lines. Without one, find gives npos
        // and substr keeps the whole line; a blank line becomes an empty string.
        for (std::string l; std::getline(in, l);) lines.push_back(l.substr(0, l.find('\r')));
        return lines;
    }

    // The cast is unchecked: F has to match the export's real signature, and the result is null
    // when the DLL has no export of that name.
    template <class F>
    F Entry(const char* name) {
        return reinterpret_cast<F>(GetProcAddress(trellis_, name));
    }

    HMODULE trellis_ = nullptr;
    TImportFileIntoPcb import_ = nullptr;
    ComPtr<IServerDocument> document_;
    // A plain handle, found by path and not released here; it is of use only while document_ is
    // open.
    PcbHandle board_ = nullptr;
};

TEST_F(TrellisEditorRoad, TranslatesIntoTheBoardAndWritesTheReport) {
    TLayoutWriter w;
    // In the layouts written here, the second argument of Global equals the number of layers other
    // than ANY: 1 here for TOP. Keep the two in step when adding a layer.
    w.Header().Global(0.001, 1).Layer("ANY", 0).Layer("TOP", 1, 8).Net("VCC", 10, 10).End();
    const std::string file = WorkFile("a.MAX", w.Bytes());
    TTestDriver driver;
    driver.QueueModal("OrCAD Layout Importer", [](TFormDriver& f) {
        f.SavePng("", kPictures + "options-dialog.png");
        f.Click("ButtonOK");
    });
    TResultSeen seen;
    QueueResult(driver, seen, "result-successful.png");
    EXPECT_TRUE(Import(file));
    // The streamed part is evaluated only when the expectation fails, so front() is never called
    // on an empty list.
    EXPECT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    EXPECT_EQ(NetNames(), std::vector<std::string>{"VCC"});
    EXPECT_EQ(seen.status, "Status: Translation Successful");
    EXPECT_EQ(seen.viewReport, "0");
    const std::vector<std::string> report = LinesOf(ReadFile(work_ + "a.rpt"));
    // An assertion rather than an expectation, because the lines below index up to report[9] and
    // form an iterator at begin() + 10.
    ASSERT_GE(report.size(), 10u);
    EXPECT_EQ(report[0], "Quorin Designer System: OrCAD Version 9.x To Tolvar Q4 Translator Report");
    EXPECT_EQ(report[1], "PCB File : a.MAX");
    // rfind with position 0 tests for a prefix. Date and time change with every run, so only their
    // labels are compared.
    EXPECT_EQ(report[2].rfind("Date     : ", 0), 0u);
    EXPECT_EQ(report[3].rfind("Time     : ", 0), 0u);
    EXPECT_EQ(std::vector<std::string>(report.begin() + 4, report.begin() + 10),
              (std::vector<std::string>{"", "", "Load Errors : 0", "", "Import Errors : 0", ""}));
}

TEST_F(TrellisEditorRoad, WarningsAreCountedAndTheReportOffered) {
    // Three colour records of the wrong size (load warnings) and two plane
    // layers on layers that are no internal planes (import warnings).
    TLayoutWriter w;
    // Global counts 3 here: TOP, SMTOP and SSTOP. The last two are written with kind 2 and are the
    // ones that cause the two import warnings.
    w.Header().Global(0.001, 3).Layer("ANY", 0).Layer("TOP", 1, 8).Layer("SMTOP", 2).Layer("SSTOP", 2);
    for (int i = 0; i < 3; ++i) w.Record(16, 14);
    w.End();
    TTestDriver driver;
    driver.QueueModalResult("OrCAD Layout Importer", mrOk);
    TResultSeen seen;
    QueueResult(driver, seen, "result-warnings.png");
    EXPECT_TRUE(Import(WorkFile("w.MAX", w.Bytes())));
    // The status adds both groups: 3 from loading and 2 from importing make 5. Warnings leave the
    // import a success, but they do tick the box that offers the report.
    EXPECT_EQ(seen.status, "Status: Translation Complete, 5 Warnings");
    EXPECT_EQ(seen.viewReport, "1");
    const std::string report = ReadFile(work_ + "w.rpt");
    // Each search ties the count to the first message under it, so a right total with the wrong
    // text, or the reverse, fails.
    EXPECT_NE(report.find("Load Warnings : 3\r\nWARNING: Color Record is the Incorrect Size\r\n"), std::string::npos);
    EXPECT_NE(report.find("Import Warnings : 2\r\nWARNING: Extra Internal Planes are ignored.\r\n"), std::string::npos);
}

TEST_F(TrellisEditorRoad, CancelAndFailedLoadsEndAsFailures) {
    TLayoutWriter good;
    good.Header().Global(0.001, 0).Net("N", 1, 1).End();
    TTestDriver driver;
    driver.QueueModal("OrCAD Layout Importer", [](TFormDriver& f) { f.Click("ButtonCancel"); });
    TResultSeen cancelled;
    QueueResult(driver, cancelled, "result-cancelled.png");
    // Cancelling still goes through the result dialog and still writes a report, where the cancel
    // counts as the single import error.
    EXPECT_FALSE(Import(WorkFile("c.MAX", good.Bytes())));
    EXPECT_EQ(cancelled.status, "Status: Translation Failed");
    EXPECT_EQ(cancelled.viewReport, "1");
    EXPECT_NE(ReadFile(work_ + "c.rpt").find("Import Errors : 1\r\nERROR: User Canceled Abort.\r\n"), std::string::npos);
    // Also the starting point for the cases below, which import into the same board and check
    // again that it has no nets.
    EXPECT_TRUE(NetNames().empty());

    // A file without a global record loads to a failure: no translation.
    TLayoutWriter noGlobal;
    noGlobal.Header().Net("N", 1, 1).End();
    TResultSeen failed;
    // Only the result dialog gets a script: a failed load ends before the options are asked for.
    QueueResult(driver, failed, "result-failed.png");
    EXPECT_FALSE(Import(WorkFile("g.MAX", noGlobal.Bytes())));
    EXPECT_EQ(failed.status, "Status: Translation Failed");
    EXPECT_TRUE(NetNames().empty());
    // An unrecognised file is refused before anything is shown.
    EXPECT_FALSE(Import(WorkFile("x.MAX", std::vector<uint8_t>(60, 'x'))));
    // Nothing was queued for this last file, so zero also proves that the scripts of the two
    // earlier imports were all used up.
    EXPECT_EQ(driver.PendingModalScripts(), 0);
    EXPECT_FALSE(Exists(work_ + "x.rpt"));
}

TEST_F(TrellisEditorRoad, TheOptionsDialogMapsByTheDefaultsAndRefusesUnmappedLayers) {
    TLayoutWriter w;
    w.Header().Global(0.001, 3).Layer("TOP", 1, 8).Layer("BOTTOM", 1, 8).Layer("FOO", 1, 8).End();
    const std::string ini = TOrCadTranslateSettings::DefaultsFileName();
    // With the defaults file gone, the dialog has to fall back on its built-in mapping and write
    // the file anew, which the end of the test checks. Removing a file that does not exist is no
    // error here.
    std::filesystem::remove(ini);
    TTestDriver driver;
    std::string rows, status;
    std::vector<std::string> boxes;
    driver.QueueModal("OrCAD Layout Importer", [&](TFormDriver& f) {
        rows = f.Command("rows", "StringGridAssociations");
        status = f.Text("LabelStatus");
        f.SavePng("", kPictures + "options-unmapped.png");
        // The refusal leaves the dialog open, so the script can go on and try a second time by
        // keyboard. In the end only Cancel can close it, which is why the import returns false.
        f.Click("ButtonOK");
        f.Focus("StringGridAssociations");
        f.PressKey("Enter");  // the same check as OK
        for (const ShownMessageBox& b : ShownMessageBoxes()) boxes.push_back(b.request.caption + ": " + b.request.text);
        f.Click("ButtonCancel");
    });
    TResultSeen seen;
    QueueResult(driver, seen, "result-unmapped.png");
    EXPECT_FALSE(Import(WorkFile("m.MAX", w.Bytes())));
    EXPECT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    // One row per layer in the layout's order, with the name, an arrow and the target split by
    // tabs. TOP and BOTTOM have a default; FOO has none and is the one layer the status counts.
    EXPECT_EQ(rows, "TOP\t=>\tTop Layer\nBOTTOM\t=>\tBottom Layer\nFOO\t=>\tNot Imported\n");
    EXPECT_EQ(status, "1 layers require mapping.");
    const std::string refusal = "Error: All used OrCAD layers must be mapped to a Quorin Designer layer.\rFOO is not "
                                "mapped and is OrCAD layer type: Etch";
    // Two equal entries, one for the button and one for the Enter key. Each is built as caption,
    // colon and text, and the text itself parts its lines with a bare carriage return.
    EXPECT_EQ(boxes, (std::vector<std::string>{refusal, refusal}));
    TStringList keys;
    TIniFile(ini).ReadSection("Layer", keys);
    // The rewritten file holds the full set of defaults, not just this layout's layers: GND is
    // there although the layout has no such layer.
    EXPECT_EQ(keys.Count(), 32);
    EXPECT_EQ(TIniFile(ini).ReadString("Layer", "GND", ""), "Internal Plane 1");
}

TEST_F(TrellisEditorRoad, TheReportNamesTheComponentsMade) {
    const std::string file = WorkCopy("components.MAX");
    TTestDriver driver;
    driver.QueueModal("OrCAD Layout Importer", [](TFormDriver& f) {
        // A click toggles the box, so this counts on its being clear when the dialog opens.
        f.Click("CheckBoxViewEvents");
        f.Click("ButtonOK");
    });
    TResultSeen seen;
    QueueResult(driver, seen, "result-components.png");
    EXPECT_TRUE(Import(file));
    const std::string report = ReadFile(work_ + "components.rpt");
    EXPECT_NE(report.find("Import Events: Component Infomation."), std::string::npos) << report;
    const size_t u1 = report.find("Component Added: U1\r\n"), u2 = report.find("Component Added: U2\r\n");
    EXPECT_NE(u1, std::string::npos) << report;
    EXPECT_NE(u2, std::string::npos) << report;
    // A missing line gives npos, the largest value, so a missing U2 would pass this order check;
    // the two checks above catch that case.
    EXPECT_LT(u1, u2);
    EXPECT_NE(report.find("Component Class Added: Component Group 3"), std::string::npos) << report;
}

TEST_F(TrellisEditorRoad, ALibraryImportsIntoANewLibraryBesideTheFile) {
    const std::string file = WorkCopy("lib.LLB");
    auto importLibrary = Entry<TImportLibraryIntoPcb>("ImportLibraryIntoPcb");
    ASSERT_NE(importLibrary, nullptr);
    TTestDriver driver;
    std::vector<bool> shown;
    driver.QueueModal("OrCAD Layout Importer", [&](TFormDriver& f) {
        // A library has no rules, vias or colours to ask about.
        for (const char* c : {"CheckBoxViewErrors", "CheckBoxImportSolderMaskRule", "CheckBoxImportSolderPasteRules",
                              "CheckBoxAllowViaUnderPad", "CheckBoxImportFreeViasAsVias", "CheckBoxColorRules",
                              "LabelDesignRules"})
            shown.push_back(f.Visible(c));
        f.SavePng("", kPictures + "options-library.png");
        f.Click("ButtonOK");
    });
    TResultSeen seen;
    QueueResult(driver, seen, "result-library.png");
    const PcbShortString path = PcbShortString::From(file), unused = PcbShortString::From("");
    EXPECT_TRUE(importLibrary(&path, &unused));
    EXPECT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    // The answers follow the order of the names in the script: CheckBoxViewErrors alone is
    // visible, the six after it are hidden.
    EXPECT_EQ(shown, (std::vector<bool>{true, false, false, false, false, false, false}));
    EXPECT_EQ(seen.status, "Status: Translation Successful");
    // The name comes from the source file: lib.LLB gives lib_Library.PcbLib in the same folder.
    const std::string library = work_ + "lib_Library.PcbLib";
    EXPECT_TRUE(Exists(library));
    // Exactly one entry: the empty footprint that a new library starts with must be gone after a
    // successful import.
    EXPECT_EQ(FootprintsOf(library), (std::vector<std::pair<std::string, int>>{{"SOT2", 2}}));
    // The host logs board updates as path, colon and action; the new library must have been
    // refreshed at least once.
    const std::vector<std::string>& updates = host_->BoardUpdates();
    EXPECT_NE(std::find(updates.begin(), updates.end(), library + ": Refresh"), updates.end());

    // A second import keeps the first library and writes one of its own.
    const std::string first = ReadFile(library);
    driver.QueueModalResult("OrCAD Layout Importer", mrOk);
    TResultSeen again;
    QueueResult(driver, again, "result-library-again.png");
    EXPECT_TRUE(importLibrary(&path, &unused));
    // Compares the whole content, so any rewrite of the first library would show. Later imports
    // take the next free number instead: _1 here, _2 for the cancelled one.
    EXPECT_EQ(ReadFile(library), first);
    EXPECT_EQ(FootprintsOf(work_ + "lib_Library_1.PcbLib"), (std::vector<std::pair<std::string, int>>{{"SOT2", 2}}));

    // Cancel: no translation, a failure; the new library keeps only its own
    // empty footprint.
    driver.QueueModalResult("OrCAD Layout Importer", mrCancel);
    TResultSeen cancelled;
    QueueResult(driver, cancelled, "result-library-cancelled.png");
    EXPECT_FALSE(importLibrary(&path, &unused));
    EXPECT_EQ(cancelled.status, "Status: Translation Failed");
    // The library is made before the options are answered, so cancelling leaves a file behind,
    // with its starting footprint and no pads.
    EXPECT_EQ(FootprintsOf(work_ + "lib_Library_2.PcbLib"),
              (std::vector<std::pair<std::string, int>>{{"PCBComponent_1", 0}}));
}

TEST_F(TrellisEditorRoad, TheComponentListImportsOnlyTheNamedFootprints) {
    auto data = Entry<TTrellisPcbData>("TrellisPcbData");
    auto release = Entry<TTrellisFreePcbData>("TrellisFreePcbData");
    auto create = Entry<TCreateTranslateDialog>("CreateTranslateDialog");
    auto run = Entry<TRunTranslateDialog>("RunTranslateDialog");
    auto list = Entry<TImportLibraryComponentList>("ImportLibraryComponentList");
    ASSERT_TRUE(data && release && create && run && list);
    // The model belongs to this test until it is passed to release, and both dialogs below are
    // built on it. The temporary path string lives until the call has returned.
    TOrcadPCB* model = data(WorkCopy("lib.LLB").c_str());
    ASSERT_NE(model, nullptr);

    TTestDriver driver;
    driver.QueueModalResult("OrCAD Layout Importer", mrCancel);
    TOrCadTranslateDialog* cancelled = create(nullptr, model);
    ASSERT_NE(cancelled, nullptr);
    EXPECT_FALSE(run(cancelled));
    // A cancelled dialog is not freed by run, and it never reaches the list import that would free
    // it, so it is deleted here. The model survives this and serves the next dialog.
    delete cancelled;

    TOrCadTranslateDialog* dialog = create(nullptr, model);
    driver.QueueModalResult("OrCAD Layout Importer", mrOk);
    EXPECT_TRUE(run(dialog));
    TStringList names;
    names.Add("SOT2");
    names.Add("SOT2_ALT");  // an alternative: not taken
    names.Add("NONE");
    EXPECT_TRUE(list(nullptr, &names, dialog));  // frees the dialog
    // Here the library goes by the bare footprint name, without folder or extension, so that name
    // is what the lookup needs.
    EXPECT_EQ(FootprintsOf("SOT2"), (std::vector<std::pair<std::string, int>>{{"SOT2", 2}}));
    // A name no footprint has gives an empty library, without the new
    // library's own footprint.
    const std::string none = "NONE";
    ComPtr<IPCB_ServerInterface> server = OrcadPcbServer();
    IPCB_Library* raw = nullptr;
    // FootprintsOf returns an empty list for a missing library too, so its existence is asserted
    // first; only then does the empty list below mean a library without footprints.
    ASSERT_TRUE(SUCCEEDED(server->GetPCBLibraryByPath(AnsiToWide(none), raw)) && raw);
    raw->Release();
    EXPECT_TRUE(FootprintsOf(none).empty());
    EXPECT_TRUE(FootprintsOf("SOT2_ALT").empty());
    // Safe only at this point, after the last dialog built on the model has been freed by the list
    // import.
    release(model);

    // Without a model nothing is imported; the dialog is freed all the same.
    EXPECT_FALSE(list(nullptr, &names, create(nullptr, nullptr)));
}

TEST_F(TrellisEditorRoad, TheReportNamesTheObjectsMade) {
    const std::string file = WorkCopy("obstacles.MAX");
    TTestDriver driver;
    driver.QueueModal("OrCAD Layout Importer", [](TFormDriver& f) {
        f.Click("CheckBoxViewEvents");
        f.SetText("ComboBoxDetailLevel", "Detailed");
        f.Click("ButtonOK");
    });
    TResultSeen seen;
    QueueResult(driver, seen, "result-objects.png");
    EXPECT_TRUE(Import(file));
    EXPECT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();
    const std::string report = ReadFile(work_ + "obstacles.rpt");
    // Each text is searched with a line break on both sides, so it has to be a whole line. The pad
    // line ends right after its colon and space: a pad with a name would not match.
    for (const char* line :
         {"Import Events: Detail Track Information.", "Track Added At: 0mil, 2000mil To 500mil, 2000mil",
          "Polygon Added: Bouding Rect: 0mil, 0mil   1000mil, 1000mil", "Import Events: Signal Track Information.",
          "Arc Added At: 1100mil, 1500mil", "Via Added at 1200mil, 1500mil", "Component Pad Added: "})
        EXPECT_NE(report.find(std::string("\r\n") + line + "\r\n"), std::string::npos) << line << "\n" << report;
    // Import warnings: the confinement shape, the anticopper, the two arcs
    // without an end.
    EXPECT_NE(report.find("Import Warnings : 4\r\n"), std::string::npos) << report;
}

TEST_F(TrellisEditorRoad, PadsGetTheirMasksAndFreeViasBecomeVias) {
    const std::string file = WorkCopy("footprints.MAX");
    TTestDriver driver;
    driver.QueueModal("OrCAD Layout Importer", [](TFormDriver& f) {
        f.Click("CheckBoxImportFreeViasAsVias");
        f.Click("ButtonOK");
    });
    TResultSeen seen;
    QueueResult(driver, seen, "result-footprints.png");
    EXPECT_TRUE(Import(file));
    EXPECT_TRUE(driver.ScriptErrors().empty()) << driver.ScriptErrors().front();

    // One pad as read back from the board; tented is true only when both the top and the bottom
    // side are.
    struct TSeenPad {
        std::string component;
        bool tented = false;
        TPcbPadCache cache;
    };
    std::map<std::string, TSeenPad> pads;  // by designator and pad name
    std::vector<std::string> components;
    // Two iterators are nested: the outer one walks the board's components, the inner one the pads
    // of a single component. Each is destroyed once its own loop is done.
    PcbHandle it = Pcb_CreateIterator(board_, eComponentObject, 0, NoLayer);
    for (PcbHandle c = Pcb_GetFirstObject(it); c; c = Pcb_GetNextObject(it)) {
        TPcbComponent component(c);
        component.Exchange(cPcbFetch);
        const std::string designator = component.GetName().str();
        components.push_back(designator);
        PcbHandle own = Pcb_CreateIterator(c, ePadObject, 0, NoLayer);
        for (PcbHandle h = Pcb_GetFirstObject(own); h; h = Pcb_GetNextObject(own)) {
            TPcbPad pad(h);
            pad.Exchange(cPcbFetch);
            // Keys look like "U1-1". A repeated key would overwrite the earlier pad, and the count
            // of six checked below would then come out short.
            TSeenPad& seenPad = pads[designator + "-" + pad.Name.str()];
            seenPad.tented = pad.GetTentingTop() && pad.GetTentingBottom();
            Pcb_QueryPadCache(cPcbFetch, h, seenPad.cache);
        }
        Pcb_DestroyIterator(own);
    }
    Pcb_DestroyIterator(it);
    // The free-via component is no component: its three pads are vias.
    EXPECT_EQ(components, (std::vector<std::string>{"U1", "U2"}));
    // Each via on the copper its padstack has (TOP only), its mask
    // expansion half the mask's difference to the copper.
    std::vector<std::string> vias;
    it = Pcb_CreateIterator(board_, eViaObject, 0, NoLayer);
    for (PcbHandle h = Pcb_GetFirstObject(it); h; h = Pcb_GetNextObject(it)) {
        ComPtr<IPCB_Via> via = OrcadInterfaceOf<IPCB_Via>(h);
        ASSERT_TRUE(via);
        TCoord x = 0, y = 0;
        TV7_Layer low, high;
        TPCBViaCache cache;
        via->GetX(x);
        via->GetY(y);
        via->GetLowLayer(low);
        via->GetHighLayer(high);
        via->GetViaCache(cache);
        // Lengths are in units of 1/10000 mil, so x 19000000 is 1900 mil and an expansion of 50000
        // is 5 mil. The number after the slash is the expansion mode.
        vias.push_back(std::to_string(x) + "," + std::to_string(y) + " " + LayerToString(low) + "-" +
                       LayerToString(high) + " mask " + std::to_string(cache.SolderMaskExpansion) + "/" +
                       std::to_string(cache.SolderMaskExpansionMode));
    }
    Pcb_DestroyIterator(it);
    // Sorting frees the check from the iterator's order. The x values all have eight digits, so
    // text order is also numeric order.
    std::sort(vias.begin(), vias.end());
    EXPECT_EQ(vias, (std::vector<std::string>{"19000000,30000000 Top Layer-Top Layer mask 50000/2",
                                              "21000000,30000000 Top Layer-Top Layer mask 0/0",
                                              "23000000,30000000 Top Layer-Top Layer mask 100000/2"}));

    // The mask that matches the usual expansion needs nothing of its own,
    // nor a surface pad without mask (its bottom side differs by nothing); a
    // wider mask gets half its difference to the copper on each side (20
    // copper, 40 mask: 10 mil). Paste 24 over copper 20: 2 mil a side.
    ASSERT_EQ(pads.size(), 6u);
    // Indexing a map adds an empty entry for a missing name, so the count has to be checked before
    // the pads are looked up like this.
    const TSeenPad& masked = pads["U1-1"];
    EXPECT_NE(masked.cache.SolderMaskExpansionMode, 2);
    EXPECT_FALSE(masked.tented);
    EXPECT_EQ(masked.cache.PasteMaskExpansionMode, 2);
    // (24 - 20) / 2 = 2 mil, stored as 20000. Mode 2 goes with a value of the pad's own, so mode
    // and value are checked together.
    EXPECT_EQ(masked.cache.PasteMaskExpansion, 20000);
    EXPECT_FALSE(pads["U1-2"].tented);
    EXPECT_NE(pads["U1-2"].cache.SolderMaskExpansionMode, 2);
    EXPECT_NE(pads["U1-2"].cache.PasteMaskExpansionMode, 2);
    EXPECT_EQ(pads["U1-3"].cache.SolderMaskExpansionMode, 2);
    // (40 - 20) / 2 = 10 mil, stored as 100000.
    EXPECT_EQ(pads["U1-3"].cache.SolderMaskExpansion, 100000);
    EXPECT_FALSE(pads["U1-3"].tented);

    // The board-wide expansions are margins on each side like the pads'
    // own: the usual mask is 10 mil wider than its copper (5 mil a side),
    // which is why pad 1 (mask 30 over copper 20) needs no value of its own;
    // the usual paste is 4 mil wider (2 mil a side).
    int32_t solder = -1, paste = -1;
    // Both values start at -1, so a missing rule cannot pass for an expansion of 0. Returning true
    // keeps the walk going, since the two rules may come in either order; if a kind occurs twice,
    // the last one counts.
    ForEachBoardObject(board_, eRuleObject, [&](PcbHandle h) {
        TPcbRuleEx rule(h);
        rule.Exchange(cPcbFetch);
        if (rule.RuleKind == 13) Pcb_QueryRuleSolderMaskExpansionRule(cPcbFetch, h, &solder);
        if (rule.RuleKind == 14) Pcb_QueryRulePasteMaskExpansionRule(cPcbFetch, h, &paste);
        return true;
    });
    // 10 / 2 = 5 mil gives 50000, and 4 / 2 = 2 mil gives 20000 for the paste.
    EXPECT_EQ(solder, 50000);
    EXPECT_EQ(paste, 20000);
}

TEST_F(TrellisEditorRoad, AnUnmappedFootprintLayerDrawsOnTheTopOverlay) {
    const std::string file = WorkCopy("library_texts.LLB");
    auto importLibrary = Entry<TImportLibraryIntoPcb>("ImportLibraryIntoPcb");
    TTestDriver driver;
    driver.QueueModal("OrCAD Layout Importer", [](TFormDriver& f) {
        f.Click("CheckBoxViewEvents");
        f.Click("ButtonOK");
    });
    TResultSeen seen;
    QueueResult(driver, seen, "result-library-texts.png");
    const PcbShortString path = PcbShortString::From(file), unused = PcbShortString::From("");
    EXPECT_TRUE(importLibrary(&path, &unused));
    // OK goes through although FOO has no target, whereas a board import with an unmapped layer in
    // use is refused in the same dialog.
    EXPECT_EQ(seen.status, "Status: Translation Successful");
    const PcbShortString library = PcbShortString::From(work_ + "library_texts_Library.PcbLib");
    // The new library is reached like a board, by its full path, and the track iterator below then
    // runs over its contents.
    const PcbHandle board = Pcb_GetBoardHandleFromFullFileName(&library);
    ASSERT_NE(board, nullptr);
    std::vector<std::string> layers;
    PcbHandle it = Pcb_CreateIterator(board, eTrackObject, 0, NoLayer);
    for (PcbHandle h = Pcb_GetFirstObject(it); h; h = Pcb_GetNextObject(it)) {
        TPcbTrack track(h);
        track.Exchange(cPcbFetch);
        // The Y value tells the two lines apart, since both end up on the same layer: one at 0,
        // the other at 300000, which is 30 mil.
        layers.push_back(LayerToString(track.Layer) + " " + std::to_string(track.Y));
    }
    Pcb_DestroyIterator(it);
    // The silkscreen line, and FOO's line (Not Imported) on the top overlay.
    std::sort(layers.begin(), layers.end());
    EXPECT_EQ(layers, (std::vector<std::string>{"Top Overlay 0", "Top Overlay 300000"}));
    // The report names the library component and what it holds.
    const std::string report = ReadFile(work_ + "library_texts.rpt");
    for (const char* line : {"Import Events: Library Component Infomation.", "Component Replicated To Library: Pad 1",
                             "Component Replicated To Library: Track", "Component Replicated To Library: Text .Designator"})
        EXPECT_NE(report.find(std::string("\r\n") + line + "\r\n"), std::string::npos) << line << "\n" << report;
}

TEST_F(TrellisEditorRoad, APadWhoseMaskIsSmallerThanItsCopperIsTented) {
    // A pad on TOP and BOTTOM without any mask entry: its mask is smaller
    // than its copper by the whole pad.
    TLayoutWriter w;
    w.Header().Global(0.001, 2).Layer("ANY", 0).Layer("TOP", 1, 8).Layer("BOTTOM", 1, 8);
    // Names are written ahead of the record that uses them. The record is filled by byte offset in
    // two equal blocks 24 bytes apart: four values of 10 from 36 and from 60, and a flag at 56 and
    // at 80.
    w.Name("THRU").Record(7, 756);
    for (size_t at : {36, 40, 44, 48, 60, 64, 68, 72}) w.I32(at, 10);
    w.I8(56, 1).I8(80, 1);
    w.Name("F").Name("1").Record(8, 72).I16(8, 1).I16(64, 1);
    // The component repeats the footprint name F from the record above; that link is what gives U1
    // its one pad.
    w.Name("U1").Name("F").Name("V").Record(10, 60).I32(24, 500).I32(28, 500).I16(38, 1);
    w.End();
    TTestDriver driver;
    driver.QueueModalResult("OrCAD Layout Importer", mrOk);
    TResultSeen seen;
    QueueResult(driver, seen, "result-tented.png");
    EXPECT_TRUE(Import(WorkFile("t.MAX", w.Bytes())));
    int pads = 0;
    PcbHandle it = Pcb_CreateIterator(board_, eComponentObject, 0, NoLayer);
    for (PcbHandle c = Pcb_GetFirstObject(it); c; c = Pcb_GetNextObject(it)) {
        PcbHandle own = Pcb_CreateIterator(c, ePadObject, 0, NoLayer);
        for (PcbHandle h = Pcb_GetFirstObject(own); h; h = Pcb_GetNextObject(own)) {
            TPcbPad pad(h);
            pad.Exchange(cPcbFetch);
            EXPECT_TRUE(pad.GetTentingTop() && pad.GetTentingBottom());
            TPcbPadCache cache;
            Pcb_QueryPadCache(cPcbFetch, h, cache);
            // Tenting stands in for an expansion: the pad must not carry a mask value of its own
            // as well.
            EXPECT_NE(cache.SolderMaskExpansionMode, 2);
            ++pads;
        }
        Pcb_DestroyIterator(own);
    }
    Pcb_DestroyIterator(it);
    // The checks inside the loops would pass unseen if no pad were found; this count makes sure
    // that they ran exactly once.
    EXPECT_EQ(pads, 1);
}

TEST_F(TrellisEditorRoad, ALibraryThatCannotBeCreatedIsAFailureShown) {
    // A folder stands where the library file would go.
    const std::string file = WorkCopy("lib.LLB", "bad.LLB");
    // The folder takes the very name derived from bad.LLB, so the library file cannot be created
    // there.
    std::filesystem::create_directories(work_ + "bad_Library.PcbLib");
    auto importLibrary = Entry<TImportLibraryIntoPcb>("ImportLibraryIntoPcb");
    TTestDriver driver;
    TResultSeen seen;
    // No script for the options dialog: the import fails before it would open, yet the result
    // dialog still appears.
    QueueResult(driver, seen, "result-library-not-created.png");
    const PcbShortString path = PcbShortString::From(file), unused = PcbShortString::From("");
    EXPECT_FALSE(importLibrary(&path, &unused));
    EXPECT_EQ(seen.status, "Status: Translation Failed");
    std::vector<std::string> boxes;
    for (const ShownMessageBox& b : ShownMessageBoxes()) boxes.push_back(b.request.text);
    // The cause is told in a single message box, apart from the result dialog, which shows just
    // the failed status.
    EXPECT_EQ(boxes, std::vector<std::string>{"Error creating Document!"});
    // The failed import must leave the folder in place, neither removed nor replaced by a file.
    EXPECT_TRUE(std::filesystem::is_directory(work_ + "bad_Library.PcbLib"));
}

}  // namespace
