#include "LintelNetlist.h"
#include <cmath>
#include "YZANParser.h"
#include "RT_ClientServerInterface.h"

#include "LintelDesign.h"
#include "LintelGeometry.h"
#include "LintelKeywords.h"
#include "LintelLibrary.h"
#include "LintelSchUtil.h"
#include "RT_Units.h"
#include "Rt_Schematic.h"
#include "SysUtils.h"

namespace lintel {

namespace {

template <class T>
TOrvelObject::TKeywordResult LoadChild(TOrvelObject* parent, TOwnedList<T>& list) {
    auto child = std::make_unique<T>(parent);
    child->Load();
    list.push_back(std::move(child));
    return TOrvelObject::eChildLoaded;
}

}  // namespace

void TOrvelNode::Load() {
    RefDes = ReadString();
    PinDes = ReadString();
    LoadGroup([](int32_t) { return eUnknown; });
}

void TOrvelCompInst::Load() {
    RefDes = ReadString();
    LoadGroup([&](int32_t token) {
        switch (token) {
            case tkCompRef: CompRef = ReadString(); return eRead;
            case tkOriginalName: OriginalName = ReadString(); return eRead;
            case tkCompValue: CompValue = ReadString(); return eRead;
            case tkPatternName: PatternName = ReadString(); return eRead;
            case tkAttr: {
                auto attr = std::make_unique<TOrvelAttr>(this);
                attr->Load();
                (IsSimParameterName(attr->Name) ? SimAttrs : Attrs).push_back(std::move(attr));
                return eChildLoaded;
            }
            default: return eUnknown;
        }
    });
}

void TOrvelNet::Load() {
    Name = CleanOverbarName(ReadString());
    LoadGroup([&](int32_t token) {
        switch (token) {
            case tkIsPlane: IsPlane = ReadBoolean(); return eRead;
            case tkIsVisible: IsVisible = ReadBoolean(); return eRead;
            case tkNetPlaneColor: PlaneColor = ReadString(); return eRead;
            case tkNode: return LoadChild(this, Nodes);
            case tkAttr: return LoadChild(this, Attrs);
            default: return eUnknown;
        }
    });
}

void TOrvelNetClass::Load() {
    Name = ReadString();
    LoadGroup([&](int32_t token) {
        switch (token) {
            case tkNetNameRef: NetNames.push_back(ReadString()); return eRead;
            case tkAttr: return LoadChild(this, Attrs);
            default: return eUnknown;
        }
    });
}

void TOrvelClassToClass::Load() {
    ClassName1 = ReadString();
    ClassName2 = ReadString();
    LoadGroup([&](int32_t token) { return token == tkAttr ? LoadChild(this, Attrs) : eUnknown; });
}

void TOrvelNetlist::Load() {
    Name = ReadString();
    LoadGroup([&](int32_t token) {
        switch (token) {
            case tkCompInst: return LoadChild(this, CompInsts);
            case tkNet: return LoadChild(this, Nets);
            case tkNetClass: return LoadChild(this, NetClasses);
            case tkClassToClassRules: return LoadChild(this, ClassToClassRules);
            case tkGlobalAttrs: {
                // Read to the group's end: each attr becomes a global attribute.
                int32_t depth = 1;
                while (depth > 0 && !ParserDone()) {
                    const int32_t t = Parser->NextToken();
                    if (t == cTokenOpen) ++depth;
                    else if (t == cTokenClose) --depth;
                    else if (t == tkAttr) {
                        auto attr = std::make_unique<TOrvelAttr>(this);
                        attr->Load();
                        GlobalAttrs.push_back(std::move(attr));
                        --depth;
                    }
                }
                return eChildLoaded;
            }
            default: return eUnknown;
        }
    });
}

TOrvelCompInst* TOrvelNetlist::FindCompInst(const AnsiString& refDes) const {
    for (const auto& inst : CompInsts)
        if (SameText(inst->RefDes, refDes)) return inst.get();
    return nullptr;
}

AnsiString TOrvelNetlist::GetCompValue(const AnsiString& refDes) const {
    const TOrvelCompInst* inst = FindCompInst(refDes);
    return inst ? inst->CompValue : AnsiString();
}

AnsiString TOrvelNetlist::GetOriginalName(const AnsiString& refDes) const {
    const TOrvelCompInst* inst = FindCompInst(refDes);
    return inst ? inst->OriginalName : AnsiString();
}

TOrvelCompDef* TOrvelNetlist::GetCompDef(const AnsiString& refDes) const {
    const TOrvelCompInst* inst = FindCompInst(refDes);
    return inst && Library ? Library->FindCompDef(inst->CompRef) : nullptr;
}

AnsiString TOrvelNetlist::GetLinkValue(const AnsiString& refDes) const {
    if (const TOrvelCompInst* inst = FindCompInst(refDes))
        for (const auto& attr : inst->Attrs)
            if (attr->Name == "Link") return attr->Value;
    return AnsiString();
}

AnsiString TOrvelNetlist::FindNetOfPin(const AnsiString& refDes, const AnsiString& pinDes) const {
    for (const auto& net : Nets)
        for (const auto& node : net->Nodes)
            if (node->RefDes == refDes && node->PinDes == pinDes) return net->Name;
    return AnsiString();
}

void TOrvelNetlist::PlaceLibraryComponent(const AnsiString& refDes, ComPtr<ISch_Component>& component,
                                          const AnsiString& libName) const {
    component = nullptr;
    const TOrvelCompInst* inst = FindCompInst(refDes);
    if (!inst) return;
    const AnsiString name = libName.empty() ? inst->OriginalName : libName;
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    const AnsiString library = FindProjectLibraryDocument();
    ComPtr<ISch_Component> made;
    if (server && !library.empty())
        made = ComFetch<ISch_Component>([&](ISch_Component*& c) {
            return server->LoadComponentFromLibrary(AnsiToWide(library), AnsiToWide(name), c);
        });
    if (!made) {
        LogMessage(cLogError, "The schematic library for loading the current schematic document was not found. "
                              "The component " + name + " will not be loaded.");
        return;
    }
    component = made;
    OleCheck(component->SetState_LibReference(AnsiToWide(name)));
    TLocation at;
    component->GetState_Location(at);
    for (const auto& attr : inst->Attrs) {
        if (SameText(attr->Name, "RefDes") || SameText(attr->Name, "Value") || SameText(attr->Name, "Type")) continue;
        if (FindParameter(component.get(), attr->Name)) continue;
        ComPtr<ISch_BasicContainer> object = ComFetch<ISch_BasicContainer>(
            [&](ISch_BasicContainer*& o) { return server->SchObjectFactory(eSchParameter, 0, o); });
        ComPtr<ISch_Parameter> parameter = object ? object.as<ISch_Parameter>() : nullptr;
        if (!parameter) continue;
        OleCheck(parameter->SetState_Name(AnsiToWide(attr->Name)));
        OleCheck(parameter->SetState_Text(AnsiToWide(attr->Value)));
        OleCheck(parameter->SetState_IsHidden(!attr->IsVisible));
        const TLocation location{at.X + attr->Location.X, at.Y + attr->Location.Y};
        OleCheck(parameter->SetState_Location(location));
        int32_t turns = static_cast<int32_t>(std::nearbyint(attr->Rotation / 90.0));
        int32_t justification = attr->Justify;
        bool mirrored = attr->IsFlipped;
        UprightJustification(justification, turns, mirrored);
        if (turns & 3) OleCheck(parameter->RotateBy90(location, turns & 3));
        OleCheck(parameter->SetState_Justification(JustificationToHost(justification)));
        if (mirrored) OleCheck(parameter->Mirror(location));
        OleCheck(component->AddSchObject(parameter.get()));
    }
}

namespace {

bool IsVisiblePin(ISch_Pin* pin) {
    bool hidden = false;
    return pin && SUCCEEDED(pin->GetState_IsHidden(hidden)) && !hidden;
}

AnsiString DesignatorOfOwner(ISch_Pin* pin) {
    ComPtr<ISch_BasicContainer> owner =
        ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& o) { return pin->GetState_Container(o); });
    ComPtr<ISch_Component> component = owner ? owner.as<ISch_Component>() : nullptr;
    if (!component) return AnsiString();
    ComPtr<ISch_Designator> designator =
        ComFetch<ISch_Designator>([&](ISch_Designator*& d) { return component->GetState_SchDesignator(d); });
    WideString text;
    if (designator) designator->GetState_Text(text);
    return WideToAnsiString(text);
}

