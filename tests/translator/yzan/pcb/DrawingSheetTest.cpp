// The documentation records of a Y-ZAN design: the title sheet of a layer,
// details, print settings and design views. The sheet is read and kept; the
// print queue and the design views become "PCB Print" outputs of an output
// job next to the target project, read back here from the saved files by a
// fresh host.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "HostApi.h"
#include "YZANTestHost.h"
#include "HostDocument.h"
#include "OrvelDesign.h"
#include "OrvelLibrary.h"
#include "PCB_Interfaces.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_ImportHostServices.h"
#include "RT_PcbBinding.h"
#include "RT_PcbObjects.h"
#include "RT_Workspace.h"
#include "YZANAdapters.h"
#include "YZANTestHelper.h"

using yzantest::FixturePath;
using yzantest::InstallPcbHost;
using yzantest::StartPcbHost;
using yzantest::StopPcbHost;
using yzantest::ParsedFile;
using yzantest::ReadFile;
using yzantest::TempFolder;

namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

constexpr int32_t cMil = 10000;

TOrvelPCBDesign& DesignOf(ParsedFile& file) {
    EXPECT_TRUE(file.Root->OwnedDesign);
    return *file.Root->OwnedDesign;
}

template <class T>
std::vector<T*> ObjectsOfKind(TOrvelPCBDesign& design, uint8_t kind) {
    std::vector<T*> found;
    for (const auto& contents : design.LayerContents)
        for (const auto& object : contents->Objects)
            if (object->Kind == kind) found.push_back(static_cast<T*>(object.get()));
    return found;
}

// ---------------------------------------------------------------------------
// Reading, without a host

TEST(DrawingSheet, TheTitleSheetOfALayerIsKeptWithItsBorderZonesAndDrawing) {
    ParsedFile file(FixturePath("drawing_sheet.pcb"));
    TOrvelPCBDesign& design = DesignOf(file);
    ASSERT_EQ(design.LayerDefs.size(), 3u);
    const TOrvelTitleSheet* sheet = design.LayerDefs[0]->TitleSheet.get();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(design.LayerDefs[1]->TitleSheet, nullptr);
    EXPECT_EQ(sheet->Name.str(), "A4 Sheet");
    EXPECT_DOUBLE_EQ(sheet->Scale, 2.0);
    EXPECT_FALSE(sheet->Visible);
    EXPECT_EQ(sheet->Offset.X, 100 * cMil);
    EXPECT_EQ(sheet->Offset.Y, 200 * cMil);
    // The second border replaces the first.
    ASSERT_NE(sheet->Border, nullptr);
    EXPECT_FALSE(sheet->Border->Visible);
    EXPECT_EQ(sheet->Border->Height, 6000 * cMil);
    EXPECT_EQ(sheet->Border->Width, 8000 * cMil);
    EXPECT_EQ(sheet->Border->Offset.X, 0);
    ASSERT_NE(sheet->Zones, nullptr);
    EXPECT_FALSE(sheet->Zones->Visible);
    EXPECT_EQ(sheet->Zones->TextStyle.str(), "(Default)");
    EXPECT_EQ(sheet->Zones->Horizontal.Count, 6);
    EXPECT_EQ(sheet->Zones->Horizontal.Direction, TOrvelZoneGroup::zdDescending);
    EXPECT_EQ(sheet->Zones->Horizontal.Numbering, TOrvelZoneGroup::znNumeric);
    // Words the zones do not know leave the numbering at its start.
    EXPECT_EQ(sheet->Zones->Vertical.Count, 4);
    EXPECT_EQ(sheet->Zones->Vertical.Direction, TOrvelZoneGroup::zdAscending);
    EXPECT_EQ(sheet->Zones->Vertical.Numbering, TOrvelZoneGroup::znAlphabetic);
    // The line, the text and the detail are drawn on the sheet; the metafile
    // and the test point are not records of a sheet.
    std::vector<int> kinds;
    for (const auto& object : sheet->DrawObjects) kinds.push_back(object->Kind);
    EXPECT_EQ(kinds, (std::vector<int>{okLine, okText, okDetail}));

    const std::string log = file.LogText();
    for (const char* word : {"metafile", "testPoint", "wire", "line"})
        EXPECT_TRUE(Contains(log, std::string("Skipping Token ") + word + " On Line")) << word << "\n" << log;
    // The schematic drawing's records are skipped one by one, each where it stands.
    EXPECT_TRUE(Contains(log, "Skipping Token wire On Line 34")) << log;
    EXPECT_TRUE(Contains(log, "Skipping Token line On Line 34")) << log;
    for (const char* word : {"titleSheet", "titleSheetNameDef", "border", "zones", "horizontalZones", "numDirection",
                             "pcbDrawObj", "schDrawObj", "detail", "designView", "designViewRegion", "designRegion",
                             "title", "subtitle", "layerList", "orderedLayerList", "pcbPrintSettings",
                             "printQueueEntry", "printRegion", "scaling", "Ratio", "entireDesign", "variantName"})
        EXPECT_FALSE(Contains(log, std::string("Skipping Token ") + word + " ")) << word << "\n" << log;
}

