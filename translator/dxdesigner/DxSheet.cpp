// One sheet of a project: its named nets and the blocks it places (kept
// between the analysis and the translation), its links to parent and child
// sheets, the page set up from its extent, and the order in which its
// components, nets, other objects and connectors go into its document.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "DxDesignerTranslator.h"
#include "DxSymbol.h"
#include "DxTranslateUtils.h"
#include "RT_ClientServerInterface.h"
#include "Rt_Schematic.h"
#include "SysUtils.h"
#include "ViewDrawIniFile.h"

// Names that differ only in case count as the same key under this order.
bool TDxNoCaseLess::operator()(const AnsiString& a, const AnsiString& b) const { return CompareText(a, b) < 0; }

TSheetSymbolInfo::TSheetSymbolInfo() : SheetFiles(std::make_unique<TDxFileList>()) {}
TSheetSymbolInfo::~TSheetSymbolInfo() = default;

// False means that no sheet file belongs to the block name. The caller then keeps no entry, and
// the symbol is translated as an ordinary component.
bool TSheetSymbolInfo::Build(TViewDrawIniFile& ini, const TDxSymbol& symbol, const AnsiString& blockName) {
    SheetFiles->Clear();
    ini.FindSheetFiles(blockName, *SheetFiles);
    if (SheetFiles->Count() == 0) return false;
    PinNames.Clear();
    // A pin without a label names no port (and must not end the analysis).
    for (int32_t i = 0; i < symbol.GetPinCount(); ++i)
        if (!symbol.GetPin(i)->Labels.empty()) PinNames.Add(symbol.GetPin(i)->GetPortName());
    return true;
}

// Two sheets a.1 and a.2 give "a.1.X;a.2.X", X being the default extension. The names must be
// built just as in GetDocumentFileName, or the sheet symbol would point to documents that do not
// exist under them.
void TSheetSymbolInfo::GetFileNames(AnsiString& text) const {
    text.clear();
    const AnsiString extension = DxDefaultExtension("SCH");
    for (int i = 0; i < SheetFiles->Count(); ++i) {
        if (i > 0) text += ";";
        text += ExtractFileName(SheetFiles->Strings(i)) + "." + extension;
    }
}

// ---------------------------------------------------------------------------

TDxSheet::TDxSheet(const AnsiString& path, const AnsiString& blockName, int32_t number)
    : TDxFileHeader(dxSheet), BlockName(blockName), SheetNumber(number), FilePath(path) {}

TDxSheet::~TDxSheet() = default;

AnsiString TDxSheet::GetDocumentFileName() const {
    // The sheet number stays in the name, which keeps the documents of a.1 and a.2 apart.
    return ExtractFileName(FilePath) + "." + DxDefaultExtension("SCH");
}

TDxNet* TDxSheet::FindNet(int32_t netId) const {
    for (const auto& net : Nets)
        if (net->NetId == netId) return net.get();
    return nullptr;
}

TNetInfo* TDxSheet::FindNetInfo(const AnsiString& name) const {
    // Callers rely on this: the name of an unlabelled net and the bus name of a wire without a bus
    // are passed in unchecked.
    if (name.empty()) return nullptr;
    const auto it = NetInfos.find(name);
    return it == NetInfos.end() ? nullptr : it->second.get();
}

// Null says that the symbol is not a known block; a block whose pins have no labels gives an empty
// list instead.
const TDxSortedStrings* TDxSheet::GetSheetSymbolPins(const AnsiString& symbolName) const {
    const auto it = SheetSymbols.find(symbolName);
    return it == SheetSymbols.end() ? nullptr : &it->second->PinNames;
}

void TDxSheet::GetComponentNetName(const TDxComponent& component, AnsiString& name) const {
    name.clear();
    // The first pin alone decides. The kind test must come before the cast below, which is
    // unchecked.
    if (component.GetPinCount() == 0 || component.GetPin(0)->GetKind() != dxSignalPin) return;
    const auto* pin = static_cast<const TDxComponentSignalPin*>(component.GetPin(0));
    if (TDxNet* net = FindNet(pin->NetId)) net->NetNameAtJunction(pin->JunctionId, name);
}

// ---------------------------------------------------------------------------
// Analysis

