// COM basics: GUIDs, result codes, IUnknown and a counted holder.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <utility>

#define QUORIN_EXPORT extern "C" __attribute__((visibility("default")))
#define QUORIN_API __attribute__((visibility("default")))

using HRESULT = int32_t;
using ULONG = uint32_t;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFF);
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);

inline constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline constexpr bool FAILED(HRESULT hr) { return hr < 0; }

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];

    constexpr bool operator==(const GUID& o) const {
        if (Data1 != o.Data1 || Data2 != o.Data2 || Data3 != o.Data3) return false;
        for (int i = 0; i < 8; ++i)
            if (Data4[i] != o.Data4[i]) return false;
        return true;
    }
    constexpr bool operator!=(const GUID& o) const { return !(*this == o); }
};
using IID = GUID;
using REFIID = const GUID&;

constexpr GUID GUID_NULL{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

struct IUnknown {
    static constexpr GUID IID{0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
    virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;  // released through Release, never deleted directly
};
using IInterface = IUnknown;

// A counted reference, the C++ form of an interface variable.
template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    ComPtr(T* p) : p_(p) { if (p_) p_->AddRef(); }
    ComPtr(const ComPtr& o) : p_(o.p_) { if (p_) p_->AddRef(); }
    ComPtr(ComPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    ComPtr(const ComPtr<U>& o) : p_(o.get()) { if (p_) p_->AddRef(); }
    ~ComPtr() { reset(); }

    ComPtr& operator=(const ComPtr& o) { ComPtr(o).swap(*this); return *this; }
    ComPtr& operator=(ComPtr&& o) noexcept { ComPtr(std::move(o)).swap(*this); return *this; }
    ComPtr& operator=(T* p) { ComPtr(p).swap(*this); return *this; }
    ComPtr& operator=(std::nullptr_t) { reset(); return *this; }

    void reset() { if (p_) { T* p = p_; p_ = nullptr; p->Release(); } }
    void swap(ComPtr& o) noexcept { std::swap(p_, o.p_); }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const ComPtr& o) const { return p_ == o.p_; }
    bool operator==(std::nullptr_t) const { return p_ == nullptr; }

    // Takes over a reference that the caller already owns (an out value).
    static ComPtr attach(T* p) { ComPtr r; r.p_ = p; return r; }
    T* detach() { T* p = p_; p_ = nullptr; return p; }
    // For out parameters: releases the current value first.
    T** put() { reset(); return &p_; }
    void** put_void() { reset(); return reinterpret_cast<void**>(&p_); }

    // QueryInterface by the target's IID; empty when not supported.
    template <class U>
    ComPtr<U> as() const {
        ComPtr<U> r;
        if (p_) p_->QueryInterface(U::IID, r.put_void());
        return r;
    }

private:
    T* p_ = nullptr;
};

// Hands out a counted reference through a raw out parameter.
template <class T>
inline void ComOut(T** out, T* value) {
    if (!out) return;
    *out = value;
    if (value) value->AddRef();
}

// Turns a failing result into an exception (declared here, defined by the
// runtime library of each module: platform/vcl SysUtils, EOleException).
void OleCheck(HRESULT hr);

// Reference counting for an object that implements one or more interfaces.
// Derive from the interfaces and from ComRefCount, and answer them in
// QueryInterface by GUID.
class ComRefCount {
public:
    virtual ~ComRefCount() = default;
    ULONG DoAddRef() { return ++refs_; }
    ULONG DoRelease() {
        ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }
    ULONG RefCount() const { return refs_; }

protected:
    std::atomic<ULONG> refs_{0};
};

// Implements the three IUnknown methods for a class that inherits one
// interface chain ending in IUnknown and ComRefCount, answering IUnknown and
// the listed interfaces. Usage inside the class body:
//   QUORIN_IUNKNOWN_IMPL(IFoo, IFooParent)
#define QUORIN_IUNKNOWN_IMPL(...)                                                  \
    HRESULT QueryInterface(REFIID iid, void** out) override {                     \
        if (!out) return E_POINTER;                                               \
        *out = nullptr;                                                           \
        if (::quorin_detail::QueryFirst<__VA_ARGS__>(this, iid, out)) return S_OK;\
        if (iid == IUnknown::IID) {                                               \
            *out = static_cast<::quorin_detail::FirstOf<__VA_ARGS__>*>(this);     \
            AddRef();                                                             \
            return S_OK;                                                          \
        }                                                                         \
        return E_NOINTERFACE;                                                     \
    }                                                                             \
    ULONG AddRef() override { return DoAddRef(); }                                \
    ULONG Release() override { return DoRelease(); }

namespace quorin_detail {
template <class First, class...>
struct FirstOfT { using type = First; };
template <class... Is>
using FirstOf = typename FirstOfT<Is...>::type;

template <class... Is, class Self>
bool QueryFirst(Self* self, REFIID iid, void** out) {
    bool found = false;
    ((!found && iid == Is::IID
          ? (*out = static_cast<Is*>(self), self->AddRef(), found = true)
          : false),
     ...);
    return found;
}
}  // namespace quorin_detail
