// Writing files that the host may have open, without overwriting a file that
// another user, machine or host process holds.
//
// The host keeps a lock file beside every document it has open (the
// document's folder + "~$" + its file name + "_loc") naming the computer,
// the user and the process that hold it. Before text is saved to a file, or
// a freshly written file replaces one, the lock is read: a file held by
// somebody else is left alone and the user is told in the host's message
// list; a file open in this host has its document told before and after.
#pragma once

#include "WinStrings.h"

class TStrings;

struct TFileOwnershipDetails {
    AnsiString ComputerName;
    AnsiString UserName;
    AnsiString ProcessID;  // decimal
};

AnsiString LockFileName(const AnsiString& fileName);
// Clears the details, then reads the lock file when there is one. True only
// when all three values are there.
bool ReadLockFile(const AnsiString& fileName, TFileOwnershipDetails& details);
// True when a complete lock names another computer, user or process (case
// ignored), and when the lock cannot be read. computer and user are those of
// the lock whenever it was read.
bool IsLockedByOther(const AnsiString& fileName, AnsiString& computer, AnsiString& user);
// Tells the user, in the host's message list, that another holds the file.
// Nothing without a workspace or its message manager.
void ShowLockedMessage(const AnsiString& fileName, const AnsiString& computer, const AnsiString& user);

// Saves the lines to the file unless another holds it (false then).
bool SaveStringsCheckingOwnership(const TStrings& strings, const AnsiString& fileName);

// Puts newFile in the place of targetFile. True at once when both name the
// same file (letter case ignored). When another holds the target, newFile is
// deleted and the answer is false. Otherwise the target is replaced in one
// atomic step: newFile is renamed over it, or, when it lies on another file
// system, first copied beside the target. Nothing is deleted before the
// replace succeeded: when it fails the answer is false and both files stay as
// they were. A missing newFile replaces nothing and answers true.
bool ReplaceFileCheckingOwnership(const AnsiString& newFile, const AnsiString& targetFile);
