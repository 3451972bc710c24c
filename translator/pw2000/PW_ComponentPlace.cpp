// Placing a circuit's devices on its host sheet: the host component from
// the translated library with its position, designator, comment and pin
// numbers, and the objects that stand for connectors, ground and supply
// symbols and macros.
#include <algorithm>
#include <cctype>

#include "PWUtils.h"
#include "PW_Circuit.h"
#include "PW_DataModel.h"
#include "PW_Library.h"
#include "PW_SchObjectFactory.h"
#include "PW_SheetSymbol.h"
#include "PW_SimModelFactory.h"
#include "PW_Types.h"
#include "RT_ClientServerInterface.h"
#include "RT_Workspace.h"
#include "Rt_Schematic.h"
#include "SysUtils.h"

namespace {

// Each %s or %d takes the next value in order; both work the same way because the values are
// already text. "[%d:%d]" with "10" and "20" gives "[10:20]". Once the values run out, remaining
// placeholders are copied through literally.
AnsiString FormatText(const char* format, std::initializer_list<AnsiString> values) {
    AnsiString out;
    auto it = values.begin();
    for (const char* p = format; *p; ++p) {
        if (*p == '%' && (p[1] == 's' || p[1] == 'd') && it != values.end()) {
            out += *it++;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

// Reduces a template to a form fit for comparison: line breaks, plus signs and blanks go and
// letters become upper case, so "a b\r\n+ c" and "ABC" compare equal. The cast to unsigned char is
// needed because toupper is undefined for negative char values.
AnsiString Squeezed(const AnsiString& text) {
    AnsiString out;
    for (char c : text)
        if (c != '\r' && c != '\n' && c != '+' && c != ' ') out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The pins of the component, the first one when it has exactly one.
ComPtr<ISch_Pin> SinglePin(ISch_Component* component) {
    // A missing list and a count other than one both give null, which the connector, ground and
    // supply routines take as nothing to do, returning 0.
    std::unique_ptr<TList> pins = GetComponentPinList(component);
    if (!pins || pins->Count() != 1) return nullptr;
    ComPtr<ISch_BasicContainer> object = SchObjectFromReference((*pins)[0]);
    return object ? object.as<ISch_Pin>() : nullptr;
}

// A pin's location, length and direction, read once so that the geometry below can work on plain
// numbers.
struct TPinEnd {
    TLocation At;
    int32_t Length = 0;
    // Quarter turns from 0 to 3: 0 points along +X, 1 along +Y, 2 along -X and 3 along -Y, as
    // OnePinLengthAway applies them.
    int32_t Orientation = 0;
};

TPinEnd PinEnd(ISch_Pin* pin) {
    TPinEnd e;
    pin->GetState_Location(e.At);
    pin->GetState_PinLength(e.Length);
    pin->GetState_Orientation(e.Orientation);
    // The mask keeps the value within 0 to 3, since callers use it unchecked as an index into
    // four-entry tables.
    e.Orientation &= 3;
    return e;
}

// Steps from the pin's location along its orientation by its length. A pin at (100,50) with length
// 20 and orientation 3 gives (100,30). The products are formed in 64 bits so that they cannot
// overflow before OffsetLocation takes them.
TLocation OnePinLengthAway(const TPinEnd& e) {
    const int32_t dx[4] = {1, 0, -1, 0}, dy[4] = {0, 1, 0, -1};
    return OffsetLocation(e.At, int64_t{dx[e.Orientation]} * e.Length, int64_t{dy[e.Orientation]} * e.Length);
}

// Asks the host's font manager for a Courier New font id. Without a server or font manager the
// result is 1, the value id also starts from.
int32_t CourierFont(int32_t size, bool italic, bool bold) {
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    if (!server) return 1;
    ComPtr<ISch_FontManager> fonts =
        ComFetch<ISch_FontManager>([&](ISch_FontManager*& r) { return server->GetState_SchFontManager(r); });
    int32_t id = 1;
    if (fonts) fonts->GetFontID(size, 0, false, italic, bold, false, u"Courier New", id);
    return id;
}

// Reads the width or height of sheet style 0 from the host preferences. The result is 0 when the
// server or its preferences cannot be had.
int32_t SheetStyleZeroSize(bool height) {
    int32_t size = 0;
    if (ComPtr<ISch_ServerInterface> server = GetSchServer()) {
        ComPtr<ISch_Preferences> prefs =
            ComFetch<ISch_Preferences>([&](ISch_Preferences*& r) { return server->GetState_SchPreferences(r); });
        if (prefs) {
            if (height) prefs->GetState_SheetStyle_YSize(0, size);
            else prefs->GetState_SheetStyle_XSize(0, size);
        }
    }
    return size;
}

}  // namespace

// Works in order: find the library device's component, load it, put it on the sheet, position it,
// set its texts, model and pin numbers, then branch by kind. Returns 0 on success or an error
// code, in most cases after filling ErrorDetailText. Only connectors and grounds are appended to
// placed.
uint8_t TPWComponent::PlaceOnSheet(std::vector<ComPtr<ISch_Component>>& placed) {
    TPlexwrighterCircuit* circuit = Circuit();
    TPlexwrighterDataModel* model = DataModel();
    // This check must come first, because the rest of the function dereferences LibraryDevice
    // freely.
    if (!LibraryDevice) {
        ErrorDetailText = Texts[cTextDesignator];
        return 118;
    }
    if (IsSave) {
        ErrorDetailText = LibraryDevice->Name;
        return 119;
    }
    if (!Sheet || !model) return 53;
    AnsiString reference = LibraryDevice->Name;
    // A template containing %M or %S means the library holds one component per value, so the value
    // becomes part of the reference: device "RES" with value "10K" is looked up as "RES:10K".
    const AnsiString& instanceTemplate = Texts[cTextSpiceTemplate];
    if (instanceTemplate.find("%M") != AnsiString::npos || instanceTemplate.find("%S") != AnsiString::npos)
        reference += ":" + Texts[cTextValue];
    // Without a configured output folder, the library is looked for beside the target project
    // file.
    const AnsiString folder =
        model->LibraryOutputFolder.empty() ? ExtractFilePath(TargetProjectFileName()) : model->LibraryOutputFolder;
    const AnsiString path = IncludeTrailingPathDelimiter(folder) + LibraryNameOfDevice(LibraryDevice->Name) + ".SchLib";
    ComPtr<ISch_Lib> library = OpenSchLibDocument(path);
    if (!library) {
        ErrorDetailText = path;
        return 128;
    }
    model->NoteOpenedLibrary(path);
    // When the exact reference is absent, a component is searched for by name, part number and pin
    // count. The count is DirectionPinCount plus one for each bus entry of the form name=value, so
    // "A=1;B;C=2" adds two.
    if (!ComponentExistsInLibrary(reference, library.get())) {
        int32_t pins = LibraryDevice->DirectionPinCount;
        for (const AnsiString& entry : SplitAtChar(LibraryDevice->BusData, ';'))
            if (SplitAtChar(entry, '=').size() == 2) ++pins;
        const AnsiString found =
            FindComponentByPinCount(LibraryDevice->Name, pins, Record.PartNumber, library.get(), 0);
        if (found.empty()) {
            ErrorDetailText = FormatText("Unable to find component [%s:%s] in library [%s]",
                                         {LibraryDevice->Name, Texts[cTextValue], path});
            return 127;
        }
        // The substitute name is used both for loading and for the library reference stored on the
        // component below.
        reference = found;
    }
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    ComPtr<ISch_Component> component;
    if (server)
        component = ComFetch<ISch_Component>([&](ISch_Component*& r) {
            return server->LoadComponentFromLibrary(AnsiToWide(path), AnsiToWide(reference), r);
        });
    if (!component) {
        ErrorDetailText = path;
        return 117;
    }
    PWSetStatus(2, "Component: " + reference);
    if (IHandler_Status* status = ImportContext().Status.get()) status->StepProgress(1);

    // The component joins the sheet before it is edited; an error return after this point does not
    // take it off again.
    Sheet->AddSchObject(component.get());
    // Parameters are unlocked before the texts and positions are changed further down.
    if (std::unique_ptr<TList> parameters = GetSchParameters(component.get()))
        for (int32_t i = 0; i < parameters->Count(); ++i)
            if (ComPtr<ISch_BasicContainer> o = SchObjectFromReference((*parameters)[i]))
                if (ComPtr<ISch_Parameter> p = o.as<ISch_Parameter>()) p->SetState_Locked(false);
    // The designator and comment are fetched through their own getters and unlocked in the same
    // way; a null one is skipped.
    for (ComPtr<ISch_Parameter> p :
         {ComPtr<ISch_Parameter>(ComFetch<ISch_Designator>([&](ISch_Designator*& r) { return component->GetState_SchDesignator(r); })),
          ComFetch<ISch_Parameter>([&](ISch_Parameter*& r) { return component->GetState_SchComment(r); })})
        if (p) p->SetState_Locked(false);
    // Gives the placed instance a fresh id. If the workspace is missing or the call fails, the
    // component keeps the id it was loaded with.
    if (ComPtr<IWorkspace> workspace = GetWorkspace()) {
        WideString id;
        if (SUCCEEDED(workspace->GetNewUniqueId(id))) component->SetState_UniqueId(id);
    }
    component->SetState_LibReference(AnsiToWide(reference));
    // Part number 0 in the record is treated as part 1.
    component->SetState_CurrentPartID(Record.PartNumber == 0 ? 1 : Record.PartNumber);

    // The component may not load at the origin, so the move is the target minus the loaded
    // location: loaded at (10,10) with target (500,300), it moves by (490,290).
    TLocation loaded;
    component->GetState_Location(loaded);
    const TLocation target = circuit->ToSheet(Record.X, Record.Y);
    const TLocation moved = OffsetLocation(target, -int64_t{loaded.X}, -int64_t{loaded.Y});
    const int32_t dx = moved.X, dy = moved.Y;
    component->MoveByXY(dx, dy);
    // The pivot is the displacement itself, which is where the library's origin (0,0) lands after
    // the move. It equals the target only when the component was loaded at (0,0).
    const TLocation pivot{dx, dy};
    if (Rotation) component->RotateBy90(pivot, Rotation);
    // The host's mirror turns the component's flag over itself: setting the
    // flag first and mirroring then would leave it unset.
    if (Mirrored) {
        component->Mirror(pivot);
        bool mirrored = false;
        component->GetState_IsMirrored(mirrored);
        if (!mirrored) component->SetState_IsMirrored(true);
    }
    component->SetState_ComponentDescription(AnsiToWide(Texts[cTextDescription]));

    // Read again because the rotation and mirroring about the pivot may have shifted the
    // component; the text positions below are relative to this point.
    TLocation at;
    component->GetState_Location(at);
    ComPtr<ISch_Designator> designator =
        ComFetch<ISch_Designator>([&](ISch_Designator*& r) { return component->GetState_SchDesignator(r); });
    // A working copy, so trimming the part letter leaves Texts unchanged. The length test below
    // keeps a two-character designator such as "UA" whole.
    AnsiString designatorText = Texts[cTextDesignator];
    if (designator) {
        // Completes the full circle so the text ends up unturned: after a Rotation of 1 it gets 3
        // more quarter turns.
        if (Rotation) designator->RotateBy90(at, 4 - Rotation);
        // A multi-part designator drops its part letter only ("U1A" is U1, "U11" stays).
        if (Record.PartCount > 1 && designatorText.size() > 2 && IsUpperLetter(designatorText.back()))
            designatorText.pop_back();
        // An empty designator is built from the device name and its running counter: "LM/741" with
        // the counter at 3 becomes "LM_741_3". The counter lives on the shared library device, so
        // the next unnamed instance gets 4.
        if (designatorText.empty())
            designatorText = ReplaceChars(LibraryDevice->Name, "/\\.,:;+-", '_') + "_" +
                             IntToStr(LibraryDevice->InstanceCounter++);
        designator->SetState_Text(AnsiToWide(designatorText));
        // The flag bit means visible, hence the inverted test; the comment's bit 0x100 works the
        // same way.
        designator->SetState_IsHidden((Record.Flags & 0x200) == 0);
        // Set after the rotation, so the final position comes from the record's box alone: element
        // 0 is added to X and element 3 is subtracted from Y, both in host units.
        designator->SetState_Location(
            OffsetLocation(at, ToHostUnits(Record.DesignatorBox[0]), -int64_t{ToHostUnits(Record.DesignatorBox[3])}));
    }
    if (ComPtr<ISch_Parameter> comment =
            ComFetch<ISch_Parameter>([&](ISch_Parameter*& r) { return component->GetState_SchComment(r); })) {
        // Same order as for the designator: turn the text back, then set text, visibility and
        // position.
        if (Rotation) comment->RotateBy90(at, 4 - Rotation);
        comment->SetState_Text(AnsiToWide(Texts[cTextValue]));
        comment->SetState_IsHidden((Record.Flags & 0x100) == 0);
        comment->SetState_Location(
            OffsetLocation(at, ToHostUnits(Record.CommentBox[0]), -int64_t{ToHostUnits(Record.CommentBox[3])}));
    }
    component->SetState_PartIdLocked(true);

    // A template of its own that differs from the library's rewrites the SIM model.
    if (!instanceTemplate.empty() && Squeezed(instanceTemplate) != Squeezed(LibraryDevice->SpiceTemplate)) {
        // Only the first implementation of type "SIM" is updated, then the loop ends; other model
        // types and entries whose type cannot be read are passed over.
        if (std::unique_ptr<TList> implementations = GetSchImplementations(component.get()))
            for (int32_t i = 0; i < implementations->Count(); ++i) {
                ComPtr<ISch_BasicContainer> o = SchObjectFromReference((*implementations)[i]);
                ComPtr<ISch_Implementation> implementation = o ? o.as<ISch_Implementation>() : nullptr;
                WideString type;
                if (!implementation || FAILED(implementation->GetState_ModelType(type)) || WideToAnsiString(type) != "SIM")
                    continue;
                TSIMModelFactory factory;
                // The factory is given the library device and the host component before the update
                // is called. A non-zero code from it ends the placement.
                factory.LibraryDevice = LibraryDevice;
                factory.SetHostComponent(component.get());
                if (const uint8_t code = factory.UpdatePlacedSimModel(this, implementation.get())) return code;
                break;
            }
    }
    // Must run before the kinds are handled, because PlaceSupplyLabel builds its text from the pin
    // number set here and the designator set above.
    if (const uint8_t code = SetPinNumbers(component.get())) return code;

    // Macros are tested before the device kinds, so a macro never reaches the connector, ground or
    // supply branches. SameMacro selects ports instead of a new sheet symbol.
    if (IsMacro && SameMacro) return ReplaceMacro(component.get(), true);
    if (IsMacro) return ReplaceMacro(component.get(), false);
    // Kind 177 places an output-style connector and 178 the other direction. The component is
    // recorded in placed whatever code comes back.
    if (LibraryDeviceKind == 177 || LibraryDeviceKind == 178) {
        const uint8_t code = PlaceConnector(component.get());
        placed.push_back(component);
        return code;
    }
    // The prefix test is case-sensitive: "GND;" matches, "gnd" does not. A device of kind 168 with
    // another supply text falls through and is treated as an ordinary component.
    if (LibraryDeviceKind == 168 && Texts[cTextSupply].compare(0, 3, "GND") == 0) {
        const uint8_t code = PlaceGround(component.get());
        if (code == 0) placed.push_back(component);
        return code;
    }
    if (LibraryDeviceKind == 167) return PlaceSupplyLabel(component.get());
    circuit->ExtendExtents(component.get());
    return 0;
}

// Writes pin numbers from a table onto the pins in list order. The numbers start after the first
// DirectionPinCount + 1 entries of PinNumData, and hidden pins that carry a net name take no part.
uint8_t TPWComponent::SetPinNumbers(ISch_Component* component) {
    std::unique_ptr<TList> list = GetComponentPinList(component);
    if (!list) return 0;
    std::vector<ComPtr<ISch_Pin>> pins;
    int32_t hiddenNets = 0;
    for (int32_t i = 0; i < list->Count(); ++i) {
        ComPtr<ISch_BasicContainer> o = SchObjectFromReference((*list)[i]);
        ComPtr<ISch_Pin> pin = o ? o.as<ISch_Pin>() : nullptr;
        if (!pin) continue;
        bool hidden = false;
        WideString net;
        pin->GetState_IsHidden(hidden);
        pin->GetState_HiddenNetName(net);
        // The second pass repeats this same test; if the two differed, the count check and the
        // numbering would no longer agree.
        if (hidden && !net.empty()) ++hiddenNets;
        pins.push_back(pin);
    }
    const int32_t a = LibraryDevice->DirectionPinCount;
    const std::vector<int32_t>& libraryNumbers = LibraryDevice->PinNumData;
    // The remaining pins must match the library's number entries exactly, otherwise nothing is
    // changed. With a = 14 and 29 entries, 29 - 14 - 1 = 14 pins are expected, numbered from index
    // 15 on.
    if (static_cast<int64_t>(pins.size()) - hiddenNets != static_cast<int64_t>(libraryNumbers.size()) - a - 1) return 0;
    const std::vector<int32_t>* source = &libraryNumbers;
    const std::vector<int32_t>& own = Record.PinNumData;
    // The instance's own table replaces the library's only at Level 1 and only if one of its first
    // a + 1 entries is non-zero.
    if (!own.empty() && Level == 1) {
        bool anySet = false;
        for (int32_t i = 0; i <= a && i < static_cast<int32_t>(own.size()); ++i) anySet = anySet || own[static_cast<size_t>(i)] != 0;
        if (anySet) source = &own;
    }
    int64_t j = int64_t{a} + 1;
    for (const auto& pin : pins) {
        bool hidden = false;
        WideString net;
        pin->GetState_IsHidden(hidden);
        pin->GetState_HiddenNetName(net);
        if (hidden && !net.empty()) continue;
        pin->SetState_ShowDesignator((Record.Flags & 0x800) != 0);
        pin->SetState_ShowName((Record.Flags & 0x1000) != 0);
        // An entry below 1, or an index past the end, leaves the pin's designator alone. The bound
        // matters because the instance's own table may be shorter than the library table that was
        // checked above.
        if (j >= 0 && j < static_cast<int64_t>(source->size()) && (*source)[static_cast<size_t>(j)] >= 1)
            pin->SetState_Designator(AnsiToWide(IntToStr((*source)[static_cast<size_t>(j)])));
        // Advances even when no number was written, which keeps later pins aligned with their
        // entries.
        ++j;
    }
    return 0;
}

// Draws a wire one pin length long and a port that meets it, both chosen by the pin's orientation.
// A component without exactly one pin gets neither and still returns 0.
uint8_t TPWComponent::PlaceConnector(ISch_Component* component) {
    TPlexwrighterCircuit* circuit = Circuit();
    ComPtr<ISch_Pin> pin = SinglePin(component);
    if (!pin) return 0;
    const TPinEnd e = PinEnd(pin.get());
    const int32_t x = e.At.X, y = e.At.Y, L = e.Length, o = e.Orientation;
    const bool out = LibraryDeviceKind == 177;
    ComPtr<ISch_Wire> wire = NewSchObjectAs<ISch_Wire>(eSchWire);
    if (wire) {
        // For kind 177 the wire runs from the pin's location along its orientation: pin (100,50),
        // length 20, orientation 0 gives (100,50) to (120,50).
        const TLocation far177[4] = {{x + L, y}, {x, y + L}, {x - L, y}, {x, y - L}};
        // For kind 178 the wire starts one length to the left of the pin in all four orientations
        // and only its end varies: with the same pin it runs from (80,50) to (60,50).
        const TLocation a178[4] = {{x - L, y}, {x - L, y}, {x - L, y}, {x - L, y}};
        const TLocation b178[4] = {{x - 2 * L, y}, {x - L, y - L}, {x, y}, {x - L, y + L}};
        // The count is set before the vertices, whose indices start at 1.
        wire->SetState_VerticesCount(2);
        wire->SetState_Vertex(1, out ? TLocation{x, y} : a178[o]);
        wire->SetState_Vertex(2, out ? far177[o] : b178[o]);
        wire->SetState_LineWidth(1);
        Sheet->AddSchObject(wire.get());
        circuit->ExtendExtents(wire.get());
    }
    ComPtr<ISch_Port> port = NewSchObjectAs<ISch_Port>(eSchPort);
    if (port) {
        port->SetState_Name(AnsiToWide(Record.ConnectorText));
        TCoordRect r{0, 0, 0, 0};
        component->GetState_BoundingRectangle(r);
        // The port takes the longer side of the component's bounding box less the pin length: a
        // 200 by 50 box with length 20 gives 180.
        const int32_t width = std::max(r.Right - r.Left, r.Top - r.Bottom) - L;
        port->SetState_Width(width);
        // The width is read back so that the positions below use the value the port reports rather
        // than the one requested.
        int32_t w = width;
        port->GetState_Width(w);
        port->SetState_IOType(out ? 2 : 1);
        struct Row {
            TLocation at;
            int32_t style, alignment;
        };
        // Rows are indexed by orientation. Where w is subtracted, the port's far edge meets the
        // wire: for kind 177, orientation 0, x = 100 and w = 180, it sits at -80 and reaches back
        // to 100. Alignment is 1 for the horizontal orientations 0 and 2, and 2 for the vertical
        // ones.
        const Row rows177[4] = {{{x - w, y}, 2, 1}, {{x, y - w}, 5, 2}, {{x, y}, 1, 1}, {{x, y}, 6, 2}};
        const Row rows178[4] = {{{x - 2 * L - w, y}, 1, 1}, {{x - L, y - L - w}, 6, 2}, {{x, y}, 2, 1}, {{x - L, y + L}, 5, 2}};
        const Row& row = out ? rows177[o] : rows178[o];
        port->SetState_Location(row.at);
        port->SetState_Style(row.style);
        port->SetState_Alignment(row.alignment);
        Sheet->AddSchObject(port.get());
        circuit->ExtendExtents(port.get());
    }
    circuit->ExtendExtents(component);
    return 0;
}

// Adds a power object at one pin length from the pin's location. Its text is the fixed "GND",
// whatever follows that prefix in the supply text. Without a single pin it adds nothing and
// returns 0, so the caller still records the component.
uint8_t TPWComponent::PlaceGround(ISch_Component* component) {
    ComPtr<ISch_Pin> pin = SinglePin(component);
    if (!pin) return 0;
    const TPinEnd e = PinEnd(pin.get());
    ComPtr<ISch_PowerObject> power = NewSchObjectAs<ISch_PowerObject>(eSchPowerObject);
    if (!power) {
        ErrorDetailText = FormatText("Unable to create Power object [%s], at location [%d:%d]",
                                     {ReplaceAllText(Texts[cTextSupply], ";", ""), IntToStr(e.At.X), IntToStr(e.At.Y)});
        return 121;
    }
    // Turns the symbol half a circle from the pin's direction: 0 becomes 2, and 3 becomes 1.
    const int32_t orientations[4] = {2, 3, 0, 1};
    power->SetState_Text(u"GND");
    power->SetState_Style(4);
    power->SetState_Location(OnePinLengthAway(e));
    power->SetState_Orientation(orientations[e.Orientation]);
    Sheet->AddSchObject(power.get());
    Circuit()->ExtendExtents(power.get());
    Circuit()->ExtendExtents(component);
    return 0;
}

// Adds a net label at one pin length from the pin's location, named after the component and its
// pin: designator "U1" with pin number "7" gives "U1_7".
uint8_t TPWComponent::PlaceSupplyLabel(ISch_Component* component) {
    ComPtr<ISch_Pin> pin = SinglePin(component);
    if (!pin) return 0;
    const TPinEnd e = PinEnd(pin.get());
    WideString designator, pinNumber;
    if (ComPtr<ISch_Designator> d =
            ComFetch<ISch_Designator>([&](ISch_Designator*& r) { return component->GetState_SchDesignator(r); }))
        d->GetState_Text(designator);
    pin->GetState_Designator(pinNumber);
    const AnsiString text = WideToAnsiString(designator) + "_" + WideToAnsiString(pinNumber);
    ComPtr<ISch_NetLabel> label = NewSchObjectAs<ISch_NetLabel>(eSchNetLabel);
    if (!label) {
        ErrorDetailText = FormatText("Unable to create Power object [%s], at location [%d:%d]",
                                     {text, IntToStr(e.At.X), IntToStr(e.At.Y)});
        return 121;
    }
    label->SetState_Text(AnsiToWide(text));
    label->SetState_Justification(0);
    label->SetState_FontId(CourierFont(8, true, true));
    label->SetState_Color(0x8000);
    label->SetState_Location(OnePinLengthAway(e));
    label->SetState_Orientation(0);
    Sheet->AddSchObject(label.get());
    Circuit()->ExtendExtents(label.get());
    Circuit()->ExtendExtents(component);
    return 0;
}

// Hands the component to a sheet symbol converter, which produces either ports or a sheet symbol,
// then reports what was done. Returns 0 in both modes.
uint8_t TPWComponent::ReplaceMacro(ISch_Component* component, bool portsMode) {
    TPlexwrighterCircuit* circuit = Circuit();
    TPlexwrighterDataModel* model = DataModel();
    // A new sheet symbol needs a unique child sheet name, made from the designator or, if that is
    // empty, the instance name. Ports mode uses ChildSheetName as it stands.
    if (!portsMode) ChildSheetName = model->UniqueSheetName(Texts[cTextDesignator].empty() ? Record.InstanceName
                                                                                           : Texts[cTextDesignator]);
    TSheetSymbolConverter converter(component, portsMode, ChildSheetName, ChildSheetName);
    // The converter's inputs are filled in before Convert runs, and its SheetSymbol is read only
    // afterwards.
    converter.SheetFileName = ChildSheetName + "." + model->SheetExtension();
    converter.Sheet = Sheet;
    converter.InstanceNumber = circuit->MacroCounter;
    converter.SheetWidth = SheetStyleZeroSize(false);
    converter.SheetHeight = SheetStyleZeroSize(true);
    converter.Convert();
    if (portsMode) {
        ErrorDetailText = FormatText("Macro [%s] replaced by Ports. Also extra netlabels were aded to insure the "
                                     "conectivity between the existing wires & the addedports",
                                     {Record.InstanceName});
    } else {
        TLocation at;
        WideString name;
        if (converter.SheetSymbol) {
            // The message takes location and name from the symbol itself; if no symbol was made,
            // the name stays empty.
            converter.SheetSymbol->GetState_Location(at);
            if (ComPtr<ISch_SheetName> sheetName = ComFetch<ISch_SheetName>(
                    [&](ISch_SheetName*& r) { return converter.SheetSymbol->GetState_SheetName(r); }))
                sheetName->GetState_Text(name);
        }
        ErrorDetailText = FormatText("Macro [%s] replaced by sheetsymbol [%s] at position [%d:%d]. Also extra netlabels "
                                     "were aded to insure the conectivity between the existing wires & the created "
                                     "sheetsymbol",
                                     {Record.InstanceName, WideToAnsiString(name), IntToStr(at.X), IntToStr(at.Y)});
    }
    // Code 129 is reported here as a notice and not returned, so the caller sees the macro as
    // placed.
    circuit->ReportError(129, nullptr);
    // Advanced in both modes, so the next macro on this circuit is converted with a different
    // instance number.
    ++circuit->MacroCounter;
    circuit->ExtendExtents(component);
    return 0;
}
