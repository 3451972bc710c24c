// Barbican's view of the host's flat PCB library "QelPcb.dll": its own slot
// table over the library's entry names, bound by name from the already
// loaded library, with the neutral answers of the older loader; and the
// length units and length texts of the object model.
#pragma once

#include <cstdint>
#include <string>

#include "RT_PcbApi.h"

namespace barbican {

constexpr int cPcbEntryCount = 225;
extern const char* const PcbEntryNames[cPcbEntryCount];

void BindPcbApi();
// The address in the slot of an entry name, or nullptr; the slot of a name
// (-1 for none) and the address in a slot.
void* PcbSlotByName(const char* name);
int PcbSlotIndex(const char* name);
void* PcbSlotAt(int slot);
// The entry's function (typed as in the host's table), or nullptr when the
// library or the entry is missing; the slot is found once per call site.
#define BARBICAN_PCB(NAME)                                                              \
    ([]() -> ::PcbApi_##NAME##_t {                                                      \
        static const int slot = barbican::PcbSlotIndex("PcbApi_" #NAME);               \
        return reinterpret_cast<::PcbApi_##NAME##_t>(barbican::PcbSlotAt(slot));        \
    }())
int32_t PcbSlotTotal();
int32_t PcbBoundCount();  // slots holding an address
void* PcbModule();

// The wrappers of this callers; a missing entry answers neutrally.
PcbHandle PcbApi_GetCurrentBoardHandle();
void PcbApi_Percent_Init(const std::string& title, int32_t total);
void PcbApi_Percent_Update();
void PcbApi_Percent_Finish();
int32_t PcbApi_AddObjectToContainer(PcbHandle container, PcbHandle object);
int32_t PcbApi_EventRouter_SendMessage(PcbHandle source, PcbHandle destination, uint16_t code, PcbHandle data);
PcbHandle PcbApi_CreateIterator(PcbHandle container, uint8_t kind);
PcbHandle PcbApi_GetFirstObject(PcbHandle iterator);
PcbHandle PcbApi_GetNextObject(PcbHandle iterator);
void PcbApi_DestroyIterator(PcbHandle iterator);
int32_t PcbApi_QueryNetName(PcbHandle net, std::string& name);  // 0 on success
// Answers 1 with the library absent.
int32_t PcbApi_QueryBoardLayerPairsCount(PcbHandle board, int32_t& count);
// The other entries whose neutral answer is 1.
int32_t PcbApi_QueryManualFromTo(uint8_t d, PcbHandle h, uint16_t* word, PcbShortString* a, PcbShortString* b,
                                 PcbShortString* c, int32_t* value);
int32_t PcbApi_GetMemberFromClassAt(PcbHandle h, int32_t index, PcbShortString* member);
int32_t PcbApi_AddMemberToClass(PcbHandle h, const PcbShortString* member);
int32_t PcbApi_RemoveAllMembersFromClass(PcbHandle h);
int32_t PcbApi_QueryPadstack(uint8_t d, PcbHandle h, PcbShortString* name);
// Clears Shape when a read answers 1.
int32_t PcbApi_QueryShapeInPadstack(uint8_t d, PcbHandle h, uint8_t layer, uint8_t& shape, int32_t& xSize,
                                    int32_t& ySize);
// Bound, never called: always 1.
int32_t PcbApi_QueryPad_ExternalPadstack();
PcbHandle PcbApi_CreateObject(uint8_t kind);
PcbHandle PcbApi_CreateRuleObject(uint8_t kind);
PcbHandle PcbApi_CreateClassObject(uint8_t kind);
uint8_t PcbApi_GetObjectIdFromObjectHandle(PcbHandle h);
int32_t PcbApi_DeleteObjectFromContainer(PcbHandle container, PcbHandle object);
PcbHandle PcbApi_CreateIterator(PcbHandle container, uint8_t kind, uint8_t method, uint32_t layer);
int32_t PcbApi_QueryObjectBoundingRectangle(PcbHandle h, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2);

// --- lengths: host units are 1/10000 mil
double MilToUnits(double value);
double MmToUnits(double value);
int32_t MilToUnitsRounded(double value);
int32_t MmToUnitsRounded(double value);
double UnitsToMil(int32_t units);
double UnitsToMm(int32_t units);
std::string FormatMil(int32_t units);
std::string FormatMm(int32_t units);
std::string FormatLength(int32_t units, bool imperial);
// Upper-cases text and cuts a "MM" or "MIL" suffix off; answers imperial.
bool SplitUnitSuffix(std::string& text, bool defaultImperial);
void ParseLength(const std::string& text, int32_t& units, bool& imperial);

}  // namespace barbican
