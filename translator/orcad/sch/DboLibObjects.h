// Library records: views that draw a package, the parts (sections) of a
// component with their pin numbers, packages, part infos, components and the
// package directory.
#pragma once

#include <vector>

#include "DboBaseObjects.h"
#include "DboGraphics.h"

// The body of a view or symbol.
class TDboLibBaseView : public TDboBaseObject {
public:
    explicit TDboLibBaseView(TDboBaseDesign* design);
    DBO_CLASS(TDboLibBaseView)
    int GetFirstPinX() const { return Pins.GetCount() ? Pins.GetPin(0)->OffsetX : 0; }
    int GetFirstPinY() const { return Pins.GetCount() ? Pins.GetPin(0)->OffsetY : 0; }

    AnsiString ViewName;
    AnsiString LibPathStr;
    int16_t Color = 48;
    int16_t Unknown = 0;
    TDboGraphicInstanceList Graphics;
    int16_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    TDboPinList Pins;
    // In memory only: the host body box the export drew the view from.
    int32_t HostMinX = 0, HostMinY = 0, HostMaxX = 0, HostMaxY = 0;

protected:
    void Fields(TDboFields& f) override;
};

// A view of a package.
class TDboLibView : public TDboLibBaseView {
public:
    using TDboLibBaseView::TDboLibBaseView;
    DBO_CLASS(TDboLibView)
    void SetFlag01(bool on) { SetBit(0x01, on); }
    void SetFlag02(bool on) { SetBit(0x02, on); }
    // Bit 0x04 is stored inverted: clear means pin numbers are shown.
    void SetFlag04Inverted(bool on) { SetBit(0x04, !on); }
    bool GetFlag01() const { return IType_PinBit & 0x01; }
    bool IsFlag04Clear() const { return !(IType_PinBit & 0x04); }
    int GetImplementationType() const { return (IType_PinBit & 0x38) >> 3; }

    AnsiString Path, Implement, Ref, Value;
    uint16_t IType_PinBit = 0;

protected:
    void Fields(TDboFields& f) override;

private:
    void SetBit(uint16_t bit, bool on) { IType_PinBit = on ? (IType_PinBit | bit) : (IType_PinBit & ~bit); }
};

class TDboLibViewList : public TDboSimpleObjectList<TDboLibView> {
public:
    using TDboSimpleObjectList::TDboSimpleObjectList;
    DBO_CLASS(TDboLibViewList)
    TDboLibView* GetView(int index) const;
};

// A pin number of a part; no ID byte and no property lists are stored.
class TDboLibPartPin : public TDboBaseObject {
public:
    using TDboBaseObject::TDboBaseObject;
    DBO_CLASS(TDboLibPartPin)
    AnsiString PinNumber;
    uint8_t Unknown = 127;

protected:
    void Fields(TDboFields& f) override;
};

class TDboLibPartPinList : public TDboSimpleObjectList<TDboLibPartPin> {
public:
    using TDboSimpleObjectList::TDboSimpleObjectList;
    DBO_CLASS(TDboLibPartPinList)
    // FF xx marks an entry without a pin: both bytes are read, no item made.
    TDboStorableObject* CreateItem(TDboIStream& stream) override;
    TDboLibPartPin* GetPartPin(int index) const;
};

// One part (section) of a component.
class TDboLibPart : public TDboObject {
public:
    explicit TDboLibPart(TDboBaseDesign* design) : TDboObject(design), PartPins(design) { ID = 32; }
    DBO_CLASS(TDboLibPart)
    int16_t Unknown = -1;
    AnsiString PartNumber;
    AnsiString PkgName;
    TDboLibPartPinList PartPins;

protected:
    void Fields(TDboFields& f) override;
};

class TDboLibPartList : public TDboSimpleObjectList<TDboLibPart> {
public:
    using TDboSimpleObjectList::TDboSimpleObjectList;
    DBO_CLASS(TDboLibPartList)
    TDboLibPart* GetPartOrNil(int index) const {
        return index >= 0 && index < GetCount() ? Get(index) : nullptr;
    }
};

