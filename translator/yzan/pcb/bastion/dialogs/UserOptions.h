// The translate dialog: before a Y-ZAN design is built straight into a
// board, the user confirms which host layer each Y-ZAN layer of the file
// becomes and which kinds of log messages are kept. A per-user table of
// default assignments lives in "Bastion.ini" (section "Layer"); complete
// mappings can be saved and loaded as ".cfg" files.
#pragma once

#include <memory>
#include <vector>

#include "LayerGridList.h"
#include "OrvelAsciiFile.h"
#include "RT_PCBProcs.h"
#include "Rt_formsDialogs.h"

class TLabel;
class TXPBitBtn;
class TXPCheckBox;
class TXPComboBox;
class TXPGroupBox;
class TXPStringGrid;

class TYZANTranslateDialog : public TServerDialog, public TTranslateDialogLink {
public:
    explicit TYZANTranslateDialog(TComponent* owner);
    ~TYZANTranslateDialog() override;

    // What the root file object asks of the dialog.
    void SetFileName(const AnsiString& fileName) override;
    void LoadLayers(const std::vector<TLibraryLayer>& list) override;
    bool Execute() override;
    void StoreLayerMapping(std::vector<TLibraryLayer>& list) override;
    bool ViewErrors() override;
    bool ViewWarnings() override;
    bool ViewEvents() override;

    // The default-table file in the per-user application-data folder.
    static AnsiString DefaultTableFileName();

    // The buttons' work.
    void ResetToDefaults();
    void SaveAsDefaults();
    // Through the host's file dialog; a cancelled dialog changes nothing.
    void LoadConfiguration();
    void SaveConfiguration();
    void LoadConfigurationFile(const AnsiString& path);
    void SaveConfigurationFile(const AnsiString& path);
    // Closes with OK unless a row has no host layer (then an error box and
    // that row selected).
    void OKClick();
    void CancelClick();

    // The grid rows: Y-ZAN name and the chosen host layer.
    int RowCount() const { return static_cast<int>(RowLayers.size()); }
    TV7_Layer RowLayer(int row) const;
    // Edits a row as a pick from the drop-down list would: the cell shows
    // the item text and the row takes its layer.
    void ChooseRowLayer(int row, const AnsiString& itemText);
    int UnmappedCount() const;

    TLabel* Label_FileNameCaption;
    TLabel* Label_FileName;
    TLabel* Label_Instructions;
    TLabel* Label_LayerMapping;
    TXPStringGrid* StringGridAssociations;
    TGridLayerList* ComboBoxTolvarLayers;
    TLabel* Label_StatusCaption;
    TLabel* Label_Status;
    TXPBitBtn* Button_ResetToDefaults;
    TXPBitBtn* Button_SaveAsDefaults;
    TXPBitBtn* Button_LoadConfiguration;
    TXPBitBtn* Button_SaveConfiguration;
    TXPGroupBox* GroupBox_Report;
    TXPCheckBox* CheckBox_ViewErrors;
    TXPCheckBox* CheckBox_ViewWarnings;
    TXPCheckBox* CheckBox_ViewEvents;
    TLabel* Label_DetailLevel;
    TXPComboBox* ComboBox_DetailLevel;
    TXPBitBtn* Button_OK;
    TXPBitBtn* Button_Cancel;
    TXPBitBtn* Button_Help;

protected:
    void Activate() override;

private:
    // The rows again from the default table; nullptr: from FileLayers.
    void FillRows(const std::vector<TLibraryLayer>* list);
    void LoadDefaultTable();
    void FillLayerList();
    void UpdateStatus();
    void HideLayerList();
    void GridKey(WORD& key, TShiftState shift);
    void ViewClicked();
    // "Client:RunCommonDialog" for a ".cfg" file; empty when cancelled.
    AnsiString AskForConfigurationFile(bool save);

    std::unique_ptr<TLayerStringList> DefaultTable;
    std::vector<TLibraryLayer> FileLayers;
    std::vector<TV7_Layer> RowLayers;
};

// The host layer's name as the default table and configuration files hold
// it ("Any Layer" for the empty layer), and back ("Any Layer" and "Not
// Imported" in any case, and names of no layer, give the empty layer).
AnsiString HostLayerName(TV7_Layer layer);
TV7_Layer HostLayerOfName(const AnsiString& name);
// The layers a Y-ZAN layer may be mapped to: every layer the host lists of
// the kinds up to the multi-layer, the empty layer first.
const std::vector<TV7_Layer>& MappableLayers();
// The name shown in the grid and the drop-down list.
AnsiString DisplayLayerName(TV7_Layer layer);

// The dialog for the root file object's translate step.
TTranslateDialogFactory YZANTranslateDialogFactory();
