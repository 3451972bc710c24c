// Jumpers: a route that passes through a wire link becomes a small host
// component with a pad at each end, one track on a signal layer kept for
// jumpers, an outline on the top overlay, its name and the comment "JUMPER".
#include <cmath>

#include "PadsPadStacks.h"
#include "PadsParts.h"
#include "PadsReader.h"
#include "PadsTranslator.h"

namespace {


// The larger of a via's pad size and its diameter; 0 without a via.
double ViaSize(const TPadsVia* via) { return via ? std::max(via->GetLargestPadWidth(), via->GetViaDiameter()) : 0; }

}  // namespace

// A host layer counts as used when a PADS layer number from 1 to the highest routing layer maps to
// it. With four routing layers, a mid layer reached only through number 7 is still free.
bool TPadsTranslator::IsLayerUsed(TV7_Layer layer) const {
    if (!Structure) return false;
    const int32_t electrical = Structure->Board->MaxRoutingLayer;
    for (int32_t i = 1; i <= Structure->LayerCount && static_cast<size_t>(i) < LayerTable.size(); ++i)
        if (LayerTable[static_cast<size_t>(i)] == layer && i <= electrical) return true;
    return false;
}

// Must run before jumpers are created, because CreateJumperFromRoute refuses them without this
// layer. The search goes down from mid layer 30, so with 30 and 29 in use it takes 28.
void TPadsTranslator::ChooseJumperLayer() {
    JumperLayer = NoLayer;
    for (int32_t n = 30; n >= 1; --n)
        if (!IsLayerUsed(MidLayer(n))) {
            JumperLayer = MidLayer(n);
            break;
        }
    // With no mid layer free, JumperLayer stays NoLayer, and each jumper is then reported when its
    // creation is tried.
    if (IsNoLayer(JumperLayer)) return;
    SetLayerName(JumperLayer, "Jumper layer");
    // SetLayerName does not record the layer itself; without this entry ShowUsedLayers would
    // display it only if it finds objects there.
    UsedLayers.insert(JumperLayer.Value);
}

// The position is in the component's own frame and already in host units. Without a pad stack the
// pad keeps its default sizes, and a net that can't be found leaves it without one.
void TPadsTranslator::AddJumperPad(const TPadStack* stack, IPCB_Component& component, TPCBHandle net, int32_t x,
                                   int32_t y) {
    TPCBHandle handle = nullptr;
    ComPtr<IPCB_Pad> pad = NewObject<IPCB_Pad>(ePadObject, handle);
    if (!pad) return;
    ResetPadDefaults(*pad);
    if (ComPtr<IPCB_Net> n = InterfaceOfHandle<IPCB_Net>(net)) pad->SetNet(n.get());
    pad->SetLayer(MultiLayer);
    pad->SetPlated(true);
    if (stack) {
        pad->SetHoleSize(ToBoardLength(stack->GetHoleSize()));
        const int32_t electrical = Structure->Board->MaxRoutingLayer;
        // The second dimension is the pad's X size, its size the Y size.
        if (InnerPadsDiffer(*stack)) {
            for (int i = 0; i < stack->PadCount(); ++i) {
                const TPad* e = stack->GetPad(i);
                if (!IsPlainPadShape(e->Shape)) continue;
                if (e->Layer == cPadsPadLayerTop) pad->SetMode(2);
                TV7_Layer l = PadLayerToHostLayer(*e);
                // An entry that maps to no single host layer is taken as the size for the inner
                // layers as a group.
                if (IsNoLayer(l)) {
                    l = MidLayersGroup;
                } else if (IsMidLayer(l) && e->Layer > electrical) {
                    // A mid layer above the highest routing layer is not part of this board, so
                    // its sizes are reported and left out.
                    LogMessage("WARNING: Pad values found for layers above highest electrical layer are ignored.",
                               cPadsWarning);
                    continue;
                } else if (!IsSignalLayer(l)) {
                    continue;
                }
                // The group has its own setters, so it must be handled before the calls that
                // expect a single layer.
                if (l == MidLayersGroup) {
                    pad->SetMidXSize(ToBoardLength(e->Length));
                    pad->SetMidYSize(ToBoardLength(e->Width));
                    pad->SetMidShape(GetPadShapeClass(e->Shape));
                    continue;
                }
                pad->SetXSizeOnLayer(l, ToBoardLength(e->Length));
                pad->SetYSizeOnLayer(l, ToBoardLength(e->Width));
                pad->SetShapeOnLayer(l, GetPadShapeClass(e->Shape));
            }
        } else {
            // When the inner pads do not differ, one size and shape each for top, inner and bottom
            // describe the whole stack.
            pad->SetMode(1);
            pad->SetTopXSize(ToBoardLength(stack->GetPadLength(cPadsPadLayerTop)));
            pad->SetTopYSize(ToBoardLength(stack->GetPlainPadWidth(cPadsPadLayerTop)));
            pad->SetTopShape(GetPadShapeClass(stack->GetPlainPadShape(cPadsPadLayerTop)));
            pad->SetMidXSize(ToBoardLength(stack->GetPadLength(cPadsPadLayerInner)));
            pad->SetMidYSize(ToBoardLength(stack->GetPlainPadWidth(cPadsPadLayerInner)));
            pad->SetMidShape(GetPadShapeClass(stack->GetPlainPadShape(cPadsPadLayerInner)));
            pad->SetBotXSize(ToBoardLength(stack->GetPadLength(cPadsPadLayerBottom)));
            pad->SetBotYSize(ToBoardLength(stack->GetPlainPadWidth(cPadsPadLayerBottom)));
            pad->SetBotShape(GetPadShapeClass(stack->GetPlainPadShape(cPadsPadLayerBottom)));
        }
        RefreshPad(*pad);
    }
    pad->SetX(x);
    pad->SetY(y);
    // The component takes the pad over only if this succeeds; otherwise the pad has no owner and
    // is destroyed.
    if (FAILED(component.AddPCBObject(pad.get()))) DestroyObject(pad.get());
}

