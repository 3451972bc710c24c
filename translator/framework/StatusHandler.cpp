/*
 * Implements the status handlers that receive the texts and progress of long steps. TStatusHandler
 * keeps everything in memory: three current texts, three stacks that move in step, and a progress
 * total and position that count only while Active is set. TZYPStatusBarHandler keeps no such state
 * in its methods here and forwards each call to the status bar functions. The factory functions at
 * the end hand either of them, or a progress bar handler, to callers as a plain IHandler_Status.
 */
#include "StatusHandler.h"

#include "Rt_forms.h"
#include "StdCtrls.h"
#include "XPProgress.h"

// ---------------------------------------------------------------------------
// TStatusHandler

HRESULT TStatusHandler::GetText1(WideString& text) {
    // Cleared outside SafeCall, so the caller gets an empty text and no leftover if the conversion
    // fails.
    text.clear();
    return SafeCall([&] { text = AnsiToWide(Text1); });
}

HRESULT TStatusHandler::GetText2(WideString& text) {
    text.clear();
    return SafeCall([&] { text = AnsiToWide(Text2); });
}

HRESULT TStatusHandler::GetText3(WideString& text) {
    text.clear();
    return SafeCall([&] { text = AnsiToWide(Text3); });
}

HRESULT TStatusHandler::GetProgressTotal(int32_t& total) {
    // Reads as 0 outside a running progress, even though the field itself keeps its last value.
    total = Active ? Total : 0;
    return S_OK;
}

HRESULT TStatusHandler::GetProgressPosition(int32_t& position) {
    position = Active ? Position : 0;
    return S_OK;
}

HRESULT TStatusHandler::SetText1(const WideString& text) {
    return SafeCall([&] { Text1 = WideToAnsiString(text); });
}

HRESULT TStatusHandler::SetText2(const WideString& text) {
    return SafeCall([&] { Text2 = WideToAnsiString(text); });
}

HRESULT TStatusHandler::SetText3(const WideString& text) {
    return SafeCall([&] { Text3 = WideToAnsiString(text); });
}

HRESULT TStatusHandler::SetProgressTotal(int32_t total) {
    // Ignored while no progress is running, yet still answered with S_OK. StartProgress and
    // FinishProgress have to order their steps around this.
    if (Active) Total = total;
    return S_OK;
}

HRESULT TStatusHandler::SetProgressPosition(int32_t position) {
    if (Active) Position = position;
    return S_OK;
}

HRESULT TStatusHandler::PushTexts() {
    return SafeCall([&] {
        // All three texts are read before the first one is stacked, so a getter that fails leaves
        // the stacks at equal depth. OleCheck turns such a failure into an exception, which ends
        // the steps inside SafeCall.
        WideString t1, t2, t3;
        OleCheck(GetText1(t1));
        OleCheck(GetText2(t2));
        OleCheck(GetText3(t3));
        Text1Stack.Add(WideToAnsiString(t1));
        Text2Stack.Add(WideToAnsiString(t2));
        Text3Stack.Add(WideToAnsiString(t3));
    });
}

HRESULT TStatusHandler::PopTexts() {
    return SafeCall([&] {
        // Checking one stack is enough because the three grow and shrink together. A pop without a
        // matching push changes nothing.
        if (Text1Stack.Count() == 0) return;
        const int last = Text1Stack.Count() - 1;
        OleCheck(SetText1(AnsiToWide(Text1Stack.Strings(last))));
        OleCheck(SetText2(AnsiToWide(Text2Stack.Strings(last))));
        OleCheck(SetText3(AnsiToWide(Text3Stack.Strings(last))));
        // Entries are dropped only after all three texts are restored, so a setter that fails
        // leaves the stacks as they were.
        Text1Stack.Delete(last);
        Text2Stack.Delete(last);
        Text3Stack.Delete(last);
    });
}

