/*
 * Recognises DxDesigner folders by the files in their subfolders and wraps them in importer files.
 * The two Create functions choose the class; Analyze then collects document names as messages, and
 * Import passes the work to the TDxProject or TDxDesignerLibFile the object owns. For a project
 * folder, Analyze also builds the lists of linked libraries and root designs from what the project
 * reports.
 */
#include "ImportInterface_DxDesigner.h"

#include "DxDesignerTranslator.h"
#include "DxProject.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_Runtime.h"
#include "SysUtils.h"
#include "WinFileNames.h"

namespace {

// At least one plain file directly in folder/<sub> (its name in any case).
bool HasFilesIn(const AnsiString& folder, const char* sub) {
    if (!DirectoryExists(folder)) return false;
    TStringList files;
    ListFilesRecursive(IncludeTrailingChar(FileNameOnDisk(IncludeTrailingChar(folder, '/') + sub), '/'), false, files);
    return files.Count() > 0;
}

}  // namespace

bool IsDxDesignerProjectFolder(const AnsiString& folder) { return HasFilesIn(folder, "sch"); }
bool IsDxDesignerLibraryFolder(const AnsiString& folder) { return HasFilesIn(folder, "sym"); }

// Writes kind only when it returns true, so callers must test the result before they rely on it.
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

// Looks at the disk again. A library folder that has since gained files in "sch" is no longer
// valid, because it now counts as a project folder.
bool TDxDesignerFile::IsValid() {
    uint8_t kind = 0;
    return GetDxDesignerFolderKind(FileName, kind) && kind == Kind;
}

TDxSCHLibFile::TDxSCHLibFile(const AnsiString& path)
    : TDxDesignerFile(path, dxLibraryFolder), Library(new TDxDesignerLibFile(path)) {}

// Defined here because the header only forward-declares TDxDesignerLibFile, and unique_ptr needs
// the complete type to delete it.
TDxSCHLibFile::~TDxSCHLibFile() = default;

void TDxSCHLibFile::Analyze(IHandler_Status* status) {
    // A second run would add the same document names to the messages again.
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

// ---------------------------------------------------------------------------

AnsiString TDxSCHDesign::GetProjectFileName() const { return Name + "." + DxDefaultExtension("PCBPROJECT"); }

TDxSCHFile::TDxSCHFile(const AnsiString& path)
    : TDxDesignerFile(path, dxProjectFolder), Project(new TDxProject(path)) {}

TDxSCHFile::~TDxSCHFile() = default;

void TDxSCHFile::Analyze(IHandler_Status* status) {
    if (Analyzed) return;
    TDxDesignerFile::Analyze(status);
    TStringList names;
    Project->Analyze(status, names);
    for (int i = 0; i < names.Count(); ++i) AddMessage(names.Strings(i));

    LinkedLibraries.clear();
    // Both paths get a trailing "/" before the comparison, so "/work/amp" and "/Work/amp/" count
    // as the same folder and the project does not list itself as a linked library.
    const AnsiString own = IncludeTrailingChar(FileName, '/');
    for (int i = 0; i < Project->GetLibraryCount(); ++i) {
        const AnsiString path = Project->GetLibraryPath(i);
        if (SameText(IncludeTrailingChar(path, '/'), own)) continue;
        // Paths that are not library folders yield nullptr and are left out. The others are
        // analysed at once, without a status handler.
        if (std::unique_ptr<TDxSCHLibFile> library = CreateDxSCHLibFile(path)) {
            library->Analyze(nullptr);
            LinkedLibraries.push_back(std::move(library));
        }
    }

    Designs.clear();
    ComPtr<IClient> client = GetClient();
    for (int i = 0; i < Project->GetDesignCount(); ++i) {
        const TDxDesign* design = Project->GetDesign(i);
        // Only root designs become PCB projects; the sheets come from GetAllSheets of the root.
        if (!design->IsRootDesign()) continue;
        auto made = std::make_unique<TDxSCHDesign>(design->GetName());
        TDxFileList sheets;
        design->GetAllSheets(sheets);
        for (int s = 0; s < sheets.Count(); ++s)
            made->AddFile(static_cast<TDxSheet*>(sheets.Objects(s))->GetDocumentFileName());
        // Relies on the messages added above: those whose document kind is SCHLIB are added to
        // every root design. Without a client the kind stays empty and no library is added; a
        // failing query ends the analysis through OleCheck.
        for (int m = 0; m < GetMessageCount(); ++m) {
            WideString kind;
            if (client) OleCheck(client->GetDocumentKindOfFile(AnsiToWide(GetMessage(m)), kind));
            if (SameText(WideToAnsiString(kind), "SCHLIB")) made->AddFile(GetMessage(m));
        }
        Designs.push_back(std::move(made));
    }
}

void TDxSCHFile::Import(IHandler_Status* status, ILogSection* logSection, const AnsiString& targetFolder,
                        IProject* project) {
    TDxDesignerFile::Import(status, logSection, targetFolder, project);
    Project->Import(status, logSection, &Option, project, targetFolder);
}

// Gives the same text for both: "/work/amp" yields "amp." followed by the project group extension.
void TDxSCHFile::ProjectTarget(AnsiString& folderName, AnsiString& projectName) const {
    folderName = ExtractLastFolderName(FileName) + "." + DxDefaultExtension("ProjectGroup");
    projectName = folderName;
}

std::unique_ptr<TDxDesignerFile> CreateDxDesignerFile(const AnsiString& folder) {
    uint8_t kind = 0;
    if (!GetDxDesignerFolderKind(folder, kind)) return nullptr;
    if (kind == dxProjectFolder) return std::make_unique<TDxSCHFile>(folder);
    return std::make_unique<TDxSCHLibFile>(folder);
}

// Tests for files in "sym" alone. A folder that also has files in "sch" is therefore accepted as a
// library here, while CreateDxDesignerFile makes a project file of it.
std::unique_ptr<TDxSCHLibFile> CreateDxSCHLibFile(const AnsiString& folder) {
    if (!IsDxDesignerLibraryFolder(folder)) return nullptr;
    return std::make_unique<TDxSCHLibFile>(folder);
}
