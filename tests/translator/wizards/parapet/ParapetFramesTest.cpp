// The two schematic option frames: the preferences into the controls and
// back, and onto an OrCAD file's options in their order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Forms.h"
#include "LogReport.h"
#include "PADSOrcadFrames.h"
#include "PADSOrcadImporterOption.h"
#include "WinXPButtons.h"
#include "XPCombo.h"
#include "XPEdits2.h"

namespace {

// Records every setter call as "Name=value"; fails the one named failOn.
class RecordingOption final : public IOrcadImporterOption, public ComRefCount {
public:
    QUORIN_IUNKNOWN_IMPL(IOrcadImporterOption)
    std::vector<std::string> calls;
    // Holds the name without its "Set" prefix, in the form Record compares, for example
    // "AutopositionParameters".
    std::string failOn;

// The getters exist to satisfy the interface. They hand back a zero or false value and leave no
// trace in calls, so the lists the tests compare consist of setter calls alone.
#define GET(T, N) \
    HRESULT N(T& v) override { v = T(); return S_OK; }
    GET(bool, GetStripTitleBlocks) GET(bool, GetEnabledSCHTitleBlocks) GET(int32_t, GetSCHTitleBlockStyle)
    GET(bool, GetAutopositionParameters) GET(bool, GetUnmarkManualParameters) GET(int32_t, GetPinToPinSpacing)
    GET(bool, GetResizeSheet) GET(uint8_t, GetImportJunctionType) GET(bool, GetConvertOrcadShapes)
    GET(bool, GetUseOrcadPCBColour) GET(bool, GetImportSolderMaskRules) GET(bool, GetImportSolderPasteRules)
    GET(bool, GetImportFreeViasAsVias) GET(bool, GetAllowViaUnderPad) GET(bool, GetSuppressOnlineDRC)
    GET(int32_t, GetPSpiceModelDirectoryCount) GET(bool, GetConvertPlacementOutline)
    GET(int32_t, GetPlacementOutlineLayer) GET(int32_t, GetPlacementOutlineLineWidth)
#undef GET
    HRESULT GetPSpiceModelDirectory(int32_t, WideString& f) override { f.clear(); return S_OK; }
// The method name is turned into text and passed to Record with the value widened to 64 bits, so
// flags and numbers share one path and a flag is written as 0 or 1.
#define SET(T, N) \
    HRESULT N(T v) override { return Record(#N, static_cast<int64_t>(v)); }
    // The junction type goes in as a 32-bit number although its getter returns 8 bits; the
    // override has to match the interface in both.
    SET(bool, SetStripTitleBlocks) SET(bool, SetEnabledSCHTitleBlocks) SET(int32_t, SetSCHTitleBlockStyle)
    SET(bool, SetAutopositionParameters) SET(bool, SetUnmarkManualParameters) SET(int32_t, SetPinToPinSpacing)
    SET(bool, SetResizeSheet) SET(int32_t, SetImportJunctionType) SET(bool, SetConvertOrcadShapes)
#undef SET
    HRESULT Reset() override { return S_OK; }
    HRESULT ClearPSpiceModelDirectories() override { return S_OK; }
    HRESULT AddPSpiceModelDirectory(const WideString&) override { return S_OK; }

private:
    // Cuts the three letters of "Set", so SetResizeSheet(true) becomes "ResizeSheet=1". The call
    // is noted before the failure is decided, which means a failing setter appears in the list
    // too.
    HRESULT Record(const char* name, int64_t value) {
        const std::string n = std::string(name).substr(3);
        calls.push_back(n + "=" + std::to_string(value));
        return n == failOn ? E_UNEXPECTED : S_OK;
    }
};

// Supplies the form that the frames are built on and a preference with default values. Frames are
// locals of the tests, so they are gone before the form is destroyed.
class ParapetFrames : public ::testing::Test {
protected:
    std::unique_ptr<TForm> form_{new TForm(nullptr)};
    TPADSOrcadImporterPreference pref_;
};

// Loads once to see the controls filled, then saves five typed spacings. Text without a unit
// counts as mils.
TEST_F(ParapetFrames, TheCommonFrameShowsTheSpacingInMilsAndKeepsItWhenItDoesNotParse) {
    TSCHCommonOptionFrame frame(form_.get(), form_.get());
    // This flag and the next are set to the opposite of their defaults, so the boxes below can be
    // right only if the load really copied them.
    pref_.Option.ConvertOrcadShapes = false;
    pref_.Option.AutopositionParameters = true;
    frame.LoadFromPreference(pref_);
    // The stored number has 10000 units to the mil: 1000000 / 10000 = 100.
    EXPECT_EQ(frame.Edit_SCHSpacingCoord->Text(), "100mil");
    EXPECT_FALSE(frame.Check_ConvertOrcadShapes->Checked());
    EXPECT_TRUE(frame.Check_ParamAutoposition->Checked());
    EXPECT_TRUE(frame.Check_ResizeSCHSheet->Checked());

    const struct {
        const char* text;
        int32_t stored;
    } cases[] = {{"50", 500000}, {"2.5mm", 984252}, {"0.2in", 2000000}, {"wide", 1000000}, {"", 1000000}};
    // "50" gives 50 x 10000 = 500000 and "0.2in" is 200 mil, so 2000000. "2.5mm" is 98.42520 mil,
    // or 984251.97 units, which must be rounded and not cut off to reach 984252.
    for (const auto& c : cases) {
        // Put back for every row, because a text that does not parse must leave exactly this value
        // in place.
        pref_.Option.PinToPinSpacing = 1000000;
        frame.Edit_SCHSpacingCoord->SetText(c.text);
        frame.SaveToPreference(pref_);
        EXPECT_EQ(pref_.Option.PinToPinSpacing, c.stored) << c.text;
    }
}

// The option receives the values in a fixed order, compared as a whole list, so a swapped or
// repeated setter fails the test as well as a wrong value.
TEST_F(ParapetFrames, TheCommonFrameAppliesInOrderAndTheSpacingOnlyWhenItParses) {
    TSCHCommonOptionFrame frame(form_.get(), form_.get());
    frame.LoadFromPreference(pref_);
    ComPtr<RecordingOption> option(new RecordingOption);
    frame.ApplyToOption(option.get());
    EXPECT_EQ(option->calls, (std::vector<std::string>{"ConvertOrcadShapes=1", "AutopositionParameters=0",
                                                       "UnmarkManualParameters=0", "PinToPinSpacing=1000000",
                                                       "ResizeSheet=1"}));
    // The recorder keeps adding to its list, so it is emptied before the second run is counted.
    option->calls.clear();
    frame.Edit_SCHSpacingCoord->SetText("wide");
    frame.ApplyToOption(option.get());
    // Five setters less the spacing: text that does not parse leaves the option's own spacing
    // alone instead of sending a default.
    EXPECT_EQ(option->calls.size(), 4u) << "no spacing";
    // The second setter in the order fails, and its status must come out of ApplyToOption as an
    // exception.
    option->failOn = "AutopositionParameters";
    EXPECT_ANY_THROW(frame.ApplyToOption(option.get()));
}

// The position in each combo box is the number that is stored and applied, so the order of the
// names must not change: 1 is "ANSI" in one list, and 0 is "Only Cross Junctions" in the other.
TEST_F(ParapetFrames, TheSheetFrameListsTheNamesAndAppliesTheIndexes) {
    TSCHSheetOptionFrame frame(form_.get(), form_.get());
    pref_.Option.SCHTitleBlockStyle = 1;
    pref_.Option.StripTitleBlocks = true;
    frame.LoadFromPreference(pref_);
    frame.LoadFromPreference(pref_);  // a second load does not add the names again
    ASSERT_EQ(frame.Combo_SCHTitleBlock->Items()->Count(), 2);
    EXPECT_EQ(frame.Combo_SCHTitleBlock->Items()->Strings(1), "ANSI");
    EXPECT_EQ(frame.Combo_SCHTitleBlock->ItemIndex(), 1);
    ASSERT_EQ(frame.Combo_ImportJunction->Items()->Count(), 2);
    EXPECT_EQ(frame.Combo_ImportJunction->Items()->Strings(0), "Only Cross Junctions");
    EXPECT_EQ(frame.Combo_ImportJunction->ItemIndex(), 0);

    // Changed in the controls and not in the preference, so the values checked after the save can
    // only have come through the frame.
    frame.Combo_ImportJunction->SetItemIndex(1);
    frame.Check_SCHTitleBlock->SetChecked(true);
    frame.SaveToPreference(pref_);
    EXPECT_EQ(pref_.Option.ImportJunctionType, 1);
    EXPECT_TRUE(pref_.Option.EnabledSCHTitleBlocks);

    ComPtr<RecordingOption> option(new RecordingOption);
    frame.ApplyToOption(option.get());
    // StripTitleBlocks was never touched in the controls; its 1 has travelled from the preference
    // through the load to the option.
    EXPECT_EQ(option->calls, (std::vector<std::string>{"StripTitleBlocks=1", "EnabledSCHTitleBlocks=1",
                                                       "SCHTitleBlockStyle=1", "ImportJunctionType=1"}));
}

}  // namespace
