// The board wrapper: its layers, the order of its exchange, the layer pairs
// and the grid pairs.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>

#include "PcbStubClient.h"
#include "RT_PcbBoard.h"

namespace {

// Each test gets its own stub client and builds its own board on a made-up handle, so the stub is
// the host in every exchange.
class PcbBoard : public ::testing::Test {
protected:
    PcbStubClient stub;
};

// The layers are there from construction on, with defaults the other tests rely on in their
// expected call texts, such as a copper thickness of 14000.
TEST_F(PcbBoard, NewBoardHoldsItsEightyTwoLayers) {
    TPcbBoard board(FakeHandle(0xB0));
    // Layer numbers start at 1 and end at 82; a number just outside either end answers null.
    EXPECT_EQ(board.Layers(0), nullptr);
    EXPECT_EQ(board.Layers(83), nullptr);
    for (int i = 1; i <= 82; ++i) {
        TLayerObject* l = board.Layers(uint8_t(i));
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->LayerNumber, i);
        EXPECT_EQ(l->BoardHandle, FakeHandle(0xB0));
        // The layer objects are of two kinds: numbers 39 to 54 are internal planes, and the others
        // must not be.
        EXPECT_EQ(dynamic_cast<TInternalPlane*>(l) != nullptr, i >= 39 && i <= 54) << i;
    }
    TLayerObject* top = board.Layers(1);
    EXPECT_EQ(top->Name, "TopLayer");
    EXPECT_EQ(top->CopperThickness, 14000);
    EXPECT_EQ(top->DielectricMaterial, "FR-4");
    EXPECT_EQ(top->DielectricConstant, 4.8);
    EXPECT_EQ(top->DielectricHeight, 126000);
    EXPECT_EQ(top->DielectricByte, 1);
    TInternalPlane* plane = board.InternalPlane(39);
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(plane->Name, "InternalPlane1");
    EXPECT_EQ(plane->NetName, "(No Net)");
    // Layer 38 exists, but as an ordinary layer, so asking for it as a plane answers null.
    EXPECT_EQ(board.InternalPlane(38), nullptr);
    EXPECT_EQ(board.SplitPlaneMode, 1);
    EXPECT_EQ(board.TopDielectricMaterial, "FR-4");
    EXPECT_EQ(board.BottomDielectricHeight, 126000);
    // Building a board calls nothing in the host; values come in only with an exchange.
    EXPECT_TRUE(stub.Calls().empty());
}

TEST_F(PcbBoard, LayerIdentifierNames) {
    // Takes the ends of the numbered runs, where an offset slip would show: MidLayer is the number
    // less 1 (31 gives 30), InternalPlane less 38 (54 gives 16), Mechanical less 56 (72 gives 16).
    // Layer 80 is GridColor10 although 79 is GridColor1. A number past the last layer has an empty
    // name.
    const std::pair<int, const char*> cases[] = {
        {0, "NoLayer"},          {1, "TopLayer"},         {2, "MidLayer1"},     {31, "MidLayer30"},
        {32, "BottomLayer"},     {33, "TopOverlay"},      {38, "BottomSolder"}, {39, "InternalPlane1"},
        {54, "InternalPlane16"}, {55, "DrillGuide"},      {56, "KeepOutLayer"}, {57, "Mechanical1"},
        {72, "Mechanical16"},    {73, "DrillDrawing"},    {74, "MultiLayer"},   {78, "HighlightLayer"},
        {79, "GridColor1"},      {80, "GridColor10"},     {82, "ViaHoleLayer"}, {83, ""},
    };
    for (auto [n, name] : cases) EXPECT_EQ(LegacyLayerIdName(uint8_t(n)), name) << n;
}

