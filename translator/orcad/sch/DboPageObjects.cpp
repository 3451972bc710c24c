/*
 * Sets defaults for views, schematic pages and the symbols placed on them, and reads, writes and
 * dumps them. The directory list opens the Views storage and holds it while its entries are
 * processed; an entry handles its own directory record first, then reaches that storage through
 * OwnerList for the schematic, the pages and the hierarchy, each in its own stream. A page holds
 * lists of placed objects, which share one head layout and add their own tails.
 */
#include "DboPageObjects.h"

#include <cstring>

namespace {

// Every part made in the process takes the next search index.
int32_t gNextPartSearchIndex = 30;

const uint8_t kViewDirData[22] = {0x09, 0x00, 0xA0, 0x5D, 0xFE, 0xAA, 0xCB, 0x35, 0xBA, 0x01, 0x50,
                                  0xEC, 0x5B, 0xB3, 0xBD, 0x4B, 0xBD, 0x01, 0x00, 0x00, 0x11, 0x00};

// The lookup compares name, while stored goes into the page record. Several names share one stored
// text, so that text alone doesn't give the size: ORCB is kept as Custom with 15400 by 9900.
struct TPageSize {
    const char* name;
    const char* stored;
    int32_t width;
    int32_t height;
};

const TPageSize kPageSizes[] = {
    {"A", "A", 9700, 7200},          {"B", "B", 15200, 9700},         {"C", "C", 20200, 15200},
    {"D", "D", 32200, 20200},        {"E", "E", 42200, 32200},        {"ORCA", "Custom", 9900, 7900},
    {"ORCB", "Custom", 15400, 9900}, {"ORCC", "Custom", 20600, 15600}, {"ORCD", "Custom", 32600, 20600},
    {"ORCE", "Custom", 42800, 32800}, {"A4", "A4", 11500, 7600},      {"A3", "A3", 15500, 11100},
    {"A2", "A2", 22300, 15700},      {"A1", "A1", 31500, 22300},      {"A0", "A0", 44600, 31500},
    {"LETTER", "Custom", 11000, 8500}, {"LEGAL", "Custom", 14000, 8500}, {"TABLOID", "Custom", 17000, 11000},
};

// Stores the low byte first whatever the host's byte order; the caller must supply room for four
// bytes. For 6168, which is 0x1818, the bytes are 0x18, 0x18, 0, 0.
void PutInt32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// AddString appends the path when the string table lacks it, so merely constructing a title block,
// port or part can grow the table. The design and its base library must both exist by then.
int16_t DefaultLibraryRef(TDboBaseDesign* design) {
    return design->GetBaseLib()->AddString(design->GetDefaultLibraryPath());
}

}  // namespace

// Must match the counter's initial value, or a first export would be numbered differently from
// later ones. Parts already made keep their indexes, so new ones may repeat them.
void ResetPartSearchIndexes() { gNextPartSearchIndex = 30; }

// ---------------------------------------------------------------------------

void TDboPlacedObject::Fields(TDboFields& f) {
    const THeadNames n = HeadNames();
    f.Byte("ID", ID);
    PropertiesField(f);
    f.Int16(n.name, NameIdx);
    f.Int16(n.srcLib, SrcLibIdx);
    f.Int32(n.a, HeadA);
    f.String(n.symName, SymName);
    f.Int32(n.b, HeadB);
    f.Int32(n.c, HeadC);
    f.Int16(n.height, HeadHeight);
    f.Int16(n.width, HeadWidth);
    f.Int16("LocationX", LocationX);
    f.Int16("LocationY", LocationY);
    f.UInt16("RotColMirr", RotColMirr);
    f.Int16("ID2", ID2);
    HeadVisibleProperties(f);
    TailFields(f);
}

TDboTitleBlock::TDboTitleBlock(TDboBaseDesign* design) : TDboPlacedObject(design) {
    ID = 65;
    ID2 = 65;
    DesignModifyTime = 1;
    SearchIndex = 580;
    Unknown1 = 0;
    Unknown2[0] = 0x40;
    Unknown2[1] = 0x01;
    SrcLib = DefaultLibraryRef(design);
}

TDboPlacedObject::THeadNames TDboTitleBlock::HeadNames() const {
    return {"TBName", "SrcLib", "DesignModifyTime", "SymName", "SearchIndex", "Unknown1", "Height", "Width"};
}

