// Views, pages and the placed objects that carry properties: the view
// directory and the storages behind it, the schematic and page records,
// parts, hierarchical blocks, ports, powers, off-page connectors and title
// blocks.
#pragma once

#include <vector>

#include "DboBaseObjects.h"
#include "DboGraphics.h"
#include "DboSymbols.h"
#include "DboWires.h"

// The common head of placed symbols. Each class knows these fields under its
// own names (see the references in the subclasses).
class TDboPlacedObject : public TDboBaseObject {
public:
    explicit TDboPlacedObject(TDboBaseDesign* design) : TDboBaseObject(design) {}
    DBO_CLASS(TDboPlacedObject)

    int16_t NameIdx = 0;
    int16_t SrcLibIdx = 0;
    int32_t HeadA = 0;  // the first 32-bit field of the head
    AnsiString SymName;
    int32_t HeadB = 0;
    int32_t HeadC = 0;
    int16_t HeadHeight = 0;
    int16_t HeadWidth = 0;
    int16_t LocationX = 0;
    int16_t LocationY = 0;
    int16_t ID2 = 0;

protected:
    struct THeadNames {
        const char* name;
        const char* srcLib;
        const char* a;
        const char* symName;
        const char* b;
        const char* c;
        const char* height;
        const char* width;
    };
    virtual THeadNames HeadNames() const = 0;
    void Fields(TDboFields& f) override;
    virtual void HeadVisibleProperties(TDboFields& f) { VisiblePropertiesField(f); }
    virtual void TailFields(TDboFields& f) {}
};

class TDboTitleBlock : public TDboPlacedObject {
public:
    explicit TDboTitleBlock(TDboBaseDesign* design);
    DBO_CLASS(TDboTitleBlock)
    void SetNameIdx(int16_t index) { TBName = index; }
    void SetSourceLibrary(const AnsiString& path) { SrcLib = Lib()->AddString(path); }

    int16_t& TBName = NameIdx;
    int16_t& SrcLib = SrcLibIdx;
    int32_t& DesignModifyTime = HeadA;
    int32_t& SearchIndex = HeadB;
    int32_t& Unknown1 = HeadC;
    int16_t& Height = HeadHeight;
    int16_t& Width = HeadWidth;
    uint8_t Unknown2[13] = {};

protected:
    THeadNames HeadNames() const override;
    void TailFields(TDboFields& f) override;
};

// Ports, powers and off-page connectors on a page.
class TDboPortInst : public TDboPlacedObject {
public:
    explicit TDboPortInst(TDboBaseDesign* design, uint8_t code, int16_t id2);
    DBO_CLASS(TDboPortInst)
    AnsiString GetName() const { return Lib()->StringOfRef(PortNameIdx); }
    void SetName(const AnsiString& name) { PortNameIdx = Lib()->AddString(name); }
    AnsiString GetSourceLibrary() const { return Lib()->StringOfRef(SrcLibIdx); }
    void SetSourceLibrary(const AnsiString& path) { SrcLibIdx = Lib()->AddString(path); }

    int16_t& PortNameIdx = NameIdx;
    int32_t& Unknown = HeadA;
    int32_t& Unknown1 = HeadB;
    int32_t& Unknown2 = HeadC;
    int16_t& Height = HeadHeight;
    int16_t& Width = HeadWidth;
    int32_t Unknown3 = 0;
    int16_t Unknown4 = 0;

protected:
    THeadNames HeadNames() const override;
    // Read and written as a plain list; every entry shows the port's name.
    void HeadVisibleProperties(TDboFields& f) override;
    void TailFields(TDboFields& f) override;
};

class TDboPort : public TDboPortInst {
public:
    explicit TDboPort(TDboBaseDesign* design);
    DBO_CLASS(TDboPort)
    // After reading: 30 wide, 20 high, and the location moved by the rotation.
    void Read(TDboIStream& stream) override;
    int32_t PortType = 0;

protected:
    void TailFields(TDboFields& f) override;
};

class TDboPower : public TDboPortInst {
public:
    explicit TDboPower(TDboBaseDesign* design);
    DBO_CLASS(TDboPower)
};

class TDboOffPage : public TDboPortInst {
public:
    explicit TDboOffPage(TDboBaseDesign* design);
    DBO_CLASS(TDboOffPage)
};

