#include "OrvelPads.h"

#include <algorithm>
#include <cmath>

#include "OrvelDesign.h"
#include "OrvelLibrary.h"
#include "PCB_Interfaces.h"
#include "RT_PCBProcs.h"
#include "RT_PcbBinding.h"
#include "RT_PcbPrimitives.h"
#include "YZANKeywords.h"
#include "YZANParser.h"

namespace {

const TV7_Layer cTopLayer = LegacyLayerToLayer(1);
const TV7_Layer cBottomLayer = LegacyLayerToLayer(32);
const TV7_Layer cTopPaste = LegacyLayerToLayer(35);
const TV7_Layer cBottomPaste = LegacyLayerToLayer(36);
const TV7_Layer cTopSolder = LegacyLayerToLayer(37);
const TV7_Layer cBottomSolder = LegacyLayerToLayer(38);
const TV7_Layer cMultiLayer = LegacyLayerToLayer(74);
constexpr int32_t cMaskExpansion = 40000;             // 4 mil around polygonal copper
constexpr int32_t cSuppressedExpansion = -10000000;  // -1000 mil: the pad's own opening vanishes
constexpr int32_t cMinimumPadSize = 10;

bool IsConvertedKind(uint8_t kind) {
    switch (kind) {
        case skThrm2: case skThrm2_90: case skThrm4: case skThrm4_45: case skDirect: case skNoConnect:
        case skTarget: case skMtHole: return true;
        default: return false;
    }
}

bool IsCopperLayer(TV7_Layer l) { return IsSignalLayer(l); }

// Signal layers of the design; a footprint of the library road, which has
// none, has its top and bottom layers.
std::vector<TV7_Layer> SignalLayerList(IPCB_LayerSet* set) {
    std::vector<TV7_Layer> layers;
    IPCB_LayerIterator* raw = nullptr;
    if (set && SUCCEEDED(set->CreateIterator(raw)) && raw) {
        ComPtr<IPCB_LayerIterator> iterator = ComPtr<IPCB_LayerIterator>::attach(raw);
        bool more = false;
        for (iterator->First(more); more; iterator->Next(more)) {
            TV7_Layer layer;
            iterator->Layer(layer);
            if (IsSignalLayer(layer)) layers.push_back(layer);
        }
    }
    if (layers.empty()) layers = {cTopLayer, cBottomLayer};
    return layers;
}

ComPtr<IPCB_LayerSet> LayerSetOf(const std::vector<TV7_Layer>& layers) {
    ComPtr<IPCB_LayerSet> set = NewLayerSet();
    for (TV7_Layer l : layers) {
        IPCB_LayerSet* self = nullptr;
        set->Include(l, self);
        if (self) self->Release();
    }
    return set;
}

bool SameLayers(std::vector<TV7_Layer> a, std::vector<TV7_Layer> b) {
    auto key = [](TV7_Layer l) { return l.Value; };
    auto less = [&](TV7_Layer x, TV7_Layer y) { return key(x) < key(y); };
    std::sort(a.begin(), a.end(), less);
    std::sort(b.begin(), b.end(), less);
    a.erase(std::unique(a.begin(), a.end()), a.end());
    b.erase(std::unique(b.begin(), b.end()), b.end());
    return a == b;
}

// The signal index that orders a via's span: top 1, mid layer n is n + 1,
// bottom last.
int32_t SpanIndex(TV7_Layer l) {
    if (IsBottomLayer(l)) return 65535;
    return GetLayerIndexInKind(l);
}

// The simple and top-middle-bottom stacks read the pad's top, mid and
// bottom values: they take those of the full stack's layers (the first mid
// layer, or the top layer without one), so that whichever mode the sizes
// call for shows the same copper.
void CopyStackValues(IPCB_PadEx* pad, const std::vector<TV7_Layer>& signalLayers) {
    TV7_Layer mid = cTopLayer;
    for (TV7_Layer l : signalLayers)
        if (IsMidLayer(l)) {
            mid = l;
            break;
        }
    TCoord x[3] = {}, y[3] = {};
    uint8_t shape[3] = {};
    const TV7_Layer layers[3] = {cTopLayer, mid, cBottomLayer};
    for (int i = 0; i < 3; ++i) {
        pad->GetXSizeOnLayer(layers[i], x[i]);
        pad->GetYSizeOnLayer(layers[i], y[i]);
        pad->GetShapeOnLayer(layers[i], shape[i]);
    }
    pad->SetTopXSize(x[0]), pad->SetTopYSize(y[0]), pad->SetTopShape(shape[0]);
    pad->SetMidXSize(x[1]), pad->SetMidYSize(y[1]), pad->SetMidShape(shape[1]);
    pad->SetBotXSize(x[2]), pad->SetBotYSize(y[2]), pad->SetBotShape(shape[2]);
}

// The shape of one layer: sizes, host shape (50 % corners for rounded
// rectangles); a converted kind is logged.
void SetPadLayerShape(TOrvelPad& owner, TV7_Layer layer, IPCB_PadEx* pad, int32_t xSize, uint8_t kind,
                      int32_t ySize) {
    pad->SetXSizeOnLayer(layer, xSize);
    pad->SetYSizeOnLayer(layer, ySize);
    pad->SetShapeOnLayer(layer, HostPadShapeOfKind(kind));
    uint8_t shape = 0;
    pad->GetShapeOnLayer(layer, shape);
    if (shape == cPadShapeRoundedRectangle) pad->SetCRPercentOnLayer(layer, 50);
    if (IsConvertedKind(kind)) owner.NotePadMessage(AnsiString(ShapeKindName(kind)) + " Pad Converted To Rounded Pad");
}

// The signal layers of the record's set: the design's, worked out once,
// when the set is the design's own; else read from the set into own.
const TSignalLayerOrder& SignalLayersOf(TOrvelPCBDesign* design, IPCB_LayerSet* set, TSignalLayerOrder& own) {
    if (design)
        if (const TSignalLayerOrder* order = design->SignalLayerOrderOf(set)) return *order;
    own = ReadSignalLayerOrder(set);
    return own;
}

}  // namespace

