// The hierarchy of an exported design: where every part, block and title
// block below the root view is placed, each placement with its own
// reference, properties, pins and nets.
//
// An imported hierarchy leaves on a child sheet texts "=" + name where the
// placements differ (a part's designator "=R1_PartReference", its value
// "=R1_Value", a parameter "=R1_Tolerance"), and on the sheet symbol that
// leads to the child the parameter of that name with the placement's own
// value, or with "=" + a further name that the sheet symbol one level up
// holds. The export follows these names along each path and writes the
// values into the placement records, so that the design holds one value per
// placement as it came.
#include <algorithm>
#include <set>

#include "RT_Workspace.h"
#include "Rt_Schematic.h"
#include "SCHExport.h"
#include "SysUtils.h"

namespace {

AnsiString A(const WideString& s) { return WideToAnsiString(s); }

// The reader refuses records nested deeper than this.
constexpr int kMaxHierarchyDepth = 250;
// Sheets that place their children many times over, level under level, make
// placements without end; past this many the hierarchy stops.
constexpr size_t kMaxPlacements = 200000;

const char* const kPartReference = "Part Reference";
const char* const kReferenceSuffix = "_PartReference";

TDboViewDirEntry* FindViewNamed(TDboDesign* design, const AnsiString& name) {
    for (int i = 0; i < design->GetViewCount(); ++i)
        if (TDboViewDirEntry* view = design->GetView(i); view && SameText(view->Name, name)) return view;
    return nullptr;
}

bool Contains(const std::vector<AnsiString>& names, const AnsiString& name) {
    for (const AnsiString& n : names)
        if (SameText(n, name)) return true;
    return false;
}

bool IsReference(const AnsiString& text) { return text.size() > 1 && text[0] == '='; }

// The name of the net the page's wires and buses hold at the point; empty
// when none passes there.
AnsiString NetAt(const TDboPage& page, int32_t x, int32_t y) {
    for (int i = 0; i < page.WiresAndBuses.GetCount(); ++i) {
        const TDboWireBus* segment = page.WiresAndBuses.GetWireBus(i);
        if (!segment || segment->NetName < 0 || !TSCHSheetExporter::PointOnSegment(x, y, *segment, true)) continue;
        for (int a = 0; a < page.NetAliases.GetCount(); ++a)
            if (const TDboNetAlias* alias = page.NetAliases.Get(a); alias && alias->NetID == segment->NetName)
                return alias->Alias;
    }
    return AnsiString();
}

// Sets a property the record already has and every visible copy of it.
void SetShownValue(TDboBaseObject& record, const AnsiString& name, const AnsiString& value) {
    if (record.FindProperty(name)) record.SetProperty(name, value);
    const int index = record.Lib()->IndexOfString(name);
    if (index < 0) return;
    for (int i = 0; i < record.VisibleProps.GetCount(); ++i)
        if (TDboVisibleProp* shown = record.VisibleProps.Get(i); shown && shown->UserPropNameIdx == index + 1)
            shown->ValueRef = record.Lib()->AddString(value);
}

}  // namespace

// ---------------------------------------------------------------------------
// What the hierarchy asks of a sheet

ISch_SheetSymbol* TSCHSheetExporter::SymbolOf(const TDboHierarchicalBlock* block) const {
    auto found = FBlockSymbols.find(block);
    return found == FBlockSymbols.end() ? nullptr : found->second.get();
}

std::map<AnsiString, AnsiString> TSCHSheetExporter::PortNets() {
    std::map<AnsiString, AnsiString> nets;
    std::vector<ComPtr<ISch_BasicContainer>> ports;
    CollectChildren(ports, MkSet({eSchPort}), eIterateFirstLevel);
    for (auto& object : ports) {
        ComPtr<ISch_Port> port = object ? object.as<ISch_Port>() : nullptr;
        if (!port) continue;
        WideString name;
        OleCheck(port->GetState_Name(name));
        const int32_t id = FindNetId(object.get());
        if (id < 0) continue;
        for (int a = 0; a < FPage->NetAliases.GetCount(); ++a)
            if (const TDboNetAlias* alias = FPage->NetAliases.Get(a); alias && alias->NetID == id)
                nets.emplace(UpperCase(A(name)), alias->Alias);
    }
    return nets;
}

