/*
 * Streams the records that carry properties, with one Fields routine per class that names the
 * members in stream order for reading, writing and dumping alike. Names and values are held as
 * references into the library's string table, so a displayed text finds its value by matching name
 * references against Props. That makes the order matter: a record's properties must be read before
 * its visible properties. The pin lists choose the class of each item from the type code waiting
 * in the stream.
 */
#include "DboBaseObjects.h"

TDboVisibleProp::TDboVisibleProp(TDboBaseDesign* design) : TDboObject(design) { ID = 39; }

void TDboVisibleProp::SetRotation(int value) {
    // Shifts the value into bits 6-7 and clears the lower six: 3 is stored as 192, and GetRotation
    // gives 192 >> 6 = 3. Only values 0 to 3 survive, as 4 * 64 = 256 wraps to 0 in the byte.
    Rot = static_cast<uint8_t>(value * 64);
    TDboObject::SetRotation(value);
}

AnsiString TDboVisibleProp::GetName() const { return Lib() ? Lib()->StringOfRef(UserPropNameIdx) : AnsiString(); }
AnsiString TDboVisibleProp::GetValue() const { return Lib() ? Lib()->StringOfRef(ValueRef) : AnsiString(); }

void TDboVisibleProp::Fields(TDboFields& f) {
    f.Byte("ID", ID);
    f.Int16("Undefined", Undefined);
    f.Int16("UserPropNameIdx", UserPropNameIdx);
    f.Int16("LocationX", LocationX);
    f.Int16("LocationY", LocationY);
    f.Byte("FontID", FontID);
    f.Byte("Rot", Rot);
    f.UInt16("RotColMirr", RotColMirr);
    int32_t version = GetOrcadVersion();
    if (version == 2 || version == 0x10002) {
        f.Int16("DisplayFormat", DisplayFormat);
    } else if (f.Reading()) {
        // The other versions have no such field in the stream, so nothing is consumed and a reused
        // record does not keep an earlier format.
        DisplayFormat = 1;
    }
}

// ---------------------------------------------------------------------------

void TDboBaseObject::ReadVisibleProperties(TDboIStream& stream) {
    VisibleProps.Read(stream);
    LinkVisibleValues();
}

// Needs Props already filled. With UserPropNameIdx 5 and a property of NameIdx 5 and ValueIdx 9,
// ValueRef becomes 9; without a match it stays 5, so GetValue gives the name itself. The first
// match wins when a name occurs twice.
void TDboBaseObject::LinkVisibleValues() {
    for (int i = 0; i < VisibleProps.GetCount(); ++i) {
        TDboVisibleProp* v = VisibleProps.Get(i);
        v->ValueRef = v->UserPropNameIdx;
        for (int j = 0; j < Props.GetCount(); ++j) {
            if (Props.Get(j)->NameIdx == v->UserPropNameIdx) {
                v->ValueRef = Props.Get(j)->ValueIdx;
                break;
            }
        }
    }
}

void TDboBaseObject::PropertiesField(TDboFields& f) {
    // Reading and writing go through the virtual methods, so a derived class can replace how its
    // properties are stored; dumping takes the list directly.
    if (f.Reading()) ReadProperties(*f.Stream());
    else if (f.Writing()) WriteProperties(*f.Stream());
    else f.Record("props", Props);
}

void TDboBaseObject::VisiblePropertiesField(TDboFields& f) {
    if (f.Reading()) ReadVisibleProperties(*f.Stream());
    else if (f.Writing()) WriteVisibleProperties(*f.Stream());
    else f.Record("visible_props", VisibleProps);
}

TDboVisibleProp* TDboBaseObject::FindVisibleProperty(const AnsiString& name) const {
    int pos = Lib()->IndexOfString(name);
    if (pos < 0) return nullptr;
    // References count from one while IndexOfString counts from zero: a name at position 4 is
    // matched by UserPropNameIdx 5.
    for (int i = 0; i < VisibleProps.GetCount(); ++i)
        if (VisibleProps.Get(i)->UserPropNameIdx == static_cast<int16_t>(pos + 1)) return VisibleProps.Get(i);
    return nullptr;
}

