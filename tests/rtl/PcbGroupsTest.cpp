// The wrappers of components, nets, object classes and from-tos.
#include <gtest/gtest.h>

#include <memory>

#include "PcbStubClient.h"
#include "RT_PcbGroups.h"

namespace {

// Checks how the component, net, object class and from-to wrappers trade their fields with the
// host, using a stub that records calls and plays back queued answers. Exchange sends the two
// bit-field calls first and then the records of the class, with the mode in front: 0 for a store,
// 1 for a fetch, 2 for cPcbStorePlaced. Object classes differ from the rest because their members
// travel one call at a time, replaced on a store but appended on a fetch. Some lookups go further
// than one wrapper: a component's name is read from another object, and a net is found by walking
// a host iterator that must be destroyed afterwards.
class PcbGroups : public ::testing::Test {
protected:
    PcbStubClient stub;
};

TEST_F(PcbGroups, ComponentExchangesItsRecordsInOrder) {
    TPcbComponent c(FakeHandle(0x90));
    c.ChannelOffset = 3;
    c.ComponentKind = 4;
    c.StateFlags = 5;
    c.ObjectWord = 6;
    c.Layer = BottomLayer;
    c.Moveable = 1;
    c.NameText = FakeHandle(0x91);
    c.CommentText = FakeHandle(0x92);
    c.Pattern = "SOIC8";
    c.NameOn = 1;
    c.CommentOn = 0;
    c.X = 100;
    c.Y = -200;
    c.ComponentValue1 = 7;
    c.Rotation = 270;
    c.ComponentByte1 = 8;
    c.ComponentExValue1 = 9;
    c.ComponentExByte1 = 10;
    c.ComponentExByte2 = 11;
    c.ComponentExValue2 = 12;
    c.SourceLink1 = "l1";
    // Links 2 to 7 stay empty but are still sent, so each link keeps its own argument position.
    c.SourceLink8 = "l8";
    c.Default3DModel = "body";
    // Only the main component record gets a queued result. Exchange returns that 1 even though
    // three more records follow it.
    stub.Queue("PcbApi_QueryComponent", 1);
    EXPECT_EQ(c.Exchange(cPcbStorePlaced), 1);

    auto calls = stub.Calls();
    std::vector<std::string> expected = {
        "PcbApi_GetObjectBitField2(2,#90,0)",
        "PcbApi_GetObjectBitField3(2,#90,0)",
        "PcbApi_QueryComponentChannelOffset(2,#90,3)",
        "PcbApi_QueryComponentKind(2,#90,4)",
        "PcbApi_QueryComponent(2,#90,5,6,32,1,#91,#92,'SOIC8',1,0,100,-200,7,270,8)",
        "PcbApi_QueryComponentEx(2,#90,9,10,11,12)",
        "PcbApi_QueryComponentSourceLinks(2,#90,'l1','','','','','','','l8')",
        "PcbApi_QueryDefaultPCB3DModel(2,#90,'body')",
    };
    EXPECT_EQ(calls, expected);
}

TEST_F(PcbGroups, ComponentFetchFillsItsValues) {
    // The positions follow the argument order of the store: 4 is the layer, 6 and 7 the two text
    // handles, 8 the pattern, 11 and 12 the point, 14 the rotation.
    stub.Queue("PcbApi_QueryComponent", 0,
               {"2=1", "3=2", "4=1", "5=0", "6=#a1", "7=#a2", "8='DIP14'", "9=1", "10=1", "11=5", "12=6", "13=7",
                "14=180", "15=3"});
    // The links start at position 2, so position 5 is SourceLink4.
    stub.Queue("PcbApi_QueryComponentSourceLinks", 0, {"5='lib'"});
    TPcbComponent c(FakeHandle(0x90));
    EXPECT_EQ(c.Exchange(cPcbFetch), 0);
    EXPECT_EQ(c.Layer, TopLayer);
    EXPECT_EQ(c.NameText, FakeHandle(0xa1));
    EXPECT_EQ(c.CommentText, FakeHandle(0xa2));
    EXPECT_EQ(c.Pattern, "DIP14");
    EXPECT_EQ(c.X, 5);
    EXPECT_EQ(c.Y, 6);
    EXPECT_EQ(c.GetRotation(), 180);
    EXPECT_EQ(c.SourceLink4, "lib");
}

TEST_F(PcbGroups, ComponentLayerTravelsAsItsLegacyNumber) {
    TPcbComponent c(FakeHandle(1));
    // The legacy numbers end their mid layers at 31, which is MidLayer30, so mid layer 35 cannot
    // be expressed and goes out as 31.
    c.Layer = MidLayer(35);
    c.Exchange(cPcbStore);
    EXPECT_EQ(PcbStubClient::Args(stub.CallsOf("PcbApi_QueryComponent")[0])[4], "31");
    // Even a store writes the layer back from the legacy number. The wrapper itself now holds
    // MidLayer30, and the original layer 35 is lost.
    EXPECT_EQ(c.Layer, MidLayer30);
}

TEST_F(PcbGroups, ComponentPatternKeeps250Characters) {
    // The host offers 255 characters, and the wrapper drops the last 5.
    stub.Queue("PcbApi_QueryComponent", 0, {"8='" + std::string(255, 'p') + "'"});
    TPcbComponent c(FakeHandle(1));
    c.Exchange(cPcbFetch);
    EXPECT_EQ(c.Pattern.size(), 250u);
}

TEST_F(PcbGroups, ComponentNameIsItsDesignatorText) {
    TPcbComponent c(FakeHandle(1));
    // With no designator handle the name is empty, and the host is not asked at all.
    EXPECT_EQ(c.GetName(), "");
    EXPECT_TRUE(stub.Calls().empty());

    c.NameText = FakeHandle(0x55);
    // Kind 5 makes the factory wrap the handle as a text object. Its fetch then fills position 14,
    // the text itself, which becomes the component's name.
    stub.SetDefault("PcbApi_GetObjectIdFromObjectHandle", 5);
    stub.Queue("PcbApi_QueryText", 0, {"14='U7'"});
    EXPECT_EQ(c.GetName(), "U7");
    EXPECT_EQ(stub.CallsOf("PcbApi_GetObjectIdFromObjectHandle")[0], "PcbApi_GetObjectIdFromObjectHandle(#55)");
}

TEST_F(PcbGroups, NetExchangesOnlyItsOwnValues) {
    TPcbNet n(FakeHandle(0x40));
    n.ObjectWord = 3;
    n.Name = "GND";
    n.NetByte = 4;
    n.NetValue = 5;
    // X is a field every wrapper inherits, but the net record has no place for it, so 99 must not
    // appear in the call.
    n.X = 99;
    n.Exchange(cPcbStore);
    EXPECT_EQ(stub.CallsOf("PcbApi_QueryNet"), std::vector<std::string>{"PcbApi_QueryNet(0,#40,3,'GND',4,5)"});
    stub.Queue("PcbApi_QueryNet", 0, {"3='VCC'", "5=-1"});
    n.Exchange(cPcbFetch);
    EXPECT_EQ(n.GetName(), "VCC");
    EXPECT_EQ(n.NetValue, -1);
    EXPECT_EQ(n.ObjectKind, 8);
}

TEST_F(PcbGroups, FindNetByNameComparesByteForByte) {
    stub.Queue("PcbApi_CreateIterator", 0x700);
    stub.Queue("PcbApi_GetFirstObject", 0x41);
    stub.Queue("PcbApi_GetNextObject", 0x42);
    // A third net lies beyond the match, so the search has to return the second one and not simply
    // the last.
    stub.Queue("PcbApi_GetNextObject", 0x43);
    // Differs from the wanted name only in case, so it must be passed over.
    stub.Queue("PcbApi_QueryNet", 0, {"3='gnd'"});
    stub.Queue("PcbApi_QueryNet", 0, {"3='GND'"});
    std::unique_ptr<TPcbNet> net(FindPcbNetByName(FakeHandle(0xB), "GND"));
    ASSERT_NE(net, nullptr);
    EXPECT_EQ(net->Handle, FakeHandle(0x42));
    // The 8 limits the iterator to nets; it is the ObjectKind of TPcbNet.
    EXPECT_EQ(stub.Calls().front(), "PcbApi_CreateIterator(#b,8,0,0)");
    // The iterator has to be released after a match as well as after a vain search, or the host
    // would keep it.
    EXPECT_EQ(stub.Calls().back(), "PcbApi_DestroyIterator(#700)");

    stub.Reset();
    stub.Queue("PcbApi_CreateIterator", 0x700);
    stub.Queue("PcbApi_GetFirstObject", 0x41);
    EXPECT_EQ(FindPcbNetByName(FakeHandle(0xB), "GND"), nullptr);
    EXPECT_EQ(stub.Names().back(), "PcbApi_DestroyIterator");
}

TEST_F(PcbGroups, ClassStoreReplacesTheHostsMembers) {
    TPCBObjectClass c(FakeHandle(0x50));
    c.Name = "Power";
    c.ClassByte1 = 1;
    c.Members.Add("GND");
    c.Members.Add("VCC");
    // The two adds answer 0 and 7. The 7 comes back from Exchange, so the result is taken from the
    // member calls, not from the class record.
    stub.Queue("PcbApi_AddMemberToClass", 0);
    stub.Queue("PcbApi_AddMemberToClass", 7);
    EXPECT_EQ(c.Exchange(cPcbStore), 7);
    std::vector<std::string> expected = {
        "PcbApi_GetObjectBitField2(0,#50,0)",     "PcbApi_GetObjectBitField3(0,#50,0)",
        "PcbApi_QueryClass(0,#50,0,1,0,'Power')", "PcbApi_RemoveAllMembersFromClass(#50)",
        "PcbApi_AddMemberToClass(#50,'GND')",     "PcbApi_AddMemberToClass(#50,'VCC')",
    };
    // The removal must come before the adds, otherwise it would wipe the members just sent.
    EXPECT_EQ(stub.Calls(), expected);
}

TEST_F(PcbGroups, StoringAnEmptyClassRemovesAllHostMembers) {
    TPCBObjectClass c(FakeHandle(0x51));
    stub.Queue("PcbApi_RemoveAllMembersFromClass", 0);
    // An empty list still sends the removal. Skipping it would leave the old members in the host.
    EXPECT_EQ(c.Exchange(cPcbStore), 0);
    EXPECT_EQ(stub.Names().back(), "PcbApi_RemoveAllMembersFromClass");
    EXPECT_TRUE(stub.CallsOf("PcbApi_AddMemberToClass").empty());
}

TEST_F(PcbGroups, ClassFetchAppendsUntilTheHostAnswers1) {
    for (int round = 0; round < 2; ++round) {
        stub.Queue("PcbApi_GetMemberFromClassAt", 0, {"2='A'"});
        stub.Queue("PcbApi_GetMemberFromClassAt", 0, {"2='B'"});
    }
    TPCBObjectClass c(FakeHandle(0x52));
    EXPECT_EQ(c.Exchange(cPcbFetch), 1);
    EXPECT_EQ(c.Exchange(cPcbFetch), 1);
    // A fetch does not clear Members first, so a caller who wants only the host's current members
    // has to empty the list beforehand.
    ASSERT_EQ(c.Members.Count(), 4);
    EXPECT_EQ(c.Members.CommaText(), "A,B,A,B");
    auto reads = stub.CallsOf("PcbApi_GetMemberFromClassAt");
    // Four reads bring a member, and each of the two fetches ends with one read answered by 1: 4 +
    // 2 = 6. That final 1 is also the result of Exchange.
    ASSERT_EQ(reads.size(), 6u);
    EXPECT_EQ(reads[2], "PcbApi_GetMemberFromClassAt(#52,2,'')");
}

TEST_F(PcbGroups, FromToMovesItsNetAndNoLayer) {
    TPcbFromTo f(FakeHandle(0x60));
    EXPECT_EQ(f.ObjectWord, 0);
    EXPECT_EQ(f.ObjectKind, 7);
    f.X = 1;
    f.Y = 2;
    f.FromToByte1 = 3;
    f.X2 = 4;
    f.Y2 = 5;
    f.FromToByte2 = 6;
    f.Net = FakeHandle(0x61);
    f.Layer = TopLayer;
    f.Exchange(cPcbStore);
    EXPECT_EQ(stub.CallsOf("PcbApi_QueryFromTo"), std::vector<std::string>{"PcbApi_QueryFromTo(0,#60,0,1,2,3,4,5,6,#61)"});
    // Only position 9, the net, is filled. The other fields keep their values, as X2 shows below,
    // and the layer is never part of this record.
    stub.Queue("PcbApi_QueryFromTo", 0, {"9=#62"});
    f.Exchange(cPcbFetch);
    EXPECT_EQ(f.Net, FakeHandle(0x62));
    EXPECT_EQ(f.Layer, TopLayer);
    EXPECT_EQ(f.GetX2(), 4);
    f.SetFromToByte2(9);
    EXPECT_EQ(f.GetFromToByte2(), 9);
}

TEST_F(PcbGroups, ManualFromToExchangesItsTexts) {
    TPcbManualFromTo m(FakeHandle(0x70));
    EXPECT_EQ(m.ObjectKind, 17);
    EXPECT_EQ(m.ObjectWord, 0);
    m.ManualText1 = "U1-1";
    m.ManualText2 = "U2-3";
    m.ManualText3 = "GND";
    m.ManualValue = 4;
    stub.Queue("PcbApi_QueryManualFromTo", 1);
    EXPECT_EQ(m.Exchange(cPcbStore), 1);
    // The 0 after the handle is the ObjectWord, and the three texts and the value follow it.
    EXPECT_EQ(stub.CallsOf("PcbApi_QueryManualFromTo"),
              std::vector<std::string>{"PcbApi_QueryManualFromTo(0,#70,0,'U1-1','U2-3','GND',4)"});
}

}  // namespace
