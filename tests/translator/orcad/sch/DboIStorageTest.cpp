/*
 * Exercises the compound file layer under the design reader: storages, streams, typed fields,
 * error texts and the trace hook. Most tests either write a scratch file, commit it and open it
 * again, or use WithStream to run a function on a stream filled with given bytes. Failures arrive
 * as exceptions whose text FileIOMessage returns, and the exact wording is compared. The trace
 * hook is global, so the test that installs it also removes it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "../../../platform/win/OleFileLister.h"
#include "DboIStorage.h"
#include "DboTestHelper.h"

using namespace dbotest;

namespace {

TEST(DboIStorage, TypedFieldsAreLittleEndianWithoutPadding) {
    std::string path = ScratchPath("fields.cfb");
    {
        auto root = CreateCompoundFile(path);
        auto s = root->CreateStream("S");
        s->WriteByte("b", 0xAB);
        s->WriteInt16("w", static_cast<int16_t>(-2));
        s->WriteInt32("d", 0x01020304);
        s->WriteString("empty", "");
        s->WriteString("text", "Hi");
        uint8_t raw[3] = {9, 8, 7};
        s->WriteBytes("raw", raw, 3);
        // The stream is released before the commit, so no writer is open when the file is opened
        // again below.
        s.reset();
        root->Commit();
    }
    auto root = OpenCompoundFile(path);
    auto s = root->OpenStream("S");
    Bytes all(s->GetSize());
    s->ReadBytes("all", all.data(), static_cast<uint32_t>(all.size()));
    // The field names are not stored. An empty text still takes 3 bytes, a 16-bit length and a
    // terminator, and "Hi" takes 5: 02 00 48 69 00.
    EXPECT_EQ(Hex(all), "AB FE FF 04 03 02 01 00 00 00 02 00 48 69 00 09 08 07");
}

TEST(DboIStorage, StringsReadBackAndTheTerminatorIsIgnored) {
    // The second text ends in 0x55 instead of zero: the terminator's place is skipped without
    // checking its value.
    WithStream(TBytes().i16(0).u8(0).i16(3).raw({'a', 'b', 'c'}).u8(0x55), [](TDboIStream& s) {
        // The old value "x" shows that reading an empty text clears the target.
        AnsiString a = "x", b;
        s.ReadString("A", a);
        s.ReadString("B", b);
        EXPECT_EQ(a, "");
        EXPECT_EQ(b, "abc");
        EXPECT_EQ(s.GetRemaining(), 0u);
    });
}

TEST(DboIStorage, PeekByteLeavesTheByteUnread) {
    WithStream(TBytes().u8(42).u8(7), [](TDboIStream& s) {
        EXPECT_EQ(s.PeekByte(), 42);
        uint8_t b = 0;
        s.ReadByte("b", b);
        EXPECT_EQ(b, 42);
        s.ReadByte("b", b);
        // A peek at the end gives 0 instead of failing, so a caller cannot tell it from a stored
        // zero byte without checking GetRemaining.
        EXPECT_EQ(s.PeekByte(), 0);  // at the end
        EXPECT_EQ(s.GetPosition(), 2u);
    });
}

TEST(DboIStorage, AShortReadNamesTheStreamThePositionAndTheCount) {
    WithStream(TBytes().i32(1).i16(5), [](TDboIStream& s) {
        int32_t v;
        s.ReadInt32("first", v);
        // Two bytes are left at position 4 but four are wanted; the message holds the position in
        // hexadecimal and the count requested, not the count available.
        EXPECT_EQ(FileIOMessage([&] { s.ReadInt32("second", v); }), "Reading stream: S 00000004(4)");
    });
    WithStream(TBytes().i16(10).raw({'a', 'b'}), [](TDboIStream& s) {
        AnsiString text;
        // The position is 2 because the length word has already been read when its 10 characters
        // turn out to be missing.
        EXPECT_EQ(FileIOMessage([&] { s.ReadString("t", text); }), "Reading stream: S 00000002(10)");
    });
}

TEST(DboIStorage, ElementNamesWithPathCharactersAreEscapedAndFoundByTheSameText) {
    const std::string name = "C:\\LIB/X";
    // A colon becomes 03, a backslash 01 and a slash 02. Callers pass the plain text to create,
    // find and open elements, while GetName returns the escaped form.
    EXPECT_EQ(EscapeElementName(name), "C\x03\x01LIB\x02X");
    EXPECT_EQ(EscapeElementName("a!b c"), "a!b c");
    std::string path = ScratchPath("names.cfb");
    {
        auto root = CreateCompoundFile(path);
        auto sub = root->CreateStorage(name);
        sub->CreateStream(name)->WriteByte("b", 1);
        sub.reset();
        root->Commit();
    }
    auto root = OpenCompoundFile(path);
    ASSERT_TRUE(root->StorageExists(name));
    auto sub = root->OpenStorage(name);
    EXPECT_EQ(sub->GetName(), "C\x03\x01LIB\x02X");
    EXPECT_TRUE(sub->StreamExists(name));
    // The lookup tells the kinds apart: a stream of this name does not count as a storage.
    EXPECT_FALSE(sub->StorageExists(name));
    EXPECT_EQ(sub->OpenStream(name)->GetName(), "C\x03\x01LIB\x02X");
    // The independent listing runs only where its tool is available; it shows the control
    // characters as visible escapes, with the nested stream as the second entry.
    if (olefile_lister::Available()) {
        std::vector<olefile_lister::Entry> list;
        ASSERT_TRUE(olefile_lister::List(path, list));
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[1].path, "C\\x03\\x01LIB\\x02X/C\\x03\\x01LIB\\x02X");
    }
}

TEST(DboIStorage, OpeningFailuresGiveTheLayersMessages) {
    std::string text = ScratchPath("plain.txt");
    std::ofstream(text) << "not a compound file";
    // The file exists but has the wrong format, and that status has no text of its own, so the
    // second line reads "Unknown".
    EXPECT_EQ(FileIOMessage([&] { OpenCompoundFile(text); }), "Error opening storage " + text + "\r\nUnknown");
    std::string missing = ScratchPath("missing.DSN");
    EXPECT_EQ(FileIOMessage([&] { OpenCompoundFile(missing); }),
              "Error opening storage " + missing + "\r\nThe storage object with the specified name does not exist.");
    EXPECT_EQ(FileIOMessage([&] { CreateCompoundFile(ScratchPath("no/folder.DSN")); }),
              "Error creating storage " + ScratchPath("no/folder.DSN") + "\r\nThe folder of the file does not exist.");

    std::string path = ScratchPath("empty.cfb");
    CreateCompoundFile(path)->Commit();
    auto root = OpenCompoundFile(path);
    EXPECT_EQ(FileIOMessage([&] { root->OpenStream("Cache"); }),
              "Invalid stream: Cache\r\nThe storage object with the specified name does not exist.");
    EXPECT_EQ(FileIOMessage([&] { root->OpenStorage("Views"); }),
              "Invalid storage(Views)!\r\nThe storage object with the specified name does not exist.");
    // The root was opened for reading, so creating an element is refused even though the name is
    // free.
    EXPECT_EQ(FileIOMessage([&] { root->CreateStream("New"); }),
              "Invalid stream: New\r\nInsufficient permissions to open storage object.");
    // Compound file element names are limited to 31 characters, so 40 are too many.
    EXPECT_EQ(FileIOMessage([&] { CreateCompoundFile(ScratchPath("x.cfb"))->CreateStream(std::string(40, 'n')); }),
              "Invalid stream: " + std::string(40, 'n') + "\r\nInvalid value for pwcsName.");
}

TEST(DboIStorage, StatusTextsFollowTheTable) {
    struct Case {
        uint32_t code;
        const char* text;
    };
    // The last two rows cover the fallback: a failure code that the table lacks and the success
    // code 0 both give "Unknown".
    const Case cases[] = {
        {0x80030001, "The specified combination of grfMode flags is not supported."},
        {0x80030004, "The storage object was not created because there are too many open files."},
        {0x80030008, "The storage object was not opened due to a lack of memory."},
        {0x80030009, "The pointer specified for the storage object was invalid."},
        {0x80030057, "One of the parameters was invalid."},
        {0x800300FF, "The value specified for the grfMode flag is not a valid STGM enumeration value."},
        {0x80030102, "The object has been invalidated by a revert operation above it in the transaction tree."},
        {0x80030050, "Unknown"},
        {0x00000000, "Unknown"},
    };
    for (const Case& c : cases) EXPECT_EQ(StorageErrorText(static_cast<HRESULT>(c.code)), c.text) << std::hex << c.code;
    // Finding the text at index 0 with rfind is a prefix check, so the rest of the message may
    // vary.
    EXPECT_EQ(StorageErrorText(STG_S_CONVERTED).rfind("The existing stream with the specified name was replaced", 0), 0u);
}

TEST(DboIStorage, WritesAreCheckedAndTooLongTextsRefused) {
    std::string path = ScratchPath("ro.cfb");
    {
        auto root = CreateCompoundFile(path);
        root->CreateStream("S")->WriteByte("b", 1);
        root->Commit();
    }
    {
        // A stream of a file opened for reading cannot be written.
        auto root = OpenCompoundFile(path);
        auto s = root->OpenStream("S");
        EXPECT_EQ(FileIOMessage([&] { s->WriteInt32("v", 5); }),
                  "Writing stream: S 00000000(4)\r\nInsufficient permissions to open storage object.");
    }
    auto root = CreateCompoundFile(ScratchPath("long.cfb"));
    auto s = root->CreateStream("S");
    EXPECT_EQ(FileIOMessage([&] { s->WriteString("t", std::string(70000, 'x')); }),
              "Writing stream: S 00000000(70000)\r\nThe text is too long to be stored.");
    // This is the longest text a 16-bit length can hold. The size of 2 + 65535 + 1 = 65538 also
    // shows that the refused text left no bytes behind.
    s->WriteString("t", std::string(65535, 'x'));
    EXPECT_EQ(s->GetSize(), 65538u);
}

TEST(DboIStorage, TheTraceHookSeesFieldsAndElements) {
    // Being static, the vector can be used by a lambda without captures; it also outlives the
    // test, hence the clear before use.
    static std::vector<std::string> lines;
    lines.clear();
    SetDboTraceProc([](const AnsiString& line) { lines.push_back(line); });
    WithStream(TBytes().i16(2).raw({'o', 'k'}).u8(0).u8(3).u8(0xAB), [](TDboIStream& s) {
        AnsiString t;
        uint8_t b;
        s.ReadString("Name", t);
        s.ReadByte("Kind", b);
        uint8_t raw;
        s.ReadBytes("Raw", &raw, 1);
    });
    // The hook is removed before the comparison, so streams opened by later tests add no lines.
    SetDboTraceProc(nullptr);
    const std::vector<std::string> expected = {"Start Stream:S", "Name = ok", "Kind = 3", "Raw = AB", "End Stream:S"};
    // The expected lines must follow one another without gaps, but other trace lines may stand
    // before or after them. A byte field is traced in decimal and a raw block in hexadecimal.
    auto at = std::search(lines.begin(), lines.end(), expected.begin(), expected.end());
    EXPECT_NE(at, lines.end()) << "trace lines missing or out of order";
}

}  // namespace
