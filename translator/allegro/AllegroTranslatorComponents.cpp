// The placed parts of the translation: one host component per placed
// symbol (its pads with their nets, its texts and graphics), the pads of
// pins that belong to no placed symbol, and the vias.
#include <cmath>

#include "AllegroTranslator.h"
#include "RT_Geometry.h"
#include "RT_PcbObjects.h"

namespace {

// Only the text is put in capitals, so the word has to be given in capitals or it can't match. The
// match is on any part of the name, which is why the order of the tests matters wherever several
// words are tried in turn.
bool Contains(const AnsiString& text, const char* word) { return UpperCase(text).find(word) != AnsiString::npos; }

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. The value has to fit in 32 bits, as
// the cast doesn't check it.
int32_t Whole(double value) { return static_cast<int32_t>(std::llround(value)); }

// A layer whose conversion throws gives 0 here, so that one such layer doesn't end the translation
// of the whole pad or via.
uint8_t LegacyOf(TV7_Layer layer) {
    try {
        return LayerToLegacy(layer);
    } catch (...) {
        return 0;
    }
}

// The name is read back from the host pad, so a pad has to be named before this is used for a log
// line; CreatePinPad sets the name ahead of the shapes.
AnsiString PadName(IPCB_Pad* pad) {
    WideString name;
    OleCheck(pad->GetName(name));
    return WideToAnsiString(name);
}

// This has to hold before ApplyPadShapeOnLayer or the layer loop of CreateFreePad looks at a
// container, since both take the front of this list without a check of their own.
bool HasPadFigures(const TAllegroContainer& container) { return !container.List(cAllegroPinObject).empty(); }

// The zeros matter: when the figures give no measure, these defaults are what gets written to the
// pad's layer.
struct TPadShape {
    uint8_t Shape = 0;
    int32_t SizeX = 0, SizeY = 0;
};

// Top, bottom (exchanged on a mirrored component) or the middle layers.
void SetPadLayerShape(IPCB_Pad* pad, TV7_Layer layer, const TPadShape& shape, bool mirrored) {
    // For a layer that is neither top nor bottom both flags are false and the last branch is
    // taken. The host keeps one set of middle values, so if several middle layers are applied in
    // turn, the last one stands for all of them.
    bool top = IsTopLayer(layer), bottom = IsBottomLayer(layer);
    if (mirrored && (top || bottom)) std::swap(top, bottom);
    if (top) {
        OleCheck(pad->SetTopShape(shape.Shape));
        OleCheck(pad->SetTopXSize(shape.SizeX));
        OleCheck(pad->SetTopYSize(shape.SizeY));
    } else if (bottom) {
        OleCheck(pad->SetBotShape(shape.Shape));
        OleCheck(pad->SetBotXSize(shape.SizeX));
        OleCheck(pad->SetBotYSize(shape.SizeY));
    } else {
        OleCheck(pad->SetMidShape(shape.Shape));
        OleCheck(pad->SetMidXSize(shape.SizeX));
        OleCheck(pad->SetMidYSize(shape.SizeY));
    }
}

// A distance beyond 32 bits is capped instead of wrapping to a negative size: 3000000000 becomes
// 2147483647.
int32_t Length(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    const long long d = RoundedPointDistance(ax, ay, bx, by);
    return d > INT32_MAX ? INT32_MAX : static_cast<int32_t>(d);
}

}  // namespace

// The first match wins, and case doesn't matter. Oblongs share kind 1 with circles: the unequal X
// and Y sizes set beside the kind make them long. A name that holds none of the words gives 0.
uint8_t PadShapeKind(const AnsiString& shapeName) {
    if (Contains(shapeName, "CIRCLE")) return 1;
    if (Contains(shapeName, "RECTANGLE") || Contains(shapeName, "SQUARE")) return 2;
    if (Contains(shapeName, "OBLONG_X") || Contains(shapeName, "OBLONG_Y")) return 1;
    if (Contains(shapeName, "OCTAGON")) return 3;
    return 0;
}

// ---------------------------------------------------------------------------
// Components

