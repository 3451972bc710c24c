// The host's status bar: pane texts, push and pop, and a percent progress bar
// driven by item counts. The only road from the system to the status bar.
#pragma once

#include <cstdint>

#include "WinStrings.h"

// Status-bar states of the host's user-interface manager: positive indices
// are text panes, negative ones commands.
constexpr int32_t cStatusBarContextHelp = -1;
constexpr int32_t cStatusBarPush = -3;
constexpr int32_t cStatusBarPop = -4;
constexpr int32_t cStatusBarProgressBegin = -5;
constexpr int32_t cStatusBarProgressEnd = -6;
constexpr int32_t cStatusBarProgressStep = -7;

// Without a client these do nothing (reads answer an empty text); a failure of
// the host's manager raises.
void StatusBarSetState(int32_t index, const WideString& text = WideString());
WideString StatusBarGetState(int32_t index);
void StatusBarReset();
void StatusBarPush();
void StatusBarPop();

// Progress in whole percent of total items: the host advances its bar by one
// percent per step state sent.
void BeginStatusBarProgress(const AnsiString& caption, int32_t total);
void EndStatusBarProgress();
void StepStatusBarProgress();
void StepStatusBarProgressBy(int32_t count);

// The library's progress counters, for those who need to look.
struct TStatusBarProgress {
    int32_t Total = 0;
    int32_t Position = 0;
    int32_t Percent = 0;
    bool Active = false;
};
const TStatusBarProgress& StatusBarProgress();
