/*
 * Shows the import wizard with a list of the registered importers and, once it closes with OK,
 * runs the wizard of the importer chosen there. RunAtriumDialog collects the controllers and Fill
 * makes a grid row for each, with a TImporterData behind it. Reaching the run page posts a message
 * to the form, which WndProc turns into the OK result. The form is kept until the chosen wizard
 * returns, because the focused row names the controller and the form supplies the position and
 * size.
 */
#include "AtriumForm.h"

#include "ExtCtrls.h"
#include "ImporterController.h"
#include "RT_ClientServerInterface.h"
#include "StdCtrls.h"
#include "XPTabs.h"
#include "XPWizard.h"
#include "dxTL.h"

namespace {

constexpr int cDesignWidth = 680;
constexpr int cDesignHeight = 525;

// Puts the separator only between entries: two kinds "A" and "B" with ", " give "A, B", and a
// controller with no kinds gives an empty string. A failing call leaves through OleCheck instead
// of returning a partial list.
AnsiString JoinKindDescriptions(IImporterController* controller, const AnsiString& separator) {
    int32_t count = 0;
    OleCheck(controller->GetDocKindCount(count));
    AnsiString joined;
    for (int32_t i = 0; i < count; ++i) {
        WideString description;
        OleCheck(controller->GetDocKindDescription(i, description));
        if (i > 0) joined += separator;
        joined += WideToAnsiString(description);
    }
    return joined;
}

TLabel* MakeLabel(TComponent* owner, TWinControl* parent, const char* name, const char* caption) {
    auto* label = new TLabel(owner);
    label->SetName(name);
    label->SetParent(parent);
    label->SetCaption(caption);
    return label;
}

}  // namespace

TImporterData::TImporterData(IImporterController* controller) : Controller(controller) {
    // The hint shows one kind per line, while the description column gets the same texts on one
    // line, separated by commas.
    Hint = JoinKindDescriptions(controller, "\r\n");
}

TAtriumForm::TAtriumForm(TComponent* owner) : TWizardDialog(owner) {
    SetName("AtriumForm");
    SetCaption("Import Wizard");
    SetBounds(Left(), Top(), cDesignWidth, cDesignHeight);
    // The design size just set becomes the smallest size the user can shrink the form to; Fill may
    // raise it later.
    Constraints()->SetMinWidth(Width());
    Constraints()->SetMinHeight(Height());
    SetColor(clWindow);
    Font()->SetName("MS Sans Serif");
    Font()->SetHeight(-11);
    // Has to come before the wizard control is set up, which is given Pages below.
    BuildPages();

    Wizard_Atrium = new TXPWizard(this);
    Wizard_Atrium->SetName("Wizard_Atrium");
    Wizard_Atrium->SetParent(this);
    Wizard_Atrium->SetAlign(alClient);
    Wizard_Atrium->SetPageControl(Pages);
    Wizard_Atrium->SetCaptionOnFirstPage(false);
    Wizard_Atrium->SetCaptionOnLastPage(false);
    Wizard_Atrium->SetCaptionImageWidth(214);
    Wizard_Atrium->OnCancelClick = [this](void* sender) { Wizard_AtriumCancelClick(sender); };
    Wizard_Atrium->OnPageChanged = [this](void* sender, int oldPage, int newPage) {
        Wizard_AtriumPageChanged(sender, oldPage, newPage);
    };

    for (const char* caption : {"Welcome", "Select Type of Files to Import", ""}) {
        Wizard_Atrium->PageCaptions()->Add(caption);
        Wizard_Atrium->PageInstructions()->Add("");
    }
    Wizard_Atrium->SetButtonState(cWizardFinishOnLastPage, false);
}

TAtriumForm::~TAtriumForm() = default;

