// The server's processes: "SCH:DeleteComponentFromLibrary" and "SCH:Zoom".
#include <cstring>
#include <vector>

#include "SchTestHelper.h"
#include "WinMessageBox.h"

using namespace schtest;

namespace {

// Every test starts with a host of its own, already started by SchHostTest. The helpers run a
// server process by name and then read the outcome back from the library or the server document,
// not from the process itself.
class SchProcess : public SchHostTest {
protected:
    // The process gets a writable buffer and its full capacity of 1024 bytes, not the length of
    // the text. The copy includes the closing zero and is not bounded here, so the parameters may
    // be at most 1023 bytes long.
    HRESULT Run(const char* process, const std::string& parameters) {
        std::vector<char> buffer(1024, 0);
        std::memcpy(buffer.data(), parameters.c_str(), parameters.size() + 1);
        return Host().RunProcess(process, buffer.data(), static_cast<int32_t>(buffer.size()));
    }

    // A shown library holding Component_1 and the named components.
    ComPtr<ISch_Lib> Library(std::initializer_list<const char16_t*> names) {
        // NewLibrary also shows the document. That makes it the current one, which matters because
        // the delete process is given a component name but no document.
        ComPtr<ISch_Lib> lib = NewLibrary(Path("parts.SchLib"));
        for (const char16_t* n : names) {
            ComPtr<ISch_Component> c = Make<ISch_Component>(eSchComponent);
            c->SetState_LibReference(n);
            EXPECT_EQ(lib->AddSchComponent(c.get()), S_OK);
        }
        return lib;
    }

    // The names come in the iterator's order, and the tests compare whole lists, so order and
    // duplicates count. The loop ends when the iterator leaves the pointer empty.
    std::vector<WideString> Names(ISch_Lib* lib) {
        std::vector<WideString> names;
        ComPtr<ISch_Iterator> it;
        EXPECT_EQ(lib->SchLibIterator_Create(*it.put()), S_OK);
        ComPtr<ISch_BasicContainer> o;
        EXPECT_EQ(it->FirstSchObject(*o.put()), S_OK);
        for (; o; it->NextSchObject(*o.put())) {
            WideString n;
            o.as<ISch_Component>()->GetState_LibReference(n);
            names.push_back(n);
        }
        return names;
    }

    // The raw pointer comes with a reference that attach takes over without adding another.
    // Callers use the result at once, so the document must be open.
    ComPtr<IServerDocument> ServerDocument(const std::string& path) {
        IServerDocument* raw = nullptr;
        EXPECT_EQ(Client()->GetDocumentByPath(Utf8ToWide(path), raw), S_OK);
        return ComPtr<IServerDocument>::attach(raw);
    }

