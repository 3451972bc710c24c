/*
 * Turns a sequence of calls into JSON text and hands it to a sink in chunks. JsonWriter keeps a
 * stack of open containers; Entry runs before keys, values and containers and takes the separator
 * and indent from the top of that stack. An opening bracket is owed until the first entry or the
 * close. ReplacingFile is the sink that writes a temporary file: it remembers its first failure
 * silently and reports it from Commit. The writer must be flushed before Commit, because buffered
 * bytes have not reached the file yet.
 */
#include "WinJsonWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <ostream>
#include <stdexcept>

namespace win {

// ---------------------------------------------------------------------------
// Sinks

void JsonStreamSink::Put(const char* data, size_t size) { out_.write(data, static_cast<std::streamsize>(size)); }

ReplacingFile::ReplacingFile(std::string path, Temp temp) : path_(std::move(path)) {
    if (temp == Temp::Beside) {
        temp_ = path_ + ".tmp";
        // The name is fixed, so a leftover from an earlier run is truncated and reused.
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd_ < 0) Fail("write");
        return;
    }
    // The temporary file goes into the target's own folder, because rename cannot cross file
    // systems. "a/b.json" splits into "a/" and "b.json" and gives the pattern "a/.b.json.XXXXXX".
    const size_t slash = path_.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path_.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path_ : path_.substr(slash + 1);
    std::string name = folder + "." + base + ".XXXXXX";
    // mkostemp fills in the X's inside name itself, so temp_ is copied only afterwards.
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    temp_ = name;
    if (fd_ < 0) {
        Fail("write");
        return;
    }
    // mkstemp makes the file private; give it the usual permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd_, 0666 & ~mask);
}

ReplacingFile::~ReplacingFile() {
    if (fd_ >= 0) ::close(fd_);
    // After a failed Commit temp_ is already empty, so nothing is removed twice.
    if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
}

// Keeps the first failure only, as later ones tend to follow from it. Setting fd_ to -1 turns
// further Put calls into no-ops.
void ReplacingFile::Fail(const char* step) {
    if (!why_.empty()) return;
    // errno has to be read before close, which may overwrite it.
    const std::string reason = std::strerror(errno);
    why_ = std::strcmp(step, "replace") == 0 ? "Cannot replace " + path_ + ": " + reason
                                             : "Cannot write " + temp_ + ": " + reason;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void ReplacingFile::Put(const char* data, size_t size) {
    if (fd_ < 0) return;
    // write may take less than it was given: if 60 of 100 bytes go out, the next turn starts at
    // byte 60.
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::write(fd_, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno, so one is supplied for the message Fail builds.
            if (n == 0) errno = EIO;
            Fail("write");
            return;
        }
        done += static_cast<size_t>(n);
    }
}

bool ReplacingFile::Commit(std::string& why) {
    if (fd_ >= 0) {
        const int fd = fd_;
        // Cleared before closing, so that neither Fail nor the destructor closes the same
        // descriptor again.
        fd_ = -1;
        // close can report a delayed write error, so it has to come before the rename.
        if (::close(fd) != 0) Fail("write");
    }
    // Any earlier failure skips the rename, which leaves the file under the final name as it was.
    if (why_.empty() && ::rename(temp_.c_str(), path_.c_str()) != 0) Fail("replace");
    if (!why_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
        why = why_;
        return false;
    }
    committed_ = true;
    return true;
}

// ---------------------------------------------------------------------------
// The writer

JsonWriter::JsonWriter(JsonSink& sink) : sink_(sink) { buffer_.reserve(kChunk + 256); }

// The sink is used here once more, so it must outlive the writer.
JsonWriter::~JsonWriter() { Flush(); }

void JsonWriter::Flush() {
    if (!buffer_.empty()) sink_.Put(buffer_.data(), buffer_.size());
    buffer_.clear();
}

void JsonWriter::EndDocument() {
    buffer_ += '\n';
    Flush();
}

