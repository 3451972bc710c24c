// One host sheet filled from one Capture page: wires, buses and their net
// names and junctions, bus entries, ports, off-page connectors and power
// symbols (chosen by their symbol names), parts and title blocks placed from
// the imported library, hierarchical blocks with their pins as sheet
// symbols and sheet entries, and the page graphics. The junctions are
// reconciled with the host's own once the connecting objects are placed.
#pragma once

#include <map>
#include <set>
#include <tuple>

#include "PSpiceModelImport.h"
#include "PageNameManager.h"
#include "SCHBaseImport.h"

// The components of the imported library as the host loads them, each
// loaded once and kept unplaced: a placement takes a copy. The host would
// otherwise read the whole library file again for every placed part. A
// name the library lacks is asked again each time (the host says so each
// time).
class TSCHLibraryComponents {
public:
    explicit TSCHLibraryComponents(const AnsiString& libraryFileName) : FLibraryFileName(libraryFileName) {}
    ~TSCHLibraryComponents();
    TSCHLibraryComponents(const TSCHLibraryComponents&) = delete;
    TSCHLibraryComponents& operator=(const TSCHLibraryComponents&) = delete;

    // A new free component of that library reference, or none.
    ComPtr<ISch_Component> Place(const AnsiString& componentName);
    // Library loads asked of the host so far.
    int32_t LoadCount() const { return FLoads; }

private:
    AnsiString FLibraryFileName;
    std::map<AnsiString, ComPtr<ISch_Component>> FLoaded;
    int32_t FLoads = 0;
};

class TSCHPageImporter : public TSCHCommonImporter {
public:
    // Without library components of the design's import, each placement
    // loads its component from the library file.
    TSCHPageImporter(TDboDesign* design, ISch_Document* sheet, TDboPage* page, IOrcadImporterOption* options,
                     ILogSection* designLog, const AnsiString& libraryFileName, TPageNameManager* pageNames,
                     TPSpiceModelImportManager* models, TSCHLibraryComponents* libraryComponents = nullptr);

    void Import() override;
    int32_t ConvertX(int32_t x) override;
    int32_t ConvertY(int32_t y) override;

    virtual void ImportWireJunctions(TDboWireBus& record, TSchObjectList& made);
    virtual void ImportWireLabels(TDboWireBus& record);
    virtual ComPtr<ISch_BasicContainer> ImportSheetEntry(TDboHierarchicalBlock& block, TDboPin& pin);
    virtual void ImportSheetEntries(TDboHierarchicalBlock& block, ISch_BasicContainer* symbol);
    virtual ComPtr<ISch_BasicContainer> ImportBookMark(TDboBookMark& record);
    virtual void ImportPart(TDboPart& record);
    virtual ComPtr<ISch_BasicContainer> ImportHierarchicalBlock(TDboHierarchicalBlock& record);
    virtual ComPtr<ISch_BasicContainer> ImportWire(TDboWireBus& record);
    virtual ComPtr<ISch_BasicContainer> ImportBus(TDboWireBus& record);
    virtual ComPtr<ISch_BasicContainer> ImportPort(TDboPort& record);
    virtual ComPtr<ISch_BasicContainer> ImportOffPageConnector(TDboOffPage& record);
    virtual ComPtr<ISch_BasicContainer> ImportPowerPort(TDboPower& record);
    virtual ComPtr<ISch_BasicContainer> ImportDRCMark(TDboDRCMark& record);
    virtual ComPtr<ISch_BasicContainer> ImportBusEntry(TDboBusEntry& record);
    virtual void ImportTitleBlock(TDboTitleBlock& record);

    bool PSpiceData() const { return FPSpiceData; }
    ISch_Document* Sheet() const { return FSheet.get(); }
    ILogSection* SheetLog() const { return FLog.get(); }

    // The style of a known port symbol by rotation; 0 for any other.
    static int32_t PortStyleFromSymbol(int rotation, const AnsiString& symbolName);
    // The sheet entry's (u, v) from its offsets by block rotation and mirror.
    static void SheetEntryPosition(int rotation, int mirror, int32_t x, int32_t y, int32_t rx, int32_t ry,
                                   int32_t& u, int32_t& v);

private:
    void ImportObjectList(TDboStorableList& list);
    ComPtr<ISch_BasicContainer> ImportRecord(TDboStorableObject* record);
    void ProcessHostJunctions();
    ComPtr<ISch_Component> PlaceLibraryComponent(const AnsiString& componentName);
    ComPtr<ISch_BasicContainer> ImportWireBus(TDboWireBus& record, int32_t kind, int32_t lineWidth);
    void PlaceUnknownPort(TDboPort& record, ISch_Port* port);
    // Places the object by the first pin of its symbol's view; false when
    // the symbol has no view or no pins.
    bool PlaceAtSymbolHotSpot(TDboPortInst& record, ISch_Label* object);
    void ImportPartPSpiceData(TDboPart& record, ISch_Component* component);
    // Body offsets of a placed component: from its bounds, replaced by the
    // library's markers; false when a marker could not be read.
    bool ReadBodyOffsets(ISch_Component* component, const AnsiString& suffix, bool needMarker, int32_t& w,
                         int32_t& h);
    void SetColor(ISch_GraphicalObject* object, int index);
    AnsiString Location(int32_t x, int32_t y) const;
    int32_t SheetGrid() const;

    ComPtr<ISch_Document> FSheet;
    TDboPage* FPage;
    AnsiString FLibraryFileName;
    TPageNameManager* FPageNames;
    TPSpiceModelImportManager* FModels;
    TSCHLibraryComponents* FLibraryComponents;  // not owned; may be null
    bool FPSpiceData = false;
    int32_t FGrid = 0, FMargin = 0, FHeight = 0;
    // The places (and whether of a bus) of the junctions made so far.
    std::set<std::tuple<int32_t, int32_t, bool>> FJunctionsMade;
};

// The value of the first property of exactly that name, else the shown text
// of a visible one, else empty.
AnsiString FindPropertyValue(const AnsiString& name, TDboBaseObject& record);
