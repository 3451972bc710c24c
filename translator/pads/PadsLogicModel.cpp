/*
 * Stores PADS Logic sheets with their part types, placed parts, buses, references and connections,
 * and answers lookups on them. Containers own their children through raw pointers: adding an
 * object hands it over, and the container's destructor deletes it. Gates, points and connections
 * need a count or a reservation before entries are set, while other items are simply appended.
 * Access by index asserts its range, except that GetDecalName falls back to the first name.
 * Searches by name report a miss with nil, -1 or an empty string.
 */
#include "PadsLogicModel.h"

#include <cstring>

#include "SchInterfaces.h"

namespace {

// The family table, in the order of its names. Plain constant data, so that
// it is there before any start-up code asks for it.
struct TFamilyPrefix {
    const char* Family;
    const char* Prefix;
};
// Several families share a prefix, EDG and POT both giving P for instance, so a prefix cannot be
// turned back into its family.
constexpr TFamilyPrefix kFamilies[] = {
    {"ANA", "B"}, {"BGA", "U"}, {"BPF", "U"}, {"BQF", "U"}, {"CAP", "C"}, {"CFP", "U"}, {"CLC", "U"},
    {"CMO", "U"}, {"CON", "J"}, {"CQF", "U"}, {"DIE", "U"}, {"DIO", "D"}, {"DIP", "U"}, {"ECL", "U"},
    {"EDG", "P"}, {"FLP", "U"}, {"FUS", "F"}, {"HMO", "U"}, {"HOL", "X"}, {"IND", "L"}, {"LCC", "U"},
    {"MOS", "U"}, {"OSC", "Y"}, {"PFP", "U"}, {"PGA", "U"}, {"PLC", "U"}, {"POT", "P"}, {"PQF", "U"},
    {"PSO", "U"}, {"QFJ", "U"}, {"QFP", "U"}, {"RES", "R"}, {"RLY", "K"}, {"SCR", "SC"}, {"SKT", "U"},
    {"SOI", "U"}, {"SOJ", "U"}, {"SOP", "U"}, {"SSO", "U"}, {"SWI", "S"}, {"TQF", "U"}, {"TRX", "Q"},
    {"TSO", "U"}, {"TTL", "U"}, {"VPN", "V"}, {"VSO", "U"}, {"XFR", "T"}, {"ZEN", "Z"},
};

}  // namespace

// Compares the whole family name, so a longer word that merely starts with a table entry finds
// nothing.
AnsiString GetPrefix(const AnsiString& family) {
    for (const TFamilyPrefix& f : kFamilies)
        if (SameText(family, f.Family)) return f.Prefix;
    return AnsiString();
}

bool TPadsLogicAttribute::WriteTo(ISch_Parameter* parameter) const {
    if (!parameter) return true;
    parameter->SetState_Name(AnsiToWide(Name));
    // An empty value leaves the parameter's present text alone instead of clearing it.
    if (!Value.empty()) parameter->SetState_Text(AnsiToWide(Value));
    return true;
}

// ---------------------------------------------------------------------------
// Part types, gates and pins

void TPadsLogicGatePin::SetPinType(const AnsiString& word) {
    // The position of a letter is the stored type, so the order must not change: S is 0, B is 1, Z
    // is 6 and U is 9.
    static const char kTypes[] = "SBCOTLZPGU";
    if (word.size() != 1) return;
    const char* at = std::strchr(kTypes, word[0]);
    // strchr also finds the closing zero of the string. Testing *at keeps a word made of one zero
    // character from becoming type 10.
    if (at && *at) PinType = static_cast<uint8_t>(at - kTypes);
}

TPadsLogicGate::~TPadsLogicGate() {
    for (TPadsLogicGatePin* p : Pins) delete p;
}

// With two names, index 2 or -1 gives the first one; with no names at all the result is empty.
AnsiString TPadsLogicGate::GetDecalName(int index) const {
    if (index < 0 || index >= DecalNames.Count()) return FirstDecalName();
    return DecalNames.Strings(index);
}

