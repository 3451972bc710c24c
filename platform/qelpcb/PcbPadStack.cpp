#include "PcbPadStack.h"

#include <algorithm>
#include <iterator>

#include "PcbSchema.h"

namespace qelpcb::padstack {

namespace {

enum class Side { None, Top, Mid, Bottom };

// The layers outside the signal layers are most of every per-layer walk:
// each answer asks for the side before it looks at the stack mode.
Side SideOf(int layer) {
    if (layer == 1) return Side::Top;
    if (layer >= 2 && layer <= 31) return Side::Mid;
    if (layer == 32) return Side::Bottom;
    return Side::None;
}

// The representative layer of the side in the simple modes.
int SideLayer(Side s) { return s == Side::Top ? 1 : s == Side::Mid ? 2 : 32; }

struct SideFields {
    FieldId x, y, shape;
};

SideFields FieldsOf(Side s) {
    const fld::Ids& f = fld::Get();
    switch (s) {
        case Side::Top: return {f.TopXSize, f.TopYSize, f.TopShape};
        case Side::Mid: return {f.MidXSize, f.MidYSize, f.MidShape};
        default: return {f.BotXSize, f.BotYSize, f.BotShape};
    }
}

// Outside full-stack mode a value set on a signal layer is the side's value.
void MirrorToSide(PcbObject& pad, int layer, FieldId which, int64_t value) {
    const Side s = SideOf(layer);
    if (FullStack(pad) || s == Side::None || pad.Kind() != kPad) return;
    const SideFields sf = FieldsOf(s);
    const fld::Ids& f = fld::Get();
    const FieldId target = which == f.XSizeOnLayer ? sf.x : which == f.YSizeOnLayer ? sf.y : sf.shape;
    pad.Fields().Set(target, Value::Int(value));
}

}  // namespace

bool FullStack(const PcbObject& o) { return o.Fields().GetInt(fld::Get().StackMode) == kFullStack; }

int64_t Shape(const PcbObject& o, int layer) {
    const Side s = SideOf(layer);
    if (o.Kind() == kVia) return s != Side::None ? 1 : 0;
    if (s == Side::None || FullStack(o)) {
        if (const Value* v = o.Indexed(fld::Get().ShapeOnLayer, layer)) return v->AsInt();
        if (s == Side::None) return 0;
    }
    return o.Fields().GetInt(FieldsOf(s).shape);
}

void Size(const PcbObject& o, int layer, int64_t& x, int64_t& y) {
    const fld::Ids& f = fld::Get();
    const Side s = SideOf(layer);
    // A via keeps the sizes given per layer whatever its pad mode.
    if (s == Side::None || o.Kind() == kVia || FullStack(o)) {
        const Value* vx = o.Indexed(f.XSizeOnLayer, layer);
        const Value* vy = o.Indexed(f.YSizeOnLayer, layer);
        if (vx || vy || (s == Side::None && o.Kind() == kPad)) {
            x = vx ? vx->AsInt() : 0;
            y = vy ? vy->AsInt() : 0;
            return;
        }
    }
    if (o.Kind() == kVia) {
        x = y = s != Side::None ? o.Fields().GetInt(f.Size) : 0;
        return;
    }
    x = o.Fields().GetInt(FieldsOf(s).x);
    y = o.Fields().GetInt(FieldsOf(s).y);
}

int64_t CornerPercent(const PcbObject& o, int layer) {
    const Side s = SideOf(layer);
    const int from = s == Side::None || FullStack(o) ? layer : SideLayer(s);
    const Value* v = o.Indexed(fld::Get().CRPercentOnLayer, from);
    return v ? v->AsInt() : 0;
}

int64_t CornerRadius(const PcbObject& o, int layer) {
    // The corner radius follows from the percentage of half the shorter side;
    // most corners are square, and then the size is not needed.
    const int64_t percent = CornerPercent(o, layer);
    if (percent == 0) return 0;
    int64_t x = 0, y = 0;
    Size(o, layer, x, y);
    return std::min(x, y) / 2 * percent / 100;
}

void Answer(const PcbObject& o, LayerAnswers& a) {
    constexpr int n = LayerAnswers::kLayers;
    const fld::Ids& f = fld::Get();
    // The values kept per layer, each field's record walked once; a value
    // is read only where its layer has one (a bit a layer).
    struct PerLayer {
        int64_t value[n];
        uint64_t has[2] = {0, 0};
        bool Has(int layer) const { return has[layer >> 6] >> (layer & 63) & 1; }
    };
    PerLayer shape, sx, sy, percent;
    for (const PcbObject::IndexedField& field : o.IndexedFields()) {
        PerLayer* into = field.field == f.ShapeOnLayer       ? &shape
                         : field.field == f.XSizeOnLayer     ? &sx
                         : field.field == f.YSizeOnLayer     ? &sy
                         : field.field == f.CRPercentOnLayer ? &percent
                                                             : nullptr;
        if (!into) continue;
        field.values.ForEach([&](int32_t key, const Value& v) {
            if (key < 0 || key >= n) return;
            into->value[key] = v.AsInt();
            into->has[key >> 6] |= uint64_t{1} << (key & 63);
        });
    }
    const bool via = o.Kind() == kVia, pad = o.Kind() == kPad, full = FullStack(o);
    const FieldMap& values = o.Fields();
    const int64_t viaSize = via ? values.GetInt(f.Size) : 0;
    auto percentOf = [&](int from) { return percent.Has(from) ? percent.value[from] : 0; };
    auto corner = [&](int layer, int64_t p) {
        a.cornerPercent[layer] = p;
        a.cornerRadius[layer] = p == 0 ? 0 : std::min(a.x[layer], a.y[layer]) / 2 * p / 100;
    };
    // The signal layers: 1 the top, 2..31 the mid layers, 32 the bottom. A
    // layer's own values count in full-stack mode (a via's sizes always);
    // else its side's values stand for it, the same on every mid layer.
    for (Side s : {Side::Top, Side::Mid, Side::Bottom}) {
        const SideFields sf = FieldsOf(s);
        const int64_t sideX = values.GetInt(sf.x), sideY = values.GetInt(sf.y), sideShape = values.GetInt(sf.shape);
        const int first = s == Side::Top ? 1 : s == Side::Mid ? 2 : 32, last = s == Side::Mid ? 31 : first;
        const int64_t sidePercent = percentOf(SideLayer(s));
        if (!via && !full) {
            a.shape[first] = sideShape;
            a.x[first] = sideX;
            a.y[first] = sideY;
            corner(first, sidePercent);
            for (int layer = first + 1; layer <= last; ++layer) {
                a.shape[layer] = sideShape;
                a.x[layer] = sideX;
                a.y[layer] = sideY;
                a.cornerPercent[layer] = a.cornerPercent[first];
                a.cornerRadius[layer] = a.cornerRadius[first];
            }
            continue;
        }
        for (int layer = first; layer <= last; ++layer) {
            a.shape[layer] = via ? 1 : shape.Has(layer) ? shape.value[layer] : sideShape;
            if (sx.Has(layer) || sy.Has(layer)) {
                a.x[layer] = sx.Has(layer) ? sx.value[layer] : 0;
                a.y[layer] = sy.Has(layer) ? sy.value[layer] : 0;
            } else if (via) {
                a.x[layer] = a.y[layer] = viaSize;
            } else {
                a.x[layer] = sideX;
                a.y[layer] = sideY;
            }
            corner(layer, full ? percentOf(layer) : sidePercent);
        }
    }
    // The other layers keep what was set on them; a via has no shape there,
    // and a pad no size but its own (the bottom's fields stand for the
    // layers of neither kind). A pad's or via's layer with nothing set
    // answers nothing.
    const SideFields bottom = FieldsOf(Side::Bottom);
    const int64_t bottomX = values.GetInt(bottom.x), bottomY = values.GetInt(bottom.y);
    const uint64_t set[2] = {shape.has[0] | sx.has[0] | sy.has[0] | percent.has[0],
                             shape.has[1] | sx.has[1] | sy.has[1] | percent.has[1]};
    for (int layer = 0; layer < n; layer = layer == 0 ? 33 : layer + 1) {
        if ((pad || via) && !(set[layer >> 6] >> (layer & 63) & 1)) {
            a.shape[layer] = a.x[layer] = a.y[layer] = a.cornerPercent[layer] = a.cornerRadius[layer] = 0;
            continue;
        }
        a.shape[layer] = !via && shape.Has(layer) ? shape.value[layer] : 0;
        if (sx.Has(layer) || sy.Has(layer) || pad) {
            a.x[layer] = sx.Has(layer) ? sx.value[layer] : 0;
            a.y[layer] = sy.Has(layer) ? sy.value[layer] : 0;
        } else if (via) {
            a.x[layer] = a.y[layer] = 0;
        } else {
            a.x[layer] = bottomX;
            a.y[layer] = bottomY;
        }
        corner(layer, percentOf(layer));
    }
}

void SetShape(PcbObject& o, int layer, int64_t shape) {
    o.SetIndexed(fld::Get().ShapeOnLayer, layer, Value::Int(shape));
    MirrorToSide(o, layer, fld::Get().ShapeOnLayer, shape);
}

void SetSize(PcbObject& o, int layer, int64_t x, int64_t y) {
    const fld::Ids& f = fld::Get();
    o.SetIndexed(f.XSizeOnLayer, layer, Value::Int(x));
    o.SetIndexed(f.YSizeOnLayer, layer, Value::Int(y));
    MirrorToSide(o, layer, f.XSizeOnLayer, x);
    MirrorToSide(o, layer, f.YSizeOnLayer, y);
}

void SetCornerPercent(PcbObject& o, int layer, int64_t percent) {
    o.SetIndexed(fld::Get().CRPercentOnLayer, layer, Value::Int(percent));
}

void Reset(PcbObject& o) {
    const fld::Ids& f = fld::Get();
    auto& fields = o.MutableIndexedFields();
    fields.erase(std::remove_if(fields.begin(), fields.end(),
                                [&](const PcbObject::IndexedField& x) {
                                    return x.field == f.XSizeOnLayer || x.field == f.YSizeOnLayer ||
                                           x.field == f.ShapeOnLayer || x.field == f.CRPercentOnLayer;
                                }),
                 fields.end());
}

}  // namespace qelpcb::padstack
