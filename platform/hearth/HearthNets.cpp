#include "HearthNets.h"

#include <numeric>

#include "HostApi.h"
#include "RT_ClientServerInterface.h"
#include "SchInterfaces.h"

namespace hearth {
namespace {

template <class T>
ComPtr<T> As(IUnknown* object) {
    ComPtr<T> out;
    if (object) object->QueryInterface(T::IID, reinterpret_cast<void**>(out.put()));
    return out;
}

ComPtr<ISch_Document> OpenSheet(const WideString& path) {
    host::Host* h = host::CurrentHost();
    if (!h) return nullptr;
    IServerModule* raw = nullptr;
    if (FAILED(h->Client()->GetServerModuleByName(u"SCH", raw)) || !raw) return nullptr;
    ComPtr<IServerModule> module = ComPtr<IServerModule>::attach(raw);
    ComPtr<ISch_ServerInterface> server = As<ISch_ServerInterface>(module.get());
    if (!server) return nullptr;
    ISch_Document* document = nullptr;
    if (FAILED(server->GetSchDocumentByPath(path, document)) || !document) return nullptr;
    return ComPtr<ISch_Document>::attach(document);
}

// The objects of the kinds below the container, at that depth.
std::vector<ComPtr<ISch_BasicContainer>> Objects(ISch_BasicContainer* container, const TObjectSet& kinds,
                                                 int32_t depth) {
    std::vector<ComPtr<ISch_BasicContainer>> list;
    ISch_Iterator* raw = nullptr;
    if (FAILED(container->SchIterator_Create(raw)) || !raw) return list;
    ComPtr<ISch_Iterator> it = ComPtr<ISch_Iterator>::attach(raw);
    it->AddObjectKindFilter(kinds);
    it->SetIteratorMode(depth);
    ISch_BasicContainer* object = nullptr;
    for (it->FirstSchObject(object); object; it->NextSchObject(object)) list.push_back(ComPtr<ISch_BasicContainer>::attach(object));
    container->SchIterator_Destroy(it.get());
    return list;
}

struct Item {
    void* handle = nullptr;
    int32_t kind = 0;
    WideString text;
    std::vector<TLocation> points;                          // where it touches
    std::vector<std::pair<TLocation, TLocation>> segments;  // wires and buses
};

bool OnSegment(TLocation p, TLocation a, TLocation b) {
    const int64_t cross = int64_t{b.X - a.X} * (p.Y - a.Y) - int64_t{b.Y - a.Y} * (p.X - a.X);
    if (cross != 0) return false;
    return std::min(a.X, b.X) <= p.X && p.X <= std::max(a.X, b.X) && std::min(a.Y, b.Y) <= p.Y &&
           p.Y <= std::max(a.Y, b.Y);
}

bool Touch(const Item& a, const Item& b) {
    const bool wireA = a.kind == eSchWire, wireB = b.kind == eSchWire;
    const bool busA = a.kind == eSchBus, busB = b.kind == eSchBus;
    if ((wireA && busB) || (busA && wireB)) return false;
    if ((busA && !busB && b.kind != eSchNetLabel) || (busB && !busA && a.kind != eSchNetLabel)) return false;
    for (const TLocation& p : a.points) {
        for (const TLocation& q : b.points)
            if (p == q) return true;
        for (const auto& s : b.segments)
            if (OnSegment(p, s.first, s.second)) return true;
    }
    for (const TLocation& p : b.points)
        for (const auto& s : a.segments)
            if (OnSegment(p, s.first, s.second)) return true;
    return false;
}

int Find(std::vector<int>& parent, int i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
}

}  // namespace

std::vector<SheetNet> ComputeSheetNets(const WideString& path) {
    std::vector<SheetNet> nets;
    ComPtr<ISch_Document> sheet = OpenSheet(path);
    if (!sheet || As<ISch_Lib>(sheet.get())) return nets;
    std::vector<Item> items;
    auto add = [&](ISch_BasicContainer* o) {
        Item item;
        o->GetState_ObjectId(item.kind);
        o->ObjectReference(item.handle);
        ComPtr<ISch_GraphicalObject> g = As<ISch_GraphicalObject>(o);
        if (!g) return;
        TLocation at;
        g->GetState_Location(at);
        if (ComPtr<ISch_Polygon> wire = As<ISch_Polygon>(o)) {
            int32_t n = 0;
            wire->GetState_VerticesCount(n);
            TLocation previous;
            for (int32_t i = 1; i <= n; ++i) {
                TLocation v;
                wire->GetState_Vertex(i, v);
                item.points.push_back(v);
                if (i > 1) item.segments.push_back({previous, v});
                previous = v;
            }
        } else if (ComPtr<ISch_Pin> pin = As<ISch_Pin>(o)) {
            int32_t length = 0, orientation = 0;
            pin->GetState_PinLength(length);
            pin->GetState_Orientation(orientation);
            switch (orientation & 3) {
            case 0: at.X += length; break;
            case 1: at.Y += length; break;
            case 2: at.X -= length; break;
            default: at.Y -= length; break;
            }
            item.points.push_back(at);
        } else if (ComPtr<ISch_Port> port = As<ISch_Port>(o)) {
            port->GetState_Name(item.text);
            item.points.push_back(at);
        } else {
            g->GetState_Text(item.text);
            item.points.push_back(at);
        }
        items.push_back(std::move(item));
    };
    for (auto& o : Objects(sheet.get(), MkSet({eSchWire, eSchBus, eSchNetLabel, eSchPowerObject, eSchPort,
                                               eSchCrossSheetConnector}),
                           eIterateFirstLevel))
        add(o.get());
    for (auto& o : Objects(sheet.get(), MkSet({eSchPin}), eIterateAllLevels)) add(o.get());

    std::vector<int> parent(items.size());
    std::iota(parent.begin(), parent.end(), 0);
    for (size_t i = 0; i < items.size(); ++i)
        for (size_t j = i + 1; j < items.size(); ++j)
            if (Touch(items[i], items[j])) parent[Find(parent, int(i))] = Find(parent, int(j));

    std::vector<int> order;  // roots in the order of their first member
    for (size_t i = 0; i < items.size(); ++i) {
        const int root = Find(parent, int(i));
        bool seen = false;
        for (int r : order) seen = seen || r == root;
        if (!seen) order.push_back(root);
    }
    int unnamed = 0;
    for (int root : order) {
        SheetNet net;
        bool wired = false;
        const int32_t byRank[] = {eSchNetLabel, eSchPowerObject, eSchPort, eSchCrossSheetConnector};
        int rank = 4;
        for (size_t i = 0; i < items.size(); ++i) {
            if (Find(parent, int(i)) != root) continue;
            const Item& item = items[i];
            net.members.push_back(item.handle);
            wired = wired || item.kind == eSchWire || item.kind == eSchBus;
            for (int r = 0; r < rank; ++r)
                if (item.kind == byRank[r] && !item.text.empty()) {
                    net.name = item.text;
                    rank = r;
                }
        }
        if (!wired) continue;
        if (net.name.empty()) net.name = AnsiToWide("N" + std::to_string(++unnamed));
        nets.push_back(std::move(net));
    }
    return nets;
}

std::vector<WideString> SheetSymbolFileNames(const WideString& path) {
    std::vector<WideString> names;
    ComPtr<ISch_Document> sheet = OpenSheet(path);
    if (!sheet) return names;
    for (auto& o : Objects(sheet.get(), MkSet({eSchSheetSymbol}), eIterateFirstLevel)) {
        ComPtr<ISch_SheetSymbol> symbol = As<ISch_SheetSymbol>(o.get());
        ISch_SheetFileName* file = nullptr;
        if (!symbol || FAILED(symbol->GetState_SheetFileName(file)) || !file) continue;
        ComPtr<ISch_SheetFileName> owned = ComPtr<ISch_SheetFileName>::attach(file);
        WideString text;
        owned->GetState_Text(text);
        names.push_back(text);
    }
    return names;
}

}  // namespace hearth