void TDxSheet::Analyse(TViewDrawIniFile& ini) {
    // Fills NetInfos and SheetSymbols, which the marking of nets and the translation look things
    // up in, so it has to run before both.
    AnalyseNets();
    AnalyseSheetSymbols(ini);
}

void TDxSheet::AnalyseNets() {
    for (const auto& net : Nets) {
        TDxSortedStrings busNames, wireNames;
        net->CollectLabelNames(busNames, wireNames);
        AnsiString busName;
        if (busNames.Count() > 0) {
            // Of several bus names the first in sorted order is taken. It is also the BusName of
            // the net's wires, even when an earlier net already holds the entry of that name.
            busName = busNames.Strings(0);
            if (!FindNetInfo(busName)) NetInfos.emplace(busName, std::make_unique<TNetInfo>(net->NetId, busName, niBus));
        }
        for (int i = 0; i < wireNames.Count(); ++i) {
            const AnsiString name = wireNames.Strings(i);
            // The first net that carries a name keeps it: a later net with the same label adds no
            // entry, and lookups by name lead to the first net's id.
            if (FindNetInfo(name)) continue;
            auto info = std::make_unique<TNetInfo>(net->NetId, name, niWire);
            info->BusName = busName;
            NetInfos.emplace(name, std::move(info));
        }
    }
}

void TDxSheet::AnalyseSheetSymbols(TViewDrawIniFile& ini) {
    // Symbol files that hold no block need not be parsed again for their
    // next instance; unless reading them logs what it skips.
    std::set<AnsiString> noBlock;
    const bool quiet = ini.GetLogSection() == nullptr;
    for (const auto& component : Components) {
        // One entry serves all instances of a symbol name, so the symbol of a known block is not
        // loaded again.
        if (SheetSymbols.count(component->SymbolName)) continue;
        const AnsiString path = component->SymbolPath(ini);
        if (quiet && noBlock.count(path)) continue;
        std::unique_ptr<TDxSymbol> symbol = component->LoadSymbol(ini);
        if (!symbol || !symbol->IsModuleWithPins()) {
            // Unreadable symbols are remembered as well as those that are no block. With a log the
            // set is not consulted, so what the reading reports comes again for the next instance.
            noBlock.insert(path);
            continue;
        }
        auto info = std::make_unique<TSheetSymbolInfo>();
        if (info->Build(ini, *symbol, component->SymbolName)) SheetSymbols.emplace(component->SymbolName, std::move(info));
    }
}

void TDxSheet::CollectSheetSymbolFiles(TStrings& list) const {
    for (const auto& [name, info] : SheetSymbols)
        for (int i = 0; i < info->SheetFiles->Count(); ++i) list.Add(info->SheetFiles->Strings(i));
}

namespace {

// Mark 2 asks PlaceNetConnectors for an off-sheet connector, Mark 1 for a port, and 0 for nothing.
// A wire passes its mark on to its bus because the bus then gets the connector in its place.
void MarkShared(TDxSheet& sheet, TNetInfo& info) {
    info.Mark = 2;
    if (info.Kind != niWire || info.BusName.empty()) return;
    if (TNetInfo* bus = sheet.FindNetInfo(info.BusName)) bus->Mark = 2;
}

}  // namespace

void TDxSheet::MarkSharedNets(TDxSheet& other) {
    for (const auto& [name, info] : NetInfos) {
        TNetInfo* theirs = other.FindNetInfo(name);
        if (!theirs) continue;
        // Both sides are marked, so one call serves a pair of sheets.
        MarkShared(*this, *info);
        MarkShared(other, *theirs);
    }
}

void TDxSheet::MarkPortNets(TDxSheet& parent) {
    // This sheet's block name is looked up among the symbols its parent places. Where a net of
    // that name exists, the pin makes it a port.
    const TDxSortedStrings* pins = parent.GetSheetSymbolPins(BlockName);
    if (!pins) return;
    // This overwrites the 2 set by MarkSharedNets, and that method overwrites a 1 in turn. For a
    // net that is both shared and named by a pin, the call made last decides between port and
    // off-sheet connector.
    for (int i = 0; i < pins->Count(); ++i)
        if (TNetInfo* info = FindNetInfo(pins->Strings(i))) info->Mark = 1;
}

// ---------------------------------------------------------------------------
// Hierarchy

