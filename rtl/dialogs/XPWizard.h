// The frame that turns a page control into a step-by-step wizard: a panel
// over the wizard form's whole client area with a caption band at the top
// (page caption, instructions and a picture per page), a button bar with
// Cancel, Back, Next and Finish at the bottom, the page-switching protocol
// with its events, and Enter and Escape handling. The form's page control
// is bound through PageControl; its sheets are the wizard's pages.
#pragma once

#include <functional>

#include "Classes.h"
#include "ExtCtrls.h"
#include "ImgList.h"
#include "StdCtrls.h"
#include "WinXPButtons.h"
#include "XPPanels.h"
#include "XPTabs.h"

using TPageChangingEvent = std::function<void(void* sender, int OldPage, int& NewPage)>;
using TPageChangedEvent = std::function<void(void* sender, int OldPage, const int NewPage)>;
using TOnFinishedEnabled = std::function<void(void* sender, bool& AFinishEnabled)>;

// Indices of SetButtonState.
constexpr int cWizardCancelEnabled = 0;
// Back is enabled only when this flag is set and the page is above 0.
constexpr int cWizardBackAllowed = 1;
constexpr int cWizardNextAllowed = 2;
// Lets Finish be enabled on the last page; when cleared, OnFinishedEnabled and cWizardFinishAlways
// are the ways left to enable it.
constexpr int cWizardFinishOnLastPage = 3;
// Starts as false; when set it enables Finish on every page and also with no page control bound.
constexpr int cWizardFinishAlways = 4;

// The constructor makes the child controls with the wizard as their owner, so callers may adjust
// what the accessors return but must not delete it. pageControl_ and captionImages_ differ: both
// are borrowed and may be null. The form sets handlers, texts and the page control first, then
// Loaded puts the page control in place.
class TXPWizard : public TPanel {
public:
    explicit TXPWizard(TComponent* owner);
    ~TXPWizard() override;

    void NextPage() { MovePage(1); }
    void PreviousPage() { MovePage(-1); }
    void MovePage(int delta);
    void SetButtonState(int index, bool value);
    // index must be 0 to 4. The result is the stored permission, not whether the button is enabled
    // now.
    bool ButtonState(int index) const { return buttonStates_[index]; }
    int CurrentPage() const;
    void SetCurrentPage(int page);
    void UpdateButtons();

    bool CaptionOnFirstPage() const { return captionOnFirstPage_; }
    void SetCaptionOnFirstPage(bool v);
    bool CaptionOnLastPage() const { return captionOnLastPage_; }
    void SetCaptionOnLastPage(bool v);
    TXPPageControl* PageControl() const { return pageControl_; }
    void SetPageControl(TXPPageControl* control);
    TCustomImageList* CaptionImages() const { return captionImages_; }
    void SetCaptionImages(TCustomImageList* images);
    TLeftRight CaptionImageAlignment() const { return captionImageAlignment_; }
    void SetCaptionImageAlignment(TLeftRight v);
    int CaptionImageWidth() const { return captionImageWidth_; }
    void SetCaptionImageWidth(int v);
    int CaptionTextOffset() const { return captionTextOffset_; }
    void SetCaptionTextOffset(int v);
    const AnsiString& CancelCaption() const { return cancelCaption_; }
    void SetCancelCaption(const AnsiString& v);
    const AnsiString& BackCaption() const { return backCaption_; }
    void SetBackCaption(const AnsiString& v);
    const AnsiString& NextCaption() const { return nextCaption_; }
    void SetNextCaption(const AnsiString& v);
    const AnsiString& FinishCaption() const { return finishCaption_; }
    void SetFinishCaption(const AnsiString& v);
    // The list itself, indexed by page from 0. A change made here or through SetPageCaptions does
    // not refresh the label; the new text appears at the next UpdateButtons.
    TStringList* PageCaptions() { return &pageCaptions_; }
    void SetPageCaptions(const TStrings& lines) { pageCaptions_.Assign(lines); }
    TStringList* PageInstructions() { return &pageInstructions_; }
    void SetPageInstructions(const TStrings& lines) { pageInstructions_.Assign(lines); }

