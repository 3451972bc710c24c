// Component variants of a design: every distinct way the design's placed
// symbols draw one component (which symbol each part shows) becomes its own
// library component, the first named after the component, later ones
// "<name>_VARIANT_<n>". Collected from the placed symbols before the design
// library is built; the placed symbols then find the variant they show.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "LintelObjects.h"

namespace lintel {

class TOrvelCompDef;
class TOrvelSymbolDef;
class TOrvelLibrary;
class TOrvelNetlist;

// One part of a variant: its symbol per display mode (0 Normal, 1 IEEE,
// 2 DeMorgan).
struct TSymbolDefByDisplayMode {
    const TOrvelSymbolDef* Defs[3] = {nullptr, nullptr, nullptr};
    bool Present[3] = {false, false, false};
    int32_t PartNum = -1;
};

struct TLoadedSymbolDefs {
    // Decimal part number to its entry (sorted as text: "10" before "2").
    std::map<AnsiString, TSymbolDefByDisplayMode> Parts;
    const TOrvelCompDef* CompDef = nullptr;
    AnsiString OriginalName;
    AnsiString VariantName;
    std::set<AnsiString> Designators;  // upper case
    TSymbolDefByDisplayMode* Part(int32_t part);
    const TSymbolDefByDisplayMode* Part(int32_t part) const;
    bool HasDesignator(const AnsiString& refDes) const;
};

// What the collection reads of a placed symbol.
struct TPlacedSymbolRef {
    AnsiString SymbolName;
    AnsiString RefDes;
    int32_t PartNum = 1;
};

class TVariantList {
public:
    // Collects the variants of the placed symbols; true when there are any.
    bool Collect(const std::vector<TPlacedSymbolRef>& symbols, const TOrvelNetlist& netlist,
                 const TOrvelLibrary& library);
    // The first variant of the component name that holds the designator.
    const TLoadedSymbolDefs* Find(const AnsiString& originalName, const AnsiString& refDes) const;
    const std::vector<std::unique_ptr<TLoadedSymbolDefs>>& Items() const { return items_; }
    bool Empty() const { return items_.empty(); }

private:
    size_t LowerBound(const AnsiString& key) const;
    int32_t Lookup(const TPlacedSymbolRef& s, const TOrvelCompDef& def, const AnsiString& key, int32_t mode,
                   const TOrvelLibrary& library, TLoadedSymbolDefs*& found);
    bool AddVariant(const TPlacedSymbolRef& s, const TOrvelCompDef& def, const AnsiString& key, int32_t mode,
                    const TOrvelLibrary& library);
    bool AddPart(TLoadedSymbolDefs& variant, const TPlacedSymbolRef& s, const TOrvelCompDef& def, int32_t mode,
                 const TOrvelLibrary& library);
    void CompleteDisplayModes(const TOrvelLibrary& library);
    std::vector<std::unique_ptr<TLoadedSymbolDefs>> items_;  // by key (case ignored), newest first
};

}  // namespace lintel
