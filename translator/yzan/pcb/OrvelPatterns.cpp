/*
 * Reads pattern and component records of a library and makes host footprints from them. Parsing
 * fills pattern definitions with primitives, and component definitions with pins and pad-to-pin
 * maps; committing a pattern then makes its primitives in the ContainerHandle it was last given.
 * An export reserves the footprint name, creates the host component, commits the variant into
 * BoardHandle and moves the objects on, and a component's export also renames the pads to pins in
 * between. Pattern definitions are shared by library exports and board placements, so the caller
 * sets the container before every commit.
 */
#include "OrvelPatterns.h"

#include "OrvelDrawObjects.h"

#include <map>

#include "PCB_Interfaces.h"
#include "RT_PCBProcs.h"
#include "RT_PcbBinding.h"
#include "RT_PcbPrimitives.h"
#include "YZANImptPreference.h"
#include "YZANKeywords.h"
#include "YZANParser.h"

namespace {

// Host coordinates run 10000 to the mil, so 50000 mil is 500000000, which fits in int32_t (largest
// value 2147483647).
constexpr int32_t cFootprintSpacing = 500000000;  // 50000 mil in X and Y after each footprint
// Pin references are cut to this length before they become pad names, so RenamePadsToPins compares
// a pad's present name with the cut form.
constexpr size_t cPadNameLength = 20;

// Without options a default-constructed TOption_Importer chooses the name. The options interface
// takes and gives wide strings, hence the conversion both ways.
AnsiString BuildFootprintName(IYZANImporter_ImporterOption* options, const AnsiString& component,
                              const AnsiString& pattern, const AnsiString& graphics) {
    if (!options) return TOption_Importer().BuildName(component, pattern, graphics);
    WideString name;
    options->BuildName(AnsiToWide(component), AnsiToWide(pattern), AnsiToWide(graphics), name);
    return WideToAnsiString(name);
}

}  // namespace

// ---------------------------------------------------------------------------
// TOrvelPatternDef

bool TOrvelPatternDef::ParseBodyKeyword(int32_t token) {
    // Parse and ParseGraphics both end here, so a keyword added to this switch is accepted in
    // plain definitions and in graphics variants alike.
    switch (token) {
        case tkLayerContents: LayerContents.emplace_back(ParseChild<TOrvelLayerContents>(this)); return true;
        case tkMultiLayer: ParseMultiLayer(); return true;
        default: return false;
    }
}

void TOrvelPatternDef::Parse() {
    if (!BeginParse()) return;
    Name = ReadString();
    ParseLoop([&](int32_t token) {
        // The original name is a keyword only in a plain definition; a graphics variant gets its
        // own from the caller of ParseGraphics.
        if (token == tkOriginalName) {
            OriginalName = ReadString();
            return true;
        }
        return ParseBodyKeyword(token);
    });
    // Each layer is named by its number as text, so layer 12 is called "12". This waits for the
    // end of the record, when all its layer contents have been read.
    for (const auto& contents : LayerContents) SetLibraryLayerName(contents->LayerNumber, IntToStr(contents->LayerNumber));
}

void TOrvelPatternDef::ParseMultiLayer() {
    ParseInner([&](int32_t token) {
        // A null record means the keyword is no primitive, and the false goes back to ParseInner
        // as an unknown keyword. A record that was made belongs to MultiLayerObjects from here on.
        TOrvelObject* record = ParsePrimitiveRecord(this, token, true);
        if (!record) return false;
        MultiLayerObjects.emplace_back(record);
        return true;
    });
}

void TOrvelPatternDef::ParseGraphics(const AnsiString& extendedName, const AnsiString& extendedOriginalName) {
    if (!BeginParse()) return;
    // The variant's name group: "(", its keyword, the name, ")".
    Parser->NextToken();
    Parser->NextToken();
    GraphicsName = ReadString();
    Parser->NextToken();
    OriginalName = extendedOriginalName;
    // Extended name "DIP14" with graphics name "Primary" gives "DIP14:Primary", the form
    // FallbackVariant and TOrvelPattern::FindPatternDef look up. A change of the separator has to
    // be made in all three.
    Name = extendedName + ":" + GraphicsName.str();
    ParseLoop([&](int32_t token) { return ParseBodyKeyword(token); });
    for (const auto& contents : LayerContents) SetLibraryLayerName(contents->LayerNumber, IntToStr(contents->LayerNumber));
}

