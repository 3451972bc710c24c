// "Choose Files": a modal dialog that picks files from a given list, each
// shown with its document icon.
#pragma once

#include <functional>

#include "Rt_formsDialogs.h"

class TButton;
class TDocIconManager;
class TPanel;
class TXPExtPanel;
class TdxTreeList;
class TdxTreeListColumn;

class TSelectFilesForm : public TServerDialog {
public:
    explicit TSelectFilesForm(TComponent* owner);

    TPanel* Panel_Main;
    TPanel* Panel_FilesBorder;
    TdxTreeList* Grid_Files;
    TdxTreeListColumn* Column_Files;
    TXPExtPanel* Panel_Commands;  // gradient
    TButton* Button_Ok;
    TButton* Button_Cancel;
};

// A node per entry of files (its text, its object as data, the image
// imageOf gives for its text), in order.
void FillFileNodes(TdxTreeList* tree, const TStrings& files, const std::function<int(const AnsiString&)>& imageOf);
// Adds the text and data of every selected node, in selection order.
void CollectSelectedNodes(const TdxTreeList* tree, TStrings& selected);

// Shows files (name -> object) under caption with the manager's icons; on
// OK adds the selected ones to selected (in selection order) and answers
// true. Otherwise selected is left alone.
bool ExecuteSelectFilesDialog(const AnsiString& caption, TDocIconManager& iconManager, const TStrings& files,
                              TStrings& selected);

// "Choose Files" without icons, as the importer wizards' layer-mapping pages
// use it: files (path -> object) under caption, every row selectable; on OK
// the selected rows (the focused one when none is) go into chosen and the
// answer is true. Cancel leaves chosen alone and answers false.
bool ChooseFiles(const AnsiString& caption, const TStrings& files, TStrings& chosen);