void TDboTitleBlock::TailFields(TDboFields& f) { f.Bytes("Unknown2", Unknown2, sizeof Unknown2); }

TDboPortInst::TDboPortInst(TDboBaseDesign* design, uint8_t code, int16_t id2) : TDboPlacedObject(design) {
    ID = code;
    ID2 = id2;
    SrcLibIdx = DefaultLibraryRef(design);
}

TDboPlacedObject::THeadNames TDboPortInst::HeadNames() const {
    return {"PortNameIdx", "SrcLibIdx", "Unknown", "SymName", "Unknown1", "Unknown2", "Height", "Width"};
}

// PortNameIdx is the head's NameIdx, which Fields handles earlier, so on reading the port's name
// is already known when the entries take it as their ValueRef. Dumping returns first and leaves
// the records unchanged.
void TDboPortInst::HeadVisibleProperties(TDboFields& f) {
    f.Record("visible_props", VisibleProps);
    if (f.Dumping()) return;
    for (int i = 0; i < VisibleProps.GetCount(); ++i) VisibleProps.Get(i)->ValueRef = PortNameIdx;
}

void TDboPortInst::TailFields(TDboFields& f) {
    f.Int32("Unknown3", Unknown3);
    f.Int16("Unknown4", Unknown4);
}

TDboPort::TDboPort(TDboBaseDesign* design) : TDboPortInst(design, 23, 23 + 1024) {
    Unknown = 2;
    Unknown1 = 36;
    Unknown2 = 0;
    Unknown3 = 3106;
    Unknown4 = 0;
}

void TDboPort::TailFields(TDboFields& f) {
    TDboPortInst::TailFields(f);
    f.Int32("PortType", PortType);
}

// The base read must run first, because the offset added to the location depends on the rotation
// bits it loads. With rotation 1, a stored location of 100, 200 becomes 110, 230. GetRotation
// masks to two bits, so the four cases cover each result.
void TDboPort::Read(TDboIStream& stream) {
    TDboPortInst::Read(stream);
    Width = 30;
    Height = 20;
    switch (GetRotation()) {
    case 0: LocationY += 10; break;
    case 1:
        LocationX += 10;
        LocationY += 30;
        break;
    case 2:
        LocationX += 30;
        LocationY += 10;
        break;
    case 3:
        LocationX += 10;
        LocationY += 20;
        break;
    }
}

TDboPower::TDboPower(TDboBaseDesign* design) : TDboPortInst(design, 37, 37) {
    Unknown = 1241228;
    Unknown1 = 44;
    Unknown2 = 0;
    Unknown3 = 49441;
    Unknown4 = 0;
}

TDboOffPage::TDboOffPage(TDboBaseDesign* design) : TDboPortInst(design, 38, 38) {
    Unknown = 9411824;
    Unknown1 = 209;
    Unknown2 = 0;
    Unknown3 = 35;
    Unknown4 = 0;
}

TDboPart::TDboPart(TDboBaseDesign* design) : TDboPlacedObject(design), PinProps(design) {
    ID = 13;
    ID2 = 13;
    SrcLibIdx = DefaultLibraryRef(design);
    // Parts that CreateItem makes for reading use up an index too, although the stored SearchIndex
    // then replaces it. After a reset, three new parts get 30, 32 and 34.
    SearchIndex = gNextPartSearchIndex;
    gNextPartSearchIndex += 2;
}

TDboPlacedObject::THeadNames TDboPart::HeadNames() const {
    return {"NameIdx", "SrcLibIdx", "Unknown1", "ViewName", "SearchIndex", "Unknown3", "RHeight", "RWidth"};
}

void TDboPart::TailFields(TDboFields& f) {
    f.Byte("Unknown4", Unknown4);
    f.String("DesignatorStr", DesignatorStr);
    f.Int16("ValueIdx", ValueIdx);
    f.Int16("ImplementationPathIdx", ImplementationPathIdx);
    f.Int16("ImplementationIdx", ImplementationIdx);
    // Bits 2 to 4 hold the implementation type, so 14 gives (14 >> 2) & 7 = 3. The field is
    // signed, so a value of 2 with the 0x8000 bit set is dumped as -32766.
    f.Int16("Flags", Flags);
    f.Record("pin_props", PinProps);
    f.String("SrcPkg", SrcPkg);
    f.Int16("PartNo", PartNo);
}