// Builds the component lying flat in its own frame, start pad at the origin and end pad at
// distance d to the right, then moves and turns it into place and adds it to the board last. A
// jumper without a free layer or without attributes is logged and skipped.
void TPadsTranslator::CreateJumperFromRoute(const TPadsTrackOrArc& a, const TPadsTrackOrArc& b) {
    const AnsiString& name = a.Rare().JumperName;
    if (IsNoLayer(JumperLayer)) {
        LogMessage("Can't translate jumper: " + name + ". No free signal layers.", cPadsError);
        return;
    }
    const TPadsJumper* jumper = Structure->Board->FindJumper(name);
    if (!jumper) {
        LogMessage("Can't translate jumper: " + name + ". Can't find jumper attributes.", cPadsError);
        return;
    }
    const TPadsTrackOrArc* start = &a;
    const TPadsTrackOrArc* end = &b;
    const AnsiString& flag = a.Rare().JumperEnd;
    // The flag belongs to the first point: "E" means that the route was met from its far end, so
    // the two points change places. An unknown value is logged and the order stays as given.
    if (flag == "E") {
        std::swap(start, end);
    } else if (flag != "S") {
        LogMessage("Invalid jumper flag value: " + flag +
                       " (can be S - start jumper or E - end jumper). Using defaults value (S).",
                   cPadsError);
    }
    TPCBHandle handle = nullptr;
    ComPtr<IPCB_Component> component = NewObject<IPCB_Component>(eComponentObject, handle);
    if (!component) return;
    component->SetPattern(AnsiToWide(jumper->Name));
    const int32_t d = ToBoardLength(GetDistance(start->X, start->Y, end->X, end->Y));
    AnsiString startNet, endNet;
    start->GetNetName(startNet);
    end->GetNetName(endNet);
    const TPCBHandle startNetHandle = FindNetByName(startNet), endNetHandle = FindNetByName(endNet);
    const TPadsVia* startVia = Structure->Board->FindVia(start->ViaName);
    const TPadsVia* endVia = Structure->Board->FindVia(end->ViaName);
    // Pads, outline and track in the component's frame: start at (0, 0), end at (d, 0).
    AddJumperPad(startVia, *component, startNetHandle, 0, 0);
    AddJumperPad(endVia, *component, endNetHandle, d, 0);
    // A missing via counts as size 0, so the outline then keeps only its fixed margin at that end.
    const double c = ViaSize(startVia), e = ViaSize(endVia), m = std::max(c, e);
    // With both vias converting to 600000 and d = 2000000, x0 and y0 are -550000, x1 is 2550000,
    // y2 is 550000, x3 is -200000 and y4 is 200000.
    const int32_t x0 = ToBoardLength(-c / 2) - 250000, y0 = ToBoardLength(-m / 2) - 250000;
    const int32_t x1 = ToBoardLength(e / 2) + d + 250000, y2 = ToBoardLength(m / 2) + 250000;
    const int32_t x3 = x0 + 350000, y4 = ToBoardLength(m / 2) - 100000;
    // A rectangle around both pads with the corner between x3 and y4 cut off, which marks the
    // start end. The last point repeats the first, so five tracks close the shape.
    const int32_t outline[6][2] = {{x0, y0}, {x1, y0}, {x1, y2}, {x3, y2}, {x0, y4}, {x0, y0}};
    for (int i = 0; i < 5; ++i)
        AddTrack(outline[i][0], outline[i][1], outline[i + 1][0], outline[i + 1][1], handle, endNetHandle,
                 TopOverlay, 100000);
    AddTrack(0, 0, d, 0, handle, endNetHandle, JumperLayer, ToBoardLength(start->GetWidth()));
    const double r = GetDirectionAngle(start->X, start->Y, end->X, end->Y);
    AnsiString designator = name;
    IPCB_Text* rawName = nullptr;
    if (SUCCEEDED(component->GetName(rawName)) && rawName) {
        ComPtr<IPCB_Text> text = ComPtr<IPCB_Text>::attach(rawName);
        text->SetUseTTFonts(false);
        text->SetFontID(2);
        text->SetText(AnsiToWide(name));
        text->SetXLocation(ToBoardLength(jumper->X - start->X) - 200000);
        text->SetYLocation(std::abs(ToBoardLength(jumper->Y - start->Y)) + 200000);
        // The component is turned by r further down, so r is taken off here to leave the name at
        // the jumper's own rotation: with both at 90, the name is set to 0.
        text->SetRotation(jumper->Rotation - r);
        text->SetLayer(TopOverlay);
    }
    IPCB_Text* rawComment = nullptr;
    if (SUCCEEDED(component->GetComment(rawComment)) && rawComment) {
        ComPtr<IPCB_Text> text = ComPtr<IPCB_Text>::attach(rawComment);
        text->SetUseTTFonts(false);
        text->SetFontID(2);
        text->SetText(u"JUMPER");
        text->SetXLocation(500000);
        text->SetYLocation(900000);
        text->SetLayer(TopOverlay);
    }
    component->SetNameAutoPosition(false);
    // The origin of the frame is the start pad, so moving it to the start point and turning by r
    // brings the end pad towards the end point.
    component->MoveToXY(ToBoardX(start->X), ToBoardY(start->Y));
    double rotation = 0;
    component->GetRotation(rotation);
    if (rotation != r) component->SetRotation(r);
    component->SetLayer(TopLayer);
    // Only a component accepted by the board stays. Otherwise it is destroyed and the method
    // returns before the name check below.
    if (IsBoardValid() && SUCCEEDED(Board->AddPCBObject(component.get()))) {
        LogMessage("Component: '" + jumper->Name + "' added to the board. Jumper (as component): '" + designator +
                       "' added to the board.",
                   cPadsEvent);
    } else {
        LogMessage("Error ading jumper : '" + jumper->Name + "' to the board. Jumper item won't be added to board.",
                   cPadsError);
        DestroyObject(component.get());
        return;
    }
    // The section flags are stored from 0 while the section numbers start at 1. The name itself is
    // checked only if its section held such characters.
    if (Structure->NonAsciiInSection[scJumper - 1] && HasUnsupportedCharacters(name)) {
        TCoord x = 0, y = 0;
        component->GetX(x);
        component->GetY(y);
        LogMessage("Unsupported characters found in jumper component name: " + name + " at: (" + CoordXToText(x) +
                       "; " + CoordYToText(y) + ")",
                   cPadsError);
    }
}