TEST_F(PcbBoard, ExchangeRunsEveryGroupInTheHostsOrder) {
    TPcbBoard board(FakeHandle(0xB1));
    // Only the board record answers 1 here and the later calls answer 0, so the result below shows
    // that the exchange returns the record's answer.
    stub.Queue("PcbApi_QueryBoard", 1);
    EXPECT_EQ(board.Exchange(cPcbStore), 1);

    // Consecutive calls of one entry folded into (name, count).
    std::vector<std::pair<std::string, int>> runs;
    // Folding keeps the order but turns long stretches, such as 109 plot layer calls, into a
    // single item that can be compared.
    for (const auto& n : stub.Names()) {
        if (!runs.empty() && runs.back().first == n)
            ++runs.back().second;
        else
            runs.emplace_back(n, 1);
    }
    std::vector<std::pair<std::string, int>> expected = {{"PcbApi_QueryBoard", 1},
                                                         {"PcbApi_QueryBoardLayerInfo", 82}};
    for (int i = 1; i <= 82; ++i) {
        // Each layer sends its own record and then its dielectric before the next layer starts.
        // The record goes through QueryInternalPlane for 39 to 54 and through QueryLayer for the
        // rest.
        expected.emplace_back(i >= 39 && i <= 54 ? "PcbApi_QueryInternalPlane" : "PcbApi_QueryLayer", 1);
        expected.emplace_back("PcbApi_QueryLayerDielectric", 1);
    }
    // Runs of the same layer entry fold together.
    std::vector<std::pair<std::string, int>> folded;
    for (auto& e : expected) {
        if (!folded.empty() && folded.back().first == e.first)
            folded.back().second += e.second;
        else
            folded.push_back(e);
    }
    // The groups after the layers, in order. 109, 8 and 82 are one call for each plot layer,
    // plotter pen and composite layer. The new board has no layer pairs, so the count is sent with
    // no pair call after it.
    for (auto e : std::vector<std::pair<std::string, int>>{{"PcbApi_QueryBoardSplitPlaneMode", 1},
                                                            {"PcbApi_QueryBoardGridsEx", 1},
                                                            {"PcbApi_QueryBoardOutputOptions", 1},
                                                            {"PcbApi_QueryBoardOutputOptionsPlotLayers", 109},
                                                            {"PcbApi_QueryBoardOutputOptionsFlipLayers", 109},
                                                            {"PcbApi_QueryBoardGerberOptions", 1},
                                                            {"PcbApi_QueryBoardPrinterOptions", 1},
                                                            {"PcbApi_QueryBoardPrinterOptionsPlotterPen", 8},
                                                            {"PcbApi_QueryBoardPrinterOptionsCompositeLayer", 82},
                                                            {"PcbApi_QueryBoardAdvancedPlacerOptions", 1},
                                                            {"PcbApi_QueryBoardEngineeringChangeOrderOptions", 1},
                                                            {"PcbApi_QueryBoardLayerPairsCount", 1},
                                                            {"PcbApi_QueryBoardExternalDielectrics", 1}})
        folded.push_back(e);
    EXPECT_EQ(runs, folded);

    auto calls = stub.Calls();
    // The leading 0 is the store direction. Layer info takes the board handle before the layer
    // number, while the layer, plane and dielectric calls below take the number first.
    EXPECT_EQ(calls[1], "PcbApi_QueryBoardLayerInfo(0,#b1,1,0,0,0)");
    EXPECT_EQ(stub.CallsOf("PcbApi_QueryLayer")[0], "PcbApi_QueryLayer(0,1,#b1,'TopLayer',14000,0,0,0,0,0)");
    EXPECT_EQ(stub.CallsOf("PcbApi_QueryInternalPlane")[0],
              "PcbApi_QueryInternalPlane(0,39,#b1,'InternalPlane1',14000,0,0,0,0,'(No Net)')");
    EXPECT_EQ(stub.CallsOf("PcbApi_QueryLayerDielectric")[0], "PcbApi_QueryLayerDielectric(0,1,#b1,'FR-4',1,4.8,126000)");
    // The last call carries 109, so plot layers are numbered from 1; the pens below likewise end
    // at 8.
    EXPECT_EQ(stub.CallsOf("PcbApi_QueryBoardOutputOptionsPlotLayers").back(),
              "PcbApi_QueryBoardOutputOptionsPlotLayers(0,#b1,109,0)");
    EXPECT_EQ(stub.CallsOf("PcbApi_QueryBoardPrinterOptionsPlotterPen")[7],
              "PcbApi_QueryBoardPrinterOptionsPlotterPen(0,#b1,8,0,0)");
    // This entry takes its direction as the last argument, after the count.
    EXPECT_EQ(stub.CallsOf("PcbApi_QueryBoardLayerPairsCount")[0], "PcbApi_QueryBoardLayerPairsCount(#b1,0,0)");
    EXPECT_EQ(stub.CallsOf("PcbApi_QueryBoardExternalDielectrics")[0],
              "PcbApi_QueryBoardExternalDielectrics(0,#b1,'FR-4',1,4.8,126000,'FR-4',1,4.8,126000)");
    // The sizes include the direction and the handle. For Gerber that is 2 + 10 bytes + 8 values +
    // 1 text = 21, and for the printer 2 + 3 texts + 13 bytes + 3 values + 6 reals + 1 block = 28.
    EXPECT_EQ(PcbStubClient::Args(stub.CallsOf("PcbApi_QueryBoardOutputOptions")[0]).size(), 26u);
    EXPECT_EQ(PcbStubClient::Args(stub.CallsOf("PcbApi_QueryBoardGerberOptions")[0]).size(), 21u);
    EXPECT_EQ(PcbStubClient::Args(stub.CallsOf("PcbApi_QueryBoardPrinterOptions")[0]).size(), 28u);
    EXPECT_EQ(PcbStubClient::Args(stub.CallsOf("PcbApi_QueryBoardAdvancedPlacerOptions")[0]).size(), 8u);
}

