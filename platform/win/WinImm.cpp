// Input-method contexts: one per window while an input method is installed.
#include "WinImm.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "WinStrings.h"
#include "WinUserWorld.h"

using namespace qwin_user;

// Keeps composition text, font, form and open state for each window in memory, and plays the input
// method by sending and posting messages. The handles callers hold are plain pointers to these
// objects, so the functions that use one pass it through Live first. ImmGetContext makes contexts
// on demand, and ImmAssociateContext overrides which one a window sees. ImeCompose stores a result
// and posts the messages; DefaultImeMessage later reads that result back and breaks it down into
// WM_IME_CHAR and then WM_CHAR.
struct HIMCContext : HIMC__ {
    HWND Window = nullptr;
    bool Open = false;
    COMPOSITIONFORM Form{CFS_DEFAULT, {0, 0}, {0, 0, 0, 0}};
    bool FontSet = false;
    LOGFONTA Font{};
    std::u16string Composition;
    std::u16string Result;
};

namespace {

// Own holds the objects; Associated only borrows pointers to them. An entry in Associated wins
// over Own, and a null entry means the window has no context.
struct Contexts {
    bool Installed = false;
    // Every window's own context, made when first asked for.
    std::map<HWND, std::unique_ptr<HIMCContext>> Own;
    // Windows whose context was taken away or replaced.
    std::map<HWND, HIMCContext*> Associated;
};

Contexts& C() {
    static Contexts* c = new Contexts;
    return *c;
}

// Compares addresses before reading anything through the handle, so a stale pointer is not
// dereferenced. A context whose window is gone counts as dead even while Own still holds it.
HIMCContext* Live(HIMC context) {
    if (!context) return nullptr;
    for (auto& [window, own] : C().Own)
        if (own.get() == context) return Lookup(window) ? own.get() : nullptr;
    return nullptr;
}

void Notify(const HIMCContext* c, WPARAM code) {
    if (Window* w = Lookup(c->Window)) Send(w, WM_IME_NOTIFY, code, 0);
}

}  // namespace

HIMC ImmGetContext(HWND window) {
    Contexts& c = C();
    if (!c.Installed || !window || !Lookup(window) || window == W().Desktop->Handle) return nullptr;
    // A null association ends the search here; the window does not fall back to its own context.
    if (auto it = c.Associated.find(window); it != c.Associated.end()) return Live(it->second) ? it->second : nullptr;
    std::unique_ptr<HIMCContext>& own = c.Own[window];
    if (!own) {
        own = std::make_unique<HIMCContext>();
        own->Window = window;
    }
    return own.get();
}

// Nothing is counted or freed; the answer only tells whether both arguments are usable.
bool ImmReleaseContext(HWND window, HIMC context) { return window && Live(context) != nullptr; }

HIMC ImmAssociateContext(HWND window, HIMC context) {
    if (!Lookup(window)) return nullptr;
    // Read before the map changes, or the answer would be the new context. This may also create
    // the window's own context, which the caller can pass back later to restore it.
    HIMC previous = ImmGetContext(window);
    HIMCContext* next = Live(context);
    C().Associated[window] = next;
    return previous;
}

LONG ImmGetCompositionStringW(HIMC context, DWORD index, void* buffer, DWORD bufferBytes) {
    HIMCContext* c = Live(context);
    if (!c) return -1;
    // An exact comparison, not a bit test: both flags together give -1.
    const std::u16string* text = index == GCS_RESULTSTR ? &c->Result : index == GCS_COMPSTR ? &c->Composition : nullptr;
    if (!text) return -1;
    auto bytes = static_cast<DWORD>(text->size() * sizeof(char16_t));
    if (!buffer) return static_cast<LONG>(bytes);
    // Rounded down to whole UTF-16 units: 6 bytes of text into a 5-byte buffer copies 4.
    DWORD n = std::min(bytes, bufferBytes) & ~DWORD{1};
    std::memcpy(buffer, text->data(), n);
    return static_cast<LONG>(n);
}

