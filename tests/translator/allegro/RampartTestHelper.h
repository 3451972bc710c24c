// Test support for Rampart: a temporary root with an install folder whose
// System folder holds the platform libraries (and, for the command tests,
// Atrium, Rampart and the quorin executable), a work folder, a host started
// in this process, quorin run as a child process, and the fixtures.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AllegroFile.h"
#include "ComBase.h"
#include "HostApi.h"
#include "PCB_Interfaces.h"
#include "RT_Importer.h"

namespace rampartest {

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);
bool Exists(const std::string& path);
bool Contains(const std::string& text, const std::string& part);
std::string Fixture(const std::string& name);  // tests/fixtures/allegro/<name>
// The eight views of an extract, each its header, job line and lines, as
// one text with the line end given.
std::string Extract(const std::vector<std::vector<std::string>>& views, const char* lineEnd = "\n");

struct Outcome {
    int exitCode = -1;
    std::string out, err;
};

class RampartInstall : public ::testing::Test {
protected:
    RampartInstall();
    ~RampartInstall() override;
    void TearDown() override { StopHost(); }
    void AddCommandLine();
    std::string WorkCopy(const std::string& fixture, const std::string& as = std::string());
    host::Host& StartHost();
    void StopHost();
    Outcome Quorin(std::vector<std::string> args) const;
    // A new board document in the work folder of the started host.
    ComPtr<IPCB_Board> NewBoard(const std::string& name);

    std::string root_, install_, system_, work_;
    host::Host* host_ = nullptr;
};

// A log section that keeps its lines ("E: ", "W: ", "I: " before the text)
// and its child sections.
class TRecordingSection : public ILogSection, public ComRefCount {
public:
    QUORIN_IUNKNOWN_IMPL(ILogSection)
    HRESULT GetLogReport(ILogReport*& report) override {
        report = nullptr;
        return S_OK;
    }
    HRESULT AddSection(const WideString& name, ILogSection*& section) override;
    HRESULT AddText(uint8_t kind, const WideString& text) override;
    HRESULT AddNote(const WideString& text) override;
    std::string Text() const;  // every line of this section and its children

    std::string Name;
    std::vector<std::string> Lines;
    std::vector<ComPtr<TRecordingSection>> Children;
};

// A status handler that keeps every text set and the progress calls.
class TRecordingStatus : public IHandler_Status, public ComRefCount {
public:
    QUORIN_IUNKNOWN_IMPL(IHandler_Status)
    HRESULT GetText1(WideString& t) override { return t = u"", S_OK; }
    HRESULT GetText2(WideString& t) override { return t = u"", S_OK; }
    HRESULT GetText3(WideString& t) override { return t = u"", S_OK; }
    HRESULT SetText1(const WideString& t) override { return Text1.push_back(WideToAnsiString(t)), S_OK; }
    HRESULT SetText2(const WideString& t) override { return Text2.push_back(WideToAnsiString(t)), S_OK; }
    HRESULT SetText3(const WideString&) override { return S_OK; }
    HRESULT PushTexts() override { return S_OK; }
    HRESULT PopTexts() override { return S_OK; }
    HRESULT StartProgress(int32_t total) override { return Totals.push_back(total), S_OK; }
    HRESULT StepProgress(int32_t delta) override { return Steps += delta, S_OK; }
    HRESULT FinishProgress() override { return ++Finished, S_OK; }

    std::vector<std::string> Text1, Text2;
    std::vector<int32_t> Totals;
    int32_t Steps = 0, Finished = 0;
};

}  // namespace rampartest