void TAllegroTranslator::TranslateComponents() {
    TAllegroSymbolsView& view = Design.SymbolsView;
    if (StatusHandler) OleCheck(StatusHandler->StartProgress(view.GetInstanceCount()));
    SetStatusTexts("Translating Components...", nullptr);
    for (int32_t i = 0; i < view.GetInstanceCount(); ++i) {
        const TAllegroSymbolInst& instance = view.GetInstance(i);
        // The step comes before any of the skips below, so the progress reaches the instance count
        // even when parts are left out.
        if (StatusHandler) OleCheck(StatusHandler->StepProgress(1));
        SetStatusTexts("Translating Component - " + instance.RefDes, nullptr);
        if (instance.SymbolName.empty()) AllegroAssertion("The symbol name must not be empty", 608);
        // The test of the last character below is undefined on an empty string, so this check has
        // to stay ahead of it.
        if (instance.RefDes.empty()) AllegroAssertion("The designator must not be empty", 610);
        // An instance whose designator ends in an asterisk, such as U1*, is passed over without a
        // log line.
        if (instance.RefDes.back() == '*') continue;
        // A definition filed under the part's own designator is preferred. Failing that, the loop
        // takes the first one whose device type equals the instance's symbol name, so one
        // definition can serve several instances.
        const TAllegroSymbolDef* definition = view.FindDefinition(instance.RefDes);
        for (int32_t d = 0; !definition && d < view.GetDefinitionCount(); ++d)
            if (view.GetDefinition(d).DeviceType == instance.SymbolName) definition = &view.GetDefinition(d);
        if (!definition) {
            LogMessage(Format("Unable to locate symbol definition for component %s of type %s. Skipping to next "
                              "component.",
                              instance.RefDes, instance.SymbolName),
                       4);
            continue;
        }
        // A null component was already logged in CreateComponent, so it's simply passed over here.
        if (ComPtr<IPCB_Component> component = CreateComponent(instance, *definition)) {
            AddToBoard(component.get());
            // CreateComponent builds the part round the origin, so this move is what brings it to
            // its place. Leaving it out, or doing it twice, would misplace the part with
            // everything in it.
            OleCheck(component->MoveByXY(instance.X, instance.Y));
        }
    }
    if (StatusHandler) OleCheck(StatusHandler->FinishProgress());
}

