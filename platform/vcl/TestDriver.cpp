// The test driver: driver commands carried out on this module's forms, and
// the driver window that plays queued actions for every module.
#include "TestDriver.h"

#include <algorithm>
#include <cstdio>

#include "ControlsInternal.h"
#include "Menus.h"
#include "WinHeadless.h"

namespace {
// Registration, lookup and removal all go by this name. It is how FindDriverWindow reaches the
// driver without a pointer to it.
constexpr const char* kDriverClass = "QuorinTestDriver";

AnsiString BoolText(bool v) { return v ? "1" : "0"; }

// Lets the messages caused by simulated input be handled before the command returns, so the next
// command sees their effect. The headless pump stands in when there is no Application object.
void Pump() {
    if (Application)
        Application->ProcessMessages();
    else
        headless::PumpMessages();
}

// The window (and the point in its client area) where a click on the
// control lands, when the control has a place on a window.
bool ClickPoint(TControl* control, HWND& window, TPoint& point) {
    // A control with its own window is clicked in the middle of its client area. window and point
    // are set only when the result is true.
    if (auto* w = dynamic_cast<TWinControl*>(control)) {
        if (!w->HandleAllocated() || !w->Showing()) return false;
        TRect r = w->ClientRect();
        window = w->WindowHandle();
        point = TPoint{r.Width() / 2, r.Height() / 2};
        return true;
    }
    TWinControl* parent = control->Parent();
    if (!parent || !parent->HandleAllocated() || !parent->Showing() || !control->Visible()) return false;
    window = parent->WindowHandle();
    // Left and Top are relative to the parent, whose window receives the click: Left 10 and Width
    // 50 give X = 35.
    point = TPoint{control->Left() + control->Width() / 2, control->Top() + control->Height() / 2};
    return true;
}

uint32_t Modifiers(TShiftState shift) {
    uint32_t m = 0;
    if (shift.Contains(ssShift)) m |= headless::kShift;
    if (shift.Contains(ssCtrl)) m |= headless::kCtrl;
    if (shift.Contains(ssAlt)) m |= headless::kAlt;
    return m;
}

// Depth-first search: first the components root itself knows by that name, then its child
// controls, then the same within each owned component. The first match wins, so a name used twice
// resolves to the one nearest the root along this order. root's own name is not compared.
TComponent* FindIn(TComponent* root, const AnsiString& name) {
    if (TComponent* c = root->FindComponent(name)) return c;
    if (auto* w = dynamic_cast<TWinControl*>(root))
        if (TControl* c = w->FindChildControl(name)) return c;
    for (int i = 0; i < root->ComponentCount(); ++i)
        if (TComponent* c = FindIn(root->Components(i), name)) return c;
    return nullptr;
}
}  // namespace

HWND FindDriverWindow() { return FindWindow(kDriverClass, nullptr); }