TPadsLogicGatePin* TPadsLogicGate::GetPin(int index) const {
    Assert(index >= 0 && index < PinCount(), "TPadsLogicGate.GetPin index is out of range.");
    return Pins[static_cast<size_t>(index)];
}

// Slots of gates that never arrived are nil, which delete accepts.
TPadsLogicPartTypeDefinition::~TPadsLogicPartTypeDefinition() {
    for (TPadsLogicGate* g : Gates) delete g;
    for (TPadsLogicSignalPin* p : SignalPins) delete p;
}

// Records only the announced number and makes no slots. GateCount can thus exceed Gates.size(), so
// loops up to GateCount must fetch through GetGate rather than index Gates.
void TPadsLogicPartTypeDefinition::SetGateCount(int count) { gateCount_ = count < 0 ? 0 : count; }

// Needs SetGateCount first, and takes ownership of the gate. With four gates announced and gate 2
// arriving first, Gates grows to three slots, of which 0 and 1 stay nil until their gates come.
void TPadsLogicPartTypeDefinition::SetGate(int index, TPadsLogicGate* gate) {
    Assert(index >= 0 && index < gateCount_, "TPadsLogicPartTypeDefinition.SetGate index is out of range.");
    // Slots are made as gates arrive, so that an announced count the file
    // does not hold costs nothing.
    if (static_cast<size_t>(index) >= Gates.size()) Gates.resize(static_cast<size_t>(index) + 1, nullptr);
    // Runs after the resize, so the slot exists; a gate set earlier at the same index is deleted
    // here.
    delete Gates[static_cast<size_t>(index)];
    Gates[static_cast<size_t>(index)] = gate;
}

// The assertion checks the announced count and the second test the slots really made. An announced
// gate beyond the last one set therefore gives nil, and callers have to test for it.
TPadsLogicGate* TPadsLogicPartTypeDefinition::GetGate(int index) const {
    Assert(index >= 0 && index < gateCount_, "TPadsLogicPartTypeDefinition.GetGate index is out of range.");
    return static_cast<size_t>(index) < Gates.size() ? Gates[static_cast<size_t>(index)] : nullptr;
}

// Ignores case and gives the position of the first match, so a later duplicate is never reported.
int TPadsLogicPartTypeDefinition::FindPinName(const AnsiString& name) const {
    for (int i = 0; i < PinNames.Count(); ++i)
        if (SameText(PinNames.Strings(i), name)) return i;
    return -1;
}

// Names every signal pin with the number, but only the first such pin in each gate. The break
// leaves just the inner loop, so the remaining gates are still searched. A number found nowhere
// changes nothing, and the PinNames list is not touched.
void TPadsLogicPartTypeDefinition::AssignPinName(int32_t pinNumber, const AnsiString& name) {
    for (TPadsLogicSignalPin* p : SignalPins)
        if (p->PinNumber == pinNumber) p->PinName = name;
    for (TPadsLogicGate* g : Gates) {
        // Announced gates that were not read leave nil slots among the others.
        if (!g) continue;
        for (TPadsLogicGatePin* p : g->Pins)
            if (p->PinNumber == pinNumber) {
                p->PinName = name;
                break;
            }
    }
}

// ---------------------------------------------------------------------------
// Part instances

TPadsLogicPartInstance::TPadsLogicPartInstance()
    : Font1(new TPadsLogicFontInfo), Font2(new TPadsLogicFontInfo) {}

TPadsLogicPartInstance::~TPadsLogicPartInstance() {
    for (auto* l : Labels) delete l;
    for (auto* a : Attributes) delete a;
    for (auto* p : Pins) delete p;
}

// Ignores case, unlike TPadsLogicDecal::FindLabel, so the same name may be found on a part and
// missed on its decal. The first match wins.
TPadsLogicAttributeLabel* TPadsLogicPartInstance::FindLabel(const AnsiString& attributeName) const {
    for (auto* l : Labels)
        if (SameText(l->AttributeName, attributeName)) return l;
    return nullptr;
}

