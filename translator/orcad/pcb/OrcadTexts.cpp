// Texts: free board texts, and the texts a placed component's records
// carry (its designator, footprint name and value become the host's special
// strings).
#include <algorithm>
#include <cmath>

#include "OrcadHost.h"
#include "OrcadTranslator.h"
#include "RT_PcbBinding.h"
#include "RT_PcbGroups.h"
#include "RT_PcbPrimitives.h"
#include "ReportManager.h"

// The wrapper is fetched before its fields are set and stored afterwards. The new text belongs to
// no container yet, so the caller must add it to the board or a component. With onBoard, the place
// is shifted: if the smallest x is -500, a text at x -200 lands at 300.
PcbHandle TOrcadTranslator::NewText(const TRecordBody& t, bool onBoard, const AnsiString* replacement) {
    TPcbText text(Pcb_CreateObject(eTextObject));
    if (!text.Handle) return nullptr;
    text.Exchange(cPcbFetch);
    const int32_t x = I32(&t, 32), y = I32(&t, 36);
    text.X = OrcadToCoord(onBoard ? ShiftX(x) : x);
    text.Y = OrcadToCoord(onBoard ? ShiftY(y) : y);
    // The host size is three quarters of the record's height, so a height of 100 mils becomes 75.
    text.Size = static_cast<int32_t>(std::lround(0.75 * OrcadToCoord(I32(&t, 28))));
    text.Width = OrcadToCoord(I32(&t, 24));
    // Rotation is held in sixtieths of a degree: 5400 gives 90.
    text.Rotation = I16(&t, 44) / 60.0;
    const uint8_t layerByte = U8(&t, 52);
    TV7_Layer layer = onBoard ? MapLayer(layerByte) : MapLayerOrKeepOut(layerByte);
    // Layer byte 0 ends on the top overlay even where MapLayerOrKeepOut answered the keep-out
    // layer, as does a layer mapped to none.
    if (layerByte == 0 || layer == NoLayer) layer = TopOverlay;
    text.Layer = layer;
    text.Mirrored = U8(&t, 54) & 1;
    text.Text = ShortString(replacement ? *replacement : BodyText(&t, 55, 254));
    text.Exchange(cPcbStore);
    return text.Handle;
}

bool TOrcadTranslator::TranslateTexts() {
    if (Report) Report->StartImportSection(12);
    for (const auto& record : model_->Texts) {
        const TRecordBody& t = record->Body;
        // Only texts of kind 0 with owner 0 and bit 0x40 clear are free board texts. Owned texts
        // are reached through TextsOwnedBy instead.
        if (U8(&t, 53) == 0 && I16(&t, 46) == 0 && !(U8(&t, 54) & 0x40)) {
            if (PcbHandle text = NewText(t, true)) {
                if (Report) Report->AddImportEvent(12, text);
                Pcb_AddObjectToContainer(boardHandle_, text);
            }
        }
        // Skipped records step too, because the progress total counts every text record.
        StepProgress();
    }
    return true;
}

// The first call sorts all text records by their signed owner number, and later calls only look
// up. Indices within one owner ascend in record order. An owner without texts gets a shared empty
// list, so the reference stays valid.
const std::vector<size_t>& TOrcadTranslator::TextsOwnedBy(int32_t owner) {
    if (!textOwnersRead_) {
        for (size_t i = 0; i < model_->Texts.size(); ++i) textOwners_[I16(&model_->Texts[i]->Body, 46)].push_back(i);
        textOwnersRead_ = true;
    }
    static const std::vector<size_t> none;
    auto it = textOwners_.find(owner);
    return it == textOwners_.end() ? none : it->second;
}

// Texts of a placed component carry its number negated: component 3 owns the records with owner
// -3.
void TOrcadTranslator::AddComponentAttributeTexts(PcbHandle component, int32_t n) {
    for (size_t i : TextsOwnedBy(-n)) {
        const TRecordBody& t = model_->Texts[i]->Body;
        TPcbText text(NewText(t, false));
        if (!text.Handle) continue;
        const uint8_t kind = U8(&t, 53);
        const char* special = kind == 1 ? ".Designator" : kind == 2 ? ".Pattern" : kind == 7 ? ".Comment" : nullptr;
        if (special) {
            // NewText has already stored place, layer and size, so they are fetched again before
            // only the string is changed and stored.
            text.Exchange(cPcbFetch);
            text.Text = ShortString(special);
            text.Exchange(cPcbStore);
        }
        Pcb_AddObjectToContainer(component, text.Handle);
        if (Report) Report->AddImportEvent(5, text.Handle);
    }
}

