// The older loader's dialog bases and message box: the help button and page
// control a client dialog finds, the help topic it asks the host for, and
// the layout rules of the message box.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "BarbicanClient.h"
#include "BarbicanDialogs.h"
#include "ExtCtrls.h"
#include "HostApi.h"
#include "TestDriver.h"
#include "dialogs/XPTabs.h"

namespace fs = std::filesystem;
using namespace barbican;

namespace {

// The owner component keeps the button, so the tests never delete the returned pointer, and it
// must not be used once the owner is gone.
TButton* AddButton(TComponent* owner, const char* caption) {
    auto* button = new TButton(owner);
    button->SetCaption(caption);
    return button;
}

// The dialog looks for its parts in two steps: ComponentsBuilt settles the help button and
// SetUpComponentHandles the page control. The topic is built on request from the captions found by
// then.
TEST(BarbicanDialogs, ClientDialogFindsTheLastHelpButtonAndItsPageControl) {
    TClientDialog dialog(nullptr);
    EXPECT_EQ(dialog.HelpFileName, "Help\\Tolvar.HLP");
    // The spaces and brackets are there to be dropped: the topic expected below is
    // LayerMappingAdvanced.
    dialog.SetCaption(" Layer Mapping (Advanced) ");
    AddButton(&dialog, "OK");
    TButton* first = AddButton(&dialog, "&Help");
    TButton* second = AddButton(&dialog, "&Help");
    AddButton(&dialog, "Help me");
    // Must come after the buttons are added, since it searches the components that exist at this
    // moment. "Help me" was added last, so a match on part of the caption would pick it instead of
    // the second "&Help".
    dialog.ComponentsBuilt();
    EXPECT_NE(dialog.HelpButton, first);
    EXPECT_EQ(dialog.HelpButton, second);
    EXPECT_TRUE(static_cast<bool>(second->OnClick));
    // The button passed over gets no click handler, so clicking it would ask for no topic.
    EXPECT_FALSE(static_cast<bool>(first->OnClick));
    std::string topic;
    dialog.GetHelpTopicString(topic);
    EXPECT_EQ(topic, "LayerMappingAdvanced");

    // The page control is made after ComponentsBuilt has run, so it can only be found by the later
    // SetUpComponentHandles.
    auto* pages = new TXPPageControl(&dialog);
    pages->SetParent(&dialog);
    auto* sheet = new TXPTabSheet(&dialog);
    sheet->SetPageControl(pages);
    sheet->SetCaption("Top-Side");
    pages->SetActivePage(sheet);
    dialog.SetUpComponentHandles();
    EXPECT_EQ(dialog.PageControl, pages);
    dialog.GetHelpTopicString(topic);
    // The sheet's caption is appended under the same rule: "Top-Side" loses its hyphen and adds
    // TopSide.
    EXPECT_EQ(topic, "LayerMappingAdvancedTopSide");
}

// Neither caption equals "&Help", so both pointers stay null after the search. Code that uses
// HelpButton or PageControl has to allow for that.
TEST(BarbicanDialogs, ACaptionOnlyButtonIsNoHelpButton) {
    TClientDialog dialog(nullptr);
    AddButton(&dialog, "Help me");
    AddButton(&dialog, "HELP?");
    dialog.ComponentsBuilt();
    EXPECT_EQ(dialog.HelpButton, nullptr);
    EXPECT_EQ(dialog.PageControl, nullptr);
}

TEST(BarbicanDialogs, HelpButtonAsksTheHostForTheDialogsTopic) {
    // The process id in the folder name keeps test programs that run at the same time out of each
    // other's folders.
    const fs::path root = fs::temp_directory_path() / ("barbican_dialog_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "install/System");
    host::HostConfig config;
    config.installFolder = (root / "install").string() + "/";
    config.settingsFolder = (root / "home").string() + "/";
    config.olderSetUp = true;
    host::Host& h = host::StartHost(config);
    // The dialog is given no host of its own, so its request travels through the current client.
    // That has to be set before the click and cleared before the host stops.
    SetCurrentClient(h.Client());
    {
        // The inner block destroys the dialog while the client and host still exist.
        TClientDialog dialog(nullptr);
        dialog.SetCaption("Orvel Importer");
        TButton* help = AddButton(&dialog, "&Help");
        dialog.ComponentsBuilt();
        // Emptying the record here makes the one process counted below the one the click started.
        h.ClearProcesses();
        help->Click();
        ASSERT_EQ(h.Processes().size(), 1u);
        EXPECT_EQ(h.Processes()[0].process, "Client:RunHelpTopic");
        EXPECT_EQ(h.Processes()[0].parameters, "FileName = Help\\Tolvar.HLP | Topic = OrvelImporter | Popup = FALSE");
        // A help file name is cut to 255 characters.
        dialog.SetState_HelpFileName(std::string(300, 'h'));
        EXPECT_EQ(dialog.HelpFileName.size(), 255u);
    }
    SetCurrentClient(nullptr);
    host::StopHost();
    fs::remove_all(root);
}

// The cases fix an order of preference. Yes or OK is the default button, and Retry when neither is
// there. Cancel is the cancel button, then No, then OK, so a lone OK is both, while Abort, Retry
// and Ignore leave the set without one.
TEST(BarbicanMessageBox, DefaultAndCancelButtonsFollowTheSet) {
    const struct {
        uint16_t buttons;
        std::vector<std::string> names;
        std::string defaultName, cancelName;
    } cases[] = {
        {mbtYes | mbtNo, {"Yes", "No"}, "Yes", "No"},
        {mbtAbort | mbtRetry | mbtIgnore, {"Abort", "Retry", "Ignore"}, "Retry", ""},
        {mbtOK | mbtCancel, {"OK", "Cancel"}, "OK", "Cancel"},
        {mbtOK, {"OK"}, "OK", "OK"},
        {mbtYes | mbtNo | mbtCancel | mbtHelp, {"Yes", "No", "Cancel", "Help"}, "Yes", "Cancel"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<TEDAClientMessageForm> form(CreateMessageDialog("Question?", mkConfirmation, c.buttons));
        // Names are joined rather than overwritten, so two default buttons would give a text such
        // as "YesNo" and fail the comparison.
        std::string defaultName, cancelName;
        int lastLeft = -1;
        for (const std::string& name : c.names) {
            auto* button = dynamic_cast<TButton*>(form->FindComponent(name));
            ASSERT_NE(button, nullptr) << name;
            EXPECT_GT(button->Left(), lastLeft) << name;  // laid out in table order
            lastLeft = button->Left();
            if (button->Default()) defaultName += name;
            if (button->Cancel()) cancelName += name;
        }
        EXPECT_EQ(defaultName, c.defaultName);
        EXPECT_EQ(cancelName, c.cancelName);
    }
}

TEST(BarbicanMessageBox, IconTextRowsAndResults) {
    std::unique_ptr<TEDAClientMessageForm> error(CreateMessageDialog("One line", mkError, mbtOK));
    auto* image = dynamic_cast<TImage*>(error->FindComponent("Image"));
    auto* label = dynamic_cast<TLabel*>(error->FindComponent("Message"));
    auto* ok = dynamic_cast<TButton*>(error->FindComponent("OK"));
    ASSERT_TRUE(image && label && ok);
    EXPECT_EQ(image->Width(), 32);
    EXPECT_EQ(image->Height(), 32);
    // The icon-text height is the icon's 32 pixels: the buttons start below
    // it, the vertical margin (the text's top) and the vertical spacing,
    // which is 10/8 of the margin.
    const int margin = label->Top();
    EXPECT_LT(label->Height(), 32);
    // With a margin of 8, for example, the spacing is 10 and the button's top is 32 + 8 + 10 = 50.
    // The tolerance of 1 allows for rounding to whole pixels.
    EXPECT_NEAR(ok->Top() - 32 - margin, margin * 10.0 / 8.0, 1.0);
    EXPECT_GT(label->Left(), image->Left() + 32);
    // A text taller than the icon sets the height itself.
    std::unique_ptr<TEDAClientMessageForm> tall(CreateMessageDialog("1\n2\n3\n4\n5", mkError, mbtOK));
    auto* tallLabel = dynamic_cast<TLabel*>(tall->FindComponent("Message"));
    auto* tallOk = dynamic_cast<TButton*>(tall->FindComponent("OK"));
    ASSERT_TRUE(tallLabel && tallOk);
    EXPECT_GT(tallLabel->Height(), 32);
    // Taking the content height off each button's top leaves margin plus spacing. That rest must
    // be the same whether the icon or the text sets the height.
    EXPECT_EQ(tallOk->Top() - tallLabel->Height(), ok->Top() - 32);
    EXPECT_EQ(ok->ModalResult(), 1);

    // Without an icon the text starts at the margin and the result of No is 7.
    std::unique_ptr<TEDAClientMessageForm> custom(CreateMessageDialog("Text", mkCustom, mbtNo));
    EXPECT_EQ(custom->FindComponent("Image"), nullptr);
    auto* plain = dynamic_cast<TLabel*>(custom->FindComponent("Message"));
    ASSERT_NE(plain, nullptr);
    // The text takes the very place the icon has in the other box, so no gap is left for it.
    EXPECT_EQ(plain->Left(), image->Left());
    EXPECT_EQ(dynamic_cast<TButton*>(custom->FindComponent("No"))->ModalResult(), 7);
}

TEST(BarbicanMessageBox, ShowErrorShowsTheTextAsWritten) {
    TTestDriver driver;
    std::string shown;
    // The answer has to be queued before ShowError, which runs the box modally. The text is copied
    // out inside the callback, while the form is still there.
    driver.QueueModal("Vantor Console Error", [&](TFormDriver& form) { shown = form.Text("Message"); });
    ShowError("Fish & Chips");
    EXPECT_EQ(shown, "Fish && Chips");  // "&&" draws one ampersand, no shortcut
    ASSERT_EQ(driver.ModalRuns().size(), 1u);
    EXPECT_EQ(driver.ModalRuns()[0].Caption, "Vantor Console Error");
    // The callback presses nothing itself, and the run still ends with 1, the result of the OK
    // button.
    EXPECT_EQ(driver.ModalRuns()[0].Result, 1);
}

}  // namespace
