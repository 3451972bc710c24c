// The PCB library binding with the recording stand-in of the host's library.
#include <gtest/gtest.h>

#include <string>

#include "PcbStubClient.h"
#include "RT_PcbBinding.h"

namespace {

class PcbBinding : public ::testing::Test {
protected:
    PcbStubClient stub;
};

TEST_F(PcbBinding, EveryNameIsBoundFromTheLoadedLibraryOnce) {
    ASSERT_TRUE(stub.Loaded());
    void* module = Pcb_ModuleHandle();
    ASSERT_NE(module, nullptr);
    for (int i = 0; i < PcbSlotCount; ++i)
        EXPECT_EQ(Pcb_EntryAddress(PcbApiSlot(i)), GetProcAddress(module, PcbApiEntryNames[i])) << PcbApiEntryNames[i];
    EXPECT_NE(Pcb_EntryAddress(PcbSlot_GetUnaryRuleForPrimitive), nullptr);

    // A table bound with a found library is not refreshed by the wrappers.
    int32_t count = Pcb_BindCount();
    Pcb_GetCurrentBoardHandle();
    Pcb_CreateObject(1);
    EXPECT_EQ(Pcb_BindCount(), count);
    // An explicit binding binds again and finds the same entries.
    Pcb_BindEntryPoints();
    EXPECT_EQ(Pcb_BindCount(), count + 1);
    EXPECT_EQ(Pcb_ModuleHandle(), module);
}

TEST_F(PcbBinding, WrappersPassArgumentsInOrderAndAnswerTheEntrysResult) {
    stub.Queue("PcbApi_CreateRuleObject", 0xABC);
    stub.Queue("PcbApi_AddObjectToContainer", 1);
    stub.Queue("PcbApi_GetObjectIdFromObjectHandle", 26);
    char params[4096] = "Dialog=FileOpen";
    EXPECT_EQ(Pcb_CreateRuleObject(11), FakeHandle(0xABC));
    EXPECT_EQ(Pcb_AddObjectToContainer(FakeHandle(0x10), FakeHandle(0x20)), 1);
    EXPECT_EQ(Pcb_GetObjectIdFromObjectHandle(FakeHandle(0x20)), 26);
    EXPECT_EQ(Pcb_SendCommand("Client:RunCommonDialog", params, sizeof params, 0), 0);
    int32_t count = 3;
    Pcb_QueryBoardLayerPairsCount(FakeHandle(0x10), &count, 0);
    std::vector<std::string> expected = {
        "PcbApi_CreateRuleObject(11)",
        "PcbApi_AddObjectToContainer(#10,#20)",
        "PcbApi_GetObjectIdFromObjectHandle(#20)",
        "PcbApi_SendCommand(\"Client:RunCommonDialog\",\"Dialog=FileOpen\",4096,0)",
        "PcbApi_QueryBoardLayerPairsCount(#10,3,0)",
    };
    EXPECT_EQ(stub.Calls(), expected);
}

TEST_F(PcbBinding, FetchedValuesReachTheCallersVariables) {
    stub.Queue("PcbApi_QueryObjectBoundingRectangle", 0, {"1=-10", "2=-20", "3=30", "4=40"});
    int32_t l = 0, b = 0, r = 0, t = 0;
    EXPECT_EQ(Pcb_QueryObjectBoundingRectangle(FakeHandle(7), &l, &b, &r, &t), 0);
    EXPECT_EQ(l, -10);
    EXPECT_EQ(b, -20);
    EXPECT_EQ(r, 30);
    EXPECT_EQ(t, 40);
}

struct IteratorLayerCase {
    uint8_t legacy;
    uint32_t layer;
};

TEST_F(PcbBinding, IteratorOnLegacyLayerPassesTheLayerValue) {
    const IteratorLayerCase cases[] = {{0, 0}, {1, 1}, {32, 32}, {74, 74}, {83, 0}, {255, 0}};
    for (const auto& c : cases) {
        stub.Reset();
        Pcb_CreateIteratorOnLayer(FakeHandle(0xB0), 16, 0, c.legacy);
        ASSERT_EQ(stub.Calls().size(), 1u);
        EXPECT_EQ(stub.Calls()[0], "PcbApi_CreateIterator(#b0,16,0," + std::to_string(c.layer) + ")")
            << int(c.legacy);
    }
}

TEST_F(PcbBinding, DimensionKindWrappersCallTheEntryAndAnswerZero) {
    const char* names[] = {"PcbApi_QueryAngularDimension", "PcbApi_QueryRadialDimension",
                           "PcbApi_QueryLeaderDimension",  "PcbApi_QueryDatumDimension",
                           "PcbApi_QueryBaselineDimension", "PcbApi_QueryCenterDimension"};
    for (const char* n : names) stub.SetDefault(n, 1);
    int32_t a = 0, b = 0;
    double v = 0;
    uint8_t x = 0, y = 0, z = 0;
    EXPECT_EQ(Pcb_QueryAngularDimension(1, FakeHandle(1), &a, &b), 0);
    EXPECT_EQ(Pcb_QueryRadialDimension(1, FakeHandle(1), &v), 0);
    EXPECT_EQ(Pcb_QueryLeaderDimension(1, FakeHandle(1), &x, &y, &z), 0);
    EXPECT_EQ(Pcb_QueryDatumDimension(1, FakeHandle(1), &v), 0);
    EXPECT_EQ(Pcb_QueryBaselineDimension(1, FakeHandle(1), &v), 0);
    EXPECT_EQ(Pcb_QueryCenterDimension(1, FakeHandle(1), &v), 0);
    EXPECT_EQ(stub.Names(), std::vector<std::string>(std::begin(names), std::end(names)));
    // The linear kind passes the host's answer on.
    stub.Queue("PcbApi_QueryLinearDimension", 1);
    EXPECT_EQ(Pcb_QueryLinearDimension(1, FakeHandle(1), &v), 1);
}

TEST_F(PcbBinding, DisplayStringKeepsAtMost254Characters) {
    struct Case {
        size_t hostLength;
        size_t kept;
    };
    for (Case c : {Case{0, 0}, Case{10, 10}, Case{254, 254}, Case{255, 254}}) {
        std::string host;
        for (size_t i = 0; i < c.hostLength; ++i) host += char('a' + i % 26);
        stub.Queue("PcbApi_GetDesignatorDisplayString", 0, std::vector<std::string>{"1='" + host + "'"});
        ShortString text = "stale";
        Pcb_GetDesignatorDisplayString(FakeHandle(5), text);
        EXPECT_EQ(text.str(), host.substr(0, c.kept));
    }
}

TEST_F(PcbBinding, PadCacheExchangesEveryPlaneAfterTheRecord) {
    TPcbPadCache cache;
    for (int i = 0; i < 16; ++i) cache.PlaneConnections.Bytes[i] = uint8_t(i + 1);
    cache.SolderMaskExpansion = -10000000;
    cache.SolderMaskExpansionMode = 2;
    cache.ConnectMode = 7;
    stub.Queue("PcbApi_QueryPadCache", 1);
    EXPECT_EQ(Pcb_QueryPadCache(0, FakeHandle(0x99), cache), 1);

    auto calls = stub.Calls();
    ASSERT_EQ(calls.size(), 17u);
    auto record = PcbStubClient::Args(calls[0]);
    ASSERT_EQ(record.size(), 18u);  // direction, pad and 16 values: no plane block, no connect mode
    EXPECT_EQ(record[0], "0");
    EXPECT_EQ(record[1], "#99");
    EXPECT_EQ(record[9], "-10000000");
    EXPECT_EQ(record[15], "2");
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(calls[1 + i], "PcbApi_QueryPadConnectToLayer(0,#99," + std::to_string(39 + i) + "," +
                                    std::to_string(i + 1) + ",7)");

    // A fetch writes each plane's byte.
    stub.Reset();
    stub.SetDefault("PcbApi_QueryPadConnectToLayer", 0, {"3=1"});
    TPcbPadCache fetched;
    EXPECT_EQ(Pcb_QueryPadCache(1, FakeHandle(0x99), fetched), 0);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(fetched.PlaneConnections.Bytes[i], 1);
}

}  // namespace
