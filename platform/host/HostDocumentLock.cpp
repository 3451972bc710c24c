#include "HostDocumentLock.h"

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "HostText.h"
#include "WinFiles.h"

namespace host {
namespace {

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool SameHolder(const LockHolder& a, const LockHolder& b) {
    return SameNoCase(a.computer, b.computer) && SameNoCase(a.user, b.user) && SameNoCase(a.processId, b.processId);
}

// A process of this machine that is gone no longer holds anything.
bool ProcessRuns(const std::string& processId) {
    char* end = nullptr;
    const long pid = std::strtol(processId.c_str(), &end, 10);
    if (!end || *end || pid <= 0) return true;  // not ours to judge
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace

std::string LockFileNameOf(const std::string& documentPath) {
    return FolderOf(documentPath) + "~$" + FileNamePart(documentPath) + "_loc";
}

LockHolder ThisProcessHolder() {
    // The computer and user are looked up once (the user's name reads the
    // password database, and every save and open asks); the process is this
    // one, also in a child forked since.
    static const LockHolder names = [] {
        LockHolder n;
        char name[257] = {};
        if (::gethostname(name, sizeof name - 1) == 0) n.computer = name;
        if (passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_name)
            n.user = entry->pw_name;
        else if (const char* user = std::getenv("USER"))
            n.user = user;
        return n;
    }();
    LockHolder h = names;
    h.processId = std::to_string(::getpid());
    return h;
}

bool ReadDocumentLock(const std::string& documentPath, LockHolder& holder) {
    holder = LockHolder();
    std::ifstream in(LockFileNameOf(documentPath), std::ios::binary);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        static const struct {
            const char* key;
            std::string LockHolder::*field;
        } kKeys[] = {{"ComputerName", &LockHolder::computer},
                     {"UserName", &LockHolder::user},
                     {"ProcessID", &LockHolder::processId}};
        for (const auto& k : kKeys) {
            const std::string key = k.key;
            if (line.compare(0, key.size(), key) == 0 && line.size() > key.size())
                holder.*k.field = line.substr(key.size() + 1);
        }
    }
    return !holder.computer.empty() && !holder.user.empty() && !holder.processId.empty();
}

namespace {

// A lock read from its file belongs to another when it names another process
// that runs, or a process of another user or computer.
bool HeldByAnother(const LockHolder& holder) {
    const LockHolder me = ThisProcessHolder();
    if (SameHolder(holder, me)) return false;
    if (SameNoCase(holder.computer, me.computer) && SameNoCase(holder.user, me.user) && !ProcessRuns(holder.processId))
        return false;
    return true;
}

}  // namespace

bool IsLockedByAnother(const std::string& documentPath, LockHolder& holder) {
    return ReadDocumentLock(documentPath, holder) && HeldByAnother(holder);
}

bool TakeDocumentLock(const std::string& documentPath) {
    if (documentPath.empty() || documentPath[0] != '/' || FileNamePart(documentPath).empty()) return false;
    const std::string folder = FolderOf(documentPath);
    if (!IsFolder(folder)) return false;
    // The lock file is read once: another's lock refuses, our own stands.
    LockHolder current;
    const bool held = ReadDocumentLock(documentPath, current);
    if (held && HeldByAnother(current)) return false;
    const LockHolder me = ThisProcessHolder();
    if (held && SameHolder(current, me)) return true;
    std::ostringstream text;
    text << "ComputerName=" << me.computer << "\r\nUserName=" << me.user << "\r\nProcessID=" << me.processId << "\r\n";
    return WriteFileAtomically(LockFileNameOf(documentPath), text.str());
}

void ReleaseDocumentLock(const std::string& documentPath) {
    if (documentPath.empty()) return;
    LockHolder current;
    if (ReadDocumentLock(documentPath, current) && SameHolder(current, ThisProcessHolder()))
        ::unlink(LockFileNameOf(documentPath).c_str());
}

}  // namespace host
