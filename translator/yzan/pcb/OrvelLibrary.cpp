/*
 * Holds the styles, patterns and components of a Y-ZAN library and turns them into footprints of
 * the host's library document. Parse files the definitions in tables by name; ExportToHostLibrary
 * then commits the components and, after them, the extended patterns not yet marked as done. State
 * that belongs to one export, such as reserved names and finished patterns, is reset at its start.
 * LayerList maps Y-ZAN layer numbers to host layers, and TOrvelLayerContents hands the mapped
 * layer to its objects just before it commits them. Pad messages are gathered separately and
 * written by FlushPadMessages.
 */
#include "OrvelLibrary.h"

#include <algorithm>

#include "OrvelPatterns.h"
#include "PCB_Interfaces.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_CommandLauncher.h"
#include "RT_PcbBinding.h"
#include "RT_PcbBoard.h"
#include "RT_PcbObjects.h"
#include "RT_Runtime.h"
#include "Rt_Param.h"
#include "YZANKeywords.h"
#include "YZANParser.h"

namespace {

// The component a new host library document is made with.
constexpr const char* cPlaceholderFootprint = "PCBComponent_1";
constexpr int32_t cFootprintSpacing = 500000000;  // 50000 mil between footprints

// The kinds first to last as the bit set of the host's iterator filters
// (bit n for kind n).
constexpr uint32_t ObjectKindRange(uint8_t first, uint8_t last) {
    // Kinds 1 to 3 give binary 1110, which is 14. The bound of 32 stops before a shift as wide as
    // the set itself, which C++ leaves undefined.
    uint32_t set = 0;
    for (uint32_t kind = first; kind <= last && kind < 32; ++kind) set |= 1u << kind;
    return set;
}
// Bits 1 to 22 set and bit 0 clear make 0x7FFFFE. A change of either enum value stops the build
// here instead of silently changing the filter in MoveAllObjects.
static_assert(ObjectKindRange(eArcObject, eSplitPlaneObject) == 0x7FFFFEu);

TV7_Layer InitialLibraryLayer(int32_t index) {
    static const uint8_t legacy[21] = {0, 1, 32, 56, 37, 38, 33, 34, 35, 36, 57, 58, 2, 3, 4, 5, 6, 7, 8, 9, 60};
    // These are starting values that SetHostLayer can replace. Just the upper end is tested, so
    // index must be 0 or more, as it is in the constructor's loop.
    if (index <= 20) return LegacyLayerToLayer(legacy[index]);
    return TV7_Layer(72u);
}

AnsiString BoardFileName(const TOrvelObject& record) {
    // An attached Board supplies the file name directly; otherwise it is fetched through the
    // handle. With neither, the empty name makes FirstViewOfDocument and HostLibraryOf return
    // null.
    if (record.Board) return record.Board->FileName.str();
    if (!record.BoardHandle) return AnsiString();
    TPcbBoard board(record.BoardHandle);
    board.Exchange(cPcbFetch);
    return board.FileName.str();
}

// The first view of the host document of a file; none when it is not open.
ComPtr<IServerDocumentView> FirstViewOfDocument(const AnsiString& path) {
    ComPtr<IClient> client = GetClient();
    if (!client || path.empty()) return nullptr;
    IServerDocument* rawDocument = nullptr;
    if (FAILED(client->GetDocumentByPath(AnsiToWide(path), rawDocument)) || !rawDocument) return nullptr;
    // The document's reference is dropped on return, while the view's reference passes to the
    // caller.
    ComPtr<IServerDocument> document = ComPtr<IServerDocument>::attach(rawDocument);
    IServerDocumentView* rawView = nullptr;
    if (FAILED(document->GetView(0, rawView)) || !rawView) return nullptr;
    return ComPtr<IServerDocumentView>::attach(rawView);
}

// Looks the library up by its path, so the result does not depend on which library is current in
// the host.
ComPtr<IPCB_Library> HostLibraryOf(const AnsiString& path) {
    ComPtr<IPCB_ServerInterface> server = HostPcbServer();
    if (!server || path.empty()) return nullptr;
    IPCB_Library* raw = nullptr;
    if (FAILED(server->GetPCBLibraryByPath(AnsiToWide(path), raw)) || !raw) return nullptr;
    return ComPtr<IPCB_Library>::attach(raw);
}

bool IsEmptyGroup(IPCB_Group* group) {
    IPCB_BoardIterator* rawIterator = nullptr;
    // A group that cannot be examined counts as not empty, which keeps DeletePlaceholder from
    // removing a component whose contents are unknown.
    if (FAILED(group->GroupIterator_Create(rawIterator)) || !rawIterator) return false;
    IPCB_Primitive* first = nullptr;
    rawIterator->FirstPCBObject(first);
    const bool empty = first == nullptr;
    if (first) first->Release();
    // The group ends the iterator while the reference to it is still held; the reference is
    // released after that.
    group->GroupIterator_Destroy(rawIterator);
    rawIterator->Release();
    return empty;
}

}  // namespace

