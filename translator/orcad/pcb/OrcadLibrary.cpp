// The footprint library road: every footprint of a .LLB that is not an
// alternative of another becomes one component of the host PCB library,
// named after the footprint, with its pads.
#include "LibraryDocuments.h"
#include "OrcadHost.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "OrcadTranslator.h"
#include "PCB_Interfaces.h"
#include "RT_Importer.h"
#include "RT_PcbBinding.h"
#include "RT_PcbBoard.h"
#include "ReportManager.h"
#include "UserTranslate.h"

namespace {

// The library's placeholder footprint of a new document.
constexpr const char* cDefaultComponent = "PCBComponent_1";

}  // namespace

// Looks the library up again on each call, by the file name of the bound document. The result is
// null when no board is bound, the server is missing or no library answers to that path, so
// callers test it before use.
ComPtr<IPCB_Library> TOrcadTranslator::Library() const {
    ComPtr<IPCB_ServerInterface> server = OrcadPcbServer();
    if (!server || !boardIntf_) return nullptr;
    WideString path;
    boardIntf_->GetFileName(path);
    IPCB_Library* raw = nullptr;
    if (FAILED(server->GetPCBLibraryByPath(path, raw)) || !raw) return nullptr;
    return ComPtr<IPCB_Library>::attach(raw);
}

// A missing board or a failed query counts as no library, which lets callers use boardIntf_
// without another test once this has returned true.
bool TOrcadTranslator::IsLibraryBoard() const {
    bool library = false;
    return boardIntf_ && SUCCEEDED(boardIntf_->GetIsLibrary(library)) && library;
}

// The settings dialog serves as a carrier here: the wizard's options go into it, PrepareForLibrary
// adjusts them and ReadOptions takes them over. The inner block ends the dialog's life before
// translation starts.
bool TOrcadTranslator::TranslateLibraryFromWizard(IOrcadImporterOption* importerOptions, ILayerMap* layerMap,
                                                  ILogReportOption* reportOptions) {
    if (!model_ || !model_->GlobalRecord() || !IsLibraryBoard()) return false;
    importerOptions_ = importerOptions;
    if (boardIntf_) boardIntf_->SendMessage(0, 0, 14, 0);
    {
        TOrCadTranslateSettings dialog(model_);
        dialog.LoadFromWizard(importerOptions, reportOptions, layerMap);
        dialog.PrepareForLibrary();
        ReadOptions(dialog);
    }
    return TranslateLibrarySteps();
}

// Common tail of the wizard and dialog roads. The set-up comes first because it provides the units
// factor and clears the extents, and the placeholder goes after the footprints have been added.
// Callers must have checked that the model has a global record.
bool TOrcadTranslator::TranslateLibrarySteps() {
    if (!SetUpLibraryBoard()) {
        ErrorCode = 3001;
        return false;
    }
    TranslateLayers();
    TranslateLibraryComponents();
    RemoveDefaultComponent();
    if (ComPtr<IPCB_Library> library = Library()) library->Refresh();
    return true;
}

// The callback shows the dialog and answers true to go on; an empty callback counts as a cancel.
// Options are read after that answer, so a cancel leaves the earlier ones in place. The document's
// binary format is set once the steps have succeeded.
bool TOrcadTranslator::TranslateLibrary(const std::function<bool(TOrCadTranslateSettings&)>& runDialog) {
    if (!model_ || !model_->GlobalRecord() || !IsLibraryBoard()) return false;
    boardIntf_->SendMessage(0, 0, 14, 0);
    TOrCadTranslateSettings dialog(model_);
    dialog.ShowFileName(fileName_);
    dialog.PrepareForLibrary();
    // A cancel on this road leaves no report line.
    if (!runDialog || !runDialog(dialog)) return false;
    ReadOptions(dialog);
    if (!TranslateLibrarySteps()) return false;
    WideString path;
    boardIntf_->GetFileName(path);
    SetDocumentBinaryFormat(WideToAnsiString(path));
    return true;
}

// Supplies what ImportLibraryComponents expects to find already in place: the model it tests on
// entry and the options, which it does not read itself.
void TOrcadTranslator::AttachDialog(const TOrCadTranslateSettings& dialog) {
    model_ = dialog.Model;
    ReadOptions(dialog);
}

