/*
 * Implements the recording window class and the fixture around it. Messages enter through
 * RecordingProc, which logs them, offers them to the window's handler and falls back to
 * DefWindowProc. The log and the handler table are shared by the windows of the class, so the
 * fixture empties both around each test.
 */
#include "WindowTestHelper.h"

#include <algorithm>

namespace {

std::map<HWND, Recorder::Handler>& Handlers() {
    static std::map<HWND, Recorder::Handler> handlers;
    return handlers;
}

LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Logged before anything is handled, so messages sent from within a handler appear after the
    // one that caused them.
    Recorder::Log().push_back(Logged{window, message, wParam, lParam});
    auto it = Handlers().find(window);
    // A handler set to nullptr leaves an empty function in the table, which counts as having none.
    if (it != Handlers().end() && it->second) {
        LRESULT result = 0;
        // Copy: the handler may replace itself.
        Recorder::Handler h = it->second;
        if (h(window, message, wParam, lParam, result)) return result;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

}  // namespace

const char* Recorder::ClassName() {
    // The class is registered once per process and is not unregistered here.
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = "TestRecorder";
        wc.hCursor = LoadCursor(nullptr, MAKEINTRESOURCE(IDC_ARROW));
        RegisterClass(wc);
        registered = true;
    }
    return "TestRecorder";
}

std::vector<Logged>& Recorder::Log() {
    static std::vector<Logged> log;
    return log;
}

void Recorder::SetHandler(HWND window, Handler handler) { Handlers()[window] = std::move(handler); }

void Recorder::Clear() { Log().clear(); }

std::vector<UINT> Recorder::Messages(HWND window, const std::vector<UINT>& only) {
    std::vector<UINT> out;
    for (const Logged& l : Log()) {
        // A null window matches every window, and an empty list lets every message through.
        if (window && l.Window != window) continue;
        if (!only.empty() && std::find(only.begin(), only.end(), l.Message) == only.end()) continue;
        out.push_back(l.Message);
    }
    return out;
}

int Recorder::Count(HWND window, UINT message) {
    int n = 0;
    for (const Logged& l : Log())
        if ((!window || l.Window == window) && l.Message == message) ++n;
    return n;
}

HWND MakeTop(int x, int y, int w, int h, DWORD style, DWORD exStyle, const char* text) {
    return CreateWindowEx(exStyle, Recorder::ClassName(), text, style, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
}

HWND MakeChild(HWND parent, int x, int y, int w, int h, DWORD style, DWORD exStyle, int id) {
    // WS_CHILD is added whatever style is passed. For child windows the menu argument carries the
    // control id, hence the cast.
    return CreateWindowEx(exStyle, Recorder::ClassName(), "", style | WS_CHILD, x, y, w, h, parent,
                          reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
}

void WorldTest::SetUp() {
    // The log is cleared last, so that messages sent while old windows are removed do not reach
    // the new test.
    headless::ResetWorld();
    Handlers().clear();
    Recorder::Clear();
}

void WorldTest::TearDown() {
    // Handlers may hold on to the finished test's locals: gone first.
    Handlers().clear();
    headless::ResetWorld();
    Recorder::Clear();
}
