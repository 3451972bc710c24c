// The framework's hooks as a library sees them inside a host: this program
// plays the host (it exports the ClientAPI_* names the hooks call, with a
// translation manager and a font updater) and starts like a library, so the
// hooks are in place from its load.
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DialogsTest.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_Startup.h"
#include "Rt_formsDialogs.h"
#include "Rt_formsHooks.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "WinGdi.h"
#include "WinGhosting.h"
#include "WinXPButtons.h"

namespace {

// Plays the host's translation manager: it answers from a table the fixture fills and logs the
// sections the hooks set, so a test can check both the texts and the order of the calls.
class Manager final : public ITranslationManager, public ComRefCount {
public:
    QUORIN_IUNKNOWN_IMPL(ITranslationManager)
    HRESULT GetActive(bool& active) override {
        active = true;
        return S_OK;
    }
    HRESULT SetSection(const WideString& name) override {
        // An empty name is logged as well; it is how a section is closed.
        sections.push_back(WideToAnsiString(name));
        return S_OK;
    }
    HRESULT Translate(const WideString& section, const WideString& key, WideString& text, bool& found) override {
        // Section and key must both match exactly. On a miss the text is left untouched and the
        // call still succeeds, so the caller has to look at found.
        auto it = texts.find({WideToAnsiString(section), WideToAnsiString(key)});
        found = it != texts.end();
        if (found) text = AnsiToWide(it->second);
        return S_OK;
    }
    std::map<std::pair<AnsiString, AnsiString>, AnsiString> texts;
    std::vector<AnsiString> sections;
};

// The host's state behind its exports: plain, since the library's start-up
// asks for the manager before this program's objects are constructed.
Manager* gManager = nullptr;
bool gLocalizedDialogs = false;
bool gLocaleLanguage = false;
const char* gLocaleFace = nullptr;  // nullptr: the host leaves fonts alone
// Text and address of each reported error. A pointer, like the manager, so that it needs no
// constructor to have run before its first use.
std::vector<std::pair<std::u16string, void*>>* gErrors = nullptr;
int gClears = 0;

Manager& TheManager() {
    if (!gManager) {
        // Made on the first call, whichever side makes it. The reference added here belongs to
        // gManager and is not given back, so callers releasing theirs cannot destroy the manager.
        gManager = new Manager;
        gManager->AddRef();
    }
    return *gManager;
}

std::vector<std::pair<std::u16string, void*>>& Errors() {
    if (!gErrors) gErrors = new std::vector<std::pair<std::u16string, void*>>;
    return *gErrors;
}

}  // namespace

// The caller receives a reference of its own, as COM expects of an out parameter, and has to
// release it.
QUORIN_EXPORT void ClientAPI_GetTranslationManager(IUnknown** manager) {
    *manager = static_cast<ITranslationManager*>(&TheManager());
    (*manager)->AddRef();
}
QUORIN_EXPORT bool ClientAPI_GetUseLocalizedDialogs() { return gLocalizedDialogs; }
QUORIN_EXPORT uint32_t ClientAPI_GetUseSystemLocaleLanguage() { return gLocaleLanguage ? 1u : 0u; }
// Returns 1 when it changed the font and 0 when it left it alone.
QUORIN_EXPORT int32_t ClientAPI_UpdateFont(void* font) {
    if (!gLocaleFace || !font) return 0;
    auto* log = static_cast<LOGFONT*>(font);
    // Filling with zeros and copying at most one byte less than the array keeps the face name
    // terminated, even if it had to be cut.
    std::memset(log->lfFaceName, 0, sizeof log->lfFaceName);
    std::strncpy(log->lfFaceName, gLocaleFace, sizeof log->lfFaceName - 1);
    // The charset changes together with the face, so the font test can check that both arrive.
    log->lfCharSet = SHIFTJIS_CHARSET;
    return 1;
}
// The text is copied, so the log does not depend on the caller's buffer. A null source is logged
// as an empty string.
QUORIN_EXPORT void ClientAPI_SetErrorInfo(const WideChar* source, const WideChar*, void* address) {
    Errors().push_back({source ? std::u16string(source) : std::u16string(), address});
}
QUORIN_EXPORT void ClientAPI_ClearErrorInfo() { ++gClears; }