// ---------------------------------------------------------------------------
// TOrvelLibrary

TOrvelLibrary::TOrvelLibrary(TOrvelObject* root)
    : TOrvelObject(root),
      ComponentDefs(this),
      PadStyles(this),
      PatternDefs(this),
      ExtendedPatternDefs(this),
      SymbolAliases(this),
      TextStyles(this),
      ViaStyles(this) {
    Kind = okLibrary;
    // The library is its own Library, so code that goes through this member works on the library
    // as it does on other records.
    Library = this;
    // Sized once for the whole range of layer numbers, so the accessors need to check an index
    // against cLibraryLayerCount alone.
    LayerList.resize(cLibraryLayerCount);
    for (int32_t i = 0; i < cLibraryLayerCount; ++i) LayerList[i].Layer = InitialLibraryLayer(i);
}

TOrvelLibrary::~TOrvelLibrary() = default;

void TOrvelLibrary::Parse() {
    if (!BeginParse()) return;
    Name = ReadString();
    ParseLoop([&](int32_t token) {
        switch (token) {
            case tkPadStyleDef: {
                auto* style = ParseChild<TOrvelPadStyleDef>(this);
                // The style's name is read while the child is parsed, so the entry in the table
                // has to come second. The other definitions below follow the same order.
                PadStyles.Add(style->Name, style);
                return true;
            }
            case tkViaStyleDef: {
                auto* style = ParseChild<TOrvelViaStyleDef>(this);
                ViaStyles.Add(style->Name, style);
                return true;
            }
            case tkTextStyleDef: {
                auto* style = ParseChild<TOrvelTextStyleDef>(this);
                TextStyles.Add(style->Name, style);
                return true;
            }
            case tkPatternDef: {
                auto* pattern = ParseChild<TOrvelPatternDef>(this);
                PatternDefs.Add(pattern->Name, pattern);
                return true;
            }
            case tkCompDef: {
                auto* component = ParseChild<TOrvelCompDef>(this);
                ComponentDefs.Add(component->Name, component);
                return true;
            }
            case tkPatternDefExtended: ParseExtendedPattern(); return true;
            case tkCompAlias:
            case tkPatternAlias:
            case tkSymbolAlias: {
                // The alias stands first in the record and the name it refers to second; the token
                // then decides which table receives the pair.
                const AnsiString key = ReadString();
                const AnsiString target = ReadString();
                (token == tkCompAlias ? ComponentDefs : token == tkPatternAlias ? PatternDefs : SymbolAliases)
                    .AddAlias(key, target);
                return true;
            }
            // Symbols belong to the schematic pass of the same import, which
            // reads them: they are passed over whole, without a line each.
            case tkSymbolDef: SkipGroupQuietly(); return true;
            default: return false;
        }
    });
}

