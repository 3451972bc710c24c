/*
 * Drives the host through the steps of writing import results. One remembered project name is
 * shared by the target project functions: setting it allocates it on first use, reading it does
 * not, and the shut-down frees it. Document work goes through the client interface and ends in a
 * named process run by RunProcess, its parameters packed into a fixed-size buffer. Those processes
 * depend on what is shown and focused, so that must happen before they run. Creating a document
 * also uses CreateEmptyFile, which swaps a temporary file into place.
 */
#include "RT_DocumentUtils.h"

#include <sys/stat.h>

#include <cstdint>

#include "Classes.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_CommandLauncher.h"
#include "RT_FileOwnership.h"
#include "RT_Runtime.h"
#include "RT_Workspace.h"
#include "Rt_Param.h"
#include "SchInterfaces.h"
#include "SysUtils.h"
#include "WinFiles.h"

namespace {

// Plain state: made on first use, freed at unload.
AnsiString* gTargetProjectName = nullptr;

// Used both as the array size and as the size told to the process, so the two cannot drift apart.
constexpr int32_t cProcessBufferSize = 1024;

// Temporary files are made for the owner only; the file that takes the
// target's place gets the target's permissions, or those of a new file.
void GiveModeOf(const AnsiString& target, const AnsiString& file) {
    struct stat st {};
    mode_t mode = 0;
    if (::stat(target.c_str(), &st) == 0) {
        // Keeps the permission bits with set-user-ID, set-group-ID and sticky, and drops the file
        // type that st_mode also holds.
        mode = st.st_mode & 07777;
    } else {
        // umask can only be read by setting it, so it is set to 0 and put back at once. The mask
        // belongs to the whole process; keep the two calls adjacent.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        // With a mask of 022 this gives 0644.
        mode = 0666 & ~mask;
    }
    ::chmod(file.c_str(), mode);
}

AnsiString& TargetName() {
    if (!gTargetProjectName) gTargetProjectName = new AnsiString;
    return *gTargetProjectName;
}

// Writes the pairs into a buffer of the process's size; a text that does not
// fit is refused rather than cut (a cut name is another name).
void WriteParameters(const TParameterList& parameters, char (&buffer)[cProcessBufferSize], const char* process) {
    // The buffer is passed as a reference to an array, so sizeof is the full 1024 bytes and not
    // the size of a pointer.
    if (!parameters.GetState_ToPChar(buffer, sizeof buffer))
        throw Exception(AnsiString("The parameters of ") + process + " do not fit its " + IntToStr(cProcessBufferSize) +
                        "-byte buffer");
}

}  // namespace

// ---------------------------------------------------------------------------

void SetTargetProjectFromDocument(IProject* project) {
    if (!project) {
        TargetName().clear();
        return;
    }
    WideString name;
    OleCheck(project->GetProjectFileName(name));
    TargetName() = WideToAnsiString(name);
}

AnsiString GetTargetProjectFileName() { return gTargetProjectName ? *gTargetProjectName : AnsiString(); }

ComPtr<IProject> GetTargetProject() {
    const AnsiString name = GetTargetProjectFileName();
    if (name.empty()) return nullptr;
    ComPtr<IWorkspace> workspace = GetWorkspace();
    if (!workspace) return nullptr;
    const WideString path = AnsiToWide(name);
    ComPtr<IProject> project =
        ComFetch<IProject>([&](IProject*& p) { return workspace->GetProjectByPath(path, p); });
    // Opening is tried only after the lookup among the workspace's projects found nothing.
    if (!project)
        project = ComFetch<IProject>([&](IProject*& p) { return workspace->OpenProjectByPath(path, 1, p); });
    return project;
}

ComPtr<IProject> OpenTargetProject(const AnsiString& fileName) {
    // Must come first, because GetTargetProject reads the remembered name. The earlier name is
    // overwritten here and does not come back when opening fails.
    TargetName() = fileName;
    ComPtr<IProject> project;
    try {
        project = GetTargetProject();
    } catch (...) {
        TargetName().clear();
        throw;
    }
    if (!project) TargetName().clear();
    return project;
}

// ---------------------------------------------------------------------------

void SaveDocumentAs(IServerDocument* document, bool modified, const AnsiString& fileFormat) {
    if (!document) return;
    OleCheck(document->SetModified(modified ? -1 : 0));
    // Nothing in the process call below names the document: the context is nil and the parameters
    // hold no file name. Showing and focusing it first is what directs the save to it.
    if (ComPtr<IClient> client = GetClient()) OleCheck(client->ShowDocument(document));
    OleCheck(document->Focus());
    TParameterList parameters;
    parameters.AddParameter("SaveMode", "Standard");
    parameters.AddParameter("ObjectKind", "Document");
    parameters.AddParameter("FileFormat", fileFormat);
    char buffer[cProcessBufferSize];
    WriteParameters(parameters, buffer, "Hearth:SaveObject");
    RunProcess("Hearth:SaveObject", buffer, cProcessBufferSize, nullptr);
}

