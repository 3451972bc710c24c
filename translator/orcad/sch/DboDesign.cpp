/*
 * Loads and saves one design or library file, a root storage holding named streams and storages,
 * and answers lookups on its contents. The header's identifier decides the layout: a design keeps
 * its components and symbols in the stream "Cache", while a library gives each its own stream and
 * lists them in directories. Load reads the header, then the cache, and goes on to the directories
 * and the streams they name only for a valid header and a load that is not quick. Save has
 * SaveContents fill the root storage, then commits once. Creating or reading a header also sets a
 * process-wide version number that the header's own field layout consults.
 */
#include "DboDesign.h"

#include <cfenv>
#include <cmath>
#include <cstring>

// The blanks pad the text to 31 characters, and the closing zero makes 32. They are part of the
// identifier: HasText compares them too.
const char kDboDesignIdentifier[32] = "OrCAD Windows Design           ";
const char kDboLibraryIdentifier[32] = "OrCAD Windows Library          ";

namespace {

// The constructor copies as many bytes as UnknownV7 holds, so this table must not be shorter than
// that field.
const uint8_t kUnknownV7[42] = {0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00,
                                0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x02, 0x00,
                                0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};

// UnknownData of a new header, as 39 little-endian 32-bit words.
const uint32_t kUnknownData[39] = {0,   0,   0,   0,   0,   0,          0,          0,   100, 0x00050000,
                                   0x06BA0004, 100, 100, 48, 48, 0,        0,          0,   0,   0,
                                   0,   0,   0,   1,   0,   1,          0,          1,   0,   0,
                                   0,   0,   1,   1,   1,   1,          1,          1,   1};

const char* const kPartFields[8] = {"1ST PART FIELD", "2ND PART FIELD", "3RD PART FIELD", "4TH PART FIELD",
                                    "5TH PART FIELD", "6TH PART FIELD", "7TH PART FIELD", "PCB Footprint"};

// Decides only whether the header is read past its version. 0x110000 passes here in any case,
// whereas IsValid asks IsSupportedVersion alone.
bool KnownVersion(int32_t v) { return v == 0x110000 || IsSupportedVersion(v); }

// The identifier need not end in a zero byte: the scan stops at 32. A full 32 bytes then give n =
// 32, which cannot equal the length 31 of the two texts, so the comparison fails before memcmp
// runs.
bool HasText(const uint8_t (&identifier)[32], const char (&text)[32]) {
    size_t n = 0;
    while (n < 32 && identifier[n]) ++n;
    return n == std::strlen(text) && std::memcmp(identifier, text, n) == 0;
}

// Halves to even, as the runtime rounds.
int RoundEven(double value) { return static_cast<int>(std::nearbyint(value)); }

WideString W(const AnsiString& s) { return AnsiToWide(s); }

// The type code is stored as given. SaveContents passes 6 for the cells, 24 for the parts and 31
// for the packages.
struct TDirEntry {
    AnsiString name;
    int16_t type;
};

// A stream whose name ends in " Directory": Time, Count, then per entry its
// name, type code and 20 data bytes.
void WriteDirectory(TDboIStorage& root, const AnsiString& streamName, const std::vector<TDirEntry>& entries,
                    const char* countName = "Count", const char* nameField = "Name", int count = -1) {
    auto s = root.CreateStream(streamName);
    s->WriteInt32("Time", CurrentTimeSeconds());
    // A negative count stands for the number of entries. The parts directory passes a number of
    // its own, which need not match the entries that follow.
    if (count < 0) count = static_cast<int>(entries.size());
    // The field has 16 bits: 65535 still fits, but 65536 would be stored as 0. The exception makes
    // Save revert the whole file.
    if (count > 0xFFFF)
        throw EDboFileIO("Writing stream: " + streamName + " holds " + std::to_string(count) +
                         " entries; at most 65535 can be stored.");
    s->WriteInt16(countName, static_cast<uint16_t>(count));
    static const uint8_t kZero[20] = {};
    for (const TDirEntry& e : entries) {
        s->WriteString(nameField, e.name);
        s->WriteInt16("Type", e.type);
        s->WriteBytes("Data", kZero, 20);
    }
}

}  // namespace

// ---------------------------------------------------------------------------

