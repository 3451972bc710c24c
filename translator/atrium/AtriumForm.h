// The Import Wizard chooser: a small wizard that lists every registered
// importer with the kinds of files it reads, lets the user pick one, and
// hands over to that importer's own wizard at the chooser's place and size.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "RT_Importer.h"
#include "Rt_formsDialogs.h"

class TdxTreeList;
class TdxTreeListColumn;
class TdxTreeListNode;
class TXPWizard;
class TXPPageControl;
class TXPTabSheet;
class TLabel;
class TPanel;

// One row of the list: its controller and the hint that lists its kinds.
class TImporterData {
public:
    explicit TImporterData(IImporterController* controller);
    ComPtr<IImporterController> Controller;
    // The descriptions of the controller's kinds, one per line (CR LF).
    AnsiString Hint;
};

// The message the chooser posts to itself when the run page is entered: it
// closes the chooser with OK once the page change has completed.
constexpr UINT cAtriumRunImporterMessage = WM_USER + 1;

class TAtriumForm : public TWizardDialog {
public:
    explicit TAtriumForm(TComponent* owner);
    ~TAtriumForm() override;

    // Lists the controllers in their order and grows the chooser (and its
    // minimum size) to the largest minimum size of their wizards; a failure
    // answered by a controller raises.
    void Fill(const std::vector<ComPtr<IImporterController>>& controllers);
    // The controller of the focused row; empty when no row is focused.
    ComPtr<IImporterController> FocusedController() const;
    void UpdateButtons();

    TXPWizard* Wizard_Atrium;
    TXPPageControl* Pages;
    TXPTabSheet* Sheet_Start;
    TXPTabSheet* Sheet_Importer;
    TXPTabSheet* Sheet_RunImporter;
    TXPTabSheet* Sheet_Finish;
    TPanel* Panel_Picture;
    TLabel* Label_StartTitle;
    TLabel* Label_StartText;
    TLabel* Label_Importer;
    TPanel* Panel_Importer;
    TdxTreeList* Grid_Importer;
    TdxTreeListColumn* Col_Importer;
    TdxTreeListColumn* Col_Descrption;
    TPanel* Panel_RunImporter;

protected:
    void WndProc(TMessage& message) override;

private:
    void Wizard_AtriumCancelClick(void* sender);
    void Wizard_AtriumPageChanged(void* sender, int oldPage, int newPage);
    void Grid_ImporterMouseMove(void* sender, TShiftState shift, int x, int y);
    void Grid_ImporterChangeNode(void* sender, TdxTreeListNode* oldNode, TdxTreeListNode* node);
    void BuildPages();

    TPoint lastPointer_{-1, -1};
    std::vector<std::unique_ptr<TImporterData>> rows_;
};

// The process "RunAtriumDialog": the chooser over the registry's importers,
// then the chosen importer's wizard (mode 0) in the chooser's place.
void RunAtriumDialog();
