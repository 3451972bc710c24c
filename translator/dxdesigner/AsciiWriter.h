// The diagnostic dump of an object tree: indented lines, nothing written
// unless enabled. No import opens one; tests and benchmarks do.
#pragma once

#include <cstdio>
#include <memory>
#include <vector>

#include "WinStrings.h"

class TAsciiWriter {
public:
    TAsciiWriter() = default;
    ~TAsciiWriter();
    TAsciiWriter(const TAsciiWriter&) = delete;
    TAsciiWriter& operator=(const TAsciiWriter&) = delete;

    // Writes into a file (false when it cannot be made), or into Text when
    // no file is open; either way the writer is enabled.
    bool OpenFile(const AnsiString& fileName);
    void EnableText() { enabled_ = true; }

    // A non-empty line is preceded by four blanks per indent level.
    void WriteLine(const AnsiString& text);
    void Indent() { ++indent_; }
    void Outdent() {
        if (indent_ > 0) --indent_;
    }

    AnsiString Text;  // the lines written while no file is open

private:
    int indent_ = 0;
    bool enabled_ = false;
    std::FILE* file_ = nullptr;
};

// <tag count="n">, each item as <obj i="k"> with its own lines, </tag>.
template <class T>
void WriteDxList(TAsciiWriter& writer, const char* tag, const std::vector<std::unique_ptr<T>>& list) {
    writer.WriteLine(AnsiString("<") + tag + " count=\"" + std::to_string(list.size()) + "\">");
    writer.Indent();
    for (size_t i = 0; i < list.size(); ++i) {
        writer.WriteLine("<obj i=\"" + std::to_string(i) + "\">");
        writer.Indent();
        list[i]->Write(writer);
        writer.Outdent();
        writer.WriteLine("</obj>");
    }
    writer.Outdent();
    writer.WriteLine(AnsiString("</") + tag + ">");
}
