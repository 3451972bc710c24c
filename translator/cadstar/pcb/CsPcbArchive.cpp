/*
 * Reads PCB archives into codes, assignments and footprints, and turns these into host rules and
 * components. Archives come in two forms: a tree of nodes, where HandleChild methods route each
 * record by keyword, and plain lines, where ReadFrom methods look at a line and push it back for
 * the reader that owns it. Translate then sets the current resolution, header and board, builds
 * the layer stack, and makes one library component per footprint. Objects are first made loose and
 * gathered as handles, then shifted by the footprint's origin, and only then added to a component.
 * Messages collect per footprint and are flushed to its own log section.
 */
#include "CsPcbArchive.h"

#include <algorithm>

#include "AsciiReader.h"
#include "CsPart.h"
#include "RT_Importer.h"
#include "RT_PcbObjects.h"
#include "TranslateUtils.h"

namespace {

// The first definition of an id wins. On a duplicate or a null code this returns false and the
// caller still owns the object, because the pointer is taken by reference and moved from only on
// the last line.
template <class T>
bool AddCode(TCsSetObjectList<T>& set, std::unique_ptr<T>& code) {
    if (!code || set.Contains(code->Id)) return false;
    // Copied first, since the id lives inside the object whose ownership is handed over in the
    // same call as the key.
    const AnsiString id = code->Id;
    return set.AddObject(id, std::move(code));
}

}  // namespace

// ---------------------------------------------------------------------------
// Code definitions and assignments

bool TCsLayerPair::ParseTokens(TStringTokenizer& t) {
    t.SetDelimiters(cArchiveBlanks);
    Id = t.NextToken();
    if (Id.empty()) return false;
    // The name is quoted and may hold blanks, so the quote is the only delimiter while it is read;
    // the blanks are restored before the two numbers, and a pair lacking either number is
    // rejected.
    t.SetDelimiters("\"");
    Name = t.NextQuoted();
    t.SetDelimiters(cArchiveBlanks);
    return t.TryReadInteger(FirstNumber) && t.TryReadInteger(SecondNumber);
}

// Gap stays in archive units here; CreateClearanceRule converts it to host coordinates.
bool TCsSpacingCode::ParseTokens(TStringTokenizer& t) {
    t.SetDelimiters(cArchiveBlanks);
    Code = t.NextToken();
    if (Code.empty()) return false;
    return t.TryReadDouble(Gap);
}

int TCsPcbCodeDefs::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "PADCODE") return PadCodes.AddNew(child);
    if (keyword == "VIACODE") return ViaCodes.AddNew(child);
    if (keyword == "LAYERPAIR") return LayerPairs.AddNew(child);
    if (keyword == "COPPERCODE") return CopperCodes.AddNew(child);
    // Spacing codes go into an indexed list instead of a set keyed by id, so a code that occurs
    // twice is kept twice and later gives two rules.
    if (keyword == "SPACINGCODE") return AddParsedTo<TCsSpacingCode>(SpacingCodes, child);
    return TCsCodeDefs::HandleChild(keyword, child);
}

bool TCsPcbCodeDefs::AddPadCode(std::unique_ptr<TCsPadCode>& code) { return AddCode(PadCodes, code); }
bool TCsPcbCodeDefs::AddViaCode(std::unique_ptr<TCsPadCode>& code) { return AddCode(ViaCodes, code); }

// Any index outside 0 to SpacingCodeCount() - 1 gives null. The list keeps ownership of the
// returned object.
TCsSpacingCode* TCsPcbCodeDefs::SpacingCode(int index) const {
    if (index < 0 || index >= SpacingCodeCount()) return nullptr;
    return SpacingCodes[static_cast<size_t>(index)].get();
}

int TCsPcbAssignments::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "LAYERDEFS") return LayerDefs.ParseNode(&child);
    // Layer records belong inside LAYERDEFS. One standing directly here is counted and handed on
    // as if it were nested there, and the host layers are assigned again after each so that the
    // late layer takes part.
    if (keyword == "LAYER" || keyword == "LAYERSTACK") {
        ++Misplaced[keyword];
        const int read = LayerDefs.HandleChild(keyword, child);
        LayerDefs.AssignHostLayers();
        return read;
    }
    return TCsAssignments::HandleChild(keyword, child);
}

