// Parts: each PADS part as a host component (board) or library footprint,
// its decal's drawing and one host pad per pin from the pin's pad stack;
// and the nets: one host net per signal, pin references and the nets of
// pins and CAM planes.
#include <algorithm>
#include <cmath>

#include "PadsPadStacks.h"
#include "PadsParts.h"
#include "PadsReader.h"
#include "PadsShapes.h"
#include "PadsTranslator.h"
#include "PadsUtils.h"

namespace {

// Either spelling counts as the same role, so that CreateBoardComponent can pick labels by role
// without caring which one the file uses.
bool IsDesignatorName(const AnsiString& name) { return SameText(name, "Ref.Des.") || SameText(name, "REF-DES"); }
bool IsCommentName(const AnsiString& name) { return SameText(name, "Part Type") || SameText(name, "PART-TYPE"); }

constexpr double kPi = 3.14159265358979323846;
// Takes the place of the value from GetPadShapeClass whenever CornerPercent gives something other
// than 0.
constexpr uint8_t kHostRoundedRectangle = 9;

// A square or rectangular pad's corner radius as the host's rounded
// rectangle holds it: a percentage of half the narrower side (0 for square
// corners). A radius past half that side rounds the whole end: 100, with
// tooLarge set.
int CornerPercent(const TPad& e, bool& tooLarge) {
    tooLarge = false;
    // For a pad of 60 by 40 half the narrower side is 20: a radius of 10 gives 50 percent, and a
    // radius of 30 gives 150, which is reported as too large and held at 100.
    const double half = std::min(std::fabs(e.Length), std::fabs(e.Width)) / 2;
    // Also keeps a pad with a zero side from dividing by zero. Callers read 0 as "not rounded" and
    // keep the plain shape.
    if (e.CornerRadius <= 0 || half <= 0) return 0;
    const double percent = std::round(e.CornerRadius / half * 100);
    tooLarge = percent > 100;
    // The lower bound of 1 keeps a very small radius from rounding to 0, which would be read as
    // square corners.
    return static_cast<int>(std::clamp(percent, 1.0, 100.0));
}

}  // namespace

// ---------------------------------------------------------------------------
// Parts

bool TPadsTranslator::CreateParts() {
    // A file without parts or without a structure is no failure. The results of the two component
    // methods are not looked at, so one part that fails does not stop the rest.
    if (!Structure) return true;
    TPADSPCBBoard* b = Structure->Board;
    const bool library = Structure->FileVersion == cPadsVersionDecalLibrary;
    for (int i = 0; i < b->Parts->Count(); ++i) {
        // CurrentPart is shared state: DecalPinNet and CreatePad use it to find names and nets
        // while the decal is drawn. It is set before the component is made and cleared straight
        // after, so that no later drawing is tied to this part.
        CurrentPart = b->GetPart(i);
        if (CurrentPart) {
            if (library)
                CreateLibraryComponent(*CurrentPart);
            else
                CreateBoardComponent(*CurrentPart);
        }
        CurrentPart = nullptr;
        StepProgress(1);
    }
    // ComponentsPlaced is raised by CreateBoardComponent alone, which is why libraries are left
    // out of this test.
    if (!library && b->Parts->Count() > 0 && ComponentsPlaced == 0)
        LogMessage(NothingPlacedReason(b->Parts->Count()), cPadsError);
    return true;
}

AnsiString NothingPlacedReason(int32_t parts) {
    return "None of the file's " + IntToStr(parts) +
           " part(s) could be placed: the board holds no component of the file.";
}

// Stroke fonts take half of the file's height and line width, TrueType fonts the full values:
// height 80 is passed on as 40 or as 80. A size that is not above zero is not set, and the text
// keeps the one it has.
void TPadsTranslator::SetTextStyle(IPCB_Text& text, const TPadsText& label) {
    if (label.StrokeFont) {
        text.SetUseTTFonts(false);
        text.SetFontID(2);
        if (label.Height / 2 > 0) text.SetSize(ToBoardLength(label.Height / 2));
        if (label.LineWidth / 2 > 0) text.SetWidth(ToBoardLength(label.LineWidth / 2));
    } else {
        text.SetUseTTFonts(true);
        if (label.Height > 0) text.SetSize(ToBoardLength(label.Height));
        if (label.LineWidth > 0) text.SetWidth(ToBoardLength(label.LineWidth));
    }
}

// Adds one label to a component as a text of its own. The position is a length from the
// component's origin, so the component must not have been moved to its place yet. A text the
// component does not take is destroyed.
void TPadsTranslator::LabelText(TPadsPart& part, const TPadsLabel& label, const AnsiString& string,
                                TPCBHandle component, bool halfSizes) {
    TPCBHandle handle = nullptr;
    ComPtr<IPCB_Text> text = NewObject<IPCB_Text>(eTextObject, handle);
    if (!text) return;
    text->SetUseTTFonts(false);
    text->SetText(AnsiToWide(string));
    text->SetLayer(GetHostLayer(label.Layer));
    text->SetFontID(2);
    text->SetBold(label.Bold);
    text->SetItalic(label.Italic);
    text->SetXLocation(ToBoardLength(label.X));
    text->SetYLocation(ToBoardLength(label.Y));
    // Without halfSizes the text keeps the size the host gave it. The size must be set before
    // AlignLineText, which measures the box.
    if (halfSizes) {
        if (label.Height / 2 > 0) text->SetSize(ToBoardLength(label.Height / 2));
        if (label.LineWidth / 2 > 0) text->SetWidth(ToBoardLength(label.LineWidth / 2));
    }
    AlignLineText(label, *text);
    if (!AddPrimitiveToParent(component, text.get())) DestroyObject(text.get());
}

