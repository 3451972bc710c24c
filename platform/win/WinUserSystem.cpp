// System colours, metrics and parameters, monitors, the version, global
// memory, the clipboard, dropped files and window scroll bars.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "WinGdiObjects.h"
#include "WinHeadless.h"
#include "WinStrings.h"
#include "WinUser.h"
#include "WinUserWorld.h"

using namespace qwin_user;

namespace {

// The classic standard scheme (0x00BBGGRR).
constexpr COLORREF kDefaultColors[COLOR_ENDCOLORS + 1] = {
    0xC8D0D4,  // scroll bar
    0xA56E3A,  // desktop
    0x6A240A,  // active caption
    0x808080,  // inactive caption
    0xC8D0D4,  // menu
    0xFFFFFF,  // window
    0x000000,  // window frame
    0x000000,  // menu text
    0x000000,  // window text
    0xFFFFFF,  // caption text
    0xC8D0D4,  // active border
    0xC8D0D4,  // inactive border
    0x808080,  // application workspace
    0x6A240A,  // highlight
    0xFFFFFF,  // highlight text
    0xC8D0D4,  // button face
    0x808080,  // button shadow
    0x808080,  // grey text
    0x000000,  // button text
    0xC8D0D4,  // inactive caption text
    0xFFFFFF,  // button highlight
    0x404040,  // 3-D dark shadow
    0xC8D0D4,  // 3-D light
    0x000000,  // info text
    0xE1FFFF,  // info background
    0xB5B5B5,  // (unused)
    0x800000,  // hot light
    0xF0CAA6,  // gradient active caption
    0xC0C0C0,  // gradient inactive caption
    0x6A240A,  // menu highlight
    0xC8D0D4,  // menu bar
};

// Colors and Brushes share one index, the system colour number. Colors is filled at once from the
// defaults, while a brush slot stays null until GetSysColorBrush is first asked for it.
struct SysColours {
    COLORREF Colors[COLOR_ENDCOLORS + 1];
    HBRUSH Brushes[COLOR_ENDCOLORS + 1] = {};
};

// The table is built on first use and never deleted, so the reference stays valid for the whole
// run, including during static destruction.
SysColours& Colours() {
    static SysColours* c = [] {
        auto* s = new SysColours;
        std::memcpy(s->Colors, kDefaultColors, sizeof kDefaultColors);
        return s;
    }();
    return *c;
}

// The handles are copied before anything is sent, because a handler may create or destroy
// top-level windows and so change Children during the walk.
void BroadcastColourChange() {
    std::vector<HWND> tops;
    for (Window* t : W().Desktop->Children) tops.push_back(t->Handle);
    for (HWND t : tops) SendMessage(t, WM_SYSCOLORCHANGE, 0, 0);
}

}  // namespace

// An index outside 0 to COLOR_ENDCOLORS gives 0, which is also the value of black, so callers
// can't tell the two apart.
COLORREF GetSysColor(int index) {
    if (index < 0 || index > COLOR_ENDCOLORS) return 0;
    return Colours().Colors[index];
}

// Makes the brush for a colour on first request and hands out the same handle from then on. The
// handle is shared between callers and kept in Brushes.
HBRUSH GetSysColorBrush(int index) {
    if (index < 0 || index > COLOR_ENDCOLORS) return nullptr;
    SysColours& c = Colours();
    if (!c.Brushes[index]) {
        auto* b = new qwin_gdi::GdiBrush;
        // The brush records the colour's index and no colour value. That is why SetSysColors and
        // ResetSysColors can leave the cached handles alone when Colors changes.
        b->SysColor = true;
        b->SysIndex = index;
        c.Brushes[index] = static_cast<HBRUSH>(qwin_gdi::RegisterObject(b, qwin_gdi::GdiKind::Brush));
        qwin_gdi::MarkStock(c.Brushes[index]);
    }
    return c.Brushes[index];
}

bool SetSysColors(int count, const int* indexes, const COLORREF* colors) {
    // Null arrays are accepted only with a count of 0; such a call changes no colour but still
    // sends the broadcast.
    if (count < 0 || (count > 0 && (!indexes || !colors))) return false;
    // Indexes out of range are skipped without failing the call. The mask keeps the three colour
    // bytes, so 0xFF112233 is stored as 0x112233.
    for (int i = 0; i < count; ++i)
        if (indexes[i] >= 0 && indexes[i] <= COLOR_ENDCOLORS) Colours().Colors[indexes[i]] = colors[i] & 0xFFFFFF;
    BroadcastColourChange();
    return true;
}

