// The parts of the OrCAD wizard that stand on their own: the layer-mapping
// frame of the boards and PCB libraries, the three small option frames, the
// dialog that picks some of the listed files, and the small control makers
// the wizard's pages share.
#pragma once

#include <functional>
#include <vector>

#include "ExtCtrls.h"
#include "Rt_formsDialogs.h"
#include "StdCtrls.h"
#include "WizardControls.h"

class TdxTreeList;
class TdxTreeListColumn;
class TdxTreeListNode;
class TMenuItem;
class TOrcadImporterOption;
class TPopupMenu;
class TXPCheckBox;
class TXPComboBox;
class TXPEdit;
class TXPGroupBox;
class TXPRadioButton;

namespace orcadui {
// The shared control makers, and the tree maker with the OrCAD document icons.
using wizardui::Button;
using wizardui::Check;
using wizardui::Choice;
using wizardui::DisableWizardButtons;
using wizardui::Edit;
using wizardui::FolderEdit;
using wizardui::Group;
using wizardui::Label;
using wizardui::MenuEntry;
using wizardui::Picture;
using wizardui::PopupBelow;
using wizardui::Progress;
using wizardui::ProgressText;
using wizardui::cProgressTextHeight;
using wizardui::ProjectMenu;
using wizardui::TProjectMenuActions;
using wizardui::SetPageButtons;
using wizardui::Sheet;
using wizardui::ShowNodeHint;
using wizardui::SizeWizardForm;
using wizardui::TBusyCursor;
using wizardui::Title;
using wizardui::Wizard;
using wizardui::WizardPages;
TdxTreeList* Tree(TComponent* owner, TWinControl* parent, const char* name, std::initializer_list<const char*> columns,
                  bool multiSelect);
// Sets a node's icon from the document kind of the path (none when the
// kind has no icon).
void SetFileIcon(TdxTreeListNode* node, const AnsiString& path);
// The path shortened to width (as measure tells text widths): the first
// folder, "...", and as many of the last parts as fit; at least "..." and
// the file name.
AnsiString ShortenPath(const AnsiString& path, int width, const std::function<int(const AnsiString&)>& measure);
// Draws the cells of a path column shortened to the cell (the hint keeps the
// whole path).
void ShortenPathCells(TdxTreeList* tree, TdxTreeListColumn* column, bool groupRowsOnly);
}  // namespace orcadui

// Told when the user changed a layer mapping.
class IOrcadMappingListener {
public:
    virtual void MappingChanged() = 0;

protected:
    ~IOrcadMappingListener() = default;
};

// The layer mapping of every listed board and PCB library: one group per
// file with a row per OrCAD layer; the host layer is picked per row, or for
// every selected row from the menu, and a file's map can be loaded from or
// saved to a layer-mapping file.
class TLayerMappingFrameOrcad : public TPanel {
public:
    explicit TLayerMappingFrameOrcad(TComponent* owner);
    void AddListener(IOrcadMappingListener* listener) { listeners_.push_back(listener); }
    // Takes the boards (kind 2) and PCB libraries (kind 3) of files, a list
    // of path -> TOrcadFile, and shows their maps.
    void LoadFiles(const TStrings& files);
    // Rows whose host layer is none (or a name the host does not know).
    int UnmappedCount() const;
    // The host layer of every selected layer row; nothing selected changes nothing.
    void SetSelectionTo(int32_t layer);
    void InvertSelection();

    TLabel* Label_Unmapped;
    TButton* Button_Menu;
    TdxTreeList* Grid_Mapping;
    TdxTreeListColumn* Col_LayerName;
    TdxTreeListColumn* Col_LayerType;
    TdxTreeListColumn* Col_PCBLayer;
    TPopupMenu* Menu_Mapping;

private:
    void Fill();
    void Changed();
    void LoadMapping();
    void SaveMapping();
    void RowEdited(TdxTreeListNode* node);

    TStringList pcbFiles_;  // path -> TOrcadPCBFile, sorted, not owned
    std::vector<IOrcadMappingListener*> listeners_;
    TPoint hintPoint_{-1, -1};
};

// "Convert Orcad Component Rectangles to Quorin Designer Rectangles".
class TSCHOptionFrame : public TPanel {
public:
    explicit TSCHOptionFrame(TComponent* owner, TWinControl* parent);
    void PreferencesToControls(const TOrcadImporterOption& option);
    void ControlsToPreferences(TOrcadImporterOption& option) const;
    TXPCheckBox* CheckBox_ConvertShapes;
};

// Libraries as a PCB project or as a library package, compiled or not.
class TOutputLibraryOptionFrameOrcad : public TPanel {
public:
    explicit TOutputLibraryOptionFrameOrcad(TComponent* owner, TWinControl* parent);
    void PreferencesToControls(const TOrcadImporterOption& option);
    void ControlsToPreferences(TOrcadImporterOption& option) const;
    TXPRadioButton* Radio_AsProject;
    TXPRadioButton* Radio_AsPackage;
    TXPCheckBox* CheckBox_Compile;
};

// Placement outlines: converted or not, onto which mechanical or keep-out
// layer, and with which track width.
class TPlacementOutlineOptionFrame : public TPanel {
public:
    explicit TPlacementOutlineOptionFrame(TComponent* owner, TWinControl* parent);
    void PreferencesToControls(const TOrcadImporterOption& option);
    // A width that is no positive width, and an empty layer choice, keep
    // what the options held.
    void ControlsToPreferences(TOrcadImporterOption& option) const;
    TXPCheckBox* CheckBox_Convert;
    TXPComboBox* Combo_Layer;
    TXPEdit* Edit_Width;

private:
    std::vector<int32_t> layers_;  // the layer of each item of Combo_Layer
};

// Picks some of the listed files: one row per path with its document icon.
class TChooseFilesFormOrcad : public TServerDialog {
public:
    explicit TChooseFilesFormOrcad(TComponent* owner);
    TdxTreeList* Grid_Files;
    TButton* Button_Ok;
    TButton* Button_Cancel;
};

// Shows the chooser over files (path -> object); true on OK, with chosen
// holding the selected rows (or the focused one when none is selected).
bool ChooseFiles(const AnsiString& caption, const TStrings& files, bool multiSelect, TStrings& chosen);

// The host layers a mapping may take: every board layer but the display
// layers, and no layer.
std::vector<int32_t> MappableLayers();
