// The host schematic utilities on a host's schematic server: sheets,
// components, parameters, models, ports and fonts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "DboObjects.h"
#include "PergolaTestHelper.h"
#include "RT_DocumentUtils.h"
#include "Rt_Schematic.h"
#include "SchUtil.h"

namespace {

using fwtest::Fetch;

class SchUtilOnHost : public pgtest::SchHost {
protected:
    // The first call yields a general server document, but the tests need the schematic interface,
    // so the same path is looked up again on the schematic server. Both calls must build the path
    // alike. The result can be null, hence the checks on it in the tests.
    ComPtr<ISch_Document> OpenDocument(const std::string& name, const char* kind) {
        ComPtr<IServerDocument> made;
        OpenOrCreateDocument(work_ + name, kind, "BINARY", made, true);
        return Fetch<ISch_Document>(
            [&](ISch_Document*& d) { return server_->GetSchDocumentByPath(AnsiToWide(work_ + name), d); });
    }
    // The parameter is named before it is added to its owner, and is returned so that a caller can
    // go on changing it.
    ComPtr<ISch_Parameter> Parameter(ISch_BasicContainer* owner, const char16_t* name, const char16_t* text) {
        ComPtr<ISch_Parameter> p = Make<ISch_Parameter>(eSchParameter);
        p->SetState_Name(name);
        p->SetState_Text(text);
        owner->AddSchObject(p.get());
        return p;
    }
    // The list holds plain references that have to be turned back into interfaces before a name
    // can be read. Names come back in list order, and callers compare that order exactly.
    static std::vector<std::string> ParameterNames(ISch_BasicContainer* owner) {
        std::vector<std::string> names;
        std::unique_ptr<TList> list = GetSchParameters(owner);
        for (int i = 0; i < list->Count(); ++i) {
            WideString n;
            SchObjectFromReference(list->Items(i)).as<ISch_Parameter>()->GetState_Name(n);
            names.push_back(WideToAnsiString(n));
        }
        return names;
    }
};

TEST_F(SchUtilOnHost, SheetHeightsComeFromTheStyleOrTheCustomSheet) {
    ComPtr<ISch_Document> sheet = OpenDocument("a.SchDoc", "SCH");
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->SetState_SheetStyle(1), S_OK);
    // Style 1 is 1110 units high, so a position of 100 flips to 1010 units, scaled by 100000 to
    // host units.
    EXPECT_EQ(FlipSheetY(sheet.get(), 100), (1110 - 100) * 100000);
    ASSERT_EQ(sheet->SetState_UseCustomSheet(true), S_OK);
    ASSERT_EQ(sheet->SetState_CustomY(5000000), S_OK);
    // The custom height is already in host units: 5000000 is 50 sheet units, and 50 - 100 gives
    // -50, or -5000000. A position above the sheet's height gives a negative result and is not
    // held at zero.
    EXPECT_EQ(FlipSheetY(sheet.get(), 100), -5000000);
}

TEST_F(SchUtilOnHost, DocumentsAreSavedAsBinaryAndTheWorkspaceCompiled) {
    ComPtr<ISch_Document> sheet = OpenDocument("saved.SchDoc", "SCH");
    ASSERT_TRUE(sheet);
    SaveHostDocument(sheet.get());
    CompileWorkspaceProject();
    // The save may be followed by other entries, so it is searched for anywhere in the log, while
    // the compile has to be the last process run.
    const auto& log = host_->ProcessLog();
    EXPECT_NE(std::find(log.begin(), log.end(),
                        "Hearth:SaveObject SaveMode=Standard|ObjectKind=Document|FileFormat=BINARY"),
              log.end());
    EXPECT_EQ(log.back(), "Hearth:Compile ObjectKind=All");
    // Closing also clears the caller's pointer, so the sheet cannot be used afterwards.
    CloseHostDocument(sheet);
    EXPECT_FALSE(sheet);
    ComPtr<IServerDocument> gone;
    // Looking up a closed document still returns S_OK, so only the null pointer tells that it is
    // gone.
    EXPECT_EQ(Client()->GetDocumentByPath(AnsiToWide(work_ + "saved.SchDoc"), *gone.put()), S_OK);
    EXPECT_FALSE(gone);
}

