// Pads and vias. A pad record names a pad style of the library, a location,
// a rotation and a net; its commit turns the style's shapes by layer into
// the host's pad stack and makes regions for what a host pad cannot hold
// (polygonal copper, solder-mask and paste openings of another shape).
#pragma once

#include <vector>

#include "OrvelDrawObjects.h"

class TOrvelHoleStyleDef;
class TOrvelPadStyleDef;
struct TSignalLayerOrder;
class TOrvelShapeByLayer;
struct IPCB_Pad;
struct IPCB_PadEx;

// A host pad as its style builds it for one side and set of signal layers,
// and what the build told the log. A free copy of the built pad, taken
// before its name, place and turn, stands for the build: the style's further
// pads on the same side and layers are copies of it (a build that made
// regions at the pad's own place has none, and is made again every time).
struct TPadStyleBuild {
    bool Flipped = false;
    std::vector<TV7_Layer> SignalLayers;
    std::vector<AnsiString> Texts;  // each once, in the order said
    bool Copper = true;
    bool MaskOpeningMade = false, PasteOpeningMade = false;
    PcbHandle Template = nullptr;

    TPadStyleBuild() = default;
    TPadStyleBuild(const TPadStyleBuild&) = delete;
    TPadStyleBuild& operator=(const TPadStyleBuild&) = delete;
    ~TPadStyleBuild();
};

// A via style built for one set of signal layers: a free host via holding
// the values of the style, before its place; the style's further vias on
// the same layers are copies of it.
struct TViaStyleBuild {
    std::vector<TV7_Layer> SignalLayers;
    PcbHandle Template = nullptr;
    bool Copper = true;

    TViaStyleBuild() = default;
    TViaStyleBuild(const TViaStyleBuild&) = delete;
    TViaStyleBuild& operator=(const TViaStyleBuild&) = delete;
    ~TViaStyleBuild();
};

// The signal layers of a set as pads and vias read them (a set without any,
// as a footprint of the library road has, reads as the top and bottom
// layers).
TSignalLayerOrder ReadSignalLayerOrder(IPCB_LayerSet* set);

class TOrvelPad : public TOrvelDrawObject {
public:
    explicit TOrvelPad(TOrvelObject* parent);
    void Parse() override;
    void Commit() override;

    // What the pad says of its style's shapes: once per pad, and in the log
    // once per pad style with the number of its pads (the library writes
    // it when the commit ends).
    void NotePadMessage(const AnsiString& text);
    // A region of the outline (rotated by the pad's rotation, moved to its
    // location) grown by expansion, on the layer, in the container and net.
    void MakeShapeRegion(const std::vector<TOrvelPoint>& outline, int32_t expansion, TV7_Layer layer);
    // The style's shapes whose layer maps into layers, in the style's order.
    void CollectShapesOnLayers(const TOrvelHoleStyleDef& style, const std::vector<TV7_Layer>& layers,
                               std::vector<const TOrvelShapeByLayer*>& list) const;

    ShortString PadNumber;
    ShortString PadStyle;
    TOrvelPoint Location;
    double Rotation = 0;
    bool Flipped = false;
    ShortString NetName;
    TDimensionRefs DimensionRefs;

private:
    // Solder-mask (mask true) or paste openings; answers whether the pad's
    // own opening is to vanish behind the regions made.
    bool MakeOpenings(const TOrvelHoleStyleDef& style, IPCB_Pad* pad, bool mask);
    bool OpeningRegion(const TOrvelShapeByLayer& shape, TV7_Layer layer);
    // What every pad does once it is made: the log's word on its copper, the
    // design's lists of pads, its container and net.
    void Placed(const TPadStyleBuild& build);
    // Builds the pad's stack from its style, noting in the build what the
    // log is to hear of every pad of it.
    void BuildFromStyle(const TOrvelPadStyleDef& style, const TSignalLayerOrder& layerOrder, IPCB_PadEx* pad,
                        TPadStyleBuild& build);

    bool regionsMade_ = false;  // by the pad being committed
    // A pad of a pattern is committed once for every placement: from its
    // second on, it is a copy of a free host pad holding what it was given
    // (on the style build it was made from), before it is placed.
    int32_t commits_ = 0;
    const TPadStyleBuild* templateBuild_ = nullptr;
    PcbHandle template_ = nullptr;

public:
    TOrvelPad(const TOrvelPad&) = delete;
    TOrvelPad& operator=(const TOrvelPad&) = delete;
    ~TOrvelPad() override;
};

class TOrvelVia : public TOrvelDrawObject {
public:
    explicit TOrvelVia(TOrvelObject* parent);
    void Parse() override;
    void Commit() override;

    ShortString ViaStyle;
    TOrvelPoint Location;
    double Rotation = 0;
    bool Flipped = false;
    ShortString NetName;
    TDimensionRefs DimensionRefs;
};
