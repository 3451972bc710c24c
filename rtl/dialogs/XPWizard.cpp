/*
 * Builds the wizard's child controls and keeps them in step with the current page of a bound page
 * control. The constructor creates and lays out the caption band, client area and button bar;
 * Loaded later moves the page control into the client area and hides its tabs. Back and Next go
 * through MovePage, which raises the change events, while UpdateButtons derives button states,
 * texts, picture and band visibility from the page index. The page control and image list are
 * borrowed, so Notification drops them when they are freed.
 */
#include "XPWizard.h"

#include <memory>

#include "Forms.h"
#include "WinGdi.h"

namespace {

// The caption band's background (a soft fade from the window colour) and
// the key line under the picture, drawn here in the place of the pictures
// the frame was designed with.
void MakeTopBack(TBitmap* bitmap) {
    bitmap->SetWidth(17);
    bitmap->SetHeight(74);
    TCanvas* c = bitmap->Canvas();
    for (int y = 0; y < 74; ++y) {
        // y runs from 0 to 73, so dividing by 73.0 makes the blend factor reach exactly 1 on the
        // last row.
        c->Pen()->SetColor(BlendColors(clWhite, static_cast<TColor>(0xF2E6DC), y / 73.0));
        c->MoveTo(0, y);
        c->LineTo(17, y);
    }
}

void MakeKeyLine(TBitmap* bitmap) {
    bitmap->SetWidth(17);
    bitmap->SetHeight(1);
    TCanvas* c = bitmap->Canvas();
    for (int x = 0; x < 17; ++x) c->SetPixel(x, 0, BlendColors(static_cast<TColor>(0x9C5A1E), clWhite, x / 32.0));
}

}  // namespace