// Builds the component with its decal, texts and labels around its own origin, then sets its side,
// its rotation and its position, and puts it on the board last. False means that the board did not
// take it; a part without a footprint is logged and gives true.
bool TPadsTranslator::CreateBoardComponent(TPadsPart& part) {
    TPADSFootPrint* footprint = Structure->Board->GetPartFootprint(&part);
    if (!footprint) {
        LogMessage("Footprint not found for component: " + part.Name + ", of parttype: " + part.PartTypeText,
                   cPadsError);
        return true;
    }
    TPCBHandle handle = nullptr;
    ComPtr<IPCB_Component> component = NewObject<IPCB_Component>(eComponentObject, handle);
    if (!component) return true;
    component->SetPattern(AnsiToWide(footprint->Name));
    // The drawing and pads come first, in coordinates relative to the component, and pick up their
    // nets through CurrentPart.
    TranslateDecal(*footprint, handle);
    CreateDecalTexts(*footprint, handle);
    // ReportUnmatchedPins looks here, in upper case, to tell which parts got as far as having a
    // decal drawn.
    placedParts_.insert(UpperCase(part.Name));
    component->SetNameAutoPosition(false);
    component->SetCommentAutoPosition(false);
    // Both texts start hidden. The name is shown again further down if the part has a label for
    // it.
    component->SetNameOn(false);
    component->SetCommentOn(false);

    // Labels by role: the first on the top side wins, else the last met.
    const TPADSLabelList& labels = *part.Labels;
    // Takes one of the role tests above. A match on the top side ends the search at once, while a
    // match on another side is just remembered, so the last of those remains if no top one turns
    // up.
    auto chooseLabel = [&](bool (*matches)(const AnsiString&)) -> const TPadsLabel* {
        const TPadsLabel* fallback = nullptr;
        for (int i = 0; i < labels.Count(); ++i) {
            const TPadsLabel* l = labels.GetLabel(i);
            if (!matches(l->Text)) continue;
            const TV7_Layer layer = GetHostLayer(l->Layer);
            if (IsTopLayer(layer) || layer == TopOverlay) return l;
            fallback = l;
        }
        return fallback;
    };

    const TPadsLabel* designator = nullptr;
    IPCB_Text* rawName = nullptr;
    if (SUCCEEDED(component->GetName(rawName)) && rawName) {
        // attach takes over the reference that GetName handed out, so it is released with the
        // pointer and not counted twice.
        ComPtr<IPCB_Text> name = ComPtr<IPCB_Text>::attach(rawName);
        name->SetUseTTFonts(false);
        name->SetText(AnsiToWide(part.Name));
        name->SetLayer(TopOverlay);
        designator = chooseLabel(IsDesignatorName);
        if (designator) {
            name->SetXLocation(ToBoardLength(designator->X));
            name->SetYLocation(ToBoardLength(designator->Y));
            SetTextStyle(*name, *designator);
            component->SetNameOn(true);
            // Comes after the string, position and style, because the shift is measured from the
            // finished text.
            AlignLineText(*designator, *name);
        }
        if (Structure->NonAsciiInSection[scPart - 1] && HasUnsupportedCharacters(part.Name))
            LogMessage("Unsupported characters found in designator for component:" + part.Name, cPadsError);
        if (!designator) LogMessage("No designator found for component: " + part.Name, cPadsWarning);
    }

    const TPadsLabel* comment = nullptr;
    IPCB_Text* rawComment = nullptr;
    if (SUCCEEDED(component->GetComment(rawComment)) && rawComment) {
        ComPtr<IPCB_Text> text = ComPtr<IPCB_Text>::attach(rawComment);
        text->SetUseTTFonts(false);
        // The comment text shows the footprint's name, and the labels of the comment role below do
        // the same.
        text->SetText(AnsiToWide(footprint->Name));
        text->SetLayer(TopOverlay);
        // Later file versions place the comment by a label. Earlier ones have it put at the part's
        // own reference position, with no style or alignment applied.
        if (Structure->FileVersion > 13) {
            comment = chooseLabel(IsCommentName);
            if (comment) {
                text->SetXLocation(ToBoardLength(comment->X));
                text->SetYLocation(ToBoardLength(comment->Y));
                SetTextStyle(*text, *comment);
                AlignLineText(*comment, *text);
            }
        } else {
            text->SetXLocation(ToBoardLength(part.GetRefDesX()));
            text->SetYLocation(ToBoardLength(part.GetRefDesY()));
        }
        if (Structure->NonAsciiInSection[scPartDecal - 1] && HasUnsupportedCharacters(footprint->Name))
            LogMessage("Unsupported characters found in comment for component:" + part.Name, cPadsError);
        if (!comment) LogMessage("No comment found for component: " + part.Name, cPadsWarning);
    }

    for (int i = 0; i < labels.Count(); ++i) {
        const TPadsLabel* l = labels.GetLabel(i);
        // These two labels have already become the component's name and comment; making them again
        // would draw them twice.
        if (l == designator || l == comment) continue;
        const bool des = SameText(l->Text, "Ref.Des."), type = SameText(l->Text, "Part Type");
        if (!des && !type && Structure->FileVersion != cPadsVersionDecalLibrary) {
            // Labels with other texts are not drawn on a board. They are counted by text instead
            // of being logged one by one.
            ++skippedLabels_[l->Text];
            continue;
        }
        // Further labels of the two roles show the value and not the role's name: a second
        // designator label of part U1 reads "U1".
        const AnsiString string = IsDesignatorName(l->Text) ? part.Name
                                  : IsCommentName(l->Text)  ? footprint->Name
                                                            : l->Text;
        LabelText(part, *l, string, handle, true);
    }

    // A cluster number of 0 or less means no cluster, and the component then gets no union index.
    if (part.ClusterId > 0) component->SetUnionIndex(part.ClusterId);
    if (part.Mirrored) {
        // The decal is turned by the part's rotation and then reflected left
        // to right about the part's origin, which is the decal reflected
        // first and turned the other way: the component goes to the bottom
        // (reflecting what it holds) before it is turned.
        component->SetLayer(BottomLayer);
        // A mirrored part with rotation 90 is set to -90 once it is on the bottom layer.
        if (part.Rotation != 0) component->SetRotation(-part.Rotation);
    } else {
        component->SetRotation(part.Rotation);
        component->SetLayer(TopLayer);
    }
    // Up to here everything was relative to the component. This is where the part's board position
    // enters, so it follows the steps that place contents by plain lengths.
    component->MoveToXY(ToBoardX(part.X), ToBoardY(part.Y));
    // The count is raised just for components the board took; CreateParts uses it to tell that
    // nothing was placed. A refused component is destroyed here, since no one else owns it.
    if (IsBoardValid() && SUCCEEDED(Board->AddPCBObject(component.get()))) {
        ++ComponentsPlaced;
        LogMessage("Component: '" + part.Name + "' added to the board.", cPadsEvent);
        return true;
    }
    LogMessage("Error ading component : '" + part.Name + "' to the board.", cPadsError);
    DestroyObject(component.get());
    return false;
}

