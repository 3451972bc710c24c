/*
 * Keeps the records of a Layout file in one list per kind, cuts texts out of their bodies and
 * finds repeated track segments with a search tree. AddRecord is the way in: it puts name texts
 * into Names and moves other bodies into the list that ListOf picks. Records refer to names by
 * index, so Names must keep file order for NameAt to find the right text. The tree works apart
 * from the model and reports through Inserted whether the last segment was new.
 */
#include "OrcadFile.h"

#include <algorithm>

AnsiString BodyText(const TRecordBody* b, size_t offset, size_t maxLength) {
    if (!b || offset >= b->size()) return AnsiString();
    // The check above keeps offset below the size, so the subtraction cannot wrap. Offset 10 in a
    // 16-byte body leaves 6 bytes, even when maxLength is 32.
    const size_t room = std::min(maxLength, b->size() - offset);
    const char* start = reinterpret_cast<const char*>(b->data() + offset);
    const void* zero = std::memchr(start, 0, room);
    return AnsiString(start, zero ? static_cast<const char*>(zero) - start : room);
}

TOrcadRecordList* TOrcadPCB::ListOf(int16_t kind) {
    switch (kind) {
        case okGlobal: return &Globals;
        case okNetClass: return &NetClasses;
        case okParameter: return &Parameters;
        case okLayer: return &Layers;
        case okPadstack: return &Padstacks;
        case okFootprint: return &Footprints;
        case okPackage: return &Packages;
        case okComponent: return &Components;
        case okNet: return &Nets;
        case okConnection: return &Connections;
        case okObstacle: return &Obstacles;
        case okText: return &Texts;
        case okColour: return &Colours;
        case okAttribute: return &Attributes;
        case okHost: return &Hosts;
        case okError: return &Errors;
        case okPin: return &Pins;
        case okSpareVia: return &SpareVias;
        case okObstacleInstance: return &ObstacleInstances;
        default: return nullptr;
    }
}

TOrcadRecord* TOrcadPCB::AddRecord(TRecordBody body, int16_t kind) {
    if (kind == okName) {
        Names.push_back(BodyText(&body, 0, body.size()));
        return nullptr;
    }
    TOrcadRecordList* list = ListOf(kind);
    if (!list) return nullptr;
    // The list holds pointers to records, so the answered record stays in place when the list
    // grows later.
    list->push_back(std::make_unique<TOrcadRecord>(kind, std::move(body)));
    return list->back().get();
}

AnsiString TOrcadPCB::NameAt(int64_t i) const {
    if (i < 0 || i >= static_cast<int64_t>(Names.size())) return AnsiString();
    return Names[static_cast<size_t>(i)].substr(0, 255);
}

AnsiString LayerKindName(int32_t kind) {
    switch (kind) {
        case 1: return "Etch";
        case 2: return "Plane";
        case 4: return "Documentation";
        case 8: return "Jumper";
        case 16: return "Drill";
        case 32: return "Spare";
        default: return "Unknown";
    }
}

TTrackTree::TTrackTree(int32_t width, int32_t height) {
    Root = new TNode;
    Root->Keys[0] = Root->Keys[2] = width;
    Root->Keys[1] = Root->Keys[3] = height;
}

TTrackTree::~TTrackTree() {
    // An explicit stack replaces recursion, because ordered segments can make the tree one long
    // chain.
    std::vector<TNode*> pending{Root};
    while (!pending.empty()) {
        TNode* n = pending.back();
        pending.pop_back();
        if (!n) continue;
        for (TNode* c : n->Child) pending.push_back(c);
        delete n;
    }
}

TTrackTree::TNode* TTrackTree::Insert(TNode* node) {
    // Stages compare (low X, low Y), (high X, high Y), then (K5, K6).
    static constexpr int cStage[3][2] = {{0, 2}, {1, 3}, {4, 5}};
    TNode** link = &Root;
    while (*link) {
        TNode* at = *link;
        int child = -1;
        for (const auto& s : cStage) {
            const int32_t a = node->Keys[s[0]], b = node->Keys[s[1]];
            if (a == at->Keys[s[0]] && b == at->Keys[s[1]]) continue;
            const bool gx = a > at->Keys[s[0]], gy = b > at->Keys[s[1]];
            // The quadrant of the first stage that differs picks the child, and an equal
            // coordinate counts as not greater. Against a held (100, 80), a new (100, 90) gives gx
            // false and gy true, so child 2.
            child = (gy ? 2 : 0) + (gx ? 1 : 0);
            break;
        }
        if (child < 0) {
            Inserted = false;
            return at;
        }
        link = &at->Child[child];
    }
    *link = node;
    Inserted = true;
    return node;
}

bool TTrackTree::InsertKeys(int32_t lowX, int32_t highX, int32_t lowY, int32_t highY, int32_t k5, int32_t k6) {
    auto node = std::make_unique<TNode>();
    const int32_t keys[6] = {lowX, highX, lowY, highY, k5, k6};
    std::copy(std::begin(keys), std::end(keys), node->Keys);
    Insert(node.get());
    // A stored node now belongs to the tree. A repeat is still owned here and is freed on return.
    if (Inserted) node.release();
    return Inserted;
}