// Builds the component round the origin and hands it back without adding it to the board; the
// caller adds and moves it. The texts are done before the pins because the pins' nets are looked
// up with the designator the component then shows. Returns null only when the host makes no
// component.
ComPtr<IPCB_Component> TAllegroTranslator::CreateComponent(const TAllegroSymbolInst& instance,
                                                           const TAllegroSymbolDef& definition) {
    ComPtr<IPCB_Component> component = NewAllegroObject<IPCB_Component>(eComponentObject);
    if (!component) {
        LogMessage(Format("Unable to create component instance %s.", instance.RefDes), 4);
        return nullptr;
    }
    // The extract's symbol graphics are already turned and mirrored: the
    // side and rotation are set while the component is still empty, so
    // that nothing added later is turned again.
    OleCheck(component->SetLayer(LegacyLayerToLayer(instance.Mirror ? eBottomLayer : eTopLayer)));
    // The definition's records hold board coordinates, so each child is shifted back by the
    // instance's position. With the instance at X 1000, a pin at X 1500 goes in at 500, and the
    // final move by 1000 returns it to 1500.
    const int32_t offsetX = -instance.X, offsetY = -instance.Y;
    // Both texts start hidden. The designator is shown again only once a REF DES attribute has
    // given it a place; nothing in this function shows the comment again.
    OleCheck(component->SetNameOn(false));
    OleCheck(component->SetCommentOn(false));
    OleCheck(component->SetRotation(instance.Rotation));

    IPCB_Text* rawName = nullptr;
    IPCB_Text* rawComment = nullptr;
    OleCheck(component->GetName(rawName));
    OleCheck(component->GetComment(rawComment));
    // attach takes over the reference that the getter handed out, without adding one, so it is
    // released once. Either pointer may be null, hence the tests before each use.
    ComPtr<IPCB_Text> designator = ComPtr<IPCB_Text>::attach(rawName);
    ComPtr<IPCB_Text> comment = ComPtr<IPCB_Text>::attach(rawComment);
    if (comment) OleCheck(comment->SetText(AnsiToWide(definition.DeviceType)));
    OleCheck(component->SetPattern(AnsiToWide(instance.SymbolName)));
    OleCheck(component->SetSourceFootprint(AnsiToWide(instance.SymbolName)));

    // Only the first usable attribute of each class goes into the component's own designator or
    // comment. Later ones become ordinary texts in the last branch below.
    bool designatorPlaced = false, commentPlaced = false;
    for (const auto& attribute : definition.Attributes) {
        const TV7_Layer layer = HostLayerOfAllegroLayer(attribute->Subclass);
        // This skip comes before the flags are set, so a REF DES attribute on an unmapped subclass
        // doesn't use up the designator's turn: a later one on a mapped subclass can still place
        // it.
        if (IsNoLayer(layer)) {
            LeaveOut("object(s) on subclasses mapped to no host layer");
            continue;
        }
        const TAllegroTextBlock& block = attribute->TextBlock;
        const bool refDes = SameText(attribute->AttributeClass, "REF DES");
        const bool deviceType = SameText(attribute->AttributeClass, "DEVICE TYPE");
        if (refDes && !designatorPlaced && designator) {
            designatorPlaced = true;
            OleCheck(designator->SetDisplayOption(0));
            // The text comes from the instance and not from the attribute, because a definition
            // found by its device type may have been drawn for another part.
            OleCheck(designator->SetText(AnsiToWide(instance.RefDes)));
            OleCheck(designator->SetSize(Whole(block.Height)));
            OleCheck(designator->SetWidth(Whole(block.LineWidth)));
            OleCheck(designator->SetLayer(layer));
            PlaceComponentText(designator.get(), *attribute, offsetX, offsetY);
            OleCheck(component->SetNameOn(true));
        } else if (deviceType && !commentPlaced) {
            commentPlaced = true;
            OleCheck(component->SetDeviceType(AnsiToWide(attribute->Text)));
            if (comment) {
                OleCheck(comment->SetSize(Whole(block.Height)));
                OleCheck(comment->SetWidth(Whole(block.LineWidth)));
                PlaceComponentText(comment.get(), *attribute, offsetX, offsetY);
                OleCheck(comment->SetLayer(LegacyLayerToLayer(eTopOverlay)));
            }
        } else {
            ComPtr<IPCB_Text> text = NewAllegroObject<IPCB_Text>(eTextObject);
            if (!text) continue;
            OleCheck(text->SetKindValue(2));
            OleCheck(text->SetDisplayOption(0));
            // A further REF DES text gets the special string .Designator instead of the
            // attribute's wording, so it shows the designator of the component that holds it.
            OleCheck(text->SetText(AnsiToWide(refDes ? AnsiString(".Designator") : attribute->Text)));
            OleCheck(text->SetLayer(layer));
            OleCheck(text->SetDisplayOption2(0));
            OleCheck(text->SetStyleFlag(block.Value4 > 0));
            OleCheck(text->SetSize(Whole(block.Height)));
            OleCheck(text->SetWidth(Whole(block.LineWidth)));
            PlaceComponentText(text.get(), *attribute, offsetX, offsetY);
            // The text is added directly and not through AddPrimitiveToComponent, since
            // PlaceComponentText has already applied the offset and it would otherwise be shifted
            // twice.
            OleCheck(component->AddPCBObject(text.get()));
        }
    }

    // Extracts whose designators are board texts give the definition no
    // designator attribute: the component still bears its designator, not
    // shown (the board text shows it).
    if (!designatorPlaced && designator) OleCheck(designator->SetText(AnsiToWide(instance.RefDes)));

    for (int32_t p = 0; p < definition.Pins.Count(); ++p) {
        const TAllegroPin& pin = definition.Pins.Get(p);
        // The symbol's side and turn are passed along because a pad stack is described unturned
        // and unmirrored, unlike the symbol's graphics.
        ComPtr<IPCB_Pad> pad = CreatePinPad(pin, instance.Mirror, instance.Rotation);
        if (!pad) continue;
        AddPrimitiveToComponent(pad.get(), component.get(), offsetX, offsetY);
        // The designator as the component shows it.
        WideString name;
        if (designator) OleCheck(designator->GetText(name));
        const AnsiString shown = WideToAnsiString(name);
        // The net is looked up by designator and pin number. With no designator text, or an empty
        // one, the instance's own designator is used, so the lookup doesn't run on an empty name.
        AttachPadToNodeNet(pad.get(), shown.empty() ? instance.RefDes : shown, pin.PinNumber);
    }

    for (int32_t c = 0; c < definition.Figures.Count(); ++c) {
        const TAllegroContainer& container = definition.Figures.Get(c);
        for (uint8_t type : {cAllegroConnect, cAllegroNotConnect, cAllegroPolygon, cAllegroOther})
            if (!container.List(type).empty())
                AddPrimitivesToComponent(CreateSegments(RecordsOf(container.List(type))), component.get(), offsetX,
                                         offsetY);
        if (container.HasShapes()) {
            const TAllegroRecords shapes = RecordsOf(container.List(cAllegroShape));
            // HasShapes has to hold before this front is taken. The class of the first shape
            // record decides for the whole container whether it becomes a region or a keepout.
            const AnsiString& shapeClass = shapes.front()->AllegroClass;
            if (!SameText(shapeClass, "ROUTE KEEPOUT") && !SameText(shapeClass, "VIA KEEPOUT")) {
                ComPtr<IPCB_Region> region = CreateRegionFromOutline(shapes);
                AddPrimitiveToComponent(region.get(), component.get(), offsetX, offsetY);
                // Voids are added as cut-outs of their own beside the region. They are read only
                // on this branch, not for keepouts.
                if (!container.List(cAllegroVoid).empty())
                    AddPrimitivesToComponent(CreateCutouts(RecordsOf(container.List(cAllegroVoid))), component.get(),
                                             offsetX, offsetY);
            } else if (ComPtr<IPCB_Primitive> keepout = CreateKeepout(shapes)) {
                OleCheck(keepout->SetKeepout(true));
                AddPrimitiveToComponent(keepout.get(), component.get(), offsetX, offsetY);
            }
        }
    }

    for (int32_t v = 0; v < definition.Vias.Count(); ++v) {
        // This is null for a via with no layers, which AddPrimitiveToComponent ignores. Unlike in
        // TranslateVias, no net is attached to a symbol's via here.
        ComPtr<IPCB_Via> via = CreateVia(definition.Vias.Get(v));
        AddPrimitiveToComponent(via.get(), component.get(), offsetX, offsetY);
    }
    return component;
}

