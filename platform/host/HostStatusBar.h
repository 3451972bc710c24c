// The host's status bar and the user-interface manager's numbered states.
#pragma once

#include <map>
#include <vector>

#include "HostApi.h"

namespace host {

// Indices of the user-interface manager's set-state commands.
enum StatusCommand : int32_t {
    // Commands are negative because zero and up are pane numbers. The value -2 has no name here,
    // so a call with it is only recorded.
    StatusContextHelp = -1,
    StatusPush = -3,
    StatusPop = -4,
    StatusProgressStart = -5,
    StatusProgressStop = -6,
    StatusProgressStep = -7,
};

class HostStatusBar : public IStatusBar, public IGUIManager, public ComRefCount {
public:
    QUORIN_IUNKNOWN_IMPL(IStatusBar, IGUIManager)

    // IStatusBar
    HRESULT SetPaneText(int32_t pane, const WideString& text) override;
    HRESULT GetPaneText(int32_t pane, WideString& text) override;
    // IGUIManager
    HRESULT StatusBar_SetState(int32_t index, const WideString& text) override;
    HRESULT StatusBar_GetState(int32_t index, WideString& text) override;

    WideString Pane(int32_t pane) const;
    // Returns a copy, which later calls do not change, whereas the reference from Events follows
    // the live list and is emptied by ClearEvents.
    std::map<int32_t, WideString> Panes() const { return panes_; }
    const std::vector<StatusEvent>& Events() const { return events_; }
    void ClearEvents() { events_.clear(); }
    bool ProgressActive() const { return progressActive_; }
    const WideString& ProgressCaption() const { return progressCaption_; }
    int32_t ProgressAdvances() const { return progressAdvances_; }
    int32_t ContextHelpCount() const { return contextHelp_; }
    size_t SavedDepth() const { return saved_.size(); }

private:
    // Changes the pane without recording an event; the callers do that. An empty text removes the
    // pane.
    void SetPane(int32_t pane, const WideString& text);

    std::map<int32_t, WideString> panes_;  // empty texts are not kept
    // The newest set is at the back, where a pop takes it. Only panes are saved, not the progress
    // state.
    std::vector<std::map<int32_t, WideString>> saved_;
    // Grows with each setter call until ClearEvents.
    std::vector<StatusEvent> events_;
    bool progressActive_ = false;
    WideString progressCaption_;
    // Counts the steps of the current run, or of the last one once it has stopped.
    int32_t progressAdvances_ = 0;
    int32_t contextHelp_ = 0;
};

}  // namespace host
