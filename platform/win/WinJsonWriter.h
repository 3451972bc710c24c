// Writing the JSON files of the host and the platform (the registry store)
// as they are walked: values go out in order through a small buffer into a
// sink (a file being written beside its final name, a stream, a string), so
// no tree of the document and no string of the whole file is ever made. The layout is the one of every host file
// (platform/host/FORMAT.md): two blanks an indent, "key": value, one entry a
// line, empty objects and lists as {} and []; a list may be asked to stay on
// one line ([1, 2]), and an object to be compact: it and what it holds on
// one line without blanks ({"a":1,"b":[1,2]}), but for lists in it asked to
// be laid out over lines, whose entries follow on lines of their own. Texts are escaped as the JSON library the readers use
// escapes them (bytes that are no UTF-8 become U+FFFD), and reals take their
// shortest form that reads back to the same double, so a document written
// here and the same content dumped by that library give the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "ComBase.h"

namespace win {

class QUORIN_API JsonSink {
public:
    virtual ~JsonSink() = default;
    virtual void Put(const char* data, size_t size) = 0;
};

class QUORIN_API JsonStringSink : public JsonSink {
public:
    explicit JsonStringSink(std::string& text) : text_(text) {}
    void Put(const char* data, size_t size) override { text_.append(data, size); }

private:
    std::string& text_;
};

class QUORIN_API JsonStreamSink : public JsonSink {
public:
    explicit JsonStreamSink(std::ostream& out) : out_(out) {}
    void Put(const char* data, size_t size) override;

private:
    std::ostream& out_;
};

// A file written beside its final name and renamed over it by Commit(), so a
// reader never sees half a file. Unless committed, the temporary file is
// removed when this goes.
class QUORIN_API ReplacingFile : public JsonSink {
public:
    enum class Temp {
        Beside,  // "<name>.tmp", made with mode 0644 (less the umask)
        Unique,  // ".<name>.XXXXXX" of this process alone, mode 0666 less the umask
    };
    ReplacingFile(std::string path, Temp temp);
    ~ReplacingFile() override;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    void Put(const char* data, size_t size) override;
    // Closes the file and renames it over the final name; false with the
    // reason (the temporary file is then gone) when any step failed.
    bool Commit(std::string& why);
    const std::string& TempName() const { return temp_; }

private:
    void Fail(const char* step);

    std::string path_, temp_, why_;
    int fd_ = -1;
    bool committed_ = false;
};

class QUORIN_API JsonWriter {
public:
    enum class Layout : uint8_t {
        Lines,    // one entry a line, indented
        OneLine,  // a list on one line, entries apart by ", "
        Compact,  // on one line without blanks
    };

    explicit JsonWriter(JsonSink& sink);
    ~JsonWriter();  // writes out what is buffered
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;

    // A container is not written until its first entry or its end, so that
    // an empty one comes out as {} or [].
    void BeginObject();
    // Compact: the object and what it holds on one line (Lines is
    // BeginObject()); OneLine is for lists alone.
    void BeginObject(Layout layout);
    void EndObject();
    // oneLine: the list and what it holds on one line, entries apart by ", "
    // (for points and lists of numbers or texts; it holds no objects). A
    // list in a compact object is compact too.
    void BeginArray(bool oneLine = false);
    // Lines inside a compact object: its entries on lines of their own,
    // indented one step more than the line the object starts on.
    void BeginArray(Layout layout);
    void EndArray();

    // The key of the next value in the current object.
    void Key(std::string_view key);

    void Int(int64_t n);
    void Unsigned(uint64_t n);
    void Real(double r);  // NaN and the infinities are written as null
    void Bool(bool b);
    void Null();
    void Text(std::string_view utf8);

    // After the top value: the line feed that ends every host file, and
    // everything out to the sink.
    void EndDocument();
    void Flush();

private:
    struct Level {
        char open;
        bool empty;
        Layout layout;
        size_t depth;  // the indent of its lines, in steps
    };
    void Entry();
    void Open(char c, Layout layout);
    Layout Inherited() const { return levels_.empty() ? Layout::Lines : levels_.back().layout; }
    void Close(char c);
    void String(std::string_view s);
    void Check() {
        if (buffer_.size() >= kChunk) Flush();
    }

    static constexpr size_t kChunk = 1 << 16;
    JsonSink& sink_;
    std::string buffer_;
    std::vector<Level> levels_;
    bool keyed_ = false;
};

}  // namespace win
