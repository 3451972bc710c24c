/*
 * Implements the base of the database objects: storing, listing and dumping them, plus fonts,
 * properties and the string table. Read, Write and Dump of a plain object each run its Fields
 * method with a reader, writer or dumper, while a list handles a count and then its items in turn.
 * Properties hold 16-bit references into the library's string table instead of text, so they
 * depend on the library that Lib() returns. The version, the fixed clock and the pixel density
 * callback are globals shared by all designs.
 */
#include "DboObjects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>

namespace {

int32_t gOrcadVersion = 0x10001;
// 0 means no fixed time is set, so CurrentTimeSeconds uses the system clock.
int32_t gFixedClock = 0;

int DefaultLogPixelsY() { return 96; }
TLogPixelsYProc gLogPixelsY = DefaultLogPixelsY;

// Stores the lowest byte first whatever the machine's byte order. Shifting the unsigned copy keeps
// negative values well defined: -12 is 0xFFFFFFF4 and becomes F4 FF FF FF.
void PutInt32(uint8_t* p, int32_t v) {
    auto u = static_cast<uint32_t>(v);
    p[0] = static_cast<uint8_t>(u);
    p[1] = static_cast<uint8_t>(u >> 8);
    p[2] = static_cast<uint8_t>(u >> 16);
    p[3] = static_cast<uint8_t>(u >> 24);
}

int32_t GetInt32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

}  // namespace

// The platform's MulDiv: rounded to the nearest, halves away from zero.
int32_t DboMulDiv(int32_t number, int32_t numerator, int32_t denominator) {
    if (denominator == 0) return -1;
    // The product is formed in 64 bits, so two large 32-bit factors cannot overflow before the
    // division.
    int64_t p = static_cast<int64_t>(number) * numerator;
    int64_t half = std::llabs(denominator) / 2;
    // Rounds on absolute values and puts the sign back afterwards, which sends halves away from
    // zero: 5 * 1 / 2 gives (5 + 1) / 2 = 3, and -5 * 1 / 2 gives -3.
    int64_t q = (p >= 0) == (denominator > 0) ? (std::llabs(p) + half) / std::llabs(denominator)
                                              : -((std::llabs(p) + half) / std::llabs(denominator));
    return static_cast<int32_t>(q);
}

int32_t GetOrcadVersion() { return gOrcadVersion; }
void SetOrcadVersion(int32_t version) { gOrcadVersion = version; }
bool IsSupportedVersion(int32_t version) {
    return version == 1 || version == 2 || version == 0x10001 || version == 0x10002;
}

int32_t CurrentTimeSeconds() {
    if (gFixedClock) return gFixedClock;
    return static_cast<int32_t>(std::time(nullptr));
}
void SetDboFixedClock(int32_t seconds) { gFixedClock = seconds; }

// The day part carries the sign and the time of day counts forward from it even for negative
// values: -1.25 gives -86400 + 21600 = -64800. No epoch is shifted; the seconds count from the
// same day zero as the input.
int64_t DateTimeToSeconds(double dateTime) {
    double days = std::trunc(dateTime);
    double fraction = std::fabs(dateTime - days);
    return static_cast<int64_t>(days) * 86400 + static_cast<int64_t>(fraction * 86400.0);
}

AnsiString DboFoldCase(const AnsiString& text) { return AnsiUpperCase(text); }
bool DboSameText(const AnsiString& a, const AnsiString& b) { return AnsiSameText(a, b); }
AnsiString DboTrim(const AnsiString& text) { return Trim(text); }

// ---------------------------------------------------------------------------

void TDumpWriter::WriteLine(const AnsiString& text) {
    // Four spaces per level; an empty line gets no trailing blanks.
    if (!text.empty()) text_.append(static_cast<size_t>(level_) * 4, ' ');
    text_ += text;
    text_ += '\n';
}

bool TDumpWriter::SaveToFile(const AnsiString& path) const {
    // Binary mode keeps each line end a single '\n' on Windows too. If the file cannot be opened,
    // the insertion does nothing and the result is false.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text_;
    return static_cast<bool>(out);
}

void TDboFieldDumper::Line(const char* name, const AnsiString& value) {
    w_.WriteLine(AnsiString("<") + name + ">" + value + "</" + name + ">");
}