namespace {

// One control for each outcome: a button with caption and hint, a label whose caption contains a
// quote, a label the manager has no text for, and a panel for the background check.
class TTranslatedDialog : public TServerDialog {
public:
    explicit TTranslatedDialog(TComponent* owner) : TServerDialog(owner) {
        SetName("TranslatedDialog");
        SetCaption("Options");
        SetBorderStyle(bsDialog);
        SetClientSize(300, 160);
        Ok = new TXPBitBtn(this);
        Ok->SetName("Button_Ok");
        Ok->SetParent(this);
        Ok->SetCaption("OK");
        Ok->SetHint("Close it");
        Board = new TLabel(this);
        Board->SetName("Label_Board");
        Board->SetParent(this);
        Board->SetCaption("Board's name");
        Plain = new TLabel(this);
        Plain->SetName("Label_Plain");
        Plain->SetParent(this);
        Plain->SetCaption("Untranslated");
        Panel = new TPanel(this);
        Panel->SetName("Panel_Bottom");
        Panel->SetParent(this);
    }
    TXPBitBtn* Ok;
    TLabel* Board;
    TLabel* Plain;
    TPanel* Panel;
};

// A frame translates under its own name, so its label gets a text through the section LayerFrame
// and not through a form's.
class TLayerFrame : public TFrame {
public:
    explicit TLayerFrame(TComponent* owner) : TFrame(owner) {
        SetName("LayerFrame");
        Title = new TLabel(this);
        Title->SetName("Label_Title");
        Title->SetParent(this);
        Title->SetCaption("Layers");
    }
    TLabel* Title;
};

class FrameworkHooks : public DialogsTest {
protected:
    // The manager, the flags and the logs are globals that outlive a test, so they are put back to
    // known values here.
    void SetUp() override {
        DialogsTest::SetUp();
        // A key is the property, a dot and the designed text in single quotes, with quotes inside
        // it doubled: Board's name becomes Caption.'Board''s name'. The section is the component's
        // name. Label_Plain has no entry on purpose.
        TheManager().texts = {
            {{"TranslatedDialog", "Caption.'Options'"}, "Optionen"},
            {{"Button_Ok", "Caption.'OK'"}, "Gut"},
            {{"Button_Ok", "Hint.'Close it'"}, "Schliessen"},
            {{"Label_Board", "Caption.'Board''s name'"}, "Name der Platine"},
            {{"Label_Title", "Caption.'Layers'"}, "Lagen"},
        };
        TheManager().sections.clear();
        gLocalizedDialogs = false;
        gLocaleLanguage = false;
        gLocaleFace = nullptr;
        Errors().clear();
        gClears = 0;
    }
    // The switches go back before the base deletes leftover forms, and no later test inherits
    // them.
    void TearDown() override {
        gLocalizedDialogs = false;
        gLocaleLanguage = false;
        gLocaleFace = nullptr;
        DialogsTest::TearDown();
    }
};

}  // namespace

// Nothing is installed in the test itself: it checks what the start-up left behind.
TEST_F(FrameworkHooks, TheLibrarysLoadInstalledThemBeforeAnyDialog) {
    // Read when the library started: this host's manager is active.
    EXPECT_TRUE(FrameworkHooksInstalled());
    EXPECT_TRUE(TranslationManagerActive());
    EXPECT_TRUE(ProcessWindowsGhostingDisabled());
    EXPECT_NE(FormCreatedHook, nullptr);
    EXPECT_NE(SafeCallExceptionHook, nullptr);
    EXPECT_NE(ExceptionHandledHook, nullptr);
}