TSignalLayerOrder ReadSignalLayerOrder(IPCB_LayerSet* set) {
    TSignalLayerOrder order;
    order.Listed = SignalLayerList(set);
    order.StackOrder = LayersOfSet(LayerSetOf(order.Listed).get());
    return order;
}

// ---------------------------------------------------------------------------
// Pads

TOrvelPad::TOrvelPad(TOrvelObject* parent) : TOrvelDrawObject(parent) { Kind = okPad; }

void TOrvelPad::Parse() {
    if (!BeginParse()) return;
    if (Parser) SourceLine = Parser->LineNo;
    ParseLoop([&](int32_t token) {
        switch (token) {
            case tkPadNum: PadNumber = ReadString(); return true;
            case tkPadStyleRef: PadStyle = ReadString(); return true;
            case tkPt: Location = ReadPoint(); return true;
            case tkRotation: Rotation = ReadFloat(); return true;
            case tkIsFlipped: Flipped = ReadBoolean(); return true;
            case tkNetNameRef: NetName = ReadString(); return true;
            case tkDimensionRef: ReadDimensionRef(*this, DimensionRefs); return true;
            default: return false;
        }
    });
}

// The texts the pad being committed has said so far: each once per pad.
static std::vector<AnsiString>& PadTextsSaid() {
    static std::vector<AnsiString> said;
    return said;
}

void TOrvelPad::NotePadMessage(const AnsiString& text) {
    if (!ImportLog) return;
    std::vector<AnsiString>& said = PadTextsSaid();
    if (std::find(said.begin(), said.end(), text) != said.end()) return;
    said.push_back(text);
    // Said once per pad style with its count, when the commit ends.
    if (Library) Library->NotePadMessage(PadStyle.str(), text, ImportLog.get());
    else LogImportWarning(text);
}