void JsonWriter::BeginObject() {
    if (Inherited() == Layout::OneLine) throw std::logic_error("an object inside a one-line list");
    Open('{', Inherited() == Layout::Compact ? Layout::Compact : Layout::Lines);
}
void JsonWriter::BeginObject(Layout layout) {
    if (Inherited() == Layout::OneLine) throw std::logic_error("an object inside a one-line list");
    if (layout == Layout::OneLine) throw std::logic_error("an object laid out as a one-line list");
    // OneLine is ruled out above, so the object is compact if either its parent or the caller says
    // so.
    Open('{', Inherited() == Layout::Compact && layout == Layout::Lines ? Layout::Compact : layout);
}
void JsonWriter::EndObject() { Close('}'); }
void JsonWriter::BeginArray(bool oneLine) {
    const Layout parent = Inherited();
    // A compact parent wins over oneLine; otherwise one line is chosen by the caller or inherited.
    Open('[', parent == Layout::Compact ? Layout::Compact
              : oneLine || parent == Layout::OneLine ? Layout::OneLine
                                                     : Layout::Lines);
}
// Unlike the other overload, this takes the asked layout even in a compact parent; that is how a
// list over several lines gets into a compact object.
void JsonWriter::BeginArray(Layout layout) {
    // Inside a one-line list everything stays on its line.
    Open('[', Inherited() == Layout::OneLine ? Layout::OneLine : layout);
}
void JsonWriter::EndArray() { Close(']'); }

void JsonWriter::Key(std::string_view key) {
    Entry();
    String(key);
    buffer_ += Inherited() == Layout::Compact ? ":" : ": ";
    // Tells the next Entry to write nothing, so the value follows its key directly.
    keyed_ = true;
}

void JsonWriter::Int(int64_t n) {
    Entry();
    // The longest 64-bit value takes 20 characters with its sign, so the conversion cannot run out
    // of room.
    char digits[24];
    const auto r = std::to_chars(digits, digits + sizeof digits, n);
    buffer_.append(digits, r.ptr);
    Check();
}

void JsonWriter::Unsigned(uint64_t n) {
    Entry();
    char digits[24];
    const auto r = std::to_chars(digits, digits + sizeof digits, n);
    buffer_.append(digits, r.ptr);
    Check();
}

void JsonWriter::Real(double r) {
    Entry();
    if (!std::isfinite(r)) {
        buffer_ += "null";
        return;
    }
    // The JSON library's own shortest round-trip form ("90.0", "1e+21").
    char digits[64];
    char* end = nlohmann::detail::to_chars(digits, digits + sizeof digits, r);
    // The conversion writes no terminating zero; the returned end bounds the text.
    buffer_.append(digits, end);
    Check();
}

void JsonWriter::Bool(bool b) {
    Entry();
    buffer_ += b ? "true" : "false";
}

void JsonWriter::Null() {
    Entry();
    buffer_ += "null";
}

// The whole text is buffered before the size is checked, so kChunk is the point at which the
// buffer is flushed, not a limit on its size.
void JsonWriter::Text(std::string_view utf8) {
    Entry();
    String(utf8);
    Check();
}

// Before a value or a key: the separator and indent of a new entry in the
// current container (a value right after its key needs none).
void JsonWriter::Entry() {
    if (keyed_) {
        keyed_ = false;
        return;
    }
    if (levels_.empty()) return;
    Level& level = levels_.back();
    switch (level.layout) {
        case Layout::OneLine:
            // The bracket is fixed because only lists can have this layout.
            buffer_ += level.empty ? "[" : ", ";
            level.empty = false;
            return;
        case Layout::Compact:
            buffer_ += level.empty ? level.open : ',';
            level.empty = false;
            return;
        case Layout::Lines:
            break;
    }
    if (level.empty) {
        buffer_ += level.open;
        buffer_ += '\n';
        level.empty = false;
    } else {
        buffer_ += ",\n";
    }
    // depth is the indent of the line the container starts on, and its entries go one step
    // further: depth 1 gives four blanks.
    buffer_.append((level.depth + 1) * 2, ' ');
}

