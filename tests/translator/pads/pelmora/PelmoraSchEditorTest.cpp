// The schematic editor's road into Pelmora: a PADS Logic file read into the
// schematic document the host opened for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "HostApi.h"
#include "HostDocument.h"
#include "PadsLogicFile.h"
#include "PadsLogicTranslator.h"
#include "PadsReader.h"
#include "QuorinProgram.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_Runtime.h"
#include "RT_Workspace.h"
#include "Registry.h"
#include "Rt_Schematic.h"
#include "SchInterfaces.h"
#include "road/PadsRoad.h"
#include "RealData.h"

namespace {

// A log section that keeps its lines.
class TKeptLog : public ComRefCount, public ILogSection {
public:
    QUORIN_IUNKNOWN_IMPL(ILogSection)
    HRESULT GetLogReport(ILogReport*& report) override {
        report = nullptr;
        return S_OK;
    }
    HRESULT AddSection(const WideString&, ILogSection*& section) override {
        section = this;
        AddRef();
        return S_OK;
    }
    HRESULT AddText(uint8_t kind, const WideString& text) override {
        lines.push_back(std::to_string(kind) + " " + WideToUtf8(text));
        return S_OK;
    }
    HRESULT AddNote(const WideString&) override { return S_OK; }
    std::vector<std::string> lines;
};

class PelmoraSchEditor : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = (std::filesystem::temp_directory_path() / ("pelmora-sch-" + std::to_string(::getpid()))).string() + "/";
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ + "install/System");
        std::filesystem::create_directories(root_ + "design");
        std::filesystem::copy_file(std::string(QUORIN_SYSTEM_DIR) + "/Sch.dll", root_ + "install/System/Sch.dll");
        std::filesystem::copy_file(HEARTH_LIBRARY, root_ + "install/System/Hearth.DLL");
        padsroad::StartHost(root_ + "install/", root_ + "home/");
    }
    void TearDown() override {
        padsroad::StopHost();
        std::filesystem::remove_all(root_);
    }
    static std::string DumpOf(IServerDocument* document) {
        ComPtr<host::IHostDocumentDump> dump;
        if (!document || FAILED(document->QueryInterface(host::IHostDocumentDump::IID, dump.put_void())) || !dump)
            return "<no dump>";
        std::string text;
        dump->DumpToText(text);
        return text;
    }
    std::string root_;
};

TEST_F(PelmoraSchEditor, TheFirstSheetFillsTheOpenDocumentAndTheOthersAreWrittenBesideIt) {
    const std::string real = std::string(QUORIN_REALDATA_DIR) + "/pads_logic/issue24284_multisheet_text.txt";
    QUORIN_NEED_REALDATA(real);
    const std::string file = root_ + "design/multi.txt";
    std::filesystem::copy_file(real, file);
    // A sheet of the second page's name is there already: it stays.
    std::ofstream(root_ + "design/Page2.SchDoc", std::ios::binary) << "kept";
    ComPtr<IClient> client = GetClient();
    ASSERT_TRUE(client);
    // No document of the file open: refused.
    try {
        ImportFileIntoSch(file, reinterpret_cast<void*>(1));
        ADD_FAILURE() << "no refusal";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find("Invalid Schematic Document !"), std::string::npos) << e.what();
    }
    IServerDocument* raw = nullptr;
    ASSERT_EQ(client->CreateNewDocument(u"SCH", AnsiToWide(file), u"", 0, raw), S_OK);
    ComPtr<IServerDocument> document = ComPtr<IServerDocument>::attach(raw);
    EXPECT_TRUE(ImportFileIntoSch(file, reinterpret_cast<void*>(1)));
    const std::string first = DumpOf(document.get());
    EXPECT_NE(first.find("Text=\"PAGE 1 OF 3\""), std::string::npos) << first;
    EXPECT_EQ(first.find("Text=\"PAGE 2 OF 3\""), std::string::npos);
    // The source file is not written over; the other sheets are saved beside
    // it, the second under a free name.
    EXPECT_EQ(quorintest::ReadWholeFile(file).rfind("*PADS-LOGIC-V9.0*", 0), 0u);
    EXPECT_EQ(quorintest::ReadWholeFile(root_ + "design/Page2.SchDoc"), "kept");
    EXPECT_TRUE(std::filesystem::exists(root_ + "design/Page2_1.SchDoc"));
    EXPECT_TRUE(std::filesystem::exists(root_ + "design/Page3.SchDoc"));
    EXPECT_FALSE(std::filesystem::exists(root_ + "design/Page1.SchDoc"));
    client->CloseDocument(raw);
}

