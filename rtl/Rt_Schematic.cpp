/*
 * Finds the host's schematic server and uses it to walk, collect, resolve and destroy schematic
 * objects. The list and find routines all go through ChildWalk, which owns the iterator's lifetime
 * and hands each child to a callback. Collected lists hold bare references, which
 * SchObjectFromReference turns back into interfaces through the server. A missing client, server
 * or object gives an empty result or no action, while a failing host call checked by OleCheck
 * raises. The last routine stands apart and derives a document's file name from its kind.
 */
#include "Rt_Schematic.h"

#include <functional>

#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "SysUtils.h"

namespace {

// Walks the children of the kinds: the iterator goes back to the object for
// destruction however the walk ends. visit answers false to stop.
void ChildWalk(ISch_BasicContainer* object, const TObjectSet& kinds,
               const std::function<bool(const ComPtr<ISch_BasicContainer>&)>& visit) {
    // A null object is visited as if it had no children, so the collecting routines answer an
    // empty list, not a null one.
    if (!object) return;
    ComPtr<ISch_Iterator> iterator;
    // A document makes its iterator through its own operation.
    if (ComPtr<ISch_Document> document = ComPtr<ISch_BasicContainer>(object).as<ISch_Document>())
        OleCheck(document->DocumentIterator_Create(*iterator.put()));
    else
        OleCheck(object->SchIterator_Create(*iterator.put()));
    if (!iterator) return;
    // Declared after the iterator pointer and before the item, so on every exit, exceptions
    // included, the item is released first, then the iterator is handed back, and only then is its
    // pointer let go. The owner is a plain pointer, so the caller must keep the object alive
    // during the walk.
    struct Handback {
        ISch_BasicContainer* owner;
        ISch_Iterator* iterator;
        ~Handback() { owner->SchIterator_Destroy(iterator); }
    } handback{object, iterator.get()};

    OleCheck(iterator->SetIteratorMode(0));
    OleCheck(iterator->AddObjectKindFilter(kinds));
    ComPtr<ISch_BasicContainer> item;
    OleCheck(iterator->FirstSchObject(*item.put()));
    while (item) {
        if (!visit(item)) return;
        OleCheck(iterator->NextSchObject(*item.put()));
    }
}

// Without a filter every visited child is taken. The callback always answers true, so the walk
// runs to the end.
std::unique_ptr<TList> Collect(ISch_BasicContainer* object, const TObjectSet& kinds,
                               const std::function<bool(const ComPtr<ISch_BasicContainer>&)>& wanted = nullptr) {
    auto list = std::make_unique<TList>();
    ChildWalk(object, kinds, [&](const ComPtr<ISch_BasicContainer>& item) {
        if (!wanted || wanted(item)) {
            TSchObjectHandle reference = nullptr;
            OleCheck(item->ObjectReference(reference));
            list->Add(reference);
        }
        return true;
    });
    return list;
}

// Children that do not answer the interface T are passed over even if their kind matches. The
// first match stops the walk, so later children of the same name are not seen.
template <class T>
ComPtr<T> FindByName(ISch_BasicContainer* object, int32_t kind, const AnsiString& name) {
    ComPtr<T> found;
    ChildWalk(object, MkSet({kind}), [&](const ComPtr<ISch_BasicContainer>& item) {
        ComPtr<T> candidate = item.as<T>();
        if (!candidate) return true;
        WideString itemName;
        OleCheck(candidate->GetState_Name(itemName));
        if (!SameText(WideToAnsiString(itemName), name)) return true;
        found = candidate;
        return false;
    });
    return found;
}

template <class T>
void Destroy(ComPtr<T>& object) {
    // The caller's pointer is emptied before anything can fail, so it is null afterwards even if
    // the server raises. The local one keeps the object alive until the server call has returned.
    ComPtr<T> doomed = std::move(object);
    object = nullptr;
    if (!doomed) return;
    // Without a schematic server there is nobody to destroy it: it is only let go.
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    if (!server) return;
    ComPtr<ISch_BasicContainer> basic = doomed.template as<ISch_BasicContainer>();
    if (basic) OleCheck(server->DestroySchObject(basic.get()));
}

}  // namespace

ComPtr<ISch_ServerInterface> GetSchServer() {
    ComPtr<IClient> client = GetClient();
    if (!client) return nullptr;
    ComPtr<IServerModule> module =
        ComFetch<IServerModule>([&](IServerModule*& m) { return client->GetServerModuleByName(u"SCH", m); });
    if (!module) return nullptr;
    return module.as<ISch_ServerInterface>();
}