TEST(DrawingSheet, DetailsPrintQueueEntriesAndDesignViewsAreRead) {
    ParsedFile file(FixturePath("drawing_sheet.pcb"));
    TOrvelPCBDesign& design = DesignOf(file);

    const std::vector<TOrvelDetail*> details = ObjectsOfKind<TOrvelDetail>(design, okDetail);
    ASSERT_EQ(details.size(), 1u);
    EXPECT_EQ(details[0]->FileName.str(), "drill.dxf");
    EXPECT_EQ(details[0]->Position.X, 100 * cMil);
    EXPECT_EQ(details[0]->Extent.Y, 400 * cMil);
    EXPECT_EQ(details[0]->Title.str(), "Drill");
    EXPECT_EQ(details[0]->Subtitle.str(), "Table");
    EXPECT_EQ(details[0]->TextStyle.str(), "(Default)");

    ASSERT_NE(design.PrintSettings, nullptr);
    ASSERT_EQ(design.PrintSettings->Entries.size(), 2u);
    const TOrvelPrintQueueEntry& top = *design.PrintSettings->Entries[0];
    EXPECT_EQ(top.Name.str(), "Top Copper");
    EXPECT_EQ(top.LayerList->LayerNumbers, (std::vector<int32_t>{1, 6}));
    EXPECT_EQ(top.OrderedLayerList->GetCount(), 0);
    // "scaling" passes over its mode word and takes the number.
    EXPECT_DOUBLE_EQ(top.Scale, 2.5);
    EXPECT_TRUE(top.IsDraft && top.OutputPads && top.OutputHoles && top.OutputMirror);
    EXPECT_FALSE(top.EntireDesign || top.IsSelected || top.OutputVias || top.OutputRefDes);
    // The first point is one corner, every later one the other.
    EXPECT_EQ(top.PrintRegion->First.X, -10 * cMil);
    EXPECT_EQ(top.PrintRegion->First.Y, 20 * cMil);
    EXPECT_EQ(top.PrintRegion->Second.X, 300 * cMil);
    EXPECT_EQ(top.PrintRegion->Second.Y, 400 * cMil);
    EXPECT_EQ(top.DrillSymSize, 50 * cMil);
    EXPECT_EQ(top.Offset.X, 1 * cMil);
    EXPECT_EQ(top.VariantName.str(), "v");

    const TOrvelPrintQueueEntry& drill = *design.PrintSettings->Entries[1];
    // A repeated ordered layer list reads on into the same list.
    EXPECT_EQ(drill.OrderedLayerList->LayerNumbers, (std::vector<int32_t>{2, 3, 6}));
    EXPECT_EQ(drill.OrderedLayerList->GetLayerNum(-1), -1);
    EXPECT_EQ(drill.OrderedLayerList->GetLayerNum(3), -1);
    EXPECT_DOUBLE_EQ(drill.Scale, 1.0);
    EXPECT_TRUE(drill.EntireDesign && drill.IsSelected && drill.OutputDrillSymPlated && drill.OutputDrillSymNonplated);
    EXPECT_EQ(drill.PrintRegion->First.X, 0);
    EXPECT_EQ(drill.PrintRegion->Second.Y, 0);

    const std::vector<TOrvelDesignView*> views = ObjectsOfKind<TOrvelDesignView>(design, okDesignView);
    ASSERT_EQ(views.size(), 3u);
    const TOrvelDesignView& first = *views[0];
    EXPECT_EQ(first.Position.X, 500 * cMil);
    EXPECT_DOUBLE_EQ(first.ScaleFactor, 2.5);
    EXPECT_TRUE(first.IsMirrored);
    EXPECT_EQ(first.LayerList->LayerNumbers, (std::vector<int32_t>{1, 6}));  // two groups, one list
    ASSERT_TRUE(first.Title && first.Subtitle && first.DesignRegion && first.DesignViewRegion);
    EXPECT_EQ(first.Title->Text.str(), "Top view");
    EXPECT_EQ(first.DesignRegion->Second.X, 2000 * cMil);
    // The view's own region: two points straight after the keyword.
    EXPECT_EQ(first.DesignViewRegion->First.X, 10 * cMil);
    EXPECT_EQ(first.DesignViewRegion->First.Y, 20 * cMil);
    EXPECT_EQ(first.DesignViewRegion->Second.X, 30 * cMil);
    EXPECT_EQ(first.DesignViewRegion->Second.Y, 40 * cMil);
    EXPECT_EQ(first.OutputName(0), "Top view (assembly)");
    // A second title replaces the first.
    ASSERT_TRUE(views[1]->Title);
    EXPECT_EQ(views[1]->OutputName(5), "Bottom view");
    // Without a title the view is named after its place in the job; an
    // empty subtitle adds nothing.
    EXPECT_EQ(views[2]->OutputName(2), "Design View 3");
    EXPECT_DOUBLE_EQ(views[2]->ScaleFactor, 1.0);
    // The records after the views are still read in place.
    EXPECT_EQ(design.LayerContents.size(), 2u);
}

