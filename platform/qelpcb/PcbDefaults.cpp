#include "PcbDefaults.h"

#include "PcbSchema.h"

namespace qelpcb {

namespace {

// Host units: 10000 per mil.
constexpr int64_t Mil(int64_t n) { return n * 10000; }

void SetDefaults(PcbObject& o) {
    const fld::Ids& f = fld::Get();
    FieldMap& v = o.Fields();
    auto set = [&](FieldId id, Value value) { v.Set(id, std::move(value)); };
    // Everything with a place starts at the origin.
    switch (o.Kind()) {
        case kTrack:
        case kFill:
        case kFromTo:
            set(f.X2, Value::Int(0));
            set(f.Y2, Value::Int(0));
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
        default:
            break;
    }
    switch (o.Kind()) {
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

}  // namespace

PcbObject* CreateWithDefaults(int kind) {
    PcbStore& store = PcbStore::Instance();
    PcbObject* o = store.CreateObject(kind);
    if (!o) return nullptr;
    SetDefaults(*o);
    if (kind == kComponent) {
        const fld::Ids& f = fld::Get();
        for (FieldId which : {f.NameText, f.CommentText}) {
            PcbObject* text = CreateWithDefaults(kText);
            store.AddToContainer(o, text);
            o->Fields().Set(which, Value::Ref(text->Id()));
        }
    }
    return o;
}

PcbObject* AddFootprint(PcbBoard& library, const std::string& name) {
    PcbObject* footprint = PcbStore::Instance().CreateObject(kComponent);
    if (!footprint) return nullptr;
    footprint->Fields().Set(fld::Get().Pattern, Value::Text(name.substr(0, 255)));
    if (!PcbStore::Instance().AddToContainer(&library, footprint)) {
        PcbStore::Instance().DestroyObject(footprint);
        return nullptr;
    }
    library.SetCurrentFootprint(footprint);
    return footprint;
}

}  // namespace qelpcb
