// The library road: a Y-ZAN library parsed and exported into a host PCB
// library document, saved, and read back by a fresh host.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "HearthApi.h"
#include "HostApi.h"
#include "YZANTestHost.h"
#include "HostDocument.h"
#include "OrvelAreas.h"
#include "OrvelDesign.h"
#include "OrvelDimensions.h"
#include "OrvelPads.h"
#include "OrvelRooms.h"
#include "YZANRuleBuilder.h"
#include "OrvelPatterns.h"
#include "PCB_Interfaces.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_PcbBinding.h"
#include "RT_PcbDimensions.h"
#include "RT_PcbGroups.h"
#include "RT_PcbPolygons.h"
#include "RT_PcbPrimitives.h"
#include "RT_PCBProcs.h"
#include "RT_PcbRules.h"
#include "RT_Workspace.h"
#include "YZANAdapters.h"
#include "YZANImptPreference.h"
#include "YZANLogReport.h"
#include "YZANTestHelper.h"

using yzantest::FixturePath;
using yzantest::InstallPcbHost;
using yzantest::StartPcbHost;
using yzantest::StopPcbHost;
using yzantest::ParsedFile;
using yzantest::TempFolder;

namespace {

// Runs the importer inside a test host and checks the documents it makes by asking the host for
// their objects. A test creates a document in the temporary folder, lets Export or CommitDesign
// parse a source file and push it into that document, then walks the result with Objects. Derived
// fixtures do the import in SetUp, save it, restart the host and open the file again, so their
// tests see what survived on disk. The folder, the importer options and the list of owned
// documents are shared by the helpers. Document pointers and host handles hold only until the next
// Start or Stop.
class LibraryExport : public ::testing::Test {
protected:
    // The host is installed once for a test with the folder as its place; Start can then run again
    // later in the same test without installing it a second time.
    void SetUp() override {
        InstallPcbHost(folder_.path());
        Start();
    }
    // Runs before the members are destroyed, so the document references are given back while the
    // host still stands and not by the destructor of documents_, which would come too late.
    void TearDown() override { Stop(); }

    // Stops first, so a call in the middle of a test is a restart. That is how the tests prove a
    // round trip: the new host knows nothing of the earlier objects and must read them from the
    // saved file. Handles and raw document pointers taken before the call must not be used after
    // it.
    void Start() {
        Stop();
        StartPcbHost(folder_.path());
    }
    void Stop() {
        // The references must go before the host does: releasing a document calls into the object,
        // and after StopPcbHost there would be no host behind it.
        documents_.clear();
        StopPcbHost();
    }

    // Creates a document in the temporary folder and shows it; the default kind makes a library,
    // u"PCB" a board. The returned pointer is borrowed: documents_ holds the reference, so callers
    // must not release it, and it dies with the next Start or Stop. A failed call or a null result
    // both come back as nullptr, which callers check with ASSERT_NE.
    IServerDocument* NewLibrary(const std::string& name, const char16_t* kind = u"PCBLIB") {
        IServerDocument* raw = nullptr;
        IClient* client = host::CurrentHost()->Client();
        if (FAILED(client->CreateNewDocument(kind, AnsiToWide(folder_.path() + name), u"", 0, raw)) || !raw)
            return nullptr;
        // The out parameter already carries one reference. attach takes that one over without
        // adding another, so clearing documents_ gives back exactly what the host handed out.
        documents_.push_back(ComPtr<IServerDocument>::attach(raw));
        client->ShowDocument(raw);
        return raw;
    }
    // Counterpart of NewLibrary for a file that Save has written, normally called right after
    // Start. Ownership is the same: the reference goes into documents_ and the caller gets a
    // borrowed pointer, or nullptr when opening fails.
    IServerDocument* Open(const std::string& name) {
        IServerDocument* raw = nullptr;
        if (FAILED(host::CurrentHost()->Client()->OpenDocument(WideString(), AnsiToWide(folder_.path() + name), raw)) ||
            !raw)
            return nullptr;
        documents_.push_back(ComPtr<IServerDocument>::attach(raw));
        return raw;
    }
    // Saving is reached through a second interface of the document. A document that does not offer
    // it, or answers with success and a null pointer, gives E_NOINTERFACE, so a test comparing the
    // result with S_OK fails at this step and not later at the reopening.
    HRESULT Save(IServerDocument* document, const std::string& name) {
        ComPtr<host::IHostDocumentFile> file;
        if (FAILED(document->QueryInterface(host::IHostDocumentFile::IID, file.put_void())) || !file) return E_NOINTERFACE;
        return file->SaveToFile(AnsiToWide(folder_.path() + name));
    }
    // Finds the host's handle by full path, so the name must be the one given to NewLibrary or
    // Open. The handle belongs to the running host: after a restart the document has to be opened
    // and looked up again.
    PcbHandle BoardOf(const std::string& name) {
        const PcbShortString path = PcbShortString::From(folder_.path() + name);
        return Pcb_GetBoardHandleFromFullFileName(&path);
    }
    // Gathers the handles of one kind below a container, which may be a document or a single
    // component. They are copied out before the iterator is destroyed, so callers can fetch,
    // change or nest further walks without a live iterator. The order is the host's own, and many
    // tests compare against it unsorted. NoLayer leaves the walk open to objects on different
    // layers.
    static std::vector<PcbHandle> Objects(PcbHandle container, uint8_t kind) {
        std::vector<PcbHandle> out;
        PcbHandle it = Pcb_CreateIterator(container, kind, 0, NoLayer);
        for (PcbHandle o = Pcb_GetFirstObject(it); o; o = Pcb_GetNextObject(it)) out.push_back(o);
        Pcb_DestroyIterator(it);
        return out;
    }
    // Lists the component names of a library in host order. The wrapper starts with just the
    // handle, so the fetch has to come before Pattern is read.
    static std::vector<std::string> Footprints(PcbHandle library) {
        std::vector<std::string> names;
        for (PcbHandle h : Objects(library, eComponentObject)) {
            TPcbComponent component(h);
            component.Exchange(cPcbFetch);
            names.push_back(component.Pattern.str());
        }
        return names;
    }
    // Parses the file and exports it into the library document named target.
    std::unique_ptr<ParsedFile> Export(const std::string& file, const std::string& target) {
        // Needs the target document to exist already, since BoardOf looks it up here. The third
        // argument is true on the library road; CommitDesign, which commits onto a board, leaves
        // it out.
        auto parsed = std::make_unique<ParsedFile>(file, BoardOf(target), true);
        // The options are passed as an interface onto the fixture's own member, so a test changes
        // options_ before it calls Export. They are set after parsing and before ExportLibrary,
        // which is the step that builds the footprint names from them.
        parsed->Root->ImporterOptions = YZANInterfaceOf<IYZANImporter_ImporterOption>(&options_);
        parsed->Root->ExportLibrary();
        return parsed;
    }

    // A design written to a file, parsed and committed onto a new board
    // document; beforeCommit runs between the two.
    std::unique_ptr<ParsedFile> CommitDesign(const std::string& board, const std::string& text,
                                             const std::function<void(ParsedFile&)>& beforeCommit = {}) {
        // The board document must exist before the file is parsed, because ParsedFile takes its
        // handle. When it cannot be made the result is null, so callers test the pointer with
        // ASSERT_TRUE before they use it.
        if (!NewLibrary(board, u"PCB")) return nullptr;
        // The design text is written beside the document under its full name plus ".pcb", for
        // example Keep.PcbDoc.pcb, so the two files cannot overwrite each other.
        auto parsed = std::make_unique<ParsedFile>(folder_.Write(board + ".pcb", text), BoardOf(board));
        // At this point the parsed records exist and the board is still untouched by them. Tests
        // use the gap to assign host layers to plane layers or to put rules on the board that the
        // commit must then respect. An empty function counts as false and is passed over.
        if (beforeCommit) beforeCommit(*parsed);
        parsed->Root->Commit();
        return parsed;
    }