void TOrvelPad::MakeShapeRegion(const std::vector<TOrvelPoint>& outline, int32_t expansion, TV7_Layer layer) {
    regionsMade_ = true;
    ComPtr<IPCB_ServerInterface> server = HostPcbServer();
    if (!server || outline.empty()) return;
    const PcbHandle handle = Pcb_CreateObject(eRegionObject);
    ComPtr<IPCB_Region> region = HostInterfaceOf<IPCB_Region>(handle);
    if (!region) return;
    region->SetLayer(layer);
    IPCB_PointList* rawPoints = nullptr;
    if (FAILED(server->CreatePointList(static_cast<int32_t>(outline.size()), rawPoints)) || !rawPoints) return;
    ComPtr<IPCB_PointList> points = ComPtr<IPCB_PointList>::attach(rawPoints);
    const double a = Rotation * M_PI / 180.0;
    for (size_t i = 0; i < outline.size(); ++i) {
        const double x = outline[i].X * std::cos(a) - outline[i].Y * std::sin(a);
        const double y = outline[i].X * std::sin(a) + outline[i].Y * std::cos(a);
        points->SetPoint(static_cast<int32_t>(i), RoundToCoord(x) + Location.X, RoundToCoord(y) + Location.Y);
    }
    region->SetOutlineContour(points.get());
    TV7_Layer onLayer;
    region->GetLayer(onLayer);
    IPCB_GeometricPolygon* grown = nullptr;
    if (SUCCEEDED(server->PrimitiveOutline(region.get(), LayerToLegacy(onLayer), expansion, grown)) && grown) {
        region->SetGeometricPolygon(grown);
        grown->Release();
    }
    if (ContainerHandle) Pcb_AddObjectToContainer(ContainerHandle, handle);
    if (NetHandle) Pcb_AddObjectToContainer(NetHandle, handle);
}

void TOrvelPad::CollectShapesOnLayers(const TOrvelHoleStyleDef& style, const std::vector<TV7_Layer>& layers,
                                      std::vector<const TOrvelShapeByLayer*>& list) const {
    if (!Library) return;
    for (const auto& shape : style.Shapes) {
        const TV7_Layer l = Library->GetHostLayer(shape->LayerNumber);
        if (std::find(layers.begin(), layers.end(), l) != layers.end()) list.push_back(shape.get());
    }
}

bool TOrvelPad::OpeningRegion(const TOrvelShapeByLayer& shape, TV7_Layer layer) {
    regionsMade_ = true;
    ComPtr<IPCB_ServerInterface> server = HostPcbServer();
    if (!server) return false;
    IPCB_Primitive* raw = nullptr;
    if (FAILED(server->PCBObjectFactory(ePadObject, 0, 0, raw)) || !raw) return false;
    ComPtr<IPCB_Primitive> object = ComPtr<IPCB_Primitive>::attach(raw);
    ComPtr<IPCB_Pad> opening = object.as<IPCB_Pad>();
    bool made = false;
    if (opening) {
        opening->SetX(Location.X);
        opening->SetY(Location.Y);
        opening->SetHoleSize(0);
        opening->SetMode(0);
        opening->SetTopXSize(shape.ShapeWidth);
        opening->SetTopYSize(shape.ShapeHeight);
        opening->SetTopShape(HostPadShapeOfKind(shape.ShapeType));
        if (HostPadShapeOfKind(shape.ShapeType) == cPadShapeRoundedRectangle)
            opening->SetCRPercentOnLayer(cTopLayer, 50);
        opening->SetRotation(Rotation);
        IPCB_GeometricPolygon* rawOutline = nullptr;
        if (SUCCEEDED(server->PrimitiveOutline(object.get(), 1, 0, rawOutline)) && rawOutline) {
            ComPtr<IPCB_GeometricPolygon> outline = ComPtr<IPCB_GeometricPolygon>::attach(rawOutline);
            int32_t count = 0;
            outline->GetCount(count);
            const PcbHandle handle = count > 0 ? Pcb_CreateObject(eRegionObject) : nullptr;
            if (ComPtr<IPCB_Region> region = HostInterfaceOf<IPCB_Region>(handle)) {
                region->SetLayer(layer);
                region->SetGeometricPolygon(outline.get());
                if (ContainerHandle) Pcb_AddObjectToContainer(ContainerHandle, handle);
                if (NetHandle) Pcb_AddObjectToContainer(NetHandle, handle);
                NotePadMessage(AnsiString(ShapeKindName(shape.ShapeType)) +
                               (IsConvertedKind(shape.ShapeType) ? " solder shape converted to circular solid region"
                                                                 : " solder shape converted to solid region"));
                made = true;
            }
        }
    }
    server->DestroyPCBObject(object.get());
    return made;
}

