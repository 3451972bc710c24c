// The layer step: names, copper thickness and the dielectric below each
// copper layer, and the copper layers stacked in the order of the Allegro
// stack-up whatever host layers the map gave them.
#include "AllegroTranslator.h"
#include "LayerMap_Allegro.h"

void TAllegroTranslator::TranslateLayers() {
    if (StatusHandler) OleCheck(StatusHandler->StartProgress(Design.GetLayerCount()));
    SetStatusTexts("Translating Layer Info..", nullptr);
    IPCB_LayerStack* rawStack = nullptr;
    OleCheck(Board->GetLayerStack(rawStack));
    ComPtr<IPCB_LayerStack> stack = ComPtr<IPCB_LayerStack>::attach(rawStack);
    ComPtr<IPCB_LayerObject> previous;
    for (int32_t i = 0; stack && i < Design.GetLayerCount(); ++i) {
        const TAllegroLayer& layer = Design.GetLayer(i);
        // A layer the map does not hold carries nothing the analysis met;
        // giving it the fallback layer would only rename that layer after
        // each such layer in turn.
        if (!LayerMap || !LayerMap->FindMappingObject(layer.Name)) continue;
        const TV7_Layer host = MappedLayerOf(layer);
        if (IsNoLayer(host)) continue;
        if (StatusHandler) {
            OleCheck(StatusHandler->StepProgress(1));
            OleCheck(StatusHandler->SetText2(AnsiToWide("Translating Layer - " + layer.Name)));
        }
        IPCB_LayerObject* rawLayer = nullptr;
        if (FAILED(stack->LayerObject(host, rawLayer)) || !rawLayer) continue;
        ComPtr<IPCB_LayerObject> object = ComPtr<IPCB_LayerObject>::attach(rawLayer);
        if (IsSignalLayer(layer.HostLayer) || IsInternalPlaneLayer(layer.HostLayer) ||
            IsMechanicalLayer(layer.HostLayer))
            OleCheck(object->SetName(AnsiToWide(layer.Name)));
        if (layer.LayerType != cLayerSignal && layer.LayerType != cLayerPlane) continue;
        OleCheck(object->SetCopperThickness(layer.Thickness));
        IPCB_DielectricObject* rawDielectric = nullptr;
        OleCheck(object->GetDielectric(rawDielectric));
        if (ComPtr<IPCB_DielectricObject> dielectric = ComPtr<IPCB_DielectricObject>::attach(rawDielectric)) {
            OleCheck(dielectric->SetDielectricConstant(AllegroFloat(layer.DielectricConstant)));
            OleCheck(dielectric->SetDielectricHeight(layer.DielectricThickness));
            OleCheck(dielectric->SetDielectricMaterial(AnsiToWide(layer.Material)));
            OleCheck(dielectric->SetDielectricType(1));
        }
        OleCheck(Board->SetLayerIsUsed(host, true));
        OleCheck(Board->SetLayerIsDisplayed(host, true));
        // A stack the host cannot build that way (the top layer mapped below
        // another copper layer) keeps the host's order for this layer.
        if (previous && FAILED(stack->InsertLayerBelow(previous.get(), object.get())))
            LogMessage("Layer " + layer.Name + " could not be stacked below the layer above it in the stack-up.", 4);
        previous = object;
    }
    if (StatusHandler) OleCheck(StatusHandler->FinishProgress());
}
