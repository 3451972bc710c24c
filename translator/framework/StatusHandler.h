// Status handlers: where a long step shows what it does and how far it got.
//
// TStatusHandler keeps the state only (three texts with a stack of saved
// texts, and one progress run of a total and a position).
// TZYPStatusBarHandler forwards everything to the host's status bar.
//
// The handler's virtual operations are the interface's own methods (plus the
// total and position accessors, which are not on the interface), so a
// subclass overrides them with the same signature. Each answers 0, or
// 0x8000FFFF when something raised inside it. Handlers are held as
// IHandler_Status only; reference counting frees them.
#pragma once

#include <cstdint>

#include "Classes.h"
#include "RT_Importer.h"

class TStatusHandler : public IHandler_Status, public ComRefCount {
public:
    TStatusHandler() = default;
    QUORIN_IUNKNOWN_IMPL(IHandler_Status)

    HRESULT GetText1(WideString& text) override;   // 0
    HRESULT GetText2(WideString& text) override;   // 1
    HRESULT GetText3(WideString& text) override;   // 2
    // Total and position of the run; 0 while no run is active.
    virtual HRESULT GetProgressTotal(int32_t& total);        // 3
    virtual HRESULT GetProgressPosition(int32_t& position);  // 4
    HRESULT SetText1(const WideString& text) override;  // 5
    HRESULT SetText2(const WideString& text) override;  // 6
    HRESULT SetText3(const WideString& text) override;  // 7
    // Only while a run is active.
    virtual HRESULT SetProgressTotal(int32_t total);        // 8
    virtual HRESULT SetProgressPosition(int32_t position);  // 9
    // Saves the three texts (read through the getters).
    HRESULT PushTexts() override;  // 10
    // Restores the last saved texts through the setters; nothing saved:
    // nothing happens.
    HRESULT PopTexts() override;  // 11
    // A run already active is neither restarted nor nested.
    HRESULT StartProgress(int32_t total) override;  // 12
    // Moves the position by delta (any integer; not bounded by the total).
    HRESULT StepProgress(int32_t delta) override;  // 13
    // Moves the position to the total and ends the run.
    HRESULT FinishProgress() override;  // 14

    bool IsActive() const { return Active; }
    int32_t PushedCount() const { return Text1Stack.Count(); }

protected:
    bool Active = false;
    TStringList Text1Stack;
    TStringList Text2Stack;
    TStringList Text3Stack;
    AnsiString Text1;
    AnsiString Text2;
    AnsiString Text3;
    int32_t Total = 0;
    int32_t Position = 0;
};

// Shows the state in a wizard page's label and progress bar (neither owned).
// The label reads "text 1", line feed and carriage return, "text 2", the
// same, "text 3"; the bar always shows thousandths of the run, whatever its
// total, and is repainted only when that changes by at least one. Both
// controls are repainted at once, which is what makes progress visible while
// a long import runs without returning to the message loop.
//
// The controls are template parameters: the label needs SetCaption and
// Repaint, the bar Min, Max, SetMin, SetMax, Position, SetPosition and
// Repaint (the control set's progress bar).
template <class Label, class ProgressBar>
class TProgressBarHandlerT : public TStatusHandler {
public:
    TProgressBarHandlerT(Label* label, ProgressBar* progressBar) : label_(label), bar_(progressBar) {
        if (label_) label_->SetCaption(AnsiString());
        if (bar_) {
            bar_->SetMin(0);
            bar_->SetMax(1000);
        }
    }

    HRESULT SetText1(const WideString& text) override { return AndThen(TStatusHandler::SetText1(text), [&] { RefreshLabel(); }); }
    HRESULT SetText2(const WideString& text) override { return AndThen(TStatusHandler::SetText2(text), [&] { RefreshLabel(); }); }
    HRESULT SetText3(const WideString& text) override { return AndThen(TStatusHandler::SetText3(text), [&] { RefreshLabel(); }); }
    HRESULT SetProgressTotal(int32_t total) override {
        return AndThen(TStatusHandler::SetProgressTotal(total), [&] { RefreshBar(); });
    }
    HRESULT SetProgressPosition(int32_t position) override {
        return AndThen(TStatusHandler::SetProgressPosition(position), [&] { RefreshBar(); });
    }
    HRESULT StartProgress(int32_t total) override {
        return AndThen(TStatusHandler::StartProgress(total), [&] { RefreshBar(); });
    }
    HRESULT FinishProgress() override { return AndThen(TStatusHandler::FinishProgress(), [&] { RefreshBar(); }); }

    void RefreshLabel() {
        if (!label_) return;
        label_->SetCaption(Text1 + "\n\r" + Text2 + "\n\r" + Text3);
        label_->Repaint();
    }

    void RefreshBar() {
        if (!Active || !bar_) return;
        const int64_t range = static_cast<int64_t>(bar_->Max()) - bar_->Min();
        const int64_t shown =
            range == 0 ? 0 : Thousandths(static_cast<long double>(bar_->Position()) - bar_->Min(), range);
        int32_t total = 0, position = 0;
        OleCheck(GetProgressTotal(total));
        OleCheck(GetProgressPosition(position));
        const int64_t wanted = total < 1 ? 0 : Thousandths(position, total);
        if (shown != wanted) {
            bar_->SetPosition(static_cast<int32_t>(wanted));
            bar_->Repaint();
        }
    }

private:
    // round(value x 1000 / range), halves to even, within 0..1000.
    static int64_t Thousandths(long double value, long double range) {
        const int64_t r = Round(value * 1000.0L / range);
        return r < 0 ? 0 : r > 1000 ? 1000 : r;
    }
    template <class F>
    static HRESULT AndThen(HRESULT first, F&& then) {
        if (FAILED(first)) return first;
        return SafeCall(then);
    }

    Label* label_;
    ProgressBar* bar_;
};

// The handler of the wizards' analysis and output pages: over a page's label
// and the control set's progress bar (StdCtrls.h and XPProgress.h give the
// controls).
class TCustomLabel;
class TXPProgressBar;
using TProgressBarHandler = TProgressBarHandlerT<TCustomLabel, TXPProgressBar>;
ComPtr<IHandler_Status> NewProgressBarHandler(TCustomLabel* label, TXPProgressBar* progressBar);

// Forwards to the host status bar: texts are panes 1, 2 and 3; push and pop
// save and restore the bar; the progress run is the bar's percent progress.
// Without a host client nothing happens and the texts read empty.
class TZYPStatusBarHandler : public IHandler_Status, public ComRefCount {
public:
    TZYPStatusBarHandler() = default;
    QUORIN_IUNKNOWN_IMPL(IHandler_Status)

    HRESULT GetText1(WideString& text) override;
    HRESULT GetText2(WideString& text) override;
    HRESULT GetText3(WideString& text) override;
    HRESULT SetText1(const WideString& text) override;
    HRESULT SetText2(const WideString& text) override;
    HRESULT SetText3(const WideString& text) override;
    HRESULT PushTexts() override;
    HRESULT PopTexts() override;
    HRESULT StartProgress(int32_t total) override;
    HRESULT StepProgress(int32_t delta) override;
    HRESULT FinishProgress() override;
};

// New handlers, held by the caller's reference.
ComPtr<IHandler_Status> NewStatusHandler();
ComPtr<IHandler_Status> NewStatusBarHandler();
