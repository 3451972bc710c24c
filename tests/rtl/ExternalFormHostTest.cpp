// A document options view as the host uses one: the host asks a server
// module for it by name and calls the view's own operations, which reach
// the form's.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ExternalForm.h"
#include "ExternalFormWrappers.h"
#include "Forms.h"
#include "HostApi.h"
#include "WinHeadless.h"

namespace {

// Runs a document options view through a started host and checks that calls on the view arrive at
// the form behind it. A test module, registered by the fixture, supplies forms by name. This form
// logs its operations in Calls, and Last lets a test find the instance the host created. The tests
// then compare the log, the returned values and the moment the form is freed, which comes after
// its view is released.
class TLayerOptionsForm : public TDocumentOptionsForm {
public:
    explicit TLayerOptionsForm(TComponent* owner) : TDocumentOptionsForm(owner) {
        SetName("LayerOptions");
        Last = this;
    }
    ~TLayerOptionsForm() override {
        // Clears the pointer only if it still names this form, so a late destruction cannot wipe
        // out a newer instance.
        if (Last == this) Last = nullptr;
    }
    void SetViewTarget(const WideString& text) override { Calls.push_back("target " + WideToAnsiString(text)); }
    bool GetViewModified() override {
        Calls.push_back("modified");
        return true;
    }
    void LoadViewState() override { Calls.push_back("load"); }
    void SaveViewState() override { Calls.push_back("save"); }
    bool GetViewCanApply() override {
        Calls.push_back("can apply");
        return true;
    }
    void SetViewDefaults() override { Calls.push_back("defaults"); }
    void RefreshView() override { Calls.push_back("refresh"); }
    void SetViewValue(const WideString& name, const WideString& value) override {
        Calls.push_back("set " + WideToAnsiString(name) + "=" + WideToAnsiString(value));
    }
    void GetViewValue(const WideString& name, WideString& value) override {
        Calls.push_back("get " + WideToAnsiString(name));
        // Differs from the "Bottom Layer" the test sets, so the value read back must come from
        // this call and not from a copy kept by the view.
        value = u"Top Layer";
    }

    std::vector<AnsiString> Calls;
    // Does not own the form; null means that the most recently created one has been destroyed.
    static inline TLayerOptionsForm* Last = nullptr;
};

class TViewOptionsModule : public TServerModule {
public:
    explicit TViewOptionsModule(IClient* client) : TServerModule(client, "ViewOptions") {}
    void NewDocumentInstance(const WideString&, const WideString&, ComPtr<IServerDocument>& d) override {
        d = nullptr;
    }
    // "Layers" gives the logging form, "Plain" a form without the options operations, and other
    // names null, which leaves the host without a view.
    TForm* CreateOptionsForm(const WideString& name) override {
        if (name == u"Layers") return CreateForm<TLayerOptionsForm>(nullptr);
        if (name == u"Plain") return CreateForm<TForm>(nullptr);
        return nullptr;
    }
};

class DocumentOptionsViewInTheHost : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorin-options-view-XXXXXX").string();
        // mkdtemp writes the final name over the six X characters, so it needs the string's own
        // writable buffer.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        host::HostConfig config;
        config.installFolder = folder_ + "/install";
        config.settingsFolder = folder_ + "/home";
        config.loadServerPlugins = false;
        std::filesystem::create_directories(config.installFolder + "/System");
        host_ = &host::StartHost(config);
        IServerModule* raw = nullptr;
        ASSERT_EQ(CreateServerModule<TViewOptionsModule>(&raw, host_->Client()), S_OK);
        // Takes over the reference that CreateServerModule handed out without adding another, so
        // the module is not leaked.
        ComPtr<IServerModule> module = ComPtr<IServerModule>::attach(raw);
        ASSERT_TRUE(host_->RegisterServerModule(module.get()));
    }
    void TearDown() override {
        host::StopHost();
        // Messages are pumped after the host stops so that forms still waiting to be freed are
        // gone before the folder is deleted.
        headless::PumpMessages();
        std::error_code ec;
        // With an error code a failed removal does not throw out of the teardown.
        std::filesystem::remove_all(folder_, ec);
    }
    host::Host* host_ = nullptr;
    std::string folder_;
};

}  // namespace

