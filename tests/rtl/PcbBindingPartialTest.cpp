// The PCB library binding against a host library that lacks one entry.
#include <gtest/gtest.h>

#include "PcbStubClient.h"
#include "RT_PcbBinding.h"

namespace {

// Binding goes on past a name it cannot find, so the slots after the gap are filled as well.
TEST(PcbBindingPartial, AMissingEntryLeavesOnlyItsSlotEmpty) {
    PcbStubClient stub(PCBSTUB_PARTIAL_PATH);
    ASSERT_TRUE(stub.Loaded());
    for (int i = 0; i < PcbSlotCount; ++i) {
        if (i == PcbSlot_QueryPadConnectToLayer)
            EXPECT_EQ(Pcb_EntryAddress(PcbApiSlot(i)), nullptr);
        else
            EXPECT_NE(Pcb_EntryAddress(PcbApiSlot(i)), nullptr) << PcbApiEntryNames[i];
    }
    uint8_t connection = 0;
    // Answers 0 through the empty slot, and the log stays empty.
    EXPECT_EQ(Pcb_QueryPadConnectToLayer(1, FakeHandle(1), 39, &connection, &connection), 0);
    EXPECT_TRUE(stub.Calls().empty());
}

// The record is still exchanged and its answer 1 returned; the sixteen plane calls are left out.
TEST(PcbBindingPartial, PadCacheWithoutThePlaneEntryMakesNoPerPlaneCall) {
    PcbStubClient stub(PCBSTUB_PARTIAL_PATH);
    stub.Queue("PcbApi_QueryPadCache", 1);
    TPcbPadCache cache;
    EXPECT_EQ(Pcb_QueryPadCache(1, FakeHandle(0x42), cache), 1);
    EXPECT_EQ(stub.Names(), std::vector<std::string>{"PcbApi_QueryPadCache"});
}

}  // namespace