TDboHierarchicalBlock::TDboHierarchicalBlock(TDboBaseDesign* design)
    : TDboPlacedObject(design), Pins(design), PinProps(design) {
    ID = 12;
    ID2 = 12;
    SrcLib = 0;
    Unknown1 = 0x73DD42C2;
    SearchIndex = 3;
    Unknown3 = 0;
    // Only bytes 0 to 3 and 8 to 11 are filled; the other twelve keep the zeros of the member
    // initializer. The second call puts 0x30 in byte 10.
    PutInt32(Unknown4_8, 6168);
    PutInt32(Unknown4_8 + 8, 0x300000);
}

TDboPlacedObject::THeadNames TDboHierarchicalBlock::HeadNames() const {
    return {"NameIdx", "SrcLib", "Unknown1", "SymName", "SearchIndex", "Unknown3", "RHeight", "RWidth"};
}

void TDboHierarchicalBlock::TailFields(TDboFields& f) {
    f.Bytes("Unknown4_8", Unknown4_8, sizeof Unknown4_8);
    // Width precedes height here, the reverse of the head, where RHeight comes before RWidth. The
    // two pairs are separate fields.
    f.Int16("Width", Width);
    f.Int16("Height", Height);
    f.Record("pins", Pins);
    f.Bytes("Unknown9_11", Unknown9_11, sizeof Unknown9_11);
    f.Int16("Unknown12", Unknown12);
    f.Int16("Unknown13", Unknown13);
    f.String("RefStr", RefStr);
    f.Int16("ImplementSheetIdx", ImplementSheetIdx);
    f.Int16("ImplementFileIdx", ImplementFileIdx);
    f.Int16("ImplementFolderIdx", ImplementFolderIdx);
    f.Int16("Unknown15", Unknown15);
    f.Record("pin_props", PinProps);
}

TDboStorableObject* TDboPartAndBlockList::CreateItem(TDboIStream& stream) {
    // The type code is only peeked at, because the created record's Fields reads that same byte
    // again as its ID. A code other than 12 or 13 yields no object.
    switch (stream.PeekByte()) {
    case 12: return new TDboHierarchicalBlock(FDesign);
    case 13: return new TDboPart(FDesign);
    default: return nullptr;
    }
}

// ---------------------------------------------------------------------------

TDboPage::TDboPage(TDboBaseDesign* design)
    : TDboObject(design), Props(design), TitleBlocks(design), WireNets(design), BusNets(design),
      NetAliases(design), WiresAndBuses(design), PartsAndBlocks(design), Ports(design), Powers(design),
      OffPages(design), DRCMarks(design), BusEntries(design), Graphics(design), BookMarks(design) {
    ID = 10;
}

void TDboPage::SetPageSize(const AnsiString& name) {
    for (const TPageSize& s : kPageSizes) {
        if (name == s.name) {
            PageSize = s.stored;
            Width = s.width;
            Height = s.height;
            return;
        }
    }
}

void TDboPage::SetCustomSize(int32_t width, int32_t height) {
    PageSize = "Custom";
    Width = width;
    Height = height;
}

