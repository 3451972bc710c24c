// Host services the importers use beside the runtime's others: the host's
// own System folder, the host's folder test of its virtual file system, and
// saving a project through the workspace.
#pragma once

#include "WinStrings.h"

struct IProject;

// The host's System folder: the same text as GetSystemFolder (the
// importer libraries live there beside the host's own).
AnsiString GetHostSystemFolder();

// The host export "VFSAPI_VFS_DirectoryExists" (a zero-terminated path,
// answering whether the folder exists), looked up by name in the main
// program when called; false when the host does not offer it.
using TVFSAPI_VFS_DirectoryExists = bool (*)(const char* path);
bool Host_VFS_DirectoryExists(const AnsiString& path);

// Marks the project's host document modified or not and runs
// "Hearth:SaveObject" (SaveMode=Standard, ObjectKind=Project, no
// FileFormat). Nothing for nil; a project without a host document is saved
// all the same, as the workspace has it.
void SaveProject(IProject* project, bool modified);
