// The roots of the Capture database's record classes: storable objects and
// lists, the records that every part of the database shares (fonts,
// aliases, properties), the string table and the base of the design.
//
// Every record lists its fields once, in stream order (Fields); reading,
// writing and the text dump all walk that one list, so that what is read is
// what is written.
#pragma once

#include <cstdint>
#include <memory>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "DboIStorage.h"

class TDboBaseDesign;
class TDboBaseLib;
class TDboStorableObject;

// ---------------------------------------------------------------------------
// Process-wide values

// The OrcadVersion of the last header read or created; version-dependent
// records consult it when they read or write.
int32_t GetOrcadVersion();
void SetOrcadVersion(int32_t version);
bool IsSupportedVersion(int32_t version);

// The platform's MulDiv: number x numerator / denominator rounded to the
// nearest, halves away from zero; -1 for a zero denominator.
int32_t DboMulDiv(int32_t number, int32_t numerator, int32_t denominator);

// Seconds since 1970-01-01 00:00 UTC. A fixed clock may be set for output
// that must not change from one run to the next (0 gives the system clock).
int32_t CurrentTimeSeconds();
void SetDboFixedClock(int32_t seconds);
// A calendar date-time (days since 1899-12-30, as the runtime keeps it) as
// days x 86400 + seconds of the day, truncated.
int64_t DateTimeToSeconds(double dateTime);

// Texts compared the way the database's lookups compare them.
AnsiString DboFoldCase(const AnsiString& text);
bool DboSameText(const AnsiString& a, const AnsiString& b);
AnsiString DboTrim(const AnsiString& text);

// ---------------------------------------------------------------------------
// Text dump

class TDumpWriter {
public:
    void WriteLine(const AnsiString& text);
    void Indent() { ++level_; }
    void Unindent() {
        if (level_ > 0) --level_;
    }
    const AnsiString& Text() const { return text_; }
    bool SaveToFile(const AnsiString& path) const;

private:
    AnsiString text_;
    int level_ = 0;
};

// ---------------------------------------------------------------------------
// Field visitor

class TDboFields {
public:
    enum TMode { fmRead, fmWrite, fmDump };
    explicit TDboFields(TMode mode) : mode_(mode) {}
    virtual ~TDboFields() = default;
    TMode Mode() const { return mode_; }
    bool Reading() const { return mode_ == fmRead; }
    bool Writing() const { return mode_ == fmWrite; }
    bool Dumping() const { return mode_ == fmDump; }
    // The stream being read or written; none while dumping.
    virtual TDboIStream* Stream() { return nullptr; }

    virtual void Byte(const char* name, uint8_t& value) = 0;
    virtual void Int16(const char* name, int16_t& value) = 0;
    virtual void UInt16(const char* name, uint16_t& value) = 0;
    virtual void Int32(const char* name, int32_t& value) = 0;
    virtual void Bytes(const char* name, uint8_t* data, uint32_t count) = 0;
    virtual void String(const char* name, AnsiString& value) = 0;
    virtual void Record(const char* name, TDboStorableObject& record) = 0;

private:
    TMode mode_;
};

// ---------------------------------------------------------------------------
// Storable objects and lists

class TDboStorableObject {
public:
    // Constructors set the defaults that a newly written file needs.
    explicit TDboStorableObject(TDboBaseDesign* design) : FDesign(design) {}
    virtual ~TDboStorableObject() = default;
    TDboStorableObject(const TDboStorableObject&) = delete;
    TDboStorableObject& operator=(const TDboStorableObject&) = delete;

    virtual const char* ClassName() const { return "TDboStorableObject"; }
    virtual void Read(TDboIStream& stream);
    virtual void Write(TDboIStream& stream);
    virtual void Dump(TDumpWriter& writer);

    TDboBaseDesign* Design() const { return FDesign; }
    // The design's header: string table and fonts.
    TDboBaseLib* Lib() const;

protected:
    virtual void Fields(TDboFields& fields) {}
    TDboBaseDesign* FDesign;
};