TEST_F(PelmoraSchEditor, AFileThatIsNoLogicDesignIsRefusedWithoutTouchingTheDocument) {
    const std::string file = root_ + "design/board.txt";
    std::ofstream(file, std::ios::binary) << "!PADS-POWERPCB-V5.0-MILS!\r\n*END*\r\n";
    ComPtr<IClient> client = GetClient();
    IServerDocument* raw = nullptr;
    ASSERT_EQ(client->CreateNewDocument(u"SCH", AnsiToWide(file), u"", 0, raw), S_OK);
    ComPtr<IServerDocument> document = ComPtr<IServerDocument>::attach(raw);
    EXPECT_FALSE(ImportFileIntoSch(file, reinterpret_cast<void*>(1)));
    EXPECT_EQ(quorintest::ReadWholeFile(file), "!PADS-POWERPCB-V5.0-MILS!\r\n*END*\r\n");
    client->CloseDocument(raw);
}

// The server's codes around the translation, and net labels on their
// wire's longest segment: centred across its run and snapped to the sheet
// grid (20 mil here), back to the snapped middle when that leaves the wire.
TEST_F(PelmoraSchEditor, TheServerHearsTheTranslationAndNetLabelsSitOnTheirWires) {
    const std::string file = root_ + "design/wires.txt";
    std::ofstream(file, std::ios::binary)
        << "*PADS-LOGIC-V2005.2*\r\n\r\n*SCH*\r\nUSERGRID 20 20\r\nSHEET SIZE A\r\n\r\n*SHT* 1 W -1 NONE\r\n"
           "*CAE*\r\n\r\n*TEXT*\r\n100 2000 0 0 125 10 0 Regular Arial\r\nBIG\r\n"
           "100 2500 0 0 100 10 0 Regular Arial\r\nSMALL\r\n\r\n"
           "*BUSSES*\r\nD[0:7] X 2\r\n4500 0\r\n4000 100\r\n\r\n*CONNECTION*\r\n"
           "*SIGNAL* LONG_H 0 0\r\nX.1 Y.1 2 0\r\n0 0\r\n1000 0\r\n"
           "*SIGNAL* TWICE 0 0\r\nA.1 B.1 2 0\r\n0 3000\r\n500 3000\r\nC.1 D.1 2 0\r\n0 4000\r\n500 4000\r\n"
           "*SIGNAL* LONG_V 0 0\r\nX.2 Y.2 2 0\r\n2000 0\r\n2000 1000\r\n"
           "*SIGNAL* SHORT_H 0 0\r\nX.3 Y.3 2 0\r\n3000 0\r\n3010 0\r\n\r\n*END*\r\n";
    ComPtr<IClient> client = GetClient();
    IServerDocument* raw = nullptr;
    ASSERT_EQ(client->CreateNewDocument(u"SCH", AnsiToWide(file), u"", 0, raw), S_OK);
    ComPtr<IServerDocument> document = ComPtr<IServerDocument>::attach(raw);
    ASSERT_TRUE(ImportFileIntoSch(file, reinterpret_cast<void*>(1)));
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    ComPtr<ISch_ServerMessages> messages = server.as<ISch_ServerMessages>();
    ASSERT_TRUE(messages);
    std::vector<int32_t> codes;
    int32_t count = 0;
    messages->GetServerMessageCount(count);
    for (int32_t i = 0; i < count; ++i) {
        int32_t code = 0;
        messages->GetServerMessage(i, code);
        codes.push_back(code);
    }
    EXPECT_EQ(codes, (std::vector<int32_t>{13, 14}));
    ComPtr<ISch_Document> sheet;
    ASSERT_EQ(server->GetSchDocumentByPath(AnsiToWide(file), *sheet.put()), S_OK);
    ComPtr<ISch_Iterator> it;
    ASSERT_EQ(sheet->SchIterator_Create(*it.put()), S_OK);
    struct TPlaced {
        TLocation at;
        TCoordRect box;
    };
    std::map<std::string, TPlaced> labels;
    std::map<std::string, int> labelCount;
    ComPtr<ISch_BasicContainer> o;
    for (it->FirstSchObject(*o.put()); o; it->NextSchObject(*o.put())) {
        ComPtr<ISch_NetLabel> label = o.as<ISch_NetLabel>();
        if (!label) continue;
        WideString text;
        TPlaced placed;
        label->GetState_Text(text);
        label->GetState_Location(placed.at);
        label->GetState_BoundingRectangle(placed.box);
        labels[WideToUtf8(text)] = placed;
        ++labelCount[WideToUtf8(text)];
    }
    const std::string dump = DumpOf(document.get());
    ASSERT_EQ(labels.size(), 5u) << dump;
    // Two wires of one signal that share no end: two labels. The bus's label
    // at its leftmost point, ":" written "..".
    EXPECT_EQ(labelCount["TWICE"], 2);
    EXPECT_EQ(labelCount["D[0..7]"], 1);
    EXPECT_EQ(labels["D[0..7]"].at.X, 4000 * 10000);
    EXPECT_EQ(labels["D[0..7]"].at.Y, 100 * 10000);
    // 125 mil texts are 9 pt, 100 mil ones 7.
    EXPECT_NE(dump.find("Text=\"BIG\" Orientation=0 IsMirrored=False Justification=0 FontId=2 (Arial 9)"),
              std::string::npos)
        << dump;
    EXPECT_NE(dump.find("Text=\"SMALL\" Orientation=0 IsMirrored=False Justification=0 FontId=3 (Arial 7)"),
              std::string::npos);
    const int32_t mil = 10000, grid = 20 * mil;
    // Horizontal, room enough: its middle on the wire's, within a grid step.
    const TPlaced& h = labels["LONG_H"];
    EXPECT_EQ(h.at.Y, 0);
    EXPECT_EQ(h.at.X % grid, 0);
    EXPECT_LE(std::abs(h.at.X + (h.box.Right - h.box.Left) / 2 - 500 * mil), grid / 2);
    // Vertical: the same along y.
    const TPlaced& v = labels["LONG_V"];
    EXPECT_EQ(v.at.X, 2000 * mil);
    EXPECT_EQ(v.at.Y % grid, 0);
    EXPECT_LE(std::abs(v.at.Y + (v.box.Top - v.box.Bottom) / 2 - 500 * mil), grid / 2);
    // A wire shorter than its label: the snapped middle (3005 mil gives 3000).
    EXPECT_EQ(labels["SHORT_H"].at.X, 3000 * mil);
    EXPECT_EQ(labels["SHORT_H"].at.Y, 0);
    client->CloseDocument(raw);
}

