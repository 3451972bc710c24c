// Pads: which host pad mode a padstack needs and the host pad of a
// footprint pad entry.
#include <algorithm>
#include <cmath>

#include "OrcadHost.h"
#include "OrcadTranslator.h"
#include "RT_PcbBinding.h"
#include "PCB_Interfaces.h"
#include "RT_PcbPrimitives.h"
#include "ReportManager.h"

// Turns padstack records into host pads and gives those pads their own mask and paste margins.
// PadStackKind sorts a record into one of five kinds, and BuildPad uses the kind to fill a
// one-size, top-middle-bottom or per-layer pad; CreatePad feeds it from a footprint's pad table.
// The two expansion methods work on the handle of a pad already built and compare its mask or
// paste entry with its copper. PadStackEntry takes a file layer number while EntryOnLayer takes a
// host layer, so the two must not be mixed. A null record or a negative layer gives a default
// entry instead of a read.
TPadStackEntry PadStackEntry(const TRecordBody* padstack, int32_t orcadLayer) {
    TPadStackEntry e;
    if (!padstack || orcadLayer < 0) return e;
    // Entries of 24 bytes follow a 12-byte head: layer 2 starts at 60, with its shape at 80 and
    // its rotation at 82.
    const size_t at = 12 + 24 * static_cast<size_t>(orcadLayer);
    e.A = I32(padstack, at);
    e.B = I32(padstack, at + 4);
    e.C = I32(padstack, at + 8);
    e.D = I32(padstack, at + 12);
    e.Shape = U8(padstack, at + 20);
    e.Rotation = I16(padstack, at + 22);
    return e;
}

// Several file codes fall together here (5, 6 and 7 all give 4), so PadStackKind compares the raw
// codes and the mapping is left until a value is written to the host. Codes without a case, such
// as 1 or 3, give 1.
uint8_t HostPadShape(uint8_t code) {
    switch (code) {
        case 0:
        case 8: return 0;
        case 2:
        case 4: return 2;
        case 5:
        case 6:
        case 7: return 4;
        default: return 1;
    }
}

// When OrcadLayerOf gives a negative number for a host layer, the result is the default entry.
TPadStackEntry TOrcadTranslator::EntryOnLayer(const TRecordBody* padstack, TV7_Layer layer) const {
    return PadStackEntry(padstack, OrcadLayerOf(layer));
}

// Returns 0 for copper on the top alone, 1 for the bottom alone, 2 for one size and shape
// throughout, 3 when one middle size is enough and 4 when each layer needs its own. BuildPad
// switches on these numbers, so both must change together.
int32_t TOrcadTranslator::PadStackKind(const TRecordBody* padstack) const {
    const int64_t top = EntryOnLayer(padstack, TopLayer).Sum();
    const int64_t bottom = EntryOnLayer(padstack, BottomLayer).Sum();
    int64_t h = 0;
    uint8_t g = 0;
    int32_t changes = 0;
    for (uint32_t n = 1; n <= 30; ++n) {
        const int32_t index = OrcadLayerOf(TV7_Layer{MidLayer1.Value + n - 1});
        // File layers below 2 are not counted as middle layers.
        if (index < 2) continue;
        const TPadStackEntry e = PadStackEntry(padstack, index);
        const int64_t s = e.Sum();
        uint8_t t = e.Shape;
        // The first filled middle layer counts as a change because h starts at 0. Sums of 0, 50,
        // 50 give one change; 50, 40 give two, which leads to kind 4 below.
        if (s != h && s > 0) {
            ++changes;
        } else if (t != g) {
            // A shape code of 0 at an unchanged or empty size is not a change; the earlier shape
            // is kept, so a gap between two equal layers does not count twice.
            if (t != 0)
                ++changes;
            else
                t = g;
        }
        g = t;
        // h keeps the largest middle sum, so an empty layer cannot reset it.
        h = std::max(h, s);
    }
    // A drilled pad is never one-sided, even when copper is on one side alone; it falls through to
    // the tests below.
    const bool drill = EntryOnLayer(padstack, DrillGuide).Sum() != 0;
    if (top >= 1 && bottom == 0 && h == 0 && !drill) return 0;
    if (bottom >= 1 && top == 0 && h == 0 && !drill) return 1;
    const uint8_t topShape = EntryOnLayer(padstack, TopLayer).Shape;
    if (top == bottom && bottom == h && topShape == EntryOnLayer(padstack, BottomLayer).Shape &&
        topShape == EntryOnLayer(padstack, MidLayer1).Shape)
        return 2;
    // One change is just the first filled middle layer, so more than one means the middles differ.
    // A missing top, bottom or middle also needs the full stack, as one of the host's three sizes
    // would have no source.
    if (bottom < 1 || top < 1 || h < 1 || changes > 1) return 4;
    return 3;
}