// Reads modifiers joined by plus signs and then one key, as in "Ctrl+Shift+F5". On failure key is
// left alone, but shift may already hold the modifiers read so far.
bool ParseDriverKey(const AnsiString& text, WORD& key, TShiftState& shift) {
    shift = TShiftState();
    AnsiString rest = text;
    for (;;) {
        size_t plus = rest.find('+');
        // A plus sign at the very end separates nothing and stays in rest, so substr never has to
        // cut off an empty key.
        if (plus == AnsiString::npos || plus + 1 >= rest.size()) break;
        AnsiString mod = rest.substr(0, plus);
        if (SameText(mod, "Shift"))
            shift.Include(ssShift);
        else if (SameText(mod, "Ctrl"))
            shift.Include(ssCtrl);
        else if (SameText(mod, "Alt"))
            shift.Include(ssAlt);
        else
            return false;
        rest = rest.substr(plus + 1);
    }
    struct Named {
        const char* name;
        int key;
    };
    static constexpr Named names[] = {
        {"Tab", VK_TAB},       {"Enter", VK_RETURN}, {"Return", VK_RETURN}, {"Escape", VK_ESCAPE},
        {"Esc", VK_ESCAPE},    {"Space", VK_SPACE},  {"Back", VK_BACK},     {"Backspace", VK_BACK},
        {"Delete", VK_DELETE}, {"Del", VK_DELETE},   {"Insert", VK_INSERT}, {"Home", VK_HOME},
        {"End", VK_END},       {"PageUp", VK_PRIOR}, {"PageDown", VK_NEXT}, {"Left", VK_LEFT},
        {"Right", VK_RIGHT},   {"Up", VK_UP},        {"Down", VK_DOWN},     {"Apps", VK_APPS},
    };
    for (const Named& n : names)
        if (SameText(rest, n.name)) {
            key = static_cast<WORD>(n.key);
            return true;
        }
    // "F5" gives VK_F1 + 4. The length test leaves a lone "F" to the letter branch below.
    if (rest.size() >= 2 && (rest[0] == 'F' || rest[0] == 'f')) {
        int n = 0;
        if (TryStrToInt(rest.substr(1), n) && n >= 1 && n <= 12) {
            key = static_cast<WORD>(VK_F1 + n - 1);
            return true;
        }
    }
    if (rest.size() == 1) {
        char c = rest[0];
        // Virtual-key codes of letters and digits equal their capital ASCII codes, so the
        // character itself serves as the key.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            key = static_cast<WORD>(c);
            return true;
        }
    }
    // Other numbers from 1 to 255 are taken as virtual-key codes as they stand: "112" means code
    // 112. A single digit never gets here; "5" is the key 5.
    int number = 0;
    if (TryStrToInt(rest, number) && number > 0 && number < 256) {
        key = static_cast<WORD>(number);
        return true;
    }
    return false;
}

// Follows a dotted path, each part searched below the one before: "Panel1.Button2" finds Panel1 on
// the form, then Button2 under it. An empty target is the form itself.
TComponent* FindDriverTarget(TCustomForm* form, const AnsiString& target) {
    if (target.empty()) return form;
    TComponent* current = form;
    size_t start = 0;
    // A part that isn't found makes current null, which ends the walk and becomes the result.
    while (current) {
        size_t dot = target.find('.', start);
        AnsiString part = target.substr(start, dot == AnsiString::npos ? AnsiString::npos : dot - start);
        current = FindIn(current, part);
        if (dot == AnsiString::npos) break;
        start = dot + 1;
    }
    return current;
}

namespace qvcl_controls {

// The return value says whether the verb is known, not whether it worked. A known verb that fails
// sets cmd.Error and still returns true; ExecuteDriverCommand reports false as an unknown command.
bool DriverCommandBase(TControl* control, TDriverCommand& cmd) {
    const AnsiString& verb = cmd.Verb;
    if (SameText(verb, "text")) {
        cmd.Answer = control->Text();
    } else if (SameText(verb, "settext")) {
        control->SetText(cmd.Argument);
    } else if (SameText(verb, "enabled")) {
        cmd.Answer = BoolText(control->Enabled());
    } else if (SameText(verb, "visible")) {
        cmd.Answer = BoolText(control->Visible());
    } else if (SameText(verb, "showing")) {
        cmd.Answer = BoolText(control->IsShowing());
    } else if (SameText(verb, "focused")) {
        auto* w = dynamic_cast<TWinControl*>(control);
        cmd.Answer = BoolText(w && w->Focused());
    } else if (SameText(verb, "class")) {
        cmd.Answer = control->ClassName();
    } else if (SameText(verb, "bounds")) {
        cmd.Answer = Format("%d,%d,%d,%d", control->Left(), control->Top(), control->Width(), control->Height());
    } else if (SameText(verb, "click")) {
        if (!control->Visible() || !control->Enabled()) {
            cmd.Error = "Control '" + control->Name() + "' is disabled or invisible";
            return true;
        }
        HWND window;
        TPoint p;
        // A control with a place on a showing window gets a real mouse click through the message
        // path; otherwise its Click method is called directly. Nothing touches control after the
        // pump, since a click handler may have freed it.
        if (ClickPoint(control, window, p)) {
            headless::Click(window, p.X, p.Y);
            Pump();
        } else {
            control->Click();
        }
    } else if (SameText(verb, "focus")) {
        auto* w = dynamic_cast<TWinControl*>(control);
        if (!w || !w->CanFocus()) {
            cmd.Error = "Control '" + control->Name() + "' cannot take the focus";
            return true;
        }
        w->SetFocus();
        Pump();
    } else if (SameText(verb, "type")) {
        // A control that can't take the focus isn't an error here: the text then goes to whatever
        // has the focus.
        if (auto* w = dynamic_cast<TWinControl*>(control); w && w->CanFocus()) {
            w->SetFocus();
            // The focus change and its handlers must be done before the first character arrives.
            Pump();
        }
        headless::TypeText(cmd.Argument);
        Pump();
    } else if (SameText(verb, "key")) {
        WORD key = 0;
        TShiftState shift;
        if (!ParseDriverKey(cmd.Argument, key, shift)) {
            cmd.Error = "Unknown key '" + cmd.Argument + "'";
            return true;
        }
        // No window is passed, so the key goes to the focused one even if another control was
        // named as target.
        headless::PressKey(key, Modifiers(shift));
        Pump();
    } else if (SameText(verb, "png")) {
        if (!SaveControlImage(control, cmd.Argument)) cmd.Error = "Cannot write '" + cmd.Argument + "'";
    } else {
        return false;
    }
    return true;
}

}  // namespace qvcl_controls

