// Module-wide state and helpers shared by the control units (not for callers).
#pragma once

#include "Controls.h"

struct TDriverCommand;

namespace qvcl_controls {

// The graphic control holding the mouse capture (through its parent's window).
extern TControl* gCaptureControl;
// The control the mouse is over (CM_MOUSEENTER was sent to it).
extern TControl* gMouseControl;

TControl* GetCaptureControl();
void SetCaptureControl(TControl* control);
// Sends CM_MOUSELEAVE to the old and CM_MOUSEENTER to the new control.
void SetMouseControl(TControl* control);
// A control that goes away leaves the module-wide pointers.
void ForgetControl(TControl* control);
void SetZOrderOf(TControl* control, bool topMost);
// A mouse message while the control is being dragged: true when the drag
// took it (Drag.cpp).
bool DragMessage(TControl* control, TMessage& message);
// The verbs every control answers (TestDriver.cpp).
bool DriverCommandBase(TControl* control, TDriverCommand& command);
// The window property that points at this module's control of a window.
const char* ControlPropName();

}  // namespace qvcl_controls

// Gives back the device contexts that control canvases took outside
// painting (the application does this when idle).
void FreeDeviceContexts();

// Recomputes the distances the control keeps to its parent's sides.
void UpdateAnchorRules(TControl* control);
