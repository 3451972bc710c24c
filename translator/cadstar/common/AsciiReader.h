// Reads a text file line by line with a one-line push-back; lines come back
// without their leading and trailing blanks and control characters.
#pragma once

#include <cstdio>

#include "WinStrings.h"

class TAsciiReader {
public:
    TAsciiReader() = default;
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
};