bool TDxSheet::AddChildSheet(TDxSheet* sheet) {
    // Refuses a link that would close a circle. With A over B over C, adding A below C collects A,
    // B and C, finds C itself among them and returns false. A sheet placed as its own child is
    // refused in the same way.
    TDxFileList below;
    below.AddObject(sheet->FilePath, sheet);
    sheet->CollectDescendants(below);
    if (below.IndexOf(FilePath) >= 0) return false;
    ChildSheets->AddObject(sheet->FilePath, sheet);
    return true;
}

// Sets the upward link alone. AddChildSheet does not call it, so a caller that wants both
// directions makes both calls, and should heed a refusal there.
void TDxSheet::AddParent(TDxSheet* sheet) { ParentSheets->AddObject(sheet->FilePath, sheet); }

void TDxSheet::CollectDescendants(TDxFileList& list) const {
    for (int i = 0; i < ChildSheets->Count(); ++i) {
        auto* child = static_cast<TDxSheet*>(ChildSheets->Objects(i));
        // A sheet reached before has its own sheets listed already.
        if (list.IndexOf(child->FilePath) >= 0) continue;
        // Entered before going down, so a sheet that is reached along two paths is walked once.
        list.AddObject(child->FilePath, child);
        child->CollectDescendants(list);
    }
}

bool TDxSheet::HasChildSheets() const { return ChildSheets->Count() > 0; }
int32_t TDxSheet::GetParentCount() const { return ParentSheets->Count(); }

TDxSheet* TDxSheet::GetParent(int32_t index) const {
    if (index < 0 || index >= ParentSheets->Count()) return nullptr;
    return static_cast<TDxSheet*>(ParentSheets->Objects(index));
}

// ---------------------------------------------------------------------------
// Translation

bool TDxSheet::SetupSheetDocument(ISch_Document* document, TViewDrawIniFile& ini) {
    // Reset first, so that a sheet without an extent is not moved by an earlier value.
    // AddToDocument reads the offset, so this setup belongs before TranslateToDocument.
    Offset = {0, 0};
    OleCheck(document->SetState_FixedSetting1(1));
    OleCheck(document->SetState_FixedSetting2(0));
    OleCheck(document->SetState_FixedSetting3(0));
    OleCheck(document->SetState_FixedSetting4(1));
    const TDxExtent* extent = ExtentRecord();
    // Without an extent the document keeps its own sheet size, and the content stays where the
    // file has it.
    if (!extent) return false;
    OleCheck(document->SetState_UseCustomSheet(true));
    // The two corners may come in either order, hence the absolute difference: X from -100 to 1100
    // gives a width of 1200.
    OleCheck(document->SetState_CustomX(ini.ToCoord(std::abs(extent->Second.X - extent->First.X))));
    OleCheck(document->SetState_CustomY(ini.ToCoord(std::abs(extent->Second.Y - extent->First.Y))));
    if (extent->First.X < 0) Offset.X = -extent->First.X;
    // The offset is kept in file units and converted when it is used. A First.X of -100 gives 100
    // and a First.Y of 200 gives -200, so that corner lands on the origin.
    if (extent->First.Y != 0) Offset.Y = -extent->First.Y;
    return true;
}

void TDxSheet::AddToDocument(ISch_Document* document, ISch_BasicContainer* object, TViewDrawIniFile& ini) {
    // Any offset moves the content onto the sheet (an extent starting above
    // the origin as well as one starting left of it).
    if (Offset.X != 0 || Offset.Y != 0) {
        ComPtr<ISch_GraphicalObject> graphical = ComPtr<ISch_BasicContainer>(object).as<ISch_GraphicalObject>();
        Assert(graphical != nullptr, "a sheet object is no graphical host object (DxSheet)");
        OleCheck(graphical->MoveByXY(ini.ToCoord(Offset.X), ini.ToCoord(Offset.Y)));
        OleCheck(graphical->GraphicallyInvalidate());
    }
    // The object is added after the move, so the document gets it at its final place.
    OleCheck(document->AddSchObject(object));
}

void TDxSheet::AddListToDocument(ISch_Document* document, const TDxHostObjects& objects, TViewDrawIniFile& ini) {
    for (const auto& object : objects) {
        // AddToDocument makes this check only when there is an offset to apply; here it holds for
        // a sheet without one too.
        Assert(object.as<ISch_GraphicalObject>() != nullptr, "a sheet object is no graphical host object (DxSheet)");
        AddToDocument(document, object.get(), ini);
    }
}