// A hierarchical part becomes a sheet symbol over its decal's extent, an
// entry per terminal on the side it stands on, naming its sub-sheet's
// document. (No file layout the reader knows marks a part hierarchical: the
// part is marked here, as a file of such a layout would.)
TEST_F(PelmoraSchEditor, AHierarchicalPartBecomesASheetSymbolWithItsEntries) {
    const std::string file = root_ + "design/blocks.txt";
    std::ofstream(file, std::ios::binary)
        << "*PADS-LOGIC-V2005.2*\n\n*SCH*\nUSERGRID 10 10\nSHEET SIZE A\n\n*SHT* 1 TOP -1 NONE\n*CAE*\n\n"
           "*CAEDECAL*\n"
           "BLOCKDM 0 0 100 100 200 200 1 1 0 4 0 0 Regular Arial\nRegular Arial\n0 320 0 0 80 8 Regular Arial\n"
           "REF-DES\nCLOSED 5 10 255 0\n0 0\n400 0\n400 300\n0 300\n0 0\n"
           "T400 200 0 0 0 0 0 1 0 0 0 1 PINSHORT\nP-100 0 0 1 0 0 0 1 0\n"
           "T0 100 0 0 0 0 0 1 0 0 0 1 PINSHORT\nP-100 0 0 1 0 0 0 1 0\n"
           "T200 300 0 0 0 0 0 1 0 0 0 1 PINSHORT\nP-100 0 0 1 0 0 0 1 0\n"
           "T100 0 0 0 0 0 0 1 0 0 0 1 PINSHORT\nP-100 0 0 1 0 0 0 1 0\n"
           "PINSHORT 0 0 100 100 200 200 0 1 0 0 0 0 Regular Arial\nRegular Arial\nOPEN 2 10 255 0\n0 0\n100 0\n\n"
           "*PARTTYPE*\nBLOCK NONE 1 0 0 0 0\nG:BLOCKDM 0 4\n1.0.S.OUT 2.0.B.IO 3.0.C.CLK 4.0.O\n\n"
           "*PART*\nH1 BLOCK 1000 2000 0 0 100 10 0 0 1 0 0 0 0 0\nRegular Arial\nRegular Arial\n"
           "0 320 0 0 80 8 1 Regular Arial\nREF-DES\n\n"
           "*SHT* 2 SUB/A -1 NONE\n*CAE*\n\n*END*\n";
    TPadsFileStructure structure;
    structure.FileName = file;
    TPADSReader reader;
    ASSERT_TRUE(reader.LoadFile(structure, file));
    ASSERT_EQ(structure.GetSheetCount(), 2);
    ASSERT_EQ(structure.GetSheet(0)->Parts.size(), 1u);
    structure.GetSheet(0)->Parts[0]->Hierarchical = true;
    structure.GetSheet(0)->Parts[0]->SubSheetNumber = 2;
    ComPtr<IClient> client = GetClient();
    IServerDocument* raw = nullptr;
    ASSERT_EQ(client->CreateNewDocument(u"SCH", AnsiToWide(file), u"", 0, raw), S_OK);
    ComPtr<IServerDocument> document = ComPtr<IServerDocument>::attach(raw);
    ComPtr<ISch_Document> sheet;
    ASSERT_EQ(GetSchServer()->GetSchDocumentByPath(AnsiToWide(file), *sheet.put()), S_OK);
    TPadsLogicTranslator translator(file, &structure);
    translator.Target = sheet.get();
    ASSERT_TRUE(translator.TranslateSheets());
    const std::string dump = DumpOf(document.get());
    EXPECT_NE(dump.find("SheetSymbol Location=(1000mil,2300mil) XSize=400mil YSize=300mil"), std::string::npos)
        << dump;
    // The name where its REF-DES label stands: 320 mil above the part.
    EXPECT_NE(dump.find("SheetName Location=(1000mil,2320mil) Text=\"H1\""), std::string::npos);
    EXPECT_NE(dump.find("Text=\"SUB_A.SchDoc\" Orientation=0 IsMirrored=False Justification=0 FontId=1 (Times New "
                        "Roman 10) IsHidden=True"),
              std::string::npos);
    struct TEntry {
        const char* name;
        int side, distance, ioType;
    };
    for (const TEntry& e : {TEntry{"OUT", 1, 100, 1}, TEntry{"IO", 0, 200, 3}, TEntry{"CLK", 2, 200, 2},
                            TEntry{"4", 3, 100, 1}}) {
        SCOPED_TRACE(e.name);
        const size_t at = dump.find("Name=\"" + std::string(e.name) + "\" DistanceFromTop=");
        ASSERT_NE(at, std::string::npos) << dump;
        const std::string line = dump.substr(at, dump.find('\n', at) - at);
        EXPECT_NE(line.find("DistanceFromTop=" + std::to_string(e.distance) + "mil Side=" + std::to_string(e.side) +
                            " Style=2 IOType=" + std::to_string(e.ioType)),
                  std::string::npos)
            << line;
    }
    EXPECT_EQ(dump.find("Component "), std::string::npos);
    client->CloseDocument(raw);
}

