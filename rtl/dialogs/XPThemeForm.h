// The skinned window frame of the control set's own look: a caption band
// with rounded top corners, the caption text with a shadow, skinned caption
// buttons that follow the mouse, and skinned left, right and bottom edges.
// A TThemeForm, owned by its form, takes over the form's window procedure
// for the non-client messages; everything else goes on to the form.
#pragma once

#include <cstdint>

#include "Classes.h"
#include "Forms.h"

// The exchangeable look of the frame: metrics, colours and drawing.
class TFormThemeData : public TObject {
public:
    virtual void DrawBottomFrame(const TRect& rect, HDC dc, bool active) = 0;
    virtual void DrawCaptionBand(const TRect& rect, HDC dc, bool active) = 0;
    virtual void DrawCaptionText(const TRect& rect, HDC dc, bool active, const AnsiString& text) = 0;
    virtual void DrawCloseButton(const TRect& rect, HDC dc, bool active, int state) = 0;
    virtual void DrawHelpButton(const TRect& rect, HDC dc, bool active, int state) = 0;
    virtual void DrawLeftFrame(const TRect& rect, HDC dc, bool active) = 0;
    virtual void DrawMaxButton(const TRect& rect, HDC dc, bool active, int state) = 0;
    virtual void DrawMinButton(const TRect& rect, HDC dc, bool active, int state) = 0;
    virtual void DrawRestoreButton(const TRect& rect, HDC dc, bool active, int state) = 0;
    virtual void DrawRightFrame(const TRect& rect, HDC dc, bool active) = 0;
    virtual void DrawFormIcon(const TRect& rect, HDC dc, bool active, HICON icon) = 0;
    // A region the caller owns.
    virtual HRGN CreateRegion(int width, int height) = 0;
    virtual TColor GetFormColor() = 0;
    virtual int GetSystemCaptionHeight() = 0;
    virtual int GetMetric(int index) = 0;
};

// Metric indexes of GetMetric.
enum TFormThemeMetric {
    tmBorderWidth = 0,
    tmCaptionHeight = 1,
    tmCaptionTextHeight = 2,
    tmButtonGap = 3,
    tmCloseButtonRightGap = 4,
    tmButtonTopGap = 5,
    tmButtonBottomGap = 6,
    tmIconSize = 7,
    tmTextMargin = 8,
    tmTextGap = 9,
    tmIconLeftGap = 10,
};

// Button states passed to the theme data.
enum TFormButtonState { fbsNormal = 0, fbsHot = 1, fbsPressed = 2, fbsDisabled = 3 };

class TFormThemeData_WinXP : public TFormThemeData {
public:
    // The shared instance, made on first use (DoneFormThemeData frees it).
    static TFormThemeData_WinXP* Instance();
    ~TFormThemeData_WinXP() override;

    void DrawBottomFrame(const TRect& rect, HDC dc, bool active) override;
    void DrawCaptionBand(const TRect& rect, HDC dc, bool active) override;
    void DrawCaptionText(const TRect& rect, HDC dc, bool active, const AnsiString& text) override;
    void DrawCloseButton(const TRect& rect, HDC dc, bool active, int state) override;
    void DrawHelpButton(const TRect& rect, HDC dc, bool active, int state) override;
    void DrawLeftFrame(const TRect& rect, HDC dc, bool active) override;
    void DrawMaxButton(const TRect& rect, HDC dc, bool active, int state) override;
    void DrawMinButton(const TRect& rect, HDC dc, bool active, int state) override;
    void DrawRestoreButton(const TRect& rect, HDC dc, bool active, int state) override;
    void DrawRightFrame(const TRect& rect, HDC dc, bool active) override;
    void DrawFormIcon(const TRect& rect, HDC dc, bool active, HICON icon) override;
    HRGN CreateRegion(int width, int height) override;
    TColor GetFormColor() override;
    int GetSystemCaptionHeight() override { return systemCaptionHeight_; }
    int GetMetric(int index) override;

private:
    TFormThemeData_WinXP();
    void DrawButton(const TRect& rect, HDC dc, bool active, int state, const char* skin, const char* glyph);

    int borderWidth_ = 4;
    HFONT captionFont_ = nullptr;
    int captionTextHeight_ = 0;
    int captionHeight_ = 0;
    int systemCaptionHeight_ = 0;
};

// Frees the shared theme data (at the library's shut-down).
void DoneFormThemeData();

// Buttons of the caption.
enum TFormCaptionButton : uint8_t { fcbNone = 0, fcbHelp = 1, fcbMinimize = 2, fcbMaximize = 3, fcbClose = 4 };

class TThemeForm : public TComponent {
public:
    TThemeForm(TCustomForm* form, TFormThemeData* themeData);
    ~TThemeForm() override;

    TCustomForm* Form() const { return form_; }
    TFormThemeData* ThemeData() const { return themeData_; }
    uint8_t HotButton() const { return hotButton_; }
    uint8_t PressedButton() const { return pressedButton_; }

    // What the caption shows.
    bool ShowsIcon() const;
    bool ShowsClose() const;
    bool ShowsMaximize() const;
    bool ShowsRestore() const;
    bool ShowsMinimize() const;
    bool ShowsHelp() const;
    // Places in window coordinates (empty when the part does not show for
    // the buttons; the caption text always has one).
    TRect ButtonRect(uint8_t button) const;
    TRect IconRect() const;
    TRect CaptionTextRect() const;
    int ButtonState(uint8_t button) const;
    // The button under a point in screen coordinates.
    uint8_t ButtonAt(const TPoint& screenPoint) const;

private:
    void ThemeWndProc(TMessage& message);
    void PaintCaption(bool active);
    void PaintEdges(bool active);
    void PaintMargin();
    void PaintFrame(bool active);
    void SetRegion(int width, int height, bool redraw);
    void SetHot(uint8_t button);
    void SetPressed(uint8_t button);
    int WindowWidth() const;
    int WindowHeight() const;
    TPoint WindowOrigin() const;
    bool FormActive() const;

    uint8_t capturedButton_ = fcbNone;
    TCustomForm* form_;
    TWndMethod previousProc_;
    int lastHeight_ = 0;
    uint8_t hotButton_ = fcbNone;
    uint8_t pressedButton_ = fcbNone;
    bool inOwnResize_ = false;
    int lastWidth_ = 0;
    bool regionUpdatePending_ = false;
    TFormThemeData* themeData_;
};

// Gives the form the skinned frame when the look is the control set's own
// skins; answers the frame or nullptr.
TThemeForm* AttachThemeForm(TCustomForm* form);