// Every value of every group: stored with distinct values, fetched back from
// what was sent into a fresh board, and stored again unchanged.
TEST_F(PcbBoard, EveryValueTravelsBothWays) {
    TPcbBoard a(FakeHandle(0xBA));
    // One running counter feeds the three helpers below, so a value that ends up in the wrong
    // place differs from what belongs there.
    int n = 1;
    auto next = [&n] { return n++; };
    // Stays between 1 and 200: it fits a byte and is never 0, so a byte that was not carried over
    // cannot pass for one that was.
    auto byte = [&n] { return uint8_t(n++ % 200 + 1); };
    auto text = [&n] { return ShortString("text" + std::to_string(n++)); };
    a.BoardValue0 = next();
    a.FileName = "/boards/full.PcbDoc";
    a.BoardByte1 = byte();
    a.BoardValue1 = next();
    a.BoardValue2 = next();
    a.BoardValue3 = next();
    a.BoardValue4 = next();
    a.BoardByte2 = byte();
    // A real layer number and not a counter value, because the current layer is converted on its
    // way in and numbers outside the legacy range would not come back unchanged.
    a.CurrentLayer = 33;
    a.BoardValue5 = next();
    for (int i = 1; i <= 82; ++i) {
        a.LayerInfo[i] = next();
        TLayerObject* l = a.Layers(uint8_t(i));
        l->Name = text();
        l->CopperThickness = next();
        l->LayerByte1 = byte();
        l->LayerByte2 = byte();
        // Chains the layers in number order: layer 1 has no predecessor, and layer 82 ends the
        // chain with 0.
        l->PrevLayer = uint8_t(i - 1);
        l->NextLayer = uint8_t(i == 82 ? 0 : i + 1);
        l->LayerByte3 = byte();
        l->DielectricMaterial = text();
        l->DielectricByte = byte();
        // Quarters, halves and eighths are exact in binary, so these reals can pass through the
        // call text and compare equal afterwards.
        l->DielectricConstant = next() + 0.25;
        l->DielectricHeight = next();
        // The lookup answers null for a layer that is not a plane, so the net name is set for 39
        // to 54 only.
        if (auto* p = a.InternalPlane(uint8_t(i))) p->NetName = text();
    }
    a.SplitPlaneMode = next();
    a.GridByte0 = byte();
    a.GridByte1 = byte();
    a.GridByte2 = byte();
    a.GridByte3 = byte();
    a.GridValue1 = next() + 0.5;
    a.GridValue2 = next() + 0.5;
    // The second half repeats GridValue2 on purpose. The exchange copies that value into the pair
    // after sending it, so any other number would be gone by the second store and the calls would
    // differ.
    a.GridPair1 = {next() + 0.5, a.GridValue2};
    a.GridValue3 = next() + 0.5;
    a.GridInt1 = next();
    a.GridInt2 = next();
    a.GridValue4 = next() + 0.5;
    a.GridValue5 = next() + 0.5;
    a.GridPair2 = {next() + 0.5, a.GridValue5};
    a.GridValue6 = next() + 0.5;
    a.OutputOptions.Value1 = next();
    a.OutputOptions.Value2 = next();
    for (auto& b : a.OutputOptions.Bytes) b = byte();
    // These arrays are used from index 1, matching the layer numbers sent to the host; element 0
    // takes no part.
    for (int i = 1; i <= TPcbBoard::cPlotLayerCount; ++i) {
        a.PlotLayers[i] = byte();
        a.FlipLayers[i] = byte();
    }
    TPcbGerberOptions& g = a.GerberOptions;
    for (uint8_t* b : {&g.Byte1, &g.Byte2, &g.Byte3, &g.Byte4, &g.Byte5, &g.Byte6, &g.Byte7, &g.Byte8, &g.Byte9,
                       &g.Byte10})
        *b = byte();
    for (int32_t* v : {&g.Value1, &g.Value2, &g.Value3, &g.Value4, &g.Value5, &g.Value6, &g.Value7, &g.Value8})
        *v = next();
    g.Text1 = text();
    TPcbPrinterOptions& p = a.PrinterOptions;
    p.Text1 = text();
    p.Text2 = text();
    p.Text3 = text();
    for (uint8_t* b : {&p.Byte1, &p.Byte2, &p.Byte3, &p.Byte4, &p.Byte5, &p.Byte6, &p.Byte7, &p.Byte8, &p.Byte9,
                       &p.Byte10, &p.Byte11, &p.Byte12, &p.Byte13})
        *b = byte();
    for (int32_t* v : {&p.Value1, &p.Value2, &p.Value3}) *v = next();
    for (double* r : {&p.Real1, &p.Real2, &p.Real3, &p.Real4, &p.Real5, &p.Real6}) *r = next() + 0.125;
    for (auto& b : p.Block.Bytes) b = byte();
    // Braced lists are evaluated from left to right, so the counter fills the members in a fixed
    // order.
    for (int i = 1; i <= TPcbBoard::cPlotterPenCount; ++i) a.PlotterPens[i] = {next(), next()};
    for (int i = 1; i <= 82; ++i) a.CompositeLayers[i] = {next(), next(), byte(), next()};
    a.PlacerOptions = {text(), text(), byte(), byte(), byte(), byte()};
    a.ChangeOrderOptions = {byte(), text()};
    for (int i = 0; i < 3; ++i) {
        auto pair = std::make_unique<TPcblayerPair>();
        pair->Layer1 = LegacyLayerToLayer(uint8_t(i + 1));
        pair->Layer2 = BottomLayer;
        pair->PairByte1 = byte();
        pair->PairByte2 = byte();
        a.LayerPairs.push_back(std::move(pair));
    }
    a.TopDielectricMaterial = text();
    a.TopDielectricByte = byte();
    a.TopDielectricConstant = next() + 0.75;
    a.TopDielectricHeight = next();
    a.BottomDielectricMaterial = text();
    a.BottomDielectricByte = byte();
    a.BottomDielectricConstant = next() + 0.75;
    a.BottomDielectricHeight = next();

    a.Exchange(cPcbStore);
    auto sent = stub.Calls();
    // In exchange order: board record, layer info, two calls per layer, split plane mode, grids,
    // output options, plot and flip layers, Gerber, printer, pens, composite layers, placer,
    // change order, pair count, three pairs and the outer dielectrics. That makes 567 calls.
    ASSERT_EQ(sent.size(), 1u + 82 + 2 * 82 + 1 + 1 + 1 + 109 + 109 + 1 + 1 + 8 + 82 + 1 + 1 + 1 + 3 + 1);
    // Spot checks of the groups whose values are many.
    EXPECT_EQ(PcbStubClient::Args(stub.CallsOf("PcbApi_QueryBoardGerberOptions")[0])[14], Text(g.Text1.str()));
    std::string block = PcbStubClient::Args(stub.CallsOf("PcbApi_QueryBoardPrinterOptions")[0])[15];
    // A pair of brackets around two characters for each of the 27 bytes, 56 in all.
    EXPECT_EQ(block.size(), 2u + 2 * 27);
    EXPECT_EQ(block.front(), '[');

    stub.Reset();
    // Turns the stored calls into the host's answers, so the fetch below receives exactly what the
    // first board sent.
    stub.QueueReplay(sent);
    // The same handle as the first board, because the handle is part of each logged call and the
    // two logs are compared as text.
    TPcbBoard b(FakeHandle(0xBA));
    b.Exchange(cPcbFetch);
    EXPECT_EQ(b.FileName, "/boards/full.PcbDoc");
    EXPECT_EQ(b.CurrentLayer, 33);
    EXPECT_EQ(b.InternalPlane(45)->NetName, a.InternalPlane(45)->NetName);
    ASSERT_EQ(b.LayerPairs.size(), 3u);
    EXPECT_EQ(std::memcmp(b.PrinterOptions.Block.Bytes, a.PrinterOptions.Block.Bytes, 27), 0);

    stub.Reset();
    b.Exchange(cPcbStore);
    // The real check: a value the fetch dropped would go out as its default here and change the
    // text of its call.
    EXPECT_EQ(stub.Calls(), sent);
}