// Returns a file layer number for PadStackEntry, not a host layer. For kind 3 the middle layers
// that PadStackKind counted share one sum, so there the search mainly steps past empty ones.
int32_t TOrcadTranslator::SmallestMidLayer(const TRecordBody* padstack) const {
    int32_t result = OrcadLayerOf(MidLayer1);
    int64_t d = PadStackEntry(padstack, result).Sum();
    for (uint32_t n = 2; n <= 30; ++n) {
        const TV7_Layer layer{MidLayer1.Value + n - 1};
        const int32_t index = OrcadLayerOf(layer);
        if (index <= 1) continue;
        const int64_t g = PadStackEntry(padstack, index).Sum();
        // An empty start (d of 0) gives way to the first filled layer, and empty layers never win:
        // sums 0, 60, 40 select the third.
        if ((d == 0 && g > 0) || (g > 0 && g < d)) {
            result = index;
            d = g;
        } else if (g > d && Report) {
            // The host keeps one middle size: the smallest is used.
            Report->AddPadSizeWarning(*padstack, MapLayer(index));
        }
    }
    return result;
}

void TOrcadTranslator::SetFullStack(IPCB_Pad* pad, const TRecordBody* padstack) {
    pad->SetMode(2);
    // Here i is a file layer number, and MapLayer gives the host layer to write to.
    for (int32_t i = 1; i <= 30; ++i) {
        const TV7_Layer layer = MapLayer(i);
        if (!IsSignalLayer(layer)) continue;
        const TPadStackEntry e = PadStackEntry(padstack, i);
        const int32_t x = OrcadToCoord(e.Width()), y = OrcadToCoord(e.Height());
        // An entry without a width or height writes nothing, so that layer keeps what the new pad
        // already had.
        if (x <= 0 || y <= 0) continue;
        pad->SetXSizeOnLayer(layer, x);
        pad->SetYSizeOnLayer(layer, y);
        pad->SetShapeOnLayer(layer, HostPadShape(EntryOnLayer(padstack, layer).Shape));
    }
    pad->SetHoleSize(OrcadToCoord(EntryOnLayer(padstack, DrillGuide).Width()));
    // The file's rotation is divided by 60, so 5400 becomes 90.0; the floating divisor keeps
    // fractions, as in 90 giving 1.5.
    pad->SetRotation(EntryOnLayer(padstack, TopLayer).Rotation / 60.0);
    pad->SetLayer(MultiLayer);
}