// The label stays owned by the part, so the caller must not delete it.
TPadsLogicAttributeLabel* TPadsLogicPartInstance::GetLabel(int index) const {
    Assert(index >= 0 && index < static_cast<int>(Labels.size()), "TPadsLogicPartInstance.GetLabel index is out of range.");
    return Labels[static_cast<size_t>(index)];
}

TPadsLogicAttribute* TPadsLogicPartInstance::GetAttribute(int index) const {
    Assert(index >= 0 && index < static_cast<int>(Attributes.size()),
           "TPadsLogicPartInstance.GetAttribute index is out of range.");
    return Attributes[static_cast<size_t>(index)];
}

TPadsLogicPartInstancePin* TPadsLogicPartInstance::GetPin(int index) const {
    Assert(index >= 0 && index < static_cast<int>(Pins.size()), "TPadsLogicPartInstance.GetPin index is out of range.");
    return Pins[static_cast<size_t>(index)];
}

// AttributeCount is a stored number that is not tied to the size of Attributes. It may be asked
// for only while HasListedAttributes is false; otherwise the size of Attributes is the count.
int32_t TPadsLogicPartInstance::GetStoredAttributeCount() const {
    Assert(AttributesNotListed, "TPadsLogicPartInstance.GetStoredAttributeCount: the attributes are listed.");
    return AttributeCount;
}

// ---------------------------------------------------------------------------
// Buses, references, connections

void TPadsLogicBus::SetPoint(int index, const TPadsLogicPoint& point) {
    // SetPointCount must have made the slot, because setting a point does not extend the bus.
    Assert(index >= 0 && index < static_cast<int>(Points.size()), "TPadsLogicBus.SetPoint index is out of range.");
    Points[static_cast<size_t>(index)] = point;
}

TPadsLogicPoint TPadsLogicBus::GetPoint(int index) const {
    Assert(index >= 0 && index < static_cast<int>(Points.size()), "TPadsLogicBus.GetPoint index is out of range.");
    return Points[static_cast<size_t>(index)];
}

// Compares whole symbol names without case, so $gnd_syms is not plain while $GND_SYMS2 is.
bool TPadsLogicOffPageReference::IsPlainReference() const {
    for (const char* symbol : {"$PWR_SYMS", "$GND_SYMS", "$OSR_SYMS", "@TERM"})
        if (SameText(SymbolName, symbol)) return false;
    return true;
}

TPadsLogicConnection::~TPadsLogicConnection() {
    for (auto* a : Attributes) delete a;
}

// Takes ownership. Refusing nil here lets readers of Attributes use the entries without a test.
void TPadsLogicConnection::AddAttribute(TPadsLogicAttribute* attribute) {
    Assert(attribute != nullptr, "TPadsLogicConnection.AddAttribute: no attribute.");
    Attributes.push_back(attribute);
}

// The comparison is exact although SharesEndWith ignores case, so R1.1 and r1.1 are kept as two
// ends. Names stay in the order they first came.
void TPadsLogicConnection::AddEnd(const AnsiString& name) {
    for (const AnsiString& e : Ends)
        if (e == name) return;
    Ends.push_back(name);
}

// Like the bus, the connection needs SetPointCount before its points can be set.
void TPadsLogicConnection::SetPoint(int index, const TPadsLogicPoint& point) {
    Assert(index >= 0 && index < static_cast<int>(Points.size()), "TPadsLogicConnection.SetPoint index is out of range.");
    Points[static_cast<size_t>(index)] = point;
}

AnsiString TPadsLogicConnection::GetEnd(int index) const {
    Assert(index >= 0 && index < static_cast<int>(Ends.size()), "TPadsLogicConnection.GetEnd index is out of range.");
    return Ends[static_cast<size_t>(index)];
}

TPadsLogicPoint TPadsLogicConnection::GetPoint(int index) const {
    Assert(index >= 0 && index < static_cast<int>(Points.size()), "TPadsLogicConnection.GetPoint index is out of range.");
    return Points[static_cast<size_t>(index)];
}