// Makes one footprint in the library that is open in the host. The new component comes from the
// library itself, so unlike a board component it is not added afterwards, nor turned or moved.
bool TPadsTranslator::CreateLibraryComponent(TPadsPart& part) {
    TPADSFootPrint* footprint = Structure->Board->GetPartFootprint(&part);
    if (!footprint) {
        LogMessage("Footprint not found for component: " + part.Name + ", of parttype: " + part.PartTypeText,
                   cPadsError);
        return true;
    }
    if (!server_) return true;
    IPCB_Library* rawLibrary = nullptr;
    // When there is no current library the part is passed over without a message and the import
    // goes on.
    if (FAILED(server_->GetCurrentPCBLibrary(rawLibrary)) || !rawLibrary) return true;
    ComPtr<IPCB_Library> library = ComPtr<IPCB_Library>::attach(rawLibrary);
    IPCB_LibComponent* rawComponent = nullptr;
    if (FAILED(library->CreateNewComponent(rawComponent)) || !rawComponent) return true;
    ComPtr<IPCB_LibComponent> component = ComPtr<IPCB_LibComponent>::attach(rawComponent);
    TPCBHandle handle = nullptr;
    component->GetHandle(handle);
    component->SetName(AnsiToWide(footprint->Name));
    TranslateDecal(*footprint, handle);
    // TranslateDecal has put the conversion factor back on leaving, so the decal's units are set
    // again for its labels and restored after the loop.
    SetConversionFactor(footprint->LocalUnits);
    // The reader gives each decal of a library a part that holds the decal's
    // texts as labels.
    const TPADSLabelList& labels = footprint->Labels->Count() > 0 ? *footprint->Labels : *part.Labels;
    // Starts at 1, so the first label is not drawn, and a list of one label draws nothing.
    for (int i = 1; i < labels.Count(); ++i) {
        const TPadsLabel* l = labels.GetLabel(i);
        if (SameText(l->Text, "REF-DES") || SameText(l->Text, "PART-TYPE")) continue;
        LabelText(part, *l, l->Text, handle, true);
    }
    RestoreConversionFactor();
    // By now the component is already in the library; this test decides just the message and the
    // result.
    if (IsBoardValid()) {
        LogMessage("Component: '" + part.Name + "' added to the library.", cPadsEvent);
        return true;
    }
    LogMessage("Error adding component : '" + part.Name + "' to the library.", cPadsError);
    return false;
}

// Draws a decal's pieces and pads into a component. Unless the file is in basic units, the decal's
// own units apply meanwhile, both as conversion factor and in CurrentDecalUnits. Both must be put
// back before returning, or the part's position and the next decal would be scaled by this decal's
// units.
void TPadsTranslator::TranslateDecal(TPADSFootPrint& decal, TPCBHandle owner) {
    const uint8_t savedUnits = CurrentDecalUnits;
    if (Structure->FileUnits != cPadsUnitsBasic) {
        SetConversionFactor(decal.LocalUnits);
        CurrentDecalUnits = decal.LocalUnits;
    }
    for (int i = 0; i < decal.PieceListCount(); ++i)
        if (auto* piece = dynamic_cast<TPadsLinePolygon*>(decal.GetPiece(i))) TranslatePiece(*piece, owner, &decal);
    // The pads use the same units as the pieces, so they are made before the factor is restored.
    CreateDecalPads(decal, owner);
    RestoreConversionFactor();
    CurrentDecalUnits = savedUnits;
}

