/*
 * Reaches services of the host program by name. Each VFS wrapper looks up its export when it is
 * called and answers with a fallback when the lookup finds nothing, so callers need no check of
 * their own. Exports that produce text write it into a buffer lent by HostText, which copies it
 * into a string. SaveProject works differently: it goes through the client's document and then
 * launches a process.
 */
#include "RT_ImportHostServices.h"

#include <vector>

#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_CommandLauncher.h"
#include "RT_Runtime.h"
#include "RT_Workspace.h"
#include "Rt_Param.h"

namespace {

constexpr int32_t cSaveBufferSize = 1024;

}  // namespace

AnsiString GetHostSystemFolder() { return GetSystemFolder(); }

bool Host_VFS_DirectoryExists(const AnsiString& path) {
    auto entry = reinterpret_cast<TVFSAPI_VFS_DirectoryExists>(FindHostEntry("VFSAPI_VFS_DirectoryExists"));
    return entry ? entry(path.c_str()) : false;
}

// The text a host export writes into a result buffer of its own size.
template <class F>
AnsiString HostText(F&& call) {
    std::vector<char> buffer(cHostTextBufferSize, '\0');
    call(buffer.data());
    buffer.back() = '\0';
    return AnsiString(buffer.data());
}

// Without the export the name comes back unchanged, so a caller can still try it as an ordinary
// file path; the folder functions below answer with empty text instead.
AnsiString Host_VFSAssign(const AnsiString& fileName) {
    auto entry = reinterpret_cast<TVFSAPI_VFSAssign>(FindHostEntry("VFSAPI_VFSAssign"));
    if (!entry) return fileName;
    return HostText([&](char* result) { entry(fileName.c_str(), result); });
}

AnsiString Host_VFSExtractFileDir(const AnsiString& path) {
    auto entry = reinterpret_cast<TVFSAPI_VFS_ExtractFileDir>(FindHostEntry("VFSAPI_VFS_ExtractFileDir"));
    if (!entry) return AnsiString();
    return HostText([&](char* result) { entry(path.c_str(), result); });
}

bool Host_VFSFileExists(const AnsiString& path) {
    auto entry = reinterpret_cast<TVFSAPI_VFS_FileExists>(FindHostEntry("VFSAPI_VFS_FileExists"));
    return entry ? entry(path.c_str()) : false;
}

AnsiString Host_VFSExpandRelativePath(const AnsiString& basePath, const AnsiString& relativePath) {
    auto entry = reinterpret_cast<TVFSAPI_VFS_ExpandRelativePath>(FindHostEntry("VFSAPI_VFS_ExpandRelativePath"));
    if (!entry) return AnsiString();
    return HostText([&](char* result) { entry(basePath.c_str(), relativePath.c_str(), result); });
}

// The document's modified state is set before the save process is launched, so the process starts
// with the state the caller asked for.
void SaveProject(IProject* project, bool modified) {
    if (!project) return;
    ComPtr<IClient> client = GetClient();
    if (!client) return;
    WideString path;
    OleCheck(project->GetProjectFileName(path));
    ComPtr<IServerDocument> document =
        ComFetch<IServerDocument>([&](IServerDocument*& d) { return client->GetDocumentByPath(path, d); });
    // True is passed as -1, a number with all bits set, and not as 1.
    if (document) OleCheck(document->SetModified(modified ? -1 : 0));
    TParameterList parameters;
    parameters.AddParameter("SaveMode", "Standard");
    parameters.AddParameter("ObjectKind", "Project");
    parameters.AddParameter("FileFormat", AnsiString());
    char buffer[cSaveBufferSize] = {};
    // A parameter text that does not fit stops the save here, before the process could be launched
    // with a cut-off text.
    if (!parameters.GetState_ToPChar(buffer, sizeof buffer))
        throw Exception("The parameters of Hearth:SaveObject do not fit its buffer");
    RunProcess("Hearth:SaveObject", buffer, cSaveBufferSize, nullptr);
}