TEST_F(DocumentOptionsViewInTheHost, TheViewsOwnCallsReachTheFormsOperationsInOrder) {
    // Makes the host free forms later, through the message queue; the checks at the end of this
    // test depend on it.
    host_->SetFreeFormsAtOnce(false);
    ComPtr<IExternalForm> form = host_->CreateOptionsView(u"ViewOptions", u"Layers");
    ASSERT_TRUE(form);
    ComPtr<IDocumentOptionsView> view = form.as<IDocumentOptionsView>();
    ASSERT_TRUE(view);
    TLayerOptionsForm* options = TLayerOptionsForm::Last;
    ASSERT_NE(options, nullptr);
    // The view put itself into the form.
    EXPECT_EQ(static_cast<IDocumentOptionsView*>(options->OptionsView), view.get());

    bool modified = false, canApply = false;
    WideString value;
    EXPECT_EQ(view->SetViewTarget(u"Board1.PcbDoc"), S_OK);
    EXPECT_EQ(view->GetViewModified(modified), S_OK);
    EXPECT_EQ(view->LoadViewState(), S_OK);
    EXPECT_EQ(view->SaveViewState(), S_OK);
    EXPECT_EQ(view->GetViewCanApply(canApply), S_OK);
    EXPECT_EQ(view->SetViewDefaults(), S_OK);
    EXPECT_EQ(view->RefreshView(), S_OK);
    EXPECT_EQ(view->SetViewValue(u"Layer", u"Bottom Layer"), S_OK);
    EXPECT_EQ(view->GetViewValue(u"Layer", value), S_OK);
    EXPECT_TRUE(modified);
    EXPECT_TRUE(canApply);
    EXPECT_EQ(value, u"Top Layer");
    // Comparing the whole log checks the order, the arguments and that no operation ran twice.
    EXPECT_EQ(options->Calls, (std::vector<AnsiString>{"target Board1.PcbDoc", "modified", "load", "save",
                                                        "can apply", "defaults", "refresh", "set Layer=Bottom Layer",
                                                        "get Layer"}));
    // Both pointers refer to the same view, so it goes away only when the second one is cleared as
    // well.
    view = nullptr;
    form = nullptr;
    // The form outlives its view (this host frees forms later) and forgets it.
    ASSERT_NE(TLayerOptionsForm::Last, nullptr);
    EXPECT_EQ(TLayerOptionsForm::Last->OptionsView, nullptr);
    // Pumping the queue carries out the postponed free, and the form's destructor then clears
    // Last.
    headless::PumpMessages();
    EXPECT_EQ(TLayerOptionsForm::Last, nullptr);
}

TEST_F(DocumentOptionsViewInTheHost, AFormOfAnotherClassFailsTheViewsOwnCalls) {
    // The plain form still gets a view, so the mismatch shows up in the operations and not at
    // creation.
    ComPtr<IExternalForm> form = host_->CreateOptionsView(u"ViewOptions", u"Plain");
    ASSERT_TRUE(form);
    ComPtr<IDocumentOptionsView> view = form.as<IDocumentOptionsView>();
    ASSERT_TRUE(view);
    // Starts as true, and the text below as stale, so the checks prove that a failing call resets
    // its outputs.
    bool modified = true;
    WideString value = u"stale";
    EXPECT_EQ(view->GetViewModified(modified), E_UNEXPECTED);
    EXPECT_FALSE(modified);
    EXPECT_EQ(view->GetViewValue(u"Layer", value), E_UNEXPECTED);
    EXPECT_EQ(value, u"");
    EXPECT_EQ(view->RefreshView(), E_UNEXPECTED);
    // The form slots still work.
    EXPECT_EQ(view->Show(), S_OK);
    // A name the module has no form for gives no view.
    EXPECT_FALSE(host_->CreateOptionsView(u"ViewOptions", u"None"));
}