#define DBO_CLASS(Name) \
    const char* ClassName() const override { return #Name; }

class TDboStorableList : public TDboStorableObject {
public:
    using TDboStorableObject::TDboStorableObject;
    DBO_CLASS(TDboStorableList)

    void Read(TDboIStream& stream) override;
    void Write(TDboIStream& stream) override;
    void Dump(TDumpWriter& writer) override;

    // A new record of the class the next stored item needs, or none.
    virtual TDboStorableObject* CreateItem(TDboIStream& stream) = 0;
    virtual void ReadCount(TDboIStream& stream, int& count);
    virtual void WriteCount(TDboIStream& stream, int count);
    // The list owns the item when it is accepted; otherwise the caller keeps it.
    virtual bool Add(TDboStorableObject* item);

    int GetCount() const { return static_cast<int>(FItems.size()); }
    TDboStorableObject* GetItem(int index) const;
    void Clear() { FItems.clear(); }
    void Pack();
    void Sort(bool (*less)(const TDboStorableObject* a, const TDboStorableObject* b));
    // Puts item (possibly none) in place of the item at index and hands the
    // old one to the caller.
    TDboStorableObject* ReplaceItem(int index, TDboStorableObject* item);
    // Takes the item at index out, leaving an empty slot.
    TDboStorableObject* Extract(int index) { return ReplaceItem(index, nullptr); }
    void Delete(int index);

protected:
    std::vector<std::unique_ptr<TDboStorableObject>> FItems;
};

// A list of exactly one record class.
template <class T>
class TDboSimpleObjectList : public TDboStorableList {
public:
    using TDboStorableList::TDboStorableList;
    DBO_CLASS(TDboSimpleObjectList)
    TDboStorableObject* CreateItem(TDboIStream&) override { return new T(FDesign); }
    bool Add(TDboStorableObject* item) override {
        if (!item || typeid(*item) != typeid(T)) return false;
        return TDboStorableList::Add(item);
    }
    T* Get(int index) const { return static_cast<T*>(GetItem(index)); }
    T* AddNew() {
        auto* item = new T(FDesign);
        TDboStorableList::Add(item);
        return item;
    }
};

// ---------------------------------------------------------------------------
// Fonts

// The platform's LOGFONTA record, 60 bytes as stored.
struct TDboLogFont {
    int32_t lfHeight = 0;
    int32_t lfWidth = 0;
    int32_t lfEscapement = 0;
    int32_t lfOrientation = 0;
    int32_t lfWeight = 0;
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = 0;
    uint8_t lfOutPrecision = 0;
    uint8_t lfClipPrecision = 0;
    uint8_t lfQuality = 0;
    uint8_t lfPitchAndFamily = 0;
    uint8_t lfFaceName[32] = {};
    AnsiString FaceName() const;
};

class TDboFont : public TDboStorableObject {
public:
    using TDboStorableObject::TDboStorableObject;
    DBO_CLASS(TDboFont)
    void Read(TDboIStream& stream) override;
    void Write(TDboIStream& stream) override;
    void Dump(TDumpWriter& writer) override;
    TDboLogFont LogFont;
};

// The vertical resolution used to size new fonts: the host main window's
// device context when the host gives one, else the screen's 96.
using TLogPixelsYProc = int (*)();
void SetLogPixelsYProc(TLogPixelsYProc proc);

class TDboFontList : public TDboSimpleObjectList<TDboFont> {
public:
    using TDboSimpleObjectList::TDboSimpleObjectList;
    DBO_CLASS(TDboFontList)
    // The stored count is one more than the number of fonts.
    void ReadCount(TDboIStream& stream, int& count) override;
    void WriteCount(TDboIStream& stream, int count) override;
    TDboFont* AddFont(int size, int rotation, bool flag, bool italic, bool bold, bool strikeOut,
                      const AnsiString& faceName);
};

// ---------------------------------------------------------------------------
// Objects with a type code and the display word

class TDboObject : public TDboStorableObject {
public:
    explicit TDboObject(TDboBaseDesign* design) : TDboStorableObject(design) {}
    DBO_CLASS(TDboObject)

    virtual int GetRotation() const { return (RotColMirr >> 8) & 3; }
    virtual int GetColor() const { return RotColMirr & 0xFF; }
    virtual int GetMirror() const { return RotColMirr >> 10; }
    virtual void SetColor(int value) { RotColMirr = static_cast<uint16_t>((RotColMirr & 0xFF00) | (value & 0xFF)); }
    virtual void SetMirror(int value) {
        RotColMirr = static_cast<uint16_t>((RotColMirr & 0x03FF) | ((value & 0x3F) << 10));
    }
    virtual void SetRotation(int value) {
        RotColMirr = static_cast<uint16_t>((RotColMirr & ~0x0300) | ((value & 3) << 8));
    }

    uint8_t ID = 0;
    uint16_t RotColMirr = 48;  // colour 48, rotation 0, mirror 0
};

class TDboLibAlias : public TDboObject {
public:
    using TDboObject::TDboObject;
    DBO_CLASS(TDboLibAlias)
    AnsiString AliasName;
    AnsiString PartName;

protected:
    void Fields(TDboFields& f) override;
};

class TDboLibAliasList : public TDboSimpleObjectList<TDboLibAlias> {
public:
    using TDboSimpleObjectList::TDboSimpleObjectList;
    DBO_CLASS(TDboLibAliasList)
    TDboLibAlias* AddAlias(const AnsiString& aliasName, const AnsiString& partName);
};

// One property as two string-table references.
class TDboPropNameVal : public TDboStorableObject {
public:
    using TDboStorableObject::TDboStorableObject;
    DBO_CLASS(TDboPropNameVal)
    AnsiString GetName() const;
    AnsiString GetValue() const;
    int16_t NameIdx = 0;
    int16_t ValueIdx = 0;

protected:
    void Fields(TDboFields& f) override;
};

class TDboPropNameValList : public TDboSimpleObjectList<TDboPropNameVal> {
public:
    using TDboSimpleObjectList::TDboSimpleObjectList;
    DBO_CLASS(TDboPropNameValList)
    TDboPropNameVal* FindProperty(const AnsiString& name) const;
    TDboPropNameVal* SetProperty(const AnsiString& name, const AnsiString& value);
    void RemoveProperty(const AnsiString& name);
};

// ---------------------------------------------------------------------------
// The shared part of the library header

class TDboBaseLib : public TDboStorableObject {
public:
    explicit TDboBaseLib(TDboBaseDesign* design);
    DBO_CLASS(TDboBaseLib)

    // index -1 is taken as 0; outside the list, none.
    virtual TDboFont* GetFont(int index) const;
    // 0-based; outside the table, the empty string.
    virtual void GetString(int index, AnsiString& text) const;
    AnsiString GetString(int index) const {
        AnsiString s;
        GetString(index, s);
        return s;
    }
    // The string of a 1-based reference as records store them.
    AnsiString StringOfRef(int16_t ref) const { return GetString(static_cast<uint16_t>(ref) - 1); }
    // 0-based position of the first string equal ignoring case, or -1.
    virtual int IndexOfString(const AnsiString& text) const;
    // 0 for a blank text; else the 1-based reference of the first string
    // equal ignoring case, appending the text when there is none.
    int16_t AddString(const AnsiString& text);

    int GetStringCount() const { return static_cast<int>(FStrings.size()); }
    void ClearStrings();
    void AppendString(const AnsiString& text);

    TDboLibAliasList Aliases;
    TDboFontList Fonts;

protected:
    std::vector<AnsiString> FStrings;
    std::unordered_map<AnsiString, int> FIndex;  // folded text -> first position
};

// ---------------------------------------------------------------------------
// The base of the design

class TDboBaseDesign {
public:
    explicit TDboBaseDesign(AnsiString fileName) : FFileName(std::move(fileName)) {}
    virtual ~TDboBaseDesign();
    TDboBaseDesign(const TDboBaseDesign&) = delete;
    TDboBaseDesign& operator=(const TDboBaseDesign&) = delete;

    virtual void GetDefaultLibraryPath(AnsiString& path) const { path = "C:\\QUORIN\\ORCADLIB.OLB"; }
    AnsiString GetDefaultLibraryPath() const {
        AnsiString p;
        GetDefaultLibraryPath(p);
        return p;
    }
    virtual bool Load(bool quick) = 0;
    virtual void Save() = 0;
    virtual bool IsValid() const { return false; }

    bool OpenForRead();
    void OpenForWrite();
    void CloseStorage();

    const AnsiString& GetFileName() const { return FFileName; }
    TDboIStorage* GetRootStorage() const { return FStorage.get(); }
    TDboBaseLib* GetBaseLib() const { return FLib.get(); }

protected:
    AnsiString FFileName;
    std::unique_ptr<TDboIStorage> FStorage;
    std::unique_ptr<TDboBaseLib> FLib;
};

inline TDboBaseLib* TDboStorableObject::Lib() const { return FDesign ? FDesign->GetBaseLib() : nullptr; }

// Reads a record's fields from a stream, writes them, or dumps them.
class TDboFieldReader : public TDboFields {
public:
    explicit TDboFieldReader(TDboIStream& stream) : TDboFields(fmRead), s_(stream) {}
    TDboIStream* Stream() override { return &s_; }
    void Byte(const char* name, uint8_t& v) override { s_.ReadByte(name, v); }
    void Int16(const char* name, int16_t& v) override { s_.ReadInt16(name, v); }
    void UInt16(const char* name, uint16_t& v) override { s_.ReadInt16(name, v); }
    void Int32(const char* name, int32_t& v) override { s_.ReadInt32(name, v); }
    void Bytes(const char* name, uint8_t* d, uint32_t n) override { s_.ReadBytes(name, d, n); }
    void String(const char* name, AnsiString& v) override { s_.ReadString(name, v); }
    void Record(const char*, TDboStorableObject& r) override { r.Read(s_); }

private:
    TDboIStream& s_;
};

class TDboFieldWriter : public TDboFields {
public:
    explicit TDboFieldWriter(TDboIStream& stream) : TDboFields(fmWrite), s_(stream) {}
    TDboIStream* Stream() override { return &s_; }
    void Byte(const char* name, uint8_t& v) override { s_.WriteByte(name, v); }
    void Int16(const char* name, int16_t& v) override { s_.WriteInt16(name, v); }
    void UInt16(const char* name, uint16_t& v) override { s_.WriteInt16(name, v); }
    void Int32(const char* name, int32_t& v) override { s_.WriteInt32(name, v); }
    void Bytes(const char* name, uint8_t* d, uint32_t n) override { s_.WriteBytes(name, d, n); }
    void String(const char* name, AnsiString& v) override { s_.WriteString(name, v); }
    void Record(const char*, TDboStorableObject& r) override { r.Write(s_); }

private:
    TDboIStream& s_;
};

class TDboFieldDumper : public TDboFields {
public:
    explicit TDboFieldDumper(TDumpWriter& writer) : TDboFields(fmDump), w_(writer) {}
    void Byte(const char* name, uint8_t& v) override { Line(name, std::to_string(v)); }
    void Int16(const char* name, int16_t& v) override { Line(name, std::to_string(v)); }
    void UInt16(const char* name, uint16_t& v) override { Line(name, std::to_string(v)); }
    void Int32(const char* name, int32_t& v) override { Line(name, std::to_string(v)); }
    void Bytes(const char* name, uint8_t* d, uint32_t n) override;
    void String(const char* name, AnsiString& v) override { Line(name, v); }
    void Record(const char* name, TDboStorableObject& r) override;
    void Line(const char* name, const AnsiString& value);

private:
    TDumpWriter& w_;
};
