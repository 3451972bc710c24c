/*
 * Turns a parsed PADS part definition into a host schematic component. ConvertToComponent settles
 * on a server and hands over to a one-shot conversion, which makes each gate a part and each decal
 * found for it a display mode, then adds hidden pins, the designator, the comment, parameters and
 * footprint links. The component's current part and display mode are shared state: new graphics
 * and gate pins are stamped from them, so both must be set before anything is drawn. What a gate
 * had to leave out is recorded as text in ConversionNotes. Pin names from a separate table must be
 * distributed by BuildPinNameTable before converting.
 */
#include "PadsLibPartDef.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "PadsUtils.h"
#include "Rt_Schematic.h"
#include "SchInterfaces.h"

namespace {

// Creates a host object through the server's factory and queries it for the wanted interface. A
// missing server, a failed creation and an unsupported interface all give null, so callers need a
// single test.
template <class T>
ComPtr<T> MakeObject(ISch_ServerInterface* server, int32_t kind) {
    if (!server) return nullptr;
    ComPtr<ISch_BasicContainer> object;
    if (FAILED(server->SchObjectFactory(kind, eCreate_Default, *object.put())) || !object) return nullptr;
    ComPtr<T> typed;
    if (!Supports<T>(object.get(), typed)) return nullptr;
    return typed;
}

// Only container objects of the host are destroyed through the server.
void DestroyHostObject(ISch_ServerInterface* server, IUnknown* object) {
    ComPtr<ISch_BasicContainer> container;
    if (server && Supports<ISch_BasicContainer>(object, container)) server->DestroySchObject(container.get());
}

// One conversion: the definition, the component and the server it works with.
class TPartConversion {
public:
    TPartConversion(TPadsLibPartDef& def, ISch_Component* component, ISch_ServerInterface* server)
        : def_(def), c_(component), server_(server) {}

    bool Run();

private:
    int32_t CurrentPart() const {
        int32_t v = 0;
        c_->GetState_CurrentPartID(v);
        return v;
    }
    int32_t CurrentMode() const {
        int32_t v = 0;
        c_->GetState_DisplayMode(v);
        return v;
    }
    // Reads part and mode back from the component, so the object lands in whatever Run and
    // BuildGate selected last. Call it before AddSchObject.
    void Own(ISch_GraphicalObject* object) {
        object->SetState_OwnerPartId(CurrentPart());
        object->SetState_OwnerPartDisplayMode(CurrentMode());
    }
    bool BuildGate(const TPadsLibGateDef& gate, size_t index);
    void Note(const AnsiString& text) { def_.ConversionNotes.push_back(text); }
    bool AddDecalGraphics(TPadsLogicDecal& decal);
    bool BuildGatePins(const TPadsLibGateDef& gate, TPadsLogicDecal& decal);
    bool BuildPinGraphics(const TPadsLogicTerminal& terminal, ISch_Pin* pin);
    bool AddHiddenPins();
    bool AddHiddenPin(const TPadsLogicSignalPin& signalPin);
    void PlaceDesignator();
    void PlaceComment();
    bool AddParameters();
    TPadsLogicDecal* FirstGateDecal() const;

