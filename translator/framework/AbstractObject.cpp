/*
 * Ties uncounted data objects to counted adapters that serve their interfaces. GetInterface makes
 * the adapter on the first request, from the class GetAdapterClass picks, and passes the question
 * to its QueryInterface. Object and adapter point at each other until the object's destructor cuts
 * the link; from then on CheckValid throws.
 */
#include "AbstractObject.h"

TAdaptedObject::~TAdaptedObject() {
    // Detached before the reference is dropped, because an adapter still held elsewhere survives
    // and would keep a dangling pointer.
    if (Adapter) Adapter->Detach();
    Adapter = nullptr;
}

bool TAdaptedObject::InheritsFrom(const TAdaptedClass* cls) const {
    for (const TAdaptedClass* c = ClassType(); c; c = c->Parent)
        if (c == cls) return true;
    return false;
}

HRESULT TAdaptedObject::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IUnknown::IID) {
        *out = static_cast<IUnknown*>(this);
        return S_OK;
    }
    return E_NOINTERFACE;
}

HRESULT TAdapterObject::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Both questions get the same pointer, so callers can compare IUnknown pointers for identity.
    if (iid == IAdapter::IID || iid == IUnknown::IID) {
        *out = static_cast<IAdapter*>(this);
        AddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}

HRESULT TAdapterObject::Detach() {
    Object = nullptr;
    return S_OK;
}

void TAdapterObject::CheckValid() const {
    if (!Object) throw EInvalidAccessToObject("Object accessed after being destroyed");
}

TAdapterClass TAdaptedObjectManager::GetAdapterClass(TAdaptedObject*) { return &NewAdapter<TAdapterObject>; }

bool TAdaptedObjectManager::GetInterface(TAdaptedObject* object, REFIID iid, void** intf) {
    if (!intf) return false;
    *intf = nullptr;
    if (!object) return false;
    if (!object->Adapter) {
        if (TAdapterClass adapterClass = GetAdapterClass(object))
            object->Adapter = static_cast<IAdapter*>(adapterClass(object));
    }
    if (!object->Adapter) return false;
    void* found = nullptr;
    if (FAILED(object->Adapter->QueryInterface(iid, &found)) || !found) return false;
    *intf = found;
    return true;
}

void TMappedAdaptedObjectManager::MapAdapterClass(const TAdaptedClass* objectClass, TAdapterClass adapterClass) {
    for (auto& entry : table_) {
        if (entry.first == objectClass) {
            // Mapping a class again replaces its adapter, and objects that already have one keep
            // it.
            entry.second = adapterClass;
            return;
        }
    }
    table_.emplace_back(objectClass, adapterClass);
}

TAdapterClass TMappedAdaptedObjectManager::GetAdapterClass(TAdaptedObject* object) {
    // Classes form the outer loop, so the nearest mapped ancestor wins whatever the order of the
    // table.
    for (const TAdaptedClass* c = object ? object->ClassType() : nullptr; c; c = c->Parent)
        for (const auto& entry : table_)
            if (entry.first == c) return entry.second;
    return TAdaptedObjectManager::GetAdapterClass(object);
}
