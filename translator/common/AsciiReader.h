// Reads a text file line by line with a one-line push-back; lines come back
// without their leading and trailing blanks and control characters, unless
// the reader was made to keep lines as written (the extract reader's fields
// may end in blanks that carry meaning).
#pragma once

#include <cstdio>

#include "WinStrings.h"

class TAsciiReader {
public:
    TAsciiReader() = default;
    explicit TAsciiReader(bool trimLines) : trimLines_(trimLines) {}
    ~TAsciiReader() { Close(); }
    TAsciiReader(const TAsciiReader&) = delete;
    TAsciiReader& operator=(const TAsciiReader&) = delete;

    // False when the file does not exist; closes any open file first.
    bool Open(const AnsiString& fileName);
    void Close();
    bool ReadLine(AnsiString& line);
    void PushBack(const AnsiString& line);
    bool IsOpen() const { return file_ != nullptr; }
    int LineCount() const { return lineCount_; }

private:
    std::FILE* file_ = nullptr;
    bool hasPushedLine_ = false;
    AnsiString pushedLine_;
    int lineCount_ = 0;
    bool trimLines_ = true;
};