void TOrvelPatternDef::Commit() {
    // The destructor clears the flag however Commit is left, an exception included. If it stayed
    // set, the next placement of this pattern would be refused as one that places itself.
    struct TCommitting {
        bool& flag;
        explicit TCommitting(bool& f) : flag(f) { flag = true; }
        ~TCommitting() { flag = false; }
    } committing(Committing);
    const TV7_Layer multiLayer = LegacyLayerToLayer(74);
    // Test points wait for a second pass, after the other multi-layer objects and the contents of
    // all layers have been committed. Container and signal layers are handed to each object anew,
    // because the same objects are committed again for another placement and still hold the values
    // of the last one.
    for (const auto& object : MultiLayerObjects) {
        if (object->Kind == okTestPoint) continue;
        object->HostLayer = multiLayer;
        object->ContainerHandle = ContainerHandle;
        object->SignalLayers = SignalLayers;
        object->PcbDesign = PcbDesign;
        object->Commit();
    }
    for (const auto& contents : LayerContents) {
        contents->ContainerHandle = ContainerHandle;
        contents->Commit();
    }
    for (const auto& object : MultiLayerObjects) {
        if (object->Kind != okTestPoint) continue;
        object->HostLayer = multiLayer;
        object->ContainerHandle = ContainerHandle;
        object->SignalLayers = SignalLayers;
        object->Commit();
    }
    for (const auto& contents : LayerContents) {
        contents->ContainerHandle = ContainerHandle;
        contents->CommitTestPoints();
    }
}

// ---------------------------------------------------------------------------
// TOrvelPatternDefExtended

void TOrvelPatternDefExtended::ExportExtendedPattern() {
    if (!Library) return;
    for (const auto& [key, variant] : GraphicsDefs) {
        // A single variant takes the bare original name, "SOT23"; with two or more each carries
        // its graphics name, "SOT23_Primary". ExportFootprint names numbered footprints by the
        // same pattern.
        const AnsiString name =
            GraphicsDefs.size() == 1 ? OriginalName.str() : OriginalName.str() + "_" + variant->GraphicsName.str();
        // The name is reserved before anything is created, so a conflict leaves no empty component
        // behind, and the remaining variants still get their turn.
        if (!Library->ReserveFootprintName(name)) {
            LogImportError("YZAN Pattern Graphics [" + OriginalName.str() + "][" + variant->GraphicsName.str() + "] " +
                           "was not imported because the first 31 characters of its footprint name conflicted with " +
                           "other components.");
            continue;
        }
        if (!Library->CreateHostComponent(name)) continue;
        variant->ContainerHandle = BoardHandle;
        variant->Commit();
        Library->MoveAllObjects(cFootprintSpacing, cFootprintSpacing);
    }
}

// ---------------------------------------------------------------------------
// Component header, pins, attached patterns

void TOrvelComponentHeader::Parse() {
    if (!BeginParse()) return;
    ParseLoop([&](int32_t token) {
        switch (token) {
            case tkSourceLibrary: SourceLibrary = ReadString(); return true;
            case tkCompType: {
                const AnsiString word = ReadString();
                // A word that is none of the three leaves CompType as it was, which is 0, the same
                // as "Normal", unless an earlier keyword set it. Composition and NumType below
                // treat unknown words in the same way.
                if (SameText(word, "Normal")) CompType = 0;
                else if (SameText(word, "Power")) CompType = 1;
                else if (SameText(word, "SheetConnector")) CompType = 2;
                return true;
            }
            case tkNumPins: NumPins = ReadInteger(); return true;
            case tkNumParts: NumParts = ReadInteger(); return true;
            case tkComposition: {
                const AnsiString word = ReadString();
                if (SameText(word, "Homogeneous")) Composition = 0;
                else if (SameText(word, "Heterogeneous")) Composition = 1;
                return true;
            }
            case tkAlts:
                ParseInner([&](int32_t inner) {
                    if (inner == tkIeeeAlt) IeeeAlt = ReadBoolean();
                    else if (inner == tkDeMorganAlt) DeMorganAlt = ReadBoolean();
                    else return false;
                    return true;
                });
                return true;
            case tkRefDesPrefix: RefDesPrefix = ReadString(); return true;
            case tkNumType: {
                const AnsiString word = ReadString();
                if (SameText(word, "Alphabetic")) NumType = 0;
                else if (SameText(word, "Numeric")) NumType = 1;
                return true;
            }
            default: return false;
        }
    });
}

