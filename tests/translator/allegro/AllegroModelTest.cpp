// The model's own rules: the host layers of the finishing pass, the default
// proposal of the layer map, duplicate shape outlines, record tags and the
// layer map's entries.
#include "AllegroFile.h"
#include "LayerMap_Allegro.h"
#include "RampartTestHelper.h"

namespace {

// Hands the layer over to the stack-up view. The order of the calls matters: GetLayer(i) and the
// proposed mapping both answer by position, so the expected lists below follow the order in which
// the layers are added.
void AddLayer(TAllegroDesign& design, const char* name, uint8_t type) {
    auto layer = std::make_unique<TAllegroLayer>();
    layer->SetName(name);
    layer->LayerType = type;
    design.LayerStackupView.AddLayer(std::move(layer));
}

// Reduces a map to its host layers in entry order, so that one comparison checks the values, their
// order and the number of entries together.
std::vector<TV7_Layer> Proposed(const TAllegroLayerMap& map) {
    std::vector<TV7_Layer> layers;
    for (int32_t i = 0; i < map.Count(); ++i) layers.push_back(map.GetMappingObject(i)->Layer);
    return layers;
}

TEST(AllegroModel, TheFinishingPassGivesStackLayersTheirHostLayers) {
    TAllegroDesign design;
    AddLayer(design, "TOP", cLayerSignal);
    AddLayer(design, "GND", cLayerPlane);
    AddLayer(design, "VCC", cLayerPlane);
    AddLayer(design, "INNER1", cLayerSignal);
    AddLayer(design, "bottom", cLayerSignal);
    // The empty subclass and CUSTOM bring one layer each, which is the + 2 in the layer count
    // below; the other two bring none.
    for (const char* subclass : {"", "ALL", "~TFM", "CUSTOM"}) {
        auto line = std::make_unique<TAllegroLine>();
        line->Subclass = subclass;
        design.GeometryView.AddFigure(std::move(line));
    }
    // Runs after the figures are in, since this pass turns their subclasses into layers.
    design.CompleteLayers(nullptr);
    // Signals and planes are counted apart: INNER1 is the fourth layer but the first inner signal,
    // so it gets MidLayer1. The lower-case bottom still gets BottomLayer, so case does not matter
    // in this pass.
    const TV7_Layer expected[] = {TopLayer, InternalPlane1, InternalPlane2, MidLayer1, BottomLayer};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(design.GetLayer(i).HostLayer, expected[i]) << i;
    // Without geometry: every standard subclass, the non-imported ones on
    // no layer, the others on mechanical layers in turn.
    // An empty subclass is the layer "Air"; ALL and ~TFM are none.
    ASSERT_EQ(design.GetLayerCount(), 5 + 47 + 2);
    EXPECT_NE(design.LayerStackupView.FindLayer("Air"), nullptr);
    EXPECT_EQ(design.LayerStackupView.FindLayer("ALL"), nullptr);
    EXPECT_EQ(design.LayerStackupView.FindLayer("~TFM"), nullptr);
    const TAllegroLayer* assembly = design.LayerStackupView.FindLayer("ASSEMBLY_TOP");
    ASSERT_NE(assembly, nullptr);
    EXPECT_EQ(assembly->HostLayer, Mechanical1);
    EXPECT_EQ(design.LayerStackupView.FindLayer("NO_GLOSS_ALL")->HostLayer, NoLayer);
    EXPECT_EQ(design.LayerStackupView.FindLayer("SILKSCREEN_TOP")->HostLayer, TopOverlay);
    EXPECT_EQ(design.LayerStackupView.FindLayer("PASTEMASK_BOTTOM")->HostLayer, BottomPaste);
    // A subclass added by the pass gets its layer type too, not just its host layer.
    EXPECT_EQ(design.LayerStackupView.FindLayer("SOLDERMASK_BOTTOM")->LayerType, cLayerSolderMask);
}

TEST(AllegroModel, TheDefaultMappingProposesOneHostLayerPerLayer) {
    TAllegroDesign design;
    AddLayer(design, "TOP", cLayerSignal);
    AddLayer(design, "GND", cLayerPlane);
    AddLayer(design, "INNER1", cLayerSignal);
    AddLayer(design, "BOTTOM", cLayerSignal);
    AddLayer(design, "SILKSCREEN_TOP", cLayerSilkScreen);
    AddLayer(design, "ASSEMBLY_TOP", cLayerMechanical);
    AddLayer(design, "top", cLayerSignal);  // names of this proposal keep their case
    AddLayer(design, "NO_GLOSS_ALL", cLayerMechanical);
    for (const char* drill : {"D1", "D2", "D3"}) AddLayer(design, drill, cLayerDrill);
    TAllegroLayerMap map;
    SetupDefaultLayerMapping(design, map);
    // The signal named top is no second TopLayer: it takes the next inner layer, MidLayer2 after
    // INNER1's MidLayer1. D1 gets DrillDrawing and D2 DrillGuide; D3 finds both taken and falls to
    // MechanicalLayer(32).
    EXPECT_EQ(Proposed(map), (std::vector<TV7_Layer>{TopLayer, InternalPlane1, MidLayer1, BottomLayer, TopOverlay,
                                                      Mechanical1, MidLayer2, NoLayer, DrillDrawing, DrillGuide,
                                                      MechanicalLayer(32)}));
    // The cast reaches the fields that describe the source layer. Entries count from 0, so
    // position 5 is the sixth layer and its LayerIndex is 5.
    auto* sixth = static_cast<TAllegroLayerMapping*>(map.GetMappingObject(5));
    EXPECT_EQ(sixth->Name, "ASSEMBLY_TOP");
    EXPECT_EQ(sixth->LayerIndex, 5);
    EXPECT_EQ(AllegroLayerTypeName(sixth->LayerType), " Mechanical");

    TAllegroDesign mechanical;
    // One layer more than there are mechanical layers to propose: M32 takes MechanicalLayer(32)
    // and M33 shares it instead of running past the end.
    for (int i = 1; i <= 33; ++i) AddLayer(mechanical, ("M" + std::to_string(i)).c_str(), cLayerMechanical);
    TAllegroLayerMap many;
    SetupDefaultLayerMapping(mechanical, many);
    EXPECT_EQ(many.GetMappingObject(31)->Layer, MechanicalLayer(32));
    EXPECT_EQ(many.GetMappingObject(32)->Layer, MechanicalLayer(32));

    TAllegroLayerMap none;
    SetupDefaultLayerMapping(TAllegroDesign(), none);
    EXPECT_EQ(none.Count(), 0);
}

TEST(AllegroModel, AFreshMappingIsUnusedAndAnswersItsInterface) {
    TAllegroLayerMap map;
    ILayerMapping* raw = nullptr;
    ASSERT_EQ(map.AddMapping(raw), S_OK);
    ISourceLayerMapping* source = nullptr;
    ASSERT_EQ(raw->QueryInterface(ISourceLayerMapping::IID, reinterpret_cast<void**>(&source)), S_OK);
    // Both start at values a fresh entry does not have: the index must become 1, and type 0 is
    // named Signal, not Unused. A getter that wrote nothing would fail the checks.
    int32_t index = 0;
    uint8_t type = 0;
    source->GetLayerIndex(index);
    source->GetLayerType(type);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(AllegroLayerTypeName(type), " Unused");
    EXPECT_EQ(AllegroLayerTypeName(0), "Signal");
}

// Makes shape lines that differ in tag and end point alone. The tag keeps the figures apart in the
// view, while the end point decides whether two outlines are equal.
std::unique_ptr<TAllegroLine> Line(int32_t tag, int32_t endX) {
    auto line = std::make_unique<TAllegroLine>();
    line->RecordTag = tag;
    line->Subclass = "TOP";
    line->NetName = "GND";
    line->EndX = endX;
    line->ObjectType = cAllegroShape;
    return line;
}

TEST(AllegroModel, OnlyTheFirstOfIdenticalShapeOutlinesStays) {
    TAllegroGeometryView geometry;
    geometry.AddFigure(Line(1, 100));
    geometry.AddFigure(Line(2, 100));  // the same outline
    geometry.AddFigure(Line(3, 101));  // differs in X only
    geometry.AddFigure(Line(4, 100));
    auto other = std::make_unique<TAllegroLine>();
    other->RecordTag = 5;
    geometry.AddFigure(std::move(other));  // no shapes: never a duplicate
    // Tags 2 and 4 go because they repeat the outline of tag 1. Tags 1, 3 and 5 remain, in the
    // order they were added.
    geometry.RemoveDuplicateShapes();
    ASSERT_EQ(geometry.GetFigureCount(), 3);
    EXPECT_EQ(geometry.GetFigures(0).RecordTag, 1);
    EXPECT_EQ(geometry.GetFigures(1).RecordTag, 3);
    EXPECT_EQ(geometry.GetFigures(2).RecordTag, 5);
    EXPECT_TRUE(geometry.GetFigures(0).SameShapes(*geometry.Figures.Find("1")) == false);  // never with itself
}

TEST(AllegroModel, RecordTagsObjectTypesAndViaLayers) {
    TAllegroLine line;
    // The leading number is the tag and the rest is ignored; a text that starts with no number
    // gives 0.
    line.SetRecordTag("12 3 4");
    EXPECT_EQ(line.RecordTag, 12);
    line.SetRecordTag("x");
    EXPECT_EQ(line.RecordTag, 0);
    // A width of 0 is replaced by 10000, which is one mil, so the line keeps a width that can be
    // drawn.
    line.SetWidth("0");
    EXPECT_EQ(line.Width, 10000);
    line.SetObjectType("notconnect");
    EXPECT_EQ(line.ObjectType, cAllegroNotConnect);
    // An unknown type throws instead of falling back to a default one.
    EXPECT_THROW(line.SetObjectType("Wire"), EAllegroError);

    TAllegroGeometryView geometry;
    // Two pads at one place, on one net and one subclass, told apart by their pad stack alone.
    // They make a single via with a single layer, and the pad added first wins.
    for (int i = 0; i < 2; ++i) {
        auto layer = std::make_unique<TAllegroPinViaLayer>();
        layer->X = 5;
        layer->Y = 6;
        layer->NetName = "GND";
        layer->Subclass = "TOP";
        layer->PadStackName = i == 0 ? "FIRST" : "SECOND";
        geometry.AddVia(std::move(layer));
    }
    ASSERT_EQ(geometry.GetViaCount(), 1);
    ASSERT_EQ(geometry.GetVia(0).Layers.Count(), 1);
    EXPECT_EQ(geometry.GetVia(0).Layers.Get(0).PadStackName, "FIRST");
}

}  // namespace