TEST_F(PcbBoard, BoardRecordAndCurrentLayer) {
    TPcbBoard board(FakeHandle(0xB2));
    board.BoardValue0 = 10;
    board.FileName = "/tmp/a.PcbDoc";
    board.BoardByte1 = 1;
    board.BoardValue1 = 11;
    board.BoardValue4 = 14;
    board.BoardByte2 = 2;
    board.CurrentLayer = 32;
    board.BoardValue5 = 15;
    board.Exchange(cPcbStore);
    // The order of the record: direction, board, BoardValue0, file name, BoardByte1, BoardValue1
    // to BoardValue4, BoardByte2, current layer, BoardValue5. The two values left unset go out as
    // 0. Counted from 0, the file name is argument 3 and the layer argument 10, which the answers
    // below rely on.
    EXPECT_EQ(stub.CallsOf("PcbApi_QueryBoard")[0], "PcbApi_QueryBoard(0,#b2,10,'/tmp/a.PcbDoc',1,11,0,0,14,2,32,15)");

    // The host answers a layer value; a mid layer beyond the legacy range
    // comes back as the last legacy mid layer.
    stub.Reset();
    stub.Queue("PcbApi_QueryBoard", 0, {"3='/x/b.PcbDoc'", "10=16842757"});  // signal index 5
    board.Exchange(cPcbFetch);
    EXPECT_EQ(board.CurrentLayer, 5);
    EXPECT_EQ(board.FileName, "/x/b.PcbDoc");
    stub.Reset();
    stub.Queue("PcbApi_QueryBoard", 0, {std::string("10=") + std::to_string(MidLayer(45).Value)});
    board.Exchange(cPcbFetch);
    // The legacy numbers stop at MidLayer30, which is 31. Mid layer 45 has no number of its own
    // and is clamped, so storing this board again would send a different layer.
    EXPECT_EQ(board.CurrentLayer, 31);
}

