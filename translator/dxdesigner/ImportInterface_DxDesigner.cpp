#include "ImportInterface_DxDesigner.h"

#include "DxDesignerTranslator.h"
#include "RT_Runtime.h"
#include "SysUtils.h"

namespace {

// At least one plain file directly in folder/<sub>.
bool HasFilesIn(const AnsiString& folder, const char* sub) {
    if (!DirectoryExists(folder)) return false;
    TStringList files;
    ListFilesRecursive(IncludeTrailingChar(folder, '/') + sub, false, files);
    return files.Count() > 0;
}

}  // namespace

bool IsDxDesignerProjectFolder(const AnsiString& folder) { return HasFilesIn(folder, "sch/"); }
bool IsDxDesignerLibraryFolder(const AnsiString& folder) { return HasFilesIn(folder, "sym/"); }

bool GetDxDesignerFolderKind(const AnsiString& folder, uint8_t& kind) {
    if (folder.empty() || !DirectoryExists(folder)) return false;
    if (IsDxDesignerProjectFolder(folder)) {
        kind = dxProjectFolder;
        return true;
    }
    if (IsDxDesignerLibraryFolder(folder)) {
        kind = dxLibraryFolder;
        return true;
    }
    return false;
}

bool TDxDesignerFile::IsValid() {
    uint8_t kind = 0;
    return GetDxDesignerFolderKind(FileName, kind) && kind == Kind;
}

TDxSCHLibFile::TDxSCHLibFile(const AnsiString& path)
    : TDxDesignerFile(path, dxLibraryFolder), Library(new TDxDesignerLibFile(path)) {}

TDxSCHLibFile::~TDxSCHLibFile() = default;

void TDxSCHLibFile::Analyze(IHandler_Status* status) {
    if (Analyzed) return;
    TDxDesignerFile::Analyze(status);
    TStringList names;
    Library->Analyze(status, names);
    for (int i = 0; i < names.Count(); ++i) AddMessage(names.Strings(i));
}

void TDxSCHLibFile::Import(IHandler_Status* status, ILogSection* logSection, const AnsiString& targetFolder,
                           IProject* project) {
    TDxDesignerFile::Import(status, logSection, targetFolder, project);
    Library->Import(status, logSection, &Option, project, targetFolder);
}

std::unique_ptr<TDxDesignerFile> CreateDxDesignerFile(const AnsiString& folder) {
    uint8_t kind = 0;
    if (!GetDxDesignerFolderKind(folder, kind) || kind != dxLibraryFolder) return nullptr;
    return std::make_unique<TDxSCHLibFile>(folder);
}

std::unique_ptr<TDxSCHLibFile> CreateDxSCHLibFile(const AnsiString& folder) {
    if (!IsDxDesignerLibraryFolder(folder)) return nullptr;
    return std::make_unique<TDxSCHLibFile>(folder);
}