// The offset is added to the coordinates as they are set, so a text placed here must not be moved
// by the offset again.
void TAllegroTranslator::PlaceComponentText(IPCB_Text* hostText, const TAllegroText& text, int32_t offsetX,
                                            int32_t offsetY) {
    OleCheck(hostText->SetXLocation(TextAnchorX(text) + offsetX));
    OleCheck(hostText->SetYLocation(text.Y + offsetY));
    OleCheck(hostText->SetMirrorFlag(text.Mirror));
    OleCheck(hostText->SetRotation(text.Rotation));
}

// Turns the justified anchor into the text's left end. With height 50000 and 4 characters the
// width is 160000, so an anchor at X 1000000 gives 920000 for justification 1 and 840000 for
// justification 2. Other values return X unchanged.
int32_t TextAnchorX(const TAllegroText& text) {
    // A character is taken as 0.8 of the text height wide.
    const int32_t width = Whole(text.TextBlock.Height * 0.8 * static_cast<double>(text.Text.size()));
    if (text.Justification == 1) return text.X - width / 2;
    if (text.Justification == 2) return text.X - width;
    return text.X;
}

void TAllegroTranslator::AddPrimitivesToComponent(const TAllegroPrimitives& primitives, IPCB_Component* component,
                                                  int32_t offsetX, int32_t offsetY) {
    for (const ComPtr<IPCB_Primitive>& primitive : primitives)
        AddPrimitiveToComponent(primitive.get(), component, offsetX, offsetY);
}

// Expects a primitive still at its board coordinates and shifts it once, before the component
// takes it. Null is ignored, so callers can pass on the result of a creating method unchecked.
void TAllegroTranslator::AddPrimitiveToComponent(IPCB_Primitive* primitive, IPCB_Component* component,
                                                 int32_t offsetX, int32_t offsetY) {
    if (!primitive) return;
    OleCheck(primitive->MoveByXY(offsetX, offsetY));
    OleCheck(component->AddPCBObject(primitive));
}

// ---------------------------------------------------------------------------
// Pads