// Each control is created with the form as its owner, and the owner frees it, so the destructor
// has nothing to delete.
void TAtriumForm::BuildPages() {
    Pages = new TXPPageControl(this);
    Pages->SetName("Pages");
    Pages->SetParent(this);
    // The two arrays run in parallel: entry i of names belongs to entry i of sheets. A new sheet
    // needs an entry in both and a higher loop limit.
    TXPTabSheet** sheets[] = {&Sheet_Start, &Sheet_Importer, &Sheet_RunImporter, &Sheet_Finish};
    const char* names[] = {"Sheet_Start", "Sheet_Importer", "Sheet_RunImporter", "Sheet_Finish"};
    for (int i = 0; i < 4; ++i) {
        *sheets[i] = new TXPTabSheet(this);
        (*sheets[i])->SetName(names[i]);
        (*sheets[i])->SetPageControl(Pages);
    }

    // Welcome: the picture on the left, title and text on the right.
    Panel_Picture = new TPanel(this);
    Panel_Picture->SetName("Panel_Picture");
    Panel_Picture->SetParent(Sheet_Start);
    Panel_Picture->SetAlign(alLeft);
    Panel_Picture->SetWidth(160);
    Panel_Picture->SetBevelOuter(bvNone);
    Panel_Picture->SetShowCaption(false);
    Panel_Picture->SetColor(clBtnShadow);
    Label_StartTitle = MakeLabel(this, Sheet_Start, "Label_StartTitle", "Import Wizard");
    Label_StartTitle->SetBounds(176, 16, 480, 32);
    Label_StartTitle->Font()->SetName("Arial");
    Label_StartTitle->Font()->SetHeight(-27);
    Label_StartTitle->Font()->SetStyle(TFontStyles{fsBold});
    Label_StartTitle->Font()->SetColor(clBtnShadow);
    Label_StartText = MakeLabel(
        this, Sheet_Start, "Label_StartText",
        "This wizard will help you convert your files from other vendors to Quorin Designer files.");
    Label_StartText->SetWordWrap(true);
    Label_StartText->SetBounds(176, 72, 480, 60);
    Label_StartText->Font()->SetName("Arial");
    Label_StartText->Font()->SetHeight(-16);

    // The list of importers.
    // The sheet's margin, so that the list grows with the chooser.
    auto* margin = new TPanel(this);
    margin->SetName("Panel_ImporterMargin");
    margin->SetParent(Sheet_Importer);
    margin->SetAlign(alClient);
    margin->SetBevelOuter(bvNone);
    margin->SetShowCaption(false);
    margin->SetBorderWidth(16);
    margin->SetParentColor(true);
    Label_Importer = MakeLabel(this, margin, "Label_Importer",
                               "Select the type of files you wish to import from the list below.");
    // The label takes a strip of 24 at the top and the list panel, aligned to the client area,
    // gets what is left, so only the list grows with the form.
    Label_Importer->SetAlign(alTop);
    Label_Importer->SetHeight(24);
    Panel_Importer = new TPanel(this);
    Panel_Importer->SetName("Panel_Importer");
    Panel_Importer->SetParent(margin);
    Panel_Importer->SetAlign(alClient);
    Panel_Importer->SetBevelOuter(bvNone);
    Panel_Importer->SetBorderStyle(bsSingle);
    Panel_Importer->SetShowCaption(false);
    Grid_Importer = new TdxTreeList(this);
    Grid_Importer->SetName("Grid_Importer");
    Grid_Importer->SetParent(Panel_Importer);
    Grid_Importer->SetAlign(alClient);
    // With automatic sorting the order on screen need not be the order of rows_, so a row is tied
    // to its importer by the data pointer in the node and not by its index.
    Grid_Importer->SetOptions(TdxTreeListOptions{aoRowSelect, aoAutoWidth, aoAutoSort, aoColumnSizing,
                                                 aoColumnMoving, aoShowHeader, aoCaseInsensitive});
    Grid_Importer->SetReadOnly(true);
    Grid_Importer->SetShowHint(true);
    Col_Importer = Grid_Importer->CreateColumn();
    Col_Importer->SetName("Col_Importer");
    Col_Importer->SetCaption("File Types");
    Col_Descrption = Grid_Importer->CreateColumn();
    Col_Descrption->SetName("Col_Descrption");
    Col_Descrption->SetCaption("Description");
    Grid_Importer->OnMouseMove = [this](void* s, TShiftState shift, int x, int y) { Grid_ImporterMouseMove(s, shift, x, y); };
    Grid_Importer->OnChangeNode = [this](void* s, TdxTreeListNode* o, TdxTreeListNode* n) {
        Grid_ImporterChangeNode(s, o, n);
    };

    // The page shows nothing but this panel, because reaching it closes the dialog.
    Panel_RunImporter = new TPanel(this);
    Panel_RunImporter->SetName("Panel_RunImporter");
    Panel_RunImporter->SetParent(Sheet_RunImporter);
    Panel_RunImporter->SetAlign(alClient);
    Panel_RunImporter->SetBevelOuter(bvNone);
    Panel_RunImporter->SetShowCaption(false);
}

void TAtriumForm::Fill(const std::vector<ComPtr<IImporterController>>& controllers) {
    // The nodes go first because they hold raw pointers into rows_; the other way round they would
    // point at freed data for a moment.
    Grid_Importer->ClearNodes();
    rows_.clear();
    // Starts from the present minimum, so the form can only grow. With a minimum of 680 by 525 and
    // an importer that asks for 800 by 500, the result is 800 by 525.
    int wantedWidth = Constraints()->MinWidth();
    int wantedHeight = Constraints()->MinHeight();
    for (const ComPtr<IImporterController>& controller : controllers) {
        if (!controller) continue;
        auto data = std::make_unique<TImporterData>(controller.get());
        int32_t width = 0, height = 0;
        OleCheck(controller->GetMinimumSize(width, height));
        wantedWidth = std::max(wantedWidth, static_cast<int>(width));
        wantedHeight = std::max(wantedHeight, static_cast<int>(height));
        WideString description;
        OleCheck(controller->GetDescription(description));
        TdxTreeListNode* node = Grid_Importer->Add();
        node->SetValues(Col_Importer, WideToAnsiString(description));
        node->SetValues(Col_Descrption, JoinKindDescriptions(controller.get(), ", "));
        // The node borrows the pointer and rows_ takes ownership next. Growth of the vector moves
        // the unique_ptrs but not the objects they own, so the address stays good until rows_ is
        // cleared.
        node->SetData(data.get());
        rows_.push_back(std::move(data));
    }
    if (wantedWidth > 0) {
        SetWidth(wantedWidth);
        Constraints()->SetMinWidth(wantedWidth);
    }
    if (wantedHeight > 0) {
        SetHeight(wantedHeight);
        Constraints()->SetMinHeight(wantedHeight);
    }
    // Needed here because the buttons depend on the focused row, which clearing and refilling the
    // grid can change.
    UpdateButtons();
}