// The translation's lines, every one an event, spaced as they stand: the
// title field added, texts and field texts, the line item, the parts and
// the off-page references.
TEST_F(PelmoraSchEditor, TheTranslationLogsEachItemAndWarnsOfWhatItLeavesOut) {
    const std::string file = root_ + "design/logged.txt";
    std::filesystem::copy_file(std::string(QUORIN_FIXTURES_DIR) + "/pads/logic_parts_gates_v2005_2.txt", file);
    TPadsFileStructure structure;
    structure.FileName = file;
    TPADSReader reader;
    ASSERT_TRUE(reader.LoadFile(structure, file));
    TPadsFileStructure design;
    design.FileName = root_ + "design/design.txt";
    std::filesystem::copy_file(std::string(QUORIN_FIXTURES_DIR) + "/pads/logic_design_v2005_0.txt", design.FileName);
    ASSERT_TRUE(TPADSReader().LoadFile(design, design.FileName));
    ComPtr<IClient> client = GetClient();
    ComPtr<TKeptLog> log(new TKeptLog);
    std::vector<std::string> lines;
    for (TPadsFileStructure* s : {&structure, &design}) {
        const std::string path = s->FileName;
        IServerDocument* raw = nullptr;
        ASSERT_EQ(client->CreateNewDocument(u"SCH", AnsiToWide(path), u"", 0, raw), S_OK);
        ComPtr<IServerDocument> document = ComPtr<IServerDocument>::attach(raw);
        ComPtr<ISch_Document> sheet;
        ASSERT_EQ(GetSchServer()->GetSchDocumentByPath(AnsiToWide(path), *sheet.put()), S_OK);
        TPadsLogicTranslator translator(path, s);
        translator.Target = sheet.get();
        translator.LogSection = log.get();
        ASSERT_TRUE(translator.TranslateSheets());
        client->CloseDocument(raw);
    }
    for (const char* line : {"2 Field: 'filename' added to the design.",
                             "2 Added part: 'U1-B' to sheet  '$$$NONE.",
                             "2 Added part: 'U7' to sheet  '$$$NONE.",
                             "1 Unable to add part: 'U8' to sheet  '$$$NONE.",
                             "1 Unable to add part: 'U9' to sheet  '$$$NONE.",
                             "2 Field: 'Title' added to the design.",
                             "2 Text: 'Hello schematic' added to the sheet.",
                             "2 Text: 'Second text' added to the sheet.",
                             "2 Line: 'BORDERLINE' added to sheet  'MAIN.",
                             "2 Text: 'Line text' added to the sheet.",
                             "2 Added offpage ref as pwr port: 'GND1' to sheet  'MAIN.",
                             "2 Added offpage ref as port: 'IN1' to sheet  'MAIN."})
        EXPECT_NE(std::find(log->lines.begin(), log->lines.end(), line), log->lines.end())
            << line << "\n" << ::testing::PrintToString(log->lines);
    // The other off-page symbol makes nothing and says nothing.
    for (const std::string& l : log->lines) EXPECT_EQ(l.find("OUT1"), std::string::npos) << l;
}