ComPtr<IPCB_Pad> TAllegroTranslator::CreatePinPad(const TAllegroPin& pin, bool mirrored, double rotation) {
    ComPtr<IPCB_Pad> pad = NewAllegroObject<IPCB_Pad>(ePadObject);
    if (!pad) return nullptr;
    OleCheck(pad->SetX(pin.X));
    OleCheck(pad->SetY(pin.Y));
    OleCheck(pad->SetName(AnsiToWide(pin.PinNumber)));
    // A pin that names no pad stack the extract gives has no drill: its
    // copper is what its own figures draw.
    const TAllegroPadStack* stack =
        pin.PadStackName.empty() ? nullptr : Design.PadStackView.FindPadStack(pin.PadStackName);
    // A missing stack and a stack without a hole both give 0, and both are then handled as surface
    // pads in the loop below.
    const int32_t drill = stack ? stack->DrillSize : 0;
    OleCheck(pad->SetHoleSize(drill));
    bool anyFigure = false;
    for (int32_t i = 0; i < pin.Pads.Count(); ++i) {
        const TAllegroContainer& figures = pin.Pads.Get(i);
        if (!HasPadFigures(figures)) continue;
        anyFigure = true;
        const TV7_Layer layer = HostLayerOfAllegroLayer(pin.Pads.KeyOf(i));
        ApplyPadShapeOnLayer(pin.PadShapeName, figures, layer, pad.get(), mirrored);
        // Only an undrilled pad is put on a single side. A drilled one, or one with figures on
        // middle layers only, keeps the layer the host gave it.
        if (drill == 0 && IsSignalLayer(layer)) {
            if (IsTopLayer(layer)) OleCheck(pad->SetLayer(LegacyLayerToLayer(eTopLayer)));
            else if (IsBottomLayer(layer)) OleCheck(pad->SetLayer(LegacyLayerToLayer(eBottomLayer)));
        }
    }
    // Extracts that list pins without their pad figures describe the pads
    // through the pad stack alone.
    // A mirrored symbol is reflected about its own Y axis before it turns,
    // so that a pin's turn counts the other way on the board.
    if (!anyFigure && stack)
        ApplyPadStackLayers(*stack, pad.get(), mirrored, rotation + (mirrored ? -pin.Rotation : pin.Rotation));
    return pad;
}

void TAllegroTranslator::ApplyPadStackLayers(const TAllegroPadStack& stack, IPCB_Pad* pad, bool mirrored,
                                             double rotation) {
    bool onOneSide = false;
    TPadShape side;
    for (const TAllegroPadStackLayer& entry : stack.Layers) {
        // The entry internal_pad_def names no layer of the stackup but describes the pad on the
        // inner layers. The first middle layer stands in for it, which leads SetPadLayerShape to
        // its middle values.
        TV7_Layer layer = LegacyLayerToLayer(eMidLayer1);
        if (!SameText(entry.Layer, "internal_pad_def")) {
            // Mask and paste layers of the stack have no pad of their own.
            const TAllegroLayer* found = Design.LayerStackupView.FindLayer(entry.Layer);
            if (!found) continue;
            layer = MappedLayerOf(*found);
            if (!IsSignalLayer(layer)) continue;
        }
        TPadShape shape{PadShapeKind(entry.Shape), entry.Width, entry.Height};
        SetPadLayerShape(pad, layer, shape, mirrored);
        // A pad stack is the symbol's own, unmirrored: a surface pad of a
        // mirrored symbol lies on the other side, where its shape was set.
        if (stack.DrillSize == 0) {
            bool top = IsTopLayer(layer), bottom = IsBottomLayer(layer);
            // No test for an outer layer is needed: on a middle layer both flags are false and the
            // swap changes nothing.
            if (mirrored) std::swap(top, bottom);
            if (top) OleCheck(pad->SetLayer(LegacyLayerToLayer(eTopLayer)));
            else if (bottom) OleCheck(pad->SetLayer(LegacyLayerToLayer(eBottomLayer)));
            // For a mirrored symbol with an undrilled top entry of 60 by 30, SetPadLayerShape has
            // written the bottom values, the pad moves to the bottom layer, and 60 by 30 is kept
            // for the top values below. If several outer entries occur, the last one is kept.
            if (top || bottom) onOneSide = true, side = shape;
        }
    }
    // A surface pad is copper on its own side alone: the simple stack, whose
    // top values stand for every layer, carries that side's shape.
    if (onOneSide) {
        OleCheck(pad->SetTopShape(side.Shape));
        OleCheck(pad->SetTopXSize(side.SizeX));
        OleCheck(pad->SetTopYSize(side.SizeY));
    }
    // The sum of symbol and pin turns may lie outside one circle. 270 plus 180 is 450 and becomes
    // 90; a mirrored symbol at 90 with a pin at 270 gives -180 and becomes 180. fmod keeps the
    // sign, hence the second step.
    rotation = std::fmod(rotation, 360.0);
    if (rotation < 0) rotation += 360;
    if (rotation != 0) OleCheck(pad->SetRotation(rotation));
}

