/*
 * Keeps documents and their views in memory: names, bounds, flags and counters, with nothing
 * drawn. Most calls run their body as a lambda through HostCall, which gives the HRESULT. A
 * document holds its views through ComPtr while they point back with a plain pointer, so it clears
 * that pointer before it lets them go. The file lock follows the file name: the constructor takes
 * it, SetFileName moves it, and NotifyViewsDestroyed or the destructor gives it up.
 */
#include "HostDocument.h"

#include "HostDocumentLock.h"
#include "HostErrors.h"
#include "HostServerModule.h"

namespace host {

// ---------------------------------------------------------------------------
// HostDocumentView

HostDocumentView::HostDocumentView(HostDocument* owner, WideString name, WideString parameters)
    : owner_(owner), name_(std::move(name)), parameters_(std::move(parameters)) {}

HRESULT HostDocumentView::SetHolder(IExternalFormHolder* holder) {
    return HostCall("IExternalForm.SetHolder", [&] { holder_ = holder; });
}
HRESULT HostDocumentView::Attach() {
    // Without a holder this still succeeds, but leaves the view hidden, even one that Show had
    // made visible.
    return HostCall("IExternalForm.Attach", [&] { visible_ = holder_ != nullptr; });
}
HRESULT HostDocumentView::Detach() {
    return HostCall("IExternalForm.Detach", [&] { visible_ = false; });
}
HRESULT HostDocumentView::GetBounds(int32_t& left, int32_t& top, int32_t& width, int32_t& height) {
    return HostCall("IExternalForm.GetBounds", [&] {
        left = left_;
        top = top_;
        width = width_;
        height = height_;
    });
}
HRESULT HostDocumentView::GetCaption(WideString& caption) {
    return HostCall("IExternalForm.GetCaption", [&] { caption = name_; });
}
HRESULT HostDocumentView::GetWindowHandle(HWND& handle) {
    return HostCall("IExternalForm.GetWindowHandle", [&] { handle = 0; });  // views have no window here
}
HRESULT HostDocumentView::Hide() {
    return HostCall("IExternalForm.Hide", [&] { visible_ = false; });
}
HRESULT HostDocumentView::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
    return HostCall("IExternalForm.SetBounds", [&] {
        left_ = left;
        top_ = top;
        width_ = width;
        height_ = height;
    });
}
HRESULT HostDocumentView::SetFocus() {
    return HostCall("IExternalForm.SetFocus", [&] {
        // With no current host the call succeeds and changes nothing.
        if (Host* h = CurrentHost()) h->SetCurrentView(this);
    });
}
HRESULT HostDocumentView::Show() {
    return HostCall("IExternalForm.Show", [&] { visible_ = true; });
}
HRESULT HostDocumentView::FocusFirstTabStop() { return S_OK; }

HRESULT HostDocumentView::GetViewName(WideString& name) {
    return HostCall("IServerView.GetViewName", [&] { name = name_; });
}
HRESULT HostDocumentView::GetViewParameters(WideString& parameters) {
    return HostCall("IServerView.GetViewParameters", [&] { parameters = parameters_; });
}
HRESULT HostDocumentView::GetOwnerDocument(IServerDocument*& document) {
    document = nullptr;
    // owner_ is null once the document has let its views go; the cast keeps a null pointer null.
    return HostCall("IServerDocumentView.GetOwnerDocument",
                    [&] { ComOut(&document, static_cast<IServerDocument*>(owner_)); });
}
HRESULT HostDocumentView::UpdateView() {
    return HostCall("IServerDocumentView.UpdateView", [&] { ++refreshCount_; });
}

// ---------------------------------------------------------------------------
// HostDocument

HostDocument::HostDocument(IServerModule* module, WideString kind, WideString fileName)
    : module_(module), kind_(std::move(kind)), fileName_(std::move(fileName)) {
    // Construction goes on when no lock can be had, for instance for a name without a full path;
    // HoldsLock tells the outcome.
    HoldLock();
}

HostDocument::~HostDocument() {
    ReleaseLock();
    // Others may still hold references to a view, which would otherwise keep a pointer to a
    // destroyed document.
    for (auto& v : views_) v->DetachOwner();
}

void HostDocument::HoldLock() {
    const std::string path = WideToAnsiString(fileName_);
    if (path == lockedPath_ && !path.empty()) {
        TakeDocumentLock(path);  // written again when it was removed meanwhile
        return;
    }
    // The old path's lock goes before the new one is asked for. A rename from /a/x.PcbDoc to
    // /b/x.PcbDoc gives up the lock in /a, then tries /b. When that fails, lockedPath_ stays empty
    // and a later HoldLock tries afresh.
    ReleaseLock();
    if (TakeDocumentLock(path)) lockedPath_ = path;
}