// Fills the answer fields of cmd. Found means that the target exists, Done that the command ran
// without an error. Both are reset first, so a reused command carries nothing over.
void ExecuteDriverCommand(TCustomForm* form, TDriverCommand& cmd) {
    cmd.Found = false;
    cmd.Done = false;
    cmd.Error.clear();
    cmd.Answer.clear();
    try {
        TComponent* target = FindDriverTarget(form, cmd.Target);
        // Comes before the test for a missing target because here a missing control is a valid
        // answer, "0", and not an error.
        if (SameText(cmd.Verb, "exists")) {
            cmd.Found = target != nullptr;
            cmd.Answer = BoolText(cmd.Found);
            cmd.Done = true;
            return;
        }
        if (!target) {
            cmd.Error = "No control named '" + cmd.Target + "' on " + form->ClassName();
            return;
        }
        cmd.Found = true;
        bool known = false;
        // The answer doesn't depend on the target, though the target must still resolve; an empty
        // one does, as it means the form.
        if (SameText(cmd.Verb, "focusedname")) {
            TWinControl* focused = FindVCLWindow(GetFocus());
            cmd.Answer = focused ? focused->Name() : AnsiString();
            known = true;
        } else if (SameText(cmd.Verb, "modalresult") && target == form) {
            // Taken only when the form itself is the target. With any other target the verb falls
            // through to that control's own commands.
            form->SetModalResult(StrToInt(cmd.Argument));
            known = true;
        } else if (SameText(cmd.Verb, "close") && target == form) {
            form->Close();
            known = true;
        } else if (auto* control = dynamic_cast<TControl*>(target)) {
            known = control->DriverCommand(cmd);
        } else if (auto* item = dynamic_cast<TMenuItem*>(target)) {
            // Menu items are components but not controls, so they don't get the control verbs and
            // have this short list of their own.
            if (SameText(cmd.Verb, "click")) {
                item->Click();
                known = true;
            } else if (SameText(cmd.Verb, "text")) {
                cmd.Answer = item->Caption();
                known = true;
            } else if (SameText(cmd.Verb, "enabled")) {
                cmd.Answer = BoolText(item->Enabled());
                known = true;
            }
        }
        if (!known) {
            cmd.Error = "'" + cmd.Verb + "' is not a command of " + target->ClassName();
            return;
        }
        // A control can know the verb and still have failed; its error text is what decides.
        cmd.Done = cmd.Error.empty();
    } catch (const std::exception& e) {
        // An exception from a handler becomes the command's error, and Done stays false because
        // the line that sets it was skipped.
        cmd.Error = e.what();
    }
    // A button that set the form's result ends its modal run here, as the
    // modal loop would after the click.
    if (form->Modal()) form->CheckModalEnd();
}