TXPWizard::TXPWizard(TComponent* owner) : TPanel(owner) {
    controlStyle_.Exclude(csAcceptsControls);
    SetBevelOuter(bvNone);
    SetCaption("");

    captionPanel_ = MakePanel("CaptionPanel", this, epkBitmap);
    captionImagePanel_ = MakePanel("CaptionImagePanel", captionPanel_, epkSimple);
    captionImage_ = new TImage(this);
    captionImage_->SetName("CaptionImage");
    captionImage_->SetParent(captionImagePanel_);
    keyLine_ = new TImage(this);
    keyLine_->SetName("KeyLine");
    keyLine_->SetParent(captionImagePanel_);
    textOffsetPanel_ = MakePanel("TextOffsetPanel", captionPanel_, epkSimple);
    captionTextPanel_ = MakePanel("CaptionTextPanel", captionPanel_, epkSimple);
    captionTopSpacer_ = new TBevel(this);
    captionTopSpacer_->SetName("CaptionTopSpacer");
    captionLabel_ = new TLabel(this);
    captionLabel_->SetName("CaptionLabel");
    captionMidSpacer_ = new TBevel(this);
    captionMidSpacer_->SetName("CaptionMidSpacer");
    instructionsLabel_ = new TLabel(this);
    instructionsLabel_->SetName("InstructionsLabel");
    buttonBar_ = MakePanel("ButtonBar", this, epkGradient);
    clientPanel_ = MakePanel("ClientPanel", this, epkSimple);
    cancelButton_ = MakeButton("Button_Cancel");
    backButton_ = MakeButton("Button_Back");
    nextButton_ = MakeButton("Button_Next");
    finishButton_ = MakeButton("Button_Finish");

    // Looks.
    captionPanel_->SetHeight(80);
    captionPanel_->SetColor(clWindow);
    captionPanel_->SetPanelBorderWidth(0);
    captionPanel_->SetTransparent(true);
    MakeTopBack(captionPanel_->Bitmap());
    captionPanel_->SetStretch(true);
    captionImagePanel_->SetWidth(captionImageWidth_);
    captionImagePanel_->SetColor(clWindow);
    captionImage_->SetCenter(true);
    keyLine_->SetAutoSize(true);
    keyLine_->SetStretch(true);
    keyLine_->SetTransparent(false);
    MakeKeyLine(keyLine_->Picture()->Bitmap());
    textOffsetPanel_->SetWidth(captionTextOffset_);
    textOffsetPanel_->SetParentColor(true);
    captionTextPanel_->SetPanelBorderWidth(5);
    captionTextPanel_->SetColor(captionPanel_->Color());
    captionTopSpacer_->SetParent(captionTextPanel_);
    captionTopSpacer_->SetShape(bsSpacer);
    captionTopSpacer_->SetHeight(6);
    captionLabel_->SetParent(captionTextPanel_);
    captionLabel_->SetAutoSize(true);
    captionLabel_->SetTransparent(true);
    captionLabel_->SetWordWrap(false);
    captionLabel_->Font()->SetName("Arial");
    captionLabel_->Font()->SetSize(10);
    captionLabel_->Font()->SetStyle(TFontStyles{fsBold});
    captionMidSpacer_->SetParent(captionTextPanel_);
    captionMidSpacer_->SetShape(bsSpacer);
    captionMidSpacer_->SetHeight(6);
    instructionsLabel_->SetParent(captionTextPanel_);
    instructionsLabel_->SetAutoSize(true);
    instructionsLabel_->SetWordWrap(true);
    instructionsLabel_->SetTransparent(true);
    instructionsLabel_->Font()->SetName("Arial");
    instructionsLabel_->Font()->SetSize(8);
    buttonBar_->SetHeight(41);
    buttonBar_->SetBeginColor(cl3DDkShadow);
    buttonBar_->SetEndColor(clBtnFace);
    buttonBar_->SetGradientStyle(gsTopShadow);
    clientPanel_->SetColor(clWindow);
    clientPanel_->SetPanelBorderWidth(0);
    finishButton_->SetDefault(true);

    // Alignment: top to bottom in the order the controls were made.
    captionPanel_->SetAlign(alTop);
    captionTopSpacer_->SetAlign(alTop);
    captionLabel_->SetAlign(alTop);
    captionMidSpacer_->SetAlign(alTop);
    instructionsLabel_->SetAlign(alClient);
    buttonBar_->SetAlign(alBottom);
    clientPanel_->SetAlign(alClient);
    ArrangeCaption();
    SetAlign(alBottom);
    SetHeight(200);
    // Must be set before the call below, because UpdateButtons returns at once while it is false.
    // With no page control yet, that call fills in placeholder texts and disables Back, Next and
    // Finish.
    controlsCreated_ = true;
    UpdateButtons();
}

TXPWizard::~TXPWizard() = default;

TXPExtPanel* TXPWizard::MakePanel(const char* name, TWinControl* parent, TXPExtPanelKind kind) {
    auto* panel = new TXPExtPanel(this);
    panel->SetName(name);
    panel->SetParent(parent);
    panel->SetKind(kind);
    if (kind != epkGradient) panel->SetTransparent(true);
    return panel;
}

// All four buttons share one handler, which tells them apart at click time by the member pointers,
// since those are assigned only after this returns. Left is 0 here and is set by PlaceButtons.
TXPBitBtn* TXPWizard::MakeButton(const char* name) {
    auto* button = new TXPBitBtn(this);
    button->SetName(name);
    button->SetParent(buttonBar_);
    button->SetBounds(0, 8, 75, 25);
    button->OnClick = [this, button](void*) {
        if (button == cancelButton_) {
            if (OnCancelClick) OnCancelClick(this);
        } else if (button == backButton_) {
            if (OnBackClick) OnBackClick(this);
            MovePage(-1);
        } else if (button == nextButton_) {
            if (OnNextClick) OnNextClick(this);
            MovePage(1);
        } else if (OnFinshClick) {
            OnFinshClick(this);
        }
    };
    return button;
}

int TXPWizard::CurrentPage() const { return pageControl_ ? pageControl_->TabIndex() : -1; }

// Jumps straight to a page without OnPageChanging or OnPageChanged; MovePage is the path that
// raises them.
void TXPWizard::SetCurrentPage(int page) {
    if (!pageControl_) return;
    pageControl_->SetTabIndex(page);
    UpdateButtons();
}

