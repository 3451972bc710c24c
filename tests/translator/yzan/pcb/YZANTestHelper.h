// Test support: temporary folders and files, fixtures, a log report with a
// section to hand to a root file, and a parsed root.
#pragma once

#include <memory>
#include <string>

#include "OrvelAsciiFile.h"
#include "YZANLogReport.h"
#include "YZANParser.h"

namespace yzantest {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }  // ends in "/"
    // Writes content into a file of the folder and answers its path.
    std::string Write(const std::string& name, const std::string& content) const;

private:
    std::string path_;
};

std::string FixturePath(const std::string& name);  // tests/fixtures/yzan/<name>
std::string ReadFile(const std::string& path);

// A parser on a file with the keywords registered.
std::unique_ptr<TYZANParser> NewParser(const std::string& path);

// A file parsed by a root whose log goes into a report section "File".
struct ParsedFile {
    explicit ParsedFile(const std::string& path, PcbHandle board = nullptr, bool librarySectionsOnly = false);
    ~ParsedFile();
    std::string LogText() const;  // the report as it is saved

    yzan::TLogReport Report{"Test"};
    std::unique_ptr<TYZANParser> Parser;
    std::unique_ptr<TOrvelAsciiFile> Root;
};

}  // namespace yzantest
