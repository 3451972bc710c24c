// The "SCH" server as a plug-in meets it: registration, the object factory,
// destruction, handles, fonts and preferences.
#include "SchTestHelper.h"

using namespace schtest;

namespace {

class SchServer : public SchHostTest {};

// Tells whether an object gives out interface T. A successful QueryInterface adds a reference,
// which is released at once so that asking leaves the count unchanged. The cast relies on each COM
// interface beginning with the IUnknown methods. Being a plain function, each instance can be
// stored as a pointer in the table of kinds below.
template <class T>
bool Answers(IUnknown* o) {
    void* p = nullptr;
    if (o->QueryInterface(T::IID, &p) != S_OK) return false;
    static_cast<IUnknown*>(p)->Release();
    return true;
}

TEST_F(SchServer, LoadsAsTheServerOfSheetsAndLibraries) {
    ASSERT_TRUE(Server());
    // A platform library: loaded before the server plug-ins, its module registered as "SCH".
    ASSERT_FALSE(Host().Libraries().empty());
    // The same file appears twice in the list: first as a platform library, at the very front, and
    // again as a server under the name SCH. The second entry may stand anywhere, hence the search.
    EXPECT_EQ(Host().Libraries().front().fileName, "Sch.dll");
    EXPECT_EQ(Host().Libraries().front().outcome, host::LibraryOutcome::Platform);
    bool registered = false;
    for (const auto& r : Host().Libraries())
        registered = registered || (r.fileName == "Sch.dll" && r.outcome == host::LibraryOutcome::Server && r.note == "SCH");
    EXPECT_TRUE(registered);
    // The test creates neither file, so the kind must follow from the name alone. The second name
    // is in lower case: parts.schlib must still give SCHLIB, and that kind gives back the
    // extension in its usual spelling, SchLib.
    struct Case {
        const char16_t* file;
        const char16_t* kind;
        const char16_t* extension;
    } cases[] = {{u"/x/top.SchDoc", u"SCH", u"SchDoc"}, {u"/x/parts.schlib", u"SCHLIB", u"SchLib"}};
    for (const auto& c : cases) {
        WideString kind, extension;
        SCH_EXPECT_OK(Client()->GetDocumentKindOfFile(c.file, kind));
        EXPECT_EQ(kind, c.kind);
        SCH_EXPECT_OK(Client()->GetDefaultExtension(c.kind, extension));
        EXPECT_EQ(extension, c.extension);
    }
    // The host may list other kinds as well, so the owner is checked for these two and the rest
    // are passed over.
    for (const auto& d : Host().DocumentKinds())
        if (d.kind == u"SCH" || d.kind == u"SCHLIB") {
            EXPECT_EQ(d.server, u"SCH");
        }
}

// Each row pairs a kind with the probe for its own interface and says whether the object is
// graphical too. A new kind needs a row here. The implementation is the one row marked as not
// graphical.
TEST_F(SchServer, FactoryMakesEveryKindWithItsInterfaces) {
    struct Case {
        int32_t kind;
        bool (*answers)(IUnknown*);
        bool graphical;
    } cases[] = {
        {eSchRectangle, Answers<ISch_Rectangle>, true},
        {eSchLine, Answers<ISch_Line>, true},
        {eSchBusEntry, Answers<ISch_BusEntry>, true},
        {eSchArc, Answers<ISch_Arc>, true},
        {eSchEllipticalArc, Answers<ISch_EllipticalArc>, true},
        {eSchRoundRectangle, Answers<ISch_RoundRectangle>, true},
        {eSchImage, Answers<ISch_Image>, true},
        {eSchPie, Answers<ISch_Pie>, true},
        {eSchTextFrame, Answers<ISch_TextFrame>, true},
        {eSchEllipse, Answers<ISch_Ellipse>, true},
        {eSchJunction, Answers<ISch_Junction>, true},
        {eSchPolygon, Answers<ISch_Polygon>, true},
        {eSchPolyline, Answers<ISch_Polyline>, true},
        {eSchWire, Answers<ISch_Wire>, true},
        {eSchBus, Answers<ISch_Bus>, true},
        {eSchBezier, Answers<ISch_Bezier>, true},
        {eSchLabel, Answers<ISch_Label>, true},
        {eSchNetLabel, Answers<ISch_NetLabel>, true},
        {eSchComponent, Answers<ISch_Component>, true},
        {eSchParameter, Answers<ISch_Parameter>, true},
        {eSchIeeeSymbol, Answers<ISch_Symbol>, true},
        {eSchNoErc, Answers<ISch_NoERC>, true},
        {eSchDesignator, Answers<ISch_Designator>, true},
        {eSchPin, Answers<ISch_Pin>, true},
        {eSchPort, Answers<ISch_Port>, true},
        {eSchPowerObject, Answers<ISch_PowerObject>, true},
        {eSchSheetEntry, Answers<ISch_SheetEntry>, true},
        {eSchSheetSymbol, Answers<ISch_SheetSymbol>, true},
        {eSchTemplate, Answers<ISch_Template>, true},
        {eSchSheetName, Answers<ISch_SheetName>, true},
        {eSchSheetFileName, Answers<ISch_SheetFileName>, true},
        {eSchImplementation, Answers<ISch_Implementation>, false},
        {eSchCrossSheetConnector, Answers<ISch_CrossSheetConnector>, true},
    };
    for (const auto& c : cases) {
        ComPtr<ISch_BasicContainer> o;
        SCH_EXPECT_OK(Server()->SchObjectFactory(c.kind, eCreate_Default, *o.put()));
        // The factory can succeed and still hand back nothing, so the pointer needs its own check
        // before the lines below use it.
        ASSERT_TRUE(o) << c.kind;
        int32_t id = -1;
        SCH_EXPECT_OK(o->GetState_ObjectId(id));
        EXPECT_EQ(id, c.kind);
        EXPECT_TRUE(c.answers(o.get())) << c.kind;
        // Comparing with the flag, instead of just expecting true, also proves that an
        // implementation does not answer as a graphical object.
        EXPECT_EQ(Answers<ISch_GraphicalObject>(o.get()), c.graphical) << c.kind;
        ComPtr<ISch_Document> owner;
        SCH_EXPECT_OK(o->GetState_OwnerDocument(*owner.put()));
        EXPECT_FALSE(owner) << "a new object is free";
    }
    // An object answers only the interfaces of its kind.
    ComPtr<ISch_BasicContainer> wire = Make<ISch_BasicContainer>(eSchWire);
    EXPECT_FALSE(Answers<ISch_Bus>(wire.get()));
    EXPECT_FALSE(Answers<ISch_Pin>(wire.get()));
    EXPECT_TRUE(Answers<ISch_Polygon>(wire.get()));
}

// An unknown kind is no error: the call returns S_OK and leaves the pointer empty, so callers must
// test the pointer. Sheets and libraries belong here too, because they are made as documents
// through the client and not by the factory. The list names its element type so that it can mix
// plain numbers with the named kinds.
TEST_F(SchServer, FactoryMakesNothingForUnknownKindsAndDocuments) {
    for (int32_t kind : std::initializer_list<int32_t>{0, 1, 23, 26, eSchSheet, eSchLibrary, 45, 63, 64, -1, 1000}) {
        ComPtr<ISch_BasicContainer> o;
        SCH_EXPECT_OK(Server()->SchObjectFactory(kind, eCreate_Default, *o.put()));
        EXPECT_FALSE(o) << kind;
    }
}

// The designator and the comment come with the component, with nothing added by the caller. The
// comment is a parameter whose name is Comment.
TEST_F(SchServer, NewComponentHoldsItsDesignatorAndComment) {
    ComPtr<ISch_Component> c = Make<ISch_Component>(eSchComponent);
    ComPtr<ISch_Designator> designator;
    ComPtr<ISch_Parameter> comment;
    SCH_OK(c->GetState_SchDesignator(*designator.put()));
    SCH_OK(c->GetState_SchComment(*comment.put()));
    ASSERT_TRUE(designator);
    ASSERT_TRUE(comment);
    WideString name;
    SCH_EXPECT_OK(comment->GetState_Name(name));
    EXPECT_EQ(name, u"Comment");
    ComPtr<ISch_BasicContainer> container;
    SCH_EXPECT_OK(designator->GetState_Container(*container.put()));
    // Both sides are compared as ISch_Component, since pointers to different interfaces of one
    // object need not be equal.
    EXPECT_EQ(container.as<ISch_Component>().get(), c.get());
}

// Destroying an object is separate from releasing it. The pointers held here keep their
// references, but the object behind them refuses calls with E_UNEXPECTED. Whatever it contained is
// destroyed with it, which the pin shows.
TEST_F(SchServer, DestroyedObjectsLeaveTheirContainerAndRefuseCalls) {
    ComPtr<ISch_Component> c = Make<ISch_Component>(eSchComponent);
    ComPtr<ISch_Pin> pin = Make<ISch_Pin>(eSchPin);
    SCH_OK(c->AddSchObject(pin.get()));
    TSchObjectHandle handle = nullptr;
    // The handle is taken while the pin is alive, so that the same value can be tried before and
    // after the destruction.
    SCH_OK(pin->ObjectReference(handle));
    ComPtr<ISch_BasicContainer> again;
    SCH_OK(Server()->GetSchObjectFromHandle(handle, *again.put()));
    EXPECT_EQ(again.as<ISch_Pin>().get(), pin.get());

    SCH_OK(Server()->DestroySchObject(c.get()));
    WideString name;
    EXPECT_EQ(pin->GetState_Name(name), E_UNEXPECTED);
    EXPECT_NE(TakeError().find("destroyed"), std::string::npos);
    EXPECT_EQ(c->SetState_LibReference(u"X"), E_UNEXPECTED);
    // The error text is taken even where it is not checked, so that it cannot be mistaken for the
    // error of a later call.
    TakeError();
    // The pointer still holds the pin from the first lookup, so finding it empty afterwards shows
    // that the call cleared it.
    SCH_OK(Server()->GetSchObjectFromHandle(handle, *again.put()));
    EXPECT_FALSE(again) << "a handle of a destroyed object leads nowhere";
    // Handles that were never an object's lead nowhere either.
    int local = 0;
    // The address of a plain int is a valid pointer but no object. The lookup must succeed and
    // find nothing, as it does for a destroyed object.
    SCH_OK(Server()->GetSchObjectFromHandle(&local, *again.put()));
    EXPECT_FALSE(again);
    SCH_EXPECT_OK(Server()->DestroySchObject(c.get())) << "destroying twice is no failure";
    SCH_EXPECT_OK(Server()->DestroySchObject(pin.get())) << "nor is destroying what went with its container";
    SCH_EXPECT_OK(Server()->DestroySchObject(nullptr));
}

TEST_F(SchServer, ObjectsCannotHoldThemselvesOrDocuments) {
    ComPtr<ISch_Document> sheet = NewSheet(Path("a.SchDoc"));
    ComPtr<ISch_Component> c = Make<ISch_Component>(eSchComponent);
    ComPtr<ISch_Pin> pin = Make<ISch_Pin>(eSchPin);
    SCH_OK(c->AddSchObject(pin.get()));
    // The pin already sits in the component, so taking the component in would close a loop of
    // containers. The line after the next tries the shortest loop, an object in itself.
    EXPECT_EQ(pin->AddSchObject(c.get()), E_UNEXPECTED) << "a pin cannot hold its own component";
    EXPECT_NE(TakeError().find("itself"), std::string::npos);
    EXPECT_EQ(c->AddSchObject(c.get()), E_UNEXPECTED);
    TakeError();
    EXPECT_EQ(c->AddSchObject(sheet.get()), E_UNEXPECTED);
    TakeError();
    // This component is new and holds nothing, so no loop is possible and the refusal comes from
    // the kinds involved. The temporary pointer lives until the call has returned.
    EXPECT_EQ(pin->AddSchObject(Make<ISch_Component>(eSchComponent).get()), E_UNEXPECTED)
        << "components go on sheets and into libraries";
    TakeError();
    // Moving an object takes it out of its old container.
    SCH_OK(sheet->AddSchObject(pin.get()));
    ComPtr<ISch_BasicContainer> container;
    SCH_OK(pin->GetState_Container(*container.put()));
    EXPECT_EQ(container.as<ISch_Document>().get(), sheet.get());
    ComPtr<ISch_Iterator> it;
    SCH_OK(c->SchIterator_Create(*it.put()));
    SCH_OK(it->AddObjectKindFilter(MkSet({eSchPin})));
    ComPtr<ISch_BasicContainer> first;
    SCH_OK(it->FirstSchObject(*first.put()));
    EXPECT_FALSE(first);
}

// The manager starts with one font, 10 point Times New Roman, under id 1. Asking for a font that
// is not there adds it under the next id: Arial gets 2, ARIAL finds 2 again, and bold Arial gets
// 3, so the count ends at 3.
TEST_F(SchServer, FontManagerGivesOneIdPerFont) {
    ComPtr<ISch_FontManager> fonts;
    SCH_OK(Server()->GetState_SchFontManager(*fonts.put()));
    int32_t count = 0;
    SCH_OK(fonts->GetState_FontCount(count));
    EXPECT_EQ(count, 1);
    int32_t system = 0, arial = 0, arialAgain = 0, boldArial = 0;
    SCH_OK(fonts->GetFontID(10, 0, false, false, false, false, u"Times New Roman", system));
    EXPECT_EQ(system, 1);
    SCH_OK(fonts->GetFontID(12, 0, false, false, false, false, u"Arial", arial));
    SCH_OK(fonts->GetFontID(12, 0, false, false, false, false, u"ARIAL", arialAgain));
    SCH_OK(fonts->GetFontID(12, 0, false, false, true, false, u"Arial", boldArial));
    EXPECT_EQ(arial, 2);
    EXPECT_EQ(arialAgain, arial) << "face names compare ignoring case";
    EXPECT_EQ(boldArial, 3);
    SCH_OK(fonts->GetState_FontCount(count));
    EXPECT_EQ(count, 3);

    // Each variable starts with a value other than the expected one, so an attribute that the call
    // fails to write makes the test fail.
    int32_t size = 0, rotation = -1;
    bool underline = true, italic = true, bold = false, strikeout = true;
    WideString name;
    SCH_OK(fonts->GetFontAttributes(boldArial, size, rotation, underline, italic, bold, strikeout, name));
    EXPECT_EQ(size, 12);
    EXPECT_EQ(rotation, 0);
    EXPECT_FALSE(underline);
    EXPECT_FALSE(italic);
    EXPECT_TRUE(bold);
    EXPECT_FALSE(strikeout);
    EXPECT_EQ(name, u"Arial");
    // Ids count from 1 and three fonts exist, so 4 is the first id without a font.
    EXPECT_EQ(fonts->GetFontAttributes(4, size, rotation, underline, italic, bold, strikeout, name), E_UNEXPECTED);
    EXPECT_NE(TakeError().find("no font"), std::string::npos);
}

TEST_F(SchServer, PreferencesGiveTheSheetStyles) {
    ComPtr<ISch_Preferences> prefs;
    SCH_OK(Server()->GetState_SchPreferences(*prefs.put()));
    // Styles run from 0 to 17, and 18 is the first one refused below. Each sheet must be wider
    // than it is high, with at least one zone each way and a margin.
    for (int32_t style = 0; style < 18; ++style) {
        int32_t x = 0, y = 0, xz = 0, yz = 0, margin = 0;
        SCH_EXPECT_OK(prefs->GetState_SheetStyle_XSize(style, x));
        SCH_EXPECT_OK(prefs->GetState_SheetStyle_YSize(style, y));
        SCH_EXPECT_OK(prefs->GetState_SheetStyle_XZones(style, xz));
        SCH_EXPECT_OK(prefs->GetState_SheetStyle_YZones(style, yz));
        SCH_EXPECT_OK(prefs->GetState_SheetStyle_MarginWidth(style, margin));
        EXPECT_GT(x, y) << style;
        EXPECT_GT(y, 0) << style;
        EXPECT_GT(xz, 0) << style;
        EXPECT_GT(yz, 0) << style;
        EXPECT_GT(margin, 0) << style;
    }
    int32_t size = 0;
    EXPECT_EQ(prefs->GetState_SheetStyle_XSize(18, size), E_UNEXPECTED);
    TakeError();
    bool mark = false;
    SCH_OK(prefs->GetState_MarkManualParameters(mark));
    EXPECT_TRUE(mark);
    SCH_OK(prefs->SetState_MarkManualParameters(false));
    // A second request must lead to the same settings: what was written through the first pointer
    // is read back through this one.
    ComPtr<ISch_Preferences> again;
    SCH_OK(Server()->GetState_SchPreferences(*again.put()));
    SCH_OK(again->GetState_MarkManualParameters(mark));
    EXPECT_FALSE(mark);
    // The settings an import writes after its sheets, kept for the session.
    bool imported = true;
    // The values start at -1, which differs from what is written below, so an unwritten result
    // shows up.
    int32_t units = -1, option = -1, colour = -1;
    SCH_OK(prefs->GetState_ImportSwitch(imported));
    EXPECT_FALSE(imported);
    SCH_OK(prefs->SetState_ImportSwitch(true));
    SCH_OK(prefs->SetState_UnitSystem(1));
    SCH_OK(prefs->SetState_GridOption(0));
    // The three bytes of the colour differ from one another, so a swapped order would be noticed.
    SCH_OK(prefs->SetState_GridColor(0x123456));
    SCH_OK(again->GetState_ImportSwitch(imported));
    SCH_OK(again->GetState_UnitSystem(units));
    SCH_OK(again->GetState_GridOption(option));
    SCH_OK(again->GetState_GridColor(colour));
    EXPECT_TRUE(imported);
    EXPECT_EQ(units, 1);
    EXPECT_EQ(option, 0);
    EXPECT_EQ(colour, 0x123456);
}

TEST_F(SchServer, MeasuresTextByItsFont) {
    ComPtr<ISch_FontManager> fonts;
    SCH_OK(Server()->GetState_SchFontManager(*fonts.put()));
    int32_t big = 0;
    SCH_OK(fonts->GetFontID(20, 0, false, false, false, false, u"Arial", big));
    int32_t w1 = 0, h1 = 0, w2 = 0, h2 = 0, w3 = 0, h3 = 0;
    // Id 1 is the 10 point system font, and the other one has 20 points. Doubling the text must
    // double the width and keep the height. Doubling the points must double the height, even
    // though the face differs too. The tolerance of 1 leaves room for rounding to whole units.
    SCH_OK(Server()->MeasureText(u"ABCD", 1, w1, h1));
    SCH_OK(Server()->MeasureText(u"ABCDABCD", 1, w2, h2));
    SCH_OK(Server()->MeasureText(u"ABCD", big, w3, h3));
    EXPECT_GT(w1, 0);
    EXPECT_EQ(h1, h2);
    EXPECT_NEAR(w2, 2 * w1, 1);
    EXPECT_NEAR(h3, 2 * h1, 1) << "twice the points, twice the height";
}

class SchServerAbsent : public SchHostTest {};

TEST_F(SchServerAbsent, HostWithoutTheLibraryHasNoSchServer) {
    // SetUp has already started a host. This call stops it, removes the library from the install
    // folder and starts another without it.
    Start(false);
    IServerModule* raw = nullptr;
    // A server that is not there is no error either: the call gives S_OK and a null module, and
    // Server() passes that on as an empty pointer.
    EXPECT_EQ(Client()->GetServerModuleByName(u"SCH", raw), S_OK);
    EXPECT_EQ(raw, nullptr);
    EXPECT_FALSE(Server());
}

}  // namespace
