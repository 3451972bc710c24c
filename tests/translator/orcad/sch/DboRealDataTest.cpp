// Libraries written by Capture itself, each with the XML export Capture made
// of it: what our reader sees must agree with what Capture says is there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "DboTestHelper.h"
#include "RealData.h"

using namespace dbotest;

namespace {

using TAttributes = std::map<std::string, std::string>;

// The name is joined to the data folder as it stands, so callers pass the extension too.
std::string RealFile(const std::string& name) { return std::string(QUORIN_REALDATA_DIR) + "/orcad_capture/" + name; }

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Picks the name="value" pairs out of the text of one tag. Values are kept as written, with no
// decoding of XML entities, and when a name occurs twice the later value replaces the earlier one.
TAttributes Attributes(const std::string& tag) {
    TAttributes out;
    static const std::regex attr(R"RE(([A-Za-z_][A-Za-z0-9_]*)="([^"]*)")RE");
    for (auto it = std::sregex_iterator(tag.begin(), tag.end(), attr); it != std::sregex_iterator(); ++it)
        out[(*it)[1]] = (*it)[2];
    return out;
}

// The attributes of the first <Defn> inside every <element>.
std::vector<TAttributes> Definitions(const std::string& xml, const std::string& element) {
    std::vector<TAttributes> out;
    // The element name goes into the pattern unescaped and must be followed at once by its closing
    // bracket, so an element that has attributes of its own is not matched. The group may also
    // take in the slash of a self-closing tag, which does no harm because Attributes looks for
    // quoted pairs.
    std::regex re("<" + element + ">\\s*<Defn([^>]*)/?>");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), re); it != std::sregex_iterator(); ++it)
        out.push_back(Attributes((*it)[1]));
    return out;
}

// The parameter is a base name shared by the .OLB file and its .xml export. SetUp takes the
// expected names from the export, so the tests have something to compare that our reader did not
// produce.
class RealLibraries : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        olb_ = RealFile(GetParam() + ".OLB");
        QUORIN_NEED_REALDATA(olb_);
        xml_ = ReadText(RealFile(GetParam() + ".xml"));
        auto packages = Definitions(xml_, "Package");
        // A fatal check, since the next line indexes element 0. When it fails, SetUp returns early
        // and the test body is not run.
        ASSERT_EQ(packages.size(), 1u);
        package_ = packages[0]["name"];
        auto views = Definitions(xml_, "NormalView");
        ASSERT_EQ(views.size(), 1u);
        // The export stores just a suffix for the view: package "7400" with suffix ".Normal" would
        // give "7400.Normal".
        normalView_ = package_ + views[0]["suffix"];
    }
    std::string olb_, xml_, package_, normalView_;
};

// Load returning true does not mean that the contents were taken: IsValid is false here and the
// counts stay at zero.
TEST_P(RealLibraries, TheHeaderIsALibraryOfANewerVersionAndIsNotReadFurther) {
    ASSERT_NE(xml_.find("<Lib "), std::string::npos);
    TDboDesign d(olb_);
    EXPECT_TRUE(d.Load(false)) << "the cache of these files is empty and reads";
    EXPECT_TRUE(d.GetLib()->IsLibrary());
    EXPECT_EQ(d.GetLib()->GetVersion(), 0x20003);
    EXPECT_FALSE(d.IsValid()) << "Capture 17 writes a version this reader does not take";
    EXPECT_EQ(d.GetComponentCount(), 0);
    EXPECT_EQ(d.GetViewCount(), 0);
    EXPECT_EQ(d.GetLib()->GetStringCount(), 0);
    // The call names no design, so the setting outlives d. It is given a fixed value here so that
    // later tests do not depend on the file just loaded.
    SetOrcadVersion(0x10001);
}

