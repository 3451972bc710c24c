#include "Rt_formsHooks.h"

#include <cxxabi.h>

#include <cstdlib>
#include <iostream>
#include <typeinfo>

#include "CommonDialogs.h"
#include "Components.h"
#include "Dialogs.h"
#include "DynLib.h"
#include "Forms.h"
#include "RT_ClientAPI.h"
#include "RT_Runtime.h"
#include "Rt_formsDialogs.h"
#include "SysUtils.h"
#include "XPControls.h"
#include "XPThemeForm.h"

namespace {

bool gInstalled = false;
bool gInitialised = false;
bool gTranslationActive = false;
TMonitor* gDialogMonitor = nullptr;
TColorToStringHook gPreviousColorHook = nullptr;
TInsertControlHook gPreviousInsertHook = nullptr;
TBeforeDialogHook gPreviousDialogHook = nullptr;
TBeforeMessageDialogHook gPreviousMessageDialogHook = nullptr;

// The process of the development environment's form designer; the host is
// never called so.
const char* const cDesignerProcess = "QuorinFormDesigner";

bool InsideDesigner() {
    AnsiString exe = ExtractFileName(GetModuleFileName(GetModuleHandle(nullptr)));
    return SameText(ChangeFileExt(exe, ""), cDesignerProcess);
}

// A message dialog, like any modal dialog, would wait for a user who is not
// there in the system's test mode: it names itself and ends the process.
void BeforeMessageDialog(const AnsiString& className, const MessageBoxRequest& request) {
    if (IsTestModeOn()) {
        std::cout << "Running modal dialog " << className << " " << request.caption << std::endl;
        HaltProcess(1);
    }
    if (gPreviousMessageDialogHook) gPreviousMessageDialogHook(className, request);
}

TColor OldColorToCurrent(TColor color) {
    TColor converted = static_cast<TColor>(ConvertOldSystemColor(color));
    return gPreviousColorHook ? gPreviousColorHook(converted) : converted;
}

void InsertedControl(TWinControl* parent, TControl* inserted) {
    if (gPreviousInsertHook) gPreviousInsertHook(parent, inserted);
    for (TControl* c = inserted; c; c = c->Parent()) {
        if (auto* form = dynamic_cast<TFormWithHelp*>(c)) {
            form->ApplyHostFontTree(inserted);
            return;
        }
    }
}

void BeforeCommonDialog(TComponent* dialog) {
    // The dialog opens on the monitor of the active window.
    if (Screen) gDialogMonitor = Screen->MonitorFromWindow(GetActiveWindow(), mdNearest);
    // Common dialogs: centred on that monitor, size and order as they are.
    if (auto* common = dynamic_cast<TCommonDialog*>(dialog); common && common->Handle() && gDialogMonitor) {
        TRect m = gDialogMonitor->BoundsRect(), r{};
        GetWindowRect(common->Handle(), &r);
        SetWindowPos(common->Handle(), nullptr, (m.Left + m.Right - r.Width()) / 2, (m.Top + m.Bottom - r.Height()) / 2,
                     0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (gPreviousDialogHook) gPreviousDialogHook(dialog);
}

THintWindow* NewNoShadowHint(TComponent* owner) { return new TNoShadowHintWindow(owner); }

void HintShown(AnsiString&, bool&, THintInfo& info) {
    TControl* control = info.HintControl;
    if (control && !dynamic_cast<TWinControl*>(control)) control = control->Parent();
    if (!control) return;
    if (auto* form = dynamic_cast<TFormWithHelp*>(GetParentForm(control))) ShowDynamicHelpFor(form, control);
}

AnsiString ShortClassName(const std::type_info& type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    AnsiString text = status == 0 && name ? name : type.name();
    std::free(name);
    size_t colon = text.rfind("::");
    return colon == AnsiString::npos ? text : text.substr(colon + 2);
}

// True when the class or one of its ancestors has the name (ignoring case).
bool ClassOrAncestorNamed(const std::type_info& type, const char* name) {
    if (SameText(ShortClassName(type), name)) return true;
    if (auto* single = dynamic_cast<const abi::__si_class_type_info*>(&type))
        return ClassOrAncestorNamed(*single->__base_type, name);
    if (auto* multiple = dynamic_cast<const abi::__vmi_class_type_info*>(&type))
        for (unsigned i = 0; i < multiple->__base_count; ++i)
            if (ClassOrAncestorNamed(*multiple->__base_info[i].__base_type, name)) return true;
    return false;
}

}  // namespace

int32_t ConvertOldSystemColor(int32_t color) {
    uint32_t c = static_cast<uint32_t>(color);
    if (c >= 0x80000000u && c <= 0x80FFFFFFu) c = 0xFF000000u | (c & 0xFFFFFFu);
    return static_cast<int32_t>(c);
}

AnsiString HardwareExceptionName(uint32_t code) {
    struct Name {
        uint32_t Code;
        const char* Text;
    };
    static const Name names[] = {
        {0xC0000005, "Access Violation"},        {0xC0000006, "In Page Error"},
        {0xC0000008, "Invalid Handle"},          {0xC0000017, "No Memory"},
        {0xC000001D, "Illegal Instruction"},     {0xC0000025, "Noncontinuable Exception"},
        {0xC0000026, "Invalid Disposition"},     {0xC000008C, "Array Bounds Exceeded"},
        {0xC000008D, "Float Denormal Operand"},  {0xC000008E, "Float Divide By Zero"},
        {0xC000008F, "Float Inexact Result"},    {0xC0000090, "Float Invalid Operation"},
        {0xC0000091, "Float Overflow"},          {0xC0000092, "Float Stack Check"},
        {0xC0000093, "Float Underflow"},         {0xC0000094, "Integer Divide By Zero"},
        {0xC0000095, "Integer Overflow"},        {0xC0000096, "Privileged Instruction"},
        {0xC00000FD, "Stack Overflow"},
    };
    for (const Name& n : names)
        if (n.Code == code) return n.Text;
    return "Error (" + IntToHex(static_cast<unsigned>(code), 8) + ")";
}

void ReportExceptionToHost(uint32_t code, const std::exception* exception, void* address) {
    AnsiString text = exception ? AnsiString(exception->what()) : HardwareExceptionName(code);
    Host_SetErrorInfo(AnsiToWide(text), WideString(), address);
}

void ReportApplicationException(const std::exception& e) {
    const std::type_info& type = typeid(e);
    bool platformError = dynamic_cast<const EExternal*>(&e) || dynamic_cast<const EHeapException*>(&e) ||
                         dynamic_cast<const EOSError*>(&e) || dynamic_cast<const EResNotFound*>(&e) ||
                         dynamic_cast<const EListError*>(&e) || dynamic_cast<const EStringListError*>(&e) ||
                         dynamic_cast<const EInvalidOperation*>(&e) || dynamic_cast<const EThread*>(&e) ||
                         ClassOrAncestorNamed(type, "EOleError") || ClassOrAncestorNamed(type, "EPTStgException");
    if (platformError) {
        Host_SetErrorInfo(AnsiToWide(e.what()), WideString(), nullptr);
        Host_HandleException(nullptr);
        return;
    }
    ShowErrorMessage(e.what());
}

void InitFrameworkHooks() {
    if (gInitialised) return;
    gInitialised = true;
    InitForms();
    if (!InsideDesigner()) {
        gPreviousColorHook = ColorToStringHook;
        ColorToStringHook = OldColorToCurrent;
        gPreviousInsertHook = InsertControlHook;
        InsertControlHook = InsertedControl;
        gPreviousDialogHook = BeforeDialogHook;
        BeforeDialogHook = BeforeCommonDialog;
        gPreviousMessageDialogHook = BeforeMessageDialogHook;
        BeforeMessageDialogHook = BeforeMessageDialog;
        Application->OnShowHint = HintShown;
        gInstalled = true;
        if (GetCurrentModuleHandle() != GetModuleHandle(nullptr)) UseLuna = Host_GetPrefUseLuna();
    }
    Application->SetHintWindowClass(NewNoShadowHint);
    InitFormsKey();
    Application->OnException = [](void*, const std::exception& e) { ReportApplicationException(e); };
    ComPtr<IUnknown> manager;
    Host_GetTranslationManager(manager);
    gTranslationActive = manager != nullptr;
}

void DoneFrameworkHooks() {
    if (!gInitialised) return;
    if (gInstalled) {
        ColorToStringHook = gPreviousColorHook;
        InsertControlHook = gPreviousInsertHook;
        BeforeDialogHook = gPreviousDialogHook;
        BeforeMessageDialogHook = gPreviousMessageDialogHook;
        if (Application) Application->OnShowHint = nullptr;
        gInstalled = false;
    }
    if (Application) Application->OnException = nullptr;
    ReleaseHtmlHelpViewer();
    DoneFormThemeData();
    gInitialised = false;
}

bool FrameworkHooksInstalled() { return gInstalled; }
