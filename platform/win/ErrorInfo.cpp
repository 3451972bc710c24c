/*
 * Keeps one error description per thread and passes it from the code that failed to its caller.
 * The failing side creates an object, fills it through ICreateErrorInfo, asks it for IErrorInfo
 * and hands that to SetErrorInfo; the caller then takes it out with GetErrorInfo, which leaves the
 * slot empty.
 */
#include "ErrorInfo.h"

namespace {

// One object serves both interfaces over the same fields, so what the setters store is what the
// getters answer. A single count in ComRefCount covers both.
class TErrorInfo final : public IErrorInfo, public ICreateErrorInfo, public ComRefCount {
public:
    QUORIN_IUNKNOWN_IMPL(IErrorInfo, ICreateErrorInfo)

    HRESULT GetGUID(GUID& guid) override { guid = guid_; return S_OK; }
    HRESULT GetSource(WideString& source) override { source = source_; return S_OK; }
    HRESULT GetDescription(WideString& description) override { description = description_; return S_OK; }
    HRESULT GetHelpFile(WideString& helpFile) override { helpFile = helpFile_; return S_OK; }
    HRESULT GetHelpContext(uint32_t& helpContext) override { helpContext = helpContext_; return S_OK; }

    HRESULT SetGUID(const GUID& guid) override { guid_ = guid; return S_OK; }
    HRESULT SetSource(const WideString& source) override { return Assign(source_, source); }
    HRESULT SetDescription(const WideString& description) override { return Assign(description_, description); }
    HRESULT SetHelpFile(const WideString& helpFile) override { return Assign(helpFile_, helpFile); }
    HRESULT SetHelpContext(uint32_t helpContext) override { helpContext_ = helpContext; return S_OK; }

private:
    // Copying a string may throw, and exceptions must not leave a COM-style method, so a failure
    // becomes a result code.
    static HRESULT Assign(WideString& field, const WideString& value) {
        try {
            field = value;
            return S_OK;
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    }

    GUID guid_ = GUID_NULL;
    WideString source_, description_, helpFile_;
    uint32_t helpContext_ = 0;
};

// Released when the thread ends, like the platform's per-thread record.
thread_local ComPtr<IErrorInfo> tErrorInfo;

}  // namespace

HRESULT CreateErrorInfo(ICreateErrorInfo** info) {
    if (!info) return E_POINTER;
    *info = nullptr;
    try {
        // The object starts with a count of 0; ComOut raises it to 1, which is the caller's
        // reference.
        ComOut<ICreateErrorInfo>(info, new TErrorInfo);
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

HRESULT SetErrorInfo(uint32_t reserved, IErrorInfo* info) {
    if (reserved != 0) return E_INVALIDARG;
    // Takes a reference on the new object and releases the previous one; nullptr just clears the
    // slot.
    tErrorInfo = info;
    return S_OK;
}

HRESULT GetErrorInfo(uint32_t reserved, IErrorInfo** info) {
    if (!info) return E_POINTER;
    *info = nullptr;
    if (reserved != 0) return E_INVALIDARG;
    // S_FALSE also counts as success for SUCCEEDED, so callers must check the pointer. Otherwise
    // detach moves the slot's own reference to the caller, without another AddRef.
    if (!tErrorInfo) return S_FALSE;
    *info = tErrorInfo.detach();
    return S_OK;
}
