// What the two fixture loaders share: reading their small text files.
//
// The fixture files stand in for OrCAD files: a first line naming the kind,
// then one record a line ("PAGE name", "MODEL name", "LAYER n name flags",
// ...). A line "BROKEN" makes the load fail from there on.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "ComBase.h"
#include "OrcadImporterIntf.h"
#include "RT_Workspace.h"
#include "WinStrings.h"

namespace fixture_loader {

inline std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

inline std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

inline bool HasExtension(const std::string& path, const char* extension) {
    const size_t dot = path.find_last_of('.');
    return dot != std::string::npos && path.find('/', dot) == std::string::npos && Upper(path.substr(dot)) == extension;
}

inline std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

inline std::string Folder(const WideString& folder) {
    std::string f = WideToAnsiString(folder);
    if (!f.empty() && f.back() != '/') f += '/';
    return f;
}

// The word after a record's keyword, or empty when the line is another record.
inline std::string Field(const std::string& line, const char* keyword) {
    const std::string k = std::string(keyword) + " ";
    return line.rfind(k, 0) == 0 ? line.substr(k.size()) : std::string();
}

// Writes the lines to folder + name and adds the file to the project.
inline bool WriteDocument(const std::string& path, const std::vector<std::string>& lines, IProject* project) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const std::string& l : lines) out << l << "\n";
    out.close();
    if (!out) return false;
    if (project) project->AddSourceDocument(AnsiToWide(path));
    return true;
}

inline ComPtr<ILogSection> SubSection(ILogSection* section, const std::string& name) {
    ILogSection* raw = nullptr;
    if (section) section->AddSection(AnsiToWide(name), raw);
    return ComPtr<ILogSection>::attach(raw);
}

}  // namespace fixture_loader
