// A project's named option sets: the set a PCB project starts with, items
// added and replaced, kept whole through a save and a fresh host.
#include <gtest/gtest.h>

#include <fstream>

#include "HearthTestHelper.h"

using namespace hearthtest;

namespace {

class HearthOptionSets : public HearthTest {
protected:
    // The base class is set up first, as the host is started on top of what it prepares.
    void SetUp() override {
        HearthTest::SetUp();
        StartHearth();
    }
    ComPtr<IProject> NewProject(const std::string& name, const std::string& content = "") {
        const std::string path = work_ + name;
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before OpenProject reads it. A named stream would still be open at that point.
        std::ofstream(path) << content;
        return OpenProject(path);
    }
    // Gives a null pointer when the project has no set of that name; asking does not create one.
    static ComPtr<IProjectOptions> Set(IProject* project, const WideString& name) {
        return Fetch<IProjectOptions>([&](IProjectOptions*& o) { return project->GetOptionSet(name, o); });
    }
    static std::vector<std::pair<WideString, WideString>> Items(IProjectOptions* set) {
        std::vector<std::pair<WideString, WideString>> items;
        int32_t count = 0;
        // If the count cannot be read, it stays 0 and the list comes back empty, with the failure
        // recorded.
        EXPECT_EQ(set->GetCount(count), S_OK);
        for (int32_t i = 0; i < count; ++i) {
            ComPtr<IProjectOption> o = Fetch<IProjectOption>([&](IProjectOption*& p) { return set->GetItem(i, p); });
            WideString name, value;
            EXPECT_EQ(o->GetName(name), S_OK);
            EXPECT_EQ(o->GetValue(value), S_OK);
            items.emplace_back(name, value);
        }
        return items;
    }
};

TEST_F(HearthOptionSets, APcbProjectHasTheSimulationSetAndItemsOfANameAreReplaced) {
    ComPtr<IProject> project = NewProject("A.PrjPcb");
    ASSERT_TRUE(project);
    // Set names are matched without regard to case; the other tests ask for the same set as
    // QelSimNetlist.
    ComPtr<IProjectOptions> set = Set(project.get(), u"qelsimnetlist");
    ASSERT_TRUE(set);
    EXPECT_TRUE(Items(set.get()).empty());
    EXPECT_FALSE(Set(project.get(), u"Other"));

    ASSERT_EQ(set->BeginAddItem(), S_OK);
    ASSERT_EQ(set->AddItem(u"OutputConfigurationParameter1", u"Record=A"), S_OK);
    ASSERT_EQ(set->AddItem(u"Second", u"2"), S_OK);
    // The name differs from the first item's in case alone, so the value is replaced in place. The
    // item keeps its first spelling and its position ahead of Second, and the count stays 2.
    ASSERT_EQ(set->AddItem(u"OUTPUTCONFIGURATIONPARAMETER1", u"Record=B"), S_OK);
    EXPECT_EQ(Items(set.get()), (std::vector<std::pair<WideString, WideString>>{
                                    {u"OutputConfigurationParameter1", u"Record=B"}, {u"Second", u"2"}}));
    IProjectOption* none = nullptr;
    // Index 2 is one past the end of two items. The call must fail and leave the pointer null.
    EXPECT_NE(set->GetItem(2, none), S_OK);
    EXPECT_EQ(none, nullptr);
    EXPECT_NE(set->AddItem(u"", u"x"), S_OK);

    // A library package keeps no simulation settings.
    ComPtr<IProject> package = NewProject("L.LibPkg");
    ASSERT_TRUE(package);
    EXPECT_FALSE(Set(package.get(), u"QelSimNetlist"));
}

TEST_F(HearthOptionSets, ItemsAreSavedWholeAndReadByAFreshHost) {
    const std::string path = work_ + "P.PrjPcb";
    const std::wstring::size_type longSize = 200000;
    // The value is 25 + 200000 = 200025 characters and has a "|" in it, so a length limit on the
    // way to the file, or a split at the bar, would show up in the comparison.
    const WideString longValue = u"Record=QelSimNetlistView|" + WideString(longSize, u'x');
    {
        // The inner block drops the project and its set before the host is stopped.
        ComPtr<IProject> project = NewProject("P.PrjPcb");
        ASSERT_TRUE(project);
        ComPtr<IProjectOptions> set = Set(project.get(), u"QelSimNetlist");
        ASSERT_TRUE(set);
        ASSERT_EQ(set->AddItem(u"OutputConfigurationParameter1", longValue), S_OK);
        ASSERT_EQ(project->PrepareForSave(), S_OK);
        ASSERT_EQ(Run("Hearth:SaveObject", "SaveMode=Standard|ObjectKind=Project|FileFormat= "), S_OK) << LastError();
    }
    StopHearth();
    StartHearth();
    ComPtr<IProject> again = OpenProject(path);
    ASSERT_TRUE(again);
    ComPtr<IProjectOptions> set = Set(again.get(), u"QelSimNetlist");
    ASSERT_TRUE(set);
    const auto items = Items(set.get());
    // Exactly one item must return, so the value is neither split over several items nor stored
    // twice.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].second, longValue);
}

TEST_F(HearthOptionSets, ABrokenEntryOfTheFileIsSkippedAndTheOthersKept) {
    // The first set has no name and is skipped as a whole. In Extra, B has no value and the third
    // item has no name, so A=1 alone remains; one bad entry must not cost the project its other
    // settings.
    ComPtr<IProject> project = NewProject(
        "B.PrjPcb",
        R"({"format": "QuorinProject", "version": 1, "kind": "PCBPROJECT", "documents": [], "generated": [],
            "optionSets": [{"items": []},
                           {"name": "Extra", "items": [{"name": "A", "value": "1"}, {"name": "B"}, {"value": "3"}]}]})");
    ASSERT_TRUE(project);
    ComPtr<IProjectOptions> extra = Set(project.get(), u"Extra");
    ASSERT_TRUE(extra);
    EXPECT_EQ(Items(extra.get()), (std::vector<std::pair<WideString, WideString>>{{u"A", u"1"}}));
    // The simulation set is there although the file does not name it.
    EXPECT_TRUE(Set(project.get(), u"QelSimNetlist"));
}

}  // namespace