// index is 0 to 4; any other is ignored. The flag is a permission that UpdateButtons combines with
// the page position, so allowing Back on page 0 still leaves it disabled.
void TXPWizard::SetButtonState(int index, bool value) {
    if (index < 0 || index > 4) return;
    buttonStates_[index] = value;
    UpdateButtons();
}

void TXPWizard::RealignAll() {
    Realign();
    if (pageControl_) pageControl_->Realign();
}

// With 4 pages, delta 1 on page 1 gives newPage 2; on page 3 it gives 4, which is outside, and the
// call returns before any event. OnPageChanging gets newPage by reference and may retarget it, or
// veto the move by setting it to oldPage. OnPageChanged follows once buttons and layout match the
// new page.
void TXPWizard::MovePage(int delta) {
    if (!pageControl_) return;
    int oldPage = pageControl_->TabIndex();
    if (oldPage < 0 && pageControl_->PageCount() > 0) oldPage = 0;
    int newPage = oldPage + delta;
    if (newPage < 0 || newPage >= pageControl_->PageCount()) return;
    if (OnPageChanging) OnPageChanging(this, oldPage, newPage);
    if (newPage != oldPage) {
        // The page control clamps a retargeted page that lies outside it.
        pageControl_->SetTabIndex(newPage);
        UpdateButtons();
        RealignAll();
        if (OnPageChanged) OnPageChanged(this, oldPage, newPage);
    }
    Resize();
    // The last page hands the focus to Finish, so that Enter there clicks it through DialogKey;
    // CanFocus is asked first because a disabled or hidden button cannot take the focus.
    if (newPage == pageControl_->PageCount() - 1 && finishButton_->CanFocus()) finishButton_->SetFocus();
}

// Derives everything from stored flags and the page index. With 3 pages and the default flags,
// page 0 enables Next only, page 1 Back and Next, page 2 Back and Finish; Cancel follows its own
// flag alone. Layout is held between DisableAlign and EnableAlign, so the changes cause one
// realign instead of several.
void TXPWizard::UpdateButtons() {
    if (IsDestroying() || !controlsCreated_) return;
    DisableAlign();
    cancelButton_->SetEnabled(buttonStates_[0]);
    if (pageControl_) {
        if (pageControl_->TabIndex() < 0 && pageControl_->PageCount() > 0) pageControl_->SetTabIndex(0);
        int page = pageControl_->TabIndex(), count = pageControl_->PageCount();
        backButton_->SetEnabled(buttonStates_[1] && page > 0);
        nextButton_->SetEnabled(buttonStates_[2] && page < count - 1);
        // The handler can only add to the normal rule: true enables Finish on an earlier page,
        // false leaves the last-page rule in force.
        bool finish = false;
        if (OnFinishedEnabled) OnFinishedEnabled(this, finish);
        finishButton_->SetEnabled((buttonStates_[3] && page == count - 1) || finish);
        if (page >= 0 && page < pageCaptions_.Count()) captionLabel_->SetCaption(pageCaptions_.Strings(page));
        if (page >= 0 && page < pageInstructions_.Count())
            instructionsLabel_->SetCaption(pageInstructions_.Strings(page));
        UpdateCaptionImage(page);
        UpdateCaptionPanel();
    } else {
        captionLabel_->SetCaption("Page Caption");
        instructionsLabel_->SetCaption("Page Instructions");
        captionPanel_->SetVisible(true);
        backButton_->SetEnabled(false);
        nextButton_->SetEnabled(false);
        finishButton_->SetEnabled(false);
        UpdateCaptionImage(0);
    }
    captionPanel_->SetColor(clWindow);
    captionTextPanel_->SetColor(captionPanel_->Color());
    cancelButton_->SetCaption(cancelCaption_);
    backButton_->SetCaption(backCaption_);
    nextButton_->SetCaption(nextCaption_);
    finishButton_->SetCaption(finishCaption_);
    // Comes after both branches so that flag 4 enables Finish on any page, and even with no page
    // control.
    if (buttonStates_[4]) finishButton_->SetEnabled(true);
    EnableAlign();
}