// Each gate is drawn with the decal alternative its part picks; an index
// past the gate's list draws the first decal. (As with hierarchy, no file
// layout the reader knows carries the index: the parts are given it here.)
TEST_F(PelmoraSchEditor, EachGateIsDrawnWithTheDecalAlternativeItsPartPicks) {
    const std::string file = root_ + "design/alternatives.txt";
    std::filesystem::copy_file(std::string(QUORIN_FIXTURES_DIR) + "/pads/logic_decal_alternatives_v2005_2.txt", file);
    TPadsFileStructure structure;
    structure.FileName = file;
    TPADSReader reader;
    ASSERT_TRUE(reader.LoadFile(structure, file));
    ASSERT_EQ(structure.GetSheetCount(), 1);
    TPadsLogicSheet& read = *structure.GetSheet(0);
    ASSERT_EQ(read.Parts.size(), 3u);
    ASSERT_EQ(read.Parts[1]->AltDecalIndex, 0);
    read.Parts[1]->AltDecalIndex = 1;  // U2: the second decal
    read.Parts[2]->AltDecalIndex = 7;  // U3: no such alternative
    ComPtr<IClient> client = GetClient();
    IServerDocument* raw = nullptr;
    ASSERT_EQ(client->CreateNewDocument(u"SCH", AnsiToWide(file), u"", 0, raw), S_OK);
    ComPtr<IServerDocument> document = ComPtr<IServerDocument>::attach(raw);
    ComPtr<ISch_Document> sheet;
    ASSERT_EQ(GetSchServer()->GetSchDocumentByPath(AnsiToWide(file), *sheet.put()), S_OK);
    TPadsLogicTranslator translator(file, &structure);
    translator.Target = sheet.get();
    ASSERT_TRUE(translator.TranslateSheets());
    const std::string dump = DumpOf(document.get());
    struct TCase {
        const char* part;
        const char* pin;
        const char* corner;
    };
    // The first decal: a 100 mil square, its terminal 100 mil left of it.
    // The second: 300 by 200 mil, its terminal 200 mil right of it.
    for (const TCase& c : {TCase{"U1", "Pin Location=(1000mil,1050mil) Name=\"A\" Designator=\"1\" Description=\"\" "
                                       "PinLength=100mil Orientation=2",
                                 "Corner=(1100mil,1100mil)"},
                           TCase{"U2", "Pin Location=(3300mil,1100mil) Name=\"A\" Designator=\"1\" Description=\"\" "
                                       "PinLength=200mil Orientation=0",
                                 "Corner=(3300mil,1200mil)"},
                           TCase{"U3", "Pin Location=(5000mil,1050mil) Name=\"A\" Designator=\"1\" Description=\"\" "
                                       "PinLength=100mil Orientation=2",
                                 "Corner=(5100mil,1100mil)"}}) {
        SCOPED_TRACE(c.part);
        EXPECT_NE(dump.find(c.pin), std::string::npos) << dump;
        EXPECT_NE(dump.find(c.corner), std::string::npos);
    }
    EXPECT_EQ(dump.find("Corner=(1300mil,1200mil)"), std::string::npos);
    EXPECT_EQ(dump.find("Corner=(5300mil,1200mil)"), std::string::npos);
    client->CloseDocument(raw);
}

