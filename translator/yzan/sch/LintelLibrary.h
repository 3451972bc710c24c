// The library section: component definitions with their header, pins and
// attached symbols, the symbol definitions with their pins and lines, and
// the lookups by name. On the library road the section builds the host
// schematic library: one component per definition (a Link definition makes
// none), drawn per part and display mode from its attached symbols. The
// rest of the section (patterns, text styles, variants, the symbols' other
// drawing objects) is skipped with its groups.
#pragma once

#include <unordered_map>

#include "LintelAttr.h"
#include "LintelDrawing.h"
#include "LintelObjects.h"
#include "LintelVariant.h"
#include "RT_CoordRect.h"

namespace lintel {

// Component types of a component header.
enum TComponentType : uint8_t { eCompNormal = 0, eCompPower = 1, eCompSheetConnector = 2, eCompLink = 3, eCompModule = 4 };
constexpr uint8_t cPinTypePower = 10;

class TOrvelLibrary;

class TOrvelComponentHeader : public TOrvelObject {
public:
    explicit TOrvelComponentHeader(TOrvelObject* parent) : TOrvelObject(parent) { Kind = 7; }
    void Load() override;
    AnsiString SourceLibrary;
    uint8_t ComponentType = eCompNormal;
    int32_t PinCount = 0;
    int32_t PartCount = 0;
    AnsiString RefDesPrefix;
    AnsiString Composition;
    AnsiString NumType;
    bool IeeeAlt = false;
    bool DeMorganAlt = false;
};

// Display modes of an attached symbol.
enum TAltType : uint8_t { eAltNormal = 0, eAltIeee = 1, eAltDeMorgan = 2 };

class TOrvelAttachedSymbol : public TOrvelObject {
public:
    explicit TOrvelAttachedSymbol(TOrvelObject* parent) : TOrvelObject(parent) {}
    void Load() override;
    int32_t PartNum = 0;
    uint8_t AltType = eAltNormal;
    AnsiString SymbolName;
};

class TOrvelSymbolPin : public TOrvelObject {
public:
    explicit TOrvelSymbolPin(TOrvelObject* parent) : TOrvelObject(parent) {}
    void Load() override;
    int32_t PinNum = 0;
    TLocation At;
    double Rotation = 0;
    int32_t Length = 0;  // host units; 300 mil when the file gives none
    bool IsFlipped = false;  // read, not used
    bool ShowDesignator = true;
    bool ShowName = false;
    // Host pin-symbol codes: inside, outside, inside edge, outside edge.
    int32_t Symbols[4] = {0, 0, 0, 0};
    // The texts of the pinName and pinDes groups (overbars cleaned).
    AnsiString PinName;
    AnsiString PinDesText;
};

// Host pin-symbol code of a decoration word of the style keyword (0 for a
// word not in its list).
int32_t PinSymbolCode(int32_t styleToken, const AnsiString& word);

class TOrvelSymbolDef : public TOrvelObject {
public:
    explicit TOrvelSymbolDef(TOrvelObject* parent) : TOrvelObject(parent) {}
    void Load() override;
    // Draws the drawing objects and pins into the component as that part
    // and display mode.
    void Draw(ISch_Component* component, int32_t part, int32_t displayMode) const;
    // The first attribute of that name (case ignored); nil when none.
    const TOrvelAttr* FindAttr(const AnsiString& name) const;
    AnsiString Name;
    AnsiString OriginalName;
    TOwnedList<TOrvelSymbolPin> Pins;
    // Lines, arcs, polygons, texts, IEEE symbols, buses ... in file order.
    TOwnedList<TOrvelObject> Objects;
    TOwnedList<TOrvelAttr> Attrs;
    TOwnedList<TOrvelAttr> SimAttrs;
};

class TOrvelCompPin : public TOrvelObject {
public:
    explicit TOrvelCompPin(TOrvelObject* parent) : TOrvelObject(parent) { Kind = 8; }
    void Load() override;
    AnsiString PinNumber;
    AnsiString PinName;
    int32_t PartNum = 0;
    int32_t SymPinNum = 0;
    int32_t GateEq = 0;
    int32_t PinEq = 0;
    uint8_t PinType = 0;
    // The swap texts the numbering of gate and pin equivalence gives.
    AnsiString PinSwap;
    AnsiString PartSwap;
};

struct TPadPinMapEntry {
    int32_t PadNum = 0;
    AnsiString CompPinRef;
};

class TOrvelAttachedPattern : public TOrvelObject {
public:
    explicit TOrvelAttachedPattern(TOrvelObject* parent) : TOrvelObject(parent) { Kind = 10; }
    void Load() override;
    // Every pad's number is its pin reference (an empty map is).
    bool IsIdentityMap() const;
    int32_t PatternNum = 0;
    AnsiString PatternName;
    int32_t NumPads = 0;
    std::vector<TPadPinMapEntry> PadPinMap;
};

class TOrvelCompDef : public TOrvelObject {
public:
    explicit TOrvelCompDef(TOrvelObject* parent) : TOrvelObject(parent) { Kind = 11; }
    void Load() override;
    AnsiString Name;
    std::unique_ptr<TOrvelComponentHeader> Header;
    TOwnedList<TOrvelCompPin> Pins;
    TOwnedList<TOrvelAttr> Attrs;
    TOwnedList<TOrvelAttachedSymbol> AttachedSymbols;
    TOwnedList<TOrvelAttachedPattern> AttachedPatterns;
    TOwnedList<TOrvelAttr> SimAttrs;
    AnsiString OriginalName;
    // Holds the header's part count at the parts the definition uses.
    void LimitPartCount();
    // Gives the pins their part and pin swap texts from their gate and pin
    // equivalence (the model's numbers are left as they are).
    void NumberEquivalences();
    // The symbol definition's attributes on the component: the description,
    // the designator's and comment's placement, and parameters.
    void ApplySymbolAttributes(ISch_Component* component, const TOrvelSymbolDef& symbol,
                               const AnsiString& originalName, bool& commentSet) const;
    // One "PCBLIB" implementation per footprint of each attached pattern.
    void AddFootprintLinks(ISch_Component* component, const TOrvelLibrary& section) const;
    // The host component in the library document; false when none was made.
    // With a variant: the variant's name and its symbols per part and mode.
    bool BuildComponent(ISch_Lib* library, const TOrvelLibrary& section,
                        const TLoadedSymbolDefs* variant = nullptr);
    // The host bounding rectangle of the component built (none when none).
    std::vector<TCoordRect> Extents;
};

class TOrvelLibrary : public TOrvelObject {
public:
    explicit TOrvelLibrary(TOrvelObject* parent) : TOrvelObject(parent) {
        Kind = 12;
        Library = this;  // what is loaded below reaches the tables
    }
    void Load() override;
    // On the library road: the host schematic library of the components.
    void Build() override;
    // Exact names; nil when absent.
    TOrvelCompDef* FindCompDef(const AnsiString& name) const;
    // The symbol definition of that name with that many pins; nil when none.
    // found is set to the pin count of a definition of the name with another
    // count (-1 when the name is unknown).
    const TOrvelSymbolDef* FindSymbolDef(const AnsiString& name, int32_t pinCount, int32_t& found) const;

