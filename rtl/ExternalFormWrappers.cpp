/*
 * Puts a VCL form behind COM interfaces, so that a host can place it in one of its own windows and
 * drive it through calls that return an HRESULT. Work on the form runs inside SafeCallReporting,
 * and failure codes from inner calls go through OleCheck, which raises, so both kinds of error
 * take one path. The base wrapper owns the form and keeps the host's holder; Attach asks that
 * holder for a window and detaching undoes the move. The two derived wrappers add their own calls,
 * which they pass to the form after a cast. A missing form counts as nothing to do, not as an
 * error.
 */
#include "ExternalFormWrappers.h"

#include <vector>

#include "ExtCtrls.h"
#include "ExternalForm.h"
#include "Forms.h"
#include "RT_ClientAPI.h"
#include "WinUser.h"

TExternalForm::TExternalForm(TForm* form, bool freeFormAtOnce) : freeFormAtOnce_(freeFormAtOnce), form_(form) {
    if (!form_) return;
    form_->SetBorderStyle(bsNone);
    form_->OnActivate = [](void*) {};
}

// Drops the holder, then clears form_ before the form is freed, so that anything reaching this
// wrapper during the freeing finds no form. With no client there is no host rule to ask, and the
// form is deleted on the spot.
TExternalForm::~TExternalForm() {
    holder_ = nullptr;
    if (!form_) return;
    TForm* form = form_;
    form_ = nullptr;
    ComPtr<IClient> client = GetClient();
    if (!client) {
        delete form;
        return;
    }
    bool hostFreesAtOnce = false;
    // A failed query counts as "do not free at once", which leaves the choice to freeFormAtOnce_.
    // Either flag alone is enough for an immediate delete.
    if (FAILED(client->GetFreeFormsAtOnce(hostFreesAtOnce))) hostFreesAtOnce = false;
    if (hostFreesAtOnce || freeFormAtOnce_)
        delete form;
    else if (form->HandleAllocated())
        form->Release();  // freed when its queued release message arrives
    else
        new TDelayedDestroyer(form);
}

// A new holder is only stored here; the form moves at the next Attach. A null holder also detaches
// the form, which the wrapper still owns.
HRESULT TExternalForm::SetHolder(IExternalFormHolder* holder) {
    return SafeCallReporting([&] {
        holder_ = holder;
        if (form_ && !holder) DoDetach();
    });
}

HRESULT TExternalForm::Attach() {
    return SafeCallReporting([&] {
        if (!form_) return;
        // The bounds are read before the window changes parent and set again at the end, so the
        // form keeps its position and size whichever branch runs.
        const int left = form_->Left(), top = form_->Top(), width = form_->Width(), height = form_->Height();
        if (holder_) {
            HWND window = nullptr;
            // A failure code raises here, before the form has been given a parent or shown.
            OleCheck(holder_->GetWindowHandle(window));
            form_->SetParentWindow(window);
            form_->Show();
            // The form's window lives in the host's one, made now or before.
            if (window && form_->HandleAllocated()) {
                ::SetParent(form_->Handle(), window);
                ::MoveWindow(form_->Handle(), left, top, width, height, true);
            }
        } else {
            form_->Hide();
        }
        form_->SetBounds(left, top, width, height);
    });
}

// Shared by Detach and SetHolder(nullptr), which both supply the SafeCallReporting around it. It
// leaves holder_ alone, so after a plain Detach the next Attach goes back to the same holder.
void TExternalForm::DoDetach() {
    if (!form_) return;
    // The window leaves the host's window; the form keeps it for a later
    // attach. Hiding a shown form runs its hide event; a hidden one gets it
    // here, so it runs once either way.
    if (form_->HandleAllocated()) ::SetParent(form_->Handle(), nullptr);
    if (form_->Visible())
        form_->Hide();
    else if (form_->OnHide)
        form_->OnHide(form_);
    form_->SetParentWindow(nullptr);
}

HRESULT TExternalForm::Detach() {
    return SafeCallReporting([&] { DoDetach(); });
}

HRESULT TExternalForm::GetBounds(int32_t& left, int32_t& top, int32_t& width, int32_t& height) {
    return SafeCallReporting([&] {
        // Zeroed first, so a wrapper without a form answers an empty rectangle and not whatever
        // the caller's variables held.
        left = top = width = height = 0;
        if (!form_) return;
        left = form_->Left(), top = form_->Top(), width = form_->Width(), height = form_->Height();
    });
}