TDboVisibleProp* TDboBaseObject::AddVisibleProperty(const AnsiString& name, const AnsiString& value, int x, int y,
                                                    int originX, int originY, int fontID, int rotationKind,
                                                    int colour) {
    SetProperty(name, value);
    TDboVisibleProp* v = VisibleProps.AddNew();
    v->UserPropNameIdx = Lib()->AddString(name);
    // Set here because LinkVisibleValues runs only after reading.
    v->ValueRef = Lib()->AddString(value);
    v->FontID = static_cast<uint8_t>(fontID);
    v->SetRotation(rotationKind);
    v->SetColor(colour);
    // For (100, 50) with origin (30, 20), kind 1 stores (70, 30), kind 2 (70, 50), kind 3 (100,
    // 50) and kind 0 (100, 30).
    switch (rotationKind) {
    case 1:
        x -= originX;
        y -= originY;
        break;
    case 2: x -= originX; break;
    case 3: break;
    default: y -= originY; break;
    }
    v->LocationX = static_cast<int16_t>(x);
    v->LocationY = static_cast<int16_t>(y);
    return v;
}

// ---------------------------------------------------------------------------

TDboPin::TDboPin(TDboBaseDesign* design, uint8_t code) : TDboBaseObject(design) {
    ID = code;
    ID2 = code;
}

void TDboPin::Fields(TDboFields& f) {
    f.Byte("ID", ID);
    PropertiesField(f);
    f.String("PinName", PinName);
    f.Int32("OffsetX", OffsetX);
    f.Int32("OffsetY", OffsetY);
    f.Int32("EndX", EndX);
    f.Int32("EndY", EndY);
    f.Int32("Attributes", Attributes);
    f.Int32("PinType", PinType);
    // The type code appears a second time here, after the pin type; the constructor sets both
    // copies alike.
    f.Byte("ID2", ID2);
    f.Byte("Unknown1", Unknown1);
    f.Int16("Unknown2", Unknown2);
    VisiblePropertiesField(f);
}

TDboStorableObject* TDboPinList::CreateItem(TDboIStream& stream) {
    // Only peeks, because the new pin reads this same byte as its ID. An unknown code is consumed
    // instead, under a label that reports it, and yields no item.
    switch (stream.PeekByte()) {
    case 26: return new TDboPinScalar(FDesign);
    case 27: return new TDboPinBus(FDesign);
    default: {
        uint8_t code;
        stream.ReadByte("UNRECOGNISED PIN TYPE:", code);
        return nullptr;
    }
    }
}

bool TDboPinList::Add(TDboStorableObject* item) {
    auto* pin = dynamic_cast<TDboPin*>(item);
    if (!pin) return false;
    // Taken before the base call, when the count is still the index the pin will get: the first
    // pin gets 0. Null and items that are not pins have already been refused.
    pin->Position = GetCount();
    return TDboStorableList::Add(item);
}

void TDboPinProps::Fields(TDboFields& f) {
    f.Byte("ID", ID);
    PropertiesField(f);
    f.Int16("PinNumber", PinNumber);
    f.Int16("LocationX", LocationX);
    f.Int16("LocationY", LocationY);
    f.Int32("Unknown1", Unknown1);
    f.Int32("NetID", NetID);
    VisiblePropertiesField(f);
}

TDboStorableObject* TDboPinPropsList::CreateItem(TDboIStream& stream) {
    // The code stays in the stream for the ID field of the new record, as in
    // TDboPinList::CreateItem.
    switch (stream.PeekByte()) {
    case 16: return new TDboPinPropsScalar(FDesign);
    case 17: return new TDboPinPropsBus(FDesign);
    default: {
        uint8_t code;
        stream.ReadByte("UNRECOGNISED PIN PROP TYPE:", code);
        return nullptr;
    }
    }
}
