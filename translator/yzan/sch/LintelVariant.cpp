/*
 * Groups the placed symbols of a design into component variants, so that components drawn with
 * different symbols become separate library components. Collect resolves a symbol to its component
 * definition, and the code returned by Lookup decides whether AddVariant, AddPart or a new
 * designator records it. CompleteDisplayModes then fills gaps from the library once the placed
 * symbols are in. The list stays sorted by upper-cased name, which the binary search in LowerBound
 * needs. Variants hold plain pointers into the library, so the library must outlive the list.
 */
#include "LintelVariant.h"

#include "LintelLibrary.h"
#include "LintelNetlist.h"
#include "SysUtils.h"

namespace lintel {

TSymbolDefByDisplayMode* TLoadedSymbolDefs::Part(int32_t part) {
    // Parts is keyed by decimal text, so the number goes through the same IntToStr here as in
    // AddVariant and AddPart. The result points into the map and stays valid until that entry is
    // erased.
    const auto found = Parts.find(IntToStr(int64_t{part}));
    return found == Parts.end() ? nullptr : &found->second;
}

const TSymbolDefByDisplayMode* TLoadedSymbolDefs::Part(int32_t part) const {
    const auto found = Parts.find(IntToStr(int64_t{part}));
    return found == Parts.end() ? nullptr : &found->second;
}

bool TLoadedSymbolDefs::HasDesignator(const AnsiString& refDes) const {
    return Designators.count(UpperCase(refDes)) != 0;
}

namespace {

// The display mode of the definition's first attached symbol of the part.
int32_t ModeOfPart(const TOrvelCompDef& def, int32_t part) {
    for (const auto& attached : def.AttachedSymbols)
        if (attached->PartNum == part) return attached->AltType;
    // A part with no attached symbol falls back to mode 0, Normal.
    return 0;
}

// The library keeps ownership of the result. A null result is still stored by the callers, and
// Lookup does not take a null symbol as equal, so such an entry is not shared with other
// designators.
const TOrvelSymbolDef* SymbolNamed(const TOrvelLibrary& library, const AnsiString& name) {
    for (const auto& def : library.SymbolDefs)
        if (def->Name == name || def->OriginalName == name) return def.get();
    return nullptr;
}

// Pins with part number -1 belong to every part: with two pins on part 1 and one on -1, part 1
// counts 3.
int32_t PinCountOfPart(const TOrvelCompDef& def, int32_t part) {
    int32_t count = 0;
    for (const auto& pin : def.Pins)
        if (pin->PartNum == part || pin->PartNum == -1) ++count;
    return count;
}

}  // namespace

// Finds the first item whose upper-cased name is not less than the key, or the list size when
// there is none. AddVariant inserts at this position, which keeps the order intact.
size_t TVariantList::LowerBound(const AnsiString& key) const {
    const AnsiString upper = UpperCase(key);
    size_t lo = 0, hi = items_.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (UpperCase(items_[mid]->OriginalName) < upper) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

const TLoadedSymbolDefs* TVariantList::Find(const AnsiString& originalName, const AnsiString& refDes) const {
    for (size_t i = LowerBound(originalName); i < items_.size() && items_[i]->OriginalName == originalName; ++i)
        if (items_[i]->HasDesignator(refDes)) return items_[i].get();
    return nullptr;
}

// The result tells Collect what to do: 0 and 1 add a variant, 2 adds the part to found, 3 adds the
// designator to found, 4 and 5 change nothing because this designator already has a symbol for the
// part and mode. Example: U1 draws part 1 with symbol A and starts a variant, U2 with A gets 3 and
// joins it, U3 with B gets 1 and starts a second.
int32_t TVariantList::Lookup(const TPlacedSymbolRef& s, const TOrvelCompDef& def, const AnsiString& key,
                             int32_t mode, const TOrvelLibrary& library, TLoadedSymbolDefs*& found) {
    (void)def;
    found = nullptr;
    if (items_.empty()) return 0;
    size_t i = LowerBound(key);
    if (i >= items_.size() || items_[i]->OriginalName != key) return 0;
    for (; i < items_.size() && items_[i]->OriginalName == key; ++i) {
        TLoadedSymbolDefs& v = *items_[i];
        const bool mine = v.HasDesignator(s.RefDes);
        TSymbolDefByDisplayMode* part = v.Part(s.PartNum);
        // Only a variant that already holds this designator may grow by a part; extending another
        // one would change what its designators show.
        if (!part) {
            if (mine) {
                found = &v;
                return 2;
            }
            continue;
        }
        if (!part->Present[mode]) {
            if (mine) {
                part->Defs[mode] = SymbolNamed(library, s.SymbolName);
                found = &v;
                return 3;
            }
            continue;
        }
        const bool same = part->Defs[mode] && (part->Defs[mode]->Name == s.SymbolName ||
                                               part->Defs[mode]->OriginalName == s.SymbolName);
        if (mine) return same ? 4 : 5;
        if (same) {
            found = &v;
            return 3;
        }
    }
    return 1;
}

bool TVariantList::AddVariant(const TPlacedSymbolRef& s, const TOrvelCompDef& def, const AnsiString& key,
                              int32_t mode, const TOrvelLibrary& library) {
    auto variant = std::make_unique<TLoadedSymbolDefs>();
    variant->OriginalName = key;
    const size_t at = LowerBound(key);
    int32_t existing = 0;
    for (size_t i = at; i < items_.size() && SameText(items_[i]->OriginalName, key); ++i) ++existing;
    // The suffix is the number of variants already there: the first RES keeps its plain name, the
    // second becomes RES_VARIANT_1, the third RES_VARIANT_2.
    variant->VariantName = existing == 0 ? key : key + "_VARIANT_" + IntToStr(int64_t{existing});
    if (existing > 0)
        LogMessage(cLogWarning, "Create component variant [" + variant->VariantName +
                                    "] for component with original name [" + key + "]");
    const int32_t parts = def.Header ? def.Header->PartCount : 1;
    if (s.PartNum > parts) {
        LogMessage(cLogWarning, "Current part num [" + IntToStr(int64_t{s.PartNum}) +
                                    "] > current component parts number [" + IntToStr(int64_t{parts}) +
                                    "] for component [" + variant->VariantName + "]");
        return false;
    }
    TSymbolDefByDisplayMode entry;
    entry.PartNum = s.PartNum;
    entry.Defs[mode] = SymbolNamed(library, s.SymbolName);
    entry.Present[mode] = true;
    variant->CompDef = &def;
    variant->Parts[IntToStr(int64_t{s.PartNum})] = entry;
    variant->Designators.insert(UpperCase(s.RefDes));
    // In front of the variants of the same name.
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), std::move(variant));
    return true;
}

