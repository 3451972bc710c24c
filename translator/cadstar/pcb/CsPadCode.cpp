/*
 * Reads pad codes and pads from archive records or text lines and builds host pads and vias from
 * them. A pad code holds a default shape, shapes for single layers and a drill; ShapeOnLayer picks
 * between the shapes, and HostPadShapeOf turns the pick into host sizes. CreateHostPad finds a
 * pad's code, sets name, place and rotation and hands over to the builder for its side. Mask
 * margins come from comparing copper and mask shapes. Layer ids are resolved through TCsLayerDefs,
 * so host layers must be assigned before anything is built.
 */
#include "CsPadCode.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "CsPcbArchive.h"
#include "RT_PcbBinding.h"
#include "RT_PcbObjects.h"
#include "PcbTranslateUtils.h"
#include "TranslateUtils.h"

namespace {

constexpr uint8_t cHostRound = 1, cHostRectangle = 2, cHostOctagon = 3, cHostRoundedRectangle = 9;

// What the host makes of a CADSTAR pad shape on one layer.
struct THostPadShape {
    uint8_t Shape = cHostRound;
    int32_t XSize = 0, YSize = 0, XOffset = 0;
    bool HasOffset = false;
    const char* Substitute = nullptr;  // the message of a shape the host lacks
};

// The pad's length runs along X. In mils, Size 40 with LeftLength 10 and RightLength 30 gives X
// 80, Y 40 and an offset of (30 - 10) / 2 = 10 toward the longer right side. Kinds that do not
// call longer() stay Size by Size, whatever lengths were read.
THostPadShape HostPadShapeOf(const TCsPadShape& shape) {
    THostPadShape h;
    const int32_t w = ArchiveUnitsToCoord(shape.Size);
    const int32_t l = ArchiveUnitsToCoord(shape.Size + shape.LeftLength + shape.RightLength);
    h.XSize = h.YSize = w;
    auto longer = [&] {
        h.XSize = l;
        h.XOffset = ArchiveUnitsToCoord((shape.RightLength - shape.LeftLength) / 2);
        h.HasOffset = true;
    };
    switch (shape.Kind) {
        case pskRectangle: h.Shape = cHostRectangle, longer(); break;
        case pskRound: break;
        case pskRounded: h.Shape = cHostRoundedRectangle, longer(); break;
        case pskAnnulus: h.Substitute = "Use rounded pad shape for annulus shape on pad "; break;
        // The round host shape with unequal X and Y sizes makes the finger, so no substitute is
        // reported.
        case pskFinger: longer(); break;
        case pskBullet:
            longer();
            h.Substitute = "Use rounded pad shape for bullet shape on pad ";
            break;
        // Only the square is made here; ShapeRotation adds the 45 degrees that stand it on its
        // corner.
        case pskDiamond:
            h.Shape = cHostRectangle;
            h.Substitute = "Use rectangular pad shape for diamond shape on pad ";
            break;
        case pskOctagon: h.Shape = cHostOctagon; break;
        case pskSquare: h.Shape = cHostRectangle; break;
        case pskNone: h.Substitute = "Use rounded pad shape for un-recognized pad shape on pad "; break;
    }
    return h;
}

bool ReadFirstDouble(const TNode& child, double& value) { return ReadNodeDouble(child, value); }

AnsiString PadName(IPCB_Pad* pad) {
    WideString name;
    OleCheck(pad->GetName(name));
    return WideToAnsiString(name);
}

// Writes the margins that are given into the pad's cache record (each with
// its state "given"); the rest of the record is written back unchanged.
void StorePadMasks(IPCB_Pad* pad, const std::optional<int32_t>& solder, const std::optional<int32_t>& paste) {
    const TPCBHandle handle = HandleOf(pad);
    TPcbPadCache cache;
    // Fetched first because the store writes the whole record: a margin that is not given must go
    // back with the value and mode it had.
    Pcb_QueryPadCache(cPcbFetch, handle, cache);
    if (solder) {
        cache.SolderMaskExpansion = *solder;
        cache.SolderMaskExpansionMode = 2;
    }
    if (paste) {
        cache.PasteMaskExpansion = *paste;
        cache.PasteMaskExpansionMode = 2;
    }
    Pcb_QueryPadCache(cPcbStore, handle, cache);
}

// The margin of one side when its copper and mask shapes agree.
std::optional<int32_t> SideExpansion(const TCsPadCode& code, TV7_Layer copper, TV7_Layer mask,
                                     const TCsLayerDefs& defs) {
    int32_t v = 0;
    // No value means that the pad or via keeps the mask setting it already has.
    if (!MaskExpansion(code, copper, mask, defs, v)) return std::nullopt;
    return v;
}

// The solder or paste expansion of a through pad: the top side's when its
// shapes agree, else the bottom side's, never below 0.
std::optional<int32_t> ThroughExpansion(const TCsPadCode& code, TV7_Layer topMask, TV7_Layer bottomMask,
                                        const TCsLayerDefs& defs) {
    // The bottom is asked only when the top has no value at all: a top margin of -3 ends as 0,
    // even if the bottom's is 4.
    std::optional<int32_t> v = SideExpansion(code, TopLayer, topMask, defs);
    if (!v) v = SideExpansion(code, BottomLayer, bottomMask, defs);
    if (v) v = std::max<int32_t>(0, *v);
    return v;
}

// Builds a pad without a hole on one side; CreateHostPad sends drilled ones to
// BuildDrilledSidePad. Unlike those of a through pad, its margins may be negative, for a mask
// shape smaller than the copper.
void BuildSinglePad(const TCsPadCode& code, IPCB_PadEx* pad, const TCsLayerDefs& defs, TV7_Layer side,
                    TV7_Layer solder, TV7_Layer paste) {
    const TCsPadShape& shape = ShapeOnLayer(code, side, defs);
    OleCheck(pad->SetLayer(side));
    OleCheck(pad->SetMode(0));
    OleCheck(pad->SetHoleSize(0));
    OleCheck(pad->SetPlated(false));
    // A simple stack keeps its sizes in the top entries, whichever side the
    // pad is on.
    ApplyPadShape(shape, pad, TopLayer);
    StorePadMasks(pad, SideExpansion(code, side, solder, defs), SideExpansion(code, side, paste, defs));
}

// A pad on one side whose code has a drill: the hole goes through the
// board (a host pad with a hole stands on every layer), the copper stays on
// the side the pad names, and every other copper layer has none.
void BuildDrilledSidePad(const TCsPadCode& code, IPCB_PadEx* pad, const TCsLayerDefs& defs, TV7_Layer side,
                         TV7_Layer solder, TV7_Layer paste) {
    const TCsPadShape& shape = ShapeOnLayer(code, side, defs);
    OleCheck(pad->SetLayer(MultiLayer));
    OleCheck(pad->SetMode(2));
    const THostPadShape h = HostPadShapeOf(shape);
    const bool top = side == TopLayer;
    // One shape for all three, but a size only on the pad's own side: a top pad has its size in
    // the top values and 0 in the middle and bottom ones.
    OleCheck(pad->SetTopShape(h.Shape)), OleCheck(pad->SetBotShape(h.Shape)), OleCheck(pad->SetMidShape(h.Shape));
    OleCheck(pad->SetTopXSize(top ? h.XSize : 0)), OleCheck(pad->SetTopYSize(top ? h.YSize : 0));
    OleCheck(pad->SetMidXSize(0)), OleCheck(pad->SetMidYSize(0));
    OleCheck(pad->SetBotXSize(top ? 0 : h.XSize)), OleCheck(pad->SetBotYSize(top ? 0 : h.YSize));
    // Top and bottom are listed up front so that both are set even when the stack lacks them; the
    // search below keeps a host layer from being listed twice.
    std::vector<TV7_Layer> layers = {TopLayer, BottomLayer};
    for (int i = 0; i < defs.StackCount(); ++i)
        if (const TCsLayer* layer = defs.StackLayer(i)) {
            const TV7_Layer l(layer->HostLayer);
            if ((IsSignalLayer(l) || IsInternalPlaneLayer(l)) && std::find(layers.begin(), layers.end(), l) == layers.end())
                layers.push_back(l);
        }
    for (TV7_Layer l : layers) {
        // This layer alone gets the full shape, with offset and corner radius; the zero sizes on
        // the others leave them without copper around the hole.
        if (l == side) {
            ApplyPadShape(shape, pad, l);
            continue;
        }
        OleCheck(pad->SetShapeOnLayer(l, h.Shape));
        OleCheck(pad->SetXSizeOnLayer(l, 0));
        OleCheck(pad->SetYSizeOnLayer(l, 0));
    }
    ApplyDrill(code.Drill, pad);
    StorePadMasks(pad, SideExpansion(code, side, solder, defs), SideExpansion(code, side, paste, defs));
    AddMessage("Pad " + PadName(pad) + " is on the " + (top ? "top" : "bottom") + " side but its pad code " + code.Id +
               " has a drill: it was made a pad through the board, with its copper on the " +
               (top ? "top" : "bottom") + " layer only");
}

}  // namespace