// The server is looked up anew for each call and nothing is cached, so a null answer can also mean
// that the server is absent.
ComPtr<ISch_BasicContainer> SchObjectFromReference(void* reference) {
    if (!reference) return nullptr;
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    if (!server) return nullptr;
    return ComFetch<ISch_BasicContainer>(
        [&](ISch_BasicContainer*& o) { return server->GetSchObjectFromHandle(reference, o); });
}

ComPtr<ISch_Pin> FindSchPinByName(ISch_BasicContainer* object, const AnsiString& name) {
    return FindByName<ISch_Pin>(object, eSchPin, name);
}

ComPtr<ISch_Parameter> FindSchParameterByName(ISch_BasicContainer* object, const AnsiString& name) {
    return FindByName<ISch_Parameter>(object, eSchParameter, name);
}

std::unique_ptr<TList> GetSchChildObjects(ISch_BasicContainer* object, const TObjectSet& kinds) {
    return Collect(object, kinds);
}

std::unique_ptr<TList> ListSchObjects(ISch_BasicContainer* container, const TObjectSet& kinds) {
    return GetSchChildObjects(container, kinds);
}

std::unique_ptr<TList> GetSchImplementations(ISch_Component* component) {
    return Collect(component, MkSet({eSchImplementation}));
}

std::unique_ptr<TList> GetSchComponents(ISch_Document* document) { return Collect(document, MkSet({eSchComponent})); }

std::unique_ptr<TList> GetSchParameters(ISch_BasicContainer* object) { return Collect(object, MkSet({eSchParameter})); }

// The kind filter alone is not enough here: a child is listed only if it also answers ISch_Pin.
std::unique_ptr<TList> GetComponentPinList(ISch_Component* component) {
    return Collect(component, MkSet({eSchPin}),
                   [](const ComPtr<ISch_BasicContainer>& item) { return static_cast<bool>(item.as<ISch_Pin>()); });
}

void AddObjectsToSchContainer(ISch_BasicContainer* container, const TList* list) {
    if (!container || !list) return;
    for (int i = 0; i < list->Count(); ++i) {
        ComPtr<ISch_BasicContainer> object = SchObjectFromReference(list->Items(i));
        // An entry that no longer resolves is skipped and the rest are still added. A failing
        // AddSchObject raises instead, leaving the earlier ones in the container.
        if (!object) continue;
        OleCheck(container->AddSchObject(object.get()));
    }
}

void DestroySchObject(ComPtr<ISch_Component>& object) { Destroy(object); }
void DestroySchObject(ComPtr<ISch_Implementation>& object) { Destroy(object); }
void DestroySchObject(ComPtr<ISch_Parameter>& object) { Destroy(object); }

// The checks run from the cheapest to the rename: a name with ";" returns before the client is
// asked for anything.
AnsiString MakeFileNameForKind(const AnsiString& fileName, const AnsiString& kind) {
    if (fileName.find(';') != AnsiString::npos) return fileName;
    ComPtr<IClient> client = GetClient();
    WideString fileKind, extension;
    if (client) {
        OleCheck(client->GetDocumentKindOfFile(AnsiToWide(fileName), fileKind));
        OleCheck(client->GetDefaultExtension(AnsiToWide(kind), extension));
    }
    const AnsiString ansiFileKind = WideToAnsiString(fileKind);
    // A library file is not accepted by its kind alone and goes on to the extension test. A PCBLIB
    // file wanted as PCBLIB therefore keeps its name only if its extension is the default one.
    if (!SameText(ansiFileKind, "PCBLIB") && !SameText(ansiFileKind, "SCHLIB") && SameText(ansiFileKind, kind))
        return fileName;
    const AnsiString wantedExtension = WideToAnsiString(extension);
    const AnsiString currentExtension = ExtractFileExt(fileName);
    if (SameText(currentExtension, "." + wantedExtension)) return fileName;
    AnsiString result = ChangeFileExt(fileName, "");
    // The old extension is kept for sheets only, without its dot, so "top.dsn" and "top.sch" do
    // not end up with the same name. The check for an empty extension keeps substr(1) within
    // range.
    if (SameText(kind, "SCH") && !currentExtension.empty()) result += "_" + currentExtension.substr(1);
    return result + "." + wantedExtension;
}