// Describes one fixed 1024 by 768 screen. Frame, caption and scroll bar sizes from here feed
// FrameWidth, CaptionHeight and FrameClient, so changing a number moves the client area of
// windows. An index not listed gives 0.
int GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXSCREEN: return 1024;
    case SM_CYSCREEN: return 768;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return 16;
    case SM_CYCAPTION: return 19;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 19;
    case SM_CXFULLSCREEN: return 1024;
    // 768 less the 30 pixels that SPI_GETWORKAREA also takes off the bottom, less a 19 pixel
    // caption: 719. The 30 is written out in each place, so the places must change together.
    case SM_CYFULLSCREEN: return 768 - 30 - 19;
    case SM_MOUSEPRESENT: return 1;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_CXSIZE:
    case SM_CYSIZE: return 18;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXMINTRACK: return 112;
    case SM_CYMINTRACK: return 27;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING: return 75;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CYSMCAPTION: return 16;
    case SM_CXSMSIZE:
    case SM_CYSMSIZE: return 15;
    case SM_CXMENUSIZE:
    case SM_CYMENUSIZE: return 18;
    case SM_CXMAXTRACK: return 1024 + 12;
    case SM_CYMAXTRACK: return 768 + 12;
    // The work area plus a 4 pixel sizing frame on both sides: 1032 wide and, on the next line,
    // 746 high. ShowWindow reaches the same size for a top-level window with a sizing frame.
    case SM_CXMAXIMIZED: return 1024 + 8;
    case SM_CYMAXIMIZED: return 768 - 30 + 8;
    case SM_CXDRAG:
    case SM_CYDRAG: return 4;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK: return 13;
    case SM_MOUSEWHEELPRESENT: return 1;
    case SM_XVIRTUALSCREEN:
    case SM_YVIRTUALSCREEN: return 0;
    case SM_CXVIRTUALSCREEN: return 1024;
    case SM_CYVIRTUALSCREEN: return 768;
    case SM_CMONITORS: return 1;
    case SM_CXFOCUSBORDER:
    case SM_CYFOCUSBORDER: return 1;
    default: return 0;
    }
}

namespace {

LOGFONT UiFont(bool bold) {
    LOGFONT lf{};
    // A negative height asks for the character height without internal leading, as font matching
    // on the platform defines it; a positive one would mean the cell height.
    lf.lfHeight = -11;
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::strcpy(lf.lfFaceName, "Tahoma");
    return lf;
}

}  // namespace