TDboLib::TDboLib(TDboBaseDesign* design) : TDboBaseLib(design), FVersion(0x10001) {
    // Must agree with FVersion, since Fields writes the process-wide number rather than the
    // member.
    SetOrcadVersion(0x10001);
    Time1 = Time2 = CurrentTimeSeconds();
    std::memcpy(UnknownV7, kUnknownV7, sizeof UnknownV7);
    // Word i fills bytes 4i to 4i + 3, lowest byte first, whatever the byte order of the machine.
    // The last word, i = 38, ends at byte 155, the end of the 156-byte field.
    for (int i = 0; i < 39; ++i) {
        uint32_t w = kUnknownData[i];
        UnknownData[i * 4] = static_cast<uint8_t>(w);
        UnknownData[i * 4 + 1] = static_cast<uint8_t>(w >> 8);
        UnknownData[i * 4 + 2] = static_cast<uint8_t>(w >> 16);
        UnknownData[i * 4 + 3] = static_cast<uint8_t>(w >> 24);
    }
}

// Copies all 32 bytes, closing zero included, so nothing of an earlier identifier remains.
void TDboLib::SetIdentifier(const char (&text)[32]) { std::memcpy(Identifier, text, 32); }
bool TDboLib::IsDesign() const { return HasText(Identifier, kDboDesignIdentifier); }
bool TDboLib::IsLibrary() const { return HasText(Identifier, kDboLibraryIdentifier); }
// Needs a known identifier as well as a supported version. Load relies on this before it opens any
// directory.
bool TDboLib::IsValid() const { return (IsDesign() || IsLibrary()) && IsSupportedVersion(FVersion); }

// One routine serves reading, writing and dumping, so the order of the calls is the file layout.
// Moving or adding a call changes what is read and what is written alike.
void TDboLib::Fields(TDboFields& f) {
    f.Bytes("Identifier", Identifier, sizeof Identifier);
    // A dump shows the version this header was read with, even if the process-wide one has changed
    // since.
    int32_t version = f.Dumping() ? FVersion : GetOrcadVersion();
    f.Int32("OrcadVersion", version);
    if (f.Reading()) {
        FVersion = version;
        // Comes before the remaining fields because the test for version 2 below looks at the
        // process-wide number.
        SetOrcadVersion(version);
        // An early end leaves the header partly filled; IsValid tells.
        if (!KnownVersion(version)) return;
    }
    f.Int32("Time1", Time1);
    f.Int32("Time2", Time2);
    f.Int32("Unknown", Unknown);
    f.Record("fonts", Fonts);
    f.Bytes("UnknownV7", UnknownV7, sizeof UnknownV7);
    if (GetOrcadVersion() == 2) f.Bytes("UnknownV9", UnknownV9, sizeof UnknownV9);
    // These eight strings have no member to live in, so a dump skips them. Writing always stores
    // the default texts, whatever the file held when it was read.
    if (!f.Dumping()) {
        for (const char* field : kPartFields) {
            AnsiString text = field;
            f.String("Str", text);  // read and dropped
        }
    }
    f.Bytes("UnknownData", UnknownData, sizeof UnknownData);
    // The stored count is one more than the number of strings: three strings are stored as 4, none
    // as 1. Reading undoes this with count - 1, and a count of 0 or less reads no strings.
    int32_t count = GetStringCount() + 1;
    f.Int32("StrlistCount", count);
    f.Byte("UnknownByte", UnknownByte);
    if (f.Reading()) {
        // Drops strings from before, so that reading into a used header does not append to them.
        ClearStrings();
        for (int32_t i = 0; i < count - 1; ++i) {
            AnsiString s;
            f.String("StrList", s);
            AppendString(s);
        }
        // Reached with an unknown identifier or an unsupported version. The aliases and the root
        // view fields then keep the values they had.
        if (!IsValid()) return;
    } else {
        for (auto& s : FStrings) f.String("StrList", s);
    }
    f.Record("aliases", Aliases);
    // A library has no root view, so these three fields are absent from its stream. The test works
    // while reading because the identifier was the first field read.
    if (!IsLibrary()) {
        f.Int32("Unknown1", Unknown1);
        f.Int32("Unknown2", Unknown2);
        f.String("RootViewName", RootViewName);
    }
}

