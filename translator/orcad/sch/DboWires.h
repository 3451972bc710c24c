// Connectivity and annotation records of a page: wire and bus segments with
// their net-name aliases, the page's net tables and net aliases, bus
// entries, DRC marks and bookmarks.
#pragma once

#include "DboBaseObjects.h"

// A net name shown on a wire or bus (type code 49).
class TDboWireAlias : public TDboObject {
public:
    explicit TDboWireAlias(TDboBaseDesign* design) : TDboObject(design) { ID = 49; }
    DBO_CLASS(TDboWireAlias)
    int GetRotation() const override { return Rot & 0xFF; }
    void SetRotation(int value) override { Rot = value; }

    int16_t Undefined = -1;
    int32_t LocationX = 0;
    int32_t LocationY = 0;
    int16_t Unknown = 0;
    int32_t Rot = 0;
    int32_t FontID = 0;
    AnsiString Name;

protected:
    void Fields(TDboFields& f) override;
};

using TDboWireAliasList = TDboSimpleObjectList<TDboWireAlias>;

// One straight segment: 20 a wire, 21 a bus.
class TDboWireBus : public TDboBaseObject {
public:
    TDboWireBus(TDboBaseDesign* design, uint8_t code) : TDboBaseObject(design), Aliases(design) { ID = code; }
    DBO_CLASS(TDboWireBus)

    int32_t NetName = 0;
    int32_t ObjectID = 18;
    int16_t Unknown = 0;
    int32_t StartX = 0, StartY = 0, EndX = 0, EndY = 0;
    uint8_t Junction = 0;
    TDboWireAliasList Aliases;

protected:
    void Fields(TDboFields& f) override;
};

class TDboWire : public TDboWireBus {
public:
    explicit TDboWire(TDboBaseDesign* design) : TDboWireBus(design, 20) {}
    DBO_CLASS(TDboWire)
};

class TDboBus : public TDboWireBus {
public:
    explicit TDboBus(TDboBaseDesign* design) : TDboWireBus(design, 21) {}
    DBO_CLASS(TDboBus)
};

class TDboWireBusList : public TDboStorableList {
public:
    using TDboStorableList::TDboStorableList;
    DBO_CLASS(TDboWireBusList)
    TDboStorableObject* CreateItem(TDboIStream& stream) override;
    TDboWireBus* GetWireBus(int index) const { return static_cast<TDboWireBus*>(GetItem(index)); }
};

// Net tables of a page (no type byte).
class TDboWireNet : public TDboStorableObject {
public:
    using TDboStorableObject::TDboStorableObject;
    DBO_CLASS(TDboWireNet)
    int32_t NetID = 0;
    uint8_t d0 = 0, d1 = 0, d2 = 0;

protected:
    void Fields(TDboFields& f) override;
};

class TDboNetRef : public TDboStorableObject {
public:
    using TDboStorableObject::TDboStorableObject;
    DBO_CLASS(TDboNetRef)
    int32_t Reference = 0;

protected:
    void Fields(TDboFields& f) override { f.Int32("Reference", Reference); }
};

class TDboBusNet : public TDboWireNet {
public:
    explicit TDboBusNet(TDboBaseDesign* design) : TDboWireNet(design), References(design) {}
    DBO_CLASS(TDboBusNet)
    TDboSimpleObjectList<TDboNetRef> References;

protected:
    void Fields(TDboFields& f) override;
};

class TDboNetAlias : public TDboStorableObject {
public:
    using TDboStorableObject::TDboStorableObject;
    DBO_CLASS(TDboNetAlias)
    AnsiString Alias;
    int32_t NetID = 0;

protected:
    void Fields(TDboFields& f) override;
};

class TDboNetAliasList : public TDboSimpleObjectList<TDboNetAlias> {
public:
    using TDboSimpleObjectList::TDboSimpleObjectList;
    DBO_CLASS(TDboNetAliasList)
    // The NetID of the first alias equal to name ignoring case, or -1.
    int32_t FindNetID(const AnsiString& name) const;
};

// A bus entry (type code 29); it stores no property lists.
class TDboBusEntry : public TDboBaseObject {
public:
    explicit TDboBusEntry(TDboBaseDesign* design) : TDboBaseObject(design) { ID = 29; }
    DBO_CLASS(TDboBusEntry)
    int16_t Unknown1 = 0;
    int16_t Unknown2 = 0;
    int32_t StartX = 0, StartY = 0, EndX = 0, EndY = 0;
    int16_t Unknown3 = 0, Unknown4 = 0, Unknown5 = 0, Unknown6 = 0;

protected:
    void Fields(TDboFields& f) override;
};

// DRC marks and bookmarks are only read and written back.
class TDboDRCMark : public TDboBaseObject {
public:
    explicit TDboDRCMark(TDboBaseDesign* design) : TDboBaseObject(design) {}
    DBO_CLASS(TDboDRCMark)
    uint8_t Data1[10] = {};
    AnsiString Name;
    uint8_t Data2[12] = {};
    int16_t LocX = 0, LocY = 0;
    uint8_t Data3[7] = {};
    AnsiString Info1, Info2, Info3;

protected:
    void Fields(TDboFields& f) override;
};

class TDboBookMark : public TDboBaseObject {
public:
    explicit TDboBookMark(TDboBaseDesign* design) : TDboBaseObject(design) {}
    DBO_CLASS(TDboBookMark)
    int16_t Unknown1 = 0;
    int16_t NameIdx = 0;
    int16_t FNameIdx = 0;
    uint8_t Data1[4] = {};
    AnsiString TxtID;
    uint8_t Data2[12] = {};
    int16_t LocX = 0, LocY = 0;
    uint8_t Data3[7] = {};

protected:
    void Fields(TDboFields& f) override;
};