TEST(DrawingSheet, DesignViewsAreRecordsOfLayerContentsOnly) {
    TempFolder folder;
    const std::string path = folder.Write("multi.pcb",
                                          "ORVEL_ASCII \"multi.pcb\"\n"
                                          "(pcbDesign \"D\"\n"
                                          "  (multiLayer (designView (scaleFactor 2.0) ) (detail (filename \"a\") ) )\n"
                                          "  (layerContents (layerNumRef 1) (designView (designViewRegion (pt 1 2) (pt 3 4) ) ) )\n"
                                          ")\n");
    ParsedFile file(path);
    TOrvelPCBDesign& design = DesignOf(file);
    ASSERT_EQ(design.MultiLayerObjects.size(), 1u);
    EXPECT_EQ(design.MultiLayerObjects[0]->Kind, okDetail);
    EXPECT_TRUE(Contains(file.LogText(), "Skipping Token designView On Line 2")) << file.LogText();
    const std::vector<TOrvelDesignView*> views = ObjectsOfKind<TOrvelDesignView>(design, okDesignView);
    ASSERT_EQ(views.size(), 1u);
    // The region's nested form is read as well.
    ASSERT_TRUE(views[0]->DesignViewRegion);
    EXPECT_EQ(views[0]->DesignViewRegion->First.Y, 2 * cMil);
    EXPECT_EQ(views[0]->DesignViewRegion->Second.X, 3 * cMil);
}

