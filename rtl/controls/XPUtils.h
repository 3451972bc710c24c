// Small services the owner-drawn controls and dialog bases share: the
// layout of glyph and caption in a button, a hidden window handing its
// messages to an event, the monitor nearest a point, the module holding a
// resource, and the saved size and position of a form per form class.
#pragma once

#include <cstdint>
#include <functional>

#include "Controls.h"
#include "DynLib.h"
#include "Forms.h"
#include "Graphics.h"
#include "WinUser.h"

// Button layouts, in the platform's order.
constexpr int blGlyphLeft = 0, blGlyphRight = 1, blGlyphTop = 2, blGlyphBottom = 3;

// Places glyph and caption inside client. margin and spacing -1 are
// automatic (equal gaps). Results in the canvas's coordinates; contentSize
// is set when margin or spacing was automatic.
void LayoutButtonContent(TCanvas* canvas, const TRect& client, TFont* font, const WideString& caption,
                         const TSize& glyphSize, int layout, int margin, int spacing, TSize& contentSize,
                         TPoint& glyphPos, TRect& textRect, uint8_t textFlags);

// A hidden window whose messages go to OnMessage; those not marked handled
// go to the system's default window procedure.
class TCustomWndProcObject {
public:
    using TMessageHandler = std::function<void(TMessage& message, bool& handled)>;
    TCustomWndProcObject();
    ~TCustomWndProcObject();
    TCustomWndProcObject(const TCustomWndProcObject&) = delete;
    TCustomWndProcObject& operator=(const TCustomWndProcObject&) = delete;
    HWND Handle() const { return handle_; }
    TMessageHandler OnMessage;

private:
    void WndProc(TMessage& message);
    HWND handle_ = nullptr;
};

// The record is cleared; with a monitor nearest the point its size field is
// set and it is filled.
void GetMonitorInfoAt(const TPoint& point, MONITORINFO& info);

// The first module of the platform's module list that holds the resource,
// or nullptr.
HMODULE FindModuleWithResource(const char* name, const char* type);

// The registry path (under the current user) of the form settings; set by
// the dialog framework's start-up, cleared at shut-down.
extern AnsiString FormsKey;
// Section: the form's class name; values "Width", "Height", "Left", "Top".
// Missing values keep the current bounds.
void RestoreFormBounds(TCustomForm* form, bool restoreSize, bool restorePosition);
void SaveFormBounds(TCustomForm* form, bool saveSize, bool savePosition);