TEST_F(SchUtilOnHost, LibraryComponentsShowTheirNameAndTakeParametersAndModes) {
    ComPtr<ISch_Document> library = OpenDocument("a.SchLib", "SCHLIB");
    ASSERT_TRUE(library);
    ComPtr<ISch_Component> c = CreateLibraryComponent(library.get(), "RES");
    ASSERT_TRUE(c);
    EXPECT_EQ(host_->StatusPane(2), u"Component: RES");
    // Creating a component also makes it the library's current one.
    ComPtr<ISch_Component> current = Fetch<ISch_Component>(
        [&](ISch_Component*& x) { return library.as<ISch_Lib>()->GetState_Current_SchComponent(x); });
    EXPECT_EQ(current.get(), c.get());
    // A plain sheet is not a library, so no component is made and the result is null.
    EXPECT_FALSE(CreateLibraryComponent(OpenDocument("b.SchDoc", "SCH").get(), "RES"));

    ComPtr<ISch_Parameter> hidden = AddComponentParameter(c.get(), "Quorin-Right2", "40");
    bool isHidden = false;
    hidden->GetState_IsHidden(isHidden);
    EXPECT_TRUE(isHidden);
    // Together with Quorin-Right2 these show how position parameters are recognised: by a prefix,
    // with case respected. Quorin-Bottom and Quorin-Right2 are removed. "X Quorin-Right" has the
    // text in the wrong place and "quorin-right" the wrong case, so both stay, next to the Comment
    // parameter the test never added.
    for (const char16_t* name : {u"Quorin-Bottom", u"X Quorin-Right", u"quorin-right"}) Parameter(c.get(), name, u"1");
    EXPECT_EQ(FindComponentParameterValue(c.get(), "Quorin-Right2"), "40");
    EXPECT_EQ(FindComponentParameterValue(c.get(), "QUORIN-RIGHT2"), "");  // case matters
    RemovePositionParameters(c.get());
    EXPECT_EQ(ParameterNames(c.get()), (std::vector<std::string>{"Comment", "X Quorin-Right", "quorin-right"}));

    // The part count has to be raised first, because the mode count is only changed on a component
    // with several parts.
    c->SetState_PartCount(3);
    SetComponentModeCount(c.get(), 2);
    int32_t modes = 0, mode = 0;
    c->GetState_DisplayModeCount(modes);
    EXPECT_EQ(modes, 2);
    ComPtr<ISch_Component> single = Make<ISch_Component>(eSchComponent);
    SetComponentModeCount(single.get(), 2);  // one part: left alone
    single->GetState_DisplayModeCount(modes);
    EXPECT_EQ(modes, 1);
    // Unlike SetComponentModeCount this works on a single part: it raises the count from 1 to 2
    // and makes mode 1 the current one.
    SelectAlternateDisplayMode(single.get());
    single->GetState_DisplayModeCount(modes);
    single->GetState_DisplayMode(mode);
    EXPECT_EQ(modes, 2);
    EXPECT_EQ(mode, 1);
}