// Reads the directory streams one by one instead of calling Load, which would stop at the version.
// The design d is never loaded and just serves as the owner that the lists ask for.
TEST_P(RealLibraries, TheDirectoriesNameThePackageAndViewOfTheExport) {
    auto root = OpenCompoundFile(olb_);
    TDboDesign d(olb_);
    struct Case {
        const char* stream;
        std::string name;
        int type;
    };
    // The three directories share one entry layout, so the same list type reads them; the code in
    // Unknown[0] tells them apart.
    for (const Case& c : {Case{"Packages Directory", package_, 31}, Case{"Cells Directory", package_, 6},
                          Case{"Parts Directory", normalView_, 24}}) {
        TDboLibPkgDirEntryList dir(&d);
        auto s = root->OpenStream(c.stream);
        dir.Read(*s);
        // Nothing may be left over, otherwise the layout we read would be shorter than the one
        // Capture wrote.
        EXPECT_EQ(s->GetRemaining(), 0u) << c.stream;
        ASSERT_EQ(dir.GetCount(), 1) << c.stream;
        EXPECT_EQ(dir.GetEntry(0)->EntryName, c.name) << c.stream;
        EXPECT_EQ(dir.GetEntry(0)->Unknown[0], c.type) << c.stream;
    }
    for (const char* empty : {"Symbols Directory", "Views Directory", "Graphics Directory"}) {
        TDboLibSymbolDirList dir(&d);
        auto s = root->OpenStream(empty);
        dir.Read(*s);
        EXPECT_EQ(dir.GetCount(), 0) << empty;
    }
    EXPECT_EQ(Definitions(xml_, "Symbol").size(), 0u);
    auto packages = root->OpenStorage("Packages");
    EXPECT_TRUE(packages->StreamExists(package_));
    // The counter-check: without it, a StreamExists that says yes to any name would pass.
    EXPECT_FALSE(packages->StreamExists(package_ + "X"));
    TDboCache cache(&d);
    auto s = root->OpenStream("Cache");
    cache.Read(*s);
    EXPECT_EQ(cache.PartInfos.GetCount() + cache.Views.GetCount() + cache.Packages.GetCount(), 0);
}

// The comparison goes one way: a font in the library header must occur in the export, while the
// export may list fonts that the header lacks.
TEST_P(RealLibraries, TheHeaderFontsAreAmongTheFontsOfTheExport) {
    // The default fonts and the fonts of displayed properties and texts.
    auto fontsOfExport = Definitions(xml_, "DefaultFont");
    for (const char* kind : {"PropFont", "TextFont"})
        for (auto& f : Definitions(xml_, kind)) fontsOfExport.push_back(f);
    ASSERT_FALSE(fontsOfExport.empty());
    auto root = OpenCompoundFile(olb_);
    auto s = root->OpenStream("Library");
    // The font list starts at byte 48 of the stream, so the fixed part before it is read and
    // dropped.
    uint8_t skip[48];
    s->ReadBytes("Identifier, version, times", skip, sizeof skip);
    TDboDesign d(olb_);
    TDboFontList fonts(&d);
    fonts.Read(*s);
    ASSERT_GT(fonts.GetCount(), 0);
    for (int i = 0; i < fonts.GetCount(); ++i) {
        const TDboLogFont& f = fonts.Get(i)->LogFont;
        bool found = false;
        for (auto& x : fontsOfExport) {
            // The order matters: stoi throws on the empty text that a missing attribute gives, so
            // numbers are parsed only once the name has matched, and no longer after a font was
            // found.
            found = found || (x["name"] == f.FaceName() && std::stoi(x["height"]) == f.lfHeight &&
                              std::stoi(x["width"]) == f.lfWidth && std::stoi(x["weight"]) == f.lfWeight &&
                              std::stoi(x["italic"]) == f.lfItalic && std::stoi(x["charset"]) == f.lfCharSet &&
                              std::stoi(x["escapement"]) == f.lfEscapement &&
                              std::stoi(x["orientation"]) == f.lfOrientation);
        }
        EXPECT_TRUE(found) << GetParam() << ": font " << f.FaceName() << " " << f.lfHeight << "/" << f.lfWidth;
    }
}

INSTANTIATE_TEST_SUITE_P(Capture, RealLibraries, ::testing::Values("OOP_0000", "OOP_0001", "OOP_0002", "OOP_0003"));

}  // namespace