void HostDocument::ReleaseLock() {
    if (lockedPath_.empty()) return;
    // Goes by lockedPath_, not fileName_, because SetFileName has already stored the new name by
    // now. Clearing it afterwards makes a second call do nothing, as when the destructor follows
    // NotifyViewsDestroyed.
    ReleaseDocumentLock(lockedPath_);
    lockedPath_.clear();
}

HRESULT HostDocument::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Both bases derive from IUnknown, so the cast has to name one. IUnknown is answered through
    // IServerDocument each time, which gives callers one pointer to compare for identity.
    if (iid == IServerDocument::IID || iid == IUnknown::IID)
        *out = static_cast<IServerDocument*>(this);
    else if (iid == IHostDocumentFile::IID)
        *out = static_cast<IHostDocumentFile*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

HRESULT HostDocument::SetModified(int32_t flag) {
    return HostCall("IServerDocument.SetModified", [&] { modified_ = flag != 0; });
}
HRESULT HostDocument::GetModified(bool& modified) {
    return HostCall("IServerDocument.GetModified", [&] { modified = modified_; });
}
HRESULT HostDocument::Focus() {
    return HostCall("IServerDocument.Focus", [&] {
        // Counts the request even when there is no host or no view to bring forward; otherwise the
        // view added first becomes current.
        ++focusCount_;
        if (Host* h = CurrentHost(); h && !views_.empty()) h->SetCurrentView(views_.front().get());
    });
}
HRESULT HostDocument::GetFileName(WideString& path) {
    return HostCall("IServerDocument.GetFileName", [&] { path = fileName_; });
}
HRESULT HostDocument::GetKind(WideString& kind) {
    return HostCall("IServerDocument.GetKind", [&] { kind = kind_; });
}
HRESULT HostDocument::GetCount(int32_t& viewCount) {
    return HostCall("IServerDocument.GetCount", [&] { viewCount = static_cast<int32_t>(views_.size()); });
}
HRESULT HostDocument::SetFileName(const WideString& path) {
    return HostCall("IServerDocument.SetFileName", [&] {
        // The name must be stored before HoldLock, which reads fileName_ to choose the path. A
        // module that is null or no HostServerModule is not told of the rename.
        fileName_ = path;
        if (auto* m = dynamic_cast<HostServerModule*>(module_)) m->DocumentRenamed(this, path);
        HoldLock();
    });
}
HRESULT HostDocument::GetServerModule(IServerModule*& module) {
    module = nullptr;
    return HostCall("IServerDocument.GetServerModule", [&] { ComOut(&module, module_); });
}
HRESULT HostDocument::GetView(int32_t index, IServerDocumentView*& view) {
    view = nullptr;
    return HostCall("IServerDocument.GetView", [&] {
        // With two views, 0 and 1 are valid; -1 and 2 both fail, and view stays null.
        if (index < 0 || static_cast<size_t>(index) >= views_.size())
            throw HostFailure("View index " + std::to_string(index) + " is out of range");
        ComOut(&view, static_cast<IServerDocumentView*>(views_[index].get()));
    });
}
HRESULT HostDocument::NotifyViewsDestroyed() {
    return HostCall("IServerDocument.NotifyViewsDestroyed", [&] {
        ++viewsDestroyed_;
        ReleaseLock();  // the views go when the document is closed
        // Owners are cleared before the list, since a view held elsewhere lives on after clear().
        // From then on GetCount answers 0 and Focus finds no view.
        for (auto& v : views_) v->DetachOwner();
        views_.clear();
    });
}
HRESULT HostDocument::BeforeExternalSave() {
    return HostCall("IServerDocument.BeforeExternalSave", [&] { ++beforeSave_; });
}
HRESULT HostDocument::AfterExternalSave() {
    return HostCall("IServerDocument.AfterExternalSave", [&] { ++afterSave_; });
}
HRESULT HostDocument::SetFileFormat(const WideString& format, int32_t& result) {
    result = 0;
    // The format is only remembered for FileFormat(); result stays 0 whatever is passed.
    return HostCall("IServerDocument.SetFileFormat", [&] { fileFormat_ = format; });
}
HRESULT HostDocument::LoadFromFile(const WideString&) { return S_OK; }
HRESULT HostDocument::SaveToFile(const WideString&) { return S_OK; }

HostDocumentView* HostDocument::AddView(const WideString& name, const WideString& parameters) {
    // The list keeps the view alive and the caller gets a plain pointer. Later additions do not
    // move the view, as the vector holds only pointers to it.
    views_.push_back(ComPtr<HostDocumentView>(new HostDocumentView(this, name, parameters)));
    return views_.back().get();
}

}  // namespace host