AnsiString PinDesignator(ISch_Pin* pin) {
    WideString text;
    pin->GetState_Designator(text);
    return WideToAnsiString(text);
}

bool PointOccupied(ISch_Document* document, TLocation point) {
    std::unique_ptr<TList> objects = GetSchChildObjects(document, MkSet({eSchNetLabel, eSchPort, eSchWire}));
    for (int32_t i = 0; i < objects->Count(); ++i) {
        ComPtr<ISch_BasicContainer> object = SchObjectFromReference(objects->Items(i));
        if (!object) continue;
        if (ComPtr<ISch_Wire> wire = object.as<ISch_Wire>()) {
            int32_t count = 0;
            wire->GetState_VerticesCount(count);
            for (int32_t v = 1; v <= count; ++v) {
                TLocation vertex;
                wire->GetState_Vertex(v, vertex);
                if (vertex == point) return true;
            }
        } else if (ComPtr<ISch_GraphicalObject> graphic = object.as<ISch_GraphicalObject>()) {
            TLocation at;
            graphic->GetState_Location(at);
            if (at == point) return true;
        }
    }
    return false;
}

}  // namespace

void TOrvelNetlist::AddTouchLabel(const TOrvelNet& net, const TPinsTouchInfo& touch, ISch_Document* document) const {
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    if (!server) return;
    ComPtr<ISch_BasicContainer> object = ComFetch<ISch_BasicContainer>(
        [&](ISch_BasicContainer*& o) { return server->SchObjectFactory(eSchNetLabel, 0, o); });
    ComPtr<ISch_NetLabel> label = object ? object.as<ISch_NetLabel>() : nullptr;
    if (!label) return;
    const TLocation at{touch.X, touch.Y};
    OleCheck(label->SetState_Location(at));
    OleCheck(label->SetState_Text(AnsiToWide(net.Name)));
    int32_t justification = 6, turns = touch.Orientation;
    bool mirrored = false;
    UprightJustification(justification, turns, mirrored);
    OleCheck(label->SetState_Justification(JustificationToHost(justification)));
    if (turns & 3) OleCheck(label->RotateBy90(at, turns & 3));
    OleCheck(document->AddSchObject(label.get()));
    const TUnitKind unit = static_cast<TUnitKind>(FileUnits <= cUnitsInch ? FileUnits : 0);
    LogMessage(cLogWarning, Format("Netlabel added for net [%s], in sheet [%s] at position [%s : %s].", net.Name,
                                   CleanDocumentName(touch.Sheet->Name), CoordToUnitString(touch.X, unit),
                                   CoordToUnitString(touch.Y, unit)));
}