// x and y are already host coordinates. A null padstack makes no object, but when the new object
// has no pad interface its handle is still returned, unfilled.
PcbHandle TOrcadTranslator::BuildPad(const TRecordBody* padstack, int32_t x, int32_t y, const AnsiString* name,
                                     bool freePad) {
    if (!padstack) return nullptr;
    const PcbHandle handle = Pcb_CreateObject(ePadObject);
    ComPtr<IPCB_Pad> pad = OrcadInterfaceOf<IPCB_Pad>(handle);
    if (!pad) return handle;
    if (name) pad->SetName(AnsiToWide(name->substr(0, 20)));
    pad->SetX(x);
    pad->SetY(y);
    // Bit 1 of byte 8 marks an unplated pad; free pads ignore it, and kind 1 below sets plating
    // regardless.
    pad->SetPlated(freePad || !(U8(padstack, 8) & 2));
    const TPadStackEntry top = EntryOnLayer(padstack, TopLayer);
    const TPadStackEntry bottom = EntryOnLayer(padstack, BottomLayer);
    const int32_t hole = OrcadToCoord(EntryOnLayer(padstack, DrillGuide).Width());
    auto setTop = [&](const TPadStackEntry& e) {
        pad->SetTopXSize(OrcadToCoord(e.Width()));
        pad->SetTopYSize(OrcadToCoord(e.Height()));
        pad->SetTopShape(HostPadShape(e.Shape));
    };
    // Reads the top values back from the pad, so setTop has to run first.
    auto copyTop = [&](bool middle, bool bot) {
        TCoord xs = 0, ys = 0;
        uint8_t shape = 0;
        pad->GetTopXSize(xs);
        pad->GetTopYSize(ys);
        pad->GetTopShape(shape);
        if (middle) {
            pad->SetMidXSize(xs);
            pad->SetMidYSize(ys);
            pad->SetMidShape(shape);
        }
        if (bot) {
            pad->SetBotXSize(xs);
            pad->SetBotYSize(ys);
            pad->SetBotShape(shape);
        }
    };
    const int32_t kind = PadStackKind(padstack);
    switch (kind) {
        case 0:
            pad->SetMode(0);
            setTop(top);
            pad->SetLayer(TopLayer);
            pad->SetHoleSize(0);
            pad->SetRotation(top.Rotation / 60.0);
            copyTop(true, true);
            break;
        case 1:
            pad->SetMode(0);
            // A one-size pad takes its size from the top fields even on the bottom layer, so the
            // bottom entry goes in through setTop.
            setTop(bottom);
            copyTop(true, true);
            pad->SetLayer(BottomLayer);
            pad->SetHoleSize(0);
            pad->SetRotation(bottom.Rotation / 60.0);
            pad->SetPlated(true);
            break;
        case 2:
            pad->SetMode(0);
            setTop(top);
            pad->SetLayer(MultiLayer);
            pad->SetHoleSize(hole);
            pad->SetRotation(top.Rotation / 60.0);
            copyTop(true, true);
            break;
        case 3: {
            pad->SetMode(1);
            setTop(top);
            const TPadStackEntry mid = PadStackEntry(padstack, SmallestMidLayer(padstack));
            pad->SetMidXSize(OrcadToCoord(mid.Width()));
            pad->SetMidYSize(OrcadToCoord(mid.Height()));
            pad->SetMidShape(HostPadShape(mid.Shape));
            pad->SetBotXSize(OrcadToCoord(bottom.Width()));
            pad->SetBotYSize(OrcadToCoord(bottom.Height()));
            pad->SetBotShape(HostPadShape(bottom.Shape));
            pad->SetHoleSize(hole);
            pad->SetRotation(top.Rotation / 60.0);
            pad->SetLayer(MultiLayer);
            break;
        }
        default: SetFullStack(pad.get(), padstack); break;
    }
    // A pad drawn off its origin: the entry's extents on either side differ.
    if (!freePad) {
        // Kind 1 has no top copper, so its offset comes from the bottom entry. With A of 20 and C
        // of 40 the centre lies 10 to the C side of the origin, before conversion. Free pads keep
        // the given position.
        const TPadStackEntry& e = kind == 1 ? bottom : top;
        if (e.A != e.C) pad->SetX(x + static_cast<int32_t>(std::lround(OrcadToCoord(e.C - e.A) / 2.0)));
        if (e.B != e.D) pad->SetY(y + static_cast<int32_t>(std::lround(OrcadToCoord(e.D - e.B) / 2.0)));
    }
    return handle;
}

PcbHandle TOrcadTranslator::CreatePad(const TRecordBody& footprint, int32_t b) {
    // Pad entries are 20 bytes after a 32-byte head, so entry 3 starts at 92. The reads below end
    // 14 bytes in, within the 16 checked.
    const size_t at = 32 + 20 * static_cast<size_t>(b);
    if (!FieldFits(footprint, at, 16)) return nullptr;
    const AnsiString name = model_->NameAt(I32(&footprint, at));
    return BuildPad(model_->PadstackByNumber(U16(&footprint, at + 12)), OrcadToCoord(I32(&footprint, at + 4)),
                    OrcadToCoord(I32(&footprint, at + 8)), &name, false);
}

// Gives a whole-size difference, not a margin per side. The largest of four wins: copper 60 by 60
// on both sides with a top mask of 70 by 66 and no bottom mask gives 10, -60 and 6, -60, so 10. It
// is negative only when the mask is smaller in all four.
int32_t TOrcadTranslator::MaskExpansion(const TRecordBody* padstack) const {
    auto width = [&](const TPadStackEntry& e) { return OrcadToCoord(e.A) + OrcadToCoord(e.C); };
    auto height = [&](const TPadStackEntry& e) { return OrcadToCoord(e.B) + OrcadToCoord(e.D); };
    const TPadStackEntry topMask = EntryOnLayer(padstack, TopSolder), top = EntryOnLayer(padstack, TopLayer);
    const TPadStackEntry bottomMask = EntryOnLayer(padstack, BottomSolder), bottom = EntryOnLayer(padstack, BottomLayer);
    return std::max({width(topMask) - width(top), height(topMask) - height(top), width(bottomMask) - width(bottom),
                     height(bottomMask) - height(bottom)});
}

