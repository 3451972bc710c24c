/*
 * Carries the footprint-naming and log settings between the importer's preference, a parameter
 * text, a plain working copy and a modal form. RunLoadingOptionsDialog drives the path: the
 * preference is reset or reloaded, copied into TYZANPreferences, overridden by parameters, put on
 * the form by FillDialog, read back by ReadDialog and saved. The order matters, because a later
 * source overwrites the values of an earlier one. When DialogsEnabled is false the form is still
 * built, filled and read, but never shown, and the settings count as accepted.
 */
#include "YZANPreferences.h"

#include <memory>

#include "RT_ClientServerInterface.h"
#include "Rt_Param.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "WinXPButtons.h"
#include "XPCombo.h"
#include "XPGroups.h"
#include "YZANAdapters.h"
#include "YZANImptPreference.h"

bool DialogsEnabled = false;

namespace {

constexpr const char* cNamesText =
    "YZAN data structure is slightly different from that of Quorin Designer. YZAN symbols, pin names, pin/pad "
    "linkages, and gate/pin equivalencies are imported as part of an QelSCH component, while YZAN patterns and pad "
    "names are imported as part of an QelPCB footprint. Note that there is no overriding \"component\" like in YZAN. "
    "Multiple pattern graphics are also not allowed.\r\n\r\nDue to these differences, PCB footprint names can take "
    "many different forms, the format of which can be specified below. However, as a YZAN pattern can be associated "
    "with numerous YZAN components (each with its own pin/pad linkages and pattern graphics), it is advisable that "
    "any chosen naming format include YZAN component names and YZAN pattern graphics names.\r\n\r\nFor better "
    "compatibility, YZAN designs and libraries should all be imported using the same naming format.";
constexpr const char* cTokensText =
    "Some YZAN tokens are ignored during the import process. For example, during the YZAN to schematics library "
    "import, the YZAN pattern graphical data is ignored. The analogous applies for the YZAN to PCB library import as "
    "well. Please check the box below if you wish to see these warnings.";

// Wraps a getter that hands out an interface through a raw reference. OleCheck raises on a failing
// result before the pointer is used, and attach adopts the reference the getter gave. A getter
// that succeeds with a null pointer yields an empty ComPtr, so callers still test the result.
template <class T>
ComPtr<T> Fetch(const std::function<HRESULT(T*&)>& get) {
    T* raw = nullptr;
    OleCheck(get(raw));
    return ComPtr<T>::attach(raw);
}

AnsiString Text(const WideString& w) { return WideToAnsiString(w); }

// The kind a name-part text names (ASCII case ignored), or fallback.
uint8_t NamePartKind(const AnsiString& text, uint8_t fallback) {
    // The index in NamePartNames is the kind value itself. FillDialog and ReadDialog rely on the
    // same match, so the table's order and the kind constants must change together.
    for (uint8_t i = 0; i < 4; ++i)
        if (SameText(text, NamePartNames[i])) return i;
    return fallback;
}

TXPComboBox* NewCombo(TWinControl* parent, TComponent* owner, const char* name, int left, int top, int width,
                      bool editable) {
    auto* combo = new TXPComboBox(owner);
    combo->SetName(name);
    combo->SetParent(parent);
    // Separators take free text, while name parts can only be picked from the list, which lets
    // ReadDialog turn the item index back into a kind.
    combo->SetStyle(editable ? xcsDropDown : xcsDropDownList);
    combo->SetBounds(left, top, width, 20);
    return combo;
}

TXPGroupBox* NewGroup(TWinControl* parent, TComponent* owner, const char* name, const char* caption, int top,
                      int height) {
    auto* group = new TXPGroupBox(owner);
    group->SetName(name);
    group->SetParent(parent);
    group->SetCaption(caption);
    group->SetBounds(8, top, 634, height);
    return group;
}

TLabel* NewText(TWinControl* parent, TComponent* owner, const char* name, const char* caption, int top, int height) {
    auto* label = new TLabel(owner);
    label->SetName(name);
    label->SetParent(parent);
    // With automatic sizing off, the wrapped text stays within the given height and cannot run
    // into the controls placed below it.
    label->SetAutoSize(false);
    label->SetWordWrap(true);
    label->SetShowAccelChar(false);
    label->SetBounds(10, top, 614, height);
    label->SetCaption(caption);
    return label;
}

TXPCheckBox* NewCheck(TWinControl* parent, TComponent* owner, const char* name, const char* caption, int top) {
    auto* box = new TXPCheckBox(owner);
    box->SetName(name);
    box->SetParent(parent);
    box->SetCaption(caption);
    box->SetBounds(10, top, 300, 18);
    return box;
}

}  // namespace

// ---------------------------------------------------------------------------
// TYZANPreferences