// Middle pages show the band whatever the flags say. With 4 pages and captionOnFirstPage_ false,
// page 0 hides it, 1 and 2 show it, and 3 follows captionOnLastPage_. A lone page is both first
// and last, so either flag is enough.
void TXPWizard::UpdateCaptionPanel() {
    bool visible = true;
    if (pageControl_) {
        int page = pageControl_->TabIndex(), count = pageControl_->PageCount();
        visible = (captionOnFirstPage_ && page == 0) || (captionOnLastPage_ && page == count - 1) ||
                  (page > 0 && page < count - 1);
    }
    captionPanel_->SetVisible(visible);
}

// When the first page has no caption the images start with the second page, so page 2 takes image
// 1. With fewer images than pages the last one is reused: 3 images and index 5 give image 2.
void TXPWizard::UpdateCaptionImage(int page) {
    int index = captionOnFirstPage_ ? page : page - 1;
    if (index < 0) index = 0;
    if (!captionImages_ || captionImages_->Count() == 0) return;
    if (index >= captionImages_->Count()) index = captionImages_->Count() - 1;
    std::unique_ptr<TBitmap> picture(new TBitmap);
    if (captionImages_->GetBitmap(index, picture.get())) captionImage_->Picture()->Assign(picture.get());
    captionPanel_->Invalidate();
}

// The side panels claim their edges and the text panel takes the rest. The offset panel is a left
// margin for the text, needed only when the picture is on the right.
void TXPWizard::ArrangeCaption() {
    textOffsetPanel_->SetWidth(captionTextOffset_);
    captionImagePanel_->SetWidth(captionImageWidth_);
    keyLine_->SetAlign(alBottom);
    captionImage_->SetAlign(alClient);
    if (captionImageAlignment_ == lrRight) {
        captionImagePanel_->SetAlign(alRight);
        textOffsetPanel_->SetVisible(true);
        textOffsetPanel_->SetAlign(alLeft);
    } else {
        captionImagePanel_->SetAlign(alLeft);
        textOffsetPanel_->SetVisible(false);
    }
    captionTextPanel_->SetAlign(alClient);
}

// Offsets count from the right edge and fit buttons 75 wide. At width 500 Cancel starts at 173,
// Back at 257, Next at 332 and Finish at 417: Back ends where Next begins, and Finish ends 8
// pixels from the edge.
void TXPWizard::PlaceButtons() {
    int w = Width();
    cancelButton_->SetLeft(w - 327);
    backButton_->SetLeft(w - 243);
    nextButton_->SetLeft(w - 168);
    finishButton_->SetLeft(w - 83);
}

void TXPWizard::SetCaptionOnFirstPage(bool v) {
    captionOnFirstPage_ = v;
    DisableAlign();
    UpdateCaptionPanel();
    EnableAlign();
}

void TXPWizard::SetCaptionOnLastPage(bool v) {
    captionOnLastPage_ = v;
    DisableAlign();
    UpdateCaptionPanel();
    EnableAlign();
}

// The free notification lets Notification clear the pointer when the control goes away. Moving the
// control into clientPanel_ and hiding its tabs is left to Loaded.
void TXPWizard::SetPageControl(TXPPageControl* control) {
    if (control == pageControl_) return;
    if (pageControl_) pageControl_->RemoveFreeNotification(this);
    pageControl_ = control;
    if (pageControl_) pageControl_->FreeNotification(this);
    UpdateButtons();
}

void TXPWizard::SetCaptionImages(TCustomImageList* images) {
    if (images == captionImages_) return;
    if (captionImages_) captionImages_->RemoveFreeNotification(this);
    captionImages_ = images;
    if (captionImages_) captionImages_->FreeNotification(this);
    UpdateButtons();
}

void TXPWizard::SetCaptionImageAlignment(TLeftRight v) {
    if (v == captionImageAlignment_) return;
    captionImageAlignment_ = v;
    ArrangeCaption();
}