// Splits one record into its graphics variants. A variant becomes an ordinary pattern in
// PatternDefs, and GraphicsDefs lists the same object by name, so a change made through one is
// seen through the other.
void TOrvelLibrary::ParseExtendedPattern() {
    auto* extended = new TOrvelPatternDefExtended(this);
    extended->Name = ReadString();
    ParseInner([&](int32_t token) {
        switch (token) {
            case tkOriginalName: extended->OriginalName = ReadString(); return true;
            case tkPatternGraphicsNameRef: extended->DefaultGraphicsName = ReadString(); return true;
            case tkPatternGraphicsDef: {
                auto* variant = new TOrvelPatternDef(this);
                // The names are passed as read so far: an original name that follows the graphics
                // in the file does not reach this variant.
                variant->ParseGraphics(extended->Name, extended->OriginalName);
                --Level;
                PatternDefs.Add(variant->Name, variant);
                extended->GraphicsDefs.emplace_back(variant->Name.str(), variant);
                return true;
            }
            default: return false;
        }
    });
    ExtendedPatternDefs.Add(extended->Name, extended);
}

TOrvelPadStyleDef* TOrvelLibrary::FindPadStyle(const AnsiString& name) const {
    // The cast is unchecked and rests on Parse, which puts a single type of definition into this
    // table. The finders below depend on the same rule for theirs.
    return static_cast<TOrvelPadStyleDef*>(PadStyles.Find(name));
}

TOrvelViaStyleDef* TOrvelLibrary::FindViaStyle(const AnsiString& name) const {
    return static_cast<TOrvelViaStyleDef*>(ViaStyles.Find(name));
}

TOrvelTextStyleDef* TOrvelLibrary::FindTextStyle(const AnsiString& name) const {
    return static_cast<TOrvelTextStyleDef*>(TextStyles.Find(name));
}

TOrvelPatternDefExtended* TOrvelLibrary::FindExtendedPatternDef(const AnsiString& name) const {
    return static_cast<TOrvelPatternDefExtended*>(ExtendedPatternDefs.Find(name));
}

TV7_Layer TOrvelLibrary::GetHostLayer(int32_t index) const {
    // An index outside the table, such as the -1 that TOrvelLayerList::GetLayerNum returns, gives
    // NoLayer instead of a read past the end.
    return index >= 0 && index < cLibraryLayerCount ? LayerList[index].Layer : NoLayer;
}

TV7_Layer TOrvelLibrary::GetHostLayerOfText(const AnsiString& text) const {
    int32_t index = 0;
    // Text that is no number, such as "abc", and negative numbers such as the "-1" a layer set
    // starts with both mean no layer.
    if (!TryStrToInt(text, index) || index < 0) return NoLayer;
    const TV7_Layer layer = GetHostLayer(index);
    // Stricter than GetHostLayer: a layer without a legacy number is refused here, although the
    // table holds it.
    return HasLegacyNumber(layer) ? LegacyLayerToLayer(layer.Implicit()) : NoLayer;
}

void TOrvelLibrary::SetHostLayer(int32_t index, TV7_Layer layer) {
    if (index >= 0 && index < cLibraryLayerCount) LayerList[index].Layer = layer;
}

void TOrvelLibrary::SetLayerName(int32_t index, const AnsiString& name) {
    // A name also marks the entry as defined: ApplyLayerUse passes over entries whose name is
    // empty.
    if (index >= 0 && index < cLibraryLayerCount) LayerList[index].Name = name;
}

AnsiString TOrvelLibrary::GetLayerName(int32_t index) const {
    return index >= 0 && index < cLibraryLayerCount ? LayerList[index].Name : AnsiString();
}

