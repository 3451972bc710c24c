// The loading-options dialog: before a Y-ZAN design or library is loaded
// straight into the host, the user may review the footprint-name pattern and
// the two parser warning switches. The settings come from the plug-in's
// preference (through the server interface), a caller may override them with
// a parameter text, and what is accepted goes back to the preference and its
// registry store.
#pragma once

#include <cstdint>

#include "RT_Importer_YZAN.h"
#include "Rt_formsDialogs.h"

class TLabel;
class TXPBitBtn;
class TXPCheckBox;
class TXPComboBox;
class TXPGroupBox;

// Whether the loading-options and translate dialogs are shown; set by the
// loader and the library process, never reset.
extern bool DialogsEnabled;

// The working copy of the settings the dialog edits.
class TYZANPreferences {
public:
    TYZANPreferences() { SetDefaults(); }
    void SetDefaults();
    void LoadFromPreference(IYZANImporter_Preference* preference);
    // The output library type and the other report switches are left alone.
    void SaveToPreference(IYZANImporter_Preference* preference) const;
    // A host parameter text: "PCBNameHeader", "PCBNameBody1", "PCBNameBody2",
    // "PCBNameFooter" (texts), "PCBYZANName1" .. "PCBYZANName3" (name-part
    // names; one that names no part keeps the kind), "LogChangedNames" and
    // "LogSkippedTokens" (Boolean). Absent parameters change nothing.
    void ApplyParameters(const AnsiString& text);

    AnsiString NameHeader;
    uint8_t Name1Kind = cNamePartPattern;
    AnsiString NameBody1;
    uint8_t Name2Kind = cNamePartComponent;
    AnsiString NameBody2;
    uint8_t Name3Kind = cNamePartGraphics;
    AnsiString NameFooter;
    bool LogChangedNames = false;
    bool LogSkippedTokens = false;
};

class TForm_YZANPreferencesPcb : public TServerDialog {
public:
    explicit TForm_YZANPreferencesPcb(TComponent* owner);

    TXPGroupBox* GroupBox_Names;
    TLabel* Label_NamesText;
    TLabel* Label_NamingFormat;
    TXPComboBox* ComboBox_PCBNameHeader;
    TXPComboBox* ComboBox_PCBYZANName1;
    TXPComboBox* ComboBox_PCBNameBody1;
    TXPComboBox* ComboBox_PCBYZANName2;
    TXPComboBox* ComboBox_PCBNameBody2;
    TXPComboBox* ComboBox_PCBYZANName3;
    TXPComboBox* ComboBox_PCBNameFooter;
    TXPCheckBox* CheckBox_LogChangedNames;
    TXPGroupBox* GroupBox_Tokens;
    TLabel* Label_TokensText;
    TXPCheckBox* CheckBox_LogSkippedTokens;
    TXPBitBtn* Button_Ok;
    TXPBitBtn* Button_Cancel;
};

void FillDialog(TForm_YZANPreferencesPcb& form, const TYZANPreferences& preferences);
void ReadDialog(const TForm_YZANPreferencesPcb& form, TYZANPreferences& preferences);

// The plug-in's preference through its server interface (the process's own
// object when the server does not answer, as inside a test program).
ComPtr<IYZANImporter_Preference> LoadingOptionsPreference();

// Fetches the settings (reset to the defaults, or read again from the
// store), applies parameters, shows the dialog when dialogs are enabled and
// saves what was accepted. True when accepted (OK, or dialogs disabled).
bool RunLoadingOptionsDialog(bool resetPref, const AnsiString& parameters);
