// What Palisade and the two OrCAD loader libraries say to each other: the
// interfaces Palisade hands to the loaders (string lists, the OrCAD view of a
// layer mapping, the import options), the OrCAD view of an importer file and
// of the controller, and the shapes of the twelve loader entries.
//
// Pergola reads Capture designs (.DSN) and design libraries (.OLB), Trellis
// reads Layout boards (.MAX) and PCB libraries (.LLB). Both are found in the
// host's System folder and bound by name; an entry a loader does not export
// stays unbound. No entry may let an exception escape.
//
// Like RT_Importer.h this header needs nothing but the COM basics, so that
// the loaders can include it without linking the framework.
#pragma once

#include <cstdint>

#include "RT_Importer.h"

// OrCAD document kinds; the same numbers travel through IOrcadFile GetKind.
constexpr uint8_t cOrcadKindDSN = 0;
constexpr uint8_t cOrcadKindOLB = 1;
constexpr uint8_t cOrcadKindMAX = 2;
constexpr uint8_t cOrcadKindLLB = 3;

// The loader libraries' file names in the System folder.
constexpr const char* cPergolaLibrary = "Pergola.dll";
constexpr const char* cTrellisLibrary = "Trellis.dll";

// A list of lines the loaders append to (outputs, PSpice model names).
struct IStringsWrapper : IUnknown {
    static constexpr GUID IID{0x84294467, 0x3676, 0x4E16, {0xBD, 0xC4, 0xBD, 0x9B, 0x1F, 0xD6, 0xC9, 0xDB}};
    virtual HRESULT GetCount(int32_t& count) = 0;                          // 3
    virtual HRESULT Get(int32_t index, WideString& text) = 0;              // 4
    virtual HRESULT Put(int32_t index, const WideString& text) = 0;        // 5
    virtual HRESULT Add(const WideString& text, int32_t& index) = 0;       // 6
};

// OrCAD layer types.
constexpr uint8_t cOrcadLayerRouting = 0;
constexpr uint8_t cOrcadLayerPlane = 1;
constexpr uint8_t cOrcadLayerDocumentation = 2;
constexpr uint8_t cOrcadLayerJumper = 3;
constexpr uint8_t cOrcadLayerDrill = 4;
constexpr uint8_t cOrcadLayerUnused = 5;

// A layer mapping with the OrCAD layer's number and type; the mappings of
// the layer map Trellis receives answer it through QueryInterface.
struct IOrcadLayerMapping : ILayerMapping {
    static constexpr GUID IID{0xE8A53815, 0x2F75, 0x43C2, {0x95, 0xBD, 0x24, 0xA1, 0xAA, 0x77, 0x57, 0x13}};
    virtual HRESULT GetOrcadLayerNumber(int32_t& number) = 0;  // 10
    virtual HRESULT GetOrcadLayerType(uint8_t& type) = 0;      // 11
    virtual HRESULT SetOrcadLayerNumber(int32_t number) = 0;   // 12
    virtual HRESULT SetOrcadLayerType(uint8_t type) = 0;       // 13
};

// The options an import runs with, as the loaders read them. Lengths are
// host coordinates (1/10000 mil); the layer is a host layer value.
struct IOrcadImporterOption : IUnknown {
    static constexpr GUID IID{0x6DCF5C5A, 0xE2AE, 0x4CE7, {0x96, 0x34, 0x6B, 0x64, 0xF9, 0x58, 0x1B, 0x75}};
    virtual HRESULT GetStripTitleBlocks(bool& value) = 0;                            // 3
    virtual HRESULT GetEnabledSCHTitleBlocks(bool& value) = 0;                       // 4
    virtual HRESULT GetSCHTitleBlockStyle(int32_t& value) = 0;                       // 5  0 Standard, 1 ANSI
    virtual HRESULT GetAutopositionParameters(bool& value) = 0;                      // 6
    virtual HRESULT GetUnmarkManualParameters(bool& value) = 0;                      // 7
    virtual HRESULT GetPinToPinSpacing(int32_t& value) = 0;                          // 8
    virtual HRESULT GetResizeSheet(bool& value) = 0;                                 // 9
    virtual HRESULT GetImportJunctionType(uint8_t& value) = 0;                       // 10 0 cross only, 1 all
    virtual HRESULT GetConvertOrcadShapes(bool& value) = 0;                          // 11
    virtual HRESULT GetUseOrcadPCBColour(bool& value) = 0;                           // 12
    virtual HRESULT GetImportSolderMaskRules(bool& value) = 0;                       // 13
    virtual HRESULT GetImportSolderPasteRules(bool& value) = 0;                      // 14
    virtual HRESULT GetImportFreeViasAsVias(bool& value) = 0;                        // 15
    virtual HRESULT GetAllowViaUnderPad(bool& value) = 0;                            // 16
    virtual HRESULT GetSuppressOnlineDRC(bool& value) = 0;                           // 17
    virtual HRESULT GetPSpiceModelDirectoryCount(int32_t& count) = 0;                // 18
    virtual HRESULT GetConvertPlacementOutline(bool& value) = 0;                     // 19
    virtual HRESULT GetPlacementOutlineLayer(int32_t& layer) = 0;                    // 20
    virtual HRESULT GetPlacementOutlineLineWidth(int32_t& width) = 0;                // 21
    virtual HRESULT GetPSpiceModelDirectory(int32_t index, WideString& folder) = 0;  // 22
    virtual HRESULT SetStripTitleBlocks(bool value) = 0;                             // 23
    virtual HRESULT SetEnabledSCHTitleBlocks(bool value) = 0;                        // 24
    virtual HRESULT SetSCHTitleBlockStyle(int32_t value) = 0;                        // 25
    virtual HRESULT SetAutopositionParameters(bool value) = 0;                       // 26
    virtual HRESULT SetUnmarkManualParameters(bool value) = 0;                       // 27
    virtual HRESULT SetPinToPinSpacing(int32_t value) = 0;                           // 28
    virtual HRESULT SetResizeSheet(bool value) = 0;                                  // 29
    // Stores the low byte.
    virtual HRESULT SetImportJunctionType(int32_t value) = 0;                        // 30
    virtual HRESULT SetConvertOrcadShapes(bool value) = 0;                           // 31
    // Every option to its default, the default model folder included.
    virtual HRESULT Reset() = 0;                                                     // 32
    virtual HRESULT ClearPSpiceModelDirectories() = 0;                               // 33
    virtual HRESULT AddPSpiceModelDirectory(const WideString& folder) = 0;           // 34
};