// The second half of each pair is not a value of its own: after an exchange it equals the grid
// value that follows the pair, GridValue2 for the first and GridValue5 for the second.
TEST_F(PcbBoard, GridPairsTakeTheFollowingValueInBothDirections) {
    TPcbBoard board(FakeHandle(0xB3));
    board.GridPair1 = {1, 99};
    board.GridValue2 = 5;
    board.GridPair2 = {2, 98};
    board.GridValue5 = 6;
    board.Exchange(cPcbStore);
    // A store changes the board object too: the 99 set above is now 5.
    EXPECT_EQ(board.GridPair1.Second, 5);
    EXPECT_EQ(board.GridPair2.Second, 6);
    auto grid = PcbStubClient::Args(stub.CallsOf("PcbApi_QueryBoardGridsEx")[0]);
    ASSERT_EQ(grid.size(), 16u);
    EXPECT_EQ(grid[7], "(1;99)");  // sent before the pair is matched

    stub.Reset();
    // Arguments 7 and 13 are the pairs, 8 and 14 the values after them. The host's own second
    // halves, 4 and 9, are given up for 7.5 and 10.5.
    stub.Queue("PcbApi_QueryBoardGridsEx", 0, {"7=(3;4)", "8=7.5", "13=(8;9)", "14=10.5"});
    board.Exchange(cPcbFetch);
    EXPECT_EQ(board.GridPair1.First, 3);
    EXPECT_EQ(board.GridPair1.Second, 7.5);
    EXPECT_EQ(board.GridPair2.First, 8);
    EXPECT_EQ(board.GridPair2.Second, 10.5);
}

