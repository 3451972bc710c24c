// The dialog bases of the older loader's windows, its own message box and
// help topics. Every window is a modal dialog owned by the host's main
// window.
#pragma once

#include <cstdint>
#include <string>

#include "Forms.h"
#include "StdCtrls.h"

class TXPCustomPageControl;

namespace barbican {

// Owner window, dialog frame and help topics through the host.
class TServerDialog : public TForm {
public:
    explicit TServerDialog(TComponent* owner);
    ~TServerDialog() override;

    virtual int32_t HelpContextNumber() { return 0; }
    virtual void RunHelpTopic(const std::string& topic, bool popup);
    void SetState_HelpFileName(const std::string& text) { HelpFileName = text.substr(0, 255); }
    // The window message WM_HELP (F1, the caption's help button): ignored.
    void WMHelp(TMessage&) {}

    std::string HelpFileName;

protected:
    void CreateParams(TCreateParams& params) override;
    void WndProc(TMessage& message) override;
};

// Finds its Help button and page control; the help topic comes from the
// captions of the dialog and of its active page.
class TClientDialog : public TServerDialog {
public:
    explicit TClientDialog(TComponent* owner);

    virtual void SetupHelpButtonClickEvent();
    virtual void HelpButtonClickEvent(TObject* sender);
    virtual void SetUpComponentHandles();
    virtual void GetHelpTopicString(std::string& topic);
    // Call after the dialog's controls are built (the constructor of a
    // derived dialog does): finds the handles and wires the Help button.
    void ComponentsBuilt();

    TButton* HelpButton = nullptr;
    TXPCustomPageControl* PageControl = nullptr;
};

// The message box form: a text with an icon and a row of buttons.
class TEDAClientMessageForm : public TForm {
public:
    explicit TEDAClientMessageForm(TComponent* owner);
    void HelpButtonClick(TObject* sender);
    std::string HelpFileName;  // the help file of the form's help context
};

enum TEDAMessageKind : uint8_t { mkWarning = 0, mkError = 1, mkInformation = 2, mkConfirmation = 3, mkCustom = 4 };
// Button bits, in layout order.
enum TEDAMessageButton : uint16_t {
    mbtYes = 1 << 0, mbtNo = 1 << 1, mbtOK = 1 << 2, mbtCancel = 1 << 3, mbtAbort = 1 << 4, mbtRetry = 1 << 5,
    mbtIgnore = 1 << 6, mbtAll = 1 << 7, mbtNoToAll = 1 << 8, mbtYesToAll = 1 << 9, mbtHelp = 1 << 10
};

// A new, not yet shown message box laid out for the text, kind and buttons.
TEDAClientMessageForm* CreateMessageDialog(const std::string& message, uint8_t kind, uint16_t buttons);
int MessageDialog(const std::string& message, const std::string& caption, uint8_t kind, uint16_t buttons,
                  int helpContext, int x, int y, const std::string& helpFile);
// Shows the text as written ("&" is no shortcut) and answers the modal result.
int ShowMessageText(const std::string& message, const std::string& caption, uint8_t kind, uint16_t buttons);
// The error box "Vantor Console Error" with an OK button.
void ShowError(const std::string& message);
// Runs "Client:RunHelpTopic" with "FileName = ... | Topic = ... | Popup = ...".
bool RunHelpTopic(const std::string& helpFileName, const std::string& topic, bool popup);
// A dialog's help topic from its caption and its active page's caption.
std::string HelpTopicString(const std::string& caption, const std::string& pageCaption);

}  // namespace barbican