bool TVariantList::AddPart(TLoadedSymbolDefs& variant, const TPlacedSymbolRef& s, const TOrvelCompDef& def,
                           int32_t mode, const TOrvelLibrary& library) {
    // Variants are keyed by the name in the netlist instance, so the definition's own name is
    // compared before the part goes in. A false result leaves the variant unchanged.
    if (def.OriginalName != variant.OriginalName) {
        LogMessage(cLogWarning, "Could not find component with the same name as the component variant: component "
                                "name [" + def.OriginalName + "] - variant original name [" + variant.OriginalName + "]");
        return false;
    }
    if (s.PartNum > (def.Header ? def.Header->PartCount : 1)) return false;
    TSymbolDefByDisplayMode entry;
    entry.PartNum = s.PartNum;
    entry.Defs[mode] = SymbolNamed(library, s.SymbolName);
    entry.Present[mode] = true;
    variant.Parts[IntToStr(int64_t{s.PartNum})] = entry;
    variant.Designators.insert(UpperCase(s.RefDes));
    return true;
}

void TVariantList::CompleteDisplayModes(const TOrvelLibrary& library) {
    for (const auto& variant : items_) {
        const TOrvelCompDef& def = *variant->CompDef;
        const int32_t parts = def.Header ? def.Header->PartCount : 1;
        // A variant with as many entries as the definition has parts is skipped whole. If only
        // part 1 of a two-part component was placed, part 2 comes from the attached symbols, and
        // part 1 gains the modes it lacks.
        if (static_cast<int32_t>(variant->Parts.size()) == parts) continue;
        for (const auto& attached : def.AttachedSymbols) {
            const int32_t a = attached->PartNum, m = attached->AltType;
            int32_t other = 0;
            const TOrvelSymbolDef* symbol = library.FindSymbolDef(attached->SymbolName, PinCountOfPart(def, a), other);
            if (!symbol) continue;
            bool has = false;
            // A symbol taken from the design wins over the attached one for the same part and
            // mode.
            for (const auto& [key, entry] : variant->Parts) has = has || (entry.PartNum == a && entry.Defs[m]);
            if (has) continue;
            TSymbolDefByDisplayMode& entry = variant->Parts[IntToStr(int64_t{a})];
            entry.PartNum = a;
            entry.Defs[m] = symbol;
            entry.Present[m] = true;
        }
    }
}

bool TVariantList::Collect(const std::vector<TPlacedSymbolRef>& symbols, const TOrvelNetlist& netlist,
                           const TOrvelLibrary& library) {
    for (const TPlacedSymbolRef& s : symbols) {
        const TOrvelCompInst* inst = netlist.FindCompInst(s.RefDes);
        const TOrvelCompDef* def = inst ? library.FindCompDef(inst->CompRef) : nullptr;
        if (!def) continue;
        const AnsiString& key = inst->OriginalName;
        const int32_t mode = ModeOfPart(*def, s.PartNum);
        TLoadedSymbolDefs* found = nullptr;
        switch (Lookup(s, *def, key, mode, library, found)) {
            case 0:
            case 1: AddVariant(s, *def, key, mode, library); break;
            case 2: AddPart(*found, s, *def, mode, library); break;
            case 3: found->Designators.insert(UpperCase(s.RefDes)); break;
            default: break;
        }
    }
    // Running this earlier would fill parts with library symbols, and Lookup would compare later
    // placed symbols with those instead of returning 2.
    CompleteDisplayModes(library);
    return !items_.empty();
}

}  // namespace lintel
