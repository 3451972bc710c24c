// The library symbols that are not parts (power, port, off-page and title
// block symbols) with their directory, and the hierarchy of a view.
#pragma once

#include "DboLibObjects.h"

class TDboLibSymbol : public TDboLibBaseView {
public:
    explicit TDboLibSymbol(TDboBaseDesign* design, uint8_t code = 24) : TDboLibBaseView(design) {
        Unknown = 0;
        ID = code;
    }
    DBO_CLASS(TDboLibSymbol)
};

class TDboPowerSymbol : public TDboLibSymbol {
public:
    explicit TDboPowerSymbol(TDboBaseDesign* design) : TDboLibSymbol(design, 33) {}
    DBO_CLASS(TDboPowerSymbol)
};

class TDboPortSymbol : public TDboLibSymbol {
public:
    explicit TDboPortSymbol(TDboBaseDesign* design) : TDboLibSymbol(design, 34) {}
    DBO_CLASS(TDboPortSymbol)
};

class TDboOffPageSymbol : public TDboLibSymbol {
public:
    explicit TDboOffPageSymbol(TDboBaseDesign* design) : TDboLibSymbol(design, 35) {}
    DBO_CLASS(TDboOffPageSymbol)
};

class TDboTitleBlockSymbol : public TDboLibSymbol {
public:
    explicit TDboTitleBlockSymbol(TDboBaseDesign* design) : TDboLibSymbol(design, 64) {}
    DBO_CLASS(TDboTitleBlockSymbol)
};

// 33 power, 34 port, 35 off-page, 64 title block; none for other codes.
TDboLibSymbol* CreateDboSymbolByType(TDboBaseDesign* design, int code);

// The design's symbols; each is stored in a stream of its own, so the list
// itself reads and writes nothing.
class TDboLibSymbolList : public TDboStorableList {
public:
    using TDboStorableList::TDboStorableList;
    DBO_CLASS(TDboLibSymbolList)
    void Read(TDboIStream&) override {}
    void Write(TDboIStream&) override {}
    TDboStorableObject* CreateItem(TDboIStream&) override { return nullptr; }
    TDboLibSymbol* GetSymbol(int index) const { return static_cast<TDboLibSymbol*>(GetItem(index)); }
};

class TDboLibSymbolDirEntry : public TDboStorableObject {
public:
    explicit TDboLibSymbolDirEntry(TDboBaseDesign* design);
    DBO_CLASS(TDboLibSymbolDirEntry)
    AnsiString SymbolName;
    int16_t SymbolID = 0;
    uint8_t UnknownData[20] = {};

protected:
    void Fields(TDboFields& f) override;
};

// The stream "Symbols Directory".
class TDboLibSymbolDirList : public TDboSimpleObjectList<TDboLibSymbolDirEntry> {
public:
    explicit TDboLibSymbolDirList(TDboBaseDesign* design)
        : TDboSimpleObjectList(design), Date(CurrentTimeSeconds()) {}
    DBO_CLASS(TDboLibSymbolDirList)
    void Read(TDboIStream& stream) override;
    void Write(TDboIStream& stream) override;
    void Dump(TDumpWriter& writer) override;
    int32_t Date;
};

// ---------------------------------------------------------------------------
// Hierarchy: the placement paths of a view's parts, blocks and title blocks

class TDboHierarchyObject : public TDboStorableObject {
public:
    explicit TDboHierarchyObject(TDboBaseDesign* design) : TDboStorableObject(design), Props(design) {}
    DBO_CLASS(TDboHierarchyObject)
    uint8_t ID = 0;
    TDboPropNameValList Props;

protected:
    void Fields(TDboFields& f) override;
};

class TDboHierarchyPin : public TDboHierarchyObject {
public:
    using TDboHierarchyObject::TDboHierarchyObject;
    DBO_CLASS(TDboHierarchyPin)
    int32_t ArrayIndex = 0;
    AnsiString PortName;  // when ArrayIndex is negative
    int16_t Order = 0;    // otherwise

protected:
    void Fields(TDboFields& f) override;
};

class TDboHierarchyNet : public TDboHierarchyObject {
public:
    using TDboHierarchyObject::TDboHierarchyObject;
    DBO_CLASS(TDboHierarchyNet)
    uint8_t Unknown[4] = {};
    AnsiString NetName;

protected:
    void Fields(TDboFields& f) override;
};

class TDboHierarchyTitleBlock : public TDboHierarchyObject {
public:
    using TDboHierarchyObject::TDboHierarchyObject;
    DBO_CLASS(TDboHierarchyTitleBlock)
    int32_t TitleBlockID = 0;
    int32_t SearchIndex = 0;

protected:
    void Fields(TDboFields& f) override;
};

class TDboHierarchyRecord;
using TDboHierarchyRecordList = TDboSimpleObjectList<TDboHierarchyRecord>;

class TDboHierarchyRecord : public TDboHierarchyObject {
public:
    explicit TDboHierarchyRecord(TDboBaseDesign* design);
    ~TDboHierarchyRecord() override;
    DBO_CLASS(TDboHierarchyRecord)
    void Read(TDboIStream& stream) override;

    int32_t RecordID = 0;
    int32_t SearchIndex = 0;
    AnsiString ImplementationName;
    AnsiString PartReference;
    int16_t PartIDIndex = 0;
    TDboSimpleObjectList<TDboHierarchyPin> Pins;
    TDboSimpleObjectList<TDboHierarchyNet> Nets;
    TDboSimpleObjectList<TDboHierarchyTitleBlock> TitleBlocks;
    std::unique_ptr<TDboHierarchyRecordList> Records;

protected:
    void Fields(TDboFields& f) override;
};

class TDboHierarchy : public TDboStorableObject {
public:
    explicit TDboHierarchy(TDboBaseDesign* design);
    ~TDboHierarchy() override;
    DBO_CLASS(TDboHierarchy)
    // Whether there is anything to store (a view without one has no "Hierarchy" storage).
    bool IsEmpty() const;

    AnsiString ImplementationName;
    AnsiString PartReference;
    uint8_t Unknown[2] = {};
    TDboSimpleObjectList<TDboHierarchyPin> Pins;
    TDboSimpleObjectList<TDboHierarchyNet> Nets;
    TDboSimpleObjectList<TDboHierarchyTitleBlock> TitleBlocks;
    std::unique_ptr<TDboHierarchyRecordList> Records;

protected:
    void Fields(TDboFields& f) override;
};
