// The canvas of a control, TCustomControl and TGraphicControl.
#include <algorithm>
#include <vector>

#include "Controls.h"
#include "ControlsInternal.h"

namespace {
// Canvases holding a device context taken outside painting; the contexts are
// given back when the application runs idle (FreeDeviceContexts).
std::vector<TControlCanvas*>* gCanvasesWithDC = nullptr;

// The list is made on first use and is not deleted here, so a canvas destroyed while the program
// exits can still reach it through Untrack.
void Track(TControlCanvas* canvas) {
    if (!gCanvasesWithDC) gCanvasesWithDC = new std::vector<TControlCanvas*>();
    gCanvasesWithDC->push_back(canvas);
}

// Does nothing for a canvas that is not in the list, so the destructor may call it again after
// FreeHandle already has.
void Untrack(TControlCanvas* canvas) {
    if (!gCanvasesWithDC) return;
    auto& v = *gCanvasesWithDC;
    v.erase(std::remove(v.begin(), v.end(), canvas), v.end());
}
}  // namespace

void FreeDeviceContexts() {
    if (!gCanvasesWithDC) return;
    // Walks a copy, because FreeHandle calls Untrack, which erases from the tracked list and would
    // invalidate the loop's iterators.
    std::vector<TControlCanvas*> list = *gCanvasesWithDC;
    for (TControlCanvas* c : list) c->FreeHandle();
}

TControlCanvas::~TControlCanvas() {
    FreeHandle();
    Untrack(this);
}

// The old context belongs to the old control's window and carries its origin and clip, so it is
// released before the switch. The next CreateHandle takes one for the new control.
void TControlCanvas::SetControl(TControl* control) {
    if (control == control_) return;
    FreeHandle();
    control_ = control;
}

// Releases only a context that CreateHandle took. One lent through SetHandle during painting
// leaves ownDC_ null and stays with its lender. The fields are cleared before the calls below, so
// a nested call returns at the first test.
void TControlCanvas::FreeHandle() {
    if (!ownDC_) return;
    HDC dc = ownDC_;
    HWND window = ownWindow_;
    ownDC_ = nullptr;
    ownWindow_ = nullptr;
    Untrack(this);
    // The canvas may have been given another context since, and that one must stay in place.
    if (RawHandle() == dc) SetHandle(nullptr);
    ReleaseDC(window, dc);
}

// Leaves the canvas without a handle when there is no control, no window or no context to be had.
// A windowed control uses its own window, a graphic control that of its parent.
void TControlCanvas::CreateHandle() {
    if (!control_) return;
    HWND window = nullptr;
    TPoint offset{0, 0};
    if (auto* w = dynamic_cast<TWinControl*>(control_)) {
        window = w->Handle();
    } else if (TWinControl* parent = control_->Parent()) {
        window = parent->Handle();
        offset = TPoint{control_->Left(), control_->Top()};
    }
    if (!window) return;
    HDC dc = GetDC(window);
    if (!dc) return;
    if (offset.X || offset.Y) {
        // A graphic control draws on its parent, in its own coordinates.
        SetViewportOrgEx(dc, offset.X, offset.Y, nullptr);
        // The clip rectangle is in logical coordinates, so the origin must be moved first. A 50 by
        // 30 control at (10, 20) may then draw on 10 to 60 across and 20 to 50 down in the parent.
        IntersectClipRect(dc, 0, 0, control_->Width(), control_->Height());
    }
    ownDC_ = dc;
    ownWindow_ = window;
    Track(this);
    SetHandle(dc);
}

// ---------------------------------------------------------------------------

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner), canvas_(std::make_unique<TControlCanvas>()) {
    canvas_->SetControl(this);
}

TCustomControl::~TCustomControl() {
    // The canvas is a member and outlives this body. Once it is detached, CreateHandle finds no
    // control and takes no new context.
    canvas_->FreeHandle();
    canvas_->SetControl(nullptr);
}

void TCustomControl::PaintWindow(HDC dc) {
    // Gives up the canvas's own context first, so that ownDC_ is null while the caller's dc is in
    // use and nothing here releases that one.
    canvas_->FreeHandle();
    canvas_->Lock();
    canvas_->SetHandle(dc);
    controlState_.Include(csCustomPaint);
    try {
        Paint();
    } catch (...) {
        // The same cleanup as on the normal path: without it the canvas would stay locked and keep
        // a dc that belongs to the caller.
        controlState_.Exclude(csCustomPaint);
        canvas_->SetHandle(nullptr);
        canvas_->Unlock();
        throw;
    }
    controlState_.Exclude(csCustomPaint);
    canvas_->SetHandle(nullptr);
    canvas_->Unlock();
}

// ---------------------------------------------------------------------------

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner), canvas_(std::make_unique<TControlCanvas>()) {
    canvas_->SetControl(this);
}

TGraphicControl::~TGraphicControl() {
    canvas_->FreeHandle();
    canvas_->SetControl(nullptr);
}

// WM_PAINT brings the device context in WParam. Nothing here moves its origin or clips it, so the
// sender has to prepare it for this control. Without a context, or during destruction, the message
// is dropped.
void TGraphicControl::WndProc(TMessage& m) {
    if (m.Msg == WM_PAINT) {
        HDC dc = reinterpret_cast<HDC>(m.WParam);
        if (dc && !IsDestroying()) {
            canvas_->FreeHandle();
            canvas_->Lock();
            canvas_->SetHandle(dc);
            try {
                Paint();
            } catch (...) {
                canvas_->SetHandle(nullptr);
                canvas_->Unlock();
                throw;
            }
            canvas_->SetHandle(nullptr);
            canvas_->Unlock();
        }
        return;
    }
    TControl::WndProc(m);
}
