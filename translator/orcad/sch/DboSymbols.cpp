#include "DboSymbols.h"

#include <cstring>

namespace {

const uint8_t kSymbolDirData[20] = {0xF0, 0x19, 0x12, 0x64, 0xAC, 0x7D, 0xC2, 0x01, 0x80, 0x42,
                                    0xC6, 0xDD, 0xAC, 0x7D, 0xC2, 0x01, 0x01, 0x00, 0x01, 0x00};

// Hierarchy records nest; a damaged file must not take the stack with it.
constexpr int kMaxHierarchyDepth = 256;
int gHierarchyDepth = 0;

}  // namespace

TDboLibSymbol* CreateDboSymbolByType(TDboBaseDesign* design, int code) {
    switch (code) {
    case 33: return new TDboPowerSymbol(design);
    case 34: return new TDboPortSymbol(design);
    case 35: return new TDboOffPageSymbol(design);
    case 64: return new TDboTitleBlockSymbol(design);
    default: return nullptr;
    }
}

TDboLibSymbolDirEntry::TDboLibSymbolDirEntry(TDboBaseDesign* design) : TDboStorableObject(design) {
    std::memcpy(UnknownData, kSymbolDirData, sizeof UnknownData);
}

void TDboLibSymbolDirEntry::Fields(TDboFields& f) {
    f.String("SymbolName", SymbolName);
    f.Int16("SymbolID", SymbolID);
    f.Bytes("UnknownData", UnknownData, sizeof UnknownData);
}

void TDboLibSymbolDirList::Read(TDboIStream& stream) {
    stream.ReadInt32("Date", Date);
    TDboSimpleObjectList::Read(stream);
}

void TDboLibSymbolDirList::Write(TDboIStream& stream) {
    stream.WriteInt32("Date", Date);
    TDboSimpleObjectList::Write(stream);
}

void TDboLibSymbolDirList::Dump(TDumpWriter& writer) {
    TDboFieldDumper(writer).Line("Date", std::to_string(Date));
    TDboSimpleObjectList::Dump(writer);
}

// ---------------------------------------------------------------------------

void TDboHierarchyObject::Fields(TDboFields& f) {
    f.Byte("ID", ID);
    f.Record("props", Props);
}

void TDboHierarchyPin::Fields(TDboFields& f) {
    TDboHierarchyObject::Fields(f);
    f.Int32("ArrayIndex", ArrayIndex);
    if (ArrayIndex < 0) f.String("PortName", PortName);
    else f.Int16("Order", Order);
}

void TDboHierarchyNet::Fields(TDboFields& f) {
    TDboHierarchyObject::Fields(f);
    f.Bytes("Unknown", Unknown, sizeof Unknown);
    f.String("NetName", NetName);
}

void TDboHierarchyTitleBlock::Fields(TDboFields& f) {
    TDboHierarchyObject::Fields(f);
    f.Int32("TitleBlockID", TitleBlockID);
    f.Int32("SearchIndex", SearchIndex);
}

TDboHierarchyRecord::TDboHierarchyRecord(TDboBaseDesign* design)
    : TDboHierarchyObject(design), Pins(design), Nets(design), TitleBlocks(design),
      Records(std::make_unique<TDboHierarchyRecordList>(design)) {}

TDboHierarchyRecord::~TDboHierarchyRecord() = default;

void TDboHierarchyRecord::Read(TDboIStream& stream) {
    if (gHierarchyDepth >= kMaxHierarchyDepth)
        throw EDboFileIO("Reading stream: " + stream.GetName() + " hierarchy records nest deeper than " +
                         std::to_string(kMaxHierarchyDepth) + " levels");
    ++gHierarchyDepth;
    try {
        TDboHierarchyObject::Read(stream);
    } catch (...) {
        --gHierarchyDepth;
        throw;
    }
    --gHierarchyDepth;
}

void TDboHierarchyRecord::Fields(TDboFields& f) {
    TDboHierarchyObject::Fields(f);
    f.Int32("RecordID", RecordID);
    f.Int32("SearchIndex", SearchIndex);
    f.String("ImplementationName", ImplementationName);
    f.String("PartReference", PartReference);
    f.Int16("PartIDIndex", PartIDIndex);
    f.Record("pins", Pins);
    f.Record("nets", Nets);
    f.Record("title_blocks", TitleBlocks);
    f.Record("records", *Records);
}

TDboHierarchy::TDboHierarchy(TDboBaseDesign* design)
    : TDboStorableObject(design), Pins(design), Nets(design), TitleBlocks(design),
      Records(std::make_unique<TDboHierarchyRecordList>(design)) {}

TDboHierarchy::~TDboHierarchy() = default;

bool TDboHierarchy::IsEmpty() const {
    return ImplementationName.empty() && PartReference.empty() && Pins.GetCount() == 0 && Nets.GetCount() == 0 &&
           TitleBlocks.GetCount() == 0 && Records->GetCount() == 0;
}

void TDboHierarchy::Fields(TDboFields& f) {
    f.String("ImplementationName", ImplementationName);
    f.String("PartReference", PartReference);
    f.Bytes("Unknown", Unknown, sizeof Unknown);
    f.Record("pins", Pins);
    f.Record("nets", Nets);
    f.Record("title_blocks", TitleBlocks);
    f.Record("records", *Records);
}
