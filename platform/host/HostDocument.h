// In-memory server documents and views of the host, the bases of the
// stand-in servers' documents (PCB, SCH, Hearth).
#pragma once

#include <string>
#include <vector>

#include "HostApi.h"

namespace host {

class HostDocument;

// Documents whose content the host keeps read and write their files through
// this: the host loads a document it opens and the save process writes it.
struct IHostDocumentFile : IUnknown {
    static constexpr GUID IID{0x9D0E51B7, 0x3C42, 0x4A8E, {0xB1, 0x6F, 0x27, 0x5A, 0xC0, 0x93, 0x4E, 0x11}};
    virtual HRESULT LoadFromFile(const WideString& path) = 0;
    virtual HRESULT SaveToFile(const WideString& path) = 0;
};

// A document the host can print for `quorin dump`: its content as readable
// text, one object a line, ending in a line feed.
struct IHostDocumentDump : IUnknown {
    static constexpr GUID IID{0x4F6A2C18, 0x91D3, 0x4B07, {0x8E, 0x5C, 0x33, 0x70, 0xA9, 0x1D, 0x62, 0xB4}};
    virtual HRESULT DumpToText(std::string& text) = 0;
};

class QUORIN_HOST_API HostDocumentView : public IServerDocumentView, public ComRefCount {
public:
    HostDocumentView(HostDocument* owner, WideString name, WideString parameters = {});
    QUORIN_IUNKNOWN_IMPL(IServerDocumentView, IServerView, IExternalForm)

    // IExternalForm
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
    // IServerView
    HRESULT GetViewName(WideString& name) override;
    HRESULT GetViewParameters(WideString& parameters) override;
    // IServerDocumentView
    HRESULT GetOwnerDocument(IServerDocument*& document) override;
    HRESULT UpdateView() override;

    const WideString& Name() const { return name_; }
    const WideString& Parameters() const { return parameters_; }
    void SetParameters(WideString parameters) { parameters_ = std::move(parameters); }
    int32_t RefreshCount() const { return refreshCount_; }
    bool Visible() const { return visible_; }
    HostDocument* Owner() const { return owner_; }
    void DetachOwner() { owner_ = nullptr; }

private:
    HostDocument* owner_;  // the document owns its views
    WideString name_;
    WideString parameters_;
    ComPtr<IExternalFormHolder> holder_;
    int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = false;
    int32_t refreshCount_ = 0;
};

class QUORIN_HOST_API HostDocument : public IServerDocument, public IHostDocumentFile, public ComRefCount {
public:
    // module: the server module that made the document (not counted: it owns its documents).
    HostDocument(IServerModule* module, WideString kind, WideString fileName);
    ~HostDocument() override;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return DoAddRef(); }
    ULONG Release() override { return DoRelease(); }

    // IServerDocument
    HRESULT SetModified(int32_t flag) override;
    HRESULT GetModified(bool& modified) override;
    HRESULT Focus() override;
    HRESULT GetFileName(WideString& path) override;
    HRESULT GetKind(WideString& kind) override;
    HRESULT GetCount(int32_t& viewCount) override;
    HRESULT SetFileName(const WideString& path) override;
    HRESULT GetServerModule(IServerModule*& module) override;
    HRESULT GetView(int32_t index, IServerDocumentView*& view) override;
    HRESULT NotifyViewsDestroyed() override;
    HRESULT BeforeExternalSave() override;
    HRESULT AfterExternalSave() override;
    HRESULT SetFileFormat(const WideString& format, int32_t& result) override;
    // IHostDocumentFile: the base keeps no content, so both only succeed.
    HRESULT LoadFromFile(const WideString& path) override;
    HRESULT SaveToFile(const WideString& path) override;

    HostDocumentView* AddView(const WideString& name, const WideString& parameters = {});
    const std::vector<ComPtr<HostDocumentView>>& Views() const { return views_; }
    const WideString& Kind() const { return kind_; }
    const WideString& FileName() const { return fileName_; }
    bool Modified() const { return modified_; }
    int32_t FocusCount() const { return focusCount_; }
    int32_t BeforeSaveCount() const { return beforeSave_; }
    int32_t AfterSaveCount() const { return afterSave_; }
    int32_t ViewsDestroyedCount() const { return viewsDestroyed_; }
    const WideString& FileFormat() const { return fileFormat_; }
    void DetachModule() { module_ = nullptr; }

    // While a document has a full path it holds that file's lock (see
    // HostDocumentLock.h); the lock goes when the document is closed or
    // renamed. HoldLock takes it again, for a file whose folder was made later.
    void HoldLock();
    bool HoldsLock() const { return !lockedPath_.empty(); }

private:
    IServerModule* module_;
    WideString kind_;
    WideString fileName_;
    bool modified_ = false;
    std::vector<ComPtr<HostDocumentView>> views_;
    int32_t focusCount_ = 0;
    int32_t beforeSave_ = 0;
    int32_t afterSave_ = 0;
    int32_t viewsDestroyed_ = 0;
    WideString fileFormat_;
    std::string lockedPath_;  // the path whose lock this document wrote

    void ReleaseLock();
};

}  // namespace host
