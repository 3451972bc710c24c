/*
 * Holds a parsed PADS design as a tree of items, each pointing to its parent, with a file
 * structure at the root that owns the board, layers, rules, CAM documents and logic sheets. Items
 * reach shared settings by climbing to that root, which is how rule lookup and mask oversizes work
 * without globals. The name lists own their objects and collect additions to sorted lists in a
 * queue, while a separate index answers name lookups at once. Reads by position first merge the
 * queue. Units, file version and layer data must be set before the values derived from them are
 * read, since several answers fall back to fixed defaults until then.
 */
#include "PadsModel.h"

#include <algorithm>
#include <typeinfo>

#include "PadsLogicModel.h"
#include "PadsPadStacks.h"
#include "PadsParts.h"
#include "PadsRules.h"
#include "PadsShapes.h"

// ---------------------------------------------------------------------------
// Item base

TPADSItem::TPADSItem(TPADSItem* parent) : Parent(parent) {}

TPADSItem::~TPADSItem() { Parent = nullptr; }

namespace {
// Allocated once and never freed, so the references handed out stay valid even while other statics
// are being destroyed at exit.
const AnsiString& NoText() {
    static const AnsiString* none = new AnsiString;
    return *none;
}
}  // namespace

// Returns a reference into the reuse record or to the shared empty string, so reading never
// creates the record.
const AnsiString& TPADSItem::ReuseName() const { return reuse_ ? reuse_->Name : NoText(); }
const AnsiString& TPADSItem::ReuseInstance() const { return reuse_ ? reuse_->Instance : NoText(); }

// Either setter may come first: the one that does creates the record, and the other then fills its
// own field without disturbing what is there.
void TPADSItem::SetReuseName(const AnsiString& name) {
    if (!reuse_) reuse_ = std::make_unique<TReuse>();
    reuse_->Name = name;
}

void TPADSItem::SetReuseInstance(const AnsiString& instance) {
    if (!reuse_) reuse_ = std::make_unique<TReuse>();
    reuse_->Instance = instance;
}

TPADSItem* TPADSItem::GetParent() const { return Parent; }
int32_t TPADSItem::GetLayer() const { return cPadsNoLayer; }
void TPADSItem::GetNetName(AnsiString& name) const { name.clear(); }
TPadsAbstractComplexPolygon* TPADSItem::GetOwnerShape() const { return nullptr; }
// With this base answer FindRule finds nothing, since no rule scope can match.
bool TPADSItem::MatchesScope(const TPadsRuleScope&) const { return false; }

// Scans the root's rules from the last to the first, so of several matching rules the one listed
// latest wins. The result is null when the item hangs under no file structure.
TPadsRule* TPADSItem::FindRule(uint8_t kind) const {
    // A plain item belongs to no scope.
    if (typeid(*this) == typeid(TPADSItem)) return nullptr;
    TPadsFileStructure* root = GetFileStructure(this);
    if (!root) return nullptr;
    TRulesList* rules = root->Rules->RuleList;
    for (int i = rules->Count() - 1; i >= 0; --i) {
        TPadsRule* rule = rules->Rule(i);
        // Rules not marked as translated are passed over even when their scope would match.
        if (!rule || rule->Kind != kind || !rule->Translated) continue;
        const uint8_t code = rule->ScopeCode;
        // Only rules with these five scope codes are compared; one with another code is skipped
        // before MatchesScope is asked.
        if (code != 1 && code != 3 && code != 5 && code != 7 && code != 9) continue;
        if (MatchesScope(rule->ForScope)) return rule;
    }
    return nullptr;
}

