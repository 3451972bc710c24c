// The wizard's per-folder option: whether the libraries a project folder's
// viewdraw.ini links are imported, one row per design folder with an
// "Import" check ("True" / "False").
#pragma once

#include "ExtCtrls.h"

class TDocIconManager;
class TdxTreeList;
class TdxTreeListColumn;

class TInstalledLibraryFrame : public TPanel {
public:
    TInstalledLibraryFrame(TComponent* owner, TWinControl* parent, TDocIconManager* icons);
    // One row per design folder of folders (path -> TDxDesignerFile).
    void Fill(const TStrings& folders);
    // Each row's check into the option of the design folder of its path.
    void ReadBack(const TStrings& folders) const;

    TdxTreeList* Grid_Design;
    TdxTreeListColumn* Column_Folder;
    TdxTreeListColumn* Column_Import;

private:
    TDocIconManager* icons_;
};