// pskNone tells the callers that the keyword is no shape, so that they can try it as something
// else or turn it down.
TCsPadShapeKind PadShapeKindOf(const AnsiString& keyword) {
    static const std::pair<const char*, TCsPadShapeKind> kinds[] = {
        {"RECTANGLE", pskRectangle}, {"ROUND", pskRound},   {"ROUNDED", pskRounded},
        {"ANNULUS", pskAnnulus},     {"FINGER", pskFinger}, {"BULLET", pskBullet},
        {"DIAMOND", pskDiamond},     {"OCTAGON", pskOctagon}, {"SQUARE", pskSquare}};
    for (const auto& [word, kind] : kinds)
        if (keyword == word) return kind;
    return pskNone;
}

// Size must be there; the other numbers may be missing and are then set to 0. "60 10 20" gives
// Size 60, LeftLength 10, RightLength 20 and Radius 0.
bool TCsPadShape::ParseTokens(TStringTokenizer& t) {
    t.SetDelimiters(cArchiveBlanks);
    if (!t.TryReadDouble(Size)) return false;
    double* rest[] = {&LeftLength, &RightLength, &Radius};
    for (double* v : rest)
        if (!t.TryReadDouble(*v)) *v = 0;
    return true;
}

bool TCsPadShape::ParseLineTokens(TStringTokenizer& t) {
    // The hyphen separates, so "60-0" reads as 60 and 0, and no number here can be negative. The
    // second one must be there but is not used, and the shape is taken as round.
    t.SetDelimiters("- ");
    int32_t ignored = 0;
    if (!t.TryReadDouble(Size) || !t.TryReadInteger(ignored)) return false;
    Kind = pskRound;
    return true;
}

