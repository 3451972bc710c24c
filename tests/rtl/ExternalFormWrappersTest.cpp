// The options forms a server module hands out: shown in a host window,
// passed on as options pages, and freed by the host's rule.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ExternalForm.h"
#include "ExternalFormWrappers.h"
#include "FakeHost.h"
#include "Forms.h"
#include "RT_ClientAPI.h"
#include "RT_Startup.h"
#include "StdCtrls.h"
#include "WinHeadless.h"
#include "WinUser.h"

QUORIN_LIBRARY_STARTUP(nullptr, nullptr)

namespace {

// A form that says when it is gone.
class TProbeForm : public TForm {
public:
    // Clearing the flag here lets one bool serve several forms in turn. It must outlive the form,
    // which may be freed only when messages are pumped.
    TProbeForm(TComponent* owner, bool* gone) : TForm(owner), gone_(gone) { *gone_ = false; }
    ~TProbeForm() override { *gone_ = true; }

private:
    bool* gone_;
};

// A form that is an options page itself, recording the calls it gets.
class TPageForm : public TProbeForm, public IOptionsPage {
public:
    using TProbeForm::TProbeForm;
    // Refuses each interface it is asked for, so the page side of this form can be reached only by
    // a C++ cast.
    HRESULT QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // AddRef and Release keep no count, so dropping an IOptionsPage pointer does not delete the
    // form. Its lifetime is decided by whoever owns it as a form.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    // The comma expression fills the out value first and then passes S_OK on to Note.
    HRESULT GetModified(bool& m) override { return Note("GetModified", (m = true, S_OK)); }
    HRESULT SetModified(bool m) override { return Note(m ? "SetModified(true)" : "SetModified(false)", S_OK); }
    HRESULT GetStateFromServer() override { return Note("GetStateFromServer", S_OK); }
    // The one call that fails, so a test can see what the wrapper makes of E_FAIL.
    HRESULT SetStateToServer() override { return Note("SetStateToServer", E_FAIL); }
    HRESULT GetNotificationCode(int32_t& c) override { return Note("GetNotificationCode", (c = 7, S_OK)); }
    HRESULT PostEditNotification() override { return Note("PostEditNotification", S_OK); }
    HRESULT SetDefaultState() override { return Note("SetDefaultState", S_OK); }
    std::vector<std::string> calls;

private:
    // Returns hr unchanged, which lets a method record its name and answer in a single expression.
    HRESULT Note(const char* call, HRESULT hr) {
        calls.push_back(call);
        return hr;
    }
};

class Holder final : public IExternalFormHolder, public ComRefCount {
public:
    QUORIN_IUNKNOWN_IMPL(IExternalFormHolder)
    HRESULT GetWindowHandle(HWND& h) override {
        h = window;
        return S_OK;
    }
    // Must be set before a form is attached. The holder only reports the window and does not own
    // it.
    HWND window = nullptr;
};

class ExternalForms : public ::testing::Test {
protected:
    // Pumping the queue frees forms whose release was put off, so they go within the test that
    // made them.
    void TearDown() override {
        SetClient(nullptr);
        headless::PumpMessages();
    }
};

TEST_F(ExternalForms, TheFormIsFreedAtOnceOrLaterByTheHostsRule) {
    ComPtr<fake::Client> keeps(new fake::Client);        // the host frees forms later
    ComPtr<fake::BareClient> frees(new fake::BareClient);  // the host frees forms at once
    // A form goes at once if one of three things holds: there is no client, the client's
    // GetFreeFormsAtOnce answers true, or the wrapper was made with freeAtOnce. The last two rows
    // have none of these, so their forms wait for the message queue.
    struct Case {
        IClient* client;
        bool freeAtOnce, withWindow;
        bool goneAtOnce;
    } cases[] = {
        {nullptr, false, true, true},      {frees.get(), false, true, true}, {keeps.get(), true, true, true},
        {keeps.get(), false, true, false}, {keeps.get(), false, false, false},
    };
    for (const Case& c : cases) {
        SetClient(c.client);
        bool gone = false;
        auto* form = CreateForm<TProbeForm>(nullptr, &gone);
        // The last row skips this step, to show that a form that was not shown is also freed
        // later.
        if (c.withWindow) form->Show();
        {
            // The wrapper takes the border off the form. Its only reference ends with this block,
            // and that is when the freeing rule is applied.
            ComPtr<IExternalForm> wrapped(new TExternalForm(form, c.freeAtOnce));
            EXPECT_EQ(form->BorderStyle(), bsNone);
        }
        EXPECT_EQ(gone, c.goneAtOnce) << c.freeAtOnce << c.withWindow;
        headless::PumpMessages();
        EXPECT_TRUE(gone) << c.freeAtOnce << c.withWindow;  // never left behind
    }
}

TEST_F(ExternalForms, AttachLivesInTheHoldersWindowAndDetachLeavesIt) {
    bool gone = false;
    auto* form = CreateForm<TProbeForm>(nullptr, &gone);
    form->SetCaption("Page");
    form->SetBounds(5, 6, 200, 100);
    auto* first = new TButton(form);
    first->SetParent(form);
    // Takes the first button out of the tab order, so FocusFirstTabStop has to pass over it and
    // reach the second.
    first->SetTabStop(false);
    auto* second = new TButton(form);
    second->SetParent(form);
    int hides = 0;
    // Attaching without a holder hides the form as well, but it has not been shown by then, so the
    // single event counted later comes from detaching.
    form->OnHide = [&](void*) { ++hides; };
    auto* host = CreateForm<TForm>(nullptr);
    host->Show();
    ComPtr<Holder> holder(new Holder);
    holder->window = host->Handle();
    // With freeAtOnce true the last release frees the form without any message being pumped.
    ComPtr<IExternalForm> wrapped(new TExternalForm(form, true));

    // Without a holder attaching only hides it.
    EXPECT_EQ(wrapped->Attach(), S_OK);
    EXPECT_FALSE(form->Visible());
    // The holder has to be set before Attach, since it supplies the window that becomes the form's
    // parent.
    EXPECT_EQ(wrapped->SetHolder(holder.get()), S_OK);
    EXPECT_EQ(wrapped->Attach(), S_OK);
    EXPECT_TRUE(form->Visible());
    HWND window = nullptr;
    EXPECT_EQ(wrapped->GetWindowHandle(window), S_OK);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetAncestor(window, GA_PARENT), host->Handle());
    // It keeps its place, now inside the host's window.
    TRect placed{};
    // GetWindowRect answers in screen coordinates, so the corner is converted to the host's client
    // area before it is compared with 5 and 6. Width and height need no conversion.
    GetWindowRect(window, &placed);
    TPoint origin{placed.Left, placed.Top};
    ScreenToClient(host->Handle(), &origin);
    EXPECT_EQ((std::vector<int32_t>{origin.X, origin.Y, placed.Width(), placed.Height()}),
              (std::vector<int32_t>{5, 6, 200, 100}));
    EXPECT_EQ(wrapped->SetBounds(7, 8, 150, 90), S_OK);
    int32_t l = 0, t = 0, w = 0, h = 0;
    wrapped->GetBounds(l, t, w, h);
    EXPECT_EQ((std::vector<int32_t>{w, h}), (std::vector<int32_t>{150, 90}));
    // The position is compared with the form's own properties, whereas the size above is compared
    // with the values just passed in.
    EXPECT_EQ((std::vector<int32_t>{l, t}), (std::vector<int32_t>{form->Left(), form->Top()}));
    WideString caption;
    wrapped->GetCaption(caption);
    EXPECT_EQ(caption, u"Page");
    EXPECT_EQ(wrapped->FocusFirstTabStop(), S_OK);
    EXPECT_TRUE(second->Focused());