// Answers queries only. The action decides what type data must point to, and nothing checks that
// it does; a null pointer or an unlisted action returns false. The second and fourth arguments are
// ignored.
bool SystemParametersInfo(UINT action, UINT, void* data, UINT) {
    switch (action) {
    case SPI_GETNONCLIENTMETRICS: {
        auto* m = static_cast<NONCLIENTMETRICS*>(data);
        if (!m) return false;
        // The size is written for the caller and not checked on entry, so the buffer must already
        // be large enough for the full structure.
        m->cbSize = sizeof(NONCLIENTMETRICS);
        m->iBorderWidth = 1;
        // Taken from GetSystemMetrics so that both ways of asking give the same scroll bar and
        // caption sizes.
        m->iScrollWidth = GetSystemMetrics(SM_CXVSCROLL);
        m->iScrollHeight = GetSystemMetrics(SM_CYHSCROLL);
        m->iCaptionWidth = GetSystemMetrics(SM_CXSIZE);
        m->iCaptionHeight = GetSystemMetrics(SM_CYSIZE);
        m->lfCaptionFont = UiFont(true);
        m->iSmCaptionWidth = 12;
        m->iSmCaptionHeight = 15;
        m->lfSmCaptionFont = UiFont(true);
        m->iMenuWidth = 18;
        m->iMenuHeight = 18;
        m->lfMenuFont = UiFont(false);
        m->lfStatusFont = UiFont(false);
        m->lfMessageFont = UiFont(false);
        return true;
    }
    case SPI_GETICONTITLELOGFONT: {
        auto* lf = static_cast<LOGFONT*>(data);
        if (!lf) return false;
        *lf = UiFont(false);
        return true;
    }
    // The screen without its bottom 30 pixels: 0, 0, 1024, 738. GetMonitorInfo and the maximising
    // branch of ShowWindow both get their work area from here.
    case SPI_GETWORKAREA: {
        auto* r = static_cast<TRect*>(data);
        if (!r) return false;
        *r = TRect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN) - 30};
        return true;
    }
    case SPI_GETWHEELSCROLLLINES:
        if (!data) return false;
        *static_cast<UINT*>(data) = 3;
        return true;
    case SPI_GETBORDER:
        if (!data) return false;
        *static_cast<int*>(data) = 1;
        return true;
    case SPI_GETKEYBOARDDELAY:
        if (!data) return false;
        *static_cast<int*>(data) = 1;
        return true;
    case SPI_GETKEYBOARDSPEED:
        if (!data) return false;
        *static_cast<DWORD*>(data) = 31;
        return true;
    case SPI_GETKEYBOARDCUES:
    case SPI_GETDRAGFULLWINDOWS:
    case SPI_GETFONTSMOOTHING:
        if (!data) return false;
        *static_cast<BOOL*>(data) = 1;
        return true;
    // These effects are reported as switched off: the call succeeds and writes 0.
    case SPI_GETMENUANIMATION:
    case SPI_GETCOMBOBOXANIMATION:
    case SPI_GETLISTBOXSMOOTHSCROLLING:
    case SPI_GETGRADIENTCAPTIONS:
    case SPI_GETHOTTRACKING:
    case SPI_GETMENUFADE:
    case SPI_GETSELECTIONFADE:
    case SPI_GETTOOLTIPANIMATION:
    case SPI_GETFLATMENU:
    case SPI_GETDROPSHADOW:
    case SPI_GETHIGHCONTRAST:
        if (!data) return false;
        // Must come before the write below: this query fails and leaves the caller's data
        // untouched, unlike the others in the group.
        if (action == SPI_GETHIGHCONTRAST) return false;
        *static_cast<BOOL*>(data) = 0;
        return true;
    default: return false;
    }
}

namespace {
// A made-up handle value that is compared and never dereferenced. GetMonitorInfo accepts no other.
HMONITOR TheMonitor() { return reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(0x12340000)); }
}  // namespace

// PtInRect leaves out the right and bottom edges, so (1023, 767) is on the screen and (1024, 0) is
// not. A point off the screen gives null only with MONITOR_DEFAULTTONULL; other flags fall back on
// the single monitor.
HMONITOR MonitorFromPoint(TPoint point, DWORD flags) {
    const TRect screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (!PtInRect(&screen, point) && flags == MONITOR_DEFAULTTONULL) return nullptr;
    return TheMonitor();
}

HMONITOR MonitorFromRect(const TRect* rect, DWORD flags) {
    const TRect screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    TRect i;
    // A null rectangle skips the test and gets the monitor. The intersection itself is not used,
    // but IntersectRect needs somewhere to put it.
    if (rect && !IntersectRect(&i, rect, &screen) && flags == MONITOR_DEFAULTTONULL) return nullptr;
    return TheMonitor();
}

HMONITOR MonitorFromWindow(HWND window, DWORD flags) {
    TRect r;
    // An unknown window is treated like one that lies off the screen: null or the monitor,
    // depending on the flag.
    if (!GetWindowRect(window, &r)) return flags == MONITOR_DEFAULTTONULL ? nullptr : TheMonitor();
    return MonitorFromRect(&r, flags);
}

bool GetMonitorInfo(HMONITOR monitor, MONITORINFO* info) {
    // The caller must set cbSize first; a smaller value fails before anything is written.
    if (monitor != TheMonitor() || !info || info->cbSize < sizeof(MONITORINFO)) return false;
    info->rcMonitor = TRect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &info->rcWork, 0);
    info->dwFlags = MONITORINFOF_PRIMARY;
    return true;
}

bool GetVersionEx(OSVERSIONINFO* info) {
    if (!info || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFO)) return false;
    World& w = W();
    info->dwMajorVersion = w.VersionMajor;
    info->dwMinorVersion = w.VersionMinor;
    // Version 5.1 reports build 2600 and any other version 2195. The numbers come from the world,
    // where SetSystemVersion can change them.
    info->dwBuildNumber = w.VersionMajor == 5 && w.VersionMinor == 1 ? 2600 : 2195;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    std::strcpy(info->szCSDVersion, "");
    return true;
}