int TCsPadShape::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword != "ORIENT") return 0;
    return ReadFirstDouble(child, Orientation);
}

bool TCsPadShapeByLayer::ParseTokens(TStringTokenizer& t) {
    t.SetDelimiters(cArchiveBlanks);
    Id = t.NextToken();
    return !Id.empty();
}

// The child names the shape by its keyword, so Kind is set from that and the node's own text
// supplies the numbers. With several shape children the last one decides the kind.
int TCsPadShapeByLayer::HandleChild(const AnsiString& keyword, TNode& child) {
    const TCsPadShapeKind kind = PadShapeKindOf(keyword);
    if (kind == pskNone) return 0;
    Shape.Kind = kind;
    return Shape.ParseNode(&child);
}

bool TCsDrillDef::ParseTokens(TStringTokenizer& t) {
    t.SetDelimiters(cArchiveBlanks);
    return t.TryReadDouble(Diameter);
}

bool TCsDrillDef::ParseLineTokens(TStringTokenizer& t) {
    t.SetDelimiters("- ");
    if (!t.TryReadDouble(Diameter)) return false;
    int32_t plated = 0;
    // A 0 after the diameter means plated: "35-0" is a plated hole, "35-1" is not. When the number
    // is missing, Plated keeps its value.
    if (t.TryReadInteger(plated)) Plated = plated == 0;
    return true;
}

int TCsDrillDef::HandleChild(const AnsiString& keyword, TNode&) {
    if (keyword != "NONPLATED") return 0;
    Plated = false;
    return 1;
}

bool TCsPadCode::ParseTokens(TStringTokenizer& t) {
    t.SetDelimiters(cArchiveBlanks);
    Id = t.NextToken();
    if (Id.empty()) return false;
    t.SetDelimiters("\"");
    Name = t.NextQuoted();
    return true;
}

