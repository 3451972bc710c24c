/*
 * Describes the stored form of library records: views, parts with their pin numbers, packages,
 * part infos, components and the package directory. A record's Fields method names its fields
 * once, in stored order, and the same method serves reading, writing and dumping, depending on the
 * TDboFields object it is given. Nested lists and records are passed on through f.Record. Because
 * the stored data is purely sequential, moving, adding or dropping a field changes the format for
 * both directions.
 */
#include "DboLibObjects.h"

namespace {

// Handles a 16-bit count followed by that many strings, in all modes. When reading, the initial
// count is only a placeholder that f.UInt16 overwrites.
void StringList(TDboFields& f, const char* countName, const char* itemName, std::vector<AnsiString>& list) {
    uint16_t count = static_cast<uint16_t>(list.size());
    // Checked before the count goes out, since the cast above would wrap: 65536 names would be
    // stored as a count of 0.
    if (f.Writing() && list.size() > 0xFFFF)
        throw EDboFileIO("Writing stream: " + f.Stream()->GetName() + " holds " + std::to_string(list.size()) +
                         " names; at most 65535 can be stored.");
    f.UInt16(countName, count);
    // Drops the old names and makes one empty slot per stored name, so the loop below reads
    // exactly count strings.
    if (f.Reading()) list.assign(count, AnsiString());
    for (auto& s : list) f.String(itemName, s);
}

}  // namespace

TDboLibBaseView::TDboLibBaseView(TDboBaseDesign* design)
    : TDboBaseObject(design), LibPathStr(design->GetDefaultLibraryPath()), Graphics(design), Pins(design) {
    ID = 24;
}

void TDboLibBaseView::Fields(TDboFields& f) {
    f.Byte("ID", ID);
    PropertiesField(f);
    f.String("ViewName", ViewName);
    f.String("LibPathStr", LibPathStr);
    f.Int16("Color", Color);
    f.Int16("Unknown", Unknown);
    f.Record("graphics", Graphics);
    f.Int16("Left", Left);
    f.Int16("Top", Top);
    f.Int16("Right", Right);
    f.Int16("Bottom", Bottom);
    f.Record("pins", Pins);
    VisiblePropertiesField(f);
}

// The base fields come first, so the strings and flags of a package view follow the pins and
// visible properties.
void TDboLibView::Fields(TDboFields& f) {
    TDboLibBaseView::Fields(f);
    f.String("Path", Path);
    f.String("Implement", Implement);
    f.String("Ref", Ref);
    f.String("Value", Value);
    f.UInt16("IType_PinBit", IType_PinBit);
}

TDboLibView* TDboLibViewList::GetView(int index) const {
    // An empty slot and an item of another class both give null here and raise the typecast error;
    // a bad index has already raised EListError in GetItem.
    auto* v = dynamic_cast<TDboLibView*>(GetItem(index));
    if (!v) throw EInvalidOperation("Invalid class typecast");
    return v;
}

void TDboLibPartPin::Fields(TDboFields& f) {
    f.String(f.Dumping() ? "pin_number" : "PinNumber", PinNumber);
    f.Byte("Unknown", Unknown);
}

TDboStorableObject* TDboLibPartPinList::CreateItem(TDboIStream& stream) {
    // Peeking leaves the byte in place, so an ordinary entry is still read from its start by
    // TDboLibPartPin::Fields. The null result makes TDboStorableList::Read go on to the next
    // entry.
    if (stream.PeekByte() == 0xFF) {
        int16_t marker;
        stream.ReadInt16("NoPin", marker);
        return nullptr;
    }
    return new TDboLibPartPin(FDesign);
}

TDboLibPartPin* TDboLibPartPinList::GetPartPin(int index) const {
    auto* p = dynamic_cast<TDboLibPartPin*>(GetItem(index));
    if (!p) throw EInvalidOperation("Invalid class typecast");
    return p;
}

void TDboLibPart::Fields(TDboFields& f) {
    f.Byte("ID", ID);
    f.Int16("Unknown", Unknown);
    f.String(f.Dumping() ? "part_number" : "PartNumber", PartNumber);
    f.String(f.Dumping() ? "package_name" : "PkgName", PkgName);
    f.Record("part_pin_list", PartPins);
}