// ---------------------------------------------------------------------------

struct TSCHHierarchyExporter::TPath {
    // The views on the way down: a sheet that places itself ends there.
    std::vector<AnsiString> Views;
    // The blocks that lead here, the root's first.
    std::vector<const TDboHierarchicalBlock*> Blocks;
    // The name on this path of each net (by its name on the sheet, in upper
    // case) that leaves the sheet through a port; the others keep their own.
    std::map<AnsiString, AnsiString> Nets;

    AnsiString NetName(const AnsiString& own) const {
        auto found = Nets.find(UpperCase(own));
        return found == Nets.end() ? own : found->second;
    }
};

// A page record's value as its first placement gives it.
struct TSCHHierarchyExporter::TPending {
    enum TKind { Designator, Value, Property };
    TDboBaseObject* Record;
    TKind Kind;
    AnsiString Name;
    AnsiString Text;
};

TSCHHierarchyExporter::TSCHHierarchyExporter(TDboDesign* design,
                                             const std::vector<std::unique_ptr<TSCHSheetExporter>>& sheets)
    : TSCHExporter(design), FSheets(sheets) {}

TSCHHierarchyExporter::~TSCHHierarchyExporter() = default;

void TSCHHierarchyExporter::Export() {
    TDboViewDirEntry* root = FindViewNamed(FDesign, FDesign->GetLib()->RootViewName);
    if (!root) return;
    NumberPlacements();
    TDboHierarchy& hierarchy = root->Schematics.Hierarchy;
    hierarchy.ImplementationName = root->Name;
    TPath path;
    PlaceView(root, *hierarchy.Records, hierarchy.TitleBlocks, path);
    AddNets(root, path, hierarchy.Nets);
    SetPageValues();
    DropPathParameters();
}

void TSCHHierarchyExporter::DropPathParameters() {
    auto drop = [](TDboHierarchicalBlock& block, const AnsiString& name) {
        block.Props.RemoveProperty(name);
        const int index = block.Lib()->IndexOfString(name);
        for (int i = block.VisibleProps.GetCount() - 1; i >= 0 && index >= 0; --i)
            if (TDboVisibleProp* shown = block.VisibleProps.Get(i); shown && shown->UserPropNameIdx == index + 1)
                block.VisibleProps.Delete(i);
    };
    for (const auto& [block, names] : FTaken)
        for (const AnsiString& name : names) drop(*const_cast<TDboHierarchicalBlock*>(block), name);
    for (const auto& [block, names] : FOwn)
        for (const AnsiString& name : names) drop(*const_cast<TDboHierarchicalBlock*>(block), name);
}

void TSCHHierarchyExporter::NumberPlacements() {
    // Blocks and title blocks are made with one search index for all; parts
    // have theirs. A reader binds the placements of an index to the first
    // object of it, so every block and title block gets one of its own, past
    // those of the parts.
    int32_t next = 0;
    auto pages = [&](auto&& f) {
        for (int v = 0; v < FDesign->GetViewCount(); ++v) {
            TDboSimpleObjectList<TDboPage>& list = FDesign->GetView(v)->Schematics.Pages;
            for (int p = 0; p < list.GetCount(); ++p)
                if (TDboPage* page = list.Get(p)) f(*page);
        }
    };
    pages([&](TDboPage& page) {
        for (int i = 0; i < page.PartsAndBlocks.GetCount(); ++i)
            if (auto* part = dynamic_cast<TDboPart*>(page.PartsAndBlocks.GetItem(i)))
                next = std::max(next, part->SearchIndex);
    });
    pages([&](TDboPage& page) {
        for (int i = 0; i < page.PartsAndBlocks.GetCount(); ++i)
            if (auto* block = dynamic_cast<TDboHierarchicalBlock*>(page.PartsAndBlocks.GetItem(i)))
                block->SearchIndex = ++next;
        for (int i = 0; i < page.TitleBlocks.GetCount(); ++i)
            if (TDboTitleBlock* block = page.TitleBlocks.Get(i)) block->SearchIndex = ++next;
    });
}