void TDxSheet::PlaceNetConnectors(ISch_Document* document, TViewDrawIniFile& ini) {
    for (const auto& [name, info] : NetInfos) {
        // The entries were made from these same nets, so a miss means that Nets changed between
        // analysis and translation.
        const TDxNet* net = FindNet(info->NetId);
        Assert(net != nullptr, "a named net is missing from its sheet (DxSheet)");
        // Placed is set where a port symbol has already given the net its connector. A second one
        // would be made here if the components had not been translated first.
        if (info->Placed || info->Mark == 0) continue;
        ComPtr<ISch_BasicContainer> made;
        if (info->Mark == 1) {
            made = net->CreatePort(name, ini).as<ISch_BasicContainer>();
        } else if (!(info->Kind == niWire && FindNetInfo(info->BusName))) {
            made = net->CreateOffSheetConnector(name, ini).as<ISch_BasicContainer>();
        }
        // The net could not make a connector; the entry stays unplaced and the loop goes on.
        if (!made) continue;
        AddToDocument(document, made.get(), ini);
        info->Placed = true;
    }
}

namespace {

// Port symbols of the built-in library, which a project does not ship.
bool IsBuiltInPortName(const AnsiString& name) {
    for (const char* port : {"IN", "OUT", "BI"})
        if (SameText(name, port)) return true;
    return false;
}

}  // namespace

void TDxSheet::TranslateComponents(ISch_Document* document, TViewDrawIniFile& ini) {
    // The tests below run from the special to the general, and the first that fits ends the
    // component: no symbol, no-connect, port, block, ordinary part.
    for (const auto& component : Components) {
        try {
            std::shared_ptr<TDxSymbol> symbol = component->SharedSymbol(ini);
            if (!symbol) {
                AnsiString line = component->UnreadSymbolText(ini);
                if (IsBuiltInPortName(component->SymbolName)) {
                    AnsiString netName;
                    GetComponentNetName(*component, netName);
                    line += "; it is a port of the built-in library, which the project does not hold: " +
                            (netName.empty() ? AnsiString("its net") : "net " + netName) + " gets no port from it";
                }
                ini.LogWarning(line);
                continue;
            }
            // Draws nothing, and is no loss that a warning would have to report.
            if (symbol->IsNoConnectSymbol()) continue;
            if (symbol->IsPortSymbol()) {
                AnsiString netName;
                GetComponentNetName(*component, netName);
                TNetInfo* info = FindNetInfo(netName);
                if (!info) {
                    ini.LogWarning("Port symbol " + component->SymbolName + " " + component->PlaceText(ini) +
                                   " left out: its net has no name to give a port");
                    continue;
                }
                // A port symbol gets a connector even when its net has Mark 0: anything but 1
                // makes an off-sheet connector.
                ComPtr<ISch_BasicContainer> made =
                    info->Mark == 1
                        ? component->CreatePortFromSymbol(*symbol, netName, ini).as<ISch_BasicContainer>()
                        : component->CreateOffSheetConnectorFromSymbol(*symbol, netName, ini).as<ISch_BasicContainer>();
                if (made) {
                    AddToDocument(document, made.get(), ini);
                    // Keeps PlaceNetConnectors from adding another one. A further port symbol on
                    // the same net is not held back, since this loop does not ask for Placed.
                    info->Placed = true;
                } else {
                    ini.LogWarning("Port symbol " + component->SymbolName + " " + component->PlaceText(ini) +
                                   " of net " + netName + " left out: its symbol has no pin or no extent");
                }
                continue;
            }
            // Both conditions are needed: a symbol that looks like a block but had no sheet files
            // in the analysis has no entry, and falls through to the ordinary translation.
            if (symbol->IsModuleWithPins() && SheetSymbols.count(component->SymbolName)) {
                if (ComPtr<ISch_SheetSymbol> sheetSymbol = component->CreateSheetSymbolInstance(*symbol, ini)) {
                    AnsiString files;
                    SheetSymbols[component->SymbolName]->GetFileNames(files);
                    ISch_SheetFileName* raw = nullptr;
                    OleCheck(sheetSymbol->GetState_SheetFileName(raw));
                    // attach takes over the pointer the getter filled in. When it is null the file
                    // names are skipped, and the sheet symbol is still added.
                    if (ComPtr<ISch_SheetFileName> fileName = ComPtr<ISch_SheetFileName>::attach(raw))
                        OleCheck(fileName->SetState_Text(AnsiToWide(files)));
                    AddToDocument(document, sheetSymbol.as<ISch_BasicContainer>().get(), ini);
                } else {
                    ini.LogWarning("Block " + component->SymbolName + " " + component->PlaceText(ini) +
                                   " left out: its symbol has no extent");
                }
                continue;
            }
            TDxHostObjects objects;
            if (component->TranslateSymbol(*symbol, objects, ini)) AddListToDocument(document, objects, ini);
        } catch (const std::exception& e) {
            // One component that fails is left out; the sheet goes on.
            ini.LogWarning("Symbol " + component->SymbolName + " " + component->PlaceText(ini) + " left out: " +
                           e.what());
        }
    }
}