// Asks the components in table order and stops at the first that passes. The strings are cleared
// when none does, so a failed search leaves no text from an earlier call or test. The two methods
// below work alike with their own tests.
bool TOrvelLibrary::FindNameExample1(AnsiString& c, AnsiString& p, AnsiString& g) const {
    for (int32_t i = 0; i < ComponentDefs.Count(); ++i)
        if (static_cast<TOrvelCompDef*>(ComponentDefs.Definition(i))->NameExampleTest1(c, p, g)) return true;
    c.clear(), p.clear(), g.clear();
    return false;
}

bool TOrvelLibrary::FindNameExample2(AnsiString& c, AnsiString& p, AnsiString& g) const {
    for (int32_t i = 0; i < ComponentDefs.Count(); ++i)
        if (static_cast<TOrvelCompDef*>(ComponentDefs.Definition(i))->NameExampleTest2(c, p, g)) return true;
    c.clear(), p.clear(), g.clear();
    return false;
}

bool TOrvelLibrary::FindNameExample3(AnsiString& c, AnsiString& p, AnsiString& g) const {
    for (int32_t i = 0; i < ComponentDefs.Count(); ++i)
        if (static_cast<TOrvelCompDef*>(ComponentDefs.Definition(i))->NameExampleTest3(c, p, g)) return true;
    c.clear(), p.clear(), g.clear();
    return false;
}

bool TOrvelLibrary::ReserveFootprintName(const AnsiString& name) {
    // Names are compared by their first 31 characters after cleaning and without regard to case.
    // "sot23" after "SOT23" returns false, and so do two 40-character names that differ only from
    // character 32 on. True means that the name was still free and is now taken.
    const AnsiString key = UpperCase(MakeValidFileName(name).substr(0, 31));
    return UsedFootprintNames.insert(key).second;
}

bool TOrvelLibrary::CreateHostComponent(const AnsiString& requested) {
    // "|" separates the host's parameters: a name holding it would reach the
    // host cut short, and two such names would fill one footprint.
    AnsiString name = requested;
    // For example, "SO8|A" becomes "SO8_A"; the comparison with the requested name then tells
    // whether a warning is due.
    std::replace(name.begin(), name.end(), '|', '_');
    if (name != requested)
        LogImportWarning("The footprint name " + requested + " holds \"|\", which the host cannot take; it was imported as " +
                         name + ".");
    // The zeroed buffer is an empty parameter string to which the name is added; its size limits
    // how long a name can be.
    char parameters[257] = {};
    if (!SetParameterInString(parameters, sizeof parameters, "FootPrint", name)) {
        LogImportError("The footprint name " + name + " is too long for the host; the footprint was not imported.");
        return false;
    }
    // The process runs in a view of this library's own document; without
    // one it would act on whatever library happens to be current.
    ComPtr<IServerDocumentView> view = FirstViewOfDocument(BoardFileName(*this));
    if (!view) {
        LogImportError("The footprint " + name + " was not imported: the library document is not open in the host.");
        return false;
    }
    // Set before the process runs, so the component counts as taken even if that fails, and
    // DeletePlaceholder leaves it alone.
    if (SameText(name, cPlaceholderFootprint)) placeholderTaken_ = true;
    // A failure in the host becomes a log entry and a false result, so it does not end the whole
    // export.
    try {
        RunProcess("PCB:CreateComponent", parameters, sizeof parameters, view.get());
    } catch (const Exception& e) {
        LogImportError("The footprint " + name + " could not be made: " + e.Message());
        return false;
    }
    return true;
}