// The sheets an import writes are closed once saved, on the wizard's road
// (into a project) and on the editor's (beside the user's sheet); the sheet
// the user opened stays open, with the first sheet in it.
TEST_F(PelmoraSchEditor, TheSheetsAnImportWritesAreClosedOnceSavedAndTheUsersStaysOpen) {
    const std::string real = std::string(QUORIN_REALDATA_DIR) + "/pads_logic/issue24284_multisheet_text.txt";
    QUORIN_NEED_REALDATA(real);
    ComPtr<IClient> client = GetClient();
    ASSERT_TRUE(client);
    auto openDocument = [&](const std::string& path) {
        return ComFetch<IServerDocument>(
            [&](IServerDocument*& d) { return client->GetDocumentByPath(AnsiToWide(path), d); });
    };
    struct Case {
        const char* road;
        bool editor;
        std::vector<int> written;  // the pages saved as sheets of their own
    };
    for (const Case& c : {Case{"wizard", false, {1, 2, 3}}, Case{"editor", true, {2, 3}}}) {
        SCOPED_TRACE(c.road);
        const std::string folder = root_ + c.road + "/";
        std::filesystem::create_directories(folder);
        const std::string file = folder + "multi.txt";
        std::filesystem::copy_file(real, file);
        TPadsFileStructure structure;
        structure.FileName = file;
        ASSERT_TRUE(TPADSReader().LoadFile(structure, file));
        TPadsLogicTranslator translator(file, &structure);
        ComPtr<IServerDocument> users;
        ComPtr<ISch_Document> target;
        ComPtr<IProject> project;
        if (c.editor) {
            IServerDocument* raw = nullptr;
            ASSERT_EQ(client->CreateNewDocument(u"SCH", AnsiToWide(file), u"", 0, raw), S_OK);
            users = ComPtr<IServerDocument>::attach(raw);
            ASSERT_EQ(GetSchServer()->GetSchDocumentByPath(AnsiToWide(file), *target.put()), S_OK);
            translator.Target = target.get();
            ASSERT_TRUE(translator.TranslateSheets());
        } else {
            ComPtr<IWorkspace> workspace = GetWorkspace();
            ASSERT_TRUE(workspace);
            project = ComFetch<IProject>([&](IProject*& p) { return workspace->GetFreeDocumentsProject(p); });
            ASSERT_TRUE(project);
            translator.SetProject(project.get());
            ASSERT_TRUE(translator.TranslateWithOptions(TPADSImporterOption()));
        }
        ASSERT_EQ(translator.Written.Count(), static_cast<int>(c.written.size()));
        for (size_t i = 0; i < c.written.size(); ++i) {
            const std::string sheet = folder + "Page" + std::to_string(c.written[i]) + ".SchDoc";
            EXPECT_EQ(translator.Written.Strings(static_cast<int>(i)), sheet);
            EXPECT_FALSE(openDocument(sheet)) << sheet << " is still open";
            // Saved whole before it was closed: opened again, it holds its page.
            IServerDocument* raw = nullptr;
            ASSERT_EQ(client->OpenDocument(u"SCH", AnsiToWide(sheet), raw), S_OK) << sheet;
            ComPtr<IServerDocument> reopened = ComPtr<IServerDocument>::attach(raw);
            const std::string page = "Text=\"PAGE " + std::to_string(c.written[i]) + " OF 3\"";
            EXPECT_NE(DumpOf(reopened.get()).find(page), std::string::npos) << sheet;
            client->CloseDocument(reopened.get());
        }
        if (c.editor) {
            ComPtr<IServerDocument> still = openDocument(file);
            EXPECT_EQ(still.get(), users.get()) << "the user's sheet is closed";
            EXPECT_NE(DumpOf(users.get()).find("Text=\"PAGE 1 OF 3\""), std::string::npos);
            client->CloseDocument(users.get());
        }
    }
}

// In host test mode the editor's road shows no dialog and translates
// nothing: the answer is false and nothing is written.
TEST_F(PelmoraSchEditor, InTestModeNothingIsTranslated) {
    const std::string file = root_ + "design/logic.txt";
    std::filesystem::copy_file(std::string(QUORIN_FIXTURES_DIR) + "/pads/logic_design_v2005_0.txt", file);
    {
        TRegistry w;
        w.SetRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(w.OpenKey("\\Software\\Quorin\\TestMode", true));
    }
    ASSERT_TRUE(IsTestModeOn());
    ComPtr<IClient> client = GetClient();
    IServerDocument* raw = nullptr;
    ASSERT_EQ(client->CreateNewDocument(u"SCH", AnsiToWide(file), u"", 0, raw), S_OK);
    ComPtr<IServerDocument> document = ComPtr<IServerDocument>::attach(raw);
    EXPECT_FALSE(ImportFileIntoSch(file, reinterpret_cast<void*>(1)));
    EXPECT_EQ(DumpOf(document.get()).find("Hello schematic"), std::string::npos);
    client->CloseDocument(raw);
    {
        TRegistry w;
        w.SetRootKey(HKEY_LOCAL_MACHINE);
        w.DeleteKey("\\Software\\Quorin\\TestMode");
    }
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(root_ + "design")) files.push_back(e.path().filename());
    EXPECT_EQ(files, std::vector<std::string>{"logic.txt"});
}

}  // namespace

