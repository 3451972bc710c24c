/*
 * Drives the import of one loaded OrCAD Layout model into a host PCB board and holds the unit,
 * layer and net lookups the import steps use. Both board drivers follow the same path: check the
 * model and board, set the view, start progress, read the options, compute the extents, then run
 * the steps. They differ in where the options come from, a dialog callback or the wizard's
 * objects. Options must be read before the steps because they bring the layer map, and the extents
 * must be known because ShiftX and ShiftY depend on them.
 */
#include "OrcadTranslator.h"

#include <algorithm>
#include <cmath>

#include "OrcadHost.h"
#include "PCB_Interfaces.h"
#include "RT_ClientAPI.h"
#include "RT_Importer.h"
#include "RT_PCBCoordinates.h"
#include "RT_PcbBinding.h"
#include "RT_PcbBoard.h"
#include "ReportManager.h"
#include "UserTranslate.h"

namespace {

// The cast wraps -11 to 65525 in 16 bits.
constexpr uint16_t cBusyCursor = static_cast<uint16_t>(-11);

}  // namespace

// Bit k selects word k, so 18 (bits 1 and 4) gives "IsWire Or IsVia". Bits 0 and 7 are ignored,
// and an empty set gives an empty string.
AnsiString ScopeKindWords(uint8_t kinds) {
    static const char* const words[7] = {"", "IsWire", "IsThruPin", "IsSMTPin", "IsVia", "IsFill", "IsPolygon"};
    AnsiString out;
    for (int k = 1; k <= 6; ++k)
        if (kinds & (1u << k)) out += (out.empty() ? "" : " Or ") + AnsiString(words[k]);
    return out;
}

// Stopping early only leaves the loop, so the iterator is destroyed in that case too.
void ForEachBoardObject(PcbHandle board, uint8_t kind, const std::function<bool(PcbHandle)>& fn) {
    if (!board) return;
    PcbHandle it = Pcb_CreateIterator(board, kind, 0, NoLayer);
    if (!it) return;
    for (PcbHandle h = Pcb_GetFirstObject(it); h; h = Pcb_GetNextObject(it))
        if (!fn(h)) break;
    Pcb_DestroyIterator(it);
}

TOrcadTranslator::TOrcadTranslator(TOrcadPCB* model, const AnsiString& fileName, PcbHandle boardHandle)
    : model_(model), fileName_(fileName) {
    PcbHandle handle = boardHandle;
    if (!handle) {
        const PcbShortString path = PcbShortString::From(fileName);
        handle = Pcb_GetBoardHandleFromFullFileName(&path);
    }
    if (!handle) handle = Pcb_GetCurrentBoardHandle();
    BindBoard(handle);
}

TOrcadTranslator::TOrcadTranslator(TOrcadPCB* model) : model_(model) {}

TOrcadTranslator::~TOrcadTranslator() { UnbindBoard(); }

// Any earlier board is released first. A null handle therefore leaves the translator without a
// board, and both board drivers then return false.
void TOrcadTranslator::BindBoard(PcbHandle handle) {
    UnbindBoard();
    if (!handle) return;
    boardHandle_ = handle;
    board_ = std::make_unique<TPcbBoard>(handle);
    board_->Exchange(cPcbFetch);
    boardIntf_ = BoardInterfaceOfHandle(handle);
}

void TOrcadTranslator::UnbindBoard() {
    board_.reset();
    boardIntf_ = nullptr;
    layerStack_ = nullptr;
    boardHandle_ = nullptr;
}

// The factor times 1000 turns a Layout value into mils: with a factor of 0.00001, 2500 becomes 25
// mils. The factor starts at 0, and until it is set every value converts to 0.
int32_t TOrcadTranslator::OrcadToCoord(double value) const { return MilsToCoordRounded(value * unitsFactor_ * 1000.0); }

int32_t TOrcadTranslator::CoordToOrcad(int32_t coord) const {
    // Avoids dividing by a factor that has not been set.
    if (unitsFactor_ == 0) return 0;
    return static_cast<int32_t>(std::lround(CoordToMilsRounded(coord) / (unitsFactor_ * 1000.0)));
}

// An index outside the map answers NoLayer, so callers must handle that value.
TV7_Layer TOrcadTranslator::MapLayer(int32_t index) const {
    return index >= 0 && index < static_cast<int32_t>(layerMap_.size()) ? layerMap_[static_cast<size_t>(index)]
                                                                       : NoLayer;
}

// The first matching index wins when several Layout layers map to one host layer. The answer 0 can
// mean either layer 0 or no match.
int32_t TOrcadTranslator::OrcadLayerOf(TV7_Layer layer) const {
    for (size_t i = 0; i < layerMap_.size() && model_ && i < model_->Layers.size(); ++i)
        if (layerMap_[i] == layer) return static_cast<int32_t>(i);
    return 0;
}