// The pad reaches the board only through the AddToBoard calls near the ends of the two paths. On
// the earlier returns it is just released, so a half-built pad isn't left on the board.
void TAllegroTranslator::CreateFreePad(const TAllegroPin& pin) {
    ComPtr<IPCB_Pad> pad = NewAllegroObject<IPCB_Pad>(ePadObject);
    if (!pad) return;
    OleCheck(pad->SetX(pin.X));
    OleCheck(pad->SetY(pin.Y));
    OleCheck(pad->SetName(AnsiToWide(pin.PinNumber)));
    TV7_Layer candidate = LegacyLayerToLayer(eTopLayer);
    bool candidateFound = false;
    const TV7_Layer multiLayer = LegacyLayerToLayer(eMultiLayer);
    if (pin.PadStackName.empty()) return;
    const TAllegroPadStack* stack = Design.PadStackView.FindPadStack(pin.PadStackName);
    if (!stack) {
        // The reader makes a pad stack for every name it meets; a pin naming
        // another is a fault of the extract, kept out of the board.
        LogMessage(Format("Unable to locate pad stack %s of free pin %s.", pin.PadStackName, pin.PinNumber), 4);
        return;
    }
    OleCheck(pad->SetHoleSize(stack->DrillSize));
    OleCheck(pad->SetRotation(0));
    bool anyFigure = false;
    // The choice is made for the whole pin: figures on even one layer mean that the stack supplies
    // only the hole, and its layer shapes aren't used.
    for (int32_t i = 0; i < pin.Pads.Count(); ++i) anyFigure = anyFigure || HasPadFigures(pin.Pads.Get(i));
    if (!anyFigure) {
        // A free pin listed without its pad figures (a mounting hole) takes
        // its pads from its pad stack.
        ApplyPadStackLayers(*stack, pad.get(), false, pin.Rotation);
        // ApplyPadStackLayers picks a side only for an undrilled stack, so this sets the layer for
        // the drilled case and the two don't compete.
        if (stack->DrillSize > 0) OleCheck(pad->SetLayer(multiLayer));
        AddToBoard(pad.get());
        AttachToNet(pad.get(), pin.NetName);
        return;
    }
    for (int32_t i = 0; i < pin.Pads.Count(); ++i) {
        const TAllegroContainer& figures = pin.Pads.Get(i);
        if (!HasPadFigures(figures)) continue;
        const TV7_Layer layer = HostLayerOfAllegroLayer(pin.Pads.KeyOf(i));
        // The pad's layer follows the copper layers that carry figures. Top alone gives top; top
        // and then bottom gives the multi-layer, after which nothing changes it. If no copper
        // layer is found, it stays on the top layer.
        if (candidate != multiLayer && (IsSignalLayer(layer) || IsInternalPlaneLayer(layer))) {
            if (!candidateFound) candidate = layer, candidateFound = true;
            else if (layer != candidate) candidate = multiLayer;
        }
        TPadShape shape{PadShapeKind(pin.PadShapeName), 0, 0};
        if (const auto* first = dynamic_cast<const TAllegroPinViaLayer*>(figures.List(cAllegroPinObject).front().get()))
            shape.SizeX = first->SizeX, shape.SizeY = first->SizeY;
        // A plane layer counts towards the choice of the pad's layer above but has no shape to
        // set.
        if (IsSignalLayer(layer)) SetPadLayerShape(pad.get(), layer, shape, false);
    }
    OleCheck(pad->SetLayer(candidate));
    AddToBoard(pad.get());
}

