// The interfaces by which the Y-ZAN PCB plug-in and the Y-ZAN schematic
// loader meet. Neither library links against the other's classes: each side
// reaches the other's objects only as these interfaces, served by adapters.
//
// Every operation answers 0 or 0x8000FFFF; results travel in the last out
// arguments, which are cleared on entry. Texts cross as WideString, except
// the two binary-file operations of the server, which take 8-bit names.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "ComBase.h"
#include "RT_PCB.h"
#include "RT_Importer.h"
#include "WinStrings.h"

struct IProject;
struct IPCB_LayerSet;
struct IPCB_PadEx;
struct IPCB_Via;

// Document kinds of a Y-ZAN file and its formats.
enum TYZANDocumentKind : uint8_t { eYZANSchematic = 0, eYZANPcb = 1, eYZANNetlist = 2, eYZANLibrary = 3 };
enum TYZANFileFormat : uint8_t { eYZANBinary = 1, eYZANAscii = 2 };

// Log message kinds.
constexpr uint8_t cYZANLogError = 0;
constexpr uint8_t cYZANLogWarning = 1;
constexpr uint8_t cYZANLogEvent = 2;

// The status handler under the identifier the Y-ZAN libraries ask for; its
// operations are the framework handler's, in the same order.
struct IHandler_Status_YZAN : IHandler_Status {
    static constexpr GUID IID{0x3C1F3629, 0x3C8D, 0x4FC1, {0x8B, 0xE8, 0x51, 0xC6, 0x6E, 0xFF, 0x41, 0xBF}};
};

struct IYZANImporter_ImporterOption : IUnknown {
    static constexpr GUID IID{0xBAA8A2DC, 0x4370, 0x404A, {0xB4, 0xC0, 0xD9, 0x3D, 0x54, 0x8A, 0xAB, 0xB1}};
    virtual HRESULT GetNameHeader(WideString& value) = 0;     // 3
    virtual HRESULT GetName1Kind(uint8_t& value) = 0;         // 4
    virtual HRESULT GetNameBody1(WideString& value) = 0;      // 5
    virtual HRESULT GetName2Kind(uint8_t& value) = 0;         // 6
    virtual HRESULT GetNameBody2(WideString& value) = 0;      // 7
    virtual HRESULT GetName3Kind(uint8_t& value) = 0;         // 8
    virtual HRESULT GetNameFooter(WideString& value) = 0;     // 9
    virtual HRESULT GetOutputLibType(uint8_t& value) = 0;     // 10
    virtual HRESULT SetNameHeader(const WideString& value) = 0;  // 11
    virtual HRESULT SetName1Kind(uint8_t value) = 0;             // 12
    virtual HRESULT SetNameBody1(const WideString& value) = 0;   // 13
    virtual HRESULT SetName2Kind(uint8_t value) = 0;             // 14
    virtual HRESULT SetNameBody2(const WideString& value) = 0;   // 15
    virtual HRESULT SetName3Kind(uint8_t value) = 0;             // 16
    virtual HRESULT SetNameFooter(const WideString& value) = 0;  // 17
    virtual HRESULT SetOutputLibType(uint8_t value) = 0;         // 18
    virtual HRESULT BuildName(const WideString& componentName, const WideString& patternName,
                              const WideString& patternGraphics, WideString& name) = 0;  // 19
};

struct IYZANImporter_ReportOption : IUnknown {
    static constexpr GUID IID{0xEFE6BE64, 0x76F3, 0x40B8, {0x91, 0x15, 0x3D, 0x28, 0x1E, 0x02, 0xFA, 0x48}};
    virtual HRESULT GetLogAllErrors(bool& value) = 0;       // 3
    virtual HRESULT GetLogAllWarnings(bool& value) = 0;     // 4
    virtual HRESULT GetLogAllEvents(bool& value) = 0;       // 5
    virtual HRESULT GetLogChangedNames(bool& value) = 0;    // 6
    virtual HRESULT GetLogSkippedTokens(bool& value) = 0;   // 7
    virtual HRESULT SetLogAllErrors(bool value) = 0;        // 8
    virtual HRESULT SetLogAllWarnings(bool value) = 0;      // 9
    virtual HRESULT SetLogAllEvents(bool value) = 0;        // 10
    virtual HRESULT SetLogChangedNames(bool value) = 0;     // 11
    virtual HRESULT SetLogSkippedTokens(bool value) = 0;    // 12
    virtual HRESULT SetDefaults() = 0;                      // 13
};

