/*
 * Gives the tests temporary files, fixture paths, parsers with their keywords registered and a
 * fully wired parse of one file. ParsedFile builds on NewParser and ties a report section, the
 * parser and the root together, then parses in its constructor, so a test can inspect the result
 * at once.
 */
#include "YZANTestHelper.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "RT_Startup.h"
#include "YZANAdapters.h"
#include "YZANKeywords.h"

// The test program is a plug-in of the host it starts: its runtime starts
// with it and binds the host's exports.
QUORIN_LIBRARY_STARTUP(nullptr, nullptr)

namespace yzantest {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorin-yzan-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so the buffer must be writable and pattern then
    // holds the real folder name.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern + "/";
}

TempFolder::~TempFolder() {
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string TempFolder::Write(const std::string& name, const std::string& content) const {
    const std::string path = path_ + name;
    // Binary mode keeps line ends and zero bytes exactly as the test gave them.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + path);
    return path;
}

std::string FixturePath(const std::string& name) { return std::string(QUORIN_FIXTURES_DIR) + "/yzan/" + name; }

// A file that cannot be opened gives an empty string, not an exception.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::unique_ptr<TYZANParser> NewParser(const std::string& path) {
    auto parser = std::make_unique<TYZANParser>(path);
    RegisterKeywords(*parser);
    return parser;
}

ParsedFile::ParsedFile(const std::string& path, PcbHandle board, bool librarySectionsOnly) : Parser(NewParser(path)) {
    yzan::TLogSection* section = Report.AddSection("File");
    ComPtr<IYZANImporter_LogSection> log = YZANInterfaceOf<IYZANImporter_LogSection>(section);
    // The root gets plain pointers, so the parser has to outlive it.
    Root = std::make_unique<TOrvelAsciiFile>(Parser.get(), log.get(), board, path);
    if (librarySectionsOnly) Root->ParseLibrarySections();
    else Root->Parse();
}

ParsedFile::~ParsedFile() {
    // The root goes before the parser it points to; Report is declared first and is therefore
    // destroyed last.
    Root.reset();
    Parser.reset();
}

std::string ParsedFile::LogText() const {
    TStringList lines;
    Report.GetLines(lines);
    std::string text;
    for (int i = 0; i < lines.Count(); ++i) text += lines[i] + "\n";
    return text;
}

}  // namespace yzantest