    // The path is joined to file names as it is, with no separator added in the helpers. Being
    // declared first, the folder is destroyed after the options and the documents.
    TempFolder folder_;
    // Starts with the default naming options. Export hands out an interface to this object, so the
    // object has to outlive the parsed file that uses it; as a fixture member it does.
    TOption_Importer options_;
    // Owns the documents made or opened since the last Start. The newest is at the back, which
    // FootprintPrimitives relies on when it saves.
    std::vector<ComPtr<IServerDocument>> documents_;
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Covers the full round trip of a library: export, save, restart, reopen. The names are compared
// as an ordered list, so a lost footprint, a duplicate, a leftover placeholder or a changed order
// fails alike.
TEST_F(LibraryExport, FootprintsAreNamedSavedAndReadBack) {
    IServerDocument* document = NewLibrary("Parts.PcbLib");
    ASSERT_NE(document, nullptr);
    auto parsed = Export(FixturePath("library.lia"), "Parts.PcbLib");
    ASSERT_EQ(Save(document, "Parts.PcbLib"), S_OK);
    // The log text is copied out because the parsed file is dropped next, and it has to be dropped
    // before the restart so that nothing of the import outlives the host it worked on.
    const std::string log = parsed->LogText();
    parsed.reset();

    // From here on the names come from the saved file. Without the restart the open document in
    // memory would answer, and a footprint lost in saving would go unnoticed.
    Start();
    ASSERT_NE(Open("Parts.PcbLib"), nullptr);
    // Components first, in file order, then the extended pattern no
    // component used; every variant of the shared numbered pattern once;
    // the empty placeholder of the new document is gone.
    const std::vector<std::string> expected = {"RES400_1",       "DIP8_1_OPAMP(Primary)", "DIP8_1_OPAMP(Alt)",
                                               "DIP8_1_Primary", "DIP8_1_Alt",            "SOT23"};
    EXPECT_EQ(Footprints(BoardOf("Parts.PcbLib")), expected);

    EXPECT_TRUE(Contains(log, "Warning : Component LOGO does not have PCB footprint definition and will be skipped\n"))
        << log;
    EXPECT_TRUE(Contains(log, "Warning - 0 : YZAN Pattern Graphics [DIP8_1][Alt] associated with YZAN Component "
                              "[OPAMP] has been renamed to PCB FootPrint [DIP8_1_OPAMP(Alt)].\n"))
        << log;
    EXPECT_FALSE(Contains(log, "[RES] has been renamed")) << log;  // a numbered single variant keeps the pattern name
}

// Builds names with most of the pattern switched off, so that two variants of one pattern collide.
// The options must be changed before Export, which passes them on.
TEST_F(LibraryExport, NamesFollowTheFootprintNamePattern) {
    // What stays at its default is the first name part and the text after it. For the pattern
    // DIP8_1 this gives "X-" + "DIP8_1" + "_" = "X-DIP8_1_". With the later parts and their
    // surrounding text gone, the variants Primary and Alt of OPAMP no longer differ.
    options_.Header = "X-";
    options_.Part2 = cNamePartNone;
    options_.Body2 = "";
    options_.Part3 = cNamePartNone;
    options_.Footer = "";
    ASSERT_NE(NewLibrary("Named.PcbLib"), nullptr);
    auto parsed = Export(FixturePath("library.lia"), "Named.PcbLib");
    // The two variants of OPAMP now give one name: the second is refused.
    const std::vector<std::string> footprints = Footprints(BoardOf("Named.PcbLib"));
    // Exactly one footprint bears the shared name: the first variant is kept, and the second is
    // neither added under the same name nor allowed to replace it. The log must say which one was
    // left out.
    EXPECT_EQ(std::count(footprints.begin(), footprints.end(), "X-DIP8_1_"), 1) << testing::PrintToString(footprints);
    EXPECT_TRUE(Contains(parsed->LogText(), "Error   : YZAN Pattern Graphics [DIP8_1][Alt] associated with YZAN "
                                            "Component [OPAMP] was not imported because the first 31 characters of "
                                            "its footprint name conflicted with other components.\n"))
        << parsed->LogText();
}

// A new library document comes with one empty component named PCBComponent_1, and the export
// removes it from the target. The test pins down how narrow that removal is: another open library
// keeps its component of that name, and so does a target whose source file brings the name itself.
TEST_F(LibraryExport, OnlyTheNewDocumentsEmptyPlaceholderIsDeleted) {
    TempFolder files;
    // The user's own library, open beside the target, holds a footprint of
    // the placeholder's name.
    ASSERT_NE(NewLibrary("User.PcbLib"), nullptr);
    // The target is created last, with the user's library already open, so a removal that searched
    // by name across the open documents would hit the wrong one.
    ASSERT_NE(NewLibrary("Target.PcbLib"), nullptr);
    auto parsed = Export(FixturePath("library.lia"), "Target.PcbLib");
    EXPECT_EQ(Footprints(BoardOf("User.PcbLib")), std::vector<std::string>{"PCBComponent_1"});
    // The same fixture gives the six names listed in the first test. A seventh would be the
    // placeholder left behind.
    EXPECT_EQ(Footprints(BoardOf("Target.PcbLib")).size(), 6u);

    // A file whose own footprint bears the placeholder's name keeps it.
    ASSERT_NE(NewLibrary("Own.PcbLib"), nullptr);
    // A minimal library: one pattern whose originalName equals the placeholder's name and whose
    // one graphics variant holds an empty layer. Nothing is drawn, so the name alone tells the
    // footprint from the placeholder.
    const std::string own = files.Write(
        "own.lia", "ORVEL_ASCII \"own\"\r\n(library \"L\"\r\n (patternDefExtended \"P_1\" (originalName \"PCBComponent_1\")"
                   " (patternGraphicsDef (patternGraphicsNameDef \"Primary\") (layerContents (layerNumRef 6))))\r\n)\r\n");
    auto ownParsed = Export(own, "Own.PcbLib");
    // One entry is the whole point. Two would mean the placeholder stayed beside the imported
    // footprint, none that the import's own footprint was deleted in its place.
    EXPECT_EQ(Footprints(BoardOf("Own.PcbLib")), std::vector<std::string>{"PCBComponent_1"});
}

TEST_F(LibraryExport, AFootprintTheHostRefusesIsReported) {
    // A board document is no library: the host makes no component, and each
    // refusal is an error of the import, not a silent loss.
    ASSERT_NE(NewLibrary("Board.PcbDoc", u"PCB"), nullptr);
    // The call is the same as for a library; only the kind of the target differs. The export must
    // run to its end and report through the log, here checked for the footprint SOT23.
    auto parsed = Export(FixturePath("library.lia"), "Board.PcbDoc");
    EXPECT_TRUE(Footprints(BoardOf("Board.PcbDoc")).empty());
    EXPECT_TRUE(Contains(parsed->LogText(), "Error   : The footprint SOT23 could not be made: ")) << parsed->LogText();
}

TEST_F(LibraryExport, FootprintNamesHoldingTheParameterSeparatorStayApart) {
    // Two patterns whose names differ only after a "|" are two footprints,
    // and "=" passes through unchanged.
    TempFolder files;
    ASSERT_NE(NewLibrary("Bars.PcbLib"), nullptr);
    // Both names share the text before the bar. If the host received them unchanged and cut them
    // there, each would be "A" and the second would clash with the first. With the bar replaced,
    // A|B becomes A_B and A|C=D becomes A_C=D.
    const std::string lia = files.Write(
        "bars.lia", "ORVEL_ASCII \"bars\"\r\n(library \"L\"\r\n"
                    " (patternDefExtended \"A|B_1\" (originalName \"A|B\")"
                    " (patternGraphicsDef (patternGraphicsNameDef \"Primary\") (layerContents (layerNumRef 6))))\r\n"
                    " (patternDefExtended \"A|C=D_1\" (originalName \"A|C=D\")"
                    " (patternGraphicsDef (patternGraphicsNameDef \"Primary\") (layerContents (layerNumRef 6))))\r\n)\r\n");
    auto parsed = Export(lia, "Bars.PcbLib");
    EXPECT_EQ(Footprints(BoardOf("Bars.PcbLib")), (std::vector<std::string>{"A_B", "A_C=D"}));
    EXPECT_TRUE(Contains(parsed->LogText(), "The footprint name A|B holds \"|\", which the host cannot take; it was "
                                            "imported as A_B."))
        << parsed->LogText();
}

// Calls RenamePadsToPins directly on pads and map entries made by hand, without parsing a file.
// Covered are a reference that is too long, a pad with two entries and a pad with none.
TEST_F(LibraryExport, PadsNamedByPadNumberTakeTheirPinReference) {
    ASSERT_NE(NewLibrary("Pads.PcbLib"), nullptr);
    const PcbHandle library = BoardOf("Pads.PcbLib");
    for (const char* name : {"1", "2", "3"}) {
        TPcbPad pad(Pcb_CreateObject(ePadObject));
        pad.Name = name;
        pad.Exchange(cPcbStore);
        // The pads are put straight into the library document, and the renaming is given that same
        // container. Zero is the host's answer for success.
        ASSERT_EQ(Pcb_AddObjectToContainer(library, pad.Handle), 0);
    }
    TOrvelAttachedPattern attached(nullptr);
    // The entries are, in order: pad 1 with a reference of 25 characters, then pad 2 twice with
    // different pins. Pad 3 has no entry on purpose.
    for (auto [pad, pin] : {std::pair<int32_t, const char*>{1, "A_very_long_pin_reference"}, {2, "B"}, {2, "C"}}) {
        auto entry = std::make_unique<TOrvelPadPinMapEntry>(&attached);
        entry->PadNumber = pad;
        entry->PinRef = pin;
        // The map owns its entries. Each is built with the attached pattern as its parent and then
        // moved in, so the local pointer is empty afterwards.
        attached.PadPinMap.push_back(std::move(entry));
    }
    attached.RenamePadsToPins(library);
    std::vector<std::string> names;
    for (PcbHandle h : Objects(library, ePadObject)) {
        TPcbPad pad(h);
        pad.Exchange(cPcbFetch);
        names.push_back(pad.Name.str());
    }
    // The first reference is cut to 20 characters: "A_very_long_pin_reference" loses its last
    // five. For pad 2 the first entry, B, wins over C. Pad 3 keeps its number as its name.
    EXPECT_EQ(names, (std::vector<std::string>{"A_very_long_pin_refe", "B", "3"}));
}

// Exercises several small helpers on one document: the choice of unique rule names, the lookup of
// the importer server, the net lookup and the shift of a footprint's objects. No source file is
// parsed; the objects are made through the host directly.
TEST_F(LibraryExport, HostLookupsAndHelpersWorkOnTheBoard) {
    ASSERT_NE(NewLibrary("Help.PcbLib"), nullptr);
    const PcbHandle board = BoardOf("Help.PcbLib");
    // Rules of one kind named with a prefix and numbers 1 and 7; another
    // kind's rule with a higher number does not count.
    struct RuleEntry {
        uint8_t Kind;
        const char* Name;
    };
    for (const RuleEntry& r : {RuleEntry{1, "Clearance_1"}, RuleEntry{1, "Clearance_7"}, RuleEntry{2, "Clearance_9"},
                              RuleEntry{1, "Other"}}) {
        TPcbRuleEx rule(Pcb_CreateRuleObject(r.Kind));
        // The fetch fills the wrapper with what the host gave the new rule, so that the later
        // store changes the name and writes the other fields back as they were.
        rule.Exchange(cPcbFetch);
        rule.Name = r.Name;
        rule.Exchange(cPcbStore);
        ASSERT_EQ(Pcb_AddObjectToContainer(board, rule.Handle), 0);
    }
    // The next number is one above the highest in use for that kind and prefix: 1 and 7 give 8,
    // and the gap from 2 to 6 is not filled. Clearance_9 is of kind 2 and so does not push the
    // result to 10.
    EXPECT_EQ(MakeUniqueRuleName(board, "Clearance", 1), "Clearance_8");
    // No plug-in serves "LoadYZANPCB" in this host: the lookup gives none.
    EXPECT_FALSE(GetYZANImporterServer());
    // Numbering starts at 1 when nothing matches. Kind 1 has rules but none with the prefix Width,
    // and in the next check the prefix exists but kind 3 has no rule at all.
    EXPECT_EQ(MakeUniqueRuleName(board, "Width", 1), "Width_1");
    EXPECT_EQ(MakeUniqueRuleName(board, "Clearance", 3), "Clearance_1");

    TPcbNet net(Pcb_CreateObject(eNetObject));
    net.Name = "GND";
    net.Exchange(cPcbStore);
    ASSERT_EQ(Pcb_AddObjectToContainer(board, net.Handle), 0);
    TOrvelObject record(nullptr);
    // The record has no parent and no parsed data; setting its board handle is enough for the net
    // lookup, which searches the host's board.
    record.BoardHandle = board;
    EXPECT_EQ(record.FindHostNet("GND"), net.Handle);
    EXPECT_EQ(record.FindHostNet("gnd"), nullptr);  // net names match exactly

    // Every object of the current footprint moves.
    TPcbPad pad(Pcb_CreateObject(ePadObject));
    pad.X = 100;
    pad.Y = 200;
    pad.Layer = LegacyLayerToLayer(74);
    pad.Exchange(cPcbStore);
    ASSERT_EQ(Pcb_AddObjectToContainer(board, pad.Handle), 0);
    TOrvelLibrary library(nullptr);
    library.BoardHandle = board;
    // Half a thousand million host units is the shift used here. Added to the pad's 100 and 200 it
    // gives 500000100 and 500000200, well within a 32-bit coordinate.
    library.MoveAllObjects(500000000, 500000000);
    // The wrapper still holds the values stored before the move. Without a new fetch the checks
    // would compare the old position.
    pad.Exchange(cPcbFetch);
    EXPECT_EQ(pad.X, 500000100);
    EXPECT_EQ(pad.Y, 500000200);
}

// Checks how the stack mode of a pad or via is worked out from the sizes on its signal layers: 0
// when they agree throughout, 1 when the inner layers agree with each other but an outer one
// differs, 2 when the inner layers differ among themselves.
TEST_F(LibraryExport, PadAndViaStackModesFollowTheirLayerSizes) {
    ASSERT_NE(NewLibrary("Stack.PcbLib"), nullptr);
    ComPtr<IPCB_ServerInterface> server = HostPcbServer();
    ASSERT_TRUE(server);
    ComPtr<IPCB_LayerSet> signal = NewLayerSet();
    // Two inner layers are the least that can tell mode 1 from mode 2, since a single one has
    // nothing to differ from.
    for (TV7_Layer l : {LegacyLayerToLayer(1), MidLayer(1), MidLayer(2), LegacyLayerToLayer(32)}) {
        // Include also returns the set through its out parameter, with a reference of its own. It
        // is not needed here and is given back, otherwise the count would grow by one for each
        // layer.
        IPCB_LayerSet* self = nullptr;
        signal->Include(l, self);
        if (self) self->Release();
    }
    struct Case {
        int32_t Top, Mid1, Mid2, Bottom;
        uint8_t Mode;
    };
    // In the second case the top is 60 against 50 elsewhere, and both inner layers are 50, so the
    // mode is 1. In the third case the outer layers agree, but the inner ones are 50 and 40, which
    // needs mode 2.
    for (const Case& c : {Case{50, 50, 50, 50, 0}, Case{60, 50, 50, 50, 1}, Case{50, 50, 40, 50, 2}}) {
        IPCB_Primitive* raw = nullptr;
        ASSERT_EQ(server->PCBObjectFactory(ePadObject, 0, 0, raw), S_OK);
        ComPtr<IPCB_Primitive> object = ComPtr<IPCB_Primitive>::attach(raw);
        ComPtr<IPCB_PadEx> pad = object.as<IPCB_PadEx>();
        ASSERT_TRUE(pad);
        // Starts from the mode with separate sizes per layer. The expected results 0 and 1 can
        // therefore only come from SetPadStackMode lowering it.
        pad->SetMode(2);
        pad->SetXSizeOnLayer(LegacyLayerToLayer(1), c.Top);
        pad->SetXSizeOnLayer(MidLayer(1), c.Mid1);
        pad->SetXSizeOnLayer(MidLayer(2), c.Mid2);
        pad->SetXSizeOnLayer(LegacyLayerToLayer(32), c.Bottom);
        for (TV7_Layer l : {LegacyLayerToLayer(1), MidLayer(1), MidLayer(2), LegacyLayerToLayer(32)}) {
            // Height and shape are the same on the four layers, so the width alone decides the
            // mode.
            pad->SetYSizeOnLayer(l, 30);
            pad->SetShapeOnLayer(l, 1);
        }
        SetPadStackMode(pad.get(), signal.get());
        // 0xFF lies outside the modes in use, so a getter that writes nothing cannot pass as mode
        // 0.
        uint8_t mode = 0xFF;
        pad->GetMode(mode);
        EXPECT_EQ(mode, c.Mode) << c.Top << " " << c.Mid1 << " " << c.Mid2;
        // The factory's objects were not added to a board here, so the test itself has them
        // destroyed through the server. The same is done for the via below.
        server->DestroyPCBObject(object.get());
    }
    IPCB_Primitive* raw = nullptr;
    ASSERT_EQ(server->PCBObjectFactory(eViaObject, 0, 0, raw), S_OK);
    ComPtr<IPCB_Primitive> object = ComPtr<IPCB_Primitive>::attach(raw);
    ComPtr<IPCB_Via> via = object.as<IPCB_Via>();
    ASSERT_TRUE(via);
    via->SetMode(2);
    // The via gets 40 on the four layers and then 44 on the top one. The inner sizes stay equal,
    // so the same reasoning as for pads leads to mode 1.
    for (TV7_Layer l : {LegacyLayerToLayer(1), MidLayer(1), MidLayer(2), LegacyLayerToLayer(32)}) via->SetSizeOnLayer(l, 40);
    via->SetSizeOnLayer(LegacyLayerToLayer(1), 44);
    SetViaStackMode(via.get(), signal.get());
    uint8_t mode = 0xFF;
    via->GetMode(mode);
    EXPECT_EQ(mode, 1);
    server->DestroyPCBObject(object.get());
}

// Builds a report by hand and reads the host's message list back. It shows how the tree of
// sections is flattened: one message for each text, with its place in the tree spread over the
// source and document columns.
TEST_F(LibraryExport, LogReportIsSentToTheMessagesPanel) {
    yzan::TLogReport report("Board1");
    // Skipped tokens are switched off for the whole report. The LogSkippedToken call below then
    // leaves no message, which is why three are expected from four entries.
    report.Option.LogSkippedTokens = false;
    report.AddNote("N1");
    yzan::TLogSection* file = report.AddSection("File");
    file->AddText(cYZANLogWarning, "w1");
    file->LogSkippedToken("mystery", 3);  // filtered by the report switches
    file->AddSection("Sub")->AddText(cYZANLogError, "e1");
    report.ShowInMessages();

    ComPtr<IWorkspace> workspace = GetWorkspace();
    ASSERT_TRUE(workspace);
    IMessagesManager* raw = nullptr;
    ASSERT_EQ(workspace->GetMessagesManager(raw), S_OK);
    ComPtr<IMessagesManager> messages = ComPtr<IMessagesManager>::attach(raw);
    // The workspace's message manager is for writing. The test host's own interface on the same
    // object lets the test read the messages back.
    ComPtr<hearth::IHearthMessageLog> log = messages.as<hearth::IHearthMessageLog>();
    ASSERT_TRUE(log);
    std::vector<std::string> seen;
    int32_t count = 0;
    log->GetMessageCount(count);
    for (int32_t i = 0; i < count; ++i) {
        hearth::HearthMessage m;
        log->GetMessage(i, m);
        // Each message becomes one string of class, text, source, document and image index, so one
        // comparison covers the fields and the order together.
        seen.push_back(WideToAnsiString(m.messageClass) + "|" + WideToAnsiString(m.text) + "|" +
                       WideToAnsiString(m.source) + "|" + WideToAnsiString(m.document) + "|" +
                       std::to_string(m.imageIndex));
    }
    // The note hangs on the report itself, so source and document are both Board1. The warning
    // lies in the section File, which becomes its document. The error lies one level deeper: its
    // document is still File, and the inner section is appended to the source as Board1\Sub.
    const std::vector<std::string> expected = {"YZAN Importer|N1|Board1|Board1|3",
                                               "YZAN Importer - Warning|w1|Board1|File|122",
                                               "YZAN Importer - Error|e1|Board1\\Sub|File|4"};
    EXPECT_EQ(seen, expected);
}

}  // namespace

// A footprint's pads, via, lines, arcs and texts as the saved library holds them.
class FootprintPrimitives : public LibraryExport {
protected:
    // Runs the whole round trip before each test of this fixture, so the tests read the saved
    // footprint. A failed ASSERT here ends SetUp, and the test framework then does not run the
    // test body, so the bodies can rely on footprint_ being set.
    void SetUp() override {
        // The base must come first: it installs and starts the host that the following lines use.
        LibraryExport::SetUp();
        ASSERT_NE(NewLibrary("Prims.PcbLib"), nullptr);
        auto parsed = Export(FixturePath("footprint_primitives.lia"), "Prims.PcbLib");
        log_ = parsed->LogText();
        // The library just created is the newest entry of documents_, so the pointer need not be
        // kept in a variable of its own.
        ASSERT_EQ(Save(documents_.back().get(), "Prims.PcbLib"), S_OK);
        // The parsed file is released before the restart; its log was copied above for that
        // reason.
        parsed.reset();
        Start();
        ASSERT_NE(Open("Prims.PcbLib"), nullptr);
        const std::vector<PcbHandle> components = Objects(BoardOf("Prims.PcbLib"), eComponentObject);
        // One component means that the fixture's footprint arrived and the new document's
        // placeholder is gone. The log is printed on failure because it names what was skipped.
        ASSERT_EQ(components.size(), 1u) << log_;
        footprint_ = components[0];
    }
    // Returns the first pad of that name, or null when there is none. Tests that call straight
    // through the result, as with pad "1", depend on that pad being in the fixture.
    ComPtr<IPCB_PadEx> PadNamed(const std::string& name) {
        for (PcbHandle h : Objects(footprint_, ePadObject)) {
            ComPtr<IPCB_PadEx> pad = HostInterfaceOf<IPCB_PadEx>(h);
            WideString padName;
            if (pad && SUCCEEDED(pad->GetName(padName)) && WideToAnsiString(padName) == name) return pad;
        }
        return nullptr;
    }
    // A copy of the import's log text, still there after the parsed file and the first host are
    // gone.
    std::string log_;
    // Belongs to the restarted host and is valid until TearDown stops it.
    PcbHandle footprint_ = nullptr;
};

// Host units in one mil. The expected values are written in mil and multiplied by this; values
// given in millimetres become odd numbers, as 1.5 mm = 59.0551 mil = 590551 units.
constexpr int32_t cMil = 10000;

TEST_F(FootprintPrimitives, PadsTakeTheirStylesShapesLayersAndStacks) {
    struct Case {
        const char* Name;
        uint8_t Layer;  // legacy
        int32_t X, XSize, YSize;
        uint8_t Shape, Mode;
        double Rotation;
    };
    // Sizes and shapes are read on the top layer for the five pads, including pad 3, which lies on
    // the bottom. Its mode is 0, so one size serves for the whole pad.
    const TV7_Layer top = LegacyLayerToLayer(1);
    for (const Case& c : {Case{"1", 74, 0, 60, 60, 1, 0, 0},      // one default shape on every signal layer
                          Case{"2", 1, 100, 50, 30, 2, 0, 90},    // copper only on top: a top pad, simple stack
                          Case{"3", 32, 200, 50, 30, 2, 0, 0},    // the same flipped: a bottom pad
                          Case{"4", 74, 300, 40, 20, 9, 0, 0},    // rounded rectangle
                          Case{"5", 74, 400, 50, 50, 1, 0, 0}}) {  // thermal drawn round
        SCOPED_TRACE(c.Name);
        ComPtr<IPCB_PadEx> pad = PadNamed(c.Name);
        ASSERT_TRUE(pad);
        TV7_Layer layer;
        pad->GetLayer(layer);
        EXPECT_EQ(layer, LegacyLayerToLayer(c.Layer));
        TCoord x = 0, xs = 0, ys = 0;
        pad->GetX(x);
        pad->GetXSizeOnLayer(top, xs);
        pad->GetYSizeOnLayer(top, ys);
        // The start values of mode and rotation are ones no case expects, so a getter that leaves
        // them untouched shows up as a failure.
        uint8_t shape = 0, mode = 0xFF;
        pad->GetShapeOnLayer(top, shape);
        pad->GetMode(mode);
        double rotation = -1;
        pad->GetRotation(rotation);
        TCoord x1 = 0;
        PadNamed("1")->GetX(x1);
        // The export moves the footprint as a whole, so absolute positions say nothing about the
        // source file. Measured from pad 1 the shift cancels out: pad 2 must lie 100 mil, or
        // 1000000 units, to the right.
        EXPECT_EQ(x - x1, c.X * cMil);
        EXPECT_EQ(xs, c.XSize * cMil);
        EXPECT_EQ(ys, c.YSize * cMil);
        EXPECT_EQ(shape, c.Shape);
        EXPECT_EQ(mode, c.Mode);
        EXPECT_DOUBLE_EQ(rotation, c.Rotation);
    }
    uint8_t percent = 0;
    // Shape 9 alone does not tell how round the corners are, so the percentage is read separately
    // for the one pad that has this shape.
    PadNamed("4")->GetCRPercentOnLayer(top, percent);
    EXPECT_EQ(percent, 50);
    TCoord hole = 0;
    PadNamed("1")->GetHoleSize(hole);
    EXPECT_EQ(hole, 35 * cMil);
    EXPECT_NE(log_.find("Thermal 4 Spoke Pad Converted To Rounded Pad"), std::string::npos) << log_;
}

TEST_F(FootprintPrimitives, OpeningsAndPolygonalCopperBecomeRegions) {
    // The SMD pad's rectangular top mask opening (twice: pads 2 and 3), the
    // polygon's copper, its grown mask opening and its paste opening.
    std::vector<uint8_t> regionLayers;
    // Walks the regions inside the footprint and notes just their layers. Which opening belongs to
    // which pad is not told apart; the number on each layer is what counts.
    for (PcbHandle h : Objects(footprint_, eRegionObject)) {
        ComPtr<IPCB_Region> region = HostInterfaceOf<IPCB_Region>(h);
        ASSERT_TRUE(region);
        TV7_Layer layer;
        region->GetLayer(layer);
        regionLayers.push_back(LayerToLegacy(layer));
    }
    // Sorting frees the check from the order in which the export made the regions. The result is
    // then one copper region on 1, one paste opening on 35 and three mask openings on 37.
    std::sort(regionLayers.begin(), regionLayers.end());
    EXPECT_EQ(regionLayers, (std::vector<uint8_t>{1, 35, 37, 37, 37})) << log_;
    EXPECT_NE(log_.find("Rectangle solder shape converted to solid region"), std::string::npos) << log_;
    // An SMD polygon without a hole gets the smallest round pad.
    TCoord xs = 0;
    PadNamed("6")->GetXSizeOnLayer(LegacyLayerToLayer(1), xs);
    // This is 10 host units and not 10 mil, a thousandth of a mil. The region carries the copper,
    // and the pad is there to give it a name and a net.
    EXPECT_EQ(xs, 10);
    // Openings that cover the pad's mask layers hide its own opening; a
    // through-hole pad without mask shapes keeps its own.
    struct Case {
        const char* Name;
        int32_t SolderMask, SolderMode;
    };
    // The expansion of -10000000 units is -1000 mil. A negative value shrinks the pad's own mask
    // opening, and at this size nothing of it is left on pads of at most 60 mil, so the separate
    // regions are what opens the mask. Pad 1 shows the untouched state with 0 and 0.
    for (const Case& c : {Case{"2", -10000000, 2}, Case{"4", -10000000, 2}, Case{"6", -10000000, 2}, Case{"1", 0, 0}}) {
        SCOPED_TRACE(c.Name);
        ComPtr<IPCB_PadEx> pad = PadNamed(c.Name);
        ASSERT_TRUE(pad);
        TPCBHandle handle = nullptr;
        // The cache is read through the handle functions, while PadNamed gives an interface, so
        // the handle is asked for first.
        pad->GetHandle(handle);
        TPcbPadCache cache;
        Pcb_QueryPadCache(cPcbFetch, handle, cache);
        EXPECT_EQ(cache.SolderMaskExpansion, c.SolderMask);
        EXPECT_EQ(cache.SolderMaskExpansionMode, c.SolderMode);
    }
}

TEST_F(FootprintPrimitives, APadWithoutItsStyleIsSkippedWithAWarning) {
    EXPECT_FALSE(PadNamed("7"));
    // Pads 1 to 6 are there and pad 7 is not. The count also shows that skipping it did not end
    // the import of the footprint or leave a nameless pad behind.
    EXPECT_EQ(Objects(footprint_, ePadObject).size(), 6u);
    EXPECT_NE(log_.find("Warning : Pad 7 on line 54 names the pad style \"MISSING\", which is not in the library; the "
                        "pad was skipped\n"),
              std::string::npos)
        << log_;
}

TEST_F(FootprintPrimitives, ViaTakesItsStyle) {
    const std::vector<PcbHandle> vias = Objects(footprint_, eViaObject);
    ASSERT_EQ(vias.size(), 1u);
    ComPtr<IPCB_Via> via = HostInterfaceOf<IPCB_Via>(vias[0]);
    ASSERT_TRUE(via);
    TCoord size = 0, hole = 0;
    via->GetSizeOnLayer(LegacyLayerToLayer(1), size);
    via->GetHoleSize(hole);
    EXPECT_EQ(size, 50 * cMil);  // the diagonal of 40 by 30
    EXPECT_EQ(hole, 15 * cMil);
}

// Compares the tracks as a whole list, in the host's order, so a missing segment or an extra one
// fails as well as a wrong end.
TEST_F(FootprintPrimitives, LinesAndKeepOutsKeepTheirEndsWidthsAndLayers) {
    struct Track {
        int32_t X1, Y1, X2, Y2, Width;
        uint8_t Layer;
        bool Keepout;
        bool operator==(const Track&) const = default;
    };
    std::vector<Track> tracks;
    TCoord x0 = 0, y0 = 0;
    // Pad 1 sits at the origin of the pattern, and its position after the export is taken off the
    // ends of the tracks to undo the footprint's shift.
    PadNamed("1")->GetX(x0);
    PadNamed("1")->GetY(y0);
    for (PcbHandle h : Objects(footprint_, eTrackObject)) {
        ComPtr<IPCB_Track> t = HostInterfaceOf<IPCB_Track>(h);
        ASSERT_TRUE(t);
        Track r{};
        TCoord v = 0;
        // The getter writes into v and the second half of the statement converts it, so v can
        // serve for the five values in turn. The division gives whole mils, which suffices because
        // the expected values are whole.
        t->GetX1(v), r.X1 = (v - x0) / cMil;
        t->GetY1(v), r.Y1 = (v - y0) / cMil;
        t->GetX2(v), r.X2 = (v - x0) / cMil;
        t->GetY2(v), r.Y2 = (v - y0) / cMil;
        t->GetWidth(v), r.Width = v / cMil;
        TV7_Layer layer;
        t->GetLayer(layer);
        r.Layer = LayerToLegacy(layer);
        t->GetKeepout(r.Keepout);
        tracks.push_back(r);
    }
    // Three points are two tracks, one per segment; no width is 10 mil; the
    // keep-out is on its own layer with its own width.
    const std::vector<Track> expected = {{0, 0, 10, 10, 12, 33, false},
                                         {10, 10, 100, 200, 12, 33, false},
                                         {0, 0, 50, 0, 10, 33, false},
                                         {0, 0, 100, 0, 20, 33, true}};
    EXPECT_EQ(tracks, expected);
}

// Reads both ways of writing an arc: by centre, radius and angles, and by three points. Positions
// are again taken from pad 1.
TEST_F(FootprintPrimitives, ArcsOfBothForms) {
    struct ArcValues {
        int32_t X, Y, Radius, Width;
        double Start, End;
    };
    std::vector<ArcValues> arcs;
    TCoord x0 = 0, y0 = 0;
    PadNamed("1")->GetX(x0);
    PadNamed("1")->GetY(y0);
    for (PcbHandle h : Objects(footprint_, eArcObject)) {
        ComPtr<IPCB_Arc> a = HostInterfaceOf<IPCB_Arc>(h);
        ASSERT_TRUE(a);
        ArcValues r{};
        TCoord v = 0;
        // The centre has the footprint's shift taken off, while radius and width are lengths and
        // need none.
        a->GetXCenter(v), r.X = (v - x0) / cMil;
        a->GetYCenter(v), r.Y = (v - y0) / cMil;
        a->GetRadius(v), r.Radius = v / cMil;
        a->GetLineWidth(v), r.Width = v / cMil;
        a->GetStartAngle(r.Start);
        a->GetEndAngle(r.End);
        TV7_Layer layer;
        a->GetLayer(layer);
        EXPECT_EQ(LayerToLegacy(layer), 33);
        arcs.push_back(r);
    }
    ASSERT_EQ(arcs.size(), 2u);
    // 350 + 30 is not reduced; the three-point arc uses its first three points.
    EXPECT_EQ(arcs[0].X, 10);
    EXPECT_EQ(arcs[0].Y, 20);
    EXPECT_EQ(arcs[0].Radius, 30);
    EXPECT_EQ(arcs[0].Width, 5);
    // The first arc starts at 350 and sweeps 30 degrees, so its end is 350 + 30 = 380. A reader
    // that brought angles below 360 would give 20 here, and the pair of values would no longer
    // show the sweep directly.
    EXPECT_DOUBLE_EQ(arcs[0].Start, 350);
    EXPECT_DOUBLE_EQ(arcs[0].End, 380);
    EXPECT_EQ(arcs[1].X, 0);
    EXPECT_EQ(arcs[1].Radius, 10);
    EXPECT_EQ(arcs[1].Width, 4);
    EXPECT_DOUBLE_EQ(arcs[1].Start, 0);
    EXPECT_DOUBLE_EQ(arcs[1].End, 90);
    EXPECT_NE(log_.find("Skipping Token pt On Line"), std::string::npos) << log_;
}

// Checks three text objects from the fixture: two lines split from one text, and a centred,
// rotated and mirrored one. Placement depends on the justification and on the measured extent of
// the text.
TEST_F(FootprintPrimitives, TextsSplitJustifyAndTakeTheirFonts) {
    struct TextValues {
        std::string Text;
        int32_t X, Y, Size, StrokeFont;
        bool TrueType, Bold, Italic, Mirrored;
        double Rotation;
    };
    std::vector<TextValues> texts;
    TCoord x0 = 0, y0 = 0;
    PadNamed("1")->GetX(x0);
    PadNamed("1")->GetY(y0);
    for (PcbHandle h : Objects(footprint_, eTextObject)) {
        ComPtr<IPCB_Text> t = HostInterfaceOf<IPCB_Text>(h);
        ASSERT_TRUE(t);
        TextValues r{};
        WideString text;
        t->GetText(text);
        r.Text = WideToAnsiString(text);
        TCoord v = 0;
        // Positions stay in host units here, unlike in the track test, because the rotated text
        // does not land on whole mils.
        t->GetXLocation(v), r.X = v - x0;
        t->GetYLocation(v), r.Y = v - y0;
        t->GetSize(v), r.Size = v;
        t->GetFontID(r.StrokeFont);
        t->GetUseTTFonts(r.TrueType);
        t->GetBold(r.Bold);
        t->GetItalic(r.Italic);
        t->GetMirrorFlag(r.Mirrored);
        t->GetRotation(r.Rotation);
        texts.push_back(r);
    }
    ASSERT_EQ(texts.size(), 3u);  // the text of an unknown style makes nothing
    // Two lines, lower left, extent height 100: the first 50 above the location.
    EXPECT_EQ(texts[0].Text, "AB");
    EXPECT_EQ(texts[0].X, 100 * cMil);
    // The text's location is at 100 mil. With two lines in an extent of 100 each line takes 50, so
    // the first line moves up to 150 and the second stays at 100.
    EXPECT_EQ(texts[0].Y, 150 * cMil);
    EXPECT_EQ(texts[1].Text, "CD");
    EXPECT_EQ(texts[1].Y, 100 * cMil);
    EXPECT_EQ(texts[1].Size, 760 * cMil);  // stroke font "LCOM": 0.76 of the height
    EXPECT_EQ(texts[1].StrokeFont, 3);
    EXPECT_FALSE(texts[1].TrueType);
    // Centred (offset -100, -50), rotated by 30 degrees and mirrored in X.
    const double a = 30 * M_PI / 180;
    // Rotating (-100, -50) by 30 degrees gives x = -86.60 + 25 = -61.60 and y = -50 - 43.30 =
    // -93.30. Mirroring turns x over to 61.60 and leaves y alone. Rounding comes after the change
    // to host units, as in 616025 and -933013.
    EXPECT_EQ(texts[2].X, std::lround(-(-100 * std::cos(a) + 50 * std::sin(a)) * cMil));
    EXPECT_EQ(texts[2].Y, std::lround((-100 * std::sin(a) - 50 * std::cos(a)) * cMil));
    EXPECT_TRUE(texts[2].TrueType);
    EXPECT_TRUE(texts[2].Bold);
    EXPECT_TRUE(texts[2].Italic);
    EXPECT_TRUE(texts[2].Mirrored);
    // Mirroring reverses the sense of turning, so the 30 degrees of the source appear as -30 on
    // the mirrored text.
    EXPECT_DOUBLE_EQ(texts[2].Rotation, -30);
    EXPECT_EQ(texts[2].Size, 100 * cMil);
}

// A design committed onto a host board, saved and read back.
class DesignCommit : public LibraryExport {
protected:
    // The same round trip as for the footprint, but onto a board: the document is of kind PCB, the
    // file is parsed without the library argument, and Commit takes the place of ExportLibrary.
    // DesignLayers replaces this method and repeats the steps with its own file.
    void SetUp() override {
        LibraryExport::SetUp();
        IServerDocument* document = NewLibrary("Board.PcbDoc", u"PCB");
        ASSERT_NE(document, nullptr);
        auto parsed = std::make_unique<ParsedFile>(FixturePath("design_primitives.pcb"), BoardOf("Board.PcbDoc"));
        parsed->Root->Commit();
        log_ = parsed->LogText();
        ASSERT_EQ(Save(document, "Board.PcbDoc"), S_OK);
        parsed.reset();
        Start();
        ASSERT_NE(Open("Board.PcbDoc"), nullptr);
        // The handle is looked up anew in the restarted host. The one passed to ParsedFile
        // belonged to the host that has been stopped.
        board_ = BoardOf("Board.PcbDoc");
        ASSERT_NE(board_, nullptr);
    }
    // Gives the net's name, or an empty string when the object has no net or the call fails. The
    // tests expect "" for objects that should be without a net.
    static std::string NetOf(IPCB_Primitive* object) {
        IPCB_Net* raw = nullptr;
        if (FAILED(object->GetNet(raw)) || !raw) return "";
        // GetNet hands out a reference; attach takes it over so that it is released when the name
        // has been copied.
        ComPtr<IPCB_Net> net = ComPtr<IPCB_Net>::attach(raw);
        WideString name;
        net->GetName(name);
        return WideToAnsiString(name);
    }
    // The objects of a kind that belong to no component.
    std::vector<PcbHandle> FreeObjects(uint8_t kind) {
        // A walk over the board also returns the objects inside placed components. Tests that
        // count the design's own tracks, pads, texts or regions have to leave those out.
        std::vector<PcbHandle> free;
        for (PcbHandle h : Objects(board_, kind)) {
            ComPtr<IPCB_Primitive> object = HostInterfaceOf<IPCB_Primitive>(h);
            IPCB_Component* owner = nullptr;
            // An owner that comes back non-null marks the object as part of a component. The
            // pointer serves just for this test and carries a reference, so it is released before
            // the object is passed over.
            if (object && SUCCEEDED(object->GetComponent(owner)) && owner) {
                owner->Release();
                continue;
            }
            free.push_back(h);
        }
        return free;
    }
    // The host kind of an object, 0 for none.
    static int32_t KindOf(PcbHandle object) {
        // A dimension may measure a bare point, in which case its reference holds no object. The
        // null handle is answered with 0 here, so the expected tables can write 0 for such points.
        ComPtr<IPCB_Primitive> primitive = object ? HostInterfaceOf<IPCB_Primitive>(object) : nullptr;
        uint8_t kind = 0;
        if (primitive) primitive->GetObjectKind(kind);
        return kind;
    }
    static uint8_t LegacyLayerOf(IPCB_Primitive* object) {
        TV7_Layer layer;
        object->GetLayer(layer);
        return LayerToLegacy(layer);
    }
    std::string log_;
    PcbHandle board_ = nullptr;
};

TEST_F(DesignCommit, NetsAndNetClassesAreMade) {
    std::vector<std::string> nets;
    for (PcbHandle h : Objects(board_, eNetObject)) {
        TPcbNet net(h);
        net.Exchange(cPcbFetch);
        nets.push_back(net.Name.str());
    }
    // Nets keep the order of the file. The last name holds an apostrophe, which passes into the
    // net unchanged; it is doubled only where a rule quotes it in a scope.
    EXPECT_EQ(nets, (std::vector<std::string>{"GND", "VCC", "SIG", "O'K"}));
    const std::vector<PcbHandle> classes = Objects(board_, eClassObject);
    std::vector<std::string> members;
    for (PcbHandle h : classes) {
        TPCBObjectClass objectClass(h);
        objectClass.Exchange(cPcbFetch);
        // The board may hold other classes too, so the class is picked by name before its members
        // are read.
        if (objectClass.Name.str() != "Power") continue;
        for (int i = 0; i < objectClass.Members.Count(); ++i) members.push_back(objectClass.Members[i]);
    }
    // A member without a host net is kept by name.
    EXPECT_EQ(members, (std::vector<std::string>{"GND", "VCC", "NOPE"}));
    EXPECT_NE(log_.find("Skipping Token isVisibleGrid On Line"), std::string::npos) << log_;
}

// Takes one sample of each kind of object and checks place, layer and net after the round trip.
// Objects of the placed component are left out where it has some of the same kind.
TEST_F(DesignCommit, PrimitivesLandOnTheirLayersWithTheirNets) {
    struct Track {
        int32_t X1, Y1, X2, Y2, Width;
        uint8_t Layer;
        std::string Net;
        bool operator==(const Track&) const = default;
    };
    std::vector<Track> tracks;
    for (PcbHandle h : FreeObjects(eTrackObject)) {
        ComPtr<IPCB_Track> t = HostInterfaceOf<IPCB_Track>(h);
        ASSERT_TRUE(t);
        Track r{};
        TCoord v = 0;
        t->GetX1(v), r.X1 = v / cMil;
        t->GetY1(v), r.Y1 = v / cMil;
        t->GetX2(v), r.X2 = v / cMil;
        t->GetY2(v), r.Y2 = v / cMil;
        t->GetWidth(v), r.Width = v / cMil;
        r.Layer = LegacyLayerOf(t.get());
        r.Net = NetOf(t.get());
        bool keepout = false;
        t->GetKeepout(keepout);
        // Tracks with the keep-out mark come from the board outline, and without this test the
        // list would grow by its four sides.
        if (!keepout) tracks.push_back(r);  // the board outline's, checked apart
    }
    const std::vector<Track> expected = {
        {0, 0, 1000, 0, 10, 1, "GND"}, {0, 0, 10, 0, 10, 1, ""}, {0, 0, 0, 1000, 20, 32, "VCC"}};
    EXPECT_EQ(tracks, expected);

    const std::vector<PcbHandle> arcs = Objects(board_, eArcObject);
    ASSERT_EQ(arcs.size(), 1u);
    ComPtr<IPCB_Arc> arc = HostInterfaceOf<IPCB_Arc>(arcs[0]);
    ASSERT_TRUE(arc);
    TCoord x = 0, radius = 0;
    arc->GetXCenter(x);
    arc->GetRadius(radius);
    EXPECT_EQ(x, 500 * cMil);
    EXPECT_EQ(radius, 100 * cMil);
    EXPECT_EQ(LegacyLayerOf(arc.get()), 1);
    EXPECT_EQ(NetOf(arc.get()), "VCC");

    const std::vector<PcbHandle> pads = FreeObjects(ePadObject);
    // The placed component has two pads of its own, so the walk must be limited to free ones for
    // this count to be 1.
    ASSERT_EQ(pads.size(), 1u);
    ComPtr<IPCB_Pad> pad = HostInterfaceOf<IPCB_Pad>(pads[0]);
    ASSERT_TRUE(pad);
    TCoord px = 0, size = 0;
    pad->GetX(px);
    pad->GetTopXSize(size);
    EXPECT_EQ(px, 1000 * cMil);
    EXPECT_EQ(size, 60 * cMil);
    EXPECT_EQ(LegacyLayerOf(pad.get()), 74);
    EXPECT_EQ(NetOf(pad.get()), "GND");

    const std::vector<PcbHandle> vias = Objects(board_, eViaObject);
    ASSERT_EQ(vias.size(), 1u);
    ComPtr<IPCB_Via> via = HostInterfaceOf<IPCB_Via>(vias[0]);
    ASSERT_TRUE(via);
    TCoord vx = 0, hole = 0;
    via->GetX(vx);
    via->GetHoleSize(hole);
    EXPECT_EQ(vx, 1500 * cMil);
    EXPECT_EQ(hole, 12 * cMil);
    EXPECT_EQ(NetOf(via.get()), "GND");

    const std::vector<PcbHandle> texts = FreeObjects(eTextObject);
    ASSERT_EQ(texts.size(), 1u);
    ComPtr<IPCB_Text> text = HostInterfaceOf<IPCB_Text>(texts[0]);
    ASSERT_TRUE(text);
    WideString content;
    text->GetText(content);
    EXPECT_EQ(WideToAnsiString(content), "HELLO");
    EXPECT_EQ(LegacyLayerOf(text.get()), 33);
}

// The layer names are read by their old-style numbers. Besides them, two groups that the importer
// does not read must appear in the log as skipped and not vanish without a word.
TEST_F(DesignCommit, LayersAreNamedAndUnknownGroupsLogged) {
    ComPtr<IPCB_Board> board = HostInterfaceOf<IPCB_Board>(board_);
    ASSERT_TRUE(board);
    struct Case {
        uint8_t Legacy;
        const char* Name;
    };
    // Two definitions of one host layer: both names, joined.
    for (const Case& c : {Case{1, "Top"}, Case{32, "Bottom"}, Case{33, "Silk, Extra Silk"}}) {
        WideString name;
        board->GetLayerName(LegacyLayerToLayer(c.Legacy), name);
        EXPECT_EQ(WideToAnsiString(name), c.Name);
    }
    for (const char* word : {"metafile", "reportSettings"})
        EXPECT_NE(log_.find(std::string("Skipping Token ") + word + " On Line"), std::string::npos) << log_;
}

// Follows one placed component from pattern to host: its footprint name, designator, place, side,
// height, description, comment and pads. The placement in the design and the pattern in the
// library both feed into it.
TEST_F(DesignCommit, PlacedPatternBecomesANamedPlacedComponent) {
    const std::vector<PcbHandle> components = Objects(board_, eComponentObject);
    ASSERT_EQ(components.size(), 1u) << log_;
    TPcbComponent component(components[0]);
    component.Exchange(cPcbFetch);
    // Pads mapped to pin names: the footprint is named by the pattern.
    EXPECT_EQ(component.Pattern.str(), "DIP_RES(Primary)");
    EXPECT_EQ(component.GetName().str(), "U1");
    EXPECT_EQ(component.X, 2000 * cMil);
    EXPECT_EQ(component.Y, 3000 * cMil);
    EXPECT_DOUBLE_EQ(component.Rotation, 270);  // flipped at 90
    EXPECT_EQ(LayerToLegacy(component.Layer), 32);
    EXPECT_EQ(component.Moveable, 0);  // fixed
    ComPtr<IPCB_Component> host = HostInterfaceOf<IPCB_Component>(components[0]);
    ASSERT_TRUE(host);
    TCoord height = 0;
    host->GetHeight(height);
    // 1.5 / 25.4 = 0.0590551 inch, which is 59.0551 mil or 590551 host units. A length in
    // millimetres must not be taken as mil, which would give 15000.
    EXPECT_EQ(height, 590551);  // 1.5 mm
    WideString description;
    host->GetDescription(description);
    EXPECT_EQ(WideToAnsiString(description), "A resistor");
    // The comment is a text object of its own that the component refers to by handle, so it needs
    // a separate fetch before its text can be read.
    TPcbText comment(component.CommentText);
    comment.Exchange(cPcbFetch);
    EXPECT_EQ(comment.Text.str(), "10k");
    // The pads are renamed to their pins and joined to the nets of the nodes.
    std::vector<std::pair<std::string, std::string>> pads;
    for (PcbHandle h : Objects(components[0], ePadObject)) {
        ComPtr<IPCB_Pad> pad = HostInterfaceOf<IPCB_Pad>(h);
        ASSERT_TRUE(pad);
        WideString name;
        pad->GetName(name);
        pads.emplace_back(WideToAnsiString(name), NetOf(pad.get()));
    }
    EXPECT_EQ(pads, (std::vector<std::pair<std::string, std::string>>{{"A", "GND"}, {"B", "VCC"}}));
    // The pattern's line became a track of the component. This is the track that FreeObjects keeps
    // out of the list in the test of the free primitives.
    EXPECT_EQ(Objects(components[0], eTrackObject).size(), 1u);
    EXPECT_NE(log_.find("has been renamed to PCB FootPrint [DIP_RES(Primary)]"), std::string::npos) << log_;
}

// Reads the rules made from attributes of nets. Each kind keeps its limits in a different place,
// so the test brings them to one record with two numbers before comparing.
TEST_F(DesignCommit, NetAttributesMakeNetScopedRules) {
    struct RuleValues {
        int Kind;
        std::string Name, Scope;
        int32_t A, B;  // width: minimum, preferred; length: maximum, minimum; via style: hole, diameter
        bool operator==(const RuleValues&) const = default;
    };
    std::vector<RuleValues> rules;
    for (PcbHandle h : Objects(board_, eRuleObject)) {
        TPcbRuleEx rule(h);
        rule.Exchange(cPcbFetch);
        RuleValues r{rule.RuleKind, rule.Name.str(), rule.Scope1Expression.str(), 0, 0};
        // Room for the values that a query returns but the test does not compare. The via style
        // query fills six, of which the first two are kept.
        int32_t v[6] = {};
        // The query must match the rule's kind, since the same handle serves for different
        // constraints. Rules of other kinds are dropped by the last branch.
        if (rule.RuleKind == 2) Pcb_QueryRuleMaxMinWidthConstraintExt(cPcbFetch, h, &v[0], &r.A, &r.B);
        else if (rule.RuleKind == 3) Pcb_QueryRuleMaxMinLengthConstraint(cPcbFetch, h, &r.A, &r.B);
        else if (rule.RuleKind == 11) {
            Pcb_QueryRuleRoutingViaStyleRuleExt(cPcbFetch, h, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
            r.A = v[0], r.B = v[1];
        } else continue;
        rules.push_back(r);
    }
    // Nets of one width share a rule; names are quoted in scopes; an unknown
    // via style and the default lengths make no rule.
    const std::vector<RuleValues> expected = {
        {2, "Net_Width_1", "InNet('GND') Or InNet('VCC')", 12 * cMil, 12 * cMil},
        {3, "MaxMin_Net_Length_1", "InNet('VCC')", 5000 * cMil, 0},
        {11, "Net_Via_Style_1", "InNet('VCC')", 12 * cMil, 30 * cMil},
        {2, "Net_Width_2", "InNet('O''K')", 7 * cMil, 7 * cMil},
        {3, "MaxMin_Net_Length_2", "InNet('O''K')", 1000000000, 787402},  // 2 mm
    };
    std::string found;
    // Writes the rules found as one text, so that a failure shows the whole set next to the
    // missing entry.
    for (const RuleValues& r : rules)
        found += std::to_string(r.Kind) + " " + r.Name + " [" + r.Scope + "] " + std::to_string(r.A) + " " +
                 std::to_string(r.B) + "\n";
    EXPECT_EQ(rules.size(), expected.size()) << found;
    // The rules are looked up one by one, so their order on the board does not matter. Together
    // with the equal counts this also rules out extra rules, as the expected entries differ from
    // one another.
    for (const RuleValues& e : expected)
        EXPECT_NE(std::find(rules.begin(), rules.end(), e), rules.end()) << e.Name << " " << e.Scope << "\n" << found;
    EXPECT_NE(log_.find("Warning : Net SIG names the via style \"NOVIA\", which is not in the library; no via style "
                        "rule was made for it\n"),
              std::string::npos)
        << log_;
}

// Covers the shapes made of outlines: polygon, copper region, cut-outs and the board's edge. What
// a shape becomes depends on whether it has a net and on its group in the file.
TEST_F(DesignCommit, PolygonsRegionsAndTheBoardOutline) {
    // A polygon with a net becomes a host polygon on its layer with its net.
    const std::vector<PcbHandle> polygons = Objects(board_, ePolygonObject);
    ASSERT_EQ(polygons.size(), 1u) << log_;
    TPcbPolygon polygon(polygons[0]);
    polygon.Exchange(cPcbFetch);
    EXPECT_EQ(LayerToLegacy(polygon.Layer), 1);
    ComPtr<IPCB_Polygon> hostPolygon = HostInterfaceOf<IPCB_Polygon>(polygons[0]);
    ASSERT_TRUE(hostPolygon);
    EXPECT_EQ(NetOf(hostPolygon.get()), "GND");
    int32_t pours = 0;
    hostPolygon->GetRepourCount(pours);
    EXPECT_EQ(pours, 1);  // poured again once the import is done
    ASSERT_EQ(polygon.SegmentCount, 3);
    // The braces make a copy of the field. EXPECT_EQ takes its arguments by reference, and the
    // copy gives it a plain integer to refer to.
    EXPECT_EQ(int32_t{polygon.Segments[1].X}, 100 * cMil);
    // Without a net a copper region; the cut-out a region of kind 1; the
    // board cut-out a region of kind 3 on the multi layer.
    std::vector<std::pair<int32_t, uint8_t>> regions;
    for (PcbHandle h : FreeObjects(eRegionObject)) {
        ComPtr<IPCB_Region> region = HostInterfaceOf<IPCB_Region>(h);
        ASSERT_TRUE(region);
        int32_t kind = -1;
        region->GetKind(kind);
        regions.emplace_back(kind, LegacyLayerOf(region.get()));
    }
    // The three regions come from different places in the file; sorted by kind and layer they can
    // be compared without regard to the order of creation.
    std::sort(regions.begin(), regions.end());
    EXPECT_EQ(regions, (std::vector<std::pair<int32_t, uint8_t>>{{0, 1}, {1, 1}, {3, 74}}));
    // The outline: four keep-out tracks of its width on its layer, and the
    // board's outline of four segments and the closing one.
    int keepouts = 0;
    // Takes the tracks that the primitives test passes over: here the keep-out mark is required
    // and the others are left aside.
    for (PcbHandle h : FreeObjects(eTrackObject)) {
        ComPtr<IPCB_Track> t = HostInterfaceOf<IPCB_Track>(h);
        bool keepout = false;
        t->GetKeepout(keepout);
        if (!keepout) continue;
        ++keepouts;
        TCoord width = 0;
        t->GetWidth(width);
        EXPECT_EQ(width, 5 * cMil);
        EXPECT_EQ(LegacyLayerOf(t.get()), 56);
    }
    EXPECT_EQ(keepouts, 4);
    ComPtr<IPCB_Board> board = HostInterfaceOf<IPCB_Board>(board_);
    ASSERT_TRUE(board);
    IPCB_BoardOutline* raw = nullptr;
    ASSERT_EQ(board->GetBoardOutline(raw), S_OK);
    ASSERT_NE(raw, nullptr);
    ComPtr<IPCB_BoardOutline> outline = ComPtr<IPCB_BoardOutline>::attach(raw);
    int32_t count = 0;
    outline->GetPointCount(count);
    ASSERT_EQ(count, 4);
    const int32_t expected[5][2] = {{0, 0}, {4000, 0}, {4000, 3000}, {0, 3000}, {0, 0}};
    // The loop runs one past the point count on purpose. The outline stores a closing segment at
    // index 4 that repeats the first corner, and a missing or wrong one would leave the outline
    // open.
    for (int32_t i = 0; i <= count; ++i) {
        TPolySegment segment;
        outline->GetSegment(i, segment);
        EXPECT_EQ(segment.vx, expected[i][0] * cMil) << i;
        EXPECT_EQ(segment.vy, expected[i][1] * cMil) << i;
    }
}

// A room becomes a confinement rule whose scope names either a component class or all components.
// The class is made by the import and checked afterwards. The second half looks at test points,
// which set marks on existing vias.
TEST_F(DesignCommit, RoomsBecomeConfinementRulesAndTestPointsMarkVias) {
    struct Room {
        std::string Name, Class;
        uint8_t Layer;
        int32_t X1, Y1, X2, Y2;
        bool operator==(const Room&) const = default;
    };
    std::vector<Room> rooms;
    for (PcbHandle h : Objects(board_, eRuleObject)) {
        TPcbRuleExt rule(h);
        rule.Exchange(cPcbFetch);
        // 22 is the kind whose confinement query is used below; width, length and via style rules
        // on the same board are passed over.
        if (rule.RuleKind != 22) continue;
        ASSERT_EQ(rule.Scope1.Count(), 1u);
        EXPECT_EQ(rule.Scope1.Items(0).SubScopeKind, 5);
        uint8_t kind = 0xFF;
        uint32_t layer = 0;
        Room r{rule.Name.str(), rule.Scope1.Items(0).SubScopeName.Str(), 0, 0, 0, 0, 0};
        // The query returns the layer as a plain 32-bit number, which the next line turns into a
        // layer value. The corners come in host units and are brought to mil after that.
        Pcb_QueryRuleConfinementConstraint(cPcbFetch, h, &kind, &r.X1, &r.Y1, &r.X2, &r.Y2, &layer);
        r.Layer = LayerToLegacy(TV7_Layer(layer));
        r.X1 /= cMil, r.Y1 /= cMil, r.X2 /= cMil, r.Y2 /= cMil;
        rooms.push_back(r);
    }
    // Either side confines on the top layer; a room without its outline is skipped.
    const std::vector<Room> expected = {{"R1", "RCCR1", 1, 100, 200, 300, 500}, {"R2", "All Components", 32, 0, 0, 10, 10}};
    EXPECT_EQ(rooms, expected);
    std::vector<std::string> members;
    for (PcbHandle h : Objects(board_, eClassObject)) {
        TPCBObjectClass objectClass(h);
        objectClass.Exchange(cPcbFetch);
        if (objectClass.Name.str() != "RCCR1") continue;
        for (int i = 0; i < objectClass.Members.Count(); ++i) members.push_back(objectClass.Members[i]);
    }
    // The class holds the components by name. U2 need not be on the board for this: the component
    // test of the same design finds just one component.
    EXPECT_EQ(members, (std::vector<std::string>{"U1", "U2"}));
    EXPECT_NE(log_.find("Warning : Room R3 on line"), std::string::npos) << log_;

    // at() throws when the board has no via, so the test fails with a clear message and does not
    // read past the end.
    ComPtr<IPCB_Via> via = HostInterfaceOf<IPCB_Via>(Objects(board_, eViaObject).at(0));
    ASSERT_TRUE(via);
    // Each start value is the opposite of what is expected, so a getter that writes nothing fails
    // the check.
    bool top = true, bottom = false;
    via->GetTopTestPoint(top);
    via->GetBottomTestPoint(bottom);
    EXPECT_FALSE(top);
    EXPECT_TRUE(bottom);
    EXPECT_NE(log_.find("Warning : Testpoint at (9000,9000) ignored as no pad or via was found.\n"), std::string::npos)
        << log_;
    for (const char* word : {"infoPoint", "fromTo", "testPointAssociation"})
        EXPECT_EQ(log_.find(std::string("Skipping Token ") + word), std::string::npos) << log_;
}

// Checks the straight dimensions in full, including what each of their points measures. The
// fixture also holds dimensions that cannot be made; for those the log must give the reason.
TEST_F(DesignCommit, LinearDimensionsLandWithTheirPointsSizesAndValues) {
    struct Dim {
        uint8_t Kind, Layer;
        int32_t X1, Y1, X2, Y2, X3, Y3;
        double Rotation, Value;
        std::string Format;
        uint8_t Unit, UnitsShown, Outside;
        int32_t Precision, ArrowSize, ArrowLength, ExtOffset, LineWidth, ExtWidth;
        // The measured object's kind (0 for a bare point), point and anchor.
        std::vector<std::array<int32_t, 4>> References;
        bool operator==(const Dim&) const = default;
    };
    std::vector<Dim> dims;
    for (PcbHandle h : Objects(board_, eDimensionObject)) {
        TPCBLinearDimension d(h);
        d.Exchange(cPcbFetch);
        // Other kinds use the same numbered fields with different meanings and are read in the
        // next test.
        if (d.DimensionKind != 1) continue;
        // Brings the host's numbered fields into named ones, lengths in mil. The third point is
        // the middle between the first two, as 1500 between 1000 and 2000, and the value is their
        // distance, as 1200 from -200 to 1000.
        Dim r{d.DimensionKind, LayerToLegacy(d.Layer), d.X / cMil, d.Y / cMil, d.DimValue3 / cMil,
              d.DimValue4 / cMil, d.DimValue5 / cMil, d.DimValue6 / cMil, d.LinearValue, d.DimValue13,
              d.DimText1.str(), d.DimByte1, d.DimByte2, d.DimByte3, d.DimValue10, d.DimValue1 / cMil,
              d.DimValue2 / cMil, d.DimValue9 / cMil, d.DimValue7 / cMil, d.DimValue8 / cMil, {}};
        for (int32_t i = 0; i < d.ReferenceCount; ++i) {
            // A reference holds the object measured, the point on it and an anchor telling which
            // point of the object is meant. For a bare point the object is null and the anchor -1.
            // For a track, anchor 1 is its start and 2 its end.
            const TPcbDimensionReference& ref = d.References[i];
            r.References.push_back({KindOf(ref.Object), ref.X / cMil, ref.Y / cMil, ref.Anchor});
        }
        dims.push_back(r);
    }
    // Horizontal: arrows inside, the value cut at the blank, mm first.
    // Vertical: arrows drawn outside span the whole first arrow line; an
    // unknown unit word keeps inches.
    const std::vector<Dim> expected = {
        {1, 33, 1000, 2500, 2000, 2500, 1500, 2500, 0, 1000.0, "10mil", 2, 1, 0, 2, 20, 30, 50, 6, 4,
         {{0, 1000, 2000, -1}, {0, 2000, 2000, -1}}},
        // Measured objects recorded themselves under its identifier: the
        // arc as point 0, the via as point 1.
        {1, 33, 3200, 0, 3200, 500, 3200, 250, 90, 500.0, "10", 1, 0, 1, 0, 10, 100, 50, 8, 3,
         {{eArcObject, 500, 500, 1}, {eViaObject, 1500, 1000, 1}}},
        // A track whose end lies on point 1 records itself with that end.
        {1, 33, -200, -300, 1000, -300, 400, -300, 0, 1200.0, "10", 1, 0, 0, 0, 0, 0, 50, 10, 10,
         {{0, -200, 0, -1}, {eTrackObject, 1000, 0, 2}}},
        // Both ends of the track lie on points: its pair's point 0 is the
        // start, so the start is recorded.
        {1, 33, -300, 0, -300, 1000, -300, 500, 90, 1000.0, "10", 1, 0, 0, 0, 0, 0, 50, 10, 10,
         {{eTrackObject, 0, 0, 1}, {0, 0, 1000, -1}}}};
    // Four dimensions are expected in the order of the file. The skipped ones leave no gap and no
    // half-made object behind, which the comparison of the whole list shows.
    EXPECT_EQ(dims, expected) << log_;
    for (const char* why : {"a diagonal point-to-point dimension has no host form", "it has fewer than 3 points",
                            "it has no text", "a dim_leader dimension needs 1 dimension-line and 2 extension-line graphics",
                            "it has fewer points than its values need",
                            "a dim_baseline dimension needs graphics in each of its three lists",
                            "it has fewer points than its extension lines need",
                            "a dim_angular dimension needs 4 dimension-line and 2 extension-line graphics"})
        EXPECT_NE(log_.find(std::string(" skipped: ") + why), std::string::npos) << why << "\n" << log_;
    // The group itself is known to the importer. A dimension that cannot be made is reported with
    // its reason and must not be treated as an unknown word.
    EXPECT_EQ(log_.find("Skipping Token dimension"), std::string::npos) << log_;
}

// The counterpart of the linear test for the other kinds: radius, leader, center, angular, datum
// and baseline. They share one host record, but which of its fields carry a meaning differs from
// kind to kind.
TEST_F(DesignCommit, OtherDimensionKindsLandWithTheirPoints) {
    struct Dim {
        uint8_t Kind, Layer;
        int32_t X1, Y1, X3, Y3;
        double Value;
        std::string Format, Prefix;
        uint8_t Unit, Mode, Outside;
        int32_t LineWidth, ExtWidth, Size;
        std::vector<std::array<int32_t, 4>> References;  // object kind (0 none), X, Y, anchor
        bool operator==(const Dim&) const = default;
    };
    std::vector<Dim> dims;
    for (PcbHandle h : Objects(board_, eDimensionObject)) {
        TPcbDimension d(h);
        d.Exchange(cPcbFetch);
        // Linear dimensions are checked in the test before, where their fields are read
        // differently.
        if (d.DimensionKind == 1) continue;
        Dim r{d.DimensionKind, LayerToLegacy(d.Layer), d.X / cMil, d.Y / cMil, d.DimValue5 / cMil,
              d.DimValue6 / cMil, d.DimValue13, d.DimText1.str(), d.DimText2.str(), d.DimByte1, d.DimByte4,
              d.DimByte3, d.DimValue7 / cMil, d.DimValue8 / cMil, d.DimValue11 / cMil, {}};
        for (int32_t i = 0; i < d.ReferenceCount; ++i) {
            const TPcbDimensionReference& ref = d.References[i];
            r.References.push_back({KindOf(ref.Object), ref.X / cMil, ref.Y / cMil, ref.Anchor});
        }
        dims.push_back(r);
        // A baseline dimension shows several values, and their text positions are reachable only
        // through its own wrapper on the same handle. The three positions match the three values
        // counted in the expected list below.
        if (d.DimensionKind == 6) {
            TPCBBaselineDimension baseline(h);
            baseline.Exchange(cPcbFetch);
            std::vector<std::pair<int32_t, int32_t>> locations;
            for (int32_t i = 0; i < baseline.TextLocationCount; ++i)
                locations.emplace_back(baseline.TextLocations[i].X / cMil, baseline.TextLocations[i].Y / cMil);
            EXPECT_EQ(locations, (std::vector<std::pair<int32_t, int32_t>>{{100, 4010}, {100, 4020}, {200, 4010}}));
        }
    }
    // Radius: its arc recorded itself as the measured object; the sign dropped, the rest cut at the blank; without blanks
    // the diameter's text converts to nothing. The leader shows its text and
    // points at the far ends of its lines; the center's size is the length
    // of its horizontal first line.
    const std::vector<Dim> expected = {
        {3, 33, 600, 500, 500, 500, 12.5, "10", "R ", 0, 8, 0, 5, 2, 0, {{eArcObject, 520, 500, 2}, {0, 600, 500, -1}}},
        {10, 33, 300, 400, 400, 400, 0, "10", "", 3, 8, 1, 3, 9, 0, {{0, 400, 400, -1}, {0, 300, 400, -1}}},
        {4, 33, 700, 700, 0, 0, 0, "NOTE", "", 0, 8, 0, 4, 3, 0, {{0, 700, 700, -1}, {0, 800, 800, -1}, {0, 900, 800, -1}}},
        {7, 33, 1030, 1000, 0, 0, 0, "", "", 0, 0, 0, 2, 0, 60, {}},
        // Angular: the value before the degree sign, the third point at the text.
        {2, 33, 2000, 3000, 2150, 3150, 90.0, "10*", "", 4, 0, 0, 5, 3, 0,
         {{0, 2000, 3000, -1}, {0, 2250, 3000, -1}, {0, 2000, 3250, -1}, {0, 2000, 3000, -1}}},
        // Datum: one reference per extension line, at its x and the height
        // of p0, then p2, p3 (p1 is left out).
        {5, 33, 100, 3000, 100, 3300, 0, "10", "", 1, 8, 0, 2, 2, 0,
         {{0, 100, 3010, -1}, {0, 300, 3020, -1}, {0, 500, 3030, -1}}},
        // Baseline: 6 texts of 2 each (equal tolerances) are 3 values, so 4
        // references at p0, p1, p3 and p5; widths from its first line.
        {6, 33, 50, 3900, 0, 0, 0, "10", "", 1, 0, 0, 6, 2, 0,
         {{0, 50, 3900, -1}, {0, 150, 3900, -1}, {0, 250, 3900, -1}, {0, 350, 3900, -1}}}};
    EXPECT_EQ(dims, expected) << log_;
}

// Needs no host and no file. The whole text is tried as a number first, and the part before the
// cut is the second attempt; when neither is a number the value is 0.
TEST(DimensionValue, IsReadFromTheWholeTextOrTheTextBeforeTheCut) {
    struct Case {
        const char* Text;
        const char* Cut;
        double Value;
    };
    // "12.5 mm" is no number, but the part before the blank gives 12.5. "12.5mm" has no blank to
    // cut at, so it gives 0. " 7 " must succeed as a whole, since nothing stands before its first
    // blank. The cut may be another character, as the byte \xF8 after 45.5.
    for (const Case& c : {Case{"12.5", " ", 12.5}, Case{"12.5 mm", " ", 12.5}, Case{" 7 ", " ", 7},
                          Case{"12.5mm", " ", 0}, Case{"abc", " ", 0}, Case{"", " ", 0},
                          Case{"45.5\xF8", "\xF8", 45.5}, Case{"-3.25 mil", " ", -3.25}})
        EXPECT_DOUBLE_EQ(TOrvelDimension::ParseDimensionValue(c.Text, c.Cut), c.Value) << c.Text;
}

// The design has no outline of its own, just four lines on the keep-out layer that form a
// rectangle. The commit has to join them into a closed shape.
TEST_F(LibraryExport, ABoardWithoutOutlineTakesItsShapeFromTheKeepOutLayer) {
    // Y-ZAN layer 3 is the keep-out layer.
    auto parsed = CommitDesign(
        "Keep.PcbDoc", "ORVEL_ASCII \"k\"\r\n(library \"L\")\r\n(pcbDesign \"D\"\r\n(layerContents (layerNumRef 3)\r\n"
                       "(line (pt 0 0) (pt 2000 0)) (line (pt 2000 0) (pt 2000 1000)) (line (pt 2000 1000) (pt 0 1000))"
                       " (line (pt 0 1000) (pt 0 0)) ))\r\n");
    ASSERT_TRUE(parsed);
    ComPtr<IPCB_Board> board = HostInterfaceOf<IPCB_Board>(BoardOf("Keep.PcbDoc"));
    ASSERT_TRUE(board);
    IPCB_BoardOutline* raw = nullptr;
    ASSERT_EQ(board->GetBoardOutline(raw), S_OK);
    ASSERT_NE(raw, nullptr);
    ComPtr<IPCB_BoardOutline> outline = ComPtr<IPCB_BoardOutline>::attach(raw);
    int32_t count = 0;
    outline->GetPointCount(count);
    // Four lines have eight ends, but neighbours share a corner, so the outline has four points. A
    // count of eight would mean that the ends were not joined.
    ASSERT_EQ(count, 4) << parsed->LogText();
    TCoord maxX = 0, maxY = 0;
    for (int32_t i = 0; i < count; ++i) {
        TPolySegment segment;
        outline->GetSegment(i, segment);
        // The rectangle starts at the origin, so the largest coordinates are its width and height.
        // This check does not depend on the corner at which the joined outline begins.
        maxX = std::max(maxX, segment.vx);
        maxY = std::max(maxY, segment.vy);
    }
    EXPECT_EQ(maxX, 2000 * cMil);
    EXPECT_EQ(maxY, 1000 * cMil);
}

// Two pours on the same net and layer, one solid and one hatched, each with its own thermal
// settings. Each becomes a polygon, while the connection rules are made once for the net and
// layer.
TEST_F(LibraryExport, CopperPoursBecomePolygonsWithSharedConnectRules) {
    auto parsed = CommitDesign(
        "Pour.PcbDoc",
        "ORVEL_ASCII \"p\"\r\n(library \"L\")\r\n(netlist \"N\" (net \"GND\"))\r\n(pcbDesign \"D\"\r\n"
        "(layerDef \"Top\" (layerNum 1) (layerType Signal))\r\n(layerContents (layerNumRef 1)\r\n"
        "(copperPour95 (pourType SolidPour) (netNameRef \"GND\") (width 8) (pourSpacing 20) (thermalType Therm90)"
        " (thermalWidth 12) (viaThermalType NoTherm) (viaThermalWidth 9) (islandRemoval Interior)"
        " (pcbPoly (pt 0 0) (pt 500 0) (pt 500 500) (pt 0 500)) (vertex (pt 1 1)) (thermal (pt 0 0) (pt 1 1)) )\r\n"
        "(copperPour95 (pourType Hatch45Pour) (netNameRef \"GND\") (width 6) (pourSpacing 30) (thermalType Therm45)"
        " (thermalWidth 20) (islandRemoval (area 2540)) (fillPoly (pt 600 0) (pt 700 0) (pt 700 100)) )\r\n))\r\n");
    ASSERT_TRUE(parsed);
    const std::string log = parsed->LogText();
    // The pour also carries groups that give nothing on the board, such as vertex and thermal.
    // They must be read with the pour and not reported as unknown.
    EXPECT_EQ(log.find("Skipping Token"), std::string::npos) << log;
    const std::vector<PcbHandle> polygons = Objects(BoardOf("Pour.PcbDoc"), ePolygonObject);
    ASSERT_EQ(polygons.size(), 2u) << log;
    struct Case {
        int32_t Hatch, Grid, Track, Points;
        bool RemoveIslands;
        double Threshold;
    };
    // A solid pour's grid is its track width; an area of 2540 gives a
    // threshold of one square mil in host units.
    const Case cases[2] = {{5, 8 * cMil, 8 * cMil, 4, true, 0}, {1, 30 * cMil, 6 * cMil, 3, false, 1e8}};
    for (size_t i = 0; i < 2; ++i) {
        ComPtr<IPCB_Polygon> polygon = HostInterfaceOf<IPCB_Polygon>(polygons[i]);
        ASSERT_TRUE(polygon);
        int32_t hatch = -1, points = 0;
        TCoord grid = 0, track = 0;
        bool remove = false;
        double threshold = -1;
        polygon->GetHatchStyle(hatch);
        polygon->GetGrid(grid);
        polygon->GetTrackSize(track);
        polygon->GetPointCount(points);
        polygon->GetRemoveIslandsByArea(remove);
        polygon->GetIslandAreaThreshold(threshold);
        EXPECT_EQ(hatch, cases[i].Hatch) << i;
        EXPECT_EQ(grid, cases[i].Grid) << i;
        EXPECT_EQ(track, cases[i].Track) << i;
        EXPECT_EQ(points, cases[i].Points) << i;
        EXPECT_EQ(remove, cases[i].RemoveIslands) << i;
        EXPECT_DOUBLE_EQ(threshold, cases[i].Threshold) << i;
        IPCB_Net* net = nullptr;
        ASSERT_EQ(polygon->GetNet(net), S_OK);
        ASSERT_NE(net, nullptr);
        // Here it matters just that the polygon has a net; the reference received with it is given
        // back at once.
        net->Release();
    }
    // One pad rule and one via rule for the net and layer: the first pour's.
    struct Rule {
        std::string Name, Scope1, Scope2;
        int32_t Style;
        TCoord Width;
        bool operator==(const Rule&) const = default;
    };
    std::vector<Rule> rules;
    for (PcbHandle h : Objects(BoardOf("Pour.PcbDoc"), eRuleObject)) {
        // For a rule that does not offer this interface the pointer is null, the kind stays -1 and
        // the rule is passed over, so nothing is called through a null pointer.
        ComPtr<IPCB_PolygonConnectStyleRule> rule = HostInterfaceOf<IPCB_PolygonConnectStyleRule>(h);
        int32_t kind = -1;
        if (rule) rule->GetRuleKind(kind);
        if (kind != 20) continue;
        Rule r;
        WideString name, s1, s2;
        rule->GetName(name);
        rule->GetScope1Expression(s1);
        rule->GetScope2Expression(s2);
        rule->GetConnectStyle(r.Style);
        rule->GetReliefConductorWidth(r.Width);
        r.Name = WideToAnsiString(name), r.Scope1 = WideToAnsiString(s1), r.Scope2 = WideToAnsiString(s2);
        rules.push_back(r);
    }
    const std::string scope = "IsPolygon And InNet('GND') And OnLayer('Top')";
    // Pads follow thermalType Therm90 with width 12, giving style 0. Vias follow viaThermalType
    // NoTherm with width 9, giving style 1. The second pour asks for width 20, but a rule for the
    // same net and layer already exists, so it adds none.
    const std::vector<Rule> expected = {{"PolygonConnect_1", scope, "IsPad", 0, 12 * cMil},
                                        {"PolygonConnect_2", scope, "IsVia", 1, 9 * cMil}};
    EXPECT_EQ(rules, expected);
}

// Clearances can stand on nets, layers of a net, net classes, pairs of classes, layers, components
// and the whole board. The test sends one of each through the commit and also checks what happens
// when the board already has rules.
TEST_F(LibraryExport, ClearanceAttributesBecomeRulesMergedIntoTheBoards) {
    // Runs after parsing and before the commit, so the commit finds these two rules already on the
    // board. The lambda returns nothing because ASSERT_TRUE leaves the function with a plain
    // return.
    auto addExistingRules = [&](ParsedFile&) {
        ComPtr<IPCB_ServerInterface> server = HostPcbServer();
        ComPtr<IPCB_Board> board = HostInterfaceOf<IPCB_Board>(BoardOf("Rules.PcbDoc"));
        ASSERT_TRUE(server && board);
        // Rules the board has already: one whose name a new rule wants, and a
        // board-wide clearance tighter than the file's.
        struct Existing {
            const char* Name;
            const char* Scope1;
            TCoord Gap;
        };
        // The first rule occupies a name that the design's net N will want, but with another
        // scope. The second has the board-wide scope with a gap of 5 mil, smaller than the 11 mil
        // of the design.
        for (const Existing& e : {Existing{"Clearance_Net(N)_ViaToPad", "InNet('X')", 30 * cMil}, Existing{"Clearance", "All", 5 * cMil}}) {
            IPCB_Rule* raw = nullptr;
            ASSERT_EQ(server->PCBRuleFactory(0, raw), S_OK);
            ComPtr<IPCB_Rule> rule = ComPtr<IPCB_Rule>::attach(raw);
            rule->SetName(AnsiToWide(e.Name));
            rule->SetScope1Expression(AnsiToWide(e.Scope1));
            rule->SetScope2Expression(u"All");
            // The gap belongs to the clearance form of the rule, so it is set through that
            // interface, while names and scopes are set through the general one.
            rule.as<IPCB_ClearanceConstraint>()->SetGap(e.Gap);
            board->AddPCBObject(rule.get());
        }
    };
    auto parsed = CommitDesign(
        "Rules.PcbDoc",
        "ORVEL_ASCII \"r\"\r\n(library \"L\")\r\n(netlist \"N\"\r\n"
        "(compInst \"U1\" (attr \"ComponentSpacing\" \"20\"))\r\n"
        "(net \"N\" (attr \"ViaToPadClearance\" \"7\") (attr \"PadToPadClearance\" \"10\") (attr \"PadToPadClearance\" \"8\"))\r\n"
        "(net \"GND\" (layerAttrs \"Top\" (attr \"Clearance\" \"12\")) (layerAttrs \"Nowhere\" (attr \"Clearance\" \"1\")))\r\n"
        "(net \"Q'T\" (attr \"Clearance\" \"9\"))\r\n"
        "(netClass \"PWR\" (attr \"LineToLineClearance\" \"6\") (attr \"HoleToHoleClearance\" \"4\"))\r\n"
        "(classToClassRules (classNameRef \"A\") (classNameRef \"B\") (attr \"Clearance\" \"15\"))\r\n"
        "(globalAttrs (attr \"Clearance\" \"11\") (attr \"BoardEdgeClearance\" \"3\"))\r\n)\r\n"
        "(pcbDesign \"D\" (layerDef \"Top\" (layerNum 1) (layerType Signal) (attr \"HoleToHoleClearance\" \"13\")))\r\n", addExistingRules);
    ASSERT_TRUE(parsed);
    struct Rule {
        int32_t Kind;
        std::string Name, Scope1, Scope2;
        TCoord Gap;
        bool operator==(const Rule&) const = default;
    };
    std::vector<Rule> rules;
    for (PcbHandle h : Objects(BoardOf("Rules.PcbDoc"), eRuleObject)) {
        ComPtr<IPCB_Rule> rule = HostInterfaceOf<IPCB_Rule>(h);
        ASSERT_TRUE(rule);
        Rule r{};
        rule->GetRuleKind(r.Kind);
        // Kinds 0 and 24 are the clearance and the component clearance rules. Others on the board
        // have no part in this comparison.
        if (r.Kind != 0 && r.Kind != 24) continue;
        WideString name, s1, s2;
        rule->GetName(name);
        rule->GetScope1Expression(s1);
        rule->GetScope2Expression(s2);
        r.Name = WideToAnsiString(name), r.Scope1 = WideToAnsiString(s1), r.Scope2 = WideToAnsiString(s2);
        // The gap is read through whichever of the two interfaces the rule offers. Names in each
        // if statement end with it, so c can be used twice.
        if (ComPtr<IPCB_ClearanceConstraint> c = rule.as<IPCB_ClearanceConstraint>()) c->GetGap(r.Gap);
        if (ComPtr<IPCB_ComponentClearanceConstraint> c = rule.as<IPCB_ComponentClearanceConstraint>()) c->GetGap(r.Gap);
        r.Gap /= cMil;
        rules.push_back(r);
    }
    const std::string hole = "(IsVia Or IsThruPin)";
    // Net N's rule gets the ending _1 because its name is taken by a rule of another scope. Of its
    // two pad clearances 10 and 8 the smaller is kept. The apostrophe of Q'T is doubled in the
    // scope but not in the name. The clearance on the layer "Nowhere", which the design does not
    // define, makes no rule.
    std::vector<Rule> expected = {
        {0, "Clearance_Net(N)_ViaToPad", "InNet('X')", "All", 30},
        {0, "Clearance", "All", "All", 5},  // the file's 11 mil does not loosen it
        {24, "ComponentClearance_Component(U1)", "InComponent('U1')", "All", 20},
        {0, "Clearance_NetClass(A)-NetClass(B)", "InNetClass('A')", "InNetClass('B')", 15},
        {0, "Clearance_Net(N)_ViaToPad_1", "InNet('N') And IsVia", "IsPad", 7},
        {0, "Clearance_Net(N)_PadToPad", "InNet('N') And IsPad", "IsPad", 8},  // the smaller of the two
        {0, "Clearance_Net(GND)_Top", "InNet('GND') And ExistsOnLayer('Top')", "ExistsOnLayer('Top')", 12},
        {0, "Clearance_Net(Q'T)", "InNet('Q''T')", "All", 9},
        {0, "Clearance_NetClass(PWR)_LineToLine", "InNetClass('PWR') And IsWire", "IsWire", 6},
        {0, "Clearance_Top_HoleToHole", "ExistsOnLayer('Top') And " + hole, "ExistsOnLayer('Top') And " + hole, 13},
        {24, "ComponentClearance", "All", "All", 20},
    };
    // The names are distinct, so sorting both lists by name pairs each rule with its expectation
    // whatever order the commit made them in.
    auto order = [](const Rule& a, const Rule& b) { return a.Name < b.Name; };
    std::sort(rules.begin(), rules.end(), order);
    std::sort(expected.begin(), expected.end(), order);
    // This has to be an ASSERT: the loop below uses one index for both lists and must not run when
    // their lengths differ.
    ASSERT_EQ(rules.size(), expected.size());
    for (size_t i = 0; i < rules.size(); ++i) {
        EXPECT_EQ(rules[i].Name, expected[i].Name);
        EXPECT_EQ(rules[i].Kind, expected[i].Kind) << rules[i].Name;
        EXPECT_EQ(rules[i].Scope1, expected[i].Scope1) << rules[i].Name;
        EXPECT_EQ(rules[i].Scope2, expected[i].Scope2) << rules[i].Name;
        EXPECT_EQ(rules[i].Gap, expected[i].Gap) << rules[i].Name;
    }
}

// A pad style that says how the pad meets a plane layer cannot be kept on the host pad here. It
// becomes two rules scoped to a pad class of the style's name, and the pads using the style become
// members of that class.
TEST_F(LibraryExport, PadStylesOnPlanesGivePlaneRulesAndPadClasses) {
    auto parsed = CommitDesign(
        "Plane.PcbDoc",
        "ORVEL_ASCII \"pl\"\r\n(library \"L\"\r\n"
        "(padStyleDef \"PS\" (holeDiam 40) (useGlobalSwell False) (localSwell 7)\r\n"
        "  (padShape (layerNumRef 0) (layerType Signal) (padShapeType Ellipse) (shapeWidth 60) (shapeHeight 60))\r\n"
        "  (padShape (layerNumRef 12) (layerType Plane) (padShapeType Thrm4) (outsideDiam 80) (insideDiam 60) (spokeWidth 15)))\r\n"
        "(padStyleDef \"UNUSED\" (useGlobalSwell False) (localSwell 3)))\r\n"
        "(pcbDesign \"D\" (pcbDesignHeader (planeSwell 9))\r\n"
        "(layerDef \"GNDP\" (layerNum 12) (layerType Plane))\r\n"
        "(multiLayer (pad (padNum \"1\") (padStyleRef \"PS\") (pt 0 0)) (pad (padNum \"2\") (padStyleRef \"ps\") (pt 100 0))))\r\n", [](ParsedFile& f) {
            ASSERT_TRUE(f.Root->Library);
            // Layer 12 must count as an internal plane before the commit works out the plane
            // rules. The check of Library before it keeps the lambda from calling through a null
            // pointer.
            f.Root->Library->SetHostLayer(12, InternalPlaneLayer(1));  // as the layer map assigns it
        });
    ASSERT_TRUE(parsed);
    std::map<std::string, std::vector<int32_t>> rules;  // name -> values
    for (PcbHandle h : Objects(BoardOf("Plane.PcbDoc"), eRuleObject)) {
        ComPtr<IPCB_Rule> rule = HostInterfaceOf<IPCB_Rule>(h);
        WideString name, scope;
        rule->GetName(name);
        rule->GetScope1Expression(scope);
        int32_t kind = -1;
        rule->GetRuleKind(kind);
        // Kind 12 gives one value, the clearance; kind 6 gives the five values of the connection.
        // Both go into the same map as a list of numbers.
        if (kind != 6 && kind != 12) continue;
        // Scope and name together form the key, so a rule with the right name but the wrong scope
        // shows up as a different entry.
        std::vector<int32_t>& values = rules[WideToAnsiString(name) + " " + WideToAnsiString(scope)];
        ComPtr<IPCB_PowerPlaneClearanceRule> clearance = rule.as<IPCB_PowerPlaneClearanceRule>();
        if (kind == 12 && clearance) {
            ComPtr<IPCB_PowerPlaneClearanceRule> c = clearance;
            TCoord v = 0;
            c->GetClearance(v);
            values = {v / cMil};
        } else if (ComPtr<IPCB_PowerPlaneConnectStyleRule> c = rule.as<IPCB_PowerPlaneConnectStyleRule>()) {
            if (kind != 6) continue;
            int32_t style = -1, entries = 0;
            TCoord width = 0, expansion = 0, gap = 0;
            c->GetConnectStyle(style);
            c->GetReliefEntries(entries);
            c->GetReliefConductorWidth(width);
            c->GetReliefExpansion(expansion);
            c->GetReliefAirGap(gap);
            values = {style, entries, width / cMil, expansion / cMil, gap / cMil};
        }
    }
    // Only the style a pad used; a four-spoke relief with the shape's sizes.
    const std::map<std::string, std::vector<int32_t>> expected = {
        {"PlaneClearance All", {9}},
        {"PadClr_PS InPadClass('PS')", {7}},
        {"PadTherm_PS InPadClass('PS')", {0, 4, 15, 10, 10}},
    };
    // planeSwell 9 gives the board-wide clearance and localSwell 7 that of the class. The
    // connection has four entries of width 15. The style's sizes, (80 - 60) / 2 and (60 - 40) / 2,
    // are both 10, in keeping with the last two values. UNUSED with its swell of 3 leaves no
    // trace.
    EXPECT_EQ(rules, expected) << parsed->LogText();
    std::vector<std::string> members;
    for (PcbHandle h : Objects(BoardOf("Plane.PcbDoc"), eClassObject)) {
        TPCBObjectClass objectClass(h);
        objectClass.Exchange(cPcbFetch);
        if (objectClass.Name.str() != "PS") continue;
        for (int i = 0; i < objectClass.Members.Count(); ++i) members.push_back(objectClass.Members[i]);
    }
    // Pad 2 refers to the style as "ps" and still joins the class PS, so style names are matched
    // without regard to case.
    EXPECT_EQ(members, (std::vector<std::string>{"1", "2"}));
}

// The searched words end in a blank, so that "grid" is looked for as a whole word and a line about
// "gridDfns" could not be taken for it.
TEST_F(DesignCommit, HeaderDocumentationGroupsAreReadWithoutDisturbingTheBoard) {
    // Grid definitions and design information are kept with the design and
    // make nothing on the board; their groups are read, not skipped.
    for (const char* word : {"gridDfns", "grid", "relOrigin", "designInfo", "designTitle", "designAuthor",
                             "designRevision", "fieldSet", "fieldDef", "noteDef", "revisionNoteDef", "hexagon"})
        EXPECT_EQ(log_.find(std::string("Skipping Token ") + word + " "), std::string::npos) << word << "\n" << log_;
    // An unknown group inside a field set is still reported where it stands,
    // so the field set really reads its own group.
    EXPECT_NE(log_.find("Skipping Token fieldBogus On Line 57"), std::string::npos) << log_;
    // The records after the header still reach the board.
    EXPECT_EQ(Objects(board_, eComponentObject).size(), 1u) << log_;
    EXPECT_FALSE(Objects(board_, eViaObject).empty()) << log_;
}

// A design of several copper layers, a plane layer and named layer sets,
// committed onto a host board, saved and read back.
class DesignLayers : public DesignCommit {
protected:
    // Goes straight to the base fixture and not through DesignCommit, whose SetUp would import its
    // own design first. The steps after that are the same, with a layer assignment between parsing
    // and commit.
    void SetUp() override {
        LibraryExport::SetUp();
        IServerDocument* document = NewLibrary("Layers.PcbDoc", u"PCB");
        ASSERT_NE(document, nullptr);
        auto parsed = std::make_unique<ParsedFile>(FixturePath("design_layers.pcb"), BoardOf("Layers.PcbDoc"));
        ASSERT_TRUE(parsed->Root->Library);
        // Must come before Commit: the stack, the plane's net and its split plane all depend on
        // layer 14 being an internal plane of the host.
        parsed->Root->Library->SetHostLayer(14, InternalPlaneLayer(1));  // as the layer map assigns it
        parsed->Root->Commit();
        log_ = parsed->LogText();
        ASSERT_EQ(Save(document, "Layers.PcbDoc"), S_OK);
        parsed.reset();
        Start();
        ASSERT_NE(Open("Layers.PcbDoc"), nullptr);
        board_ = BoardOf("Layers.PcbDoc");
        ASSERT_NE(board_, nullptr);
        // The board is kept as an interface beside the handle, because layer stack, layer sets and
        // pairs are reached through it.
        board = HostInterfaceOf<IPCB_Board>(board_);
        ASSERT_TRUE(board);
    }
    void TearDown() override {
        // The member's own destructor would run only after TearDown has stopped the host, so the
        // reference is given up by hand.
        board = nullptr;  // before the host goes
        DesignCommit::TearDown();
    }
    struct Plane {
        uint8_t Layer;
        std::string Net;
        std::vector<std::pair<int32_t, int32_t>> Points;  // mil, the closing one too
        bool operator==(const Plane&) const = default;
    };
    // Reads the split planes in host order with layer, net and outline in mil, so a test can
    // compare them in one step.
    std::vector<Plane> SplitPlanes() {
        std::vector<Plane> planes;
        for (PcbHandle h : Objects(board_, eSplitPlaneObject)) {
            ComPtr<IPCB_SplitPlane> plane = HostInterfaceOf<IPCB_SplitPlane>(h);
            if (!plane) continue;
            Plane p{LegacyLayerOf(plane.get()), NetOf(plane.get()), {}};
            int32_t count = 0;
            plane->GetPointCount(count);
            // Includes the segment at index count, which closes the outline. A triangle therefore
            // shows four points, the last equal to the first.
            for (int32_t i = 0; i <= count; ++i) {
                TPolySegment segment;
                plane->GetSegment(i, segment);
                p.Points.emplace_back(segment.vx / cMil, segment.vy / cMil);
            }
            planes.push_back(p);
        }
        return planes;
    }
    ComPtr<IPCB_Board> board;
};

// Lists the copper layers from top to bottom as old-style numbers by following the chain from the
// first layer to the next. An unavailable stack gives an empty list, which no expected order
// matches.
std::vector<uint8_t> StackOf(IPCB_Board* board) {
    std::vector<uint8_t> layers;
    IPCB_LayerStack* rawStack = nullptr;
    if (FAILED(board->GetLayerStack(rawStack)) || !rawStack) return layers;
    ComPtr<IPCB_LayerStack> stack = ComPtr<IPCB_LayerStack>::attach(rawStack);
    IPCB_LayerObject* raw = nullptr;
    stack->FirstLayer(raw);
    // The chain ends with a null layer. The limit on the size also ends the walk if the chain
    // should lead back into itself, so a broken stack fails the comparison and does not hang the
    // test.
    for (ComPtr<IPCB_LayerObject> layer = ComPtr<IPCB_LayerObject>::attach(raw); layer && layers.size() < 83;) {
        TV7_Layer id;
        layer->GetLayerID(id);
        layers.push_back(LayerToLegacy(id));
        IPCB_LayerObject* next = nullptr;
        // The next layer is asked for while the current one is still held, and only then does the
        // assignment release the current one.
        stack->NextLayer(layer.get(), next);
        layer = ComPtr<IPCB_LayerObject>::attach(next);
    }
    return layers;
}

// In the expected order 2 is Inner1, 39 the plane, 3 Inner2 and 5 PWR, between 1 for the top and
// 32 for the bottom. The plane's number is far from its neighbours', so the order shows the
// stack-up and not a sort by number.
TEST_F(DesignLayers, CopperLayersFollowTheStackUpAndKeepTheirNames) {
    // Definitions put Inner2 above Inner1; the stack-up puts Inner1, the
    // plane and Inner2 below the top in its own order (names without
    // regard to case; its silk and dielectric records move nothing); the
    // layers it does not name follow; the bottom layer stays last.
    EXPECT_EQ(StackOf(board.get()), (std::vector<uint8_t>{1, 2, 39, 3, 5, 6, 32})) << log_;
    struct Case {
        uint8_t Legacy;
        const char* Name;
    };
    for (const Case& c : {Case{1, "Top"}, Case{2, "Inner1"}, Case{3, "Inner2"}, Case{39, "GNDPlane"}, Case{5, "PWR"},
                          Case{32, "Bottom"}, Case{33, "Silk"}, Case{57, "Mech1"}}) {
        WideString name;
        board->GetLayerName(LegacyLayerToLayer(c.Legacy), name);
        EXPECT_EQ(WideToAnsiString(name), c.Name);
    }
    for (const char* word : {"layerSets", "layersStackup", "layerPairs", "planeObj"})
        EXPECT_EQ(log_.find(std::string("Skipping Token ") + word + " "), std::string::npos) << word << "\n" << log_;
}

// A plane layer carries its net in two places: as a property of the layer in the stack and on the
// split plane that fills it. Both are checked, along with the tracks drawn along the edges of an
// explicit plane record.
TEST_F(DesignLayers, PlaneLayersTakeTheirNetAndASplitPlane) {
    IPCB_LayerStack* rawStack = nullptr;
    ASSERT_EQ(board->GetLayerStack(rawStack), S_OK);
    ComPtr<IPCB_LayerStack> stack = ComPtr<IPCB_LayerStack>::attach(rawStack);
    IPCB_LayerObject* raw = nullptr;
    ASSERT_EQ(stack->LayerObject(LegacyLayerToLayer(39), raw), S_OK);
    // The stack returns the layer in its general form. The net name belongs to the internal plane
    // form, and a null result here would mean that layer 39 is not a plane.
    ComPtr<IPCB_InternalPlane> plane = ComPtr<IPCB_LayerObject>::attach(raw).as<IPCB_InternalPlane>();
    ASSERT_TRUE(plane);
    WideString net;
    plane->GetNetName(net);
    EXPECT_EQ(WideToAnsiString(net), "GND");
    // The plane layer is filled within the design's board outline; so is a
    // plane definition on a signal layer that has contents; one without
    // contents gets nothing. The "planeObj" record is a split plane of its
    // own; one without an outline makes nothing.
    const std::vector<std::pair<int32_t, int32_t>> outline = {{0, 0}, {6000, 0}, {6000, 3000}, {0, 3000}, {0, 0}};
    const std::vector<Plane> expected = {{39, "GND", outline},
                                         {5, "VCC", outline},
                                         {39, "GND", {{100, 100}, {500, 100}, {500, 400}, {100, 100}}}};
    EXPECT_EQ(SplitPlanes(), expected) << log_;
    // The plane record's edges are tracks of its width on its layer.
    std::vector<std::array<int32_t, 5>> edges;
    for (PcbHandle h : FreeObjects(eTrackObject)) {
        ComPtr<IPCB_Track> t = HostInterfaceOf<IPCB_Track>(h);
        // Free tracks on other layers belong to other records of the design. On layer 39 the
        // triangle's three sides are expected, the last one leading back to (100, 100).
        if (LegacyLayerOf(t.get()) != 39) continue;
        TCoord x1 = 0, y1 = 0, x2 = 0, y2 = 0, width = 0;
        t->GetX1(x1), t->GetY1(y1), t->GetX2(x2), t->GetY2(y2), t->GetWidth(width);
        edges.push_back({x1 / cMil, y1 / cMil, x2 / cMil, y2 / cMil, width / cMil});
    }
    EXPECT_EQ(edges, (std::vector<std::array<int32_t, 5>>{
                         {100, 100, 500, 100, 5}, {500, 100, 500, 400, 5}, {500, 400, 100, 100, 5}}));
}

// Reads the board's layer sets back as name, active layer and members. The import may add sets or
// change those it made before, and the number of sets shows which of the two happened.
TEST_F(DesignLayers, NamedLayerSetsAreAddedOrUpdated) {
    IPCB_LayerSetsCollection* raw = nullptr;
    ASSERT_EQ(board->GetLayerSets(raw), S_OK);
    ComPtr<IPCB_LayerSetsCollection> sets = ComPtr<IPCB_LayerSetsCollection>::attach(raw);
    struct Set {
        std::string Name;
        uint8_t Active;
        std::vector<uint8_t> Layers;
        bool operator==(const Set&) const = default;
    };
    std::vector<Set> found;
    int32_t count = 0;
    sets->GetCount(count);
    for (int32_t i = 0; i < count; ++i) {
        IPCB_BoardLayerSet* rawItem = nullptr;
        ASSERT_EQ(sets->GetItem(i, rawItem), S_OK);
        ComPtr<IPCB_BoardLayerSet> item = ComPtr<IPCB_BoardLayerSet>::attach(rawItem);
        WideString name;
        item->GetName(name);
        TV7_Layer active;
        item->GetActiveLayer(active);
        IPCB_LayerSet* rawLayers = nullptr;
        ASSERT_EQ(item->GetLayers(rawLayers), S_OK);
        ComPtr<IPCB_LayerSet> layers = ComPtr<IPCB_LayerSet>::attach(rawLayers);
        // A set without an active layer is written as 0, because the conversion to an old-style
        // number is meant for real layers.
        Set s{WideToAnsiString(name), IsNoLayer(active) ? uint8_t(0) : LayerToLegacy(active), {}};
        // The set can be asked only whether it holds a given layer here, so the numbers 1 to 82
        // are tried in turn. The members come out in rising order, whatever order the file named
        // them in.
        for (int n = 1; n <= 82; ++n) {
            bool in = false;
            layers->Contains(LegacyLayerToLayer(static_cast<uint8_t>(n)), in);
            if (in) s.Layers.push_back(static_cast<uint8_t>(n));
        }
        found.push_back(s);
    }
    // The host's own "Signal Layers" (any case) is left alone; a member that
    // maps to no layer is dropped; without an active layer the set is
    // empty; a second set of a name (any case) updates the first, here with
    // the members inside its layer list.
    const std::vector<Set> expected = {
        {"Outer", 1, {1, 32, 33}}, {"Mids", 3, {2, 3, 39}}, {"NoActive", 0, {}}};
    // Turns the sets into lines of text for the failure message, as the test framework does not
    // know how to print this local type in readable form.
    std::string seen;
    for (const Set& f : found) {
        seen += f.Name + " " + std::to_string(f.Active) + ":";
        for (uint8_t l : f.Layers) seen += " " + std::to_string(l);
        seen += "\n";
    }
    EXPECT_EQ(found, expected) << seen;
}

// The pairs are compared as a list, so a pair entered twice fails the test. Y-ZAN layers 10, 11
// and 20 are 57, 58 and 60 on the host.
TEST_F(DesignLayers, MechanicalLayersArePairedOnce) {
    IPCB_MechanicalLayerPairs* raw = nullptr;
    ASSERT_EQ(board->GetMechanicalPairs(raw), S_OK);
    ComPtr<IPCB_MechanicalLayerPairs> pairs = ComPtr<IPCB_MechanicalLayerPairs>::attach(raw);
    std::vector<std::pair<uint8_t, uint8_t>> found;
    int32_t count = 0;
    pairs->GetCount(count);
    for (int32_t i = 0; i < count; ++i) {
        TV7_Layer a, b;
        pairs->GetPair(i, a, b);
        found.emplace_back(LayerToLegacy(a), LayerToLegacy(b));
    }
    // The default pair of Y-ZAN layers 10 and 11, then the file's pair of 10
    // and 20; the pair of the top and bottom layers is no mechanical pair,
    // and the default pair named again is not added twice.
    EXPECT_EQ(found, (std::vector<std::pair<uint8_t, uint8_t>>{{57, 58}, {57, 60}})) << log_;
    bool enabled = false;
    IPCB_LayerStack* rawStack = nullptr;
    ASSERT_EQ(board->GetLayerStack(rawStack), S_OK);
    ComPtr<IPCB_LayerStack> stack = ComPtr<IPCB_LayerStack>::attach(rawStack);
    IPCB_LayerObject* rawLayer = nullptr;
    // Layer 60 comes onto the board by the file's pair and not by the default one, so it shows
    // that a layer named in a pair is also switched on.
    ASSERT_EQ(stack->LayerObject(LegacyLayerToLayer(60), rawLayer), S_OK);
    ComPtr<IPCB_MechanicalLayer> mechanical = ComPtr<IPCB_LayerObject>::attach(rawLayer).as<IPCB_MechanicalLayer>();
    ASSERT_TRUE(mechanical);
    mechanical->GetMechanicalLayerEnabled(enabled);
    EXPECT_TRUE(enabled);
}

// Dimensions here measure objects inside a placed component. Those must be on the board, at their
// final place, when the dimension looks for objects at its points.
TEST_F(DesignLayers, DimensionsMeasureThePlacedFootprintsPadsAndTracks) {
    std::map<int32_t, std::vector<std::array<int32_t, 4>>> references;  // by first X: object kind, X, Y, anchor
    for (PcbHandle h : Objects(board_, eDimensionObject)) {
        TPCBLinearDimension d(h);
        d.Exchange(cPcbFetch);
        // Keying by the first X makes the order of the dimensions unimportant. The entry is
        // created even when a dimension has no reference, so such a one would appear as an empty
        // list.
        auto& refs = references[d.X / cMil];
        for (int32_t i = 0; i < d.ReferenceCount; ++i) {
            const TPcbDimensionReference& ref = d.References[i];
            refs.push_back({KindOf(ref.Object), ref.X / cMil, ref.Y / cMil, ref.Anchor});
        }
    }
    // The footprint at (5000, 1000): its pads lie on the first dimension's
    // two points; the end of its track on the second one's first point,
    // whose other point measures nothing.
    const std::map<int32_t, std::vector<std::array<int32_t, 4>>> expected = {
        {5000, {{ePadObject, 5000, 1000, 1}, {ePadObject, 5100, 1000, 1}}},
        {5150, {{eTrackObject, 5150, 950, 2}, {0, 5400, 950, -1}}}};
    EXPECT_EQ(references, expected) << log_;
    // The measured objects are the footprint's own.
    for (PcbHandle h : Objects(board_, eDimensionObject)) {
        TPCBLinearDimension d(h);
        d.Exchange(cPcbFetch);
        // Both dimensions have an object at their first reference, as the comparison above shows.
        // That object must have a component as owner; a free copy lying at the same place would
        // have none.
        ComPtr<IPCB_Primitive> measured = HostInterfaceOf<IPCB_Primitive>(d.References[0].Object);
        ASSERT_TRUE(measured);
        IPCB_Component* owner = nullptr;
        ASSERT_EQ(measured->GetComponent(owner), S_OK);
        ASSERT_NE(owner, nullptr);
        owner->Release();
    }
    // The offsets of the dimension's drawing are passed over with their
    // log line; the dimension lands all the same.
    EXPECT_NE(log_.find("Skipping Token dimensionOffsets On Line"), std::string::npos) << log_;
}

// The rounding of the corners is read but not carried over. The polygon keeps its three plain
// corners, its layer and its net, and the words of the fillet groups must not be reported as
// unknown.
TEST_F(DesignLayers, AFilletedPolygonLandsWithoutItsFillets) {
    const std::vector<PcbHandle> polygons = Objects(board_, ePolygonObject);
    ASSERT_EQ(polygons.size(), 1u) << log_;
    TPcbPolygon polygon(polygons[0]);
    polygon.Exchange(cPcbFetch);
    EXPECT_EQ(LayerToLegacy(polygon.Layer), 1);
    EXPECT_EQ(polygon.SegmentCount, 3);
    EXPECT_EQ(NetOf(HostInterfaceOf<IPCB_Polygon>(polygons[0]).get()), "GND");
    for (const char* word : {"fillets", "filletDesc", "chordHeight", "radius"})
        EXPECT_EQ(log_.find(std::string("Skipping Token ") + word + " "), std::string::npos) << word << "\n" << log_;
}

// Without a stack-up record the order of the definitions decides. The fixture text names the
// layers out of number order on purpose: Bottom second, In2 before In1, and a layer whose type is
// unknown at the end.
TEST_F(LibraryExport, CopperLayersWithoutStackUpFollowTheirDefinitions) {
    auto parsed = CommitDesign(
        "Order.PcbDoc",
        "ORVEL_ASCII \"o\"\r\n(library \"L\")\r\n(netlist \"N\" (net \"GND\"))\r\n(pcbDesign \"D\"\r\n"
        "(layerDef \"Top\" (layerNum 1) (layerType Signal))\r\n(layerDef \"Bottom\" (layerNum 2) (layerType Signal))\r\n"
        "(layerDef \"Silk\" (layerNum 6) (layerType NonSignal))\r\n(layerDef \"In2\" (layerNum 13) (layerType Signal))\r\n"
        "(layerDef \"In1\" (layerNum 12) (layerType Signal))\r\n"
        "(layerDef \"Gnd\" (layerNum 14) (layerType Plane) (netNameRef \"GND\"))\r\n"
        "(layerDef \"Spare\" (layerNum 15) (layerType Plane) (netNameRef \"GND\"))\r\n"
        "(layerDef \"Odd\" (layerNum 16) (layerType bogus) (layerBias sideways)))\r\n",
        [](ParsedFile& f) {
            ASSERT_TRUE(f.Root->Library);
            // Assigns the second internal plane, which has the old-style number 40, one above the
            // 39 of the first. In the expected stack it stands below 3 for In2 and 2 for In1, the
            // order in which the three are defined.
            f.Root->Library->SetHostLayer(14, InternalPlaneLayer(2));
        });
    ASSERT_TRUE(parsed);
    ComPtr<IPCB_Board> board = HostInterfaceOf<IPCB_Board>(BoardOf("Order.PcbDoc"));
    ASSERT_TRUE(board);
    // Each below the copper layer defined before it, the bottom layer last
    // whatever its place among the definitions; non-copper layers pass the
    // place on; a plane definition on a signal layer without contents
    // (Spare) is only a signal layer.
    EXPECT_EQ(StackOf(board.get()), (std::vector<uint8_t>{1, 3, 2, 40, 5, 6, 32})) << parsed->LogText();
    // Without an outline of the design the plane takes the board's own.
    IPCB_BoardOutline* rawOutline = nullptr;
    ASSERT_EQ(board->GetBoardOutline(rawOutline), S_OK);
    ComPtr<IPCB_BoardOutline> outline = ComPtr<IPCB_BoardOutline>::attach(rawOutline);
    int32_t boardPoints = 0;
    outline->GetPointCount(boardPoints);
    const std::vector<PcbHandle> planes = Objects(BoardOf("Order.PcbDoc"), eSplitPlaneObject);
    // Gnd gets its plane; Spare, with the same net and type but no plane layer and no contents,
    // gets none. A second split plane would fail here.
    ASSERT_EQ(planes.size(), 1u);
    ComPtr<IPCB_SplitPlane> plane = HostInterfaceOf<IPCB_SplitPlane>(planes[0]);
    ASSERT_TRUE(plane);
    TV7_Layer layer;
    plane->GetLayer(layer);
    EXPECT_EQ(LayerToLegacy(layer), 40);
    int32_t points = -1;
    plane->GetPointCount(points);
    EXPECT_EQ(points, boardPoints);
    // The plane is compared with the board's own outline point by point, the closing one included.
    // No fixed numbers are needed, so the host's default board size can change without touching
    // the test.
    for (int32_t i = 0; i <= points; ++i) {
        TPolySegment a, b;
        outline->GetSegment(i, a);
        plane->GetSegment(i, b);
        EXPECT_EQ(std::make_pair(a.vx, a.vy), std::make_pair(b.vx, b.vy)) << i;
    }
}

// The export moves a finished footprint away from where it was drawn. A kind of object left out of
// that move would stay behind, so the test puts pad, line, plane, arc and text into one footprint
// and measures them against the pad.
TEST_F(LibraryExport, EveryKindOfAFootprintMovesWithItSplitPlanesToo) {
    IServerDocument* document = NewLibrary("Move.PcbLib");
    ASSERT_NE(document, nullptr);
    TempFolder files;
    const std::string lia = files.Write(
        "move.lia",
        "ORVEL_ASCII \"m\"\r\n(library \"L\"\r\n"
        "(padStyleDef \"TH\" (holeDiam 30) (padShape (layerNumRef 0) (layerType Signal) (padShapeType Ellipse)"
        " (shapeWidth 60) (shapeHeight 60)))\r\n"
        "(textStyleDef \"(Default)\" (font (fontType Stroke) (fontHeight 100) (strokeWidth 10)))\r\n"
        "(patternDefExtended \"P_1\" (originalName \"P\") (patternGraphicsDef (patternGraphicsNameDef \"Primary\")\r\n"
        " (multiLayer (pad (padNum 1) (padStyleRef \"TH\") (pt 0 0)))\r\n"
        " (layerContents (layerNumRef 12) (plane (width 5) (pcbPoly (pt 0 0) (pt 100 0) (pt 100 100))))\r\n"
        " (layerContents (layerNumRef 6) (line (pt 0 0) (pt 200 0) (width 10))"
        " (arc (pt 0 0) (radius 50) (startAngle 0.0) (sweepAngle 90.0) (width 8)) (text (pt 10 10) \"T\" (textStyleRef \"(Default)\")))))\r\n)\r\n");
    // Does by hand what Export does in one call, since the plane layer has to be assigned between
    // parsing and exporting.
    auto parsed = std::make_unique<ParsedFile>(lia, BoardOf("Move.PcbLib"), true);
    ASSERT_TRUE(parsed->Root->Library);
    parsed->Root->Library->SetHostLayer(12, InternalPlaneLayer(1));
    parsed->Root->ImporterOptions = YZANInterfaceOf<IYZANImporter_ImporterOption>(&options_);
    parsed->Root->ExportLibrary();
    const std::string log = parsed->LogText();
    ASSERT_EQ(Save(document, "Move.PcbLib"), S_OK);
    parsed.reset();
    Start();
    ASSERT_NE(Open("Move.PcbLib"), nullptr);
    const std::vector<PcbHandle> components = Objects(BoardOf("Move.PcbLib"), eComponentObject);
    ASSERT_EQ(components.size(), 1u) << log;
    const PcbHandle footprint = components[0];
    // Everything the footprint holds moved by the same distance as its pad.
    const std::vector<PcbHandle> pads = Objects(footprint, ePadObject);
    ASSERT_EQ(pads.size(), 1u) << log;
    TPcbPad pad(pads[0]);
    pad.Exchange(cPcbFetch);
    // The pad is drawn at (0, 0), so its place after the reopening is the distance of the move.
    // The checks below take it off and compare with the source coordinates.
    const int32_t dx = pad.X, dy = pad.Y;
    // If nothing had moved, the comparisons below would hold without showing anything, so a real
    // shift in X is required first.
    EXPECT_NE(dx, 0);
    const std::vector<PcbHandle> planes = Objects(footprint, eSplitPlaneObject);
    ASSERT_EQ(planes.size(), 1u) << log;
    ComPtr<IPCB_SplitPlane> plane = HostInterfaceOf<IPCB_SplitPlane>(planes[0]);
    ASSERT_TRUE(plane);
    int32_t count = 0;
    plane->GetPointCount(count);
    ASSERT_EQ(count, 3);
    // The corners of the plane as drawn, without the closing one. A corner left behind would be
    // off by the whole distance of the move.
    const int32_t corners[3][2] = {{0, 0}, {100, 0}, {100, 100}};
    for (int32_t i = 0; i < count; ++i) {
        TPolySegment segment;
        plane->GetSegment(i, segment);
        EXPECT_EQ(segment.vx - dx, corners[i][0] * cMil) << i;
        EXPECT_EQ(segment.vy - dy, corners[i][1] * cMil) << i;
    }
    std::vector<std::pair<int32_t, int32_t>> tracks;  // starts, from the pad
    for (PcbHandle h : Objects(footprint, eTrackObject)) {
        TPcbTrack track(h);
        track.Exchange(cPcbFetch);
        tracks.emplace_back((track.X - dx) / cMil, (track.Y - dy) / cMil);
    }
    std::sort(tracks.begin(), tracks.end());
    // The line, and the plane's three edges.
    EXPECT_EQ(tracks, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {0, 0}, {100, 0}, {100, 100}}));
    const std::vector<PcbHandle> arcs = Objects(footprint, eArcObject);
    ASSERT_EQ(arcs.size(), 1u);
    TPcbArc arc(arcs[0]);
    arc.Exchange(cPcbFetch);
    EXPECT_EQ(std::make_pair(arc.X - dx, arc.Y - dy), std::make_pair(0, 0));
    const std::vector<PcbHandle> texts = Objects(footprint, eTextObject);
    ASSERT_EQ(texts.size(), 1u);
    TPcbText text(texts[0]);
    text.Exchange(cPcbFetch);
    // The text was placed 10 mil to the right of the pad, and that distance must still be there
    // after the move.
    EXPECT_EQ(text.X - dx, 10 * cMil);
}
