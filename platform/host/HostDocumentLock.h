// Lock files: while the host has a document open it keeps a small text file
// beside it ("~$" + file name + "_loc") naming the computer, user and
// process that hold it, so that other hosts and the plug-ins' writers can
// tell whether somebody else has the file.
#pragma once

#include <string>

#include "HostExport.h"

namespace host {

struct LockHolder {
    std::string computer;
    std::string user;
    std::string processId;  // decimal
};

// The lock file of a document path: its folder + "~$" + its name + "_loc".
QUORIN_HOST_API std::string LockFileNameOf(const std::string& documentPath);
// This process as a lock names it.
QUORIN_HOST_API LockHolder ThisProcessHolder();
// Reads a lock file's three values ("ComputerName", "UserName", "ProcessID");
// false when there is none or a value is missing.
QUORIN_HOST_API bool ReadDocumentLock(const std::string& documentPath, LockHolder& holder);
// True when a complete lock names another computer, user or process (letter
// case ignored). A lock left by a process of this user on this computer that
// no longer runs counts as free.
QUORIN_HOST_API bool IsLockedByAnother(const std::string& documentPath, LockHolder& holder);
// Writes this process's lock for a document at a full path whose folder
// exists; a lock that another holds is left alone. True when the lock is ours.
QUORIN_HOST_API bool TakeDocumentLock(const std::string& documentPath);
// Removes the document's lock when it is this process's.
QUORIN_HOST_API void ReleaseDocumentLock(const std::string& documentPath);

}  // namespace host
