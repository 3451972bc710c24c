// Pads and vias. A pad record names a pad style of the library, a location,
// a rotation and a net; its commit turns the style's shapes by layer into
// the host's pad stack and makes regions for what a host pad cannot hold
// (polygonal copper, solder-mask and paste openings of another shape).
#pragma once

#include <vector>

#include "OrvelDrawObjects.h"

class TOrvelHoleStyleDef;
struct TSignalLayerOrder;
class TOrvelShapeByLayer;
struct IPCB_Pad;
struct IPCB_PadEx;

// The signal layers of a set as pads and vias read them (a set without any,
// as a footprint of the library road has, reads as the top and bottom
// layers).
TSignalLayerOrder ReadSignalLayerOrder(IPCB_LayerSet* set);

class TOrvelPad : public TOrvelDrawObject {
public:
    explicit TOrvelPad(TOrvelObject* parent);
    void Parse() override;
    void Commit() override;

    // The shape of one layer: sizes, host shape (50 % corners for rounded
    // rectangles); a converted kind is logged.
    void SetPadLayerShape(TV7_Layer layer, IPCB_Pad* pad, int32_t xSize, uint8_t kind, int32_t ySize);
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
