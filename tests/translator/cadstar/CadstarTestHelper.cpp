/*
 * Records what is written to a log as a tree of sections and flattens it into strings that a test
 * can compare. Each section stores its full path when it is made, so flattening needs no link to a
 * parent. The free functions supply a test's input and pick lines out of a dump.
 */
#include "CadstarTestHelper.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace cadstartest {

HRESULT TRecordingLog::GetLogReport(ILogReport*& report) {
    report = nullptr;
    return S_OK;
}

HRESULT TRecordingLog::AddSection(const WideString& name, ILogSection*& section) {
    const std::string n = WideToAnsiString(name);
    // Under "a", a section "b" gets the path "a/b"; under a root with an empty path it is just
    // "b", with no leading slash.
    ComPtr<TRecordingLog> child(new TRecordingLog(path_.empty() ? n : path_ + "/" + n));
    children_.push_back(child);
    section = child.get();
    // The caller gets a reference of its own to release; the one in children_ keeps the section
    // for Lines().
    section->AddRef();
    return S_OK;
}

HRESULT TRecordingLog::AddText(uint8_t kind, const WideString& text) {
    lines_.push_back(std::to_string(kind) + " " + WideToAnsiString(text));
    return S_OK;
}

HRESULT TRecordingLog::AddNote(const WideString& text) {
    lines_.push_back(WideToAnsiString(text));
    return S_OK;
}

std::vector<std::string> TRecordingLog::Lines() const {
    std::vector<std::string> out;
    // A named section with nothing in it still shows, as "a/b:".
    if (!path_.empty() && lines_.empty() && children_.empty()) out.push_back(path_ + ":");
    for (const std::string& l : lines_) out.push_back(path_ + ": " + l);
    for (const auto& c : children_)
        for (std::string& l : c->Lines()) out.push_back(std::move(l));
    return out;
}

std::string Fixture(const std::string& name) { return std::string(QUORIN_FIXTURES_DIR) + "/cadstar/" + name; }

std::string WriteTemp(const std::string& name, const std::string& bytes) {
    const char* home = std::getenv("QUORIN_HOME");
    std::filesystem::path dir = std::filesystem::path(home ? home : std::filesystem::temp_directory_path().string()) / "cadstar";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / name).string();
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::unique_ptr<TParsed> ParseArchiveText(const std::string& text) {
    auto parsed = std::make_unique<TParsed>();
    TCsReader reader;
    reader.Data = text;
    reader.Parse(parsed->Root);
    parsed->Messages = reader.Messages;
    return parsed;
}

std::vector<std::string> LinesStartingWith(const std::string& dump, const std::string& prefix) {
    std::vector<std::string> out;
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
    return out;
}

bool HasLine(const std::string& dump, const std::string& line) {
    std::istringstream in(dump);
    for (std::string l; std::getline(in, l);)
        if (l == line) return true;
    return false;
}

}  // namespace cadstartest
