// Test support for Corbel: an install folder of its own whose System folder
// holds the PCB server and the workspace (and, for the command tests, quorin,
// Atrium and Corbel.IWZ), a host started in this process with new board and
// library documents, archives parsed from text, and quorin run as a child.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CsPcbDesignArchive.h"
#include "CsReader.h"
#include "HostApi.h"
#include "RT_ClientServerInterface.h"
#include "RT_Importer.h"

namespace corbeltest {

constexpr int32_t cMil = 10000;

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);
bool Exists(const std::string& path);
bool Contains(const std::string& text, const std::string& part);
std::string Fixture(const std::string& name);  // tests/fixtures/cadstar/<name>
std::string RealFile(const std::string& name);  // QUORIN_REALDATA_DIR/cadstar/<name>

// The archive record of the root name in text, parsed into the archive.
template <class A>
std::unique_ptr<A> ParseArchive(const std::string& text, const char* root = "CADSTARPCB") {
    auto archive = std::make_unique<A>();
    TCsReader reader;
    reader.Data = text;
    TNode tree;
    reader.Parse(tree);
    archive->ParseNode(tree.FindChild(root));
    return archive;
}

// The lines of a dump that contain part, in order.
std::vector<std::string> LinesWith(const std::string& text, const std::string& part);
// The number after " field=" in a dump line; INT64_MIN when it has none.
int64_t FieldOf(const std::string& line, const std::string& field);
// The status texts quorin --progress printed, in order.
std::vector<std::string> StatusLines(const std::string& out);

struct Outcome {
    int exitCode = -1;
    std::string out, err;
};

// Status texts as a handler hands them out: "1 text" for main texts, "2 text"
// for detail texts, "progress n" when a range of n begins.
class TRecordingStatus : public ComRefCount, public IHandler_Status {
public:
    QUORIN_IUNKNOWN_IMPL(IHandler_Status)
    HRESULT GetText1(WideString& t) override { return Get(0, t); }
    HRESULT GetText2(WideString& t) override { return Get(1, t); }
    HRESULT GetText3(WideString& t) override { return Get(2, t); }
    HRESULT SetText1(const WideString& t) override { return Set(0, t); }
    HRESULT SetText2(const WideString& t) override { return Set(1, t); }
    HRESULT SetText3(const WideString& t) override { return Set(2, t); }
    HRESULT PushTexts() override { return S_OK; }
    HRESULT PopTexts() override { return S_OK; }
    HRESULT StartProgress(int32_t total) override;
    HRESULT StepProgress(int32_t delta) override;
    HRESULT FinishProgress() override;
    std::vector<std::string> Events;
    // The main texts that are not empty, in order.
    std::vector<std::string> MainTexts() const;

private:
    HRESULT Get(int i, WideString& t) {
        t = texts_[i];
        return S_OK;
    }
    HRESULT Set(int i, const WideString& t);
    WideString texts_[3];
};

class CorbelInstall : public ::testing::Test {
protected:
    CorbelInstall();
    ~CorbelInstall() override;
    void TearDown() override { StopHost(); }

    // Adds quorin, its libraries, Atrium and Corbel for the command tests.
    void AddCommandLine();
    // Copies a fixture into the work folder; its new path there.
    std::string WorkCopy(const std::string& fixture, const std::string& as = std::string());
    host::Host& StartHost();
    void StopHost();
    Outcome Quorin(std::vector<std::string> args) const;

    // A new board or PCB library document of the work folder (kind "PCB" or
    // "PCBLIB"), kept open until the host stops.
    ComPtr<IPCB_Board> NewBoard(const std::string& name);
    ComPtr<IPCB_Library> NewLibrary(const std::string& name);

    std::string root_, install_, system_, work_;  // each ends in "/"
    host::Host* host_ = nullptr;
    std::vector<ComPtr<IServerDocument>> documents_;
};

// The primitives of a kind a group or board holds itself, in its order.
std::vector<ComPtr<IPCB_Primitive>> ObjectsOf(IPCB_Group* group, uint8_t kind);
std::vector<ComPtr<IPCB_Primitive>> ObjectsOf(IPCB_Board* board, uint8_t kind);
template <class T>
ComPtr<T> As(const ComPtr<IPCB_Primitive>& p) {
    return p.as<T>();
}

}  // namespace corbeltest
