/*
 * Keeps the texts of numbered panes in memory, along with a stack of saved pane sets and the state
 * of one progress run. Both interfaces write to the same panes: an index of zero or more names a
 * pane, a negative one is a command. Each setter first records its call in the event list and then
 * applies it, so the list also holds calls that changed nothing.
 */
#include "HostStatusBar.h"

#include "HostErrors.h"

namespace host {

void HostStatusBar::SetPane(int32_t pane, const WideString& text) {
    if (text.empty())
        panes_.erase(pane);
    else
        panes_[pane] = text;
}

WideString HostStatusBar::Pane(int32_t pane) const {
    // Looks the pane up with find, since operator[] would add an empty entry and break the rule
    // that empty texts are not kept.
    auto it = panes_.find(pane);
    return it == panes_.end() ? WideString() : it->second;
}

HRESULT HostStatusBar::SetPaneText(int32_t pane, const WideString& text) {
    return HostCall("IStatusBar.SetPaneText", [&] {
        events_.push_back({pane, text});
        SetPane(pane, text);
    });
}

HRESULT HostStatusBar::GetPaneText(int32_t pane, WideString& text) {
    return HostCall("IStatusBar.GetPaneText", [&] { text = Pane(pane); });
}

HRESULT HostStatusBar::StatusBar_SetState(int32_t index, const WideString& text) {
    return HostCall("IGUIManager.StatusBar_SetState", [&] {
        events_.push_back({index, text});
        if (index >= 0) {
            SetPane(index, text);
            return;
        }
        switch (index) {
            case StatusContextHelp:
                ++contextHelp_;
                break;
            case StatusPush:
                // Saves a copy, so the panes stay as shown until the pop: with pane 0 at "A", a
                // push, a set to "B" and a pop give "A" again.
                saved_.push_back(panes_);
                break;
            case StatusPop:
                // A pop without a push leaves the panes as they are.
                if (!saved_.empty()) {
                    panes_ = std::move(saved_.back());
                    saved_.pop_back();
                }
                break;
            case StatusProgressStart:
                progressActive_ = true;
                progressCaption_ = text;
                progressAdvances_ = 0;
                break;
            case StatusProgressStop:
                progressActive_ = false;
                break;
            case StatusProgressStep:
                // Steps outside a run are recorded but not counted. The count outlives the stop
                // and goes back to zero at the next start.
                if (progressActive_) ++progressAdvances_;
                break;
            default:
                break;  // states this host does not know are only recorded
        }
    });
}

HRESULT HostStatusBar::StatusBar_GetState(int32_t index, WideString& text) {
    return HostCall("IGUIManager.StatusBar_GetState", [&] {
        if (index >= 0)
            text = Pane(index);
        else if (index == StatusProgressStart && progressActive_)
            text = progressCaption_;
        else
            text.clear();
    });
}

}  // namespace host