    TXPBitBtn* CancelButton() const { return cancelButton_; }
    TXPBitBtn* BackButton() const { return backButton_; }
    TXPBitBtn* NextButton() const { return nextButton_; }
    TXPBitBtn* FinishButton() const { return finishButton_; }
    TXPExtPanel* CaptionPanel() const { return captionPanel_; }
    TXPExtPanel* ClientPanel() const { return clientPanel_; }
    TXPExtPanel* ButtonBar() const { return buttonBar_; }
    TXPExtPanel* TextOffsetPanel() const { return textOffsetPanel_; }
    TXPExtPanel* CaptionImagePanel() const { return captionImagePanel_; }
    TLabel* CaptionLabel() const { return captionLabel_; }
    TLabel* InstructionsLabel() const { return instructionsLabel_; }
    TImage* CaptionImage() const { return captionImage_; }

    void Loaded() override;

    // Back and Next raise their events before the page moves. Cancel and Finish do nothing beyond
    // raising theirs, so closing the form is up to the handlers.
    TNotifyEvent OnCancelClick;
    TNotifyEvent OnBackClick;
    TNotifyEvent OnNextClick;
    TNotifyEvent OnFinshClick;
    TOnFinishedEnabled OnFinishedEnabled;
    // Handlers may write NewPage: another index redirects the move, while OldPage cancels it and
    // then OnPageChanged is not raised.
    TPageChangingEvent OnPageChanging;
    TPageChangedEvent OnPageChanged;

protected:
    void WndProc(TMessage& message) override;
    void Resize() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    TXPExtPanel* MakePanel(const char* name, TWinControl* parent, TXPExtPanelKind kind);
    TXPBitBtn* MakeButton(const char* name);
    void UpdateCaptionPanel();
    void UpdateCaptionImage(int page);
    void ArrangeCaption();
    void PlaceButtons();
    void RealignAll();
    void DialogKey(TMessage& message);

    // Also decides which image a page gets: false shifts them so that the first image belongs to
    // page 1.
    bool captionOnFirstPage_ = true;
    bool captionOnLastPage_ = true;
    // Borrowed; cleared by Notification when the control is freed.
    TXPPageControl* pageControl_ = nullptr;
    TCustomImageList* captionImages_ = nullptr;
    TLeftRight captionImageAlignment_ = lrRight;
    int captionImageWidth_ = 214;
    // Left margin of the caption text in pixels, in effect only while the picture is on the right.
    int captionTextOffset_ = 16;
    TXPBitBtn* cancelButton_ = nullptr;
    TXPBitBtn* backButton_ = nullptr;
    TXPBitBtn* nextButton_ = nullptr;
    TXPBitBtn* finishButton_ = nullptr;
    TXPExtPanel* buttonBar_ = nullptr;
    TXPExtPanel* clientPanel_ = nullptr;
    TXPExtPanel* captionPanel_ = nullptr;
    TXPExtPanel* captionTextPanel_ = nullptr;
    TBevel* captionTopSpacer_ = nullptr;
    TLabel* captionLabel_ = nullptr;
    TBevel* captionMidSpacer_ = nullptr;
    TLabel* instructionsLabel_ = nullptr;
    TXPExtPanel* captionImagePanel_ = nullptr;
    TImage* captionImage_ = nullptr;
    TImage* keyLine_ = nullptr;
    TXPExtPanel* textOffsetPanel_ = nullptr;
    TStringList pageCaptions_;
    TStringList pageInstructions_;
    AnsiString cancelCaption_ = "&Cancel";
    AnsiString backCaption_ = "< &Back";
    AnsiString nextCaption_ = "&Next >";
    AnsiString finishCaption_ = "&Finish";
    // Turns true near the end of the constructor; until then Resize and UpdateButtons leave the
    // child pointers alone, as some may still be null.
    bool controlsCreated_ = false;
    // Indexed by the cWizard constants: Cancel, Back, Next and Finish on the last page start
    // allowed, Finish on every page does not.
    bool buttonStates_[5] = {true, true, true, true, false};
};