// ---------------------------------------------------------------------------
// Global memory

namespace {

// Data keeps the size GlobalAlloc gave it, so a pointer from GlobalLock stays good until
// GlobalFree. Locks only counts; it doesn't hold the block in place or stop it being freed.
struct GlobalBlock {
    std::vector<uint8_t> Data;
    int Locks = 0;
};

// Maps handle numbers to the blocks they stand for. The map owns the blocks, and GlobalFree is
// where they are deleted.
std::map<uintptr_t, GlobalBlock*>& Blocks() {
    static auto* blocks = new std::map<uintptr_t, GlobalBlock*>;
    return *blocks;
}

// Raised by 4 before each use, so the first handle is 0x60004. Numbers are not reused, which keeps
// a stale handle from reaching a newer block.
uintptr_t gNextGlobal = 0x60000;

GlobalBlock* LookupBlock(HGLOBAL h) {
    auto it = Blocks().find(reinterpret_cast<uintptr_t>(h));
    return it == Blocks().end() ? nullptr : it->second;
}

}  // namespace

// The flags are ignored: memory is zero-filled whatever they say, and the result is a handle
// number, not an address, so GlobalLock is needed to reach the bytes.
HGLOBAL GlobalAlloc(UINT, size_t bytes) {
    auto* b = new GlobalBlock;
    // A request for 0 bytes gets 1, so that GlobalLock has a real address to return; GlobalSize
    // then reports 1.
    b->Data.assign(std::max<size_t>(bytes, 1), 0);
    gNextGlobal += 4;
    Blocks()[gNextGlobal] = b;
    return reinterpret_cast<HGLOBAL>(gNextGlobal);
}

HGLOBAL GlobalFree(HGLOBAL memory) {
    auto it = Blocks().find(reinterpret_cast<uintptr_t>(memory));
    // Failure hands the same handle back and success gives null. A second free of one block
    // therefore returns the handle.
    if (it == Blocks().end()) return memory;
    delete it->second;
    Blocks().erase(it);
    return nullptr;
}

void* GlobalLock(HGLOBAL memory) {
    GlobalBlock* b = LookupBlock(memory);
    if (!b) return nullptr;
    ++b->Locks;
    return b->Data.data();
}

// True means the block is still locked. After two locks the first unlock returns true and the
// second false, and false also stands for an unknown or unlocked block.
bool GlobalUnlock(HGLOBAL memory) {
    GlobalBlock* b = LookupBlock(memory);
    if (!b || b->Locks == 0) return false;
    return --b->Locks > 0;
}

size_t GlobalSize(HGLOBAL memory) {
    GlobalBlock* b = LookupBlock(memory);
    return b ? b->Data.size() : 0;
}

// ---------------------------------------------------------------------------
// Clipboard

namespace {

// A bitmap is a GDI object and has to go through DeleteObject; the data of other formats is taken
// to be a global memory handle.
void FreeClipboardItem(ClipboardItem& item) {
    if (item.Format == CF_BITMAP)
        DeleteObject(static_cast<HGDIOBJ>(item.Data));
    else
        GlobalFree(item.Data);
    item.Data = nullptr;
}

// The pointer leads into the clipboard list itself, so it must not be used after an item is added
// or erased.
ClipboardItem* FindItem(UINT format) {
    for (ClipboardItem& i : W().Clipboard)
        if (i.Format == format) return &i;
    return nullptr;
}

// Copies n bytes into a new block that the caller owns. The source needs n readable bytes,
// terminator included where one is wanted.
HGLOBAL GlobalFrom(const void* data, size_t n) {
    HGLOBAL g = GlobalAlloc(GHND, n);
    std::memcpy(GlobalLock(g), data, n);
    GlobalUnlock(g);
    return g;
}

// A text format made from the other one when asked for.
HANDLE Synthesise(UINT format) {
    // CF_TEXT is preferred as the source, then CF_OEMTEXT; with neither there is nothing to
    // convert.
    if (format == CF_UNICODETEXT) {
        ClipboardItem* a = FindItem(CF_TEXT);
        if (!a) a = FindItem(CF_OEMTEXT);
        if (!a) return nullptr;
        const char* s = static_cast<const char*>(GlobalLock(a->Data));
        // The length is bounded by the block size because the text was put there by a caller and
        // may lack its terminating zero.
        const size_t n = strnlen(s, GlobalSize(a->Data));
        const std::u16string w = AnsiToWide(std::string_view(s, n));
        GlobalUnlock(a->Data);
        // Two bytes for each unit plus the terminator: "Hi" takes (2 + 1) * 2 = 6 bytes.
        HGLOBAL g = GlobalFrom(w.c_str(), (w.size() + 1) * 2);
        // The result joins the clipboard, so the next request finds it ready and EmptyClipboard
        // frees it. Adding it may move the list, which is why the source item is finished with by
        // now.
        W().Clipboard.push_back(ClipboardItem{CF_UNICODETEXT, g});
        return g;
    }
    if (format == CF_TEXT || format == CF_OEMTEXT) {
        ClipboardItem* u = FindItem(CF_UNICODETEXT);
        if (!u) return nullptr;
        const auto* s = static_cast<const char16_t*>(GlobalLock(u->Data));
        size_t n = 0;
        // The block size in whole 16-bit units, so an odd last byte is left out: 5 bytes allow 2
        // units. The scan below stops there if no zero is found.
        const size_t max = GlobalSize(u->Data) / 2;
        while (n < max && s[n]) ++n;
        const std::string a = WideToAnsiString(std::u16string_view(s, n));
        GlobalUnlock(u->Data);
        HGLOBAL g = GlobalFrom(a.c_str(), a.size() + 1);
        W().Clipboard.push_back(ClipboardItem{format, g});
        return g;
    }
    return nullptr;
}

}  // namespace