TEST_F(PcbBoard, LayerInfoUsesOneScratchValue) {
    // Argument 5 is the value the board keeps for the layer. Argument 3 is written as well, but
    // only into the scratch value.
    stub.SetDefault("PcbApi_QueryBoardLayerInfo", 0, {"3=7", "5=42"});
    TPcbBoard board(FakeHandle(0xB4));
    board.Exchange(cPcbFetch);
    for (int i = 1; i <= 82; ++i) EXPECT_EQ(board.LayerInfo[i], 42);
    // The scratch value the host wrote last time is not passed on.
    for (const auto& call : stub.CallsOf("PcbApi_QueryBoardLayerInfo")) {
        auto a = PcbStubClient::Args(call);
        // The host wrote 7 here on the call before, so the scratch value has to be cleared for
        // each layer. A single clearing before the loop would send 7 from layer 2 on.
        EXPECT_EQ(a[3], "0");
        EXPECT_EQ(a[4], "0");
    }
}

// The two layers as the host reports them and the name the pair must then get.
struct PairCase {
    uint8_t layer1, layer2;
    const char* name;
};

// The name depends on where the layers sit in the stack, not on the order the host gives them in:
// 1,32 and 32,1 are both Top - Bottom.
TEST_F(PcbBoard, LayerPairsAreNamedDownTheStack) {
    // The overlays are outside the stack built below and are named ahead of a layer in it, so 1,33
    // becomes TopOverlay - Top. With two overlays there is no position to decide by, and the
    // second layer is named first: 33,34 becomes BottomOverlay - TopOverlay.
    const PairCase cases[] = {
        {1, 32, "Top - Bottom"},              {32, 1, "Top - Bottom"},
        {1, 2, "Top - Mid1"},                 {2, 1, "Top - Mid1"},
        {32, 2, "Mid1 - Bottom"},             {1, 33, "TopOverlay - Top"},
        {33, 1, "TopOverlay - Top"},          {33, 34, "BottomOverlay - TopOverlay"},
        {34, 33, "TopOverlay - BottomOverlay"},
    };
    for (const auto& c : cases) {
        stub.Reset();
        TPcbBoard board(FakeHandle(0xB5));
        // The stack Top -> Mid1 -> Bottom, with the names as the host gave them.
        board.Layers(1)->Name = "Top";
        board.Layers(2)->Name = "Mid1";
        board.Layers(32)->Name = "Bottom";
        board.Layers(1)->NextLayer = 2;
        board.Layers(2)->PrevLayer = 1;
        board.Layers(2)->NextLayer = 32;
        // This also overwrites the link of layer 32, so that one has to be set after the loop.
        for (int i = 3; i <= 82; ++i) board.Layers(uint8_t(i))->PrevLayer = 1;  // out of the walk
        board.Layers(32)->PrevLayer = 2;
        // The count is argument 1 of its entry; one pair leads to one pair call.
        stub.Queue("PcbApi_QueryBoardLayerPairsCount", 0, {"1=1"});
        // The bytes arrive in reverse order: argument 5 is PairByte2 and argument 6 is PairByte1.
        stub.Queue("PcbApi_QueryBoardLayerPairAt", 0,
                   std::vector<std::string>{"3=" + std::to_string(c.layer1), "4=" + std::to_string(c.layer2), "5=7",
                                            "6=8"});
        // The layer calls have no queued values, so the names and links set above survive the
        // fetch and are in place when the pair is named.
        board.Exchange(cPcbFetch);
        ASSERT_EQ(board.LayerPairs.size(), 1u);
        EXPECT_EQ(board.LayerPairs[0]->Name, c.name) << int(c.layer1) << "," << int(c.layer2);
        EXPECT_EQ(board.LayerPairs[0]->PairByte2, 7);
        EXPECT_EQ(board.LayerPairs[0]->PairByte1, 8);
        // Compares the first 32 characters, which end just after the hash sign: the fetch
        // direction 1 and the start of the handle.
        EXPECT_EQ(stub.CallsOf("PcbApi_QueryBoardLayerPairAt")[0].substr(0, 32), "PcbApi_QueryBoardLayerPairAt(1,#");
    }
}

