// Test support for the design road: a host started in a temporary install
// folder whose System folder holds the built QelPcb.dll and Hearth.DLL, a new
// board document, and a Y-ZAN file committed onto it. The including test
// target defines HEARTH_LIBRARY and YZAN_TEST_SYSTEM_DIR.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "HostApi.h"
#include "PCB_Interfaces.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_PcbBinding.h"
#include "RT_Workspace.h"
#include "YZANTestHelper.h"
#include "YZANTestHost.h"

namespace yzantest {

constexpr int32_t cMil = 10000;

class BoardCommit : public ::testing::Test {
protected:
    void SetUp() override {
        InstallPcbHost(folder_.path());
        StartPcbHost(folder_.path());
    }
    void TearDown() override {
        parsed_.reset();
        documents_.clear();
        StopPcbHost();
    }

    // A new board document.
    PcbHandle NewBoard(const std::string& name) {
        IServerDocument* raw = nullptr;
        IClient* client = host::CurrentHost()->Client();
        if (FAILED(client->CreateNewDocument(u"PCB", AnsiToWide(folder_.path() + name), u"", 0, raw)) || !raw)
            return nullptr;
        documents_.push_back(ComPtr<IServerDocument>::attach(raw));
        client->ShowDocument(raw);
        const PcbShortString path = PcbShortString::From(folder_.path() + name);
        return Pcb_GetBoardHandleFromFullFileName(&path);
    }

    // The file's text committed onto a new board, which is answered;
    // beforeCommit runs between the parse and the commit.
    PcbHandle Commit(const std::string& text, const std::function<void(PcbHandle, ParsedFile&)>& beforeCommit = {},
                     const std::string& name = "Board") {
        board_ = NewBoard(name + ".PcbDoc");
        if (!board_) return nullptr;
        parsed_ = std::make_unique<ParsedFile>(folder_.Write(name + ".pcb", text), board_);
        if (beforeCommit) beforeCommit(board_, *parsed_);
        parsed_->Root->Commit();
        return board_;
    }

    std::string Log() const { return parsed_ ? parsed_->LogText() : std::string(); }

    TempFolder folder_;
    std::vector<ComPtr<IServerDocument>> documents_;
    std::unique_ptr<ParsedFile> parsed_;
    PcbHandle board_ = nullptr;
};

// The objects of a kind in a container, in its order.
inline std::vector<PcbHandle> ObjectsOf(PcbHandle container, uint8_t kind) {
    std::vector<PcbHandle> out;
    PcbHandle it = Pcb_CreateIterator(container, kind, 0, NoLayer);
    for (PcbHandle o = it ? Pcb_GetFirstObject(it) : nullptr; o; o = Pcb_GetNextObject(it)) out.push_back(o);
    if (it) Pcb_DestroyIterator(it);
    return out;
}

}  // namespace yzantest
