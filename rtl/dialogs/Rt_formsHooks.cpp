/*
 * Connects the form framework to the host by replacing global hooks and keeping the earlier ones,
 * which the replacements call in turn. Created forms and frames are walked by ReadComponent, which
 * translates texts through the host's manager and finally adapts fonts to the locale. Other hooks
 * centre common dialogs, pass on exceptions, convert old colours and show dynamic help with hints.
 * InitFrameworkHooks must run before any of this works, and DoneFrameworkHooks puts the saved
 * hooks back. The current section, load depth and translation flag are global state without
 * locking.
 */
#include "Rt_formsHooks.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <vector>
#include <iostream>
#include <typeinfo>

#include "CommonDialogs.h"
#include "Components.h"
#include "Dialogs.h"
#include "DynLib.h"
#include "Forms.h"
#include "ExtCtrls.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_Runtime.h"
#include "Rt_formsDialogs.h"
#include "Rt_formsHost.h"
#include "SysUtils.h"
#include "WinGdi.h"
#include "WinUser.h"
#include "WinGhosting.h"
#include "XPControls.h"
#include "XPThemeForm.h"

namespace {

// Differs from gInitialised inside the form designer, where start-up runs but the hooks are not
// replaced.
bool gInstalled = false;
bool gInitialised = false;
bool gTranslationActive = false;
TMonitor* gDialogMonitor = nullptr;
// These saved hooks serve two ends: the replacements call them, and DoneFrameworkHooks restores
// them.
TColorToStringHook gPreviousColorHook = nullptr;
TInsertControlHook gPreviousInsertHook = nullptr;
TInsertComponentHook gPreviousInsertComponentHook = nullptr;
TBeforeDialogHook gPreviousDialogHook = nullptr;
TBeforeMessageDialogHook gPreviousMessageDialogHook = nullptr;
TFormCreatedHook gPreviousFormCreatedHook = nullptr;
TFrameCreatedHook gPreviousFrameCreatedHook = nullptr;
TSafeCallExceptionHook gPreviousSafeCallHook = nullptr;

// The section of the component being translated and the nesting of the
// components being built. Plain state: the library's start-up may run
// before static construction.
constinit AnsiString* gCurrentSection = nullptr;
// Above zero while ReadComponent is at work; TFormWithHelp reads it through FrameworkLoadDepth to
// hold back locale fonts.
int32_t gLoadDepth = 0;

AnsiString& Section() {
    // Created on first use, so it also works before static construction and after
    // DoneFrameworkHooks has freed it.
    if (!gCurrentSection) gCurrentSection = new AnsiString;
    return *gCurrentSection;
}

// Gives an empty pointer when the host has no manager or its object lacks the interface; callers
// must test for that.
ComPtr<ITranslationManager> TranslationManager() {
    ComPtr<IUnknown> unknown;
    Host_GetTranslationManager(unknown);
    ComPtr<ITranslationManager> manager;
    if (unknown) Supports<ITranslationManager>(unknown.get(), manager);
    return manager;
}

// 'text' with embedded quotes doubled.
AnsiString Quoted(const AnsiString& text) {
    AnsiString quoted = "'";
    for (char c : text) {
        quoted += c;
        if (c == '\'') quoted += '\'';
    }
    return quoted + "'";
}

// The manager's translation of key in the current section.
bool Lookup(ITranslationManager* manager, const AnsiString& key, AnsiString& translation) {
    WideString text;
    bool found = false;
    // A failed call and a text that is not found look the same to callers, and translation is left
    // unchanged in both cases.
    if (FAILED(manager->Translate(AnsiToWide(Section()), AnsiToWide(key), text, found)) || !found) return false;
    translation = WideToAnsiString(text);
    return true;
}

// The result points into the passed list, so it is valid only as long as that list lives and is
// not changed.
TPublishedProperty* FindProperty(TPublishedProperties& properties, const char* name) {
    for (TPublishedProperty& p : properties)
        if (SameText(p.Name, name)) return &p;
    return nullptr;
}

// Forms and frames open a section of their own.
bool IsContainer(TComponent* c) { return dynamic_cast<TCustomForm*>(c) || dynamic_cast<TCustomFrame*>(c); }

void ReadOwnTexts(TComponent* root, TComponent* component) {
    TPublishedProperties properties;
    component->GetProperties(properties);
    for (TPublishedProperty& p : properties) {
        // A stored design holds only the texts that are set.
        if (!p.GetText || !p.SetText) continue;
        AnsiString value = p.GetText();
        if (value.empty()) continue;
        AnsiString translated = TranslateStoredString(root, component, p.Name, value);
        // The setter runs only for a real change, which avoids its side effects on untranslated
        // texts.
        if (translated != value) p.SetText(translated);
    }
}

// Reads a component's own texts first and then, recursively, those of what it owns. Each named
// component sets the section its texts are looked up in, and clears it when it is done.
void ReadComponent(TComponent* root, TComponent* component, ITranslationManager* manager) {
    ++gLoadDepth;
    const bool container = IsContainer(component);
    try {
        if (container) {
            // The section of a form or frame is its class name without the first letter:
            // TOptionsForm gives OptionsForm.
            AnsiString name = component->ClassName().substr(1);
            if (manager) manager->SetSection(AnsiToWide(name));
            Section() = name;
        } else if (!component->Name().empty()) {
            Section() = component->Name();
        }
        if (auto* panel = dynamic_cast<TPanel*>(component)) panel->SetParentBackground(false);
        if (manager) ReadOwnTexts(root, component);
        // What it owns is read inside it (by index: a text setter may make
        // or free what the component owns).
        for (int i = 0; i < component->ComponentCount(); ++i) ReadComponent(root, component->Components(i), manager);
        if (!component->Name().empty()) {
            if (manager) TranslateHint(component, "Hint", AnsiString());
            Section().clear();
        }
        if (container && manager) manager->SetSection(WideString());
    } catch (...) {
        // The depth has to be restored on failure too; otherwise it would stay above zero and
        // locale fonts would be held back for good.
        --gLoadDepth;
        Section().clear();
        throw;
    }
    // Only the outermost call adapts fonts, since UpdateFontsTree covers the whole tree in one
    // pass.
    if (--gLoadDepth == 0) ApplyLocaleFontsOnLoad(component);
}

void FormCreated(TCustomForm* form) {
    // Earlier hooks run first, so components they add to the form are translated as well.
    if (gPreviousFormCreatedHook) gPreviousFormCreatedHook(form);
    TranslateComponentTree(form);
}

void FrameCreated(TCustomFrame* frame) {
    if (gPreviousFrameCreatedHook) gPreviousFrameCreatedHook(frame);
    TranslateComponentTree(frame);
}

void InsertedComponent(TComponent* owner, TComponent* inserted) {
    if (gPreviousInsertComponentHook) gPreviousInsertComponentHook(owner, inserted);
    ApplyLocaleFontsOnLoad(inserted);
}

// Clears the error details kept by the host once an exception has been dealt with, so they are not
// taken for those of a later one.
void ExceptionHandled() noexcept { Host_ClearErrorInfo(); }

void SafeCallFailed(const TExceptionRecord& record) {
    // The host is told before the earlier hook runs, so the report is made even if that hook does
    // not return normally.
    ReportExceptionToHost(record);
    if (gPreviousSafeCallHook) gPreviousSafeCallHook(record);
}

// The process of the development environment's form designer; the host is
// never called so.
const char* const cDesignerProcess = "QuorinFormDesigner";

bool InsideDesigner() {
    // A null module name stands for the process's executable, not for the library this code may be
    // part of.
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
    // Converted before the earlier hook is called, so that hook sees only the current colour form.
    TColor converted = static_cast<TColor>(ConvertOldSystemColor(color));
    return gPreviousColorHook ? gPreviousColorHook(converted) : converted;
}

void InsertedControl(TWinControl* parent, TControl* inserted) {
    if (gPreviousInsertHook) gPreviousInsertHook(parent, inserted);
    // Starts at the inserted control and climbs to the nearest form with help. Only the inserted
    // subtree gets the font, and outside such a form nothing is changed.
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
        // Needs a window handle; a dialog that has none yet is not moved. The size is measured
        // only to compute the centred position.
        GetWindowRect(common->Handle(), &r);
        SetWindowPos(common->Handle(), nullptr, (m.Left + m.Right - r.Width()) / 2, (m.Top + m.Bottom - r.Height()) / 2,
                     0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (gPreviousDialogHook) gPreviousDialogHook(dialog);
}

THintWindow* NewNoShadowHint(TComponent* owner) { return new TNoShadowHintWindow(owner); }

void HintShown(AnsiString&, bool&, THintInfo& info) {
    TControl* control = info.HintControl;
    // A control without a window of its own is replaced by its parent, whose help topic is used.
    if (control && !dynamic_cast<TWinControl*>(control)) control = control->Parent();
    if (!control) return;
    if (auto* form = dynamic_cast<TFormWithHelp*>(GetParentForm(control))) ShowDynamicHelpFor(form, control);
}

AnsiString ShortClassName(const std::type_info& type) {
    int status = 0;
    // The demangler allocates its result with malloc, so it must be released with free, which also
    // accepts null after a failure. A name such as ui::EOleError is cut to EOleError.
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    AnsiString text = status == 0 && name ? name : type.name();
    std::free(name);
    size_t colon = text.rfind("::");
    return colon == AnsiString::npos ? text : text.substr(colon + 2);
}

// True when the class or one of its ancestors has the name (ignoring case).
bool ClassOrAncestorNamed(const std::type_info& type, const char* name) {
    if (SameText(ShortClassName(type), name)) return true;
    // Climbs the base classes through the C++ ABI's run-time type records, so a class can be
    // recognised by name without its declaration. Single and multiple inheritance use different
    // record types, and a class without bases ends the search.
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
    // Moves the old system colour range to the current one and keeps the low 24 bits: 0x8000000F
    // becomes 0xFF00000F. Other values, such as 0x81000000, pass unchanged. The comparison is
    // unsigned because these values are negative as int32_t.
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
    // Unknown codes are shown as eight hex digits: 5 gives Error (00000005).
    return "Error (" + IntToHex(static_cast<unsigned>(code), 8) + ")";
}

// Takes the text from the exception object when there is one. For a hardware exception it asks the
// framework to map the code to an exception object, and falls back to the fixed name table.
void ReportExceptionToHost(const TExceptionRecord& record) {
    AnsiString text;
    void* address = record.Address;
    if (record.Code == cLanguageException && record.Object) {
        text = record.Object->what();
    } else {
        std::unique_ptr<Exception> mapped;
        try {
            if (ExceptObjProc) mapped.reset(ExceptObjProc(record.Code, record.Address));
        } catch (...) {
            mapped.reset();
        }
        text = mapped ? mapped->Message() : HardwareExceptionName(record.Code);
    }
    // This platform has no crash reporter: the details stay empty.
    Host_SetErrorInfo(AnsiToWide(text), WideString(), address);
}

// Translation and locale fonts ------------------------------------------------------------

bool TranslationManagerActive() { return gTranslationActive; }
int32_t FrameworkLoadDepth() { return gLoadDepth; }
const AnsiString& CurrentTranslationSection() { return Section(); }

void TranslateComponentTree(TComponent* component) {
    // Works without a manager too: the tree is still walked for panel backgrounds and locale
    // fonts, but no text is translated.
    if (!component) return;
    ComPtr<ITranslationManager> manager = TranslationManager();
    ReadComponent(component, component, manager.get());
}

AnsiString TranslateStoredString(TComponent* root, TPersistent* instance, const AnsiString& property,
                                 const AnsiString& value) {
    if (!root) return value;
    // With localized dialogs the text itself is replaced. Otherwise it stays as designed, and for
    // a caption the translation is offered as the control's hint.
    if (Host_GetUseLocalizedDialogs()) {
        ComPtr<ITranslationManager> manager = TranslationManager();
        AnsiString translation;
        // The key joins property and quoted value: the caption Don't save is looked up as
        // Caption.'Don''t save'.
        if (manager && Lookup(manager.get(), property + "." + Quoted(value), translation)) return translation;
        return value;
    }
    if (SameText(property, "Caption")) TranslateHint(instance, "Caption", value);
    return value;
}

// The name and value only form the lookup key; the translation found always goes into the Hint
// property. Without a manager, a writable Hint or a translation, nothing changes.
void TranslateHint(TPersistent* instance, const AnsiString& name, const AnsiString& value) {
    auto* component = dynamic_cast<TComponent*>(instance);
    if (!component) return;
    ComPtr<ITranslationManager> manager = TranslationManager();
    if (!manager) return;
    TPublishedProperties properties;
    component->GetProperties(properties);
    TPublishedProperty* hint = FindProperty(properties, "Hint");
    if (!hint || !hint->SetText) return;
    AnsiString translation;
    if (!Lookup(manager.get(), name + "." + Quoted(value), translation)) return;
    hint->SetText(translation);
    // A hint text alone is not displayed, so showing is switched on for the control.
    if (auto* control = dynamic_cast<TControl*>(component)) control->SetShowHint(true);
}

void ApplyLocaleFontsOnLoad(TComponent* component) {
    if (!component || !gTranslationActive || !Host_GetUseSystemLocaleLanguage()) return;
    // A valid host dialog font takes precedence over locale fonts.
    if (GetHostDialogFont().Valid) return;
    UpdateFontsTree(component);
}

void UpdateFontsTree(TComponent* component) {
    if (!component) return;
    TPublishedProperties properties;
    component->GetProperties(properties);
    for (const TPublishedProperty& p : properties) {
        if (!p.Font) continue;
        LOGFONTA log = p.Font->LogFont();
        // Zero means the host left the font as it is, so no new handle is made for it.
        if (Host_UpdateFont(&log) == 0) continue;
        if (HFONT handle = CreateFontIndirect(log)) p.Font->SetHandle(handle);
    }
    // Follows ownership only; a child control owned by another component is reached through that
    // owner.
    for (int i = 0; i < component->ComponentCount(); ++i) UpdateFontsTree(component->Components(i));
}



// Errors of the system, the framework's lists and invalid operations go to the host's exception
// handler; others are shown in a message of the library's own.
void ReportApplicationException(const std::exception& e) {
    const std::type_info& type = typeid(e);
    bool platformError = dynamic_cast<const EExternal*>(&e) || dynamic_cast<const EHeapException*>(&e) ||
                         dynamic_cast<const EOSError*>(&e) || dynamic_cast<const EResNotFound*>(&e) ||
                         dynamic_cast<const EListError*>(&e) || dynamic_cast<const EStringListError*>(&e) ||
                         dynamic_cast<const EInvalidOperation*>(&e) || dynamic_cast<const EThread*>(&e) ||
                         ClassOrAncestorNamed(type, "EOleError") || ClassOrAncestorNamed(type, "EPTStgException");
    if (platformError) {
        // The text must be stored first, because the handler call below passes no message itself.
        Host_SetErrorInfo(AnsiToWide(e.what()), WideString(), nullptr);
        Host_HandleException(nullptr);
        return;
    }
    ShowErrorMessage(e.what());
}

void InitFrameworkHooks() {
    // A second call returns at once. Without this guard the saved hooks would be overwritten with
    // this library's own, and each would then call itself.
    if (gInitialised) return;
    gInitialised = true;
    // The library's dialogs run in the host's message loop: the window
    // system must never put a frame of its own in their place.
    DisableProcessWindowsGhosting();
    // Application is used below without a test, so it has to exist by the time this returns.
    InitForms();
    if (!InsideDesigner()) {
        // Each hook is saved before it is replaced, as the replacement may be called from then on
        // and relies on the saved one.
        gPreviousColorHook = ColorToStringHook;
        ColorToStringHook = OldColorToCurrent;
        gPreviousInsertHook = InsertControlHook;
        InsertControlHook = InsertedControl;
        gPreviousInsertComponentHook = InsertComponentHook;
        InsertComponentHook = InsertedComponent;
        gPreviousDialogHook = BeforeDialogHook;
        BeforeDialogHook = BeforeCommonDialog;
        gPreviousMessageDialogHook = BeforeMessageDialogHook;
        BeforeMessageDialogHook = BeforeMessageDialog;
        gPreviousFormCreatedHook = FormCreatedHook;
        FormCreatedHook = FormCreated;
        gPreviousFrameCreatedHook = FrameCreatedHook;
        FrameCreatedHook = FrameCreated;
        gPreviousSafeCallHook = SafeCallExceptionHook;
        SafeCallExceptionHook = SafeCallFailed;
        // No earlier value is kept for this hook; DoneFrameworkHooks sets it to null.
        ExceptionHandledHook = ExceptionHandled;
        Application->OnShowHint = HintShown;
        gInstalled = true;
        // The host's preference applies only when this code runs as a library inside another
        // executable.
        if (GetCurrentModuleHandle() != GetModuleHandle(nullptr)) UseLuna = Host_GetPrefUseLuna();
    }
    Application->SetHintWindowClass(NewNoShadowHint);
    InitFormsKey();
    Application->OnException = [](void*, const std::exception& e) { ReportApplicationException(e); };
    bool active = false;
    if (ComPtr<ITranslationManager> manager = TranslationManager())
        if (FAILED(manager->GetActive(active))) active = false;
    // Stays false when there is no manager or its query fails.
    gTranslationActive = active;
    // On system version 5.0 a Shift-JIS default font is not what new fonts
    // get by themselves: they take its character set here.
    OSVERSIONINFO version{};
    // GetVersionEx requires the structure size to be set before the call.
    version.dwOSVersionInfoSize = sizeof version;
    LOGFONT systemFont{};
    if (GetVersionEx(&version) && version.dwMajorVersion == 5 && version.dwMinorVersion == 0 &&
        GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof systemFont, &systemFont) != 0 &&
        systemFont.lfCharSet == SHIFTJIS_CHARSET)
        DefaultFontDesc.Charset = SHIFTJIS_CHARSET;
}

void DoneFrameworkHooks() {
    if (!gInitialised) return;
    // Inside the designer nothing was saved, so restoring would overwrite the hooks in use there
    // with null. Code that hooked in after this library must unhook before it, because the saved
    // values simply replace whatever is set now.
    if (gInstalled) {
        ColorToStringHook = gPreviousColorHook;
        InsertControlHook = gPreviousInsertHook;
        InsertComponentHook = gPreviousInsertComponentHook;
        BeforeDialogHook = gPreviousDialogHook;
        BeforeMessageDialogHook = gPreviousMessageDialogHook;
        FormCreatedHook = gPreviousFormCreatedHook;
        FrameCreatedHook = gPreviousFrameCreatedHook;
        SafeCallExceptionHook = gPreviousSafeCallHook;
        ExceptionHandledHook = nullptr;
        if (Application) Application->OnShowHint = nullptr;
        gInstalled = false;
    }
    if (Application) Application->OnException = nullptr;
    ReleaseHtmlHelpViewer();
    DoneFormThemeData();
    delete gCurrentSection;
    // Reset to null so that Section can allocate a new string if it is called again.
    gCurrentSection = nullptr;
    gTranslationActive = false;
    // Allows InitFrameworkHooks to run anew after a shutdown.
    gInitialised = false;
}

// Stays false inside the designer even after a completed start-up.
bool FrameworkHooksInstalled() { return gInstalled; }
