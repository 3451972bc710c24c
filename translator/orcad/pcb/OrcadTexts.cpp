// Texts: free board texts, and the texts a placed component's records
// carry (its designator, footprint name and value become the host's special
// strings).
#include <cmath>

#include "OrcadHost.h"
#include "OrcadTranslator.h"
#include "RT_PcbBinding.h"
#include "RT_PcbPrimitives.h"
#include "ReportManager.h"

PcbHandle TOrcadTranslator::NewText(const TRecordBody& t, bool onBoard) {
    TPcbText text(Pcb_CreateObject(eTextObject));
    if (!text.Handle) return nullptr;
    text.Exchange(cPcbFetch);
    const int32_t x = I32(&t, 32), y = I32(&t, 36);
    text.X = OrcadToCoord(onBoard ? ShiftX(x) : x);
    text.Y = OrcadToCoord(onBoard ? ShiftY(y) : y);
    text.Size = static_cast<int32_t>(std::lround(0.75 * OrcadToCoord(I32(&t, 28))));
    text.Width = OrcadToCoord(I32(&t, 24));
    text.Rotation = I16(&t, 44) / 60.0;
    const uint8_t layerByte = U8(&t, 52);
    TV7_Layer layer = onBoard ? MapLayer(layerByte) : MapLayerOrKeepOut(layerByte);
    if (layerByte == 0 || layer == NoLayer) layer = TopOverlay;
    text.Layer = layer;
    text.Mirrored = U8(&t, 54) & 1;
    text.Text = ShortString(BodyText(&t, 55, 254));
    text.Exchange(cPcbStore);
    return text.Handle;
}

bool TOrcadTranslator::TranslateTexts() {
    if (Report) Report->StartImportSection(12);
    for (const auto& record : model_->Texts) {
        const TRecordBody& t = record->Body;
        if (U8(&t, 53) == 0 && I16(&t, 46) == 0 && !(U8(&t, 54) & 0x40)) {
            if (PcbHandle text = NewText(t, true)) {
                if (Report) Report->AddImportEvent(12, text);
                Pcb_AddObjectToContainer(boardHandle_, text);
            }
        }
        StepProgress();
    }
    return true;
}

void TOrcadTranslator::AddComponentAttributeTexts(PcbHandle component, int32_t n) {
    for (const auto& record : model_->Texts) {
        const TRecordBody& t = record->Body;
        if (I16(&t, 46) != -n) continue;
        TPcbText text(NewText(t, false));
        if (!text.Handle) continue;
        const uint8_t kind = U8(&t, 53);
        const char* special = kind == 1 ? ".Designator" : kind == 2 ? ".Pattern" : kind == 7 ? ".Comment" : nullptr;
        if (special) {
            text.Exchange(cPcbFetch);
            text.Text = ShortString(special);
            text.Exchange(cPcbStore);
        }
        Pcb_AddObjectToContainer(component, text.Handle);
        if (Report) Report->AddImportEvent(5, text.Handle);
    }
}
