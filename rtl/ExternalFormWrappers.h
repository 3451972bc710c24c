// The wrappers the options operations of a server module hand out: a form
// shown inside a window of the host (TExternalForm), as an options page
// (TOptionsPage) or as an options view of a document (TDocumentOptionsView),
// and the deferred freeing of a form that has no window (TDelayedDestroyer).
#pragma once

#include "RT_ClientServerInterface.h"
#include "Rt_formsDialogs.h"

class TForm;
class TDocumentOptionsView;

class TExternalForm : public IExternalForm, public ComRefCount {
public:
    // Takes the form (owned): its border goes, its activation event is
    // replaced by an empty one.
    TExternalForm(TForm* form, bool freeFormAtOnce);
    ~TExternalForm() override;
    QUORIN_IUNKNOWN_IMPL(IExternalForm)

    HRESULT SetHolder(IExternalFormHolder* holder) override;
    HRESULT Attach() override;
    HRESULT Detach() override;
    HRESULT GetBounds(int32_t& left, int32_t& top, int32_t& width, int32_t& height) override;
    HRESULT GetCaption(WideString& caption) override;
    HRESULT GetWindowHandle(HWND& handle) override;
    HRESULT Hide() override;
    HRESULT SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;
    HRESULT SetFocus() override;
    HRESULT Show() override;
    HRESULT FocusFirstTabStop() override;

    TForm* Form() const { return form_; }
    bool FreeFormAtOnce() const { return freeFormAtOnce_; }

protected:
    void DoDetach();

private:
    bool freeFormAtOnce_;
    TForm* form_;
    ComPtr<IExternalFormHolder> holder_;
};

// Frees a form once the message it posts to its own hidden window arrives,
// then itself.
class TDelayedDestroyer {
public:
    static constexpr uint32_t cDestroyMessage = 45089;  // 0xB021
    explicit TDelayedDestroyer(TForm* form);
    ~TDelayedDestroyer();
    TDelayedDestroyer(const TDelayedDestroyer&) = delete;
    TDelayedDestroyer& operator=(const TDelayedDestroyer&) = delete;

private:
    TForm* form_;
    HWND window_ = nullptr;
};

// An options page: the form answers IOptionsPage itself; each call is passed
// on to it. Freed at once with the wrapper.
class TOptionsPage final : public TExternalForm, public IOptionsPage {
public:
    explicit TOptionsPage(TForm* form) : TExternalForm(form, true) {}
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return DoAddRef(); }
    ULONG Release() override { return DoRelease(); }

    HRESULT GetModified(bool& modified) override;
    HRESULT SetModified(bool modified) override;
    HRESULT GetStateFromServer() override;
    HRESULT SetStateToServer() override;
    HRESULT GetNotificationCode(int32_t& code) override;
    HRESULT PostEditNotification() override;
    HRESULT SetDefaultState() override;

private:
    IOptionsPage* Page();
};

// The form of a document options view: a dialog that knows its view and
// answers the view's own nine calls (each does nothing by default).
class TDocumentOptionsForm : public TServerDialog {
public:
    explicit TDocumentOptionsForm(TComponent* owner) : TServerDialog(owner) {}
    // The view that shows this form (set by the view; not counted).
    TDocumentOptionsView* OptionsView = nullptr;

    virtual void SetViewTarget(const WideString& text);                          // 1
    virtual bool GetViewModified();                                              // 2
    virtual void LoadViewState();                                                // 3
    virtual void SaveViewState();                                                // 4
    virtual bool GetViewCanApply();                                              // 5
    virtual void SetViewDefaults();                                              // 6
    virtual void RefreshView();                                                  // 7
    virtual void SetViewValue(const WideString& name, const WideString& value);  // 8
    virtual void GetViewValue(const WideString& name, WideString& value);        // 9
};

// An options form shown as a document view; its form is freed through the
// host's rule (not at once). Its own calls go to the form's operations; a
// form that is not a TDocumentOptionsForm fails them, no form answers 0.
class TDocumentOptionsView final : public TExternalForm, public IDocumentOptionsView {
public:
    explicit TDocumentOptionsView(TForm* form);
    // The form, which may outlive the view, forgets it.
    ~TDocumentOptionsView() override;
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return DoAddRef(); }
    ULONG Release() override { return DoRelease(); }
    HRESULT SetHolder(IExternalFormHolder* h) override { return TExternalForm::SetHolder(h); }
    HRESULT Attach() override { return TExternalForm::Attach(); }
    HRESULT Detach() override { return TExternalForm::Detach(); }
    HRESULT GetBounds(int32_t& l, int32_t& t, int32_t& w, int32_t& h) override {
        return TExternalForm::GetBounds(l, t, w, h);
    }
    HRESULT GetCaption(WideString& c) override { return TExternalForm::GetCaption(c); }
    HRESULT GetWindowHandle(HWND& h) override { return TExternalForm::GetWindowHandle(h); }
    HRESULT Hide() override { return TExternalForm::Hide(); }
    HRESULT SetBounds(int32_t l, int32_t t, int32_t w, int32_t h) override {
        return TExternalForm::SetBounds(l, t, w, h);
    }
    HRESULT SetFocus() override { return TExternalForm::SetFocus(); }
    HRESULT Show() override { return TExternalForm::Show(); }
    HRESULT FocusFirstTabStop() override { return TExternalForm::FocusFirstTabStop(); }

    HRESULT SetViewTarget(const WideString& text) override;
    HRESULT GetViewModified(bool& modified) override;
    HRESULT LoadViewState() override;
    HRESULT SaveViewState() override;
    HRESULT GetViewCanApply(bool& canApply) override;
    HRESULT SetViewDefaults() override;
    HRESULT RefreshView() override;
    HRESULT SetViewValue(const WideString& name, const WideString& value) override;
    HRESULT GetViewValue(const WideString& name, WideString& value) override;

private:
    TDocumentOptionsForm* OptionsForm();
    template <class F>
    HRESULT Pass(F&& call);
};