// Works out one layer's shape, sizes and turn from the figures drawn there. The caller makes sure
// there is at least one figure. The case of a single figure is tested first, so the branches after
// it can rely on a second one.
void TAllegroTranslator::ApplyPadShapeOnLayer(const AnsiString& shapeName, const TAllegroContainer& container,
                                              TV7_Layer layer, IPCB_Pad* pad, bool mirrored) {
    const auto& figures = container.List(cAllegroPinObject);
    TPadShape shape;
    double rotation = 0;
    bool planeFlag = false;
    const auto* firstLine = dynamic_cast<const TAllegroLine*>(figures.front().get());
    // Arcs can be read through TAllegroLine too, as DefineBoardShape does, so a successful cast
    // doesn't prove a straight line. The kind tells them apart.
    const bool firstIsArc = figures.front()->GetKind() == cKindArc;
    if (figures.size() == 1) {
        shape.Shape = PadShapeKind(shapeName);
        if (const auto* figure = dynamic_cast<const TAllegroObjShape*>(figures.front().get())) {
            // A RECTANGLE figure holds two opposite corners, so X1 100 and X2 700 give a width of
            // 600. For other figures X2 and Y2 are taken as the sizes themselves.
            if (!SameText(figure->ShapeName, "RECTANGLE")) {
                shape.SizeX = figure->X2;
                shape.SizeY = figure->Y2;
            } else {
                shape.SizeX = std::abs(figure->X2 - figure->X1);
                shape.SizeY = std::abs(figure->Y2 - figure->Y1);
            }
        } else {
            // A line or an arc gives the pad no size of its own on this
            // layer: the layer keeps sizes 0, and the log names the pad.
            LogMessage("Pad " + PadName(pad) + ": its only figure on a layer has no size; the layer keeps size 0.", 3);
        }
    } else if (Contains(shapeName, "SQUARE")) {
        shape.Shape = 2;
        if (firstLine && !firstIsArc) {
            // One side is enough for a square: its length serves for both sizes and its direction
            // gives the turn.
            rotation = VectorAngleOfPoints(firstLine->StartX, firstLine->StartY, firstLine->EndX, firstLine->EndY);
            shape.SizeX = shape.SizeY = Length(firstLine->StartX, firstLine->StartY, firstLine->EndX, firstLine->EndY);
        }
    } else if (Contains(shapeName, "RECTANGLE")) {
        shape.Shape = 2;
        const auto* second = figures.size() > 1 ? dynamic_cast<const TAllegroLine*>(figures[1].get()) : nullptr;
        // Just four figures are accepted, with the first two taken as neighbouring sides: the
        // first gives the X size, the second the Y size. Otherwise the sizes stay 0.
        if (figures.size() == 4 && firstLine && second) {
            shape.SizeX = Length(firstLine->StartX, firstLine->StartY, firstLine->EndX, firstLine->EndY);
            shape.SizeY = Length(second->StartX, second->StartY, second->EndX, second->EndY);
            // The side is read from its end to its start here. For a rectangle that makes no
            // difference, as a half turn maps it onto itself.
            rotation = VectorAngleOfPoints(firstLine->EndX, firstLine->EndY, firstLine->StartX, firstLine->StartY);
        }
    } else if (Contains(shapeName, "OBLONG")) {
        shape.Shape = 1;
        const auto* arc = dynamic_cast<const TAllegroArc*>(figures[1].get());
        if (firstLine && !firstIsArc && arc) {
            // The arc is a rounded end, so twice its radius is the height, and the two ends
            // together add one height to the straight side. A side of 400 with radius 100 gives
            // 600 by 200.
            shape.SizeY = 2 * arc->Radius;
            shape.SizeX = Length(firstLine->StartX, firstLine->StartY, firstLine->EndX, firstLine->EndY) + shape.SizeY;
            rotation = VectorAngleOfPoints(firstLine->StartX, firstLine->StartY, firstLine->EndX, firstLine->EndY);
        }
    } else if (Contains(shapeName, "SHAPE")) {
        if (IsInternalPlaneLayer(layer)) {
            if (const auto* figure = dynamic_cast<const TAllegroObjShape*>(figures.front().get()))
                planeFlag = figure->Filled;
        } else {
            // A custom shape has no host pad shape: it is stood in for by an
            // octagon of 33.3 mil turned by 3 degrees, which marks it on the
            // board as a pad to look at.
            shape.Shape = 3;
            // Coordinates count 10000 to the mil, so 33.3 mil is 333000.
            shape.SizeX = shape.SizeY = 333000;
            rotation = 3.0;
            LogMessage("Pad " + PadName(pad) + ": its custom shape is imported as a 33.3 mil octagon turned by 3 degrees.",
                       3);
        }
    }
    // A negative angle is brought into the positive range: -90 becomes 270.
    if (rotation < 0) rotation += 360;
    // On a layer that is neither signal nor plane the values worked out above are dropped.
    if (IsSignalLayer(layer)) {
        SetPadLayerShape(pad, layer, shape, mirrored);
        // The host pad has one rotation for all its layers, so each signal layer with figures
        // overwrites it and the last one applied stays.
        OleCheck(pad->SetRotation(rotation));
    } else if (IsInternalPlaneLayer(layer)) {
        // The plane connection needs the extended interface. A pad that doesn't offer it gives
        // null and is left as it is.
        ComPtr<IPCB_PadEx> extended = ComPtr<IPCB_Pad>(pad).as<IPCB_PadEx>();
        if (extended) OleCheck(extended->SetPlaneConnection(LegacyOf(layer), planeFlag));
    }
}