void TOrvelCompPin::Parse() {
    // The position in this table is the value stored in PinType: "Input" is 2 and "Power" is 10.
    // Reordering the words would change the meaning of the stored numbers, and the length is
    // repeated in the loop below. A word not in the table leaves PinType at its default 0, which
    // also stands for "Unknown".
    static const char* const cPinTypes[11] = {"Unknown", "Passive", "Input", "Output", "Bidirectional", "OpenH",
                                              "OpenL", "PassiveH", "PassiveL", "ThreeState", "Power"};
    if (!BeginParse()) return;
    PinDes = ReadString();
    ParseLoop([&](int32_t token) {
        switch (token) {
            case tkPinName: PinName = ReadString(); return true;
            case tkPartNum: PartNum = ReadInteger(); return true;
            case tkSymPinNum: SymPinNum = ReadInteger(); return true;
            case tkGateEq: GateEq = ReadInteger(); return true;
            case tkPinEq: PinEq = ReadInteger(); return true;
            case tkPinType: {
                const AnsiString word = ReadString();
                for (uint8_t i = 0; i < 11; ++i)
                    if (SameText(word, cPinTypes[i])) PinType = i;
                return true;
            }
            default: return false;
        }
    });
}

void TOrvelAttachedPattern::Parse() {
    if (!BeginParse()) return;
    ParseLoop([&](int32_t token) {
        switch (token) {
            case tkPatternNum: PatternNum = ReadInteger(); return true;
            case tkPatternName: PatternName = ReadString(); return true;
            case tkNumPads: NumPads = ReadInteger(); return true;
            case tkPadPinMap: ParsePadPinMap(); return true;
            default: return false;
        }
    });
}

void TOrvelAttachedPattern::ParsePadPinMap() {
    // Holds a pad number until its pin reference arrives. Pad 1, pad 2, pin "A" in that order
    // keeps only 2 with "A", since the second pad number replaces the waiting entry.
    std::unique_ptr<TOrvelPadPinMapEntry> entry;
    ParseInner([&](int32_t token) {
        if (token == tkPadNum) {
            entry = std::make_unique<TOrvelPadPinMapEntry>(this);
            entry->PadNumber = ReadInteger();
            return true;
        }
        if (token == tkCompPinRef) {
            const ShortString pin = ReadString();
            // The pin is read from the input even when no pad number is waiting, and is then
            // dropped. Moving the entry into the map leaves this pointer null, so a second pin
            // after one pad number is dropped too.
            if (entry) {
                entry->PinRef = pin;
                PadPinMap.push_back(std::move(entry));
            }
            return true;
        }
        return false;
    });
}

bool TOrvelAttachedPattern::IsNumbered() const {
    // The comparison is of text: pad 1 with pin "1" counts as numbered, with pin "01" it does not.
    // An empty map counts as numbered.
    for (const auto& entry : PadPinMap)
        if (entry->PinRef.str() != IntToStr(entry->PadNumber)) return false;
    return true;
}

const std::map<AnsiString, AnsiString>& TOrvelAttachedPattern::PinsByPad() const {
    // PadPinMap has to be complete before the first call, because entries added later would not
    // reach the cached map. The keys are upper-cased to match the lookup in RenamePadsToPins.
    if (!pinsByPadMade_) {
        pinsByPadMade_ = true;
        for (const auto& entry : PadPinMap)
            pinsByPad_.emplace(UpperCase(IntToStr(entry->PadNumber)), entry->PinRef.str().substr(0, cPadNameLength));
    }
    return pinsByPad_;
}