void TPadsTranslator::CreateDecalTexts(TPADSFootPrint& decal, TPCBHandle component) {
    if (decal.TextListCount() == 0) return;
    // TranslateDecal has already restored the factor, so the texts need the decal's units set once
    // more. Texts that are skipped in the loop still lead to the restore at the end.
    if (Structure->FileUnits != cPadsUnitsBasic) SetConversionFactor(decal.LocalUnits);
    for (int i = 0; i < decal.TextListCount(); ++i) {
        const TPadsText* t = decal.GetShapeText(i);
        if (!t) continue;
        TPCBHandle handle = nullptr;
        ComPtr<IPCB_Text> text = NewObject<IPCB_Text>(eTextObject, handle);
        if (!text) continue;
        text->SetText(AnsiToWide(t->Text));
        // A decal text on an outer copper layer goes to that side's overlay, as the decal's lines
        // do.
        text->SetLayer(DecalLayer(GetHostLayer(t->Layer)));
        text->SetXLocation(ToBoardLength(t->X));
        text->SetYLocation(ToBoardLength(t->Y));
        SetTextStyle(*text, *t);
        AlignLineText(*t, *text);
        if (!AddPrimitiveToParent(component, text.get())) DestroyObject(text.get());
        if (Structure->NonAsciiInSection[scPartDecal - 1] && HasUnsupportedCharacters(t->Text))
            LogMessage("Unsupported characters found in text string: " + t->Text + " of decal: " + decal.Name,
                       cPadsError);
    }
    RestoreConversionFactor();
}

void TPadsTranslator::CreateDecalPads(TPADSFootPrint& decal, TPCBHandle owner) {
    for (int i = 0; i < decal.Pins->Count(); ++i) {
        const TPadsPin* pin = decal.GetPin(i);
        if (!pin) continue;
        // Pad stacks are found by pin number, counted from 1, while GetPin counts from 0: the pin
        // at index 4 looks for stack 5. A pin without a stack of its own falls back to stack 0,
        // and if that is missing too it gets no pad.
        TPadStack* stack = decal.FindPadStack(i + 1);
        if (!stack) stack = decal.FindPadStack(0);
        if (stack) CreatePad(*stack, *pin, i + 1, owner);
    }
}

// Makes one pad: net and name first, then the geometry by kind of pad stack, then it is handed to
// its owner, and last come teardrops and rules. These last steps must follow the hand-over, since
// a pad that the owner refuses is destroyed.
void TPadsTranslator::CreatePad(TPadStack& stack, const TPadsPin& pin, int32_t pinNumber, TPCBHandle owner) {
    TPCBHandle handle = nullptr;
    ComPtr<IPCB_Pad> pad = NewObject<IPCB_Pad>(ePadObject, handle);
    if (!pad) return;
    ResetPadDefaults(*pad);
    AnsiString pinRef;
    if (CurrentPart) {
        pinRef = GetPinReference(*CurrentPart, pinNumber, &pin);
        // ReportUnmatchedPins later compares the pins of the nets with this set, so each pad of a
        // part has to be noted under the same reference that the connections use.
        padPins_.insert(pinRef);
        if (ComPtr<IPCB_Net> net = InterfaceOfHandle<IPCB_Net>(FindPinNet(*CurrentPart, pinNumber, &pin)))
            pad->SetNet(net.get());
    }
    AnsiString name;
    if (CurrentPart)
        name = GetPinName(*CurrentPart, pinNumber, &pin);
    else
        name = pin.Name;
    pad->SetName(AnsiToWide(name));
    WideString given;
    pad->GetName(given);
    // Outside a part the name is the pin's own and may be empty. The host is asked what it holds,
    // and an empty name is replaced by the pin number.
    if (given.empty()) pad->SetName(AnsiToWide(IntToStr(pinNumber)));
    int index = -1;
    // Both tests report the pad to use through index and lead to the same setup. The difference is
    // that surface also turns off both rule switches at the end.
    const bool surface = stack.IsSurfacePad(index);
    if (surface) {
        SetSmdPad(index, pin, pinRef, *pad, stack);
    } else if (stack.IsSmdPad(index)) {
        SetSmdPad(index, pin, pinRef, *pad, stack);
    } else {
        SetThroughHolePad(pin, pinRef, *pad, stack);
    }
    // The owner has to be a group to hold a pad. If it is not one, or does not take the pad, the
    // pad is destroyed and nothing more is done with it.
    if (ComPtr<IPCB_Group> group = InterfaceOfHandle<IPCB_Group>(owner)) {
        if (FAILED(group->AddPCBObject(pad.get()))) {
            DestroyObject(pad.get());
            return;
        }
    } else {
        DestroyObject(pad.get());
        return;
    }
    // Stored after the hand-over, so the list holds no handle of a pad destroyed above.
    if (CurrentPart && Options->GenerateTeardrops && PinHasTeardrop(*CurrentPart, pinNumber, &pin))
        TeardropPads.push_back(handle);
    const bool thermal = CurrentPart && PinHasThermal(*CurrentPart, pinNumber, &pin);
    // The first switch needs the option, a thermal on the pin and a pad that is not surface; the
    // second stands for a pad that has neither thermal nor surface. They cannot both be true.
    // Rules are named by the pin reference, or by the pad name outside a part.
    ApplyPadRules(*pad, stack, Options->GenerateRulesForThermals && thermal && !surface, !thermal && !surface,
                  pinRef.empty() ? name : pinRef);
}