void JsonWriter::Open(char c, Layout layout) {
    // The container is itself an entry of its parent, so this must run before the new level is
    // pushed.
    Entry();
    size_t depth = 0;
    // Only a parent laid out over lines adds a step. A compact object at depth 1 passes 1 on to a
    // Lines list inside it, whose entries get four blanks and whose closing bracket gets two.
    if (!levels_.empty()) depth = levels_.back().depth + (levels_.back().layout == Layout::Lines ? 1 : 0);
    levels_.push_back({c, true, layout, depth});
}

void JsonWriter::Close(char c) {
    if (levels_.empty()) throw std::logic_error("a container closed that was not opened");
    const Level level = levels_.back();
    levels_.pop_back();
    // No entry has written the opening bracket yet, so it goes out here, directly before the
    // closing one.
    if (level.empty) {
        buffer_ += level.open;
    } else if (level.layout == Layout::Lines) {
        buffer_ += '\n';
        buffer_.append(level.depth * 2, ' ');
    }
    buffer_ += c;
    Check();
}

namespace {

// The length of the well-formed UTF-8 sequence that starts with lead, and
// the range its second byte must be in; 0 for a byte no sequence starts with.
int SequenceOf(unsigned char lead, unsigned char& low, unsigned char& high) {
    low = 0x80;
    high = 0xBF;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    // The narrowed ranges shut out overlong forms (after E0 and F0), surrogates (after ED) and
    // values above U+10FFFF (after F4).
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

}  // namespace

void JsonWriter::String(std::string_view s) {
    static const char* hex = "0123456789abcdef";
    static const char* replacement = "\xEF\xBF\xBD";
    buffer_ += '"';
    const size_t n = s.size();
    size_t i = 0;
    while (i < n) {
        // A run of bytes that go out as they are, in one piece.
        size_t plain = i;
        while (plain < n) {
            // char may be signed; without the cast bytes from 0x80 up could compare as negative.
            const auto b = static_cast<unsigned char>(s[plain]);
            if (b < 0x20 || b >= 0x80 || b == '"' || b == '\\') break;
            ++plain;
        }
        if (plain > i) {
            buffer_.append(s.data() + i, plain - i);
            i = plain;
            continue;
        }
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            switch (c) {
                case '"': buffer_ += "\\\""; break;
                case '\\': buffer_ += "\\\\"; break;
                case '\b': buffer_ += "\\b"; break;
                case '\t': buffer_ += "\\t"; break;
                case '\n': buffer_ += "\\n"; break;
                case '\f': buffer_ += "\\f"; break;
                case '\r': buffer_ += "\\r"; break;
                default:
                    if (c < 0x20) {
                        buffer_ += "\\u00";
                        buffer_ += hex[c >> 4];
                        buffer_ += hex[c & 15];
                    } else {
                        buffer_ += static_cast<char>(c);
                    }
            }
            ++i;
            continue;
        }
        // A sequence that breaks off becomes one U+FFFD, and the byte that
        // broke it is read again; a byte no sequence starts with becomes one
        // U+FFFD by itself; a sequence cut off by the end becomes one too.
        unsigned char low = 0, high = 0;
        const int length = SequenceOf(c, low, high);
        if (length == 0) {
            buffer_ += replacement;
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool whole = true;
        for (int k = 1; k < length; ++k, ++j) {
            if (j >= n) {
                whole = false;
                break;
            }
            const auto b = static_cast<unsigned char>(s[j]);
            // Only the second byte has a range that depends on the lead; later ones need just 0x80
            // to 0xBF.
            if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) {
                whole = false;
                break;
            }
        }
        if (whole) buffer_.append(s.data() + i, static_cast<size_t>(length));
        else buffer_ += replacement;
        // j is past a whole sequence or at the byte that broke it. E2 82 41 gives one U+FFFD, and
        // the next turn writes 41 as "A".
        i = j;
    }
    buffer_ += '"';
}

}  // namespace win