// Id, shape and drill are read in turn from one tokenizer, each going on where the last one
// stopped. "X 5 60-0 35-1" skips X and gives Id 5, a round shape of 60 and an unplated hole of 35.
// The Id is read with blanks alone as delimiters, so it may hold a hyphen.
bool TCsPadCode::ParseLineTokens(TStringTokenizer& t) {
    t.SetDelimiters(" ");
    t.NextToken();
    Id = t.NextToken();
    if (Id.empty()) return false;
    return Shape.ParseLineTokens(t) && Drill.ParseLineTokens(t);
}

int TCsPadCode::HandleChild(const AnsiString& keyword, TNode& child) {
    if (const TCsPadShapeKind kind = PadShapeKindOf(keyword); kind != pskNone) {
        Shape.Kind = kind;
        return Shape.ParseNode(&child);
    }
    // Both keywords fill the same set, from which ShapeOnLayer draws for pads and vias alike.
    if (keyword == "PADREASSIGN" || keyword == "VIAREASSIGN") return LayerShapes.AddNew(child);
    if (keyword == "DRILL") return Drill.ParseNode(&child);
    if (keyword == "CLEARANCE") return ReadFirstDouble(child, Clearance);
    if (keyword == "RELIEFWIDTH") return ReadFirstDouble(child, ReliefWidth);
    return 0;
}

bool TCsPad::ParseTokens(TStringTokenizer& t) {
    t.SetDelimiters(cArchiveBlanks);
    return t.TryReadInteger(Number);
}

// A text line gives X, Y and the pad code; Number and Side are not touched. A missing pad code
// does not fail the line but leaves PadCodeId empty.
bool TCsPad::ParseLineTokens(TStringTokenizer& t) {
    t.SetDelimiters(cArchiveBlanks);
    if (!t.TryReadDouble(Position.X) || !t.TryReadDouble(Position.Y)) return false;
    PadCodeId = t.NextToken();
    return true;
}

int TCsPad::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "PT") return Position.ParseNode(&child);
    if (keyword == "ORIENT") return ReadFirstDouble(child, Orientation);
    if (keyword.empty()) {
        std::vector<AnsiString> words;
        // Loose text such as "5 TOP" gives PadCodeId 5 and Side TOP. When Value is empty the words
        // are taken from Name, and a missing word empties its field.
        SplitString(child.Value.empty() ? child.Name : child.Value, cArchiveBlanks, words);
        PadCodeId = words.size() > 0 ? words[0] : AnsiString();
        Side = words.size() > 1 ? words[1] : AnsiString();
        return 1;
    }
    return 0;
}

// Compares host layers, not archive ids, so the answer changes with the layer mapping. The first
// entry mapped to the layer wins; without one the code's own shape holds. The reference points
// into code and lasts no longer than it does.
const TCsPadShape& ShapeOnLayer(const TCsPadCode& code, TV7_Layer layer, const TCsLayerDefs& defs) {
    for (const auto& [id, entry] : code.LayerShapes)
        if (defs.HostLayerOf(id) == layer) return entry->Shape;
    return code.Shape;
}

// The result stays in archive units so that CreateHostPad can add the pad's own angle and convert
// the sum once. The added amount is 45 / 0.1 = 450 in older archives and 45 / 0.001 = 45000 in the
// others.
double ShapeRotation(const TCsPadShape& shape) {
    // A diamond is a square turned by 45 degrees, in the archive's own angle
    // unit (tenths in older archives, thousandths in the others).
    return shape.Orientation + (shape.Kind == pskDiamond ? 45.0 / ArchiveAngleToDegrees(1.0) : 0.0);
}

// Compares Size alone, not the lengths: copper 60 and mask 68 give (68 - 60) / 2 = 4. When neither
// layer has a shape of its own, both lookups return the code's shape and the margin is 0. On
// false, value is left untouched.
bool MaskExpansion(const TCsPadCode& code, TV7_Layer copper, TV7_Layer mask, const TCsLayerDefs& defs,
                   int32_t& value) {
    const TCsPadShape& c = ShapeOnLayer(code, copper, defs);
    const TCsPadShape& m = ShapeOnLayer(code, mask, defs);
    if (c.Kind != m.Kind) return false;
    // The host's expansion is the margin on each side of the copper.
    value = ArchiveUnitsToCoord((m.Size - c.Size) / 2);
    return true;
}

