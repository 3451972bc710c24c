// The common base of every dialog of the plug-ins: owned by the host's main
// window, opened centred on the monitor of the active window, remembering
// size and place when resizable, in the host's dialog font, answering F1
// and the caption's help button, and refusing to run modally in the
// system's test mode.
#pragma once

#include <memory>
#include <vector>

#include "Classes.h"
#include "Forms.h"

// The help message's record (WM_HELP, lParam).
constexpr int HELPINFO_WINDOW = 1;
struct THelpInfo {
    int ContextType = HELPINFO_WINDOW;
    int CtrlId = 0;
    HWND ItemHandle = nullptr;
    DWORD ContextId = 0;
    TPoint MousePos;
};

// A help request of this library: what was asked to be shown, recorded for
// everyone who cannot see a help window.
struct THelpRequest {
    AnsiString Kind;   // "html" (a topic of a help file), "dynamic", "popup"
    AnsiString File;   // the help file
    AnsiString Topic;  // the page (html, dynamic) or the context number (popup)
};
const std::vector<THelpRequest>& HelpRequests();
void ClearHelpRequests();

class TFormWithHelp : public TForm {
public:
    explicit TFormWithHelp(TComponent* owner);
    ~TFormWithHelp() override;

    int ShowModal() override;
    // Every published font of the component is assigned from the host's
    // dialog font.
    void ApplyHostFont(TComponent* component);
    void ApplyHostFontTree(TControl* control);
    void ApplyLocaleFontTree(TComponent* component);

    virtual int GetHelpTopic(TControl* control, AnsiString& helpFile, AnsiString& topic);
    virtual AnsiString GetHelpTopicName(TControl* control);
    virtual void ShowHelpForControl(TControl* control);
    virtual bool HostFontAvailable();
    virtual bool UsesSystemLocaleLanguage();
    virtual void GetHostFont(TFont* font);

    bool HelpEnabled() const { return helpEnabled_; }
    void SetHelpEnabled(bool v) { helpEnabled_ = v; }
    bool UseHostFont() const { return useHostFont_; }
    bool UseLocaleFonts() const { return useLocaleFonts_; }
    TFont* HostFont() { return hostFont_.get(); }
    // The topic tables of the library's HTML and popup help files.
    TStringList* FormTopicIds() { return &formTopicIds_; }
    TStringList* PopupTopicIds() { return &popupTopicIds_; }

    // The popup help for the control of a window (the caption's help button).
    void ShowPopupHelpFor(HWND window, const TPoint& point);

protected:
    void Loaded() override;
    void WndProc(TMessage& message) override;

private:
    TStringList formTopicIds_, formTopicNames_, popupTopicIds_, popupTopicNames_;
    bool f1Handled_ = false;
    bool helpEnabled_ = false;
    bool useHostFont_ = false;
    bool useLocaleFonts_ = false;
    std::unique_ptr<TFont> hostFont_;
};

class TServerDialog : public TFormWithHelp {
public:
    explicit TServerDialog(TComponent* owner);

    void AfterConstruction() override;
    bool CloseQuery() override;
    bool Sizeable() const { return sizeable_; }
    void CenterOnActiveMonitor();
    void RestoreBounds();
    void SaveBounds();

    virtual int DialogHook() { return 0; }
    virtual TBorderIcons DialogBorderIcons() { return TBorderIcons{biSystemMenu, biHelp}; }
    virtual bool RemembersBounds() { return true; }
    virtual bool OwnedByHost() { return true; }
    virtual bool HasContextHelpButton() { return true; }
    virtual bool DialogHookTrue() { return true; }

protected:
    void Loaded() override;
    void CreateParams(TCreateParams& params) override;
    void WndProc(TMessage& message) override;
    void DoShow() override;
    void CMShowingChanged(TMessage& message) override;
    void CMDialogKey(TMessage& message) override;
    void Notification(TComponent* component, TOperation operation) override;
    void ApplyBorderIcons();
    bool Resizable() const;

private:
    bool sizeable_ = false;
};

// Keeps the caption icons the form was designed with.
class TServerDialogEx : public TServerDialog {
public:
    explicit TServerDialogEx(TComponent* owner) : TServerDialog(owner) {}
    TBorderIcons DialogBorderIcons() override { return BorderIcons(); }
};

// The base of every importer wizard form: no caption help button.
class TWizardDialog : public TServerDialogEx {
public:
    explicit TWizardDialog(TComponent* owner) : TServerDialogEx(owner) {}
    bool HasContextHelpButton() override { return false; }
};

// The library's hint window: without a drop shadow.
class TNoShadowHintWindow : public THintWindow {
public:
    explicit TNoShadowHintWindow(TComponent* owner) : THintWindow(owner) {}

protected:
    void CreateParams(TCreateParams& params) override;
};

// Dialog help: topic tables, lookups and the ways help is shown.
AnsiString HelpFileName();
AnsiString PopupHelpFileName();
// Looks key up in the table of the help file (loaded from its ".id" file on
// first use); with a prefix the key is "Dlg_" + prefix + "_" + key.
int LookupTopic(const AnsiString& key, const AnsiString& prefix, AnsiString& topic, TStringList& names,
                TStringList& table, AnsiString& helpFile);
int ResolveTopicReference(const AnsiString& reference, AnsiString& topic, AnsiString& helpFile);
// Reads a ".id" topic table into table and its references into names.
void LoadTopicTable(const AnsiString& idFile, TStringList& table, TStringList& names);
void ShowDynamicHelpFor(TFormWithHelp* form, TControl* control);
void ShowHtmlTopic(const AnsiString& helpFile, const AnsiString& topic, bool dynamic);
void ShowDynamicHelp(const AnsiString& address, bool force);
int HtmlHelpCall(HWND window, const AnsiString& helpFile, int command, const AnsiString& data);
void ShowPopupHelp(HWND window, const TPoint& point, const AnsiString& helpFile, int context);
// Frees the HTML help viewer library when it was loaded.
void ReleaseHtmlHelpViewer();

// The bounds of a form class under the forms settings key.
void RestoreFormBounds(TCustomForm* form, const AnsiString& className);
void SaveFormBounds(TCustomForm* form, const AnsiString& className);