bool TOrvelNetlist::PlaceTouchingPinLabels(TOrvelSheet& sheet) const {
    std::vector<TSchObjectHandle>& pins = sheet.Pins;
    if (pins.empty()) return true;
    std::vector<TPinsTouchInfo> touches;
    // The front of the list against every later pin; the last one stays.
    for (size_t first = 0; first + 1 < pins.size(); ++first) {
        ComPtr<ISch_BasicContainer> objectA = SchObjectFromReference(pins[first]);
        ComPtr<ISch_Pin> a = objectA ? objectA.as<ISch_Pin>() : nullptr;
        if (!IsVisiblePin(a.get())) continue;
        const AnsiString refA = DesignatorOfOwner(a.get());
        TPinsTouchInfo touch;
        touch.Sheet = &sheet;
        const TLocation hotA = PinHotSpot(a.get());
        TLocation atA;
        a->GetState_Location(atA);
        int32_t orientationA = 0;
        a->GetState_Orientation(orientationA);
        int32_t count = 0;
        for (size_t later = first + 1; later < pins.size(); ++later) {
            ComPtr<ISch_BasicContainer> objectB = SchObjectFromReference(pins[later]);
            ComPtr<ISch_Pin> b = objectB ? objectB.as<ISch_Pin>() : nullptr;
            if (!IsVisiblePin(b.get())) continue;
            const AnsiString refB = DesignatorOfOwner(b.get());
            if (SameText(refA, refB)) continue;
            const TLocation hotB = PinHotSpot(b.get());
            TLocation atB;
            b->GetState_Location(atB);
            int32_t orientationB = 0;
            b->GetState_Orientation(orientationB);
            if (hotA == hotB) {
                touch.X = hotA.X;
                touch.Y = hotA.Y;
                const bool horizontal = (orientationA % 2 == 0) && (orientationB % 2 == 0);
                touch.Orientation = horizontal ? 1 : 0;
                touch.Nodes.emplace_back(refB, PinDesignator(b.get()));
                ++count;
            } else if (PinSegmentsTouch({hotA.X, hotA.Y}, {atA.X, atA.Y}, {hotB.X, hotB.Y}, {atB.X, atB.Y})) {
                if (ComPtr<ISch_Document> document = sheet.Document()) AddWire(hotA, hotB, document.get());
            }
        }
        if (count >= 1) {
            touch.Nodes.emplace_back(refA, PinDesignator(a.get()));
            touches.push_back(std::move(touch));
        }
    }
    pins.erase(pins.begin(), pins.end() - 1);
    ComPtr<ISch_Document> document = sheet.Document();
    if (!document) return true;
    for (const TPinsTouchInfo& touch : touches) {
        for (const auto& net : Nets) {
            bool all = true;
            for (const auto& [ref, pin] : touch.Nodes) {
                bool found = false;
                for (const auto& node : net->Nodes)
                    if (SameText(node->RefDes, ref) && SameText(node->PinDes, pin)) found = true;
                if (!found) all = false;
            }
            if (!all || PointOccupied(document.get(), {touch.X, touch.Y})) continue;
            bool onSheet = false;
            for (const auto& s : sheet.Design->Sheets)
                if (s->WiresByNet.count(net->Name) || s->PortsByNet.count(net->Name)) onSheet = true;
            if (onSheet) AddTouchLabel(*net, touch, document.get());
        }
    }
    return true;
}

}  // namespace lintel