TDboLibBasePackage::TDboLibBasePackage(TDboBaseDesign* design)
    : TDboObject(design), LibPath(design->GetDefaultLibraryPath()) {
    ID = 6;
}

void TDboLibBasePackage::Fields(TDboFields& f) {
    f.Byte("ID", ID);
    f.Int16("Unknown1_2", Unknown1_2);
    f.String(f.Dumping() ? "name" : "Name", Name);
    f.String(f.Dumping() ? "lib_path" : "LibPath", LibPath);
    StringList(f, "ViewNameCount", "ViewName", ViewNames);
}

void TDboLibPackage::Fields(TDboFields& f) {
    TDboLibBasePackage::Fields(f);
    // WithViews is not stored, so nothing in the data tells whether views follow. It must be set
    // to match the data before Read, or the next record is read from the wrong position.
    if (WithViews) f.Record("lib_view_list", Views);
}

bool TDboLibPackage::AddView(TDboLibView* view) {
    // Both checks come before ownership passes: when one throws, the view still belongs to the
    // caller.
    if (!view) throw EAssertionFailed("Assertion failed (dbolibobjects, line 700)");
    if (view->ViewName.empty()) throw EAssertionFailed("Assertion failed (dbolibobjects, line 701)");
    for (const auto& n : ViewNames) {
        if (DboSameText(n, view->ViewName)) {
            // The caller's pointer is dangling after this, and the result does not tell it so.
            delete view;
            return false;
        }
    }
    ViewNames.push_back(view->ViewName);
    Views.Add(view);
    return false;
}

TDboLibPartInfo::TDboLibPartInfo(TDboBaseDesign* design)
    : TDboBaseObject(design), LibPath(design->GetDefaultLibraryPath()), Parts(design) {
    ID = 31;
}

void TDboLibPartInfo::Fields(TDboFields& f) {
    f.Byte("ID", ID);
    PropertiesField(f);
    bool dump = f.Dumping();
    f.String(dump ? "comp_name" : "CompName", CompName);
    f.String(dump ? "lib_path" : "LibPath", LibPath);
    f.String(dump ? "comp_ref_name" : "CompRefName", CompRefName);
    // Writes a local empty string rather than clearing the member, so the text that was read
    // survives a save and still appears in a dump.
    if (f.Writing()) {
        AnsiString empty;
        f.String("UnknownStr", empty);
    } else {
        f.String("UnknownStr", UnknownStr);
    }
    f.String(dump ? "comp_footprint" : "CompFootprint", CompFootprint);
    f.Record("part_list", Parts);
    if (dump) static_cast<TDboFieldDumper&>(f).Line("duplicate_index", std::to_string(DuplicateIndex));
}

TDboLibComponent::TDboLibComponent(TDboBaseDesign* design)
    : TDboBaseObject(design), Packages(design), PartInfo(std::make_unique<TDboLibPartInfo>(design)) {}

// PartInfo must be set here. After TakePartInfo it is null until SetPartInfo supplies another.
void TDboLibComponent::Fields(TDboFields& f) {
    f.Record("packages", Packages);
    f.Record("part_info", *PartInfo);
}

void TDboLibPkgDirEntry::Fields(TDboFields& f) {
    f.String("EntryName", EntryName);
    f.Bytes("Unknown", Unknown, sizeof Unknown);
}

// The date precedes the item count, so it has to be read before the base class reads the list;
// Write keeps the same order.
void TDboLibPkgDirEntryList::Read(TDboIStream& stream) {
    stream.ReadInt32("Date", Date);
    TDboSimpleObjectList::Read(stream);
}

void TDboLibPkgDirEntryList::Write(TDboIStream& stream) {
    stream.WriteInt32("Date", Date);
    TDboSimpleObjectList::Write(stream);
}

void TDboLibPkgDirEntryList::Dump(TDumpWriter& writer) {
    TDboFieldDumper(writer).Line("Date", std::to_string(Date));
    TDboSimpleObjectList::Dump(writer);
}