HRESULT TExternalForm::GetCaption(WideString& caption) {
    return SafeCallReporting([&] { caption = form_ ? AnsiToWide(form_->Caption()) : WideString(); });
}

HRESULT TExternalForm::GetWindowHandle(HWND& handle) {
    // Handle() is read only when a window already exists; otherwise the answer is null.
    return SafeCallReporting([&] { handle = form_ && form_->HandleAllocated() ? form_->Handle() : nullptr; });
}

HRESULT TExternalForm::Hide() {
    return SafeCallReporting([&] {
        if (form_) form_->Hide();
    });
}

HRESULT TExternalForm::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
    return SafeCallReporting([&] {
        if (form_) form_->SetBounds(left, top, width, height);
    });
}

HRESULT TExternalForm::SetFocus() {
    return SafeCallReporting([&] {
        // A VCL form raises when it is focused while hidden or disabled, so these tests turn such
        // a request into a quiet no-op.
        if (form_ && form_->Visible() && form_->Enabled() && form_->CanFocus()) form_->SetFocus();
    });
}

HRESULT TExternalForm::Show() {
    return SafeCallReporting([&] {
        if (form_) form_->Show();
    });
}

HRESULT TExternalForm::FocusFirstTabStop() {
    return SafeCallReporting([&] {
        if (!form_) return;
        std::vector<TWinControl*> order;
        // The list comes in tab order, so the first control with TabStop set is the one wanted. If
        // there is none, the focus stays where it was.
        form_->GetTabOrderList(order);
        for (TWinControl* c : order)
            if (c->TabStop()) {
                c->SetFocus();
                return;
            }
    });
}

// ---------------------------------------------------------------------------

TDelayedDestroyer::TDelayedDestroyer(TForm* form) : form_(form) {
    window_ = AllocateHWnd([this](TMessage& m) {
        if (m.Msg != cDestroyMessage) {
            m.Result = DefWindowProc(window_, m.Msg, m.WParam, m.LParam);
            return;
        }
        // Runs the destructor, which frees the form and then the window; no member may be used
        // after it.
        delete this;
    });
    // Posted and not sent, so the caller's current work on the form can unwind before the form
    // goes.
    PostMessage(window_, cDestroyMessage, 0, 0);
}

TDelayedDestroyer::~TDelayedDestroyer() {
    delete form_;
    if (window_) DeallocateHWnd(window_);
}

// ---------------------------------------------------------------------------

HRESULT TOptionsPage::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // The class has two interface bases, each with its own IUnknown part. IUnknown is always
    // answered through IExternalForm, because COM compares that pointer to tell whether two
    // interfaces belong to one object.
    if (iid == IOptionsPage::IID)
        *out = static_cast<IOptionsPage*>(this);
    else if (iid == IExternalForm::IID || iid == IUnknown::IID)
        *out = static_cast<IExternalForm*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

// Casts across from the form's class to the interface it also implements. Call it inside
// SafeCallReporting, since a form without IOptionsPage raises.
IOptionsPage* TOptionsPage::Page() {
    auto* page = dynamic_cast<IOptionsPage*>(Form());
    if (!page) throw EIntfCastError("Interface not supported");
    return page;
}

HRESULT TOptionsPage::GetModified(bool& modified) {
    modified = false;
    if (!Form()) return S_OK;
    return SafeCallReporting([&] { OleCheck(Page()->GetModified(modified)); });
}
HRESULT TOptionsPage::SetModified(bool modified) {
    if (!Form()) return S_OK;
    return SafeCallReporting([&] { OleCheck(Page()->SetModified(modified)); });
}
HRESULT TOptionsPage::GetStateFromServer() {
    if (!Form()) return S_OK;
    return SafeCallReporting([&] { OleCheck(Page()->GetStateFromServer()); });
}
HRESULT TOptionsPage::SetStateToServer() {
    if (!Form()) return S_OK;
    return SafeCallReporting([&] { OleCheck(Page()->SetStateToServer()); });
}
HRESULT TOptionsPage::GetNotificationCode(int32_t& code) {
    // The code stays -1 when there is no form to ask.
    code = -1;
    if (!Form()) return S_OK;
    return SafeCallReporting([&] { OleCheck(Page()->GetNotificationCode(code)); });
}
HRESULT TOptionsPage::PostEditNotification() {
    if (!Form()) return S_OK;
    return SafeCallReporting([&] { OleCheck(Page()->PostEditNotification()); });
}
HRESULT TOptionsPage::SetDefaultState() {
    if (!Form()) return S_OK;
    return SafeCallReporting([&] { OleCheck(Page()->SetDefaultState()); });
}

