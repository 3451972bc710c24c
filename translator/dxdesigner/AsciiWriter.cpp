/*
 * Builds a line whole, indent and newline included, then sends it to the open file or, with none
 * open, appends it to Text.
 */
#include "AsciiWriter.h"

TAsciiWriter::~TAsciiWriter() {
    if (file_) std::fclose(file_);
}

bool TAsciiWriter::OpenFile(const AnsiString& fileName) {
    if (file_) std::fclose(file_);
    file_ = std::fopen(fileName.c_str(), "wb");
    // A failed open also disables a writer that EnableText had enabled.
    enabled_ = file_ != nullptr;
    return enabled_;
}

void TAsciiWriter::WriteLine(const AnsiString& text) {
    if (!enabled_) return;
    AnsiString line;
    if (!text.empty()) line.assign(static_cast<size_t>(4 * indent_), ' ');
    line += text;
    line += "\n";
    if (file_) std::fwrite(line.data(), 1, line.size(), file_);
    else Text += line;
}