namespace {

// A document name from a footprint name: no folder part.
AnsiString DocumentNameOf(AnsiString name) {
    // Path separators and the colon become underscores, so "SOT/23" gives the document "SOT_23".
    // The component inside still takes its name from the footprint's own text.
    for (char& c : name)
        if (c == '/' || c == '\\' || c == ':') c = '_';
    return name;
}

}  // namespace

// Makes one new library document for each name and fills it with the matching footprints. A
// document that cannot be created, or is not a library, is skipped; a failed set-up ends the loop.
// The result is true once at least one document has been filled, even if a later one fails.
bool TOrcadTranslator::ImportLibraryComponents(const std::vector<AnsiString>& names) {
    if (!model_ || !model_->GlobalRecord()) return false;
    ComPtr<IClient> client = GetClient();
    if (!client) return false;
    bool result = false;
    for (const AnsiString& name : names) {
        const WideString documentName = AnsiToWide(DocumentNameOf(name));
        IServerDocument* raw = nullptr;
        if (FAILED(client->CreateNewDocument(u"PCBLib", documentName, documentName, 0, raw)) || !raw) continue;
        ComPtr<IServerDocument> document = ComPtr<IServerDocument>::attach(raw);
        client->ShowDocument(document.get());
        document->Focus();
        WideString path;
        document->GetFileName(path);
        const PcbShortString shortPath = PcbShortString::From(WideToAnsiString(path));
        PcbHandle handle = Pcb_GetBoardHandleFromFullFileName(&shortPath);
        // When the path finds no board, the current board is taken instead. That fallback depends
        // on ShowDocument and Focus having brought the new document to the front.
        if (!handle) handle = Pcb_GetCurrentBoardHandle();
        BindBoard(handle);
        if (!IsLibraryBoard()) {
            UnbindBoard();
            continue;
        }
        boardIntf_->SendMessage(0, 0, 14, 0);
        if (!SetUpLibraryBoard()) {
            ErrorCode = 3001;
            UnbindBoard();
            break;
        }
        TranslateLayers();
        // The whole list is searched, as several footprints can carry the same name; each match
        // becomes a component of its own. A nonzero field at 14 marks an alternative, which is
        // passed over.
        for (size_t j = 0; j < model_->Footprints.size(); ++j) {
            const TRecordBody& footprint = model_->Footprints[j]->Body;
            if (I16(&footprint, 14) != 0 || model_->NameAt(I32(&footprint, 0)) != name) continue;
            // Footprint numbers start at 1, so index 0 is component 1; -1 stands for no current
            // component once the loop is done.
            CurrentComponent = static_cast<int32_t>(j + 1);
            if (PcbHandle component = NewLibraryComponent(name.substr(0, 250))) AddFootprintPrimitivesToLibrary(component, footprint, static_cast<int32_t>(j + 1));
        }
        CurrentComponent = -1;
        result = true;
        RemoveDefaultComponent();
        // The wrapper was read before the set-up: read it again first.
        board_->Exchange(cPcbFetch);
        board_->Exchange(cPcbStore);
        UnbindBoard();
    }
    return result;
}

// Clears the extents before ShiftX and ShiftY are used for the origin, so that bounds left by an
// earlier board do not move this library. The global record is used without a test; each road into
// this method checks for it first.
bool TOrcadTranslator::SetUpLibraryBoard() {
    const TRecordBody* g = model_->GlobalRecord();
    unitsFactor_ = F64(g, 64);
    minX_ = minY_ = maxX_ = maxY_ = 0;
    if (boardIntf_) {
        boardIntf_->SetXOrigin(OrcadToCoord(ShiftX(I32(g, 112))));
        boardIntf_->SetYOrigin(OrcadToCoord(ShiftY(I32(g, 116))));
    }
    return true;
}

