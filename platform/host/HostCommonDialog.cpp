// The host's own processes, run as "Client:Process". Plug-ins ask the host
// for its file dialog through "Client:RunCommonDialog" (the Y-ZAN library
// process and translate dialog do); the dialog is the class library's, so a
// test answers it as it answers any file dialog (TTestDriver::QueueFileDialog)
// and nobody there cancels it. For `quorin run` of an older loader the
// command line answers an open dialog that nobody else answers: the path the
// dialog was given, when that names an existing file.
#include <memory>

#include "CommonDialogs.h"
#include "HostClient.h"
#include "HostErrors.h"
#include "HostServerModule.h"
#include "Rt_Param.h"
#include "SysUtils.h"
#include "TestDriver.h"

namespace host {
namespace {

// "Name (*.ext)" gives the filter pair "Name (*.ext)|*.ext"; a type without
// a pattern in brackets matches every file.
AnsiString FilterOf(const AnsiString& fileType) {
    const size_t open = fileType.rfind('(');
    const size_t close = fileType.rfind(')');
    AnsiString pattern = "*.*";
    if (open != AnsiString::npos && close != AnsiString::npos && close > open + 1)
        pattern = fileType.substr(open + 1, close - open - 1);
    return fileType + "|" + pattern;
}

// Dialog=FileOpenSave with Mode 0 (open) or 1 (save), Prompt, FileType1,
// FileType2, ... and Path; answers Result (True or False) and, when a file
// was chosen, Path.
void RunFileOpenSave(TParameterList& list, bool commandLine) {
    int32_t mode = 0;
    list.GetState_ParameterAsInteger("Mode", mode);
    if (commandLine && mode != 1 && !FileDialogAnswerer() && !FindDriverWindow()) {
        AnsiString path;
        list.GetState_ParameterAsString("Path", path);
        const bool chosen = !path.empty() && FileExists(path);
        list.RemoveParameter("Result");
        list.AddParameter("Result", chosen ? "True" : "False");
        return;
    }
    std::unique_ptr<TOpenDialog> dialog(mode == 1 ? new TSaveDialog(nullptr) : new TOpenDialog(nullptr));
    AnsiString text;
    if (list.GetState_ParameterAsString("Prompt", text)) dialog->SetTitle(text);
    AnsiString filter;
    for (int n = 1; list.GetState_ParameterAsString("FileType" + IntToStr(n), text); ++n)
        filter += (filter.empty() ? "" : "|") + FilterOf(text);
    dialog->SetFilter(filter);
    AnsiString path;
    list.GetState_ParameterAsString("Path", path);
    dialog->SetFileName(path);
    dialog->SetInitialDir(ExtractFilePath(path));
    const bool chosen = dialog->Execute();
    list.RemoveParameter("Result");
    list.AddParameter("Result", chosen ? "True" : "False");
    if (chosen) {
        list.RemoveParameter("Path");
        list.AddParameter("Path", dialog->FileName());
    }
}

}  // namespace

bool HostClient::RunClientProcess(const std::string& process, char* parameters, int32_t bufferSize) {
    if (!SameText(process, "RunCommonDialog")) return false;
    TParameterList list;
    list.SetState_FromPChar(parameters);
    AnsiString dialog;
    list.GetState_ParameterAsString("Dialog", dialog);
    if (!SameText(dialog, "FileOpenSave")) throw HostFailure("The host has no common dialog \"" + dialog + "\"");
    RunFileOpenSave(list, commandLineFileAnswers);
    HostServerModule::ReturnText(parameters, bufferSize, list.GetState_ToString());
    return true;
}

}  // namespace host