class TDboLibBasePackage : public TDboObject {
public:
    explicit TDboLibBasePackage(TDboBaseDesign* design);
    DBO_CLASS(TDboLibBasePackage)
    int16_t Unknown1_2 = -1;
    AnsiString Name;
    AnsiString LibPath;
    std::vector<AnsiString> ViewNames;

protected:
    void Fields(TDboFields& f) override;
};

class TDboLibPackage : public TDboLibBasePackage {
public:
    explicit TDboLibPackage(TDboBaseDesign* design) : TDboLibBasePackage(design), Views(design) {}
    DBO_CLASS(TDboLibPackage)
    // Takes the view: added when no view of its name (ignoring case) is
    // there yet, otherwise freed. The result is always false.
    bool AddView(TDboLibView* view);

    // Cached packages are stored without their views.
    bool WithViews = true;
    TDboLibViewList Views;

protected:
    void Fields(TDboFields& f) override;
};

class TDboLibPackageList : public TDboSimpleObjectList<TDboLibPackage> {
public:
    using TDboSimpleObjectList::TDboSimpleObjectList;
    DBO_CLASS(TDboLibPackageList)
    TDboLibPackage* GetPackageOrNil(int index) const {
        return index >= 0 && index < GetCount() ? Get(index) : nullptr;
    }
};

class TDboLibPartInfo : public TDboBaseObject {
public:
    explicit TDboLibPartInfo(TDboBaseDesign* design);
    DBO_CLASS(TDboLibPartInfo)
    bool AddPart(TDboLibPart* part) {
        Parts.Add(part);
        return true;
    }

    AnsiString CompName;
    AnsiString LibPath;
    AnsiString CompRefName;
    AnsiString UnknownStr;  // kept when read, written empty
    AnsiString CompFootprint;
    TDboLibPartList Parts;
    int DuplicateIndex = 0;  // in memory only

protected:
    void Fields(TDboFields& f) override;
};

// A component's footprints beyond what `CompFootprint` says, as properties
// of its part info: the name of each (host order, numbered from 0), its pin
// map when it has one, and the number of the current one (empty: none is).
// Written only when the component has more than one footprint, a pin map or
// no current footprint.
constexpr const char* cDboFootprintProperty = "Quorin-Footprint";
constexpr const char* cDboPinMapProperty = "Quorin-PinMap";
constexpr const char* cDboCurrentFootprintProperty = "Quorin-CurrentFootprint";

// The host's own Value parameter beside a comment of another text (a
// Capture part's value is the host's comment), as a property of a library
// view or a placed part: shown where the host shows it, or hidden. The
// import gives it back as the parameter Value.
constexpr const char* cDboHostValueProperty = "Quorin-Value";

// A whole component: its packages and its part info.
class TDboLibComponent : public TDboBaseObject {
public:
    explicit TDboLibComponent(TDboBaseDesign* design);
    DBO_CLASS(TDboLibComponent)
    int GetViewCount() const { return Packages.GetCount() ? Packages.Get(0)->Views.GetCount() : 0; }
    int GetPartCount() const { return PartInfo->Parts.GetCount(); }
    bool HasSinglePackage() const { return Packages.GetCount() == 1; }
    // Puts a part info in place of the one held (the old one is freed).
    void SetPartInfo(TDboLibPartInfo* info) { PartInfo.reset(info); }
    TDboLibPartInfo* TakePartInfo() { return PartInfo.release(); }

    TDboLibPackageList Packages;
    std::unique_ptr<TDboLibPartInfo> PartInfo;

protected:
    void Fields(TDboFields& f) override;
};

class TDboLibPkgDirEntry : public TDboObject {
public:
    using TDboObject::TDboObject;
    DBO_CLASS(TDboLibPkgDirEntry)
    AnsiString EntryName;
    uint8_t Unknown[22] = {};

protected:
    void Fields(TDboFields& f) override;
};

class TDboLibPkgDirEntryList : public TDboSimpleObjectList<TDboLibPkgDirEntry> {
public:
    using TDboSimpleObjectList::TDboSimpleObjectList;
    DBO_CLASS(TDboLibPkgDirEntryList)
    void Read(TDboIStream& stream) override;
    void Write(TDboIStream& stream) override;
    void Dump(TDumpWriter& writer) override;
    TDboLibPkgDirEntry* GetEntry(int index) const { return Get(index); }
    int32_t Date = 0;
};
