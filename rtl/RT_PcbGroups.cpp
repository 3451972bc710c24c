/*
 * Exchanges components, nets, object classes and from-tos with the host. Each Exchange moves the
 * bit fields first and then the records of its class, in the direction given. An object class also
 * carries a member list, which a store rebuilds entry by entry and a fetch reads by index. The net
 * search walks a host iterator and fetches each net through the same Exchange until a name
 * matches.
 */
#include "RT_PcbGroups.h"

#include <memory>

#include "RT_PcbBinding.h"

// --- component -------------------------------------------------------------

TPcbComponent::TPcbComponent(PcbHandle handle) : TPcbGroupObject(handle) { ObjectKind = eComponentObject; }

int32_t TPcbComponent::Exchange(uint8_t d) {
    ExchangeBitFields(d);
    Pcb_QueryComponentChannelOffset(d, Handle, &ChannelOffset);
    Pcb_QueryComponentKind(d, Handle, &ComponentKind);
    // The host call takes the layer as a legacy byte, so Layer is converted before it and
    // converted back after it. Both steps run in either direction, so Layer also makes the round
    // trip on a store.
    uint8_t legacy = LayerToLegacy(Layer);
    int32_t result = Pcb_QueryComponent(d, Handle, &StateFlags, &ObjectWord, &legacy, &Moveable, &NameText, &CommentText,
                                        PcbText(Pattern, PatternLength), &NameOn, &CommentOn, &X, &Y, &ComponentValue1,
                                        &Rotation, &ComponentByte1);
    Layer = LegacyLayerToLayer(legacy);
    Pcb_QueryComponentEx(d, Handle, &ComponentExValue1, &ComponentExByte1, &ComponentExByte2, &ComponentExValue2);
    Pcb_QueryComponentSourceLinks(d, Handle, PcbText(SourceLink1), PcbText(SourceLink2), PcbText(SourceLink3),
                                  PcbText(SourceLink4), PcbText(SourceLink5), PcbText(SourceLink6),
                                  PcbText(SourceLink7), PcbText(SourceLink8));
    Pcb_QueryDefaultPCB3DModel(d, Handle, PcbText(Default3DModel));
    // Reports the main component record only; the results of the other calls are dropped.
    return result;
}

// NameText is only a handle, so each call wraps and fetches the text object anew.
ShortString TPcbComponent::GetName() {
    ShortString name;
    GetPCBObjectText(NameText, name);
    return name;
}

double TPcbComponent::GetRotation() { return Rotation; }

// --- net -------------------------------------------------------------------

TPcbNet::TPcbNet(PcbHandle handle) : TPcbGroupObject(handle) { ObjectKind = eNetObject; }

int32_t TPcbNet::Exchange(uint8_t d) {
    ExchangeBitFields(d);
    return Pcb_QueryNet(d, Handle, &ObjectWord, PcbText(Name), &NetByte, &NetValue);
}

ShortString TPcbNet::GetName() { return Name; }

TPcbNet* FindPcbNetByName(PcbHandle board, const ShortString& name) {
    PcbHandle iterator = Pcb_CreateIterator(board, eNetObject, 0, NoLayer);
    if (!iterator) return nullptr;
    // One wrapper serves all the nets: its handle is swapped and its fields are fetched over on
    // each turn.
    auto net = std::make_unique<TPcbNet>();
    bool found = false;
    for (PcbHandle h = Pcb_GetFirstObject(iterator); h; h = Pcb_GetNextObject(iterator)) {
        net->Handle = h;
        net->Exchange(cPcbFetch);
        if (net->Name.str() == name.str()) {
            found = true;
            break;
        }
    }
    // Reached after a match as well as after the last net, because the loop leaves with break and
    // not return; the iterator would otherwise stay open.
    Pcb_DestroyIterator(iterator);
    // On a match the wrapper still holds that net's handle and fields and passes to the caller;
    // otherwise the unique_ptr frees it.
    return found ? net.release() : nullptr;
}

// --- object class ----------------------------------------------------------

TPCBObjectClass::TPCBObjectClass(PcbHandle handle) : TPCBObject(handle) { ObjectKind = eClassObject; }

int32_t TPCBObjectClass::Exchange(uint8_t d) {
    ExchangeBitFields(d);
    Pcb_QueryClass(d, Handle, &ObjectWord, &ClassByte1, &ClassByte2, PcbText(Name));
    if (d == cPcbStore || d == cPcbStorePlaced) {
        // The host's list is emptied first, so members dropped from Members vanish there too. The
        // result is that of the last add, or of the removal when Members is empty; earlier add
        // results are overwritten.
        int32_t result = Pcb_RemoveAllMembersFromClass(Handle);
        for (int i = 0; i < Members.Count(); ++i) {
            PcbShortString member = PcbShortString::From(Members[i]);
            result = Pcb_AddMemberToClass(Handle, &member);
        }
        return result;
    }
    // No count is asked for: the index rises until the host call gives 1, which is the only way
    // out and also the result. Directions other than the two stores come here.
    for (int32_t i = 0;; ++i) {
        PcbShortString member{};
        if (Pcb_GetMemberFromClassAt(Handle, i, &member) == 1) return 1;
        Members.Add(member.Str());
    }
}

// --- from-tos --------------------------------------------------------------

TPcbFromTo::TPcbFromTo(PcbHandle handle) : TPCBObject(handle) {
    ObjectKind = eFromToObject;
    ObjectWord = 0;
}

int32_t TPcbFromTo::Exchange(uint8_t d) {
    ExchangeBitFields(d);
    return Pcb_QueryFromTo(d, Handle, &ObjectWord, &X, &Y, &FromToByte1, &X2, &Y2, &FromToByte2, &Net);
}

// Without these overrides the base getters would give X and Y as the second point.
int32_t TPcbFromTo::GetX2() { return X2; }
int32_t TPcbFromTo::GetY2() { return Y2; }
uint8_t TPcbFromTo::GetFromToByte1() { return FromToByte1; }
uint8_t TPcbFromTo::GetFromToByte2() { return FromToByte2; }
void TPcbFromTo::SetX2(int32_t x) { X2 = x; }
void TPcbFromTo::SetY2(int32_t y) { Y2 = y; }
void TPcbFromTo::SetFromToByte1(uint8_t v) { FromToByte1 = v; }
void TPcbFromTo::SetFromToByte2(uint8_t v) { FromToByte2 = v; }

TPcbManualFromTo::TPcbManualFromTo(PcbHandle handle) : TPCBObject(handle) {
    ObjectWord = 0;
    ObjectKind = eManualFromToObject;
}

// No position, layer or net is exchanged for this kind.
int32_t TPcbManualFromTo::Exchange(uint8_t d) {
    ExchangeBitFields(d);
    return Pcb_QueryManualFromTo(d, Handle, &ObjectWord, PcbText(ManualText1), PcbText(ManualText2),
                                 PcbText(ManualText3), &ManualValue);
}