// ---------------------------------------------------------------------------
// Pictures

TBitmap* PaintControlToBitmap(TControl* control) {
    // The caller owns the returned bitmap. Until release the unique_ptr holds it, so an exception
    // while painting doesn't leak it.
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf32bit);
    // A control of zero width or height still gets a bitmap of at least 1 by 1.
    bitmap->SetSize(std::max(control->Width(), 1), std::max(control->Height(), 1));
    HDC dc = bitmap->Canvas()->Handle();
    if (auto* w = dynamic_cast<TWinControl*>(control)) {
        w->PaintTo(dc, 0, 0);
    } else {
        TRect r{0, 0, control->Width(), control->Height()};
        // A control without a window paints over its parent's surface, so the parent's color is
        // laid down first. Its own color serves when it has no parent.
        HBRUSH brush = CreateSolidBrush(ColorToRGB(control->Parent() ? control->Parent()->Color() : control->Color()));
        ::FillRect(dc, &r, brush);
        DeleteObject(brush);
        control->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    }
    return bitmap.release();
}

bool SaveControlImage(TControl* control, const AnsiString& fileName) {
    if (!control) return false;
    // With a window handle the picture is taken from the window; otherwise the control is painted
    // into a bitmap, which is freed on return.
    if (auto* w = dynamic_cast<TWinControl*>(control); w && w->HandleAllocated())
        return headless::SaveWindowPng(w->WindowHandle(), fileName);
    std::unique_ptr<TBitmap> bitmap(PaintControlToBitmap(control));
    return headless::SaveBitmapPng(bitmap->Handle(), fileName, false);
}

// ---------------------------------------------------------------------------
// TFormDriver

TFormDriver::TFormDriver(TCustomForm* form) : form_(form ? form->Handle() : nullptr) {}

// Sends the address of the local cmd. This works because SendMessage returns only after the
// receiver has finished with it. Failures come back in cmd.Error; Command is the variant that
// throws for them.
TDriverCommand TFormDriver::TryCommand(const AnsiString& verb, const AnsiString& target, const AnsiString& argument) {
    TDriverCommand cmd;
    cmd.Verb = verb;
    cmd.Target = target;
    cmd.Argument = argument;
    // Only the window handle is kept, not the form, so a form destroyed in the meantime is noticed
    // here instead of being reached through a dangling pointer.
    if (!form_ || !IsWindow(form_)) {
        cmd.Error = "The form's window is gone";
        return cmd;
    }
    // A zero result with neither an error nor Done means that nothing handled the message, as when
    // it ends in DefWindowProc.
    if (SendMessage(form_, QM_DRIVERCOMMAND, 0, reinterpret_cast<LPARAM>(&cmd)) == 0 && cmd.Error.empty() && !cmd.Done)
        cmd.Error = "The window does not take driver commands";
    // Handles messages the command left in the queue, so their effects are in place before the
    // caller goes on.
    headless::PumpMessages();
    return cmd;
}

// Turns an error into an exception naming verb and target, for example "click Ok: No control named
// 'Ok' on TMainForm".
AnsiString TFormDriver::Command(const AnsiString& verb, const AnsiString& target, const AnsiString& argument) {
    TDriverCommand cmd = TryCommand(verb, target, argument);
    if (!cmd.Error.empty()) throw Exception(cmd.Verb + " " + cmd.Target + ": " + cmd.Error);
    return cmd.Answer;
}

