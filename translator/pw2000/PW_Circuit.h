// A Plexwrighter circuit: one schematic sheet with its placed devices,
// wires, buses and free texts. A circuit comes from the text circuit file
// (".CKT") or, for a macro device, from the binary circuit stored in
// USER.LIB after the macro's record. Each circuit builds one host sheet.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ComBase.h"
#include "PW_LibraryComponent.h"
#include "SchInterfaces.h"
#include "WinStrings.h"

class TBinaryFileReader;
class TTextFileReader;
class TPlexwrighterCircuit;

struct TXYPairNode {
    int32_t X = 0;
    int32_t Y = 0;
};

// One placed device's data as the two circuit forms store it.
struct TPWInstanceRecord {
    int32_t DeviceKind = 0;
    int32_t X = 0, Y = 0;
    int32_t ThirdWord = 0;
    int32_t NodeCount = 0;
    int32_t FourthWord = 0;
    AnsiString InstanceName;
    int32_t FifthWord = 0;
    int32_t Flags = 0;
    int32_t Orientation = 0;
    int32_t CommentBox[4] = {0, 0, 0, 0};
    int32_t DesignatorBox[4] = {0, 0, 0, 0};
    int32_t DescriptionBox[4] = {0, 0, 0, 0};
    // Value, designator, description, supply, SPICE template, sixth text,
    // model reference, package: offsets into IndexData.
    int32_t TextOffsets[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    // The texts themselves when the text form gave them.
    AnsiString Texts[8];
    bool TextsGiven = false;
    std::string IndexData;
    std::vector<int32_t> Nodes;
    std::vector<int32_t> PinNumData;
    AnsiString DesignatorPrefix;
    char SpicePrefix = 'X';
    int32_t SixthWord = 0;
    int32_t PartCount = 0;
    int32_t PartNumber = 0;
    int32_t SeventhWord = 0;
    int32_t EighthWord = 0;
    int32_t NinthWord = 0;
    std::vector<int32_t> IntegerData;
    std::vector<double> DoubleData;
    std::vector<AnsiString> StringData;
    AnsiString ConnectorText;
};

// Indexes of TPWInstanceRecord::Texts.
enum TPWInstanceText : int32_t {
    cTextValue = 0,
    cTextDesignator,
    cTextDescription,
    cTextSupply,
    cTextSpiceTemplate,
    cTextSixth,
    cTextModelReference,
    cTextPackage,
};

// A placed device of a circuit.
class TPWComponent : public TPlexwrighterObject {
public:
    explicit TPWComponent(TPlexwrighterCircuit* circuit);
    ~TPWComponent() override;

    TPlexwrighterCircuit* Circuit() const;

    // The instance record of an embedded circuit, with its variable parts.
    static uint8_t ReadInstanceRecord(TBinaryFileReader& reader, TPWInstanceRecord& record);
    // One device entry of a text circuit.
    uint8_t ReadTextDevice(TTextFileReader& reader);
    void FillFromRecord(const TPWInstanceRecord& record, const AnsiString& deviceName);
    void SetSheet(ISch_Document* sheet) { Sheet = ComPtr<ISch_Document>(sheet); }
    // Places the host component; the handles of what the sheet gets at the
    // end are appended to the list.
    uint8_t PlaceOnSheet(std::vector<ComPtr<ISch_Component>>& placed);

    TPWLibraryComponent* LibraryDevice = nullptr;
    int32_t LibraryDeviceKind = 0;
    TPWInstanceRecord Record;
    AnsiString Texts[8];
    bool Filled = false;
    int32_t Level = 1;
    int32_t Rotation = 0;
    bool Mirrored = false;
    bool IsMacro = false;
    bool IsConnector = false;
    bool IsSave = false;
    bool SameMacro = false;
    // The libraries lack the device: it was read past (logged), keeps its
    // place in the list (wires count devices by position) and is not placed.
    bool Missing = false;
    AnsiString ChildSheetName;
    ComPtr<ISch_Document> Sheet;

private:
    uint8_t ReadTextInstance(TTextFileReader& reader, TPWInstanceRecord& record);
    uint8_t SetPinNumbers(ISch_Component* component);
    uint8_t PlaceConnector(ISch_Component* component);
    uint8_t PlaceGround(ISch_Component* component);
    uint8_t PlaceSupplyLabel(ISch_Component* component);
    uint8_t ReplaceMacro(ISch_Component* component, bool portsMode);
};

class TWireListNode : public TPlexwrighterObject {
public:
    explicit TWireListNode(TPlexwrighterCircuit* circuit);

