/*
 * Saves a handmade design and a handmade library, loads them back and compares their dumps with a
 * second handmade copy. Where python3-olefile is installed, a second reader also lists the
 * elements of the files, so that their names, their order and the first bytes of some streams are
 * checked independently of the loader. The clock is fixed during each test, because the time of
 * writing goes into the files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../../../platform/win/OleFileLister.h"
#include "DboSampleHelper.h"

using namespace dbotest;

namespace {

// In hexadecimal this is 0x6553F100, which appears in the directory streams lowest byte first as
// 00f15365.
constexpr int32_t kClock = 1700000000;

// Gives one text per element, kind and path, in the order the second reader reports them. A failed
// read is recorded as a test failure, and the list is still returned.
std::vector<std::string> Listing(const std::string& path) {
    std::vector<olefile_lister::Entry> list;
    EXPECT_TRUE(olefile_lister::List(path, list)) << "the second reader could not read " << path;
    std::vector<std::string> out;
    for (auto& e : list) out.push_back(e.kind + " " + e.path);
    return out;
}

class DboDesignTest : public ::testing::Test {
protected:
    void SetUp() override { SetDboFixedClock(kClock); }
    void TearDown() override { SetDboFixedClock(0); }
};

// Gives the first bytes of a stream as hexadecimal digits. A missing element gives "?", which
// keeps it apart from an empty stream, whose head is an empty text.
std::string Head(const std::string& path, const std::string& element) {
    std::vector<olefile_lister::Entry> list;
    olefile_lister::List(path, list);
    for (auto& e : list)
        if (e.path == element) return e.head;
    return "?";
}

TEST_F(DboDesignTest, AHandmadeDesignLoadsBackRecordByRecord) {
    std::string path = ScratchPath("sample.DSN");
    {
        TDboDesign design(path);
        BuildSample(design, false);
        design.Save();
        EXPECT_EQ(design.GetComponentCount(), 0) << "saving moves the components into the cache";
        EXPECT_EQ(design.GetSymbolCount(), 0);
    }
    // Saving has emptied the first design, so it cannot serve for the comparison; the sample is
    // built a second time.
    TDboDesign expected(ScratchPath("expected.DSN"));
    BuildSample(expected, false);
    ExpectAsRead(expected, kClock, false);

    TDboDesign loaded(path);
    EXPECT_TRUE(loaded.Load(false));
    EXPECT_TRUE(loaded.IsValid());
    ASSERT_EQ(loaded.GetComponentCount(), 2);
    ASSERT_EQ(loaded.GetViewCount(), 1);
    ASSERT_EQ(loaded.GetView(0)->Schematics.Pages.GetCount(), 2);
    // The slash is part of the page name but is not allowed in an element name. The file holds an
    // escaped name, and the load has to give back the original one.
    EXPECT_EQ(loaded.GetView(0)->Schematics.PageNames[1], "PAGE/2");
    EXPECT_EQ(DumpOf(loaded), DumpOf(expected));
    if (olefile_lister::Available()) {
        EXPECT_EQ(Listing(path).size(), 23u);
    }
}

TEST_F(DboDesignTest, AVersion2DesignCarriesTheExtraFieldsThroughout) {
    std::string path = ScratchPath("v2.DSN");
    size_t plainSize;
    {
        // This file is written under the usual version before the version is changed, so its size
        // can be compared later.
        TDboDesign design(ScratchPath("plain.DSN"));
        BuildSample(design, false);
        design.Save();
        plainSize = std::filesystem::file_size(ScratchPath("plain.DSN"));
    }
    {
        TDboDesign design(path);
        BuildSample(design, false);
        // The version is a global setting and decides what Save writes, so it has to be set before
        // the call. The records themselves are built the same way as for the plain file.
        SetOrcadVersion(2);
        design.Save();
    }
    TDboDesign expected(ScratchPath("expected.DSN"));
    BuildSample(expected, false);
    ExpectAsRead(expected, kClock, false);
    TDboDesign loaded(path);
    EXPECT_TRUE(loaded.Load(false));
    EXPECT_EQ(GetOrcadVersion(), 2);
    EXPECT_TRUE(loaded.IsValid());
    std::string dump = DumpOf(loaded);
    std::string want = DumpOf(expected);
    EXPECT_NE(dump.find("<DisplayFormat>1</DisplayFormat>"), std::string::npos);
    EXPECT_NE(dump.find("<UnknownV9>0000000000000000</UnknownV9>"), std::string::npos);
    // The version is the one expected difference. The searched text is 16 characters long, and
    // 65537 is 0x10001, the usual version that the expected dump shows.
    dump.replace(dump.find("<OrcadVersion>2<"), 16, "<OrcadVersion>65537<");
    EXPECT_EQ(dump, want);
    // The sizes may be equal, since a compound file grows by whole sectors and a few extra bytes
    // can fit into space already there.
    EXPECT_GE(std::filesystem::file_size(path), plainSize);
    // The setting would otherwise stay at 2 for the tests that follow.
    SetOrcadVersion(0x10001);
}

TEST_F(DboDesignTest, AHandmadeLibraryLoadsBackRecordByRecord) {
    std::string path = ScratchPath("sample.OLB");
    {
        TDboDesign library(path);
        BuildSample(library, true);
        library.Save();
    }
    TDboDesign expected(ScratchPath("expected.OLB"));
    BuildSample(expected, true);
    ExpectAsRead(expected, kClock, true);

    TDboDesign loaded(path);
    EXPECT_TRUE(loaded.Load(false));
    EXPECT_TRUE(loaded.IsValid());
    EXPECT_TRUE(loaded.GetLib()->IsLibrary());
    ASSERT_EQ(loaded.GetComponentCount(), 2);
    ASSERT_EQ(loaded.GetSymbolCount(), 4);
    // A symbol has to come back as its own class and not just as a general symbol, since the
    // library holds several kinds.
    EXPECT_EQ(loaded.GetSymbol(2)->ClassName(), std::string("TDboOffPageSymbol"));
    EXPECT_EQ(loaded.GetComponent(0)->PartInfo->LibPath, "C:\\LIBS\\SAMPLE.OLB");
    EXPECT_EQ(DumpOf(loaded), DumpOf(expected));

    // Saving what was loaded and loading it again changes nothing.
    loaded.Save();
    // The file has been overwritten by the design loaded from it. A fresh load shows that a second
    // round neither loses nor adds anything.
    TDboDesign reloaded(path);
    EXPECT_TRUE(reloaded.Load(false));
    EXPECT_EQ(DumpOf(reloaded), DumpOf(expected));
    if (olefile_lister::Available()) {
        EXPECT_EQ(Listing(path).size(), 24u);
    }
}

TEST_F(DboDesignTest, ADesignFileHasTheStreamsOfADatabaseInTheirOrder) {
    // Without the second reader the listing cannot be made; the tests that load the files back
    // still run.
    if (!olefile_lister::Available()) GTEST_SKIP() << "python3-olefile is not installed; second reader not run";
    std::string path = ScratchPath("order.DSN");
    {
        TDboDesign design(path);
        BuildSample(design, false);
        design.Save();
    }
    // Packages has no streams in a design because the components are kept in Cache. The page
    // PAGE/2 is listed under its escaped name.
    EXPECT_EQ(Listing(path), (std::vector<std::string>{
                                 "stream Library",
                                 "storage Cells",
                                 "storage Parts",
                                 "storage Graphics",
                                 "stream Graphics/$Types$",
                                 "storage Packages",
                                 "storage ExportBlocks",
                                 "stream Cells Directory",
                                 "stream Parts Directory",
                                 "stream Symbols Directory",
                                 "storage Symbols",
                                 "stream Symbols/$Types$",
                                 "stream Graphics Directory",
                                 "stream Packages Directory",
                                 "stream ExportBlocks Directory",
                                 "stream Views Directory",
                                 "storage Views",
                                 "storage Views/SCHEMATIC1",
                                 "stream Views/SCHEMATIC1/Schematic",
                                 "storage Views/SCHEMATIC1/Pages",
                                 "stream Views/SCHEMATIC1/Pages/PAGE1",
                                 "stream Views/SCHEMATIC1/Pages/PAGE\\x022",
                                 "stream Cache",
                             }));
    // The identifier, then the version 0x10001 of a fresh header.
    EXPECT_EQ(Head(path, "Library").substr(0, 72), "4f724341442057696e646f77732044657369676e20202020202020202020200001000100");
    // Empty directories: the time of writing, then a count of 0.
    EXPECT_EQ(Head(path, "Packages Directory"), "00f153650000");
    // An empty head means that the stream exists but holds nothing, as this design keeps its
    // symbols in the cache.
    EXPECT_EQ(Head(path, "Symbols/$Types$"), "");
}

TEST_F(DboDesignTest, ALibraryFileHasTheStreamsOfADatabaseInTheirOrder) {
    if (!olefile_lister::Available()) GTEST_SKIP() << "python3-olefile is not installed; second reader not run";
    std::string path = ScratchPath("order.OLB");
    {
        TDboDesign library(path);
        BuildSample(library, true);
        library.Save();
    }
    // Here the components and symbols have streams of their own. The Views storage comes before
    // its directory, while in a design it comes after it.
    EXPECT_EQ(Listing(path), (std::vector<std::string>{
                                 "stream Library",
                                 "storage Cells",
                                 "storage Parts",
                                 "storage Graphics",
                                 "stream Graphics/$Types$",
                                 "storage Packages",
                                 "stream Packages/7400",
                                 "stream Packages/RES",
                                 "storage ExportBlocks",
                                 "stream Cells Directory",
                                 "stream Parts Directory",
                                 "stream Symbols Directory",
                                 "storage Symbols",
                                 "stream Symbols/GND",
                                 "stream Symbols/PORTLEFT-L",
                                 "stream Symbols/OFFPAGELEFT-L",
                                 "stream Symbols/TitleBlock0",
                                 "stream Symbols/$Types$",
                                 "stream Graphics Directory",
                                 "stream Packages Directory",
                                 "stream ExportBlocks Directory",
                                 "storage Views",
                                 "stream Views Directory",
                                 "stream Cache",
                             }));
    // Three packages in the cells, 2 + 4 parts (views of the two-package
    // component), two components.
    EXPECT_EQ(Head(path, "Cells Directory").substr(8, 4), "0300");
    // A directory starts with 4 bytes of time, which are 8 digits here, so the next 4 digits are
    // the 16-bit count: 0600 is 6, lowest byte first.
    EXPECT_EQ(Head(path, "Parts Directory").substr(8, 4), "0600");
    // This directory counts components, so it shows 2 although the cells hold 3 packages.
    EXPECT_EQ(Head(path, "Packages Directory").substr(8, 4), "0200");
    // SymbolName and ID per symbol, no count.
    EXPECT_EQ(Head(path, "Symbols/$Types$").substr(0, 16), "0300474e44002100");
    // An empty cache: Root and four empty lists.
    EXPECT_EQ(Head(path, "Cache"), "00000000000000000000");
}

}  // namespace