// ---------------------------------------------------------------------------
// Vias

void TAllegroTranslator::TranslateVias() {
    const AnsiString text = "Translating vias...";
    SetStatusTexts(text, &text);
    TAllegroGeometryView& view = Design.GeometryView;
    if (StatusHandler) OleCheck(StatusHandler->StartProgress(view.GetViaCount()));
    for (int32_t i = 0; i < view.GetViaCount(); ++i) {
        if (StatusHandler) OleCheck(StatusHandler->StepProgress(1));
        const TAllegroVia& via = view.GetVia(i);
        // A via without layers gives null and is left out, though its progress step has already
        // been counted.
        if (ComPtr<IPCB_Via> made = CreateVia(via)) {
            AddToBoard(made.get());
            AttachToNet(made.get(), via.NetName);
        }
    }
    if (StatusHandler) OleCheck(StatusHandler->FinishProgress());
}

// Builds the via at its board coordinates without a net and without adding it to the board,
// because both TranslateVias and CreateComponent use it and finish it differently.
ComPtr<IPCB_Via> TAllegroTranslator::CreateVia(const TAllegroVia& via) {
    if (via.Layers.Count() == 0) return nullptr;
    ComPtr<IPCB_Via> made = NewAllegroObject<IPCB_Via>(eViaObject);
    if (!made) return nullptr;
    // Neither layer has a value until found is set, so they may be read only behind that flag, as
    // the span below does.
    TV7_Layer first, last;
    bool found = false;
    int32_t diameter = 0;
    for (int32_t i = 0; i < via.Layers.Count(); ++i) {
        const TAllegroPinViaLayer& entry = via.Layers.Get(i);
        const TV7_Layer layer = HostLayerOfAllegroLayer(entry.Subclass);
        if (IsNoLayer(layer) || !(IsSignalLayer(layer) || IsInternalPlaneLayer(layer))) continue;
        // The span runs from the first to the last copper entry in the order of the via's list, so
        // that order decides it. Entries on other layers are skipped and don't widen it.
        if (!found) first = layer, found = true;
        last = layer;
        if (IsSignalLayer(layer)) {
            // The widest signal pad gives the via its one diameter; plane entries don't count
            // towards it.
            diameter = std::max(diameter, entry.SizeX);
        } else if (entry.ThermalStyle == cThermalThermal || entry.ThermalStyle == cThermalDirect) {
            OleCheck(made->SetPlaneConnection(LegacyOf(layer), true));
        }
    }
    OleCheck(made->SetX(via.X));
    OleCheck(made->SetY(via.Y));
    // When no entry maps to a copper layer, the via goes right through from top to bottom.
    OleCheck(made->SetLowLayer(found ? first : LegacyLayerToLayer(eTopLayer)));
    OleCheck(made->SetHighLayer(found ? last : LegacyLayerToLayer(eBottomLayer)));
    // The pad stack is taken from the first entry alone, even if its layer was skipped above. The
    // count check at the start makes this entry certain to exist.
    const TAllegroPinViaLayer& firstEntry = via.Layers.Get(0);
    int32_t hole = 0;
    if (!firstEntry.PadStackName.empty())
        if (const TAllegroPadStack* stack = Design.PadStackView.FindPadStack(firstEntry.PadStackName)) {
            // With a hole of 200000 and a widest pad of 150000, the diameter below becomes 300000,
            // which is 10 mil over the hole. A pad exactly as wide as the hole is left alone, and
            // with no signal pad at all the diameter of 0 is raised the same way.
            hole = stack->DrillSize;
            // A pad smaller than its hole leaves a ring of 10 mil round it.
            if (hole > diameter) diameter = hole + 100000;
        }
    OleCheck(made->SetSize(diameter));
    OleCheck(made->SetHoleSize(hole));
    return made;
}
