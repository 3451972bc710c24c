/*
 * Computes button layouts, finds monitors and resource modules, runs a hidden message window and
 * keeps form bounds in the registry. The parts work independently, except that RestoreFormBounds
 * and SaveFormBounds share FormsKey and the same section and value names, so FormsKey must hold
 * the path before either runs. LayoutButtonContent measures the caption first, then resolves
 * automatic gaps along the layout axis, and last shifts the result by the client origin. A
 * TCustomWndProcObject owns its window from construction to destruction and passes messages
 * through OnMessage.
 */
#include "XPUtils.h"

#include <algorithm>
#include <cstring>

#include "ControlText.h"
#include "ExtCtrls.h"
#include "Registry.h"
#include "WinResources.h"

AnsiString FormsKey;

void LayoutButtonContent(TCanvas* canvas, const TRect& client, TFont* font, const WideString& caption,
                         const TSize& glyphSize, int layout, int margin, int spacing, TSize& contentSize,
                         TPoint& glyphPos, TRect& textRect, uint8_t textFlags) {
    const bool horizontal = layout == blGlyphLeft || layout == blGlyphRight;
    const int clientW = client.Width(), clientH = client.Height();
    const bool hasGlyph = glyphSize.cx != 0 && glyphSize.cy != 0;
    TSize text{0, 0};
    if (font) canvas->SetFont(font);
    if (!caption.empty()) {
        TRect avail{0, 0, clientW, clientH};
        if (hasGlyph) {
            // An automatic spacing of -1 takes nothing off the room for the caption, as its size
            // is not known until the text is measured.
            const int cut = spacing > 0 ? spacing : 0;
            if (horizontal)
                avail.Right -= glyphSize.cx + cut;
            else
                avail.Bottom -= glyphSize.cy + cut;
        }
        CalcControlTextSize(canvas, avail, caption, font, textFlags, ceNone, text);
    }
    TPoint glyph{0, 0};
    TPoint textPos{0, 0};
    if (horizontal) {
        // The glyph rounds an odd remainder up and the text rounds it down: in a height of 22, a
        // glyph of 17 starts at 3 and a text of 17 at 2.
        glyph.Y = (clientH - glyphSize.cy + 1) / 2;
        textPos.Y = (clientH - text.cy) / 2;
    } else {
        glyph.X = (clientW - glyphSize.cx + 1) / 2;
        textPos.X = (clientW - text.cx) / 2;
    }
    // With one part missing there is no gap to share out. Clearing an automatic spacing here also
    // sends margin -1 to the centring branch: a lone glyph of 16 in 100 gets margin 42, not 28.
    if (text.cx == 0 || glyphSize.cx == 0) spacing = 0;
    const int clientAxis = horizontal ? clientW : clientH;
    const int glyphAxis = horizontal ? glyphSize.cx : glyphSize.cy;
    const int textAxis = horizontal ? text.cx : text.cy;
    const int across = horizontal ? std::max<int>(glyphSize.cy, text.cy) : std::max<int>(glyphSize.cx, text.cx);
    auto setContent = [&](int along) {
        contentSize = horizontal ? TSize{along, across} : TSize{across, along};
    };
    if (margin == -1) {
        if (spacing == -1) {
            const int content = glyphAxis + textAxis;
            setContent(content);
            // The free space is split in three. For 100 with glyph 16 and text 40, content is 56
            // and both gaps are 44 / 3 = 14.
            margin = (clientAxis - content) / 3;
            spacing = margin;
        } else {
            const int content = glyphAxis + spacing + textAxis;
            setContent(content);
            margin = (clientAxis - content) / 2;
        }
    } else if (spacing == -1) {
        // Here content is the room left after margin and glyph, and the text is centred in it. For
        // 100 with margin 4, glyph 16 and text 40, content is 80 and spacing 20.
        const int content = clientAxis - (margin + glyphAxis);
        setContent(content);
        spacing = (content - textAxis) / 2;
    }
    switch (layout) {
        case blGlyphLeft:
            glyph.X = margin;
            textPos.X = glyph.X + glyphSize.cx + spacing;
            break;
        case blGlyphRight:
            glyph.X = clientW - (margin + glyphSize.cx);
            textPos.X = glyph.X - (spacing + text.cx);
            break;
        case blGlyphTop:
            glyph.Y = margin;
            textPos.Y = glyph.Y + glyphSize.cy + spacing;
            break;
        default:
            glyph.Y = clientH - (margin + glyphSize.cy);
            textPos.Y = glyph.Y - (spacing + text.cy);
            break;
    }
    glyphPos = TPoint{glyph.X + client.Left, glyph.Y + client.Top};
    textRect.Left = textPos.X + client.Left;
    textRect.Top = textPos.Y + client.Top;
    textRect.Right = textRect.Left + text.cx;
    textRect.Bottom = textRect.Top + text.cy;
}

TCustomWndProcObject::TCustomWndProcObject() {
    // The window's callback holds this object's address, so the object must stay where it is while
    // the window exists.
    handle_ = AllocateHWnd([this](TMessage& m) { WndProc(m); });
}

TCustomWndProcObject::~TCustomWndProcObject() {
    if (handle_) DeallocateHWnd(handle_);
}

void TCustomWndProcObject::WndProc(TMessage& message) {
    bool handled = false;
    // A handler that sets handled must also fill in message.Result, which is returned as it left
    // it.
    if (OnMessage) OnMessage(message, handled);
    if (!handled) message.Result = DefWindowProc(handle_, message.Msg, message.WParam, message.LParam);
}

void GetMonitorInfoAt(const TPoint& point, MONITORINFO& info) {
    info = MONITORINFO{};
    if (HMONITOR monitor = MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST)) {
        // GetMonitorInfo reads cbSize to learn which record it was given, so it must be set before
        // the call.
        info.cbSize = sizeof(MONITORINFO);
        GetMonitorInfo(monitor, &info);
    }
}

HMODULE FindModuleWithResource(const char* name, const char* type) {
    for (HMODULE module : ResourceModules())
        if (FindResource(module, name, type)) return module;
    return nullptr;
}

void RestoreFormBounds(TCustomForm* form, bool restoreSize, bool restorePosition) {
    TRegistryIniFile ini(FormsKey);
    // Forms of the same class share one section, so the last one saved determines the bounds for
    // each of them.
    const AnsiString section = form->ClassName();
    int width = form->Width(), height = form->Height(), left = form->Left(), top = form->Top();
    if (restoreSize) {
        width = ini.ReadInteger(section, "Width", width);
        height = ini.ReadInteger(section, "Height", height);
    }
    if (restorePosition) {
        left = ini.ReadInteger(section, "Left", left);
        top = ini.ReadInteger(section, "Top", top);
    }
    form->SetBounds(left, top, width, height);
}

void SaveFormBounds(TCustomForm* form, bool saveSize, bool savePosition) {
    TRegistryIniFile ini(FormsKey);
    const AnsiString section = form->ClassName();
    if (saveSize) {
        ini.WriteInteger(section, "Width", form->Width());
        ini.WriteInteger(section, "Height", form->Height());
    }
    if (savePosition) {
        ini.WriteInteger(section, "Left", form->Left());
        ini.WriteInteger(section, "Top", form->Top());
    }
}
