/*
 * Gives dialogs their fonts, placement, Tab handling and help. Construction captures the host font
 * and the locale setting; Loaded fixes border style and fonts; AfterConstruction then centres the
 * dialog and lets remembered bounds override that position. Controls added later get their fonts
 * through WndProc and Notification. Help requests arrive in WndProc as F1 or as the caption
 * button's message, are mapped to a control's nearest form or frame, and are looked up in one of
 * two topic tables held by each form.
 */
#include "Rt_formsDialogs.h"

#include <iostream>

#include "RT_ClientAPI.h"
#include "RT_Runtime.h"
#include "Registry.h"
#include "Rt_forms.h"
#include "Rt_formsHooks.h"
#include "Rt_formsHost.h"
#include "SysUtils.h"
#include "WinGdi.h"
#include "XPThemeForm.h"
#include "WinTheme.h"
#include "XPUtils.h"

namespace {

bool IsKeyHeld(int key) { return GetKeyState(key) < 0; }

}  // namespace

// Form with help ------------------------------------------------------------------------

TFormWithHelp::TFormWithHelp(TComponent* owner) : TForm(owner), hostFont_(new TFont) {
    // Virtual calls made in a constructor run this class's versions, so overrides in derived
    // dialogs have no effect on these two flags.
    useHostFont_ = HostFontAvailable();
    useLocaleFonts_ = UsesSystemLocaleLanguage();
    if (useHostFont_) GetHostFont(hostFont_.get());
    helpEnabled_ = true;
}

TFormWithHelp::~TFormWithHelp() = default;

int TFormWithHelp::ShowModal() {
    // A modal loop would wait for input in test mode, so the dialog names itself on the output and
    // the process ends with code 1.
    if (IsTestModeOn()) {
        std::cout << "Running modal dialog " << ClassName() << " " << Caption() << std::endl;
        HaltProcess(1);
    }
    return TForm::ShowModal();
}

bool TFormWithHelp::HostFontAvailable() { return GetHostDialogFont().Valid; }

bool TFormWithHelp::UsesSystemLocaleLanguage() { return Host_GetUseSystemLocaleLanguage(); }

void TFormWithHelp::GetHostFont(TFont* font) {
    THostDialogFont host = GetHostDialogFont();
    // Without a valid host font the passed font keeps its values.
    if (!host.Valid) return;
    font->SetName(WideToAnsiString(host.Name));
    font->SetSize(host.Size);
    TFontStyles style;
    // The host packs its styles as bits: a Style of 5 is 1 + 4 and gives bold and underline.
    if (host.Style & 1) style.Include(fsBold);
    if (host.Style & 2) style.Include(fsItalic);
    if (host.Style & 4) style.Include(fsUnderline);
    if (host.Style & 8) style.Include(fsStrikeOut);
    font->SetStyle(style);
    font->SetColor(host.Color);
    font->SetCharset(static_cast<uint8_t>(host.Charset));
}

void TFormWithHelp::Loaded() {
    TForm::Loaded();
    if (useHostFont_) ApplyHostFont(this);
    SetShowHint(true);
}

// Works on this one component only; ApplyHostFontTree does the descent.
void TFormWithHelp::ApplyHostFont(TComponent* component) {
    TPublishedProperties properties;
    component->GetProperties(properties);
    for (const TPublishedProperty& p : properties)
        if (p.Font) p.Font->Assign(hostFont_.get());
}

void TFormWithHelp::ApplyHostFontTree(TControl* control) {
    if (!control) return;
    if (useHostFont_) ApplyHostFont(control);
    // Children are reached both by parent and by owner, because a control can be owned by one
    // component and sit inside another. A control found both ways is simply assigned the same font
    // twice.
    if (auto* w = dynamic_cast<TWinControl*>(control))
        for (int i = 0; i < w->ControlCount(); ++i) ApplyHostFontTree(w->Controls(i));
    for (int i = 0; i < control->ComponentCount(); ++i)
        if (auto* c = dynamic_cast<TControl*>(control->Components(i))) ApplyHostFontTree(c);
}

