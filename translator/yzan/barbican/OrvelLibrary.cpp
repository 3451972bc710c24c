/*
 * Reads a library's styles, patterns and components, and builds host footprints from the
 * components. TOrvelLibrary::Parse lets each definition read its own group, keeps it in owned_ and
 * enters it by name in a lookup table. ExportFootprints works later on those tables: a component
 * finds its pattern by name, the pattern commits its draw objects to the board, and the pads are
 * then renamed by the component's pin map. The layer list must be filled before any commit,
 * because file layer numbers turn into host layers there. The parsing methods share one rule about
 * Depth: it counts the open brackets of the object that is reading, so a group that a child has
 * read to its end has to be taken off again.
 */
#include "OrvelLibrary.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "BarbicanClient.h"
#include "BarbicanPcbApi.h"
#include "OrvelDraw.h"
#include "OrvelTokens.h"

namespace barbican {
namespace {

// Folds the ASCII letters alone and leaves other bytes as they are, whatever the locale. Two names
// that differ in the case of an accented letter stay different.
std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

}  // namespace

// The first definition of a name wins the lookup, as emplace leaves an existing entry alone, yet a
// later one is still appended. After "R0805" and "r0805" there are two Definitions, and Find gives
// the first for either spelling. The map stores an index, which stays right when the vector grows.
// The pointer is not owned here: the object must outlive the table.
void TOrvelStyleDef::Add(const std::string& name, TOrvelObject* definition) {
    first_.emplace(Upper(name), Definitions.size());
    Definitions.emplace_back(name, definition);
}

// Ignores the case of ASCII letters and returns null for an unknown name. Aliases are a separate
// list and take no part in the search.
TOrvelObject* TOrvelStyleDef::Find(const std::string& name) const {
    auto it = first_.find(Upper(name));
    return it == first_.end() ? nullptr : Definitions[it->second].second;
}

// ---------------------------------------------------------------------------
// Pad and via shapes and styles

bool TOrvelPadShapeByLayer::ReadShapeValue(int32_t t, int32_t shapeKeyword, int32_t lastCode) {
    // Holds what pad and via shapes have in common; the caller passes its own shape keyword and
    // its highest valid code. True means that the token and its value have been read, false that
    // the caller has to deal with the token.
    if (t == shapeKeyword) {
        const int32_t code = WordCode({"Ellipse", "Oval", "Rect", "RndRect", "Thrm2", "Thrm2_90", "Thrm4", "Thrm4_45",
                                       "Direct", "NoConnect", "Polygon", "Target", "MtHole"},
                                      1, 0);
        // A shape code that is valid for a pad need not be valid for a via. Pads pass 13 and vias
        // 11, so a code of 12 is kept for a pad and becomes 0 for a via.
        ShapeCode = static_cast<uint8_t>(code <= lastCode ? code : 0);
        return true;
    }
    switch (t) {
        case kw::layerNumRef: LayerNumber = ReadInteger(); return true;
        case kw::layerType:
            LayerType = static_cast<uint8_t>(WordCode({"Signal", "Plane", "NonSignal"}, 1, 0));
            return true;
        case kw::shapeWidth: ShapeWidth = ReadCoord(); return true;
        case kw::shapeHeight: ShapeHeight = ReadCoord(); return true;
        case kw::rotation: Rotation = ReadFloat(); return true;
        case kw::insideDiam: InsideDiam = ReadCoord(); return true;
        case kw::outsideDiam: OutsideDiam = ReadCoord(); return true;
        case kw::spokeWidth: SpokeWidth = ReadCoord(); return true;
        case kw::sides: Sides = ReadInteger(); return true;
        case kw::noCopperPourConnect: NoCopperPourConnect = ReadBoolean(); return true;
        default: return false;
    }
}

void TOrvelPadShapeByLayer::ParseStyle() {
    ParseLoop([&](int32_t t) {
        if (t == kw::shapeOutline) {
            // The outline's points, read while inside its group.
            while (Depth > 1 && Reading()) {
                // The outline's group is at Depth 2. A point's brackets take the count to 3 and
                // back, and the outline's own closing bracket brings it to 1, which ends the loop
                // and leaves the shape's group open for the caller's loop.
                const int32_t p = Parser->NextToken();
                if (p == tkOpen)
                    ++Depth;
                else if (p == tkClose)
                    --Depth;
                else if (p == kw::pt) {
                    TOrvelPoint point;
                    ReadPoint(point.X, point.Y);
                    Outline.push_back(point);
                } else
                    SkipGroup();
            }
            return true;
        }
        return ReadShapeValue(t, kw::padShapeType, 13);
    });
}

void TOrvelViaShapeByLayer::ParseStyle() {
    // Shares the readers of the pad shape but has no branch for an outline, so shapeOutline
    // returns false here.
    ParseLoop([&](int32_t t) { return ReadShapeValue(t, kw::viaShapeType, 11); });
}

namespace {
// Gives the width or the height of the box around the outline, depending on x. Fewer than four
// points count as no outline and give 0. For x values 0, 200000, 200000 and 0 the width is 200000.
int32_t OutlineExtent(const std::vector<TOrvelPoint>& outline, bool x) {
    if (outline.size() < 4) return 0;
    // The limits start crossed over, low at +50000 mil and high at -50000 mil, so that a first
    // point between them sets both. This relies on coordinates within that range.
    int32_t low = MilToUnitsRounded(50000), high = MilToUnitsRounded(-50000);
    for (const TOrvelPoint& p : outline) {
        const int32_t v = x ? p.X : p.Y;
        low = std::min(low, v);
        high = std::max(high, v);
    }
    // Two int32_t coordinates can lie further apart than int32_t can hold, so the difference is
    // taken in 64 bits and capped at INT32_MAX.
    const int64_t extent = static_cast<int64_t>(high) - low;
    return static_cast<int32_t>(extent > INT32_MAX ? INT32_MAX : extent);
}
}  // namespace

int32_t TOrvelPadShapeByLayer::OutlineWidth() const { return OutlineExtent(Outline, true); }
int32_t TOrvelPadShapeByLayer::OutlineHeight() const { return OutlineExtent(Outline, false); }

void TOrvelPadStyleDef::ParseStyle() { ParseStyleWith(false); }

// One reader serves pad and via styles: the flag chooses the shape keyword that is accepted and
// the class that is made for it. The name stands before the first inner group and must be read
// before the loop starts.
void TOrvelPadStyleDef::ParseStyleWith(bool via) {
    if (!Parser) return;
    Name = ReadString();
    ParseLoop([&](int32_t t) {
        switch (t) {
            case kw::holeDiam: HoleDiam = ReadCoord(); return true;
            case kw::holeOffset: ReadPoint(HoleOffset.X, HoleOffset.Y); return true;
            case kw::isHolePlated: IsHolePlated = ReadBoolean(); return true;
            case kw::useGlobalSwell: UseGlobalSwell = ReadBoolean(); return true;
            case kw::localSwell: LocalSwell = ReadCoord(); return true;
            case kw::startRange: StartRange = ReadInteger(); return true;
            case kw::endRange: EndRange = ReadInteger(); return true;
            default: break;
        }
        // The other kind's keyword falls through to false, so a via shape inside a pad style is
        // not taken as one of its shapes.
        if (t == (via ? kw::viaShape : kw::padShape)) {
            std::unique_ptr<TOrvelPadShapeByLayer> shape;
            if (via)
                shape = std::make_unique<TOrvelViaShapeByLayer>(this);
            else
                shape = std::make_unique<TOrvelPadShapeByLayer>(this);
            shape->ParseStyle();
            Shapes.push_back(std::move(shape));
            // The shape has read its own closing bracket, so the level counted here at its opening
            // one is taken back. Without this the loop would run past the end of the style.
            --Depth;
            return true;
        }
        return false;
    });
}

// ---------------------------------------------------------------------------
// Fonts and text styles

void TOrvelFont::Parse() {
    // Each keyword sets one field. A field whose keyword is absent keeps its default, and of two
    // equal keywords the later one counts.
    ParseLoop([&](int32_t t) {
        switch (t) {
            case kw::fontType: FontType = static_cast<uint8_t>(WordCode({"Stroke"}, 0, 1)); return true;
            case kw::fontFamily: FontFamily = static_cast<uint8_t>(WordCode({"Serif", "Sanserif"}, 0, 2)); return true;
            case kw::fontFace: FaceName = ReadString(); return true;
            case kw::fontHeight: Height = ReadCoord(); return true;
            case kw::strokeWidth: StrokeWidth = ReadCoord(); return true;
            case kw::fontWeight: Weight = ReadInteger(); return true;
            case kw::fontCharSet: CharSet = ReadInteger(); return true;
            case kw::fontOutPrecision: OutPrecision = ReadInteger(); return true;
            case kw::fontClipPrecision: ClipPrecision = ReadInteger(); return true;
            case kw::fontQuality: Quality = ReadInteger(); return true;
            case kw::fontPitchAndFamily: PitchAndFamily = ReadInteger(); return true;
            case kw::fontItalic: Italic = ReadBoolean(); return true;
            default: return false;
        }
    });
}

// Reads the name first, then the flags and the font. A style without a font group leaves Font
// null, so whoever uses the font has to test for it.
void TOrvelTextStyleDef::Parse() {
    if (!Parser) return;
    Name = ReadString();
    ParseLoop([&](int32_t t) {
        switch (t) {
            case kw::font: {
                auto font = std::make_unique<TOrvelFont>(this);
                font->Parse();
                Font = std::move(font);  // a later font replaces an earlier one
                // The font has consumed its closing bracket itself, so its level is removed here.
                --Depth;
                return true;
            }
            case kw::textStyleAllowTType: AllowTType = ReadBoolean(); return true;
            case kw::textStyleDisplayTType: DisplayTType = ReadBoolean(); return true;
            default: return false;
        }
    });
}

// ---------------------------------------------------------------------------
// Patterns

void TOrvelLayerContents::Parse() {
    ParseLoop([&](int32_t t) {
        if (t == kw::layerNumRef) {
            LayerNumber = ReadInteger();
            // A number outside the list is reported but kept, and reading goes on so that the
            // brackets stay in step. At commit GetHostLayer answers 0 for such a number.
            if (LayerNumber < 0 || LayerNumber >= TOrvelLibrary::cLayerListSize) {
                if (Report)
                    Report->AddLoadWarning(4, "Layer Number " + std::to_string(LayerNumber) +
                                                  " Is Out Of Range, Its Objects Are Not Imported");
            }
            return true;
        }
        // The last argument marks the layer's contents, the one place where planeObj is accepted.
        return ReadDrawObject(*this, t, DrawObjects, true);
    });
}

// Looks the host layer up once for the whole group; it is 0 without a library or a mapping. Layer
// and Container are set before the object's own Commit, which takes no arguments and has to find
// them in place.
void TOrvelLayerContents::Commit() {
    const TLayer layer = Lib() ? Lib()->GetHostLayer(LayerNumber) : 0;
    for (auto& object : DrawObjects) {
        object->Layer = layer;
        object->Container = Container;
        object->Commit();
    }
}

void TOrvelPatternDef::Parse() {
    if (!Parser) return;
    Name = ReadString();
    ParseLoop([&](int32_t t) {
        if (t == kw::originalName) {
            OriginalName = ReadString();
            return true;
        }
        return ReadGraphics(t);
    });
}

// Shared by plain patterns and by the graphics of extended ones. True means that the whole group
// has been dealt with.
bool TOrvelPatternDef::ReadGraphics(int32_t t) {
    if (t == kw::layerContents) {
        ReadChild<TOrvelLayerContents>(LayerContents);
        return true;
    }
    if (t == kw::multiLayer) {
        // Remembers the depth at which the group was opened, so the loop ends at the group's own
        // closing bracket whatever the nesting. Opened at Depth 2, it runs until the count falls
        // to 1.
        const int32_t outer = Depth;
        while (Depth >= outer && Reading()) {
            const int32_t d = Parser->NextToken();
            if (d == tkOpen)
                ++Depth;
            else if (d == tkClose)
                --Depth;
            else if (!ReadDrawObject(*this, d, MultiLayer, false))
                SkipGroup();
        }
        return true;
    }
    return false;
}

// Reads one graphics of an extended pattern. The graphics name must be the first group inside it,
// because its tokens are taken by position. Base "DIP8" with graphics "Primary" gives the pattern
// name "DIP8:Primary", the form in which ReadExtendedPattern looks for the default.
void TOrvelPatternDef::ParseGraphics(const std::string& baseName, const std::string& sourceName) {
    if (!Parser) return;
    // These brackets are consumed as a pair outside the loop, so they are not counted in Depth.
    Parser->NextToken();  // the graphics name's bracket
    Parser->NextToken();  // and keyword
    const std::string graphics = ReadString();
    Parser->NextToken();  // its closing bracket
    OriginalName = sourceName;
    Name = baseName + ":" + graphics;
    ParseLoop([&](int32_t t) { return ReadGraphics(t); });
}

// Commits the multi-layer objects first, then the contents layer by layer. The container is handed
// down anew at every call, because several components can name the same pattern and so commit it
// more than once.
void TOrvelPatternDef::Commit() {
    for (auto& object : MultiLayer) {
        object->Layer = eMultiLayer;
        object->Container = Container;
        object->Commit();
    }
    for (auto& contents : LayerContents) {
        contents->Container = Container;
        contents->Commit();
    }
}

// ---------------------------------------------------------------------------
// Component definitions

void TOrvelComponentHeader::Parse() {
    // Takes the values in whatever order the file has them; those it does not name keep their
    // defaults.
    ParseLoop([&](int32_t t) {
        switch (t) {
            case kw::sourceLibrary: SourceLibrary = ReadString(); return true;
            case kw::refDesPrefix: RefDesPrefix = ReadString(); return true;
            case kw::compType:
                CompType = static_cast<uint8_t>(WordCode({"Normal", "Power", "SheetConnector"}, 0, 0));
                return true;
            case kw::numPins: NumPins = ReadInteger(); return true;
            case kw::numParts: NumParts = ReadInteger(); return true;
            case kw::composition:
                Composition = static_cast<uint8_t>(WordCode({"Homogeneous", "Heterogeneous"}, 0, 0));
                return true;
            case kw::alts: return true;  // its two booleans follow in this loop
            case kw::ieeeAlt: IeeeAlt = ReadBoolean(); return true;
            case kw::deMorganAlt: DeMorganAlt = ReadBoolean(); return true;
            case kw::numType: NumType = static_cast<uint8_t>(WordCode({"Alphabetic", "Numeric"}, 0, 0)); return true;
            default: return false;
        }
    });
}

void TOrvelCompPin::Parse() {
    if (!Parser) return;
    // The pin number is a bare value in front of the inner groups, so it is read before the loop.
    // It is a string, which lets pins such as "A1" through.
    PinNumber = ReadString();
    ParseLoop([&](int32_t t) {
        switch (t) {
            case kw::pinName: PinName = ReadString(); return true;
            case kw::partNum: PartNum = ReadInteger(); return true;
            case kw::symPinNum: SymPinNum = ReadInteger(); return true;
            case kw::gateEq: GateEq = ReadInteger(); return true;
            case kw::pinEq: PinEq = ReadInteger(); return true;
            case kw::pinType:
                PinType = static_cast<uint8_t>(WordCode({"Unknown", "Passive", "Input", "Output", "Bidirectional",
                                                         "OpenH", "OpenL", "PassiveH", "PassiveL", "ThreeState",
                                                         "Power"},
                                                        0, 0));
                return true;
            default: return false;
        }
    });
}

void TOrvelAttachedPattern::Parse() {
    ParseLoop([&](int32_t t) {
        switch (t) {
            case kw::patternNum: PatternNum = ReadInteger(); return true;
            case kw::numPads: NumPads = ReadInteger(); return true;
            case kw::patternName: PatternName = ReadString(); return true;
            case kw::padPinMap: {
                // Pairs a pad number with the pin reference that follows it, and open tells
                // whether a number is waiting. Pad 1 followed by pins "A" and "B" gives the one
                // entry {1, "A"}: "B" finds open false and is dropped. Of two pad numbers in a row
                // the later one is used.
                bool open = false;
                int32_t padNum = 0;
                while (Depth > 1 && Reading()) {
                    const int32_t p = Parser->NextToken();
                    if (p == tkOpen)
                        ++Depth;
                    else if (p == tkClose)
                        --Depth;
                    else if (p == kw::padNum) {
                        padNum = ReadInteger();
                        open = true;
                    } else if (p == kw::compPinRef) {
                        const std::string pin = ReadString();
                        // A pin without a pad number before it is ignored.
                        if (open) PadPinMap.push_back({padNum, pin});
                        open = false;
                    } else
                        SkipGroup();
                }
                return true;
            }
            default: return false;
        }
    });
}

// Collects the header, pins, attached patterns and attributes in file order. The order of the
// attached patterns matters, since Commit builds the first of them.
void TOrvelCompDef::Parse() {
    if (!Parser) return;
    Name = ReadString();
    ParseLoop([&](int32_t t) {
        switch (t) {
            case kw::originalName: OriginalName = ReadString(); return true;
            case kw::compHeader: {
                auto header = std::make_unique<TOrvelComponentHeader>(this);
                header->Parse();
                // A second header replaces the first as a whole; values of the two are not merged.
                Header = std::move(header);
                --Depth;
                return true;
            }
            case kw::compPin: ReadChild<TOrvelCompPin>(Pins); return true;
            case kw::attachedPattern: ReadChild<TOrvelAttachedPattern>(AttachedPatterns); return true;
            case kw::attr: ReadChild<TOrvelAttr>(Attributes); return true;
            // Its content is read by this loop: its inner groups are skipped.
            case kw::attachedSymbol: return true;
            default: return false;
        }
    });
}

// Builds the footprint from the first attached pattern; further ones are not looked at. Board must
// be set beforehand, as it is the container for the pattern and for the renaming. Nothing is built
// when the component has no pattern or the library does not know it.
void TOrvelCompDef::Commit() {
    if (AttachedPatterns.empty() || !Lib()) return;
    const TOrvelAttachedPattern& first = *AttachedPatterns.front();
    TOrvelPatternDef* pattern = Lib()->FindPatternDef(first.PatternName);
    // The plain name goes first, then the name with "_1" added: for "DIP8" this tries "DIP8_1".
    if (!pattern) pattern = Lib()->FindPatternDef(first.PatternName + "_1");
    if (!pattern) return;
    pattern->Container = Board;
    pattern->Commit();
    // Has to follow the pattern's commit, since it works on the pads that are already in the
    // container.
    RenamePadsByPinMap(first, Board);
}

// Renames in two passes so that old and new names cannot be mixed up. Take pads 1 and 2 with the
// map 1 to "2" and 2 to "1". They first become SYSPAD1 and SYSPAD2, and each is then found by its
// old number. Without the prefix, renaming 1 to "2" would leave two pads named "2", and the second
// entry could catch the wrong one.
void RenamePadsByPinMap(const TOrvelAttachedPattern& pattern, PcbHandle container) {
    TPcbPad pad(nullptr);
    if (PcbHandle it = PcbApi_CreateIterator(container, okPad, 0, 0)) {
        for (PcbHandle h = PcbApi_GetFirstObject(it); h; h = PcbApi_GetNextObject(it)) {
            pad.Handle = h;
            // One wrapper serves for all pads, so each handle needs its fetch before Name is read,
            // and its store before the wrapper moves on.
            pad.Exchange(cPcbFetch);
            pad.SetName("SYSPAD" + pad.Name);
            pad.Exchange(cPcbStore);
        }
        PcbApi_DestroyIterator(it);
    }
    for (const TOrvelPadPinMapEntry& entry : pattern.PadPinMap) {
        // The number is compared as text without leading zeros: PadNum 1 matches a pad that was
        // named "1", not "01".
        const std::string wanted = "SYSPAD" + std::to_string(entry.PadNum);
        PcbHandle it = PcbApi_CreateIterator(container, okPad, 0, 0);
        if (!it) continue;
        for (PcbHandle h = PcbApi_GetFirstObject(it); h; h = PcbApi_GetNextObject(it)) {
            pad.Handle = h;
            pad.Exchange(cPcbFetch);
            if (pad.Name == wanted) {
                pad.SetName(entry.CompPinRef);
                pad.Exchange(cPcbStore);
                // One entry renames one pad, the first that matches. The break leaves the inner
                // loop alone, so the iterator is still destroyed below.
                break;
            }
        }
        PcbApi_DestroyIterator(it);
    }
}

// ---------------------------------------------------------------------------
// The library

TOrvelLibrary::TOrvelLibrary(TOrvelObject* parent) : TOrvelObject(parent), LayerList(cLayerListSize) {
    // LayerList has its full size from construction on, so SetLayer can fill a slot before any
    // defaults are set.
    Library = this;
}

// Dispatches each definition to its class and then enters it by name. The entry has to come after
// the reading, because the name is part of what is read.
void TOrvelLibrary::Parse() {
    if (!Parser) return;
    Name = ReadString();
    ParseLoop([&](int32_t t) {
        switch (t) {
            case kw::padStyleDef: {
                auto style = std::make_unique<TOrvelPadStyleDef>(this);
                style->ParseStyle();
                // The raw pointer is taken before std::move empties style. The object itself stays
                // where it is when the unique_ptr goes into owned_, so the pointer in the table
                // remains good as long as the library lives.
                PadStyles.Add(style->Name, style.get());
                owned_.push_back(std::move(style));
                --Depth;
                return true;
            }
            case kw::viaStyleDef: {
                auto style = std::make_unique<TOrvelViaStyleDef>(this);
                style->ParseStyle();
                ViaStyles.Add(style->Name, style.get());
                owned_.push_back(std::move(style));
                --Depth;
                return true;
            }
            case kw::textStyleDef: {
                auto* style = ReadChild<TOrvelTextStyleDef>(owned_);
                TextStyles.Add(style->Name, style);
                return true;
            }
            case kw::patternDef: {
                auto* pattern = ReadChild<TOrvelPatternDef>(owned_);
                PatternDefs.Add(pattern->Name, pattern);
                return true;
            }
            case kw::patternDefExtended: ReadExtendedPattern(); return true;
            case kw::compDef: {
                auto* def = ReadChild<TOrvelCompDef>(owned_);
                CompDefs.Add(def->Name, def);
                return true;
            }
            case kw::compAlias: ReadAlias(CompDefs); return true;
            case kw::patternAlias: ReadAlias(PatternDefs); return true;
            case kw::symbolAlias: ReadAlias(Symbols); return true;
            // Reads nothing itself: the loop carries on into the symbol's content, whose keywords
            // meet this same switch.
            case kw::symbolDef: return true;
            default: return false;
        }
    });
}

// The alias comes first and its target second. Reading them in the other order would swap their
// roles.
void TOrvelLibrary::ReadAlias(TOrvelStyleDef& holder) {
    const std::string alias = ReadString();
    const std::string target = ReadString();
    holder.Aliases.emplace_back(alias, target);
}

// Turns one extended pattern into several plain ones, one for each graphics definition, all
// entered in PatternDefs under "base:graphics". The original name is handed over as read so far,
// so it must precede the graphics in the file to reach them.
void TOrvelLibrary::ReadExtendedPattern() {
    const std::string base = ReadString();
    std::string original, defaultGraphics;
    while (Depth > 1 && Reading()) {
        const int32_t t = Parser->NextToken();
        if (t == tkOpen)
            ++Depth;
        else if (t == tkClose)
            --Depth;
        else if (t == kw::originalName)
            original = ReadString();
        else if (t == kw::patternGraphicsNameRef)
            defaultGraphics = ReadString();
        else if (t == kw::patternGraphicsDef) {
            auto pattern = std::make_unique<TOrvelPatternDef>(this);
            pattern->ParseGraphics(base, original);
            PatternDefs.Add(pattern->Name, pattern.get());
            owned_.push_back(std::move(pattern));
            // The graphics read up to its own closing bracket, so its level comes off here.
            --Depth;
        } else
            SkipGroup();
    }
    // The default is looked up after the loop, as its name can come before the graphics it refers
    // to. When none is named, or the named one was not defined, the base gets no entry.
    if (TOrvelObject* chosen = defaultGraphics.empty() ? nullptr : PatternDefs.Find(base + ":" + defaultGraphics))
        DefaultGraphics.Add(base, chosen);
}

// The static_cast rests on Parse entering nothing but pad styles in this table; the finders below
// rely on the same for theirs. A null result passes through unchanged.
TOrvelPadStyleDef* TOrvelLibrary::FindPadStyle(const std::string& name) const {
    return static_cast<TOrvelPadStyleDef*>(PadStyles.Find(name));
}
TOrvelViaStyleDef* TOrvelLibrary::FindViaStyle(const std::string& name) const {
    return static_cast<TOrvelViaStyleDef*>(ViaStyles.Find(name));
}
TOrvelTextStyleDef* TOrvelLibrary::FindTextStyle(const std::string& name) const {
    return static_cast<TOrvelTextStyleDef*>(TextStyles.Find(name));
}
TOrvelPatternDef* TOrvelLibrary::FindPatternDef(const std::string& name) const {
    return static_cast<TOrvelPatternDef*>(PatternDefs.Find(name));
}

// Answers 0 both for a number outside the list and for a slot that has not been mapped, so callers
// cannot tell the two apart.
TLayer TOrvelLibrary::GetHostLayer(int32_t number) const {
    return number >= 0 && number < static_cast<int32_t>(LayerList.size()) ? LayerList[number].second : 0;
}

// Replaces whatever the slot held. An out-of-range number changes nothing and returns false.
bool TOrvelLibrary::SetLayer(int32_t number, const std::string& name, TLayer host) {
    if (number < 0 || number >= static_cast<int32_t>(LayerList.size())) return false;
    LayerList[number] = {name, host};
    return true;
}

// The position in the table is the file's layer number: 1 is "Top" on host layer 1, 2 is "Bottom"
// on 32, and 12 is "Mid 1" on 2. Inserting an entry in the middle would shift all that follow.
void TOrvelLibrary::SetDefaultLayerList() {
    static const struct {
        const char* name;
        TLayer host;
    } kDefaults[] = {{"NoLayer", 0},   {"Top", 1},       {"Bottom", 32},   {"Board", 56},    {"Top Sold", 37},
                     {"Bot Sold", 38}, {"Top Over", 33}, {"Bot Over", 34}, {"Top Past", 35}, {"Bot Past", 36},
                     {"Mech 1", 57},   {"Mech 2", 58},   {"Mid 1", 2},     {"Mid 2", 3},     {"Mid 3", 4},
                     {"Mid 4", 5},     {"Mid 5", 6},     {"Mid 6", 7},     {"Mid 7", 8},     {"Mid 8", 9},
                     {"Title", 60}};
    // Clears the whole list first, so mappings made earlier with SetLayer are lost, and the
    // numbers from 21 up answer 0.
    LayerList.assign(cLayerListSize, {std::string(), TLayer(0)});
    for (size_t i = 0; i < std::size(kDefaults); ++i) LayerList[i] = {kDefaults[i].name, kDefaults[i].host};
}

namespace {

// The component a new host library document is made with.
constexpr const char* cPlaceholderFootprint = "PCBComponent_1";

// Runs a library process on the document of the library board.
void RunLibraryProcess(PcbHandle libraryBoard, const char* process, const std::string& footprint) {
    // The parameters have a fixed 512 bytes, which holds the footprint names that ExportFootprints
    // has cut to 250.
    char parameters[512] = {};
    SetParameterInString(parameters, sizeof parameters, "FootPrint", footprint);
    TPcbBoard board(libraryBoard);
    // The fetch fills in FileName, by which the document is looked up below.
    board.Exchange(cPcbFetch);
    ComPtr<IServerDocument> document;
    if (auto legacy = GetLegacyClient()) {
        IServerDocument* raw = nullptr;
        legacy->Legacy_GetDocumentByName(board.FileName.c_str(), 0, &raw);
        // attach takes over the reference that the call handed out without adding another. Without
        // a legacy client the document stays null and the process is run with that.
        document = ComPtr<IServerDocument>::attach(raw);
    }
    RunProcess(process, parameters, sizeof parameters, document.get());
}

// When no iterator can be had the answer is false, so the caller treats the footprint as filled
// and does not delete it.
bool CurrentFootprintEmpty(PcbHandle libraryBoard) {
    PcbHandle it = PcbApi_CreateIterator(libraryBoard, 0, 0, 0);
    if (!it) return false;
    const bool empty = PcbApi_GetFirstObject(it) == nullptr;
    PcbApi_DestroyIterator(it);
    return empty;
}

}  // namespace

void TOrvelLibrary::AddFootprintComponent(const std::string& name) {
    RunLibraryProcess(Board, "PCB:CreateComponent", name);
}

// Moves the board's objects by the given distance. The handles are gathered first and the iterator
// is gone before anything is stored, so the changes cannot disturb the iteration. An object
// without a wrapper stays where it is.
void TOrvelLibrary::ShiftBoardObjects(int32_t dx, int32_t dy) {
    PcbHandle it = PcbApi_CreateIterator(Board, 0, 0, 0);
    if (!it) return;
    std::vector<PcbHandle> objects;
    for (PcbHandle h = PcbApi_GetFirstObject(it); h; h = PcbApi_GetNextObject(it)) objects.push_back(h);
    PcbApi_DestroyIterator(it);
    for (PcbHandle h : objects) {
        auto object = CreateWrapperForHandle(h);
        if (!object) continue;
        // Coordinates that would leave the host's range stop at its edge.
        auto moved = [](int32_t v, int32_t d) {
            // Adds in 64 bits and then clamps: 2000000000 plus 500000000 gives 2147483647 where a
            // 32-bit sum would overflow.
            const int64_t r = static_cast<int64_t>(v) + d;
            return static_cast<int32_t>(r < INT32_MIN ? INT32_MIN : r > INT32_MAX ? INT32_MAX : r);
        };
        // The second corner is read before X and Y change. Its new value then rests on the old
        // position, even if the object derives that corner from X and Y.
        const int32_t x2 = object->GetX2(), y2 = object->GetY2();
        object->X = moved(object->X, dx);
        object->Y = moved(object->Y, dy);
        object->SetX2(moved(x2, dx));
        object->SetY2(moved(y2, dy));
        object->Exchange(cPcbStore);
    }
}

// Makes one host footprint for each component that has a pattern. The update calls and the
// messages 13 and 14 frame the work as pairs, so the loop is left by break and not by return: the
// closing calls have to run after an abort too.
void TOrvelLibrary::ExportFootprints() {
    TOrvelAsciiFile::BeginBoardUpdate(Board);
    PcbApi_EventRouter_SendMessage(nullptr, nullptr, 13, nullptr);
    // Must come before the first Commit, which turns layer numbers into host layers through this
    // list.
    SetDefaultLayerList();
    // The empty footprint a new library comes with goes once the import has
    // made footprints of its own, unless the import itself filled one of
    // that name.
    const bool placeholderEmpty = CurrentFootprintEmpty(Board);
    bool made = false, placeholderTaken = false;
    // Walks Definitions and not the name lookup, so components that share a name are all visited,
    // in file order.
    for (const auto& [name, object] : CompDefs.Definitions) {
        // The abort is tested between components, so one that has been started is finished, and
        // those already made stay.
        if (Parser && Parser->Aborted) break;
        auto* def = static_cast<TOrvelCompDef*>(object);
        if (def->AttachedPatterns.empty()) {
            Warn("Component " + def->OriginalName + " does not have PCB footprint definition and will be skipped");
            continue;
        }
        std::string footprint = def->OriginalName;
        if (footprint.size() > 250) {
            Warn("Footprint Name " + footprint.substr(0, 40) + "... Cut To 250 Characters");
            // Cuts the name by bytes. Two long names that agree in their first 250 end up the
            // same.
            footprint.resize(250);
        }
        AddFootprintComponent(footprint);
        made = true;
        if (SameText(footprint, cPlaceholderFootprint)) placeholderTaken = true;
        // Both handles are set before Commit, which passes Board on to the pattern and to the pad
        // renaming.
        def->Board = Board;
        def->Container = Board;
        def->Commit();
        // Runs after Commit because it moves what is already on the board. With 10000 units to the
        // mil the shift is 50000 mil on both axes, so a pad at (0,0) goes to
        // (500000000,500000000).
        ShiftBoardObjects(500000000, 500000000);
    }
    // With no footprint made the placeholder stays, so the library is not left without a
    // component.
    if (made && placeholderEmpty && !placeholderTaken)
        RunLibraryProcess(Board, "PCB:DeleteComponentFromLibrary", cPlaceholderFootprint);
    PcbApi_EventRouter_SendMessage(nullptr, nullptr, 14, nullptr);
    TOrvelAsciiFile::EndBoardUpdate(Board);
}

}  // namespace barbican