class TDboPart : public TDboPlacedObject {
public:
    explicit TDboPart(TDboBaseDesign* design);
    DBO_CLASS(TDboPart)
    AnsiString GetDesignator() const { return DesignatorStr; }
    void SetDesignator(const AnsiString& text) { DesignatorStr = text; }
    AnsiString GetValue() const { return Lib()->StringOfRef(ValueIdx); }
    void SetValue(const AnsiString& text) { ValueIdx = Lib()->AddString(text); }
    AnsiString GetSourceLibrary() const { return Lib()->StringOfRef(SrcLibIdx); }
    void SetSourceLibrary(const AnsiString& path) { SrcLibIdx = Lib()->AddString(path); }
    AnsiString GetImplementationPath() const { return Lib()->StringOfRef(ImplementationPathIdx); }
    AnsiString GetImplementation() const { return Lib()->StringOfRef(ImplementationIdx); }
    int GetImplementationType() const { return (Flags >> 2) & 7; }
    bool GetFlag8000() const { return Flags & 0x8000; }
    void SetFlag8000(bool on) {
        Flags = static_cast<int16_t>(on ? (Flags | 0x8000) : (Flags & 0x7FFF));
    }

    int32_t& Unknown1 = HeadA;
    AnsiString& ViewName = SymName;
    int32_t& SearchIndex = HeadB;
    int32_t& Unknown3 = HeadC;
    int16_t& RHeight = HeadHeight;
    int16_t& RWidth = HeadWidth;
    uint8_t Unknown4 = 24;
    AnsiString DesignatorStr;
    int16_t ValueIdx = 0;
    int16_t ImplementationPathIdx = 0;
    int16_t ImplementationIdx = 0;
    int16_t Flags = 2;
    TDboPinPropsList PinProps;
    AnsiString SrcPkg;
    int16_t PartNo = 0;

protected:
    THeadNames HeadNames() const override;
    void TailFields(TDboFields& f) override;
};

class TDboHierarchicalBlock : public TDboPlacedObject {
public:
    explicit TDboHierarchicalBlock(TDboBaseDesign* design);
    DBO_CLASS(TDboHierarchicalBlock)
    AnsiString GetName() const { return RefStr; }
    void SetName(const AnsiString& name) {
        RefStr = name;
        NameIdx = Lib()->AddString(name);
    }
    AnsiString GetImplementation() const { return Lib()->StringOfRef(ImplementFolderIdx); }
    void SetImplementation(const AnsiString& name) {
        ImplementSheetIdx = ImplementFolderIdx = Lib()->AddString(name);
    }

    int16_t& SrcLib = SrcLibIdx;
    int32_t& Unknown1 = HeadA;
    int32_t& SearchIndex = HeadB;
    int32_t& Unknown3 = HeadC;
    int16_t& RHeight = HeadHeight;
    int16_t& RWidth = HeadWidth;
    uint8_t Unknown4_8[20] = {};
    int16_t Width = 0;
    int16_t Height = 0;
    TDboPinList Pins;
    uint8_t Unknown9_11[12] = {};
    int16_t Unknown12 = 0;
    int16_t Unknown13 = 3;
    AnsiString RefStr;
    int16_t ImplementSheetIdx = 0;
    int16_t ImplementFileIdx = 0;
    int16_t ImplementFolderIdx = 0;
    int16_t Unknown15 = 0;
    TDboPinPropsList PinProps;

protected:
    THeadNames HeadNames() const override;
    void TailFields(TDboFields& f) override;
};

// Parts (13) and hierarchical blocks (12).
class TDboPartAndBlockList : public TDboStorableList {
public:
    using TDboStorableList::TDboStorableList;
    DBO_CLASS(TDboPartAndBlockList)
    TDboStorableObject* CreateItem(TDboIStream& stream) override;
};

// ---------------------------------------------------------------------------

class TDboPage : public TDboObject {
public:
    explicit TDboPage(TDboBaseDesign* design);
    DBO_CLASS(TDboPage)
    // The named sizes ("A" .. "E", "ORCA" .. "ORCE", "A4" .. "A0", "LETTER",
    // "LEGAL", "TABLOID"), compared exactly; an unknown name changes nothing.
    void SetPageSize(const AnsiString& name);
    void SetCustomSize(int32_t width, int32_t height);