void TDboFieldDumper::Bytes(const char* name, uint8_t* d, uint32_t n) {
    static const char kDigits[] = "0123456789ABCDEF";
    AnsiString hex;
    for (uint32_t i = 0; i < n; ++i) {
        // High half first, so the byte 0x4A prints as "4A".
        hex += kDigits[d[i] >> 4];
        hex += kDigits[d[i] & 15];
    }
    Line(name, hex);
}

void TDboFieldDumper::Record(const char* name, TDboStorableObject& r) {
    AnsiString open = AnsiString("<") + name;
    // Only lists carry a count attribute. It counts slots, including empty ones.
    if (auto* list = dynamic_cast<TDboStorableList*>(&r)) open += " count=\"" + std::to_string(list->GetCount()) + "\"";
    w_.WriteLine(open + ">");
    w_.Indent();
    r.Dump(w_);
    w_.Unindent();
    w_.WriteLine(AnsiString("</") + name + ">");
}

// ---------------------------------------------------------------------------

void TDboStorableObject::Read(TDboIStream& stream) {
    TDboFieldReader f(stream);
    Fields(f);
}

void TDboStorableObject::Write(TDboIStream& stream) {
    TDboFieldWriter f(stream);
    Fields(f);
}

void TDboStorableObject::Dump(TDumpWriter& writer) {
    TDboFieldDumper f(writer);
    Fields(f);
}

// Virtual together with WriteCount so that a list can store a number other than its item count, as
// TDboFontList does.
void TDboStorableList::ReadCount(TDboIStream& stream, int& count) {
    uint16_t n = 0;
    stream.ReadInt16("Count", n);
    count = n;
}

void TDboStorableList::WriteCount(TDboIStream& stream, int count) {
    // More items than the count can tell would leave the rest unreadable.
    if (count > 0xFFFF || count < 0)
        throw EDboFileIO("Writing stream: " + stream.GetName() + " " + ClassName() + " holds " +
                         std::to_string(count) + " items; at most 65535 can be stored.");
    stream.WriteInt16("Count", static_cast<uint16_t>(count));
}

// Reads the count, then lets CreateItem choose the object for each entry and has that object read
// itself. Items are added to those already in the list; nothing is cleared first.
void TDboStorableList::Read(TDboIStream& stream) {
    if (DboTracing()) DboTrace(AnsiString("Begin : ") + ClassName());
    int count = 0;
    ReadCount(stream, count);
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<TDboStorableObject> item(CreateItem(stream));
        // CreateItem has already consumed the entry's bytes in this case, so the list can end up
        // with fewer items than the stored count.
        if (!item) continue;
        if (DboTracing()) DboTrace(AnsiString("Begin : ") + item->ClassName());
        item->Read(stream);
        if (DboTracing()) DboTrace(AnsiString("End : ") + item->ClassName());
        // The list owns the item only once Add returns true. Until then, and when Add refuses it
        // or Read throws, the unique_ptr frees it.
        if (Add(item.get())) item.release();
    }
    if (DboTracing()) DboTrace(AnsiString("End : ") + ClassName());
}

void TDboStorableList::Write(TDboIStream& stream) {
    if (DboTracing()) DboTrace(AnsiString("Begin : ") + ClassName());
    // Counts every slot, so empty slots have to be packed away before writing: the throw below
    // comes after the count and earlier items are already in the stream.
    WriteCount(stream, GetCount());
    for (auto& item : FItems) {
        // An empty slot cannot be written; Pack drops them first.
        if (!item) throw EDboFileIO("Writing stream: " + stream.GetName() + " " + ClassName() + " has an empty slot.");
        if (DboTracing()) DboTrace(AnsiString("Begin : ") + item->ClassName());
        item->Write(stream);
        if (DboTracing()) DboTrace(AnsiString("End : ") + item->ClassName());
    }
    if (DboTracing()) DboTrace(AnsiString("End : ") + ClassName());
}

void TDboStorableList::Dump(TDumpWriter& writer) {
    writer.Indent();
    for (size_t n = 0; n < FItems.size(); ++n) {
        writer.WriteLine("<item i=\"" + std::to_string(n) + "\">");
        writer.Indent();
        // An empty slot still gets its numbered element, so the numbers in the dump match the list
        // indexes.
        if (FItems[n]) FItems[n]->Dump(writer);
        writer.Unindent();
        writer.WriteLine("</item>");
    }
    writer.Unindent();
}

