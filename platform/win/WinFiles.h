// Files and folders: the file-system calls of the platform over POSIX.
//
// Paths are "/" separated byte strings and are used as given: nothing here
// changes the case of a path. Names read from foreign files may differ in case
// from the names on disk; FindFileNoCase finds the file they mean.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ComBase.h"
#include "WinTypes.h"

// True when the path names something that is not a folder (a file, a device).
QUORIN_API bool FileExists(const std::string& path);
QUORIN_API bool DirectoryExists(const std::string& path);
// Creates the folder and every missing folder above it; true when the folder
// exists afterwards. An empty path answers false.
QUORIN_API bool ForceDirectories(const std::string& path);
// Creates one folder (the one above must exist); false when it already exists.
QUORIN_API bool CreateDirectory(const std::string& path);
// Removes an empty folder.
QUORIN_API bool RemoveDirectory(const std::string& path);
QUORIN_API bool DeleteFile(const std::string& path);

// MoveFileEx flags.
constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x2;
// Moves or renames a file or folder. Within one file system the move is one
// atomic rename; an existing target is replaced only with
// MOVEFILE_REPLACE_EXISTING; across file systems a file is copied and the
// source deleted only with MOVEFILE_COPY_ALLOWED.
QUORIN_API bool MoveFileEx(const std::string& from, const std::string& to, DWORD flags);
// MoveFileEx without flags: fails when the target exists.
QUORIN_API bool RenameFile(const std::string& from, const std::string& to);
// Copies a file's bytes; with failIfExists an existing target is kept.
QUORIN_API bool CopyFile(const std::string& from, const std::string& to, bool failIfExists);

// One entry of a folder listing.
struct FolderEntry {
    std::string name;
    bool isDirectory = false;
    bool isReadOnly = false;  // the owner may not write it
    int64_t size = 0;
    int64_t modified = 0;  // seconds since 1970-01-01 UTC
};
// The entries of a folder without "." and "..", sorted by name without case
// (ties by the exact name), as the original file system listed them. False
// when the folder cannot be read.
QUORIN_API bool ListFolder(const std::string& folder, std::vector<FolderEntry>& entries);
// Facts about one path; false when it does not exist.
QUORIN_API bool GetFileInfo(const std::string& path, FolderEntry& info);

// The path as written when it exists; otherwise the same path with each
// component that does not exist as written replaced by the first entry of its
// folder whose name matches it without case (ASCII letters). Empty when no
// such path exists.
QUORIN_API std::string FindFileNoCase(const std::string& path);

// The temporary folder ($TMPDIR or "/tmp"), ending with "/".
QUORIN_API std::string GetTempPath();
// Creates a new empty file in folder named prefix (its first three
// characters) + four hexadecimal digits + ".tmp" and answers its path; with
// unique non-zero the name uses that number and the file is not created.
// Empty when no file could be created.
QUORIN_API std::string GetTempFileName(const std::string& folder, const std::string& prefix, uint32_t unique = 0);

QUORIN_API std::string GetCurrentDirectory();
QUORIN_API bool SetCurrentDirectory(const std::string& path);

// The settings folder of this installation: $QUORIN_HOME, else ~/.quorin
// (without a final "/"). It holds the registry store and the preferences.
QUORIN_API std::string QuorinSettingsFolder();

// Writes bytes to path through a temporary file in the same folder and a
// rename, so that readers see the old or the new content, never half of it.
QUORIN_API bool WriteFileAtomically(const std::string& path, const std::string& bytes);
// Reads a whole file; false when it cannot be read.
QUORIN_API bool ReadWholeFile(const std::string& path, std::string& bytes);

// Holds an exclusive lock, across processes, on "<path>.lock" from its
// construction to its end: a store that reads a file, merges its change and
// writes it back takes it, so that two processes never lose each other's
// changes. Where the lock file cannot be made the lock is not held.
class QUORIN_API TFileLock {
public:
    explicit TFileLock(const std::string& path);
    ~TFileLock();
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};