    AnsiString Name;
    AnsiString SourcePath;
    TOwnedList<TOrvelCompDef> CompDefs;
    TOwnedList<TOrvelSymbolDef> SymbolDefs;
    // "compAlias" name and alias, in file order.
    std::vector<std::pair<AnsiString, AnsiString>> Aliases;
    // Text styles in file order; the first of a name (case ignored) wins.
    TOwnedList<TOrvelTextStyleDef> TextStyles;
    const TOrvelTextStyleDef* FindTextStyle(const AnsiString& name) const;
    // Pattern graphics keys ("<pattern>:<graphics>") of the extended pattern
    // definitions, and each extended definition's name with its graphics.
    std::vector<AnsiString> PatternGraphicsKeys;
    std::vector<std::pair<AnsiString, std::vector<AnsiString>>> ExtendedPatterns;
    // The components the design road builds: definitions used by placed
    // symbols, each once. Filled by the design before the build.
    std::vector<const TOrvelCompDef*> UsedCompDefs;
    // The design's placed symbols (filled by the design before the build)
    // and the component variants collected from them.
    std::vector<TPlacedSymbolRef> PlacedSymbols;
    TVariantList Variants;

    // With a database output option: the records of a database library,
    // and the library's components merged and stripped (library road).
    void BuildDatabaseLibrary(ISch_Lib* library, ISch_Document* sheet, const AnsiString& libraryPath);

private:
    mutable std::unordered_map<AnsiString, TOrvelCompDef*> defIndex_;  // first of each name
    mutable size_t defIndexSize_ = 0;
    mutable std::unordered_map<AnsiString, std::vector<const TOrvelSymbolDef*>> symbolIndex_;
    mutable size_t symbolIndexSize_ = 0;
    void LoadPatternDefExtended();
    void BuildDesignLibrary();
};

// Host line width class of a width in host units.
int32_t LineWidthClass(int32_t width);
// The library sheet of the built components' rectangles: each half-extent
// starts at 100,000,000; the width gains a 2,000,000 margin beyond that, the
// height always; both stop at 650,000,000.
void LibrarySheetSize(const std::vector<TCoordRect>& boxes, int32_t& width, int32_t& height);
// Host electrical value of a pin type.
int32_t PinElectrical(uint8_t pinType);

}  // namespace lintel