// A host text of a text record at its place relative to its footprint: on
// the top or bottom overlay for Layout layers 1 and 2, else on its mapped
// layer (the top overlay when none).
PcbHandle TOrcadTranslator::FillText(const TRecordBody& t, const AnsiString* replacement) {
    TPcbText text(Pcb_CreateObject(eTextObject));
    if (!text.Handle) return nullptr;
    text.Exchange(cPcbFetch);
    text.Text = ShortString(replacement ? *replacement : BodyText(&t, 55, 254));
    text.X = OrcadToCoord(I32(&t, 32));
    text.Y = OrcadToCoord(I32(&t, 36));
    text.Rotation = I16(&t, 44) / 60.0;
    text.Width = OrcadToCoord(I32(&t, 24));
    text.Size = static_cast<int32_t>(std::lround(0.75 * OrcadToCoord(I32(&t, 28))));
    const uint8_t byte = U8(&t, 52);
    // Bytes 1 and 2 bypass the layer map here, and byte 0 goes through it, unlike in NewText.
    TV7_Layer layer = byte == 1 ? TopOverlay : byte == 2 ? BottomOverlay : MapLayer(byte);
    if (layer == NoLayer) layer = TopOverlay;
    text.Layer = layer;
    text.Mirrored = U8(&t, 54) & 1;
    text.Exchange(cPcbStore);
    return text.Handle;
}

// Accepts nullptr, so callers can pass on the result of a failed or skipped creation unchecked.
void TOrcadTranslator::AddTextToComponent(PcbHandle component, PcbHandle text) {
    if (!text) return;
    if (Report) Report->AddImportEvent(5, text);
    Pcb_AddObjectToContainer(component, text);
}

void TOrcadTranslator::AddFootprintTexts(PcbHandle component, int32_t n) {
    TPcbComponent host(component);
    // The fetch brings in the component's pattern name, which replaces the string of kind 2 texts
    // below.
    host.Exchange(cPcbFetch);
    for (size_t i : TextsOwnedBy(-n)) {
        const TRecordBody& t = model_->Texts[i]->Body;
        const uint8_t kind = U8(&t, 53);
        if (kind == 2) {
            // The footprint's own name text, relative to the footprint.
            const AnsiString pattern = host.Pattern.str().substr(0, 254);
            AddTextToComponent(component, NewText(t, false, &pattern));
        } else if (kind == 6) {
            AddTextToComponent(component, FillText(t, nullptr));
        }
    }
}

// Sets the layer from the layer map alone, overriding the special cases for bytes 0, 1 and 2 that
// NewText and FillText apply.
void TOrcadTranslator::RelayerText(PcbHandle handle, uint8_t layerByte) {
    TPcbText text(handle);
    text.Exchange(cPcbFetch);
    const TV7_Layer layer = MapLayer(layerByte);
    text.Layer = layer == NoLayer ? TopOverlay : layer;
    text.Exchange(cPcbStore);
}

void TOrcadTranslator::AddLibraryFootprintTexts(PcbHandle component, int32_t n) {
    static const AnsiString designator = ".Designator", comment = ".Comment", pattern = ".Pattern";
    // The texts of both owner numbers, in record order.
    std::vector<size_t> owned = TextsOwnedBy(n);
    // For n 0 both owner numbers are the same, and appending the second list would add each text
    // twice.
    if (n != 0) {
        const std::vector<size_t>& other = TextsOwnedBy(-n);
        owned.insert(owned.end(), other.begin(), other.end());
        // Record indices are sorted, so the two lists interleave in file order.
        std::sort(owned.begin(), owned.end());
    }
    for (size_t i : owned) {
        const TRecordBody& t = model_->Texts[i]->Body;
        const int16_t owner = I16(&t, 46);
        const uint8_t kind = U8(&t, 53);
        // Upper case lets a placeholder match however it is written, while other texts keep their
        // own spelling.
        const AnsiString string = UpperCase(BodyText(&t, 55, 254));
        PcbHandle text = nullptr;
        if (kind == 1) {
            // Only the placeholder becomes the designator.
            text = NewText(t, false, string == "&COMP" ? &designator : nullptr);
            RelayerText(text, U8(&t, 52));
        } else if (owner == -n && kind == 6) {
            text = FillText(t, nullptr);
            RelayerText(text, U8(&t, 52));
        } else if (owner == n && (kind == 5 || kind == 0)) {
            text = FillText(t, nullptr);
        } else if (owner == n && kind == 2) {
            text = FillText(t, &pattern);
        } else if (owner == n && kind == 7) {
            text = NewText(t, false, string == "&VALUE" ? &comment : nullptr);
            RelayerText(text, U8(&t, 52));
        }
        // A text that matched no branch is still nullptr here and is passed over.
        AddTextToComponent(component, text);
    }
}