void OpenOrCreateDocument(const AnsiString& fileName, const AnsiString& kind, const AnsiString& fileFormat,
                          ComPtr<IServerDocument>& document, bool forceNew) {
    // Cleared up front and set again only at the end of the creation path, so an early return or
    // an exception there leaves the caller with nil.
    document = nullptr;
    ComPtr<IClient> client = GetClient();
    if (!client) return;
    const WideString path = AnsiToWide(fileName);
    const WideString wideKind = AnsiToWide(kind);
    if (!forceNew && FileExists(fileName)) {
        document = ComFetch<IServerDocument>([&](IServerDocument*& d) { return client->OpenDocument(wideKind, path, d); });
        return;
    }
    // Closes the old document before its file is replaced, so that two documents do not end up on
    // one path.
    if (ComPtr<IServerDocument> open =
            ComFetch<IServerDocument>([&](IServerDocument*& d) { return client->GetDocumentByPath(path, d); }))
        OleCheck(client->CloseDocument(open.get()));
    const WideString name = AnsiToWide(ExtractFileName(fileName));
    ComPtr<IServerDocument> created = ComFetch<IServerDocument>(
        [&](IServerDocument*& d) { return client->CreateNewDocument(wideKind, name, name, 0, d); });
    if (!created) return;
    OleCheck(client->ShowDocument(created.get()));
    // The document was created under its bare file name; the full path has to be set before the
    // save.
    OleCheck(created->SetFileName(path));
    // Must precede the save, or the empty file would replace what was just written.
    CreateEmptyFile(fileName, true);
    SaveDocumentAs(created.get(), true, fileFormat);
    document = created;
}

bool DeleteComponentFromLibrary(const AnsiString& libraryFileName, const AnsiString& componentName) {
    ComPtr<IClient> client = GetClient();
    if (!client) return false;
    ComPtr<IServerDocument> library = ComFetch<IServerDocument>(
        [&](IServerDocument*& d) { return client->GetDocumentByPath(AnsiToWide(libraryFileName), d); });
    if (!library) return false;
    OleCheck(client->ShowDocument(library.get()));
    OleCheck(library->Focus());
    // A foreign library's name may hold the separators of the parameter text.
    TParameterList parameters;
    parameters.AddParameter("Name", EncodeParameterEscapes(componentName));
    parameters.AddParameter("NoDialog", "True");
    char buffer[cProcessBufferSize];
    WriteParameters(parameters, buffer, "SCH:DeleteComponentFromLibrary");
    // Fetched after the focus change, so that the current view is the library's and not that of
    // the document used before.
    ComPtr<IServerDocumentView> view =
        ComFetch<IServerDocumentView>([&](IServerDocumentView*& v) { return client->GetCurrentView(v); });
    RunProcess("SCH:DeleteComponentFromLibrary", buffer, cProcessBufferSize, view.get());
    return true;
}

bool DeleteComponentFromLibrary(ISch_Lib* library, const AnsiString& componentName) {
    if (!library) return false;
    WideString fileName;
    OleCheck(library->GetState_DocumentName(fileName));
    return DeleteComponentFromLibrary(WideToAnsiString(fileName), componentName);
}

// ---------------------------------------------------------------------------

AnsiString MakeUniqueName(TStringList& names, const AnsiString& baseName, bool add) {
    auto taken = [&](const AnsiString& name) {
        int index = 0;
        // Find is a binary search and works only on a sorted list; an unsorted one needs the
        // linear IndexOf.
        return names.Sorted() ? names.Find(name, index) : names.IndexOf(name) >= 0;
    };
    AnsiString name = baseName;
    // With "Part" and "Part_1" in the list, "Part" is taken, n = 1 gives "Part_1", also taken, and
    // n = 2 gives "Part_2", which is the answer.
    for (int n = 1; taken(name); ++n) name = baseName + "_" + IntToStr(n);
    if (add) names.Add(name);
    return name;
}

AnsiString ExtractLastFolderName(const AnsiString& path) {
    AnsiString folder = path;
    // "/lib/parts/" becomes "/lib/parts" and yields "parts"; "/" yields an empty name. Without a
    // trailing separator the last element is returned, even if it is a file name.
    if (!folder.empty() && folder.back() == '/') folder.pop_back();
    const size_t slash = folder.rfind('/');
    return slash == AnsiString::npos ? folder : folder.substr(slash + 1);
}

bool CreateEmptyFile(const AnsiString& fileName, bool overwrite) {
    if (!overwrite && FileExists(fileName)) return true;
    // Beside the target, so that the replace is one rename in its file system.
    AnsiString temp = CreateTempFileNameIn(ExtractFilePath(fileName));
    // Falls back to the general temporary location when no file can be made in the target's
    // folder.
    if (temp.empty()) temp = CreateTempFileName();
    if (temp.empty()) return false;
    // Done before the move, so the file already has its final permissions when it appears under
    // the target's name.
    GiveModeOf(fileName, temp);
    bool result = false;
    try {
        result = ReplaceFileCheckingOwnership(temp, fileName);
    } catch (...) {
        if (FileExists(temp)) DeleteFile(temp);
        throw;
    }
    // After a successful move the temporary name is normally gone; this removes it when the
    // replacement was refused.
    if (FileExists(temp)) DeleteFile(temp);
    return result;
}

void FinalizeDocumentUtilsUnit() {
    delete gTargetProjectName;
    // Resetting the pointer makes a second shut-down harmless and lets a later TargetName start
    // afresh.
    gTargetProjectName = nullptr;
}
