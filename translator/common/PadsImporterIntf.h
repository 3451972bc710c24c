// The PADS importer's own interfaces, for the Import Wizard and Parapet:
// a PADS importer file (its kind, its options and its layer table) and the
// PADS option set (thirteen options read in slots 3-15 and written in 16-28;
// a locked option keeps its value).
#pragma once

#include <cstdint>

#include "RT_Importer.h"

struct IPADSImporterOption : IUnknown {
    static constexpr GUID IID{0x93955237, 0x717A, 0x48BE, {0xB0, 0x65, 0x8C, 0xA2, 0xAA, 0xC7, 0xDE, 0x6D}};
    virtual HRESULT GetImportClearanceRules(bool& v) = 0;              // 3
    virtual HRESULT GetImportRoutingRules(bool& v) = 0;                // 4
    virtual HRESULT GetImportHighSpeedRules(bool& v) = 0;              // 5
    virtual HRESULT GetAddMissingVia(bool& v) = 0;                     // 6
    virtual HRESULT GetPadMidValuesToLargest(bool& v) = 0;             // 7
    virtual HRESULT GetGenerateTeardrops(bool& v) = 0;                 // 8
    virtual HRESULT GetGenerateRulesForThermals(bool& v) = 0;          // 9
    virtual HRESULT GetChangeLayerNames(bool& v) = 0;                  // 10
    virtual HRESULT GetImportPlacementKeepOuts(bool& v) = 0;           // 11
    virtual HRESULT GetImportCopperAndTraceKeepOuts(bool& v) = 0;      // 12
    virtual HRESULT GetImportCopperPourAndPlaneKeepOuts(bool& v) = 0;  // 13
    virtual HRESULT GetPlanePullbackDistance(int32_t& v) = 0;          // 14
    virtual HRESULT GetRebuildAllPlanes(bool& v) = 0;                  // 15
    virtual HRESULT SetImportClearanceRules(bool v) = 0;               // 16
    virtual HRESULT SetImportRoutingRules(bool v) = 0;                 // 17
    virtual HRESULT SetImportHighSpeedRules(bool v) = 0;               // 18
    virtual HRESULT SetAddMissingVia(bool v) = 0;                      // 19
    virtual HRESULT SetPadMidValuesToLargest(bool v) = 0;              // 20
    virtual HRESULT SetGenerateTeardrops(bool v) = 0;                  // 21
    virtual HRESULT SetGenerateRulesForThermals(bool v) = 0;           // 22
    virtual HRESULT SetChangeLayerNames(bool v) = 0;                   // 23
    virtual HRESULT SetImportPlacementKeepOuts(bool v) = 0;            // 24
    virtual HRESULT SetImportCopperAndTraceKeepOuts(bool v) = 0;       // 25
    virtual HRESULT SetImportCopperPourAndPlaneKeepOuts(bool v) = 0;   // 26
    virtual HRESULT SetPlanePullbackDistance(int32_t v) = 0;           // 27
    virtual HRESULT SetRebuildAllPlanes(bool v) = 0;                   // 28
};

struct IPADSFile : IImporterFile {
    static constexpr GUID IID{0x9CE81000, 0x5E87, 0x4F41, {0x9D, 0xE1, 0xAC, 0x18, 0x86, 0x38, 0x73, 0x37}};
    virtual HRESULT GetFileKind(uint8_t& kind) = 0;                           // 10
    virtual HRESULT GetImporterOption(IPADSImporterOption*& option) = 0;      // 11
    // One mapping per table entry (entry 0 included): its number as the
    // name, the host layer of the entry.
    virtual HRESULT CopyLayerTable(ILayerMap* layerMap) = 0;                  // 12
};

// The captions of the PADS PCB options on the wizards' pages, in the order
// of their boxes (the order the options are handed to the PADS files).
constexpr const char* cPadsBoardOptionCaptions[11] = {
    "Import Cle&arance Rules",
    "Import Ro&uting Rules",
    "Import Hi&gh Speed Rules",
    "Add M&issing Via On Route Layer Change",
    "Generate &Teardrops",
    "Generate Rules For Ther&mals In Pad Stacks",
    "Cha&nge Attributes For Used Layers",
    "Import &Placement Keep-Outs As Rooms",
    "Import Trace && &Copper Keep-Outs As Cut-Out Regions",
    "Import Copper P&our && Plane Keep-Outs As Cut-Out Regions",
    "&Rebuild All Internal Panes",
};
