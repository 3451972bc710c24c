/*
 * Calls the PCB module's functions through a table of addresses and converts lengths between mils,
 * millimetres and board units. BindPcbApi fills the table by name; a wrapper then fetches its
 * entry and calls it, or answers a fixed fallback when the entry is missing. Binding must come
 * first, since until then the slots are empty and the fallbacks apply. The length functions use no
 * part of the table: they share a scale of 10000 units to the mil, and the parser and the
 * formatters both build on it.
 */
#include "BarbicanPcbApi.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "DynLib.h"

namespace barbican {
namespace {

void* gModule = nullptr;
// Slot i belongs to PcbEntryNames[i]; a null slot is an entry that isn't bound.
void* gSlots[cPcbEntryCount] = {};

// The comparison respects letter case, and an unknown name gives -1, which PcbSlotAt turns into
// nullptr.
int SlotOf(const char* name) {
    for (int i = 0; i < cPcbEntryCount; ++i)
        if (std::strcmp(PcbEntryNames[i], name) == 0) return i;
    return -1;
}

// The slot of one entry, found once by its name.
#define BARBICAN_AT(TYPE, NAME)                                      \
    ([]() -> TYPE {                                                  \
        static const int slot = SlotOf("PcbApi_" #NAME);             \
        return slot < 0 ? nullptr : reinterpret_cast<TYPE>(gSlots[slot]); \
    }())

// Rounds to the nearest integer, halves to even.
double RoundEven(double v) { return std::nearbyint(v); }

// Decimal places of the length texts, worked out as the number of times
// 1000 and 100000 divide by 10 while they stay above 9.
int Places(int value) {
    // 1000 goes to 100, 10 and 1, which makes 3 places for mils; 100000 makes 5 for millimetres.
    int n = 0;
    while (value > 9) {
        value /= 10;
        ++n;
    }
    return n;
}
const int kMilPlaces = Places(1000);
const int kMmPlaces = Places(100000);

double RoundFraction(double value, int places) {
    // Only the fraction is scaled and rounded. The cut is toward zero, so the sign stays with both
    // parts: -1.23456 at 3 places splits into -1 and -0.23456 and gives -1.235.
    double whole = std::trunc(value);
    double scale = std::pow(10.0, places);
    return whole + RoundEven((value - whole) * scale) / scale;
}

std::string Format(double value, int places, const char* unit) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", places, value);
    std::string s = buffer;
    // Zeros are cut only behind a decimal point, or "100" would shrink to "1". So "2.500" becomes
    // "2.5" and "10.000" becomes "10".
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    // A tiny negative length such as -1 unit prints as "-0.000" in mils and is trimmed to "-0".
    if (s == "-0") s = "0";
    return s + unit;
}

}  // namespace

// Looks the module up among those already loaded and doesn't load it. Each call refills the whole
// table, and without the module every slot becomes null.
void BindPcbApi() {
    gModule = GetModuleHandle("QelPcb.dll");
    for (int i = 0; i < cPcbEntryCount; ++i) gSlots[i] = gModule ? GetProcAddress(gModule, PcbEntryNames[i]) : nullptr;
}

void* PcbSlotByName(const char* name) { return PcbSlotAt(SlotOf(name)); }
int PcbSlotIndex(const char* name) { return SlotOf(name); }
void* PcbSlotAt(int slot) { return slot < 0 || slot >= cPcbEntryCount ? nullptr : gSlots[slot]; }

int32_t PcbSlotTotal() { return cPcbEntryCount; }
int32_t PcbBoundCount() {
    int32_t n = 0;
    for (void* s : gSlots) n += s != nullptr;
    return n;
}
void* PcbModule() { return gModule; }

PcbHandle PcbApi_GetCurrentBoardHandle() {
    // BARBICAN_AT remembers only the slot number, once for each place it is used. The address is
    // read from gSlots on every call, so a later BindPcbApi takes effect here.
    auto f = BARBICAN_AT(PcbHandle (*)(), GetCurrentBoardHandle);
    return f ? f() : nullptr;
}

void PcbApi_Percent_Init(const std::string& title, int32_t total) {
    auto f = BARBICAN_AT(void (*)(const PcbShortString*, int32_t), Percent_Init);
    if (!f) return;
    // The entry gets a pointer to this local copy, which lives only until the call returns.
    PcbShortString caption = PcbShortString::From(title);
    f(&caption, total);
}

void PcbApi_Percent_Update() {
    if (auto f = BARBICAN_AT(void (*)(), Percent_Update)) f();
}

void PcbApi_Percent_Finish() {
    if (auto f = BARBICAN_AT(void (*)(), Percent_Finish)) f();
}

int32_t PcbApi_AddObjectToContainer(PcbHandle container, PcbHandle object) {
    auto f = BARBICAN_AT(int32_t (*)(PcbHandle, PcbHandle), AddObjectToContainer);
    // A missing entry gives 0, which the caller can't tell from a 0 answered by the entry itself.
    return f ? f(container, object) : 0;
}

int32_t PcbApi_EventRouter_SendMessage(PcbHandle source, PcbHandle destination, uint16_t code, PcbHandle data) {
    auto f = BARBICAN_AT(int32_t (*)(PcbHandle, PcbHandle, uint16_t, PcbHandle), EventRouter_SendMessage);
    return f ? f(source, destination, code, data) : 0;
}

PcbHandle PcbApi_CreateIterator(PcbHandle container, uint8_t kind) { return PcbApi_CreateIterator(container, kind, 0, 0); }

PcbHandle PcbApi_CreateIterator(PcbHandle container, uint8_t kind, uint8_t method, uint32_t layer) {
    auto f = BARBICAN_AT(PcbHandle (*)(PcbHandle, uint8_t, uint8_t, uint32_t), CreateIterator);
    return f ? f(container, kind, method, layer) : nullptr;
}

// A missing entry answers 1 and leaves the outputs untouched. PcbApi_QueryNetName accepts only 0
// as success, so 1 counts there as a failure.
int32_t PcbApi_QueryManualFromTo(uint8_t d, PcbHandle h, uint16_t* word, PcbShortString* a, PcbShortString* b,
                                 PcbShortString* c, int32_t* value) {
    auto f = BARBICAN_PCB(QueryManualFromTo);
    return f ? f(d, h, word, a, b, c, value) : 1;
}

int32_t PcbApi_GetMemberFromClassAt(PcbHandle h, int32_t index, PcbShortString* member) {
    auto f = BARBICAN_PCB(GetMemberFromClassAt);
    return f ? f(h, index, member) : 1;
}

int32_t PcbApi_AddMemberToClass(PcbHandle h, const PcbShortString* member) {
    auto f = BARBICAN_PCB(AddMemberToClass);
    return f ? f(h, member) : 1;
}

int32_t PcbApi_RemoveAllMembersFromClass(PcbHandle h) {
    auto f = BARBICAN_PCB(RemoveAllMembersFromClass);
    return f ? f(h) : 1;
}

int32_t PcbApi_QueryPadstack(uint8_t d, PcbHandle h, PcbShortString* name) {
    auto f = BARBICAN_PCB(QueryPadstack);
    return f ? f(d, h, name) : 1;
}

int32_t PcbApi_QueryShapeInPadstack(uint8_t d, PcbHandle h, uint8_t layer, uint8_t& shape, int32_t& xSize,
                                    int32_t& ySize) {
    auto f = BARBICAN_PCB(QueryShapeInPadstack);
    const int32_t r = f ? f(d, h, layer, &shape, &xSize, &ySize) : 1;
    // On a fetch that answers 1, by the entry or for want of it, shape is reset so that no stale
    // value is read. In other modes shape is the caller's input and stays; the sizes are never
    // reset.
    if (r == 1 && d == cPcbFetch) shape = 0;
    return r;
}

// A fixed answer: no slot is looked up and no object is asked.
int32_t PcbApi_QueryPad_ExternalPadstack() { return 1; }

PcbHandle PcbApi_CreateObject(uint8_t kind) {
    auto f = BARBICAN_PCB(CreateObject);
    return f ? f(kind) : nullptr;
}

PcbHandle PcbApi_CreateRuleObject(uint8_t kind) {
    auto f = BARBICAN_PCB(CreateRuleObject);
    return f ? f(kind) : nullptr;
}

PcbHandle PcbApi_CreateClassObject(uint8_t kind) {
    auto f = BARBICAN_PCB(CreateClassObject);
    return f ? f(kind) : nullptr;
}

uint8_t PcbApi_GetObjectIdFromObjectHandle(PcbHandle h) {
    auto f = BARBICAN_PCB(GetObjectIdFromObjectHandle);
    // A null handle gives 0 without calling the entry, the same answer as for a missing entry.
    return f && h ? f(h) : 0;
}

int32_t PcbApi_DeleteObjectFromContainer(PcbHandle container, PcbHandle object) {
    auto f = BARBICAN_PCB(DeleteObjectFromContainer);
    return f ? f(container, object) : 0;
}

int32_t PcbApi_QueryObjectBoundingRectangle(PcbHandle h, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) {
    auto f = BARBICAN_PCB(QueryObjectBoundingRectangle);
    return f ? f(h, &x1, &y1, &x2, &y2) : 0;
}

// Without the entry the answer is nullptr, so a loop that runs until nullptr ends at once.
PcbHandle PcbApi_GetFirstObject(PcbHandle iterator) {
    auto f = BARBICAN_AT(PcbHandle (*)(PcbHandle), GetFirstObject);
    return f ? f(iterator) : nullptr;
}

PcbHandle PcbApi_GetNextObject(PcbHandle iterator) {
    auto f = BARBICAN_AT(PcbHandle (*)(PcbHandle), GetNextObject);
    return f ? f(iterator) : nullptr;
}

void PcbApi_DestroyIterator(PcbHandle iterator) {
    if (auto f = BARBICAN_AT(PcbHandle (*)(PcbHandle), DestroyIterator)) f(iterator);
}

int32_t PcbApi_QueryNetName(PcbHandle net, std::string& name) {
    // Cleared first, so after any failure the name is empty and not the caller's old text. The
    // entry also fills the word, byte and number below, which are dropped.
    name.clear();
    auto f = BARBICAN_AT(int32_t (*)(uint8_t, PcbHandle, uint16_t*, PcbShortString*, uint8_t*, int32_t*), QueryNet);
    if (!f) return 1;
    uint16_t word = 0;
    PcbShortString text = PcbShortString::From("");
    uint8_t netByte = 0;
    int32_t netValue = 0;
    int32_t r = f(cPcbFetch, net, &word, &text, &netByte, &netValue);
    if (r == 0) name = text.Str();
    return r;
}

int32_t PcbApi_QueryBoardLayerPairsCount(PcbHandle board, int32_t& count) {
    auto f = BARBICAN_AT(int32_t (*)(PcbHandle, int32_t*, uint8_t), QueryBoardLayerPairsCount);
    if (!f) return 1;
    // The mode goes last here, while QueryNet takes it first. Without the entry count keeps its
    // old value.
    return f(board, &count, cPcbFetch);
}

// ---------------------------------------------------------------------------

double MilToUnits(double value) { return value * 10000.0; }
// One mil is 0.0254 mm, so 1 mm is about 393700.79 units and 25.4 mm are 10000000.
double MmToUnits(double value) { return value * 10000.0 / 0.0254; }
// The caller must keep the result within int32_t, about 214748 mil either way, because the cast
// doesn't check; ParseLength tests the range itself. Halves go to the even neighbour: 2.5 units
// give 2 and 3.5 give 4.
int32_t MilToUnitsRounded(double value) { return static_cast<int32_t>(RoundEven(MilToUnits(value))); }
int32_t MmToUnitsRounded(double value) { return static_cast<int32_t>(RoundEven(MmToUnits(value))); }
double UnitsToMil(int32_t units) { return RoundFraction(units / 10000.0, kMilPlaces); }
// Five places hide the rounding to whole units: 1 mm is stored as 393701 units, reads back as
// 1.00000054 and rounds to 1.
double UnitsToMm(int32_t units) { return RoundFraction(units * 0.0254 / 10000.0, kMmPlaces); }
std::string FormatMil(int32_t units) { return Format(UnitsToMil(units), kMilPlaces, "mil"); }
std::string FormatMm(int32_t units) { return Format(UnitsToMm(units), kMmPlaces, "mm"); }
std::string FormatLength(int32_t units, bool imperial) { return imperial ? FormatMil(units) : FormatMm(units); }

// Changes the text: it is upper-cased and cut from the unit on, so anything behind the unit goes
// too. "12.5mil" leaves "12.5" and answers true; without a unit the text keeps its length and the
// default decides.
bool SplitUnitSuffix(std::string& text, bool defaultImperial) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (size_t at = text.find("MM"); at != std::string::npos) {
        text.erase(at);
        return false;
    }
    if (size_t at = text.find("MIL"); at != std::string::npos) {
        text.erase(at);
        return true;
    }
    return defaultImperial;
}

void ParseLength(const std::string& text, int32_t& units, bool& imperial) {
    units = 0;
    std::string s;
    for (char c : text)
        if (c != ' ') s += c;
    // Empty text or text that starts with a letter gives 0 units and leaves imperial as it was.
    if (s.empty() || (s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z')) return;
    // The caller's current unit is the default for a bare number. "2.54 mm" loses its blank,
    // becomes "2.54" with false, and ends as 1000000 units.
    const bool isImperial = SplitUnitSuffix(s, imperial);
    // A number that does not read (or is out of range) gives 0 in its unit.
    char* end = nullptr;
    double value = std::strtod(s.c_str(), &end);
    if (end == s.c_str() || !std::isfinite(value)) value = 0;
    double u = isImperial ? MilToUnits(value) : MmToUnits(value);
    // The test must precede the cast, since converting a double outside int32_t is undefined.
    // 300000 mil would be 3000000000 units and gives 0, yet imperial is still set from the text.
    if (u > 2147483647.0 || u < -2147483648.0) u = 0;
    units = static_cast<int32_t>(RoundEven(u));
    imperial = isImperial;
}

}  // namespace barbican
