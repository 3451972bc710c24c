/*
 * Answers message boxes without displaying them. ShowMessageBox asks the installed hook, falls
 * back to the default button, and records the request with its result in a process-wide list. The
 * hook and the list share one mutex.
 */
#include "WinMessageBox.h"

#include <mutex>

namespace {

struct Boxes {
    std::mutex mutex;
    MessageBoxHook hook = nullptr;
    std::vector<ShownMessageBox> shown;
};

Boxes& TheBoxes() {
    static Boxes* b = new Boxes;
    return *b;
}

}  // namespace

int ModalResultOfButton(TMsgDlgBtn button) {
    switch (button) {
        case mbYes: return mrYes;
        case mbNo: return mrNo;
        case mbOK: return mrOk;
        case mbCancel: return mrCancel;
        case mbAbort: return mrAbort;
        case mbRetry: return mrRetry;
        case mbIgnore: return mrIgnore;
        case mbAll: return mrAll;
        case mbNoToAll: return mrNoToAll;
        case mbYesToAll: return mrYesToAll;
        default: return mrNone;
    }
}

int DefaultMessageBoxResult(const MessageBoxRequest& r) {
    // The range test comes first, since shifting by -1 would be undefined.
    auto has = [&](int b) { return b >= 0 && b <= mbHelp && (r.buttons & (1u << b)) != 0; };
    if (has(r.defaultButton)) return ModalResultOfButton(static_cast<TMsgDlgBtn>(r.defaultButton));
    for (TMsgDlgBtn b : {mbOK, mbYes, mbRetry})
        if (has(b)) return ModalResultOfButton(b);
    // Help is left out: a set holding nothing else gives mrNone.
    for (int b = mbYes; b < mbHelp; ++b)
        if (has(b)) return ModalResultOfButton(static_cast<TMsgDlgBtn>(b));
    return mrNone;
}

int ShowMessageBox(const MessageBoxRequest& request) {
    Boxes& b = TheBoxes();
    MessageBoxHook hook;
    {
        // The hook is copied and called without the lock, so it may itself show a box or read the
        // list; the mutex is not recursive. A box shown from inside a hook is therefore recorded
        // before the outer one.
        std::lock_guard lock(b.mutex);
        hook = b.hook;
    }
    int result = hook ? hook(request) : -1;
    // Zero (mrNone) from a hook counts as an answer.
    if (result < 0) result = DefaultMessageBoxResult(request);
    std::lock_guard lock(b.mutex);
    b.shown.push_back(ShownMessageBox{request, result});
    return result;
}

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
    Boxes& b = TheBoxes();
    std::lock_guard lock(b.mutex);
    MessageBoxHook old = b.hook;
    b.hook = hook;
    return old;
}

std::vector<ShownMessageBox> ShownMessageBoxes() {
    Boxes& b = TheBoxes();
    std::lock_guard lock(b.mutex);
    return b.shown;
}

void ClearShownMessageBoxes() {
    Boxes& b = TheBoxes();
    std::lock_guard lock(b.mutex);
    b.shown.clear();
}
