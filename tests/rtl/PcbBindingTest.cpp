// The PCB library binding with the recording stand-in of the host's library.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "PcbStubClient.h"
#include "RT_PcbBinding.h"

namespace {

// The PCB library's exports in binding order, written out here by hand so that
// a slip in the runtime's table shows; the last four are the pad-stack
// entries the older Y-ZAN loader binds.
const char* const kPcbExportsInOrder[] = {
    "PcbApi_QueryFocusedPrimitive", "PcbApi_GetCurrentComponent", "PcbApi_GetCurrentBoardHandle",
    "PcbApi_SendCommand", "PcbApi_GetCurrentEditorWindow", "PcbApi_Percent_Init", "PcbApi_Percent_Update",
    "PcbApi_Percent_UpdateByNumber", "PcbApi_Percent_Finish", "PcbApi_ClearUndoRedo", "PcbApi_SetCurrentBoardHandle",
    "PcbApi_GetBoardHandleFromFileName", "PcbApi_GetBoardHandleFromFullFileName", "PcbApi_GetObjectAtCursor",
    "PcbApi_GetObjectAtXYAskUserIfAmbiguous", "PcbApi_ExecuteMacroExt", "PcbApi_ExecuteMacro", "PcbApi_CleanNet",
    "PcbApi_RunNetAnalyser", "PcbApi_LoadComponentFromLibrary", "PcbApi_ChooseRectangleByCorners",
    "PcbApi_ChooseLocation", "PcbApi_QueryCursorLocation", "PcbApi_ReplicateObject", "PcbApi_CreateObject",
    "PcbApi_CreateDimensionObject", "PcbApi_DestroyObject", "PcbApi_CreateRuleObject",
    "PcbApi_CreateRule_FromParameters", "PcbApi_CreateClassObject", "PcbApi_CreateClassObjectEx",
    "PcbApi_FindDominantRuleForObject", "PcbApi_FindDominantRuleForObjectPair", "PcbApi_AnalyzeNet",
    "PcbApi_ShowObject", "PcbApi_HideObject", "PcbApi_InvertObject", "PcbApi_ScreenDisplay",
    "PcbApi_AddObjectToContainer", "PcbApi_SetOwnerBoard", "PcbApi_DeleteObjectFromContainer",
    "PcbApi_DeleteObjectFromComponent", "PcbApi_QueryPad", "PcbApi_QueryPadCache",
    "PcbApi_QueryPadOrViaShapeOnLayer", "PcbApi_SetPadShapeOnLayer", "PcbApi_SetPadSizeOnLayer",
    "PcbApi_SetCRPctOnLayer", "PcbApi_QueryPadStackMode", "PcbApi_QueryViaStackMode",
    "PcbApi_QueryViaStackSizeOnLayer", "PcbApi_QueryPadOrViaSizeOnLayer", "PcbApi_QueryPadCornerRadiusOnLayer",
    "PcbApi_QueryPadCRPercentageOnLayer", "PcbApi_QueryPadConnectToLayer", "PcbApi_QueryPad_PwrGnd",
    "PcbApi_QueryTrack", "PcbApi_QueryVia", "PcbApi_QueryNet", "PcbApi_QueryClass", "PcbApi_GetMemberFromClassAt",
    "PcbApi_AddMemberToClass", "PcbApi_RemoveAllMembersFromClass", "PcbApi_QueryNetRules", "PcbApi_QueryFromTo",
    "PcbApi_QueryManualFromTo", "PcbApi_QueryCoordinate", "PcbApi_QueryDimension", "PcbApi_QueryExtDimension",
    "PcbApi_References_Count", "PcbApi_References_At", "PcbApi_References_Add", "PcbApi_TextLocations_Count",
    "PcbApi_TextLocations_At", "PcbApi_TextLocations_Add", "PcbApi_QueryLinearDimension",
    "PcbApi_QueryAngularDimension", "PcbApi_QueryRadialDimension", "PcbApi_QueryLeaderDimension",
    "PcbApi_QueryDatumDimension", "PcbApi_QueryBaselineDimension", "PcbApi_QueryCenterDimension",
    "PcbApi_QueryOriginalDimension", "PcbApi_QueryLinearDiameterDimension", "PcbApi_QueryRadialDiameterDimension",
    "PcbApi_QueryPrimitive", "PcbApi_QueryFill", "PcbApi_QueryRegion", "PcbApi_QueryArc",
    "PcbApi_QueryEmbeddedBoard", "PcbApi_QueryText", "PcbApi_QueryTrueTypeTextInfo", "PcbApi_QueryBarCodeTextInfo",
    "PcbApi_QueryPolygon", "PcbApi_QuerySplitPlane", "PcbApi_QueryComponent", "PcbApi_QueryLibComponent",
    "PcbApi_QueryComponentEx", "PcbApi_QueryComponent_ApplyAutopositionNameComment", "PcbApi_QueryComponentUniqueId",
    "PcbApi_QueryComponentSourceLinks", "PcbApi_QueryDefaultPCB3DModel", "PcbApi_QueryComponentKind",
    "PcbApi_QueryComponentChannelOffset", "PcbApi_QueryComponent_GetObjectAt", "PcbApi_QueryObjectBoundingRectangle",
    "PcbApi_QueryObjectBoundingRectangleChildren", "PcbApi_QueryObjectImport_FromUser",
    "PcbApi_QueryObjectSetState_Default", "PcbApi_QueryObjectGraphicallyInvalidate", "PcbApi_QuerySheet",
    "PcbApi_QueryBoard", "PcbApi_QueryBoardGridsEx", "PcbApi_QueryBoardGrids", "PcbApi_QueryBoardSplitPlaneMode",
    "PcbApi_QueryBoardLayerPairsCount", "PcbApi_QueryBoardLayerPairAt",
    "PcbApi_QueryBoardEngineeringChangeOrderOptions", "PcbApi_QueryBoardOutputOptions",
    "PcbApi_QueryBoardOutputOptionsPlotLayers", "PcbApi_QueryBoardOutputOptionsFlipLayers",
    "PcbApi_QueryBoardGerberOptions", "PcbApi_QueryBoardPrinterOptions", "PcbApi_QueryBoardPrinterOptionsPlotterPen",
    "PcbApi_QueryBoardPrinterOptionsCompositeLayer", "PcbApi_QueryBoardAdvancedPlacerOptions",
    "PcbApi_QueryBoardAdvancedPlacerOptionsExt", "PcbApi_QueryBoardDesignRuleCheckerOptions",
    "PcbApi_QuerySystemOptions", "PcbApi_QuerySystemOptionsPlaceArray", "PcbApi_QuerySystemOptionsPorts",
    "PcbApi_QuerySystemOptionsMiscellaneousEx", "PcbApi_QuerySystemOptionsMiscellaneous",
    "PcbApi_GetState_ComponentTypeMappingsCount", "PcbApi_SetState_DeleteAllComponentTypeMappings",
    "PcbApi_SetState_AddComponentTypeMapping", "PcbApi_GetState_ComponentTypeMappingAt",
    "PcbApi_QuerySystemGetGlobalPrimitive", "PcbApi_QuerySystemGetGlobalDimension", "PcbApi_QueryEmbedded",
    "PcbApi_QueryRule", "PcbApi_QueryRuleEx", "PcbApi_QueryRuleScopeDescriptions", "PcbApi_QueryObjectParameters",
    "PcbApi_Scope2_Includes", "PcbApi_Scope1_Includes", "PcbApi_QueryRuleExt", "PcbApi_QueryRuleExtEx",
    "PcbApi_SetState_DeleteAllSubScopes", "PcbApi_SetState_AddSubscope", "PcbApi_GetState_SubScopesCount",
    "PcbApi_GetState_SubscopeAt", "PcbApi_QueryLayer", "PcbApi_QueryInternalPlane", "PcbApi_QueryLayerDielectric",
    "PcbApi_QueryBoardExternalDielectrics", "PcbApi_InsertLayerInStack", "PcbApi_RemoveLayerFromStack",
    "PcbApi_QueryViolation", "PcbApi_QueryRuleParallelSegmentConstraint", "PcbApi_QueryRuleClearanceConstraint",
    "PcbApi_QueryRuleMaxMinLengthConstraint", "PcbApi_QueryRuleMaxMinWidthConstraint",
    "PcbApi_QueryRuleMaxMinWidthConstraintExt", "PcbApi_QueryRuleMaxMinWidthConstraintByLayer",
    "PcbApi_QueryRuleDifferentialPairsGapByLayer", "PcbApi_QueryRuleDifferentialPairsMaxUncoupledLength",
    "PcbApi_QueryRuleRoutingCornerStyleRule", "PcbApi_QueryRuleRoutingViaStyleRule",
    "PcbApi_QueryRuleRoutingViaStyleRuleExt", "PcbApi_QueryRuleRoutingLayersRule",
    "PcbApi_QueryRuleRoutingTopologyRule", "PcbApi_QueryRuleRoutingPriorityRule",
    "PcbApi_QueryRulePowerPlaneConnectStyleRule", "PcbApi_QueryRulePolygonConnectStyleRule",
    "PcbApi_QueryRulePasteMaskExpansionRule", "PcbApi_QueryRuleSolderMaskExpansionRule",
    "PcbApi_QueryRulePowerPlaneExpansionRule", "PcbApi_QueryRuleDaisyChainStubLengthConstraint",
    "PcbApi_QueryRuleMatchedNetLengthsConstraint", "PcbApi_QueryRuleShortCircuitConstraint",
    "PcbApi_QueryRuleBrokenNetRule", "PcbApi_QueryRuleViasUnderSMDConstraint", "PcbApi_QueryRuleMaximumViaCountRule",
    "PcbApi_QueryRuleMinimumAnnularRingRule", "PcbApi_QueryRuleAcuteAngleRule",
    "PcbApi_QueryRuleConfinementConstraint", "PcbApi_QueryRuleSMDToCorner",
    "PcbApi_QueryRuleComponentClearanceConstraint", "PcbApi_QueryRuleComponentRotationsRule",
    "PcbApi_QueryRulePermittedLayersRule", "PcbApi_QueryRuleSignalStimulus", "PcbApi_QueryRuleMaxOvershootRise",
    "PcbApi_QueryRuleMaxOvershootFall", "PcbApi_QueryRuleMaxUndershootRise", "PcbApi_QueryRuleMaxUndershootFall",
    "PcbApi_QueryRuleMaxMinImpedance", "PcbApi_QueryRuleMinSignalTopValue", "PcbApi_QueryRuleMaxSignalBaseValue",
    "PcbApi_QueryRuleFlightTime_RisingEdge", "PcbApi_QueryRuleFlightTime_FallingEdge",
    "PcbApi_QueryRuleMaxSlope_RisingEdge", "PcbApi_QueryRuleMaxSlope_FallingEdge", "PcbApi_QueryRuleSupplyNets",
    "PcbApi_QueryRuleTestpointUsage", "PcbApi_QueryRuleTestpointStyle", "PcbApi_QueryRuleTestpointStyleExtended",
    "PcbApi_QueryBoardLayerInfo", "PcbApi_QueryBoardWindowRectangle", "PcbApi_QueryBoardInternalPlaneNets",
    "PcbApi_QuerySystemOptionsLayerDrawingOrder", "PcbApi_QuerySystemOptionsPolygon",
    "PcbApi_QuerySystemOptionsProtection", "PcbApi_CreateIterator", "PcbApi_DestroyIterator", "PcbApi_GetNextObject",
    "PcbApi_GetFirstObject", "PcbApi_CreateSpatialIterator", "PcbApi_CreateSpatialIteratorA",
    "PcbApi_DestroySpatialIterator", "PcbApi_GetNextSpatialObject", "PcbApi_GetFirstSpatialObject",
    "PcbApi_TestTrack", "PCBAPI_GetUnaryRuleForPrimitive", "PCBAPI_GetBinaryRuleForPrimitive",
    "PCBAPI_CheckPrimitivesOverlapWithClearance", "PcbApi_TestFill", "PcbApi_TestPad", "PcbApi_TestArc",
    "PcbApi_TestText", "PcbApi_TestVia", "PcbApi_ConvertTextToStrokeArray", "PcbApi_EventRouter_SendMessage",
    "PcbApi_EventRouter_SendMessageEx", "PcbApi_GetState_ProcessDepth", "PcbApi_SetState_ProcessDepth",
    "PcbApi_RunEventHandler", "PcbApi_CreateEventHandler", "PcbApi_DestroyEventHandler",
    "PcbApi_EventHandlerPerformanceIsPoor", "PcbApi_AddRobotToRobotsList", "PcbApi_RemoveRobotFromRobotsList",
    "PcbApi_GetRobotAt", "PcbApi_GetRobotsCount", "PcbApi_CreateRobot", "PcbApi_DeleteRobot",
    "PcbApi_GetRobotObjectHandleByName", "PcbApi_GetRobotNameAndCallback", "PcbApi_GetObjectIdFromObjectHandle",
    "PcbApi_GetPalette", "PcbApi_GetObjectBitField2", "PcbApi_GetObjectBitField3", "PcbApi_ChangePanelHandle",
    "PcbApi_ResetPanel", "PcbApi_CreateBoardOutline", "PcbApi_UpdateBoardOutline", "PcbApi_CreatePainter",
    "PcbApi_Export_ToPainter", "PcbApi_Export_ToPainter_ByHandle", "PcbApi_CreateLibReader",
    "PcbApi_GetLibReaderCount", "PcbApi_GetLibReaderPattern", "PcbApi_DestroyLibReader", "PcbApi_CreateLibComponent",
    "PcbApi_DestroyLibComponent", "PcbApi_SetBoardIsFullyLoaded", "PcbApi_GrowPolyshape",
    "PcbApi_GetDesignatorDisplayString", "PcbApi_CreateNetAnalyzer", "PcbApi_FreeNetAnalyzer",
    "PcbApi_RunNetAnalyzer", "PcbApi_GetTraceCount", "PcbApi_GetTrace", "PcbApi_GetTraceCornerCount",
    "PcbApi_GetTraceCornerProperties", "PcbApi_GetTraceTerminations", "PcbApi_GetLayerPolygonShapesForOutput",
    "PcbApi_GetLayerPolygonShapesForOutputEx", "PcbApi_GetState_PadStackByName", "PcbApi_QueryPad_ExternalPadstack",
    "PcbApi_QueryPadstack", "PcbApi_QueryShapeInPadstack",
};

// gtest builds the fixture anew for each test, so each one starts with its own stub client and its
// own queued answers.
class PcbBinding : public ::testing::Test {
protected:
    PcbStubClient stub;
};

// Checks the table from two sides: the order of its names against the handwritten list, and the
// address in each slot against what the module exports under that name.
TEST_F(PcbBinding, EveryNameIsBoundFromTheLoadedLibraryOnce) {
    ASSERT_TRUE(stub.Loaded());
    void* module = Pcb_ModuleHandle();
    ASSERT_NE(module, nullptr);
    // Must stop the test when it fails, since the loop indexes the handwritten list up to
    // PcbSlotCount and would read past the end of a shorter one.
    ASSERT_EQ(std::size(kPcbExportsInOrder), static_cast<size_t>(PcbSlotCount));
    for (int i = 0; i < PcbSlotCount; ++i) {
        // An entry inserted or left out in the runtime's table shifts the names after it, so the
        // first failing slot number points at the slip.
        EXPECT_STREQ(PcbApiEntryNames[i], kPcbExportsInOrder[i]) << "slot " << i;
        // Looked up by the handwritten name, not the runtime's, so a misspelling in the runtime's
        // table cannot confirm itself.
        void* exported = GetProcAddress(module, kPcbExportsInOrder[i]);
        EXPECT_NE(exported, nullptr) << kPcbExportsInOrder[i];
        EXPECT_EQ(Pcb_EntryAddress(PcbApiSlot(i)), exported) << kPcbExportsInOrder[i];
    }
    // This export begins with PCBAPI_ in capitals, unlike its neighbours in the list. Export
    // lookup is case sensitive, so a name built with the usual prefix would leave the slot empty.
    EXPECT_NE(Pcb_EntryAddress(PcbSlot_GetUnaryRuleForPrimitive), nullptr);

    // A table bound with a found library is not refreshed by the wrappers.
    int32_t count = Pcb_BindCount();
    // Two calls through bound slots. The count must stay as it was, whereas without a library each
    // of them would have added one.
    Pcb_GetCurrentBoardHandle();
    Pcb_CreateObject(1);
    EXPECT_EQ(Pcb_BindCount(), count);
    // An explicit binding binds again and finds the same entries.
    Pcb_BindEntryPoints();
    // The explicit call does the lookup again even though the table is already full; the module
    // found is the same one.
    EXPECT_EQ(Pcb_BindCount(), count + 1);
    EXPECT_EQ(Pcb_ModuleHandle(), module);
}

// Answers are queued under an entry's name and handed to its next call. The log shows each call
// with its arguments, so a swapped or dropped argument changes the text.
TEST_F(PcbBinding, WrappersPassArgumentsInOrderAndAnswerTheEntrysResult) {
    stub.Queue("PcbApi_CreateRuleObject", 0xABC);
    stub.Queue("PcbApi_AddObjectToContainer", 1);
    stub.Queue("PcbApi_GetObjectIdFromObjectHandle", 26);
    // The size passed is that of the whole buffer, so the log shows 4096 next to the text, which
    // ends at its terminator.
    char params[4096] = "Dialog=FileOpen";
    EXPECT_EQ(Pcb_CreateRuleObject(11), FakeHandle(0xABC));
    EXPECT_EQ(Pcb_AddObjectToContainer(FakeHandle(0x10), FakeHandle(0x20)), 1);
    EXPECT_EQ(Pcb_GetObjectIdFromObjectHandle(FakeHandle(0x20)), 26);
    // No answer was queued for this entry, so the stub's default of 0 comes back.
    EXPECT_EQ(Pcb_SendCommand("Client:RunCommonDialog", params, sizeof params, 0), 0);
    // Passed by address, yet logged as the value it points to: the 3 in the expected line.
    int32_t count = 3;
    Pcb_QueryBoardLayerPairsCount(FakeHandle(0x10), &count, 0);
    // Handles are logged in hex after a hash sign and numbers in decimal, so FakeHandle(0x10)
    // reads as #10. C strings stand in double quotes.
    std::vector<std::string> expected = {
        "PcbApi_CreateRuleObject(11)",
        "PcbApi_AddObjectToContainer(#10,#20)",
        "PcbApi_GetObjectIdFromObjectHandle(#20)",
        "PcbApi_SendCommand(\"Client:RunCommonDialog\",\"Dialog=FileOpen\",4096,0)",
        "PcbApi_QueryBoardLayerPairsCount(#10,3,0)",
    };
    // Comparing the whole list also fixes the order of the calls and rules out extra ones.
    EXPECT_EQ(stub.Calls(), expected);
}

TEST_F(PcbBinding, FetchedValuesReachTheCallersVariables) {
    // Each text is an argument index and the value the stub writes there. The index counts from 0
    // and the handle is argument 0, so 1 to 4 are the four outputs. Four different values make an
    // exchanged pair of pointers visible.
    stub.Queue("PcbApi_QueryObjectBoundingRectangle", 0, {"1=-10", "2=-20", "3=30", "4=40"});
    int32_t l = 0, b = 0, r = 0, t = 0;
    EXPECT_EQ(Pcb_QueryObjectBoundingRectangle(FakeHandle(7), &l, &b, &r, &t), 0);
    EXPECT_EQ(l, -10);
    EXPECT_EQ(b, -20);
    EXPECT_EQ(r, 30);
    EXPECT_EQ(t, 40);
}

// A legacy layer number and the layer value that must reach the entry for it.
struct IteratorLayerCase {
    uint8_t legacy;
    uint32_t layer;
};

TEST_F(PcbBinding, IteratorOnLegacyLayerPassesTheLayerValue) {
    // Numbers within the legacy range pass through as they are, here up to 74. The board has
    // layers 1 to 82, so 83 is the first number past the end; it and 255 are sent as 0.
    const IteratorLayerCase cases[] = {{0, 0}, {1, 1}, {32, 32}, {74, 74}, {83, 0}, {255, 0}};
    for (const auto& c : cases) {
        // Clears the log of the previous row, so the single call checked below belongs to this
        // one.
        stub.Reset();
        Pcb_CreateIteratorOnLayer(FakeHandle(0xB0), 16, 0, c.legacy);
        ASSERT_EQ(stub.Calls().size(), 1u);
        EXPECT_EQ(stub.Calls()[0], "PcbApi_CreateIterator(#b0,16,0," + std::to_string(c.layer) + ")")
            << int(c.legacy);
    }
}

// For these six kinds the wrapper's answer does not reflect the host's, so callers cannot tell
// from it whether the call succeeded.
TEST_F(PcbBinding, DimensionKindWrappersCallTheEntryAndAnswerZero) {
    const char* names[] = {"PcbApi_QueryAngularDimension", "PcbApi_QueryRadialDimension",
                           "PcbApi_QueryLeaderDimension",  "PcbApi_QueryDatumDimension",
                           "PcbApi_QueryBaselineDimension", "PcbApi_QueryCenterDimension"};
    // Each entry is set to answer 1, so a wrapper that passed the host's answer on would fail the
    // zero checks below.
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
    // The array follows the order of the calls above, so this shows that each wrapper reached its
    // own entry and did so once.
    EXPECT_EQ(stub.Names(), std::vector<std::string>(std::begin(names), std::end(names)));
    // The linear kind passes the host's answer on.
    stub.Queue("PcbApi_QueryLinearDimension", 1);
    // The same set-up as for the six kinds, but here the 1 comes through.
    EXPECT_EQ(Pcb_QueryLinearDimension(1, FakeHandle(1), &v), 1);
}

// The limit is one below the 255 characters that a length byte can count, so a host text of 255
// loses its last character.
TEST_F(PcbBinding, DisplayStringKeepsAtMost254Characters) {
    struct Case {
        size_t hostLength;
        size_t kept;
    };
    // The rows sit on both sides of the limit: 254 characters are kept whole, and 255 are cut to
    // 254.
    for (Case c : {Case{0, 0}, Case{10, 10}, Case{254, 254}, Case{255, 254}}) {
        std::string host;
        // Runs through the alphabet, so the comparison also shows which end was cut. Of 255
        // characters the last is a u at index 254; the kept part ends with the t at index 253.
        for (size_t i = 0; i < c.hostLength; ++i) host += char('a' + i % 26);
        // Argument 1 is the text buffer; the quotes mark the value as text for the stub.
        stub.Queue("PcbApi_GetDesignatorDisplayString", 0, std::vector<std::string>{"1='" + host + "'"});
        // The old text makes the row of length 0 meaningful: an empty host answer must still
        // replace it.
        ShortString text = "stale";
        Pcb_GetDesignatorDisplayString(FakeHandle(5), text);
        EXPECT_EQ(text.str(), host.substr(0, c.kept));
    }
}

// One exchange of the cache makes several host calls: the record first, then one call for each of
// the sixteen plane bytes.
TEST_F(PcbBinding, PadCacheExchangesEveryPlaneAfterTheRecord) {
    TPcbPadCache cache;
    // Gives every plane its own byte, 1 to 16, so that a plane sent with its neighbour's value is
    // noticed.
    for (int i = 0; i < 16; ++i) cache.PlaneConnections.Bytes[i] = uint8_t(i + 1);
    cache.SolderMaskExpansion = -10000000;
    cache.SolderMaskExpansionMode = 2;
    // Not part of the record. It travels as the last argument of each plane call instead.
    cache.ConnectMode = 7;
    // The plane calls have no queued answer and return 0, so the 1 expected below is the record's
    // answer.
    stub.Queue("PcbApi_QueryPadCache", 1);
    EXPECT_EQ(Pcb_QueryPadCache(0, FakeHandle(0x99), cache), 1);

    auto calls = stub.Calls();
    // One record and sixteen planes.
    ASSERT_EQ(calls.size(), 17u);
    auto record = PcbStubClient::Args(calls[0]);
    ASSERT_EQ(record.size(), 18u);  // direction, pad and 16 values: no plane block, no connect mode
    EXPECT_EQ(record[0], "0");
    EXPECT_EQ(record[1], "#99");
    // A negative value shows that the expansion is passed as a signed number. Positions count from
    // 0 and include the direction and the pad.
    EXPECT_EQ(record[9], "-10000000");
    EXPECT_EQ(record[15], "2");
    // Plane i belongs to layer 39 + i. The first call is therefore (0,#99,39,1,7) and the last
    // (0,#99,54,16,7): direction, pad, layer, plane byte, connect mode.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(calls[1 + i], "PcbApi_QueryPadConnectToLayer(0,#99," + std::to_string(39 + i) + "," +
                                    std::to_string(i + 1) + ",7)");

    // A fetch writes each plane's byte.
    stub.Reset();
    // A default, not a queued answer, because all sixteen calls need it. Argument 3 is the plane
    // byte. The record is left without an answer, hence the 0 expected below.
    stub.SetDefault("PcbApi_QueryPadConnectToLayer", 0, {"3=1"});
    TPcbPadCache fetched;
    EXPECT_EQ(Pcb_QueryPadCache(1, FakeHandle(0x99), fetched), 0);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(fetched.PlaneConnections.Bytes[i], 1);
}

}  // namespace
