// A plug-in that shows a dialog of its own: its form is an object of this
// library's copy of the class library, so a test can only reach it through
// the window world.
#include <cstring>

#include "CommonDialogs.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "StdCtrls.h"

namespace {

class TPluginForm : public TForm {
public:
    explicit TPluginForm(TComponent* owner) : TForm(owner) {
        SetCaption("Plugin Dialog");
        SetBorderStyle(bsDialog);
        SetClientSize(240, 90);
        Panel_Name = new TPanel(this);
        Panel_Name->SetName("Panel_Name");
        Panel_Name->SetParent(this);
        Panel_Name->SetBounds(8, 8, 224, 30);
        Panel_Name->SetCaption("unnamed");
        auto* ok = new TButton(this);
        ok->SetName("Button_Ok");
        ok->SetParent(this);
        ok->SetBounds(76, 56, 75, 25);
        ok->SetCaption("OK");
        ok->SetDefault(true);
        ok->SetModalResult(mrOk);
        auto* cancel = new TButton(this);
        cancel->SetName("Button_Cancel");
        cancel->SetParent(this);
        cancel->SetBounds(157, 56, 75, 25);
        cancel->SetCaption("Cancel");
        cancel->SetCancel(true);
        cancel->SetModalResult(mrCancel);
    }
    TPanel* Panel_Name;
};

}  // namespace

// Shows the dialog modally; answers its result and the panel's caption.
QUORIN_EXPORT int RunPluginDialog(char* name, int size) {
    int result = 0;
    try {
        auto* form = CreateForm<TPluginForm>(nullptr);
        result = form->ShowModal();
        if (name && size > 0) {
            std::strncpy(name, form->Panel_Name->Caption().c_str(), static_cast<size_t>(size) - 1);
            name[size - 1] = '\0';
        }
        delete form;
    } catch (...) {
        return -1;
    }
    return result;
}

// Asks for a file to open; answers 1 and the name when one was chosen.
QUORIN_EXPORT int AskPluginFile(char* name, int size) {
    try {
        TOpenDialog dialog(nullptr);
        dialog.SetTitle("Plugin Open");
        if (!dialog.Execute()) return 0;
        std::strncpy(name, dialog.FileName().c_str(), static_cast<size_t>(size) - 1);
        name[size - 1] = '\0';
        return 1;
    } catch (...) {
        return -1;
    }
}
