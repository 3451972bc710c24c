// The dialog every importer wizard uses to ask for a new project name: the
// name must not be empty, always ends in the project extension, and must not
// be one of the names already taken.
#pragma once

#include "Rt_formsDialogs.h"

class TButton;
class TLabel;
class TPanel;
class TXPEdit;

class TProjectNameForm : public TServerDialog {
public:
    // existingNames is not owned; extension is given without the point.
    TProjectNameForm(TComponent* owner, const TStrings* existingNames, const AnsiString& extension);

    TPanel* Panel_Main;
    TPanel* Panel_Project;
    TLabel* Label_Project;
    TXPEdit* Edit_Project;
    TPanel* Panel_Commands;
    TButton* Button_Ok;
    TButton* Button_Cancel;

    // Refuses an empty or taken name (a message; the dialog stays open) and
    // completes the extension before the check.
    void Button_OkClick();

private:
    const TStrings* existingNames_;
    AnsiString extension_;  // with the point
};

// The same form for PCB projects: the extension is the host's default
// extension of the document kind "PCBPROJECT".
class TProjectNameFormPcb : public TProjectNameForm {
public:
    TProjectNameFormPcb(TComponent* owner, const TStrings* existingNames);
};

// The host's default extension of "PCBPROJECT" (without the point; empty
// without a host).
AnsiString PcbProjectExtension();

// Asks for a project name under caption, starting from name. On OK, name is
// the accepted text and the answer true; otherwise name is left alone.
bool ExecuteProjectNameDialog(const AnsiString& caption, const TStrings& existingNames, AnsiString& name,
                              const AnsiString& extension);
// The same for a PCB project (TProjectNameFormPcb).
bool ExecuteProjectNameDialog(const AnsiString& caption, const TStrings& existingNames, AnsiString& name);
