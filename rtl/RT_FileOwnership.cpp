/*
 * Keeps writes away from files that somebody else holds and brackets the others with notices to
 * the open host document. Both entry points at the end take the same path: they read the lock
 * beside the target, then either report the holder and answer false, or run the write inside
 * WithExternalSave. The lock is read afresh on each call and nothing is cached between calls. The
 * write itself is passed in as a callable, so plain saving and replacing by rename share one
 * bracket.
 */
#include "RT_FileOwnership.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "Classes.h"
#include "RT_ClientAPI.h"
#include "RT_ClientServerInterface.h"
#include "RT_Runtime.h"
#include "RT_Workspace.h"
#include "SysUtils.h"
#include "WinFiles.h"

namespace {

// The order is tied to the case numbers in DetailField and to the loop bound of 3 in ReadLockFile;
// a new key needs all three changed together.
const char* const cLockKeys[] = {"ComputerName", "UserName", "ProcessID"};

AnsiString* DetailField(TFileOwnershipDetails& details, int index) {
    switch (index) {
        case 0:
            return &details.ComputerName;
        case 1:
            return &details.UserName;
        default:
            return &details.ProcessID;
    }
}

// The open host document of a path, nil without a client or document.
ComPtr<IServerDocument> OpenDocumentOf(const AnsiString& fileName) {
    ComPtr<IClient> client = GetClient();
    if (!client) return nullptr;
    return ComFetch<IServerDocument>(
        [&](IServerDocument*& d) { return client->GetDocumentByPath(AnsiToWide(fileName), d); });
}

// Tells an open document that its file is about to be written, runs the
// write, and tells it afterwards also when the write raised.
template <class F>
void WithExternalSave(const AnsiString& fileName, F&& write) {
    // Looked up once and held across the write, so the same document gets both calls.
    ComPtr<IServerDocument> document = OpenDocumentOf(fileName);
    // When this raises, the write has not started and AfterExternalSave is not called.
    if (document) OleCheck(document->BeforeExternalSave());
    try {
        write();
    } catch (...) {
        // The result is not checked here, so the exception of the write is the one that reaches
        // the caller.
        if (document) document->AfterExternalSave();
        throw;
    }
    // Stands outside the try block; inside it, a failure raised here would be caught above and
    // notify the document a second time.
    if (document) OleCheck(document->AfterExternalSave());
}

// Puts newFile in the place of target in one rename, copying it into the
// target's folder first when it lies on another file system. Deletes
// newFile only once it is in place.
bool MoveIntoPlace(const AnsiString& newFile, const AnsiString& target) {
    if (std::rename(newFile.c_str(), target.c_str()) == 0) return true;
    // EXDEV means that the two paths lie on different file systems, the one failure a copy can get
    // round. errno has to be tested before another call can overwrite it.
    if (errno != EXDEV) return false;
    // A temporary file in the target's own folder is on the target's file system, so the second
    // rename can replace the target in one step.
    const AnsiString beside = CreateTempFileNameIn(ExtractFilePath(target));
    if (beside.empty()) return false;
    // The rename is tried only after a successful copy, so a partial copy never reaches the
    // target. On failure the temporary file goes and newFile stays.
    if (!CopyFile(newFile, beside, false) || std::rename(beside.c_str(), target.c_str()) != 0) {
        ::DeleteFile(beside);
        return false;
    }
    ::DeleteFile(newFile);
    return true;
}

}  // namespace

AnsiString LockFileName(const AnsiString& fileName) {
    // For example, "/work/a.txt" gives "/work/~$a.txt_loc".
    return ExtractFilePath(fileName) + "~$" + ExtractFileName(fileName) + "_loc";
}

bool ReadLockFile(const AnsiString& fileName, TFileOwnershipDetails& details) {
    details = TFileOwnershipDetails();
    const AnsiString lockName = LockFileName(fileName);
    if (!FileExists(lockName)) return false;
    TStringList lines;
    lines.LoadFromFile(lockName);
    for (int i = 0; i < lines.Count(); ++i) {
        const AnsiString line = lines[i];
        for (int k = 0; k < 3; ++k) {
            // With "UserName=Ann" the key has 8 characters, so the value starts at position 9 and
            // is "Ann". "UserName=" alone gives an empty value. The separator may be any
            // character, but the key must match in letter case and start the line.
            const AnsiString key = cLockKeys[k];
            // The key, one separator character, the value; a later line wins.
            if (line.compare(0, key.size(), key) == 0)
                *DetailField(details, k) = line.size() > key.size() + 1 ? line.substr(key.size() + 1) : AnsiString();
        }
    }
    // A lock with a missing or empty value counts as no lock for IsLockedByOther.
    return !details.ComputerName.empty() && !details.UserName.empty() && !details.ProcessID.empty();
}

bool IsLockedByOther(const AnsiString& fileName, AnsiString& computer, AnsiString& user) {
    // Declared outside the try block so that the handler can still pass on whatever was read
    // before the failure.
    TFileOwnershipDetails details;
    try {
        if (!ReadLockFile(fileName, details)) return false;
        computer = details.ComputerName;
        user = details.UserName;
        // All three must match: a second process of the same user on the same computer counts as
        // another holder.
        return !(SameText(details.ComputerName, GetComputerNameStr()) && SameText(details.UserName, GetUserNameStr()) &&
                 SameText(details.ProcessID, IntToStr(static_cast<int64_t>(::getpid()))));
    } catch (...) {
        // A lock that cannot be read may well be somebody's.
        computer = details.ComputerName;
        user = details.UserName;
        return true;
    }
}

void ShowLockedMessage(const AnsiString& fileName, const AnsiString& computer, const AnsiString& user) {
    ComPtr<IWorkspace> workspace = GetWorkspace();
    // Without a workspace the message is dropped, but the callers still refuse the write.
    if (!workspace) return;
    ComPtr<IMessagesManager> messages =
        ComFetch<IMessagesManager>([&](IMessagesManager*& m) { return workspace->GetMessagesManager(m); });
    if (!messages) return;
    const AnsiString text = ExtractFileName(fileName) + " is used by " + user + " on " + computer +
                            ". You will not be able to save your changes.";
    OleCheck(messages->AddMessage(u"[Locked File]", AnsiToWide(text), u"Quorin Designer", AnsiToWide(fileName),
                                  u"Hearth:OpenObject", AnsiToWide("FileName=" + fileName), 73, 0, 0, 0));
}

bool SaveStringsCheckingOwnership(const TStrings& strings, const AnsiString& fileName) {
    AnsiString computer, user;
    if (IsLockedByOther(fileName, computer, user)) {
        ShowLockedMessage(fileName, computer, user);
        return false;
    }
    // An exception from SaveToFile passes through to the caller; false is reserved for a locked
    // file.
    WithExternalSave(fileName, [&] { strings.SaveToFile(fileName); });
    return true;
}

bool ReplaceFileCheckingOwnership(const AnsiString& newFile, const AnsiString& targetFile) {
    // Must come before the lock check: with both names on one file, the locked branch below would
    // delete the target itself.
    if (SameText(newFile, targetFile)) return true;
    AnsiString computer, user;
    if (IsLockedByOther(targetFile, computer, user)) {
        ShowLockedMessage(targetFile, computer, user);
        if (FileExists(newFile)) ::DeleteFile(newFile);
        return false;
    }
    // Stays true when newFile is missing. A failed move sets it to false without raising, so the
    // document gets its closing notice through the normal path.
    bool result = true;
    WithExternalSave(targetFile, [&] {
        if (FileExists(newFile)) result = MoveIntoPlace(newFile, targetFile);
    });
    return result;
}