// Uses TryCommand, so a vanished window gives an empty answer and thus false, not an exception.
bool TFormDriver::Exists(const AnsiString& target) { return TryCommand("exists", target).Answer == "1"; }
void TFormDriver::Click(const AnsiString& target) { Command("click", target); }
void TFormDriver::SetText(const AnsiString& target, const AnsiString& text) { Command("settext", target, text); }
void TFormDriver::Type(const AnsiString& target, const AnsiString& text) { Command("type", target, text); }
void TFormDriver::PressKey(const AnsiString& key) { Command("key", AnsiString(), key); }
void TFormDriver::Focus(const AnsiString& target) { Command("focus", target); }
// DriverCommandBase knows neither "choose" nor "check". This call and Check therefore work only on
// controls whose DriverCommand adds the verb; elsewhere they throw.
void TFormDriver::Choose(const AnsiString& target, const AnsiString& item) { Command("choose", target, item); }
void TFormDriver::Check(const AnsiString& target, int state) { Command("check", target, IntToStr(state)); }
AnsiString TFormDriver::Text(const AnsiString& target) { return Command("text", target); }
bool TFormDriver::Enabled(const AnsiString& target) { return Command("enabled", target) == "1"; }
bool TFormDriver::Visible(const AnsiString& target) { return Command("visible", target) == "1"; }
bool TFormDriver::Focused(const AnsiString& target) { return Command("focused", target) == "1"; }
// Empty when the focus is on no control that FindVCLWindow knows.
AnsiString TFormDriver::FocusedName() { return Command("focusedname"); }
void TFormDriver::SavePng(const AnsiString& target, const AnsiString& fileName) { Command("png", target, fileName); }
void TFormDriver::SetModalResult(int result) { Command("modalresult", AnsiString(), IntToStr(result)); }
void TFormDriver::Close() { Command("close"); }

// The answer holds left, top, width and height, so the far edges are sums: "10,20,30,40" becomes
// the rectangle 10, 20, 40, 60.
TRect TFormDriver::Bounds(const AnsiString& target) {
    AnsiString text = Command("bounds", target);
    int v[4] = {0, 0, 0, 0};
    std::sscanf(text.c_str(), "%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3]);
    return TRect{v[0], v[1], v[0] + v[2], v[1] + v[3]};
}

// ---------------------------------------------------------------------------
// TTestDriver

namespace {
// The one installed driver, through which the plain window procedure finds its object. constinit
// sets it before any code runs, so start-up order doesn't matter.
constinit TTestDriver* gDriver = nullptr;

LRESULT DriverWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!gDriver || msg < QM_DRIVERCOMMAND || msg > QM_POPUP) return DefWindowProc(window, msg, wParam, lParam);
    TMessage m{msg, wParam, lParam, 0};
    // An exception must not pass through the window procedure into the system's message code. It
    // ends here, and the sender gets whatever result was set so far, 0 by default.
    try {
        gDriver->Dispatch(m);
    } catch (...) {
    }
    return m.Result;
}
}  // namespace

TTestDriver* TTestDriver::Current() { return gDriver; }