bool TOrvelPad::MakeOpenings(const TOrvelHoleStyleDef& style, IPCB_Pad* pad, bool mask) {
    const TV7_Layer top = mask ? cTopSolder : cTopPaste, bottom = mask ? cBottomSolder : cBottomPaste;
    std::vector<const TOrvelShapeByLayer*> shapes;
    std::vector<TV7_Layer> handled;
    CollectShapesOnLayers(style, {top, bottom}, shapes);
    TV7_Layer padLayer;
    pad->GetLayer(padLayer);
    if (shapes.empty()) {
        // Polygonal copper has no opening of the pad's own shape: one of its
        // outline is made on the side of the copper (grown for the mask).
        if (!mask && !IsTopLayer(padLayer) && !IsBottomLayer(padLayer)) return false;
        CollectShapesOnLayers(style, {cTopLayer, cBottomLayer}, shapes);
        for (const TOrvelShapeByLayer* shape : shapes) {
            if (shape->ShapeType != skPolygon) continue;
            const TV7_Layer side = Library->GetHostLayer(shape->LayerNumber) == cTopLayer ? top : bottom;
            MakeShapeRegion(shape->Outline, mask ? cMaskExpansion : 0, side);
            handled.push_back(side);
        }
    } else {
        for (const TOrvelShapeByLayer* shape : shapes) {
            const TV7_Layer layer = Library->GetHostLayer(shape->LayerNumber);
            if (shape->ShapeType == skPolygon) {
                MakeShapeRegion(shape->Outline, 0, layer);
                handled.push_back(layer);
            } else if (shape->ShapeWidth != 0 || shape->ShapeHeight != 0) {
                if (OpeningRegion(*shape, layer)) handled.push_back(layer);
            } else {
                handled.push_back(layer);  // a 0-by-0 opening: none at all
            }
        }
    }
    if (handled.empty()) return false;
    return SameLayers(handled, {top, bottom}) || (IsTopLayer(padLayer) && SameLayers(handled, {top})) ||
           (IsBottomLayer(padLayer) && SameLayers(handled, {bottom}));
}