namespace {

// A status handler that writes down what it is told, and whether the busy
// cursor was on when the translation's text came.
class TRecordingStatus : public ComRefCount, public IHandler_Status {
public:
    QUORIN_IUNKNOWN_IMPL(IHandler_Status)
    HRESULT GetText1(WideString& text) override { return text = text1, S_OK; }
    HRESULT GetText2(WideString& text) override { return text = text2, S_OK; }
    HRESULT GetText3(WideString& text) override { return text.clear(), S_OK; }
    HRESULT SetText1(const WideString& text) override {
        text1 = text;
        calls.push_back("text1 " + WideToUtf8(text));
        host::Host* h = host::CurrentHost();
        busyAtText = h && !h->CursorStack().empty() && h->CursorStack().back() == -11;
        return S_OK;
    }
    HRESULT SetText2(const WideString& text) override {
        text2 = text;
        calls.push_back("text2 " + WideToUtf8(text));
        return S_OK;
    }
    HRESULT SetText3(const WideString&) override { return S_OK; }
    HRESULT PushTexts() override { return calls.push_back("push"), S_OK; }
    HRESULT PopTexts() override { return calls.push_back("pop"), S_OK; }
    HRESULT StartProgress(int32_t total) override { return calls.push_back("start " + std::to_string(total)), S_OK; }
    HRESULT StepProgress(int32_t delta) override { return calls.push_back("step " + std::to_string(delta)), S_OK; }
    HRESULT FinishProgress() override { return calls.push_back("finish"), S_OK; }
    std::vector<std::string> calls;
    WideString text1, text2;
    bool busyAtText = false;
};

}  // namespace

// The translation tells its progress: the status saved, "Translating
// Sheets..." in both lines over a progress of the sheets' items (texts, line
// items, parts and buses), each sheet stepping it, under the busy cursor;
// the status given back at the end. The sheets carry their size's style.
TEST_F(PelmoraSchEditor, TheTranslationShowsItsProgressUnderTheBusyCursor) {
    const std::string file = root_ + "design/sheets.txt";
    std::filesystem::copy_file(std::string(QUORIN_FIXTURES_DIR) + "/pads/logic_sheets_section_v9_0.txt", file);
    TPadsFileStructure structure;
    structure.FileName = file;
    ASSERT_TRUE(TPADSReader().LoadFile(structure, file));
    ComPtr<IWorkspace> workspace = GetWorkspace();
    ASSERT_TRUE(workspace);
    ComPtr<IProject> project = ComFetch<IProject>([&](IProject*& p) { return workspace->GetFreeDocumentsProject(p); });
    ASSERT_TRUE(project);
    ComPtr<TRecordingStatus> status(new TRecordingStatus);
    BindCursorEntryPoints();  // the host's cursor, as a plug-in it loads has it
    TPadsLogicTranslator translator(file, &structure);
    translator.SetProject(project.get());
    translator.Status = status.get();
    ASSERT_TRUE(translator.TranslateWithOptions(TPADSImporterOption()));
    // Page1: a text, a line item, a part; Page2: a text, two parts, a bus.
    EXPECT_EQ(translator.ItemTotal, 7);
    EXPECT_EQ(status->calls, (std::vector<std::string>{"push", "finish", "start 7", "text1 Translating Sheets...",
                                                       "text2 Translating Sheets...", "step 3", "step 4", "finish",
                                                       "pop"}));
    EXPECT_TRUE(status->busyAtText);
    EXPECT_TRUE(host::CurrentHost()->CursorStack().empty());
    ASSERT_EQ(translator.Written.Count(), 2);
    IServerDocument* raw = nullptr;
    ASSERT_EQ(GetClient()->OpenDocument(u"SCH", AnsiToWide(translator.Written.Strings(0)), raw), S_OK);
    ComPtr<IServerDocument> page = ComPtr<IServerDocument>::attach(raw);
    const std::string dump = DumpOf(page.get());
    EXPECT_NE(dump.find("UseCustomSheet=True CustomSheetStyle=\"CustomPadsA\" CustomX=11000mil CustomY=8500mil"),
              std::string::npos)
        << dump.substr(0, 600);
}

