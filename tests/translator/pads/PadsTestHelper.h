// Test support for the PADS reader: a log section that records its lines,
// files written from text (lines ended by CR LF), and loading helpers.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PadsModel.h"
#include "PadsReader.h"

namespace padstest {

// A log section that keeps every line: kind 0 error, 1 warning, 2 event.
class TRecordingLog : public ComRefCount, public ILogSection {
public:
    QUORIN_IUNKNOWN_IMPL(ILogSection)
    HRESULT GetLogReport(ILogReport*& report) override;
    HRESULT AddSection(const WideString& name, ILogSection*& section) override;
    HRESULT AddText(uint8_t kind, const WideString& text) override;
    HRESULT AddNote(const WideString& text) override;

    struct TLine {
        uint8_t Kind;
        std::string Text;
    };
    std::vector<TLine> Lines;
    bool Has(uint8_t kind, const std::string& text) const;
    bool HasPrefix(uint8_t kind, const std::string& prefix) const;
    bool Contains(uint8_t kind, const std::string& part) const;
    int Count(uint8_t kind) const;
    std::string Dump(uint8_t kind) const;
};

// A folder of its own under the test's settings folder, removed at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    // Writes text as a file, every "\n" written as CR LF.
    std::string Write(const std::string& name, const std::string& text) const;
    std::string WriteRaw(const std::string& name, const std::string& bytes) const;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

std::string Fixture(const std::string& name);
std::string RealFile(const std::string& name);
bool PathExists(const std::string& path);

// A reader run on one file with a recording log.
struct TLoaded {
    std::unique_ptr<TPadsFileStructure> Structure = std::make_unique<TPadsFileStructure>();
    ComPtr<TRecordingLog> Log;
    bool Result = false;
    TPadsFileStructure& S() { return *Structure; }
};
TLoaded LoadPads(const std::string& path, bool withLog = true);
// Writes text (a header line and sections) to a temporary file and loads it.
TLoaded LoadText(const std::string& text, bool withLog = true);

}  // namespace padstest