void TOrvelPad::BuildFromStyle(const TOrvelPadStyleDef& style, const TSignalLayerOrder& layerOrder, IPCB_PadEx* pad,
                               TPadStyleBuild& build) {
    pad->SetLayer(cMultiLayer);
    pad->SetPlated(style.IsHolePlated);
    pad->SetHoleSize(style.HoleDiam);
    // The stack starts empty: a layer the style gives no shape has no
    // copper (the host's new pad has its default size everywhere).
    pad->SetTopXSize(0), pad->SetTopYSize(0), pad->SetMidXSize(0);
    pad->SetMidYSize(0), pad->SetBotXSize(0), pad->SetBotYSize(0);
    pad->SetMode(2);
    pad->ResetPadStack();

    const std::vector<TV7_Layer>& signalLayers = build.SignalLayers;
    auto roundOfHole = [&](TV7_Layer layer) {
        TCoord hole = 0;
        pad->GetHoleSize(hole);
        const int32_t size = std::max<int32_t>(cMinimumPadSize, hole);
        SetPadLayerShape(*this, layer, pad, size, skEllipse, size);
    };
    // A shape for one layer is more specific than the default for all
    // signal layers: it holds whichever comes first in the style, and the
    // default fills only the signal layers that no shape of their own names
    // (a surface pad's style gives its one side a shape and the default a
    // size of 0).
    std::vector<TV7_Layer> named, unnamed;
    for (const auto& shape : style.Shapes) {
        const TV7_Layer l = Library->GetHostLayer(shape->LayerNumber);
        if (IsCopperLayer(l) && std::find(named.begin(), named.end(), l) == named.end()) named.push_back(l);
    }
    for (TV7_Layer s : signalLayers)
        if (std::find(named.begin(), named.end(), s) == named.end()) unnamed.push_back(s);
    bool polygonCopper = false;
    for (const auto& shape : style.Shapes) {
        const TV7_Layer l = Library->GetHostLayer(shape->LayerNumber);
        if (IsCopperLayer(l)) {
            if (shape->ShapeType == skPolygon) {
                roundOfHole(l);
                MakeShapeRegion(shape->Outline, 0, l);
                polygonCopper = polygonCopper || !shape->Outline.empty();
            } else {
                SetPadLayerShape(*this, l, pad, shape->ShapeWidth, shape->ShapeType, shape->ShapeHeight);
            }
        } else if (IsNoLayer(l) && shape->LayerType == 1) {
            if (shape->ShapeType == skPolygon) {
                for (TV7_Layer s : unnamed) roundOfHole(s);
                MakeShapeRegion(shape->Outline, 0, cMultiLayer);
                polygonCopper = polygonCopper || !shape->Outline.empty();
                NotePadMessage("Default polygonal pad shape for signal layers has been made multilayer");
            } else {
                for (TV7_Layer s : unnamed)
                    SetPadLayerShape(*this, s, pad, shape->ShapeWidth, shape->ShapeType, shape->ShapeHeight);
            }
        }
    }

    // A style may give every copper layer a size of 0 (a bare hole, or a
    // pad the file leaves empty): the pad keeps that, and the log says so.
    bool copper = polygonCopper;
    for (TV7_Layer s : signalLayers) {
        TCoord x = 0, y = 0;
        pad->GetXSizeOnLayer(s, x);
        pad->GetYSizeOnLayer(s, y);
        copper = copper || (x > 0 && y > 0);
    }
    build.Copper = copper;

    // Copper on one side only: a single-layer pad with a simple stack.
    auto makeSingleSided = [&](TV7_Layer from, TV7_Layer other, TV7_Layer flippedLayer) {
        TCoord x = 0, otherX = 0, y = 0, radius = 0;
        pad->GetXSizeOnLayer(from, x);
        pad->GetXSizeOnLayer(other, otherX);
        if (x <= 0 || otherX != 0) return;
        uint8_t shape = 0, percent = 0;
        pad->GetYSizeOnLayer(from, y);
        pad->GetShapeOnLayer(from, shape);
        pad->GetCornerRadiusOnLayer(from, radius);
        pad->GetCRPercentOnLayer(from, percent);
        pad->SetLayer(build.Flipped ? flippedLayer : from);
        pad->SetMode(0);
        pad->SetTopXSize(x);
        pad->SetTopYSize(y);
        pad->SetTopShape(shape);
        pad->SetCRPercentOnLayer(cTopLayer, percent);
    };
    makeSingleSided(cTopLayer, cBottomLayer, cBottomLayer);
    makeSingleSided(cBottomLayer, cTopLayer, cTopLayer);
    TV7_Layer padLayer;
    pad->GetLayer(padLayer);
    // A single-sided pad keeps the simple stack just made: classified over
    // all signal layers, its empty other side would give it a layered stack.
    if (!IsTopLayer(padLayer) && !IsBottomLayer(padLayer)) {
        CopyStackValues(pad, signalLayers);
        SetPadStackMode(pad, layerOrder.StackOrder);
    }
}

TPadStyleBuild::~TPadStyleBuild() {
    if (Template) Pcb_DestroyObject(Template);
}