struct IYZANImporter_Preference : IUnknown {
    static constexpr GUID IID{0xFA5B83B9, 0x700B, 0x44A6, {0x93, 0x41, 0x4F, 0x4B, 0xE6, 0x7E, 0xFA, 0xF1}};
    virtual HRESULT GetImporterOption(IYZANImporter_ImporterOption*& option) = 0;  // 3
    virtual HRESULT GetReportOption(IYZANImporter_ReportOption*& option) = 0;      // 4
    virtual HRESULT SetDefaults() = 0;                                             // 5
    virtual HRESULT LoadPreferences() = 0;                                         // 6
    virtual HRESULT SavePreferences() = 0;                                         // 7
};

struct IYZANImporter_LogReport;

struct IYZANImporter_LogSection : IUnknown {
    static constexpr GUID IID{0xBE0B045F, 0x03B0, 0x4F69, {0xB8, 0xA0, 0x32, 0x49, 0xD6, 0x2F, 0x2D, 0x1E}};
    virtual HRESULT GetLogReport(IYZANImporter_LogReport*& report) = 0;                          // 3
    virtual HRESULT AddSection(const WideString& name, IYZANImporter_LogSection*& section) = 0;  // 4
    virtual HRESULT AddText(uint8_t kind, const WideString& text) = 0;                           // 5
    virtual HRESULT LogNameChange(const WideString& componentName, const WideString& patternName,
                                  const WideString& patternGraphics, const WideString& footprintName) = 0;  // 6
    virtual HRESULT LogSkippedToken(const WideString& token, int32_t line) = 0;                  // 7
    virtual HRESULT AddNote(const WideString& text) = 0;                                         // 8
};

struct IYZANImporter_LogReport : IUnknown {
    static constexpr GUID IID{0x306350D6, 0xF37C, 0x4637, {0xBA, 0xBB, 0x02, 0xAC, 0x40, 0xFD, 0xED, 0xED}};
    virtual HRESULT GetReportOption(IYZANImporter_ReportOption*& option) = 0;                    // 3
    virtual HRESULT GetProjectName(WideString& name) = 0;                                        // 4
    virtual HRESULT SetProjectName(const WideString& name) = 0;                                  // 5
    virtual HRESULT AddSection(const WideString& name, IYZANImporter_LogSection*& section) = 0;  // 6
    virtual HRESULT AddNote(const WideString& text) = 0;                                         // 7
    virtual HRESULT SaveToFile(const WideString& fileName, bool& saved) = 0;                     // 8
    virtual HRESULT ShowInMessages() = 0;                                                        // 9
    virtual HRESULT GetObject(void*& object) = 0;                                             // 10
};

struct IYZANImporter_PCBExample : IUnknown {
    static constexpr GUID IID{0xF89E3EC7, 0x2C4A, 0x4EFA, {0x9F, 0xE4, 0x86, 0xB4, 0xD6, 0xCD, 0x83, 0x71}};
    virtual HRESULT GetComponentName(WideString& name) = 0;   // 3
    virtual HRESULT GetPatternName(WideString& name) = 0;     // 4
    virtual HRESULT GetPatternGraphics(WideString& name) = 0; // 5
};

struct IYZANImporter_SCHExample : IUnknown {
    static constexpr GUID IID{0x2ED791BC, 0x6D45, 0x4C52, {0xBA, 0xEE, 0x0E, 0xD1, 0x66, 0x80, 0x01, 0xF7}};
    virtual HRESULT GetComponentName(WideString& name) = 0;           // 3
    virtual HRESULT GetSymbolNames(WideString& names) = 0;            // 4
    virtual HRESULT GetNewComponentName(WideString& name) = 0;        // 5
    virtual HRESULT SetComponentName(const WideString& name) = 0;     // 6
    virtual HRESULT SetSymbolNames(const WideString& names) = 0;      // 7
    virtual HRESULT SetNewComponentName(const WideString& name) = 0;  // 8
};

