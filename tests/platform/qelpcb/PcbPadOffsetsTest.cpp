// What the CADSTAR importer needs of the PCB stand-in: a pad's copper offset
// per layer, a via's cached mask margin and a unique footprint name, each
// kept when the document is saved and read again.
#include "QelPcbTestHelper.h"
#include "RT_PCB.h"
#include "RT_PcbObjects.h"

namespace {

using namespace qelpcbtest;

// Works the server's PCB interfaces the way an importer would: objects are made by kind, a board
// is found by its document path, and a stored object is fetched back with an iterator. Raw
// pointers that come back through out parameters go straight into ComPtr, so that no test releases
// anything by hand. One test carries pad and via values through a save and a host restart. The
// other two never save; they check which names a library offers while its footprints are made,
// renamed and deleted.
class PcbImporterAdditions : public QelPcbTest {
protected:
    template <class T>
    ComPtr<T> Make(uint8_t kind) {
        // Failures here are EXPECT and not ASSERT, because a fatal gtest assertion can only be
        // used in a function returning void. Callers test the returned pointer instead.
        IPCB_Primitive* raw = nullptr;
        EXPECT_EQ(Server()->PCBObjectFactory(kind, 0, 0, raw), S_OK);
        return ComPtr<IPCB_Primitive>::attach(raw).as<T>();
    }
    ComPtr<IPCB_Board> Board(const std::string& path) {
        IPCB_Board* raw = nullptr;
        EXPECT_EQ(Server()->GetPCBBoardByPath(AnsiToWide(path), raw), S_OK);
        return ComPtr<IPCB_Board>::attach(raw);
    }
    // Gives the first object of the kind, or an empty pointer if the board has none. It does not
    // check that there is no second one.
    template <class T>
    ComPtr<T> Only(IPCB_Board* board, uint8_t kind) {
        IPCB_BoardIterator* raw = nullptr;
        board->BoardIterator_Create(raw);
        ComPtr<IPCB_BoardIterator> it = ComPtr<IPCB_BoardIterator>::attach(raw);
        // The filter is a bit set with one bit per kind, so kind 3 becomes 8.
        it->AddFilter_ObjectSet(1u << kind);
        IPCB_Primitive* p = nullptr;
        it->FirstPCBObject(p);
        board->BoardIterator_Destroy(it.get());
        return p ? ComPtr<IPCB_Primitive>::attach(p).as<T>() : ComPtr<T>();
    }
};

TEST_F(PcbImporterAdditions, PadOffsetsAndViaMarginsAreSavedAndReadBack) {
    const std::string path = Folder() + "board.PcbDoc";
    IServerDocument* doc = NewDocument("PCB", path);
    ASSERT_NE(doc, nullptr);
    ComPtr<IPCB_Board> board = Board(path);
    ComPtr<IPCB_PadEx> pad = Make<IPCB_PadEx>(ePadObject);
    ASSERT_TRUE(pad);
    // Starting at -1 shows that the 0 expected below was written by the getter.
    TCoord offset = -1;
    ASSERT_EQ(pad->GetXPadOffsetOnLayer(TopLayer, offset), S_OK);
    EXPECT_EQ(offset, 0);
    ASSERT_EQ(pad->SetXPadOffsetOnLayer(TopLayer, 12345), S_OK);
    // A negative value on a second layer shows that the sign is kept and that the layers do not
    // share one offset.
    ASSERT_EQ(pad->SetXPadOffsetOnLayer(BottomLayer, -5), S_OK);
    ComPtr<IPCB_Via> via = Make<IPCB_Via>(eViaObject);
    ASSERT_TRUE(via);
    TPCBViaCache cache;
    ASSERT_EQ(via->GetViaCache(cache), S_OK);
    EXPECT_EQ(cache.SolderMaskExpansionMode, 0);
    // The cache is fetched, changed in two fields and set whole, so its other fields go back as
    // the host gave them.
    cache.SolderMaskExpansion = 40000;
    cache.SolderMaskExpansionMode = 2;
    ASSERT_EQ(via->SetViaCache(cache), S_OK);
    ASSERT_EQ(board->AddPCBObject(pad.get()), S_OK);
    ASSERT_EQ(board->AddPCBObject(via.get()), S_OK);
    ASSERT_EQ(Save(doc, path), S_OK);
    // Every interface of the old host goes before the host restarts.
    pad = nullptr;
    via = nullptr;
    board = nullptr;

    Start();
    ASSERT_NE(Open(path), nullptr);
    board = Board(path);
    pad = Only<IPCB_PadEx>(board.get(), ePadObject);
    via = Only<IPCB_Via>(board.get(), eViaObject);
    ASSERT_TRUE(pad && via);
    ASSERT_EQ(pad->GetXPadOffsetOnLayer(TopLayer, offset), S_OK);
    EXPECT_EQ(offset, 12345);
    ASSERT_EQ(pad->GetXPadOffsetOnLayer(BottomLayer, offset), S_OK);
    EXPECT_EQ(offset, -5);
    // This layer was never set. The variable still holds -5 from the bottom layer, so a 0 has to
    // come from the getter.
    ASSERT_EQ(pad->GetXPadOffsetOnLayer(MidLayer1, offset), S_OK);
    EXPECT_EQ(offset, 0);
    TPCBViaCache read;
    ASSERT_EQ(via->GetViaCache(read), S_OK);
    EXPECT_EQ(read.SolderMaskExpansion, 40000);
    EXPECT_EQ(read.SolderMaskExpansionMode, 2);
}

TEST_F(PcbImporterAdditions, AUniqueFootprintNameSkipsTheNamesInUse) {
    const std::string path = Folder() + "parts.PcbLib";
    ASSERT_NE(NewDocument("PCBLIB", path), nullptr);
    IPCB_Library* raw = nullptr;
    ASSERT_EQ(Server()->GetPCBLibraryByPath(AnsiToWide(path), raw), S_OK);
    ComPtr<IPCB_Library> library = ComPtr<IPCB_Library>::attach(raw);
    const auto make = [&](const char16_t* name) {
        IPCB_LibComponent* c = nullptr;
        ASSERT_EQ(library->CreateNewComponent(c), S_OK);
        ComPtr<IPCB_LibComponent>::attach(c)->SetName(name);
    };
    make(u"DIP8");
    make(u"dip8_1");
    WideString unique;
    ASSERT_EQ(library->GetUniqueCompName(u"SOIC8", unique), S_OK);
    EXPECT_EQ(unique, u"SOIC8");
    // Case is ignored in the comparison: DIP8 blocks the plain name and dip8_1 blocks the first
    // suffix, which leaves _2. The result keeps the caller's spelling.
    ASSERT_EQ(library->GetUniqueCompName(u"Dip8", unique), S_OK);
    EXPECT_EQ(unique, u"Dip8_2");
}

// The names in use follow footprints being renamed, to a name another has
// too and away from it, made without a name and deleted.
TEST_F(PcbImporterAdditions, UniqueNamesFollowRenamesDuplicatesAndDeletions) {
    const std::string path = Folder() + "renamed.PcbLib";
    ASSERT_NE(NewDocument("PCBLIB", path), nullptr);
    IPCB_Library* raw = nullptr;
    ASSERT_EQ(Server()->GetPCBLibraryByPath(AnsiToWide(path), raw), S_OK);
    ComPtr<IPCB_Library> library = ComPtr<IPCB_Library>::attach(raw);
    const auto make = [&]() {
        IPCB_LibComponent* c = nullptr;
        EXPECT_EQ(library->CreateNewComponent(c), S_OK);
        return ComPtr<IPCB_LibComponent>::attach(c);
    };
    const auto unique = [&](const char16_t* name) {
        WideString u;
        EXPECT_EQ(library->GetUniqueCompName(name, u), S_OK);
        return u;
    };
    ComPtr<IPCB_LibComponent> a = make(), b = make();
    a->SetName(u"A");
    b->SetName(u"B");
    EXPECT_EQ(unique(u"a"), u"a_1");
    a->SetName(u"C");
    EXPECT_EQ(unique(u"A"), u"A");
    EXPECT_EQ(unique(u"C"), u"C_1");
    b->SetName(u"c");  // two of one name
    EXPECT_EQ(unique(u"B"), u"B");
    // The other footprint is still called "c", so C stays taken until that one is renamed as well.
    a->SetName(u"D");
    EXPECT_EQ(unique(u"C"), u"C_1");
    b->SetName(u"E");
    EXPECT_EQ(unique(u"C"), u"C");
    EXPECT_EQ(unique(u"D"), u"D_1");
    // Made without a name of their own, they take the first free default one
    // (a new library holds "PCBComponent_1").
    ComPtr<IPCB_LibComponent> c = make(), d = make();
    WideString name;
    ASSERT_EQ(c->GetName(name), S_OK);
    EXPECT_EQ(name, u"PCBComponent_2");
    ASSERT_EQ(d->GetName(name), S_OK);
    EXPECT_EQ(name, u"PCBComponent_3");
    // This frees PCBComponent_2 while PCBComponent_3 stays in use, so the next footprint has to
    // fill the gap.
    c->SetName(u"PCBComponent_9");
    ASSERT_EQ(make()->GetName(name), S_OK);
    EXPECT_EQ(name, u"PCBComponent_2");
    ASSERT_EQ(library->DeleteComponent(a.get()), S_OK);
    EXPECT_EQ(unique(u"D"), u"D");
    EXPECT_EQ(unique(u"E"), u"E_1");
}

}  // namespace