// The pad's name must be set before this runs, since the substitute message carries it. A pad
// whose shape is replaced on several layers is still reported once, because the pending messages
// hold each text once.
bool ApplyPadShape(const TCsPadShape& shape, IPCB_PadEx* pad, TV7_Layer layer) {
    if (IsNoLayer(layer)) return false;
    const THostPadShape h = HostPadShapeOf(shape);
    OleCheck(pad->SetShapeOnLayer(layer, h.Shape));
    OleCheck(pad->SetXSizeOnLayer(layer, h.XSize));
    OleCheck(pad->SetYSizeOnLayer(layer, h.YSize));
    if (h.HasOffset) OleCheck(pad->SetXPadOffsetOnLayer(layer, h.XOffset));
    // The host takes the corner radius as a percentage of Size: Radius 15 on Size 60 gives 25. A
    // zero Size is left out to avoid dividing by it, and the clamp keeps the result within what
    // the cast can hold.
    if (shape.Kind == pskRounded && shape.Size != 0) {
        const double percent = std::round(shape.Radius / shape.Size * 100);
        OleCheck(pad->SetCRPercentOnLayer(layer, static_cast<uint8_t>(std::clamp(percent, 0.0, 100.0))));
    }
    if (h.Substitute) AddMessage(h.Substitute + PadName(pad));
    return true;
}

void ApplyDrill(const TCsDrillDef& drill, IPCB_Pad* pad) {
    OleCheck(pad->SetHoleSize(ArchiveUnitsToCoord(drill.Diameter)));
    OleCheck(pad->SetPlated(drill.Plated));
}

void BuildTopPad(const TCsPadCode& code, IPCB_PadEx* pad, const TCsLayerDefs& defs) {
    BuildSinglePad(code, pad, defs, TopLayer, TopSolder, TopPaste);
}

void BuildBottomPad(const TCsPadCode& code, IPCB_PadEx* pad, const TCsLayerDefs& defs) {
    BuildSinglePad(code, pad, defs, BottomLayer, BottomSolder, BottomPaste);
}

// Fills the pad in three passes: the summary values, then the copper layers with a shape of their
// own, then the rest of the copper stack with the code's shape. Drill and mask margins follow.
void BuildThroughPad(const TCsPadCode& code, IPCB_PadEx* pad, const TCsLayerDefs& defs) {
    OleCheck(pad->SetLayer(MultiLayer));
    OleCheck(pad->SetMode(2));
    // The pad's top, middle and bottom values (what a simple view of the
    // stack shows) follow the copper shapes of those layers.
    auto simple = [&](TV7_Layer layer, auto setShape, auto setX, auto setY) {
        const THostPadShape h = HostPadShapeOf(ShapeOnLayer(code, layer, defs));
        OleCheck((pad->*setShape)(h.Shape));
        OleCheck((pad->*setX)(h.XSize));
        OleCheck((pad->*setY)(h.YSize));
    };
    simple(TopLayer, &IPCB_Pad::SetTopShape, &IPCB_Pad::SetTopXSize, &IPCB_Pad::SetTopYSize);
    // The first mid layer stands for all inner layers in these values; the passes below set each
    // inner layer by itself.
    simple(MidLayer1, &IPCB_Pad::SetMidShape, &IPCB_Pad::SetMidXSize, &IPCB_Pad::SetMidYSize);
    simple(BottomLayer, &IPCB_Pad::SetBotShape, &IPCB_Pad::SetBotXSize, &IPCB_Pad::SetBotYSize);
    std::vector<TV7_Layer> done;
    auto isDone = [&](TV7_Layer l) { return std::find(done.begin(), done.end(), l) != done.end(); };
    auto copper = [](TV7_Layer l) { return IsSignalLayer(l) || IsInternalPlaneLayer(l); };
    for (const auto& [id, entry] : code.LayerShapes) {
        const TV7_Layer l = defs.HostLayerOf(id);
        // Mask and other non-copper layers are passed over here; the mask shapes take effect
        // through ThroughExpansion.
        if (!copper(l)) continue;
        ApplyPadShape(entry->Shape, pad, l);
        done.push_back(l);
    }
    for (int i = 0; i < defs.StackCount(); ++i) {
        const TCsLayer* layer = defs.StackLayer(i);
        if (!layer) continue;
        const TV7_Layer l(layer->HostLayer);
        // Keeps the code's shape from overwriting a layer's own one, and a host layer shared by
        // two stack entries from being set twice.
        if (!copper(l) || isDone(l)) continue;
        ApplyPadShape(code.Shape, pad, l);
        done.push_back(l);
    }
    ApplyDrill(code.Drill, pad);
    StorePadMasks(pad, ThroughExpansion(code, TopSolder, BottomSolder, defs),
                  ThroughExpansion(code, TopPaste, BottomPaste, defs));
}