void TXPWizard::SetCaptionImageWidth(int v) {
    if (v == captionImageWidth_) return;
    captionImageWidth_ = v;
    ArrangeCaption();
}

void TXPWizard::SetCaptionTextOffset(int v) {
    if (v == captionTextOffset_) return;
    captionTextOffset_ = v;
    ArrangeCaption();
}

// The text is stored as well as applied, because UpdateButtons writes the stored captions back on
// every refresh and would undo one set on the button alone.
void TXPWizard::SetCancelCaption(const AnsiString& v) {
    cancelCaption_ = v;
    cancelButton_->SetCaption(v);
    Invalidate();
}

void TXPWizard::SetBackCaption(const AnsiString& v) {
    backCaption_ = v;
    backButton_->SetCaption(v);
    Invalidate();
}

void TXPWizard::SetNextCaption(const AnsiString& v) {
    nextCaption_ = v;
    nextButton_->SetCaption(v);
    Invalidate();
}

void TXPWizard::SetFinishCaption(const AnsiString& v) {
    finishCaption_ = v;
    finishButton_->SetCaption(v);
    Invalidate();
}

// Clearing through the setters also ends the subscription and refreshes the buttons, so no later
// call follows a pointer to a freed component.
void TXPWizard::Notification(TComponent* component, TOperation operation) {
    TPanel::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == pageControl_) SetPageControl(nullptr);
    if (component == captionImages_) SetCaptionImages(nullptr);
}

// Runs after the form's properties have been read. At design time it stops early and leaves the
// page control where the designer put it.
void TXPWizard::Loaded() {
    TPanel::Loaded();
    if (IsDesigning()) return;
    if (pageControl_) {
        if (pageControl_->PageCount() > 0) pageControl_->SetTabIndex(0);
        pageControl_->SetParent(clientPanel_);
        pageControl_->SetAlign(alClient);
        pageControl_->Colors()->SetFrameColor(pageControl_->Colors()->Color());
        pageControl_->SetTabsVisible(false);
        pageControl_->SetBorderStyle(bsNone);
        pageControl_->Realign();
    }
    captionPanel_->SetColor(clWindow);
    captionTextPanel_->SetColor(captionPanel_->Color());
    // Only images taller than 20 pixels set the band's height: 60-pixel ones make it 60, 16-pixel
    // ones leave the constructor's 80.
    if (captionImages_ && captionImages_->Count() > 0 && captionImages_->Height() > 20)
        captionPanel_->SetHeight(captionImages_->Height());
    UpdateButtons();
    PlaceButtons();
}

void TXPWizard::Resize() {
    TPanel::Resize();
    if (pageControl_ && controlsCreated_) {
        RealignAll();
        PlaceButtons();
    }
}

void TXPWizard::DialogKey(TMessage& m) {
    // GetKeyState is negative while a key is held, so Enter and Escape act only without Shift,
    // Ctrl or Alt.
    if (GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return;
    if (m.WParam == VK_RETURN) {
        for (TXPBitBtn* button : {nextButton_, backButton_, finishButton_}) {
            if (button->Enabled() && button->Focused()) {
                button->Click();
                // Without the break, Next could move to the last page and focus Finish, and the
                // loop would then find Finish focused and click it for the same key press.
                break;
            }
        }
        m.Result = 1;
        return;
    }
    if (m.WParam == VK_ESCAPE) {
        if (cancelButton_->Enabled()) cancelButton_->Click();
        m.Result = 1;
        return;
    }
    TPanel::WndProc(m);
}

void TXPWizard::WndProc(TMessage& m) {
    switch (m.Msg) {
        case CM_DIALOGKEY: DialogKey(m); return;
        case CM_SHOWINGCHANGED:
            // The base class goes first; layout and the focus on Next follow only once the wizard
            // is showing, as a hidden button cannot take the focus.
            TPanel::WndProc(m);
            if (Showing()) {
                RealignAll();
                PlaceButtons();
                if (!IsDesigning() && nextButton_->CanFocus()) nextButton_->SetFocus();
            }
            return;
        default: break;
    }
    TPanel::WndProc(m);
}