void TOrvelPad::Commit() {
    const TOrvelPadStyleDef* style = Library ? Library->FindPadStyle(PadStyle.str()) : nullptr;
    if (!style) {
        // Every size of a pad comes from its style: without one there is
        // nothing sound to make.
        LogImportWarning("Pad " + PadNumber.str() + " on line " + IntToStr(SourceLine) + " names the pad style \"" +
                         PadStyle.str() + "\", which is not in the library; the pad was skipped");
        return;
    }
    // The style's further pads on the same side and signal layers are copies
    // of its first one as the style left it.
    TSignalLayerOrder ownLayers;
    const TSignalLayerOrder& layerOrder = SignalLayersOf(PcbDesign, SignalLayers.get(), ownLayers);
    const std::vector<TV7_Layer>& signalLayers = layerOrder.Listed;
    std::shared_ptr<TPadStyleBuild> build;
    for (const auto& b : style->Builds)
        if (b->Flipped == Flipped && b->SignalLayers == signalLayers) build = b;
    if (build && template_ && templateBuild_ == build.get())
        if ((HostObject = Pcb_ReplicateObject(template_))) {
            PadTextsSaid().clear();
            NetHandle = NetOfRecord(NetName.str());
            for (const AnsiString& text : build->Texts) NotePadMessage(text);
            Placed(*build);
            return;
        }
    HostObject = build ? Pcb_ReplicateObject(build->Template) : nullptr;
    if (!HostObject) {
        // Built from the style where no copy of its build stands.
        build = nullptr;
        HostObject = Pcb_CreateObject(ePadObject);
    }
    const bool repeated = build != nullptr;
    ComPtr<IPCB_PadEx> pad = HostInterfaceOf<IPCB_PadEx>(HostObject);
    if (!pad) {
        HostObject = nullptr;
        return;
    }
    PadTextsSaid().clear();
    pad->SetName(AnsiToWide(PadNumber.str()));
    NetHandle = NetOfRecord(NetName.str());
    if (repeated) {
        for (const AnsiString& text : build->Texts) NotePadMessage(text);
    } else {
        build = std::make_shared<TPadStyleBuild>();
        build->Flipped = Flipped;
        build->SignalLayers = signalLayers;
        regionsMade_ = false;
        BuildFromStyle(*style, layerOrder, pad.get(), *build);
        // Taken before the pad is placed, turned or given openings.
        if (!regionsMade_) build->Template = Pcb_ReplicateObject(HostObject);
    }
    pad->SetX(Location.X);
    pad->SetY(Location.Y);
    pad->SetRotation(Rotation);

    // Solder-mask and paste openings: the pad's own vanishes where regions
    // stand for it, and its cache is exchanged only then.
    const bool maskMade = repeated ? build->MaskOpeningMade : MakeOpenings(*style, pad.get(), true);
    const bool pasteMade = repeated ? build->PasteOpeningMade : MakeOpenings(*style, pad.get(), false);
    if (maskMade || pasteMade) {
        TPcbPadCache cache;
        Pcb_QueryPadCache(cPcbFetch, HostObject, cache);
        if (maskMade) {
            cache.SolderMaskExpansion = cSuppressedExpansion;
            cache.SolderMaskExpansionMode = 2;
        }
        if (pasteMade) {
            cache.PasteMaskExpansion = cSuppressedExpansion;
            cache.PasteMaskExpansionMode = 2;
        }
        Pcb_QueryPadCache(cPcbStore, HostObject, cache);
    }
    // A build that made regions at the pad's own place is made again for
    // every pad of the style.
    if (!repeated && !regionsMade_ && build->Template) {
        build->Texts = PadTextsSaid();
        build->MaskOpeningMade = maskMade;
        build->PasteOpeningMade = pasteMade;
        style->Builds.push_back(build);
    }
    if ((repeated || !regionsMade_) && ++commits_ > 1) {
        if (template_) Pcb_DestroyObject(template_);
        template_ = Pcb_ReplicateObject(HostObject);
        templateBuild_ = build.get();
    }
    Placed(*build);
}

void TOrvelPad::Placed(const TPadStyleBuild& build) {
    if (!build.Copper)
        LogImportWarning("Pad " + PadNumber.str() + " on line " + IntToStr(SourceLine) + " has no copper: its pad style \"" +
                         PadStyle.str() + "\" gives every copper layer a size of 0");
    if (PcbDesign) PcbDesign->AddPadOfStyle(PadStyle.str(), HostObject);
    TOrvelObject::Commit();
    if (PcbDesign) PcbDesign->RegisterDimensionRefs(DimensionRefs, HostObject, Location);
}

TOrvelPad::~TOrvelPad() {
    if (template_) Pcb_DestroyObject(template_);
}

// ---------------------------------------------------------------------------
// Vias

TOrvelVia::TOrvelVia(TOrvelObject* parent) : TOrvelDrawObject(parent) { Kind = okVia; }

void TOrvelVia::Parse() {
    if (!BeginParse()) return;
    if (Parser) SourceLine = Parser->LineNo;  // a via the log names is named by its line
    ParseLoop([&](int32_t token) {
        switch (token) {
            case tkViaStyleRef: ViaStyle = ReadString(); return true;
            case tkPt: Location = ReadPoint(); return true;
            case tkRotation: Rotation = ReadFloat(); return true;
            case tkIsFlipped: Flipped = ReadBoolean(); return true;
            case tkNetNameRef: NetName = ReadString(); return true;
            case tkDimensionRef: ReadDimensionRef(*this, DimensionRefs); return true;
            default: return false;
        }
    });
}

