// The translate dialog: before a Y-ZAN design is built into the board the
// user maps every layer name of the file to a host layer (or "Not
// Imported") and chooses what the report shows. Defaults live in
// "Barbican.ini" in the host's settings folder; whole mappings with their
// report settings are saved to and loaded from ".cfg" files.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "BarbicanBoard.h"
#include "BarbicanDialogs.h"
#include "XPCombo.h"

class TXPStringGrid;
class TXPCheckBox;
class TXPPageControl;
class TXPTabSheet;

namespace barbican {

class TReportManager;
using TLayerNameList = std::vector<std::pair<std::string, TLayer>>;

// The layer box of the grid: "Not Imported" and the layers 1 to 74, item
// index = layer.
class TEditLayer : public TXPComboBox {
public:
    explicit TEditLayer(TComponent* owner);
    TLayer State() const;
    void SetState(TLayer layer);
};

class TTranslateDialog : public TClientDialog {
public:
    explicit TTranslateDialog(TComponent* owner);
    ~TTranslateDialog() override;

    void SetFileName(const std::string& path);
    void SetLayerList(const TLayerNameList& list);
    void ApplyMapping(TLayerNameList& list) const;
    void ApplyReportSettings(TReportManager& report) const;

    void FillGrid(const TLayerNameList* list);
    void UpdateStatus();
    void ChooseRowLayer(int row, const std::string& itemText);
    void ResetToDefaults();
    void SaveAsDefaults();
    void SaveConfiguration();
    void LoadConfiguration();
    void SaveConfig(const std::string& path);
    void LoadConfig(const std::string& path);
    int RowCount() const { return static_cast<int>(RowLayers.size()); }

    TXPPageControl* PageControlOptions;
    TXPTabSheet* TabSheetOptions;
    TLabel* LabelOrCADFileName;
    TLabel* Label1FileName;
    TLabel* RichEdit1;
    TLabel* Label1;
    TXPStringGrid* StringGridAssociations;
    TEditLayer* ComboBoxTolvarLayers;
    TLabel* Label3;
    TLabel* Label5;
    TXPCheckBox* CheckBoxViewErrors;
    TXPCheckBox* CheckBoxViewWarnings;
    TXPCheckBox* CheckBoxViewEvents;
    TXPComboBox* ComboBoxDetailLevel;
    TLabel* Label4;
    TLabel* LabelStatus;
    TButton* ButtonResetDefaults;
    TButton* ButtonSaveDefaults;
    TButton* ButtonLoadConfig;
    TButton* ButtonSaveConfig;
    TButton* ButtonOK;
    TButton* ButtonCancel;
    TButton* ButtonHelp;

    TLayerNameList FileLayers;
    TLayerNameList DefaultMap;
    std::vector<TLayer> RowLayers;

protected:
    void Activate() override;

private:
    void ShowLayerBox(int row);
    void HideLayerBox();
    void ChecksChanged();
    bool AskConfigFile(bool save, std::string& path);
    std::string ShownFileName;
};

// "Barbican.ini" in the folder the client reports.
std::string IniFilePath();
// Writes the built-in mapping into the ini file and answers it.
TLayerNameList DefaultLayerMap();
// The ini file's mapping (built-in defaults when there is no file).
TLayerNameList LoadLayerMap();
uint8_t DetailLevelOf(const std::string& text);

}  // namespace barbican
