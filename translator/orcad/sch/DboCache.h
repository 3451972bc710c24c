// The design cache: the copy of every library symbol, view, package and
// part info a design uses, kept in its stream "Cache".
#pragma once

#include "DboLibObjects.h"
#include "DboSymbols.h"

// One cached record of a name from one library.
class TDboCacheElement : public TDboObject {
public:
    // DateCreated, DateModified and LibPath below belong to the element, while the record it wraps
    // is owned through FRecord. That pointer may be null: a wrapper can be constructed without a
    // record, and the Take methods of the derived classes empty it.
    DBO_CLASS(TDboCacheElement)
    TDboStorableObject* GetRecord() const { return FRecord.get(); }

    // Tells apart the records that share one name: FindElement of the item compares this path
    // exactly, case included.
    AnsiString LibPath;
    int32_t DateCreated = 0;
    int32_t DateModified = 0;
    uint8_t Unknown = 0;

protected:
    // Wraps record: the record takes the element's library path and the
    // element the record's type code.
    TDboCacheElement(TDboBaseDesign* design, TDboStorableObject* record);
    void Fields(TDboFields& f) override;
    // These hooks let the shared code handle a record without knowing its type. Each derived class
    // supplies a label, the place of the library path and the type code.
    virtual const char* RecordName() const = 0;
    virtual void SetRecordLibPath(const AnsiString& path) = 0;
    // The overrides dereference the record, so this and SetRecordLibPath need one to be present.
    virtual uint8_t RecordID() const = 0;
    // Does nothing by default. The package element overrides it to change a flag on its package.
    virtual void BeforeRecord() {}
    void Wrap();

    // Sole owner of the record. The derived classes downcast it with static_cast, which is valid
    // only while each stores its own record type here.
    std::unique_ptr<TDboStorableObject> FRecord;
};

// A symbol keeps its library path in LibPathStr, unlike packages and part infos, which use
// LibPath.
class TDboCacheSymbol : public TDboCacheElement {
public:
    explicit TDboCacheSymbol(TDboBaseDesign* design, TDboLibSymbol* symbol = nullptr);
    DBO_CLASS(TDboCacheSymbol)
    TDboLibSymbol* GetSymbol() const { return static_cast<TDboLibSymbol*>(FRecord.get()); }
    // Hands ownership to the caller and leaves the element empty, so GetSymbol returns null from
    // then on. The element itself stays in its list.
    TDboLibSymbol* TakeSymbol() { return static_cast<TDboLibSymbol*>(FRecord.release()); }

protected:
    const char* RecordName() const override { return "symbol"; }
    void SetRecordLibPath(const AnsiString& path) override { GetSymbol()->LibPathStr = path; }
    uint8_t RecordID() const override { return GetSymbol()->ID; }
};

class TDboCacheView : public TDboCacheElement {
public:
    // Without a view the element starts empty; GetView then returns null.
    explicit TDboCacheView(TDboBaseDesign* design, TDboLibView* view = nullptr);
    DBO_CLASS(TDboCacheView)
    TDboLibView* GetView() const { return static_cast<TDboLibView*>(FRecord.get()); }
    // The caller must keep or delete the result, because the element no longer does.
    TDboLibView* TakeView() { return static_cast<TDboLibView*>(FRecord.release()); }

protected:
    const char* RecordName() const override { return "view"; }
    void SetRecordLibPath(const AnsiString& path) override { GetView()->LibPathStr = path; }
    uint8_t RecordID() const override { return GetView()->ID; }
};

// A cached package is stored without its views.
class TDboCachePackage : public TDboCacheElement {
public:
    explicit TDboCachePackage(TDboBaseDesign* design, TDboLibPackage* package = nullptr);
    DBO_CLASS(TDboCachePackage)
    TDboLibPackage* GetPackage() const { return static_cast<TDboLibPackage*>(FRecord.get()); }
    // After this call GetPackage returns null, a state that BeforeRecord tolerates but RecordID
    // does not.
    TDboLibPackage* TakePackage() { return static_cast<TDboLibPackage*>(FRecord.release()); }

protected:
    const char* RecordName() const override { return "package"; }
    void SetRecordLibPath(const AnsiString& path) override { GetPackage()->LibPath = path; }
    uint8_t RecordID() const override { return GetPackage()->ID; }
    void BeforeRecord() override {
        // The flag is changed on the package itself, not on a copy, so it stays false after the
        // package is taken out of the element.
        if (GetPackage()) GetPackage()->WithViews = false;
    }
};

class TDboCachePartInfo : public TDboCacheElement {
public:
    explicit TDboCachePartInfo(TDboBaseDesign* design, TDboLibPartInfo* info = nullptr);
    DBO_CLASS(TDboCachePartInfo)
    TDboLibPartInfo* GetPartInfo() const { return static_cast<TDboLibPartInfo*>(FRecord.get()); }
    // TDboDesign::TakeCache calls this after BuildComponent, which still needs the element with
    // its part info inside.
    TDboLibPartInfo* TakePartInfo() { return static_cast<TDboLibPartInfo*>(FRecord.release()); }

protected:
    const char* RecordName() const override { return "part_info"; }
    void SetRecordLibPath(const AnsiString& path) override { GetPartInfo()->LibPath = path; }
    uint8_t RecordID() const override { return GetPartInfo()->ID; }
};