bool IsPlainText(const AnsiString& text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Each pad is looked up once, by the name it had before the call, so a map that swaps 1 and 2
// works: pad "1" becomes "2" and is not looked up again. Pads the map does not know keep their
// names. The answer is false without names, and for a null container, an empty map or a failed
// iterator nothing is renamed.
bool TOrvelAttachedPattern::RenamePadsToPins(PcbHandle container, std::vector<PcbHandle>* pads,
                                             std::vector<AnsiString>* names,
                                             const std::unordered_map<PcbHandle, AnsiString>* known) const {
    const std::map<AnsiString, AnsiString>& byPad = PinsByPad();
    if (!container || byPad.empty()) return false;
    std::vector<PcbHandle> own;
    std::vector<PcbHandle>& held = pads ? *pads : own;
    held.clear();
    PcbHandle it = Pcb_CreateIterator(container, ePadObject, 0, NoLayer);
    if (!it) return false;
    // The handles are gathered and the iterator is destroyed before the first pad is written, so
    // no pad changes under a running iteration.
    for (PcbHandle o = Pcb_GetFirstObject(it); o; o = Pcb_GetNextObject(it)) held.push_back(o);
    Pcb_DestroyIterator(it);
    // The names are given only where they read back as written (plain
    // characters, within the host's length).
    bool complete = names != nullptr;
    if (names) names->clear();
    TPcbPad pad;
    AnsiString read;
    for (PcbHandle h : held) {
        // Most pads are named as their pins already: those are only read.
        const AnsiString* now = nullptr;
        // The default-made iterator only gives both branches one type; the test of known below
        // keeps it from being compared.
        const auto made = known ? known->find(h) : std::unordered_map<PcbHandle, AnsiString>::const_iterator();
        if (known && made != known->end()) {
            now = &made->second;
        } else {
            ComPtr<IPCB_Pad> named = HostInterfaceOf<IPCB_Pad>(h);
            WideString current;
            // A pad whose name cannot be read is left as it is. It spoils the list of names but
            // does not stop the renaming of the others.
            if (!named || FAILED(named->GetName(current))) {
                complete = false;
                continue;
            }
            read = WideToAnsiString(current);
            now = &read;
        }
        auto found = byPad.find(UpperCase(*now));
        const AnsiString* final = now;
        if (found != byPad.end() && found->second != *now) {
            pad.Handle = h;
            pad.FetchForStore();
            pad.Name = found->second;
            pad.Exchange(cPcbStore);
            final = &found->second;
            // A name beyond the host's length may be held shortened, so the list could no longer
            // promise what the host has.
            if (final->size() > TPcbPad::NameLength) complete = false;
        }
        // After the first failure no more names are added, though pads are still renamed. The list
        // may then hold just the leading names, so a caller has to check the result before pairing
        // names with pads.
        if (complete) {
            if (IsPlainText(*final)) names->push_back(*final);
            else complete = false;
        }
    }
    return complete;
}

// ---------------------------------------------------------------------------
// TOrvelCompDef

TOrvelCompDef::~TOrvelCompDef() = default;

void TOrvelCompDef::Parse() {
    if (!BeginParse()) return;
    Name = ReadString();
    ParseLoop([&](int32_t token) {
        switch (token) {
            case tkOriginalName: OriginalName = ReadString(); return true;
            // A second header in the same component replaces the first, while pins, attached
            // patterns and attributes add up.
            case tkCompHeader: Header.reset(ParseChild<TOrvelComponentHeader>(this)); return true;
            case tkCompPin: Pins.emplace_back(ParseChild<TOrvelCompPin>(this)); return true;
            case tkAttachedPattern: AttachedPatterns.emplace_back(ParseChild<TOrvelAttachedPattern>(this)); return true;
            // The schematic side of the component, read by the schematic
            // loader: passed over without a line.
            case tkAttachedSymbol: SkipGroupQuietly(); return true;
            case tkAttr: {
                TOrvelObject* attr = ParsePrimitiveRecord(this, token, false);
                if (!attr) return false;
                Attrs.emplace_back(attr);
                return true;
            }
            default: return false;
        }
    });
}

TOrvelPatternDef* TOrvelCompDef::FallbackVariant(const AnsiString& patternName) const {
    if (!Library) return nullptr;
    // For "DIP14" this tries "DIP14:Primary" and then "DIP14_1:Primary"; null means neither is in
    // the library.
    if (auto* d = static_cast<TOrvelPatternDef*>(Library->PatternDefs.Find(patternName + ":Primary"))) return d;
    return static_cast<TOrvelPatternDef*>(Library->PatternDefs.Find(patternName + "_1:Primary"));
}

void TOrvelCompDef::Commit() {
    if (AttachedPatterns.empty() || !Library) return;
    // The first attached pattern alone decides the footprint; further ones are parsed but not
    // exported here.
    const TOrvelAttachedPattern& attached = *AttachedPatterns.front();
    TOrvelPatternDefExtended* extended = Library->FindExtendedPatternDef(attached.PatternName.str());
    if (extended) {
        Library->MarkPatternDone(extended);
        for (const auto& [name, variant] : extended->GraphicsDefs) ExportFootprint(attached, extended, *variant);
    }
    // The fallback serves a missing extended definition and also one without variants. The warning
    // is kept for the missing one.
    if (!extended || extended->GraphicsDefs.empty()) {
        if (TOrvelPatternDef* fallback = FallbackVariant(attached.PatternName.str()))
            ExportFootprint(attached, nullptr, *fallback);
        else if (!extended)
            LogImportWarning("Component " + OriginalName.str() + " names the pattern \"" + attached.PatternName.str() +
                             "\", which is not in the library; it was skipped");
    }
}

void TOrvelCompDef::ExportFootprint(const TOrvelAttachedPattern& attached, const TOrvelPatternDefExtended* extended,
                                    TOrvelPatternDef& graphics) {
    const AnsiString component = OriginalName.str(), pattern = attached.PatternName.str(),
                     graphicsName = graphics.GraphicsName.str();
    // A numbered map leaves the pads with their own numbers, so the footprint can serve several
    // components and is named after the pattern. Any other map gives the pads this component's pin
    // names, so the component goes into the naming as well.
    const bool numbered = attached.IsNumbered();
    // A footprint shared by numbered pad maps is made once for each of its
    // variants; every variant is kept.
    if (numbered && extended && !Library->MarkSharedVariantDone(extended, graphicsName)) return;
    AnsiString name;
    if (!numbered) name = BuildFootprintName(ImporterOptions.get(), component, pattern, graphicsName);
    else if (extended && extended->GraphicsDefs.size() == 1) name = pattern;
    else name = pattern + "_" + graphicsName;
    // Reserved before the host component is created, so a conflict costs this one footprint and
    // leaves nothing half made.
    if (!Library->ReserveFootprintName(name)) {
        LogImportError("YZAN Pattern Graphics [" + pattern + "][" + graphicsName + "] " +
                       "associated with YZAN Component [" + component + "] was not imported because the first 31 " +
                       "characters of its footprint name conflicted with other components.");
        return;
    }
    if (!Library->CreateHostComponent(name)) return;
    if (ImportLog && name != pattern)
        ImportLog->LogNameChange(AnsiToWide(component), AnsiToWide(pattern), AnsiToWide(graphicsName), AnsiToWide(name));
    graphics.ContainerHandle = BoardHandle;
    graphics.Commit();
    // The pads exist only after the commit above, so the renaming has to follow it. For a numbered
    // map it changes nothing, as every pin equals its pad number.
    attached.RenamePadsToPins(BoardHandle);
    Library->MoveAllObjects(cFootprintSpacing, cFootprintSpacing);
}

// Finds out whether this component can illustrate one of the three naming cases of
// ExportFootprint: test 1 is a numbered map with a single variant, 2 a numbered map otherwise, 3 a
// map that is not numbered. The outputs are emptied first, so a false answer leaves them empty. A
// change to the cases there has to be repeated here.
bool TOrvelCompDef::NameExample(int test, AnsiString& c, AnsiString& p, AnsiString& g) const {
    c.clear(), p.clear(), g.clear();
    if (AttachedPatterns.empty() || !Library) return false;
    const TOrvelAttachedPattern& attached = *AttachedPatterns.front();
    const bool numbered = attached.IsNumbered();
    TOrvelPatternDefExtended* extended = Library->FindExtendedPatternDef(attached.PatternName.str());
    const TOrvelPatternDef* variant = nullptr;
    if (test == 1) {
        if (!numbered || !extended || extended->GraphicsDefs.size() != 1) return false;
        variant = extended->GraphicsDefs.front().second;
    } else {
        // A missing extended definition belongs to test 2, since ExportFootprint then also appends
        // the graphics name.
        if (test == 2 && (!numbered || (extended && extended->GraphicsDefs.size() == 1))) return false;
        if (test == 3 && numbered) return false;
        variant = extended && !extended->GraphicsDefs.empty() ? extended->GraphicsDefs.front().second
                                                              : FallbackVariant(attached.PatternName.str());
        if (!variant) return false;
    }
    c = OriginalName.str();
    p = attached.PatternName.str();
    g = variant->GraphicsName.str();
    return true;
}

bool TOrvelCompDef::NameExampleTest1(AnsiString& c, AnsiString& p, AnsiString& g) const { return NameExample(1, c, p, g); }
bool TOrvelCompDef::NameExampleTest2(AnsiString& c, AnsiString& p, AnsiString& g) const { return NameExample(2, c, p, g); }
bool TOrvelCompDef::NameExampleTest3(AnsiString& c, AnsiString& p, AnsiString& g) const { return NameExample(3, c, p, g); }
