/*
 * Works out which objects of a schematic sheet are connected, by geometry alone, and lists the
 * files its sheet symbols name. The sheet comes from the "SCH" server, and its objects become
 * Items with their touching points and segments. A union-find over item indexes merges those that
 * touch, first along segments and then at shared places; each resulting group with a wire or bus
 * becomes a named net. When the sheet cannot be opened the results are empty, not an error.
 */
#include "HearthNets.h"

#include <numeric>

#include "HostApi.h"
#include "HostPointIndex.h"
#include "RT_ClientServerInterface.h"
#include "SchInterfaces.h"

namespace hearth {
namespace {

template <class T>
ComPtr<T> As(IUnknown* object) {
    // Gives an empty pointer for a null object or one without the interface, which lets callers
    // use it as a type test.
    ComPtr<T> out;
    if (object) object->QueryInterface(T::IID, reinterpret_cast<void**>(out.put()));
    return out;
}

ComPtr<ISch_Document> OpenSheet(const WideString& path) {
    host::Host* h = host::CurrentHost();
    if (!h) return nullptr;
    IServerModule* raw = nullptr;
    if (FAILED(h->Client()->GetServerModuleByName(u"SCH", raw)) || !raw) return nullptr;
    // attach takes over the reference the call handed out, without adding another; here and below,
    // wrapping it any other way would leak one.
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
    // The iterator goes back to the container that made it; the listed objects hold references of
    // their own and outlive it.
    container->SchIterator_Destroy(it.get());
    return list;
}

// What the net search needs of one object. Its index in the items list is its identity in the
// union-find and in the point index.
struct Item {
    void* handle = nullptr;
    int32_t kind = 0;
    WideString text;
    std::vector<TLocation> points;                          // where it touches
    std::vector<std::pair<TLocation, TLocation>> segments;  // wires and buses
};

// Whether objects of these kinds join when they touch: a bus only with buses
// and net labels; wires, pins, labels and the rest with all but buses.
bool Joinable(int32_t a, int32_t b) {
    // Two buses, or two objects that are not buses, always join. In a mixed pair the one that is
    // not a bus must be a net label.
    const bool busA = a == eSchBus, busB = b == eSchBus;
    if (busA == busB) return true;
    return (busA ? b : a) == eSchNetLabel;
}

// Returns the root that stands for i's group, halving the path as it climbs: with 3→2→1→0, Find(3)
// sets parent[3] to 1 and returns 0. Two items are in one group exactly when their roots are
// equal.
int Find(std::vector<int>& parent, int i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
}

}  // namespace

std::vector<SheetNet> ComputeSheetNets(const WideString& path) {
    std::vector<SheetNet> nets;
    ComPtr<ISch_Document> sheet = OpenSheet(path);
    // A schematic library is a document too, but has no nets.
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
            // Vertices count from 1, and n of them make n - 1 segments.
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
            // A pin connects at its far end, so its location is moved by its length; the two low
            // bits give the quarter turn. At (100, 200) with length 30 and orientation 2 the point
            // is (70, 200).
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
    // Pins need all levels, since they lie inside other objects. They come after the sheet's own
    // objects, and that order decides the order of nets and members.
    for (auto& o : Objects(sheet.get(), MkSet({eSchPin}), eIterateAllLevels)) add(o.get());

    std::vector<int> parent(items.size());
    std::iota(parent.begin(), parent.end(), 0);
    auto join = [&](size_t i, size_t j) { parent[Find(parent, int(i))] = Find(parent, int(j)); };
    // Two objects touch where a point of one is a point of the other or lies
    // on one of its segments (ends included): every point is indexed by its
    // place, and each segment finds the points on it.
    host::PointIndex index;
    for (size_t i = 0; i < items.size(); ++i)
        for (const TLocation& p : items[i].points) index.Add(p.X, p.Y, static_cast<uint32_t>(i));
    index.Build();
    // Finds touches in the middle of a segment: a wire ending at (50, 0) joins one from (0, 0) to
    // (100, 0). Wires that merely cross, with no point of either on the other, stay apart.
    for (size_t i = 0; i < items.size(); ++i)
        for (const auto& s : items[i].segments)
            index.ForEachOn(s.first.X, s.first.Y, s.second.X, s.second.Y, [&](const host::PointIndex::Point& p) {
                if (p.Id != i && Joinable(items[i].kind, items[p.Id].kind)) join(i, p.Id);
            });
    // Objects with a point at one place: all but buses join, buses join one
    // another, and a net label there joins both.
    index.ForEachPlace([&](const host::PointIndex::Point* first, const host::PointIndex::Point* last) {
        int bus = -1, other = -1, label = -1;
        for (auto* p = first; p != last; ++p) {
            const int32_t kind = items[p->Id].kind;
            int& lead = kind == eSchBus ? bus : other;
            if (lead < 0) lead = int(p->Id);
            else join(p->Id, size_t(lead));
            if (kind == eSchNetLabel && label < 0) label = int(p->Id);
        }
        // The label is already joined with the other side, so this link makes bus, label and any
        // wire there one net.
        if (bus >= 0 && label >= 0) join(size_t(bus), size_t(label));
    });

    // The nets in the order of their first member, each with its members in
    // the sheet's order.
    std::vector<int> netOfRoot(items.size(), -1);
    std::vector<SheetNet> found;
    std::vector<int> ranks;
    std::vector<bool> wired;
    // The kinds that can name a net, strongest first; the index is the rank, and 4 means not named
    // yet.
    const int32_t byRank[] = {eSchNetLabel, eSchPowerObject, eSchPort, eSchCrossSheetConnector};
    for (size_t i = 0; i < items.size(); ++i) {
        int& net = netOfRoot[size_t(Find(parent, int(i)))];
        if (net < 0) {
            net = int(found.size());
            found.emplace_back();
            ranks.push_back(4);
            wired.push_back(false);
        }
        const Item& item = items[i];
        SheetNet& into = found[size_t(net)];
        into.members.push_back(item.handle);
        if (item.kind == eSchWire || item.kind == eSchBus) wired[size_t(net)] = true;
        int& rank = ranks[size_t(net)];
        // Only a stronger kind replaces a name, so the first of equals wins: port "A" sets rank 2,
        // label "B" then sets 0, and a later label "C" finds nothing left to try. Empty texts do
        // not count.
        for (int r = 0; r < rank; ++r)
            if (item.kind == byRank[r] && !item.text.empty()) {
                into.name = item.text;
                rank = r;
            }
    }
    int unnamed = 0;
    for (size_t n = 0; n < found.size(); ++n) {
        // A group without a wire or bus, such as two pins that touch, is no net. It is skipped
        // before numbering, so the made-up names run N1, N2 without gaps.
        if (!wired[n]) continue;
        if (found[n].name.empty()) found[n].name = AnsiToWide("N" + std::to_string(++unnamed));
        nets.push_back(std::move(found[n]));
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
        // A symbol without a file name object is passed over.
        if (!symbol || FAILED(symbol->GetState_SheetFileName(file)) || !file) continue;
        ComPtr<ISch_SheetFileName> owned = ComPtr<ISch_SheetFileName>::attach(file);
        WideString text;
        owned->GetState_Text(text);
        // Empty and repeated names are kept, one entry per symbol, in the sheet's order.
        names.push_back(text);
    }
    return names;
}

}  // namespace hearth
