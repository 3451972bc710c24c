// The one door of every message box in the process.
//
// This platform has no one to ask: a box is answered by a hook when one is
// installed (a visual layer, a test script), else with its default button.
// Every box shown is recorded, so tests can read what the user would have seen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ComBase.h"

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn {
    mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp
};

// Modal results.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrAbort = 3;
constexpr int mrRetry = 4;
constexpr int mrIgnore = 5;
constexpr int mrYes = 6;
constexpr int mrNo = 7;
constexpr int mrAll = 8;
constexpr int mrNoToAll = 9;
constexpr int mrYesToAll = 10;

// A set of buttons: bit (1 << button).
using TMsgDlgButtons = uint32_t;
constexpr TMsgDlgButtons MsgDlgButton(TMsgDlgBtn b) { return TMsgDlgButtons{1} << b; }
constexpr TMsgDlgButtons mbYesNo = (1u << mbYes) | (1u << mbNo);
constexpr TMsgDlgButtons mbYesNoCancel = (1u << mbYes) | (1u << mbNo) | (1u << mbCancel);
constexpr TMsgDlgButtons mbOKCancel = (1u << mbOK) | (1u << mbCancel);
constexpr TMsgDlgButtons mbAbortRetryIgnore = (1u << mbAbort) | (1u << mbRetry) | (1u << mbIgnore);
constexpr TMsgDlgButtons mbOKOnly = 1u << mbOK;

struct MessageBoxRequest {
    std::string caption;
    std::string text;
    TMsgDlgType type = mtInformation;
    TMsgDlgButtons buttons = mbOKOnly;
    int defaultButton = -1;  // a TMsgDlgBtn, or -1 for the usual default
    int helpContext = 0;
};

struct ShownMessageBox {
    MessageBoxRequest request;
    int result = mrNone;
};

// Answers the box instead of the default; a negative answer means "use the
// default".
using MessageBoxHook = int (*)(const MessageBoxRequest& request);

// Shows (records and answers) a box; answers the modal result.
QUORIN_API int ShowMessageBox(const MessageBoxRequest& request);
// The answer the box gets when nobody answers: the given default button, else
// OK, else Yes, else Retry, else the first button of the set (Help excepted).
QUORIN_API int DefaultMessageBoxResult(const MessageBoxRequest& request);
QUORIN_API int ModalResultOfButton(TMsgDlgBtn button);
// Installs a hook (nullptr: none) and answers the previous one.
QUORIN_API MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);
// The boxes shown in this process, oldest first.
QUORIN_API std::vector<ShownMessageBox> ShownMessageBoxes();
QUORIN_API void ClearShownMessageBoxes();
