#include "RT_ImportHostServices.h"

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

void SaveProject(IProject* project, bool modified) {
    if (!project) return;
    ComPtr<IClient> client = GetClient();
    if (!client) return;
    WideString path;
    OleCheck(project->GetProjectFileName(path));
    ComPtr<IServerDocument> document =
        ComFetch<IServerDocument>([&](IServerDocument*& d) { return client->GetDocumentByPath(path, d); });
    if (document) OleCheck(document->SetModified(modified ? -1 : 0));
    TParameterList parameters;
    parameters.AddParameter("SaveMode", "Standard");
    parameters.AddParameter("ObjectKind", "Project");
    parameters.AddParameter("FileFormat", AnsiString());
    char buffer[cSaveBufferSize] = {};
    if (!parameters.GetState_ToPChar(buffer, sizeof buffer))
        throw Exception("The parameters of Hearth:SaveObject do not fit its buffer");
    RunProcess("Hearth:SaveObject", buffer, cSaveBufferSize, nullptr);
}
