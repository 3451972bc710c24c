// Dialog help: the topic tables that ship next to the help files, the lookup
// rules, and the ways help is shown (the host's help processes, the HTML
// help viewer, popup help).
#include <cstdint>
#include <memory>

#include "DynLib.h"
#include "RT_ClientAPI.h"
#include "RT_HelpLinks.h"
#include "RT_Runtime.h"
#include "Rt_formsDialogs.h"
#include "Rt_formsHost.h"
#include "SysUtils.h"

namespace {

// A local static is built on first use, so requests can be recorded whatever the order of static
// construction.
std::vector<THelpRequest>& Requests() {
    static std::vector<THelpRequest> requests;
    return requests;
}

void Record(const char* kind, const AnsiString& file, const AnsiString& topic) {
    Requests().push_back(THelpRequest{kind, file, topic});
}

HMODULE gHtmlHelpViewer = nullptr;
// Set even when loading fails, so a missing viewer is not searched for at each call.
bool gHtmlHelpViewerTried = false;

using THtmlHelpA = intptr_t (*)(HWND window, const char* file, unsigned command, uintptr_t data);

}  // namespace

// Returns the live list: recording or clearing invalidates references to its entries.
const std::vector<THelpRequest>& HelpRequests() { return Requests(); }
void ClearHelpRequests() { Requests().clear(); }

AnsiString HelpFileName() {
    AnsiString module = ExtractFileName(GetModuleFileName(GetCurrentModuleHandle()));
    return ResolveInstallFile(ChangeFileExt(module, ".chm"));
}

// Builds the name from the module's: tools.chm gives toolswth.hlp in the same folder.
AnsiString PopupHelpFileName() { return ChangeFileExt(HelpFileName(), "") + "wth.hlp"; }

// Reads lines of the form key=number or key=number,reference. Both lists are emptied first, so a
// missing or unreadable file leaves them empty, and LookupTopic tries again next time.
void LoadTopicTable(const AnsiString& idFile, TStringList& table, TStringList& names) {
    table.Clear();
    names.Clear();
    if (!FileExists(idFile)) return;
    TStringList lines;
    try {
        lines.LoadFromFile(idFile);
    } catch (const std::exception&) {
        return;
    }
    for (int i = 0; i < lines.Count(); ++i) {
        const AnsiString& line = lines.Strings(i);
        size_t eq = line.find('=');
        if (eq == AnsiString::npos) continue;
        AnsiString key = Trim(line.substr(0, eq)), value = line.substr(eq + 1);
        size_t comma = value.find(',');
        intptr_t number;
        if (comma != AnsiString::npos) {
            // A reference is stored as the complement of its index in names, which is always
            // negative: index 0 becomes -1 and index 3 becomes -4. The number before the comma is
            // not used.
            number = ~static_cast<intptr_t>(names.Add(Trim(value.substr(comma + 1))));
        } else {
            number = StrToIntDef(Trim(value), 0);
        }
        table.AddObject(key, reinterpret_cast<void*>(number));
    }
    if (table.Count() > 0) {
        // Sorting waits until all lines are in, and case sensitivity is set before it, so that the
        // order matches the comparison used by Find. The names list must keep its order, as the
        // stored indexes point into it.
        table.SetCaseSensitive(false);
        table.SetSorted(true);
    }
}

// Returns the context number, or 0 when nothing is found. A filled table is not reloaded for
// another helpFile, so each table must be kept to one file.
int LookupTopic(const AnsiString& key, const AnsiString& prefix, AnsiString& topic, TStringList& names,
                TStringList& table, AnsiString& helpFile) {
    if (table.Count() == 0) LoadTopicTable(ChangeFileExt(helpFile, ".id"), table, names);
    AnsiString k = prefix.empty() ? key : "Dlg_" + prefix + "_" + key;
    // The topic is set before the search, so the caller gets the key as topic even on failure.
    topic = k;
    int index = -1;
    if (table.Count() == 0 || !table.Find(k, index)) return 0;
    intptr_t value = reinterpret_cast<intptr_t>(table.Objects(index));
    if (value >= 0) return static_cast<int>(value);
    // Undoes the complement: -4 gives index 3 in names.
    intptr_t reference = ~value;
    if (reference >= names.Count()) return 0;
    return ResolveTopicReference(names.Strings(static_cast<int>(reference)), topic, helpFile);
}