// Tries each pair and stops at the first match: ends {R1.1, U2.3} and {u2.3} share one. A
// connection without ends shares nothing.
bool TPadsLogicConnection::SharesEndWith(const TPadsLogicConnection& other) const {
    for (const AnsiString& a : Ends)
        for (const AnsiString& b : other.Ends)
            if (SameText(a, b)) return true;
    return false;
}

// ---------------------------------------------------------------------------
// Sheets

TPadsLogicSheet::~TPadsLogicSheet() {
    for (auto* o : Texts) delete o;
    for (auto* o : Lines) delete o;
    for (auto* o : Decals) delete o;
    for (auto* o : PartTypes) delete o;
    for (auto* o : Parts) delete o;
    for (auto* o : Buses) delete o;
    for (auto* o : OffPageReferences) delete o;
    for (auto* o : TieDots) delete o;
    // Reserved slots that were never filled are nil, and deleting them has no effect.
    for (auto* o : Connections) delete o;
    for (auto* o : NetNames) delete o;
}

// Adds to the room already there, so reserving 3 and then 2 gives 5 slots. LastConnection does not
// move, which keeps the new nil slots out of ConnectionCount. Zero or a negative count does
// nothing.
void TPadsLogicSheet::ReserveConnections(int count) {
    if (count > 0) Connections.resize(Connections.size() + static_cast<size_t>(count), nullptr);
}

// Fills the next free slot and takes ownership. LastConnection starts at -1, so the first
// connection lands in slot 0; once the reserved slots are used up, the assertion fails.
void TPadsLogicSheet::AddConnection(TPadsLogicConnection* connection) {
    Assert(static_cast<size_t>(LastConnection + 1) < Connections.size(),
           "TPadsLogicSheet.AddConnection: no room reserved.");
    Connections[static_cast<size_t>(++LastConnection)] = connection;
}

namespace {
// Shared range check of the getters below; the message is passed in so that a failure names the
// getter that was called.
template <class T>
T* At(const std::vector<T*>& items, int index, const char* message) {
    Assert(index >= 0 && index < static_cast<int>(items.size()), message);
    return items[static_cast<size_t>(index)];
}
}  // namespace

TPadsLogicPartTypeDefinition* TPadsLogicSheet::GetPartType(int index) const {
    return At(PartTypes, index, "TPadsLogicSheet.GetPartType index is out of range.");
}
TPadsLogicPartInstance* TPadsLogicSheet::GetPart(int index) const {
    return At(Parts, index, "TPadsLogicSheet.GetPart index is out of range.");
}
TPadsLogicBus* TPadsLogicSheet::GetBus(int index) const {
    return At(Buses, index, "TPadsLogicSheet.GetBus index is out of range.");
}
TPadsLogicOffPageReference* TPadsLogicSheet::GetOffPageReference(int index) const {
    return At(OffPageReferences, index, "TPadsLogicSheet.GetOffPageReference index is out of range.");
}
TPadsLogicTieDot* TPadsLogicSheet::GetTieDot(int index) const {
    return At(TieDots, index, "TPadsLogicSheet.GetTieDot index is out of range.");
}
TPadsLogicConnection* TPadsLogicSheet::GetConnection(int index) const {
    // Checks against LastConnection and not the vector's size as At would, because reserved slots
    // past it are still nil.
    Assert(index >= 0 && index <= LastConnection, "TPadsLogicSheet.GetConnection index is out of range.");
    return Connections[static_cast<size_t>(index)];
}

// Looks through this sheet alone and returns the first of equal names, which the sheet still owns.
TPadsLogicPartTypeDefinition* TPadsLogicSheet::FindPartType(const AnsiString& name) const {
    for (auto* p : PartTypes)
        if (p->Name == name) return p;
    return nullptr;
}

// Searches the decals stored with this sheet; the lists in TPadsSchDecalLibrary are not consulted.
TPadsLogicDecal* TPadsLogicSheet::FindDecal(const AnsiString& name) const {
    for (auto* d : Decals)
        if (d->Name == name) return d;
    return nullptr;
}
