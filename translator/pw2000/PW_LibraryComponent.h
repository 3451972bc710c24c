// The Plexwrighter data model's base object and one library device: its
// record in DEVICE.LIB or USER.LIB (read here), its pins and shapes, and the
// host library components it builds (PW_ComponentBuild.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ComBase.h"
#include "PW_SimModel.h"
#include "SchInterfaces.h"
#include "WinStrings.h"

class TBinaryFileReader;
class TPlexwrighterDataModel;
class TPlexwrighterLibrary;

// Kind tags of the data-model objects.
constexpr uint8_t cPWKindLibraryComponent = 1;
constexpr uint8_t cPWKindComponent = 2;
constexpr uint8_t cPWKindLibrary = 3;
constexpr uint8_t cPWKindCircuit = 4;
constexpr uint8_t cPWKindDataModel = 5;
constexpr uint8_t cPWKindWire = 6;
constexpr uint8_t cPWKindText = 7;

class TPlexwrighterObject {
public:
    TPlexwrighterObject(TPlexwrighterObject* owner, uint8_t kind) : Owner(owner), Kind(kind) {}
    virtual ~TPlexwrighterObject() { Owner = nullptr; }
    TPlexwrighterObject(const TPlexwrighterObject&) = delete;
    TPlexwrighterObject& operator=(const TPlexwrighterObject&) = delete;

    // Builds the object's host counterpart; an error code.
    virtual uint8_t Build() { return 0; }

    // The root of the owner chain, nullptr when it is not a data model.
    TPlexwrighterDataModel* DataModel() const;

    TPlexwrighterObject* Owner;
    uint8_t Kind;
};

struct TPinDataNode {
    int32_t X = 0;
    int32_t Y = 0;
    char Bubble = 0;
    AnsiString Name;
    char Direction = 'n';
    int32_t PinWord = 0;
};

struct TShapeNode {
    int32_t Kind = 0;
    int32_t Colour = 0x4000;
    int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0, X3 = 0, Y3 = 0, X4 = 0, Y4 = 0;
    int32_t PointCount = 0;
};

// Sizes of the records in the library files.
constexpr int64_t cDeviceRecordSize = 254;
constexpr int64_t cPinRecordSize = 20;
constexpr int64_t cShapeRecordSize = 48;

// The text of a PinNumData entry: packed characters for a negative entry,
// the decimal number else.
AnsiString DecodePinNumber(int32_t entry);

class TPWLibraryComponent : public TPlexwrighterObject {
public:
    explicit TPWLibraryComponent(TPlexwrighterLibrary* library);

    // The hidden net a power pin of the bus data joins: its name, without
    // the "D" that marks a digital supply (DGND joins GND, DVCC VCC).
    static AnsiString PowerPinNetName(const AnsiString& pinName);

    // DEVICE.LIB record or USER.LIB entry, by the reader's file code.
    uint8_t ReadRecord(TBinaryFileReader& reader);
    uint8_t ReadDeviceLibRecord(TBinaryFileReader& reader);
    // 1 when the file ends right after the record body.
    uint8_t ReadUserLibEntry(TBinaryFileReader& reader);

    // Builds the host components into TargetLibrary (PW_ComponentBuild.cpp):
    // one per SPICE model found, or one without a model.
    uint8_t Build() override;
    // Fills Models from the model files (PW_ModelLookup.cpp): 87 models
    // found, 0 the model file held none, 86 no model needed or available,
    // 90 a passive without a model; else a failure code.
    uint8_t FindModels();

    TPlexwrighterLibrary* Library() const;
    // The host electrical type of the pin with that running number, from
    // the directions its "%<n>" tokens carry in the SPICE template.
    int32_t ElectricalTypeOfPin(int32_t counter) const;