namespace {

// The wire segments of a sheet in host units, found by the points they pass:
// those along an axis by their line, the others by a walk over them.
class TWireIndex {
public:
    // The net pointers belong to the sheet, so the index must not outlive its Nets.
    struct TWire {
        const TDxNet* Net;
        TLocation A, B;
    };
    void Add(const TDxNet* net, TLocation a, TLocation b) {
        const TWire wire{net, a, b};
        // Host coordinates are integers, so equality is exact and the line's coordinate can serve
        // as the key. A segment without length lands in byY_.
        if (a.Y == b.Y) byY_[a.Y].push_back(wire);
        else if (a.X == b.X) byX_[a.X].push_back(wire);
        else slanted_.push_back(wire);
    }
    // The first net other than this one with a wire through p (ends included).
    const TDxNet* OtherNetAt(const TDxNet* net, TLocation p) const {
        // The ends of a wire may come in either order, and both count as on it.
        auto within = [](int32_t v, int32_t a, int32_t b) { return std::min(a, b) <= v && v <= std::max(a, b); };
        if (auto at = byY_.find(p.Y); at != byY_.end())
            for (const TWire& w : at->second)
                if (w.Net != net && within(p.X, w.A.X, w.B.X)) return w.Net;
        if (auto at = byX_.find(p.X); at != byX_.end())
            for (const TWire& w : at->second)
                if (w.Net != net && within(p.Y, w.A.Y, w.B.Y)) return w.Net;
        for (const TWire& w : slanted_) {
            // The box test must come with the product below, which by itself would also accept
            // points on the line beyond the wire's ends.
            if (w.Net == net || !within(p.X, w.A.X, w.B.X) || !within(p.Y, w.A.Y, w.B.Y)) continue;
            // Zero means that p lies on the line through A and B. For A (0, 0) and B (4, 2), the
            // point (2, 1) gives 4*1 - 2*2 = 0, while (2, 2) gives 4. Widening before the
            // subtraction keeps large coordinates from overflowing 32 bits.
            const int64_t cross = (int64_t{w.B.X} - w.A.X) * (int64_t{p.Y} - w.A.Y) -
                                  (int64_t{w.B.Y} - w.A.Y) * (int64_t{p.X} - w.A.X);
            if (cross == 0) return w.Net;
        }
        return nullptr;
    }

private:
    std::map<int32_t, std::vector<TWire>> byY_, byX_;
    std::vector<TWire> slanted_;
};

AnsiString PointText(const TPoint2D& p) {
    auto number = [](double v) {
        // Whole numbers are written without decimals. The bound is tested first, so the cast stays
        // within 64 bits.
        return std::fabs(v) < 1e15 && v == std::floor(v) ? IntToStr(static_cast<int64_t>(v)) : FloatToStr(v);
    };
    return "(" + number(p.X) + ", " + number(p.Y) + ")";
}

}  // namespace