// Moves through the board interface when there is one and through object handles otherwise. Both
// ways gather the objects first and move them after the iterator is gone, because changing objects
// during the walk could disturb it.
void TOrvelLibrary::MoveAllObjects(int32_t dx, int32_t dy) {
    if (ComPtr<IPCB_Board> board = GetBoardInterface()) {
        IPCB_BoardIterator* rawIterator = nullptr;
        if (FAILED(board->BoardIterator_Create(rawIterator)) || !rawIterator) return;
        ComPtr<IPCB_BoardIterator> iterator = ComPtr<IPCB_BoardIterator>::attach(rawIterator);
        // One bit per object kind: kinds 1 (arcs) to 22 (split planes).
        iterator->AddFilter_ObjectSet(ObjectKindRange(eArcObject, eSplitPlaneObject));
        TLegacyLayerSet layers{};
        for (int l = 1; l <= 75; ++l) layers.Set(l);
        iterator->AddFilter_LayerSet(layers);
        std::vector<ComPtr<IPCB_Primitive>> objects;
        IPCB_Primitive* raw = nullptr;
        // Ownership of the reference passes to the vector, so raw is cleared before the next call;
        // when that call yields no object, raw stays null and the loop ends.
        for (iterator->FirstPCBObject(raw); raw; iterator->NextPCBObject(raw))
            objects.push_back(ComPtr<IPCB_Primitive>::attach(raw)), raw = nullptr;
        board->BoardIterator_Destroy(iterator.get());
        for (auto& object : objects) object->MoveByXY(dx, dy);
        return;
    }
    PcbHandle it = Pcb_CreateIterator(BoardHandle, eNoObject, 0, NoLayer);
    if (!it) return;
    std::vector<PcbHandle> handles;
    for (PcbHandle o = Pcb_GetFirstObject(it); o; o = Pcb_GetNextObject(it)) handles.push_back(o);
    Pcb_DestroyIterator(it);
    for (PcbHandle h : handles) {
        // Both points move by the same distance, so an object described by two points keeps its
        // size. With dx 100, X values of 0 and 50 become 100 and 150.
        SetPCBObjectX(h, GetPCBObjectX(h) + dx);
        SetPCBObjectY(h, GetPCBObjectY(h) + dy);
        SetPCBObjectX2(h, GetPCBObjectX2(h) + dx);
        SetPCBObjectY2(h, GetPCBObjectY2(h) + dy);
    }
}

// Returns true just for the first call with this pattern since the last reset. The caller that
// gets true does the export, and later ones skip it.
bool TOrvelLibrary::MarkPatternDone(const TOrvelPatternDefExtended* extended) {
    return PatternsDone.insert(extended).second;
}

// The key joins the pattern with the upper-case graphics name, so "Primary" and "PRIMARY" are one
// variant, while the same name under another pattern is a separate one.
bool TOrvelLibrary::MarkSharedVariantDone(const TOrvelPatternDefExtended* extended, const AnsiString& graphicsName) {
    return SharedPatternsDone.insert({extended, UpperCase(graphicsName)}).second;
}

void TOrvelLibrary::ApplyLayerUse() {
    ComPtr<IPCB_Board> board = GetBoardInterface();
    if (!board) return;
    IPCB_LayerStack* rawStack = nullptr;
    // A failed call leaves rawStack null. The tests of stack below then skip the stack steps, and
    // the named layers are still marked as used and displayed.
    board->GetLayerStack(rawStack);
    ComPtr<IPCB_LayerStack> stack = ComPtr<IPCB_LayerStack>::attach(rawStack);
    for (const TLibraryLayer& entry : LayerList) {
        if (entry.Name.empty()) continue;
        const TV7_Layer layer = entry.Layer;
        if (stack && (IsSignalLayer(layer) || IsInternalPlaneLayer(layer)) && HasLegacyNumber(layer))
            stack->InsertLayer(layer.Implicit());
        // The condition merely selects candidates; the interface cast below decides whether the
        // object is a mechanical layer that can be enabled.
        if (stack && (IsMechanicalLayer(layer) || (layer.Value >= 57 && layer.Value <= 72))) {
            IPCB_LayerObject* rawLayer = nullptr;
            if (SUCCEEDED(stack->LayerObject(layer, rawLayer)) && rawLayer) {
                ComPtr<IPCB_LayerObject> object = ComPtr<IPCB_LayerObject>::attach(rawLayer);
                if (ComPtr<IPCB_MechanicalLayer> mechanical = object.as<IPCB_MechanicalLayer>())
                    mechanical->SetMechanicalLayerEnabled(true);
            }
        }
        board->SetLayerIsUsed(layer, true);
        board->SetLayerIsDisplayed(layer, true);
    }
}

