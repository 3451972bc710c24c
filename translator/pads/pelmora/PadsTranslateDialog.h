// The options dialog of a PADS PCB design or PCB decal library: how each
// PADS layer of the parsed file maps to a host layer (a tree with a pick list
// per row, a menu for the selected rows, mapping ini files), and the file's
// import options (twelve boxes and the plane pull-back for a design; only
// the pad inner value for a library). It edits copies and writes into the
// caller's options and layer table only in Store.
#pragma once

#include <cstdint>
#include <vector>

#include "PadsImporterPreferences.h"
#include "RT_PCB.h"
#include "Rt_formsDialogs.h"

class TLabel;
class TMenuItem;
class TPanel;
class TPopupMenu;
class TPadsFileStructure;
class TXPBitBtn;
class TXPCheckBox;
class TXPEdit;
class TXPRadioButton;
class TdxTreeList;
class TdxTreeListNode;

// "POWER PCB ASCII V3.5" ... by file version code (0-25).
AnsiString PadsProgramName(uint8_t version);
// "BASIC", "MILS", "MM", "INCH", "UNKNOWN" by units code.
AnsiString PadsUnitsName(uint8_t units);
// The dialogs' version text: program name, "-250L" for a 250-layer file,
// " : " and the units name.
AnsiString PadsVersionText(const TPadsFileStructure& file);

class TXPPADSTranslateDialog : public TServerDialog {
public:
    // Raises "PADS File not loaded !!!!" without a parsed file. The working
    // options take the caller's values, then its locks; the table is copied.
    TXPPADSTranslateDialog(TComponent* owner, const TPADSImporterOption& option, const std::vector<TV7_Layer>& table,
                           const TPadsFileStructure* file, bool library = false);
    ~TXPPADSTranslateDialog() override;

    // Layer names, mapping list and working table from the given table, the
    // tree, the version text and the pull-back edit (not the boxes).
    void ResetFromFile();
    // The mechanical layers' menu and the boxes (a locked option's box is
    // disabled).
    void Prepare();
    // Rows for PADS layers 1..N (without the unmapped ones when usedOnly).
    void RebuildTree(bool usedOnly);
    // The row's PADS layer takes the layer (the counters follow).
    void SetRowMapping(TdxTreeListNode* row, TV7_Layer layer);
    // Every selected row takes the layer; "not imported" rows leave the tree
    // when only used layers are shown.
    void ApplyToSelected(TV7_Layer layer);
    // Whether the row's PADS layer may go to the layer: an internal plane
    // takes only routing layers that hold no components.
    bool CanMap(int32_t padsLayer, TV7_Layer layer) const;
    // The whole file is checked before anything changes: a key that is no
    // decimal number leaves the mapping as it was and answers false with the
    // reason. Keys outside 1..N are passed over; a value that names no host
    // layer reads as "Not Imported".
    bool LoadMappingFile(const AnsiString& path, AnsiString& error);
    // The section is written anew (old keys go): one key per mapped layer.
    bool SaveMappingFile(const AnsiString& path, AnsiString& error) const;
    // The boxes through the option's setters (locks apply), the pull-back,
    // then entry 0 no layer and 1..N the working entries.
    void Store(std::vector<TV7_Layer>& table, TPADSImporterOption& option);

    int32_t ImportedCount() const { return imported_; }
    int32_t NotImportedCount() const { return padsLayerCount_ - imported_; }
    const std::vector<TV7_Layer>& WorkingTable() const { return working_; }
    const TPADSImporterOption& WorkingOptions() const { return options_; }

    TLabel* Label_FileName;
    TdxTreeList* Tree_Mapping;
    TXPRadioButton* Radio_UsedOnly;
    TXPRadioButton* Radio_All;
    TLabel* Label_Imported;
    TLabel* Label_NotImported;
    TXPBitBtn* Button_LoadIni;
    TXPBitBtn* Button_SaveIni;
    TXPBitBtn* Button_Reset;
    TLabel* Label_Version;
    // By option index; nullptr for the options the dialog has no box for.
    TXPCheckBox* Boxes[TPADSImporterOption::cOptionCount] = {};
    TXPEdit* Edit_PullBack = nullptr;
    TXPBitBtn* Button_OK;
    TXPBitBtn* Button_Cancel;
    TPopupMenu* Menu_Mapping;
    TMenuItem* MenuItem_Mechanical;

    TBorderIcons DialogBorderIcons() override { return TBorderIcons(); }
    bool HasContextHelpButton() override { return false; }

protected:
    void Activate() override;

private:
    void BuildControls();
    void BuildMenu();
    void UpdateCounters();
    void LoadFromIniDialog();
    void SaveToIniDialog();
    bool UsedOnly() const;

    bool library_;
    const TPadsFileStructure* file_;
    int32_t padsLayerCount_;
    TPADSImporterOption options_;
    std::vector<TV7_Layer> given_;
    std::vector<TV7_Layer> working_;
    std::vector<AnsiString> names_;  // 1..N
    int32_t imported_ = 0;
};

// The library twin: caption, file label, one option, the fixed mechanical
// menu (legacy layers 57 to 72).
class TPADSLibraryTranslateDialog : public TXPPADSTranslateDialog {
public:
    TPADSLibraryTranslateDialog(TComponent* owner, const TPADSImporterOption& option,
                                const std::vector<TV7_Layer>& table, const TPadsFileStructure* file)
        : TXPPADSTranslateDialog(owner, option, table, file, true) {}
};

// Create, Prepare, show modally, Store on OK: true on OK. The library
// dialog for a decal library (the structure's version tells).
bool RunPadsTranslateDialog(TPADSImporterOption& option, std::vector<TV7_Layer>& table,
                            const TPadsFileStructure& file);
bool RunPadsLibraryTranslateDialog(TPADSImporterOption& option, std::vector<TV7_Layer>& table,
                                   const TPadsFileStructure& file);

class TPADSFile;
// The wizard's "&Edit Mapping": the design dialog for a board, the library
// dialog for a decal library (each on the file's options, layer table and
// parsed file); true on OK.
bool EditPadsFileMapping(TPADSFile& file);