PcbHandle TOrcadTranslator::NetHandle(int32_t number) const {
    auto it = netHandles_.find(number);
    return it == netHandles_.end() ? nullptr : it->second;
}

void TOrcadTranslator::ReadOptions(const TOrCadTranslateSettings& dialog) {
    Options.SolderMaskExpansion = dialog.DefaultMaskExpansion;
    Options.PasteMaskExpansion = dialog.DefaultPasteExpansion;
    Options.MinimumWidth = dialog.DefaultMinWidth;
    Options.MaximumWidth = dialog.DefaultMaxWidth;
    Options.Clearance = dialog.DefaultClearance;
    Options.AllowViaUnderPad = dialog.AllowViaUnderPad;
    Options.PolygonGridFill4 = MilsToCoordRounded(10);
    Options.PolygonTrackFill4 = MilsToCoordRounded(12);
    Options.PolygonGridFill12 = MilsToCoordRounded(20);
    Options.PolygonTrackFill12 = MilsToCoordRounded(10);
    Options.UseColours = dialog.UseColours;
    Options.ImportSolderMaskRules = dialog.ImportSolderMaskRules;
    Options.ImportPasteRules = dialog.ImportPasteRules;
    Options.FreeViasAsVias = dialog.ImportFreeViasAsVias;
    Options.ImperialUnits = dialog.BoardFlag;
    layerMap_ = dialog.LayerMap;
    // The layer map and all options are in place by now; only the detail levels below need a
    // report.
    if (!Report) return;
    const AnsiString& d = dialog.DetailLevel;
    // Any other word than these four gives level 2. Kinds whose view option is off keep the level
    // the report already had.
    const uint8_t level = d == "None" ? 0 : d == "Brief" ? 1 : d == "Full" ? 3 : d == "Detailed" ? 4 : 2;
    if (dialog.ViewErrors) {
        Report->SetLoadErrorLevel(level);
        Report->SetImportErrorLevel(level);
    }
    if (dialog.ViewWarnings) {
        Report->SetLoadWarningLevel(level);
        Report->SetImportWarningLevel(level);
    }
    if (dialog.ViewEvents) {
        Report->SetLoadEventLevel(level);
        Report->SetImportEventLevel(level);
    }
}

void TOrcadTranslator::ComputeExtents() {
    // Starting from 0 means the minimum is never above 0. Points from x -300 to 1200 give a shift
    // of 300 and end at 0 to 1500, while a board wholly at positive x is not moved.
    minX_ = minY_ = maxX_ = maxY_ = 0;
    auto widen = [&](int32_t x, int32_t y) {
        minX_ = std::min(minX_, x);
        maxX_ = std::max(maxX_, x);
        minY_ = std::min(minY_, y);
        maxY_ = std::max(maxY_, y);
    };
    // Points are counted only as far as the body holds them.
    auto points = [&](const TRecordBody& b, size_t countAt, size_t first) {
        const int32_t n = I16(&b, countAt);
        // Each point takes 20 bytes, of which the first 8 hold x and y. With the first point at 52
        // and a body of 80 bytes, points 0 and 1 are read and a claimed third is not. A negative
        // count reads none.
        for (int32_t i = 0; i < n && first + 20 * size_t(i) + 8 <= b.size(); ++i)
            widen(I32(&b, first + 20 * size_t(i)), I32(&b, first + 20 * size_t(i) + 4));
    };
    // Obstacles and texts of footprints and components lie relative to
    // their owner: only those of the board count.
    for (const auto& c : model_->Components) widen(I32(&c->Body, 24), I32(&c->Body, 28));
    for (const auto& c : model_->Connections) points(c->Body, 34, 36);
    for (const auto& o : model_->Obstacles)
        if (I16(&o->Body, 40) == 0) points(o->Body, 46, 52);
    for (const auto& t : model_->Texts)
        if (I16(&t->Body, 46) == 0) widen(I32(&t->Body, 32), I32(&t->Body, 36));
}

void TOrcadTranslator::BeginProgress(const AnsiString& caption, int32_t total) {
    progressTotal_ = total;
    progressCount_ = 0;
    const PcbShortString text = PcbShortString::From(caption);
    Pcb_Percent_Init(&text, total);
    if (!Status) return;
    progressShown_ = 0;
    Status->SetText1(AnsiToWide("Translating " + fileName_));
    WideString first;
    Status->GetText1(first);
    Status->SetText2(first);
}

// The status handler is sent differences, not totals. With a total of 200 and a range of 100, the
// third step rounds 1.5 to 2 and sends only what was not yet shown.
void TOrcadTranslator::StepProgress() {
    ++progressCount_;
    Pcb_Percent_Update();
    if (!Status || progressTotal_ <= 0) return;
    const int32_t p =
        static_cast<int32_t>(std::nearbyint(double(progressCount_) / progressTotal_ * ProgressRange));
    if (p != progressShown_) Status->StepProgress(p - progressShown_);
    progressShown_ = p;
}

