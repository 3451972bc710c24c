// The output projects of the Y-ZAN import wizard. Unlike the framework's
// target projects, each project keeps its own copy (clone) of every file
// object it holds, made and freed through the plug-in's server, so that
// removing a design from the wizard's list leaves the projects already built
// alone and a project imports its own copies.
//
// File objects are reached as the Y-ZAN importer interfaces only; the lists
// keep the address of the object behind each one (what the server's
// ObjectSupports answers for).
#pragma once

#include <cstdint>

#include "Classes.h"
#include "RT_Importer_YZAN.h"

namespace yzanwizard {

// The server's answer for an object: the file interface, or empty.
ComPtr<IYZANImporter_AsciiFile> FileOfObject(void* object);
// The address of the object behind a file interface (nullptr for none).
void* ObjectOfFile(IYZANImporter_AsciiFile* file);
// Frees the file object through the server and clears the address.
void DestroyFileObject(void*& object);
AnsiString FileNameOf(IYZANImporter_AsciiFile* file);
uint8_t KindOf(IYZANImporter_AsciiFile* file);
// The host's default extension of a document kind, without the point.
AnsiString HostExtension(const char* kind);

class TProject {
public:
    TProject(const AnsiString& name, const AnsiString& baseName);
    // Every copy goes back to the server.
    ~TProject();
    TProject(const TProject&) = delete;
    TProject& operator=(const TProject&) = delete;

    int32_t GetFileCount() const { return Files.Count(); }
    ComPtr<IYZANImporter_AsciiFile> GetFile(int32_t index) const;
    int32_t IndexOfFile(const AnsiString& fileName) const { return Files.IndexOf(fileName); }
    // Designs only (no netlists or libraries), not listed yet, and at most
    // one schematic per project.
    bool CanAddFile(IYZANImporter_AsciiFile* file) const;
    // A new copy of the file when the project can take it; else empty.
    ComPtr<IYZANImporter_AsciiFile> AddFile(IYZANImporter_AsciiFile* file);
    void RemoveFile(const AnsiString& fileName);

    // File name -> address of the copy (owned); sorted, letter case ignored,
    // adding a name twice raises.
    TStringList Files;
    // The project's file name: base name + "." + the project extension.
    AnsiString Name;
    // What the default grouping matches file names against; empty for a
    // project the user made.
    AnsiString BaseName;
};

class TProjectManager {
public:
    TProjectManager();
    ~TProjectManager();
    TProjectManager(const TProjectManager&) = delete;
    TProjectManager& operator=(const TProjectManager&) = delete;

    int32_t GetCount() const { return Projects.Count(); }
    TProject* GetProject(int32_t index) const { return static_cast<TProject*>(Projects.Objects(index)); }
    // The names with their projects (not owned by list).
    void GetNames(TStrings& list) const;
    int32_t IndexOfProject(const AnsiString& name) const { return Projects.IndexOf(name); }
    bool IsNameFree(const AnsiString& name) const { return IndexOfProject(name) < 0; }
    // nullptr when the name is taken.
    TProject* AddProject(const AnsiString& name);
    bool CanRename(const AnsiString& oldName, const AnsiString& newName) const;
    bool RenameProject(const AnsiString& oldName, const AnsiString& newName);
    void DeleteProject(const AnsiString& name);
    void Clear();
    // Base + ".<project extension>", or Base (1).<ext>, Base (2).<ext>, ...
    AnsiString MakeUniqueProjectName(const AnsiString& base) const;
    int32_t GetFileCount() const;

    // The extension of "PCBPROJECT", without the point.
    AnsiString Extension;
    // Name -> project (owned); sorted, letter case ignored, no duplicates.
    TStringList Projects;
};

// The default grouping of designs (a list of file names with their object
// addresses, sorted by name): every schematic gets a project of its own,
// then every other design joins the first project (in name order) whose base
// name begins its file name (letter case ignored), or else gets one of its
// own, which later designs may match in turn.
void BuildDefaultStructure(TProjectManager& manager, const TStringList& designs);

}  // namespace yzanwizard