const std::map<AnsiString, AnsiString>& TSCHHierarchyExporter::PortNetsOf(TSCHSheetExporter* sheet) {
    auto found = FPortNets.find(sheet);
    if (found == FPortNets.end()) found = FPortNets.emplace(sheet, sheet->PortNets()).first;
    return found->second;
}

TSCHSheetExporter* TSCHHierarchyExporter::SheetOf(const TDboPage* page) const {
    for (const auto& sheet : FSheets)
        if (sheet && sheet->Page() == page) return sheet.get();
    return nullptr;
}

const std::vector<std::pair<AnsiString, AnsiString>>& TSCHHierarchyExporter::ParametersOf(
    const TDboHierarchicalBlock* block) {
    auto found = FParameters.find(block);
    if (found != FParameters.end()) return found->second;
    std::vector<std::pair<AnsiString, AnsiString>>& parameters = FParameters[block];
    ISch_SheetSymbol* symbol = nullptr;
    for (const auto& sheet : FSheets)
        if (sheet && (symbol = sheet->SymbolOf(block))) break;
    if (!symbol) return parameters;
    ISch_Iterator* raw = nullptr;
    OleCheck(symbol->SchIterator_Create(raw));
    ComPtr<ISch_Iterator> it = ComPtr<ISch_Iterator>::attach(raw);
    try {
        OleCheck(it->AddObjectKindFilter(MkSet({eSchParameter})));
        OleCheck(it->SetIteratorMode(eIterateFirstLevel));
        for (auto o = ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& x) { return it->FirstSchObject(x); }); o;
             o = ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& x) { return it->NextSchObject(x); })) {
            ComPtr<ISch_Parameter> p = o.as<ISch_Parameter>();
            if (!p) continue;
            WideString name, text;
            OleCheck(p->GetState_Name(name));
            OleCheck(p->GetState_Text(text));
            parameters.emplace_back(A(name), A(text));
        }
    } catch (...) {
        symbol->SchIterator_Destroy(it.get());
        throw;
    }
    symbol->SchIterator_Destroy(it.get());
    return parameters;
}

bool TSCHHierarchyExporter::Resolve(const AnsiString& text, const TPath& path, size_t levels, AnsiString& value) {
    if (!IsReference(text) || levels == 0 || levels > path.Blocks.size()) return false;
    std::vector<std::pair<const TDboHierarchicalBlock*, AnsiString>> steps;
    AnsiString current = text;
    while (IsReference(current) && levels > 0) {
        const TDboHierarchicalBlock* block = path.Blocks[--levels];
        const AnsiString name = current.substr(1);
        const auto& parameters = ParametersOf(block);
        auto found = std::find_if(parameters.begin(), parameters.end(),
                                  [&](const auto& p) { return SameText(p.first, name); });
        if (found == parameters.end()) return false;
        steps.emplace_back(block, found->first);
        current = found->second;
    }
    for (const auto& [block, name] : steps)
        if (!Contains(FTaken[block], name)) FTaken[block].push_back(name);
    value = current;
    return true;
}

void TSCHHierarchyExporter::PlaceView(TDboViewDirEntry* view, TDboHierarchyRecordList& records,
                                      TDboSimpleObjectList<TDboHierarchyTitleBlock>& titleBlocks, TPath& path) {
    path.Views.push_back(view->Name);
    TDboSimpleObjectList<TDboPage>& pages = view->Schematics.Pages;
    for (int p = 0; p < pages.GetCount(); ++p) {
        TDboPage* page = pages.Get(p);
        if (!page) continue;
        for (int i = 0; i < page->TitleBlocks.GetCount(); ++i) {
            TDboTitleBlock* block = page->TitleBlocks.Get(i);
            if (!block || ++FPlacements > kMaxPlacements) continue;
            auto record = std::make_unique<TDboHierarchyTitleBlock>(FDesign);
            PlaceTitleBlock(*block, *record, path);
            titleBlocks.Add(record.release());
        }
        for (int i = 0; i < page->PartsAndBlocks.GetCount(); ++i) {
            if (++FPlacements > kMaxPlacements) break;
            TDboStorableObject* item = page->PartsAndBlocks.GetItem(i);
            auto record = std::make_unique<TDboHierarchyRecord>(FDesign);
            if (auto* part = dynamic_cast<TDboPart*>(item)) PlacePart(*part, *record, path);
            else if (auto* block = dynamic_cast<TDboHierarchicalBlock*>(item)) PlaceBlock(*block, *page, *record, path);
            else continue;
            records.Add(record.release());
        }
    }
    path.Views.pop_back();
}