// ---------------------------------------------------------------------------

TDboDesign::TDboDesign(const AnsiString& fileName, ILogSection* parentLog, int progressRange,
                       IHandler_Status* status)
    : TDboBaseDesign(fileName), FComponents(this), FPackageDir(this), FSymbols(this), FSymbolDir(this),
      FViews(this), FStatus(status), FProgressRange(progressRange) {
    // Has to exist before GetLib is used below; GetLib just casts this pointer.
    FLib = std::make_unique<TDboLib>(this);
    AnsiString ext;
    size_t dot = fileName.find_last_of('.');
    size_t slash = fileName.find_last_of("/\\");
    // The dot counts only after the last slash. "a.olb/file" therefore has no extension and
    // becomes a design, while "a.b/parts.olb" gives ".olb" and becomes a library.
    if (dot != AnsiString::npos && (slash == AnsiString::npos || dot > slash)) ext = fileName.substr(dot);
    GetLib()->SetIdentifier(DboSameText(ext, ".OLB") ? kDboLibraryIdentifier : kDboDesignIdentifier);
    if (parentLog) {
        ILogSection* sub = nullptr;
        // attach takes over the reference AddSection returned without adding another. If the call
        // fails, FLog stays null and messages are dropped, which ReadPackages checks for.
        if (parentLog->AddSection(W("Load Messages"), sub) == S_OK) FLog = ComPtr<ILogSection>::attach(sub);
    }
}

TDboDesign::~TDboDesign() = default;

void TDboDesign::GetDefaultLibraryPath(AnsiString& path) const {
    // For a library the path is emptied; anything else falls back to the base class.
    if (FLib && GetLib()->IsLibrary()) path.clear();
    else TDboBaseDesign::GetDefaultLibraryPath(path);
}

void TDboDesign::AddSymbol(TDboLibSymbol* symbol) {
    // Only a symbol the list accepts gets a directory entry, which keeps the two in step.
    if (!FSymbols.Add(symbol)) return;
    TDboLibSymbolDirEntry* entry = FSymbolDir.AddNew();
    entry->SymbolName = symbol->ViewName;
    entry->SymbolID = symbol->ID;
}

// Ignores case and returns the first match, or null. The component still belongs to the design.
TDboLibComponent* TDboDesign::FindComponent(const AnsiString& name) const {
    for (int i = 0; i < GetComponentCount(); ++i)
        if (DboSameText(GetComponent(i)->PartInfo->CompName, name)) return GetComponent(i);
    return nullptr;
}

TDboLibBaseView* TDboDesign::FindView(const AnsiString& name, const AnsiString& libraryPath) const {
    for (int i = 0; i < GetSymbolCount(); ++i) {
        TDboLibSymbol* s = GetSymbol(i);
        if (!DboSameText(s->ViewName, name)) continue;
        // An empty library path matches every library, so the first symbol of that name wins.
        if (!libraryPath.empty() && !DboSameText(s->LibPathStr, libraryPath)) continue;
        return s;
    }
    return nullptr;
}

// Returns a pointer into the view entry, so it is valid only as long as that entry. Null means no
// view has both hierarchy records and title blocks.
TDboHierarchy* TDboDesign::FindHierarchy() const {
    for (int i = 0; i < GetViewCount(); ++i) {
        TDboHierarchy& h = GetView(i)->Schematics.Hierarchy;
        if (h.Records->GetCount() > 0 && h.TitleBlocks.GetCount() > 0) return &h;
    }
    return nullptr;
}

// Leaves name untouched when nothing matches, so the caller should set it beforehand. Unlike
// FindComponent, the comparison is exact in case.
void TDboDesign::ResolveComponentName(const AnsiString& partName, const AnsiString& libraryPath,
                                      AnsiString& name) const {
    for (int i = 0; i < GetComponentCount(); ++i) {
        const TDboLibPartInfo& info = *GetComponent(i)->PartInfo;
        AnsiString text = partName;
        // Rebuilds the name TakeCache gave to a duplicate: part "R" with index 2 is looked for as
        // "R_Dup2", with index 0 as plain "R".
        if (info.DuplicateIndex > 0) text += "_Dup" + std::to_string(info.DuplicateIndex);
        if (info.CompName == text && info.LibPath == libraryPath) {
            name = info.CompName;
            return;
        }
    }
}