// The walk follows NextLayer from the first stack layer, and the filter decides which of the
// layers passed are counted. No exchange is made, so a null board handle is enough.
TEST_F(PcbBoard, StackPositionCountsTheFilteredLayersDownTheStack) {
    TPcbBoard board(nullptr);
    // Every layer gets a predecessor, then the top layer loses its own. That leaves layer 1 as the
    // one possible start of the stack.
    for (int i = 1; i <= 82; ++i) board.Layers(uint8_t(i))->PrevLayer = 1;
    board.Layers(1)->PrevLayer = 0;
    board.Layers(1)->NextLayer = 33;   // an overlay between, not counted
    board.Layers(33)->NextLayer = 39;
    board.Layers(39)->NextLayer = 32;
    EXPECT_EQ(board.FirstStackLayer(), board.Layers(1));
    EXPECT_EQ(board.NextStackLayer(board.Layers(1)), board.Layers(33));
    // The bottom layer has no next layer, so the walk ends with null.
    EXPECT_EQ(board.NextStackLayer(board.Layers(32)), nullptr);
    const auto& f = ElectricalLayerFilter();
    EXPECT_EQ(board.StackPosition(f, board.Layers(1)), 1);
    EXPECT_EQ(board.StackPosition(f, board.Layers(39)), 2);
    EXPECT_EQ(board.StackPosition(f, board.Layers(32)), 3);
    // The overlay lies on the chain but is not in the filter, so its position is 0, which is no
    // valid place since positions start at 1.
    EXPECT_EQ(board.StackPosition(f, board.Layers(33)), 0);
    // A layer in the filter but not in the chain counts the whole chain.
    EXPECT_EQ(board.StackPosition(f, board.Layers(2)), 3);
    // Links that run in a circle end the walk after 82 steps: twenty rounds
    // of three counted layers, and the top layer once more.
    board.Layers(32)->NextLayer = 1;
    // The circle has four layers, one of them the uncounted overlay. 82 steps are 20 rounds and 2
    // more steps, onto the top layer and the overlay, so 20 * 3 + 1 = 61.
    EXPECT_EQ(board.StackPosition(f, board.Layers(2)), 61);
}