void TSCHHierarchyExporter::PlacePart(TDboPart& part, TDboHierarchyRecord& record, const TPath& path) {
    const size_t levels = path.Blocks.size();
    record.SearchIndex = part.SearchIndex;
    const AnsiString designator = part.GetDesignator();
    AnsiString value;
    record.PartReference = designator;
    if (Resolve(designator, path, levels, value)) {
        record.PartReference = value;
        // The page keeps the name the placements share, so that a reader
        // names them alike again.
        AnsiString shared = designator.substr(1);
        const size_t suffix = std::char_traits<char>::length(kReferenceSuffix);
        if (shared.size() > suffix && SameText(shared.substr(shared.size() - suffix), kReferenceSuffix))
            shared.erase(shared.size() - suffix);
        else
            shared = value;
        FPending.push_back(std::make_unique<TPending>(TPending{&part, TPending::Designator, AnsiString(), shared}));
    }
    if (Resolve(part.GetValue(), path, levels, value)) {
        record.Props.SetProperty("Value", value);
        FPending.push_back(std::make_unique<TPending>(TPending{&part, TPending::Value, AnsiString(), value}));
    }
    for (int i = 0; i < part.Props.GetCount(); ++i) {
        TDboPropNameVal* p = part.Props.Get(i);
        if (!p) continue;
        const AnsiString name = p->GetName();
        if (SameText(name, kPartReference) || SameText(name, "Value")) continue;
        if (!Resolve(p->GetValue(), path, levels, value)) continue;
        record.Props.SetProperty(name, value);
        FPending.push_back(std::make_unique<TPending>(TPending{&part, TPending::Property, name, value}));
    }
    for (int i = 0; i < part.PinProps.GetCount(); ++i) {
        const TDboPinProps* props = part.PinProps.GetPinProps(i);
        if (!props) continue;
        auto* pin = new TDboHierarchyPin(FDesign);
        pin->ArrayIndex = 0;
        pin->Order = static_cast<int16_t>(std::abs(props->PinNumber));
        record.Pins.Add(pin);
    }
}

void TSCHHierarchyExporter::PlaceBlock(TDboHierarchicalBlock& block, TDboPage& page, TDboHierarchyRecord& record,
                                       TPath& path) {
    record.SearchIndex = block.SearchIndex;
    record.PartReference = block.GetName();
    record.ImplementationName = block.GetImplementation();
    // Each entry, by name, and the net it meets on this path.
    std::map<AnsiString, AnsiString> entryNets;
    for (int i = 0; i < block.Pins.GetCount(); ++i) {
        const TDboPin* entry = block.Pins.GetPin(i);
        if (!entry) continue;
        auto* pin = new TDboHierarchyPin(FDesign);
        pin->ArrayIndex = -1;
        pin->PortName = entry->PinName;
        record.Pins.Add(pin);
        // The entry's end, by its side, on the block's edge.
        const AnsiString net = NetAt(page, block.LocationX + entry->EndX, block.LocationY + entry->EndY);
        if (!net.empty()) entryNets.emplace(UpperCase(entry->PinName), path.NetName(net));
    }
    TDboViewDirEntry* child = FindViewNamed(FDesign, record.ImplementationName);
    if (child && !Contains(path.Views, child->Name) && static_cast<int>(path.Views.size()) < kMaxHierarchyDepth) {
        TPath inner;
        inner.Views = path.Views;
        inner.Blocks = path.Blocks;
        inner.Blocks.push_back(&block);
        // A net of the child that leaves through a port takes the name of
        // the net that meets the block's entry of that name.
        for (int p = 0; p < child->Schematics.Pages.GetCount(); ++p)
            if (TSCHSheetExporter* sheet = SheetOf(child->Schematics.Pages.Get(p)))
                for (const auto& [port, net] : PortNetsOf(sheet))
                    if (auto outer = entryNets.find(port); outer != entryNets.end())
                        inner.Nets.emplace(UpperCase(net), outer->second);
        PlaceView(child, *record.Records, record.TitleBlocks, inner);
        AddNets(child, inner, record.Nets);
    }
    // The block's own placement values, once the placements below it have
    // taken the parameters that are theirs.
    AnsiString value;
    for (const auto& [name, text] : ParametersOf(&block)) {
        if (Contains(FTaken[&block], name) || !Resolve(text, path, path.Blocks.size(), value)) continue;
        record.Props.SetProperty(name, value);
        if (!Contains(FOwn[&block], name)) FOwn[&block].push_back(name);
    }
}

