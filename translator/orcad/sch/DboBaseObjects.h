// Records that carry properties: the base of placed objects and library
// records, the displayed property texts, pins and the pin properties of
// placed parts.
#pragma once

#include "DboObjects.h"

// A displayed property text (type code 39).
class TDboVisibleProp : public TDboObject {
public:
    explicit TDboVisibleProp(TDboBaseDesign* design);
    DBO_CLASS(TDboVisibleProp)

    // The rotation is kept in Rot, bits 6-7.
    int GetRotation() const override { return Rot >> 6; }
    void SetRotation(int value) override;
    AnsiString GetName() const;
    AnsiString GetValue() const;

    int16_t Undefined = -1;
    int16_t UserPropNameIdx = 0;
    int16_t LocationX = 0;
    int16_t LocationY = 0;
    uint8_t FontID = 0;
    uint8_t Rot = 0;
    int16_t DisplayFormat = 1;
    int16_t ValueRef = 0;  // in memory only: the value shown

protected:
    void Fields(TDboFields& f) override;
};

using TDboVisiblePropList = TDboSimpleObjectList<TDboVisibleProp>;

class TDboBaseObject : public TDboObject {
public:
    explicit TDboBaseObject(TDboBaseDesign* design) : TDboObject(design), Props(design), VisibleProps(design) {}
    DBO_CLASS(TDboBaseObject)

    virtual void ReadProperties(TDboIStream& stream) { Props.Read(stream); }
    virtual void WriteProperties(TDboIStream& stream) { Props.Write(stream); }
    virtual void ReadVisibleProperties(TDboIStream& stream);
    virtual void WriteVisibleProperties(TDboIStream& stream) { VisibleProps.Write(stream); }

    TDboPropNameVal* FindProperty(const AnsiString& name) const { return Props.FindProperty(name); }
    TDboPropNameVal* SetProperty(const AnsiString& name, const AnsiString& value) {
        return Props.SetProperty(name, value);
    }
    TDboVisibleProp* FindVisibleProperty(const AnsiString& name) const;
    // Sets the property and shows it at (x, y), made relative to the owner's
    // origin as the rotation kind says: 1 both, 2 x only, 3 neither, any
    // other kind y only.
    TDboVisibleProp* AddVisibleProperty(const AnsiString& name, const AnsiString& value, int x, int y, int originX,
                                        int originY, int fontID, int rotationKind, int colour);

    TDboPropNameValList Props;
    TDboVisiblePropList VisibleProps;

protected:
    // The "props" and "visible props" rows of a layout.
    void PropertiesField(TDboFields& f);
    void VisiblePropertiesField(TDboFields& f);
    // Points each visible property at the value of its property.
    void LinkVisibleValues();
};

// Pins of hierarchical blocks and library views: 26 scalar, 27 bus.
class TDboPin : public TDboBaseObject {
public:
    explicit TDboPin(TDboBaseDesign* design, uint8_t code);
    DBO_CLASS(TDboPin)

    bool GetAttribute02() const { return Attributes & 0x02; }
    bool GetAttribute04() const { return Attributes & 0x04; }
    bool GetAttribute20() const { return Attributes & 0x20; }
    void SetAttribute02(bool on) { SetAttribute(0x02, on); }
    void SetAttribute04(bool on) { SetAttribute(0x04, on); }
    void SetAttribute20(bool on) { SetAttribute(0x20, on); }

    AnsiString PinName;
    int32_t OffsetX = 0;
    int32_t OffsetY = 0;
    int32_t EndX = 0;
    int32_t EndY = 0;
    int32_t Attributes = 0x39;
    int32_t PinType = 0;
    uint8_t ID2 = 0;
    uint8_t Unknown1 = 0;
    int16_t Unknown2 = 0;
    int Position = -1;  // in memory only: the pin's place in its list

protected:
    void Fields(TDboFields& f) override;

private:
    void SetAttribute(int32_t bit, bool on) { Attributes = on ? (Attributes | bit) : (Attributes & ~bit); }
};

class TDboPinScalar : public TDboPin {
public:
    explicit TDboPinScalar(TDboBaseDesign* design) : TDboPin(design, 26) {}
    DBO_CLASS(TDboPinScalar)
};

class TDboPinBus : public TDboPin {
public:
    explicit TDboPinBus(TDboBaseDesign* design) : TDboPin(design, 27) {}
    DBO_CLASS(TDboPinBus)
};

class TDboPinList : public TDboStorableList {
public:
    using TDboStorableList::TDboStorableList;
    DBO_CLASS(TDboPinList)
    TDboStorableObject* CreateItem(TDboIStream& stream) override;
    bool Add(TDboStorableObject* item) override;
    TDboPin* GetPin(int index) const { return static_cast<TDboPin*>(GetItem(index)); }
};

// Pin properties of placed parts and blocks: 16 scalar, 17 bus.
class TDboPinProps : public TDboBaseObject {
public:
    explicit TDboPinProps(TDboBaseDesign* design, uint8_t code) : TDboBaseObject(design) { ID = code; }
    DBO_CLASS(TDboPinProps)

    int16_t PinNumber = 0;
    int16_t LocationX = 0;
    int16_t LocationY = 0;
    int32_t Unknown1 = 0;
    int32_t NetID = 0;

protected:
    void Fields(TDboFields& f) override;
};

class TDboPinPropsScalar : public TDboPinProps {
public:
    explicit TDboPinPropsScalar(TDboBaseDesign* design) : TDboPinProps(design, 16) {}
    DBO_CLASS(TDboPinPropsScalar)
};

class TDboPinPropsBus : public TDboPinProps {
public:
    explicit TDboPinPropsBus(TDboBaseDesign* design) : TDboPinProps(design, 17) {}
    DBO_CLASS(TDboPinPropsBus)
};

class TDboPinPropsList : public TDboStorableList {
public:
    using TDboStorableList::TDboStorableList;
    DBO_CLASS(TDboPinPropsList)
    TDboStorableObject* CreateItem(TDboIStream& stream) override;
    TDboPinProps* GetPinProps(int index) const { return static_cast<TDboPinProps*>(GetItem(index)); }
};