// An OrCAD importer file.
struct IOrcadFile : IImporterFile {
    static constexpr GUID IID{0xB21C9A25, 0x7034, 0x4AB3, {0x93, 0x6B, 0x6D, 0xF9, 0xD4, 0x34, 0x4F, 0xDB}};
    virtual HRESULT GetKind(uint8_t& kind) = 0;                        // 10
    // The file's own options: changes made before Import are used by it.
    virtual HRESULT GetOption(IOrcadImporterOption*& option) = 0;      // 11
    virtual HRESULT GetRequiredModelCount(int32_t& count) = 0;         // 12
    // Whether the import met parts with simulation templates.
    virtual HRESULT GetImportFlag(bool& flag) = 0;                     // 13
};

// The OrCAD controller: the importer controller and one more operation.
struct IOrcadImporterController : IImporterController {
    static constexpr GUID IID{0x730B42A1, 0x0DC1, 0x4FF5, {0xB0, 0x68, 0x12, 0x4D, 0xD3, 0x11, 0x8F, 0x6A}};
    // Imports one file into folder for the workspace's current project,
    // without any user interface; message tells why a file was refused.
    virtual HRESULT ImportFileToFolder(const WideString& fileName, const WideString& folder,
                                       WideString& message) = 0;  // 15
};

// ---------------------------------------------------------------------------
// Loader entries, exported under these names:
//   Pergola: IsValidDSN, IsValidOLB, AnalyzeDSN, AnalyzeOLB, ImportDSN, ImportOLB,
//            and DescribeRefusal
//   Trellis: IsValidMAX, IsValidLLB, AnalyzeMAX, AnalyzeLLB, ImportMAX, ImportLLB

// True when the loader reads the file as its kind.
using TOrcadIsValid = bool (*)(const WideString& path);
// Pergola: why a file of its kinds that the validity test refused is not
// read (a header version it does not know), in one line; false and an
// empty reason when there is nothing to say beyond "not recognised".
using TOrcadDescribeRefusal = bool (*)(const WideString& path, WideString& reason);
// Pergola: appends the documents an import makes to outputs and the PSpice
// models needed to models; answers the validity test.
using TOrcadAnalyzeCapture = bool (*)(const WideString& path, IHandler_Status* status, IStringsWrapper* outputs,
                                      IStringsWrapper* models);
// Pergola: makes the documents in folder (and adds them to project when
// given), writes its messages into logSection; flag tells whether parts with
// simulation templates were imported.
using TOrcadImportCapture = void (*)(const WideString& path, IOrcadImporterOption* option, IHandler_Status* status,
                                     ILogSection* logSection, const WideString& folder, IProject* project,
                                     bool& flag);
// Trellis: fills layerMap with the file's layers and appends the document an
// import makes to outputs; answers the validity test.
using TOrcadAnalyzePCB = bool (*)(const WideString& path, IHandler_Status* status, ILayerMap* layerMap,
                                  IStringsWrapper* outputs);
// Trellis: makes the board or PCB library in folder with the layer map.
using TOrcadImportPCB = void (*)(const WideString& path, IOrcadImporterOption* option, ILayerMap* layerMap,
                                 IHandler_Status* status, ILogSection* logSection, const WideString& folder,
                                 IProject* project);