void TSCHHierarchyExporter::PlaceTitleBlock(TDboTitleBlock& block, TDboHierarchyTitleBlock& record,
                                            const TPath& path) {
    record.SearchIndex = block.SearchIndex;
    AnsiString value;
    for (int i = 0; i < block.Props.GetCount(); ++i) {
        TDboPropNameVal* p = block.Props.Get(i);
        if (!p || !Resolve(p->GetValue(), path, path.Blocks.size(), value)) continue;
        record.Props.SetProperty(p->GetName(), value);
        FPending.push_back(std::make_unique<TPending>(TPending{&block, TPending::Property, p->GetName(), value}));
    }
}

void TSCHHierarchyExporter::AddNets(TDboViewDirEntry* view, const TPath& path,
                                    TDboSimpleObjectList<TDboHierarchyNet>& nets) {
    // The names met so far, letter case ignored: one net of the view each.
    struct TTextLess {
        bool operator()(const AnsiString& a, const AnsiString& b) const { return CompareText(a, b) < 0; }
    };
    std::set<AnsiString, TTextLess> done;
    for (int p = 0; p < view->Schematics.Pages.GetCount(); ++p) {
        const TDboPage* page = view->Schematics.Pages.Get(p);
        if (!page) continue;
        for (int a = 0; a < page->NetAliases.GetCount(); ++a) {
            const TDboNetAlias* alias = page->NetAliases.Get(a);
            if (!alias || !done.insert(alias->Alias).second) continue;
            auto* net = new TDboHierarchyNet(FDesign);
            net->NetName = path.NetName(alias->Alias);
            nets.Add(net);
        }
    }
}

void TSCHHierarchyExporter::SetPageValues() {
    std::vector<const TPending*> done;
    for (const auto& pending : FPending) {
        const bool seen = std::any_of(done.begin(), done.end(), [&](const TPending* d) {
            return d->Record == pending->Record && d->Kind == pending->Kind && SameText(d->Name, pending->Name);
        });
        if (seen) continue;
        done.push_back(pending.get());
        switch (pending->Kind) {
        case TPending::Designator: {
            auto* part = static_cast<TDboPart*>(pending->Record);
            // The shown reference carries the part's letter after the designator.
            if (TDboPropNameVal* shown = part->FindProperty(kPartReference)) {
                const AnsiString text = shown->GetValue(), designator = part->GetDesignator();
                const AnsiString letter =
                    text.compare(0, designator.size(), designator) == 0 ? text.substr(designator.size()) : AnsiString();
                SetShownValue(*part, kPartReference, pending->Text + letter);
            }
            part->SetDesignator(pending->Text);
            break;
        }
        case TPending::Value: {
            auto* part = static_cast<TDboPart*>(pending->Record);
            part->SetValue(pending->Text);
            SetShownValue(*part, "Value", pending->Text);
            break;
        }
        case TPending::Property: SetShownValue(*pending->Record, pending->Name, pending->Text); break;
        }
    }
}
