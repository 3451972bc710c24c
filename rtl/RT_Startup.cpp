#include "RT_Startup.h"

#include <cstdio>
#include <exception>

#include "ExternalForm.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_CodeRedirect.h"
#include "RT_DocumentUtils.h"
#include "RT_PCBProcs.h"
#include "RT_PcbBinding.h"
#include "RT_Runtime.h"
#include "RT_Workspace.h"
#include "Rt_Param.h"
#include "Rt_RecentExpressions.h"
#include "Rt_formsHooks.h"
#include "XPControls.h"

namespace {

bool gStarted = false;
// The library's own steps (start-up and shut-down of QUORIN_LIBRARY_STARTUP).
bool gLibraryStarted = false;

void Report(const char* when, const char* what) {
    std::fprintf(stderr, "%s: %s\n", when, what);
}

}  // namespace

void RtlInitialize() {
    if (gStarted) return;
    gStarted = true;
    InitClientAPIUnit();
    InitClientServerInterfaceUnit();
    InitParamUnit();
    InitRuntimeUnit();
    // The PCB units: the millimetre precision from the host's options, then
    // the host's PCB library, bound once at load (retried on use while it
    // is absent).
    InitPCBProcsUnit();
    InitPcbBindingUnit();
    InitCodeRedirectUnit();
    InitExternalFormUnit();
    InitRecentExpressionsUnit();
    // The control set: its picture formats and the window-DC redirection are
    // in place before any control exists, so a picture loaded first finds
    // its format.
    InitXPControls();
    // The dialog framework's hooks, before any form of the library exists.
    InitFrameworkHooks();
}

void RtlFinalize() {
    if (!gStarted) return;
    gStarted = false;
    // The dialog framework's hooks go first: they lean on the units below.
    DoneFrameworkHooks();
    DoneXPControls();
    FinalizeRecentExpressionsUnit();
    FinalizeDocumentUtilsUnit();
    FinalizeExternalFormUnit();
    FinalizeCodeRedirectUnit();
    FinalizePcbBindingUnit();
    FinalizeRuntimeUnit();
    FinalizeWorkspaceUnit();
    FinalizeParamUnit();
    FinalizeClientAPIUnit();
}

bool RtlStarted() { return gStarted; }

void RunLibraryStartup(TLibraryStep start) noexcept {
    if (gLibraryStarted) return;
    gLibraryStarted = true;
    try {
        RtlInitialize();
        if (start) start();
    } catch (const std::exception& e) {
        Report("Library start-up failed", e.what());
    } catch (...) {
        Report("Library start-up failed", "unknown exception");
    }
}

void RunLibraryShutdown(TLibraryStep stop) noexcept {
    if (!gLibraryStarted) return;
    gLibraryStarted = false;
    try {
        if (stop) stop();
    } catch (const std::exception& e) {
        Report("Library shut-down failed", e.what());
    } catch (...) {
        Report("Library shut-down failed", "unknown exception");
    }
    try {
        RtlFinalize();
    } catch (const std::exception& e) {
        Report("Library shut-down failed", e.what());
    } catch (...) {
        Report("Library shut-down failed", "unknown exception");
    }
}