HRESULT TStatusHandler::StartProgress(int32_t total) {
    return SafeCall([&] {
        // A start during a running progress is ignored, and the first total and position stay in
        // force.
        if (Active) return;
        // Must come before the two setters, which do nothing while Active is false.
        Active = true;
        OleCheck(SetProgressTotal(total));
        OleCheck(SetProgressPosition(0));
    });
}

HRESULT TStatusHandler::StepProgress(int32_t delta) {
    return SafeCall([&] {
        if (!Active) return;
        int32_t position = 0;
        // Steps add up from the current position without being limited to the total: with a total
        // of 10, steps of 4 and 3 give 7, and a further 5 gives 12.
        OleCheck(GetProgressPosition(position));
        // Wraps like the 32-bit addition it stands for instead of overflowing.
        OleCheck(SetProgressPosition(static_cast<int32_t>(static_cast<uint32_t>(position) + static_cast<uint32_t>(delta))));
    });
}

HRESULT TStatusHandler::FinishProgress() {
    return SafeCall([&] {
        if (!Active) return;
        int32_t total = 0;
        OleCheck(GetProgressTotal(total));
        // Fills the progress to its end, say from 7 to 10 of 10, while Active still lets the
        // setter through. Once Active is cleared, both getters read 0.
        OleCheck(SetProgressPosition(total));
        Active = false;
    });
}

// ---------------------------------------------------------------------------
// TZYPStatusBarHandler

HRESULT TZYPStatusBarHandler::GetText1(WideString& text) {
    text.clear();
    // The numbers 1 to 3 select the status bar's text, matching the number in the method's name
    // for getters and setters alike.
    return SafeCall([&] { text = StatusBarGetState(1); });
}

HRESULT TZYPStatusBarHandler::GetText2(WideString& text) {
    text.clear();
    return SafeCall([&] { text = StatusBarGetState(2); });
}

HRESULT TZYPStatusBarHandler::GetText3(WideString& text) {
    text.clear();
    return SafeCall([&] { text = StatusBarGetState(3); });
}

HRESULT TZYPStatusBarHandler::SetText1(const WideString& text) {
    return SafeCall([&] { StatusBarSetState(1, text); });
}

HRESULT TZYPStatusBarHandler::SetText2(const WideString& text) {
    return SafeCall([&] { StatusBarSetState(2, text); });
}

HRESULT TZYPStatusBarHandler::SetText3(const WideString& text) {
    return SafeCall([&] { StatusBarSetState(3, text); });
}

HRESULT TZYPStatusBarHandler::PushTexts() {
    // The saved texts live with the status bar, not in this object, so the stacks of
    // TStatusHandler play no part here.
    return SafeCall([&] { StatusBarPush(); });
}

HRESULT TZYPStatusBarHandler::PopTexts() {
    return SafeCall([&] { StatusBarPop(); });
}

HRESULT TZYPStatusBarHandler::StartProgress(int32_t total) {
    return SafeCall([&] { BeginStatusBarProgress(AnsiString(), total); });
}

HRESULT TZYPStatusBarHandler::StepProgress(int32_t delta) {
    return SafeCall([&] { StepStatusBarProgressBy(delta); });
}

HRESULT TZYPStatusBarHandler::FinishProgress() {
    return SafeCall([&] { EndStatusBarProgress(); });
}

// ---------------------------------------------------------------------------

ComPtr<IHandler_Status> NewStatusHandler() { return ComPtr<IHandler_Status>(new TStatusHandler); }

ComPtr<IHandler_Status> NewStatusBarHandler() { return ComPtr<IHandler_Status>(new TZYPStatusBarHandler); }

// Explicit instantiation: the template's members for this pair of controls are generated here,
// where the headers of both controls are included.
template class TProgressBarHandlerT<TCustomLabel, TXPProgressBar>;

ComPtr<IHandler_Status> NewProgressBarHandler(TCustomLabel* label, TXPProgressBar* progressBar) {
    return ComPtr<IHandler_Status>(new TProgressBarHandler(label, progressBar));
}