// A via gets one diameter, taken from the code's own shape; shapes for single layers matter here
// only for the solder margin.
void BuildViaStack(const TCsPadCode& code, IPCB_Via* via, const TCsLayerDefs& defs) {
    OleCheck(via->SetSize(ArchiveUnitsToCoord(code.Shape.Size)));
    OleCheck(via->SetHoleSize(ArchiveUnitsToCoord(code.Drill.Diameter)));
    // Read, changed and written back whole, as in StorePadMasks, so that the fields not set here
    // keep their values.
    TPCBViaCache cache;
    OleCheck(via->GetViaCache(cache));
    if (const std::optional<int32_t> solder = ThroughExpansion(code, TopSolder, BottomSolder, defs)) {
        cache.SolderMaskExpansion = *solder;
        cache.SolderMaskExpansionMode = 2;
    }
    OleCheck(via->SetViaCache(cache));
}

// Without code definitions or a matching pad code both the result and the handle are null, and no
// host object has been made by then.
ComPtr<IPCB_PadEx> CreateHostPad(const TCsPad& pad, const TCsPcbAssignments& assignments, TPCBHandle& handle) {
    handle = nullptr;
    const TCsPcbCodeDefs* codes = assignments.PcbCodeDefs();
    const TCsPadCode* code = codes ? codes->FindPadCode(pad.PadCodeId) : nullptr;
    if (!code) return nullptr;
    ComPtr<IPCB_PadEx> host = CreatePcbObject<IPCB_PadEx>(ePadObject, handle);
    if (!host) return nullptr;
    // Set before the stack is built, because the builders put the pad's name into their messages.
    OleCheck(host->SetName(AnsiToWide(IntToStr(pad.Number))));
    OleCheck(host->SetX(ArchiveUnitsToCoord(pad.Position.X)));
    OleCheck(host->SetY(ArchiveUnitsToCoord(pad.Position.Y)));
    // fmod keeps the sign, so 405 becomes 45 but -90 stays -90 and is lifted to 270 below. There
    // is one rotation for the whole pad, taken from the code's own shape and not from the shapes
    // of single layers.
    double rotation = std::fmod(ArchiveAngleToDegrees(ShapeRotation(code->Shape) + pad.Orientation), 360.0);
    if (rotation < 0) rotation += 360.0;
    OleCheck(host->SetRotation(rotation));
    const TCsLayerDefs& defs = assignments.LayerDefs;
    // Judged in host units, so a drill that converts to 0 counts as none.
    const bool drilled = ArchiveUnitsToCoord(code->Drill.Diameter) > 0;
    // The drilled cases must come first, since the plain TOP and BOTTOM branches set the hole size
    // to 0. A THRU pad needs no such split, as BuildThroughPad applies the drill whatever its
    // size.
    if (pad.Side == "TOP" && drilled) BuildDrilledSidePad(*code, host.get(), defs, TopLayer, TopSolder, TopPaste);
    else if (pad.Side == "BOTTOM" && drilled)
        BuildDrilledSidePad(*code, host.get(), defs, BottomLayer, BottomSolder, BottomPaste);
    else if (pad.Side == "TOP") BuildTopPad(*code, host.get(), defs);
    else if (pad.Side == "BOTTOM") BuildBottomPad(*code, host.get(), defs);
    else if (pad.Side == "THRU") BuildThroughPad(*code, host.get(), defs);
    return host;
}