// On true the list owns the item and will delete it; on false nothing was taken.
bool TDboStorableList::Add(TDboStorableObject* item) {
    if (!item) return false;
    FItems.emplace_back(item);
    return true;
}

TDboStorableObject* TDboStorableList::GetItem(int index) const {
    if (index < 0 || index >= GetCount()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return FItems[static_cast<size_t>(index)].get();
}

void TDboStorableList::Pack() {
    // Keeps the order of the remaining items, but indexes after a dropped slot move down.
    FItems.erase(std::remove(FItems.begin(), FItems.end(), nullptr), FItems.end());
}

void TDboStorableList::Sort(bool (*less)(const TDboStorableObject* a, const TDboStorableObject* b)) {
    // The comparison must be a strict ordering and receives null for an empty slot. Items that
    // compare equal may change their relative order.
    std::sort(FItems.begin(), FItems.end(),
              [less](const std::unique_ptr<TDboStorableObject>& a, const std::unique_ptr<TDboStorableObject>& b) {
                  return less(a.get(), b.get());
              });
}

TDboStorableObject* TDboStorableList::ReplaceItem(int index, TDboStorableObject* item) {
    // Called only for its bounds check, which throws before anything is changed.
    GetItem(index);
    auto& slot = FItems[static_cast<size_t>(index)];
    // Released rather than reset, so the old item is not freed: it passes to the caller, while the
    // list takes the new one.
    TDboStorableObject* old = slot.release();
    slot.reset(item);
    return old;
}

void TDboStorableList::Delete(int index) {
    // Bounds check only; the erase below then frees the item and moves later ones down.
    GetItem(index);
    FItems.erase(FItems.begin() + index);
}

// ---------------------------------------------------------------------------

AnsiString TDboLogFont::FaceName() const {
    // Stops at the first zero byte or at the end of the array, so a name filling all 32 bytes
    // without a terminator is still read within bounds.
    size_t n = 0;
    while (n < sizeof lfFaceName && lfFaceName[n]) ++n;
    return AnsiString(reinterpret_cast<const char*>(lfFaceName), n);
}

void TDboFont::Read(TDboIStream& stream) {
    // The stored font is 60 bytes: five 32-bit numbers (20), eight single bytes (8) and the face
    // name (32). Unpacking by offset keeps the format independent of how the compiler lays out the
    // structure; Write must use the same offsets.
    uint8_t b[60];
    stream.ReadBytes("LogFont", b, 60);
    TDboLogFont& f = LogFont;
    f.lfHeight = GetInt32(b);
    f.lfWidth = GetInt32(b + 4);
    f.lfEscapement = GetInt32(b + 8);
    f.lfOrientation = GetInt32(b + 12);
    f.lfWeight = GetInt32(b + 16);
    f.lfItalic = b[20];
    f.lfUnderline = b[21];
    f.lfStrikeOut = b[22];
    f.lfCharSet = b[23];
    f.lfOutPrecision = b[24];
    f.lfClipPrecision = b[25];
    f.lfQuality = b[26];
    f.lfPitchAndFamily = b[27];
    std::memcpy(f.lfFaceName, b + 28, 32);
}

void TDboFont::Write(TDboIStream& stream) {
    uint8_t b[60];
    const TDboLogFont& f = LogFont;
    PutInt32(b, f.lfHeight);
    PutInt32(b + 4, f.lfWidth);
    PutInt32(b + 8, f.lfEscapement);
    PutInt32(b + 12, f.lfOrientation);
    PutInt32(b + 16, f.lfWeight);
    b[20] = f.lfItalic;
    b[21] = f.lfUnderline;
    b[22] = f.lfStrikeOut;
    b[23] = f.lfCharSet;
    b[24] = f.lfOutPrecision;
    b[25] = f.lfClipPrecision;
    b[26] = f.lfQuality;
    b[27] = f.lfPitchAndFamily;
    std::memcpy(b + 28, f.lfFaceName, 32);
    stream.WriteBytes("LogFont", b, 60);
}

void TDboFont::Dump(TDumpWriter& writer) {
    TDboFieldDumper d(writer);
    const TDboLogFont& f = LogFont;
    d.Line("lfHeight", std::to_string(f.lfHeight));
    d.Line("lfWidth", std::to_string(f.lfWidth));
    d.Line("lfEscapement", std::to_string(f.lfEscapement));
    d.Line("lfOrientation", std::to_string(f.lfOrientation));
    d.Line("lfWeight", std::to_string(f.lfWeight));
    d.Line("lfItalic", std::to_string(f.lfItalic));
    d.Line("lfUnderline", std::to_string(f.lfUnderline));
    d.Line("lfStrikeOut", std::to_string(f.lfStrikeOut));
    d.Line("lfCharSet", std::to_string(f.lfCharSet));
    d.Line("lfOutPrecision", std::to_string(f.lfOutPrecision));
    d.Line("lfClipPrecision", std::to_string(f.lfClipPrecision));
    d.Line("lfQuality", std::to_string(f.lfQuality));
    d.Line("lfPitchAndFamily", std::to_string(f.lfPitchAndFamily));
    // Dumped as raw hex, so bytes after the terminator show up too. The copy is needed because
    // Bytes takes a non-const pointer.
    uint8_t face[32];
    std::memcpy(face, f.lfFaceName, 32);
    d.Bytes("lfFaceName", face, 32);
}

// Null brings back the default of 96, so gLogPixelsY can be called without a check.
void SetLogPixelsYProc(TLogPixelsYProc proc) { gLogPixelsY = proc ? proc : DefaultLogPixelsY; }

void TDboFontList::ReadCount(TDboIStream& stream, int& count) {
    uint16_t n = 0;
    stream.ReadInt16("Count", n);
    // The stored count is one more than the number of fonts: 4 stands for three fonts. A stored 0
    // gives -1, and the reading loop then runs no times.
    count = static_cast<int>(n) - 1;
}

// The range check in the base sees the raised number, so at most 65534 fonts can be written.
void TDboFontList::WriteCount(TDboIStream& stream, int count) { TDboStorableList::WriteCount(stream, count + 1); }

// The list owns the new font; the returned pointer is valid only while the font stays in the list.
TDboFont* TDboFontList::AddFont(int size, int rotation, bool /*flag*/, bool italic, bool bold, bool strikeOut,
                                const AnsiString& faceName) {
    auto* font = new TDboFont(FDesign);
    TDboLogFont& f = font->LogFont;
    // In a Windows LOGFONT, a negative height asks for the character height rather than the cell
    // height.
    f.lfHeight = -DboMulDiv(size, gLogPixelsY(), 95);
    f.lfWidth = 0;
    f.lfEscapement = rotation * 10;
    f.lfOrientation = rotation;
    f.lfWeight = bold ? 700 : 400;
    f.lfItalic = italic ? 1 : 0;
    f.lfUnderline = 0;
    f.lfStrikeOut = strikeOut ? 1 : 0;
    f.lfCharSet = 0;
    f.lfOutPrecision = 7;
    f.lfClipPrecision = 2;
    f.lfQuality = 1;
    f.lfPitchAndFamily = 0x22;
    // Longer names are cut to 31 bytes, so the copy never touches the last of the 32.
    size_t n = std::min<size_t>(faceName.size(), 31);
    std::memcpy(f.lfFaceName, faceName.data(), n);
    TDboStorableList::Add(font);
    return font;
}

// ---------------------------------------------------------------------------

void TDboLibAlias::Fields(TDboFields& f) {
    f.String("AliasName", AliasName);
    f.String("PartName", PartName);
}

TDboLibAlias* TDboLibAliasList::AddAlias(const AnsiString& aliasName, const AnsiString& partName) {
    TDboLibAlias* a = AddNew();
    a->AliasName = aliasName;
    a->PartName = partName;
    return a;
}

void TDboPropNameVal::Fields(TDboFields& f) {
    f.Int16("NameIdx", NameIdx);
    f.Int16("ValueIdx", ValueIdx);
    // The dump adds the texts behind both references, since the numbers alone say little. The cast
    // relies on Dumping() being true only for a TDboFieldDumper.
    if (f.Dumping()) {
        TDboFieldDumper& d = static_cast<TDboFieldDumper&>(f);
        d.Line("Name", GetName());
        d.Line("Value", GetValue());
    }
}

AnsiString TDboPropNameVal::GetName() const { return Lib() ? Lib()->StringOfRef(NameIdx) : AnsiString(); }
AnsiString TDboPropNameVal::GetValue() const { return Lib() ? Lib()->StringOfRef(ValueIdx) : AnsiString(); }

TDboPropNameVal* TDboPropNameValList::FindProperty(const AnsiString& name) const {
    // The name is looked up once in the string table, ignoring case, and the items are then
    // compared by number. A name the table lacks cannot belong to a property.
    int pos = Lib()->IndexOfString(name);
    if (pos < 0) return nullptr;
    for (auto& item : FItems) {
        auto* p = static_cast<TDboPropNameVal*>(item.get());
        // References are the table position plus one, narrowed just as AddString does it, so
        // positions beyond 32766 still match as negative numbers.
        if (p && p->NameIdx == static_cast<int16_t>(pos + 1)) return p;
    }
    return nullptr;
}

TDboPropNameVal* TDboPropNameValList::SetProperty(const AnsiString& name, const AnsiString& value) {
    TDboPropNameVal* p = FindProperty(name);
    if (!p) {
        p = AddNew();
        p->NameIdx = Lib()->AddString(name);
    }
    // Only the reference changes; the text of the former value stays in the table, where other
    // properties may refer to it. A blank value is stored as reference 0.
    p->ValueIdx = Lib()->AddString(value);
    return p;
}

void TDboPropNameValList::RemoveProperty(const AnsiString& name) {
    int pos = Lib()->IndexOfString(name);
    if (pos < 0) return;
    for (auto& item : FItems) {
        auto* p = static_cast<TDboPropNameVal*>(item.get());
        // Clears each match instead of erasing inside the loop, which would invalidate the
        // iteration. Pack then removes the emptied slots, so duplicates of the name go as well.
        if (p && p->NameIdx == static_cast<int16_t>(pos + 1)) item.reset();
    }
    Pack();
}

// ---------------------------------------------------------------------------

TDboBaseLib::TDboBaseLib(TDboBaseDesign* design) : TDboStorableObject(design), Aliases(design), Fonts(design) {}

TDboFont* TDboBaseLib::GetFont(int index) const {
    // -1 selects the first font; an index outside the list otherwise gives null, as does -1 when
    // there are no fonts.
    if (index == -1) index = 0;
    if (index < 0 || index >= Fonts.GetCount()) return nullptr;
    return Fonts.Get(index);
}

void TDboBaseLib::GetString(int index, AnsiString& text) const {
    if (index < 0 || index >= GetStringCount()) {
        text.clear();
        return;
    }
    text = FStrings[static_cast<size_t>(index)];
}

int TDboBaseLib::IndexOfString(const AnsiString& text) const {
    auto it = FIndex.find(DboFoldCase(text));
    return it == FIndex.end() ? -1 : it->second;
}

// Returns a one-based reference to the text, reusing an entry that differs only in case, so the
// spelling stored first wins. Blank text is not stored and gives 0.
int16_t TDboBaseLib::AddString(const AnsiString& text) {
    if (DboTrim(text).empty()) return 0;
    int pos = IndexOfString(text);
    if (pos < 0) {
        // References are stored in 16 bits.
        if (GetStringCount() >= 0xFFFF) throw EDboFileIO("The string table of the database is full.");
        AppendString(text);
        pos = GetStringCount() - 1;
    }
    // Going through uint16_t keeps the bits of large references: position 39999 gives 40000,
    // returned as -25536. Readers have to treat the value as unsigned to get the position back.
    return static_cast<int16_t>(static_cast<uint16_t>(pos + 1));
}

void TDboBaseLib::ClearStrings() {
    // The list and its index must be emptied together, or lookups would return positions that no
    // longer exist.
    FStrings.clear();
    FIndex.clear();
}

void TDboBaseLib::AppendString(const AnsiString& text) {
    FStrings.push_back(text);
    // emplace leaves an existing key alone, so when a text is appended twice both copies keep
    // their positions but lookups find the first. This lets a table with duplicates keep its
    // numbering, unlike AddString, which merges them.
    FIndex.emplace(DboFoldCase(text), GetStringCount() - 1);
}

// ---------------------------------------------------------------------------

TDboBaseDesign::~TDboBaseDesign() = default;

bool TDboBaseDesign::OpenForRead() {
    FStorage = OpenCompoundFile(FFileName);
    return true;
}

void TDboBaseDesign::OpenForWrite() { FStorage = CreateCompoundFile(FFileName); }

// Lets go of the storage without calling Commit, so a file being written has to be committed
// before this.
void TDboBaseDesign::CloseStorage() { FStorage.reset(); }
