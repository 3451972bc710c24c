/*
 * Builds message box requests and passes them to ShowMessageBox. The shorter calls fill in a
 * caption or button set and end in MessageDlgCaption, which runs the hook before the box. The
 * application title is one module-wide string, set at first use.
 */
#include "Dialogs.h"

#include <cerrno>

namespace {
// A local static is ready even when another file's static constructor asks for the title.
AnsiString& Title() {
    static AnsiString title = program_invocation_short_name ? program_invocation_short_name : "";
    return title;
}
}  // namespace

// Constant initialisation means a hook installed by a static constructor is not overwritten later.
constinit TBeforeMessageDialogHook BeforeMessageDialogHook = nullptr;

AnsiString ApplicationTitle() { return Title(); }
void SetApplicationTitle(const AnsiString& title) { Title() = title; }

AnsiString MessageDlgTypeCaption(TMsgDlgType type) {
    switch (type) {
        case mtWarning: return "Warning";
        case mtError: return "Error";
        case mtInformation: return "Information";
        case mtConfirmation: return "Confirm";
        default: return ApplicationTitle();
    }
}

int MessageDlgCaption(const AnsiString& caption, const AnsiString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                      int helpContext, int defaultButton) {
    MessageBoxRequest request;
    request.caption = caption;
    request.text = text;
    request.type = type;
    request.buttons = buttons;
    request.defaultButton = defaultButton;
    request.helpContext = helpContext;
    // A hook that throws keeps the box from being shown.
    if (BeforeMessageDialogHook) BeforeMessageDialogHook(MessageDialogClassName, request);
    return ShowMessageBox(request);
}

int MessageDlg(const AnsiString& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext) {
    return MessageDlgCaption(MessageDlgTypeCaption(type), text, type, buttons, helpContext);
}

void ShowMessage(const AnsiString& text) { MessageDlgCaption(ApplicationTitle(), text, mtCustom, mbOKOnly, 0); }
