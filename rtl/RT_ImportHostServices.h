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

// The rest of the host's file layer the PSpice model import reads through,
// bound the same way. Text results come in a buffer of 4096 bytes.
// "VFSAPI_VFSAssign": the local file under which the host's file of that
// name is read; the name itself when the host does not offer it.
using TVFSAPI_VFSAssign = void (*)(const char* fileName, char* localPath);
AnsiString Host_VFSAssign(const AnsiString& fileName);
// "VFSAPI_VFS_ExtractFileDir": the folder part; empty without the export.
using TVFSAPI_VFS_ExtractFileDir = void (*)(const char* path, char* folder);
AnsiString Host_VFSExtractFileDir(const AnsiString& path);
// "VFSAPI_VFS_FileExists"; false without the export.
using TVFSAPI_VFS_FileExists = bool (*)(const char* path);
bool Host_VFSFileExists(const AnsiString& path);
// "VFSAPI_VFS_ExpandRelativePath": the relative path made whole from the
// base folder; empty without the export.
using TVFSAPI_VFS_ExpandRelativePath = void (*)(const char* basePath, const char* relativePath, char* path);
AnsiString Host_VFSExpandRelativePath(const AnsiString& basePath, const AnsiString& relativePath);

// Marks the project's host document modified or not and runs
// "Hearth:SaveObject" (SaveMode=Standard, ObjectKind=Project, no
// FileFormat). Nothing for nil; a project without a host document is saved
// all the same, as the workspace has it.
void SaveProject(IProject* project, bool modified);
