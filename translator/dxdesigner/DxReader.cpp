/*
 * Turns the text of a ViewDraw file into a tree of record objects. Physical lines come out of a
 * file buffer or a shared text through the same pointer and positions, ReadLogicalLine joins them
 * into records, and ReadObjects makes an object from a record and hands it to AddToTree, which
 * uses the stack of open objects to find its parent. The recognition test consumes records, so
 * ReadFile opens its source a second time before the real read. With a cache both passes run over
 * one shared text, without one the file is opened twice.
 */
#include "DxReader.h"

#include <cstring>

#include "DxObject.h"
#include "DxSymbol.h"
#include "StringTokenizer.h"
#include "WinFileNames.h"

using gable::TAsciiReader;

namespace {

constexpr size_t kBufferSize = 1 << 16;

void Log(ILogSection* log, uint8_t kind, const AnsiString& text) {
    if (log) OleCheck(log->AddText(kind, AnsiToWide(text)));
}

// The rest of a "+" line without blanks and control characters at its ends.
std::string_view TrimmedRest(const AnsiString& line) {
    // The view points into the caller's line, so it must be used before that line changes.
    // Dropping the first character needs a line that is not empty; the caller has already seen the
    // "+".
    std::string_view s(line);
    s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
    return s;
}

}  // namespace

// ---------------------------------------------------------------------------
// Physical lines

namespace gable {

bool TAsciiReader::OpenFile(const AnsiString& path) {
    CloseFile();
    file_ = OpenFileForReading(path);
    if (!file_) return false;
    buffer_.resize(kBufferSize);
    data_ = buffer_.data();
    // Equal positions mean an empty buffer, so the first ReadLine goes to Fill.
    pos_ = end_ = 0;
    eof_ = false;
    lineCount_ = 0;
    return true;
}

void TAsciiReader::OpenText(std::shared_ptr<const std::string> text) {
    CloseFile();
    text_ = std::move(text);
    // A null text leaves data_ null, and ReadLine then reports the end at once. CloseFile has left
    // eof_ true and file_ null, so Fill cannot read past the end of a text either.
    data_ = text_ ? text_->data() : nullptr;
    pos_ = 0;
    end_ = text_ ? text_->size() : 0;
    lineCount_ = 0;
}

void TAsciiReader::CloseFile() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    text_.reset();
    data_ = nullptr;
    pos_ = end_ = 0;
    pushed_ = false;
    pushedLine_.clear();
    eof_ = true;
}

// Overwrites the whole buffer, so the caller must have taken over the bytes up to end_ before.
bool TAsciiReader::Fill() {
    if (eof_ || !file_) return false;
    end_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
    pos_ = 0;
    if (end_ == 0) eof_ = true;
    return end_ > 0;
}

bool TAsciiReader::ReadLine(AnsiString& line) {
    if (pushed_) {
        pushed_ = false;
        line = std::move(pushedLine_);
        pushedLine_.clear();
        return true;
    }
    line.clear();
    if (!data_) return false;
    // Nothing left at the start of a line is the end: a file that ends with a line feed gives no
    // extra empty line.
    if (pos_ >= end_ && !Fill()) return false;
    while (true) {
        const char* begin = data_ + pos_;
        const void* nl = std::memchr(begin, '\n', end_ - pos_);
        if (nl) {
            const size_t n = static_cast<size_t>(static_cast<const char*>(nl) - begin);
            line.append(begin, n);
            pos_ += n + 1;
            break;
        }
        // The line goes on in the next block. Its first part is saved here because Fill overwrites
        // the buffer.
        line.append(begin, end_ - pos_);
        pos_ = end_;
        // At the end of the source the collected text still counts as a line, so a last line
        // without a line feed is returned.
        if (!Fill()) break;
    }
    // Done once the line is whole, so a CR and LF that fall into different blocks are handled as
    // well.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ++lineCount_;
    return true;
}

void TAsciiReader::PushBack(const AnsiString& line) {
    // There is room for one line: a second push-back before the next ReadLine replaces the first.
    pushed_ = true;
    pushedLine_ = line;
}

}  // namespace gable

// ---------------------------------------------------------------------------
// Files read once

std::shared_ptr<const std::string> TDxFileCache::Text(const AnsiString& path) {
    ++uses_[path];
    auto found = texts_.find(path);
    if (found != texts_.end()) return found->second;
    std::shared_ptr<const std::string> text;
    ++reads_;
    // What can be read is kept, as a reader of the file itself keeps it.
    if (std::FILE* file = OpenFileForReading(path)) {
        auto bytes = std::make_shared<std::string>();
        size_t n = 0;
        // A short read ends the loop. A file of 70000 bytes takes a read of 65536 and one of 4464;
        // a file of exactly 65536 takes a second read that gets 0 bytes.
        do {
            const size_t at = bytes->size();
            bytes->resize(at + kBufferSize);
            n = std::fread(bytes->data() + at, 1, kBufferSize, file);
            bytes->resize(at + n);
        } while (n == kBufferSize);
        std::fclose(file);
        bytes->shrink_to_fit();
        text = std::move(bytes);
    }
    texts_.emplace(path, text);
    return text;
}

// ---------------------------------------------------------------------------
// Records

