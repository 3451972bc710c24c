// What the dialog tests share: a fixture with a fresh install folder (help
// files go to its Help folder) and no form left over, and a small text
// field that keeps Enter and Escape for the dialog.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Controls.h"
#include "Forms.h"

class TTestField : public TCustomControl {
public:
    explicit TTestField(TComponent* owner);

protected:
    LRESULT DialogCode() override { return DLGC_WANTCHARS | DLGC_WANTARROWS; }
    void WndProc(TMessage& message) override;
    void Paint() override;
};

class DialogsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The test's own folder and its install folder's Help folder.
    const std::string& Folder() const { return folder_; }
    std::string HelpFolder() const { return folder_ + "/install/Help/"; }
    void WriteFile(const std::string& path, const std::string& text);

private:
    std::string folder_;
};
