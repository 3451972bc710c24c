/*
 * Turns addresses of server-made file objects into counted interfaces and groups copies of those
 * files into named projects. A project clones what it accepts and hands the clone back to the
 * server when the entry or the project goes, so the lists hold addresses that must be destroyed
 * exactly once. BuildDefaultStructure empties a manager and refills it from a design list, working
 * through the same AddProject, CanAddFile and AddFile calls that other callers use.
 */
#include "YZANWizardProjects.h"

#include <vector>

#include "ProjectManager.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "SysUtils.h"

namespace yzanwizard {

namespace {

// For calls that cannot go on without the server; FileOfObject asks for it directly instead and
// answers empty.
ComPtr<IYZANImporter_ServerInterface> Server() {
    ComPtr<IYZANImporter_ServerInterface> server = GetYZANImporterServer();
    if (!server) throw Exception("The Y-ZAN importer's server is not running");
    return server;
}

// Sorting has to be on for the duplicate rule to apply, and dupError makes a second equal name
// raise instead of being dropped silently with its object.
void PrepareList(TStringList& list) {
    list.SetSorted(true);
    list.SetDuplicates(dupError);
}

}  // namespace

ComPtr<IYZANImporter_AsciiFile> FileOfObject(void* object) {
    if (!object) return nullptr;
    ComPtr<IYZANImporter_ServerInterface> server = GetYZANImporterServer();
    if (!server) return nullptr;
    IUnknown* raw = nullptr;
    bool supported = false;
    if (FAILED(server->ObjectSupports(object, IYZANImporter_AsciiFile::IID, raw, supported)) || !raw) return nullptr;
    // The answer is the file interface itself, counted.
    auto file = ComPtr<IYZANImporter_AsciiFile>::attach(static_cast<IYZANImporter_AsciiFile*>(raw));
    // The interface is attached before this test, so a reference that came with a negative answer
    // is still released.
    return supported ? file : nullptr;
}

void* ObjectOfFile(IYZANImporter_AsciiFile* file) {
    void* object = nullptr;
    if (file) OleCheck(file->GetObject(object));
    return object;
}

void DestroyFileObject(void*& object) {
    if (!object) return;
    ComPtr<IYZANImporter_AsciiFile> file = FileOfObject(object);
    // Cleared before any server call can raise, so the caller is never left with an address that
    // may already be destroyed.
    object = nullptr;
    if (!file) return;
    IYZANImporter_AsciiFile* held = file.detach();
    // The server takes the reference and clears it.
    OleCheck(Server()->DestroyAsciiFile(held));
    // Reached with a pointer only if the server left the reference uncleared; then it is still
    // ours to release.
    if (held) held->Release();
}

AnsiString FileNameOf(IYZANImporter_AsciiFile* file) {
    WideString name;
    if (file) OleCheck(file->GetFileName(name));
    return WideToAnsiString(name);
}

// No file reads as a netlist, so a lost object never passes for a schematic, board or library.
uint8_t KindOf(IYZANImporter_AsciiFile* file) {
    uint8_t kind = eYZANNetlist;
    if (file) OleCheck(file->GetDocumentKind(kind));
    return kind;
}

AnsiString HostExtension(const char* kind) {
    WideString extension;
    if (ComPtr<IClient> client = GetClient()) OleCheck(client->GetDefaultExtension(AnsiToWide(kind), extension));
    return WideToAnsiString(extension);
}

// ---------------------------------------------------------------------------

TProject::TProject(const AnsiString& name, const AnsiString& baseName) : Name(name), BaseName(baseName) {
    PrepareList(Files);
}

TProject::~TProject() {
    for (int i = 0; i < Files.Count(); ++i) {
        void* object = Files.Objects(i);
        // The entry is blanked first, so the list holds no address of a destroyed copy. The catch
        // below is needed because an exception must not leave a destructor.
        Files.SetObjects(i, nullptr);
        try {
            DestroyFileObject(object);
        } catch (...) {
            // A copy the server no longer answers for is gone already.
        }
    }
}

ComPtr<IYZANImporter_AsciiFile> TProject::GetFile(int32_t index) const { return FileOfObject(Files.Objects(index)); }

bool TProject::CanAddFile(IYZANImporter_AsciiFile* file) const {
    if (!file) return false;
    const uint8_t kind = KindOf(file);
    // The last test also turns away kind values beyond the known range.
    if (kind == eYZANNetlist || kind == eYZANLibrary || kind > eYZANLibrary) return false;
    if (IndexOfFile(FileNameOf(file)) >= 0) return false;
    if (kind != eYZANSchematic) return true;
    for (int i = 0; i < Files.Count(); ++i)
        if (KindOf(GetFile(i).get()) == eYZANSchematic) return false;
    return true;
}

// The clone is listed under the original's file name, the same name CanAddFile checked. The caller
// gets a counted interface, while the list entry stands for ownership of the object.
ComPtr<IYZANImporter_AsciiFile> TProject::AddFile(IYZANImporter_AsciiFile* file) {
    if (!CanAddFile(file)) return nullptr;
    IYZANImporter_AsciiFile* raw = nullptr;
    OleCheck(file->Clone(raw));
    if (!raw) return nullptr;
    ComPtr<IYZANImporter_AsciiFile> clone = ComPtr<IYZANImporter_AsciiFile>::attach(raw);
    void* object = ObjectOfFile(clone.get());
    try {
        Files.AddObject(FileNameOf(file), object);
    } catch (...) {
        // An unlisted copy would have no owner, so it is destroyed before the error goes on.
        DestroyFileObject(object);
        throw;
    }
    return clone;
}

void TProject::RemoveFile(const AnsiString& fileName) {
    const int index = IndexOfFile(fileName);
    if (index < 0) return;
    void* object = Files.Objects(index);
    // The entry goes before the object, so an error while destroying cannot leave a dead address
    // listed.
    Files.Delete(index);
    DestroyFileObject(object);
}

// ---------------------------------------------------------------------------

TProjectManager::TProjectManager() : Extension(HostExtension("PCBPROJECT")) {
    PrepareList(Projects);
    if (Extension.empty()) Extension = "PrjPcb";
}

TProjectManager::~TProjectManager() { Clear(); }

void TProjectManager::GetNames(TStrings& list) const {
    list.Clear();
    for (int i = 0; i < Projects.Count(); ++i) list.AddObject(Projects.Strings(i), Projects.Objects(i));
}

TProject* TProjectManager::AddProject(const AnsiString& name) {
    if (name.empty() || !IsNameFree(name)) return nullptr;
    auto* project = new TProject(name, AnsiString());
    Projects.AddObject(name, project);
    return project;
}

// A change of letter case alone is refused, since the lookup ignores case and finds the project
// itself.
bool TProjectManager::CanRename(const AnsiString& oldName, const AnsiString& newName) const {
    return IndexOfProject(oldName) >= 0 && !newName.empty() && IsNameFree(newName);
}

bool TProjectManager::RenameProject(const AnsiString& oldName, const AnsiString& newName) {
    if (!CanRename(oldName, newName)) return false;
    const int index = IndexOfProject(oldName);
    GetProject(index)->Name = newName;
    // The list is sorted by name, so the entry may move; the index should not be used after this.
    RenameListEntry(Projects, index, newName);
    return true;
}

void TProjectManager::DeleteProject(const AnsiString& name) {
    const int index = IndexOfProject(name);
    if (index < 0) return;
    TProject* project = GetProject(index);
    Projects.Delete(index);
    delete project;
}

void TProjectManager::Clear() {
    // Taking entries from the end avoids shifting the rest, and each leaves the list before its
    // project is deleted.
    while (Projects.Count() > 0) {
        TProject* project = GetProject(Projects.Count() - 1);
        Projects.Delete(Projects.Count() - 1);
        delete project;
    }
}

AnsiString TProjectManager::MakeUniqueProjectName(const AnsiString& base) const {
    return UniqueNumberedName(base, Extension, [this](const AnsiString& name) { return IsNameFree(name); });
}

int32_t TProjectManager::GetFileCount() const {
    int32_t count = 0;
    for (int i = 0; i < GetCount(); ++i) count += GetProject(i)->GetFileCount();
    return count;
}

// ---------------------------------------------------------------------------

namespace {

void ProjectForFile(TProjectManager& manager, IYZANImporter_AsciiFile* file) {
    const AnsiString base = ChangeFileExt(ExtractFileName(FileNameOf(file)), "");
    // The name was just made unique, so AddProject finds it free. For example, amp.sch gives the
    // base "amp" and, with the extension PrjPcb, "amp.PrjPcb", or "amp (1).PrjPcb" if that is
    // taken.
    TProject* project = manager.AddProject(manager.MakeUniqueProjectName(base));
    project->BaseName = base;
    project->AddFile(file);
}

}  // namespace

void BuildDefaultStructure(TProjectManager& manager, const TStringList& designs) {
    manager.Clear();
    // Other designs wait here until every schematic has its project, so a board sorted before its
    // schematic can still join it.
    std::vector<ComPtr<IYZANImporter_AsciiFile>> rest;
    for (int i = 0; i < designs.Count(); ++i) {
        ComPtr<IYZANImporter_AsciiFile> file = FileOfObject(designs.Objects(i));
        if (!file) continue;
        if (KindOf(file.get()) == eYZANSchematic) ProjectForFile(manager, file.get());
        else rest.push_back(file);
    }
    for (const ComPtr<IYZANImporter_AsciiFile>& file : rest) {
        const AnsiString name = UpperCase(ExtractFileName(FileNameOf(file.get())));
        TProject* target = nullptr;
        for (int p = 0; p < manager.GetCount() && !target; ++p) {
            TProject* project = manager.GetProject(p);
            const AnsiString base = UpperCase(project->BaseName);
            // With a project based on "amp", the board amp_rev2.pcb matches because "AMP_REV2.PCB"
            // starts with "AMP". An empty base would match everything, so it is excluded.
            if (!base.empty() && name.compare(0, base.size(), base) == 0 && project->CanAddFile(file.get()))
                target = project;
        }
        if (target) target->AddFile(file.get());
        else ProjectForFile(manager, file.get());
    }
}

}  // namespace yzanwizard
