/*
 * Sends numbered states to the host's status bar through a GUI manager fetched anew on each call,
 * and keeps one shared progress record that turns item counts into one-percent steps. A run starts
 * with a push and a caption and finishes with the end state and a pop; stepping outside a run does
 * nothing.
 */
#include "Rt_forms.h"

#include <cmath>

#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"

namespace {

TStatusBarProgress gProgress;

}  // namespace

void StatusBarSetState(int32_t index, const WideString& text) {
    ComPtr<IClient> client = GetClient();
    if (!client) return;
    ComPtr<IGUIManager> manager = ComFetch<IGUIManager>([&](IGUIManager*& m) { return client->GetGUIManager(m); });
    if (manager) OleCheck(manager->StatusBar_SetState(index, text));
}

WideString StatusBarGetState(int32_t index) {
    WideString text;
    ComPtr<IClient> client = GetClient();
    if (!client) return text;
    ComPtr<IGUIManager> manager = ComFetch<IGUIManager>([&](IGUIManager*& m) { return client->GetGUIManager(m); });
    if (manager) OleCheck(manager->StatusBar_GetState(index, text));
    return text;
}

void StatusBarReset() { StatusBarSetState(cStatusBarContextHelp); }
void StatusBarPush() { StatusBarSetState(cStatusBarPush); }
void StatusBarPop() { StatusBarSetState(cStatusBarPop); }

void BeginStatusBarProgress(const AnsiString& caption, int32_t total) {
    StatusBarPush();
    StatusBarSetState(cStatusBarProgressBegin, AnsiToWide(caption));
    gProgress.Total = total;
    gProgress.Position = 0;
    gProgress.Percent = 0;
    gProgress.Active = true;
}

void StepStatusBarProgress() {
    if (!gProgress.Active) return;
    ++gProgress.Position;
    // Stays at 100 for a Total of zero, so the first step fills the bar without a division.
    int32_t percent = 100;
    if (gProgress.Total != 0) {
        // Nearest integer, an exact half to the even neighbour.
        double exact = static_cast<double>(gProgress.Position) * 100.0 / gProgress.Total;
        percent = static_cast<int32_t>(std::nearbyint(exact));
    }
    if (percent > 100) percent = 100;
    // With a Total of 3, successive items round to 33, 67 and 100 and send 33, 34 and 33 steps.
    for (int32_t gained = percent - gProgress.Percent; gained > 0; --gained)
        StatusBarSetState(cStatusBarProgressStep);
    gProgress.Percent = percent;
}

void StepStatusBarProgressBy(int32_t count) {
    if (!gProgress.Active) return;
    // The call below adds the remaining one, so a count of 5 adds 4 here.
    gProgress.Position += count - 1;
    StepStatusBarProgress();
}

void EndStatusBarProgress() {
    // Keeps a repeated end from popping twice for one push.
    if (!gProgress.Active) return;
    StatusBarSetState(cStatusBarProgressEnd);
    StatusBarPop();
    gProgress.Active = false;
}

const TStatusBarProgress& StatusBarProgress() { return gProgress; }
