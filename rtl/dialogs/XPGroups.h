// The control set's group box: a captioned frame that groups child
// controls; its caption's mnemonic moves the focus into the group, and its
// enabled state is passed on to the children's drawing.
#pragma once

#include "XPDialogControl.h"

class TXPCustomGroupBox : public TXPDialogControl {
public:
    explicit TXPCustomGroupBox(TComponent* owner);

protected:
    void WndProc(TMessage& message) override;
    void CreateParams(TCreateParams& params) override;
    void AdjustClientRect(TRect& rect) override;
    void Paint() override;

private:
    int CaptionHeight();
    void SelectFirstChild();
    // The visual styles' group-box element with the caption cut out of its frame.
    void PaintThemed(HDC dc);
};

class TXPGroupBox : public TXPCustomGroupBox {
public:
    using TXPCustomGroupBox::TXPCustomGroupBox;
};
