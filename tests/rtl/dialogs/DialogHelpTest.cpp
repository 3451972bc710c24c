// Dialog help: F1 opens the topic of the form under the focus, the caption's
// help button gives the popup of a control, topic tables and references.
#include <string>
#include <vector>

#include "DialogsTest.h"
#include "ExtCtrls.h"
#include "HelpHost.h"
#include "RT_ClientAPI.h"
#include "RT_Runtime.h"
#include "Rt_formsDialogs.h"
#include "SysUtils.h"
#include "TestDriver.h"

namespace {

// The field sits inside the panel and not directly on the form, so a lookup that finds nothing for
// the field still has a named parent to try. The names set here are parts of the keys the help
// tables below use, such as Dlg_HelpDialog.
class THelpDialog : public TServerDialog {
public:
    explicit THelpDialog(TComponent* owner) : TServerDialog(owner) {
        SetName("HelpDialog");
        SetCaption("Help Dialog");
        SetBorderStyle(bsDialog);
        SetClientSize(300, 160);
        Panel = new TPanel(this);
        Panel->SetName("Panel_Options");
        Panel->SetParent(this);
        Panel->SetBounds(0, 0, 300, 100);
        Field = new TTestField(this);
        Field->SetName("Edit_Name");
        Field->SetParent(Panel);
        Field->SetBounds(8, 8, 120, 21);
    }
    TPanel* Panel;
    TTestField* Field;
};

// Named apart from its class, as forms often are.
class TOptionsDialogForm : public THelpDialog {
public:
    // The base constructor has already named the form HelpDialog; this second SetName replaces it.
    // Form name and class name now lead to different keys: Dlg_Options_... and
    // Dlg_OptionsDialogForm_....
    explicit TOptionsDialogForm(TComponent* owner) : THelpDialog(owner) { SetName("Options"); }
};

class DialogHelp : public DialogsTest {
protected:
    // The base goes first because it makes the install folder and initialises the forms. Clearing
    // the recorded requests last lets a test count from zero.
    void SetUp() override {
        DialogsTest::SetUp();
        client = ComPtr<helphost::Client>(new helphost::Client);
        SetClient(client.get());
        ClearHelpRequests();
    }
    // The client is unset before the base deletes leftover forms, so their destruction runs with
    // no client set. The member still holds its reference until the fixture itself goes.
    void TearDown() override {
        SetClient(nullptr);
        DialogsTest::TearDown();
    }
    // Copies the recorded requests of one kind in their order. Tests filter because showing a form
    // can add a "dynamic" request beside the one they look for.
    std::vector<THelpRequest> Requests(const char* kind) {
        std::vector<THelpRequest> found;
        for (const THelpRequest& r : HelpRequests())
            if (r.Kind == kind) found.push_back(r);
        return found;
    }
    // Shows the dialog with the focus in its field and presses the key there.
    THelpDialog* PressInField(const AnsiString& key) {
        // The form is returned still alive, and the caller frees it. If an assertion ends the test
        // earlier, the fixture's TearDown deletes it.
        auto* form = CreateForm<THelpDialog>(nullptr);
        form->Show();
        TFormDriver f(form);
        f.Focus("Edit_Name");
        f.PressKey(key);
        return form;
    }
    ComPtr<helphost::Client> client;
};

TEST_F(DialogHelp, F1ShowsTheTopicTheTableGivesTheForm) {
    // An empty file stands for the library's own help file; another name is taken relative to the
    // help folder. The topic is a page path for "html" and a number as text for "popup".
    struct Case {
        const char* what;
        std::string table;     // the library's HTML help table ("" none)
        const char* kind;      // the request F1 makes
        std::string file;      // relative to the help folder
        const char* topic;
    } cases[] = {
        {"a number for the form", "Dlg_HelpDialog=1234\nnot an entry\n", "html", "", "/Dlg_HelpDialog.htm"},
        {"a reference into another module", "Dlg_HelpDialog=see,PCB:Rules\n", "html", "PCB.chm",
         "/PCB_Rules.htm"},
        {"no table: the master help's first popup", "", "popup", "zypmaster.hlp", "1"},
    };
    // Set-up for the second case: the table refers to PCB:Rules, the host names PCB.dll as its
    // module, and the expected result is PCB.chm in the help folder with the page /PCB_Rules.htm.
    client->helpModules[u"PCB:Rules"] = u"/opt/host/System/PCB.dll";
    WriteFile(HelpFolder() + "PCB.chm", "");
    WriteFile(HelpFolder() + "PCB.id", "PCB_Rules=77\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string table = ChangeFileExt(HelpFileName(), ".id");
        // The table of the case before must go, or the case without a table would still find one.
        std::remove(table.c_str());
        if (!c.table.empty()) WriteFile(table, c.table);
        ClearHelpRequests();
        // Emptied for each case, since the checks below count the posted commands and read them
        // from the end.
        client->posted.clear();
        THelpDialog* form = PressInField("F1");
        std::vector<THelpRequest> shown = Requests(c.kind);
        // ASSERT and not EXPECT, because the lines below index the first element.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].File, c.file.empty() ? HelpFileName() : HelpFolder() + c.file);
        EXPECT_EQ(shown[0].Topic, c.topic);
        if (std::string(c.kind) == "html") {
            // Without the integrated help system the knowledge panel shows the page.
            ASSERT_GE(client->posted.size(), 2u);
            // Read from the end, as showing the form may have posted a command of its own before
            // F1 was pressed. The panel is opened first and the page is sent to it afterwards.
            const helphost::Posted& panel = client->posted[client->posted.size() - 2];
            const helphost::Posted& page = client->posted.back();
            EXPECT_EQ(panel.name, "Client:CustomizeResources");
            EXPECT_EQ(panel.parameters, "ObjectKind=Panel|Action=Show|Id=KnowledgeCenter");
            EXPECT_EQ(page.name, "HelpAdvisor:ShowDynamicHelp");
            EXPECT_EQ(page.parameters, "ForceUpdate=True|Address=" + shown[0].File + "::" + c.topic);
        }
        form->Free();
    }
}

// Show alone, with no key pressed, makes the request. Its command carries just the address,
// without the ForceUpdate=True that F1 sends.
TEST_F(DialogHelp, ShowingADialogUpdatesTheDynamicHelp) {
    WriteFile(ChangeFileExt(HelpFileName(), ".id"), "Dlg_HelpDialog=5\n");
    auto* form = CreateForm<THelpDialog>(nullptr);
    form->Show();
    std::vector<THelpRequest> dynamic = Requests("dynamic");
    ASSERT_EQ(dynamic.size(), 1u);
    EXPECT_EQ(dynamic[0].Topic, "/Dlg_HelpDialog.htm");
    ASSERT_FALSE(client->posted.empty());
    EXPECT_EQ(client->posted.back().parameters, "Address=" + dynamic[0].File + "::/Dlg_HelpDialog.htm");
    form->Free();
}

TEST_F(DialogHelp, F1WithAModifierGoesToTheHostsKeys) {
    WriteFile(ChangeFileExt(HelpFileName(), ".id"), "Dlg_HelpDialog=1234\n");
    THelpDialog* form = PressInField("Ctrl+F1");
    EXPECT_TRUE(Requests("html").empty());
    EXPECT_TRUE(Requests("popup").empty());
    // 112 is the virtual key code of F1. The host gets the key once, with its modifier, although
    // the table has a topic for this form.
    EXPECT_EQ(client->gui->keys, std::vector<std::string>{"112 ctrl"});
    EXPECT_EQ(client->gui->processed, 1);
    form->Free();
}

TEST_F(DialogHelp, F1AndTheHelpMessageAfterItOpenOneHelpWindow) {
    THelpDialog* form = PressInField("F1");
    // This counts requests of every kind. The fresh folder has no topic table, so showing the form
    // adds none and F1's popup stands alone.
    ASSERT_EQ(HelpRequests().size(), 1u);
    THelpInfo info;
    info.ItemHandle = form->Field->Handle();
    // Windows sends WM_HELP after an F1 press too. This first message is taken as the echo of the
    // key, so the count stays at 1.
    form->Perform(WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(HelpRequests().size(), 1u);
    // The caption's help button alone gives the control's popup.
    form->Perform(WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    // One of the two is F1's own, which falls back to a popup when there is no table; the other
    // comes from the second message.
    EXPECT_EQ(Requests("popup").size(), 2u);
    form->Free();
}

TEST_F(DialogHelp, ThePopupOfAControlIsLookedUpByFormNameThenByClassName) {
    // The first row holds both keys, so 44 shows that the form name wins over the class name. In
    // the third row the field has no entry and its parent Panel_Options supplies 66. With no match
    // a popup is still requested, with context 0.
    struct Case {
        const char* what;
        const char* table;
        const char* context;
    } cases[] = {
        {"form name", "Dlg_Options_Edit_Name=44\nDlg_OptionsDialogForm_Edit_Name=55\n", "44"},
        {"class name without its T", "Dlg_OptionsDialogForm_Edit_Name=55\n", "55"},
        {"the parent's entry", "Dlg_Options_Panel_Options=66\n", "66"},
        {"nothing", "Dlg_Other=1\n", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Popups have a help file and table of their own, apart from HelpFileName. Writing
        // truncates the file, so no entry of the case before remains.
        WriteFile(ChangeFileExt(PopupHelpFileName(), ".id"), c.table);
        ClearHelpRequests();
        client->gui->states.clear();
        auto* form = CreateForm<TOptionsDialogForm>(nullptr);
        form->Show();
        THelpInfo info;
        info.ItemHandle = form->Field->Handle();
        // No F1 came before, so this message is not swallowed and opens the popup at once.
        form->Perform(WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
        std::vector<THelpRequest> popups = Requests("popup");
        ASSERT_EQ(popups.size(), 1u);
        EXPECT_EQ(popups[0].File, PopupHelpFileName());
        EXPECT_EQ(popups[0].Topic, c.context);
        // The status bar is told a context popup comes.
        EXPECT_EQ(client->gui->states, std::vector<int32_t>{-1});
        form->Free();
    }
}

TEST_F(DialogHelp, TopicTablesMapKeysToNumbersAndReferences) {
    std::string file = Folder() + "/Lib.id";
    WriteFile(file, "Dlg_A=12\ndlg_b=x\nDlg_C=text,Other:Topic\nno equals here\nDlg_D=y,Second\n");
    TStringList table, names;
    LoadTopicTable(file, table, names);
    // Five lines give four entries: the one without an equals sign is skipped. The text after the
    // comma goes to the list of names, in file order.
    EXPECT_EQ(table.Count(), 4);
    ASSERT_EQ(names.Count(), 2);
    EXPECT_EQ(names.Strings(0), "Other:Topic");
    EXPECT_EQ(names.Strings(1), "Second");
    // The number is stored in the entry's object pointer. Text that is no number gives 0, and a
    // reference gives the complement of its index in names: index 0 becomes -1 and index 1 becomes
    // -2, so a reference differs from a plain 0. The keys are spelt in another case than in the
    // file to show that Find ignores case.
    struct Case {
        const char* key;
        intptr_t value;
    } cases[] = {{"DLG_A", 12}, {"Dlg_B", 0}, {"Dlg_C", ~intptr_t{0}}, {"dlg_d", ~intptr_t{1}}};
    for (const Case& c : cases) {
        int index = -1;
        ASSERT_TRUE(table.Find(c.key, index)) << c.key;
        EXPECT_EQ(reinterpret_cast<intptr_t>(table.Objects(index)), c.value) << c.key;
    }
    // A reference whose module the host does not name gives nothing.
    AnsiString topic, helpFile = Folder() + "/Lib.chm";
    EXPECT_EQ(LookupTopic("Dlg_C", "", topic, names, table, helpFile), 0);
    // With an empty prefix the key is used as it stands: "A" is not completed to "Dlg_A".
    EXPECT_EQ(LookupTopic("A", "", topic, names, table, helpFile), 0);
    EXPECT_EQ(LookupTopic("Dlg_A", "", topic, names, table, helpFile), 12);
    EXPECT_EQ(topic, "Dlg_A");
    // With a prefix the key is built from it.
    WriteFile(file, "Dlg_Form_Edit=9\n");
    // The new lists start empty, so the 9 can come only from the table file beside the help file,
    // which the lookup loads itself. The key is joined as Dlg_, the prefix, an underscore and the
    // name.
    TStringList fresh, freshNames;
    EXPECT_EQ(LookupTopic("Edit", "Form", topic, freshNames, fresh, helpFile), 9);
    EXPECT_EQ(topic, "Dlg_Form_Edit");
}

}  // namespace