struct IYZANImporter_AsciiFile : IUnknown {
    static constexpr GUID IID{0x86B86A38, 0x3834, 0x465C, {0x98, 0xA2, 0x6C, 0xE7, 0xFF, 0x12, 0x38, 0xD5}};
    virtual HRESULT GetFileName(WideString& name) = 0;                                   // 3
    virtual HRESULT GetDocumentKind(uint8_t& kind) = 0;                                  // 4
    virtual HRESULT GetItemCount(int32_t& count) = 0;                                    // 5
    virtual HRESULT GetItem(int32_t index, WideString& name) = 0;                        // 6
    virtual HRESULT GetImporterOption(IYZANImporter_ImporterOption*& option) = 0;        // 7
    virtual HRESULT GetExample1(IYZANImporter_PCBExample*& example) = 0;                 // 8
    virtual HRESULT GetExample2(IYZANImporter_PCBExample*& example) = 0;                 // 9
    virtual HRESULT GetExample3(IYZANImporter_PCBExample*& example) = 0;                 // 10
    virtual HRESULT Analyze(IHandler_Status* status) = 0;                                // 11
    virtual HRESULT Import(IHandler_Status* status, IYZANImporter_LogSection* logSection, const WideString& folder,
                           IProject* project) = 0;                                       // 12
    virtual HRESULT Clone(IYZANImporter_AsciiFile*& file) = 0;                           // 13
    virtual HRESULT GetObject(void*& object) = 0;                                     // 14
    virtual HRESULT GetAsciiFileName(WideString& name) = 0;                              // 15
};


// The file kinds: a design or library file with its layer map, a design,
// a netlist, the schematic loader's design file.
struct IYZANImporter_LayerMapFile : IYZANImporter_AsciiFile {
    static constexpr GUID IID{0x16AF863B, 0xAD3B, 0x463F, {0x85, 0x24, 0x40, 0xEB, 0xA4, 0x79, 0xE1, 0xB1}};
    virtual HRESULT GetLayerMap(IUnknown*& map) = 0;  // 16: the file's IYZANLayerMap
};
// A library file: its layer map and the symbol examples.
struct IYZANImporter_LIAFile : IYZANImporter_LayerMapFile {
    static constexpr GUID IID{0x1716518D, 0x4A39, 0x4A36, {0x9D, 0xDA, 0x1D, 0x27, 0x9E, 0xE7, 0x5D, 0x68}};
    virtual HRESULT GetSCHExample1(IYZANImporter_SCHExample*& example) = 0;  // 17
    virtual HRESULT GetSCHExample2(IYZANImporter_SCHExample*& example) = 0;  // 18
    virtual HRESULT GetSCHExample3(IYZANImporter_SCHExample*& example) = 0;  // 19
    virtual HRESULT ResetAnalysis() = 0;                                     // 20
};
struct IYZANImporter_PCBFile : IYZANImporter_LayerMapFile {
    static constexpr GUID IID{0x143D441C, 0x8C9E, 0x4C90, {0x8E, 0xC2, 0x77, 0xD9, 0x16, 0x61, 0x7D, 0x50}};
};
struct IYZANImporter_NetlistFile : IYZANImporter_AsciiFile {
    static constexpr GUID IID{0xE6248F3B, 0x3C8B, 0x4788, {0xBA, 0x05, 0x69, 0x30, 0x28, 0xEF, 0x5C, 0x6B}};
};
struct IYZANImporter_SCHFile : IYZANImporter_AsciiFile {
    static constexpr GUID IID{0xDA5CBD1E, 0x254D, 0x4677, {0x88, 0x81, 0xCE, 0x41, 0x4B, 0x05, 0x3F, 0x99}};
};