// Only PCBLIB models count. After A, S and C the answer is C, the last of that type, although the
// SIM model S is marked current. Once B is added as current it wins even over the later D. With no
// models the name is empty.
TEST_F(SchUtilOnHost, TheFootprintIsTheCurrentPcbModelElseTheLast) {
    ComPtr<ISch_Component> c = Make<ISch_Component>(eSchComponent);
    EXPECT_EQ(GetFootprintModelName(c.get()), "");
    auto add = [&](const char16_t* type, const char16_t* name, bool current) {
        ComPtr<ISch_Implementation> m = Make<ISch_Implementation>(eSchImplementation);
        m->SetState_ModelType(type);
        m->SetState_ModelName(name);
        m->SetState_IsCurrent(current);
        c->AddSchObject(m.get());
    };
    add(u"PCBLIB", u"A", false);
    add(u"SIM", u"S", true);
    add(u"PCBLIB", u"C", false);
    EXPECT_EQ(GetFootprintModelName(c.get()), "C");
    add(u"PCBLIB", u"B", true);
    add(u"PCBLIB", u"D", false);
    EXPECT_EQ(GetFootprintModelName(c.get()), "B");
}

// Each port starts at (0, 10) with a width of 50. Styles 1 and 2 move along x to 0 - 50 = -50,
// styles 5 and 7 along y to 10 - 50 = -40. Styles 1 and 2 swap and 5 becomes 6, while 7 stays. IO
// types 1 and 2 swap too, but 0 and 3 have no opposite and are kept.
TEST_F(SchUtilOnHost, MirroredPortsMoveByTheirWidthAndSwapEnds) {
    const struct {
        int32_t style, io;
        TLocation at;
        int32_t newStyle, newIo;
    } cases[] = {{1, 1, {-50, 10}, 2, 2}, {2, 3, {-50, 10}, 1, 3}, {5, 2, {0, -40}, 6, 1}, {7, 0, {0, -40}, 7, 0}};
    for (const auto& k : cases) {
        ComPtr<ISch_Port> port = Make<ISch_Port>(eSchPort);
        port->SetState_Location({0, 10});
        port->SetState_Width(50);
        port->SetState_Style(k.style);
        port->SetState_IOType(k.io);
        MirrorPort(port.get());
        TLocation at;
        int32_t style = 0, io = 0;
        port->GetState_Location(at);
        port->GetState_Style(style);
        port->GetState_IOType(io);
        EXPECT_EQ(at, k.at) << k.style;
        EXPECT_EQ(style, k.newStyle) << k.style;
        EXPECT_EQ(io, k.newIo) << k.style;
    }
}

TEST_F(SchUtilOnHost, StoredFontsBecomeHostFontsInPoints) {
    TDboLogFont font;
    // The negative height is a character height in pixels: 13 * 72 / 96 is 9.75, which the host
    // font stores as 10.
    font.lfHeight = -13;  // 96 pixels an inch: 9.75 points
    font.lfWeight = 700;
    font.lfItalic = 1;
    std::memcpy(font.lfFaceName, "Arial", 5);
    const int32_t id = HostFontIdFromLogFont(font);
    ComPtr<ISch_FontManager> fonts =
        Fetch<ISch_FontManager>([&](ISch_FontManager*& m) { return server_->GetState_SchFontManager(m); });
    int32_t size = 0, rotation = 0;
    // Each flag starts as the opposite of what is expected, so a call that failed to fill one in
    // would be noticed.
    bool underline = true, italic = false, bold = false, strikeout = true;
    WideString name;
    ASSERT_EQ(fonts->GetFontAttributes(id, size, rotation, underline, italic, bold, strikeout, name), S_OK);
    EXPECT_EQ(size, 10);
    EXPECT_EQ(name, u"Arial");
    EXPECT_TRUE(bold && italic && !underline && !strikeout);
    EXPECT_EQ(DefaultHostFontId(), 1);
    int32_t width = 0, height = 0;
    // The estimate takes its height straight from the font size, 10. Widths are only checked to be
    // above zero. Mind the argument order: here the font id comes first, in MeasureHostText the
    // text does.
    ASSERT_TRUE(EstimateTextExtent(id, "Pin", width, height));
    EXPECT_GT(width, 0);
    EXPECT_EQ(height, 10);
    EXPECT_TRUE(MeasureHostText("Pin", id, width, height));
    EXPECT_GT(width, 0);
}

}  // namespace
