// Drag and drop between the controls of a module.
#include <algorithm>
#include <cstdlib>

#include "Controls.h"
#include "ControlsInternal.h"
#include "Forms.h"

using namespace qvcl_controls;

namespace {
// The one drag of the module. A null Control means no drag is running. Start is in screen
// coordinates, and Started stays false until the pointer has moved far enough or the drag began at
// once.
struct TDragState_ {
    TControl* Control = nullptr;
    TControl* Target = nullptr;
    TPoint Start;
    int Threshold = 0;
    bool Started = false;
};
constinit TDragState_ gDrag;

// Mouse messages count from the control's own corner. Screen positions can be compared with Start
// and handed to other controls.
TPoint ScreenPos(TControl* control, const TMessage& m) {
    return control->ClientToScreen(TPoint{MessageX(m), MessageY(m)});
}

}  // namespace

// Asks the target through DragOver, in the target's own coordinates. A null target refuses, so
// callers can pass the result of a failed search straight in.
bool TControl::DragAccepts(TControl* target, TControl* source, const TPoint& screen, TDragState state) {
    if (!target) return false;
    TPoint p = target->ScreenToClient(screen);
    bool accept = false;
    target->DragOver(source, p.X, p.Y, state, accept);
    return accept;
}

bool TControl::Dragging() const { return gDrag.Control == this; }

// Ignored while another drag runs. A negative threshold stands for the system's drag width, at
// least 1 pixel.
void TControl::BeginDrag(bool immediate, int threshold) {
    if (gDrag.Control) return;
    gDrag = TDragState_();
    gDrag.Control = this;
    gDrag.Threshold = threshold >= 0 ? threshold : std::max(GetSystemMetrics(SM_CXDRAG), 1);
    TPoint cursor;
    GetCursorPos(&cursor);
    gDrag.Start = cursor;
    // With the capture, moves and the button release still arrive when the pointer has left the
    // control.
    SetCaptureControl(this);
    if (immediate) {
        gDrag.Started = true;
        DoStartDrag();
    }
}

void TControl::EndDrag(bool drop) {
    if (gDrag.Control != this) return;
    // Works on a copy and clears the shared state first, so a handler called below sees no drag
    // running and may begin a new one.
    TDragState_ d = gDrag;
    gDrag = TDragState_();
    if (MouseCapture()) SetCaptureControl(nullptr);
    TPoint cursor;
    GetCursorPos(&cursor);
    TControl* target = nullptr;
    // The target is asked once more at the drop point. If it refuses, the next branch sends it
    // dsDragLeave instead of the drop.
    if (d.Started && drop && d.Target && DragAccepts(d.Target, this, cursor, dsDragMove)) {
        target = d.Target;
        TPoint p = target->ScreenToClient(cursor);
        target->DragDrop(this, p.X, p.Y);
    } else if (d.Started && d.Target) {
        DragAccepts(d.Target, this, cursor, dsDragLeave);
    }
    // A drag that never passed the threshold was a plain click and raises no end event. A
    // cancelled or refused drag reports a null target at 0, 0.
    if (d.Started) {
        TPoint p = target ? target->ScreenToClient(cursor) : TPoint{0, 0};
        DoEndDrag(target, p.X, p.Y);
    }
}

void TControl::DragOver(TControl* source, int x, int y, TDragState state, bool& accept) {
    // With a handler the answer starts as true, so a handler that leaves accept alone accepts.
    // Without one the control refuses.
    accept = static_cast<bool>(OnDragOver);
    if (OnDragOver) OnDragOver(this, source, x, y, state, accept);
}

void TControl::DragDrop(TControl* source, int x, int y) {
    if (OnDragDrop) OnDragDrop(this, source, x, y);
}

void TControl::DoStartDrag() {
    if (OnStartDrag) OnStartDrag(this);
}

void TControl::DoEndDrag(TControl* target, int x, int y) {
    if (OnEndDrag) OnEndDrag(this, target, x, y);
}

namespace qvcl_controls {

// Takes every message that reaches it for the dragged control, including those it does not act on.
bool DragMessage(TControl* control, TMessage& m) {
    if (gDrag.Control != control) return false;
    switch (m.Msg) {
        case WM_MOUSEMOVE: {
            TPoint screen = ScreenPos(control, m);
            if (!gDrag.Started) {
                // Both distances must be below the threshold to keep waiting. With a threshold of
                // 5 and a start at (100, 100), (104, 103) is still a click and (105, 100) starts
                // the drag.
                if (std::abs(screen.X - gDrag.Start.X) < gDrag.Threshold &&
                    std::abs(screen.Y - gDrag.Start.Y) < gDrag.Threshold)
                    return true;
                gDrag.Started = true;
                control->DoStartDrag();
                // The start handler may have ended the drag, in which case gDrag no longer
                // describes this control.
                if (gDrag.Control != control) return true;
            }
            TControl* target = FindDragTarget(screen, false);
            if (target != gDrag.Target) {
                // The old target hears dsDragLeave before the new one hears dsDragEnter.
                if (gDrag.Target) TControl::DragAccepts(gDrag.Target, control, screen, dsDragLeave);
                gDrag.Target = target;
                bool accept = TControl::DragAccepts(target, control, screen, dsDragEnter);
                if (Screen) ::SetCursor(Screen->Cursors(accept ? control->DragCursor() : crNoDrop));
            } else if (target) {
                bool accept = TControl::DragAccepts(target, control, screen, dsDragMove);
                if (Screen) ::SetCursor(Screen->Cursors(accept ? control->DragCursor() : crNoDrop));
            }
            return true;
        }
        case WM_LBUTTONUP: {
            TPoint screen = ScreenPos(control, m);
            // The button may come up over a control that no move has reported yet, so the target
            // is looked up again.
            if (gDrag.Started) gDrag.Target = FindDragTarget(screen, false);
            control->EndDrag(true);
            return true;
        }
        // Pressing another button cancels the drag without a drop.
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN: control->EndDrag(false); return true;
        default: return true;
    }
}

}  // namespace qvcl_controls