int ResolveTopicReference(const AnsiString& reference, AnsiString& topic, AnsiString& helpFile) {
    AnsiString module = GetHostModuleForTopic(reference);
    if (module.empty()) return 0;
    AnsiString file = ResolveInstallFile(ChangeFileExt(ExtractFileName(module), ".chm"));
    // The caller's file is switched to the module's help file even if that file turns out not to
    // exist.
    helpFile = file;
    if (!FileExists(file)) return 0;
    // Fresh local tables keep the other module's topics out of the caller's; they are read anew at
    // each call.
    TStringList table, names;
    // Table keys use an underscore where references use a colon, so tools:Options is looked up as
    // tools_Options.
    return LookupTopic(StringReplace(reference, ":", "_", rfReplaceAll), "", topic, names, table, helpFile);
}

void ShowDynamicHelpFor(TFormWithHelp* form, TControl* control) {
    if (!form) return;
    AnsiString file, topic;
    // A control without a topic leaves the help shown so far untouched.
    if (form->GetHelpTopic(control, file, topic) != 0) ShowHtmlTopic(ChangeFileExt(file, ".chm"), topic, true);
}

// Turns topic Dlg_Options into page /Dlg_Options.htm and the address file.chm::/Dlg_Options.htm.
// The request is recorded first, then goes to dynamic help, the host's integrated help or
// HtmlHelpCall.
void ShowHtmlTopic(const AnsiString& helpFile, const AnsiString& topic, bool dynamic) {
    AnsiString page = ChangeFileExt(topic, ".htm");
    if (page.empty() || page[0] != '/') page = "/" + page;
    AnsiString file = ChangeFileExt(helpFile, ".chm");
    if (ExtractFilePath(file).empty()) file = ResolveInstallFile(file);
    AnsiString address = file + "::" + page;
    Record(dynamic ? "dynamic" : "html", file, page);
    if (dynamic) {
        ShowDynamicHelp(address, false);
    } else if (Host_GetIntegratedHelpSystem()) {
        OpenHelpAddress(AnsiToWide(address));
    } else {
        HtmlHelpCall(Application ? Application->Handle() : nullptr, file, 0, page);
    }
}

void ShowDynamicHelp(const AnsiString& address, bool force) {
    RunHostProcess("HelpAdvisor:ShowDynamicHelp", (force ? "ForceUpdate=True|Address=" : "Address=") + address);
}

int HtmlHelpCall(HWND window, const AnsiString& helpFile, int command, const AnsiString& data) {
    // Command 0 does not reach the viewer: it opens the host's panel and forces an update there. A
    // caller who wants the viewer's own command 0 passes -1, which is mapped just below.
    if (command == 0) {
        RunHostProcess("Client:CustomizeResources", "ObjectKind=Panel|Action=Show|Id=KnowledgeCenter");
        ShowDynamicHelp(helpFile + "::" + data, true);
        return 0;
    }
    if (command == -1) command = 0;
    if (!gHtmlHelpViewerTried) {
        gHtmlHelpViewerTried = true;
        gHtmlHelpViewer = LoadLibrary("HHCtrl.ocx");
    }
    auto entry = gHtmlHelpViewer ? reinterpret_cast<THtmlHelpA>(GetProcAddress(gHtmlHelpViewer, "HtmlHelpA")) : nullptr;
    // A missing library and a missing entry point both give -1.
    if (!entry) return -1;
    return static_cast<int>(entry(window, helpFile.c_str(), static_cast<unsigned>(command),
                                  reinterpret_cast<uintptr_t>(data.c_str())));
}

void ReleaseHtmlHelpViewer() {
    if (gHtmlHelpViewer) FreeLibrary(gHtmlHelpViewer);
    gHtmlHelpViewer = nullptr;
    // Lets a later call load the viewer again after release.
    gHtmlHelpViewerTried = false;
}

void ShowPopupHelp(HWND, const TPoint&, const AnsiString& helpFile, int context) {
    // The host's preference is switched off only while the request is handled, then put back to
    // the value read here.
    bool hide = Host_GetPrefHideFloatingPanels();
    Host_SetPrefHideFloatingPanels(false);
    // No popup help viewer exists on this platform: the request is recorded.
    Record("popup", helpFile, IntToStr(context));
    if (Application) Application->ProcessMessages();
    Host_SetPrefHideFloatingPanels(hide);
}
