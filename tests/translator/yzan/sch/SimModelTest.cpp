// The simulation model factory's text rules without a host: model name and
// spice prefix from the type, parameters by key, the pin-map rewrite, the
// netlist template's expansion and clean-up, and the defaults.
#include <gtest/gtest.h>

#include "LintelSim.h"

namespace {

using namespace lintel;

// Builds the list a factory reads, in the order of the pairs and with each name's case kept,
// because the tests below depend on both: a repeated name and an odd spelling must reach the
// factory as written.
TOwnedList<TOrvelAttr> Attributes(const std::vector<std::pair<std::string, std::string>>& pairs) {
    TOwnedList<TOrvelAttr> list;
    for (const auto& [name, value] : pairs) {
        auto attr = std::make_unique<TOrvelAttr>(nullptr);
        attr->Name = name;
        attr->Value = value;
        list.push_back(std::move(attr));
    }
    return list;
}

TEST(SimModel, TypeGivesModelNameAndSpicePrefix) {
    struct Case {
        const char* type;
        const char* model;
        const char* name;
        const char* prefix;
    };
    // The text before the parenthesis gives the name and the text inside it the prefix, both in
    // upper case, so "cap(c)" gives CAP and C. "Q(N" is never closed and yields no prefix, and
    // "Diode" has no parenthesis and keeps its case. A SimModel value such as MyRes replaces the
    // name but leaves the prefix from the type.
    for (const Case& c : {Case{"R(R)", "", "R", "R"}, Case{"Diode", "", "Diode", ""},
                          Case{"cap(c)", "", "CAP", "C"}, Case{"Q(N", "", "Q", ""},
                          Case{"R(R)", "MyRes", "MyRes", "R"}}) {
        const auto attrs = Attributes({{"SimType", c.type}, {"SimModel", c.model}});
        TSIMModelFactory factory(nullptr, attrs);
        EXPECT_EQ(factory.ModelName, c.name) << c.type;
        EXPECT_EQ(factory.SpicePrefix, c.prefix) << c.type;
        EXPECT_FALSE(factory.MakeModel()) << "no component";
    }
}

// Keys sort as text, so F10 comes before F2. A value ends at a second equals sign, which cuts
// "1k=extra" to "1k". A default only fills a field given as "*": F2 takes 10, F1 keeps 1k over 99,
// and F10, whose default is again "*", ends up empty.
TEST(SimModel, FieldsAreKeyedSortedAsTextAndFilledFromDefaults) {
    const auto attrs = Attributes({{"SimType", "X"},
                                   {"SimField2", "Gain=*"},
                                   {"SimField10", "Temp=*"},
                                   {"simfield1", "Res=1k=extra"},
                                   {"SimField2", "Other=5"},
                                   {"SimDefaults", "F2:10,f10:*,F1:99"}});
    TSIMModelFactory factory(nullptr, attrs);
    factory.ApplyDefaults();
    const auto& items = factory.Parameters.Items();
    // The count must hold before the loop, which indexes the three expected rows by the position
    // in the parameter list.
    ASSERT_EQ(items.size(), 3u);  // the second SimField2 is dropped
    const std::vector<std::tuple<std::string, std::string, std::string, int>> expected = {
        {"F1", "Res", "1k", 1}, {"F10", "Temp", "", 10}, {"F2", "Gain", "10", 2}};
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].Key, std::get<0>(expected[i]));
        EXPECT_EQ(items[i].Name, std::get<1>(expected[i]));
        EXPECT_EQ(items[i].Value, std::get<2>(expected[i])) << items[i].Key;
        EXPECT_EQ(items[i].FieldNumber, std::get<3>(expected[i]));
    }
}

TEST(SimModel, PinMapRewrite) {
    struct Case {
        const char* pins;
        const char* map;
        const char* result;
    };
    // A number at position n of SimPins picks the map pair with that number, and the right side of
    // that pair becomes n. With ":[3,1]" position 1 finds no pair 3, then position 2 picks pair 1,
    // giving "(1:2)" while pair 2 keeps its B. A rewritten map is joined with a comma and a space.
    for (const Case& c : {Case{":[1,2]", "(1:1),(2:2)", "(1:1), (2:2)"},
                          Case{":[2,1]", "(1:A),(2:B)", "(1:2), (2:1)"},
                          Case{":[3,1]", "(1:A),(2:B)", "(1:2), (2:B)"},  // 3 is no pin, the count goes on
                          Case{":[1]", "(1:A),(2)", "(1:A),(2)"},          // odd tokens: unchanged
                          Case{":[1]", "", ""}}) {
        const auto attrs = Attributes({{"SimType", "X"}, {"SimPins", c.pins}});
        TSIMModelFactory factory(nullptr, attrs);
        EXPECT_EQ(factory.RewritePinMap(c.map), c.result) << c.pins << " " << c.map;
    }
}

TEST(SimModel, TemplateExpansion) {
    const auto attrs = Attributes({{"SimType", "B(B)"}});
    TSIMModelFactory factory(nullptr, attrs);
    struct Case {
        const char* text;
        const char* name;
        int k;
        const char* result;
    };
    // A name is quoted when a letter follows it directly or when it holds a space. The number
    // after %F or %P must equal k in full, so "%F12" is not taken for "%F1". A bare %F leaves a %P
    // behind it for a further parameter, and the clean-up removes it if none comes.
    for (const Case& c : {Case{"%D %M %T %V", "", 1, "@DESIGNATOR @MODEL @VALUE @VALUE"},
                          Case{"%Dx", "", 1, "@\"DESIGNATOR\"x"},
                          Case{"a%\"skip\"b %% %q", "", 1, "ab %% %q"},
                          Case{"%F1 %P2 %F12", "Gain", 1, "&Gain %P2 %F12"},
                          Case{"%P2", "Gain", 2, "?Gain|Gain=@Gain|"},
                          Case{"%F", "my gain", 1, "&\"my gain\" %P"},
                          Case{"a|b", "", 1, "a\\nb"},
                          Case{"a|b", "N", 2, "a|b"},
                          Case{"%F3", "", 2, "%F3"}}) {  // no name and k other than 1: unchanged
        EXPECT_EQ(factory.ExpandTemplate(c.text, c.name, c.k), c.result) << c.text;
    }
    // "%F1" with no name leaves nothing, and an empty result keeps the text.
    EXPECT_EQ(factory.ExpandTemplate("%F1", "", 1), "%F1");
}

TEST(SimModel, TemplateCleanUp) {
    struct Case {
        const char* text;
        const char* result;
    };
    // The clean-up is static and needs no factory. It drops a left-over %P, and a plain reference
    // such as &A stays while the quoted DC Magnitude changes from & to @. In the last case "(a)"
    // stands before the %IF and keeps its parenthesis.
    for (const Case& c : {Case{"X &A %P end", "X &A end"},
                          Case{"%if(@value) x", "&VALUE x"},
                          Case{"V DC &\"DC Magnitude\"", "V DC @\"DC Magnitude\""},
                          Case{"(a) %IF(PARAMS: x) (b)", "(a) #|PARAMS:| x (b"}})
        EXPECT_EQ(TSIMModelFactory::CleanUpTemplate(c.text), c.result) << c.text;
}

}  // namespace