// There is one opener at a time. A second call fails until CloseClipboard, even when it names the
// same window.
bool OpenClipboard(HWND owner) {
    World& w = W();
    if (w.ClipboardOpen) return false;
    w.ClipboardOpen = true;
    w.ClipboardOpener = owner;
    return true;
}

bool CloseClipboard() {
    World& w = W();
    if (!w.ClipboardOpen) return false;
    w.ClipboardOpen = false;
    // Only the opener is forgotten. ClipboardOwner and the items stay until the clipboard is
    // emptied or its data replaced.
    w.ClipboardOpener = nullptr;
    return true;
}

bool EmptyClipboard() {
    World& w = W();
    if (!w.ClipboardOpen) return false;
    for (ClipboardItem& i : w.Clipboard) FreeClipboardItem(i);
    w.Clipboard.clear();
    // Ownership passes to whoever has the clipboard open, at the moment of emptying.
    // SetClipboardData doesn't change the owner.
    w.ClipboardOwner = w.ClipboardOpener;
    return true;
}

// On success the clipboard takes the data over: it is freed by EmptyClipboard or when a later call
// replaces it, so the caller must not free it. A closed clipboard or null data is refused, and the
// caller then keeps the handle.
HANDLE SetClipboardData(UINT format, HANDLE data) {
    World& w = W();
    if (!w.ClipboardOpen || !data) return nullptr;
    // A text set in one form replaces what was made from the other.
    auto drop = [&](UINT f) {
        // One match is enough, since the list holds at most one item for each format. Returning
        // straight after the erase also avoids using the iterator it has made invalid.
        for (auto it = w.Clipboard.begin(); it != w.Clipboard.end(); ++it)
            if (it->Format == f) {
                FreeClipboardItem(*it);
                w.Clipboard.erase(it);
                return;
            }
    };
    drop(format);
    // Unicode text may have been made by Synthesise from the old bytes, and would otherwise be
    // served in place of the new text.
    if (format == CF_TEXT || format == CF_OEMTEXT) drop(CF_UNICODETEXT);
    if (format == CF_UNICODETEXT) {
        drop(CF_TEXT);
        drop(CF_OEMTEXT);
    }
    w.Clipboard.push_back(ClipboardItem{format, data});
    return data;
}

// The returned handle still belongs to the clipboard and must not be freed by the caller. Asking
// for a text format can add a converted item, which CountClipboardFormats then counts too.
HANDLE GetClipboardData(UINT format) {
    World& w = W();
    if (!w.ClipboardOpen) return nullptr;
    if (ClipboardItem* i = FindItem(format)) return i->Data;
    return Synthesise(format);
}

