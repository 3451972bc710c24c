// Ini files: sections of name=value lines.
//
// TIniFile works on the file itself as the platform's profile calls do:
// every write goes to the disk at once, comments and lines it did not touch
// stay as they were. TMemIniFile reads the file once, works in memory and
// writes it all back on UpdateFile.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Classes.h"
#include "SysUtils.h"

QUORIN_EXCEPTION_CLASS(EIniFileException, Exception);

class TCustomIniFile {
public:
    explicit TCustomIniFile(const AnsiString& fileName) : fileName_(fileName) {}
    TCustomIniFile(const TCustomIniFile&) = delete;
    TCustomIniFile& operator=(const TCustomIniFile&) = delete;
    virtual ~TCustomIniFile() = default;

    const AnsiString& FileName() const { return fileName_; }

    virtual AnsiString ReadString(const AnsiString& section, const AnsiString& ident, const AnsiString& def) = 0;
    virtual void WriteString(const AnsiString& section, const AnsiString& ident, const AnsiString& value) = 0;
    // Decimal or hexadecimal ("$1F", "0x1F"); def when missing or not a number.
    virtual int32_t ReadInteger(const AnsiString& section, const AnsiString& ident, int32_t def);
    virtual void WriteInteger(const AnsiString& section, const AnsiString& ident, int32_t value);
    // Any integer other than 0 is true; written as "1" / "0".
    virtual bool ReadBool(const AnsiString& section, const AnsiString& ident, bool def);
    virtual void WriteBool(const AnsiString& section, const AnsiString& ident, bool value);
    virtual double ReadFloat(const AnsiString& section, const AnsiString& ident, double def);
    virtual void WriteFloat(const AnsiString& section, const AnsiString& ident, double value);
    // The names of a section's values, in order.
    virtual void ReadSection(const AnsiString& section, TStrings& strings) = 0;
    virtual void ReadSections(TStrings& strings) = 0;
    // The section's lines as name=value.
    virtual void ReadSectionValues(const AnsiString& section, TStrings& strings) = 0;
    virtual void EraseSection(const AnsiString& section) = 0;
    virtual void DeleteKey(const AnsiString& section, const AnsiString& ident) = 0;
    virtual void UpdateFile() = 0;
    virtual bool SectionExists(const AnsiString& section);
    virtual bool ValueExists(const AnsiString& section, const AnsiString& ident);

protected:
    AnsiString fileName_;
};

// An ini file on disk. Section and value names compare without case and keep
// the spelling of the file; values are trimmed and lose one pair of
// enclosing quotes. New sections go to the end of the file, new values after
// the last value of their section. Lines end with CR LF when written.
class TIniFile : public TCustomIniFile {
public:
    explicit TIniFile(const AnsiString& fileName);
    ~TIniFile() override;

    AnsiString ReadString(const AnsiString& section, const AnsiString& ident, const AnsiString& def) override;
    // EIniFileException "Unable to write to <file>" when the file cannot be
    // written.
    void WriteString(const AnsiString& section, const AnsiString& ident, const AnsiString& value) override;
    void ReadSection(const AnsiString& section, TStrings& strings) override;
    void ReadSections(TStrings& strings) override;
    void ReadSectionValues(const AnsiString& section, TStrings& strings) override;
    // Looks the name up in place (no list of the section's names is made).
    bool ValueExists(const AnsiString& section, const AnsiString& ident) override;
    void EraseSection(const AnsiString& section) override;
    void DeleteKey(const AnsiString& section, const AnsiString& ident) override;
    // Every change is written at once; this only makes the next read look at
    // the file again.
    void UpdateFile() override;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// An ini file held in memory: read when created, written by UpdateFile
// (sections in order, a blank line after each; comments are not kept).
class TMemIniFile : public TCustomIniFile {
public:
    explicit TMemIniFile(const AnsiString& fileName);
    ~TMemIniFile() override;

    AnsiString ReadString(const AnsiString& section, const AnsiString& ident, const AnsiString& def) override;
    void WriteString(const AnsiString& section, const AnsiString& ident, const AnsiString& value) override;
    void ReadSection(const AnsiString& section, TStrings& strings) override;
    void ReadSections(TStrings& strings) override;
    void ReadSectionValues(const AnsiString& section, TStrings& strings) override;
    void EraseSection(const AnsiString& section) override;
    void DeleteKey(const AnsiString& section, const AnsiString& ident) override;
    void UpdateFile() override;

    void Clear();
    // The whole content as the lines of an ini file, and back.
    void GetStrings(TStrings& list);
    void SetStrings(const TStrings& list);
    // Points the object at another file; with reload its content is read.
    void Rename(const AnsiString& fileName, bool reload);
    bool CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool value) { caseSensitive_ = value; }

private:
    struct Section {
        AnsiString name;
        std::vector<AnsiString> lines;
    };
    Section* FindSection(const AnsiString& name);
    int FindLine(const Section& s, const AnsiString& ident) const;
    bool SameName(const AnsiString& a, const AnsiString& b) const;
    void LoadValues();

    std::vector<Section> sections_;
    bool caseSensitive_ = false;
};