    TDboPropNameValList Props;
    AnsiString PageName;
    AnsiString PageSize = "A";
    int32_t lTime = 0;
    int32_t hTime = 0;
    uint8_t Unknown2[16] = {};
    int32_t Width = 9700;  // thousandths of an inch
    int32_t Height = 7200;
    int32_t Pin2PinSpacing = 100;
    int16_t Unknown3 = 0;
    int16_t GridHorCnt = 5;
    int16_t GridVertCnt = 4;
    int16_t Unknown4 = 0;
    int32_t GridHorWidth = 100;
    int32_t GridVertWidth = 100;
    int32_t GridDispColor = 0;
    int32_t GridPrintColor = 0;
    uint8_t Unknown5[32] = {};
    int32_t Unknown6 = 0, Unknown7 = 0, GridHorAlpha = 0, Unknown8 = 0, GridHorAscend = 0, GridVertAlpha = 0,
            Unknown9 = 0, GridVertAscend = 0;
    int32_t Units = 0;
    int32_t BorderDisp = 1;
    int32_t BorderPrint = 0;
    int32_t GridRefDisp = 1;
    int32_t GridRefPrint = 0;
    int32_t TitleBlockDisp = 1;
    int32_t TitleBlockPrint = 0;
    int32_t AnsiGridRef = 0;

    TDboSimpleObjectList<TDboTitleBlock> TitleBlocks;
    TDboSimpleObjectList<TDboWireNet> WireNets;
    TDboSimpleObjectList<TDboBusNet> BusNets;
    TDboNetAliasList NetAliases;
    TDboWireBusList WiresAndBuses;
    TDboPartAndBlockList PartsAndBlocks;
    TDboSimpleObjectList<TDboPort> Ports;
    TDboSimpleObjectList<TDboPower> Powers;
    TDboSimpleObjectList<TDboOffPage> OffPages;
    TDboSimpleObjectList<TDboDRCMark> DRCMarks;
    TDboSimpleObjectList<TDboBusEntry> BusEntries;
    TDboGraphicInstanceList Graphics;
    TDboSimpleObjectList<TDboBookMark> BookMarks;

protected:
    void Fields(TDboFields& f) override;
};

class TDboViewDirEntry;

class TDboSchematics : public TDboBaseObject {
public:
    explicit TDboSchematics(TDboBaseDesign* design, TDboViewDirEntry* entry);
    ~TDboSchematics() override;
    DBO_CLASS(TDboSchematics)
    // Appends the page's name and the page, which the schematic then owns.
    void AddPage(TDboPage* page);
    TDboViewDirEntry* GetViewEntry() const { return FViewEntry; }

    AnsiString ViewName;
    int32_t Unknown = 0;
    std::vector<AnsiString> PageNames;
    TDboSimpleObjectList<TDboPage> Pages;
    TDboHierarchy Hierarchy;

protected:
    void Fields(TDboFields& f) override;

private:
    TDboViewDirEntry* FViewEntry;
};

class TDboViewDirEntryList;

class TDboViewDirEntry : public TDboObject {
public:
    explicit TDboViewDirEntry(TDboBaseDesign* design);
    DBO_CLASS(TDboViewDirEntry)
    // Also reads the view's storage (schematic, pages, hierarchy) when there is one.
    void Read(TDboIStream& stream) override;
    // Also writes the view's storage; a view that cannot be written fails
    // the save.
    void Write(TDboIStream& stream) override;
    void Dump(TDumpWriter& writer) override;

    AnsiString Name;
    uint8_t UnknownData[22] = {};
    TDboSchematics Schematics;
    TDboViewDirEntryList* OwnerList = nullptr;

protected:
    void Fields(TDboFields& f) override;
};

// The stream "Views Directory" and the root storage "Views" behind it.
class TDboViewDirEntryList : public TDboSimpleObjectList<TDboViewDirEntry> {
public:
    using TDboSimpleObjectList::TDboSimpleObjectList;
    DBO_CLASS(TDboViewDirEntryList)
    void Read(TDboIStream& stream) override;
    void Write(TDboIStream& stream) override;
    void Dump(TDumpWriter& writer) override;
    TDboStorableObject* CreateItem(TDboIStream& stream) override;
    bool Add(TDboStorableObject* item) override;
    TDboViewDirEntry* GetEntry(int index) const { return Get(index); }
    // The root storage "Views" while the list is read or written.
    TDboIStorage* ViewsStorage() const { return FViews.get(); }

    int32_t Date = 0;

private:
    std::unique_ptr<TDboIStorage> FViews;
};

// Parts take process-wide increasing search indexes; an export starts them
// again so that one project always gives the same file.
void ResetPartSearchIndexes();