// The light netlist tree of a file.
struct IYZANImporter_BasicObject : IUnknown {
    static constexpr GUID IID{0x7D636477, 0xFDB3, 0x4655, {0xA4, 0x68, 0xE8, 0x52, 0x8E, 0x0C, 0xA1, 0x5E}};
    virtual HRESULT GetObject(void*& object) = 0;  // 3
};
struct IYZANImporter_FileNode : IYZANImporter_BasicObject {
    static constexpr GUID IID{0x950A9A4E, 0x8D54, 0x4524, {0x97, 0x38, 0x47, 0x35, 0x52, 0x72, 0xD2, 0x01}};
    virtual HRESULT GetSourceLine(int32_t& line) = 0;  // 4
};
struct IYZANImporter_Attr : IYZANImporter_FileNode {
    static constexpr GUID IID{0x00D896A7, 0xB222, 0x418B, {0x81, 0x4A, 0xB4, 0x45, 0xC9, 0x76, 0xCD, 0xE9}};
    virtual HRESULT GetName(WideString& name) = 0;    // 5
    virtual HRESULT GetValue(WideString& value) = 0;  // 6
};
struct IYZANImporter_CompInst : IYZANImporter_FileNode {
    static constexpr GUID IID{0xB97B82A3, 0x579F, 0x4890, {0x86, 0xA6, 0x45, 0x3F, 0xCA, 0x58, 0x5B, 0x98}};
    virtual HRESULT GetName(WideString& name) = 0;                                // 5
    virtual HRESULT GetOriginalName(WideString& name) = 0;                        // 6
    virtual HRESULT GetValue(WideString& value) = 0;                              // 7
    virtual HRESULT GetAttrCount(int32_t& count) = 0;                             // 8
    virtual HRESULT GetAttr(int32_t index, IYZANImporter_Attr*& attr) = 0;        // 9
    virtual HRESULT FindAttr(const WideString& name, IYZANImporter_Attr*& attr) = 0;  // 10
};
// Nodes and nets share one identifier: a node answers the node operations,
// a net the net operations.
constexpr GUID IID_YZANImporter_NodeOrNet{0x84D0E3D7, 0x33D3, 0x4020, {0xB0, 0xC4, 0x76, 0x6E, 0xA7, 0x89, 0x55, 0xA1}};
struct IYZANImporter_Node : IYZANImporter_FileNode {
    static constexpr GUID IID = IID_YZANImporter_NodeOrNet;
    virtual HRESULT GetComponent(WideString& designator) = 0;  // 5
    virtual HRESULT GetPin(WideString& designator) = 0;        // 6
};
struct IYZANImporter_Net : IYZANImporter_FileNode {
    static constexpr GUID IID = IID_YZANImporter_NodeOrNet;
    virtual HRESULT GetName(WideString& name) = 0;                          // 5
    virtual HRESULT GetNodeCount(int32_t& count) = 0;                       // 6
    virtual HRESULT GetNode(int32_t index, IYZANImporter_Node*& node) = 0;  // 7
    virtual HRESULT GetAttrCount(int32_t& count) = 0;                       // 8
    virtual HRESULT GetAttr(int32_t index, IYZANImporter_Attr*& attr) = 0;  // 9
};
struct IYZANImporter_NetClass : IYZANImporter_FileNode {
    static constexpr GUID IID{0xAC70B828, 0x997E, 0x48BC, {0xAB, 0xC3, 0xFD, 0xB2, 0xAF, 0xCF, 0x82, 0x48}};
    virtual HRESULT GetName(WideString& name) = 0;                     // 5
    virtual HRESULT GetNetCount(int32_t& count) = 0;                   // 6
    virtual HRESULT GetNetName(int32_t index, WideString& name) = 0;   // 7
};
struct IYZANImporter_Netlist : IYZANImporter_FileNode {
    static constexpr GUID IID{0x9A89368F, 0x0C08, 0x4A70, {0xA2, 0x6D, 0x31, 0xCC, 0xA8, 0x66, 0x46, 0xAA}};
    virtual HRESULT GetCompInstCount(int32_t& count) = 0;                                      // 5
    virtual HRESULT GetCompInst(int32_t index, IYZANImporter_CompInst*& inst) = 0;             // 6
    virtual HRESULT GetNetCount(int32_t& count) = 0;                                           // 7
    virtual HRESULT GetNet(int32_t index, IYZANImporter_Net*& net) = 0;                        // 8
    virtual HRESULT GetNetClassCount(int32_t& count) = 0;                                      // 9
    virtual HRESULT GetNetClass(int32_t index, IYZANImporter_NetClass*& netClass) = 0;         // 10
    virtual HRESULT FindCompInst(const WideString& name, IYZANImporter_CompInst*& inst) = 0;   // 11
    virtual HRESULT FindNet(const WideString& name, IYZANImporter_Net*& net) = 0;              // 12
    virtual HRESULT FindNetClass(const WideString& name, IYZANImporter_NetClass*& netClass) = 0;  // 13
};
struct IYZANImporter_AsciiFileStructure : IYZANImporter_BasicObject {
    static constexpr GUID IID{0x494032CE, 0x9174, 0x46D7, {0x89, 0x16, 0x66, 0x24, 0x33, 0x7F, 0x63, 0x41}};
    virtual HRESULT GetNetlist(IYZANImporter_Netlist*& netlist) = 0;  // 4
};