TEST_F(PcbBoard, LayerPairsStoreTheirCountThenEachPair) {
    TPcbBoard board(FakeHandle(0xB6));
    for (auto [a, b] : {std::pair<TV7_Layer, TV7_Layer>{TopLayer, BottomLayer}, {TopLayer, MidLayer1}}) {
        auto p = std::make_unique<TPcblayerPair>();
        p->Layer1 = a;
        p->Layer2 = b;
        p->PairByte1 = 1;
        p->PairByte2 = 2;
        board.LayerPairs.push_back(std::move(p));
    }
    board.Exchange(cPcbStore);
    // The host learns the number of pairs before it gets any of them; the 0 at the end is the
    // store direction.
    EXPECT_EQ(stub.CallsOf("PcbApi_QueryBoardLayerPairsCount"),
              std::vector<std::string>{"PcbApi_QueryBoardLayerPairsCount(#b6,2,0)"});
    // After direction and board come the pair's index, counted from 0, then the two layers and the
    // bytes with PairByte2 ahead of PairByte1. Hence 2,1 at the end.
    EXPECT_EQ(stub.CallsOf("PcbApi_QueryBoardLayerPairAt"),
              (std::vector<std::string>{"PcbApi_QueryBoardLayerPairAt(0,#b6,0,1,32,2,1)",
                                        "PcbApi_QueryBoardLayerPairAt(0,#b6,1,1,2,2,1)"}));
    EXPECT_EQ(board.LayerPairs.size(), 2u);
}

// An answer other than 0 from the count entry means failure, whatever count it wrote.
TEST_F(PcbBoard, FailedPairCountMeansNoPairs) {
    TPcbBoard board(FakeHandle(0xB7));
    board.LayerPairs.push_back(std::make_unique<TPcblayerPair>());
    // The host answers 1 yet still writes a count of 3. The count must be ignored: no pair is
    // asked for, and the pair put in above is dropped too.
    stub.Queue("PcbApi_QueryBoardLayerPairsCount", 1, {"1=3"});
    board.Exchange(cPcbFetch);
    EXPECT_TRUE(board.LayerPairs.empty());
    EXPECT_TRUE(stub.CallsOf("PcbApi_QueryBoardLayerPairAt").empty());
}

// A plane built from a board handle and a layer number exchanges by itself, without a board object
// around it.
TEST_F(PcbBoard, OneInternalPlaneCanBeNamedAlone) {
    TInternalPlane plane(FakeHandle(0xB8), 40);
    // Argument 3 is the plane's name and argument 9 its net name.
    stub.Queue("PcbApi_QueryInternalPlane", 0, {"3='Plane2'", "9='GND'"});
    plane.Exchange(cPcbFetch);
    EXPECT_EQ(plane.NetName, "GND");
    plane.NetName = "VCC";
    // A store sends the whole record, not just the changed net. The fetch before it is what keeps
    // the host's name Plane2 from being replaced by the default one.
    plane.Exchange(cPcbStore);
    auto calls = stub.CallsOf("PcbApi_QueryInternalPlane");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1], "PcbApi_QueryInternalPlane(0,40,#b8,'Plane2',14000,0,0,0,0,'VCC')");
}

}  // namespace