void TDboPage::Fields(TDboFields& f) {
    // Runs before the first field so that the new values are the ones written. One clock call
    // feeds both times, which keeps them equal; reading and dumping don't touch the clock.
    if (f.Writing()) {
        ID = 10;
        lTime = hTime = CurrentTimeSeconds();
    }
    f.Byte("ID", ID);
    f.Record("props", Props);
    f.String("PageName", PageName);
    f.String("PageSize", PageSize);
    f.Int32("lTime", lTime);
    f.Int32("hTime", hTime);
    f.Bytes("Unknown2", Unknown2, sizeof Unknown2);
    f.Int32("Width", Width);
    f.Int32("Height", Height);
    f.Int32("Pin2PinSpacing", Pin2PinSpacing);
    f.Int16("Unknown3", Unknown3);
    f.Int16("GridHorCnt", GridHorCnt);
    f.Int16("GridVertCnt", GridVertCnt);
    f.Int16("Unknown4", Unknown4);
    f.Int32("GridHorWidth", GridHorWidth);
    f.Int32("GridVertWidth", GridVertWidth);
    f.Int32("GridDispColor", GridDispColor);
    f.Int32("GridPrintColor", GridPrintColor);
    f.Bytes("Unknown5", Unknown5, sizeof Unknown5);
    f.Int32("Unknown6", Unknown6);
    f.Int32("Unknown7", Unknown7);
    f.Int32("GridHorAlpha", GridHorAlpha);
    f.Int32("Unknown8", Unknown8);
    f.Int32("GridHorAscend", GridHorAscend);
    f.Int32("GridVertAlpha", GridVertAlpha);
    f.Int32("Unknown9", Unknown9);
    f.Int32("GridVertAscend", GridVertAscend);
    f.Int32("Units", Units);
    f.Int32("BorderDisp", BorderDisp);
    f.Int32("BorderPrint", BorderPrint);
    f.Int32("GridRefDisp", GridRefDisp);
    f.Int32("GridRefPrint", GridRefPrint);
    f.Int32("TitleBlockDisp", TitleBlockDisp);
    f.Int32("TitleBlockPrint", TitleBlockPrint);
    f.Int32("AnsiGridRef", AnsiGridRef);
    f.Record("title_blocks", TitleBlocks);
    f.Record("wire_nets", WireNets);
    f.Record("bus_nets", BusNets);
    f.Record("net_aliases", NetAliases);
    f.Record("wires_and_buses", WiresAndBuses);
    f.Record("parts_and_blocks", PartsAndBlocks);
    f.Record("ports", Ports);
    f.Record("powers", Powers);
    f.Record("off_pages", OffPages);
    f.Record("drc_marks", DRCMarks);
    f.Record("bus_entries", BusEntries);
    f.Record("graphics", Graphics);
    f.Record("bookmarks", BookMarks);
}

// ---------------------------------------------------------------------------

TDboSchematics::TDboSchematics(TDboBaseDesign* design, TDboViewDirEntry* entry)
    : TDboBaseObject(design), Pages(design), Hierarchy(design), FViewEntry(entry) {
    ID = 9;
}

TDboSchematics::~TDboSchematics() = default;

// Set PageName before the call: the copy made here, not the page's own field, names the stream
// when the view is written. Names and pages are paired by index, so both lists must grow together.
// The page may not be null.
void TDboSchematics::AddPage(TDboPage* page) {
    PageNames.push_back(page->PageName);
    Pages.Add(page);
}

void TDboSchematics::Fields(TDboFields& f) {
    f.Byte("ID", ID);
    PropertiesField(f);
    f.String("ViewName", ViewName);
    f.Int32("Unknown", Unknown);
    // Has to precede the cast to 16 bits, which would turn 65536 names into a count of 0.
    if (f.Writing() && PageNames.size() > 0xFFFF)
        throw EDboFileIO("Writing stream: " + f.Stream()->GetName() + " holds " + std::to_string(PageNames.size()) +
                         " pages; at most 65535 can be stored.");
    uint16_t count = static_cast<uint16_t>(PageNames.size());
    f.UInt16("PageNamesCount", count);
    // When reading, the vector takes the stored count first, so that the loop below has slots to
    // fill; in the other modes the loop walks the names already there.
    if (f.Reading()) PageNames.assign(count, AnsiString());
    for (auto& name : PageNames) f.String("PageName", name);
    // Pages and hierarchy live in streams of their own, handled by TDboViewDirEntry, so they are
    // not part of the stored record and appear only in a dump.
    if (f.Dumping()) {
        f.Record("pages", Pages);
        f.Record("hierarchy", Hierarchy);
    }
}

TDboViewDirEntry::TDboViewDirEntry(TDboBaseDesign* design) : TDboObject(design), Schematics(design, this) {
    std::memcpy(UnknownData, kViewDirData, sizeof UnknownData);
}

void TDboViewDirEntry::Fields(TDboFields& f) {
    f.String("Name", Name);
    f.Bytes("UnknownData", UnknownData, sizeof UnknownData);
}

void TDboViewDirEntry::Dump(TDumpWriter& writer) {
    TDboObject::Dump(writer);
    TDboFieldDumper(writer).Record("schematics", Schematics);
}