HRESULT TDocumentOptionsView::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // One pointer serves all three ids, since IDocumentOptionsView carries the external form calls
    // too; the header forwards those to TExternalForm.
    if (iid == IDocumentOptionsView::IID || iid == IExternalForm::IID || iid == IUnknown::IID)
        *out = static_cast<IDocumentOptionsView*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

// ---------------------------------------------------------------------------

void TDocumentOptionsForm::SetViewTarget(const WideString&) {}
bool TDocumentOptionsForm::GetViewModified() { return false; }
void TDocumentOptionsForm::LoadViewState() {}
void TDocumentOptionsForm::SaveViewState() {}
bool TDocumentOptionsForm::GetViewCanApply() { return false; }
void TDocumentOptionsForm::SetViewDefaults() {}
void TDocumentOptionsForm::RefreshView() {}
void TDocumentOptionsForm::SetViewValue(const WideString&, const WideString&) {}
void TDocumentOptionsForm::GetViewValue(const WideString&, WideString&) {}

// Accepts any form, but only a TDocumentOptionsForm gets the link back to its view.
TDocumentOptionsView::TDocumentOptionsView(TForm* form) : TExternalForm(form, false) {
    if (auto* options = dynamic_cast<TDocumentOptionsForm*>(form)) options->OptionsView = this;
}

// Runs before the base destructor clears form_, so Form() still answers here. The comparison
// leaves the link alone if another view has since taken over the form.
TDocumentOptionsView::~TDocumentOptionsView() {
    auto* form = dynamic_cast<TDocumentOptionsForm*>(Form());
    if (form && form->OptionsView == this) form->OptionsView = nullptr;
}

TDocumentOptionsForm* TDocumentOptionsView::OptionsForm() {
    auto* form = dynamic_cast<TDocumentOptionsForm*>(Form());
    if (!form) throw EInvalidCast("Invalid class typecast");
    return form;
}

// Common path of the nine view calls: no form gives S_OK without running the call, and a form of
// the wrong class raises inside SafeCallReporting. Callers with an output set its default before
// Pass, so it is defined in both cases.
template <class F>
HRESULT TDocumentOptionsView::Pass(F&& call) {
    if (!Form()) return S_OK;
    return SafeCallReporting([&] { call(*OptionsForm()); });
}

HRESULT TDocumentOptionsView::SetViewTarget(const WideString& text) {
    return Pass([&](TDocumentOptionsForm& f) { f.SetViewTarget(text); });
}
HRESULT TDocumentOptionsView::GetViewModified(bool& modified) {
    modified = false;
    return Pass([&](TDocumentOptionsForm& f) { modified = f.GetViewModified(); });
}
HRESULT TDocumentOptionsView::LoadViewState() {
    return Pass([](TDocumentOptionsForm& f) { f.LoadViewState(); });
}
HRESULT TDocumentOptionsView::SaveViewState() {
    return Pass([](TDocumentOptionsForm& f) { f.SaveViewState(); });
}
HRESULT TDocumentOptionsView::GetViewCanApply(bool& canApply) {
    canApply = false;
    return Pass([&](TDocumentOptionsForm& f) { canApply = f.GetViewCanApply(); });
}
HRESULT TDocumentOptionsView::SetViewDefaults() {
    return Pass([](TDocumentOptionsForm& f) { f.SetViewDefaults(); });
}
HRESULT TDocumentOptionsView::RefreshView() {
    return Pass([](TDocumentOptionsForm& f) { f.RefreshView(); });
}
HRESULT TDocumentOptionsView::SetViewValue(const WideString& name, const WideString& value) {
    return Pass([&](TDocumentOptionsForm& f) { f.SetViewValue(name, value); });
}
HRESULT TDocumentOptionsView::GetViewValue(const WideString& name, WideString& value) {
    // The form's default GetViewValue does not touch the value, so this clearing is what makes an
    // unanswered name come back empty.
    value.clear();
    return Pass([&](TDocumentOptionsForm& f) { f.GetViewValue(name, value); });
}