// Sends whatever part of the range the steps left over, so the bar ends full even if fewer steps
// were counted than announced.
void TOrcadTranslator::EndProgress() {
    progressCount_ = progressTotal_;
    Pcb_Percent_Finish();
    if (!Status || progressTotal_ <= 0) return;
    const int32_t p = ProgressRange;
    if (p != progressShown_) Status->StepProgress(p - progressShown_);
    progressShown_ = p;
}

void TOrcadTranslator::SetViewAndNotify() {
    if (!boardIntf_) return;
    const TRecordBody* g = model_->GlobalRecord();
    TCoord ox = 0, oy = 0;
    boardIntf_->GetXOrigin(ox);
    boardIntf_->GetYOrigin(oy);
    // The factor is read from the global record here because the view is set before the steps run,
    // when unitsFactor_ may still be 0.
    const double f = F64(g, 64);
    auto conv = [&](int32_t v) { return MilsToCoordRounded(v * f * 1000.0); };
    boardIntf_->SetViewRect(conv(I32(g, 156)) + ox, conv(I32(g, 160)) + oy, conv(I32(g, 164)) + ox,
                            conv(I32(g, 168)) + oy);
    boardIntf_->SendMessage(0, 0, 14, 0);
}

// Only a failed board set-up stops the run; the results of the other steps are not looked at.
// FinishBoard comes last and moves the origin.
bool TOrcadTranslator::RunSteps() {
    if (!SetUpBoard()) {
        ErrorCode = 3001;
        return false;
    }
    TranslateLayers();
    TranslateNets();
    TranslateComponents();
    TranslateObstacles();
    TranslateConnections();
    TranslateTexts();
    FinishBoard();
    return true;
}

bool TOrcadTranslator::TranslateBoard(const std::function<bool(TOrCadTranslateSettings&)>& runDialog) {
    // A model without a global record has nothing to translate against.
    if (!model_ || !model_->GlobalRecord() || !boardHandle_) return false;
    SetViewAndNotify();
    BeginProgress("Translating " + fileName_ + " (OrCAD-PCB)",
                  static_cast<int32_t>(model_->Layers.size() + model_->Components.size() + model_->Nets.size() +
                                       model_->Obstacles.size() + model_->Texts.size()));
    auto dialog = std::make_unique<TOrCadTranslateSettings>(model_);
    dialog->ShowFileName(fileName_);
    // A missing callback counts as a cancelled dialog: nothing is translated, but progress is
    // closed and the board refreshed.
    if (!runDialog || !runDialog(*dialog)) {
        dialog.reset();
        if (Report) Report->AddImportError(false);
        EndProgress();
        RefreshBoard();
        return false;
    }
    // The busy cursor starts only after the dialog has closed, and both returns below must end it.
    Host_BeginCursor(cBusyCursor);
    ReadOptions(*dialog);
    // ReadOptions has copied what the steps need, including the layer map, so the dialog can go
    // before they run.
    dialog.reset();
    ComputeExtents();
    if (!RunSteps()) {
        Host_EndCursor();
        return false;
    }
    Host_EndCursor();
    EndProgress();
    RefreshBoard();
    return true;
}

bool TOrcadTranslator::TranslateBoardFromWizard(IOrcadImporterOption* importerOptions, ILayerMap* layerMap,
                                                ILogReportOption* reportOptions) {
    if (!model_ || !model_->GlobalRecord() || !boardHandle_) return false;
    // Kept as a plain pointer without ownership, so the wizard's object must outlive its use by
    // the steps.
    importerOptions_ = importerOptions;
    referenceMask_ = -1;
    SetViewAndNotify();
    BeginProgress("Translating " + fileName_ + " (OrCAD-PCB)",
                  static_cast<int32_t>(model_->Layers.size() + model_->Components.size() + model_->Nets.size() +
                                       model_->Obstacles.size() + model_->Texts.size()));
    {
        TOrCadTranslateSettings dialog(model_);
        dialog.LoadFromWizard(importerOptions, reportOptions, layerMap);
        ReadOptions(dialog);
    }
    ComputeExtents();
    const bool done = RunSteps();
    EndProgress();
    RefreshBoard();
    return done;
}

void TOrcadTranslator::RefreshBoard() {
    if (boardIntf_) boardIntf_->Refresh();
}

void TOrcadTranslator::FinishBoard() {
    if (!boardIntf_) return;
    const TRecordBody* g = model_->GlobalRecord();
    // The origin gets the same shift as the board's objects, so it keeps its place among them:
    // with a smallest x of -300, an origin at 0 moves to 300.
    boardIntf_->SetXOrigin(OrcadToCoord(ShiftX(I32(g, 112))));
    boardIntf_->SetYOrigin(OrcadToCoord(ShiftY(I32(g, 116))));
}
