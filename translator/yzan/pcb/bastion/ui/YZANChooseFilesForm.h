// The Y-ZAN wizard's "Choose Files" dialog: picks one or several files of a
// list, each shown with its document icon, the path shortened to the column
// and its full text as the hint.
#pragma once

#include "ExtCtrls.h"
#include "SelectFilesForm.h"

class TdxTreeList;

class TChooseFilesFormPcb : public TSelectFilesForm {
public:
    explicit TChooseFilesFormPcb(TComponent* owner);

    // The file tree (the form's Grid_Files).
    TdxTreeList* TreeList_Files;
    // The mouse point of the last hint; (-1, -1) when none.
    TPoint LastHintPoint{-1, -1};

    // Fills the tree from files (name -> object) with multiple selection on
    // exactly when multiSelect; the first node is focused and selected.
    void Fill(const TStrings& files, bool multiSelect);
    // After OK: the focused node is selected too; every selected node's
    // text and object, in selection order.
    void CollectChosen(TStrings& chosen);
};

// Shows files (full file names, each with an object) under caption; true
// when closed with OK, chosen then having the chosen names with their
// objects added.
bool RunChooseFilesDialog(const AnsiString& caption, const TStrings& files, bool multiSelect, TStrings& chosen);