// The progress length counts the alternatives too, which is why StepProgress runs for each record,
// whether or not it yields a component.
bool TOrcadTranslator::TranslateLibraryComponents() {
    if (Report) Report->StartImportSection(8);
    BeginProgress("Loading components : ", static_cast<int32_t>(model_->Footprints.size()));
    CurrentComponent = -1;
    for (size_t i = 0; i < model_->Footprints.size(); ++i) {
        const TRecordBody& footprint = model_->Footprints[i]->Body;
        if (I16(&footprint, 14) == 0) {
            const AnsiString name = model_->NameAt(I32(&footprint, 0)).substr(0, 250);
            if (PcbHandle component = NewLibraryComponent(name))
                AddFootprintPrimitivesToLibrary(component, footprint, static_cast<int32_t>(i + 1));
        }
        StepProgress();
    }
    EndProgress();
    return true;
}

// Returns an empty, named component that is already the library's current one, ready for
// primitives. The host makes the name unique, so footprints sharing a name do not collide. Any
// failure before the component exists gives null, and callers then skip that footprint.
PcbHandle TOrcadTranslator::NewLibraryComponent(const AnsiString& name) {
    if (Status) Status->SetText2(AnsiToWide("Component: " + name));
    ComPtr<IPCB_Library> library = Library();
    if (!library) return nullptr;
    WideString unique;
    if (FAILED(library->GetUniqueCompName(AnsiToWide(name), unique)) || unique.empty()) return nullptr;
    IPCB_LibComponent* raw = nullptr;
    if (FAILED(library->CreateNewComponent(raw)) || !raw) return nullptr;
    ComPtr<IPCB_LibComponent> component = ComPtr<IPCB_LibComponent>::attach(raw);
    component->SetName(unique);
    library->SetCurrentComponent(component.get());
    TPCBHandle handle = nullptr;
    component->GetHandle(handle);
    return handle;
}

// Fills the component with pads, then graphics, then texts. The report is built afterwards by
// walking the finished component, so it lists what the component really holds; pads have by then
// also been reported one by one in AddFootprintPads.
void TOrcadTranslator::AddFootprintPrimitivesToLibrary(PcbHandle component, const TRecordBody& footprint,
                                                       int32_t number) {
    AddFootprintPads(component, footprint);
    AddFootprintPrimitives(component, number, false, false);
    AddLibraryFootprintTexts(component, number);
    if (!Report) return;
    // What the library component now holds, kind by kind.
    for (uint8_t kind : {eArcObject, ePadObject, eViaObject, eTrackObject, eTextObject, eFillObject, eRegionObject,
                         eComponentBodyObject, eEmbeddedBoardObject}) {
        PcbHandle it = Pcb_CreateIterator(component, kind, 0, NoLayer);
        if (!it) continue;
        for (PcbHandle h = Pcb_GetFirstObject(it); h; h = Pcb_GetNextObject(it)) Report->AddImportEvent(8, h);
        Pcb_DestroyIterator(it);
    }
}

// Pads are numbered from 1, matching CurrentPin, and a count of zero or less adds none. A pad that
// cannot be created is left out without stopping the others.
void TOrcadTranslator::AddFootprintPads(PcbHandle component, const TRecordBody& footprint) {
    const int32_t pads = I16(&footprint, 8);
    for (int32_t b = 1; b <= pads; ++b) {
        CurrentPin = b;
        const PcbHandle pad = CreatePad(footprint, b);
        if (!pad) continue;
        if (Report) Report->AddImportEvent(6, pad);
        Pcb_AddObjectToContainer(component, pad);
    }
}

// Deletes the first component with the placeholder's exact name and returns at once, because the
// count and indexes of the loop no longer hold after a deletion.
void TOrcadTranslator::RemoveDefaultComponent() {
    ComPtr<IPCB_Library> library = Library();
    if (!library) return;
    int32_t count = 0;
    library->GetComponentCount(count);
    for (int32_t i = 0; i < count; ++i) {
        IPCB_LibComponent* raw = nullptr;
        if (FAILED(library->GetComponent(i, raw)) || !raw) continue;
        ComPtr<IPCB_LibComponent> component = ComPtr<IPCB_LibComponent>::attach(raw);
        WideString name;
        component->GetName(name);
        if (WideToAnsiString(name) == cDefaultComponent) {
            library->DeleteComponent(component.get());
            return;
        }
    }
}
