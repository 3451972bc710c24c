// Test support for Gable: a recording log section, temporary folders,
// fixture paths, a host started in this process with the schematic server,
// and quorin run as a child process with Gable installed.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ComBase.h"
#include "HostApi.h"
#include "RT_Importer.h"
#include "SchInterfaces.h"

namespace gabletest {

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);
bool Contains(const std::string& text, const std::string& part);
std::string Fixture(const std::string& name);  // tests/fixtures/dxdesigner/<name>
// Copies a fixture file or folder to the path.
void CopyFixture(const std::string& name, const std::string& to);

// A log section that keeps its lines as "E:", "W:", "V:" (event) or "N:"
// (note) plus the text; sub-sections add their name as "S:" and write into
// the same list.
class RecordingLog final : public ILogSection, public ComRefCount {
public:
    QUORIN_IUNKNOWN_IMPL(ILogSection)
    HRESULT GetLogReport(ILogReport*& report) override;
    HRESULT AddSection(const WideString& name, ILogSection*& section) override;
    HRESULT AddText(uint8_t kind, const WideString& text) override;
    HRESULT AddNote(const WideString& text) override;
    bool Has(const std::string& line) const;
    std::string All() const;
    std::vector<std::string> Lines;
};
ComPtr<RecordingLog> NewLog();

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }  // ends in "/"

private:
    std::string path_;
};

// What a saved sheet joins, as the host sees it: wires at their ends and
// where an end lies on another wire, visible component pins at their outer
// ends and sheet entries where they stand on their symbols' sides, each
// joined to what lies at its point. Points are host units.
class SheetConnections {
public:
    explicit SheetConnections(ISch_Document* document);
    // The group of what lies at p: a wire with a vertex there first, then a
    // pin or entry there, then a wire passing there; -1 for nothing.
    int GroupAt(TLocation p) const;
    // Wire ends, pins and entries at p: three or more make a junction there.
    int EndsAt(TLocation p) const;
    struct Named {
        std::string Name;
        TLocation At;
    };
    std::vector<Named> Entries;  // by entry name
    std::vector<Named> Pins;     // by designator

private:
    struct Item {
        std::vector<TLocation> Points;  // a wire's vertices, or the one point
        bool Wire = false;
    };
    int Find(int i) const;
    std::vector<Item> items_;
    mutable std::vector<int> parent_;
};

struct Outcome {
    int exitCode = -1;
    std::string out, err;
};

// A host of its own (install folder with the schematic server, the
// workspace and the PCB library) started in this process; with the command
// line, also quorin, Atrium and Gable for child runs.
class GableHost : public ::testing::Test {
protected:
    explicit GableHost(bool commandLine = false);
    ~GableHost() override;
    void SetUp() override;
    void TearDown() override;
    Outcome Quorin(std::vector<std::string> args) const;

    TempFolder root_;
    std::string install_, system_, work_;
    bool started_ = false;

private:
    std::string savedHome_;
    bool hadHome_ = false;
};

}  // namespace gabletest