// ---------------------------------------------------------------------------
// Load

void TDboDesign::StepProgress(int& steps) {
    // Counted even without a status object. The full range is split into five steps, so a range of
    // 100 reports 20 at a time.
    ++steps;
    if (FStatus) OleCheck(FStatus->StepProgress(RoundEven(FProgressRange / 5.0)));
}

// Moves the records out of the cache into the design. It also works on a partly read cache: empty
// elements are skipped.
void TDboDesign::TakeCache(TDboCache& cache) {
    for (int i = 0; i < cache.PartInfos.GetCount(); ++i) {
        TDboCacheItem* item = cache.PartInfos.GetItem(i);
        for (int j = 0; j < item->GetElementCount(); ++j) {
            auto* element = static_cast<TDboCachePartInfo*>(item->GetElement(j));
            auto component = std::make_unique<TDboLibComponent>(this);
            // Skips a part info whose packages are not all there; the half-built component is
            // freed with its unique_ptr.
            if (!element->GetPartInfo() || !cache.BuildComponent(*element, *component)) continue;
            // Must follow BuildComponent, which reads the part info through the element.
            component->SetPartInfo(element->TakePartInfo());
            // Further records of the same name get a suffix to keep component names apart: the
            // first stays "R", the next become "R_Dup1" and "R_Dup2". The number is the position
            // in the item, so it does not move up when an earlier element was skipped.
            if (j > 0) {
                component->PartInfo->CompName += "_Dup" + std::to_string(j);
                component->PartInfo->DuplicateIndex = j;
            }
            AddComponent(component.release());
        }
    }
    for (int i = 0; i < cache.Symbols.GetCount(); ++i) {
        TDboCacheItem* item = cache.Symbols.GetItem(i);
        for (int j = 0; j < item->GetElementCount(); ++j) {
            auto* element = static_cast<TDboCacheSymbol*>(item->GetElement(j));
            // Goes through AddSymbol, so each accepted symbol gets a directory entry too.
            if (element->GetSymbol()) AddSymbol(element->TakeSymbol());
        }
    }
}

void TDboDesign::ReadPackages() {
    TDboIStorage& root = *GetRootStorage();
    auto packages = root.OpenStorage("Packages");
    for (int i = 0; i < FPackageDir.GetCount(); ++i) {
        const AnsiString& name = FPackageDir.GetEntry(i)->EntryName;
        // A directory entry without a stream is passed over silently.
        if (!packages->StreamExists(name)) continue;
        auto s = packages->OpenStream(name);
        auto component = std::make_unique<TDboLibComponent>(this);
        try {
            component->Read(*s);
        } catch (const EDboFileIO&) {
            // A component that raises EDboFileIO is logged and dropped, and the loop goes on. Any
            // other exception leaves the loop and ends Load.
            if (FLog) FLog->AddText(0, W("Invalid component: " + name));
            continue;
        }
        AddComponent(component.release());
    }
}

void TDboDesign::ReadSymbols() {
    TDboIStorage& root = *GetRootStorage();
    auto symbols = root.OpenStorage("Symbols");
    for (int i = 0; i < FSymbolDir.GetCount(); ++i) {
        const TDboLibSymbolDirEntry* entry = FSymbolDir.Get(i);
        if (!symbols->StreamExists(entry->SymbolName)) continue;
        // The low byte of the stored ID selects the class: 0x0121 would be looked up as 0x21. A
        // code that yields no object is skipped.
        std::unique_ptr<TDboLibSymbol> symbol(CreateDboSymbolByType(this, entry->SymbolID & 0xFF));
        if (!symbol) continue;
        auto s = symbols->OpenStream(entry->SymbolName);
        // Not guarded as in ReadPackages: an exception here ends the whole load.
        symbol->Read(*s);
        // The directory already names the symbol: add it without a second entry.
        FSymbols.Add(symbol.release());
    }
}

