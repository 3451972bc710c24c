// Data objects and the adapters that hand out interfaces on them.
//
// The framework keeps its data (importer files, log reports, options, ...) in
// plain objects that their plug-in creates, owns and frees. Nobody outside
// holds such an object directly: every interface on it is served by one
// separate, reference-counted adapter. The two lifetimes stay apart: a data
// object dies when its owner frees it, whatever interfaces are still held;
// its adapter then lives on, detached, and answers 0x8000FFFF to every call
// ("Object accessed after being destroyed") instead of touching freed memory.
//
// Each plug-in keeps one adapted-object manager (a TAdaptedObjectManager
// subclass made at load, freed at unload) and hands out every interface on a
// data object through its GetInterface. The manager picks the adapter by the
// object's class, walking from the class towards the root, so a subclass of
// a mapped class gets its nearest mapped ancestor's adapter.
//
// Declaring classes:
//   class TMyFile : public TImporterFile {
//       QUORIN_ADAPTED_CLASS(TMyFile, TImporterFile)
//   public: ...
//   };
//   class TMyFileAdapter : public TImporterFileAdapterT<IMyFile> {
//   public:
//       using TImporterFileAdapterT::TImporterFileAdapterT;
//       QUORIN_ADAPTER_INTERFACES(TImporterFileAdapterT<IMyFile>, IMyFile)
//       HRESULT MyOperation(...) override { return Guarded([&] { ... }); }
//   };
//   manager.Map<TMyFile, TMyFileAdapter>();
#pragma once

#include <utility>
#include <vector>

#include "ComBase.h"
#include "SysUtils.h"

// Raised by an adapter whose object is gone.
QUORIN_EXCEPTION_CLASS(EInvalidAccessToObject, Exception);

struct IAdapter : IUnknown {
    static constexpr GUID IID{0x33478B7D, 0xD418, 0x443B, {0xAD, 0x94, 0x72, 0xFC, 0x9B, 0x80, 0x46, 0x7B}};
    // Clears the adapter's reference to its data object.
    virtual HRESULT Detach() = 0;  // 3
};

// The class of a data object as the managers see it: its name and its parent.
struct TAdaptedClass {
    const char* Name;
    const TAdaptedClass* Parent;
};

// Gives a data-object class its place in the class chain. Put it first in the
// class body.
#define QUORIN_ADAPTED_CLASS(Class, ParentClass)                                       \
public:                                                                                \
    static constexpr TAdaptedClass AdaptedClassInfo{#Class, &ParentClass::AdaptedClassInfo}; \
    const TAdaptedClass* ClassType() const override { return &AdaptedClassInfo; }     \
                                                                                       \
private:

// The base of every data object. Its IUnknown is not counted: AddRef and
// Release answer 1 and never free it; its owner frees it explicitly.
class TAdaptedObject : public IUnknown {
public:
    static constexpr TAdaptedClass AdaptedClassInfo{"TAdaptedObject", nullptr};

    TAdaptedObject() = default;
    TAdaptedObject(const TAdaptedObject&) = delete;
    TAdaptedObject& operator=(const TAdaptedObject&) = delete;
    // Detaches the adapter (when one was made), then releases it.
    virtual ~TAdaptedObject();

    virtual const TAdaptedClass* ClassType() const { return &AdaptedClassInfo; }
    const char* ClassName() const { return ClassType()->Name; }
    // True when the object's class is cls or derives from it.
    bool InheritsFrom(const TAdaptedClass* cls) const;

    // Only the interfaces the class declares itself; this base declares none
    // beyond IUnknown.
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }

    // The object's adapter once one was made; empty until then.
    ComPtr<IAdapter> Adapter;
};

