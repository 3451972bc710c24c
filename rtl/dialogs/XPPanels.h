// The control set's container panel: one Kind selects how its background is
// drawn (raised face, bitmap, gradient with an optional top shadow, flat
// colour with chosen border lines, a title band on a wavy background, or a
// wavy shading). It holds child controls and can show its parent through.
#pragma once

#include <memory>

#include "Graphics.h"
#include "XPDialogControl.h"

enum TXPExtPanelKind {
    epkBackground,
    epkBitmap,
    epkGradient,
    epkSimple,
    epkMSMoney,
    epkWavy,
    epkGradientWithBitmap,
    epkVerticalWavy
};
enum TGradientPanelStyle { gsLeftToRight, gsTopToBottom, gsTopShadow };

// The lightness of row (or column) i of n of a wavy background.
int WaveLightness(int lightness, int i, int n);

class TXPCustomExtPanel : public TXPDialogControl {
public:
    explicit TXPCustomExtPanel(TComponent* owner);
    ~TXPCustomExtPanel() override;

    TXPExtPanelKind Kind() const { return kind_; }
    void SetKind(TXPExtPanelKind v);
    TColor BeginColor() const { return beginColor_; }
    void SetBeginColor(TColor v) { SetFor(beginColor_, v, GradientKinds()); }
    TColor EndColor() const { return endColor_; }
    void SetEndColor(TColor v) { SetFor(endColor_, v, GradientKinds()); }
    TGradientPanelStyle GradientStyle() const { return gradientStyle_; }
    void SetGradientStyle(TGradientPanelStyle v);
    TColor BorderColor() const { return borderColor_; }
    void SetBorderColor(TColor v) { SetFor(borderColor_, v, kind_ == epkSimple); }
    bool ShowBorder() const { return showBorder_; }
    void SetShowBorder(bool v) { SetFor(showBorder_, v, kind_ == epkSimple); }
    bool ShowTop() const { return showTop_; }
    void SetShowTop(bool v) { SetFor(showTop_, v, true); }
    bool ShowBottom() const { return showBottom_; }
    void SetShowBottom(bool v) { SetFor(showBottom_, v, kind_ == epkSimple); }
    bool ShowLeft() const { return showLeft_; }
    void SetShowLeft(bool v) { SetFor(showLeft_, v, kind_ == epkSimple); }
    bool ShowRight() const { return showRight_; }
    void SetShowRight(bool v) { SetFor(showRight_, v, kind_ == epkSimple); }
    TBitmap* Bitmap() { return bitmap_.get(); }
    void SetBitmap(TGraphic* picture);
    TAlignment BitmapAlignment() const { return bitmapAlignment_; }
    void SetBitmapAlignment(TAlignment v);
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout v);
    bool Stretch() const { return stretch_; }
    void SetStretch(bool v);
    bool BitmapTransparent() const { return bitmapTransparent_; }
    void SetBitmapTransparent(bool v);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v);
    bool UseDefaultColor() const { return useDefaultColor_; }
    void SetUseDefaultColor(bool v);
    int PanelBorderWidth() const { return borderWidth_; }
    void SetPanelBorderWidth(int v);
    void Loaded() override;

    TNotifyEvent OnPaint;

protected:
    void WndProc(TMessage& message) override;
    void AdjustClientRect(TRect& rect) override;
    void Paint() override;
    virtual bool BitmapHidden() { return false; }
    // The rounded kind shapes its window: true exactly for epkMSMoney, whose
    // region is a round rectangle over the client area (corners 5 x 5).
    virtual bool UsesRegion() { return kind_ == epkMSMoney; }
    virtual HRGN MakeRegion();

private:
    bool GradientKinds() const { return kind_ == epkGradient || kind_ == epkGradientWithBitmap; }
    bool BitmapKinds() const { return kind_ == epkBitmap || kind_ == epkGradientWithBitmap; }
    template <class T>
    void SetFor(T& field, T v, bool repaint) {
        if (field == v) return;
        field = v;
        if (repaint) Invalidate();
    }
    void PaintBackgroundKind();
    void PaintBitmap(bool withBackground);
    void PaintGradient();
    void PaintSimple();
    void PaintWavy(bool vertical);
    void PaintTitle();

    TXPExtPanelKind kind_ = epkBackground;
    TColor beginColor_ = cl3DDkShadow;
    TColor endColor_ = clBtnFace;
    TGradientPanelStyle gradientStyle_ = gsTopShadow;
    TColor borderColor_ = cl3DDkShadow;
    bool showBorder_ = false;
    bool showTop_ = true, showBottom_ = true, showLeft_ = true, showRight_ = true;
    std::unique_ptr<TBitmap> bitmap_;
    TAlignment bitmapAlignment_ = taLeftJustify;
    TTextLayout layout_ = tlTop;
    bool stretch_ = false;
    bool bitmapTransparent_ = false;
    bool transparent_ = true;
    bool useDefaultColor_ = false;
    int borderWidth_ = 0;
    bool settingDefaultColor_ = false;
};

class TXPExtPanel : public TXPCustomExtPanel {
public:
    using TXPCustomExtPanel::TXPCustomExtPanel;
};
