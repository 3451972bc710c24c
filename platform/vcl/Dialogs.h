// Message dialogs. Every message box of the system goes through
// MessageDlgCaption, which hands it to the process's one message-box door
// (WinMessageBox.h): a hook answers it, or its default button does; what was
// shown is recorded there for tests.
#pragma once

#include <initializer_list>

#include "SysUtils.h"
#include "WinMessageBox.h"

// A set of buttons from a list: MsgDlgButtons({mbYes, mbNo}).
constexpr TMsgDlgButtons MsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons) {
    TMsgDlgButtons set = 0;
    for (TMsgDlgBtn b : buttons) set |= MsgDlgButton(b);
    return set;
}
constexpr TMsgDlgButtons mbYesAllNoAllCancel =
    (1u << mbYes) | (1u << mbYesToAll) | (1u << mbNo) | (1u << mbNoToAll) | (1u << mbCancel);
constexpr TMsgDlgButtons mbAbortIgnore = (1u << mbAbort) | (1u << mbIgnore);

// The caption a dialog type gets: "Warning", "Error", "Information",
// "Confirm"; a custom dialog gets the application's title.
AnsiString MessageDlgTypeCaption(TMsgDlgType type);
// This module's application title (the program's name unless set).
AnsiString ApplicationTitle();
void SetApplicationTitle(const AnsiString& title);

// The class the message dialogs of this module go by (they show without a
// form of their own).
constexpr const char* MessageDialogClassName = "TMessageForm";
// Called in this module just before each message dialog shows (the dialog
// framework refuses them in the system's test mode there).
using TBeforeMessageDialogHook = void (*)(const AnsiString& className, const MessageBoxRequest& request);
extern TBeforeMessageDialogHook BeforeMessageDialogHook;

// Answers the modal result of the button pressed (mrOk, mrYes, ...).
int MessageDlg(const AnsiString& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext);
// defaultButton: a TMsgDlgBtn, or -1 for the usual default (OK, else Yes,
// else Retry, else the first button).
int MessageDlgCaption(const AnsiString& caption, const AnsiString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                      int helpContext, int defaultButton = -1);
// An OK box with the application's title.
void ShowMessage(const AnsiString& text);