TEST(DrawingSheet, MissingValuesAndATruncatedFileKeepWhatWasRead) {
    TempFolder folder;
    const std::string path = folder.Write(
        "broken.pcb",
        "ORVEL_ASCII \"broken.pcb\"\n"
        "(pcbDesign \"D\"\n"
        "  (layerDef \"Top\" (layerNum 1)\n"
        "    (titleSheet (zones (horizontalZones (numType Numeric) ) (verticalZones 3) ) (titleSheetScale 4.0) ) )\n"
        "  (layerContents (layerNumRef 1)\n"
        "    (designView (designViewRegion) (scaleFactor 3.0) (title \"plain\") (layerList (layerNumRef 2) ) )\n"
        "    (designView (designViewRegion 1 2 (pt 3 4) ) ) )\n"
        "  (pcbPrintSettings\n"
        "    (printQueueEntry (layerList (layerNumRef 1) ) (isDraft True) )\n"
        "    (printQueueEntry \"Cut\" (layerList (layerNumRef 5) (layerNumRef 6");
    ParsedFile file(path);
    TOrvelPCBDesign& design = DesignOf(file);
    ASSERT_EQ(design.LayerDefs.size(), 1u);
    const TOrvelTitleSheet* sheet = design.LayerDefs[0]->TitleSheet.get();
    ASSERT_TRUE(sheet && sheet->Zones);
    // A zone group without its count still reads its numbering, and the
    // groups after it are read in their places.
    EXPECT_EQ(sheet->Zones->Horizontal.Count, 0);
    EXPECT_EQ(sheet->Zones->Horizontal.Numbering, TOrvelZoneGroup::znNumeric);
    EXPECT_EQ(sheet->Zones->Vertical.Count, 3);
    EXPECT_DOUBLE_EQ(sheet->Scale, 4.0);

    const std::vector<TOrvelDesignView*> views = ObjectsOfKind<TOrvelDesignView>(design, okDesignView);
    ASSERT_EQ(views.size(), 2u);
    ASSERT_TRUE(views[0]->DesignViewRegion);
    EXPECT_EQ(views[0]->DesignViewRegion->Second.X, 0);
    EXPECT_DOUBLE_EQ(views[0]->ScaleFactor, 3.0);
    EXPECT_EQ(views[0]->Title, nullptr);  // a title is a text record
    EXPECT_EQ(views[0]->LayerList->LayerNumbers, (std::vector<int32_t>{2}));
    ASSERT_TRUE(views[1]->DesignViewRegion);
    EXPECT_EQ(views[1]->DesignViewRegion->First.X, 1 * cMil);
    EXPECT_EQ(views[1]->DesignViewRegion->Second.X, 3 * cMil);
    EXPECT_EQ(views[1]->DesignViewRegion->Second.Y, 4 * cMil);

    ASSERT_TRUE(design.PrintSettings);
    ASSERT_EQ(design.PrintSettings->Entries.size(), 2u);
    EXPECT_EQ(design.PrintSettings->Entries[0]->Name.str(), "");
    EXPECT_EQ(design.PrintSettings->Entries[0]->LayerList->LayerNumbers, (std::vector<int32_t>{1}));
    EXPECT_TRUE(design.PrintSettings->Entries[0]->IsDraft);
    // The file ends inside the last entry: what came before it is kept.
    EXPECT_EQ(design.PrintSettings->Entries[1]->Name.str(), "Cut");
    EXPECT_EQ(design.PrintSettings->Entries[1]->LayerList->LayerNumbers, (std::vector<int32_t>{5, 6}));
}

// ---------------------------------------------------------------------------
// Committing into a host project

// What a saved "PCB Print" output holds, as a fresh host reads it.
struct SavedLayer {
    uint32_t Layer = 0;
    std::array<int32_t, 19> Modes{};
    int32_t DrillSymbolSize = 0;
};
struct SavedPrintout {
    std::string Name;
    bool Mirror = false, ShowHoles = false;
    std::vector<SavedLayer> Layers;
};
struct SavedOutput {
    std::string Category, Kind, Name, Document;
    bool Prints = false;
    double Scale = 0;
    bool FitToPage = false;
    int32_t Area = -1;
    std::array<int32_t, 4> Corners{};
    std::vector<SavedPrintout> Printouts;
};

SavedOutput ReadOutput(IOutputJobOutput& output) {
    SavedOutput saved;
    WideString text;
    output.GetCategory(text), saved.Category = WideToAnsiString(text);
    output.GetKind(text), saved.Kind = WideToAnsiString(text);
    output.GetName(text), saved.Name = WideToAnsiString(text);
    output.GetDocumentName(text), saved.Document = WideToAnsiString(text);
    ComPtr<IPrintSettings> settings;
    output.QueryInterface(IPrintSettings::IID, settings.put_void());
    if (!settings) return saved;
    saved.Prints = true;
    settings->GetScale(saved.Scale);
    settings->GetFitToPage(saved.FitToPage);
    settings->GetAreaKind(saved.Area);
    settings->GetFirstCorner(saved.Corners[0], saved.Corners[1]);
    settings->GetSecondCorner(saved.Corners[2], saved.Corners[3]);
    int32_t printouts = 0;
    settings->GetPrintoutCount(printouts);
    for (int32_t i = 0; i < printouts; ++i) {
        IPrintout* raw = nullptr;
        settings->GetPrintout(i, raw);
        ComPtr<IPrintout> printout = ComPtr<IPrintout>::attach(raw);
        SavedPrintout p;
        printout->GetName(text), p.Name = WideToAnsiString(text);
        printout->GetMirror(p.Mirror);
        printout->GetShowHoles(p.ShowHoles);
        int32_t layers = 0;
        printout->GetPrintoutLayerCount(layers);
        for (int32_t k = 0; k < layers; ++k) {
            IPrintoutLayer* rawLayer = nullptr;
            printout->GetPrintoutLayer(k, rawLayer);
            ComPtr<IPrintoutLayer> layer = ComPtr<IPrintoutLayer>::attach(rawLayer);
            SavedLayer l;
            layer->GetLayer(l.Layer);
            for (int32_t m = 1; m <= 19; ++m) layer->GetPrimitiveMode(m, l.Modes[m - 1]);
            layer->GetDrillSymbolSize(l.DrillSymbolSize);
            p.Layers.push_back(l);
        }
        saved.Printouts.push_back(p);
    }
    return saved;
}