bool IsClipboardFormatAvailable(UINT format) {
    if (FindItem(format)) return true;
    // Either byte text will do, because Synthesise can make the Unicode form from it. Nothing is
    // converted for this answer.
    if (format == CF_UNICODETEXT) return FindItem(CF_TEXT) || FindItem(CF_OEMTEXT);
    if (format == CF_TEXT || format == CF_OEMTEXT) return FindItem(CF_UNICODETEXT) || FindItem(CF_TEXT) || FindItem(CF_OEMTEXT);
    return false;
}

int CountClipboardFormats() { return static_cast<int>(W().Clipboard.size()); }

// Start with 0 and pass each result back in. With CF_TEXT and CF_UNICODETEXT stored in that order,
// the calls give CF_TEXT, CF_UNICODETEXT and then 0.
UINT EnumClipboardFormats(UINT format) {
    const auto& list = W().Clipboard;
    if (format == 0) return list.empty() ? 0 : list.front().Format;
    // Written as i + 1 < size because size - 1 would wrap round to a huge number on an empty list.
    for (size_t i = 0; i + 1 < list.size(); ++i)
        if (list[i].Format == format) return list[i + 1].Format;
    return 0;
}

UINT RegisterClipboardFormat(const char* name) {
    if (!name || !*name) return 0;
    World& w = W();
    // Names are compared without case, so registering "My Format" and "MY FORMAT" gives the same
    // id.
    const std::string key = Upper(name);
    auto it = w.ClipboardFormats.find(key);
    if (it != w.ClipboardFormats.end()) return it->second;
    const UINT id = w.NextFormat++;
    w.ClipboardFormats[key] = id;
    return id;
}

HWND GetClipboardOwner() { return W().ClipboardOwner; }
HWND GetOpenClipboardWindow() { return W().ClipboardOpen ? W().ClipboardOpener : nullptr; }

// ---------------------------------------------------------------------------
// Dropped files

namespace {

// One drop, owned by the Drops map from DropFiles until DragFinish. Point is in client coordinates
// of the window that received it, and InClient says whether it lies inside that client area.
struct DropData {
    std::vector<std::string> Files;
    TPoint Point;
    bool InClient = true;
};

std::map<uintptr_t, DropData*>& Drops() {
    static auto* drops = new std::map<uintptr_t, DropData*>;
    return *drops;
}

uintptr_t gNextDrop = 0x70000;

}  // namespace

void DragAcceptFiles(HWND window, bool accept) {
    if (Window* w = Lookup(window)) {
        // The flag and the style bit are set together. DropFiles reads only the flag, while
        // GetWindowLongPtr shows the bit; SetWindowLongPtr and CreateWindowEx keep the pair in
        // step as well.
        w->AcceptFiles = accept;
        if (accept)
            w->ExStyle |= WS_EX_ACCEPTFILES;
        else
            w->ExStyle &= ~WS_EX_ACCEPTFILES;
    }
}

UINT DragQueryFile(HDROP drop, UINT index, char* buffer, UINT size) {
    auto it = Drops().find(reinterpret_cast<uintptr_t>(drop));
    if (it == Drops().end()) return 0;
    const DropData& d = *it->second;
    // This special index asks for the number of files.
    if (index == 0xFFFFFFFF) return static_cast<UINT>(d.Files.size());
    if (index >= d.Files.size()) return 0;
    const std::string& f = d.Files[index];
    if (buffer && size > 0) {
        // One byte is kept for the terminator: with a size of 5, an 8-character name is cut to 4
        // characters and 4 is returned. Without a buffer the full length comes back, not counting
        // the terminator.
        const size_t n = std::min<size_t>(f.size(), size - 1);
        std::memcpy(buffer, f.data(), n);
        buffer[n] = 0;
        return static_cast<UINT>(n);
    }
    return static_cast<UINT>(f.size());
}

bool DragQueryPoint(HDROP drop, TPoint* point) {
    auto it = Drops().find(reinterpret_cast<uintptr_t>(drop));
    if (it == Drops().end()) return false;
    if (point) *point = it->second->Point;
    return it->second->InClient;
}

// The receiver of WM_DROPFILES has to call this, or the drop data stays in the map. Unknown and
// already finished handles are ignored.
void DragFinish(HDROP drop) {
    auto it = Drops().find(reinterpret_cast<uintptr_t>(drop));
    if (it == Drops().end()) return;
    delete it->second;
    Drops().erase(it);
}