bool TDboDesign::Load(bool quick) {
    OpenForRead();
    int steps = 0;
    bool result = false;
    if (FStatus) {
        OleCheck(FStatus->PushTexts());
        OleCheck(FStatus->SetText1(W("Parsing Orcad Design File : " + FFileName)));
        OleCheck(FStatus->SetText2(W("Parsing Library Content")));
    }
    // Runs on success and on failure alike, so the status texts are popped and the storage is
    // closed either way.
    auto finish = [&] {
        if (FStatus) {
            // Reports the steps not taken. After a quick load with a range of 100, one step has
            // reported 20 and this adds 80. The return codes are ignored, so a failing status call
            // cannot replace the exception being rethrown.
            FStatus->StepProgress(RoundEven(FProgressRange * (5 - steps) / 5.0));
            FStatus->PopTexts();
        }
        CloseStorage();
    };
    try {
        TDboIStorage& root = *GetRootStorage();
        {
            auto s = root.OpenStream("Library");
            GetLib()->Read(*s);
        }
        StepProgress(steps);
        {
            auto s = root.OpenStream("Cache");
            TDboCache cache(this);
            // A cache that cannot be read does not stop the load; it only makes the result false.
            // What was read up to then is still taken over below. A missing "Cache" stream is
            // different: OpenStream stands outside this try.
            try {
                cache.Read(*s);
                result = true;
            } catch (...) {
                result = false;
            }
            TakeCache(cache);
        }
        // With an invalid header the load ends here without an exception, and the result still
        // tells only about the cache.
        if (!quick && GetLib()->IsValid()) {
            if (FStatus) OleCheck(FStatus->SetText2(W("Parsing Library Packages")));
            {
                auto s = root.OpenStream("Packages Directory");
                FPackageDir.Read(*s);
            }
            StepProgress(steps);
            if (FStatus) OleCheck(FStatus->SetText2(W("Parsing Library Symbols")));
            {
                auto s = root.OpenStream("Symbols Directory");
                FSymbolDir.Read(*s);
            }
            StepProgress(steps);
            if (FStatus) OleCheck(FStatus->SetText2(W("Parsing Views and Pages")));
            {
                auto s = root.OpenStream("Views Directory");
                FViews.Read(*s);
            }
            StepProgress(steps);
            if (FStatus) OleCheck(FStatus->SetText2(W("Building Objects")));
            // Needs both directories, which were read above. In a file written by SaveContents
            // only one source is filled: a library has an empty cache, a design empty package and
            // symbol directories.
            ReadPackages();
            ReadSymbols();
            StepProgress(steps);
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    return result;
}

// ---------------------------------------------------------------------------
// Save

void TDboDesign::SaveContents() {
    TDboIStorage& root = *GetRootStorage();
    // Chooses between the two layouts throughout. The same streams exist in both, but those that
    // do not apply are written empty.
    const bool library = GetLib()->IsLibrary();
    {
        auto s = root.CreateStream("Library");
        GetLib()->Write(*s);
    }
    root.CreateStorage("Cells");
    root.CreateStorage("Parts");
    root.CreateStorage("Views");
    {
        auto graphics = root.CreateStorage("Graphics");
        graphics->CreateStream("$Types$");
    }
    {
        auto packages = root.CreateStorage("Packages");
        if (library) {
            for (int i = 0; i < GetComponentCount(); ++i) {
                // The stream is named like the entry in "Packages Directory" below. ReadPackages
                // finds a component only when both names agree.
                auto s = packages->CreateStream(GetComponent(i)->PartInfo->CompName);
                GetComponent(i)->Write(*s);
            }
        }
    }
    root.CreateStorage("ExportBlocks");
    {
        std::vector<TDirEntry> cells;
        if (library)
            for (int i = 0; i < GetComponentCount(); ++i)
                for (int p = 0; p < GetComponent(i)->Packages.GetCount(); ++p)
                    cells.push_back({GetComponent(i)->Packages.Get(p)->Name, 6});
        WriteDirectory(root, "Cells Directory", cells);
    }
    {
        std::vector<TDirEntry> parts;
        int numParts = 0;
        if (library) {
            for (int i = 0; i < GetComponentCount(); ++i) {
                TDboLibComponent* c = GetComponent(i);
                int views = 0;
                for (int p = 0; p < c->Packages.GetCount(); ++p) {
                    TDboLibPackage* package = c->Packages.Get(p);
                    for (int v = 0; v < package->Views.GetCount(); ++v, ++views)
                        parts.push_back({package->Views.GetView(v)->ViewName, 24});
                }
                // With fewer than two packages a component counts by its part count, otherwise by
                // the views of all its packages: two packages with 2 and 3 views add 5. The
                // entries list the views in both cases.
                numParts += c->Packages.GetCount() < 2 ? c->GetPartCount() : views;
            }
        }
        WriteDirectory(root, "Parts Directory", parts, "NumParts", "Name", numParts);
    }
    {
        auto s = root.CreateStream("Symbols Directory");
        if (library) {
            FSymbolDir.Date = CurrentTimeSeconds();
            FSymbolDir.Write(*s);
        } else {
            // Writes a bare directory with no entries, because a design's symbols go into the
            // cache instead.
            s->WriteInt32("Time", CurrentTimeSeconds());
            s->WriteInt16("Count", static_cast<uint16_t>(0));
        }
    }
    {
        auto symbols = root.CreateStorage("Symbols");
        if (library) {
            for (int i = 0; i < GetSymbolCount(); ++i) {
                auto s = symbols->CreateStream(GetSymbol(i)->ViewName);
                GetSymbol(i)->Write(*s);
            }
        }
        // Lists name and type code of each symbol in the order of the streams above. For a design
        // the stream exists but stays empty.
        auto types = symbols->CreateStream("$Types$");
        if (library) {
            for (int i = 0; i < GetSymbolCount(); ++i) {
                types->WriteString("SymbolName", GetSymbol(i)->ViewName);
                types->WriteInt16("ID", static_cast<int16_t>(GetSymbol(i)->ID));
            }
        }
    }
    WriteDirectory(root, "Graphics Directory", {});
    {
        std::vector<TDirEntry> packages;
        if (library)
            for (int i = 0; i < GetComponentCount(); ++i) packages.push_back({GetComponent(i)->PartInfo->CompName, 31});
        WriteDirectory(root, "Packages Directory", packages, "Count", "ComponentName");
    }
    WriteDirectory(root, "ExportBlocks Directory", {});
    root.CreateStorage("Views");
    {
        auto s = root.CreateStream("Views Directory");
        // Only a design has views to list; a library gets a time and a count of zero.
        if (library) {
            s->WriteInt32("Time", CurrentTimeSeconds());
            s->WriteInt16("Count", static_cast<uint16_t>(0));
        } else {
            FViews.Write(*s);
        }
    }
    {
        TDboCache cache(this);
        if (!library) {
            // The cache takes over the records, so both lists are emptied afterwards. Once a
            // design has been saved, this object holds no components or symbols, even if the
            // commit fails; load the file again to go on using them.
            for (int i = GetComponentCount() - 1; i >= 0; --i) cache.AddComponent(*GetComponent(i));
            FComponents.Clear();
            for (int i = 0; i < GetSymbolCount(); ++i) cache.AddSymbol(static_cast<TDboLibSymbol*>(FSymbols.Extract(i)));
            FSymbols.Clear();
        }
        auto s = root.CreateStream("Cache");
        cache.Write(*s);
    }
}

void TDboDesign::Save() {
    // Stands outside the try block: if opening fails, there is nothing to revert.
    OpenForWrite();
    try {
        SaveContents();
        // The file is written here; a failure is reported, not left behind
        // as a damaged file.
        GetRootStorage()->Commit();
    } catch (...) {
        // Discards what was written so far. The storage is closed before the exception goes on, so
        // the caller gets it with no file left open.
        if (GetRootStorage()) GetRootStorage()->Revert();
        CloseStorage();
        throw;
    }
    CloseStorage();
}

// ---------------------------------------------------------------------------
// Dump

void TDboDesign::Dump(TDumpWriter& writer) {
    // Uses the same Fields routines as reading and writing, through a dumper that only prints.
    // Call it before saving a design, since saving empties the component and symbol lists.
    TDboFieldDumper d(writer);
    d.Record("header", *GetLib());
    d.Record("components", FComponents);
    d.Record("symbols", FSymbols);
    d.Record("package_directory", FPackageDir);
    d.Record("symbol_directory", FSymbolDir);
    d.Record("views", FViews);
}