// The editor's road shows the same in the host's status bar.
TEST_F(PelmoraSchEditor, TheEditorRoadShowsTheTranslationInTheStatusBar) {
    const std::string file = root_ + "design/bar.txt";
    std::filesystem::copy_file(std::string(QUORIN_FIXTURES_DIR) + "/pads/logic_design_v2005_0.txt", file);
    ComPtr<IClient> client = GetClient();
    IServerDocument* raw = nullptr;
    ASSERT_EQ(client->CreateNewDocument(u"SCH", AnsiToWide(file), u"", 0, raw), S_OK);
    ComPtr<IServerDocument> document = ComPtr<IServerDocument>::attach(raw);
    host::Host* h = host::CurrentHost();
    ASSERT_NE(h, nullptr);
    h->ClearStatusEvents();
    BindCursorEntryPoints();
    EXPECT_TRUE(ImportFileIntoSch(file, reinterpret_cast<void*>(1)));
    std::vector<int32_t> panes;
    for (const host::StatusEvent& e : h->StatusEvents())
        if (e.text == u"Translating Sheets...") panes.push_back(e.index);
    EXPECT_EQ(panes.size(), 2u) << panes.size();
    EXPECT_FALSE(h->ProgressActive());
    EXPECT_TRUE(h->CursorStack().empty());
    client->CloseDocument(raw);
}

// Coordinates past what a sheet holds (a corner of 10^23 mils, or of the
// least 32-bit integer) are drawn clamped to the sheet's range, and the
// log names the item; the parts of the file's decal that does not fit its
// gate are named with the reason.
TEST_F(PelmoraSchEditor, CoordinatesPastTheSheetsRangeAreClampedAndNamed) {
    struct TCase {
        const char* fixture;
        const char* corner;
    };
    for (const TCase& c : {TCase{"damaged/pads-logic-huge-coordinate-overflow.txt", "Corner=(100000mil,0mil)"},
                           TCase{"damaged/pads-logic-int-min-coordinate.txt", "Corner=(-100000mil,0mil)"}}) {
        SCOPED_TRACE(c.fixture);
        const std::string file = root_ + "design/huge.txt";
        std::filesystem::remove(file);
        std::filesystem::copy_file(std::string(QUORIN_FIXTURES_DIR) + "/pads/" + c.fixture, file);
        TPadsFileStructure structure;
        structure.FileName = file;
        ASSERT_TRUE(TPADSReader().LoadFile(structure, file));
        ComPtr<IClient> client = GetClient();
        IServerDocument* raw = nullptr;
        ASSERT_EQ(client->CreateNewDocument(u"SCH", AnsiToWide(file), u"", 0, raw), S_OK);
        ComPtr<IServerDocument> document = ComPtr<IServerDocument>::attach(raw);
        ComPtr<ISch_Document> sheet;
        ASSERT_EQ(GetSchServer()->GetSchDocumentByPath(AnsiToWide(file), *sheet.put()), S_OK);
        ComPtr<TKeptLog> log(new TKeptLog);
        TPadsLogicTranslator translator(file, &structure);
        translator.Target = sheet.get();
        translator.LogSection = log.get();
        ASSERT_TRUE(translator.TranslateSheets());
        const std::string dump = DumpOf(document.get());
        EXPECT_NE(dump.find(std::string("Line Location=(0mil,0mil) ") + c.corner), std::string::npos) << dump;
        for (const char* line :
             {"1 The line item 'BORDERLINE' on sheet 'MAIN' lies outside the range of 100000 mils either way that a "
              "sheet holds: it is drawn clamped to it.",
              "1 Unable to add part: 'U1' to sheet  'MAIN.",
              "2 The part 'U1' is left out: its decal 'NANDDM' has 1 terminals for the 2 pins of its gate."})
            EXPECT_NE(std::find(log->lines.begin(), log->lines.end(), line), log->lines.end())
                << line << "\n" << ::testing::PrintToString(log->lines);
        client->CloseDocument(raw);
    }
}

// A design that holds no sheet makes nothing, and says so as an error.
TEST_F(PelmoraSchEditor, ADesignOfNoSheetIsAnError) {
    const std::string file = root_ + "design/empty.txt";
    std::ofstream(file, std::ios::binary) << "*PADS-LOGIC-V2005.2*\r\n\r\n*SCH*\r\nSHEET SIZE A\r\n\r\n*END*\r\n";
    TPadsFileStructure structure;
    structure.FileName = file;
    ASSERT_TRUE(TPADSReader().LoadFile(structure, file));
    ASSERT_EQ(structure.GetSheetCount(), 0);
    ComPtr<TKeptLog> log(new TKeptLog);
    TPadsLogicTranslator translator(file, &structure);
    translator.LogSection = log.get();
    ComPtr<IWorkspace> workspace = GetWorkspace();
    ComPtr<IProject> project = ComFetch<IProject>([&](IProject*& p) { return workspace->GetFreeDocumentsProject(p); });
    ASSERT_TRUE(project);
    translator.SetProject(project.get());
    translator.TranslateWithOptions(TPADSImporterOption());
    EXPECT_EQ(translator.Written.Count(), 0);
    EXPECT_EQ(log->lines, (std::vector<std::string>{"0 The design holds no sheet: nothing is imported."}));
}