// Two passes: the wires of all nets are indexed first, because a junction may lie on a wire of a
// net that comes later in the list. The result is left in each net's JoinedThrough, so this runs
// before the nets are translated.
void TDxSheet::JoinWiresOverOtherNets(TViewDrawIniFile& ini) {
    TWireIndex wires;
    // The wire segments of each net at each junction (both ends found).
    std::map<const TDxNet*, std::map<int32_t, int32_t>> segmentsAt;
    for (const auto& net : Nets) {
        net->JoinedThrough.clear();
        for (const auto& segment : net->Segments) {
            if (segment->GetKind() != dxSegment) continue;
            const TDxJunction* a = net->FindJunction(segment->First);
            const TDxJunction* b = net->FindJunction(segment->Second);
            if (!a || !b) continue;
            wires.Add(net.get(), ini.ToCoordPoint(a->Position), ini.ToCoordPoint(b->Position));
            if (segment->First == segment->Second) {
                // Adding 1 for both ends would give 2 and look like a junction between two
                // segments. Starting from 3 the count can no longer be 2.
                segmentsAt[net.get()][segment->First] += 3;  // a loop on itself never joins
                continue;
            }
            ++segmentsAt[net.get()][segment->First];
            ++segmentsAt[net.get()][segment->Second];
        }
    }
    std::set<std::pair<std::pair<int32_t, int32_t>, std::pair<int32_t, int32_t>>> told;
    for (const auto& net : Nets) {
        const auto at = segmentsAt.find(net.get());
        if (at == segmentsAt.end()) continue;
        // The count tells what kind of point it is. Segments 1-2 and 2-3 give junction 2 a count
        // of 2 and the others 1; a further segment 2-4 makes junction 2 a branch of 3.
        for (const auto& [junction, count] : at->second) {
            // Not null: a junction got its count only after FindJunction had found it.
            const TDxJunction* j = net->FindJunction(junction);
            const TDxNet* other = wires.OtherNetAt(net.get(), ini.ToCoordPoint(j->Position));
            if (!other) continue;
            if (count == 2) {
                net->JoinedThrough.insert(junction);
                continue;
            }
            // An end or a branch of this net on the other's wire: the host
            // joins what the file keeps apart.
            const TLocation p = ini.ToCoordPoint(j->Position);
            // With the lower id first, the pair has one key whichever net is being looked at, so
            // two nets that both end at the same point are reported once.
            const int32_t low = std::min(net->NetId, other->NetId), high = std::max(net->NetId, other->NetId);
            if (!told.insert({{low, high}, {p.X, p.Y}}).second) continue;
            ini.LogWarning("Nets " + IntToStr(net->NetId) + " and " + IntToStr(other->NetId) + " of sheet " +
                           ExtractFileName(FilePath) + " meet at " + PointText(j->Position) +
                           ", where a wire of net " + IntToStr(net->NetId) + " ends on a wire of net " +
                           IntToStr(other->NetId) + ": the file keeps them apart, the sheet joins them there");
        }
    }
}

bool TDxSheet::TranslateToDocument(ISch_Document* document, TViewDrawIniFile& ini) {
    struct TSheetNameScope {
        TViewDrawIniFile& ini;
        // A destructor clears the name on every way out, also when the translation throws.
        ~TSheetNameScope() { ini.SheetName.clear(); }
    } scope{ini};
    ini.SheetName = ExtractFileName(FilePath);
    // Components come first because their port symbols set Placed, which PlaceNetConnectors reads
    // at the end.
    TranslateComponents(document, ini);
    JoinWiresOverOtherNets(ini);
    for (const auto& net : Nets) {
        TDxHostObjects objects;
        net->Translate(objects, ini);
        AddListToDocument(document, objects, ini);
    }
    for (const auto& other : Others) {
        TDxHostObjects objects;
        if (other->Translate(objects, ini)) {
            AddListToDocument(document, objects, ini);
            continue;
        }
        ini.LogWarning(AnsiString("Record \"") + DxKindName(other->GetKind()) + "\" of sheet " + ini.SheetName +
                       " left out: it makes no host object (an arc of no radius, or no host object of its kind)");
        // What the record made before it failed, such as the first lines of a poly line, is in no
        // document yet. The server destroys those objects here; without a server just the
        // references are dropped.
        ComPtr<ISch_ServerInterface> server = GetSchServer();
        for (const auto& object : objects) {
            Assert(object != nullptr, "a sheet object is no host container (DxSheet)");
            if (server) OleCheck(server->DestroySchObject(object.get()));
        }
    }
    PlaceNetConnectors(document, ini);
    return true;
}