    // Dropping the holder detaches: the hide event runs and the window leaves the host.
    EXPECT_EQ(wrapped->SetHolder(nullptr), S_OK);
    EXPECT_EQ(hides, 1);
    EXPECT_FALSE(form->Visible());
    EXPECT_NE(GetAncestor(window, GA_PARENT), host->Handle());
    wrapped = nullptr;
    EXPECT_TRUE(gone);
    // This form was made without an owner, so the test deletes it itself, after the form that
    // lived in it is gone.
    delete host;
}

TEST_F(ExternalForms, AnOptionsPagePassesEveryCallToItsForm) {
    bool gone = false;
    auto* form = CreateForm<TPageForm>(nullptr, &gone);
    {
        // Held by its class type so that both of its interfaces can be reached. The two references
        // end with the block, and the form goes with them.
        ComPtr<TOptionsPage> page(new TOptionsPage(form));
        ComPtr<IOptionsPage> asPage = ComPtr<IOptionsPage>(static_cast<IOptionsPage*>(page.get()));
        bool modified = false;
        int32_t code = 0;
        EXPECT_EQ(asPage->GetModified(modified), S_OK);
        EXPECT_TRUE(modified);
        EXPECT_EQ(asPage->SetModified(true), S_OK);
        EXPECT_EQ(asPage->GetStateFromServer(), S_OK);
        EXPECT_EQ(asPage->SetStateToServer(), E_UNEXPECTED);  // the form's failure comes back
        EXPECT_EQ(asPage->GetNotificationCode(code), S_OK);
        EXPECT_EQ(code, 7);
        EXPECT_EQ(asPage->PostEditNotification(), S_OK);
        EXPECT_EQ(asPage->SetDefaultState(), S_OK);
        // The calls arrive once each and in order, the failing one included. The list must be read
        // inside the block, because it belongs to the form that is freed with the page.
        EXPECT_EQ(form->calls, (std::vector<std::string>{"GetModified", "SetModified(true)", "GetStateFromServer",
                                                          "SetStateToServer", "GetNotificationCode",
                                                          "PostEditNotification", "SetDefaultState"}));
        EXPECT_TRUE(page.as<IExternalForm>());
    }
    EXPECT_TRUE(gone);  // an options page frees its form at once

    // A form that is no options page fails every call.
    auto* plain = CreateForm<TProbeForm>(nullptr, &gone);
    ComPtr<TOptionsPage> page(new TOptionsPage(plain));
    // Starts as true, so a false read later must have been written by a call. In the same way code
    // starts at 0 because its default is -1.
    bool modified = true;
    EXPECT_EQ(static_cast<IOptionsPage*>(page.get())->GetModified(modified), E_UNEXPECTED);
    EXPECT_EQ(static_cast<IOptionsPage*>(page.get())->SetDefaultState(), E_UNEXPECTED);
    // Without a form each call answers 0 and its default.
    ComPtr<TOptionsPage> empty(new TOptionsPage(nullptr));
    int32_t code = 0;
    EXPECT_EQ(static_cast<IOptionsPage*>(empty.get())->GetModified(modified), S_OK);
    EXPECT_FALSE(modified);
    EXPECT_EQ(static_cast<IOptionsPage*>(empty.get())->GetNotificationCode(code), S_OK);
    EXPECT_EQ(code, -1);
}