bool TDxReader::ReadLogicalLine(TAsciiReader& reader, AnsiString& record) {
    record.clear();
    AnsiString line;
    while (reader.ReadLine(line)) {
        if (line.empty() || line[0] == '|') continue;
        if (line[0] == '+') {
            // No blank is put in between: "A 1" followed by "+ 2" becomes "A 12", while "A 1"
            // followed by " 2" becomes "A 1 2".
            record += TrimmedRest(line);
        } else if (line[0] == ' ') {
            record += line;
        } else if (record.empty()) {
            record = std::move(line);
        } else {
            // The start of the next record is what shows that this one is complete; it goes back
            // to be read first by the next call.
            reader.PushBack(line);
            return true;
        }
    }
    return false;
}

bool TDxReader::IsViewDrawFile(const AnsiString& path) {
    TAsciiReader reader;
    return reader.OpenFile(path) && IsViewDrawFile(reader);
}

// Uses up to ten records of the reader, so a caller that wants the objects must open the source
// again.
bool TDxReader::IsViewDrawFile(TAsciiReader& reader) {
    AnsiString version, kind, record;
    TStringTokenizer tokens;
    tokens.SetDelimiters(" ");
    for (int i = 0; i < 10 && ReadLogicalLine(reader, record); ++i) {
        const AnsiString key = tokens.StartTokens(record);
        if (key == "V") version = tokens.NextToken();
        else if (key == "Y") kind = tokens.NextToken();
    }
    return !version.empty() && !kind.empty();
}

bool TDxReader::ReadFile(const AnsiString& path, ILogSection* log, TDxObject* root) {
    FileName = path;
    TAsciiReader reader;
    if (cache_) {
        std::shared_ptr<const std::string> text = cache_->Text(path);
        if (!text) return false;
        reader.OpenText(text);
        if (!IsViewDrawFile(reader)) return false;
        reader.OpenText(std::move(text));
    } else {
        if (!IsViewDrawFile(path)) return false;
        if (!reader.OpenFile(path)) return false;
    }
    ReadObjects(reader, log, root);
    // True says that the file was recognised; records that were skipped or could not be parsed do
    // not change it.
    return true;
}

bool TDxReader::ReadObjects(TAsciiReader& reader, ILogSection* log, TDxObject* root) {
    // The stack is the path from the root to the object added last. It owns nothing: the caller
    // keeps the root, and the tree its objects.
    stack_.clear();
    stack_.push_back(root);
    TStringTokenizer tokens;
    AnsiString record;
    try {
        while (ReadLogicalLine(reader, record)) {
            // Parse gets this same tokenizer and may change its delimiters, so they are set again
            // for the next record.
            tokens.SetDelimiters(" ");
            const AnsiString key = tokens.StartTokens(record);
            if (key == "E") break;
            std::unique_ptr<TDxObject> object(CreateDxObjectForRecord(key));
            if (!object) {
                if (key != "V" && key != "K" && key != "i")
                    Log(log, cLogEvent,
                        "Skip line " + IntToStr(reader.LineNumber()) + " Key " + key + " File " + FileName);
                continue;
            }
            if (!object->Parse(tokens)) {
                Log(log, cLogError, "Unable to parse line " + IntToStr(reader.LineNumber()) + " File " + FileName);
                continue;
            }
            // The tree owns what it takes; a refused object goes silently.
            if (AddToTree(object.get())) object.release();
        }
    } catch (const std::exception&) {
        // Log itself can throw through OleCheck. Swallowing that keeps the objects read so far and
        // lets the method return normally.
        try {
            Log(log, cLogError, "Exception occured when reading line - " + IntToStr(reader.LineNumber()));
        } catch (...) {
        }
    }
    stack_.clear();
    return true;
}

bool TDxReader::AddToTree(TDxObject* object) {
    while (!stack_.empty()) {
        // An object that refuses is closed for good: once popped, it is not offered later records.
        // The accepted object goes on top and is asked first for the next one.
        if (stack_.back()->AddChild(object)) {
            stack_.push_back(object);
            return true;
        }
        stack_.pop_back();
    }
    return false;
}

std::unique_ptr<TDxSymbol> TDxReader::ReadSymbol(const AnsiString& path, ILogSection* log) {
    auto symbol = std::make_unique<TDxSymbol>();
    if (!ReadFile(path, log, symbol.get())) return nullptr;
    const AnsiString name = UpperCase(ExtractFileName(path));
    symbol->SetName(name);
    symbol->SetFileName(name);
    return symbol;
}

// ---------------------------------------------------------------------------
// Numbered names

bool SplitNumberedName(const AnsiString& text, AnsiString& name, int32_t& number) {
    // The last dot counts: "a.b.12" splits into "a.b" and 12, while "foo" and "foo." are refused.
    // The name is written on success only.
    const size_t dot = text.rfind('.');
    if (dot == AnsiString::npos || dot + 1 == text.size()) return false;
    if (!TryStrToInt(text.substr(dot + 1), number)) return false;
    name = text.substr(0, dot);
    return true;
}

int TDxFileList::CompareStrings(const AnsiString& a, const AnsiString& b) const {
    AnsiString nameA, nameB;
    int32_t numberA = 0, numberB = 0;
    // Numbers are compared when both texts have one; a numbered and a plain text are compared as
    // text.
    if (SplitNumberedName(a, nameA, numberA) && SplitNumberedName(b, nameB, numberB)) {
        if (const int c = CompareText(nameA, nameB)) return c;
        return numberA < numberB ? -1 : (numberA > numberB ? 1 : 0);
    }
    return CompareText(a, b);
}
