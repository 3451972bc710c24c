// The Y-ZAN layer map and its default layer assignment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "YZANLayerMap.h"

namespace {

struct Layer {
    const char* Name;
    uint8_t Type;
    TV7_Layer Expected;
};

TEST(YZANLayerMap, DefaultsByTypeNameAndNaturalOrder) {
    // The rows are deliberately out of order. Inner10 is added before Inner2, yet Inner2 must get
    // the first mid layer and Inner10 the second, which a plain text sort would reverse. Likewise
    // VCC gets 39 and Power 40 although Power is added first, and the lower-case "top silk" is
    // still matched by name.
    const std::vector<Layer> layers = {
        {"Inner10", cYZANLayerSignal, MidLayer(2)},   {"Top", cYZANLayerSignal, LegacyLayerToLayer(1)},
        {"Inner2", cYZANLayerSignal, MidLayer(1)},    {"Bottom", cYZANLayerSignal, LegacyLayerToLayer(32)},
        {"Power", cYZANLayerPlane, LegacyLayerToLayer(40)}, {"VCC", cYZANLayerPlane, LegacyLayerToLayer(39)},
        {"top silk", cYZANLayerNonSignal, LegacyLayerToLayer(33)},
        {"Notes", cYZANLayerNonSignal, MechanicalLayer(1)}, {"Outline", cYZANLayerLibrary, MechanicalLayer(2)},
        {"Board", cYZANLayerLibrary, LegacyLayerToLayer(56)},
    };
    TYZANLayerMap map;
    for (const Layer& l : layers) {
        TYZANLayerMapping* mapping = map.AddYZANMapping(l.Name, l.Type);
        mapping->Layer = LegacyLayerToLayer(60);  // an earlier choice is overwritten
    }
    ASSERT_EQ(map.ApplyDefaults(), S_OK);
    // Looks mappings up by the index at which they were added, so this also relies on the defaults
    // leaving the map's order unchanged.
    for (size_t i = 0; i < layers.size(); ++i)
        EXPECT_EQ(map.GetMappingObject(static_cast<int32_t>(i))->Layer, layers[i].Expected) << layers[i].Name;
}

TEST(YZANLayerMap, AssignsOnlyToYZANMappingsAndAnswersItsInterfaces) {
    TYZANLayerMapping source;
    source.Name = "Top";
    source.Layer = LegacyLayerToLayer(1);
    source.YZANLayerType = cYZANLayerPlane;
    // A plain mapping as target gives S_OK but stays untouched, with an empty name and NoLayer. A
    // caller therefore can't take S_OK as proof that something was copied.
    TLayerMapping plain;
    EXPECT_EQ(source.AssignTo(&plain), S_OK);
    EXPECT_EQ(plain.Name, "");
    EXPECT_EQ(plain.Layer, NoLayer);
    TYZANLayerMapping dest;
    EXPECT_EQ(source.AssignTo(static_cast<IYZANLayerMapping*>(&dest)), S_OK);
    EXPECT_EQ(dest.Name, "Top");
    EXPECT_EQ(dest.Layer, LegacyLayerToLayer(1));
    EXPECT_EQ(dest.YZANLayerType, cYZANLayerPlane);

    TYZANLayerMap map;
    ILayerMapping* added = nullptr;
    ASSERT_EQ(map.AddMapping(added), S_OK);
    // The mapping was added through the general interface, yet it must also answer the Y-ZAN one
    // and start as a non-signal layer.
    IYZANLayerMapping* yzan = nullptr;
    ASSERT_EQ(added->QueryInterface(IYZANLayerMapping::IID, reinterpret_cast<void**>(&yzan)), S_OK);
    // Preset to 0xFF so that a getter that writes nothing fails the check below.
    uint8_t type = 0xFF;
    yzan->GetYZANLayerType(type);
    EXPECT_EQ(type, cYZANLayerNonSignal);
    void* intf = nullptr;
    EXPECT_EQ(map.QueryInterface(IYZANLayerMap::IID, &intf), S_OK);
    EXPECT_EQ(map.QueryInterface(ILayerMap::IID, &intf), S_OK);
}

}  // namespace