void TPadsTranslator::SetSmdPad(int index, const TPadsPin& pin, const AnsiString& pinRef, IPCB_Pad& pad,
                                TPadStack& stack) {
    // With no pad at this index the pad keeps what ResetPadDefaults gave it.
    const TPad* e = stack.GetPad(index);
    if (!e) return;
    pad.SetLayer(PadLayerToHostLayer(*e));
    pad.SetPlated(e->Plated);
    pad.SetHoleSize(ToBoardLength(e->Drill));
    pad.SetRotation(e->FingerRotation);
    pad.SetMode(0);
    double rotation = 0;
    pad.GetRotation(rotation);
    // The finger offset runs along the pad's own direction.
    const double a = rotation * kPi / 180.0;
    // An offset of 10 on a pad turned by 90 degrees leaves X as it is and adds 10 to Y. The angle
    // is the one read back from the host.
    pad.SetX(ToBoardLength(pin.X + e->FingerOffset * std::cos(a)));
    pad.SetY(ToBoardLength(pin.Y + e->FingerOffset * std::sin(a)));
    pad.SetTopXSize(ToBoardLength(e->Length));
    pad.SetTopYSize(ToBoardLength(e->Width));
    pad.SetTopShape(GetPadShapeClass(e->Shape));
    bool tooLarge = false;
    // A result of 0 leaves the plain shape set above; anything else replaces it with the rounded
    // rectangle.
    if (const int percent = CornerPercent(*e, tooLarge)) {
        // Set for either side, where a mirrored part takes the pad.
        pad.SetTopShape(kHostRoundedRectangle);
        pad.SetCRPercentOnLayer(TopLayer, static_cast<uint8_t>(percent));
        pad.SetCRPercentOnLayer(BottomLayer, static_cast<uint8_t>(percent));
        if (tooLarge) LogCornerRadiusPastHalf(pinRef, *e);
    }
    pad.SetupSmdPad();
    if (e->FingerOffset != 0)
        LogMessage("SMD pad " + pinRef + " moved by offset of: " + LengthToText(ToBoardLength(e->FingerOffset)),
                   cPadsWarning);
}

void TPadsTranslator::LogCornerRadiusPastHalf(const AnsiString& pinRef, const TPad& e) {
    LogMessage("Pad " + pinRef + ": its corner radius of " + LengthToText(ToBoardLength(e.CornerRadius)) +
                   " is more than half its narrower side; the pad's ends are rounded whole (100 %).",
               cPadsWarning);
}

// Sets a drilled pad from the entries of its pad stack. The top entry also brings the drill,
// plating and slot; the inner entry stands for the inner layers together; an entry for a single
// layer sets just that one. Entries are taken in stack order, so a later one overwrites what an
// earlier one set for the same layer.
void TPadsTranslator::SetThroughHolePad(const TPadsPin& pin, const AnsiString& pinRef, IPCB_Pad& pad,
                                        TPadStack& stack) {
    pad.SetLayer(MultiLayer);
    pad.SetX(ToBoardLength(pin.X));
    pad.SetY(ToBoardLength(pin.Y));
    double rotation = 0;
    // The rotation is used in either case: one pad has one rotation, so when the entries disagree
    // the top layer's is taken and a warning given.
    if (!stack.GetCommonRotation(rotation))
        LogMessage("Different rotations in padstack, top layer rotation taken for pad: " + pinRef + ".",
                   cPadsWarning);
    pad.SetRotation(rotation);
    if (stack.HasOffsetPadAboveRoutingLayers())
        LogMessage("Ignored offset for through-hole pad: " + pinRef + ".", cPadsWarning);
    const int32_t maxRouting = Structure->Board->MaxRoutingLayer;
    // Limits the warning below to one per pad, however many such layers the stack has.
    bool aboveLogged = false;
    for (int i = 0; i < stack.PadCount(); ++i) {
        const TPad* e = stack.GetPad(i);
        if (!IsPlainPadShape(e->Shape)) continue;
        const int32_t x = ToBoardLength(e->Length), y = ToBoardLength(e->Width);
        bool tooLarge = false;
        const int percent = CornerPercent(*e, tooLarge);
        const uint8_t shape = percent ? kHostRoundedRectangle : GetPadShapeClass(e->Shape);
        if (tooLarge) LogCornerRadiusPastHalf(pinRef, *e);
        if (e->Layer == cPadsPadLayerTop) {
            pad.SetPlated(e->Plated);
            pad.SetHoleSize(ToBoardLength(e->Drill));
            // For a slot the drill stays the hole size, and the slot's length is passed as the
            // hole width with a rotation of its own.
            if (stack.Hole->SlotLength > 0) {
                pad.SetHoleType(2);
                pad.SetHoleWidth(ToBoardLength(stack.Hole->SlotLength));
                pad.SetHoleRotation(stack.Hole->SlotRotation);
            }
            // Mode 2 is set when the stack has a usable top entry; the check at the end of the
            // method depends on it.
            pad.SetMode(2);
        }
        if (e->Layer == cPadsPadLayerInner) {
            // Every inner layer of the board.
            pad.SetMidXSize(x);
            pad.SetMidYSize(y);
            pad.SetMidShape(shape);
            // The highest routing layer counts top and bottom too, so the inner ones number two
            // fewer: 6 gives mid layers 1 to 4, and 2 gives none. No more than 30 mid layers are
            // filled.
            for (int32_t n = 1; n <= std::min(30, maxRouting - 2); ++n) {
                pad.SetXSizeOnLayer(MidLayer(n), x);
                pad.SetYSizeOnLayer(MidLayer(n), y);
                pad.SetShapeOnLayer(MidLayer(n), shape);
                if (percent) pad.SetCRPercentOnLayer(MidLayer(n), static_cast<uint8_t>(percent));
            }
            continue;
        }
        const TV7_Layer l = PadLayerToHostLayer(*e);
        pad.SetXSizeOnLayer(l, x);
        pad.SetYSizeOnLayer(l, y);
        pad.SetShapeOnLayer(l, shape);
        if (percent) pad.SetCRPercentOnLayer(l, static_cast<uint8_t>(percent));
        if (IsMidLayer(l) && e->Layer > maxRouting && !aboveLogged) {
            LogMessage("Pad values found for layers above highest electrical layer are ignored, pin: " + pinRef + ".",
                       cPadsWarning);
            aboveLogged = true;
        }
    }
    // Gives the mid layers that have a pad one common size. The largest X and the largest Y are
    // sought separately, so pads of 60 by 30 and 40 by 40 both become 60 by 40.
    if (Options->PadMidValuesToLargest) {
        TCoord largestX = -1, largestY = -1;
        std::vector<TV7_Layer> mids;
        for (int32_t n = 1; n <= 30; ++n) {
            TCoord x = 0, y = 0;
            pad.GetXSizeOnLayer(MidLayer(n), x);
            pad.GetYSizeOnLayer(MidLayer(n), y);
            // A layer with no size has no pad and is left out, so that the widening does not
            // create one there.
            if (x == 0 && y == 0) continue;
            mids.push_back(MidLayer(n));
            largestX = std::max(largestX, x);
            largestY = std::max(largestY, y);
        }
        for (TV7_Layer l : mids) {
            pad.SetXSizeOnLayer(l, largestX);
            pad.SetYSizeOnLayer(l, largestY);
        }
        if (!mids.empty()) {
            pad.SetMidXSize(largestX);
            pad.SetMidYSize(largestY);
        }
    }
    // The values are read back from the pad, as they may come from several entries or from the
    // reset. The first warning is for a pad with no size anywhere and no hole outside mode 2; any
    // other pad without a hole gets the second.
    uint8_t mode = 0;
    pad.GetMode(mode);
    TCoord tx = 0, ty = 0, mx = 0, my = 0, bx = 0, by = 0, hole = 0;
    pad.GetTopXSize(tx);
    pad.GetTopYSize(ty);
    pad.GetMidXSize(mx);
    pad.GetMidYSize(my);
    pad.GetBotXSize(bx);
    pad.GetBotYSize(by);
    pad.GetHoleSize(hole);
    if (mode != 2 && tx == 0 && ty == 0 && mx == 0 && my == 0 && bx == 0 && by == 0 && hole == 0)
        LogMessage("Zero sized pad imported: " + pinRef + ".", cPadsWarning);
    else if (hole == 0)
        LogMessage("Pad without through board connectivity imported: " + pinRef + ".", cPadsWarning);
}

