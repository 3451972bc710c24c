// Sub-nets without a host: which wires and ports touch, and what a sub-net
// learns about its name from them.
#include <gtest/gtest.h>

#include "LintelSubNet.h"
#include "LintelWire.h"

namespace {

using namespace lintel;

std::unique_ptr<TOrvelWire> Wire(TLocation a, TLocation b, bool shown = false) {
    auto wire = std::make_unique<TOrvelWire>(nullptr);
    wire->Line = std::make_unique<TOrvelLine>(nullptr);
    wire->Line->Point1 = a;
    wire->Line->Point2 = b;
    wire->ShowName = shown;
    return wire;
}

TEST(SubNet, OnlyEqualEndsTouch) {
    struct Case {
        TLocation a1, a2, b1, b2;
        bool touch;
    };
    for (const Case& c : {Case{{0, 0}, {100, 0}, {100, 0}, {100, 100}, true},
                          Case{{0, 0}, {100, 0}, {0, 0}, {0, -50}, true},
                          // Meeting in the middle of the first wire is no touch.
                          Case{{0, 0}, {100, 0}, {50, 0}, {50, 100}, false},
                          Case{{0, 0}, {100, 0}, {101, 0}, {200, 0}, false}}) {
        TYZANSubNet subNet(1);
        auto a = Wire(c.a1, c.a2), b = Wire(c.b1, c.b2);
        ASSERT_TRUE(subNet.Add(a.get()));
        EXPECT_EQ(subNet.Touches(b.get()), c.touch) << c.b1.X << "," << c.b1.Y;
        EXPECT_FALSE(subNet.IsLabelled);
    }
}

TEST(SubNet, AShownNameLabelsAndPortsMark) {
    TYZANSubNet subNet(1);
    auto a = Wire({0, 0}, {100, 0}), b = Wire({100, 0}, {100, 100}, true);
    subNet.Add(a.get());
    EXPECT_TRUE(subNet.Touches(b.get()));
    EXPECT_TRUE(subNet.IsLabelled);
    EXPECT_FALSE(subNet.NeedsNetLabel());

    TYZANSubNet withPort(1);
    TOrvelPort port(nullptr);
    port.Location = {100, 0};
    port.IsDoubleSided = false;
    withPort.Add(a.get());
    EXPECT_TRUE(withPort.Touches(&port));
    EXPECT_TRUE(withPort.JoinsPort);
    EXPECT_FALSE(withPort.JoinsInlinePort);
    withPort.Add(&port);
    EXPECT_FALSE(withPort.IsWiresOnly());
    // Two ports never touch each other directly.
    TYZANSubNet ports(1);
    TOrvelPort other(nullptr);
    other.Location = {100, 0};
    ports.Add(&port);
    EXPECT_FALSE(ports.Touches(&other));
    // Only ports and wires are members.
    TOrvelText text(nullptr);
    EXPECT_FALSE(ports.Add(&text));
    EXPECT_FALSE(ports.Add(nullptr));
}

}  // namespace