void TFormWithHelp::ApplyLocaleFontTree(TComponent* component) {
    // Not while the form is built: its fonts follow the locale once it is.
    if (!TranslationManagerActive() || !useLocaleFonts_ || useHostFont_) return;
    // Locale fonts also stay off when the host font is used, so the two font sources never compete
    // for the same control.
    if (IsLoading() || FrameworkLoadDepth() > 0) return;
    UpdateFontsTree(component);
}

AnsiString TFormWithHelp::GetHelpTopicName(TControl* control) { return control ? control->Name() : AnsiString(); }

// Forms and frames look in the form table and the HTML help file, other controls in the popup
// table and file. A control named Options gives the key Dlg_Options. A result of 0 means no topic,
// though helpFile is set even then.
int TFormWithHelp::GetHelpTopic(TControl* control, AnsiString& helpFile, AnsiString& topic) {
    bool container = dynamic_cast<TCustomForm*>(control) || dynamic_cast<TCustomFrame*>(control);
    helpFile = container ? HelpFileName() : PopupHelpFileName();
    topic.clear();
    if (!control) return 0;
    AnsiString key = "Dlg_" + GetHelpTopicName(control);
    if (container) return LookupTopic(key, "", topic, formTopicNames_, formTopicIds_, helpFile);
    return LookupTopic(key, "", topic, popupTopicNames_, popupTopicIds_, helpFile);
}

namespace {

bool IsContainer(TControl* c) { return dynamic_cast<TCustomForm*>(c) || dynamic_cast<TCustomFrame*>(c); }

// Searches depth first and returns the first nested form or frame that has a topic; a container is
// tested before its own children, and those before its next sibling.
TControl* FindHelpChild(TFormWithHelp* form, TControl* container) {
    auto* w = dynamic_cast<TWinControl*>(container);
    if (!w) return nullptr;
    for (int i = 0; i < w->ControlCount(); ++i) {
        TControl* c = w->Controls(i);
        AnsiString file, topic;
        if (IsContainer(c) && form->GetHelpTopic(c, file, topic) != 0) return c;
        if (TControl* found = FindHelpChild(form, c)) return found;
    }
    return nullptr;
}

TControl* NearestContainer(TControl* control) {
    for (TControl* c = control; c; c = c->Parent())
        if (IsContainer(c)) return c;
    return nullptr;
}

}  // namespace

void TFormWithHelp::ShowHelpForControl(TControl* control) {
    TControl* c = NearestContainer(control);
    // When the nearest container is missing or is the dialog itself, a nested page with its own
    // topic is preferred, as it describes more exactly what the user sees.
    if (!c || c->ClassName() == ClassName()) c = FindHelpChild(this, this);
    AnsiString file, topic;
    if (!c || GetHelpTopic(c, file, topic) == 0) {
        TControl* child = c ? FindHelpChild(this, c) : nullptr;
        c = child ? child : this;
    }
    int t = GetHelpTopic(c, file, topic);
    // A nested container without a topic falls back to the dialog's own; only if that fails too is
    // the general popup shown.
    if (t == 0 && c->ClassName() != ClassName()) t = GetHelpTopic(this, file, topic);
    if (t != 0) {
        ShowHtmlTopic(ChangeFileExt(file, ".chm"), topic, false);
        return;
    }
    TPoint mouse;
    GetCursorPos(&mouse);
    ShowPopupHelp(WindowHandle(), mouse, ResolveInstallFile("zypmaster.hlp"), 1);
}

void TFormWithHelp::ShowPopupHelpFor(HWND window, const TPoint& point) {
    StatusBarReset();
    TControl* control = TWinControl::FindControl(window);
    if (!control) return;
    AnsiString file = PopupHelpFileName();
    TControl* container = control->Parent() ? NearestContainer(control->Parent()) : nullptr;
    if (!container) container = this;
    // Copy counts from 1, so this drops the first letter of the class name: TOptionsForm becomes
    // OptionsForm.
    AnsiString classKey = Copy(container->ClassName(), 2, static_cast<int>(container->ClassName().size()));
    // Tries the container's name first, then its class key. For a button OkButton on OptionsForm1
    // of class TOptionsForm the keys are Dlg_OptionsForm1_OkButton, then Dlg_OptionsForm_OkButton.
    // The file is captured by reference, so a lookup that leads to another help file changes the
    // file shown below.
    auto lookup = [&](TControl* c) {
        AnsiString topic;
        int context = LookupTopic(c->Name(), container->Name(), topic, popupTopicNames_, popupTopicIds_, file);
        if (context <= 0 && !SameText(container->Name(), classKey))
            context = LookupTopic(c->Name(), classKey, topic, popupTopicNames_, popupTopicIds_, file);
        return context;
    };
    int context = lookup(control);
    // A control without an entry borrows its direct parent's, unless that parent is the container
    // itself.
    if (context == 0 && control->Parent() && control->Parent() != container) context = lookup(control->Parent());
    ShowPopupHelp(WindowHandle(), point, file, context);
}