// Clears the sizes and sets plain defaults on a new pad before its stack is applied.
// SetThroughHolePad tests for zero to tell which layers were given a pad, so values left over from
// the host's defaults would be taken for real sizes.
void TPadsTranslator::ResetPadDefaults(IPCB_Pad& pad) {
    pad.SetBotXSize(0);
    pad.SetBotYSize(0);
    pad.SetMidXSize(0);
    pad.SetMidYSize(0);
    pad.SetTopXSize(0);
    pad.SetTopYSize(0);
    pad.SetBotShape(1);
    pad.SetMidShape(1);
    pad.SetTopShape(1);
    pad.SetPasteMaskExpansionMode(0);
    pad.SetSolderMaskExpansionMode(0);
    pad.SetHoleOffset(0, 0);
    pad.SetPlated(true);
    pad.SetHoleType(0);
    RefreshPad(pad);
}

void TPadsTranslator::RefreshPad(IPCB_Pad& pad) { pad.Recalculate(); }

// Shape code 2 covers the square kinds and the rectangular finger. Every other shape, including
// one not known here, becomes 1, the same code ResetPadDefaults uses.
uint8_t TPadsTranslator::GetPadShapeClass(uint8_t shape) {
    return shape == cPadSquare || shape == cPadRectFinger || shape == cPadSquareThermal || shape == cPadSquareAntiPad
               ? 2
               : 1;
}

// True when the stack says more than top, inner and bottom can hold. Those three count 1 each if
// their shape is plain, and an entry for a single inner layer within the routing range counts 1 as
// well: three side entries give 3 and false, one more layer makes 4 and true.
bool TPadsTranslator::NeedsFullStack(const TPadStack& stack) const {
    int count = 0;
    const int32_t maxRouting = Structure->Board->MaxRoutingLayer;
    for (int i = 0; i < stack.PadCount(); ++i) {
        const TPad* e = stack.GetPad(i);
        const bool side = e->Layer == cPadsPadLayerTop || e->Layer == cPadsPadLayerInner ||
                          e->Layer == cPadsPadLayerBottom;
        if (!side && IsMidLayer(GetHostLayer(e->Layer)) && e->Layer <= maxRouting) ++count;
        if (side && IsPlainPadShape(e->Shape)) ++count;
    }
    return count > 3;
}