void TYZANPreferences::SetDefaults() {
    // Joined in the order the form shows them, these defaults turn pattern P, component C and
    // graphics G into P_C(G): no header, "_" and "(" between the parts, ")" at the end.
    NameHeader.clear();
    Name1Kind = cNamePartPattern;
    NameBody1 = "_";
    Name2Kind = cNamePartComponent;
    NameBody2 = "(";
    Name3Kind = cNamePartGraphics;
    NameFooter = ")";
    LogChangedNames = false;
    LogSkippedTokens = false;
}

void TYZANPreferences::LoadFromPreference(IYZANImporter_Preference* preference) {
    // Without a preference the working copy keeps what it holds, which after construction is the
    // defaults.
    if (!preference) return;
    ComPtr<IYZANImporter_ImporterOption> importer =
        Fetch<IYZANImporter_ImporterOption>([&](auto*& o) { return preference->GetImporterOption(o); });
    ComPtr<IYZANImporter_ReportOption> report =
        Fetch<IYZANImporter_ReportOption>([&](auto*& o) { return preference->GetReportOption(o); });
    // The two option objects are handled separately; if one is absent, its fields keep their
    // values and the other is still read.
    if (importer) {
        WideString text;
        OleCheck(importer->GetNameHeader(text));
        NameHeader = Text(text);
        // The kind is taken as stored, with no range check here; FillDialog deals with a value of
        // 4 or more.
        OleCheck(importer->GetName1Kind(Name1Kind));
        OleCheck(importer->GetNameBody1(text));
        NameBody1 = Text(text);
        OleCheck(importer->GetName2Kind(Name2Kind));
        OleCheck(importer->GetNameBody2(text));
        NameBody2 = Text(text);
        OleCheck(importer->GetName3Kind(Name3Kind));
        OleCheck(importer->GetNameFooter(text));
        NameFooter = Text(text);
    }
    if (report) {
        OleCheck(report->GetLogChangedNames(LogChangedNames));
        OleCheck(report->GetLogSkippedTokens(LogSkippedTokens));
    }
}

// Writes only into the option objects. Making the values permanent is a separate SavePreferences
// call, which RunLoadingOptionsDialog makes afterwards.
void TYZANPreferences::SaveToPreference(IYZANImporter_Preference* preference) const {
    if (!preference) return;
    ComPtr<IYZANImporter_ImporterOption> importer =
        Fetch<IYZANImporter_ImporterOption>([&](auto*& o) { return preference->GetImporterOption(o); });
    ComPtr<IYZANImporter_ReportOption> report =
        Fetch<IYZANImporter_ReportOption>([&](auto*& o) { return preference->GetReportOption(o); });
    if (importer) {
        OleCheck(importer->SetNameHeader(AnsiToWide(NameHeader)));
        OleCheck(importer->SetName1Kind(Name1Kind));
        OleCheck(importer->SetNameBody1(AnsiToWide(NameBody1)));
        OleCheck(importer->SetName2Kind(Name2Kind));
        OleCheck(importer->SetNameBody2(AnsiToWide(NameBody2)));
        OleCheck(importer->SetName3Kind(Name3Kind));
        OleCheck(importer->SetNameFooter(AnsiToWide(NameFooter)));
    }
    if (report) {
        OleCheck(report->SetLogChangedNames(LogChangedNames));
        OleCheck(report->SetLogSkippedTokens(LogSkippedTokens));
    }
}

void TYZANPreferences::ApplyParameters(const AnsiString& text) {
    TParameterList list;
    list.SetState_FromString(text);
    AnsiString value;
    // A field is assigned only when its lookup reports success, so one value variable can serve
    // all the lookups without carrying text from one field to the next.
    if (list.GetState_ParameterAsString("PCBNameHeader", value)) NameHeader = value;
    if (list.GetState_ParameterAsString("PCBNameBody1", value)) NameBody1 = value;
    if (list.GetState_ParameterAsString("PCBNameBody2", value)) NameBody2 = value;
    if (list.GetState_ParameterAsString("PCBNameFooter", value)) NameFooter = value;
    if (list.GetState_ParameterAsString("PCBYZANName1", value)) Name1Kind = NamePartKind(value, Name1Kind);
    if (list.GetState_ParameterAsString("PCBYZANName2", value)) Name2Kind = NamePartKind(value, Name2Kind);
    if (list.GetState_ParameterAsString("PCBYZANName3", value)) Name3Kind = NamePartKind(value, Name3Kind);
    // The field itself is the output argument and the result is ignored, so keeping the loaded
    // setting depends on the lookup leaving its output alone when the parameter is absent.
    list.GetState_ParameterAsBoolean("LogChangedNames", LogChangedNames);
    list.GetState_ParameterAsBoolean("LogSkippedTokens", LogSkippedTokens);
}