// The search starts with the item itself, so a file structure passed in is its own root. It gives
// null for a null item or a parent chain that ends elsewhere. The root comes back writable even
// from a const item, which lets const methods call its non-const members.
TPadsFileStructure* GetFileStructure(const TPADSItem* item) {
    while (item) {
        if (auto* root = dynamic_cast<const TPadsFileStructure*>(item)) return const_cast<TPadsFileStructure*>(root);
        item = item->GetParent();
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Owning lists

TList_AutoDestructItems::~TList_AutoDestructItems() {
    // Entries are deleted as TPadsObject, so only pointers of that family may be put in the list,
    // and nothing else may delete them while they are in it.
    for (int i = Count() - 1; i >= 0; --i) delete static_cast<TPadsObject*>(Items(i));
    items_.clear();
}

// Refusing duplicates here decides what AddPadsItemObject does with a repeated name: it deletes
// the new item instead of storing it.
TStringList_AutoDestructObjects::TStringList_AutoDestructObjects(bool acceptDuplicates, bool sorted) {
    SetDuplicates(acceptDuplicates ? dupAccept : dupError);
    if (sorted) SetSorted(true);
}

TStringList_AutoDestructObjects::~TStringList_AutoDestructObjects() {
    // Queued items are not yet in the base list, so both places must be emptied or the queued ones
    // would leak. The base methods are called by qualified name to keep Flush from merging entries
    // that are about to go.
    for (size_t i = queued_.size(); i-- > 0;) delete queued_[i].Item;
    queued_.clear();
    for (int i = TStringList::GetCount() - 1; i >= 0; --i) {
        delete static_cast<TPadsObject*>(TStringList::GetObject(i));
        // Clearing the slot leaves no dangling pointer behind for the base class's own teardown.
        TStringList::PutObject(i, nullptr);
    }
}

// Index keys are upper case, so "gnd" and "GND" share one entry.
AnsiString TStringList_AutoDestructObjects::Key(const AnsiString& name) { return AnsiUpperCase(name); }

// Takes ownership of the item whatever the outcome. A refused duplicate is deleted and -1
// returned, so the caller must not touch the pointer after that answer.
int TStringList_AutoDestructObjects::AddPadsItemObject(const AnsiString& name, TPadsObject* item) {
    if (!Sorted()) {
        if (Duplicates() != dupAccept && IndexOf(name) >= 0) {
            delete item;
            return -1;
        }
        const int at = TStringList::AddObject(name, item);
        // emplace keeps an entry that is already there, so in an unsorted list with equal names
        // FindObject gives the one added first.
        index_.emplace(Key(name), item);
        return at;
    }
    // A sorted list does not insert at once, which would move entries on each add. The item goes
    // into the queue, and the index is updated now so that FindObject and the duplicate test
    // already see it.
    const AnsiString key = Key(name);
    if (Duplicates() != dupAccept) {
        if (index_.count(key)) {
            delete item;
            return -1;
        }
        index_.emplace(key, item);
    } else {
        // Among equal names the newest comes first in the order.
        index_[key] = item;
    }
    queued_.push_back({name, item});
    // A provisional position: with 3 entries stored and this one the second in the queue, the
    // answer is 3 + 2 - 1 = 4. The merge may place the item elsewhere, so don't keep this number
    // as its index.
    return static_cast<int>(TStringList::GetCount() + queued_.size()) - 1;
}

// Answers from the index alone and needs no merge. Null means either that the name is missing or
// that it was stored without an object.
TPadsObject* TStringList_AutoDestructObjects::FindObject(const AnsiString& name) const {
    const auto it = index_.find(Key(name));
    return it == index_.end() ? nullptr : it->second;
}

// Merges the queue into the sorted list in one pass. It is const because the const readers call
// it, and it changes the arrangement of the entries but not which ones the list holds.
void TStringList_AutoDestructObjects::Flush() const {
    if (queued_.empty()) return;
    auto* self = const_cast<TStringList_AutoDestructObjects*>(this);
    std::vector<TQueued> queued;
    // The queue is swapped out before any other work, so an overridden method reached during the
    // merge finds it empty and returns from its own Flush at once.
    queued.swap(queued_);
    // The order of the string list: by its comparison; among equal names
    // (lists that accept duplicates) the later one first.
    std::vector<size_t> order(queued.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Sorts positions rather than the entries. Queued names R2, R1, R1 at positions 0, 1, 2 give
    // the order 2, 1, 0: both R1 come before R2, the later R1 ahead of the earlier.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const int c = CompareStrings(queued[a].Name, queued[b].Name);
        return c != 0 ? c < 0 : a > b;
    });
    // The stored entries are copied out first because the list is cleared and then refilled from
    // both sources.
    std::vector<TQueued> present;
    const int count = self->TStringList::GetCount();
    present.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        present.push_back({self->TStringList::Get(i), static_cast<TPadsObject*>(self->TStringList::GetObject(i))});
    self->TStringList::Clear();
    size_t p = 0, q = 0;
    while (p < present.size() || q < order.size()) {
        // On a tie the queued entry is taken, so a newer item lands before an older one of the
        // same name. This agrees with the index, which points to the newest.
        const bool takeQueued =
            q < order.size() && (p >= present.size() || CompareStrings(queued[order[q]].Name, present[p].Name) <= 0);
        const TQueued& next = takeQueued ? queued[order[q++]] : present[p++];
        // Appending in merged order keeps the list sorted without a search for each entry.
        self->InsertItem(self->TStringList::GetCount(), next.Name, next.Item);
    }
}

// Call only with an empty queue: the index is refilled from the base list alone, so queued items
// would drop out of it. The walk covers the whole list, which makes each edit that needs it cost
// time in proportion to the list's length.
void TStringList_AutoDestructObjects::RebuildIndex() {
    index_.clear();
    const int count = TStringList::GetCount();
    // The first of equal names in the order wins.
    for (int i = count - 1; i >= 0; --i)
        index_[Key(TStringList::Get(i))] = static_cast<TPadsObject*>(TStringList::GetObject(i));
}

int TStringList_AutoDestructObjects::Add(const AnsiString& s) { return AddObject(s, nullptr); }
int TStringList_AutoDestructObjects::AddObject(const AnsiString& s, void* object) {
    Flush();
    const int at = TStringList::AddObject(s, object);
    // In a sorted list the new entry may land ahead of an equal name and become the one to be
    // found, so the index is rebuilt. In an unsorted list it goes to the end, where an earlier
    // equal name keeps its place in the index.
    if (Sorted())
        RebuildIndex();
    else
        index_.emplace(Key(s), static_cast<TPadsObject*>(object));
    return at;
}
void TStringList_AutoDestructObjects::Clear() {
    Flush();
    TStringList::Clear();
    index_.clear();
}
// The index given refers to the merged order, so the queue has to go in before the entry is
// picked.
void TStringList_AutoDestructObjects::Delete(int index) {
    Flush();
    TStringList::Delete(index);
    RebuildIndex();
}
void TStringList_AutoDestructObjects::Exchange(int index1, int index2) {
    Flush();
    TStringList::Exchange(index1, index2);
}
// The base search sees merged entries only; without the flush a queued name would be reported as
// absent.
bool TStringList_AutoDestructObjects::Find(const AnsiString& s, int& index) const {
    Flush();
    return TStringList::Find(s, index);
}
int TStringList_AutoDestructObjects::IndexOf(const AnsiString& s) const {
    Flush();
    return TStringList::IndexOf(s);
}
int TStringList_AutoDestructObjects::IndexOfName(const AnsiString& name) const {
    Flush();
    return TStringList::IndexOfName(name);
}
int TStringList_AutoDestructObjects::IndexOfObject(const void* object) const {
    Flush();
    return TStringList::IndexOfObject(object);
}
void TStringList_AutoDestructObjects::Insert(int index, const AnsiString& s) {
    Flush();
    TStringList::Insert(index, s);
    RebuildIndex();
}
void TStringList_AutoDestructObjects::InsertObject(int index, const AnsiString& s, void* object) {
    Flush();
    TStringList::InsertObject(index, s, object);
    RebuildIndex();
}
void TStringList_AutoDestructObjects::Move(int curIndex, int newIndex) {
    Flush();
    TStringList::Move(curIndex, newIndex);
}
void TStringList_AutoDestructObjects::Sort() {
    Flush();
    TStringList::Sort();
}
void TStringList_AutoDestructObjects::CustomSort(TStringListSortCompare compare) {
    Flush();
    TStringList::CustomSort(compare);
}
// The first read after a run of adds pays for the merge and later reads pass straight through.
// Alternating adds and reads by position merges again each time, so add in batches where possible.
AnsiString TStringList_AutoDestructObjects::Get(int index) const {
    Flush();
    return TStringList::Get(index);
}
// Counting also merges. Code in this class that must leave the queue alone calls
// TStringList::GetCount instead.
int TStringList_AutoDestructObjects::GetCount() const {
    Flush();
    return TStringList::GetCount();
}
void* TStringList_AutoDestructObjects::GetObject(int index) const {
    Flush();
    return TStringList::GetObject(index);
}
// Renaming an entry changes its key and may uncover another entry of the old name, so the index is
// built afresh.
void TStringList_AutoDestructObjects::Put(int index, const AnsiString& s) {
    Flush();
    TStringList::Put(index, s);
    RebuildIndex();
}
void TStringList_AutoDestructObjects::PutObject(int index, void* object) {
    Flush();
    TStringList::PutObject(index, object);
    RebuildIndex();
}

// ---------------------------------------------------------------------------
// Layers and CAM documents

TPadsLayer::TPadsLayer(TPADSPCBBoard* board) : TPADSItem(board), Colors(new TPadsLayerColors) {}

TPadsLayer::~TPadsLayer() { delete Colors; }

// Makes the name unique by adding a number to the original name: a third document called "CAM"
// tries "CAM", then "CAM1", and is stored as "CAM2". The list keeps the document; the caller gets
// only a pointer to it.
TPADSCamDocument* TPADSCamDocumentList::AddDocument(const AnsiString& name) {
    AnsiString candidate = name;
    int index = 0;
    for (int n = 1; Find(candidate, index); ++n) candidate = name + IntToStr(n);
    auto* document = new TPADSCamDocument(candidate);
    AddObject(candidate, document);
    return document;
}

TPADSCamDocumentSection::TPADSCamDocumentSection(TPadsFileStructure* root)
    : TPADSItem(root), Documents(new TPADSCamDocumentList) {}

TPADSCamDocumentSection::~TPADSCamDocumentSection() { delete Documents; }

namespace {

// Starts from 0, so negative oversizes are ignored and a search without a match also gives 0. The
// callers further down read 0 as nothing found.
double LargestOversize(const TPADSCamDocumentList& documents, uint8_t plotType, uint8_t device, int32_t layer) {
    double result = 0;
    for (int i = 0; i < documents.Count(); ++i) {
        const TPADSCamDocument* d = documents.Document(i);
        if (d->PlotType != plotType || d->DeviceType != device || !d->HasLayer(layer)) continue;
        if (d->PadOversize > result) result = d->PadOversize;
    }
    return result;
}

}  // namespace

double TPADSCamDocumentSection::GetSolderMaskOversize(uint8_t device, int32_t side) const {
    TPadsFileStructure* root = GetFileStructure(this);
    if (!root) return 0;
    return LargestOversize(*Documents, 4, device, root->GetSolderMaskLayer(side));
}

double TPADSCamDocumentSection::GetPasteMaskOversize(uint8_t device, int32_t side) const {
    TPadsFileStructure* root = GetFileStructure(this);
    if (!root) return 0;
    return LargestOversize(*Documents, 3, device, root->GetPasteMaskLayer(side));
}

// Takes the larger of the two sides, so a value given for one side alone still counts.
double TPADSCamDocumentSection::SolderMaskOversizeForDevice(uint8_t device) const {
    const double top = GetSolderMaskOversize(device, cPadsLayerTop);
    const double bottom = GetSolderMaskOversize(device, cPadsLayerBottom);
    return top > bottom ? top : bottom;
}

// The order of devices is a priority, not a maximum: if device 2 gives 0 and device 1 gives 0.1,
// the answer is 0.1 even when device 0 holds 0.2. Device 3 is the last resort and its 0 is
// returned as it is.
double TPADSCamDocumentSection::SolderMaskOversize() const {
    for (uint8_t device : {uint8_t{2}, uint8_t{1}, uint8_t{0}}) {
        const double v = SolderMaskOversizeForDevice(device);
        if (v != 0) return v;
    }
    return SolderMaskOversizeForDevice(3);
}

// Same priority of devices as for the solder mask, but for the asked side alone; the other side
// never stands in.
double TPADSCamDocumentSection::PasteMaskOversize(int32_t side) const {
    for (uint8_t device : {uint8_t{2}, uint8_t{1}, uint8_t{0}}) {
        const double v = GetPasteMaskOversize(device, side);
        if (v != 0) return v;
    }
    return GetPasteMaskOversize(3, side);
}

// ---------------------------------------------------------------------------
// Board

TPADSPCBBoard::TPADSPCBBoard(TPadsFileStructure* root)
    : TPADSItem(root),
      Texts(new TList_AutoDestructItems),
      Lines(new TStringList_AutoDestructObjects(true)),
      Clusters(new TStringList_AutoDestructObjects),
      Vias(new TStringList_AutoDestructObjects),
      Jumpers(new TStringList_AutoDestructObjects),
      Signals(new TStringList_AutoDestructObjects),
      Footprints(new TStringList_AutoDestructObjects),
      PartTypes(new TStringList_AutoDestructObjects),
      Parts(new TStringList_AutoDestructObjects),
      Pours(new TStringList_AutoDestructObjects) {}

TPADSPCBBoard::~TPADSPCBBoard() {
    delete Texts;
    delete Lines;
    delete Clusters;
    delete Pours;
    delete Jumpers;
    delete Vias;
    delete Footprints;
    delete Parts;
    delete PartTypes;
    delete Signals;
}

TPadsPart* TPADSPCBBoard::GetPart(int index) const { return Parts->ItemAs<TPadsPart>(index); }
TPADSLine* TPADSPCBBoard::GetLine(int index) const { return Lines->ItemAs<TPADSLine>(index); }
TPadsSignal* TPADSPCBBoard::GetSignal(int index) const { return Signals->ItemAs<TPadsSignal>(index); }
TPadsPour* TPADSPCBBoard::GetPour(int index) const { return Pours->ItemAs<TPadsPour>(index); }
TPadsText* TPADSPCBBoard::GetText(int index) const { return Texts->ItemAs<TPadsText>(index); }

// The part type text may carry a decal after "@", which is cut off before the lookup: "RES@R0603"
// searches for "RES".
TPADSPartType* TPADSPCBBoard::FindPartType(const AnsiString& name) const {
    const size_t at = name.find('@');
    return PartTypes->FindAs<TPADSPartType>(at == AnsiString::npos ? name : name.substr(0, at));
}

TPADSFootPrint* TPADSPCBBoard::FindFootprint(const AnsiString& name) const {
    return Footprints->FindAs<TPADSFootPrint>(name);
}
TPadsSignal* TPADSPCBBoard::FindSignal(const AnsiString& name) const { return Signals->FindAs<TPadsSignal>(name); }
TPadsVia* TPADSPCBBoard::FindVia(const AnsiString& name) const { return Vias->FindAs<TPadsVia>(name); }
TPadsJumper* TPADSPCBBoard::FindJumper(const AnsiString& name) const { return Jumpers->FindAs<TPadsJumper>(name); }

// A decal written after "@" in the part's own text overrides the part type. Otherwise the
// alternate index picks one name from the type's colon-separated list. Null means that no decal
// could be settled or that no footprint has its name.
TPADSFootPrint* TPADSPCBBoard::GetPartFootprint(const TPadsPart* part) const {
    if (!part) return nullptr;
    const AnsiString& text = part->PartTypeText;
    const size_t at = text.find('@');
    // There is no falling back to the part type here: an unknown decal name after "@" gives null.
    if (at != AnsiString::npos) return FindFootprint(text.substr(at + 1));
    const TPADSPartType* type = FindPartType(text);
    if (!type) return nullptr;
    // A negative alternate index selects no decal.
    if (part->AltDecalIndex < 0) return nullptr;
    int position = 0;
    size_t start = 0;
    const AnsiString& names = type->DecalNames;
    AnsiString decal;
    // Walks the names by position. With "R0603:R0805:R1206" and index 1, the first colon at 5
    // moves start to 6, and the second piece, "R0805", is taken.
    for (;;) {
        const size_t colon = names.find(':', start);
        const AnsiString piece = names.substr(start, colon == AnsiString::npos ? AnsiString::npos : colon - start);
        if (position == part->AltDecalIndex) {
            decal = piece;
            break;
        }
        // An index past the last name ends here with the decal still empty, which gives null
        // below.
        if (colon == AnsiString::npos) break;
        start = colon + 1;
        ++position;
    }
    return decal.empty() ? nullptr : FindFootprint(decal);
}

// The value can only rise. A layer above the limit is ignored rather than cut down to it: with a
// limit of 30, a call with 40 changes nothing.
void TPADSPCBBoard::SetMaxRoutingLayer(int32_t layer) {
    const TPadsFileStructure* root = GetFileStructure(this);
    const int32_t limit = root ? root->LayerCount : 30;
    if (layer <= limit && layer > MaxRoutingLayer) MaxRoutingLayer = layer;
}

// Both walk methods end here, and the cursors are stored only for a connection really returned.
// For signals with 2, 0 and 1 connections the walk gives (0,0), (0,1), (2,0) and then null.
TPadsPinPairConnection* TPADSPCBBoard::ConnectionFrom(int32_t signal, int32_t connection) {
    // Signals without connections are passed over, so that the walk reaches
    // the connections of every later signal.
    while (signal >= 0 && signal < Signals->Count()) {
        TPadsSignal* s = GetSignal(signal);
        if (s && connection < s->ConnectionCount()) {
            SignalCursor = signal;
            ConnectionCursor = connection;
            return s->GetConnection(connection);
        }
        ++signal;
        connection = 0;
    }
    // Marks the walk as finished, so NextConnection keeps answering null until FirstConnection
    // starts again.
    SignalCursor = -1;
    ConnectionCursor = -1;
    return nullptr;
}

TPadsPinPairConnection* TPADSPCBBoard::FirstConnection() { return ConnectionFrom(0, 0); }

// The board has a single pair of cursors, so a second walk begun inside the first would move the
// outer one. Use FindConnection for lookups made during a walk.
TPadsPinPairConnection* TPADSPCBBoard::NextConnection() {
    if (SignalCursor == -1 || ConnectionCursor == -1) return nullptr;
    return ConnectionFrom(SignalCursor, ConnectionCursor + 1);
}

// The two pins match in either order. The search goes through the signals one by one and stops at
// the first match, so its cost grows with the whole netlist.
TPadsPinPairConnection* TPADSPCBBoard::FindConnection(const AnsiString& pinA, const AnsiString& pinB) const {
    // The walk's own cursors belong to the translator; this search keeps its own.
    for (int s = 0; s < Signals->Count(); ++s) {
        const TPadsSignal* signal = GetSignal(s);
        for (int c = 0; c < signal->ConnectionCount(); ++c) {
            TPadsPinPairConnection* connection = signal->GetConnection(c);
            if ((connection->PinA == pinA && connection->PinB == pinB) ||
                (connection->PinA == pinB && connection->PinB == pinA))
                return connection;
        }
    }
    return nullptr;
}

TPadsPinPairConnection* TPADSPCBBoard::FindConnectionByPair(const AnsiString& pair) const {
    AnsiString pinA, pinB;
    SplitPinPair(pair, pinA, pinB);
    return FindConnection(pinA, pinB);
}

// ---------------------------------------------------------------------------
// Root

TPadsFileStructure::TPadsFileStructure()
    : TPADSItem(nullptr),
      Board(new TPADSPCBBoard(this)),
      Layers(new TStringList_AutoDestructObjects(false, false)),
      Rules(new TPadsRulesCollection(this)),
      CamSection(new TPADSCamDocumentSection(this)),
      PlaneNets(new TStringList) {}

TPadsFileStructure::~TPadsFileStructure() {
    delete Layers;
    delete Board;
    delete Rules;
    delete CamSection;
    delete PlaneNets;
    // These vectors hold plain pointers and would not free the objects themselves.
    for (TPadsLogicField* f : LogicFields) delete f;
    for (TPadsLogicSheet* s : LogicSheets) delete s;
}

// The result is stored, so this must run again whenever the file version or the 250-layer flag
// changes. SetMaxRoutingLayer takes its limit from this count.
void TPadsFileStructure::UpdateLayerCount() { LayerCount = (FileVersion > 15 && Is250LayerFile) ? 250 : 30; }

// Version 15 still gives 30 and version 16 gives 64. Like the layer count, this is stored and goes
// stale if the version changes later.
void TPadsFileStructure::UpdateMaxRoutingLayerLimit() { MaxRoutingLayerLimit = FileVersion < 16 ? 30 : 64; }

// The factor turns file coordinates into units of 10000 per mil. An inch is 1000 mils, hence
// 10000000; a millimetre is that divided by 25.4, about 393700.787; and 38100 basic units make one
// mil. An unknown unit code leaves the former factor in place.
void TPadsFileStructure::SetFileUnits(uint8_t units) {
    FileUnits = units;
    switch (units) {
        case cPadsUnitsBasic: CoordinateFactor = 10000.0 / 38100.0; break;
        case cPadsUnitsMils: CoordinateFactor = 10000.0; break;
        case cPadsUnitsMetric: CoordinateFactor = 393700.78740157484; break;
        case cPadsUnitsInches: CoordinateFactor = 10000000.0; break;
        case cPadsUnitsNone: CoordinateFactor = 10000.0; break;
        default: break;
    }
    // The default origin depends on the factor and is reset on each call, so an origin read from
    // the file must be stored after the units are set.
    SetDefaultOrigin();
}

// The origin is kept in file units, so that multiplying by the factor gives 4.99995e8 in any unit.
// In mils it is 49999.5, in inches 49.9995.
void TPadsFileStructure::SetDefaultOrigin() {
    Parameters.OriginX = 4.99995e8 / CoordinateFactor;
    Parameters.OriginY = 4.99995e8 / CoordinateFactor;
}

TPadsLayer* TPadsFileStructure::GetLayer(int index) const { return Layers->ItemAs<TPadsLayer>(index); }

// Searches by the layer's own number, which need not be its position in the list.
TPadsLayer* TPadsFileStructure::FindLayer(int32_t number) const {
    for (int i = 0; i < Layers->Count(); ++i)
        if (GetLayer(i)->Number == number) return GetLayer(i);
    return nullptr;
}

// Null until the layers are loaded, even if some entries are already in the list.
TPadsLayer* TPadsFileStructure::FindLayerByName(const AnsiString& name) const {
    if (!LayersLoaded) return nullptr;
    for (int i = 0; i < Layers->Count(); ++i)
        if (GetLayer(i)->LayerName == name) return GetLayer(i);
    return nullptr;
}

// Once the layers are loaded, an unknown number gives an empty string. Before that a name is made
// up from the number: 1 gives "L1-Top Layer", and a number without a suffix gives just "L5".
AnsiString TPadsFileStructure::GetLayerName(int32_t number) const {
    if (LayersLoaded) {
        for (int i = Layers->Count() - 1; i >= 0; --i)
            if (GetLayer(i)->Number == number) return GetLayer(i)->LayerName;
        return AnsiString();
    }
    AnsiString name = "L" + IntToStr(number);
    const char* suffix = nullptr;
    switch (number) {
        case 1: suffix = "Top Layer"; break;
        case 21: suffix = "Solder Mask Top"; break;
        case 22: suffix = "Paste Mask Bottom"; break;
        case 23: suffix = "Paste Mask Top"; break;
        case 24: suffix = "Drill Drawing"; break;
        case 26: suffix = "Silk Screen Top"; break;
        case 27: suffix = "Assembly Drawing Top"; break;
        case 28: suffix = "Solder Mask Bottom"; break;
        case 29: suffix = "Silk Bottom"; break;
        case 30: suffix = "Assembly Drawing Bottom"; break;
        default:
            // The bottom layer has no fixed number, so the name depends on how far MaxRoutingLayer
            // has risen by the time of the call.
            if (number == Board->MaxRoutingLayer) suffix = "Botom Layer";
            break;
    }
    if (suffix) name += AnsiString("-") + suffix;
    return name;
}

namespace {

enum class TMaskKind { Paste, Solder, Assembly };

// Prefers the mask that the side's component layer names as its own, and turns to fixed numbers
// when the layers are not loaded or name none. A side other than top or bottom gives 0.
int32_t MaskLayer(const TPadsFileStructure& root, int32_t side, TMaskKind kind) {
    if (side != cPadsLayerTop && side != cPadsLayerBottom) return 0;
    if (root.LayersLoaded) {
        for (int i = 0; i < root.Layers->Count(); ++i) {
            const TPadsLayer* layer = root.GetLayer(i);
            if (layer->Component != "Y") continue;
            // Top is exactly layer 1, while the bottom is the first component layer in list order
            // with a higher number.
            const bool sideMatches = side == cPadsLayerTop ? layer->Number == 1 : layer->Number > 1;
            if (!sideMatches) continue;
            const AnsiString& associated = kind == TMaskKind::Paste    ? layer->AssociatedPasteMask
                                           : kind == TMaskKind::Solder ? layer->AssociatedSolderMask
                                                                       : layer->AssociatedAssembly;
            // A component layer that names no mask does not end the search; a later one on the
            // same side may still name it.
            if (associated.empty()) continue;
            if (const TPadsLayer* found = root.FindLayerByName(associated)) return found->Number;
            // A mask was named but no layer bears that name, so the search stops and the fixed
            // numbers apply.
            break;
        }
    }
    // These numbers agree with the default names in GetLayerName. Assembly has no default here, so
    // 0 tells the caller that there is no such layer.
    switch (kind) {
        case TMaskKind::Paste: return side == cPadsLayerTop ? 23 : 22;
        case TMaskKind::Solder: return side == cPadsLayerTop ? 21 : 28;
        case TMaskKind::Assembly: return 0;
    }
    return 0;
}

}  // namespace

int32_t TPadsFileStructure::GetPasteMaskLayer(int32_t side) const { return MaskLayer(*this, side, TMaskKind::Paste); }
int32_t TPadsFileStructure::GetSolderMaskLayer(int32_t side) const { return MaskLayer(*this, side, TMaskKind::Solder); }
int32_t TPadsFileStructure::GetAssemblyLayer(int32_t side) const {
    return MaskLayer(*this, side, TMaskKind::Assembly);
}

// Four spokes when exactly one of the two flag bits is set; with both or neither it is two. Flags
// of 2097152 give 4, and 6291456, which has both bits, gives 2.
int32_t TPadsFileStructure::GetThermalSpokeCount() const {
    const bool a = (Parameters.ThermalFlags & 2097152) != 0;
    const bool b = (Parameters.ThermalFlags & 4194304) != 0;
    return a != b ? 4 : 2;
}

TPadsNetClass* TPadsFileStructure::FindNetClass(const AnsiString& name) const {
    return Rules->NetClasses->FindAs<TPadsNetClass>(name);
}

TPadsPinPairGroup* TPadsFileStructure::FindPinPairGroup(const AnsiString& name) const {
    return Rules->PinPairGroups->FindAs<TPadsPinPairGroup>(name);
}

TPadsLogicField* TPadsFileStructure::GetLogicField(int index) const {
    Assert(index >= 0 && index < GetLogicFieldCount(), "TPadsFileStructure.GetLogicField index is out of range.");
    return LogicFields[static_cast<size_t>(index)];
}

// The structure takes ownership and deletes the field in its destructor, so add each field only
// once and don't delete it elsewhere.
void TPadsFileStructure::AddLogicField(TPadsLogicField* field) { LogicFields.push_back(field); }

// Sheets are numbered from 0 in the order in which they were added.
TPadsLogicSheet* TPadsFileStructure::GetSheet(int index) const {
    Assert(index >= 0 && index < GetSheetCount(), "TPadsFileStructure.GetSheet index is out of range.");
    return LogicSheets[static_cast<size_t>(index)];
}

// Ownership passes to the structure, as with the logic fields.
void TPadsFileStructure::AddSheet(TPadsLogicSheet* sheet) { LogicSheets.push_back(sheet); }