// Answers with the placeholder's name if this document has a component of exactly that name with
// nothing in it, and with an empty string in any other case, including a library that is not open.
AnsiString TOrvelLibrary::EmptyPlaceholderName() const {
    ComPtr<IPCB_Library> library = HostLibraryOf(BoardFileName(*this));
    if (!library) return AnsiString();
    int32_t count = 0;
    library->GetComponentCount(count);
    for (int32_t i = 0; i < count; ++i) {
        IPCB_LibComponent* raw = nullptr;
        if (FAILED(library->GetComponent(i, raw)) || !raw) continue;
        ComPtr<IPCB_LibComponent> component = ComPtr<IPCB_LibComponent>::attach(raw);
        WideString name;
        component->GetName(name);
        if (WideToAnsiString(name) == cPlaceholderFootprint && IsEmptyGroup(component.get()))
            return cPlaceholderFootprint;
    }
    return AnsiString();
}

void TOrvelLibrary::DeletePlaceholder(const AnsiString& placeholder) {
    // Only the empty component the document was made with goes, and only in
    // this document: a footprint of that name the import filled, or one in
    // another library, stays.
    if (placeholder.empty() || placeholderTaken_ || EmptyPlaceholderName().empty()) return;
    ComPtr<IServerDocumentView> view = FirstViewOfDocument(BoardFileName(*this));
    if (!view) return;
    char parameters[4096] = {};
    if (!SetParameterInString(parameters, sizeof parameters, "FootPrint", placeholder)) return;
    // A component that cannot be removed is worth just a warning, since the exported footprints do
    // not depend on it.
    try {
        RunProcess("PCB:DeleteComponentFromLibrary", parameters, sizeof parameters, view.get());
    } catch (const Exception& e) {
        LogImportWarning("The empty component " + placeholder + " could not be removed: " + e.Message());
    }
}

void TOrvelLibrary::ExportToHostLibrary() {
    NotifyBoard(*this, {{14, false}, {12, true}, {7, false}, {13, false}});
    ApplyLayerUse();
    // Cleared here so that a second export of the same library starts afresh; otherwise names
    // would still count as reserved and patterns as done.
    UsedFootprintNames.clear();
    SharedPatternsDone.clear();
    PatternsDone.clear();
    placeholderTaken_ = false;
    // Must be looked up before the first component is made, because afterwards an empty component
    // could stem from the import.
    const AnsiString placeholder = EmptyPlaceholderName();
    if (StatusHandler) {
        StatusHandler->PushTexts();
        // The total counts both loops below: 3 components and 2 extended patterns make 5 steps.
        // Components without a pattern take their step too, before they are skipped, so the bar
        // reaches its end.
        StatusHandler->StartProgress(ComponentDefs.Count() + ExtendedPatternDefs.Count());
        StatusHandler->SetText1(u"Exporting Library Contents");
        StatusHandler->SetText2(u"");
    }
    for (int32_t i = 0; i < ComponentDefs.Count(); ++i) {
        auto* component = static_cast<TOrvelCompDef*>(ComponentDefs.Definition(i));
        if (StatusHandler) {
            StatusHandler->StepProgress(1);
            StatusHandler->SetText2(AnsiToWide("Exporting Y-ZAN Component : " + component->OriginalName.str()));
        }
        if (component->AttachedPatterns.empty()) {
            LogImportWarning("Component " + component->OriginalName.str() +
                             " does not have PCB footprint definition and will be skipped");
            continue;
        }
        component->ContainerHandle = BoardHandle;
        // The options of the export hold, also when they were set after the parse.
        if (ImporterOptions) component->ImporterOptions = ImporterOptions;
        component->Commit();
    }
    for (int32_t i = 0; i < ExtendedPatternDefs.Count(); ++i) {
        auto* extended = static_cast<TOrvelPatternDefExtended*>(ExtendedPatternDefs.Definition(i));
        SetStatusDetail("Exporting Y-ZAN Pattern : " + extended->OriginalName.str());
        extended->ContainerHandle = BoardHandle;
        // Runs after the components so that a pattern already marked while they were committed is
        // not exported twice. The step below is counted either way.
        if (MarkPatternDone(extended)) extended->ExportExtendedPattern();
        StepStatus(1);
    }
    if (StatusHandler) {
        StatusHandler->FinishProgress();
        StatusHandler->PopTexts();
    }
    // Comes after both loops, when it is settled whether the import has used the placeholder's
    // name or filled the component.
    DeletePlaceholder(placeholder);
    NotifyBoard(*this, {{14, false}, {8, false}, {10, false}, {11, true}});
}

