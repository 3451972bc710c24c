// Test support for the CADSTAR reader and records: a log section that keeps
// its child sections and lines, fixture paths, temporary files, and parsing
// archive text held in memory.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CsReader.h"
#include "RT_Importer.h"

namespace cadstartest {

// Every AddSection gives a new child; lines are kept with the section path.
class TRecordingLog : public ComRefCount, public ILogSection {
public:
    QUORIN_IUNKNOWN_IMPL(ILogSection)
    explicit TRecordingLog(std::string path = "") : path_(std::move(path)) {}
    HRESULT GetLogReport(ILogReport*& report) override;
    HRESULT AddSection(const WideString& name, ILogSection*& section) override;
    HRESULT AddText(uint8_t kind, const WideString& text) override;
    HRESULT AddNote(const WideString& text) override;
    // "section/child: line" for every line of this section and its children.
    std::vector<std::string> Lines() const;

private:
    std::string path_;
    std::vector<std::string> lines_;
    std::vector<ComPtr<TRecordingLog>> children_;
};

std::string Fixture(const std::string& name);
// Writes bytes to a file of its own under the test's settings folder.
std::string WriteTemp(const std::string& name, const std::string& bytes);

// Archive text parsed into a tree, with the reader's messages.
struct TParsed {
    TNode Root;
    std::vector<AnsiString> Messages;
};
std::unique_ptr<TParsed> ParseArchiveText(const std::string& text);

// The dump lines that start with prefix.
std::vector<std::string> LinesStartingWith(const std::string& dump, const std::string& prefix);
bool HasLine(const std::string& dump, const std::string& line);

}  // namespace cadstartest
