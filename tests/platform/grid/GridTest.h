// What the tests of the tree list and the data grid share: a shown form to
// put a list on, and pictures of what a control shows.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Forms.h"
#include "Graphics.h"
#include "dxTL.h"

class GridTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A shown 400 x 300 form with no border.
    TForm* Form();
    // A tree list on the form with one column per caption.
    TdxTreeList* MakeList(std::initializer_list<const char*> captions);
    // The colour the control shows at a client point (painted now).
    TColor PixelAt(TControl* control, int x, int y);
    // A PNG of the control in a folder of this test run.
    std::string SavePng(TControl* control, const std::string& name);

private:
    TForm* form_ = nullptr;
    std::string folder_;
};
