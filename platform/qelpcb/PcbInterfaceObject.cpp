// One interface object per store object: it answers the interfaces of the
// object's kind (a track answers IPCB_Primitive and IPCB_Track, a rule every
// rule interface) and reads and writes the object's fields, the same fields
// that the entry points exchange.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "HostApi.h"
#include "PcbInterfaces.h"
#include "PcbPadStack.h"
#include "PcbSchema.h"
#include "SysUtils.h"

namespace qelpcb {

// Gives COM-style access to the objects of the store. QueryObjectInterface finds or makes the
// interface object of a store object, and Find decides from the object's kind which interfaces it
// answers. A typical call runs inside SafeCall, reaches the object through Obj() and reads or
// writes one field by its interned id, so several interfaces can show the same value under
// different names. The two objects point at each other until DetachObject cuts the link; from then
// on Obj() ends in the throw here. ObjectOf leads back from an interface pointer to its store
// object.
[[noreturn]] void ObjectGone() { throw Exception("The PCB object is gone"); }

namespace {

// Fields that only the interfaces set.
struct InterfaceFields {
    // Each member is the id of a field and not its value; the values stay in the FieldMap of the
    // store object. A member added here also needs its line in IF(), since without one it would
    // hold no valid id.
    FieldId Keepout, TestPointTop, TestPointBottom, Selected, Plated, LowLayer, HighLayer, RegionKind, Holes,
        HolePoints, Height, Description, Comment, NetScope, Enabled, Priority, ClearanceGap, ComponentGap,
        PlaneClearance, ConnectStyle, ReliefExpansion, ReliefWidth, ReliefEntries, ReliefAirGap, ReliefAngle,
        XOrigin, YOrigin, DisplayUnit, Used, Displayed, PourOver, Repour, PourCount, RemoveIslands,
        RemoveNecks, IslandArea, MinWidth, MaxWidth, FavoredWidth, WidthMode, FavoredImpedance, MinImpedance,
        MaxImpedance, HoleType, HoleWidth, HoleRotation, SmdSetups, PasteMaskMode, SolderMaskMode,
        HoleOffsetX, HoleOffsetY, Recalculations, ViaInits, UnionIndex, NameAutoPosition, CommentAutoPosition,
        XPadOffsetOnLayer, ViaMaskExpansion, ViaMaskExpansionMode;
    FieldId TextKindValue, DisplayOption, DisplayOption2, StyleFlag, PlaneConnection, SourceFootprint, DeviceType,
        ConfinementKind;
};

// The ids are interned on the first call and kept for the rest of the run. A static local is
// initialised once even when threads race for it, and the struct made with new is not deleted, so
// the ids can still be read while other statics are being destroyed at exit.
const InterfaceFields& IF() {
    static const InterfaceFields* f = [] {
        auto* x = new InterfaceFields;
        auto F = [](const char* n) { return InternField(n); };
        x->Keepout = F("Keepout");
        x->TestPointTop = F("TestPointTop");
        x->TestPointBottom = F("TestPointBottom");
        x->Selected = F("Selected");
        x->Plated = F("Plated");
        // The two layer fields are interned together with a form, because they hold layer values
        // and not plain numbers. PlaneConnection below gets a form of its own for the same reason:
        // its values are kept per plane number.
        x->LowLayer = InternField("LowLayer", FieldForm::Layer);
        x->HighLayer = InternField("HighLayer", FieldForm::Layer);
        x->RegionKind = F("RegionKind");
        x->Holes = F("Holes");
        // The stored name is Points, and the id is used inside the records of the Holes list,
        // where each record carries the vertices of one hole as a blob.
        x->HolePoints = F("Points");
        x->Height = F("Height");
        x->Description = F("Description");
        x->Comment = F("Comment");
        x->NetScope = F("NetScope");
        x->Enabled = F("Enabled");
        x->Priority = F("Priority");
        // Here the member name and the stored name part ways. The gap of a clearance rule and the
        // connect style values live under dotted names, and ReliefExpansion, ReliefWidth and
        // ReliefAirGap map to distanceA, distanceB and distanceC in that order. A changed string
        // would make the getters look at a different field than the one already filled.
        x->ClearanceGap = F("QueryRuleClearanceConstraint.gap");
        x->ComponentGap = F("ComponentClearanceGap");
        x->PlaneClearance = F("PlaneClearance");
        x->ConnectStyle = F("QueryRulePowerPlaneConnectStyleRule.style");
        x->ReliefExpansion = F("QueryRulePowerPlaneConnectStyleRule.distanceA");
        x->ReliefWidth = F("QueryRulePowerPlaneConnectStyleRule.distanceB");
        x->ReliefEntries = F("QueryRulePowerPlaneConnectStyleRule.conductorCount");
        x->ReliefAirGap = F("QueryRulePowerPlaneConnectStyleRule.distanceC");
        x->ReliefAngle = F("ReliefAngle");
        x->XOrigin = F("XOrigin");
        x->YOrigin = F("YOrigin");
        x->DisplayUnit = F("DisplayUnit");
        x->Used = F("Used");
        x->Displayed = F("Displayed");
        x->PourOver = F("PourOver");
        x->Repour = F("RepourRequested");
        x->PourCount = F("PourCount");
        x->RemoveIslands = F("RemoveIslandsByArea");
        x->RemoveNecks = F("RemoveNarrowNecks");
        x->IslandArea = F("IslandAreaThreshold");
        x->MinWidth = F("MinWidth");
        x->MaxWidth = F("MaxWidth");
        x->FavoredWidth = F("FavoredWidth");
        x->WidthMode = F("WidthMode");
        x->FavoredImpedance = F("FavoredImpedance");
        x->MinImpedance = F("MinImpedance");
        x->MaxImpedance = F("MaxImpedance");
        x->HoleType = F("HoleType");
        x->HoleWidth = F("HoleWidth");
        x->HoleRotation = F("HoleRotation");
        x->SmdSetups = F("SmdSetups");
        x->PasteMaskMode = F("PasteMaskExpansionMode");
        x->SolderMaskMode = F("SolderMaskExpansionMode");
        x->HoleOffsetX = F("HoleOffsetX");
        x->HoleOffsetY = F("HoleOffsetY");
        x->Recalculations = F("Recalculations");
        x->ViaInits = F("ViaInits");
        x->UnionIndex = F("UnionIndex");
        x->NameAutoPosition = F("NameAutoPosition");
        x->CommentAutoPosition = F("CommentAutoPosition");
        // This id is taken from the common id set instead of being interned by name here, so the
        // interface and the other users of fld::Get() work on one field.
        x->XPadOffsetOnLayer = fld::Get().XPadOffsetOnLayer;
        // Vias and pads share these two names: ViaMaskExpansionMode interns the same string as
        // SolderMaskMode above, and the pad cache reads ViaMaskExpansion too. A change of either
        // name has to keep the pad and the via methods in step.
        x->ViaMaskExpansion = F("SolderMaskExpansion");
        x->ViaMaskExpansionMode = F("SolderMaskExpansionMode");
        x->TextKindValue = F("TextKindValue");
        x->DisplayOption = F("DisplayOption");
        x->DisplayOption2 = F("DisplayOption2");
        x->StyleFlag = F("StyleFlag");
        x->PlaneConnection = InternField("PlaneConnection", FieldForm::LayerIndex);
        x->SourceFootprint = F("SourceFootprint");
        x->DeviceType = F("DeviceType");
        x->ConfinementKind = F("QueryRuleConfinementConstraint.kind");
        return x;
    }();
    return *f;
}

WideString ToWide(const std::string& ansi) { return AnsiToWide(ansi); }
// The cut comes after the conversion, so max counts bytes of the ANSI text and not wide
// characters. Longer text is shortened without an error: with max 20, a name of 25 bytes keeps its
// first 20.
std::string ToAnsi(const WideString& w, size_t max) { return WideToAnsiString(w).substr(0, max); }

// Turns the exception of LayerToLegacy into the number 0, so that a layer without a legacy number
// does not fail the call by itself. Callers have to treat 0 as no layer: SetInternalPlaneNetName
// rejects it through its range check, and the layer flag methods go by whether the board has a
// record for it.
uint8_t LegacyOf(TV7_Layer layer) {
    try {
        return LayerToLegacy(layer);
    } catch (...) {
        return 0;
    }
}

// The side a layer value is on: 1 top, 2 bottom, 0 neither.
int SideOf(int64_t layer) { return layer == 32 ? 2 : (layer >= 1 && layer <= 38 ? 1 : 0); }

// One class implements all the interfaces, so a method such as GetX or SetWidth is written once
// and serves every interface that declares it with the same signature. The price is that
// IPCB_Primitive and IPCB_Group occur as bases several times: a plain conversion of this to them
// is ambiguous, and the code must name the path, as Canonical and Find do. What a caller may reach
// is decided by Find alone, not by the base list.
class TPcbObjectInterface final : public IPCB_Board,
                                  public IPCB_Track,
                                  public IPCB_Arc,
                                  public IPCB_Fill,
                                  public IPCB_Text,
                                  public IPCB_PadEx,
                                  public IPCB_Via,
                                  public IPCB_SegmentedRegion,
                                  public IPCB_BoardOutline,
                                  public IPCB_Polygon,
                                  public IPCB_SplitPlane,
                                  public IPCB_Net,
                                  public IPCB_Component,
                                  public IPCB_LibComponent,
                                  public IPCB_ObjectClass,
                                  public IPCB_ClearanceConstraint,
                                  public IPCB_ComponentClearanceConstraint,
                                  public IPCB_PowerPlaneClearanceRule,
                                  public IPCB_PowerPlaneConnectStyleRule,
                                  public IPCB_PolygonConnectStyleRule,
                                  public IPCB_MaxMinWidthConstraint,
                                  public IPCB_RoutingLayersRule,
                                  public IPCB_ConfinementConstraint,
                                  public IPCB_RoomRule,
                                  public IPCB_ParallelSegmentConstraint,
                                  public IPCB_MaxMinLengthConstraint,
                                  public IPCB_MatchedNetLengthsConstraint,
                                  public IPCB_DaisyChainStubLengthConstraint,
                                  public IPCB_RoutingTopologyRule,
                                  public IPCB_RoutingPriorityRule,
                                  public IPCB_RoutingViaStyleRule,
                                  public IPCB_MaxViaCountConstraint,
                                  public IPCB_SMDDistanceConstraint,
                                  public IPCB_MaskExpansionRule,
                                  public IPCB_MaxMinImpedanceConstraint,
                                  public IPCB_FlightTimeConstraint,
                                  public IPCB_DifferentialPairsRoutingRule,
                                  public IPCB_FromTo,
                                  public IPCB_DifferentialPair,
                                  public IPCB_LinearDimension,
                                  public ObjectInterface,
                                  public ComRefCount {
public:
    explicit TPcbObjectInterface(PcbObject* o) : object_(o) { o->SetInterface(this); }
    ~TPcbObjectInterface() override {
        // The store object keeps a pointer to this interface object, set in the constructor, and
        // it must be cleared before the memory goes. After DetachObject the pointer is null and
        // the store object is left alone, as it may no longer exist.
        if (object_) object_->SetInterface(nullptr);
    }

    void DetachObject() override { object_ = nullptr; }

    IPCB_Primitive* Canonical() { return static_cast<IPCB_Board*>(this); }

    HRESULT QueryInterface(REFIID iid, void** out) override {
        // The order matters: the out pointer is checked before it is written, and it is set to
        // null before anything can fail, so a caller never reads a stale pointer after an error.
        if (!out) return E_POINTER;
        *out = nullptr;
        // Once the store object is gone even IUnknown is refused, because Find reads the object's
        // kind and would otherwise follow a null pointer.
        if (!object_) return E_NOINTERFACE;
        // Find returns a void pointer that already points at the right base subobject. It has to
        // be passed on as it is; casting this here would hand out the wrong method table for
        // nearly every interface.
        void* p = Find(iid);
        if (!p) return E_NOINTERFACE;
        *out = p;
        // There is one reference count for the whole object, whichever interface was asked for.
        // The reference is added after a successful Find, so a refused query leaves the count
        // unchanged.
        DoAddRef();
        return S_OK;
    }
    ULONG AddRef() override { return DoAddRef(); }
    ULONG Release() override { return DoRelease(); }

    // IPCB_Primitive ---------------------------------------------------------
    HRESULT GetObjectKind(uint8_t& kind) override {
        return SafeCall([&] { kind = Obj().Kind(); });
    }
    HRESULT GetBoard(IPCB_Board*& board) override {
        // The out pointer is cleared outside the SafeCall, so it is null also when the object is
        // gone. This pattern returns in the other methods that hand out an interface; detach
        // passes the reference on, and the caller has to release it.
        board = nullptr;
        return SafeCall([&] { board = InterfaceOf<IPCB_Board>(Obj().Board()).detach(); });
    }
    HRESULT GetBoundingRectangle(TCoordRect& r) override {
        return SafeCall([&] {
            // Bounds fills its four results in the order left, bottom, right, top, which is not
            // the usual left, top, right, bottom. Swapping two arguments would still compile,
            // since all are of one type.
            r = TCoordRect{};
            PcbStore::Bounds(Obj(), r.Left, r.Bottom, r.Right, r.Top);
        });
    }
    HRESULT GetKeepout(bool& v) override { return GetBool(IF().Keepout, v); }
    HRESULT SetKeepout(bool v) override { return SetInt(IF().Keepout, v); }
    HRESULT GetTopTestPoint(bool& v) override { return GetBool(IF().TestPointTop, v); }
    HRESULT SetTopTestPoint(bool v) override { return SetInt(IF().TestPointTop, v); }
    HRESULT GetBottomTestPoint(bool& v) override { return GetBool(IF().TestPointBottom, v); }
    HRESULT SetBottomTestPoint(bool v) override { return SetInt(IF().TestPointBottom, v); }
    HRESULT GetSelected(bool& v) override { return GetBool(IF().Selected, v); }
    HRESULT SetSelected(bool v) override { return SetInt(IF().Selected, v); }
    HRESULT GetNet(IPCB_Net*& net) override {
        net = nullptr;
        return SafeCall([&] {
            // An object refers to its net by id, not by pointer, so the net is looked up anew in
            // the store on every call.
            PcbObject* n = PcbStore::Instance().FindById(Obj().Fields().GetRef(F().Net));
            net = InterfaceOf<IPCB_Net>(n).detach();
        });
    }
    HRESULT GetInNet(bool& inNet) override {
        // Asks whether the stored id leads to an object and not merely whether an id is set. An id
        // that the store cannot find counts as not being in a net.
        return SafeCall([&] { inNet = PcbStore::Instance().FindById(Obj().Fields().GetRef(F().Net)) != nullptr; });
    }
    HRESULT SetNet(IPCB_Net* net) override {
        return SafeCall([&] {
            // A null net is a valid argument and takes the object out of its net by storing id 0.
            // A pointer that ObjectOf cannot trace to this store, or that leads to something other
            // than a net, raises instead of being stored, so the Net field keeps its old value in
            // that case.
            PcbObject* n = net ? ObjectOf(net) : nullptr;
            if (net && (!n || n->Kind() != kNet)) throw Exception("SetNet: that is no net of this editor");
            Obj().Fields().Set(F().Net, Value::Ref(n ? n->Id() : 0));
        });
    }
    HRESULT GetHandle(TPCBHandle& handle) override {
        handle = nullptr;
        return SafeCall([&] { handle = PcbStore::HandleOf(&Obj()); });
    }
    HRESULT GetComponent(IPCB_Component*& owner) override {
        owner = nullptr;
        return SafeCall([&] {
            // The parent counts as the owner when it is a component placed on a board. A primitive
            // inside a library footprint, or one without a parent, gets a successful call with a
            // null owner, so callers must test the pointer and not just the result.
            PcbObject* p = Obj().Parent();
            if (p && p->Kind() == kComponent && !p->IsFootprint()) owner = InterfaceOf<IPCB_Component>(p).detach();
        });
    }
    HRESULT MoveByXY(TCoord dx, TCoord dy) override {
        return SafeCall([&] { Obj().MoveBy(dx, dy); });
    }
    HRESULT SetLayer(TV7_Layer layer) override {
        // The old layer is read before the new one is written, since the flip depends on both. For
        // a component going from 1 to 32 the sides are 1 and 2, so everything it holds is flipped
        // about its X. From 1 to 2 both sides are 1 and nothing is flipped, and a layer without a
        // side, such as 39, moves the component without touching its children. An object with no
        // layer yet counts as being on layer 1.
        return SafeCall([&] {
            PcbObject& o = Obj();
            const int64_t before = o.Fields().GetInt(F().Layer, 1);
            o.Fields().Set(F().Layer, Value::Int(layer.Value));
            // A component put on the other side takes what it holds along.
            if (o.Kind() == kComponent && SideOf(before) && SideOf(layer.Value) && SideOf(before) != SideOf(layer.Value))
                for (int k = 0; k < kKindSlots; ++k)
                    for (const auto& c : o.Children(k)) c->FlipAbout(static_cast<int32_t>(o.Fields().GetInt(F().X)));
        });
    }
    HRESULT GetLayer(TV7_Layer& layer) override {
        return SafeCall([&] { layer = TV7_Layer(static_cast<uint32_t>(Obj().Fields().GetInt(F().Layer))); });
    }

    // IPCB_Group ---------------------------------------------------------------
    HRESULT GroupIterator_Create(IPCB_BoardIterator*& iterator) override {
        iterator = nullptr;
        // The iterator is a counted object handed over with its reference. That is why
        // GroupIterator_Destroy has nothing to do: the caller's Release ends its life.
        return SafeCall([&] { iterator = NewBoardIterator(Obj()).detach(); });
    }
    HRESULT GroupIterator_Destroy(IPCB_BoardIterator*) override { return S_OK; }
    HRESULT AddPCBObject(IPCB_Primitive* object) override {
        return SafeCall([&] {
            // The argument is first traced back to a store object; an interface pointer from
            // elsewhere raises here. Whether the container accepts the kind is left to
            // AddToContainer, and its refusal becomes an error that names both kinds.
            PcbObject* o = ObjectOf(object);
            if (!o) throw Exception("AddPCBObject: that is no object of this editor");
            if (!PcbStore::Instance().AddToContainer(&Obj(), o))
                throw Exception(std::string("AddPCBObject: a ") + KindName(o->Kind()) + " cannot be added to a " +
                                KindName(Obj().Kind()));
        });
    }
    HRESULT RemovePCBObject(IPCB_Primitive* object) override {
        return SafeCall([&] {
            // Two cases share one error: the pointer belongs to no object of the store, or the
            // object is known but not held by this container.
            PcbObject* o = ObjectOf(object);
            if (!o || !PcbStore::Instance().RemoveFromContainer(&Obj(), o))
                throw Exception("RemovePCBObject: the object is not held there");
        });
    }

    // Names (nets, pads, polygons, rules, classes, footprints) ---------------
    HRESULT GetName(WideString& name) override {
        // NameField picks the field: components and footprints keep their name under Pattern, the
        // other kinds under Name. For a placed component the designator is a separate text object,
        // reached through the GetName that returns an IPCB_Text.
        return SafeCall([&] { name = ToWide(Obj().Fields().GetText(NameField())); });
    }
    HRESULT SetName(const WideString& name) override {
        return SafeCall([&] {
            // Pad names are cut at 20 bytes and all other names at 255, without telling the
            // caller. Two long pad names that agree in their first 20 bytes therefore become
            // equal.
            const size_t max = Obj().Kind() == kPad ? 20 : 255;
            Obj().Fields().Set(NameField(), Value::Text(ToAnsi(name, max)));
        });
    }

    // Coordinates ----------------------------------------------------------------
    HRESULT GetX1(TCoord& v) override { return GetCoord(F().X, v); }
    HRESULT SetX1(TCoord v) override { return SetInt(F().X, v); }
    HRESULT GetY1(TCoord& v) override { return GetCoord(F().Y, v); }
    HRESULT SetY1(TCoord v) override { return SetInt(F().Y, v); }
    HRESULT GetX2(TCoord& v) override { return GetCoord(F().X2, v); }
    HRESULT SetX2(TCoord v) override { return SetInt(F().X2, v); }
    HRESULT GetY2(TCoord& v) override { return GetCoord(F().Y2, v); }
    HRESULT SetY2(TCoord v) override { return SetInt(F().Y2, v); }
    HRESULT GetWidth(TCoord& v) override { return GetCoord(F().Width, v); }
    HRESULT SetWidth(TCoord v) override { return SetInt(F().Width, v); }
    HRESULT GetX(TCoord& v) override { return GetCoord(F().X, v); }
    HRESULT SetX(TCoord v) override { return SetInt(F().X, v); }
    HRESULT GetY(TCoord& v) override { return GetCoord(F().Y, v); }
    HRESULT SetY(TCoord v) override { return SetInt(F().Y, v); }
    HRESULT GetRotation(double& v) override { return GetReal(F().Rotation, v); }
    HRESULT SetRotation(double v) override {
        // Setting the rotation of a placed component also turns its children, and by the
        // difference to the old angle, not by the new one. Going from 90 to 270 turns them by 180;
        // setting 270 again gives a difference of 0 and leaves them where they are. A footprint
        // and all other kinds just store the value.
        return SafeCall([&] {
            PcbObject& o = Obj();
            if (o.Kind() == kComponent && !o.IsFootprint()) {
                // A component turns what it holds about its own origin.
                const double turn = v - o.Fields().GetReal(F().Rotation);
                // The component's own position is the centre of the turn, read once before the
                // loop so that every child turns about the same point.
                const int32_t x = static_cast<int32_t>(o.Fields().GetInt(F().X));
                const int32_t y = static_cast<int32_t>(o.Fields().GetInt(F().Y));
                if (turn != 0)
                    for (int k = 0; k < kKindSlots; ++k)
                        for (const auto& c : o.Children(k)) c->RotateAbout(x, y, turn);
            }
            // The new angle is written last because the turn above is worked out from the stored
            // one. It is stored as given and not brought into the range 0 to 360.
            o.Fields().Set(F().Rotation, Value::Real(v));
        });
    }

    // IPCB_Arc -------------------------------------------------------------------
    HRESULT GetXCenter(TCoord& v) override { return GetCoord(F().X, v); }
    HRESULT SetXCenter(TCoord v) override { return SetInt(F().X, v); }
    HRESULT GetYCenter(TCoord& v) override { return GetCoord(F().Y, v); }
    HRESULT SetYCenter(TCoord v) override { return SetInt(F().Y, v); }
    HRESULT GetRadius(TCoord& v) override { return GetCoord(F().Radius, v); }
    HRESULT SetRadius(TCoord v) override { return SetInt(F().Radius, v); }
    HRESULT GetStartAngle(double& v) override { return GetReal(F().StartAngle, v); }
    HRESULT SetStartAngle(double v) override { return SetReal(F().StartAngle, v); }
    HRESULT GetEndAngle(double& v) override { return GetReal(F().EndAngle, v); }
    HRESULT SetEndAngle(double v) override { return SetReal(F().EndAngle, v); }
    HRESULT GetLineWidth(TCoord& v) override { return GetCoord(F().LineWidth, v); }
    HRESULT SetLineWidth(TCoord v) override { return SetInt(F().LineWidth, v); }

    // IPCB_Text ------------------------------------------------------------------
    HRESULT GetXLocation(TCoord& v) override { return GetCoord(F().X, v); }
    HRESULT SetXLocation(TCoord v) override { return SetInt(F().X, v); }
    HRESULT GetYLocation(TCoord& v) override { return GetCoord(F().Y, v); }
    HRESULT SetYLocation(TCoord v) override { return SetInt(F().Y, v); }
    HRESULT GetText(WideString& t) override {
        return SafeCall([&] { t = ToWide(Obj().Fields().GetText(F().Text)); });
    }
    HRESULT SetText(const WideString& t) override {
        // Text is cut at 254 bytes, one less than the 255 used for names and font names. The limit
        // has to be kept here, as nothing further down in this method checks the length.
        return SafeCall([&] { Obj().Fields().Set(F().Text, Value::Text(ToAnsi(t, 254))); });
    }
    HRESULT GetSize(TCoord& v) override { return GetCoord(F().Size, v); }
    HRESULT SetSize(TCoord v) override { return SetInt(F().Size, v); }
    HRESULT GetMirrorFlag(bool& v) override { return GetBool(F().Mirrored, v); }
    HRESULT SetMirrorFlag(bool v) override { return SetInt(F().Mirrored, v); }
    HRESULT GetUseTTFonts(bool& v) override { return GetBool(F().TextKind, v); }
    HRESULT SetUseTTFonts(bool v) override { return SetInt(F().TextKind, v); }
    HRESULT GetFontName(WideString& n) override {
        return SafeCall([&] { n = ToWide(Obj().Fields().GetText(F().FontName)); });
    }
    HRESULT SetFontName(const WideString& n) override {
        return SafeCall([&] { Obj().Fields().Set(F().FontName, Value::Text(ToAnsi(n, 255))); });
    }
    HRESULT GetBold(bool& v) override { return GetBool(F().Bold, v); }
    HRESULT SetBold(bool v) override { return SetInt(F().Bold, v); }
    HRESULT GetItalic(bool& v) override { return GetBool(F().Italic, v); }
    HRESULT SetItalic(bool v) override { return SetInt(F().Italic, v); }
    HRESULT GetFontID(int32_t& v) override { return GetCoord(F().StrokeFont, v); }
    HRESULT SetFontID(int32_t v) override { return SetInt(F().StrokeFont, v); }
    HRESULT RotateAroundXY(TCoord x, TCoord y, double degrees) override {
        return SafeCall([&] { Obj().RotateAbout(x, y, degrees); });
    }
    HRESULT MirrorAroundX(TCoord x) override {
        return SafeCall([&] {
            // Mirrors position, flag and angle together; leaving one out would show the text on
            // the right side but turned or written the wrong way.
            FieldMap& v = Obj().Fields();
            // A point at distance d from the axis goes to distance d on the other side: with the
            // axis at 100 and the text at 130, the result is 200 - 130 = 70. The axis is widened
            // to 64 bits before doubling, because twice a large 32-bit coordinate would overflow.
            v.Set(F().X, Value::Int(2 * int64_t(x) - v.GetInt(F().X)));
            v.Set(F().Mirrored, Value::Int(v.GetInt(F().Mirrored) ? 0 : 1));
            // The mirrored angle is 360 minus the old one, brought into the range from 0 up to but
            // not including 360. 90 becomes 270, and 0 gives 360, which fmod takes back to 0. fmod
            // keeps the sign of its first argument, so 450 gives -90, and the next line adds 360
            // to make it 270.
            double r = std::fmod(360.0 - v.GetReal(F().Rotation), 360.0);
            v.Set(F().Rotation, Value::Real(r < 0 ? r + 360.0 : r));
        });
    }

    HRESULT GetKindValue(int32_t& v) override { return GetCoord(IF().TextKindValue, v); }
    HRESULT SetKindValue(int32_t v) override { return SetInt(IF().TextKindValue, v); }
    HRESULT GetDisplayOption(int32_t& v) override { return GetCoord(IF().DisplayOption, v); }
    HRESULT SetDisplayOption(int32_t v) override { return SetInt(IF().DisplayOption, v); }
    HRESULT GetDisplayOption2(int32_t& v) override { return GetCoord(IF().DisplayOption2, v); }
    HRESULT SetDisplayOption2(int32_t v) override { return SetInt(IF().DisplayOption2, v); }
    HRESULT GetStyleFlag(bool& v) override { return GetBool(IF().StyleFlag, v); }
    HRESULT SetStyleFlag(bool v) override { return SetInt(IF().StyleFlag, v); }

    // IPCB_Pad -------------------------------------------------------------------
    HRESULT GetPlated(bool& v) override {
        // A pad whose Plated field was never set counts as plated. Reading it through GetBool
        // would lose that default.
        return SafeCall([&] { v = Obj().Fields().GetInt(IF().Plated, 1) != 0; });
    }
    HRESULT SetPlated(bool v) override { return SetInt(IF().Plated, v); }
    HRESULT GetHoleSize(TCoord& v) override { return GetCoord(F().HoleSize, v); }
    HRESULT SetHoleSize(TCoord v) override { return SetInt(F().HoleSize, v); }
    HRESULT GetTopXSize(TCoord& v) override { return GetCoord(F().TopXSize, v); }
    HRESULT SetTopXSize(TCoord v) override { return SetInt(F().TopXSize, v); }
    HRESULT GetTopYSize(TCoord& v) override { return GetCoord(F().TopYSize, v); }
    HRESULT SetTopYSize(TCoord v) override { return SetInt(F().TopYSize, v); }
    HRESULT GetTopShape(uint8_t& v) override { return GetByte(F().TopShape, v); }
    HRESULT SetTopShape(uint8_t v) override { return SetInt(F().TopShape, v); }
    HRESULT GetMidXSize(TCoord& v) override { return GetCoord(F().MidXSize, v); }
    HRESULT SetMidXSize(TCoord v) override { return SetInt(F().MidXSize, v); }
    HRESULT GetMidYSize(TCoord& v) override { return GetCoord(F().MidYSize, v); }
    HRESULT SetMidYSize(TCoord v) override { return SetInt(F().MidYSize, v); }
    HRESULT GetMidShape(uint8_t& v) override { return GetByte(F().MidShape, v); }
    HRESULT SetMidShape(uint8_t v) override { return SetInt(F().MidShape, v); }
    HRESULT GetBotXSize(TCoord& v) override { return GetCoord(F().BotXSize, v); }
    HRESULT SetBotXSize(TCoord v) override { return SetInt(F().BotXSize, v); }
    HRESULT GetBotYSize(TCoord& v) override { return GetCoord(F().BotYSize, v); }
    HRESULT SetBotYSize(TCoord v) override { return SetInt(F().BotYSize, v); }
    HRESULT GetBotShape(uint8_t& v) override { return GetByte(F().BotShape, v); }
    HRESULT SetBotShape(uint8_t v) override { return SetInt(F().BotShape, v); }
    HRESULT GetMode(uint8_t& v) override { return GetByte(F().StackMode, v); }
    HRESULT SetMode(uint8_t v) override { return SetInt(F().StackMode, v); }
    HRESULT GetXSizeOnLayer(TV7_Layer layer, TCoord& v) override {
        // The pad stack delivers both sizes at once, so the method asks for both and returns one.
        // The size is looked up by legacy layer number, with 0 for a layer that has none.
        return SafeCall([&] {
            int64_t x = 0, y = 0;
            padstack::Size(Obj(), LegacyOf(layer), x, y);
            v = static_cast<TCoord>(x);
        });
    }
    HRESULT GetYSizeOnLayer(TV7_Layer layer, TCoord& v) override {
        return SafeCall([&] {
            int64_t x = 0, y = 0;
            padstack::Size(Obj(), LegacyOf(layer), x, y);
            v = static_cast<TCoord>(y);
        });
    }
    HRESULT GetShapeOnLayer(TV7_Layer layer, uint8_t& shape) override {
        return SafeCall([&] { shape = static_cast<uint8_t>(padstack::Shape(Obj(), LegacyOf(layer))); });
    }
    HRESULT SetXSizeOnLayer(TV7_Layer layer, TCoord v) override {
        // SetSize takes width and height together, so the present height is read first and written
        // back unchanged. The Y version below does the same the other way round; without the read,
        // setting one size would destroy the other.
        return SafeCall([&] {
            int64_t x = 0, y = 0;
            const int l = LegacyOf(layer);
            padstack::Size(Obj(), l, x, y);
            padstack::SetSize(Obj(), l, v, y);
        });
    }
    HRESULT SetYSizeOnLayer(TV7_Layer layer, TCoord v) override {
        return SafeCall([&] {
            int64_t x = 0, y = 0;
            const int l = LegacyOf(layer);
            padstack::Size(Obj(), l, x, y);
            padstack::SetSize(Obj(), l, x, v);
        });
    }
    HRESULT SetShapeOnLayer(TV7_Layer layer, uint8_t shape) override {
        return SafeCall([&] { padstack::SetShape(Obj(), LegacyOf(layer), shape); });
    }
    HRESULT ResetPadStack() override {
        return SafeCall([&] { padstack::Reset(Obj()); });
    }
    HRESULT GetCRPercentOnLayer(TV7_Layer layer, uint8_t& percent) override {
        return SafeCall([&] { percent = static_cast<uint8_t>(padstack::CornerPercent(Obj(), LegacyOf(layer))); });
    }
    HRESULT SetCRPercentOnLayer(TV7_Layer layer, uint8_t percent) override {
        return SafeCall([&] { padstack::SetCornerPercent(Obj(), LegacyOf(layer), percent); });
    }
    HRESULT GetCornerRadiusOnLayer(TV7_Layer layer, TCoord& radius) override {
        return SafeCall([&] { radius = static_cast<TCoord>(padstack::CornerRadius(Obj(), LegacyOf(layer))); });
    }
    HRESULT GetXPadOffsetOnLayer(TV7_Layer layer, TCoord& offset) override {
        // An offset is stored per legacy layer number, and a layer without an entry has offset 0.
        // The missing entry is therefore a normal state and not an error.
        return SafeCall([&] {
            const Value* v = Obj().Indexed(IF().XPadOffsetOnLayer, LegacyOf(layer));
            offset = v ? static_cast<TCoord>(v->AsInt()) : 0;
        });
    }
    HRESULT SetXPadOffsetOnLayer(TV7_Layer layer, TCoord offset) override {
        return SafeCall([&] { Obj().SetIndexed(IF().XPadOffsetOnLayer, LegacyOf(layer), Value::Int(offset)); });
    }

    HRESULT GetHoleType(uint8_t& v) override { return GetByte(IF().HoleType, v); }
    HRESULT SetHoleType(uint8_t v) override { return SetInt(IF().HoleType, v); }
    HRESULT GetHoleWidth(TCoord& v) override { return GetCoord(IF().HoleWidth, v); }
    HRESULT SetHoleWidth(TCoord v) override { return SetInt(IF().HoleWidth, v); }
    HRESULT GetHoleRotation(double& v) override { return GetReal(IF().HoleRotation, v); }
    HRESULT SetHoleRotation(double v) override { return SetReal(IF().HoleRotation, v); }
    HRESULT SetupSmdPad() override { return Count(IF().SmdSetups); }
    HRESULT SetPasteMaskExpansionMode(uint8_t v) override { return SetInt(IF().PasteMaskMode, v); }
    HRESULT SetSolderMaskExpansionMode(uint8_t v) override { return SetInt(IF().SolderMaskMode, v); }
    HRESULT SetHoleOffset(TCoord x, TCoord y) override {
        return SafeCall([&] {
            Obj().Fields().Set(IF().HoleOffsetX, Value::Int(x));
            Obj().Fields().Set(IF().HoleOffsetY, Value::Int(y));
        });
    }
    HRESULT Recalculate() override { return Count(IF().Recalculations); }
    // Pads and vias: the per-plane setting by legacy plane number.
    HRESULT GetPlaneConnection(uint8_t plane, bool& on) override {
        // Here the plane number is used as it comes, without going through LegacyOf. A plane
        // without an entry reads as not connected.
        return SafeCall([&] {
            const Value* value = Obj().Indexed(IF().PlaneConnection, plane);
            on = value && value->AsInt() != 0;
        });
    }
    HRESULT SetPlaneConnection(uint8_t plane, bool on) override {
        return SafeCall([&] { Obj().SetIndexed(IF().PlaneConnection, plane, Value::Int(on)); });
    }

    // IPCB_Via -------------------------------------------------------------------
    HRESULT Init() override { return Count(IF().ViaInits); }
    HRESULT GetViaCache(TPCBViaCache& cache) override {
        // Fills just the two solder mask members; whatever else the caller's cache structure holds
        // stays as it was. The values come from the fields that GetPadCache uses for pads as well.
        return SafeCall([&] {
            cache.SolderMaskExpansion = static_cast<int32_t>(Obj().Fields().GetInt(IF().ViaMaskExpansion));
            cache.SolderMaskExpansionMode = static_cast<uint8_t>(Obj().Fields().GetInt(IF().ViaMaskExpansionMode));
        });
    }
    HRESULT GetPadCache(TPCBPadCache& cache) override {
        // Gathers four separate fields into one structure. SetSolderMaskExpansionMode and
        // SetPasteMaskExpansionMode write the same mode fields, so a mode set through them shows
        // up here without a call of SetPadCache.
        return SafeCall([&] {
            const FieldMap& m = Obj().Fields();
            cache.PasteMaskExpansion = static_cast<int32_t>(m.GetInt(InternField("PasteMaskExpansion")));
            cache.PasteMaskExpansionMode = static_cast<uint8_t>(m.GetInt(IF().PasteMaskMode));
            cache.SolderMaskExpansion = static_cast<int32_t>(m.GetInt(IF().ViaMaskExpansion));
            cache.SolderMaskExpansionMode = static_cast<uint8_t>(m.GetInt(IF().SolderMaskMode));
        });
    }
    HRESULT SetPadCache(const TPCBPadCache& cache) override {
        return SafeCall([&] {
            // Writes all four values, so a caller who wants to change one of them should first
            // fill the structure with GetPadCache. Members left at zero are stored as zero.
            FieldMap& m = Obj().Fields();
            m.Set(InternField("PasteMaskExpansion"), Value::Int(cache.PasteMaskExpansion));
            m.Set(IF().PasteMaskMode, Value::Int(cache.PasteMaskExpansionMode));
            m.Set(IF().ViaMaskExpansion, Value::Int(cache.SolderMaskExpansion));
            m.Set(IF().SolderMaskMode, Value::Int(cache.SolderMaskExpansionMode));
        });
    }
    HRESULT SetTenting(bool tented) override { return SetInt(InternField("Tented"), tented); }
    HRESULT SetViaCache(const TPCBViaCache& cache) override {
        return SafeCall([&] {
            Obj().Fields().Set(IF().ViaMaskExpansion, Value::Int(cache.SolderMaskExpansion));
            Obj().Fields().Set(IF().ViaMaskExpansionMode, Value::Int(cache.SolderMaskExpansionMode));
        });
    }
    HRESULT GetLowLayer(TV7_Layer& l) override { return GetLayerField(IF().LowLayer, 1, l); }
    HRESULT SetLowLayer(TV7_Layer l) override { return SetInt(IF().LowLayer, l.Value); }
    HRESULT GetHighLayer(TV7_Layer& l) override { return GetLayerField(IF().HighLayer, 32, l); }
    HRESULT SetHighLayer(TV7_Layer l) override { return SetInt(IF().HighLayer, l.Value); }
    HRESULT GetSizeOnLayer(TV7_Layer layer, TCoord& size) override {
        return SafeCall([&] {
            // A layer group has no size of its own, so one layer stands for it: layer 1 for all
            // signal layers, layer 2 for the mid layers. If the layers of a group differ, the
            // answer is the value of that one layer. The width is returned, which for sizes set
            // through SetSizeOnLayer equals the height.
            const int l = IsSignalLayersGroup(layer) ? 1 : IsGenericMidLayer(layer) ? 2 : LegacyOf(layer);
            int64_t x = 0, y = 0;
            padstack::Size(Obj(), l, x, y);
            size = static_cast<TCoord>(x);
        });
    }
    HRESULT SetSizeOnLayer(TV7_Layer layer, TCoord size) override {
        return SafeCall([&] {
            // The groups first: a group has no layer number of its own (the
            // conversion would raise and be caught for every via).
            int from = 0, to = 0;
            if (IsSignalLayersGroup(layer))
                from = 1, to = 32;
            else if (IsGenericMidLayer(layer))
                from = 2, to = 31;
            else
                from = to = LegacyOf(layer);
            // Each layer in the range gets the size for both axes. The signal group covers 1 to
            // 32, the mid group 2 to 31 and thus leaves the two outer layers alone; a single layer
            // has from equal to to and runs once.
            for (int l = from; l <= to; ++l) padstack::SetSize(Obj(), l, size, size);
        });
    }

    // IPCB_Region ------------------------------------------------------------------
    HRESULT GetKind(int32_t& kind) override { return GetCoord(IF().RegionKind, kind); }
    HRESULT SetKind(int32_t kind) override { return SetInt(IF().RegionKind, kind); }
    HRESULT SetOutlineContour(IPCB_PointList* points) override {
        // Replaces the whole shape: the point list becomes the outline and the old holes go, since
        // they belonged to the former outline. SetOutline checks the number of points before it
        // clears anything, so a list that is too long raises with the old outline and holes still
        // in place.
        return SafeCall([&] {
            std::vector<std::pair<TCoord, TCoord>> pts;
            if (!ContourPoints(points, pts)) throw Exception("SetOutlineContour: that is no point list of this editor");
            SetOutline(pts);
            Obj().List(IF().Holes).clear();
        });
    }
    HRESULT SetGeometricPolygon(IPCB_GeometricPolygon* shape) override {
        return SafeCall([&] {
            if (!shape) throw Exception("SetGeometricPolygon: no shape");
            int32_t count = 0;
            OleCheck(shape->GetCount(count));
            // The reference into the Holes list is held through the loop while the outline is
            // written through Segments(), which is a different container. Code added to the loop
            // must not touch the Holes list by another way, or the reference may go stale.
            std::vector<FieldMap>& holes = Obj().List(IF().Holes);
            holes.clear();
            Obj().Segments().clear();
            for (int32_t i = 0; i < count; ++i) {
                IPCB_Contour* raw = nullptr;
                OleCheck(shape->GetContour(i, raw));
                // GetContour hands over a reference with the raw pointer. Attaching it at once
                // means it is released on each way out of the loop body, including the two
                // continues and an exception.
                ComPtr<IPCB_Contour> contour = ComPtr<IPCB_Contour>::attach(raw);
                std::vector<std::pair<TCoord, TCoord>> pts;
                if (!ContourPoints(contour.get(), pts)) continue;
                // The position decides the role: contour 0 is the outline and each later contour a
                // hole. The index and not the number of accepted contours counts, so when contour
                // 0 yields no points the next one still becomes a hole and is not promoted to the
                // outline.
                if (i == 0) {
                    SetOutline(pts);
                    continue;
                }
                // A hole is packed as 8 bytes per vertex, x and then y as 32-bit values in the
                // byte order of the machine. A triangle gives 24 bytes. No closing vertex is added
                // here, unlike in the outline, and GetGeometricPolygon unpacks the same layout.
                std::string bytes;
                for (const auto& [x, y] : pts) {
                    bytes.append(reinterpret_cast<const char*>(&x), 4);
                    bytes.append(reinterpret_cast<const char*>(&y), 4);
                }
                FieldMap hole;
                hole.Set(IF().HolePoints, Value::Blob(bytes));
                holes.push_back(std::move(hole));
            }
        });
    }
    HRESULT GetGeometricPolygon(IPCB_GeometricPolygon*& shape) override {
        shape = nullptr;
        return SafeCall([&] {
            // Builds the counterpart of SetGeometricPolygon: first the outline, then the holes in
            // their stored order. The result is assigned to shape at the very end, so an exception
            // on the way leaves the caller with null and frees the half-built polygon.
            ComPtr<IPCB_GeometricPolygon> g = NewGeometricPolygon();
            auto addPoints = [&](const std::vector<std::pair<TCoord, TCoord>>& pts) {
                ComPtr<IPCB_PointList> list = NewPointList(static_cast<int32_t>(pts.size()));
                for (size_t i = 0; i < pts.size(); ++i)
                    list->SetPoint(static_cast<int32_t>(i), pts[i].first, pts[i].second);
                g->AddContourFromPointList(list.get());
            };
            std::vector<std::pair<TCoord, TCoord>> outline;
            const auto& segs = Obj().Segments();
            // The last record repeats vertex 0 and is left out: an outline of 5 records yields 4
            // points. Writing the test as i + 1 < size also keeps an empty list from wrapping
            // around, which size - 1 would do with an unsigned type. Only the vertex coordinates
            // are passed on, not the kind, centre or angles of a segment.
            for (size_t i = 0; i + 1 < segs.size(); ++i) {
                const TPolySegment s = SegmentOf(segs[i]);
                outline.emplace_back(s.vx, s.vy);
            }
            // The outline goes in even when it has no points. Otherwise the first hole would take
            // place 0 and be read as the outline.
            addPoints(outline);
            if (const auto* holes = Obj().FindList(IF().Holes))
                for (const FieldMap& h : *holes) {
                    const std::string bytes = h.GetText(IF().HolePoints);
                    std::vector<std::pair<TCoord, TCoord>> pts;
                    // Steps through whole vertices of 8 bytes; a shorter rest at the end is
                    // ignored. The values are copied with memcpy because the bytes of a string
                    // need not be aligned for 32-bit access.
                    for (size_t i = 0; i + 8 <= bytes.size(); i += 8) {
                        TCoord x, y;
                        std::memcpy(&x, bytes.data() + i, 4);
                        std::memcpy(&y, bytes.data() + i + 4, 4);
                        pts.emplace_back(x, y);
                    }
                    addPoints(pts);
                }
            shape = g.detach();
        });
    }
    HRESULT GetSegmentCount(int32_t& count) override { return GetPointCount(count); }
    HRESULT SetSegmentCount(int32_t count) override { return SetPointCount(count); }
    HRESULT CloseContour(int32_t) override {
        return SafeCall([&] {
            // Makes the last record equal to the first, which is the form the other outline
            // methods expect. With fewer than two records there is nothing to close. The contour
            // number passed in plays no part, as one outline is kept in Segments().
            auto& segs = Obj().Segments();
            if (segs.size() >= 2) segs.back() = segs.front();
        });
    }

    // Outlines ---------------------------------------------------------------------
    HRESULT Clear() override {
        return SafeCall([&] { Obj().Segments().clear(); });
    }
    HRESULT SetPointCount(int32_t count) override {
        return SafeCall([&] {
            // The count is checked before the list is touched, so a negative or too large number
            // leaves the outline as it is. The limit is for vertices and does not include the
            // closing record.
            if (count < 0 || count > kMaxOutlineVertices)
                throw Exception("An outline holds at most " + std::to_string(kMaxOutlineVertices) +
                                " vertices, not " + std::to_string(count));
            // One record more than the number of vertices is kept, for the closing one: 4 vertices
            // need 5 records, and 0 vertices need none. When an outline grows, its old closing
            // record turns into an ordinary vertex and the new last one is blank, so callers set
            // the count first and then the segments, vertex 0 among them.
            Obj().Segments().resize(count > 0 ? static_cast<size_t>(count) + 1 : 0);
        });
    }
    HRESULT SetSegment(int32_t index, const TPolySegment& segment) override {
        return SafeCall([&] {
            auto& segs = Obj().Segments();
            // The closing record may be addressed too: with 4 vertices the indexes 0 to 4 are
            // valid. The number in the message is that of the vertices, hence the subtraction,
            // which is guarded because an empty list has no closing record to take off.
            if (index < 0 || static_cast<size_t>(index) >= segs.size())
                throw Exception("Segment " + std::to_string(index) + " is outside the outline's " +
                                std::to_string(segs.empty() ? 0 : segs.size() - 1) + " vertices");
            segs[static_cast<size_t>(index)] = RecordOf(segment);
            // The closing record repeats vertex 0 until it is set itself.
            if (index == 0 && segs.size() >= 2) segs.back() = segs.front();
        });
    }
    HRESULT GetPointCount(int32_t& count) override {
        // Counts vertices, not records, and so undoes the extra one added by SetPointCount. A list
        // of 5 records answers 4, an empty one 0.
        return SafeCall([&] {
            const auto& segs = Obj().Segments();
            count = segs.empty() ? 0 : static_cast<int32_t>(segs.size()) - 1;
        });
    }
    HRESULT GetSegment(int32_t index, TPolySegment& segment) override {
        return SafeCall([&] {
            const auto& segs = Obj().Segments();
            // As in SetSegment, the index of the closing record is accepted, so a caller can read
            // one segment past the count to get back to the start.
            if (index < 0 || static_cast<size_t>(index) >= segs.size())
                throw Exception("Segment " + std::to_string(index) + " is outside the outline");
            segment = SegmentOf(segs[static_cast<size_t>(index)]);
        });
    }
    HRESULT Invalidate() override { return Alive(); }
    HRESULT SetOutlineSettings(int32_t first, int32_t second, int32_t third) override {
        return SafeCall([&] {
            FieldMap& v = Obj().Fields();
            v.Set(InternField("OutlineSetting1"), Value::Int(first));
            v.Set(InternField("OutlineSetting2"), Value::Int(second));
            v.Set(InternField("OutlineSetting3"), Value::Int(third));
        });
    }
    HRESULT SetRoomSetting(int32_t value) override { return SetInt(InternField("RoomSetting"), value); }
    HRESULT GetPolygonKind(int32_t& v) override { return GetCoord(InternField("PolygonKind"), v); }
    HRESULT SetPolygonKind(int32_t v) override { return SetInt(InternField("PolygonKind"), v); }
    HRESULT GetElectricalType(uint8_t& v) override {
        // The value goes through a local of the type that GetCoord needs. If the read fails, the
        // local is still 0, and the caller gets 0 along with the error code.
        int32_t t = 0;
        const HRESULT hr = GetCoord(InternField("ElectricalType"), t);
        v = static_cast<uint8_t>(t);
        return hr;
    }
    HRESULT SetElectricalType(uint8_t v) override { return SetInt(InternField("ElectricalType"), v); }
    HRESULT GetPourIndex(int32_t& v) override { return GetCoord(InternField("PourIndex"), v); }
    HRESULT SetPourIndex(int32_t v) override { return SetInt(InternField("PourIndex"), v); }

    // IPCB_Polygon -----------------------------------------------------------------
    HRESULT GetGrid(TCoord& v) override { return GetCoord(F().PolyValue1, v); }
    HRESULT SetGrid(TCoord v) override { return SetInt(F().PolyValue1, v); }
    HRESULT GetTrackSize(TCoord& v) override { return GetCoord(F().PolyValue2, v); }
    HRESULT SetTrackSize(TCoord v) override { return SetInt(F().PolyValue2, v); }
    HRESULT GetHatchStyle(int32_t& v) override { return GetCoord(F().PolyHatchStyle, v); }
    HRESULT SetHatchStyle(int32_t v) override { return SetInt(F().PolyHatchStyle, v); }
    HRESULT SetRemoveIslandsByArea(bool v) override { return SetInt(IF().RemoveIslands, v); }
    HRESULT GetRemoveIslandsByArea(bool& v) override { return GetBool(IF().RemoveIslands, v); }
    HRESULT GetPourOver(bool& v) override { return GetBool(IF().PourOver, v); }
    HRESULT SetPourOver(bool v) override { return SetInt(IF().PourOver, v); }
    HRESULT SetRepour(bool v) override { return SetInt(IF().Repour, v); }
    HRESULT GetRepourCount(int32_t& v) override { return GetCoord(IF().PourCount, v); }
    HRESULT SetRemoveNarrowNecks(bool v) override { return SetInt(IF().RemoveNecks, v); }
    HRESULT GetIslandAreaThreshold(double& v) override { return GetReal(IF().IslandArea, v); }
    HRESULT SetIslandAreaThreshold(double v) override { return SetReal(IF().IslandArea, v); }
    HRESULT Rebuild() override {
        // No copper is worked out here. The call is recorded as one more pour and takes back the
        // request that SetRepour made, so GetRepourCount tells how often the polygon was rebuilt.
        return SafeCall([&] {
            FieldMap& v = Obj().Fields();
            v.Set(IF().PourCount, Value::Int(v.GetInt(IF().PourCount) + 1));
            v.Set(IF().Repour, Value::Int(0));
        });
    }
    HRESULT BeginModify() override { return Alive(); }

    // IPCB_Component / IPCB_LibComponent ------------------------------------------
    HRESULT GetPattern(WideString& n) override {
        return SafeCall([&] { n = ToWide(Obj().Fields().GetText(F().Pattern)); });
    }
    HRESULT SetPattern(const WideString& n) override {
        return SafeCall([&] { Obj().Fields().Set(F().Pattern, Value::Text(ToAnsi(n, 255))); });
    }
    HRESULT GetName(IPCB_Text*& t) override { return TextOf(F().NameText, t); }
    HRESULT GetComment(IPCB_Text*& t) override { return TextOf(F().CommentText, t); }
    HRESULT GetNameOn(bool& v) override { return GetBool(F().NameOn, v); }
    HRESULT SetNameOn(bool v) override { return SetInt(F().NameOn, v); }
    HRESULT GetCommentOn(bool& v) override { return GetBool(F().CommentOn, v); }
    HRESULT SetCommentOn(bool v) override { return SetInt(F().CommentOn, v); }
    HRESULT MoveToXY(TCoord x, TCoord y) override {
        // Moves the component with what it holds, in contrast to SetX and SetY, which write the
        // field and nothing else.
        return SafeCall([&] {
            FieldMap& v = Obj().Fields();
            // The distance is taken from the stored position before anything moves: from X 1000 to
            // X 400 it is -600. The position is read as a 64-bit value, so the subtraction itself
            // cannot overflow for 32-bit coordinates.
            const int64_t dx = x - v.GetInt(F().X), dy = y - v.GetInt(F().Y);
            Obj().MoveBy(static_cast<int32_t>(dx), static_cast<int32_t>(dy));
            // Writing the target after the move puts the origin exactly on the requested point,
            // whatever MoveBy has done to these two fields.
            v.Set(F().X, Value::Int(x));
            v.Set(F().Y, Value::Int(y));
        });
    }
    HRESULT GetSourceFootprint(WideString& t) override { return GetTextField(IF().SourceFootprint, t); }
    HRESULT SetSourceFootprint(const WideString& t) override { return SetTextField(IF().SourceFootprint, t); }
    HRESULT GetDeviceType(WideString& t) override { return GetTextField(IF().DeviceType, t); }
    HRESULT SetDeviceType(const WideString& t) override { return SetTextField(IF().DeviceType, t); }
    HRESULT GetConfinementKind(int32_t& v) override { return GetCoord(IF().ConfinementKind, v); }
    HRESULT SetConfinementKind(int32_t v) override { return SetInt(IF().ConfinementKind, v); }
    HRESULT GetHeight(TCoord& v) override { return GetCoord(IF().Height, v); }
    HRESULT SetHeight(TCoord v) override { return SetInt(IF().Height, v); }
    HRESULT GetDescription(WideString& t) override {
        return SafeCall([&] { t = ToWide(Obj().Fields().GetText(IF().Description)); });
    }
    HRESULT SetDescription(const WideString& t) override {
        return SafeCall([&] { Obj().Fields().Set(IF().Description, Value::Text(ToAnsi(t, 255))); });
    }

    HRESULT GetUnionIndex(int32_t& v) override { return GetCoord(IF().UnionIndex, v); }
    HRESULT SetUnionIndex(int32_t v) override { return SetInt(IF().UnionIndex, v); }
    HRESULT GetNameAutoPosition(bool& v) override { return GetBool(IF().NameAutoPosition, v); }
    HRESULT SetNameAutoPosition(bool v) override { return SetInt(IF().NameAutoPosition, v); }
    HRESULT GetCommentAutoPosition(bool& v) override { return GetBool(IF().CommentAutoPosition, v); }
    HRESULT SetCommentAutoPosition(bool v) override { return SetInt(IF().CommentAutoPosition, v); }

    // IPCB_ObjectClass ---------------------------------------------------------------
    HRESULT GetMemberKind(int32_t& kind) override { return GetCoord(F().ClassKind, kind); }
    HRESULT GetMemberCount(int32_t& count) override {
        return SafeCall([&] {
            // FindList returns null when the list was never made, which is the normal state of a
            // class without members and counts as 0.
            const auto* m = Obj().FindList(F().Members);
            count = m ? static_cast<int32_t>(m->size()) : 0;
        });
    }
    HRESULT GetMemberName(int32_t index, WideString& name) override {
        return SafeCall([&] {
            const auto* m = Obj().FindList(F().Members);
            // The missing list and both ends of the range are tested together, the negative index
            // before the cast, which would turn it into a huge number. Valid are 0 up to the count
            // less one.
            if (!m || index < 0 || static_cast<size_t>(index) >= m->size())
                throw Exception("The class has no member " + std::to_string(index));
            name = ToWide((*m)[static_cast<size_t>(index)].GetText(F().MemberName));
        });
    }
    HRESULT AddMemberByName(const WideString& name) override {
        return SafeCall([&] {
            // The name is appended without a look at the names already there, so adding it twice
            // makes two members. Nor is it checked whether an object of that name exists; members
            // are kept as plain names.
            FieldMap r;
            r.Set(F().MemberName, Value::Text(ToAnsi(name, 255)));
            Obj().List(F().Members).push_back(std::move(r));
        });
    }
    HRESULT RemoveAllMembers() override {
        return SafeCall([&] { Obj().List(F().Members).clear(); });
    }

    // IPCB_Rule ----------------------------------------------------------------------
    HRESULT GetScope1Expression(WideString& e) override { return GetTextField(F().Scope1Expression, e); }
    HRESULT GetScope2Expression(WideString& e) override { return GetTextField(F().Scope2Expression, e); }
    HRESULT GetRuleKind(int32_t& k) override { return GetCoord(F().RuleKind, k); }
    HRESULT GetComment(WideString& c) override { return GetTextField(IF().Comment, c); }
    HRESULT SetComment(const WideString& c) override { return SetTextField(IF().Comment, c); }
    HRESULT GetNetScope(int32_t& s) override { return GetCoord(IF().NetScope, s); }
    HRESULT SetNetScope(int32_t s) override { return SetInt(IF().NetScope, s); }
    // Scope expressions may be long (a rule naming many pad stacks).
    HRESULT SetScope1Expression(const WideString& e) override {
        return SafeCall([&] { Obj().Fields().Set(F().Scope1Expression, Value::Text(ToAnsi(e, 8191))); });
    }
    HRESULT SetScope2Expression(const WideString& e) override {
        return SafeCall([&] { Obj().Fields().Set(F().Scope2Expression, Value::Text(ToAnsi(e, 8191))); });
    }
    HRESULT GetEnabled(bool& v) override {
        // A rule without the field counts as enabled, so a new rule is in force until someone
        // switches it off.
        return SafeCall([&] { v = Obj().Fields().GetInt(IF().Enabled, 1) != 0; });
    }
    HRESULT SetEnabled(bool v) override { return SetInt(IF().Enabled, v); }
    HRESULT GetPriority(int32_t& v) override { return GetCoord(IF().Priority, v); }
    HRESULT SetPriority(int32_t v) override { return SetInt(IF().Priority, v); }
    // Routing layers: one value per legacy layer number, absent meaning
    // enabled.
    HRESULT GetLayerEnabled(TV7_Layer layer, bool& on) override {
        return SafeCall([&] {
            const Value* v = Obj().Indexed(RoutingLayerField(), LegacyOf(layer));
            on = !v || v->AsInt() != 0;
        });
    }
    HRESULT SetLayerEnabled(TV7_Layer layer, bool on) override {
        return SafeCall([&] { Obj().SetIndexed(RoutingLayerField(), LegacyOf(layer), Value::Int(on ? 1 : 0)); });
    }
    HRESULT ResetLayers() override {
        // Leaves all 32 layers disabled. The zeros must be written out, because a missing entry
        // means enabled; removing the entries would have the opposite effect. A caller then
        // switches on the layers wanted with SetLayerEnabled.
        return SafeCall([&] {
            for (uint8_t legacy = 1; legacy <= 32; ++legacy)
                Obj().SetIndexed(RoutingLayerField(), legacy, Value::Int(0));
        });
    }
    static FieldId RoutingLayerField() {
        // Interned on the first call and kept, so the getter, the setter and ResetLayers use one
        // id and the name stands in one place.
        static const FieldId id = InternField("RoutingLayerEnabled");
        return id;
    }
    int32_t RuleKindOf() const {
        // Reads object_ directly, without the check in Obj(). That holds because Find calls it,
        // and QueryInterface has already refused a null object by then. A rule without a kind
        // gives -1, which matches none of the numbers tested in Find and stays distinct from a
        // stored kind 0.
        const Value* v = object_->Fields().Find(F().RuleKind);
        return v ? static_cast<int32_t>(v->AsInt()) : -1;
    }
    HRESULT GetGap(TCoord& v) override { return GetCoord(IF().ClearanceGap, v); }
    HRESULT SetGap(TCoord v) override { return SetInt(IF().ClearanceGap, v); }
    HRESULT GetClearance(TCoord& v) override { return GetCoord(IF().PlaneClearance, v); }
    HRESULT SetClearance(TCoord v) override { return SetInt(IF().PlaneClearance, v); }
    HRESULT GetConnectStyle(int32_t& v) override { return GetCoord(IF().ConnectStyle, v); }
    HRESULT SetConnectStyle(int32_t v) override { return SetInt(IF().ConnectStyle, v); }
    HRESULT GetReliefExpansion(TCoord& v) override { return GetCoord(IF().ReliefExpansion, v); }
    HRESULT SetReliefExpansion(TCoord v) override { return SetInt(IF().ReliefExpansion, v); }
    HRESULT GetReliefConductorWidth(TCoord& v) override { return GetCoord(IF().ReliefWidth, v); }
    HRESULT SetReliefConductorWidth(TCoord v) override { return SetInt(IF().ReliefWidth, v); }
    HRESULT GetReliefEntries(int32_t& v) override { return GetCoord(IF().ReliefEntries, v); }
    HRESULT SetReliefEntries(int32_t v) override { return SetInt(IF().ReliefEntries, v); }
    HRESULT GetReliefAirGap(TCoord& v) override { return GetCoord(IF().ReliefAirGap, v); }
    HRESULT SetReliefAirGap(TCoord v) override { return SetInt(IF().ReliefAirGap, v); }
    HRESULT GetReliefAngle(int32_t& v) override { return GetCoord(IF().ReliefAngle, v); }
    HRESULT SetReliefAngle(int32_t v) override { return SetInt(IF().ReliefAngle, v); }
    HRESULT GetMinWidth(TV7_Layer l, TCoord& v) override { return GetLayerCoord(IF().MinWidth, l, v); }
    HRESULT SetMinWidth(TV7_Layer l, TCoord v) override { return SetLayerCoord(IF().MinWidth, l, v); }
    HRESULT GetMaxWidth(TV7_Layer l, TCoord& v) override { return GetLayerCoord(IF().MaxWidth, l, v); }
    HRESULT SetMaxWidth(TV7_Layer l, TCoord v) override { return SetLayerCoord(IF().MaxWidth, l, v); }
    HRESULT GetFavoredWidth(TV7_Layer l, TCoord& v) override { return GetLayerCoord(IF().FavoredWidth, l, v); }
    HRESULT SetFavoredWidth(TV7_Layer l, TCoord v) override { return SetLayerCoord(IF().FavoredWidth, l, v); }
    HRESULT GetWidthMode(int32_t& v) override { return GetCoord(IF().WidthMode, v); }
    HRESULT SetWidthMode(int32_t v) override { return SetInt(IF().WidthMode, v); }
    HRESULT GetFavoredImpedance(double& v) override { return GetReal(IF().FavoredImpedance, v); }
    HRESULT SetFavoredImpedance(double v) override { return SetReal(IF().FavoredImpedance, v); }
    HRESULT GetMinImpedance(double& v) override { return GetReal(IF().MinImpedance, v); }
    HRESULT SetMinImpedance(double v) override { return SetReal(IF().MinImpedance, v); }
    HRESULT GetMaxImpedance(double& v) override { return GetReal(IF().MaxImpedance, v); }
    HRESULT SetMaxImpedance(double v) override { return SetReal(IF().MaxImpedance, v); }

    // The rule kinds of the PADS importer -------------------------------------------
    static FieldId RF(const char* name) { return InternField(name); }
    HRESULT GetLayerRelation(int32_t& v) override { return GetCoord(RF("LayerRelation"), v); }
    HRESULT SetLayerRelation(int32_t v) override { return SetInt(RF("LayerRelation"), v); }
    HRESULT GetParallelLimit(TCoord& v) override { return GetCoord(RF("ParallelLimit"), v); }
    HRESULT SetParallelLimit(TCoord v) override { return SetInt(RF("ParallelLimit"), v); }
    HRESULT GetParallelGap(TCoord& v) override { return GetCoord(RF("ParallelGap"), v); }
    HRESULT SetParallelGap(TCoord v) override { return SetInt(RF("ParallelGap"), v); }
    HRESULT GetMinLength(TCoord& v) override { return GetCoord(RF("MinLength"), v); }
    HRESULT SetMinLength(TCoord v) override { return SetInt(RF("MinLength"), v); }
    HRESULT GetMaxLength(TCoord& v) override { return GetCoord(RF("MaxLength"), v); }
    HRESULT SetMaxLength(TCoord v) override { return SetInt(RF("MaxLength"), v); }
    HRESULT GetTolerance(TCoord& v) override { return GetCoord(RF("Tolerance"), v); }
    HRESULT SetTolerance(TCoord v) override { return SetInt(RF("Tolerance"), v); }
    HRESULT GetStubLength(TCoord& v) override { return GetCoord(RF("StubLength"), v); }
    HRESULT SetStubLength(TCoord v) override { return SetInt(RF("StubLength"), v); }
    HRESULT GetTopology(int32_t& v) override { return GetCoord(RF("Topology"), v); }
    HRESULT SetTopology(int32_t v) override { return SetInt(RF("Topology"), v); }
    HRESULT GetRoutingPriority(int32_t& v) override { return GetCoord(RF("RoutingPriority"), v); }
    HRESULT SetRoutingPriority(int32_t v) override { return SetInt(RF("RoutingPriority"), v); }
    HRESULT GetPreferredHoleWidth(TCoord& v) override { return GetCoord(RF("PreferredHoleWidth"), v); }
    HRESULT SetPreferredHoleWidth(TCoord v) override { return SetInt(RF("PreferredHoleWidth"), v); }
    HRESULT GetMinHoleWidth(TCoord& v) override { return GetCoord(RF("MinHoleWidth"), v); }
    HRESULT SetMinHoleWidth(TCoord v) override { return SetInt(RF("MinHoleWidth"), v); }
    HRESULT GetMaxHoleWidth(TCoord& v) override { return GetCoord(RF("MaxHoleWidth"), v); }
    HRESULT SetMaxHoleWidth(TCoord v) override { return SetInt(RF("MaxHoleWidth"), v); }
    HRESULT GetPreferredViaWidth(TCoord& v) override { return GetCoord(RF("PreferredViaWidth"), v); }
    HRESULT SetPreferredViaWidth(TCoord v) override { return SetInt(RF("PreferredViaWidth"), v); }
    HRESULT GetMinViaWidth(TCoord& v) override { return GetCoord(RF("MinViaWidth"), v); }
    HRESULT SetMinViaWidth(TCoord v) override { return SetInt(RF("MinViaWidth"), v); }
    HRESULT GetMaxViaWidth(TCoord& v) override { return GetCoord(RF("MaxViaWidth"), v); }
    HRESULT SetMaxViaWidth(TCoord v) override { return SetInt(RF("MaxViaWidth"), v); }
    HRESULT GetMaxViaCount(int32_t& v) override { return GetCoord(RF("MaxViaCount"), v); }
    HRESULT SetMaxViaCount(int32_t v) override { return SetInt(RF("MaxViaCount"), v); }
    HRESULT GetSmdDistance(TCoord& v) override { return GetCoord(RF("Distance"), v); }
    HRESULT SetSmdDistance(TCoord v) override { return SetInt(RF("Distance"), v); }
    HRESULT GetMaskExpansion(TCoord& v) override { return GetCoord(RF("Expansion"), v); }
    HRESULT SetMaskExpansion(TCoord v) override { return SetInt(RF("Expansion"), v); }
    HRESULT GetImpedanceMin(double& v) override { return GetReal(RF("ImpedanceMin"), v); }
    HRESULT SetImpedanceMin(double v) override { return SetReal(RF("ImpedanceMin"), v); }
    HRESULT GetImpedanceMax(double& v) override { return GetReal(RF("ImpedanceMax"), v); }
    HRESULT SetImpedanceMax(double v) override { return SetReal(RF("ImpedanceMax"), v); }
    HRESULT GetMaximumFlightTime(double& v) override { return GetReal(RF("MaxFlightTime"), v); }
    HRESULT SetMaximumFlightTime(double v) override { return SetReal(RF("MaxFlightTime"), v); }
    HRESULT GetMinGap(TV7_Layer l, TCoord& v) override { return GetLayerCoord(RF("MinGap"), l, v); }
    HRESULT SetMinGap(TV7_Layer l, TCoord v) override { return SetLayerCoord(RF("MinGap"), l, v); }
    HRESULT GetMaxGap(TV7_Layer l, TCoord& v) override { return GetLayerCoord(RF("MaxGap"), l, v); }
    HRESULT SetMaxGap(TV7_Layer l, TCoord v) override { return SetLayerCoord(RF("MaxGap"), l, v); }
    HRESULT GetPreferredGap(TV7_Layer l, TCoord& v) override { return GetLayerCoord(RF("PreferredGap"), l, v); }
    HRESULT SetPreferredGap(TV7_Layer l, TCoord v) override { return SetLayerCoord(RF("PreferredGap"), l, v); }

    // IPCB_FromTo: the name follows the two pads and the net.
    HRESULT GetFromPad(WideString& t) override { return GetTextField(RF("FromPad"), t); }
    HRESULT SetFromPad(const WideString& t) override { return SetFromToPart(RF("FromPad"), t); }
    HRESULT GetToPad(WideString& t) override { return GetTextField(RF("ToPad"), t); }
    HRESULT SetToPad(const WideString& t) override { return SetFromToPart(RF("ToPad"), t); }
    HRESULT GetNetName(WideString& t) override { return GetTextField(F().NetName, t); }
    HRESULT SetNetName(const WideString& t) override { return SetFromToPart(F().NetName, t); }
    HRESULT SetFromToPart(FieldId id, const WideString& t) {
        // Writes one of the three parts and then builds the name again from all of them, so the
        // parts may be set in any order. With net GND, from pad U1-1 and to pad R3-2 the name ends
        // up as GND (U1-1 : R3-2).
        return SafeCall([&] {
            FieldMap& m = Obj().Fields();
            m.Set(id, Value::Text(ToAnsi(t, 255)));
            // The part just stored is read back along with the other two, so it must be set before
            // this line; otherwise the name would lag one call behind. A name written through
            // SetName lasts until the next part is set.
            m.Set(F().Name, Value::Text(m.GetText(F().NetName) + " (" + m.GetText(RF("FromPad")) + " : " +
                                        m.GetText(RF("ToPad")) + ")"));
        });
    }
    // IPCB_DifferentialPair
    HRESULT SetPositiveNet(IPCB_Net* net) override { return SetNetRef(RF("PositiveNet"), net); }
    HRESULT SetNegativeNet(IPCB_Net* net) override { return SetNetRef(RF("NegativeNet"), net); }
    HRESULT SetNetRef(FieldId id, IPCB_Net* net) {
        // Works like SetNet but for a field chosen by the caller: null clears the reference to id
        // 0, and anything that is not a net of this store raises before the field is changed.
        return SafeCall([&] {
            PcbObject* n = net ? ObjectOf(net) : nullptr;
            if (net && (!n || n->Kind() != kNet)) throw Exception("that is no net of this editor");
            Obj().Fields().Set(id, Value::Ref(n ? n->Id() : 0));
        });
    }

    // IPCB_Board ---------------------------------------------------------------------
    HRESULT GetXOrigin(TCoord& v) override { return GetCoord(IF().XOrigin, v); }
    HRESULT SetXOrigin(TCoord v) override { return SetInt(IF().XOrigin, v); }
    HRESULT GetYOrigin(TCoord& v) override { return GetCoord(IF().YOrigin, v); }
    HRESULT SetYOrigin(TCoord v) override { return SetInt(IF().YOrigin, v); }
    HRESULT GetDisplayUnit(int32_t& v) override {
        // A board whose unit was never chosen answers 1. GetCoord would not supply that default.
        return SafeCall([&] { v = static_cast<int32_t>(Obj().Fields().GetInt(IF().DisplayUnit, 1)); });
    }
    HRESULT SetDisplayUnit(int32_t v) override { return SetInt(IF().DisplayUnit, v); }
    HRESULT GetIsLibrary(bool& v) override {
        // Goes through BoardObj and not Obj, which raises when the object is not a board before
        // the cast to PcbBoard is made. The other board methods that need the PcbBoard itself do
        // the same.
        return SafeCall([&] { v = BoardObj().IsLibrary(); });
    }
    HRESULT GetFileName(WideString& path) override {
        return SafeCall([&] { path = ToWide(BoardObj().FileName()); });
    }
    HRESULT GetLayerStack(IPCB_LayerStack*& stack) override {
        stack = nullptr;
        return SafeCall([&] { stack = NewLayerStack(BoardObj()).detach(); });
    }
    HRESULT GetMechanicalPairs(IPCB_MechanicalLayerPairs*& pairs) override {
        pairs = nullptr;
        return SafeCall([&] { pairs = NewMechanicalPairs(BoardObj()).detach(); });
    }
    HRESULT GetBoardOutline(IPCB_BoardOutline*& outline) override {
        outline = nullptr;
        return SafeCall([&] { outline = InterfaceOf<IPCB_BoardOutline>(BoardObj().Outline()).detach(); });
    }
    HRESULT GetLayerSets(IPCB_LayerSetsCollection*& sets) override {
        sets = nullptr;
        return SafeCall([&] { sets = NewLayerSets(BoardObj()).detach(); });
    }
    HRESULT GetLayerName(TV7_Layer layer, WideString& name) override {
        return SafeCall([&] {
            // Asking HasLegacyNumber first avoids an exception that LegacyOf would have to catch
            // for each layer without a number. If the board has a record for the layer, its name
            // wins, so names given by the user are shown; otherwise the general name of the layer
            // is used.
            const uint8_t legacy = HasLegacyNumber(layer) ? LegacyOf(layer) : 0;
            const FieldMap* record = BoardObj().Layer(legacy);
            name = ToWide(record ? record->GetText(F().Name) : LayerToString(layer));
        });
    }
    HRESULT GetLayerIsUsed(TV7_Layer layer, bool& v) override { return GetLayerFlag(layer, IF().Used, v); }
    HRESULT GetLayerIsDisplayed(TV7_Layer layer, bool& v) override { return GetLayerFlag(layer, IF().Displayed, v); }
    HRESULT SetLayerIsUsed(TV7_Layer layer, bool v) override { return SetLayerFlag(layer, IF().Used, v); }
    HRESULT SetLayerIsDisplayed(TV7_Layer layer, bool v) override { return SetLayerFlag(layer, IF().Displayed, v); }
    HRESULT SetInternalPlaneNetName(TV7_Layer layer, const WideString& net) override {
        return SafeCall([&] {
            // Internal planes are the 16 legacy numbers from 39 to 54. A layer without a legacy
            // number arrives as 0 and is turned away by the same test, so no separate check is
            // needed.
            const uint8_t legacy = LegacyOf(layer);
            if (legacy < 39 || legacy > 54) throw Exception(LayerToString(layer) + " is no internal plane");
            BoardObj().Layer(legacy)->Set(F().NetName, Value::Text(ToAnsi(net, 255)));
        });
    }
    HRESULT BoardIterator_Create(IPCB_BoardIterator*& iterator) override {
        iterator = nullptr;
        return SafeCall([&] { iterator = NewBoardIterator(BoardObj()).detach(); });
    }
    HRESULT BoardIterator_Destroy(IPCB_BoardIterator*) override { return S_OK; }
    // The updates change nothing in the store; the host records them so
    // that the refresh after an import can be seen.
    HRESULT UpdateNet(IPCB_Net* net) override {
        return SafeCall([&] {
            // A null net is accepted and leaves the name empty, so the note then consists of the
            // word UpdateNet and a blank.
            WideString name;
            if (net) net->GetName(name);
            NoteUpdate("UpdateNet " + ToAnsi(name, 255));
        });
    }
    HRESULT DefineOutlineFromLayer(TV7_Layer layer) override;
    HRESULT UpdateLayer(uint8_t legacy) override {
        return SafeCall([&] { NoteUpdate("UpdateLayer " + std::to_string(legacy)); });
    }
    HRESULT UpdateAll() override { return SafeCall([&] { NoteUpdate("UpdateAll"); }); }
    HRESULT SendMessage(int32_t, int32_t, int32_t code, int32_t) override {
        // Of the four arguments the third is the one recorded; the others are taken without a name
        // and have no effect here.
        return SafeCall([&] { NoteUpdate("Notify " + std::to_string(code)); });
    }
    HRESULT GetCurrentLayer(TV7_Layer& l) override { return GetLayerField(F().CurrentLayer, 1, l); }
    HRESULT SetCurrentLayer(TV7_Layer l) override {
        // Demands a board, while the getter above reads the field of whatever object it sits on
        // and falls back to layer 1 when none was set.
        return SafeCall([&] { BoardObj().Fields().Set(F().CurrentLayer, Value::Int(l.Value)); });
    }
    HRESULT LayerIterator(IPCB_LayerIterator*& iterator) override {
        iterator = nullptr;
        return SafeCall([&] { iterator = NewBoardLayerIterator(BoardObj()).detach(); });
    }
    HRESULT RebuildSplitPlanes(uint8_t legacy) override {
        return SafeCall([&] { NoteUpdate("RebuildSplitPlanes " + std::to_string(legacy)); });
    }
    HRESULT SplitPlanesDone() override { return SafeCall([&] { NoteUpdate("SplitPlanesDone"); }); }
    HRESULT Refresh() override { return SafeCall([&] { NoteUpdate("Refresh"); }); }
    HRESULT GetBoardSetting(const WideString& name, bool& on) override {
        // The result is set to false first, so that a caller who ignores the return code reads a
        // setting as off and not as a leftover value. SettingField puts a prefix before the name
        // to keep settings apart from the other fields of the board.
        on = false;
        return SafeCall([&] { on = BoardObj().Fields().GetInt(SettingField(name)) != 0; });
    }
    HRESULT SetBoardSetting(const WideString& name, bool on) override {
        return SafeCall([&] { BoardObj().Fields().Set(SettingField(name), Value::Int(on)); });
    }
    HRESULT GetViewRect(TCoordRect& rect) override {
        return SafeCall([&] {
            const FieldMap& f = BoardObj().Fields();
            const ViewFields& v = ViewFieldIds();
            // The first corner goes to left and bottom, the second to right and top. SetViewRect
            // stores the corners as given, without sorting them, so the rectangle is upright only
            // if the first corner passed in was the lower left one.
            rect.Left = static_cast<int32_t>(f.GetInt(v.x1));
            rect.Bottom = static_cast<int32_t>(f.GetInt(v.y1));
            rect.Right = static_cast<int32_t>(f.GetInt(v.x2));
            rect.Top = static_cast<int32_t>(f.GetInt(v.y2));
        });
    }
    HRESULT SetViewRect(TCoord x1, TCoord y1, TCoord x2, TCoord y2) override {
        return SafeCall([&] {
            FieldMap& f = BoardObj().Fields();
            const ViewFields& v = ViewFieldIds();
            f.Set(v.x1, Value::Int(x1));
            f.Set(v.y1, Value::Int(y1));
            f.Set(v.x2, Value::Int(x2));
            f.Set(v.y2, Value::Int(y2));
        });
    }

    // IPCB_LinearDimension -------------------------------------------------------
    // Its two references are records of the dimension's References list,
    // made when first set; the other values are fields of their own.
    HRESULT GetReferencesCount(int32_t& count) override {
        // Answers at least 2 even when no reference has been set, because a linear dimension has
        // two by nature and the list is filled later. std::max needs its type spelled out here,
        // since 2 is an int and the size is not.
        return SafeCall([&] { count = static_cast<int32_t>(std::max<size_t>(2, Obj().List(F().References).size())); });
    }
    HRESULT GetReference(int32_t index, TDimensionReference& r) override {
        return SafeCall([&] {
            std::vector<FieldMap>& list = Obj().List(F().References);
            // Just 0 and 1 are valid, whatever the length of the list, which matches the count
            // reported above.
            if (index < 0 || index >= 2) throw Exception("A linear dimension has no reference " + std::to_string(index));
            r = TDimensionReference{};
            // A reference that was not set yet is no error: the caller gets the blank structure
            // from the line before. The return leaves the lambda and not the method, so the call
            // still ends as a success.
            if (static_cast<size_t>(index) >= list.size()) return;
            const FieldMap& m = list[static_cast<size_t>(index)];
            // The record holds the object's id and the caller gets a handle, made anew at each
            // read. SetReference does the reverse and resolves the handle to an id.
            r.Object = PcbStore::HandleOf(PcbStore::Instance().FindById(m.GetRef(F().RefObject)));
            r.X = static_cast<TCoord>(m.GetInt(F().RefX));
            r.Y = static_cast<TCoord>(m.GetInt(F().RefY));
            // A record without an anchor reads as -1, the same value that SetReference writes into
            // blank records. That keeps it apart from the anchor 0.
            r.Anchor = static_cast<int32_t>(m.GetInt(F().RefAnchor, -1));
        });
    }
    HRESULT SetReference(int32_t index, const TDimensionReference& r) override {
        return SafeCall([&] {
            if (index < 0 || index >= 2) throw Exception("A linear dimension has no reference " + std::to_string(index));
            // A null handle is allowed and leaves the reference without an object. A handle that
            // does not resolve raises before the list is fetched, so a failed call does not leave
            // blank records behind.
            PcbObject* target = r.Object ? PcbStore::Instance().Resolve(r.Object) : nullptr;
            if (r.Object && !target) throw Exception("SetReference: that is no object of this editor");
            std::vector<FieldMap>& list = Obj().List(F().References);
            // Fills the list up to the index, since the references may be set in either order.
            // Setting reference 1 on an empty list makes a blank record 0 and a record 1; record 0
            // keeps object 0 and anchor -1 until it is set itself.
            while (list.size() <= static_cast<size_t>(index)) {
                FieldMap blank;
                blank.Set(F().RefObject, Value::Ref(0));
                blank.Set(F().RefX, Value::Int(0));
                blank.Set(F().RefY, Value::Int(0));
                blank.Set(F().RefAnchor, Value::Int(-1));
                list.push_back(std::move(blank));
            }
            // The reference is taken after the loop, because push_back may move the records and
            // would leave an earlier one dangling.
            FieldMap& m = list[static_cast<size_t>(index)];
            m.Set(F().RefObject, Value::Ref(target ? target->Id() : 0));
            m.Set(F().RefX, Value::Int(r.X));
            m.Set(F().RefY, Value::Int(r.Y));
            m.Set(F().RefAnchor, Value::Int(r.Anchor));
        });
    }
    HRESULT GetArrowPosition(int32_t& v) override { return GetCoord(DF().ArrowPosition, v); }
    HRESULT SetArrowPosition(int32_t v) override { return SetInt(DF().ArrowPosition, v); }
    HRESULT GetExtensionOffset(TCoord& v) override { return GetCoord(DF().ExtensionOffset, v); }
    HRESULT SetExtensionOffset(TCoord v) override { return SetInt(DF().ExtensionOffset, v); }
    HRESULT GetExtensionLineExtension(TCoord& v) override { return GetCoord(DF().ExtensionLineExtension, v); }
    HRESULT SetExtensionLineExtension(TCoord v) override { return SetInt(DF().ExtensionLineExtension, v); }
    HRESULT GetArrowSize(TCoord& v) override { return GetCoord(DF().ArrowSize, v); }
    HRESULT SetArrowSize(TCoord v) override { return SetInt(DF().ArrowSize, v); }
    HRESULT GetTextDimensionUnit(int32_t& v) override {
        // Until a unit is set the answer is 5, which is also the highest value that the setter
        // accepts.
        return SafeCall([&] { v = static_cast<int32_t>(Obj().Fields().GetInt(DF().TextDimensionUnit, 5)); });
    }
    HRESULT SetTextDimensionUnit(int32_t v) override {
        // Values outside 0 to 5 are refused before the object is touched, so the stored unit stays
        // in range when set this way. It also means that a bad value is reported as such even if
        // the object is gone.
        if (v < 0 || v > 5) return E_INVALIDARG;
        return SetInt(DF().TextDimensionUnit, v);
    }
    HRESULT GetTextGap(TCoord& v) override { return GetCoord(DF().TextGap, v); }
    HRESULT SetTextGap(TCoord v) override { return SetInt(DF().TextGap, v); }
    HRESULT GetTextPosition(int32_t& v) override { return GetCoord(DF().TextPosition, v); }
    HRESULT SetTextPosition(int32_t v) override { return SetInt(DF().TextPosition, v); }
    HRESULT GetTextHeight(TCoord& v) override { return GetCoord(DF().TextHeight, v); }
    HRESULT SetTextHeight(TCoord v) override { return SetInt(DF().TextHeight, v); }
    HRESULT GetTextLineWidth(TCoord& v) override { return GetCoord(DF().TextLineWidth, v); }
    HRESULT SetTextLineWidth(TCoord v) override { return SetInt(DF().TextLineWidth, v); }
    HRESULT GetShowUnits(bool& v) override { return GetBool(DF().ShowUnits, v); }
    HRESULT SetShowUnits(bool v) override { return SetInt(DF().ShowUnits, v); }
    HRESULT GetTextFormat(WideString& t) override { return GetTextField(DF().TextFormat, t); }
    HRESULT SetTextFormat(const WideString& t) override { return SetTextField(DF().TextFormat, t); }
    HRESULT GetTextX(TCoord& v) override { return GetCoord(DF().TextX, v); }
    HRESULT SetTextX(TCoord v) override { return SetInt(DF().TextX, v); }
    HRESULT GetTextY(TCoord& v) override { return GetCoord(DF().TextY, v); }
    HRESULT SetTextY(TCoord v) override { return SetInt(DF().TextY, v); }

private:
    // The fields of a linear dimension that only its interface sets.
    struct DimensionFields {
        // The order of the members is the order of the initialisers in DF(). All are of one type,
        // so a swap compiles and would silently exchange two fields.
        FieldId ArrowPosition, ExtensionOffset, ExtensionLineExtension, ArrowSize, TextDimensionUnit, TextGap,
            TextPosition, TextHeight, TextLineWidth, ShowUnits, TextFormat, TextX, TextY;
    };
    static const DimensionFields& DF() {
        // Filled by position from the struct above: a new field goes to the same place in both
        // lists. As a static local it is built once, on the first call.
        static const DimensionFields d{InternField("ArrowPosition"), InternField("ExtensionOffset"),
                                       InternField("ExtensionLineExtension"), InternField("ArrowSize"),
                                       InternField("TextDimensionUnit"), InternField("TextGap"),
                                       InternField("TextPosition"), InternField("TextHeight"),
                                       InternField("TextLineWidth"), InternField("ShowUnits"),
                                       InternField("TextFormat"), InternField("TextX"), InternField("TextY")};
        return d;
    }
    void NoteUpdate(const std::string& what) {
        // The file name is fetched before the host is looked up, so a call on an object that is no
        // board raises even when no host is running. Without a host the note is dropped. A note
        // for a board file a.pcb reads a.pcb: Refresh.
        const std::string file = BoardObj().FileName();
        if (host::Host* h = host::CurrentHost()) h->NoteBoardUpdate(file + ": " + what);
    }
    static const fld::Ids& F() { return fld::Get(); }
    struct ViewFields {
        FieldId x1, y1, x2, y2;
    };
    static const ViewFields& ViewFieldIds() {
        // Matched by position with x1, y1, x2, y2 above; exchanging two names would turn the view
        // rectangle around.
        static const ViewFields v{InternField("ViewX1"), InternField("ViewY1"), InternField("ViewX2"),
                                  InternField("ViewY2")};
        return v;
    }

    PcbObject& Obj() {
        // The gate to the store object for nearly all methods. It has to be called inside the
        // SafeCall, since it throws when the object is gone. The reference is good for the current
        // call and must not be kept, as DetachObject may come between two calls.
        if (!object_) ObjectGone();
        return *object_;
    }
    PcbBoard& BoardObj() {
        PcbObject& o = Obj();
        // The test must come before the cast: static_cast does not check anything, and a PcbBoard
        // reference to another kind of object would be undefined behaviour.
        if (!o.IsBoard()) throw Exception("The object is no board");
        return static_cast<PcbBoard&>(o);
    }
    HRESULT Alive() {
        // Does nothing but find out whether the object is still there. Invalidate and BeginModify
        // use it, so they report a dead object and otherwise have no effect.
        return SafeCall([&] { Obj(); });
    }

    FieldId NameField() { return Obj().Kind() == kComponent ? F().Pattern : F().Name; }

    HRESULT GetBool(FieldId id, bool& v) {
        return SafeCall([&] { v = Obj().Fields().GetInt(id) != 0; });
    }
    HRESULT GetByte(FieldId id, uint8_t& v) {
        // Keeps the low 8 bits of the stored number, so 256 would read as 0. The byte setters
        // cannot store more than 255, but the field can also be written by other means.
        return SafeCall([&] { v = static_cast<uint8_t>(Obj().Fields().GetInt(id)); });
    }
    HRESULT GetCoord(FieldId id, int32_t& v) {
        // Serves coordinates as well as plain 32-bit numbers such as modes, counts and styles. The
        // stored value is 64 bits wide and is narrowed here.
        return SafeCall([&] { v = static_cast<int32_t>(Obj().Fields().GetInt(id)); });
    }
    HRESULT SetInt(FieldId id, int64_t v) {
        // All integer-like setters end here, those for bool too, whose true and false are stored
        // as 1 and 0. Nothing is checked, so a setter with a limited range must test its value
        // first, as SetTextDimensionUnit does.
        return SafeCall([&] { Obj().Fields().Set(id, Value::Int(v)); });
    }
    // Calls that leave nothing but their number.
    HRESULT Count(FieldId id) {
        return SafeCall([&] { Obj().Fields().Set(id, Value::Int(Obj().Fields().GetInt(id) + 1)); });
    }
    HRESULT GetReal(FieldId id, double& v) {
        return SafeCall([&] { v = Obj().Fields().GetReal(id); });
    }
    HRESULT SetReal(FieldId id, double v) {
        return SafeCall([&] { Obj().Fields().Set(id, Value::Real(v)); });
    }
    HRESULT GetTextField(FieldId id, WideString& t) {
        return SafeCall([&] { t = ToWide(Obj().Fields().GetText(id)); });
    }
    HRESULT SetTextField(FieldId id, const WideString& t) {
        // The general text setter cuts at 255 bytes. Text that may be longer, such as a scope
        // expression, must not go through here and has a setter of its own.
        return SafeCall([&] { Obj().Fields().Set(id, Value::Text(ToAnsi(t, 255))); });
    }
    HRESULT GetLayerField(FieldId id, uint32_t fallback, TV7_Layer& l) {
        // The fallback is what an object answers whose field was not set. GetLowLayer passes 1 and
        // GetHighLayer 32, so a via without layers reaches from 1 to 32.
        return SafeCall([&] { l = TV7_Layer(static_cast<uint32_t>(Obj().Fields().GetInt(id, fallback))); });
    }
    HRESULT TextOf(FieldId which, IPCB_Text*& t) {
        t = nullptr;
        // The name and comment of a component are text objects of their own, and the component
        // holds their ids. The caller gets the live text object and not a copy, so a change made
        // through it shows on the board.
        return SafeCall([&] {
            t = InterfaceOf<IPCB_Text>(PcbStore::Instance().FindById(Obj().Fields().GetRef(which))).detach();
        });
    }
    static FieldId SettingField(const WideString& name) { return InternField("Setting." + ToAnsi(name, 255)); }
    // Values kept per layer value (a group value included).
    HRESULT GetLayerCoord(FieldId id, TV7_Layer layer, TCoord& v) {
        return SafeCall([&] {
            // The key is the full layer value and not the legacy number that pads use. A width set
            // for a group is thus kept under the group's value and is not spread over its layers:
            // asking for a single layer afterwards gives 0 unless that layer was set too.
            const Value* value = Obj().Indexed(id, static_cast<int32_t>(layer.Value));
            v = value ? static_cast<TCoord>(value->AsInt()) : 0;
        });
    }
    HRESULT SetLayerCoord(FieldId id, TV7_Layer layer, TCoord v) {
        return SafeCall([&] { Obj().SetIndexed(id, static_cast<int32_t>(layer.Value), Value::Int(v)); });
    }
    HRESULT GetLayerFlag(TV7_Layer layer, FieldId id, bool& v) {
        return SafeCall([&] {
            // A layer without a record on the board reads as not used and not displayed, and the
            // call succeeds. The setter below is stricter and raises, as there is no record to
            // write to.
            const FieldMap* r = BoardObj().Layer(LegacyOf(layer));
            v = r && r->GetInt(id) != 0;
        });
    }
    HRESULT SetLayerFlag(TV7_Layer layer, FieldId id, bool v) {
        return SafeCall([&] {
            FieldMap* r = BoardObj().Layer(LegacyOf(layer));
            if (!r) throw Exception(LayerToString(layer) + " is no layer of the board");
            r->Set(id, Value::Int(v));
        });
    }
    void SetOutline(const std::vector<std::pair<TCoord, TCoord>>& pts) {
        // The check stands before the clear, so a list that is too long leaves the old outline
        // intact. SetOutlineContour relies on that and drops the holes only afterwards.
        if (pts.size() > static_cast<size_t>(kMaxOutlineVertices))
            throw Exception("An outline holds at most " + std::to_string(kMaxOutlineVertices) + " vertices, not " +
                            std::to_string(pts.size()));
        auto& segs = Obj().Segments();
        segs.clear();
        for (const auto& [x, y] : pts) {
            TPolySegment s;
            s.vx = x;
            s.vy = y;
            segs.push_back(RecordOf(s));
        }
        // Adds the closing record that the other outline methods count on: 3 points give 4
        // records. With no points nothing is added, as an empty outline has no records at all.
        // Passing an element of the vector to its own push_back is allowed by the standard.
        if (!segs.empty()) segs.push_back(segs.front());
    }

    void* Find(REFIID iid) {
        // Uses object_ without a check, because QueryInterface has made sure that it is not null.
        const PcbObject& o = *object_;
        const uint8_t k = o.Kind();
        // IUnknown has to give the same pointer on each query, as COM callers compare these
        // pointers to tell whether two interfaces belong to one object. Every kind therefore
        // answers with the path through IPCB_Board, also when it is not a board.
        if (iid == IUnknown::IID || iid == IPCB_Primitive::IID) return Canonical();
        // Four kinds hold other objects and answer IPCB_Group. A board does not, although its
        // objects can be walked with its own iterator.
        const bool group = k == kNet || k == kComponent || k == kPolygon || k == kSplitPlane;
        if (iid == IPCB_Group::IID && group) {
            // IPCB_Group is a base of several interfaces, so the way to it must be spelled out in
            // two casts. Each kind takes the path through the interface that belongs to it; the
            // methods behind all of them are the same.
            if (k == kNet) return static_cast<IPCB_Group*>(static_cast<IPCB_Net*>(this));
            if (k == kPolygon) return static_cast<IPCB_Group*>(static_cast<IPCB_Polygon*>(this));
            if (k == kSplitPlane) return static_cast<IPCB_Group*>(static_cast<IPCB_SplitPlane*>(this));
            // A library footprint and a placed component share the kind kComponent, and
            // IsFootprint tells them apart here and in the two tests further down. An object
            // answers to one of the two interfaces and not to both.
            return o.IsFootprint() ? static_cast<IPCB_Group*>(static_cast<IPCB_LibComponent*>(this))
                                   : static_cast<IPCB_Group*>(static_cast<IPCB_Component*>(this));
        }
        if (iid == IPCB_Board::IID && k == kBoard) return static_cast<IPCB_Board*>(this);
        if (iid == IPCB_Track::IID && k == kTrack) return static_cast<IPCB_Track*>(this);
        if (iid == IPCB_Arc::IID && k == kArc) return static_cast<IPCB_Arc*>(this);
        if (iid == IPCB_Fill::IID && k == kFill) return static_cast<IPCB_Fill*>(this);
        if (iid == IPCB_Text::IID && k == kText) return static_cast<IPCB_Text*>(this);
        // A pad answers the plain and the extended pad interface, as a region does with its two.
        // The extended one must be tested by its own id, since a caller asks for exactly one id
        // and base relations are not searched.
        if (iid == IPCB_Pad::IID && k == kPad) return static_cast<IPCB_Pad*>(this);
        if (iid == IPCB_PadEx::IID && k == kPad) return static_cast<IPCB_PadEx*>(this);
        if (iid == IPCB_Via::IID && k == kVia) return static_cast<IPCB_Via*>(this);
        if (iid == IPCB_Region::IID && k == kRegion) return static_cast<IPCB_Region*>(this);
        if (iid == IPCB_SegmentedRegion::IID && k == kRegion) return static_cast<IPCB_SegmentedRegion*>(this);
        if (iid == IPCB_BoardOutline::IID && k == kBoardOutline) return static_cast<IPCB_BoardOutline*>(this);
        if (iid == IPCB_Polygon::IID && k == kPolygon) return static_cast<IPCB_Polygon*>(this);
        if (iid == IPCB_SplitPlane::IID && k == kSplitPlane) return static_cast<IPCB_SplitPlane*>(this);
        if (iid == IPCB_Net::IID && k == kNet) return static_cast<IPCB_Net*>(this);
        // A dimension needs more than its kind: just DimensionKind 1 is linear. The field must be
        // set before the interface is asked for; other dimensions answer IPCB_Primitive alone.
        if (iid == IPCB_LinearDimension::IID && k == kDimension && o.Fields().GetInt(F().DimensionKind) == 1)
            return static_cast<IPCB_LinearDimension*>(this);
        if (iid == IPCB_Component::IID && k == kComponent && !o.IsFootprint())
            return static_cast<IPCB_Component*>(this);
        if (iid == IPCB_LibComponent::IID && k == kComponent && o.IsFootprint())
            return static_cast<IPCB_LibComponent*>(this);
        if (iid == IPCB_ObjectClass::IID && k == kObjectClass) return static_cast<IPCB_ObjectClass*>(this);
        // Rules fall into two groups. The general ones, such as clearance, width, connect style
        // and confinement, are answered by a rule of any kind; the others need the matching
        // RuleKind. Getting IPCB_ClearanceConstraint thus says nothing about the kind of the rule,
        // and a caller has to ask GetRuleKind.
        if (k == kRule) {
            // IPCB_Rule is a base of all the rule interfaces, so one path must be chosen. The one
            // through IPCB_ClearanceConstraint serves every rule, whatever its kind.
            if (iid == IPCB_Rule::IID) return static_cast<IPCB_Rule*>(static_cast<IPCB_ClearanceConstraint*>(this));
            if (iid == IPCB_ClearanceConstraint::IID) return static_cast<IPCB_ClearanceConstraint*>(this);
            if (iid == IPCB_ComponentClearanceConstraint::IID)
                return static_cast<IPCB_ComponentClearanceConstraint*>(this);
            if (iid == IPCB_PowerPlaneClearanceRule::IID) return static_cast<IPCB_PowerPlaneClearanceRule*>(this);
            if (iid == IPCB_PowerPlaneConnectStyleRule::IID)
                return static_cast<IPCB_PowerPlaneConnectStyleRule*>(this);
            if (iid == IPCB_PolygonConnectStyleRule::IID) return static_cast<IPCB_PolygonConnectStyleRule*>(this);
            if (iid == IPCB_MaxMinWidthConstraint::IID) return static_cast<IPCB_MaxMinWidthConstraint*>(this);
            if (iid == IPCB_RoutingLayersRule::IID && RuleKindOf() == 9) return static_cast<IPCB_RoutingLayersRule*>(this);
            if (iid == IPCB_ConfinementConstraint::IID) return static_cast<IPCB_ConfinementConstraint*>(this);
            if (iid == IPCB_RoomRule::IID && o.Fields().GetInt(F().RuleKind) == 22)
                return static_cast<IPCB_RoomRule*>(this);
            // Read at each query and not kept, so an interface refused before RuleKind was set is
            // answered after it. Code that makes a rule has to write the kind first and ask for
            // the special interface then.
            const int32_t rk = RuleKindOf();
            if (iid == IPCB_ParallelSegmentConstraint::IID && rk == 1)
                return static_cast<IPCB_ParallelSegmentConstraint*>(this);
            if (iid == IPCB_MaxMinLengthConstraint::IID && rk == 3) return static_cast<IPCB_MaxMinLengthConstraint*>(this);
            if (iid == IPCB_MatchedNetLengthsConstraint::IID && rk == 4)
                return static_cast<IPCB_MatchedNetLengthsConstraint*>(this);
            if (iid == IPCB_DaisyChainStubLengthConstraint::IID && rk == 5)
                return static_cast<IPCB_DaisyChainStubLengthConstraint*>(this);
            if (iid == IPCB_RoutingTopologyRule::IID && rk == 7) return static_cast<IPCB_RoutingTopologyRule*>(this);
            if (iid == IPCB_RoutingPriorityRule::IID && rk == 8) return static_cast<IPCB_RoutingPriorityRule*>(this);
            if (iid == IPCB_RoutingViaStyleRule::IID && rk == 11) return static_cast<IPCB_RoutingViaStyleRule*>(this);
            if (iid == IPCB_MaxViaCountConstraint::IID && rk == 18) return static_cast<IPCB_MaxViaCountConstraint*>(this);
            // Two rule kinds share this interface and its one Distance field. The mask expansion
            // rule with 13 and 14 and the flight time rule with 36 and 37 work the same way, so a
            // caller tells the two apart by the rule kind and not by the interface.
            if (iid == IPCB_SMDDistanceConstraint::IID && (rk == 23 || rk == 46))
                return static_cast<IPCB_SMDDistanceConstraint*>(this);
            if (iid == IPCB_MaskExpansionRule::IID && (rk == 13 || rk == 14))
                return static_cast<IPCB_MaskExpansionRule*>(this);
            if (iid == IPCB_MaxMinImpedanceConstraint::IID && rk == 33)
                return static_cast<IPCB_MaxMinImpedanceConstraint*>(this);
            if (iid == IPCB_FlightTimeConstraint::IID && (rk == 36 || rk == 37))
                return static_cast<IPCB_FlightTimeConstraint*>(this);
            if (iid == IPCB_DifferentialPairsRoutingRule::IID && rk == 51)
                return static_cast<IPCB_DifferentialPairsRoutingRule*>(this);
        }
        if (iid == IPCB_FromTo::IID && k == kManualFromTo) return static_cast<IPCB_FromTo*>(this);
        if (iid == IPCB_DifferentialPair::IID && k == kDifferentialPair) return static_cast<IPCB_DifferentialPair*>(this);
        return nullptr;
    }

    PcbObject* object_;
};

// The board's shape from the tracks and arcs on a layer: their ends chained
// into one closed outline when they close one, else the box around them.
HRESULT TPcbObjectInterface::DefineOutlineFromLayer(TV7_Layer layer) {
    return SafeCall([&] {
        PcbBoard& board = BoardObj();
        struct Piece {
            // A piece is reduced to its two ends, and used marks that the chain has passed it. The
            // coordinates are 64 bits wide so that the differences taken later cannot overflow.
            int64_t x1, y1, x2, y2;
            bool used = false;
        };
        std::vector<Piece> pieces;
        const fld::Ids& f = F();
        PcbStore::ForEach(board, [&](PcbObject& o) {
            // The full layer value is compared, so a track on another layer of the same side is
            // left out. Objects other than tracks and arcs on the layer are ignored as well.
            if (static_cast<uint32_t>(o.Fields().GetInt(f.Layer)) != layer.Value) return;
            const FieldMap& v = o.Fields();
            if (o.Kind() == kTrack) {
                pieces.push_back({v.GetInt(f.X), v.GetInt(f.Y), v.GetInt(f.X2), v.GetInt(f.Y2)});
            } else if (o.Kind() == kArc) {
                // An arc is entered as the straight line between its ends, found from centre,
                // radius and angles in degrees. With the centre at 0, radius 1000 and angles 0 and
                // 90 the ends are 1000, 0 and 0, 1000. Rounding instead of cutting off keeps the
                // ends close to those of the neighbouring tracks.
                const double r = static_cast<double>(v.GetInt(f.Radius));
                const double a1 = v.GetReal(f.StartAngle) * M_PI / 180, a2 = v.GetReal(f.EndAngle) * M_PI / 180;
                const int64_t cx = v.GetInt(f.X), cy = v.GetInt(f.Y);
                pieces.push_back({cx + std::llround(r * std::cos(a1)), cy + std::llround(r * std::sin(a1)),
                                  cx + std::llround(r * std::cos(a2)), cy + std::llround(r * std::sin(a2))});
            }
        });
        // A layer without tracks or arcs leaves the present outline as it is, and the call
        // succeeds. This return also guards the accesses to pieces[0] below.
        if (pieces.empty()) return;
        std::vector<std::pair<TCoord, TCoord>> points;
        // Follow the chain from the first piece; ends meet within 1 mil.
        auto near = [](int64_t a, int64_t b, int64_t c, int64_t d) {
            // The allowance of 10000 units holds for each axis on its own, so ends that are 9000
            // apart in both x and y still meet. Ends 10001 apart in one axis do not.
            return std::llabs(a - c) <= 10000 && std::llabs(b - d) <= 10000;
        };
        // x and y are the open end of the chain. It starts at the far end of piece 0, whose near
        // end is the first vertex and the point where the chain has to arrive again.
        int64_t x = pieces[0].x2, y = pieces[0].y2;
        pieces[0].used = true;
        points.emplace_back(static_cast<TCoord>(pieces[0].x1), static_cast<TCoord>(pieces[0].y1));
        bool closed = false;
        // Each round adds one piece, so step equals the number of pieces used so far. The upper
        // limit allows one more round after the last piece, which makes no addition and just tests
        // for the closing.
        for (size_t step = 1; step < pieces.size() + 1; ++step) {
            // The chain counts as closed when it is back at its start and all pieces are used.
            // Four tracks round a rectangle add vertices in steps 1 to 3 and close in step 4 with
            // 4 points. A stray track elsewhere on the layer keeps step from reaching that state,
            // and the box is used instead.
            if (near(x, y, pieces[0].x1, pieces[0].y1) && step == pieces.size()) {
                closed = true;
                break;
            }
            bool found = false;
            // The first unused piece that touches the open end is taken, and there is no way back
            // if it leads to a dead end. Where more than two pieces meet in one point, the order
            // of the pieces therefore decides.
            for (Piece& p : pieces) {
                if (p.used) continue;
                if (near(x, y, p.x1, p.y1)) {
                    points.emplace_back(static_cast<TCoord>(p.x1), static_cast<TCoord>(p.y1));
                    x = p.x2, y = p.y2;
                } else if (near(x, y, p.x2, p.y2)) {
                    // The piece was drawn against the direction of the chain, so it is entered at
                    // its second end and left at its first. Without this case a rectangle would
                    // close only if all its tracks ran the same way round.
                    points.emplace_back(static_cast<TCoord>(p.x2), static_cast<TCoord>(p.y2));
                    x = p.x1, y = p.y1;
                } else {
                    continue;
                }
                p.used = found = true;
                break;
            }
            // No piece continues the chain, so it is open; closed stays false and the box is used.
            if (!found) break;
        }
        // Two pieces that run there and back do close, but with 2 points they enclose no area.
        // They are treated like an open chain.
        if (!closed || points.size() < 3) {
            // The limits start inside out, so that the first end point replaces all four of them.
            // There is at least one piece, hence none of these start values can reach the outline.
            int64_t l = INT64_MAX, b = INT64_MAX, r = INT64_MIN, t = INT64_MIN;
            for (const Piece& p : pieces)
                for (auto [px, py] : {std::pair{p.x1, p.y1}, std::pair{p.x2, p.y2}}) {
                    l = std::min(l, px), r = std::max(r, px), b = std::min(b, py), t = std::max(t, py);
                }
            // The four corners run from lower left by lower right and upper right to upper left,
            // replacing whatever points the chain has gathered. All ends on the layer take part,
            // also those of pieces that the chain did not reach.
            points = {{static_cast<TCoord>(l), static_cast<TCoord>(b)},
                      {static_cast<TCoord>(r), static_cast<TCoord>(b)},
                      {static_cast<TCoord>(r), static_cast<TCoord>(t)},
                      {static_cast<TCoord>(l), static_cast<TCoord>(t)}};
        }
        // A board without an outline object is passed over and none is made for it, so the call
        // then succeeds without a result.
        if (PcbObject* outline = board.Outline()) {
            auto& segs = outline->Segments();
            segs.clear();
            for (const auto& [px, py] : points) {
                TPolySegment s;
                s.vx = px;
                s.vy = py;
                segs.push_back(RecordOf(s));
            }
            // The closing record again repeats the first vertex, as the other outline methods
            // expect. front() is valid because at this point there are 3 or more points.
            segs.push_back(segs.front());
        }
    });
}

}  // namespace

// The entry to the interfaces from a store object. An existing interface object is used again, so
// that all pointers to one store object share one reference count and one IUnknown pointer, on
// which COM identity rests.
HRESULT QueryObjectInterface(PcbObject* object, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!object) return E_NOINTERFACE;
    // This local reference keeps the interface object alive during the query. If a new one refuses
    // the id, nobody else holds it, so it goes away when the function returns, and its destructor
    // clears the pointer in the store object.
    ComPtr<TPcbObjectInterface> i;
    // The cast assumes that whatever a store object returns from Interface() is a
    // TPcbObjectInterface. That holds as long as no other class registers itself with
    // SetInterface.
    if (ObjectInterface* existing = object->Interface())
        i = static_cast<TPcbObjectInterface*>(existing);
    else
        i = new TPcbObjectInterface(object);
    return i->QueryInterface(iid, out);
}

