#include "DboWires.h"

void TDboWireAlias::Fields(TDboFields& f) {
    f.Byte("ID", ID);
    f.Int16("Undefined", Undefined);
    f.Int32("LocationX", LocationX);
    f.Int32("LocationY", LocationY);
    f.UInt16("RotColMirr", RotColMirr);
    f.Int16("Unknown", Unknown);
    f.Int32("Rot", Rot);
    f.Int32("FontID", FontID);
    f.String("Name", Name);
}

void TDboWireBus::Fields(TDboFields& f) {
    f.Byte("ID", ID);
    PropertiesField(f);
    f.Int32("NetName", NetName);
    f.Int32("ObjectID", ObjectID);
    f.UInt16("RotColMirr", RotColMirr);
    f.Int16("Unknown", Unknown);
    f.Int32("StartX", StartX);
    f.Int32("StartY", StartY);
    f.Int32("EndX", EndX);
    f.Int32("EndY", EndY);
    f.Byte("Junction", Junction);
    f.Record("aliases", Aliases);
    VisiblePropertiesField(f);
}

TDboStorableObject* TDboWireBusList::CreateItem(TDboIStream& stream) {
    switch (stream.PeekByte()) {
    case 20: return new TDboWire(FDesign);
    case 21: return new TDboBus(FDesign);
    default: return nullptr;
    }
}

void TDboWireNet::Fields(TDboFields& f) {
    f.Int32("NetID", NetID);
    f.Byte("d0", d0);
    f.Byte("d1", d1);
    f.Byte("d2", d2);
}

void TDboBusNet::Fields(TDboFields& f) {
    TDboWireNet::Fields(f);
    f.Record("references", References);
}

void TDboNetAlias::Fields(TDboFields& f) {
    f.String("Alias", Alias);
    f.Int32("NetID", NetID);
}

int32_t TDboNetAliasList::FindNetID(const AnsiString& name) const {
    for (int i = 0; i < GetCount(); ++i)
        if (DboSameText(Get(i)->Alias, name)) return Get(i)->NetID;
    return -1;
}

void TDboBusEntry::Fields(TDboFields& f) {
    f.Byte("ID", ID);
    f.Int16("Unknown1", Unknown1);
    f.UInt16("RotColMirr", RotColMirr);
    f.Int16("Unknown2", Unknown2);
    f.Int32("StartX", StartX);
    f.Int32("StartY", StartY);
    f.Int32("EndX", EndX);
    f.Int32("EndY", EndY);
    f.Int16("Unknown3", Unknown3);
    f.Int16("Unknown4", Unknown4);
    f.Int16("Unknown5", Unknown5);
    f.Int16("Unknown6", Unknown6);
}

void TDboDRCMark::Fields(TDboFields& f) {
    f.Byte("ID", ID);
    f.Bytes("Data1", Data1, sizeof Data1);
    f.String("Name", Name);
    f.Bytes("Data2", Data2, sizeof Data2);
    f.Int16("LocX", LocX);
    f.Int16("LocY", LocY);
    f.Bytes("Data3", Data3, sizeof Data3);
    f.String("Info1", Info1);
    f.String("Info2", Info2);
    f.String("Info3", Info3);
}

void TDboBookMark::Fields(TDboFields& f) {
    f.Byte("ID", ID);
    f.Int16("Unknown1", Unknown1);
    f.Int16("NameIdx", NameIdx);
    f.Int16("FNameIdx", FNameIdx);
    f.Bytes("Data1", Data1, sizeof Data1);
    f.String("TxtID", TxtID);
    f.Bytes("Data2", Data2, sizeof Data2);
    f.Int16("LocX", LocX);
    f.Int16("LocY", LocY);
    f.Bytes("Data3", Data3, sizeof Data3);
}