// Layout's mask and paste sizes are whole sizes: an expansion is their
// difference to the copper across the pad. The host's expansion is the
// margin on each side, so the per-pad values below are half that
// difference, and so is the board-wide expansion (the options' estimate):
// a pad whose mask is twice that margin wider than its copper needs no
// value of its own.
void TOrcadTranslator::SetPadMaskExpansion(const TRecordBody* padstack, PcbHandle handle) {
    const bool bottom = EntryOnLayer(padstack, BottomSolder).A >= 1 && EntryOnLayer(padstack, BottomLayer).A >= 1;
    const TPadStackEntry copper = EntryOnLayer(padstack, bottom ? BottomLayer : TopLayer);
    const TPadStackEntry mask = EntryOnLayer(padstack, bottom ? BottomSolder : TopSolder);
    const int32_t w = OrcadToCoord(copper.Width()), h = OrcadToCoord(copper.Height());
    const int32_t mw = OrcadToCoord(mask.Width()), mh = OrcadToCoord(mask.Height());
    const int64_t usual = 2 * int64_t(Options.SolderMaskExpansion);
    if (w + usual == mw && h + usual == mh) return;
    const int32_t e = MaskExpansion(padstack);
    if (e == 0) return;
    TPcbPad pad(handle);
    pad.Exchange(cPcbFetch);
    int32_t m = 0;
    if (pad.StackMode == 2) {
        const int32_t sizes[4] = {pad.XSizeOnLayer[1], pad.YSizeOnLayer[1], pad.XSizeOnLayer[32],
                                  pad.YSizeOnLayer[32]};
        if (sizes[0] || sizes[2]) m = *std::min_element(sizes, sizes + 4);
    } else {
        // copyTop gave one-sided pads equal top and bottom sizes, so the unused side does not pull
        // this minimum down to 0.
        m = std::min({pad.TopXSize, pad.TopYSize, pad.BotXSize, pad.BotYSize});
    }
    // The mask shrinks by at least the pad's smallest size, so no opening is left and the pad is
    // tented. A 60 by 60 through pad without mask entries has e of -60 and m of 60, and is tented.
    if (e < 0 && -e >= m) {
        pad.SetTentingTop(true);
        pad.SetTentingBottom(true);
        pad.Exchange(cPcbStore);
        return;
    }
    TPcbPadCache cache;
    // The cache is fetched before the store so that its other fields keep their values.
    Pcb_QueryPadCache(cPcbFetch, handle, cache);
    cache.SolderMaskExpansion = e / 2;
    cache.SolderMaskExpansionMode = 2;
    Pcb_QueryPadCache(cPcbStore, handle, cache);
}

void TOrcadTranslator::SetPadPasteExpansion(const TRecordBody* padstack, PcbHandle handle) {
    const bool bottom = EntryOnLayer(padstack, BottomPaste).A > 0 && EntryOnLayer(padstack, BottomLayer).A > 0;
    const TPadStackEntry copper = EntryOnLayer(padstack, bottom ? BottomLayer : TopLayer);
    const TPadStackEntry paste = EntryOnLayer(padstack, bottom ? BottomPaste : TopPaste);
    const int32_t w = OrcadToCoord(copper.Width()), h = OrcadToCoord(copper.Height());
    const int32_t pw = OrcadToCoord(paste.Width()), ph = OrcadToCoord(paste.Height());
    // Paste no larger than the copper in either direction sets nothing; one larger direction is
    // enough to go on.
    if (w >= pw && h >= ph) return;
    // The mean difference across the pad, halved for each side.
    const int32_t e = static_cast<int32_t>((int64_t(pw) + ph - w - h) / 2) / 2;
    if (e == 0) return;
    TPcbPadCache cache;
    Pcb_QueryPadCache(cPcbFetch, handle, cache);
    cache.PasteMaskExpansion = e;
    cache.PasteMaskExpansionMode = 2;
    Pcb_QueryPadCache(cPcbStore, handle, cache);
}