// The cached records of one name.
class TDboCacheItem : public TDboObject {
public:
    // Takes over the list, which must not be null: GetElementCount and GetElement use it
    // unchecked. The list's own element type decides what kind of record the item holds.
    TDboCacheItem(TDboBaseDesign* design, std::unique_ptr<TDboStorableList> elements)
        : TDboObject(design), Elements(std::move(elements)) {}
    DBO_CLASS(TDboCacheItem)
    // The first element whose library path equals path exactly, or none.
    TDboCacheElement* FindElement(const AnsiString& path) const;
    int GetElementCount() const { return Elements->GetCount(); }
    // The cast is unchecked and relies on the list holding nothing but cache elements, as the
    // lists made by NewItem do.
    TDboCacheElement* GetElement(int index) const { return static_cast<TDboCacheElement*>(Elements->GetItem(index)); }

    AnsiString Name;
    std::unique_ptr<TDboStorableList> Elements;

protected:
    void Fields(TDboFields& f) override;
};

// A list of names, each with its own list of records. CreateItem ignores the stream, so the kind
// of item depends on the list class alone and not on the data read.
class TDboCacheItemList : public TDboStorableList {
public:
    using TDboStorableList::TDboStorableList;
    DBO_CLASS(TDboCacheItemList)
    TDboStorableObject* CreateItem(TDboIStream&) override { return NewItem(); }
    // Returns a fresh item allocated with new, which the receiver has to own.
    virtual TDboCacheItem* NewItem() = 0;
    // Gives the item its own type, sparing callers a cast before they use Name or the elements.
    TDboCacheItem* GetItem(int index) const;
};

// Binds the element class at compile time. With E as TDboCacheSymbol, for example, every new item
// gets a list that creates TDboCacheSymbol objects.
template <class E>
class TDboCacheItemListOf : public TDboCacheItemList {
public:
    using TDboCacheItemList::TDboCacheItemList;
    TDboCacheItem* NewItem() override {
        // Item and inner list get the same design as this list.
        return new TDboCacheItem(FDesign, std::make_unique<TDboSimpleObjectList<E>>(FDesign));
    }
};

class TDboCacheSymbolList : public TDboCacheItemListOf<TDboCacheSymbol> {
public:
    using TDboCacheItemListOf::TDboCacheItemListOf;
    DBO_CLASS(TDboCacheSymbolList)
};

class TDboCacheViewList : public TDboCacheItemListOf<TDboCacheView> {
public:
    using TDboCacheItemListOf::TDboCacheItemListOf;
    DBO_CLASS(TDboCacheViewList)
};

class TDboCachePackageList : public TDboCacheItemListOf<TDboCachePackage> {
public:
    using TDboCacheItemListOf::TDboCacheItemListOf;
    DBO_CLASS(TDboCachePackageList)
};

class TDboCachePartInfoList : public TDboCacheItemListOf<TDboCachePartInfo> {
public:
    using TDboCacheItemListOf::TDboCacheItemListOf;
    DBO_CLASS(TDboCachePartInfoList)
};

// Holds four independent lists, one for each kind of record. A design file moves its records
// through this object: loading takes them out into TDboDesign, saving puts them back in.
class TDboCache : public TDboStorableObject {
public:
    explicit TDboCache(TDboBaseDesign* design)
        : TDboStorableObject(design), Symbols(design), Views(design), Packages(design), PartInfos(design) {}
    DBO_CLASS(TDboCache)
    // Reads the stream, then orders the view, package and part-info lists
    // by name ignoring ASCII case.
    void Read(TDboIStream& stream) override;

    static TDboCacheItem* FindItemIgnoreCase(const AnsiString& name, const TDboCacheItemList& list);
    static TDboCacheItem* FindItemExact(const AnsiString& name, const TDboCacheItemList& list);
    // Take a cached record out of the cache; none when it is not there.
    TDboLibView* TakeView(const AnsiString& name, const AnsiString& path);
    TDboLibPackage* TakePackage(const AnsiString& name, const AnsiString& path);
    // Fills component with the packages the element's part info names;
    // false when a package is missing.
    bool BuildComponent(TDboCachePartInfo& element, TDboLibComponent& component);

    // The cache takes the records.
    void AddSymbol(TDboLibSymbol* symbol);
    // The component object stays with the caller even though its records move.
    // TDboDesign::SaveContents therefore clears its component list straight after these calls.
    void AddComponent(TDboLibComponent& component);

    int16_t Root = 0;
    // The four lists are direct members, so they and the records still inside them go when the
    // cache does. Take out whatever must outlive it.
    TDboCacheSymbolList Symbols;
    TDboCacheViewList Views;
    TDboCachePackageList Packages;
    TDboCachePartInfoList PartInfos;

protected:
    void Fields(TDboFields& f) override;

private:
    TDboCacheItem* Lookup(const AnsiString& name, const TDboCacheItemList& list) const;
};