uint32_t Legacy(uint8_t number) { return LegacyLayerToLayer(number).Value; }

class DrawingSheetCommit : public ::testing::Test {
protected:
    void SetUp() override {
        InstallPcbHost(folder_.path());
        std::filesystem::create_directories(project_);
        Start();
    }
    void TearDown() override { Stop(); }

    void Start() {
        Stop();
        StartPcbHost(folder_.path());
    }
    void Stop() {
        documents_.clear();
        StopPcbHost();
    }
    IClient* Client() { return host::CurrentHost()->Client(); }
    ComPtr<IProject> OpenProject() {
        const std::string path = project_ + "Design.PrjPcb";
        if (!std::filesystem::exists(path)) folder_.Write("project/Design.PrjPcb", "");
        ComPtr<IWorkspace> workspace = GetWorkspace();
        if (!workspace) return nullptr;
        IProject* raw = nullptr;
        if (FAILED(workspace->OpenProjectByPath(AnsiToWide(path), 1, raw))) return nullptr;
        return ComPtr<IProject>::attach(raw);
    }
    // The design text (or fixture) committed onto a new board in the
    // project folder, with the project as its target when withProject; the
    // board is saved, and a fresh host is started for the reading back.
    void Commit(const std::string& fileName, const std::string& text, bool withProject = true) {
        Start();  // no document of an earlier commit stays open
        const std::string boardPath = project_ + "Board.PcbDoc";
        IServerDocument* raw = nullptr;
        ASSERT_EQ(Client()->CreateNewDocument(u"PCB", AnsiToWide(boardPath), u"", 0, raw), S_OK);
        ComPtr<IServerDocument> board = ComPtr<IServerDocument>::attach(raw);
        Client()->ShowDocument(board.get());
        ComPtr<IProject> project = withProject ? OpenProject() : nullptr;
        if (withProject) {
            ASSERT_TRUE(project);
        }
        const PcbShortString name = PcbShortString::From(boardPath);
        const std::string path = folder_.Write(fileName, text);
        {
            // Every record takes the project from its parent as it is made,
            // so the root has it before the parse (as the file objects do).
            yzan::TLogReport report("Test");
            ComPtr<IYZANImporter_LogSection> section =
                YZANInterfaceOf<IYZANImporter_LogSection>(report.AddSection("File"));
            std::unique_ptr<TYZANParser> parser = yzantest::NewParser(path);
            auto root = std::make_unique<TOrvelAsciiFile>(parser.get(), section.get(),
                                                          Pcb_GetBoardHandleFromFullFileName(&name), path);
            root->TargetProject = project.get();
            root->Parse();
            root->Commit();
            root.reset();
            if (project) SaveProject(project.get(), true);  // as the file objects do after the import
            TStringList lines;
            report.GetLines(lines);
            log_.clear();
            for (int i = 0; i < lines.Count(); ++i) log_ += lines[i] + "\n";
        }
        ComPtr<host::IHostDocumentFile> file = board.as<host::IHostDocumentFile>();
        ASSERT_TRUE(file);
        ASSERT_EQ(file->SaveToFile(AnsiToWide(boardPath)), S_OK);
        board = nullptr;
        project = nullptr;
        Start();
    }
    std::vector<SavedOutput> SavedJob(const std::string& name) {
        std::vector<SavedOutput> outputs;
        IServerDocument* raw = nullptr;
        if (FAILED(Client()->OpenDocument(u"OUTPUTJOB", AnsiToWide(project_ + name), raw)) || !raw) return outputs;
        documents_.push_back(ComPtr<IServerDocument>::attach(raw));
        ComPtr<IOutputJob> job = documents_.back().as<IOutputJob>();
        if (!job) return outputs;
        int32_t count = 0;
        job->GetOutputCount(count);
        for (int32_t i = 0; i < count; ++i) {
            IOutputJobOutput* output = nullptr;
            job->GetOutput(i, output);
            outputs.push_back(ReadOutput(*ComPtr<IOutputJobOutput>::attach(output)));
        }
        return outputs;
    }
    std::vector<std::string> ProjectDocuments() {
        std::vector<std::string> names;
        ComPtr<IProject> project = OpenProject();
        if (!project) return names;
        int32_t count = 0;
        project->GetDocumentCount(count);
        for (int32_t i = 0; i < count; ++i) {
            IDocument* raw = nullptr;
            project->GetDocument(i, raw);
            ComPtr<IDocument> document = ComPtr<IDocument>::attach(raw);
            WideString fileName;
            document->GetFileName(fileName);
            names.push_back(WideToAnsiString(fileName));
        }
        return names;
    }
    std::vector<std::string> OutputJobFiles() const {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_.path()))
            if (entry.path().extension() == ".OutJob") files.push_back(entry.path().filename().string());
        return files;
    }
    PcbHandle SavedBoard() {
        IServerDocument* raw = nullptr;
        if (FAILED(Client()->OpenDocument(WideString(), AnsiToWide(project_ + "Board.PcbDoc"), raw)) || !raw)
            return nullptr;
        documents_.push_back(ComPtr<IServerDocument>::attach(raw));
        const PcbShortString name = PcbShortString::From(project_ + "Board.PcbDoc");
        return Pcb_GetBoardHandleFromFullFileName(&name);
    }
    static size_t CountObjects(PcbHandle board, uint8_t kind) {
        size_t n = 0;
        PcbHandle it = Pcb_CreateIterator(board, kind, 0, NoLayer);
        for (PcbHandle o = Pcb_GetFirstObject(it); o; o = Pcb_GetNextObject(it)) ++n;
        Pcb_DestroyIterator(it);
        return n;
    }

    TempFolder folder_;
    std::string project_ = folder_.path() + "project/";
    std::string log_;
    std::vector<ComPtr<IServerDocument>> documents_;
};

