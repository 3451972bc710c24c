// The layout check the form tests share, on small forms built to show one
// fault each: what it reports, and what it leaves alone.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Forms.h"
#include "LayoutFaults.h"
#include "WinXPButtons.h"
#include "WizardControls.h"
#include "XPCombo.h"
#include "XPGroups.h"

namespace {

using namespace wizardui;

// A label that keeps the bounds it is given (wrapped when above one line).
TLabel* FixedLabel(TForm* form, const char* name, const char* caption, int top, int width, int height) {
    // Auto-sizing goes off before the second SetBounds, so the width and height given here are
    // what the label ends up with, whatever creating it did to them. A label that grew to its
    // caption could never show a cut.
    TLabel* label = Label(form, form, name, caption, 8, top, width, height);
    label->SetAutoSize(false);
    label->SetBounds(8, top, width, height);
    return label;
}

// Each row builds its controls on a fresh form and compares the whole list of faults. An extra
// message, a missing one or a different order fails the row, and an empty list says that nothing
// may be reported.
TEST(LayoutFaults, EachFaultIsReportedOnceAndWhatFitsIsLeftAlone) {
    const struct {
        const char* title;
        std::function<void(TForm*)> build;
        std::vector<std::string> faults;
        // Rows that leave this out run with every check; the last row sets it to narrow the run to
        // cut labels.
        unsigned checks = quorintest::kAllLayoutChecks;
    } cases[] = {
        {"what fits",
         [](TForm* f) {
             Label(f, f, "Label_Fits", "Fits", 8, 8, 100);
             Check(f, f, "CheckBox_Fits", "Import Solder Mask Rules", 8, 40, 200);
             Choice(f, f, "Combo_Fits", {"Only Cross Junctions", "All"}, 8, 70, 200);
             FixedLabel(f, "Label_Wrapped", "A text that wraps to two lines in its label", 100, 150, 40);
         },
         {}},
        {"two buttons on one place",
         [](TForm* f) {
             Button(f, f, "Button_One", "One", 8, 8);
             // Two starts 42 right of One and 12 below it, so they share an area. The pair gives
             // one message, not one for each button.
             Button(f, f, "Button_Two", "Two", 50, 20);
         },
         {"Button_One overlaps Button_Two"}},
        {"buttons side by side touch but do not overlap",
         [](TForm* f) {
             Button(f, f, "Button_One", "One", 8, 8);
             // Two begins 88 to the right of One, just where One ends. A shared edge must not
             // count as an overlap.
             Button(f, f, "Button_Two", "Two", 96, 8);
         },
         {}},
        {"a hidden control covers nothing",
         [](TForm* f) {
             Button(f, f, "Button_One", "One", 8, 8);
             // The places are those of the overlapping pair above, so only the visibility can make
             // the difference.
             Button(f, f, "Button_Two", "Two", 50, 20)->SetVisible(false);
         },
         {}},
        {"a button past the right edge",
         [](TForm* f) { Button(f, f, "Button_Far", "Far", 250, 8); },
         {"Button_Far reaches outside Form_Test"}},
        {"a control past its group's bottom",
         [](TForm* f) {
             TXPGroupBox* group = Group(f, f, "Group_Small", "Small", 8, 8, 200, 40);
             // A top of 30 in a group 40 high leaves 10 for the check box. It still lies well
             // within the form, so the bounds that count are those of its parent.
             Check(f, group, "CheckBox_Low", "Low", 8, 30, 100);
         },
         {"CheckBox_Low reaches outside Group_Small"}},
        {"a one-line label too narrow",
         [](TForm* f) { FixedLabel(f, "Label_Cut", "A text far too long", 8, 30, 16); },
         {"Label_Cut cuts \"A text far too long\""}},
        {"a label whose lines are taller than it",
         [](TForm* f) { FixedLabel(f, "Label_Lines", "First\r\nSecond\r\nThird", 8, 100, 16); },
         {"Label_Lines cuts \"First\r\nSecond\r\nThird\""}},
        {"a wrapped label too short for its lines",
         [](TForm* f) {
             FixedLabel(f, "Label_Short", "A text that wraps to several lines in this narrow label", 8, 80, 28);
         },
         {"Label_Short cuts \"A text that wraps to several lines in this narrow label\""}},
        {"a check box caption beside a narrow box",
         [](TForm* f) { Check(f, f, "CheckBox_Cut", "Import Solder Mask Rules", 8, 8, 60); },
         {"CheckBox_Cut cuts \"Import Solder Mask Rules\""}},
        {"a drop-down item beside the button",
         [](TForm* f) { Choice(f, f, "Combo_Cut", {"All", "Only Cross Junctions"}, 8, 8, 80); },
         {"Combo_Cut cuts \"Only Cross Junctions\""}},
        {"only the checks asked for",
         [](TForm* f) {
             Button(f, f, "Button_One", "One", 8, 8);
             // At 250 this button would be reported as reaching outside the form, as in the row
             // for the right edge. It is missing from the expected list because only cut labels
             // are asked for.
             Button(f, f, "Button_Two", "Two", 250, 8);
             FixedLabel(f, "Label_Cut", "A text far too long", 100, 30, 16);
         },
         {"Label_Cut cuts \"A text far too long\""},
         quorintest::kCutLabels},
    };
    for (const auto& k : cases) {
        std::unique_ptr<TForm> form(CreateForm<TForm>(nullptr));
        form->SetName("Form_Test");
        // The font is set before the controls are built, because whether a caption fits widths
        // such as 30, 60 or 80 depends on it.
        form->Font()->SetName("MS Sans Serif");
        form->Font()->SetHeight(-11);
        // The edge rows count on this size: a button at 250 has only 50 left before the right
        // edge.
        form->SetClientWidth(300);
        form->SetClientHeight(200);
        k.build(form.get());
        EXPECT_EQ(quorintest::LayoutFaults(form.get(), k.checks), k.faults) << k.title;
    }
    // No form gives an empty list, not an exception.
    EXPECT_EQ(quorintest::LayoutFaults(nullptr), std::vector<std::string>{});
}

}  // namespace