// The module creates these forms itself, so their flags live at namespace scope where both the
// module and the test can reach them.
bool gPageGone = false, gViewGone = false;

// Offers forms in two ways: a table of page factories looked up by name, and an override that
// builds the form for an options view.
class TOptionsModule : public TServerModule {
public:
    explicit TOptionsModule(IClient* client) : TServerModule(client, "Options") {
        // The table is reached through a pointer, so it has to be made before an entry can be
        // added. Its comparer is what lets "general" find "General".
        OptionsPages.reset(new std::map<AnsiString, TOptionsFormFactory, TProcessNameLess>);
        (*OptionsPages)["General"] = [] { return static_cast<TForm*>(new TPageForm(nullptr, &gPageGone)); };
    }
    void NewDocumentInstance(const WideString&, const WideString&, ComPtr<IServerDocument>& d) override {
        d = nullptr;
    }
    // A null answer means that there is no form of that name, and CreateOptionsView then succeeds
    // with a null view. This comparison is exact, unlike the page table's.
    TForm* CreateOptionsForm(const WideString& name) override {
        return name == u"View" ? new TProbeForm(nullptr, &gViewGone) : nullptr;
    }
};

TEST_F(ExternalForms, TheModulesOptionsOperationsHandOutWrappedForms) {
    ComPtr<fake::Client> client(new fake::Client);
    IServerModule* raw = nullptr;
    ASSERT_EQ(CreateServerModule<TOptionsModule>(&raw, client.get()), S_OK);
    ComPtr<IServerModule> module = ComPtr<IServerModule>::attach(raw);
    ComPtr<IServerModuleOptions> options = module.as<IServerModuleOptions>();
    IOptionsPage* page = nullptr;
    ASSERT_EQ(options->GetOptionsPage(u"general", page), S_OK);  // names without case
    ASSERT_NE(page, nullptr);
    bool modified = false;
    EXPECT_EQ(page->GetModified(modified), S_OK);
    EXPECT_TRUE(modified);
    // This is the last reference, so the wrapper goes now. The form goes with it at once, even
    // though this host's rule is to free forms later.
    page->Release();
    EXPECT_TRUE(gPageGone);
    EXPECT_EQ(options->GetOptionsPage(u"Other", page), S_OK);
    EXPECT_EQ(page, nullptr);

    IExternalForm* view = nullptr;
    ASSERT_EQ(module->CreateOptionsView(u"View", view), S_OK);
    ASSERT_NE(view, nullptr);
    // The view arrives already counted, so attach takes it over. Resetting held later is what
    // starts the form's release.
    ComPtr<IExternalForm> held = ComPtr<IExternalForm>::attach(view);
    EXPECT_TRUE(held.as<IDocumentOptionsView>());
    EXPECT_EQ(held->Show(), S_OK);
    held = nullptr;
    // This host frees forms later: the view's form goes with the queue.
    EXPECT_FALSE(gViewGone);
    headless::PumpMessages();
    EXPECT_TRUE(gViewGone);
    EXPECT_EQ(module->CreateOptionsView(u"None", view), S_OK);
    EXPECT_EQ(view, nullptr);
}

}  // namespace
