/*
 * Checks how symbols are created by type code, how the symbol directory steers loading, and how
 * the hierarchy stream is read and written. The directory test writes a small library to a scratch
 * file, closes it and loads it into a second design. The hierarchy tests compose their bytes by
 * hand with HierarchyPin, Lists and Record, which nest in the same way as the stored records. What
 * is read is then compared field by field or written again and compared as hex.
 */
#include <gtest/gtest.h>

#include "DboTestHelper.h"

using namespace dbotest;

namespace {

// The unique_ptr takes over the object, since the factory returns a raw pointer that the caller
// has to delete.
TEST(DboSymbols, SymbolsAreMadeByTypeCode) {
    TDboDesign d("s.OLB");
    struct Case {
        int code;
        const char* cls;
    };
    for (Case c : {Case{33, "TDboPowerSymbol"}, Case{34, "TDboPortSymbol"}, Case{35, "TDboOffPageSymbol"},
                   Case{64, "TDboTitleBlockSymbol"}}) {
        std::unique_ptr<TDboLibSymbol> s(CreateDboSymbolByType(&d, c.code));
        ASSERT_TRUE(s) << c.code;
        EXPECT_STREQ(s->ClassName(), c.cls);
        EXPECT_EQ(s->ID, c.code);
        EXPECT_EQ(s->Unknown, 0);
        EXPECT_EQ(s->Color, 48);
    }
    // These lie mostly right beside the valid codes 33 to 35 and 64, where a wrong range check
    // would show. An unknown code gives null and no exception.
    for (int code : {0, 24, 36, 63, 65}) EXPECT_EQ(CreateDboSymbolByType(&d, code), nullptr) << code;
}

// Builds the file stream by stream because the writer would not produce such an entry by itself.
// The block ends before the load, so the file is closed by the time the second design opens it.
TEST(DboSymbols, ASymbolDirectoryEntryOfAnotherTypeIsNotRead) {
    std::string path = ScratchPath("symbols.OLB");
    {
        auto root = CreateCompoundFile(path);
        TDboDesign source(path);
        {
            auto s = root->CreateStream("Library");
            source.GetLib()->Write(*s);
        }
        // The length is given explicitly, because text handling would stop at the first zero byte.
        root->CreateStream("Cache")->WriteBytes("c", "\0\0\0\0\0\0\0\0\0\0", 10);
        for (const char* dir : {"Packages Directory", "Views Directory"}) {
            auto s = root->CreateStream(dir);
            // A time and a count of zero make a valid directory without entries.
            s->WriteInt32("Time", 0);
            s->WriteInt16("Count", static_cast<uint16_t>(0));
        }
        root->CreateStorage("Packages");
        TDboLibSymbolDirList dir(&source);
        // The entry to be skipped comes first, so the test also shows that the reader goes on to
        // the one after it.
        for (int code : {36, 33}) {
            auto* e = dir.AddNew();
            e->SymbolName = "S" + std::to_string(code);
            // 0x100 | 33 is 0x121; its low byte 0x21 is 33 again, the code of a power symbol.
            e->SymbolID = static_cast<int16_t>(0x100 | code);  // only the low byte counts
        }
        dir.Write(*root->CreateStream("Symbols Directory"));
        auto symbols = root->CreateStorage("Symbols");
        // The stream exists but holds a single byte, so trying to read it as a symbol could not
        // give a proper one.
        symbols->CreateStream("S36")->WriteByte("junk", 1);
        TDboPowerSymbol power(&source);
        power.ViewName = "S33";
        power.Write(*symbols->CreateStream("S33"));
        // Releases the storage first, so nothing below the root is still open when it commits.
        symbols.reset();
        root->Commit();
    }
    TDboDesign d(path);
    EXPECT_TRUE(d.Load(false));
    ASSERT_EQ(d.GetSymbolCount(), 1);
    EXPECT_EQ(d.GetSymbol(0)->ViewName, "S33");
    EXPECT_STREQ(d.GetSymbol(0)->ClassName(), "TDboPowerSymbol");
    // The skipped entry stays in the directory too, hence two entries for one symbol.
    EXPECT_EQ(d.GetSymbolDirectory().GetCount(), 2) << "no second entry for a symbol read from the file";
}

// AddSymbol makes the directory entry itself, taking the name from the symbol, so ViewName must be
// set before the call.
TEST(DboSymbols, NewDirectoryEntriesCarryTheirFixedData) {
    TDboDesign d("s.OLB");
    auto* symbol = new TDboOffPageSymbol(&d);
    symbol->ViewName = "OFF";
    d.AddSymbol(symbol);
    ASSERT_EQ(d.GetSymbolDirectory().GetCount(), 1);
    TDboLibSymbolDirEntry* e = d.GetSymbolDirectory().Get(0);
    EXPECT_EQ(e->SymbolName, "OFF");
    EXPECT_EQ(e->SymbolID, 35);
    EXPECT_EQ(Hex(Bytes(e->UnknownData, e->UnknownData + 20)),
              "F0 19 12 64 AC 7D C2 01 80 42 C6 DD AC 7D C2 01 01 00 01 00");
}

// The array index chooses the form: a negative one is followed by the port name, zero or more by a
// 2-byte order. Index 0 therefore already belongs to the second form.
Bytes HierarchyPin(int arrayIndex) {
    TBytes b;
    b.u8(1).i16(0).i32(arrayIndex);
    if (arrayIndex < 0) b.str("PORT");
    else b.i16(4);
    return b;
}

TEST(DboSymbols, HierarchyPinsCarryAPortNameOrAnOrder) {
    TDboDesign d("h.DSN");
    TDboHierarchyPin named(&d), ordered(&d);
    EXPECT_EQ(ReadRecord(named, HierarchyPin(-1)), 0u);
    EXPECT_EQ(named.PortName, "PORT");
    EXPECT_EQ(ReadRecord(ordered, HierarchyPin(0)), 0u);
    EXPECT_EQ(ordered.Order, 4);
    EXPECT_EQ(ordered.PortName, "");
}

// Gives the four lists in stored order: pins, nets, title blocks, child records, each after a
// 2-byte count. The counts are passed apart from the bytes and are not compared, so the caller
// must keep them in step.
Bytes Lists(const Bytes& pins, int pinCount, const Bytes& records, int recordCount) {
    TBytes b;
    b.i16(pinCount).raw(pins);
    b.i16(1).u8(2).i16(0).zeros(4).str("NET1");  // one net
    b.i16(1).u8(3).i16(0).i32(7).i32(8);         // one title block
    b.i16(recordCount).raw(records);
    return b;
}

// The children must be finished bytes, so a tree is put together from the innermost record
// outwards.
Bytes Record(const std::string& name, const Bytes& children, int childCount) {
    TBytes b;
    b.u8(4).i16(0).i32(11).i32(12).str(name).str("U" + name).i16(1);
    b.raw(Lists(HierarchyPin(2), 1, children, childCount));
    return b;
}

TEST(DboSymbols, TheHierarchyNestsAndIsWrittenAsRead) {
    TDboDesign d("h.DSN");
    TBytes stream;
    stream.str("TOP").str("REF").zeros(2);
    // Top holds A and A holds B, whose child list is empty and ends the nesting.
    stream.raw(Lists(HierarchyPin(-1), 1, Record("A", Record("B", {}, 0), 1), 1));
    TDboHierarchy h(&d);
    EXPECT_EQ(ReadRecord(h, stream), 0u);
    EXPECT_EQ(h.ImplementationName, "TOP");
    ASSERT_EQ(h.Records->GetCount(), 1);
    TDboHierarchyRecord* a = h.Records->Get(0);
    EXPECT_EQ(a->ImplementationName, "A");
    EXPECT_EQ(a->PartReference, "UA");
    EXPECT_EQ(a->Nets.Get(0)->NetName, "NET1");
    // The title block bytes hold 7 and then 8; the search index is the second of them.
    EXPECT_EQ(a->TitleBlocks.Get(0)->SearchIndex, 8);
    ASSERT_EQ(a->Records->GetCount(), 1);
    EXPECT_EQ(a->Records->Get(0)->ImplementationName, "B");
    EXPECT_EQ(Hex(WriteRecord(h)), Hex(stream));
    EXPECT_FALSE(h.IsEmpty());
    EXPECT_TRUE(TDboHierarchy(&d).IsEmpty());
}

TEST(DboSymbols, ADeeplyNestedHierarchyFailsCleanly) {
    TDboDesign d("h.DSN");
    Bytes inner;
    int count = 0;
    // Each turn wraps the bytes so far in one more record, 400 levels in all. Only the innermost
    // has a child count of 0, which is why count changes after the first turn.
    for (int i = 0; i < 400; ++i) {
        inner = Record("R", inner, count);
        count = 1;
    }
    TBytes stream;
    stream.str("TOP").str("REF").zeros(2).raw(Lists({}, 0, inner, 1));
    TDboHierarchy h(&d);
    std::string message = FileIOMessage([&] { ReadRecord(h, stream); });
    EXPECT_NE(message.find("nest deeper"), std::string::npos) << message;
    // The next read starts from the top again.
    TDboHierarchy shallow(&d);
    // A new hierarchy on the same design: a nesting depth left behind by the failed read would
    // make even this single level fail.
    TBytes one;
    one.str("T").str("R").zeros(2).raw(Lists({}, 0, Record("A", {}, 0), 1));
    EXPECT_EQ(ReadRecord(shallow, one), 0u);
}

}  // namespace
