/*
 * Keeps library symbols, views, packages and part infos in four lists of named items, where each
 * item holds elements that wrap one record together with its library path. Records are found by
 * name first and then by path, and are moved out of their element rather than copied. A package
 * and its views are stored apart: AddComponent splits them on the way in, and TakePackage joins
 * them again on the way out. BuildComponent starts from a part info and gathers the packages it
 * names.
 */
#include "DboCache.h"

#include <algorithm>

namespace {

AnsiString FoldAscii(const AnsiString& s) {
    AnsiString out = s;
    // Changes only the bytes a to z, so "r10k" becomes "R10K" and accented or multibyte characters
    // keep their bytes.
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
    return out;
}

bool ItemNameLess(const TDboStorableObject* a, const TDboStorableObject* b) {
    // The casts are unchecked, so this order may be used only on lists whose items are all
    // TDboCacheItem.
    return FoldAscii(static_cast<const TDboCacheItem*>(a)->Name) < FoldAscii(static_cast<const TDboCacheItem*>(b)->Name);
}

}  // namespace

TDboCacheElement::TDboCacheElement(TDboBaseDesign* design, TDboStorableObject* record)
    : TDboObject(design), LibPath(design->GetDefaultLibraryPath()), FRecord(record) {}

// Called by the derived constructors once the record is in place, so that the record and its
// element agree on the path and the type code.
void TDboCacheElement::Wrap() {
    SetRecordLibPath(LibPath);
    ID = RecordID();
}

void TDboCacheElement::Fields(TDboFields& f) {
    f.String(f.Dumping() ? "lib_path" : "LibPath", LibPath);
    f.Int32("DateCreated", DateCreated);
    f.Int32("DateModified", DateModified);
    f.Byte("ID", ID);
    f.Byte("Unknown", Unknown);
    // With no record, reading and dumping end after the header fields above, while writing fails
    // rather than leave a header with no record behind it.
    if (!FRecord) {
        // A record taken out of the cache leaves nothing to write.
        if (f.Writing()) throw EDboFileIO("Writing stream: " + f.Stream()->GetName() + " cache element is empty.");
        return;
    }
    BeforeRecord();
    f.Record(RecordName(), *FRecord);
}

TDboCacheSymbol::TDboCacheSymbol(TDboBaseDesign* design, TDboLibSymbol* symbol)
    : TDboCacheElement(design, symbol ? symbol : new TDboLibSymbol(design)) {
    // A null symbol has been replaced by a new empty one by now, so there is a record to take the
    // path; the other element classes do the same.
    Wrap();
}

TDboCacheView::TDboCacheView(TDboBaseDesign* design, TDboLibView* view)
    : TDboCacheElement(design, view ? view : new TDboLibView(design)) {
    Wrap();
}

TDboCachePackage::TDboCachePackage(TDboBaseDesign* design, TDboLibPackage* package)
    : TDboCacheElement(design, package ? package : new TDboLibPackage(design)) {
    Wrap();
    // The views of a cached package live in the view list as elements of their own, so the package
    // record must not carry them while it is here.
    GetPackage()->WithViews = false;
}

TDboCachePartInfo::TDboCachePartInfo(TDboBaseDesign* design, TDboLibPartInfo* info)
    : TDboCacheElement(design, info ? info : new TDboLibPartInfo(design)) {
    Wrap();
}

// ---------------------------------------------------------------------------

TDboCacheElement* TDboCacheItem::FindElement(const AnsiString& path) const {
    // The path must match exactly, even though the item's name may have been found without regard
    // to case.
    for (int i = 0; i < GetElementCount(); ++i)
        if (GetElement(i)->LibPath == path) return GetElement(i);
    return nullptr;
}

void TDboCacheItem::Fields(TDboFields& f) {
    f.String(f.Dumping() ? "name" : "Name", Name);
    f.Record("duplicates", *Elements);
}

TDboCacheItem* TDboCacheItemList::GetItem(int index) const {
    auto* item = dynamic_cast<TDboCacheItem*>(TDboStorableList::GetItem(index));
    // A null slot fails the cast too, so callers never get a null item.
    if (!item) throw EInvalidOperation("Invalid class typecast");
    return item;
}

// ---------------------------------------------------------------------------

void TDboCache::Fields(TDboFields& f) {
    // Root goes out as 0 whatever was read, and the member itself is reset with it.
    if (f.Writing()) Root = 0;
    f.Int16("Root", Root);
    f.Record("symbol_list", Symbols);
    f.Record("view_list", Views);
    f.Record("package_list", Packages);
    f.Record("part_list", PartInfos);
}

void TDboCache::Read(TDboIStream& stream) {
    TDboStorableObject::Read(stream);
    // Symbols are left in stream order; only these three lists are sorted by name.
    Views.Sort(ItemNameLess);
    Packages.Sort(ItemNameLess);
    PartInfos.Sort(ItemNameLess);
}

TDboCacheItem* TDboCache::FindItemIgnoreCase(const AnsiString& name, const TDboCacheItemList& list) {
    for (int i = 0; i < list.GetCount(); ++i)
        if (DboSameText(list.GetItem(i)->Name, name)) return list.GetItem(i);
    return nullptr;
}