void TFormWithHelp::WndProc(TMessage& m) {
    if (m.Msg == CM_CHILDKEY && m.WParam == VK_F1 && helpEnabled_) {
        // Remembers that F1 was dealt with here, so that the WM_HELP handled below does not open a
        // popup for the same key press.
        f1Handled_ = true;
        // F1 with a modifier is a host shortcut and is passed on with its modifier states.
        if (IsKeyHeld(VK_SHIFT) || IsKeyHeld(VK_CONTROL) || IsKeyHeld(VK_MENU))
            HostProcessKey(VK_F1, IsKeyHeld(VK_MENU), IsKeyHeld(VK_SHIFT), IsKeyHeld(VK_CONTROL));
        else
            ShowHelpForControl(reinterpret_cast<TControl*>(m.LParam));
        m.Result = 1;
        return;
    }
    if (m.Msg == WM_HELP && helpEnabled_) {
        auto* info = reinterpret_cast<const THelpInfo*>(m.LParam);
        if (info && info->ContextType == HELPINFO_WINDOW) {
            if (!f1Handled_) ShowPopupHelpFor(info->ItemHandle, info->MousePos);
            // Cleared after one message, so the next click with the help button is answered again.
            f1Handled_ = false;
            m.Result = 1;
            return;
        }
    }
    TForm::WndProc(m);
}

// Server dialog ----------------------------------------------------------------------------

TServerDialog::TServerDialog(TComponent* owner) : TFormWithHelp(owner) {}

void TServerDialog::AfterConstruction() {
    TFormWithHelp::AfterConstruction();
    AttachThemeForm(this);
    CenterOnActiveMonitor();
    // Must follow the centring, since stored bounds are meant to win over the default place.
    RestoreBounds();
}

void TServerDialog::Loaded() {
    TFormWithHelp::Loaded();
    // Taken before the style is replaced below; CreateParams and Resizable depend on it
    // afterwards.
    sizeable_ = BorderStyle() == bsSizeable;
    // A resizable dialog gets the dialog frame and keeps a sizing border.
    if (sizeable_) SetBorderStyle(bsDialog);
    // A window that already exists was made with the old style, so it is built again to pass
    // through CreateParams.
    if (HandleAllocated()) RecreateWnd();
    if (IsThemeActive() && IsAppThemed()) SetColor(clBtnFace);
    ApplyBorderIcons();
    ApplyHostFontTree(this);
}

void TServerDialog::CreateParams(TCreateParams& params) {
    TFormWithHelp::CreateParams(params);
    if (HasContextHelpButton())
        params.ExStyle |= WS_EX_CONTEXTHELP;
    else
        params.ExStyle &= ~WS_EX_CONTEXTHELP;
    if (sizeable_) params.Style |= WS_THICKFRAME;
    if (OwnedByHost()) {
        // With no host window the owner chosen by the base class stays.
        if (uintptr_t host = GetHostMainWindow()) params.WndParent = reinterpret_cast<HWND>(host);
    }
}

void TServerDialog::ApplyBorderIcons() {
    TRect before = ClientRect();
    SetBorderIcons(DialogBorderIcons());
    TRect after = ClientRect();
    // Changing the icons can change the frame, so the outer size is corrected to keep the client
    // area. If the client height falls from 300 to 296, the form grows by 4.
    SetBounds(Left(), Top(), Width() + before.Width() - after.Width(), Height() + before.Height() - after.Height());
}

void TServerDialog::CenterOnActiveMonitor() {
    if (!Screen) return;
    TMonitor* monitor = Screen->MonitorFromWindow(GetActiveWindow(), mdNearest);
    if (!monitor) return;
    TRect r = monitor->BoundsRect();
    // Adding both edges keeps the monitor's origin in the result: for a monitor from 1920 to 3840
    // and a width of 400, Left is (5760 - 400) / 2 = 2680.
    SetBounds((r.Left + r.Right - Width()) / 2, (r.Top + r.Bottom - Height()) / 2, Width(), Height());
}

