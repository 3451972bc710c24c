/*
 * Builds the loader's modal windows and message boxes and passes their help requests to the host.
 * In a client dialog ComponentsBuilt finds the Help button and page control and wires the button;
 * a click then builds a topic from the captions and ends in the free RunHelpTopic, which packs it
 * into a parameter string for RunProcess. A message box goes from ShowMessageText through
 * MessageDialog to CreateMessageDialog, which measures everything in the message font before it
 * places a control. Both kinds of window ask HostMainWindow for their owner.
 */
#include "BarbicanDialogs.h"

#include <cmath>
#include <cstring>

#include "BarbicanClient.h"
#include "ExtCtrls.h"
#include "WinGdi.h"
#include "WinUser.h"
#include "dialogs/XPTabs.h"

namespace barbican {
namespace {

constexpr DWORD kModalFrame = 0x80;  // DS_MODALFRAME

// Without a client, or without its older face, the answer is nullptr and the window is created
// with no owner.
HWND HostMainWindow() {
    if (!CurrentClient()) return nullptr;
    auto legacy = GetLegacyClient();
    return legacy ? legacy->Legacy_GetMainWindow() : nullptr;
}

// The product is taken in double, so it can't overflow int. Halves round away from zero: 10 * 7 /
// 4 is 17.5 and gives 18. A zero divisor gives 0.
int MulDivRound(int a, int b, int c) {
    return c == 0 ? 0 : static_cast<int>(std::lround(static_cast<double>(a) * b / c));
}

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

struct ButtonRow {
    const char* name;
    const char* caption;
    int result;
};
// The index of a row is its bit number in TEDAMessageButton, so both must keep the same order.
// Help has result 0, which leaves the modal loop running after a click.
const ButtonRow kButtons[11] = {{"Yes", "&Yes", 6},        {"No", "&No", 7},           {"OK", "OK", 1},
                                {"Cancel", "Cancel", 2},   {"Abort", "&Abort", 3},     {"Retry", "&Retry", 4},
                                {"Ignore", "&Ignore", 5},  {"All", "All", 8},          {"NoToAll", "NoToAll", 9},
                                {"YesToAll", "YesToAll", 10}, {"Help", "&Help", 0}};

// The message box's owner window: the host's main window, without the
// dialog frame of the server dialogs.
class TOwnedMessageForm : public TEDAClientMessageForm {
public:
    using TEDAClientMessageForm::TEDAClientMessageForm;

protected:
    void CreateParams(TCreateParams& params) override {
        TEDAClientMessageForm::CreateParams(params);
        params.WndParent = HostMainWindow();
    }
};

}  // namespace

// ---------------------------------------------------------------------------

TServerDialog::TServerDialog(TComponent* owner) : TForm(owner) {}

TServerDialog::~TServerDialog() {
    // The platform's pending window messages once the form is gone.
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
}

// Style is replaced as a whole while ExStyle is only added to. The caption's help button shows
// only on a window without minimize and maximize boxes, and the assigned style has neither.
void TServerDialog::CreateParams(TCreateParams& params) {
    TForm::CreateParams(params);
    params.Style = WS_POPUP | WS_CAPTION | WS_SYSMENU | kModalFrame;
    params.ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_CONTEXTHELP;
    params.WndParent = HostMainWindow();
}

// WM_HELP ends here and never reaches TForm. WMHelp is not virtual, so a derived dialog that wants
// to act on F1 must override WndProc.
void TServerDialog::WndProc(TMessage& message) {
    if (message.Msg == WM_HELP) {
        WMHelp(message);
        return;
    }
    TForm::WndProc(message);
}

void TServerDialog::RunHelpTopic(const std::string& topic, bool popup) {
    // The qualifier is needed: the plain name would find the member function and hide the free
    // one.
    barbican::RunHelpTopic(HelpFileName, topic, popup);
}

TClientDialog::TClientDialog(TComponent* owner) : TServerDialog(owner) {
    HelpFileName = "Help\\Tolvar.HLP";
    // Inside this constructor virtual calls reach TClientDialog's own versions, and controls that
    // a derived constructor builds don't exist yet. That is why a derived dialog calls this again.
    ComponentsBuilt();
}

void TClientDialog::ComponentsBuilt() {
    SetUpComponentHandles();
    SetupHelpButtonClickEvent();
}

void TClientDialog::SetUpComponentHandles() {
    // Both handles are cleared first, so a repeated call can't keep a control that is no longer
    // there. If several controls match, the last one in component order wins.
    HelpButton = nullptr;
    PageControl = nullptr;
    for (int i = 0; i < ComponentCount(); ++i) {
        TComponent* c = Components(i);
        if (auto* button = dynamic_cast<TButton*>(c)) {
            const std::string caption = Upper(button->Caption());
            if (caption == "HELP" || caption == "&HELP") HelpButton = button;
        } else if (auto* pages = dynamic_cast<TXPCustomPageControl*>(c)) {
            PageControl = pages;
        }
    }
}

void TClientDialog::SetupHelpButtonClickEvent() {
    // The handler holds a plain this, so the button must not outlive the dialog. The call is
    // virtual, so a derived HelpButtonClickEvent gets the click.
    if (HelpButton) HelpButton->OnClick = [this](void* sender) { HelpButtonClickEvent(static_cast<TObject*>(sender)); };
}

void TClientDialog::HelpButtonClickEvent(TObject*) {
    std::string topic;
    GetHelpTopicString(topic);
    RunHelpTopic(topic, false);
}

void TClientDialog::GetHelpTopicString(std::string& topic) {
    std::string page;
    // With no page control or no active page the topic comes from the dialog's caption alone.
    if (PageControl && PageControl->ActivePage()) page = PageControl->ActivePage()->Caption();
    topic = HelpTopicString(Caption(), page);
}

// ---------------------------------------------------------------------------

TEDAClientMessageForm::TEDAClientMessageForm(TComponent* owner) : TForm(owner) {
    SetBorderStyle(bsDialog);
}

void TEDAClientMessageForm::HelpButtonClick(TObject*) {
    if (Application) Application->HelpContext(HelpContext());
}

// The caller owns the returned form, as MessageDialog does with its unique_ptr. Image, label and
// buttons are created with the form as owner and are freed with it.
TEDAClientMessageForm* CreateMessageDialog(const std::string& message, uint8_t kind, uint16_t buttons) {
    auto* form = new TOwnedMessageForm(nullptr);
    NONCLIENTMETRICS metrics{};
    // The system call checks this size, so it must be set beforehand. If the call or the font
    // creation fails, the form keeps its default font.
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        HFONT font = CreateFontIndirect(metrics.lfMessageFont);
        if (font) form->Font()->SetHandle(font);
    }
    TCanvas* canvas = form->Canvas();
    // The canvas needs the form's font before measuring, or the layout would not fit the text that
    // is shown.
    canvas->SetFont(form->Font());
    // 1. The dialog font's average letter.
    const TSize letters = canvas->TextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int w = letters.cx / 52, h = letters.cy;
    // 2. Spacing.
    const int hMargin = MulDivRound(8, w, 4), vMargin = MulDivRound(8, h, 8);
    // Sizes are in dialog units: a quarter of the letter width across, an eighth of its height
    // down. With w = 7 and h = 15 the margins are 14 and 15, the spacings 18 and 19, and a button
    // is 88 by 26 with gaps of 7.
    const int hSpacing = MulDivRound(10, w, 4), vSpacing = MulDivRound(10, h, 8);
    const int buttonWidth = MulDivRound(50, w, 4), buttonHeight = MulDivRound(14, h, 8);
    const int buttonSpacing = MulDivRound(4, w, 4);
    // 3. The text, word-wrapped in half the screen's width.
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // DT_CALCRECT draws nothing; it takes the width as the limit for wrapping and sets Right and
    // Bottom. Left and Top are 0, so these are the text's width and height.
    TRect text{0, 0, screenWidth / 2, 0};
    DrawTextA(canvas->Handle(), message.c_str(), static_cast<int>(message.size()), &text,
              DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
    const int textWidth = text.Right, textHeight = text.Bottom;
    // 4. With an icon.
    const bool icon = kind < mkCustom;
    int iconTextWidth = textWidth, iconTextHeight = textHeight;
    if (icon) {
        iconTextWidth += 32 + hSpacing;
        if (iconTextHeight < 32) iconTextHeight = 32;
    }
    // 5.-7. The button row and the form.
    int count = 0;
    for (int b = 0; b < 11; ++b) count += (buttons >> b) & 1;
    // There is one gap fewer than buttons: three buttons of 88 with gaps of 7 need 278. No buttons
    // need no width.
    const int groupWidth = count ? count * buttonWidth + (count - 1) * buttonSpacing : 0;
    const int clientWidth = (iconTextWidth > groupWidth ? iconTextWidth : groupWidth) + 2 * hMargin;
    form->SetClientWidth(clientWidth);
    form->SetClientHeight(iconTextHeight + buttonHeight + vSpacing + 2 * vMargin);
    // Width and Height include the window frame, so centring has to follow the setting of the
    // client size.
    form->SetLeft(screenWidth / 2 - form->Width() / 2);
    form->SetTop(screenHeight / 2 - form->Height() / 2);
    if (Application) form->SetCaption(Application->Title());
    // 8. The icon.
    if (icon) {
        // Indexed by kind, in the order of TEDAMessageKind; mkCustom and above never get here
        // because icon is false for them.
        static const uintptr_t kIcons[4] = {IDI_EXCLAMATION, IDI_HAND, IDI_ASTERISK, IDI_QUESTION};
        auto* image = new TImage(form);
        image->SetName("Image");
        image->SetParent(form);
        image->SetBounds(hMargin, vMargin, 32, 32);
        TIcon systemIcon;
        systemIcon.SetHandle(LoadIcon(nullptr, reinterpret_cast<const char*>(kIcons[kind])));
        image->Picture()->SetGraphic(&systemIcon);
    }
    // 9. The text.
    auto* label = new TLabel(form);
    label->SetName("Message");
    label->SetParent(form);
    label->SetWordWrap(true);
    label->SetCaption(message);
    // The difference is 0 without an icon and 32 + hSpacing with one, which moves the text to the
    // icon's right.
    label->SetBounds(iconTextWidth - textWidth + hMargin, vMargin, textWidth, textHeight);
    // 10. Default and cancel buttons.
    const int defaultBit = (buttons & mbtOK) ? 2 : (buttons & mbtYes) ? 0 : 5;
    // Both values are rows of kButtons. Yes with No makes Yes the default and No the cancel
    // button; OK alone is both. A chosen button that isn't in the set leaves that role empty.
    const int cancelBit = (buttons & mbtCancel) ? 3 : (buttons & mbtNo) ? 1 : 2;
    // 11. The buttons.
    int x = (clientWidth - groupWidth) / 2;
    // Below the row exactly vMargin remains, since the client height was summed from the same
    // parts.
    const int y = iconTextHeight + vMargin + vSpacing;
    for (int b = 0; b < 11; ++b) {
        if (!((buttons >> b) & 1)) continue;
        auto* button = new TButton(form);
        button->SetName(kButtons[b].name);
        button->SetParent(form);
        button->SetCaption(kButtons[b].caption);
        button->SetModalResult(kButtons[b].result);
        button->SetBounds(x, y, buttonWidth, buttonHeight);
        if (b == defaultBit) button->SetDefault(true);
        if (b == cancelBit) button->SetCancel(true);
        if (b == 10) button->OnClick = [form](void* sender) { form->HelpButtonClick(static_cast<TObject*>(sender)); };
        x += buttonWidth + buttonSpacing;
    }
    return form;
}

int MessageDialog(const std::string& message, const std::string& caption, uint8_t kind, uint16_t buttons,
                  int helpContext, int x, int y, const std::string& helpFile) {
    std::unique_ptr<TEDAClientMessageForm> form(CreateMessageDialog(message, kind, buttons));
    form->SetHelpContext(helpContext);
    form->HelpFileName = helpFile;
    // A negative coordinate keeps the centred position on that axis.
    if (x >= 0) form->SetLeft(x);
    if (y >= 0) form->SetTop(y);
    form->SetCaption(caption);
    return form->ShowModal();
}

int ShowMessageText(const std::string& message, const std::string& caption, uint8_t kind, uint16_t buttons) {
    std::string shown;
    // A single "&" would be taken as a shortcut mark, so "R&D" becomes "R&&D" and shows as "R&D".
    // DrawTextA measures the pair as one character too.
    for (char c : message) {
        shown += c;
        if (c == '&') shown += '&';
    }
    return MessageDialog(shown, caption, kind, buttons, -1, -1, -1, "");
}

void ShowError(const std::string& message) { ShowMessageText(message, "Vantor Console Error", mkError, mbtOK); }

bool RunHelpTopic(const std::string& helpFileName, const std::string& topic, bool popup) {
    std::string text = "FileName = " + helpFileName.substr(0, 255) + " | Topic = " + topic +
                       " | Popup = " + (popup ? "TRUE" : "FALSE");
    // The limit covers labels and values together, so a long file name leaves less room for what
    // follows. At most 255 characters go into the zeroed 256 bytes, which keeps a terminating NUL.
    text = text.substr(0, 255);
    char buffer[256] = {};
    std::memcpy(buffer, text.data(), text.size());
    // A writable buffer is needed because the host may write answers back; these are not read
    // here.
    return RunProcess("Client:RunHelpTopic", buffer, 255);
}

std::string HelpTopicString(const std::string& caption, const std::string& pageCaption) {
    size_t b = 0, e = caption.size();
    while (b < e && caption[b] == ' ') ++b;
    while (e > b && caption[e - 1] == ' ') --e;
    std::string topic;
    // For example "Import Options (PCB)" with page "Layers/Nets" gives
    // "ImportOptionsPCBLayersNets". strchr also finds the terminator, so NUL characters are
    // dropped as well.
    for (char c : caption.substr(b, e - b) + pageCaption)
        if (!std::strchr(" $(),-/?", c)) topic += c;
    return topic;
}

}  // namespace barbican