    // Borrowed for one Run; ConvertToComponent holds the server reference until it returns.
    TPadsLibPartDef& def_;
    ISch_Component* c_;
    ISch_ServerInterface* server_;
};

// The longest of the list's lines that has an end at (0, 0); -1 when none.
int FindPinLine(const TList& list) {
    int best = -1;
    // Starts below zero so that even a zero-length line at the origin is accepted. Of equally long
    // lines the first one stays.
    double bestLength = -1;
    for (int i = 0; i < list.Count(); ++i) {
        auto* object = static_cast<ISch_BasicContainer*>(list.Items(i));
        ComPtr<ISch_Line> line;
        if (!Supports<ISch_Line>(object, line)) continue;
        int32_t kind = 0;
        line->GetState_ObjectId(kind);
        // Answering for ISch_Line is not enough; the object's kind must be a plain line too.
        if (kind != eSchLine) continue;
        TLocation a, b;
        line->GetState_Location(a);
        line->GetState_Corner(b);
        const TLocation origin{0, 0};
        if (a != origin && b != origin) continue;
        // Widening to double before subtracting keeps far-apart coordinates from overflowing. A
        // line from (0, 0) to (30, 40) counts 50 and beats one of 20.
        const double length = std::hypot(double(a.X) - b.X, double(a.Y) - b.Y);
        if (length > bestLength) {
            bestLength = length;
            best = i;
        }
    }
    return best;
}

bool TPartConversion::Run() {
    // The notes describe the latest conversion, not the sum of several.
    def_.ConversionNotes.clear();
    c_->SetState_LibReference(AnsiToWide(def_.Name));
    // Must precede the gates, since BuildGate reads this count back to know how many modes to
    // draw.
    c_->SetState_DisplayModeCount(def_.DisplayModeCount());
    c_->SetState_DisplayMode(0);
    c_->SetState_PartCount(static_cast<int32_t>(def_.GateDefs.size()));
    AnsiString pinMap;
    bool firstPin = true;
    for (size_t i = 0; i < def_.GateDefs.size(); ++i) {
        // Parts count from 1, so the gate at index 0 becomes part 1.
        c_->SetState_CurrentPartID(static_cast<int32_t>(i) + 1);
        // A gate that cannot be built leaves what it added; the next gate goes on.
        BuildGate(*def_.GateDefs[i], i);
        for (const TPadsPinDef* pin : def_.GateDefs[i]->PinDefs) {
            // Each pin number maps to itself: gates with pins 1, 2 and 3 give "(1:1),(2:2),(3:3)".
            // Pins of a gate that could not be built are listed as well, signal pins are not.
            const AnsiString n = IntToStr(pin->PinNumber);
            pinMap += (firstPin ? "(" : ",(") + n + ":" + n + ")";
            firstPin = false;
        }
    }
    // The loop leaves the last gate's part and mode current, so the component is put back to its
    // first part and first mode.
    c_->SetState_CurrentPartID(1);
    c_->SetState_DisplayMode(0);
    // The results of these steps are not tested: a hidden pin or parameter that cannot be made
    // does not keep the footprint links from being added.
    AddHiddenPins();
    PlaceDesignator();
    PlaceComment();
    AddParameters();
    // The part's DecalNames are footprints, unlike a gate's DecalNames, which name the CAE decals
    // to draw. Each footprint gets the same pin map.
    for (int i = 0; i < def_.DecalNames.Count(); ++i) {
        ComPtr<ISch_Implementation> implementation = MakeObject<ISch_Implementation>(server_, eSchImplementation);
        if (!implementation) return false;
        implementation->SetState_ModelName(AnsiToWide(def_.DecalNames.Strings(i)));
        implementation->SetState_ModelType(W("PCBLIB"));
        implementation->SetState_MapAsString(AnsiToWide(pinMap));
        implementation->SetState_DatalinksLocked(false);
        c_->AddSchObject(implementation.get());
    }
    c_->UpdatePart();
    return true;
}

// One display mode per decal of the gate that the libraries hold, in the
// gate's order: a decal they lack is left out (and noted) rather than
// leaving its mode and the ones after it empty.
bool TPartConversion::BuildGate(const TPadsLibGateDef& gate, size_t index) {
    if (!def_.DecalLibrary) return false;
    // Counted from 1 like the part IDs, so a note names the gate by its part number.
    const AnsiString which = "gate " + IntToStr(static_cast<int32_t>(index) + 1);
    std::vector<TPadsLogicDecal*> decals;
    for (int i = 0; i < gate.DecalNames.Count(); ++i) {
        if (TPadsLogicDecal* decal = def_.DecalLibrary->FindDecal(gate.DecalNames.Strings(i)))
            decals.push_back(decal);
        else
            Note("the CAE decal '" + gate.DecalNames.Strings(i) + "' of " + which +
                 " is in none of the decal libraries: the display mode it draws is left out");
    }
    int32_t modes = 0;
    c_->GetState_DisplayModeCount(modes);
    // The mode count is shared by the whole component. A gate with fewer usable decals is skipped
    // entirely, for example one with no decal found in a part that has one mode.
    if (static_cast<int32_t>(decals.size()) < modes) {
        Note(which + " has " + IntToStr(static_cast<int32_t>(decals.size())) + " of the " + IntToStr(modes) +
             " decals the part's display modes need: it is not drawn");
        return false;
    }
    // With one mode and three decals found, the decals at index 1 and 2 are reported here and the
    // first is drawn.
    for (size_t m = static_cast<size_t>(modes); m < decals.size(); ++m)
        Note("the CAE decal '" + decals[m]->Name + "' of " + which +
             " is drawn in no display mode: the part's gates have different numbers of decals");
    for (int32_t m = 0; m < modes; ++m) {
        TPadsLogicDecal* decal = decals[static_cast<size_t>(m)];
        // Has to come before the graphics and pins, because Own stamps them with the mode set
        // here.
        c_->SetState_DisplayMode(m);
        AddDecalGraphics(*decal);
        // Giving up here keeps the graphics already added for this mode and leaves the gate's
        // later modes undrawn.
        if (!BuildGatePins(gate, *decal)) {
            Note("the CAE decal '" + decal->Name + "' of " + which + " has " + IntToStr(decal->TerminalCount()) +
                 " terminals for " + IntToStr(static_cast<int32_t>(gate.PinDefs.size())) +
                 " pins, or a pin decal it names is missing: the gate's pins and texts are left out");
            return false;
        }
        if (!decal->AddTextsTo(c_, server_)) {
            Note("the texts of the CAE decal '" + decal->Name + "' of " + which + " could not be made");
            return false;
        }
    }
    return true;
}

bool TPartConversion::AddDecalGraphics(TPadsLogicDecal& decal) {
    TList list;
    decal.CreatePieceObjects(list, server_);
    for (int i = 0; i < list.Count(); ++i) {
        auto* object = static_cast<ISch_BasicContainer*>(list.Items(i));
        ComPtr<ISch_GraphicalObject> graphical;
        const bool isGraphical = Supports<ISch_GraphicalObject>(object, graphical);
        // The list is released ahead of the assertion, since control may not come back from it.
        if (!isGraphical) ReleaseHostObjectList(list);
        Assert(isGraphical, "A decal piece made an object that is not graphical (PadsLibPartDef)");
        Own(graphical.get());
        c_->AddSchObject(graphical.get());
    }
    ReleaseHostObjectList(list);
    return true;
}

bool TPartConversion::BuildGatePins(const TPadsLibGateDef& gate, TPadsLogicDecal& decal) {
    // Pins pair with terminals by position, the first pin with the first terminal. Surplus
    // terminals are ignored; three terminals for four pins fail before any pin is made.
    if (decal.TerminalCount() < static_cast<int>(gate.PinDefs.size())) return false;
    for (size_t k = 0; k < gate.PinDefs.size(); ++k) {
        const TPadsPinDef& def = *gate.PinDefs[k];
        ComPtr<ISch_Pin> pin = MakeObject<ISch_Pin>(server_, eSchPin);
        if (!pin) return false;
        if (!BuildPinGraphics(*decal.GetTerminal(static_cast<int>(k)), pin.get())) {
            // The pin has not joined the component yet, so nothing else would dispose of it.
            DestroyHostObject(server_, pin.get());
            return false;
        }
        const AnsiString designator = IntToStr(def.PinNumber);
        pin->SetState_Designator(AnsiToWide(designator));
        // An unnamed pin takes its number as its name: pin 7 is then called "7".
        pin->SetState_Name(AnsiToWide(def.PinName.empty() ? designator : def.PinName));
        pin->SetState_Electrical(def.ElectricalType());
        pin->SetState_SwapId_Pin(AnsiToWide(IntToStr(def.SwapNumber)));
        pin->SetState_ShowName(decal.NamesVisible());
        pin->SetState_ShowDesignator(decal.NumbersVisible());
        // The gate's swap group comes from the gate and is the same for all its pins, while the
        // pin's swap group comes from its own definition.
        pin->SetState_SwapId_Gate(AnsiToWide(IntToStr(gate.Value)));
        Own(pin.get());
        c_->AddSchObject(pin.get());
    }
    return true;
}

// Draws the terminal's pin decal around the terminal and replaces the decal's pin line with the
// host pin, which takes over its place, direction and length. Without a pin decal, or without such
// a line in it, the pin sits on the terminal with length 0 and orientation 0. A named decal that
// the library lacks is a failure.
bool TPartConversion::BuildPinGraphics(const TPadsLogicTerminal& terminal, ISch_Pin* pin) {
    const int32_t x = terminal.Position.X, y = terminal.Position.Y;
    const TLocation at{x, y};
    TLocation location = at;
    int32_t orientation = 0;
    double length = 0;
    if (!terminal.PinDecalName.empty()) {
        TPadsLogicDecal* pinDecal = def_.DecalLibrary ? def_.DecalLibrary->FindDecal(terminal.PinDecalName) : nullptr;
        if (!pinDecal) return false;
        TList list;
        if (!pinDecal->CreatePieceObjects(list, server_)) {
            ReleaseHostObjectList(list);
            return false;
        }
        // Must run before the loop, because it looks for a line end at (0, 0) and the loop moves
        // the pieces to the terminal.
        const int pinLine = FindPinLine(list);
        for (int i = 0; i < list.Count(); ++i) {
            auto* object = static_cast<ISch_BasicContainer*>(list.Items(i));
            ComPtr<ISch_GraphicalObject> graphical;
            if (!Supports<ISch_GraphicalObject>(object, graphical)) continue;
            // Moving first brings the decal's origin onto the terminal, which is then the fixed
            // point of each turn and mirror. The pin line's end at the origin therefore stays on
            // the terminal.
            graphical->MoveByXY(x, y);
            if (terminal.RotationFlag) graphical->RotateBy90(at, 1);
            // A half turn followed by a mirror flips about the other axis. When the second bit is
            // set as well, the two mirrors cancel and the half turn remains.
            if (terminal.OrientationBit1()) {
                graphical->RotateBy90(at, 2);
                graphical->Mirror(at);
            }
            if (terminal.OrientationBit2()) graphical->Mirror(at);
            // The line was moved and turned with the rest because its final ends are read below,
            // but it is not added: the host pin stands in for it.
            if (i == pinLine) continue;
            Own(graphical.get());
            c_->AddSchObject(graphical.get());
        }
        if (pinLine != -1) {
            ComPtr<ISch_Line> line;
            Supports<ISch_Line>(static_cast<ISch_BasicContainer*>(list.Items(pinLine)), line);
            TLocation far;
            line->GetState_Corner(far);
            // The end that is not on the terminal is wanted. If the corner is the terminal end,
            // the line's other end is taken.
            if (far == at) line->GetState_Location(far);
            // The vector runs from the far end to the terminal. With the terminal at (100, 50) and
            // the far end at (130, 50), dx is -30 and dy 0, which gives orientation 2, length 30
            // and location (130, 50). A slanted line falls through to orientation 0.
            const double dx = double(x) - far.X, dy = double(y) - far.Y;
            if (dx == 0 && dy > 0)
                orientation = 1;
            else if (dx < 0 && dy == 0)
                orientation = 2;
            else if (dx == 0 && dy < 0)
                orientation = 3;
            else
                orientation = 0;
            length = std::hypot(dx, dy);
            location = far;
            // The line never joined the component, so it is destroyed through the server.
            DestroyHostObject(server_, line.get());
        }
        ReleaseHostObjectList(list);
    }
    pin->SetState_Orientation(orientation);
    pin->SetState_Location(location);
    // The ends lie within the sheet's range, their distance perhaps not.
    pin->SetState_PinLength(static_cast<int32_t>(Round(std::min(length, 2147483647.0))));
    return true;
}

bool TPartConversion::AddHiddenPin(const TPadsLogicSignalPin& signalPin) {
    ComPtr<ISch_Pin> pin = MakeObject<ISch_Pin>(server_, eSchPin);
    if (!pin) return false;
    pin->SetState_Designator(AnsiToWide(IntToStr(signalPin.PinNumber)));
    pin->SetState_Name(AnsiToWide(signalPin.SignalName));
    pin->SetState_IsHidden(true);
    // Gates are parts 1 and up, so part 0 ties the pin to no single gate.
    pin->SetState_OwnerPartId(0);
    // The same value ElectricalType gives for pin type "P".
    pin->SetState_Electrical(7);
    pin->SetState_SwapId_Gate(WideString());
    pin->SetState_SwapId_Pin(WideString());
    c_->AddSchObject(pin.get());
    return true;
}

bool TPartConversion::AddHiddenPins() {
    // Stops at the first pin that cannot be made; those added before it stay.
    for (const TPadsLogicSignalPin* p : def_.SignalPins)
        if (!AddHiddenPin(*p)) return false;
    return true;
}

// The designator and the comment take their layout from the first decal named by the first gate.
// If the library lacks that one, the result is null and no later decal is tried.
TPadsLogicDecal* TPartConversion::FirstGateDecal() const {
    if (def_.GateDefs.empty() || def_.GateDefs[0]->DecalNames.Count() == 0 || !def_.DecalLibrary) return nullptr;
    return def_.DecalLibrary->FindDecal(def_.GateDefs[0]->DecalNames.Strings(0));
}

void TPartConversion::PlaceDesignator() {
    TPadsLogicDecal* decal = FirstGateDecal();
    if (!decal) return;
    ComPtr<ISch_Designator> designator;
    if (FAILED(c_->GetState_SchDesignator(*designator.put())) || !designator) return;
    // Without this label the designator keeps its placement and visibility, but its text is still
    // set below.
    if (TPadsLogicAttributeLabel* label = decal->FindLabel("REF-DES")) {
        label->ApplyTo(designator.get());
        designator->SetState_IsHidden(false);
    }
    // Set after ApplyTo, so the prefix stands whatever the label wrote. A prefix "U" gives "U?".
    designator->SetState_Text(AnsiToWide(GetPrefix(def_.LogicFamily) + "?"));
}

// Follows the same path as PlaceDesignator, with the part's name as the text.
void TPartConversion::PlaceComment() {
    TPadsLogicDecal* decal = FirstGateDecal();
    if (!decal) return;
    ComPtr<ISch_Parameter> comment;
    if (FAILED(c_->GetState_SchComment(*comment.put())) || !comment) return;
    if (TPadsLogicAttributeLabel* label = decal->FindLabel("PART-TYPE")) {
        label->ApplyTo(comment.get());
        comment->SetState_IsHidden(false);
    }
    comment->SetState_Text(AnsiToWide(def_.Name));
}

bool TPartConversion::AddParameters() {
    // Parameters are hidden and share the component's own location.
    TLocation location;
    c_->GetState_Location(location);
    for (const TPadsLogicAttribute* attribute : def_.Attributes) {
        // Compared without case. The description is set on the component and also added as an
        // ordinary parameter below.
        if (UpperCase(attribute->Name) == "DESCRIPTION")
            c_->SetState_ComponentDescription(AnsiToWide(attribute->Value));
        ComPtr<ISch_Parameter> parameter = MakeObject<ISch_Parameter>(server_, eSchParameter);
        if (!parameter) return false;
        attribute->WriteTo(parameter.get());
        parameter->SetState_IsHidden(true);
        parameter->SetState_Location(location);
        c_->AddSchObject(parameter.get());
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Pin definitions

bool TPadsPinDef::Parse(const AnsiString& text) {
    // "12.0.B.CLK" gives pin 12, swap 0, type "B" and name "CLK". Numbers go straight into the
    // fields, so when the swap field fails, PinNumber has already been changed.
    TStringTokenizer tokenizer;
    tokenizer.SetDelimiters(".");
    AnsiString field;
    tokenizer.FirstToken(text, field);
    if (field.empty() || !TryStrToInt(field, PinNumber)) return false;
    tokenizer.NextToken(field);
    if (field.empty() || !TryStrToInt(field, SwapNumber)) return false;
    tokenizer.NextToken(PinType);
    tokenizer.NextToken(PinName);
    return true;
}

// Type letters are compared with case. An empty or unlisted type gives 4.
int32_t TPadsPinDef::ElectricalType() const {
    if (PinType == "B") return 1;
    if (PinType == "C") return 3;
    if (PinType == "T") return 5;
    if (PinType == "P") return 7;
    return 4;
}

TPadsLibGateDef::~TPadsLibGateDef() {
    for (TPadsPinDef* p : PinDefs) delete p;
}

// ---------------------------------------------------------------------------
// Part definitions

TPadsLibPartDef::TPadsLibPartDef() {
    // Ignoring duplicates takes effect only in a sorted list, so the two settings belong together.
    DecalNames.SetDuplicates(dupIgnore);
    DecalNames.SetSorted(true);
}

TPadsLibPartDef::~TPadsLibPartDef() {
    for (auto* a : Attributes) delete a;
    for (auto* g : GateDefs) delete g;
    for (auto* s : SignalPins) delete s;
}

// Replaces the earlier names and stops at the first empty token. "SO14:DIP14:SO14" leaves DIP14
// and SO14.
void TPadsLibPartDef::SetDecalNames(const AnsiString& text) {
    DecalNames.Clear();
    TStringTokenizer tokenizer;
    tokenizer.SetDelimiters(":");
    AnsiString token;
    for (tokenizer.FirstToken(text, token); !token.empty(); tokenizer.NextToken(token)) DecalNames.Add(token);
}

// Deals the flat name list out to the pins, gate after gate, so the gates must be complete. With
// gates of 3 and 2 pins, the fourth name goes to the second gate's first pin. Unless the counts
// match exactly, the pins keep the names they have.
void TPadsLibPartDef::BuildPinNameTable() {
    size_t total = 0;
    for (const TPadsLibGateDef* g : GateDefs) total += g->PinDefs.size();
    if (total != static_cast<size_t>(PinNames.Count())) return;
    int k = 0;
    for (TPadsLibGateDef* g : GateDefs)
        for (TPadsPinDef* p : g->PinDefs) p->PinName = PinNames.Strings(k++);
}

// Counts the decals found for each gate and returns the number they agree on. Gates with 2 and 2
// give 2; gates with 2 and 3 give 1, and once it has dropped to 1 it stays there. While the count
// is still 0, the next gate's number is taken over.
int32_t TPadsLibPartDef::DisplayModeCount() const {
    if (!DecalLibrary) return 0;
    int32_t r = 0;
    for (const TPadsLibGateDef* g : GateDefs) {
        int32_t j = 0;
        for (int i = 0; i < g->DecalNames.Count(); ++i)
            if (DecalLibrary->FindDecal(g->DecalNames.Strings(i))) ++j;
        if (r == 0)
            r = j;
        else if (j != r)
            r = 1;
    }
    return r;
}

bool TPadsLibPartDef::ConvertToComponent(ISch_Component* component, ISch_ServerInterface* server) {
    if (!DecalLibrary || !component) return false;
    // The reference is kept in a local so that the server outlives the run, whether it was passed
    // in or fetched from the host.
    ComPtr<ISch_ServerInterface> s = server ? ComPtr<ISch_ServerInterface>(server) : GetSchServer();
    return TPartConversion(*this, component, s.get()).Run();
}