TEST_F(FrameworkHooks, WithLocalizedDialogsTheTextsAreTranslatedInTheirSections) {
    // Set before the form is created, because the texts are translated during creation.
    gLocalizedDialogs = true;
    TTranslatedDialog* form = CreateForm<TTranslatedDialog>(nullptr);
    struct Case {
        const char* what;
        AnsiString actual, expected;
    } cases[] = {
        {"form caption", form->Caption(), "Optionen"},
        {"button caption", form->Ok->Caption(), "Gut"},
        {"button hint", form->Ok->Hint(), "Schliessen"},
        {"quote doubled in the key", form->Board->Caption(), "Name der Platine"},
        {"no translation", form->Plain->Caption(), "Untranslated"},
        {"no hint to translate", form->Plain->Hint(), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
    // The form's section was opened and closed around it.
    EXPECT_EQ(TheManager().sections, (std::vector<AnsiString>{"TranslatedDialog", ""}));
    // Section and load depth are back at their resting values, so what creation opened was closed
    // again.
    EXPECT_EQ(CurrentTranslationSection(), "");
    EXPECT_EQ(FrameworkLoadDepth(), 0);
    // Panels do not show their parent's background.
    EXPECT_FALSE(form->Panel->ParentBackground());
    form->Free();

    TLayerFrame* frame = new TLayerFrame(nullptr);
    // The frame is made with plain new, so the test runs this step itself before it looks at the
    // translated text.
    frame->AfterConstruction();
    EXPECT_EQ(frame->Title->Caption(), "Lagen");
    EXPECT_EQ(TheManager().sections.back(), "");
    // The log still holds the dialog's entries, so the frame's pair is read from the end: its
    // name, then the empty name that closes it.
    EXPECT_EQ(TheManager().sections[TheManager().sections.size() - 2], "LayerFrame");
    delete frame;
}

TEST_F(FrameworkHooks, WithoutLocalizedDialogsATranslatedCaptionBecomesTheHint) {
    TTranslatedDialog* form = CreateForm<TTranslatedDialog>(nullptr);
    EXPECT_EQ(form->Ok->Caption(), "OK");
    // The hint designed as "Close it" is replaced by the translation of the caption, "Gut", and
    // not by the hint's own translation, "Schliessen".
    EXPECT_EQ(form->Ok->Hint(), "Gut");
    EXPECT_TRUE(form->Ok->ShowHint());
    EXPECT_EQ(form->Board->Caption(), "Board's name");
    EXPECT_EQ(form->Board->Hint(), "Name der Platine");
    // Without a translation the hint stays as designed.
    EXPECT_EQ(form->Plain->Hint(), "");
    form->Free();
}

TEST_F(FrameworkHooks, FontsFollowTheHostsLocaleOnlyWhenItAsks) {
    // Fonts change in the first case alone: the second lacks the locale setting and the third has
    // a host that returns 0 from its font update.
    struct Case {
        bool localeLanguage;
        const char* hostFace;
        bool follows;
    } cases[] = {{true, "Locale Gothic", true}, {false, "Locale Gothic", false}, {true, nullptr, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.localeLanguage ? "locale on, " : "locale off, ") +
                     (c.hostFace ? "the host updates fonts" : "the host leaves fonts"));
        gLocaleLanguage = c.localeLanguage;
        gLocaleFace = c.hostFace;
        TTranslatedDialog* form = CreateForm<TTranslatedDialog>(nullptr);
        // This depends on the locale setting only, so it is true in the third case although no
        // font changes there.
        EXPECT_EQ(form->UseLocaleFonts(), c.localeLanguage);
        for (TFont* font : {form->Font(), form->Ok->Font(), form->Plain->Font()}) {
            // Comparing the outcome with follows checks both directions: the face must be there
            // when expected and absent when not.
            EXPECT_EQ(font->Name() == "Locale Gothic", c.follows) << font->Name();
            EXPECT_EQ(font->Charset() == SHIFTJIS_CHARSET, c.follows);
        }
        // A control put on the finished dialog follows as well.
        auto* late = new TXPBitBtn(form);
        // Without this the button could simply show its parent's font, which has changed already,
        // and the check would prove nothing about the control's own font.
        late->SetParentFont(false);
        late->SetParent(form);
        EXPECT_EQ(late->Font()->Name() == "Locale Gothic", c.follows) << late->Font()->Name();
        // So does one it does not own, once it is put on it.
        auto* adopted = new TXPBitBtn(nullptr);
        adopted->SetParentFont(false);
        adopted->SetParent(form);
        EXPECT_EQ(adopted->Font()->Name() == "Locale Gothic", c.follows) << adopted->Font()->Name();
        // It has no owner to free it, so the test does so while its parent still exists.
        delete adopted;
        form->Free();
    }
}

TEST_F(FrameworkHooks, AFailingAutomationMethodIsReportedToTheHost) {
    // Static, so the address stays valid and can be told from others; it is compared and not read.
    static const int anchor = 0;
    void* faultAddress = const_cast<int*>(&anchor);
    // An access violation is reported by name, while a code without one is put into the text in
    // hex: E0434F4D gives "Error (E0434F4D)". System exceptions carry the address to report; for a
    // language exception the test asks just for one that is not null.
    struct Case {
        const char* what;
        std::function<void()> fail;
        std::u16string text;
        bool addressOfFault;
    } cases[] = {
        {"a language exception", [] { throw EListError("List index out of bounds (4)"); },
         u"List index out of bounds (4)", false},
        {"an access violation", [=] { throw TSystemException{0xC0000005, faultAddress}; }, u"Access Violation", true},
        {"an unnamed code", [=] { throw TSystemException{0xE0434F4D, faultAddress}; }, u"Error (E0434F4D)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Errors().clear();
        // The exception does not leave SafeCall: it becomes this result code, and the text goes to
        // the host's error export.
        EXPECT_EQ(SafeCall(c.fail), E_UNEXPECTED);
        ASSERT_EQ(Errors().size(), 1u);
        EXPECT_EQ(Errors()[0].first, c.text);
        if (c.addressOfFault)
            EXPECT_EQ(Errors()[0].second, faultAddress);
        else
            EXPECT_NE(Errors()[0].second, nullptr);  // where it was raised
    }
    // A platform that maps the fault to an exception object reports its text.
    ExceptObjProc = [](uint32_t code, void*) -> Exception* {
        // Only the access violation is mapped. The object's own message then takes the place of
        // the fixed text "Access Violation" seen above.
        return code == 0xC0000005 ? new EExternal("Access violation at address 00000010") : nullptr;
    };
    Errors().clear();
    EXPECT_EQ(SafeCall([=] { throw TSystemException{0xC0000005, faultAddress}; }), E_UNEXPECTED);
    // Reset before the assertion, which may leave the test, so that the mapping does not stay on
    // for later tests.
    ExceptObjProc = nullptr;
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0].first, u"Access violation at address 00000010");
    // Success reports nothing.
    Errors().clear();
    // The function returns normally, so the result is S_OK and the log stays empty.
    EXPECT_EQ(SafeCall([] {}), S_OK);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(FrameworkHooks, EveryHandledExceptionClearsTheHostsError) {
    gClears = 0;
    try {
        throw Exception("handled here");
    } catch (const Exception&) {
        // The clear comes when the handler ends, not when it is entered, so the count is still 0
        // in here and 1 after it.
        EXPECT_EQ(gClears, 0);
    }
    EXPECT_EQ(gClears, 1);
    // A handler left by throwing again has not handled its exception.
    int clearsInOuter = -1;
    // The count starts at 1 here. The inner handler leaves by rethrowing and adds nothing, so the
    // outer one still sees 1; its own end makes it 2.
    try {
        try {
            throw Exception("handled outside");
        } catch (...) {
            throw;
        }
    } catch (...) {
        // Saved inside the handler, because its end changes the count. The -1 it starts with would
        // show that this handler did not run.
        clearsInOuter = gClears;
    }
    EXPECT_EQ(clearsInOuter, 1);
    EXPECT_EQ(gClears, 2);
    // Once the library stops, its handlers leave the host alone.
    RtlFinalize();
    // This exception is handled while the runtime is stopped, so the count has to stay at 2.
    try {
        throw Exception("after the stop");
    } catch (...) {
    }
    // Started again before the checks, so that the fixture's TearDown and later tests find the
    // runtime running, with the hooks in place once more.
    RtlInitialize();
    EXPECT_EQ(gClears, 2);
    EXPECT_TRUE(FrameworkHooksInstalled());
}
