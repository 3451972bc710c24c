#include "ImporterObject.h"

#include <cerrno>

#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_CommandLauncher.h"
#include "RT_Workspace.h"
#include "Rt_Param.h"

namespace {

constexpr int32_t cSaveBufferSize = 1024;

}  // namespace

void CreateImportedFolder(const AnsiString& baseFolder, const AnsiString& name, bool reuse, AnsiString& folder) {
    // An empty base stays empty (the current folder), never the root folder.
    const AnsiString base = IncludeTrailingBackslash(baseFolder);
    folder = base + "Imported " + name;
    if (reuse && DirectoryExists(folder)) return;
    // The folder is ours only if this process made it: another import may
    // take the same name at the same moment, and a file or a dangling link
    // of that name takes it too. So create, and on "exists" try the next.
    for (int n = 1; !CreateDir(folder); ++n) {
        if (errno != EEXIST || n > 100000) return;  // the write that follows says why
        folder = base + "Imported (" + IntToStr(n) + ") " + name;
    }
}

AnsiString CreateImportedFolder(const AnsiString& baseFolder, const AnsiString& name, bool reuse) {
    AnsiString folder;
    CreateImportedFolder(baseFolder, name, reuse, folder);
    return folder;
}

void SaveProjectDocument(IProject* project, bool modified) {
    if (!project) return;
    WideString path;
    OleCheck(project->GetProjectFileName(path));
    ComPtr<IClient> client = GetClient();
    if (!client) return;
    ComPtr<IServerDocument> document =
        ComFetch<IServerDocument>([&](IServerDocument*& d) { return client->GetDocumentByPath(path, d); });
    if (!document) return;
    OleCheck(document->SetModified(modified ? -1 : 0));
    OleCheck(project->PrepareForSave());
    TParameterList parameters;
    parameters.AddParameter("SaveMode", "Standard");
    parameters.AddParameter("ObjectKind", "Project");
    parameters.AddParameter("FileFormat", AnsiString());
    char buffer[cSaveBufferSize] = {};
    if (!parameters.GetState_ToPChar(buffer, sizeof buffer))
        throw Exception("The parameters of Hearth:SaveObject do not fit its buffer");
    RunProcess("Hearth:SaveObject", buffer, cSaveBufferSize, nullptr);
}

void CompileProject(IProject* project) {
    if (!project) return;
    int32_t unused = 0;
    OleCheck(project->Compile(unused));
}

TStringList* CreateSortedStringList(bool sorted, TDuplicates duplicates) {
    auto* list = new TStringList;
    list->SetSorted(sorted);
    list->SetDuplicates(duplicates);
    return list;
}

AnsiString CommonFolder(const TStrings& files, bool withDelimiter) {
    if (files.Count() == 0) return AnsiString();
    auto folderOf = [withDelimiter](const AnsiString& path) {
        return withDelimiter ? ExtractFilePath(path) : ExtractFileDir(path);
    };
    const AnsiString folder = folderOf(files.Strings(0));
    for (int i = 1; i < files.Count(); ++i)
        if (!SameText(folderOf(files.Strings(i)), folder)) return AnsiString();
    return folder;
}

AnsiString FailureReason(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const Exception& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown failure";
    }
}
