/*
 * Builds the tables of default field values for the object kinds, and makes new objects that start
 * from them. MakeDefaults fills the tables at the first call of Defaults, and the look-up
 * functions then hand out pointers into them, so they must outlive every record that refers to
 * them. CreateWithDefaults copies a template record per kind, which NewRecord builds over the
 * kind's table and fills through SetDefaults. A pad's sizes and shapes per layer are a case apart:
 * their defaults are read from the pad's own side fields by SideDefaults. AddFootprint does not
 * use the template and sets just the name.
 */
#include "PcbDefaults.h"

#include <algorithm>
#include <array>
#include <memory>

#include "PcbSchema.h"

namespace qelpcb {

namespace {

// Host units: 10000 per mil.
constexpr int64_t Mil(int64_t n) { return n * 10000; }

// Sets fewer fields than the kind's table lists: a new pad gets no Rotation or Net here, though
// MakeDefaults has both. Kinds in neither switch are left as they are.
void SetDefaults(int kind, FieldMap& v) {
    const fld::Ids& f = fld::Get();
    auto set = [&](FieldId id, Value value) { v.Set(id, std::move(value)); };
    // Everything with a place starts at the origin.
    switch (kind) {
        case kTrack:
        case kFill:
        case kFromTo:
            set(f.X2, Value::Int(0));
            set(f.Y2, Value::Int(0));
            // Kinds with two ends take X2 and Y2 above and then X and Y with the others.
            [[fallthrough]];
        case kArc:
        case kPad:
        case kVia:
        case kText:
        case kComponent:
        case kCoordinate:
        case kDimension:
        case kEmbeddedBoard:
            set(f.X, Value::Int(0));
            set(f.Y, Value::Int(0));
            break;
        // Regions, polygons, rules and nets, among others, have no single place and get no
        // coordinates.
        default:
            break;
    }
    // These values repeat those in MakeDefaults and must change together with them. A track's
    // width is Mil(10), or 100000 units, in both; if one moved alone, new tracks would differ from
    // their default and a save would write the width as their own value.
    switch (kind) {
        case kTrack:
            set(f.Layer, Value::Int(1));
            set(f.Width, Value::Int(Mil(10)));
            break;
        case kArc:
            set(f.Layer, Value::Int(1));
            set(f.LineWidth, Value::Int(Mil(10)));
            set(f.EndAngle, Value::Real(360.0));
            break;
        case kFill:
        case kRegion:
        case kPolygon:
            set(f.Layer, Value::Int(1));
            break;
        case kPad:
            set(f.Layer, Value::Int(74));  // through the board
            for (FieldId s : {f.TopXSize, f.TopYSize, f.MidXSize, f.MidYSize, f.BotXSize, f.BotYSize})
                set(s, Value::Int(Mil(60)));
            set(f.HoleSize, Value::Int(Mil(30)));
            for (FieldId s : {f.TopShape, f.MidShape, f.BotShape}) set(s, Value::Int(1));
            set(f.StackMode, Value::Int(0));
            break;
        case kVia:
            set(f.Layer, Value::Int(74));
            set(f.Size, Value::Int(Mil(50)));
            set(f.HoleSize, Value::Int(Mil(28)));
            break;
        case kText:
            set(f.Layer, Value::Int(33));  // the top overlay
            set(f.Size, Value::Int(Mil(60)));
            set(f.Width, Value::Int(Mil(10)));
            set(f.StrokeFont, Value::Int(1));
            set(f.FontName, Value::Text("Arial"));
            set(f.Text, Value::Text(""));
            break;
        case kComponent:
            set(f.Layer, Value::Int(1));
            set(f.NameOn, Value::Int(1));
            set(f.CommentOn, Value::Int(0));
            break;
        case kRule:
            set(f.Scope1Expression, Value::Text("All"));
            set(f.Scope2Expression, Value::Text("All"));
            break;
        default:
            break;
    }
}

// The defaults of every kind, made once the fields are registered.
struct KindDefaults {
    // Indexed by kind, like any below, which stays false for a kind with no defaults so that
    // FieldDefaults can answer nullptr.
    std::array<DefaultTable, kKindSlots> fields;
    std::array<bool, kKindSlots> any{};
    DefaultTable planes;  // a pad's plane connections and their modes: none on every internal plane
    FieldId planeConnection = kNoField, planeConnectMode = kNoField;
};

// Gathers the defaults of each kind in the order written here, then sorts, trims and indexes them
// into tables. The result is not freed, since records keep pointers to the tables.
KindDefaults* MakeDefaults() {
    auto* d = new KindDefaults;
    std::array<std::vector<std::pair<FieldId, Value>>, kKindSlots> lists;
    // Every name is one the editor registers at start-up, so that the order
    // of fields stays that of their first use.
    auto add = [&](int kind, const char* name, Value v) {
        lists[static_cast<size_t>(kind)].emplace_back(InternField(name), std::move(v));
        d->any[static_cast<size_t>(kind)] = true;
    };
    auto zeros = [&](int kind, std::initializer_list<const char*> names) {
        for (const char* n : names) add(kind, n, Value::Int(0));
    };
    auto texts = [&](int kind, std::initializer_list<const char*> names) {
        for (const char* n : names) add(kind, n, Value::Text(""));
    };
    auto place = [&](int kind) { zeros(kind, {"X", "Y"}); };
    auto ends = [&](int kind) { zeros(kind, {"X", "Y", "X2", "Y2"}); };
    // Reference 0 means no net. The document reader turns file ids into store ids in a record's
    // own values alone, so a default reference has to stay 0.
    auto noNet = [&](int kind) { add(kind, "Net", Value::Ref(0)); };
    auto state = [&](int kind) { zeros(kind, {"StateFlags", "ObjectWord", "Moveable", "ObjectLink"}); };
    auto bits = [&](int kind) { zeros(kind, {"BitField2", "BitField3"}); };

    ends(kTrack);
    add(kTrack, "Layer", Value::Int(1));
    add(kTrack, "Width", Value::Int(Mil(10)));
    noNet(kTrack);
    state(kTrack);
    zeros(kTrack, {"TrackValue1", "TrackValue2", "TrackValue3"});
    bits(kTrack);

    place(kArc);
    add(kArc, "Layer", Value::Int(1));
    add(kArc, "LineWidth", Value::Int(Mil(10)));
    add(kArc, "Radius", Value::Int(0));
    add(kArc, "StartAngle", Value::Real(0.0));
    add(kArc, "EndAngle", Value::Real(360.0));
    noNet(kArc);
    state(kArc);
    zeros(kArc, {"ArcValue"});
    bits(kArc);

    place(kPad);
    add(kPad, "Layer", Value::Int(74));
    for (const char* size : {"TopXSize", "TopYSize", "MidXSize", "MidYSize", "BotXSize", "BotYSize"})
        add(kPad, size, Value::Int(Mil(60)));
    add(kPad, "HoleSize", Value::Int(Mil(30)));
    for (const char* shape : {"TopShape", "MidShape", "BotShape"}) add(kPad, shape, Value::Int(1));
    zeros(kPad, {"StackMode"});
    add(kPad, "Rotation", Value::Real(0.0));
    noNet(kPad);
    state(kPad);
    zeros(kPad, {"PadByte1", "PadByte2", "PadValue1", "PadByte3", "PadByte4", "PadValue2", "PadValue5", "PadValue3",
                 "PadValue4", "PadValue6", "PadFlagA", "PadFlagB"});
    texts(kPad, {"PadText1", "PadText2", "PadText3"});
    zeros(kPad, {"CacheByte1", "CacheValue1", "CacheValue2", "CacheValue3", "CacheByte2", "CacheValue4",
                 "PasteMaskExpansion", "SolderMaskExpansion", "CacheValue5", "CacheValue6", "CacheByte3",
                 "CacheByte4", "PasteMaskExpansionMode", "SolderMaskExpansionMode", "CacheByte5", "CacheByte6"});
    bits(kPad);

    // A via's table has none of the state or bit fields that tracks and pads get, so such a field
    // on a via has no default to fall back on.
    place(kVia);
    add(kVia, "Layer", Value::Int(74));
    add(kVia, "Size", Value::Int(Mil(50)));
    add(kVia, "HoleSize", Value::Int(Mil(28)));
    zeros(kVia, {"StackMode"});
    noNet(kVia);

    place(kText);
    add(kText, "Layer", Value::Int(33));
    add(kText, "Size", Value::Int(Mil(60)));
    add(kText, "Width", Value::Int(Mil(10)));
    add(kText, "StrokeFont", Value::Int(1));
    add(kText, "FontName", Value::Text("Arial"));
    add(kText, "Text", Value::Text(""));
    add(kText, "Rotation", Value::Real(0.0));
    noNet(kText);
    state(kText);
    zeros(kText, {"Mirrored", "TextValue1", "TextValue2", "TrueTypeByte", "Bold", "Italic", "TrueTypeByte2",
                  "TextKind", "BarCodeByte1", "BarCodeByte2", "BarCodeByte3"});
    bits(kText);

    place(kComponent);
    add(kComponent, "Layer", Value::Int(1));
    add(kComponent, "NameOn", Value::Int(1));
    add(kComponent, "CommentOn", Value::Int(0));
    add(kComponent, "Rotation", Value::Real(0.0));
    // The state fields are spelled out here because ObjectLink, which the state helper would add,
    // is not among a component's defaults.
    zeros(kComponent, {"StateFlags", "ObjectWord", "Moveable", "ComponentValue1", "ComponentByte1", "ExValue1",
                       "ExByte1", "ExByte2", "ExValue2", "ComponentKind", "ChannelOffset"});
    texts(kComponent, {"QueryComponentSourceLinks.link1", "QueryComponentSourceLinks.link2",
                       "QueryComponentSourceLinks.link3", "QueryComponentSourceLinks.link4",
                       "QueryComponentSourceLinks.link5", "QueryComponentSourceLinks.link6",
                       "QueryComponentSourceLinks.link7", "QueryComponentSourceLinks.link8", "Default3DModel"});
    bits(kComponent);

    ends(kFill);
    add(kFill, "Layer", Value::Int(1));
    ends(kFromTo);
    for (int kind : {kCoordinate, kDimension, kEmbeddedBoard}) place(kind);
    add(kRegion, "Layer", Value::Int(1));
    add(kPolygon, "Layer", Value::Int(1));
    add(kRule, "Scope1Expression", Value::Text("All"));
    add(kRule, "Scope2Expression", Value::Text("All"));
    zeros(kRule, {"ExByte1", "ExByte2"});
    bits(kRule);
    zeros(kNet, {"ObjectWord", "NetByte", "NetValue"});
    bits(kNet);

    for (int kind = 0; kind < kKindSlots; ++kind) {
        auto& list = lists[static_cast<size_t>(kind)];
        // The writer merges a record's own values with the table in key order, so entries must
        // ascend by field id. The sort is stable so that, of two defaults for one field, the one
        // added first comes first and is kept below.
        std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<Value>& entries = d->fields[static_cast<size_t>(kind)].entries;
        // At most 64 per kind, each once: a record keeps one bit per default.
        for (auto& [id, v] : list) {
            // Sorting has put equal ids side by side, so comparing with the last entry kept finds
            // duplicates. Places 0 to 63 fill a 64-bit mask; a further entry would have no bit.
            if (entries.size() == 64 || (!entries.empty() && entries.back().Key() == id)) continue;
            entries.push_back(std::move(v));
            entries.back().SetKey(id);
        }
        d->fields[static_cast<size_t>(kind)].Index();
    }
    // A track's place, layer, width, net and state are always written:
    // readers of saved boards look for them in every track's record.
    DefaultTable& track = d->fields[kTrack];
    for (const char* name : {"Layer", "Net", "X", "Y", "X2", "Y2", "Width", "StateFlags"}) {
        // The bit is the entry's place in the sorted table, not its field id: a field at place 3
        // sets the value 8. A negative place means the field is not in the table and must not be
        // shifted by.
        const int at = track.Position(FindField(name));
        if (at >= 0) track.alwaysWritten |= uint64_t{1} << at;
    }

    d->planeConnection = fld::Get().PlaneConnection;
    d->planeConnectMode = InternField("PlaneConnectMode");
    // These entries are keyed by layer, 39 to 54, rather than by field id, and are added in
    // ascending order, so they need no sort. A pad that holds all 16 and no value of its own has
    // nothing saved for the field.
    for (int plane = 39; plane <= 54; ++plane) {
        Value none = Value::Int(0);
        none.SetKey(plane);
        d->planes.entries.push_back(std::move(none));
    }
    d->planes.Index();
    return d;
}

// The static is set once, at the first call. Being a plain pointer, it has no destructor to run at
// exit, so the tables stay usable for objects that go late.
const KindDefaults& Defaults() {
    static const KindDefaults* d = MakeDefaults();
    return *d;
}

}  // namespace

// A kind out of range gives nullptr just like one without defaults.
const DefaultTable* FieldDefaults(int kind) {
    if (kind < 0 || kind >= kKindSlots) return nullptr;
    const KindDefaults& d = Defaults();
    return d.any[static_cast<size_t>(kind)] ? &d.fields[static_cast<size_t>(kind)] : nullptr;
}

// Both plane fields share one table, because its entries are keyed by layer and are 0 for either
// field.
const DefaultTable* IndexDefaults(int kind, FieldId field) {
    if (kind != kPad) return nullptr;
    const KindDefaults& d = Defaults();
    return field == d.planeConnection || field == d.planeConnectMode ? &d.planes : nullptr;
}

// Field ids follow the order of registration, so the order is made by sorting instead of being
// assumed from the list.
std::vector<FieldId> IndexedFieldsWithDefaults(int kind) {
    if (kind != kPad) return {};
    const KindDefaults& d = Defaults();
    std::vector<FieldId> out{d.planeConnection, d.planeConnectMode};
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<FieldId> SideDefaultFields(int kind) {
    if (kind != kPad) return {};
    const fld::Ids& f = fld::Get();
    std::vector<FieldId> out{f.XSizeOnLayer, f.YSizeOnLayer, f.ShapeOnLayer};
    std::sort(out.begin(), out.end());
    return out;
}

// Whatever out held is dropped first, so a caller can reuse one vector. The pointers belong to the
// object's record and serve only until that record changes. A pad with TopXSize 600000 and no
// BotXSize gives the single pair of layer 1 and 600000; the Mid values play no part.
void SideDefaults(const PcbObject& o, FieldId field, std::vector<std::pair<int32_t, const Value*>>& out) {
    out.clear();
    if (o.Kind() != kPad) return;
    const fld::Ids& f = fld::Get();
    FieldId top = kNoField, bottom = kNoField;
    if (field == f.XSizeOnLayer) top = f.TopXSize, bottom = f.BotXSize;
    else if (field == f.YSizeOnLayer) top = f.TopYSize, bottom = f.BotYSize;
    else if (field == f.ShapeOnLayer) top = f.TopShape, bottom = f.BotShape;
    else return;
    // The top layer, 1, goes before the bottom layer, 32, since the writer merges these pairs with
    // the pad's own values in ascending layer order.
    if (const Value* v = o.Fields().Find(top)) out.emplace_back(1, v);
    if (const Value* v = o.Fields().Find(bottom)) out.emplace_back(32, v);
}

namespace {

// The record a new object of the kind starts with: its defaults set once,
// each new object takes a copy of the whole record (most of it bits that say
// a default is held) instead of having each value set again.
const FieldMap& NewRecord(int kind) {
    // Held through a pointer that is not freed, so the templates last as long as the process. The
    // kind is not range-checked here; CreateWithDefaults calls this after the store has made an
    // object of that kind.
    static std::array<std::unique_ptr<FieldMap>, kKindSlots>* records =
        new std::array<std::unique_ptr<FieldMap>, kKindSlots>;
    std::unique_ptr<FieldMap>& record = (*records)[static_cast<size_t>(kind)];
    // Built at the first object of the kind. Later changes to an object do not reach the template,
    // because callers get it as const and copy it.
    if (!record) {
        record = std::make_unique<FieldMap>(FieldDefaults(kind));
        SetDefaults(kind, *record);
    }
    return *record;
}

}  // namespace

// The object is not yet in a board; the caller has to add it. For a component the function calls
// itself for the two texts, and stops there because a text is no component.
PcbObject* CreateWithDefaults(int kind) {
    PcbStore& store = PcbStore::Instance();
    PcbObject* o = store.CreateObject(kind);
    if (!o) return nullptr;
    // Replaces the whole record, so it has to come before the references to the texts are set
    // below.
    o->Fields() = NewRecord(kind);
    o->Presize();
    if (kind == kComponent) {
        const fld::Ids& f = fld::Get();
        // Each text is held twice over: as a child of the component and by its id in NameText or
        // CommentText, which is how the two are told apart.
        for (FieldId which : {f.NameText, f.CommentText}) {
            PcbObject* text = CreateWithDefaults(kText);
            store.AddToContainer(o, text);
            o->Fields().Set(which, Value::Ref(text->Id()));
        }
    }
    return o;
}

// The name is cut to 255 bytes, so one of 300 loses its last 45. Returns nullptr if the object
// cannot be made or the library does not take it.
PcbObject* AddFootprint(PcbBoard& library, const std::string& name) {
    PcbObject* footprint = PcbStore::Instance().CreateObject(kComponent);
    if (!footprint) return nullptr;
    footprint->Fields().Set(fld::Get().Pattern, Value::Text(name.substr(0, 255)));
    if (!PcbStore::Instance().AddToContainer(&library, footprint)) {
        // Nothing else holds the footprint when the library refuses it, so it is destroyed here.
        PcbStore::Instance().DestroyObject(footprint);
        return nullptr;
    }
    // Made current only once the library holds it, so a failed call leaves the current footprint
    // as it was set before.
    library.SetCurrentFootprint(footprint);
    return footprint;
}

}  // namespace qelpcb