// Goes by the handle and the store instead of casting the pointer, since a caller may pass an
// IPCB_Primitive that was not made here. A null argument, a failed GetHandle and a handle the
// store does not resolve all give null, which callers turn into their own error.
PcbObject* ObjectOf(IPCB_Primitive* primitive) {
    if (!primitive) return nullptr;
    TPCBHandle h = nullptr;
    if (FAILED(primitive->GetHandle(h))) return nullptr;
    return PcbStore::Instance().Resolve(h);
}

// Unpacks a record with fixed offsets and no padding: the kind in byte 0, five 32-bit values from
// byte 1 to 20 and two doubles at 21 and 29, 37 bytes in all. The values lie at odd addresses,
// which is why they are copied with memcpy and not read through a cast pointer.
TPolySegment SegmentOf(const SegmentRecord& r) {
    TPolySegment s;
    s.Kind = r[0];
    std::memcpy(&s.vx, &r[1], 4);
    std::memcpy(&s.vy, &r[5], 4);
    std::memcpy(&s.cx, &r[9], 4);
    std::memcpy(&s.cy, &r[13], 4);
    std::memcpy(&s.Radius, &r[17], 4);
    std::memcpy(&s.Angle1, &r[21], 8);
    std::memcpy(&s.Angle2, &r[29], 8);
    return s;
}

// The inverse of SegmentOf; both must use the same offsets, so a change to one needs the same
// change in the other. The record starts out zeroed, and the fields are then copied one by one
// because the structure in memory may have padding that the packed record does not.
SegmentRecord RecordOf(const TPolySegment& s) {
    SegmentRecord r{};
    r[0] = s.Kind;
    std::memcpy(&r[1], &s.vx, 4);
    std::memcpy(&r[5], &s.vy, 4);
    std::memcpy(&r[9], &s.cx, 4);
    std::memcpy(&r[13], &s.cy, 4);
    std::memcpy(&r[17], &s.Radius, 4);
    std::memcpy(&r[21], &s.Angle1, 8);
    std::memcpy(&r[29], &s.Angle2, 8);
    return r;
}

}  // namespace qelpcb