// The base of every adapter: reference counted, answers IAdapter. The one
// constructor serves every adapter class; subclasses add interfaces and their
// operations, never fields that need construction.
class TAdapterObject : public IAdapter, public ComRefCount {
public:
    explicit TAdapterObject(TAdaptedObject* object) : Object(object) {}
    TAdapterObject(const TAdapterObject&) = delete;
    TAdapterObject& operator=(const TAdapterObject&) = delete;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return DoAddRef(); }
    ULONG Release() override { return DoRelease(); }
    HRESULT Detach() override;

    // Raises EInvalidAccessToObject "Object accessed after being destroyed"
    // when the object is gone.
    void CheckValid() const;

    // The adapted object; not owned; empty after Detach.
    TAdaptedObject* Object;

protected:
    // Runs an interface operation: checks the object first; any exception
    // becomes 0x8000FFFF.
    template <class F>
    HRESULT Guarded(F&& f) {
        return SafeCall([&] {
            CheckValid();
            f();
        });
    }
    // The object as the class the adapter was mapped for.
    template <class T>
    T* ObjectAs() const {
        return static_cast<T*>(Object);
    }
};

// Answers the listed interfaces of an adapter class and passes every other
// question to Parent (whose answers end with IAdapter and IUnknown). Put it
// in the public part of the class body.
#define QUORIN_ADAPTER_INTERFACES(Parent, ...)                                         \
    HRESULT QueryInterface(REFIID iid, void** out) override {                          \
        if (!out) return E_POINTER;                                                    \
        *out = nullptr;                                                                \
        if (::quorin_detail::QueryFirst<__VA_ARGS__>(this, iid, out)) return S_OK;     \
        return Parent::QueryInterface(iid, out);                                       \
    }                                                                                  \
    ULONG AddRef() override { return this->DoAddRef(); }                               \
    ULONG Release() override { return this->DoRelease(); }

// An adapter class: makes an adapter of that class for an object; nullptr
// stands for none.
using TAdapterClass = TAdapterObject* (*)(TAdaptedObject* object);

template <class Adapter>
TAdapterObject* NewAdapter(TAdaptedObject* object) {
    return new Adapter(object);
}

// Pairs data objects with adapters.
class TAdaptedObjectManager {
public:
    TAdaptedObjectManager() = default;
    TAdaptedObjectManager(const TAdaptedObjectManager&) = delete;
    TAdaptedObjectManager& operator=(const TAdaptedObjectManager&) = delete;
    virtual ~TAdaptedObjectManager() = default;

    // The adapter class for the object; the base answers TAdapterObject
    // itself, which offers IUnknown and IAdapter only.
    virtual TAdapterClass GetAdapterClass(TAdaptedObject* object);  // 0

    // intf := the interface iid of the object's adapter, making the adapter
    // on the first request (the object keeps it from then on). False with
    // intf empty for no object, no adapter class or an interface the
    // adapter does not offer; never raises for those.
    bool GetInterface(TAdaptedObject* object, REFIID iid, void** intf);

    template <class T>
    bool GetInterface(TAdaptedObject* object, ComPtr<T>& intf) {
        return GetInterface(object, T::IID, intf.put_void());
    }
    // For an out argument of an interface operation: one counted reference.
    template <class T>
    bool GetInterface(TAdaptedObject* object, T*& intf) {
        intf = nullptr;
        return GetInterface(object, T::IID, reinterpret_cast<void**>(&intf));
    }
};

// A manager with a table of object classes and their adapters. The walk
// goes from the object's class towards the root and takes the first class
// found in the table; with none, the base manager's answer.
class TMappedAdaptedObjectManager : public TAdaptedObjectManager {
public:
    void MapAdapterClass(const TAdaptedClass* objectClass, TAdapterClass adapterClass);
    template <class Object, class Adapter>
    void Map() {
        MapAdapterClass(&Object::AdaptedClassInfo, &NewAdapter<Adapter>);
    }
    TAdapterClass GetAdapterClass(TAdaptedObject* object) override;

private:
    std::vector<std::pair<const TAdaptedClass*, TAdapterClass>> table_;
};
