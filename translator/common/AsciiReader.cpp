/*
 * Serves a text file as lines, read character by character, with one pushed-back line that
 * ReadLine hands out before it touches the file again.
 */
#include "AsciiReader.h"

#include <sys/stat.h>

#include "ByteOrderMark.h"
#include "SysUtils.h"

bool TAsciiReader::Open(const AnsiString& fileName) {
    Close();
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    file_ = std::fopen(fileName.c_str(), "rb");
    if (!file_) throw EInOutError("File access denied: " + fileName);
    SkipUtf8ByteOrderMark(file_);
    lineCount_ = 0;
    return true;
}

void TAsciiReader::Close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    hasPushedLine_ = false;
    pushedLine_.clear();
}

bool TAsciiReader::ReadLine(AnsiString& line) {
    if (hasPushedLine_) {
        line = std::move(pushedLine_);
        pushedLine_.clear();
        hasPushedLine_ = false;
        return true;
    }
    line.clear();
    if (!file_) return false;
    int c = getc_unlocked(file_);
    // End of file counts only before the first character: "a\nb" gives two lines, while "a\n"
    // gives one and no empty line after it.
    if (c == EOF) return false;
    // A line ends at LF, CR or CR LF, as text files are read by the runtime.
    while (c != EOF && c != '\n' && c != '\r') {
        line += static_cast<char>(c);
        c = getc_unlocked(file_);
    }
    if (c == '\r') {
        const int next = getc_unlocked(file_);
        if (next != '\n' && next != EOF) std::ungetc(next, file_);
    }
    if (trimLines_) line = Trim(line);
    ++lineCount_;
    return true;
}

// There is one slot, so a second push before a read replaces the first. A line read, pushed back
// and read again is counted once.
void TAsciiReader::PushBack(const AnsiString& line) {
    pushedLine_ = line;
    hasPushedLine_ = true;
}