bool ImmSetCompositionWindow(HIMC context, const COMPOSITIONFORM* form) {
    HIMCContext* c = Live(context);
    if (!c || !form) return false;
    // Stored before the notification, so a handler that asks for the form gets the new one.
    c->Form = *form;
    Notify(c, IMN_SETCOMPOSITIONWINDOW);
    return true;
}

bool ImmGetCompositionWindow(HIMC context, COMPOSITIONFORM* form) {
    HIMCContext* c = Live(context);
    if (!c || !form) return false;
    *form = c->Form;
    return true;
}

bool ImmSetCompositionFontA(HIMC context, const LOGFONTA* font) {
    HIMCContext* c = Live(context);
    if (!c || !font) return false;
    c->Font = *font;
    c->FontSet = true;
    Notify(c, IMN_SETCOMPOSITIONFONT);
    return true;
}

bool ImmGetCompositionFontA(HIMC context, LOGFONTA* font) {
    HIMCContext* c = Live(context);
    if (!c || !font || !c->FontSet) return false;
    *font = c->Font;
    return true;
}

bool ImmSetOpenStatus(HIMC context, bool open) {
    HIMCContext* c = Live(context);
    if (!c) return false;
    c->Open = open;
    Notify(c, IMN_SETOPENSTATUS);
    return true;
}

bool ImmGetOpenStatus(HIMC context) {
    HIMCContext* c = Live(context);
    return c && c->Open;
}

namespace qwin_user {

// The default handling of the input-method messages (DefWindowProc).
bool DefaultImeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_IME_COMPOSITION) {
        // The text comes from the window's context at this moment, not from the message.
        if (lParam & GCS_RESULTSTR)
            if (HIMCContext* c = Live(ImmGetContext(window)))
                for (char16_t ch : c->Result) Post(window, WM_IME_CHAR, ch, 1);
        return true;
    }
    if (message == WM_IME_CHAR) {
        const char16_t ch = static_cast<char16_t>(wParam);
        // The cast keeps bytes above 0x7F from being sign-extended: 0xE9 arrives as 233.
        for (char byte : WideToAnsiString(std::u16string_view(&ch, 1)))
            Post(window, WM_CHAR, static_cast<unsigned char>(byte), 1);
        return true;
    }
    return message == WM_IME_STARTCOMPOSITION || message == WM_IME_ENDCOMPOSITION || message == WM_IME_NOTIFY ||
           message == WM_IME_SETCONTEXT;
}

void ResetInputMethod() {
    Contexts& c = C();
    c.Installed = false;
    c.Own.clear();
    c.Associated.clear();
}

}  // namespace qwin_user

namespace headless {

void SetInputMethodInstalled(bool installed) {
    if (!installed) {
        ResetInputMethod();
        return;
    }
    C().Installed = true;
}

bool ImeCompose(const std::u16string& result) {
    HWND focus = W().Focus;
    HIMCContext* c = Live(ImmGetContext(focus));
    if (!c) return false;
    c->Composition.clear();
    // Must be in the context before the messages are handled, since they do not carry the text.
    c->Result = result;
    Post(focus, WM_IME_STARTCOMPOSITION, 0, 0);
    // wParam is the last UTF-16 unit, or 0 for an empty result, where back() would be undefined.
    Post(focus, WM_IME_COMPOSITION, result.empty() ? 0 : result.back(), GCS_RESULTSTR | GCS_RESULTREADSTR);
    Post(focus, WM_IME_ENDCOMPOSITION, 0, 0);
    return true;
}

ImeState InputMethodState(HWND window) {
    ImeState s;
    HIMCContext* c = Live(ImmGetContext(window));
    if (!c) return s;
    s.HasContext = true;
    s.Open = c->Open;
    s.Window = c->Form;
    s.FontSet = c->FontSet;
    s.Font = c->Font;
    return s;
}

}  // namespace headless