// ---------------------------------------------------------------------------
// TOrvelLayerContents

void TOrvelLayerContents::Parse() {
    if (!BeginParse()) return;
    ParseLoop([&](int32_t token) {
        if (token == tkLayerNumRef) {
            LayerNumber = ReadInteger();
            return true;
        }
        // Only the design's own contents are read for the analysis.
        if (Parent && Parent->Kind == okPCBDesign && SkippedForAnalysis(*this, token)) return true;
        // A null result means that the token starts no primitive, and false passes it back to
        // ParseLoop as not handled. Otherwise Objects takes ownership of the record.
        TOrvelObject* record = ParsePrimitiveRecord(this, token, false);
        if (!record) return false;
        Objects.emplace_back(record);
        return true;
    });
}

void TOrvelLayerContents::Commit() {
    const TV7_Layer layer = Library ? Library->GetHostLayer(LayerNumber) : NoLayer;
    const AnsiString layerName = Library ? Library->GetLayerName(LayerNumber) : AnsiString();
    if (IsNoLayer(layer) && layerName.empty() && !Objects.empty() && Parent && Parent->Kind == okPCBDesign)
        LogImportWarning("The layer contents on line " + IntToStr(SourceLine) + " name layer " + IntToStr(LayerNumber) +
                         ", which the design does not define; its records were skipped");
    // Progress is shown just for contents that belong directly to the design; contents under
    // another parent commit without touching the status texts.
    const bool showing = Parent && Parent->Kind == okPCBDesign && StatusHandler;
    if (showing) {
        StatusHandler->PushTexts();
        StatusHandler->StartProgress(static_cast<int32_t>(Objects.size()));
        StatusHandler->SetText1(u"Exporting Layer Contents");
        StatusHandler->SetText2(AnsiToWide("Add Layer: " + layerName));
    }
    // The text for a kind is made once: the records of a layer are mostly
    // of a few kinds.
    WideString objectText;
    // The value -1 equals no object kind, so the first object always builds its text. Records of
    // kinds A, A, B build it twice, and A, B, A three times.
    int32_t textKind = -1;
    for (const auto& object : Objects) {
        if (showing) {
            StatusHandler->StepProgress(1);
            if (object->Kind != textKind) {
                textKind = object->Kind;
                objectText = AnsiToWide(Format("Add Layer: %s - Object: %s", layerName, OrvelKindName(object->Kind)));
            }
            StatusHandler->SetText2(objectText);
        }
        // These two kinds are left out of the general pass; CommitOfKind still commits them when
        // called with their kind. They have already taken their progress step.
        if (object->Kind == okDimension || object->Kind == okTestPoint) continue;
        // The target layer and container must be in place before Commit, which is called without
        // arguments and finds them in the object.
        object->HostLayer = layer;
        object->ContainerHandle = ContainerHandle;
        object->PlaneLayers = PlaneLayers;
        // Passed on just when set, so that an empty value here does not overwrite one the object
        // already has.
        if (SignalLayers) object->SignalLayers = SignalLayers;
        object->Commit();
    }
    if (showing) {
        StatusHandler->FinishProgress();
        StatusHandler->PopTexts();
    }
}