// ---------------------------------------------------------------------------
// The form

TForm_YZANPreferencesPcb::TForm_YZANPreferencesPcb(TComponent* owner) : TServerDialog(owner) {
    SetName("Form_YZANPreferencesPcb");
    SetCaption("Import From YZAN (Loading Options)");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    // The width is the 634 of a group box plus a margin of 8 on each side. The groups end at 270
    // and 396, which leaves room for the buttons at 408.
    SetClientWidth(650);
    SetClientHeight(444);

    // Each control gets the form as owner, which frees it, so the raw member pointers need no
    // delete. The parent only decides where the control appears.
    GroupBox_Names = NewGroup(this, this, "GroupBox_Names", "Component and Footprint Names", 8, 262);
    Label_NamesText = NewText(GroupBox_Names, this, "Label_NamesText", cNamesText, 20, 170);
    Label_NamingFormat = new TLabel(this);
    Label_NamingFormat->SetName("Label_NamingFormat");
    Label_NamingFormat->SetParent(GroupBox_Names);
    Label_NamingFormat->SetCaption("PCB Footprint Naming Format :");
    Label_NamingFormat->SetLeft(10);
    Label_NamingFormat->SetTop(194);
    // Header part1 Body1 part2 Body2 part3 Footer, left to right; a name part
    // shows its whole text ("{Component Name}") beside the button.
    constexpr int kNamePartWidth = 148;
    // Running x position of the row. Four separators of 36, three parts of 148 and six gaps of 4
    // take 612, so the row ends at 622, inside the 634 wide group.
    int left = 10;
    // Each call places a box and moves left past it, so the order of the calls below is the order
    // on screen. The first boxes land at 10, 50 and 202.
    auto next = [&](const char* name, int width, bool editable) {
        TXPComboBox* combo = NewCombo(GroupBox_Names, this, name, left, 212, width, editable);
        left += width + 4;
        return combo;
    };
    ComboBox_PCBNameHeader = next("ComboBox_PCBNameHeader", 36, true);
    ComboBox_PCBYZANName1 = next("ComboBox_PCBYZANName1", kNamePartWidth, false);
    ComboBox_PCBNameBody1 = next("ComboBox_PCBNameBody1", 36, true);
    ComboBox_PCBYZANName2 = next("ComboBox_PCBYZANName2", kNamePartWidth, false);
    ComboBox_PCBNameBody2 = next("ComboBox_PCBNameBody2", 36, true);
    ComboBox_PCBYZANName3 = next("ComboBox_PCBYZANName3", kNamePartWidth, false);
    ComboBox_PCBNameFooter = next("ComboBox_PCBNameFooter", 36, true);
    CheckBox_LogChangedNames =
        NewCheck(GroupBox_Names, this, "CheckBox_LogChangedNames", "Log warnings for names changed", 238);

    GroupBox_Tokens = NewGroup(this, this, "GroupBox_Tokens", "YZAN File Tokens", 278, 118);
    Label_TokensText = NewText(GroupBox_Tokens, this, "Label_TokensText", cTokensText, 20, 66);
    CheckBox_LogSkippedTokens =
        NewCheck(GroupBox_Tokens, this, "CheckBox_LogSkippedTokens", "Log warnings for tokens skipped", 92);

    Button_Ok = new TXPBitBtn(this);
    Button_Ok->SetName("Button_Ok");
    Button_Ok->SetParent(this);
    Button_Ok->SetCaption("&Ok");
    Button_Ok->SetBounds(486, 408, 75, 25);
    Button_Ok->SetDefault(true);
    // The modal result closes the form without a click handler; RunLoadingOptionsDialog compares
    // ShowModal's answer with this value.
    Button_Ok->SetModalResult(mrOk);
    Button_Cancel = new TXPBitBtn(this);
    Button_Cancel->SetName("Button_Cancel");
    Button_Cancel->SetParent(this);
    Button_Cancel->SetCaption("&Cancel");
    Button_Cancel->SetBounds(567, 408, 75, 25);
    // Lets the Esc key press this button, so leaving by keyboard also discards the edits.
    Button_Cancel->SetCancel(true);
    Button_Cancel->SetModalResult(mrCancel);
}

