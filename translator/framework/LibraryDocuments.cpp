/*
 * Puts an empty file on disk for a loader and makes the host aware of it: the path goes into a
 * workspace project, and board kinds are also opened so that the caller gets a board handle. A
 * missing workspace, project, client or document ends a routine quietly, whereas a failed host
 * call goes through OleCheck.
 */
#include "LibraryDocuments.h"

#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_FileOwnership.h"
#include "RT_PcbBinding.h"
#include "RT_Runtime.h"
#include "RT_Workspace.h"

bool EnsureFileCreated(const AnsiString& fileName) {
    // The target's own folder is tried first, and the general temporary name is used only when
    // that yields none.
    AnsiString temp = CreateTempFileNameIn(ExtractFilePath(fileName));
    if (temp.empty()) temp = CreateTempFileName();
    try {
        if (!temp.empty()) ReplaceFileCheckingOwnership(temp, fileName);
    } catch (...) {
        if (!temp.empty() && FileExists(temp)) DeleteFile(temp);
        throw;
    }
    if (!temp.empty() && FileExists(temp)) DeleteFile(temp);
    // Only existence is tested: without a temporary name nothing is replaced, yet a file that was
    // already there still answers true.
    return FileExists(fileName);
}

PcbHandle CreateLibraryDocument(const AnsiString& fileName, const AnsiString& kind) {
    if (!EnsureFileCreated(fileName)) throw EApiErr("Error creating Document!");
    ComPtr<IWorkspace> workspace = GetWorkspace();
    if (!workspace) return nullptr;
    ComPtr<IProject> project =
        ComFetch<IProject>([&](IProject*& p) { return workspace->GetProjectByPath(WideString(), p); });
    if (!project) return nullptr;
    const WideString path = AnsiToWide(fileName);
    if (SameText(kind, "PCBLIB") || SameText(kind, "PCB")) {
        OleCheck(project->AddSourceDocument(path));
        ComPtr<IClient> client = GetClient();
        if (!client) return nullptr;
        ComPtr<IServerDocument> document = ComFetch<IServerDocument>(
            [&](IServerDocument*& d) { return client->OpenDocument(AnsiToWide(kind), path, d); });
        if (!document) return nullptr;
        const PcbShortString shortPath = PcbShortString::From(fileName);
        return Pcb_GetBoardHandleFromFileName(&shortPath);
    }
    // Every other kind is listed in the project without being opened, so there is no handle to
    // answer.
    OleCheck(project->AddGeneratedDocument(path));
    return nullptr;
}

void SetDocumentBinaryFormat(const AnsiString& fileName) {
    ComPtr<IClient> client = GetClient();
    if (!client) return;
    ComPtr<IServerDocument> document = ComFetch<IServerDocument>(
        [&](IServerDocument*& d) { return client->GetDocumentByPath(AnsiToWide(fileName), d); });
    if (!document) return;
    int32_t unused = 0;
    OleCheck(document->SetFileFormat(u"BINARY", unused));
}