TEST_F(DrawingSheetCommit, PrintEntriesAndDesignViewsBecomeOutputsOfTheSavedOutputJob) {
    Commit("drawing_sheet.pcb", ReadFile(FixturePath("drawing_sheet.pcb")));
    const std::vector<SavedOutput> outputs = SavedJob("drawing_sheet.OutJob");
    // The views come with their layer contents, the print queue after all
    // primitives, each in file order.
    std::vector<std::string> names;
    for (const SavedOutput& o : outputs) names.push_back(o.Name);
    ASSERT_EQ(names, (std::vector<std::string>{"Top view (assembly)", "Bottom view", "Design View 3", "Top Copper",
                                               "Drill Drawing"}))
        << log_;
    for (const SavedOutput& o : outputs) {
        SCOPED_TRACE(o.Name);
        EXPECT_EQ(o.Category, "Documentation");
        EXPECT_EQ(o.Kind, "PCB Print");
        EXPECT_EQ(o.Document, "Board.PcbDoc");
        ASSERT_TRUE(o.Prints);
        ASSERT_EQ(o.Printouts.size(), 1u);
    }
    const std::array<int32_t, 19> full{};

    // Design views: scale, mirror, holes shown, their region, every layer full.
    const SavedOutput& top = outputs[0];
    EXPECT_DOUBLE_EQ(top.Scale, 2.5);
    EXPECT_FALSE(top.FitToPage);
    EXPECT_EQ(top.Area, 1);  // the design region wins over the view's own
    EXPECT_EQ(top.Corners, (std::array<int32_t, 4>{0, 0, 2000 * cMil, 1000 * cMil}));
    EXPECT_EQ(top.Printouts[0].Name, "Multilayer Design View");
    EXPECT_TRUE(top.Printouts[0].Mirror);
    EXPECT_TRUE(top.Printouts[0].ShowHoles);
    ASSERT_EQ(top.Printouts[0].Layers.size(), 2u);
    EXPECT_EQ(top.Printouts[0].Layers[0].Layer, Legacy(1));
    EXPECT_EQ(top.Printouts[0].Layers[1].Layer, Legacy(33));
    EXPECT_EQ(top.Printouts[0].Layers[1].Modes, full);

    const SavedOutput& bottom = outputs[1];
    EXPECT_DOUBLE_EQ(bottom.Scale, 1.5);
    EXPECT_EQ(bottom.Area, 1);
    EXPECT_EQ(bottom.Corners, (std::array<int32_t, 4>{100 * cMil, 200 * cMil, 3000 * cMil, 4000 * cMil}));
    EXPECT_FALSE(bottom.Printouts[0].Mirror);
    ASSERT_EQ(bottom.Printouts[0].Layers.size(), 1u);
    EXPECT_EQ(bottom.Printouts[0].Layers[0].Layer, Legacy(32));

    const SavedOutput& third = outputs[2];
    EXPECT_EQ(third.Area, 0);
    // Layer 1000 maps to no host layer and prints nothing.
    ASSERT_EQ(third.Printouts[0].Layers.size(), 1u);
    EXPECT_EQ(third.Printouts[0].Layers[0].Layer, Legacy(34));

    // Print queue entries.
    const SavedOutput& copper = outputs[3];
    EXPECT_DOUBLE_EQ(copper.Scale, 2.5);
    EXPECT_FALSE(copper.FitToPage);
    EXPECT_EQ(copper.Area, 1);
    EXPECT_EQ(copper.Corners, (std::array<int32_t, 4>{-10 * cMil, 20 * cMil, 300 * cMil, 400 * cMil}));
    EXPECT_EQ(copper.Printouts[0].Name, "Multilayer PrintOut");
    EXPECT_TRUE(copper.Printouts[0].Mirror);
    EXPECT_TRUE(copper.Printouts[0].ShowHoles);
    ASSERT_EQ(copper.Printouts[0].Layers.size(), 2u);
    EXPECT_EQ(copper.Printouts[0].Layers[0].Layer, Legacy(1));
    EXPECT_EQ(copper.Printouts[0].Layers[1].Layer, Legacy(33));
    // Draft, then hidden where the entry leaves a kind out: vias (4, 11),
    // designators (15) and values (16); pads (3, 10) are printed.
    const std::array<int32_t, 19> draft{1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 2, 2, 1, 1, 1};
    for (const SavedLayer& layer : copper.Printouts[0].Layers) {
        EXPECT_EQ(layer.Modes, draft);
        EXPECT_EQ(layer.DrillSymbolSize, 50 * cMil);
    }

    const SavedOutput& drill = outputs[4];
    EXPECT_DOUBLE_EQ(drill.Scale, 1.0);
    EXPECT_TRUE(drill.FitToPage);
    EXPECT_EQ(drill.Area, 0);
    EXPECT_FALSE(drill.Printouts[0].Mirror);
    EXPECT_FALSE(drill.Printouts[0].ShowHoles);
    // The ordered list is used; a drill-symbol print leaves out the signal
    // layers (2 is the bottom layer), keeping the keep-out and the overlay.
    ASSERT_EQ(drill.Printouts[0].Layers.size(), 2u);
    EXPECT_EQ(drill.Printouts[0].Layers[0].Layer, Legacy(56));
    EXPECT_EQ(drill.Printouts[0].Layers[1].Layer, Legacy(33));
    const std::array<int32_t, 19> noPads{0, 0, 2, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(drill.Printouts[0].Layers[0].Modes, noPads);
    EXPECT_EQ(drill.Printouts[0].Layers[0].DrillSymbolSize, 0);

    // The job is a document of the project, next to it.
    const std::vector<std::string> documents = ProjectDocuments();
    EXPECT_NE(std::find(documents.begin(), documents.end(), "drawing_sheet.OutJob"), documents.end());
    EXPECT_EQ(OutputJobFiles(), (std::vector<std::string>{"drawing_sheet.OutJob"}));
    EXPECT_FALSE(Contains(log_, "Error")) << log_;
}

TEST_F(DrawingSheetCommit, TheTitleSheetMakesNothingOnTheBoard) {
    Commit("drawing_sheet.pcb", ReadFile(FixturePath("drawing_sheet.pcb")));
    PcbHandle board = SavedBoard();
    ASSERT_NE(board, nullptr);
    // Only the layer contents' line: the sheet's line, text, test point and
    // detail stay with the sheet, and details make nothing either.
    EXPECT_EQ(CountObjects(board, eTrackObject), 1u) << log_;
    EXPECT_EQ(CountObjects(board, eTextObject), 0u);
    EXPECT_EQ(CountObjects(board, eViaObject), 0u);
    EXPECT_EQ(CountObjects(board, ePadObject), 0u);
}

TEST_F(DrawingSheetCommit, WithoutProjectOrDocumentationRecordsNoOutputJobIsMade) {
    struct Case {
        const char* Fixture;
        bool WithProject;
    };
    for (const Case& c : {Case{"drawing_sheet.pcb", false}, Case{"design_primitives.pcb", true}}) {
        SCOPED_TRACE(c.Fixture);
        std::filesystem::remove_all(project_);
        std::filesystem::create_directories(project_);
        Commit(c.Fixture, ReadFile(FixturePath(c.Fixture)), c.WithProject);
        EXPECT_TRUE(OutputJobFiles().empty());
        for (const std::string& document : ProjectDocuments())
            EXPECT_FALSE(Contains(document, ".OutJob")) << document;
        PcbHandle board = SavedBoard();
        ASSERT_NE(board, nullptr);
        EXPECT_GT(CountObjects(board, eTrackObject), 0u);  // the rest of the design is there
    }
}

TEST_F(DrawingSheetCommit, AnEntryTheHostRefusesIsLoggedAndTheLaterEntriesAreStillMade) {
    Commit("refused.pcb",
           "ORVEL_ASCII \"refused.pcb\"\n"
           "(library \"L\")\n"
           "(pcbDesign \"D\"\n"
           "  (layerContents (layerNumRef 1) (line (pt 0 0) (pt 10 0) ) )\n"
           "  (pcbPrintSettings\n"
           "    (printQueueEntry \"Zero\" (scaling Ratio 0) (layerList (layerNumRef 1) ) )\n"
           "    (printQueueEntry \"After\" (scaling Ratio 3) (isDraft True) (layerList (layerNumRef 2) ) )\n"
           "  )\n"
           ")\n");
    EXPECT_TRUE(Contains(log_, "Print queue entry Zero (line 5): A print scale must be greater than 0")) << log_;
    const std::vector<SavedOutput> outputs = SavedJob("refused.OutJob");
    ASSERT_EQ(outputs.size(), 2u) << log_;
    // The refused entry's output stays as it was added; the next entry is
    // edited in full, because the refused one's editing was ended.
    EXPECT_EQ(outputs[0].Name, "Zero");
    EXPECT_DOUBLE_EQ(outputs[0].Scale, 1.0);
    EXPECT_TRUE(outputs[0].Printouts.empty());
    EXPECT_EQ(outputs[1].Name, "After");
    EXPECT_DOUBLE_EQ(outputs[1].Scale, 3.0);
    ASSERT_EQ(outputs[1].Printouts.size(), 1u);
    ASSERT_EQ(outputs[1].Printouts[0].Layers.size(), 1u);
    EXPECT_EQ(outputs[1].Printouts[0].Layers[0].Layer, Legacy(32));
    EXPECT_EQ(outputs[1].Printouts[0].Layers[0].Modes[0], 1);
}

TEST_F(DrawingSheetCommit, AFileInTheOutputJobsPlaceIsKeptAndTheBoardStillMade) {
    folder_.Write("project/drawing_sheet.OutJob", "the user's own notes");
    Commit("drawing_sheet.pcb", ReadFile(FixturePath("drawing_sheet.pcb")));
    EXPECT_EQ(ReadFile(project_ + "drawing_sheet.OutJob"), "the user's own notes");
    EXPECT_TRUE(Contains(log_, "Design view (line 45) was not made: Cannot read ")) << log_;
    EXPECT_TRUE(Contains(log_, "The print settings were not made: the output job drawing_sheet.OutJob could not be opened"))
        << log_;
    PcbHandle board = SavedBoard();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(CountObjects(board, eTrackObject), 1u);
}

}  // namespace