TDboCacheItem* TDboCache::FindItemExact(const AnsiString& name, const TDboCacheItemList& list) {
    for (int i = 0; i < list.GetCount(); ++i)
        if (list.GetItem(i)->Name == name) return list.GetItem(i);
    return nullptr;
}

// An item without elements counts as not found, and the exact search gives a second chance. With
// an empty "res" ahead of a filled "RES", asking for "RES" meets "res" first and then finds "RES"
// exactly, while asking for "Res" gives null.
TDboCacheItem* TDboCache::Lookup(const AnsiString& name, const TDboCacheItemList& list) const {
    TDboCacheItem* item = FindItemIgnoreCase(name, list);
    if (!item || item->GetElementCount() == 0) item = FindItemExact(name, list);
    if (!item || item->GetElementCount() == 0) return nullptr;
    return item;
}

TDboLibView* TDboCache::TakeView(const AnsiString& name, const AnsiString& path) {
    TDboCacheItem* item = Lookup(name, Views);
    if (!item) return nullptr;
    auto* element = static_cast<TDboCacheView*>(item->FindElement(path));
    return element ? element->TakeView() : nullptr;
}

TDboLibPackage* TDboCache::TakePackage(const AnsiString& name, const AnsiString& path) {
    TDboCacheItem* item = Lookup(name, Packages);
    if (!item) return nullptr;
    auto* element = static_cast<TDboCachePackage*>(item->FindElement(path));
    TDboLibPackage* package = element ? element->TakePackage() : nullptr;
    if (!package) return nullptr;
    package->Views.Clear();
    // Views are sought under the package's own path, and one that cannot be found is left out
    // without failing the package.
    for (const AnsiString& viewName : package->ViewNames)
        if (TDboLibView* view = TakeView(viewName, path)) package->Views.Add(view);
    // Out of the cache the package carries its views again.
    package->WithViews = true;
    return package;
}

// Gathers the distinct package names of the part info, ignoring case, and takes each package from
// the same library path. Parts naming "LM324", "lm324" and "CAP" give two names, so the result is
// true only if two packages end up in the component. The component must come in without packages,
// since the check counts its whole list. On false, packages already taken stay in the component
// and are not put back.
bool TDboCache::BuildComponent(TDboCachePartInfo& element, TDboLibComponent& component) {
    TDboLibPartInfo* info = element.GetPartInfo();
    if (!info) return false;
    std::vector<AnsiString> names;
    for (int i = 0; i < info->Parts.GetCount(); ++i) {
        const AnsiString& name = info->Parts.Get(i)->PkgName;
        bool known = false;
        for (const auto& n : names) known = known || DboSameText(n, name);
        if (!known) names.push_back(name);
    }
    if (names.empty()) return false;
    std::stable_sort(names.begin(), names.end(),
                     [](const AnsiString& a, const AnsiString& b) { return DboFoldCase(a) < DboFoldCase(b); });
    for (const AnsiString& name : names)
        if (TDboLibPackage* package = TakePackage(name, element.LibPath)) component.Packages.Add(package);
    return static_cast<int>(names.size()) == component.Packages.GetCount();
}

void TDboCache::AddSymbol(TDboLibSymbol* symbol) {
    auto* element = new TDboCacheSymbol(FDesign, symbol);
    element->DateCreated = element->DateModified = CurrentTimeSeconds();
    TDboCacheItem* item = Symbols.NewItem();
    item->Name = symbol->ViewName;
    // Each symbol gets a new item, even if the name is already present, and the list is not sorted
    // again.
    item->Elements->Add(element);
    Symbols.Add(item);
}

void TDboCache::AddComponent(TDboLibComponent& component) {
    int32_t now = CurrentTimeSeconds();
    for (int p = 0; p < component.Packages.GetCount(); ++p) {
        // The rising index relies on Extract leaving an empty slot instead of closing the gap;
        // Pack removes the slots after the loop.
        auto* package = static_cast<TDboLibPackage*>(component.Packages.Extract(p));
        if (!package) continue;
        auto* element = new TDboCachePackage(FDesign, package);
        element->DateCreated = element->DateModified = now;
        TDboCacheItem* item = Packages.NewItem();
        item->Name = package->Name;
        item->Elements->Add(element);
        Packages.Add(item);
        for (int v = 0; v < package->Views.GetCount(); ++v) {
            auto* view = static_cast<TDboLibView*>(package->Views.Extract(v));
            if (!view) continue;
            // Built for the same design as the package element, so both start with its default
            // library path, which TakePackage needs to find the views again.
            auto* viewElement = new TDboCacheView(FDesign, view);
            viewElement->DateCreated = viewElement->DateModified = now;
            TDboCacheItem* viewItem = Views.NewItem();
            viewItem->Name = view->ViewName;
            viewItem->Elements->Add(viewElement);
            Views.Add(viewItem);
        }
    }
    component.Packages.Pack();
    auto* infoElement = new TDboCachePartInfo(FDesign, component.TakePartInfo());
    infoElement->DateCreated = infoElement->DateModified = now;
    TDboCacheItem* item = PartInfos.NewItem();
    // The name is read through the element, which holds the part info now.
    item->Name = infoElement->GetPartInfo()->CompName;
    item->Elements->Add(infoElement);
    PartInfos.Add(item);
    // The old part info has moved into the cache, so the component gets an empty one in its place.
    component.SetPartInfo(new TDboLibPartInfo(FDesign));
}