// Appends to the list without clearing it, so the patterns of several layers can be gathered in
// one. The pointers stay owned by Objects and are valid as long as it holds them.
void TOrvelLayerContents::CollectPatterns(std::vector<TOrvelObject*>& list) const {
    for (const auto& object : Objects)
        if (object->Kind == okPattern) list.push_back(object.get());
}

// Commits just the objects of one kind, in file order, with the same layer and container as Commit
// gives them. beforeEach runs ahead of each matching object and may be empty.
void TOrvelLayerContents::CommitOfKind(uint8_t kind, const std::function<void()>& beforeEach) {
    const TV7_Layer layer = Library ? Library->GetHostLayer(LayerNumber) : NoLayer;
    for (const auto& object : Objects) {
        if (object->Kind != kind) continue;
        if (beforeEach) beforeEach();
        object->HostLayer = layer;
        object->ContainerHandle = ContainerHandle;
        object->PlaneLayers = PlaneLayers;
        object->Commit();
    }
}

bool TOrvelLayerContents::HasBoardOutline() const {
    for (const auto& object : Objects)
        if (object->Kind == okBoardOutline) return true;
    return false;
}

// ---------------------------------------------------------------------------

void NotifyBoard(const TOrvelObject& record, std::initializer_list<TBoardNotification> codes) {
    ComPtr<IPCB_Board> board = record.GetBoardInterface();
    ComPtr<IPCB_ServerInterface> server = board ? nullptr : HostPcbServer();
    const int32_t boardData = static_cast<int32_t>(reinterpret_cast<uintptr_t>(record.BoardHandle));
    for (const TBoardNotification& n : codes) {
        // An entry {12, true} sends code 12 with the board's value, and {14, false} sends code 14
        // with 0.
        const int32_t data = n.BoardData ? boardData : 0;
        if (board) board->SendMessage(0, 0, n.Code, data);
        else if (server) server->SendMessage(0, 0, n.Code, data);
    }
}

// ---------------------------------------------------------------------------
// Pad messages

void TOrvelLibrary::NotePadMessage(const AnsiString& style, const AnsiString& text, IYZANImporter_LogSection* log) {
    if (!log) return;
    // The style is compared without regard to case but the text exactly, so "Pad1" and "PAD1" with
    // one text share an entry.
    const auto key = std::make_pair(UpperCase(style), text);
    auto it = padMessageIndex_.find(key);
    if (it == padMessageIndex_.end()) {
        // The index stores a position, which stays valid when the vector grows. The size is read
        // before push_back and so equals the new entry's place: with 2 entries present, the third
        // gets 2.
        it = padMessageIndex_.emplace(key, padMessages_.size()).first;
        padMessages_.push_back({style, text, 0, ComPtr<IYZANImporter_LogSection>(log)});
    }
    // New entries start at 0 pads, so this line counts the first pad as well as the later ones.
    ++padMessages_[it->second].Pads;
}

void TOrvelLibrary::FlushPadMessages() {
    // Messages come out in the order in which they first occurred, into the log section given with
    // the first pad. One pad gives the bare text; 12 pads add " (12 pads of pad style ...)" with
    // the style's name as first written.
    for (const TPadMessage& m : padMessages_) {
        const AnsiString text = m.Pads == 1 ? m.Text
                                            : m.Text + " (" + IntToStr(m.Pads) + " pads of pad style \"" + m.Style + "\")";
        m.Log->AddText(cYZANLogWarning, AnsiToWide(text));
    }
    // Both are emptied together, because the index holds positions in the vector.
    padMessages_.clear();
    padMessageIndex_.clear();
}
