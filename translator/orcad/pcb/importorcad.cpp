// Trellis's library: the entry points the PCB editor and the OrCAD import
// wizard bind by name, the description the host shows for it, and the
// start-up that makes the host's main window the owner of its forms.
#include "ComBase.h"
#include "Forms.h"
#include "OrcadEntries.h"
#include "OrcadImporterIntf.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_PcbApi.h"
#include "RT_Startup.h"
#include "UserTranslateForm.h"

namespace {

int gStarted = 0;

void Start() {
    if (gStarted++ > 0) return;
    ComPtr<IClient> client = GetClient();
    HWND window = nullptr;
    if (client && Application && SUCCEEDED(client->GetMainWindowHandle(window))) Application->SetHandle(window);
}

void Stop() {}

// Nothing is thrown across the entry points: a failure answers the failure.
template <class F, class R>
R Guard(F&& f, R failure) noexcept {
    try {
        return f();
    } catch (...) {
        return failure;
    }
}

template <class F>
void GuardVoid(F&& f) noexcept {
    try {
        f();
    } catch (...) {
    }
}

AnsiString Narrow(const WideString& path) { return WideToAnsiString(path); }

}  // namespace

QUORIN_LIBRARY_STARTUP(Start, Stop)

// The file-type description the host shows for the library.
QUORIN_EXPORT const char TrellisModuleDescription[19] = {'|', '|', 'O', 'r', 'c', 'a', 'd', ' ', '(', '*',
                                                                    '.', 'M', 'A', 'X', ')', '|', '|', '|', '\0'};

QUORIN_EXPORT bool RecognisedPCBFile(const PcbShortString* path) {
    return path && Guard([&] { return RecognisedPCBFile(path->Str()); }, false);
}

// The board handle is pointer-sized, as the host's handles are; the second
// text is not used.
QUORIN_EXPORT bool ImportFileIntoPcb(const PcbShortString* path, const PcbShortString*, PcbHandle board) {
    return path && Guard([&] { return ImportFileIntoPcb(path->Str(), board); }, false);
}

QUORIN_EXPORT bool ImportLibraryIntoPcb(const PcbShortString* path, const PcbShortString*) {
    return path && Guard([&] { return ImportLibraryIntoPcb(path->Str()); }, false);
}

// The options dialog over a model, not shown; ImportLibraryComponentList
// frees it.
QUORIN_EXPORT TOrCadTranslateDialog* CreateTranslateDialog(TComponent* owner, TOrcadPCB* model) {
    return Guard([&] { return NewTranslateDialog(owner, model); }, static_cast<TOrCadTranslateDialog*>(nullptr));
}

QUORIN_EXPORT bool RunTranslateDialog(TOrCadTranslateDialog* dialog) {
    return dialog && Guard([&] { return RunTranslateDialog(*dialog); }, false);
}

// The first argument is not used.
QUORIN_EXPORT bool ImportLibraryComponentList(void*, const TStrings* names, TOrCadTranslateDialog* dialog) {
    return Guard(
        [&] {
            std::vector<AnsiString> list;
            if (names)
                for (int i = 0; i < names->GetCount(); ++i) list.push_back(names->Get(i));
            return ImportLibraryComponentList(list, dialog);
        },
        false);
}

QUORIN_EXPORT TOrcadPCB* TrellisPcbData(const char* path) {
    return path ? Guard([&] { return LoadPcbData(path).release(); },
                        static_cast<TOrcadPCB*>(nullptr))
                : nullptr;
}

// Gives back a model that TrellisPcbData handed out.
QUORIN_EXPORT void TrellisFreePcbData(TOrcadPCB* model) { GuardVoid([&] { delete model; }); }

QUORIN_EXPORT bool IsValidMAX(const WideString& path) {
    return Guard([&] { return IsValidOrcadFile(Narrow(path), ".MAX"); }, false);
}

QUORIN_EXPORT bool IsValidLLB(const WideString& path) {
    return Guard([&] { return IsValidOrcadFile(Narrow(path), ".LLB"); }, false);
}

QUORIN_EXPORT bool AnalyzeMAX(const WideString& path, IHandler_Status* status, ILayerMap* layerMap,
                              IStringsWrapper* names) {
    return Guard(
        [&] {
            if (!IsValidOrcadFile(Narrow(path), ".MAX")) return false;
            AnalyzeOrcadFile(Narrow(path), "PCB", status, layerMap, names);
            return true;
        },
        false);
}

QUORIN_EXPORT bool AnalyzeLLB(const WideString& path, IHandler_Status* status, ILayerMap* layerMap,
                              IStringsWrapper* names) {
    return Guard(
        [&] {
            if (!IsValidOrcadFile(Narrow(path), ".LLB")) return false;
            AnalyzeOrcadFile(Narrow(path), "PCBLIB", status, layerMap, names);
            return true;
        },
        false);
}

// A failure that ends the import early is the log's first error.
QUORIN_EXPORT void ImportMAX(const WideString& path, IOrcadImporterOption* options, ILayerMap* layerMap,
                             IHandler_Status* status, ILogSection* log, const WideString& folder, IProject* project) {
    try {
        if (!IsValidOrcadFile(Narrow(path), ".MAX")) return;
        ImportBoardFile(Narrow(path), options, layerMap, status, log, Narrow(folder), project);
    } catch (const std::exception& e) {
        if (log) GuardVoid([&] { log->AddText(cLogError, AnsiToWide(e.what())); });
    } catch (...) {
    }
}

QUORIN_EXPORT void ImportLLB(const WideString& path, IOrcadImporterOption* options, ILayerMap* layerMap,
                             IHandler_Status* status, ILogSection* log, const WideString& folder, IProject* project) {
    try {
        if (!IsValidOrcadFile(Narrow(path), ".LLB")) return;
        ImportLibraryFile(Narrow(path), options, layerMap, status, log, Narrow(folder), project);
    } catch (const std::exception& e) {
        if (log) GuardVoid([&] { log->AddText(cLogError, AnsiToWide(e.what())); });
    } catch (...) {
    }
}