void FillDialog(TForm_YZANPreferencesPcb& form, const TYZANPreferences& preferences) {
    const std::pair<TXPComboBox*, const AnsiString*> texts[] = {{form.ComboBox_PCBNameHeader, &preferences.NameHeader},
                                                                {form.ComboBox_PCBNameBody1, &preferences.NameBody1},
                                                                {form.ComboBox_PCBNameBody2, &preferences.NameBody2},
                                                                {form.ComboBox_PCBNameFooter, &preferences.NameFooter}};
    for (const auto& [combo, text] : texts) {
        combo->Items()->Clear();
        combo->Items()->Add("_");
        combo->Items()->Add("-");
        // The two items are only suggestions. The text may be anything, such as the default "(",
        // which is not in the list.
        combo->SetText(*text);
    }
    const std::pair<TXPComboBox*, uint8_t> parts[] = {{form.ComboBox_PCBYZANName1, preferences.Name1Kind},
                                                      {form.ComboBox_PCBYZANName2, preferences.Name2Kind},
                                                      {form.ComboBox_PCBYZANName3, preferences.Name3Kind}};
    for (const auto& [combo, kind] : parts) {
        combo->Items()->Clear();
        // Items are added in table order, so that item index and kind are the same number.
        for (const char* name : NamePartNames) combo->Items()->Add(name);
        // A kind outside the table selects the first entry. ReadDialog then returns that entry, so
        // a stored 7 becomes 0 once the settings are accepted, even if the form was never shown.
        combo->SetItemIndex(kind < 4 ? kind : 0);
    }
    form.CheckBox_LogChangedNames->SetChecked(preferences.LogChangedNames);
    form.CheckBox_LogSkippedTokens->SetChecked(preferences.LogSkippedTokens);
}

void ReadDialog(const TForm_YZANPreferencesPcb& form, TYZANPreferences& preferences) {
    preferences.NameHeader = form.ComboBox_PCBNameHeader->Text();
    preferences.NameBody1 = form.ComboBox_PCBNameBody1->Text();
    preferences.NameBody2 = form.ComboBox_PCBNameBody2->Text();
    preferences.NameFooter = form.ComboBox_PCBNameFooter->Text();
    // With nothing selected the index is -1, which a plain cast would turn into 255; the current
    // kind is kept instead.
    auto kind = [](TXPComboBox* combo, uint8_t current) {
        const int index = combo->ItemIndex();
        return index >= 0 && index < 4 ? static_cast<uint8_t>(index) : current;
    };
    preferences.Name1Kind = kind(form.ComboBox_PCBYZANName1, preferences.Name1Kind);
    preferences.Name2Kind = kind(form.ComboBox_PCBYZANName2, preferences.Name2Kind);
    preferences.Name3Kind = kind(form.ComboBox_PCBYZANName3, preferences.Name3Kind);
    preferences.LogChangedNames = form.CheckBox_LogChangedNames->Checked();
    preferences.LogSkippedTokens = form.CheckBox_LogSkippedTokens->Checked();
}

// ---------------------------------------------------------------------------

ComPtr<IYZANImporter_Preference> LoadingOptionsPreference() {
    if (ComPtr<IYZANImporter_ServerInterface> server = GetYZANImporterServer()) {
        IYZANImporter_Preference* raw = nullptr;
        OleCheck(server->GetPreference(raw));
        // A server that answers but supplies no preference falls through to the process's own
        // object.
        if (raw) return ComPtr<IYZANImporter_Preference>::attach(raw);
    }
    TYZANImptPreference* own = YZANImptPreference();
    // The result can still be null, so callers must test it before use.
    return own ? YZANInterfaceOf<IYZANImporter_Preference>(own) : nullptr;
}

bool RunLoadingOptionsDialog(bool resetPref, const AnsiString& parameters) {
    TYZANPreferences preferences;
    // Created without an owner, so the unique_ptr alone frees the form, also when a later OleCheck
    // raises.
    std::unique_ptr<TForm_YZANPreferencesPcb> form(CreateForm<TForm_YZANPreferencesPcb>(nullptr));
    ComPtr<IYZANImporter_Preference> preference = LoadingOptionsPreference();
    // This acts on the preference object itself. Cancelling later skips both saves but does not
    // undo the reset or reload made here.
    if (preference) OleCheck(resetPref ? preference->SetDefaults() : preference->LoadPreferences());
    preferences.LoadFromPreference(preference.get());
    // Applied after the load so that the caller's parameters win. Once accepted they are saved
    // like any other setting, not just used for this run.
    preferences.ApplyParameters(parameters);
    FillDialog(*form, preferences);
    // The test short-circuits: with dialogs disabled ShowModal is not called, and the form still
    // holds what FillDialog put there for ReadDialog to fetch.
    const bool accepted = !DialogsEnabled || form->ShowModal() == mrOk;
    if (accepted) {
        ReadDialog(*form, preferences);
        preferences.SaveToPreference(preference.get());
        // Has to follow SaveToPreference, or the store would receive the values from before the
        // dialog.
        if (preference) OleCheck(preference->SavePreferences());
    }
    return accepted;
}