    uint8_t ReadRecord(TBinaryFileReader& reader);
    uint8_t ReadLine(TTextFileReader& reader);
    uint8_t Build() override;
    bool IsBus() const { return (Flags & 0x20) != 0; }

    int32_t Words[5] = {0, 0, 0, 0, 0};  // words 1, 2, 4, 5 and 6 as kept
    int32_t Flags = 0;
    TPWComponent* Ends[2] = {nullptr, nullptr};
    uint32_t LinkIndexes[2] = {0, 0};
    TWireListNode* Links[2] = {nullptr, nullptr};
    std::vector<TXYPairNode> Vertices;
    ComPtr<ISch_Document> Sheet;

private:
    TPWComponent* ResolveDeviceEnd(int64_t index) const;
};

class TTextRecord : public TPlexwrighterObject {
public:
    explicit TTextRecord(TPlexwrighterCircuit* circuit);

    uint8_t ReadRecord(TBinaryFileReader& reader);
    uint8_t ReadLine(TTextFileReader& reader);
    uint8_t Build() override;
    bool IsMultiLine() const { return Text.find('\r') != AnsiString::npos; }
    // Points of the text's font: labels change the sign, frames take the
    // absolute value too (a negative height is the character height).
    int32_t FontSize() const;

    int32_t Height = 0, Width = 0, Escapement = 0, FontOrientation = 0, Weight = 0;
    uint8_t Italic = 0, Underline = 0, StrikeOut = 0;
    AnsiString FaceName;
    int32_t TextWords[3] = {0, 0, 0};
    int32_t TextLength = 0;
    int32_t FirstRect[4] = {0, 0, 0, 0};
    int32_t Box[4] = {0, 0, 0, 0};  // left, top, right, bottom
    AnsiString Text;
    ComPtr<ISch_Document> Sheet;
};

class TPlexwrighterCircuit : public TPlexwrighterObject {
public:
    explicit TPlexwrighterCircuit(TPlexwrighterDataModel* model);
    ~TPlexwrighterCircuit() override;

    uint8_t ReadCircuitText(TTextFileReader* reader);
    uint8_t LoadMacro(const AnsiString& macroName);
    void AttachToMacroDevice(TPWComponent* device);
    void ReportError(uint8_t code, const TTextFileReader* reader);
    uint8_t Build() override;

    // The sheet conversions: circuit units to host units on this sheet.
    TLocation ToSheet(int64_t x, int64_t y) const;
    void ExtendExtents(const TCoordRect& rect);
    void ExtendExtents(ISch_GraphicalObject* object);
    // The macros that enclose this circuit, from the outermost.
    bool IsInsideMacro(const AnsiString& name) const;

    AnsiString Name;
    int32_t DeviceCount = 0, WireCount = 0, TextCount = 0;
    TPlexwrighterCircuit* Parent = nullptr;
    TPWComponent* MacroDevice = nullptr;
    int32_t Level = 1;
    int32_t RightExtent = 0, TopExtent = 0;
    TCoordRect Extent{0, 0, 0, 0};
    int32_t PixelsPerInch = 0;
    int32_t XOffset = 0, YOffset = 0;
    int32_t SheetHeight = 0;
    int32_t MacroCounter = 0;
    std::vector<std::unique_ptr<TPWComponent>> Devices;
    std::vector<std::unique_ptr<TWireListNode>> Wires;
    std::vector<std::unique_ptr<TTextRecord>> Texts;
    ComPtr<ISch_Document> Sheet;
    // The file the sheet was written to.
    AnsiString SheetPath;

private:
    uint8_t ReadSimulationSetup(TTextFileReader& reader);
    uint8_t ReadEmbeddedDevices(TBinaryFileReader& reader);
    uint8_t ReadEmbeddedWires(TBinaryFileReader& reader);
    uint8_t ReadEmbeddedTexts(TBinaryFileReader& reader);
    void ResolveWireLinks();
    void AddMacroNote();
    void FitSheet();
    uint8_t BuildContent();
};

// The circuit error table's message and level.
AnsiString CircuitErrorMessage(uint8_t code, const AnsiString& fileName, const TTextFileReader* reader);
uint8_t CircuitErrorLevel(uint8_t code);

// The fields of a line; runs of blanks count as one separator.
std::vector<AnsiString> LineFields(const AnsiString& line);