    // The hook is set outside the fixture and would outlive it. Clearing it here also covers a
    // test that left early at an ASSERT, so that the next test does not inherit its answer.
    void TearDown() override {
        SetMessageBoxHook(nullptr);
        SchHostTest::TearDown();
    }
};

using NameList = std::vector<WideString>;

// Inside a value, [] stands for | and {} for =, since the bare signs separate the parameters:
// A[]B{}C names the component A|B=C. The other cases show that component names and keys match in
// any letter case, and that blanks around keys and values do not count.
TEST_F(SchProcess, DeleteComponentTakesTheEscapedNameWithoutADialog) {
    struct Case {
        const char* parameters;
        NameList left;
    } cases[] = {
        {"Name=A[]B{}C|NoDialog=True", {u"Component_1", u"Plain"}},
        {"Name=component_1|NoDialog=True", {u"A|B=C", u"Plain"}},
        {" name = Plain | nodialog = true ", {u"Component_1", u"A|B=C"}},
    };
    for (const auto& c : cases) {
        {
            // The inner block releases the library pointer before Start() below stops the host
            // that owns the document.
            ComPtr<ISch_Lib> lib = Library({u"A|B=C", u"Plain"});
            // Boxes are recorded across calls, so the list is emptied to make the check below
            // speak for this run alone.
            ClearShownMessageBoxes();
            SCH_EXPECT_OK(Run("SCH:DeleteComponentFromLibrary", c.parameters));
            EXPECT_EQ(Names(lib.get()), c.left) << c.parameters;
            EXPECT_TRUE(ShownMessageBoxes().empty()) << c.parameters;
            bool modified = false;
            ServerDocument(Path("parts.SchLib"))->GetModified(modified);
            EXPECT_TRUE(modified) << c.parameters;
        }
        Start();  // a fresh library for the next case
    }
}

// A refusal has two parts: the result E_UNEXPECTED and a text in the error info that says why. A
// missing Name and an empty one give the same reason.
TEST_F(SchProcess, DeleteComponentRefusesWhatItCannotDo) {
    struct Case {
        const char* parameters;
        const char* reason;
    } cases[] = {
        {"NoDialog=True", "needs the Name"},
        {"Name=|NoDialog=True", "needs the Name"},
        {"Name=Missing|NoDialog=True", "has no component named Missing"},
    };
    // One library serves all the cases, because a refused call must leave it as it was. The name
    // list after the loop proves that.
    ComPtr<ISch_Lib> lib = Library({u"Plain"});
    for (const auto& c : cases) {
        EXPECT_EQ(Run("SCH:DeleteComponentFromLibrary", c.parameters), E_UNEXPECTED) << c.parameters;
        EXPECT_NE(TakeError().find(c.reason), std::string::npos) << c.parameters;
    }
    EXPECT_EQ(Names(lib.get()), (NameList{u"Component_1", u"Plain"}));
    NewSheet(Path("top.SchDoc"));  // now the current document
    // Plain still exists in the open library, so this refusal can come only from the kind of the
    // current document.
    EXPECT_EQ(Run("SCH:DeleteComponentFromLibrary", "Name=Plain|NoDialog=True"), E_UNEXPECTED);
    EXPECT_NE(TakeError().find("not a schematic library"), std::string::npos);
    EXPECT_EQ(Names(lib.get()), (NameList{u"Component_1", u"Plain"}));
}

// Stands in for the user at the message box and gives the same answer whatever is asked.
int AnswerNo(const MessageBoxRequest&) { return mrNo; }

TEST_F(SchProcess, DeleteComponentAsksFirstUnlessToldNot) {
    ComPtr<ISch_Lib> lib = Library({u"Plain", u"Other"});
    ClearShownMessageBoxes();
    SetMessageBoxHook(AnswerNo);
    SCH_OK(Run("SCH:DeleteComponentFromLibrary", "Name=Plain"));
    // This has to be an ASSERT, as the next line reads the first entry.
    ASSERT_EQ(ShownMessageBoxes().size(), 1u);
    EXPECT_NE(ShownMessageBoxes()[0].request.text.find("Plain"), std::string::npos);
    EXPECT_EQ(Names(lib.get()), (NameList{u"Component_1", u"Plain", u"Other"})) << "the user said no";
    SetMessageBoxHook(nullptr);
    // NoDialog=False asks just as a missing NoDialog does. The list was not cleared in between, so
    // the count of 2 is the earlier box plus this one.
    SCH_OK(Run("SCH:DeleteComponentFromLibrary", "Name=Plain|NoDialog=False"));
    EXPECT_EQ(ShownMessageBoxes().size(), 2u);
    EXPECT_EQ(Names(lib.get()), (NameList{u"Component_1", u"Other"})) << "unattended, the box takes its default Yes";
}

TEST_F(SchProcess, ZoomShowsTheAskedWindowOfTheDocument) {
    const std::string first = Path("first.SchDoc"), second = Path("second.SchDoc");
    NewSheet(first);
    NewSheet(second);  // the current one
    // FocusDoc picks the document and is not handed on: the view parameters read back below are
    // the rest of the text, from Object=Window onward.
    const std::string parameters = "FocusDoc=" + first +
                                   "|Object=Window|Location.X=0|Location.Y=0|Corner.X=10000000|Corner.Y=10000000";
    SCH_OK(Run("SCH:Zoom", parameters));
    ComPtr<ISch_Document> current;
    SCH_OK(Server()->GetCurrentSchDocument(*current.put()));
    EXPECT_EQ(current.get(), SchDocumentOf(first).get()) << "the named document gets the focus";
    ComPtr<IServerDocumentView> view;
    SCH_OK(ServerDocument(first)->GetView(0, *view.put()));
    WideString shown;
    SCH_OK(view->GetViewParameters(shown));
    EXPECT_EQ(shown, u"Object=Window|Location.X=0|Location.Y=0|Corner.X=10000000|Corner.Y=10000000");

    // By file name alone, and the zoom level of the current document.
    SCH_OK(Run("SCH:Zoom", "FocusDoc=SECOND.SchDoc|ZoomLevel=150"));
    SCH_OK(ServerDocument(second)->GetView(0, *view.put()));
    SCH_OK(view->GetViewParameters(shown));
    EXPECT_EQ(shown, u"ZoomLevel=150");
    // Without FocusDoc the zoom goes to the current document. That is the second sheet since the
    // call before, so the view already held is the right one to read.
    SCH_OK(Run("SCH:Zoom", "ZoomLevel=75"));
    SCH_OK(view->GetViewParameters(shown));
    EXPECT_EQ(shown, u"ZoomLevel=75");

    EXPECT_EQ(Run("SCH:Zoom", "FocusDoc=/nowhere/else.SchDoc|ZoomLevel=1"), E_UNEXPECTED);
    EXPECT_NE(TakeError().find("is open"), std::string::npos);
    // With no current view there is no document to fall back on, so the same parameters that need
    // no FocusDoc above are now refused.
    Host().SetCurrentView(nullptr);
    EXPECT_EQ(Run("SCH:Zoom", "ZoomLevel=1"), E_UNEXPECTED);
    EXPECT_NE(TakeError().find("no current schematic document"), std::string::npos);
}

}  // namespace
