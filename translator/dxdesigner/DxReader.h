// Reads a ViewDraw file of line records into an object tree: physical
// lines, logical lines (records with their continuation lines), the
// recognition test, the record loop and tree building; and the list that
// orders files named name.N.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Classes.h"
#include "RT_Importer.h"
#include "SysUtils.h"
#include "WinStrings.h"

class TDxObject;
class TDxSymbol;

namespace gable {

// One text file read line by line (CR LF and LF alike), with one line of
// push-back; or the same from a text already in memory.
class TAsciiReader {
public:
    TAsciiReader() = default;
    ~TAsciiReader() { CloseFile(); }
    TAsciiReader(const TAsciiReader&) = delete;
    TAsciiReader& operator=(const TAsciiReader&) = delete;

    // Closes any open file and drops a pushed-back line; false when the
    // file cannot be opened.
    bool OpenFile(const AnsiString& path);
    // Reads the text as OpenFile reads a file of these bytes; the reader
    // keeps it alive.
    void OpenText(std::shared_ptr<const std::string> text);
    void CloseFile();
    // A pushed-back line comes first and does not count.
    bool ReadLine(AnsiString& line);
    void PushBack(const AnsiString& line);
    // Physical lines read so far.
    int32_t LineNumber() const { return lineCount_; }

private:
    bool Fill();

    std::FILE* file_ = nullptr;
    std::shared_ptr<const std::string> text_;
    const char* data_ = nullptr;  // the buffer or the text
    bool pushed_ = false;
    AnsiString pushedLine_;
    int32_t lineCount_ = 0;
    std::vector<char> buffer_;
    size_t pos_ = 0;
    size_t end_ = 0;
    bool eof_ = true;
};

}  // namespace gable

// The bytes of the files one import reads again and again (the symbol file
// of every placed instance), each read from disk once and kept until
// Clear: a file changed on disk meanwhile is not read again.
class TDxFileCache {
public:
    // The file's bytes, or null when it cannot be read (also remembered).
    std::shared_ptr<const std::string> Text(const AnsiString& path);
    void Clear() { texts_.clear(); }
    // Files read from disk since the cache was made.
    int32_t ReadCount() const { return reads_; }
    // How often the file's bytes were asked for (each reading of the file
    // as a symbol or sheet asks once).
    int32_t UseCount(const AnsiString& path) const {
        const auto found = uses_.find(path);
        return found == uses_.end() ? 0 : found->second;
    }

private:
    std::unordered_map<std::string, std::shared_ptr<const std::string>> texts_;
    std::unordered_map<std::string, int32_t> uses_;
    int32_t reads_ = 0;
};

class TDxReader {
public:
    // Without a cache every file is read from disk.
    explicit TDxReader(TDxFileCache* cache = nullptr) : cache_(cache) {}

    // Joins continuation lines ("+" trimmed, a leading blank as it stands)
    // and skips empty and "|" lines; false when no record is left (a record
    // still being built is dropped: the "E" line of a whole file).
    static bool ReadLogicalLine(gable::TAsciiReader& reader, AnsiString& record);
    // The first ten records hold "V x" and "Y x".
    static bool IsViewDrawFile(const AnsiString& path);
    static bool IsViewDrawFile(gable::TAsciiReader& reader);

    // Fills the root with the file's objects; false when the file is not a
    // ViewDraw file.
    bool ReadFile(const AnsiString& path, ILogSection* log, TDxObject* root);
    bool ReadObjects(gable::TAsciiReader& reader, ILogSection* log, TDxObject* root);
    // Gives the object to the innermost open object that takes it.
    bool AddToTree(TDxObject* object);
    // A symbol named after the upper-cased file name, or none.
    std::unique_ptr<TDxSymbol> ReadSymbol(const AnsiString& path, ILogSection* log);

    AnsiString FileName;

private:
    std::vector<TDxObject*> stack_;
    TDxFileCache* cache_ = nullptr;  // not owned
};

// name.N: the text before the last "." and the integer after it.
bool SplitNumberedName(const AnsiString& text, AnsiString& name, int32_t& number);

// Sorted, without case, duplicates ignored: numbered names order by name,
// then by number (foo.2, foo.9, FOO.10); other texts as plain text.
class TDxFileList : public TStringList {
public:
    TDxFileList() {
        SetSorted(true);
        SetDuplicates(dupIgnore);
    }
    int CompareStrings(const AnsiString& a, const AnsiString& b) const override;
};

// A sorted list that compares ASCII letters without case (the order the
// importer's names and values keep whatever the locale).
class TDxSortedStrings : public TStringList {
public:
    explicit TDxSortedStrings(TDuplicates duplicates = dupIgnore) {
        SetSorted(true);
        SetDuplicates(duplicates);
    }
    int CompareStrings(const AnsiString& a, const AnsiString& b) const override { return CompareText(a, b); }
};