TTestDriver::TTestDriver() {
    // Thrown before anything is registered. The destructor doesn't run for an object whose
    // constructor threw, so the first driver stays installed.
    if (gDriver) throw EInvalidOperation("A test driver is installed already");
    WNDCLASS wc{};
    wc.lpfnWndProc = DriverWindowProc;
    wc.lpszClassName = kDriverClass;
    RegisterClass(wc);
    // Set before the window exists, so that the window can serve requests from the moment it can
    // be found.
    gDriver = this;
    window_ = CreateWindowEx(0, kDriverClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
}

TTestDriver::~TTestDriver() {
    // The window goes before its class, as a class can't be unregistered while a window of it
    // exists.
    if (window_) DestroyWindow(window_);
    UnregisterClass(kDriverClass, nullptr);
    if (gDriver == this) gDriver = nullptr;
}

// match is a class name or a caption, compared without regard to ASCII case; an empty one fits
// every form. Each script is used once.
void TTestDriver::QueueModal(const AnsiString& match, TModalScript script) {
    modalScripts_.push_back(QueuedScript{match, std::move(script)});
}

void TTestDriver::QueueModalResult(const AnsiString& match, int result) {
    // result is captured by value because the script runs later, long after this call has
    // returned.
    QueueModal(match, [result](TFormDriver& form) { form.SetModalResult(result); });
}

void TTestDriver::QueueFileDialog(std::vector<AnsiString> files, int filterIndex) {
    fileAnswers_.push_back(QueuedFileAnswer{true, std::move(files), filterIndex});
}

// A cancel takes its own place in the queue, so accepted and cancelled dialogs play in the order
// they were queued.
void TTestDriver::QueueFileDialogCancel() { fileAnswers_.push_back(QueuedFileAnswer{false, {}, 0}); }

void TTestDriver::QueueFolder(const AnsiString& directory) { folderAnswers_.emplace_back(true, directory); }

void TTestDriver::QueueFolderCancel() { folderAnswers_.emplace_back(false, AnsiString()); }

void TTestDriver::QueuePopupChoice(const AnsiString& path) { popupChoices_.push_back(path); }

// Handles the requests sent to the driver window. LParam points to a structure of the sender,
// which reads the answer from it after the call. A result of 1 means that a queued action was
// used; it stays 0 when none was, so the sender can tell the difference.
void TTestDriver::Dispatch(TMessage& m) {
    switch (m.Msg) {
        case QM_RUNMODAL: {
            auto* request = reinterpret_cast<TModalRunRequest*>(m.LParam);
            // Takes the first fitting script, not simply the front one. With "TLogin" and then an
            // empty match queued, a TMain form passes over the first and uses the second.
            auto it = std::find_if(modalScripts_.begin(), modalScripts_.end(), [&](const QueuedScript& s) {
                return s.Match.empty() || SameText(s.Match, request->ClassName) || SameText(s.Match, request->Caption);
            });
            if (it == modalScripts_.end()) return;
            // Taken out of the queue before it runs: the script may open another modal form, which
            // comes back into this method. The iterator could then be invalid, and the same script
            // could be picked again.
            TModalScript script = std::move(it->Script);
            modalScripts_.erase(it);
            TFormDriver form(reinterpret_cast<HWND>(m.WParam));
            try {
                script(form);
            } catch (const std::exception& e) {
                // Errors are collected rather than thrown on, and the result is still 1, since the
                // script was used up.
                scriptErrors_.push_back(request->ClassName + ": " + e.what());
            } catch (...) {
                scriptErrors_.push_back(request->ClassName + ": unknown error");
            }
            m.Result = 1;
            return;
        }
        case QM_MODALDONE: {
            auto* done = reinterpret_cast<TModalRunRequest*>(m.LParam);
            modalRuns_.push_back(TModalRunRecord{done->ClassName, done->Caption, done->Result, m.WParam != 0});
            return;
        }
        case QM_FILEDIALOG: {
            auto* exchange = reinterpret_cast<TFileDialogExchange*>(m.LParam);
            // Logged before the queue is checked, so a dialog that finds no queued answer is on
            // record too. Folder requests work the same way.
            fileDialogs_.push_back(exchange->Request);
            if (fileAnswers_.empty()) return;
            QueuedFileAnswer answer = std::move(fileAnswers_.front());
            fileAnswers_.erase(fileAnswers_.begin());
            exchange->Answer.Accepted = answer.Accepted;
            exchange->Answer.Files = std::move(answer.Files);
            exchange->Answer.FilterIndex = answer.FilterIndex;
            m.Result = 1;
            return;
        }
        case QM_FOLDER: {
            auto* exchange = reinterpret_cast<TFolderExchange*>(m.LParam);
            folders_.push_back(exchange->Request);
            if (folderAnswers_.empty()) return;
            auto answer = folderAnswers_.front();
            folderAnswers_.erase(folderAnswers_.begin());
            exchange->Accepted = answer.first;
            exchange->Directory = answer.second;
            m.Result = 1;
            return;
        }
        case QM_POPUP: {
            auto* exchange = reinterpret_cast<TPopupExchange*>(m.LParam);
            if (!popupChoices_.empty()) {
                exchange->Choice = popupChoices_.front();
                popupChoices_.erase(popupChoices_.begin());
                m.Result = 1;
            }
            // Recorded after the choice is filled in, unlike the two dialog cases, so the copy
            // holds the choice along with the request. Menus without a queued choice are recorded
            // too.
            popups_.push_back(*exchange);
            return;
        }
        default: return;
    }
}
