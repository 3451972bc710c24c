/*
 * Reads a schematic design and builds a host document for each of its sheets, with a top sheet of
 * sheet symbols when a flat design has several. Load fills the header, grid state, title sheet and
 * sheets, then links fields to their field sets. Build works from that data and from Netlist, if
 * there is one. It goes over the sheets twice: the first pass makes and builds the documents, the
 * second does what needs them all and saves. Documents runs parallel to Sheets and carries the
 * handles from one pass to the other.
 */
#include "LintelDesign.h"

#include <algorithm>
#include "LintelFields.h"

#include "LintelKeywords.h"
#include "LintelLibrary.h"
#include "LintelNetlist.h"
#include "LintelSchUtil.h"
#include "RT_ClientServerInterface.h"
#include "RT_Units.h"
#include "RT_Workspace.h"
#include "Rt_Schematic.h"
#include "SysUtils.h"
#include "YZANParser.h"

namespace lintel {

TOrvelSchDesign::~TOrvelSchDesign() = default;

// ---------------------------------------------------------------------------
// Load

void TOrvelSCHDesignHeader::Load() {
    // The handler answers eRead for a value it took in place and eChildLoaded for a nested group
    // that an object of its own has read; the other groups here do the same.
    LoadGroup([&](int32_t token) {
        if (token == tkDesignInfo) {
            DesignInfo = std::make_unique<TOrvelDesignInfo>(this);
            DesignInfo->Load();
            return eChildLoaded;
        }
        if (token != tkWorkspaceSize) return eUnknown;
        const TLocation size = ReadPoint();
        WorkspaceWidth = size.X;
        WorkspaceHeight = size.Y;
        return eRead;
    });
}

// Runs after the whole design is loaded, because a sheet may stand in the file before the header
// that holds the field sets. Without a header the fields still get their Design, with a null set.
void TOrvelSchDesign::AttachFieldSets() {
    const TOrvelDesignInfo* info = Header ? Header->DesignInfo.get() : nullptr;
    auto attach = [&](const TOwnedList<TOrvelObject>& objects, const TOrvelFieldSet* set) {
        for (const auto& object : objects)
            if (object->Kind == 43) {
                // Kind 43 stands for TOrvelField, and the cast rests on that alone: no other class
                // may carry the number.
                auto* field = static_cast<TOrvelField*>(object.get());
                field->Design = this;
                field->AttachFieldSet(set);
            }
    };
    // The design's own title sheet takes the "(Default)" set, while a title sheet inside a sheet
    // follows that sheet's FieldSetRef.
    if (TitleSheet) attach(TitleSheet->Objects, info ? info->FindFieldSet("(Default)") : nullptr);
    for (const auto& sheet : Sheets) {
        const TOrvelFieldSet* set = info ? info->FindFieldSet(sheet->FieldSetRef) : nullptr;
        if (sheet->TitleSheet) attach(sheet->TitleSheet->Objects, set);
        attach(sheet->Objects, set);
    }
}

void TOrvelSchDesign::LoadGridState() {
    // A temporary object lends its reading methods to the group. The values go straight to the
    // design's GridState, so nothing is lost when it ends.
    TOrvelObject grid(this);
    grid.LoadGroup([&](int32_t token) {
        switch (token) {
            case tkCurrentAbsGrid:
            case tkCurrentRelGrid: {
                int32_t coord = 0;
                const AnsiString text = grid.ReadString();
                // Text that does not convert puts the current value back into coord, so the
                // assignment below changes nothing. File units above cUnitsInch are read as unit
                // 0.
                if (!StringToCoord(text, coord, static_cast<TUnitKind>(FileUnits <= cUnitsInch ? FileUnits : 0)))
                    coord = token == tkCurrentAbsGrid ? GridState.AbsGrid : GridState.RelGrid;
                (token == tkCurrentAbsGrid ? GridState.AbsGrid : GridState.RelGrid) = coord;
                return eRead;
            }
            case tkIsAbsoluteGrid: GridState.IsAbsoluteGrid = grid.ReadBoolean(); return eRead;
            case tkIsDottedGrid: GridState.IsDottedGrid = grid.ReadBoolean(); return eRead;
            case tkIsVisibleGrid: GridState.IsVisibleGrid = grid.ReadBoolean(); return eRead;
            // The value is read and dropped; left unread, it would be met as the next token of the
            // group.
            case tkIsPromptForRel: grid.ReadBoolean(); return eRead;
            default: return eUnknown;
        }
    });
}

void TOrvelSchDesign::LoadProgramState() {
    TOrvelObject state(this);
    state.LoadGroup([&](int32_t token) {
        if (token != tkGridState) return eUnknown;
        LoadGridState();
        return eChildLoaded;
    });
}

void TOrvelSchDesign::Load() {
    Name = ReadString();
    LoadGroup([&](int32_t token) {
        switch (token) {
            case tkSchDesignHeader:
                Header = std::make_unique<TOrvelSCHDesignHeader>(this);
                Header->Load();
                return eChildLoaded;
            case tkProgramState: LoadProgramState(); return eChildLoaded;
            case tkGlobalAttrs: {
                TOrvelObject group(this);
                group.LoadGroup([&](int32_t t) {
                    if (t != tkAttr) return eUnknown;
                    // The parent is the design and not the temporary group, which ends with this
                    // case while the attribute lives on in GlobalAttrs.
                    auto attr = std::make_unique<TOrvelAttr>(this);
                    attr->Load();
                    GlobalAttrs.push_back(std::move(attr));
                    return eChildLoaded;
                });
                return eChildLoaded;
            }
            case tkTitleSheet:
                TitleSheet = std::make_unique<TOrvelTitleSheet>(this);
                TitleSheet->Load();
                return eChildLoaded;
            case tkSheet: {
                auto sheet = std::make_unique<TOrvelSheet>(this, this);
                sheet->Load();
                Sheets.push_back(std::move(sheet));
                // Must stay in step with Sheets: DocumentCount and Build choose by this count,
                // while the loops run over the list.
                ++SheetCount;
                return eChildLoaded;
            }
            default: return eUnknown;
        }
    });
    AttachFieldSets();
}

// ---------------------------------------------------------------------------
// Queries

bool TOrvelSchDesign::IsFlat() const {
    // Without a netlist no symbol can be traced to a definition, so the design counts as flat.
    // Otherwise a single symbol whose definition is a module makes it hierarchical.
    if (!Netlist) return true;
    for (const auto& sheet : Sheets)
        for (const auto& object : sheet->Objects) {
            // Kind 27 stands for TOrvelSymbol, which the cast below depends on.
            if (object->Kind != 27) continue;
            const TOrvelCompDef* def = Netlist->GetCompDef(static_cast<TOrvelSymbol*>(object.get())->RefDes);
            if (def && def->Header && def->Header->ComponentType == eCompModule) return false;
        }
    return true;
}

// A flat design with several sheets has the top sheet besides: 3 sheets give 4 documents. A
// hierarchical design of 3 sheets gives 3, and a single sheet gives 1.
int32_t TOrvelSchDesign::DocumentCount() const { return IsFlat() && SheetCount > 1 ? SheetCount + 1 : SheetCount; }

// With a top sheet the indexes shift by one: for 3 sheets, index 0 is First_Sheet and index 3 is
// Sheets[2]. An index out of range gives an empty text, without the extension.
AnsiString TOrvelSchDesign::DocumentName(int32_t index) const {
    AnsiString name;
    if (IsFlat() && SheetCount > 1) {
        if (index == 0) name = "First_Sheet";
        else if (index >= 1 && index <= static_cast<int32_t>(Sheets.size())) name = Sheets[size_t(index - 1)]->Name;
    } else if (index >= 0 && index < static_cast<int32_t>(Sheets.size())) {
        name = Sheets[size_t(index)]->Name;
    }
    return name.empty() ? name : CleanDocumentName(name) + ".SchDoc";
}

// When two sheets share a number the first one loaded is found; null when none has it.
TOrvelSheet* TOrvelSchDesign::FindSheetByNumber(int32_t number) const {
    for (const auto& sheet : Sheets)
        if (sheet->SheetNum == number) return sheet.get();
    return nullptr;
}

// Compares addresses, so the sheet must be the object held in Sheets and not a copy. Build adds
// the handles sheet by sheet and clears them at its end, so the answer is null before a sheet's
// turn and after the build.
ComPtr<ISch_Document> TOrvelSchDesign::DocumentOfSheet(const TOrvelSheet& sheet) const {
    for (size_t i = 0; i < Sheets.size() && i < Documents.size(); ++i)
        if (Sheets[i].get() == &sheet) {
            ComPtr<ISch_BasicContainer> object = SchObjectFromReference(Documents[i]);
            return object ? object.as<ISch_Document>() : nullptr;
        }
    return nullptr;
}

// Takes the sheet's wires net by net, adds the net's ports and lets split cut the run into
// connected pieces; ports of nets without wires follow at the end. The wires of one net must lie
// next to each other in WiresByNet, since a change of name is what closes a run.
void TOrvelSchDesign::BuildSheetSubNets(TOrvelSheet& sheet) {
    BeginProgress("Build sub-nets for sheet: " + sheet.Name, static_cast<int32_t>(sheet.WiresByNet.size()));
    std::set<const TOrvelObject*> usedPorts;
    auto split = [&](const AnsiString& net, std::vector<TOrvelObject*>& run) {
        // -1 marks a member not yet placed in a piece. Indexes from an earlier build are wiped
        // here, or their members would be passed over.
        for (TOrvelObject* member : run) member->SubNetIndex = -1;
        int32_t index = 0;
        for (;;) {
            auto first = std::find_if(run.begin(), run.end(), [](TOrvelObject* m) { return m->SubNetIndex < 0; });
            if (first == run.end()) break;
            auto subNet = std::make_unique<TYZANSubNet>(sheet.SheetNum);
            subNet->SubNetIndex = index;
            (*first)->SubNetIndex = index;
            subNet->Add(*first);
            // Grows the piece until a full scan adds nothing. The scan starts again after each
            // addition, because a member passed over may touch the newcomer: if A meets C and C
            // meets B, a scan from A passes B, takes C, and takes B the next time round.
            for (bool grew = true; grew;) {
                grew = false;
                for (TOrvelObject* member : run)
                    if (member->SubNetIndex < 0 && subNet->Touches(member)) {
                        member->SubNetIndex = index;
                        subNet->Add(member);
                        grew = true;
                        break;
                    }
            }
            // The key is the net name, so pieces of one net from several sheets gather under it.
            // The index starts at 0 in each call of split and does not tell pieces of different
            // sheets apart.
            SubNets.emplace(net, std::move(subNet));
            ++index;
        }
    };
    auto portsOf = [&](const AnsiString& net, std::vector<TOrvelObject*>& run) {
        auto range = sheet.PortsByNet.equal_range(net);
        for (auto it = range.first; it != range.second; ++it) {
            run.push_back(it->second);
            usedPorts.insert(it->second);
        }
    };
    std::vector<TOrvelObject*> run;
    AnsiString current;
    bool started = false;
    for (const auto& [net, wire] : sheet.WiresByNet) {
        StepProgress("Build sub-nets for sheet: " + sheet.Name);
        // The flag, and not an empty current, marks the first wire, so a net with an empty name
        // still opens a run with its ports.
        if (!started || net != current) {
            if (started && !run.empty() && !sheet.IsPowerNet(current)) split(current, run);
            run.clear();
            current = net;
            started = true;
            // The ports go in before the wires, so the first piece of a net that has ports starts
            // from one. usedPorts keeps them out of the last loop.
            portsOf(net, run);
        }
        run.push_back(wire);
    }
    // The loop closes a run when the next net begins, which leaves the last run to be closed here.
    if (started && !run.empty() && !sheet.IsPowerNet(current)) split(current, run);
    for (const auto& [net, port] : sheet.PortsByNet) {
        // Ports that were already joined with wires are passed over. Each one left becomes a
        // sub-net by itself, unless its net is a power net.
        if (usedPorts.count(port)) continue;
        usedPorts.insert(port);
        if (sheet.IsPowerNet(net)) continue;
        std::vector<TOrvelObject*> alone{port};
        split(net, alone);
    }
    EndProgress();
}

// Labelling is decided for a net over all sheets, so the sub-nets of every sheet must exist first.
// One sub-net that joins an inline port keeps the whole net unmarked; otherwise each piece that is
// more than wires is marked as labelled.
void TOrvelSchDesign::BuildSubNets() {
    SubNets.clear();
    for (const auto& sheet : Sheets) BuildSheetSubNets(*sheet);
    for (auto it = SubNets.begin(); it != SubNets.end();) {
        // The end of this net's entries; the outer loop jumps there, so each net is judged once.
        auto end = SubNets.upper_bound(it->first);
        bool inline_ = false;
        for (auto g = it; g != end; ++g) inline_ = inline_ || g->second->JoinsInlinePort;
        if (!inline_)
            for (auto g = it; g != end; ++g)
                if (!g->second->IsWiresOnly()) g->second->IsLabelled = true;
        it = end;
    }
}

std::vector<const TOrvelCompDef*> TOrvelSchDesign::UsedCompDefs() const {
    std::vector<const TOrvelCompDef*> used;
    if (!Netlist) return used;
    // The set is ordered by address and serves to drop repeats; the vector keeps the order in
    // which the sheets first use the definitions.
    std::set<const TOrvelCompDef*> seen;
    for (const auto& sheet : Sheets)
        for (const auto& object : sheet->Objects) {
            if (object->Kind != 27) continue;
            const TOrvelCompDef* def = Netlist->GetCompDef(static_cast<TOrvelSymbol*>(object.get())->RefDes);
            if (def && seen.insert(def).second) used.push_back(def);
        }
    return used;
}

// One sheet with power symbols answers for the whole design. Build asks this in both passes to
// choose when the ports are made.
bool TOrvelSchDesign::HasPowerNets() const {
    for (const auto& sheet : Sheets)
        if (!sheet->PowerSymbolNets.empty()) return true;
    return false;
}

namespace {

ComPtr<ISch_Document> OpenSchDocument(const AnsiString& path) {
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    if (!server) return nullptr;
    return ComFetch<ISch_Document>([&](ISch_Document*& d) { return server->GetSchDocumentByPath(AnsiToWide(path), d); });
}

AnsiString FileNameOf(ISch_Document* document) {
    WideString path;
    // A null document leaves the path empty, and so the name.
    if (document) document->GetState_DocumentName(path);
    return ExtractFileName(WideToAnsiString(path));
}

// Opens a sub-section of the current message section and makes it current
// until the guard ends.
class TLogSubSection {
public:
    explicit TLogSubSection(const AnsiString& name) : previous_(MessageSection()) {
        // With no current section there is nothing to nest in. If AddSection fails, messages go on
        // into the previous section, and the destructor sets the same one again.
        if (!previous_) return;
        IYZANImporter_LogSection* raw = nullptr;
        if (SUCCEEDED(previous_->AddSection(AnsiToWide(name), raw)) && raw)
            MessageSection() = ComPtr<IYZANImporter_LogSection>::attach(raw);
    }
    ~TLogSubSection() { MessageSection() = previous_; }
    // A copy would set the previous section back a second time, at its own end.
    TLogSubSection(const TLogSubSection&) = delete;
    TLogSubSection& operator=(const TLogSubSection&) = delete;

private:
    ComPtr<IYZANImporter_LogSection> previous_;
};

}  // namespace

ComPtr<ISch_Document> TOrvelSchDesign::CreateSheetDocument(const TOrvelSheet& sheet) {
    AnsiString path;
    ComPtr<IServerDocument> host;
    CreateDocument(CleanDocumentName(sheet.Name) + ".SchDoc", "SCH", path, host);
    // The document is opened by the path that CreateDocument hands back, not by the name asked
    // for. An empty path gives null, for which Build stores a null handle.
    return path.empty() ? nullptr : OpenSchDocument(path);
}

// ---------------------------------------------------------------------------
// Build

void TOrvelSchDesign::SetProjectConnectivity(bool flat) {
    ComPtr<IProject> project = CurrentProject();
    ComPtr<IProjectConnectivity> settings = project ? project.as<IProjectConnectivity>() : nullptr;
    if (!settings) return;
    // A flat design leaves switch B as the project has it; a hierarchical one turns both switches
    // off.
    if (flat) {
        OleCheck(settings->SetConnectivitySwitchA(true));
        OleCheck(settings->SetConnectivityLevel(3));
    } else {
        OleCheck(settings->SetConnectivitySwitchA(false));
        OleCheck(settings->SetConnectivitySwitchB(false));
        OleCheck(settings->SetConnectivityLevel(0));
    }
    // Comes after the settings above, so that they are applied together.
    OleCheck(settings->ApplyConnectivity(0, 0));
}

void TOrvelSchDesign::BuildTopSheet() {
    AnsiString path;
    ComPtr<IServerDocument> host;
    CreateDocument("First_Sheet.SchDoc", "SCH", path, host);
    ComPtr<ISch_Document> top = path.empty() ? nullptr : OpenSchDocument(path);
    if (!top) return;
    OleCheck(top->SetState_UseCustomSheet(true));
    // Without a header the custom size is set to 0 by 0. The layout below goes by the size read
    // back from the document, not by the header.
    OleCheck(top->SetState_CustomX(Header ? Header->WorkspaceWidth : 0));
    OleCheck(top->SetState_CustomY(Header ? Header->WorkspaceHeight : 0));
    OleCheck(top->SetState_ReferenceZonesOn(true));
    OleCheck(top->SetState_BorderOn(true));
    OleCheck(top->SetState_TitleBlockOn(true));
    int32_t width = 0, height = 0;
    top->GetState_SheetSizeX(width);
    top->GetState_SheetSizeY(height);
    // The sheet is saved however the build ends. A save that fails after the
    // build went well fails the import with its reason; one that fails while
    // the build's own failure is on its way leaves that failure to be said
    // (a destructor never throws).
    struct TFinally {
        ISch_Document* document;
        bool saved = false;
        void Save() {
            // Set before the save, so that the destructor does not try again a save that has
            // thrown.
            saved = true;
            SaveDocumentBinary(document, true);
        }
        ~TFinally() {
            if (saved) return;
            try {
                SaveDocumentBinary(document, true);
            } catch (...) {
            }
        }
    } save{top.get()};
    // Declared after save, so when the build fails this section ends before the destructor saves
    // the sheet.
    TLogSubSection section("Generating SCH Sheet - " + FileNameOf(top.get()));
    ComPtr<ISch_ServerInterface> server = GetSchServer();
    int32_t column = 0, row = 0;
    for (const auto& sheet : Sheets) {
        const int32_t x = 20000000 * column + 10000000;
        // Symbols of 10000000 by 10000000 stand 20000000 apart, and rows go down as y falls: with
        // a height of 80000000 the first row lies at 50000000 and the second at 30000000.
        const int32_t y = (height - 30000000) - 20000000 * row;
        auto wrap = [&] {
            ++column;
            // x + 30000000 is where the next symbol would end. With a width of 60000000, the
            // symbol at 10000000 gives 40000000 and the row goes on; the one at 30000000 gives
            // 60000000 and a new row begins, so a row holds two.
            if (x + 30000000 >= width) {
                ++row;
                column = 0;
            }
        };
        try {
            ComPtr<ISch_BasicContainer> made = server ? ComFetch<ISch_BasicContainer>([&](ISch_BasicContainer*& o) {
                return server->SchObjectFactory(eSchSheetSymbol, 0, o);
            })
                                                      : nullptr;
            ComPtr<ISch_SheetSymbol> symbol = made ? made.as<ISch_SheetSymbol>() : nullptr;
            // A symbol that could not be made leaves its place in the grid empty: wrap moves on
            // all the same.
            if (symbol) {
                const AnsiString name = CleanDocumentName(sheet->Name);
                OleCheck(symbol->SetState_Location({x, y}));
                OleCheck(symbol->SetState_XSize(10000000));
                OleCheck(symbol->SetState_YSize(10000000));
                ComPtr<ISch_SheetName> nameText =
                    ComFetch<ISch_SheetName>([&](ISch_SheetName*& t) { return symbol->GetState_SheetName(t); });
                if (nameText) {
                    OleCheck(nameText->SetState_Text(AnsiToWide(name)));
                    OleCheck(nameText->SetState_Location({x, y + 2000000}));
                }
                ComPtr<ISch_SheetFileName> fileText = ComFetch<ISch_SheetFileName>(
                    [&](ISch_SheetFileName*& t) { return symbol->GetState_SheetFileName(t); });
                if (fileText) {
                    // The file the sheet's document gets (a file the import
                    // did not make keeps its name, the sheet takes another).
                    const AnsiString file = ExtractFileName(ImportTargetPath(Loader().ProjectDir, name + ".SchDoc", false));
                    OleCheck(fileText->SetState_Text(AnsiToWide(file)));
                    OleCheck(fileText->SetState_Location({x, y + 1000000}));
                }
                OleCheck(top->AddSchObject(symbol.get()));
            }
        } catch (...) {
            wrap();
            throw;
        }
        wrap();
    }
    // The save on the good path is made here and not in the destructor, so that its failure can
    // reach the caller.
    save.Save();
}

void TOrvelSchDesign::Build() {
    // Asked once, so that the connectivity, the top sheet, the sub-nets and the pin labels go by
    // the same answer.
    const bool flat = IsFlat();
    ComPtr<IProject> project = CurrentProject();
    SetProjectConnectivity(flat);
    // The same test as in DocumentCount and DocumentName, which count and name the top sheet; the
    // three must change together.
    if (flat && SheetCount > 1) BuildTopSheet();
    if (flat && SheetCount > 1) BuildSubNets();

    ComPtr<ISch_ServerInterface> server = GetSchServer();
    ComPtr<IProjectConnectivity> settings = project ? project.as<IProjectConnectivity>() : nullptr;
    // First pass: every sheet's document, set up and built.
    for (const auto& sheet : Sheets) {
        struct TClear {
            TOrvelSheet* sheet;
            // Runs on each way out of the iteration, the early continue and exceptions included,
            // so the sheet does not point to a document past its turn.
            ~TClear() { sheet->HostContainer = nullptr; }
        } clear{sheet.get()};
        // Without connectivity settings the sheet keeps the value it has. Either way it is passed
        // on to NetLabels before the sheet is built.
        if (settings) settings->GetPortsAreLabels(sheet->PortsAreLabels);
        ComPtr<ISch_Document> document = CreateSheetDocument(*sheet);
        if (!document) {
            Documents.push_back(nullptr);  // keeps the handles in sheet order
            continue;
        }
        TSchObjectHandle handle = nullptr;
        document->ObjectReference(handle);
        // Stored before the sheet is built, so DocumentOfSheet can already find this sheet and
        // those before it. The second pass turns the handle back into a document.
        Documents.push_back(handle);
        ZoomDocument(document.get(), 400000);
        if (server) {
            ComPtr<ISch_FontManager> fonts =
                ComFetch<ISch_FontManager>([&](ISch_FontManager*& f) { return server->GetState_SchFontManager(f); });
            int32_t font = 0;
            // If no font ID is given, the document keeps its own system font.
            if (fonts && SUCCEEDED(fonts->GetFontID(8, 0, false, false, false, false, u"Arial", font)))
                OleCheck(document->SetState_SystemFont(font));
        }
        OleCheck(document->SetState_UseCustomSheet(true));
        OleCheck(document->SetState_UnitSystem(FileUnits));
        // All three grids follow the one visibility flag, and both sizes below take the absolute
        // grid; the relative grid has no part here.
        OleCheck(document->SetState_SnapGridOn(GridState.IsVisibleGrid));
        OleCheck(document->SetState_VisibleGridOn(GridState.IsVisibleGrid));
        OleCheck(document->SetState_HotSpotGridOn(GridState.IsVisibleGrid));
        OleCheck(document->SetState_SnapGridSize(GridState.AbsGrid));
        OleCheck(document->SetState_VisibleGridSize(GridState.AbsGrid));
        WriteSheetParameters(document.get(), *sheet, SheetCount);
        // A sheet whose set-up fails is not built, yet its document keeps its place in Documents,
        // and the second pass still handles and saves it.
        if (SetUpSheetDocument(document.get(), *sheet)) {
            TLogSubSection section("Generating SCH Sheet - " + FileNameOf(document.get()));
            sheet->SetContainer(document.get());
            sheet->NetLabels.SetPortsAreLabels(sheet->PortsAreLabels);
            sheet->Build();
            sheet->CollectPins();
            // HasPowerNets looks at all sheets, so power symbols on another sheet also hold back
            // the deferred ports of this one; the second pass then calls LoadPorts instead.
            if (!HasPowerNets()) sheet->BuildDeferredPorts();
            RefreshDocumentViews(document.get());
        }
        if (ComPtr<ISch_Sheet> connectivity = document.as<ISch_Sheet>()) connectivity->UpdateConnectivity();
    }
    if (server) {
        ComPtr<ISch_Preferences> preferences =
            ComFetch<ISch_Preferences>([&](ISch_Preferences*& p) { return server->GetState_SchPreferences(p); });
        if (preferences) {
            OleCheck(preferences->SetState_ImportSwitch(true));
            OleCheck(preferences->SetState_UnitSystem(FileUnits));
        }
    }
    // Second pass: what needs every sheet to exist, then the saves.
    for (size_t i = 0; i < Sheets.size() && i < Documents.size(); ++i) {
        TOrvelSheet& sheet = *Sheets[i];
        ComPtr<ISch_BasicContainer> object = SchObjectFromReference(Documents[i]);
        ComPtr<ISch_Document> document = object ? object.as<ISch_Document>() : nullptr;
        if (!document) continue;
        // As the top sheet's: saved however the sheet's pass ends, a failed
        // save thrown only when nothing else failed first.
        struct TSave {
            TOrvelSchDesign* design;
            ISch_Document* document;
            bool first;
            bool saved = false;
            void Save() {
                // Set first for the same reason as in BuildTopSheet: a save that throws is not run
                // again by the destructor.
                saved = true;
                Run();
            }
            ~TSave() {
                if (saved) return;
                try {
                    Run();
                } catch (...) {
                }
            }
            void Run() {
                // The preferences belong to the schematic server and not to a document, so they
                // are set once, with sheet 0, from that document's colour.
                if (first && design->GridState.IsDottedGrid)
                    if (ComPtr<ISch_ServerInterface> s = GetSchServer()) {
                        ComPtr<ISch_Preferences> p =
                            ComFetch<ISch_Preferences>([&](ISch_Preferences*& r) { return s->GetState_SchPreferences(r); });
                        int32_t colour = 0;
                        document->GetState_Color(colour);
                        if (p) {
                            p->SetState_GridOption(0);
                            p->SetState_GridColor(colour);
                        }
                    }
                SaveDocumentBinary(document, true);
            }
        } save{this, document.get(), i == 0};
        {
            TLogSubSection section("Analyzing SCH Sheet - " + FileNameOf(document.get()));
            // The first pass cleared the container at the end of the sheet's turn, so it has to be
            // set again before the steps below.
            sheet.SetContainer(document.get());
            // The pins are empty when the first pass did not build the sheet, or when it found
            // none; otherwise they are not collected twice.
            if (sheet.Pins.empty()) sheet.CollectPins();
            if (HasPowerNets()) sheet.LoadPorts();
            // Done in this pass, when each sheet has had its turn at being built, and for flat
            // designs only.
            if (flat && Netlist) Netlist->PlaceTouchingPinLabels(sheet);
            sheet.ApplyWireStyle();
            sheet.HostContainer = nullptr;
        }
        // The inner block has ended by now, so messages of the save go to the outer log section.
        save.Save();
    }
    // The handles serve this build alone. Left in place, they would shift the pairing with Sheets
    // if Build ran again, since it appends.
    Documents.clear();
}

}  // namespace lintel