void TDboViewDirEntry::Read(TDboIStream& stream) {
    // Name must be read first, as it is the key to the view's storage. An entry with no list, no
    // open Views storage or no storage of that name gets only its directory record.
    TDboObject::Read(stream);
    TDboIStorage* views = OwnerList ? OwnerList->ViewsStorage() : nullptr;
    if (!views || !views->StorageExists(Name)) return;
    auto view = views->OpenStorage(Name);
    {
        auto s = view->OpenStream("Schematic");
        Schematics.Read(*s);
    }
    {
        auto pages = view->OpenStorage("Pages");
        for (const AnsiString& pageName : Schematics.PageNames) {
            auto s = pages->OpenStream(pageName);
            // The unique pointer frees the page if its Read throws; release then hands it to the
            // list. Adding in name order keeps each page at the index of its name.
            auto page = std::make_unique<TDboPage>(FDesign);
            page->Read(*s);
            Schematics.Pages.Add(page.release());
        }
    }
    // Optional, because Write creates this storage just for a hierarchy that isn't empty.
    if (view->StorageExists("Hierarchy")) {
        auto hierarchy = view->OpenStorage("Hierarchy");
        auto s = hierarchy->OpenStream("Hierarchy");
        Schematics.Hierarchy.Read(*s);
    }
}

void TDboViewDirEntry::Write(TDboIStream& stream) {
    TDboObject::Write(stream);
    TDboIStorage* views = OwnerList ? OwnerList->ViewsStorage() : nullptr;
    if (!views) return;
    try {
        auto view = views->CreateStorage(Name);
        {
            auto s = view->CreateStream("Schematic");
            Schematics.Write(*s);
        }
        auto pages = view->CreateStorage("Pages");
        for (size_t i = 0; i < Schematics.PageNames.size(); ++i) {
            if (static_cast<int>(i) >= Schematics.Pages.GetCount())
                throw EDboFileIO("No page for the name " + Schematics.PageNames[i] + ".");
            auto s = pages->CreateStream(Schematics.PageNames[i]);
            Schematics.Pages.Get(static_cast<int>(i))->Write(*s);
        }
        if (!Schematics.Hierarchy.IsEmpty()) {
            auto hierarchy = view->CreateStorage("Hierarchy");
            auto s = hierarchy->CreateStream("Hierarchy");
            Schematics.Hierarchy.Write(*s);
        }
    } catch (const Exception& e) {
        // A view left out would be lost without a word; the save fails instead.
        throw EDboFileIO("The view " + Name + " could not be written.\r\n" + e.Message());
    }
}

TDboStorableObject* TDboViewDirEntryList::CreateItem(TDboIStream&) {
    // The entry reads its view's storage through the list.
    auto* entry = new TDboViewDirEntry(FDesign);
    entry->OwnerList = this;
    return entry;
}

// The base class accepts only the exact entry class, which makes the cast valid; a refused item
// stays with the caller. Without OwnerList, the entry's Write would return before the view's
// storage.
bool TDboViewDirEntryList::Add(TDboStorableObject* item) {
    if (!TDboSimpleObjectList::Add(item)) return false;
    static_cast<TDboViewDirEntry*>(item)->OwnerList = this;
    return true;
}

// FViews is set only while the list is read, because entries fetch it through ViewsStorage.
// Without a Views storage it stays null and the entries load their directory records alone.
void TDboViewDirEntryList::Read(TDboIStream& stream) {
    TDboIStorage* root = FDesign->GetRootStorage();
    if (root && root->StorageExists("Views")) FViews = root->OpenStorage("Views");
    try {
        stream.ReadInt32("Date", Date);
        TDboSimpleObjectList::Read(stream);
    } catch (...) {
        FViews.reset();
        throw;
    }
    FViews.reset();
}

void TDboViewDirEntryList::Write(TDboIStream& stream) {
    TDboIStorage* root = FDesign->GetRootStorage();
    if (root) FViews = root->CreateStorage("Views");
    try {
        Date = CurrentTimeSeconds();
        stream.WriteInt32("Date", Date);
        TDboSimpleObjectList::Write(stream);
    } catch (...) {
        // Releases the storage on failure too; otherwise the member would still hold it after the
        // exception has left.
        FViews.reset();
        throw;
    }
    FViews.reset();
}

void TDboViewDirEntryList::Dump(TDumpWriter& writer) {
    TDboFieldDumper(writer).Line("Date", std::to_string(Date));
    TDboSimpleObjectList::Dump(writer);
}