namespace headless {

bool DropFiles(HWND window, int x, int y, const std::string* files, int count) {
    Window* w = Lookup(window);
    // The window, or the nearest ancestor that accepts files.
    while (w && w != W().Desktop && !w->AcceptFiles) w = w->Parent;
    if (!w || w == W().Desktop || count <= 0 || !files) return false;
    auto* d = new DropData;
    d->Files.assign(files, files + count);
    TPoint p{x, y};
    // x and y are relative to the window dropped on, but an ancestor may be the one that accepts.
    // With client origins at (110, 60) and (100, 40), a drop at (5, 5) is (115, 65) on the screen
    // and (15, 25) for the ancestor.
    ClientToScreen(window, &p);
    ScreenToClient(w->Handle, &p);
    d->Point = p;
    d->InClient = p.X >= 0 && p.Y >= 0 && p.X < w->Client.Width() && p.Y < w->Client.Height();
    gNextDrop += 4;
    // Stored before posting, since the message carries only the handle and the receiver looks the
    // files up by it.
    Drops()[gNextDrop] = d;
    return PostMessage(w->Handle, WM_DROPFILES, static_cast<WPARAM>(gNextDrop), 0);
}

}  // namespace headless

// ---------------------------------------------------------------------------
// Window scroll bars

namespace {

// Finds the state for a bar and also gives the window back through w. SB_CTL shares the horizontal
// slot, so a scroll bar control keeps its state there. SB_BOTH is not a single bar and gives null.
ScrollBarState* BarOf(HWND window, int bar, Window*& w) {
    w = Lookup(window);
    if (!w || (bar != SB_HORZ && bar != SB_VERT && bar != SB_CTL)) return nullptr;
    return &w->Bars[bar == SB_VERT ? SB_VERT : SB_HORZ];
}

int Clamp(SCROLLINFO& s) {
    // The last position at which a full page still fits. For a range of 0 to 100 and a page of 10
    // that is 100 - 9 = 91; with a page of 0 it is 100.
    const int maxPos = s.nMax - std::max(static_cast<int>(s.nPage) - 1, 0);
    // The inner max keeps the upper limit from falling below nMin when the page exceeds the range,
    // because std::clamp is undefined for crossed limits. The position then becomes nMin.
    s.nPos = std::clamp(s.nPos, s.nMin, std::max(s.nMin, maxPos));
    return s.nPos;
}

void ShowBar(Window* w, int bar, bool show) {
    const DWORD flag = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    const bool has = (w->Style & flag) != 0;
    // No change of the style bit means no frame change, which spares the window a round of
    // messages.
    if (has == show) return;
    if (show)
        w->Style |= flag;
    else
        w->Style &= ~flag;
    // The bar takes space from the client area, so the frame has to be measured again. This sends
    // messages, and the window may be gone when it returns.
    SetWindowPos(w->Handle, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

}  // namespace

int SetScrollInfo(HWND window, int bar, const SCROLLINFO* info, bool redraw) {
    Window* w;
    ScrollBarState* s = BarOf(window, bar, w);
    if (!s || !info) return 0;
    SCROLLINFO& si = s->Info;
    if (info->fMask & SIF_RANGE) {
        si.nMin = info->nMin;
        si.nMax = info->nMax;
    }
    if (info->fMask & SIF_PAGE) si.nPage = info->nPage;
    if (info->fMask & SIF_POS) si.nPos = info->nPos;
    // Done even if only the range or page changed, since the old position may no longer fit.
    const int pos = Clamp(si);
    if (bar != SB_CTL) {
        // A bar is needed when the page doesn't cover the whole range: 0 to 100 holds 101
        // positions, so a page of 100 still needs it and 101 doesn't. The 64-bit sums avoid
        // overflow for extreme ranges.
        const bool needed = si.nMax > si.nMin && static_cast<int64_t>(si.nPage) <= static_cast<int64_t>(si.nMax) - si.nMin;
        const HWND h = w->Handle;
        if (info->fMask & SIF_DISABLENOSCROLL) {
            ShowBar(w, bar, true);
            s->Arrows = needed ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH;
        } else if (info->fMask & (SIF_RANGE | SIF_PAGE)) {
            ShowBar(w, bar, needed);
        }
        // ShowBar may have run handlers that destroyed the window, so it is found again by handle
        // before its frame is marked for painting.
        w = Lookup(h);
        if (w && redraw) {
            w->NcDirty = true;
        }
    }
    return pos;
}

bool GetScrollInfo(HWND window, int bar, SCROLLINFO* info) {
    Window* w;
    ScrollBarState* s = BarOf(window, bar, w);
    if (!s || !info) return false;
    const UINT mask = info->fMask;
    if (mask & SIF_RANGE) {
        info->nMin = s->Info.nMin;
        info->nMax = s->Info.nMax;
    }
    if (mask & SIF_PAGE) info->nPage = s->Info.nPage;
    if (mask & SIF_POS) info->nPos = s->Info.nPos;
    // No separate tracking position is kept, so the current position is reported for both.
    if (mask & SIF_TRACKPOS) info->nTrackPos = s->Info.nPos;
    return true;
}

int SetScrollPos(HWND window, int bar, int position, bool redraw) {
    Window* w;
    ScrollBarState* s = BarOf(window, bar, w);
    if (!s) return 0;
    const int old = s->Info.nPos;
    // Only SIF_POS is set, so range, page and the visibility of the bar stay as they are. The
    // position is clamped on the way, while the caller gets the one from before.
    SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, position, 0};
    SetScrollInfo(window, bar, &si, redraw);
    return old;
}

int GetScrollPos(HWND window, int bar) {
    Window* w;
    ScrollBarState* s = BarOf(window, bar, w);
    return s ? s->Info.nPos : 0;
}

bool SetScrollRange(HWND window, int bar, int minPos, int maxPos, bool redraw) {
    SCROLLINFO si{sizeof si, SIF_RANGE, minPos, maxPos, 0, 0, 0};
    Window* w;
    // Checked here because SetScrollInfo returns a position, and its 0 for failure looks like a
    // valid one.
    if (!BarOf(window, bar, w)) return false;
    SetScrollInfo(window, bar, &si, redraw);
    return true;
}

bool GetScrollRange(HWND window, int bar, int* minPos, int* maxPos) {
    Window* w;
    ScrollBarState* s = BarOf(window, bar, w);
    if (!s) return false;
    if (minPos) *minPos = s->Info.nMin;
    if (maxPos) *maxPos = s->Info.nMax;
    return true;
}

bool ShowScrollBar(HWND window, int bar, bool show) {
    Window* w = Lookup(window);
    if (!w) return false;
    if (bar == SB_BOTH || bar == SB_HORZ) ShowBar(w, SB_HORZ, show);
    // Looked up again, as showing the first bar sends messages that may have destroyed the window.
    if ((w = Lookup(window)) && (bar == SB_BOTH || bar == SB_VERT)) ShowBar(w, SB_VERT, show);
    return true;
}

bool EnableScrollBar(HWND window, UINT bar, UINT arrows) {
    Window* w = Lookup(window);
    if (!w) return false;
    if (bar == SB_BOTH || bar == SB_HORZ) w->Bars[SB_HORZ].Arrows = arrows;
    if (bar == SB_BOTH || bar == SB_VERT) w->Bars[SB_VERT].Arrows = arrows;
    w->NcDirty = true;
    return true;
}

// ---------------------------------------------------------------------------
// The test interface's system switches

namespace headless {

void SetThemesEnabled(bool enabled) {
    World& w = W();
    if (w.Themes == enabled) return;
    w.Themes = enabled;
    std::vector<HWND> all;
    // Takes child windows as well as top-level ones. The handles are gathered first because a
    // WM_THEMECHANGED handler may add or remove windows while the map is being walked.
    for (auto& [h, win] : w.Windows)
        if (win != w.Desktop) all.push_back(win->Handle);
    for (HWND h : all) SendMessage(h, WM_THEMECHANGED, 0, 0);
}

bool ThemesEnabled() { return W().Themes; }

// Only what GetVersionEx reports changes; no window is told.
void SetSystemVersion(DWORD major, DWORD minor) {
    W().VersionMajor = major;
    W().VersionMinor = minor;
}

void ResetSysColors() {
    std::memcpy(Colours().Colors, kDefaultColors, sizeof kDefaultColors);
    BroadcastColourChange();
}

int BeepCount() { return W().Beeps; }

CaretInfo Caret() {
    World& w = W();
    CaretInfo c;
    c.Window = w.CaretWindow;
    c.Position = w.CaretPos;
    c.Size = w.CaretSize;
    // Visible needs both a window that holds the caret and a CaretHidden of zero.
    c.Visible = w.CaretWindow && w.CaretHidden == 0;
    return c;
}

}  // namespace headless