// Null when no row is focused or the row has no data. The result holds its own reference, so it
// does not depend on the row staying alive.
ComPtr<IImporterController> TAtriumForm::FocusedController() const {
    TdxTreeListNode* node = Grid_Importer->FocusedNode();
    if (!node || !node->Data()) return nullptr;
    return static_cast<TImporterData*>(node->Data())->Controller;
}

void TAtriumForm::UpdateButtons() {
    Wizard_Atrium->SetButtonState(cWizardCancelEnabled, true);
    Wizard_Atrium->SetButtonState(cWizardBackAllowed, true);
    // Next is held back only on the importer page while no row is focused; with no importers
    // registered, the user cannot get past that page.
    Wizard_Atrium->SetButtonState(cWizardNextAllowed,
                                  Pages->ActivePage() != Sheet_Importer || Grid_Importer->FocusedNode() != nullptr);
    Wizard_Atrium->SetButtonState(cWizardFinishOnLastPage, false);
    Wizard_Atrium->UpdateButtons();
}

void TAtriumForm::WndProc(TMessage& message) {
    // The posted message ends here and is not passed to the base class; setting the modal result
    // makes ShowModal return.
    if (message.Msg == cAtriumRunImporterMessage) {
        SetModalResult(mrOk);
        return;
    }
    TWizardDialog::WndProc(message);
}

void TAtriumForm::Wizard_AtriumCancelClick(void*) { SetModalResult(mrCancel); }

void TAtriumForm::Wizard_AtriumPageChanged(void*, int, int newPage) {
    // Posted rather than handled on the spot, so that the wizard finishes its page change before
    // the dialog starts to close.
    if (newPage == Sheet_RunImporter->PageIndex()) PostMessage(Handle(), cAtriumRunImporterMessage, 0, 0);
    // Forgets the last position, so that the first mouse move on the new page is not taken for a
    // repeat.
    lastPointer_ = TPoint{-1, -1};
    UpdateButtons();
}

void TAtriumForm::Grid_ImporterMouseMove(void*, TShiftState, int x, int y) {
    const TPoint point{x, y};
    // Windows can send a mouse move without the pointer having moved, for instance when a window
    // such as the hint itself appears. Without this test each of those would cancel the hint and
    // show it again.
    if (point.X == lastPointer_.X && point.Y == lastPointer_.Y) return;
    lastPointer_ = point;
    Application->CancelHint();
    TdxTreeListNode* node = Grid_Importer->GetNodeAt(x, y);
    if (node && node->Data()) {
        // The text must be set before the hint is activated, or the hint of the row visited before
        // could appear.
        Grid_Importer->SetHint(static_cast<TImporterData*>(node->Data())->Hint);
        Application->ActivateHint(Grid_Importer->ClientToScreen(point));
    } else {
        Grid_Importer->SetHint(AnsiString());
    }
}

// Moving the focus between rows can change whether Next is allowed.
void TAtriumForm::Grid_ImporterChangeNode(void*, TdxTreeListNode*, TdxTreeListNode*) { UpdateButtons(); }

// ---------------------------------------------------------------------------

void RunAtriumDialog() {
    std::vector<ComPtr<IImporterController>> controllers;
    // Without a registry the list stays empty and the dialog still opens; the user can then only
    // cancel.
    if (ComPtr<IImporterRegistry> registry = GetImporterRegistry()) {
        int32_t count = 0;
        OleCheck(registry->GetImporterCount(count));
        for (int32_t i = 0; i < count; ++i)
            controllers.push_back(
                ComFetch<IImporterController>([&](IImporterController*& c) { return registry->GetImporter(i, c); }));
    }
    std::unique_ptr<TAtriumForm> form(CreateForm<TAtriumForm>(nullptr));
    form->Fill(controllers);
    if (form->ShowModal() == mrOk) {
        // The dialog is closed by now but not destroyed, so its focused row and its bounds can
        // still be read; passing them on lets the importer's wizard open in the same place. A
        // failure there is thrown by OleCheck.
        if (ComPtr<IImporterController> chosen = form->FocusedController())
            OleCheck(chosen->RunWizard(0, form->Left(), form->Top(), form->Width(), form->Height()));
    }
    // The form goes first because its rows refer to the controllers; only then are the references
    // in the list dropped.
    form.reset();
    controllers.clear();
}