// Reads the line form up to an empty line or one starting with a dot, which is pushed back for the
// caller. Records are told apart by their first three letters in any case, and other lines are
// skipped. The code definitions must already exist, as they are dereferenced at once.
bool TCsPcbAssignments::ReadFrom(TAsciiReader& reader) {
    TCsPcbCodeDefs& codes = *PcbCodeDefs();
    AnsiString line;
    while (reader.ReadLine(line)) {
        if (line.empty() || line[0] == '.') {
            reader.PushBack(line);
            break;
        }
        const AnsiString head = UpperCase(line.substr(0, 3));
        if (head == "PAD" || head == "VIA") {
            reader.PushBack(line);
            auto code = std::make_unique<TCsPadCode>();
            // A code that fails to read, or whose id is already taken, is dropped when the pointer
            // goes out of scope, and reading goes on with the next line.
            if (code->ReadFrom(reader)) head == "PAD" ? codes.AddPadCode(code) : codes.AddViaCode(code);
        } else if (head == "TRA") {
            reader.PushBack(line);
            auto code = std::make_unique<TCsLineCode>();
            if (code->ReadFrom(reader)) codes.AddLineCode(code);
        } else if (head == "LPR") {
            // Only the text after the three letters is pushed back, so the layer reader starts on
            // the data: "LPR 1 2" becomes " 1 2".
            reader.PushBack(line.substr(3));
            LayerDefs.ReadFrom(reader);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Spacing codes as clearance rules

ComPtr<IPCB_Rule> CreateClearanceRule(const TCsSpacingCode& code, std::vector<AnsiString>& usedNames) {
    struct TRuleOfCode {
        const char* Code;
        const char* Name;
        const char* Scope1;
        const char* Scope2;
    };
    // Code is matched exactly, including case. Each entry gives the rule's name and the two query
    // expressions the host uses to choose the objects on either side of the gap.
    static const TRuleOfCode rules[] = {
        {"T_T", "RouteToRoute", "IsTrack or IsArc", "IsTrack or IsArc"},
        {"T_P", "RouteToPad", "IsTrack Or IsArc", "IsPad"},
        {"T_V", "RouteToVia", "IsTrack or IsArc", "IsVia"},
        {"P_P", "PadToPad", "IsPad", "IsPad"},
        {"P_V", "PadToVia", "IsPad", "IsVia"},
        {"V_V", "ViaToVia", "IsVia", "IsVia"},
        {"P_C", "PadToCopper", "IsPad", "InPolygon"},
        {"V_C", "ViaToCopper", "IsVia", "InPolygon"},
        {"C_B", "CopperToBoard", "InPolygon", "(IsTrack Or IsArc) And OnLayer('Keep-out Layer')"},
    };
    const TRuleOfCode* found = nullptr;
    for (const TRuleOfCode& r : rules)
        if (code.Code == r.Code) found = &r;
    // A code without an entry in the table gives no rule, and its name is not added to usedNames.
    if (!found) return nullptr;
    ComPtr<IPCB_ServerInterface> server = CsPcbServer();
    if (!server) return nullptr;
    IPCB_Rule* raw = nullptr;
    if (FAILED(server->PCBRuleFactory(0, raw)) || !raw) return nullptr;
    ComPtr<IPCB_Rule> rule = ComPtr<IPCB_Rule>::attach(raw);
    ComPtr<IPCB_ClearanceConstraint> clearance = CsHostInterface<IPCB_ClearanceConstraint>(HandleOf(rule.get()));
    if (!clearance) {
        // The factory has already made a host object, so it must be destroyed through the server;
        // releasing the pointer alone would only drop a reference.
        server->DestroyPCBObject(rule.get());
        return nullptr;
    }
    // Repeated codes give rules of their own: each name once.
    AnsiString name = found->Name;
    // usedNames carries over between calls. Three T_T codes in a row give RouteToRoute,
    // RouteToRoute_1 and RouteToRoute_2, since each number is tried until one is free.
    for (int n = 1; std::find(usedNames.begin(), usedNames.end(), name) != usedNames.end(); ++n)
        name = AnsiString(found->Name) + "_" + IntToStr(n);
    usedNames.push_back(name);
    OleCheck(clearance->SetName(AnsiToWide(name)));
    OleCheck(clearance->SetScope1Expression(AnsiToWide(found->Scope1)));
    OleCheck(clearance->SetScope2Expression(AnsiToWide(found->Scope2)));
    OleCheck(clearance->SetGap(ArchiveUnitsToCoord(code.Gap)));
    return rule;
}

// ---------------------------------------------------------------------------
// Symbols and the library

namespace {

bool IsFootprintRecord(const AnsiString& keyword) {
    return keyword == "FIGURE" || keyword == "TEXT" || keyword == "TEXTLOC" || keyword == "PAD" ||
           keyword == "COMPCOPPER";
}

// The footprint records held anywhere below a drawing record, outermost
// first, in file order (an explicit stack: a damaged file nests deep).
std::vector<TNode*> StrayFootprintRecords(TNode& record) {
    std::vector<TNode*> found, open;
    // The stack gives back the last item pushed, so children go on in reverse to come off in file
    // order. With children X (holding a TEXT) and PAD, X is opened first and the result is TEXT,
    // PAD.
    for (auto it = record.Children.rbegin(); it != record.Children.rend(); ++it) open.push_back(it->get());
    while (!open.empty()) {
        TNode* n = open.back();
        open.pop_back();
        if (!n) continue;
        if (IsFootprintRecord(UpperCase(n->Name))) {
            found.push_back(n);
            // The search does not go below a record it has found. HandleChild searches a stray
            // drawing record itself, so going deeper here would add and count the inner records
            // twice.
            continue;
        }
        for (auto it = n->Children.rbegin(); it != n->Children.rend(); ++it) open.push_back(it->get());
    }
    return found;
}

}  // namespace

// Drawing records are parsed first and then searched for footprint records nested in them, which
// are fed back through this same method. Misplaced counts those by keyword for the warning in
// TranslateLibrary. The value returned is that of the outer record alone.
int TCsPcbSymbol::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "FIGURE" || keyword == "TEXT" || keyword == "COMPCOPPER") {
        // Footprint records inside a drawing record stand there because a
        // record before them was not closed: they are the footprint's own.
        int read = 0;
        if (keyword == "FIGURE") read = AddParsedTo<TCsPcbFigure>(Figures, child);
        else if (keyword == "TEXT") read = AddParsedTo<TCsPcbText>(Texts, child);
        else read = AddParsedTo<TCsCompCopper>(CompCoppers, child);
        for (TNode* stray : StrayFootprintRecords(child)) {
            const AnsiString name = UpperCase(stray->Name);
            ++Misplaced[name];
            HandleChild(name, *stray);
        }
        return read;
    }
    if (keyword == "TEXTLOC") return AddParsedTo<TCsPcbTextLoc>(TextLocs, child);
    if (keyword == "PAD") return AddParsedTo<TCsPad>(Pads, child);
    if (keyword == "SYMHEIGHT") {
        // An unreadable height becomes 0, and the record still counts as read.
        if (!ReadNodeDouble(child, Height)) Height = 0;
        return 1;
    }
    return TCsSymbol::HandleChild(keyword, child);
}

// Reads one footprint of the line form: a line whose second word is the id, a line of four numbers
// for Origin and SecondPoint, then the .OUT and .PAD sections. It fails if the id or any of the
// numbers is missing. An empty line or one starting with L ends it and is pushed back for the
// library reader.
bool TCdiSymbol::ReadFrom(TAsciiReader& reader) {
    AnsiString line;
    if (!reader.ReadLine(line)) return false;
    {
        TStringTokenizer t(line);
        t.SetDelimiters(cArchiveBlanks);
        t.NextToken();
        Id = t.NextToken();
        if (Id.empty()) return false;
    }
    if (!reader.ReadLine(line)) return false;
    {
        TStringTokenizer t(line);
        t.SetDelimiters(cArchiveBlanks);
        if (!t.TryReadDouble(Origin.X) || !t.TryReadDouble(Origin.Y) || !t.TryReadDouble(SecondPoint.X) ||
            !t.TryReadDouble(SecondPoint.Y))
            return false;
    }
    while (reader.ReadLine(line)) {
        if (line.empty() || line[0] == 'L') {
            reader.PushBack(line);
            break;
        }
        if (line == ".OUT") {
            while (reader.ReadLine(line)) {
                // The line is pushed back before it is tested, so the figure reader sees its own
                // .COD line, and any other line returns to the outer loop, which may find a new
                // section in it.
                reader.PushBack(line);
                if (FirstToken(line) != ".COD") break;
                auto figure = std::make_unique<TCsPcbFigure>();
                figure->ReadFrom(reader);
                figure->SetDefaultLayer(TopOverlay);
                Figures.push_back(std::move(figure));
            }
        } else if (line == ".PAD") {
            while (reader.ReadLine(line)) {
                if (line.empty() || line[0] == 'L') {
                    // The outer loop reads this same line again, pushes it back once more and ends
                    // the footprint.
                    reader.PushBack(line);
                    break;
                }
                reader.PushBack(line);
                auto pad = std::make_unique<TCsPad>();
                if (!pad->TCsObject::ReadFrom(reader)) continue;
                // Numbers follow the order of the pads that were read, starting at 1. If the
                // second of three pads fails, the third becomes number 2, because only stored pads
                // are counted.
                pad->Number = static_cast<int32_t>(Pads.size()) + 1;
                pad->Side = "THRU";
                Pads.push_back(std::move(pad));
            }
        }
    }
    return true;
}

int TCsPcbLibrary::HandleChild(const AnsiString& keyword, TNode& child) {
    // Creates the PCB kind of symbol, which TranslateLibrary looks for with a cast; symbols of
    // another kind are passed over there.
    if (keyword == "SYMDEF") return Symbols.AddParsed(std::make_unique<TCsPcbSymbol>(), child);
    return TCsLibrary::HandleChild(keyword, child);
}

// Skips lines until one starts with L and gives that line back to a new symbol. A symbol that
// fails to read is dropped and the scan goes on. An empty line ends the library and is left for
// the caller.
bool TCsPcbLibrary::ReadFrom(TAsciiReader& reader) {
    AnsiString line;
    while (reader.ReadLine(line)) {
        if (line.empty()) {
            reader.PushBack(line);
            break;
        }
        if (line[0] != 'L') continue;
        reader.PushBack(line);
        auto symbol = std::make_unique<TCdiSymbol>();
        if (symbol->ReadFrom(reader)) AddSymbol(std::move(symbol));
    }
    return true;
}

// Puts the PCB kinds in place of general ones. Translate casts Library to TCsPcbLibrary without a
// check, so no other type may be stored there.
TCsPcbArchive::TCsPcbArchive() {
    Assignments = std::make_unique<TCsPcbAssignments>();
    Library = std::make_unique<TCsPcbLibrary>();
}

int TCsPcbArchive::HandleChild(const AnsiString& keyword, TNode& child) {
    if (keyword == "ASSIGNMENTS") return Assignments->ParseNode(&child);
    if (keyword == "LIBRARY") return Library->ParseNode(&child);
    // These sections belong inside ASSIGNMENTS. Found at the top level, they are counted as
    // misplaced and passed on as though they had been nested there.
    if (keyword == "CODEDEFS" || keyword == "TECHNOLOGY" || keyword == "LAYERDEFS") {
        ++PcbAssignments().Misplaced[keyword];
        return Assignments->HandleChild(keyword, child);
    }
    return TCsArchive::HandleChild(keyword, child);
}

// ---------------------------------------------------------------------------
// Translation

namespace {

// Makes the host pads and appends their handles. padCodes, when given, maps a pad number to a code
// that replaces the footprint's for this component. If that code is undefined, or no pad comes of
// it, the pad's own code is used; if that fails too, the pad is reported and left out.
void CollectPads(TCsPcbSymbol& s, TCsHandleList& list, const TCsPcbAssignments& a, bool rename,
                 const std::map<int32_t, AnsiString>* padCodes = nullptr) {
    for (const auto& pad : s.Pads) {
        TPCBHandle handle = nullptr;
        ComPtr<IPCB_PadEx> host;
        auto exception = padCodes ? padCodes->find(pad->Number) : std::map<int32_t, AnsiString>::const_iterator();
        if (padCodes && exception != padCodes->end()) {
            const TCsPcbCodeDefs* codes = a.PcbCodeDefs();
            if (codes && codes->FindPadCode(exception->second)) {
                const AnsiString own = pad->PadCodeId;
                // CreateHostPad takes the code from the pad, so the id is swapped for the call and
                // then put back. The footprint may be used by other components, which must still
                // see its own code.
                pad->PadCodeId = exception->second;
                host = CreateHostPad(*pad, a, handle);
                pad->PadCodeId = own;
            } else {
                AddMessage("Pad " + IntToStr(pad->Number) + " keeps the footprint's pad code: its own pad code " +
                           exception->second + " is not defined");
            }
        }
        if (!host) host = CreateHostPad(*pad, a, handle);
        if (!host) {
            AddError("Pad " + IntToStr(pad->Number) + " skipped: its pad code " + pad->PadCodeId +
                       " is not defined");
            continue;
        }
        // With a linked part the pad takes the name of the part's pin; a pin without a name leaves
        // the pad's name as it is.
        if (rename && s.LinkedPart) {
            const AnsiString pin = s.LinkedPart->PinNameOf(IntToStr(pad->Number));
            if (!pin.empty()) OleCheck(host->SetName(AnsiToWide(pin)));
        }
        list.push_back(handle);
    }
}

// Text locations are made only on request: library footprints ask for them and board components do
// not.
void CollectDrawing(TCsPcbSymbol& s, TCsHandleList& list, const TCsPcbAssignments& a, bool textLocations) {
    for (auto& f : s.Figures) f->Translate(list, a);
    for (auto& t : s.Texts)
        if (auto* text = dynamic_cast<TCsPcbText*>(t.get())) text->Translate(list, a);
    if (textLocations)
        for (auto& l : s.TextLocs) TranslateTextLocation(*l, list, a);
    for (auto& c : s.CompCoppers) c->Translate(list, a);
}

// Shifts objects so that the footprint's origin lands on 0,0: with an origin at 100,50 an object
// at 120,50 ends at 20,0, in archive units. It must run once per object, as a second call would
// shift it again.
void MoveToOrigin(const TCsPcbSymbol& s, const TCsHandleList& list) {
    MoveObjects(list, -ArchiveUnitsToCoord(s.Origin.X), -ArchiveUnitsToCoord(s.Origin.Y));
}

int CountPrimitives(IPCB_Group* group) {
    ComPtr<IPCB_BoardIterator> iterator =
        ComFetch<IPCB_BoardIterator>([&](IPCB_BoardIterator*& i) { return group->GroupIterator_Create(i); });
    if (!iterator) return 0;
    int count = 0;
    IPCB_Primitive* raw = nullptr;
    OleCheck(iterator->FirstPCBObject(raw));
    while (raw) {
        // The temporary takes over the reference the iterator gave and releases it at the end of
        // the statement, since only the count matters.
        ComPtr<IPCB_Primitive>::attach(raw);
        ++count;
        // Cleared before the next call, so that a call which sets nothing ends the loop instead of
        // counting a stale pointer.
        raw = nullptr;
        OleCheck(iterator->NextPCBObject(raw));
    }
    OleCheck(group->GroupIterator_Destroy(iterator.get()));
    return count;
}

// status may be null, in which case nothing is shown. main chooses the first text line, otherwise
// the second.
void SetText(IHandler_Status* status, bool main, const AnsiString& text) {
    if (!status) return;
    OleCheck(main ? status->SetText1(AnsiToWide(text)) : status->SetText2(AnsiToWide(text)));
}

}  // namespace

void TCsPcbSymbol::TranslateOnLayer(TCsHandleList& list, const TCsPcbAssignments& assignments, TV7_Layer layer) {
    // New objects are gathered apart from the caller's list, which may already hold placed ones;
    // otherwise MoveToOrigin would shift those as well.
    TCsHandleList made;
    for (auto& f : Figures)
        if (auto* figure = dynamic_cast<TCsPcbFigure*>(f.get())) figure->TranslateOnLayer(made, assignments, layer);
    for (auto& t : Texts)
        if (auto* text = dynamic_cast<TCsPcbText*>(t.get())) text->TranslateOnLayer(made, assignments, layer);
    MoveToOrigin(*this, made);
    list.insert(list.end(), made.begin(), made.end());
}

// Pads take pin names here and text locations are included, unlike in BuildBoardComponent. Pads
// and drawing are kept in two lists so that the drawing can be added to the component before the
// pads.
bool BuildLibraryComponent(TCsPcbSymbol& symbol, IPCB_LibComponent* component, const TCsPcbAssignments& assignments) {
    OleCheck(component->SetName(AnsiToWide(symbol.DisplayName())));
    TCsHandleList pads, others;
    CollectPads(symbol, pads, assignments, true);
    MoveToOrigin(symbol, pads);
    CollectDrawing(symbol, others, assignments, true);
    MoveToOrigin(symbol, others);
    AddPrimitivesToComponent(others, component);
    AddPrimitivesToComponent(pads, component);
    OleCheck(component->SetHeight(ArchiveUnitsToCoord(symbol.Height)));
    return true;
}

ComPtr<IPCB_Component> BuildBoardComponent(TCsPcbSymbol& symbol, const TCsPcbAssignments& assignments,
                                           TCsHandleList* held, const std::map<int32_t, AnsiString>* padCodes) {
    // Returns null when the host makes no component, before any pad or drawing object exists that
    // would be left without an owner.
    TPCBHandle handle = nullptr;
    ComPtr<IPCB_Component> component = CreatePcbObject<IPCB_Component>(eComponentObject, handle);
    if (!component) return nullptr;
    TCsHandleList pads, others;
    CollectDrawing(symbol, others, assignments, false);
    CollectPads(symbol, pads, assignments, false, padCodes);
    MoveToOrigin(symbol, others);
    MoveToOrigin(symbol, pads);
    if (held) {
        // A region's contour does not follow the component when it turns
        // or changes side: it is placed by the caller once the component is.
        TCsHandleList kept;
        // Objects that offer the region interface go to the caller's list and the rest stay for
        // the component. The held ones have already been moved to the footprint's origin but
        // belong to no component yet.
        for (TPCBHandle h : others) (CsHostInterface<IPCB_SegmentedRegion>(h) ? *held : kept).push_back(h);
        others.swap(kept);
    }
    AddPrimitivesToComponent(others, component.get());
    AddPrimitivesToComponent(pads, component.get());
    OleCheck(component->SetHeight(ArchiveUnitsToCoord(symbol.Height)));
    return component;
}

void TranslateLibrary(TCsPcbLibrary& library, IPCB_Library* host, const TCsPcbAssignments& assignments,
                      IHandler_Status* status) {
    SetText(status, true, "Translate PCB symbols...");
    if (status) OleCheck(status->StartProgress(library.Symbols.Count()));
    for (const auto& [id, s] : library.Symbols) {
        auto* symbol = dynamic_cast<TCsPcbSymbol*>(s.get());
        if (!symbol) continue;
        // Messages are cleared before each footprint and flushed after it, so notes from
        // CollectPads about pad codes appear under the footprint they concern.
        ClearMessages();
        IPCB_LibComponent* raw = nullptr;
        ComPtr<IPCB_LibComponent> component;
        if (SUCCEEDED(host->CreateNewComponent(raw)) && raw) component = ComPtr<IPCB_LibComponent>::attach(raw);
        if (component) {
            SetText(status, false, symbol->DisplayName());
            if (status) OleCheck(status->StepProgress(1));
            // Two symbols may share a display name: the later one is told apart.
            const WideString name = AnsiToWide(symbol->DisplayName());
            WideString unique;
            // The unique name is asked for before the build gives the component its display name,
            // as the new component could otherwise clash with itself. The answer is applied after
            // the build, which would overwrite it.
            OleCheck(host->GetUniqueCompName(name, unique));
            BuildLibraryComponent(*symbol, component.get(), assignments);
            if (!symbol->Misplaced.empty()) {
                AnsiString kinds;
                int count = 0;
                // If PAD was counted twice and TEXT once, kinds becomes "PAD (2), TEXT (1)" and
                // count 3.
                for (const auto& [keyword, n] : symbol->Misplaced) {
                    kinds += (kinds.empty() ? "" : ", ") + keyword + " (" + IntToStr(n) + ")";
                    count += n;
                }
                LogPcbLine(cLogWarning, AnsiString(),
                           "Footprint " + symbol->DisplayName() + ": " + IntToStr(count) +
                               " records stood inside one of its drawing records (a record before them is not "
                               "closed) and were read as its own: " + kinds);
            }
            // A footprint that has records of its own but gives nothing lost them all.
            if (CountPrimitives(component.get()) == 0 &&
                symbol->Pads.size() + symbol->Figures.size() + symbol->Texts.size() + symbol->CompCoppers.size() > 0)
                LogPcbLine(cLogWarning, AnsiString(),
                           "Footprint " + symbol->DisplayName() + " is empty: none of its " +
                               IntToStr(static_cast<int>(symbol->Pads.size())) + " pads, " +
                               IntToStr(static_cast<int>(symbol->Figures.size())) + " figures and " +
                               IntToStr(static_cast<int>(symbol->Texts.size())) + " texts could be made");
            if (!unique.empty() && unique != name) {
                OleCheck(component->SetName(unique));
                AddMessage("Footprint renamed " + WideToAnsiString(unique) + ": the library has one named " +
                           symbol->DisplayName());
            }
        }
        FlushMessagesToLogSection("Translate " + symbol->DisplayName());
    }
    SetText(status, true, "");
    SetText(status, false, "");
    if (status) OleCheck(status->FinishProgress());
}

// Translates the whole library and returns true even if it held no footprint; that case gives only
// a warning in the log.
bool TCsPcbArchive::Translate(IPCB_Library* library, IHandler_Status* status) {
    // Kept because translating the footprints works with log sections of their own; the caller's
    // section is put back at the end.
    ComPtr<ILogSection> remembered(GetLogSection());
    // Resolution, header and board are shared settings that the translation relies on without
    // being passed them, so they are set before the first footprint is built.
    SetCurrentResolution(&Header.Resolution);
    SetCurrentHeader(&Header);
    ComPtr<IPCB_Board> board = ComFetch<IPCB_Board>([&](IPCB_Board*& b) { return library->GetBoard(b); });
    SetCurrentBoard(board.get());
    SetText(status, true, "Setup layer stack...");
    // The layer stack comes before the footprints, whose pads and figures are placed on host
    // layers through these same assignments.
    PcbAssignments().LayerDefs.SetupLayerStack(board.get());
    TranslateLibrary(static_cast<TCsPcbLibrary&>(*Library), library, PcbAssignments(), status);
    if (Library->Symbols.Count() == 0)
        LogPcbLine(cLogWarning, AnsiString(), "The library holds no footprint that could be read: nothing was imported");
    SetLogSection(remembered.get());
    return true;
}