bool TServerDialog::Resizable() const {
    return sizeable_ || BorderStyle() == bsSizeable || BorderStyle() == bsSizeToolWin;
}

void TServerDialog::RestoreBounds() {
    if (!RemembersBounds() || !Resizable()) return;
    // The settings key must be filled in before bounds are read or written under it.
    InitFormsKey();
    RestoreFormBounds(this, true, true);
}

void TServerDialog::SaveBounds() {
    if (!RemembersBounds() || !Resizable()) return;
    InitFormsKey();
    SaveFormBounds(this, true, true);
}

bool TServerDialog::CloseQuery() {
    bool canClose = TFormWithHelp::CloseQuery();
    // Saved only once closing is allowed; a refused close leaves the stored bounds alone.
    if (canClose) SaveBounds();
    return canClose;
}

void TServerDialog::DoShow() {
    TFormWithHelp::DoShow();
    ShowDynamicHelpFor(this, this);
}

void TServerDialog::CMShowingChanged(TMessage& m) {
    if (!Showing() || Position() == poDesigned) {
        TFormWithHelp::CMShowingChanged(m);
        return;
    }
    // Shown where the dialog placed itself, not where the platform would.
    IncludeFormState(fsShowing);
    // An exception from DoShow is handed to the application, so the window is still shown and the
    // form state below still completed.
    try {
        DoShow();
    } catch (const std::exception& e) {
        if (Application) Application->HandleException(e);
    }
    static constexpr int commands[] = {1, 7, 3};
    // The table is indexed by the window state, so its order has to match that enumeration.
    ShowWindow(WindowHandle(), commands[WindowState()]);
    ExcludeFormState(fsShowing);
    IncludeFormState(fsVisible);
}

void TServerDialog::CMDialogKey(TMessage& m) {
    if (m.WParam == VK_TAB && !IsKeyHeld(VK_MENU) && !IsKeyHeld(VK_CONTROL)) {
        TWinControl* from = nullptr;
        // Climbs from the focused window to the first one that belongs to a control of this
        // dialog, since focus may be in an inner window without a control. If none is found, the
        // active control is the starting point.
        for (HWND w = GetFocus(); w && !from; w = GetParent(w)) {
            TWinControl* c = TWinControl::FindControl(w);
            if (c && c != this && ContainsControl(c)) from = c;
        }
        SelectNext(from ? from : ActiveControl(), !IsKeyHeld(VK_SHIFT), true);
        m.Result = 1;
        return;
    }
    TFormWithHelp::CMDialogKey(m);
}

void TServerDialog::WndProc(TMessage& m) {
    // The base class handles the insertion first; fonts are then applied to the whole inserted
    // subtree.
    if (m.Msg == CM_CONTROLCHANGE && m.LParam == 1) {
        TFormWithHelp::WndProc(m);
        auto* control = reinterpret_cast<TControl*>(m.WParam);
        ApplyHostFontTree(control);
        ApplyLocaleFontTree(control);
        return;
    }
    TFormWithHelp::WndProc(m);
}

void TServerDialog::Notification(TComponent* component, TOperation operation) {
    TFormWithHelp::Notification(component, operation);
    // Skipped while loading, because Loaded applies the host font to the complete tree at the end.
    if (operation == opInsert && !IsLoading())
        if (auto* control = dynamic_cast<TControl*>(component)) {
            ApplyHostFontTree(control);
            ApplyLocaleFontTree(control);
        }
}

void TNoShadowHintWindow::CreateParams(TCreateParams& params) {
    THintWindow::CreateParams(params);
    constexpr UINT cDropShadow = 0x00020000;
    // Comes after the base call, which may set the flag that is cleared here.
    params.WindowClassStyle &= ~cDropShadow;
}

// Remembered bounds ---------------------------------------------------------------------------

void InitFormsKey() {
    // Filled once; a key that is already set is kept.
    if (FormsKey.empty()) FormsKey = GetVantorConsoleRegistryKey() + "\\Forms";
}