    // --- the record
    int32_t DeviceKind = 0;
    int32_t SecondWord = 0;
    int32_t ThirdWord = 0;
    AnsiString Name;
    int32_t LastPinIndex = 0;
    int32_t PinCount = 0;
    int32_t MacroState = 0;
    int32_t FourthWord = 0;
    int32_t Flags = 0;
    int32_t CommentBox[4] = {0, 0, 0, 0};
    int32_t CommentOffset = 0;
    AnsiString Comment;
    int32_t DesignatorBox[4] = {0, 0, 0, 0};
    int32_t DesignatorOffset = 0;
    AnsiString DesignatorPrefix;
    int32_t DescriptionBox[4] = {0, 0, 0, 0};
    int32_t DescriptionOffset = 0;
    AnsiString Description;
    int32_t BusDataOffset = 0;
    AnsiString BusData;
    int32_t SpiceTemplateOffset = 0;
    AnsiString SpiceTemplate;
    AnsiString IndexText;  // every IndexData text, joined by blanks
    int32_t PinNumDataCount = 0;
    AnsiString DefaultDesignatorPrefix = "D";
    char SpicePrefix = 'X';
    int32_t SixthTextOffset = 0;
    AnsiString SixthText;
    int32_t FifthWord = 0;
    int32_t PartCount = 0;
    int32_t SixthWord = 0;
    int32_t SeventhWord = 0;
    bool EighthWordFlag = false;
    int32_t SimCodeCount = 0;
    int32_t NinthWord = 0;
    int32_t ModelReferenceOffset = 0;
    AnsiString ModelReference;
    int32_t PackageOffset = 0;
    AnsiString Package;
    int32_t EmbeddedCircuitPosition = 0;
    int32_t IntegerDataCount = 0;
    int32_t DoubleDataCount = 0;
    int32_t StringDataCount = 0;
    bool IsMacro = false;
    bool IsConnector = false;
    bool IsSave = false;
    std::unique_ptr<std::set<int32_t>> TextOffsets;  // made when a record with IndexData is filled in

    // --- building
    ComPtr<ISch_Lib> TargetLibrary;
    AnsiString LibraryName;
    int32_t PinCounter = 1;
    AnsiString PinMap;
    std::set<AnsiString> PowerPins;
    // The SPICE models found, in natural order of their names.
    TSimModelList Models;
    // A component is being built for one of Models: a 'b' in the template marks no power pin.
    bool BuildingModel = false;
    // The last Build's failure was logged already (its library need not log it again).
    bool ResultReported = false;

    std::vector<TPinDataNode> Pins;
    std::vector<TShapeNode> BodyShapes;
    std::vector<TShapeNode> SelectorShapes;
    std::vector<TShapeNode> OptionalShapes;
    std::vector<int32_t> PinNumData;
    std::vector<int32_t> SimCode;
    std::vector<int32_t> IntegerData;
    std::vector<double> DoubleData;
    std::vector<AnsiString> StringData;
    int32_t DirectionPinCount = 0;
    // Numbers the placed instances that have no designator of their own.
    int32_t InstanceCounter = 1;

private:
    struct TRecord;
    uint8_t ReadBody(TBinaryFileReader& reader, TRecord& record);
    uint8_t ReadShapes(TBinaryFileReader& reader, TRecord& record);
    void Fill(TRecord& record);

    // PW_ComponentBuild.cpp
    uint8_t CreateComponents();
    uint8_t CreateComponent(int32_t modelIndex);
    uint8_t CreatePins(ISch_Component* component, int32_t part, int32_t displayMode);
    uint8_t CreateGraphics(ISch_Component* component, int32_t part, int32_t displayMode);
    void DrawShapes(ISch_Component* component, const std::vector<TShapeNode>& shapes, size_t first, int32_t count,
                    int32_t part, int32_t displayMode);
    uint8_t CreatePowerPins(ISch_Component* component);
    void RewriteSpiceTemplate();
};

// Counts the direction pins of a pin list: from index 1 on, while the
// upper-cased direction is R, L, U or D.
int32_t CountDirectionPins(const std::vector<TPinDataNode>& pins);