// Compares the entries on signal layers with the inner entry by shape, length and width, with no
// tolerance. If the stack has several inner entries the last one is used, and with none the answer
// is true.
bool TPadsTranslator::InnerPadsDiffer(const TPadStack& stack) const {
    const TPad* inner = nullptr;
    for (int i = 0; i < stack.PadCount(); ++i)
        if (stack.GetPad(i)->Layer == cPadsPadLayerInner) inner = stack.GetPad(i);
    if (!inner) return true;
    for (int i = 0; i < stack.PadCount(); ++i) {
        const TPad* e = stack.GetPad(i);
        if (!IsSignalLayer(GetHostLayer(e->Layer))) continue;
        if (e->Shape != inner->Shape || e->Length != inner->Length || e->Width != inner->Width) return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Nets and pins

void TPadsTranslator::CreateNets() {
    if (!Structure) return;
    TPADSPCBBoard* b = Structure->Board;
    // Net names come from these two sections, so the character check is skipped unless one of them
    // held non-ASCII text.
    const bool flagged = Structure->NonAsciiInSection[scConnection - 1] || Structure->NonAsciiInSection[scRoute - 1];
    for (int i = 0; i < b->Signals->Count(); ++i) {
        TPadsSignal* signal = b->GetSignal(i);
        if (!signal) continue;
        TPCBHandle handle = nullptr;
        ComPtr<IPCB_Net> net = NewObject<IPCB_Net>(eNetObject, handle);
        if (!net) continue;
        if (flagged && HasUnsupportedCharacters(signal->Name))
            LogMessage("Unsupported characters found in net name:" + signal->Name, cPadsError);
        net->SetName(AnsiToWide(signal->Name));
        net->SetLayer(MultiLayer);
        if (IsBoardValid() && SUCCEEDED(Board->AddPCBObject(net.get()))) {
            WideString name;
            net->GetName(name);
            LogMessage("Net Added: " + WideToAnsiString(name), cPadsEvent);
        }
        // Keys are in upper case, so lookups do not depend on case. emplace keeps the first entry:
        // if "Gnd" and "GND" both occur, the name leads to the net made first.
        NetsByName.emplace(UpperCase(signal->Name), handle);
    }
    // Built here so that pads made later find it ready; the pin lookups build it themselves if it
    // is not there yet.
    BuildPinIndex();
}

void TPadsTranslator::BuildPinIndex() {
    // Set before the test for a structure, so that without one the lookups do not try to build the
    // index again for each pin.
    pinIndexBuilt_ = true;
    pinSignals_.clear();
    teardropPins_.clear();
    thermalPins_.clear();
    if (!Structure) return;
    TPADSPCBBoard* b = Structure->Board;
    for (int i = 0; i < b->Signals->Count(); ++i) {
        TPadsSignal* signal = b->GetSignal(i);
        if (!signal) continue;
        for (int c = 0; c < signal->ConnectionCount(); ++c) {
            const TPadsPinPairConnection* con = signal->GetConnection(c);
            if (!con) continue;
            // The first signal that names a pin keeps it; a later signal with the same pin changes
            // nothing.
            pinSignals_.emplace(con->PinA, signal);
            pinSignals_.emplace(con->PinB, signal);
            // The route runs from PinA to PinB, so the first segment tells about PinA's pad and
            // the last about PinB's. With a single segment both are the same one, and its flags
            // count for both pins. An unrouted connection gives the net but no teardrop or
            // thermal.
            const int n = con->SegmentCount();
            if (n == 0) continue;
            const TPadsTrackOrArc* first = con->GetSegment(0);
            const TPadsTrackOrArc* last = con->GetSegment(n - 1);
            if (first && (first->Teardrop || first->PadTeardrop)) teardropPins_.insert(con->PinA);
            if (last && (last->Teardrop || last->PadTeardrop)) teardropPins_.insert(con->PinB);
            if (first && first->Thermal) thermalPins_.insert(con->PinA);
            if (last && last->Thermal) thermalPins_.insert(con->PinB);
        }
    }
}

// The part type's name for the pin; else the name the decal's terminal
// gives; else the pin number.
AnsiString TPadsTranslator::GetPinName(const TPadsPart& part, int32_t pinNumber, const TPadsPin* pin) {
    AnsiString name;
    if (const TPADSPartType* type = Structure->Board->FindPartType(part.PartTypeText)) {
        name = type->GetPinMapEntry(pinNumber);
    } else if (missingPartTypes_.insert(UpperCase(part.PartTypeText)).second) {
        // Once per part type: every pin of every part of it would repeat it.
        LogMessage("Information for Part type: " + part.PartTypeText + " not found.", cPadsError);
    }
    if (name.empty() && pin) name = pin->Name;
    return name.empty() ? IntToStr(pinNumber) : name;
}

// Gives references such as "U7.14". This is the key of the pin index and of padPins_, so its form
// has to agree with the pin texts of the connections, or nets, teardrops and thermals are not
// found.
AnsiString TPadsTranslator::GetPinReference(const TPadsPart& part, int32_t pinNumber, const TPadsPin* pin) {
    return part.Name + "." + GetPinName(part, pinNumber, pin);
}

// Goes from pin reference to signal and from the signal's name to the host net. Null means that no
// connection names the pin.
TPCBHandle TPadsTranslator::FindPinNet(const TPadsPart& part, int32_t pinNumber, const TPadsPin* pin) {
    if (!pinIndexBuilt_) BuildPinIndex();
    auto it = pinSignals_.find(GetPinReference(part, pinNumber, pin));
    return it == pinSignals_.end() ? nullptr : FindNetByName(it->second->Name);
}

// Answers from the route ends gathered by BuildPinIndex, and so does PinHasThermal below; a pin
// with no routed connection gives false.
bool TPadsTranslator::PinHasTeardrop(const TPadsPart& part, int32_t pinNumber, const TPadsPin* pin) {
    if (!pinIndexBuilt_) BuildPinIndex();
    return teardropPins_.count(GetPinReference(part, pinNumber, pin)) != 0;
}

bool TPadsTranslator::PinHasThermal(const TPadsPart& part, int32_t pinNumber, const TPadsPin* pin) {
    if (!pinIndexBuilt_) BuildPinIndex();
    return thermalPins_.count(GetPinReference(part, pinNumber, pin)) != 0;
}

// Compares the pins that the nets name with the pads really made. It depends on padPins_ and
// placedParts_, so it has to run after the parts have been created; before that there would be
// nothing to compare with.
void TPadsTranslator::ReportUnmatchedPins() {
    if (!Structure || Structure->FileVersion == cPadsVersionDecalLibrary) return;
    TPADSPCBBoard* b = Structure->Board;
    std::unordered_set<std::string> reported;
    for (int i = 0; i < b->Signals->Count(); ++i) {
        const TPadsSignal* signal = b->GetSignal(i);
        if (!signal) continue;
        for (int c = 0; c < signal->ConnectionCount(); ++c) {
            const TPadsPinPairConnection* con = signal->GetConnection(c);
            if (!con) continue;
            for (const AnsiString* ref : {&con->PinA, &con->PinB}) {
                const size_t dot = ref->find('.');
                // The order matters: the insert comes last, so just pins without a pad are
                // recorded, and a pin that occurs in several connections is reported once. A
                // reference without a dot names no pin and is passed over.
                if (dot == AnsiString::npos || padPins_.count(*ref) || !reported.insert(*ref).second) continue;
                // Split at the first dot: "U1.A.3" is pin A.3 of part U1.
                const AnsiString part = ref->substr(0, dot);
                // A part that made no component has said so already.
                if (!placedParts_.count(UpperCase(part))) continue;
                LogMessage("Pin " + ref->substr(dot + 1) + " of part " + part + " is on net " + signal->Name +
                               " but no pad of the part has that name: the pin is left off the net.",
                           cPadsWarning);
            }
        }
    }
}

void TPadsTranslator::AssignPlaneNets() {
    const int32_t count = Structure->LayerCount;
    // Indexed by the file's layer number, which may be anything from 0 to count, hence one more
    // element than there are layers.
    std::vector<bool> hasNet(static_cast<size_t>(count + 1), false);
    for (int i = 0; i < Structure->PlaneNetCount(); ++i) {
        const int32_t n = Structure->PlaneNetLayer(i);
        if (n < 0 || n > count) continue;
        const TPadsLayer* d = Structure->FindLayer(n);
        // A layer number beyond the table counts as not mapped to any host layer.
        const TV7_Layer host = static_cast<size_t>(n) < LayerTable.size() ? LayerTable[static_cast<size_t>(n)]
                                                                          : NoLayer;
        if (IsInternalPlaneLayer(host)) {
            if (d && d->Plane == "CAM") {
                // A CAM plane carries one net. The first entry of the list wins and each further
                // one for the same layer is reported and dropped.
                if (hasNet[static_cast<size_t>(n)]) {
                    LogMessage("Multiple nets assigned to PADS CAM layer: " + Structure->GetLayerName(n) +
                                   ". First found net will be assigned, others will be discarded.",
                               cPadsWarning);
                } else {
                    hasNet[static_cast<size_t>(n)] = true;
                    AssignPlaneNet(host, Structure->PlaneNetName(i));
                }
            }
        } else if (d && d->Component != "Y" && d->IsPlaneCandidate()) {
            // Reached when a layer that could be a plane, and is not a component layer, was mapped
            // to something other than an internal plane; the net is then not assigned.
            LogMessage("Invalid internal plane assignment: " + Structure->GetLayerName(n) + " => " +
                           LayerToName(host) +
                           ". This error may cause other DRC errors. Please import file with correct layer "
                           "assignation.",
                       cPadsError);
        }
    }
}

// Sets the net by name and then asks the layer stack for the plane again to see whether the name
// was taken. If the stack, the layer or its plane interface cannot be had, the method ends without
// that check and without a message.
void TPadsTranslator::AssignPlaneNet(TV7_Layer layer, const AnsiString& netName) {
    if (IsNoLayer(layer)) return;
    Board->SetInternalPlaneNetName(layer, AnsiToWide(netName));
    IPCB_LayerStack* rawStack = nullptr;
    if (FAILED(Board->GetLayerStack(rawStack)) || !rawStack) return;
    ComPtr<IPCB_LayerStack> stack = ComPtr<IPCB_LayerStack>::attach(rawStack);
    IPCB_LayerObject* rawLayer = nullptr;
    if (FAILED(stack->LayerObject(layer, rawLayer)) || !rawLayer) return;
    ComPtr<IPCB_LayerObject> object = ComPtr<IPCB_LayerObject>::attach(rawLayer);
    ComPtr<IPCB_InternalPlane> plane = object.as<IPCB_InternalPlane>();
    if (!plane) return;
    WideString net;
    plane->GetNetName(net);
    // An empty name after the assignment means that the host did not keep it. This is the one
    // outcome that is logged.
    if (net.empty())
        LogMessage("The Net Name for internal plane " + LayerToName(layer) + " wasn't Assigned.", cPadsError);
}