TViaStyleBuild::~TViaStyleBuild() {
    if (Template) Pcb_DestroyObject(Template);
}

void TOrvelVia::Commit() {
    const auto* style = Library ? Library->FindViaStyle(ViaStyle.str()) : nullptr;
    if (!style)
        LogImportWarning("Via on line " + IntToStr(SourceLine) + " names the via style \"" + ViaStyle.str() +
                         "\", which is not in the library; it takes the host's default sizes");
    TSignalLayerOrder ownLayers;
    const TSignalLayerOrder& layerOrder = SignalLayersOf(PcbDesign, SignalLayers.get(), ownLayers);
    const std::vector<TV7_Layer>& signalLayers = layerOrder.Listed;
    // The style's further vias on the same signal layers are copies of the
    // first one as the style left it.
    std::shared_ptr<TViaStyleBuild> build;
    if (style)
        for (const auto& b : style->Builds)
            if (b->SignalLayers == signalLayers) build = b;
    HostObject = build ? Pcb_ReplicateObject(build->Template) : nullptr;
    if (!HostObject) {
        build = nullptr;
        HostObject = Pcb_CreateObject(eViaObject);
    }
    ComPtr<IPCB_Via> via = HostInterfaceOf<IPCB_Via>(HostObject);
    if (!via) {
        HostObject = nullptr;
        return;
    }
    if (style && !build) {
        build = std::make_shared<TViaStyleBuild>();
        build->SignalLayers = signalLayers;
        TV7_Layer start, end;
        via->GetLowLayer(start);
        via->GetHighLayer(end);
        if (style->StartRange != 0) start = Library->GetHostLayer(style->StartRange);
        if (style->EndRange != 0) end = Library->GetHostLayer(style->EndRange);
        if (SpanIndex(end) < SpanIndex(start)) std::swap(start, end);
        via->SetLowLayer(start);
        via->SetHighLayer(end);
        via->SetHoleSize(style->HoleDiam);
        via->SetMode(2);
        // As for pads, a shape of its own layer holds against the default of
        // all signal layers (a Signal shape), which fills the other layers.
        std::vector<TV7_Layer> named;
        for (const auto& shape : style->Shapes) {
            const TV7_Layer l = Library->GetHostLayer(shape->LayerNumber);
            if (IsSignalLayer(l) && shape->LayerType != 1) named.push_back(l);
        }
        bool defaulted = false;
        for (const auto& shape : style->Shapes) {
            const int32_t d = shape->EffectiveDiameter();
            const TV7_Layer l = Library->GetHostLayer(shape->LayerNumber);
            if (shape->LayerType == 1) {
                via->SetSize(d);
                defaulted = true;
                for (TV7_Layer s : signalLayers)
                    if (s == l || std::find(named.begin(), named.end(), s) == named.end()) via->SetSizeOnLayer(s, d);
            } else if (IsSignalLayer(l)) {
                via->SetSizeOnLayer(l, d);
            }
        }
        // The via's own size (what a simple stack shows) is its largest
        // copper when no default gave one.
        TCoord size = 0;
        via->GetSize(size);
        if (!defaulted || size == 0) {
            TCoord largest = 0;
            for (TV7_Layer s : signalLayers) {
                TCoord v = 0;
                via->GetSizeOnLayer(s, v);
                largest = std::max(largest, v);
            }
            if (largest > 0)
                via->SetSize(largest);
            else
                build->Copper = false;
        }
        SetViaStackMode(via.get(), layerOrder.StackOrder);
        // Taken before the via is placed.
        if ((build->Template = Pcb_ReplicateObject(HostObject))) style->Builds.push_back(build);
    }
    if (build && !build->Copper)
        LogImportWarning("Via on line " + IntToStr(SourceLine) + " has no copper: its via style \"" + ViaStyle.str() +
                         "\" gives every copper layer a size of 0");
    via->SetX(Location.X);
    via->SetY(Location.Y);
    NetHandle = NetOfRecord(NetName.str());
    TOrvelObject::Commit();
    if (PcbDesign) PcbDesign->RegisterDimensionRefs(DimensionRefs, HostObject, Location);
}