// The services of the Y-ZAN PCB plug-in's server module "LoadYZANPCB".
struct IYZANImporter_ServerInterface : IUnknown {
    static constexpr GUID IID{0x5FED6F79, 0xCF21, 0x488A, {0xA4, 0x2E, 0xFA, 0xBA, 0x50, 0x5F, 0x70, 0xD9}};
    virtual HRESULT GetPreference(IYZANImporter_Preference*& preference) = 0;                            // 3
    virtual HRESULT NewStatusHandler(IHandler_Status*& handler) = 0;                                     // 4
    virtual HRESULT NewLogReport(const WideString& projectName, IYZANImporter_LogReport*& report) = 0;   // 5
    virtual HRESULT FreeLogReport(IYZANImporter_LogReport*& report) = 0;                                 // 6
    virtual HRESULT NewAsciiFileStructure(const WideString& fileName,
                                          IYZANImporter_AsciiFileStructure*& structure) = 0;             // 7
    virtual HRESULT IsValidFile(const WideString& fileName, bool& valid) = 0;                            // 8
    virtual HRESULT ConstructAsciiFile(const WideString& fileName, IYZANImporter_AsciiFile*& file) = 0;  // 9
    virtual HRESULT DestroyAsciiFile(IYZANImporter_AsciiFile*& file) = 0;                                // 10
    virtual HRESULT ObjectSupports(void* object, REFIID iid, IUnknown*& intf, bool& supported) = 0;      // 11
    virtual HRESULT FreeObject(IYZANImporter_BasicObject*& object) = 0;                                  // 12
    virtual HRESULT GetBinaryFileInfo(const char* fileName, uint8_t& kind, uint8_t& format, bool& known) = 0;  // 13
    virtual HRESULT TranslateBinToAscii(const char* source, const char* destination, bool& done) = 0;    // 14
};

// Bastion's server through the host: asked for by name, started when it
// does not answer yet; empty without a host or when it neither answers nor
// starts. Nothing is cached.
ComPtr<IYZANImporter_ServerInterface> GetYZANImporterServer();

// Name-part kinds of a footprint-name pattern.
constexpr uint8_t cNamePartNone = 0;
constexpr uint8_t cNamePartComponent = 1;
constexpr uint8_t cNamePartPattern = 2;
constexpr uint8_t cNamePartGraphics = 3;

extern const char* const NamePartNames[4];
extern const char* const OutputLibraryTypeNames[3];
extern const char* const LayerTypeNames[4];

// The index of the first output library type named text (ASCII case
// ignored); 0 when none is.
uint8_t OutputLibraryTypeIndex(const AnsiString& text);

// A free temporary file name for the ASCII translation of a binary file:
// the temporary folder + the file name without its last extension +
// ".ascii" + the first number n whose file does not exist. Nothing is made.
AnsiString MakeAsciiFileName(const AnsiString& fileName);

// Pad stacks of the PCB object model. ClassifyLayerValues walks the top,
// middle and bottom signal layers of the set and answers 0 when one value
// holds on all of them, 1 when only top, middle and bottom differ, 2 when
// the middle layers differ among themselves (a value never read counts 0).
int32_t ClassifyLayerValues(IPCB_LayerSet* layerSet, const std::function<int32_t(TV7_Layer)>& getter);
// The same over the layers of a list, in its order.
int32_t ClassifyLayerValues(const std::vector<TV7_Layer>& layers, const std::function<int32_t(TV7_Layer)>& getter);
// The layers of a set, in the order its iterator gives them.
std::vector<TV7_Layer> LayersOfSet(IPCB_LayerSet* layerSet);
// The stack mode of a pad from its per-layer X size, Y size, shape and
// corner radius (2 when any gives 2, else 1 when any gives 1, else 0), and
// of a via from its per-layer size; the layers of the set in its order, or
// of the list in its order.
void SetPadStackMode(IPCB_PadEx* pad, IPCB_LayerSet* layerSet);
void SetPadStackMode(IPCB_PadEx* pad, const std::vector<TV7_Layer>& layers);
void SetViaStackMode(IPCB_Via* via, IPCB_LayerSet* layerSet);
void SetViaStackMode(IPCB_Via* via, const std::vector<TV7_Layer>& layers);
