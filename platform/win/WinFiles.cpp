/*
 * Carries out the platform's file calls through POSIX and reports system failures as false, null
 * or an empty string. Reading by a name of uncertain case goes through FindFileNoCase, which walks
 * the path name by name and asks MatchNoCase for those not found as written; OpenFileForReading
 * and ReadWholeFile reach it through FileNameOnDisk. The calls that write, move or delete take the
 * path exactly as given. A store that changes a file must hold a TFileLock around its
 * ReadWholeFile and WriteFileAtomically calls, since neither takes the lock itself.
 */
#include "WinFiles.h"
#include "WinFileNames.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

bool StatPath(const std::string& path, struct stat& st) {
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

// Only ASCII letters fold, and to upper case, so UTF-8 bytes pass unchanged and "_" (0x5F) sorts
// after "Z" (0x5A).
char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool SameNameNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

bool LessNoCase(const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(FoldAscii(a[i]));
        unsigned char y = static_cast<unsigned char>(FoldAscii(b[i]));
        if (x != y) return x < y;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

// The part before the last slash: "/a/b" gives "/a", "/a" gives "/", and "a" gives an empty
// string, which the callers take as the current folder.
std::string ParentOf(const std::string& path) {
    size_t p = path.find_last_of('/');
    if (p == std::string::npos) return std::string();
    if (p == 0) return "/";
    return path.substr(0, p);
}

// Copies through a fixed buffer and removes the target again when a read, a write or the close
// fails, so that no half copy is left.
bool CopyBytes(const std::string& from, const std::string& to, bool failIfExists) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat st {};
    // Opening a folder read-only succeeds, so it is refused here, before the target is created or
    // emptied.
    if (::fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(in);
        return false;
    }
    // O_EXCL makes the test for an existing target and its creation one step; with a separate
    // check another process could create the file in between.
    int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (failIfExists ? O_EXCL : 0);
    int out = ::open(to.c_str(), flags, st.st_mode & 0777);
    if (out < 0) {
        ::close(in);
        return false;
    }
    char buf[65536];
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) { ok = false; break; }
        if (n == 0) break;
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(out, buf + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) { ok = false; break; }
            done += w;
        }
        if (!ok) break;
    }
    ::close(in);
    // Some file systems report a failed write only at close, so its result counts too.
    if (::close(out) != 0) ok = false;
    if (!ok) ::unlink(to.c_str());
    return ok;
}

}  // namespace

bool FileExists(const std::string& path) {
    struct stat st {};
    return StatPath(path, st) && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat st {};
    return StatPath(path, st) && S_ISDIR(st.st_mode);
}

bool CreateDirectory(const std::string& path) {
    return !path.empty() && ::mkdir(path.c_str(), 0777) == 0;
}

// Works upwards by recursion until a folder exists, then creates on the way back: with only "/x"
// present, "/x/y/z" makes "/x/y" first, then "/x/y/z".
bool ForceDirectories(const std::string& path) {
    if (path.empty()) return false;
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    if (DirectoryExists(p)) return true;
    std::string parent = ParentOf(p);
    if (!parent.empty() && parent != p && !ForceDirectories(parent)) return false;
    if (::mkdir(p.c_str(), 0777) == 0) return true;
    // Another process may have made the folder since the test above. A file of that name also
    // gives EEXIST, and the second test rejects it.
    return errno == EEXIST && DirectoryExists(p);
}

bool RemoveDirectory(const std::string& path) { return !path.empty() && ::rmdir(path.c_str()) == 0; }

bool DeleteFile(const std::string& path) {
    if (!FileExists(path)) return false;
    return ::unlink(path.c_str()) == 0;
}

bool MoveFileEx(const std::string& from, const std::string& to, DWORD flags) {
    if (from.empty() || to.empty()) return false;
    struct stat st {};
    // lstat looks at a link itself, so a link whose target is gone can still be renamed.
    if (::lstat(from.c_str(), &st) != 0) return false;
    bool replace = (flags & MOVEFILE_REPLACE_EXISTING) != 0;
    if (replace) {
        struct stat target {};
        // A folder is never replaced by a file move.
        if (::stat(to.c_str(), &target) == 0 && S_ISDIR(target.st_mode) && !S_ISDIR(st.st_mode)) return false;
        if (::rename(from.c_str(), to.c_str()) == 0) return true;
    } else {
        // The kernel refuses an existing target within the rename itself, so no file can appear
        // between a test and the move.
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
        if (errno == EINVAL || errno == ENOSYS) {
            // File systems without the no-replace rename: link and unlink keep
            // the move from overwriting a file that appears meanwhile.
            if (::link(from.c_str(), to.c_str()) == 0) return ::unlink(from.c_str()) == 0;
            if (errno == EEXIST) return false;
        }
    }
    // errno still belongs to the failed rename or link, so no call may come between them and this
    // test. Only EXDEV leads to the copy, and folders are never copied.
    if (errno != EXDEV || !(flags & MOVEFILE_COPY_ALLOWED) || S_ISDIR(st.st_mode)) return false;
    if (!CopyBytes(from, to, !replace)) return false;
    return ::unlink(from.c_str()) == 0;
}

bool RenameFile(const std::string& from, const std::string& to) { return MoveFileEx(from, to, 0); }

bool CopyFile(const std::string& from, const std::string& to, bool failIfExists) {
    if (from.empty() || to.empty()) return false;
    return CopyBytes(from, to, failIfExists);
}

bool GetFileInfo(const std::string& path, FolderEntry& info) {
    struct stat st {};
    if (!StatPath(path, st)) return false;
    size_t slash = path.find_last_of('/');
    info.name = slash == std::string::npos ? path : path.substr(slash + 1);
    info.isDirectory = S_ISDIR(st.st_mode);
    info.isReadOnly = (st.st_mode & S_IWUSR) == 0;
    info.size = info.isDirectory ? 0 : static_cast<int64_t>(st.st_size);
    info.modified = static_cast<int64_t>(st.st_mtime);
    return true;
}

bool ListFolder(const std::string& folder, std::vector<FolderEntry>& entries) {
    entries.clear();
    std::string dir = folder.empty() ? std::string(".") : folder;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return false;
    std::string prefix = dir;
    if (prefix.back() != '/') prefix += '/';
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        FolderEntry entry;
        if (!GetFileInfo(prefix + name, entry)) {
            // A dangling link still shows in the listing, as an empty file.
            entry = FolderEntry();
        }
        entry.name = name;
        entries.push_back(std::move(entry));
    }
    ::closedir(d);
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return LessNoCase(a.name, b.name); });
    return true;
}

namespace {

// The entry of the folder whose name matches part without case, the first in
// the order of ListFolder; empty when none does. Only names are read.
std::string MatchNoCase(const std::string& folder, const std::string& part) {
    DIR* d = ::opendir(folder.c_str());
    if (!d) return std::string();
    std::string best;
    bool found = false;
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == ".." || !SameNameNoCase(name, part)) continue;
        // readdir promises no order, so the least match is kept: of "Ab" and "AB" it is "AB".
        if (!found || LessNoCase(name, best)) best = name;
        found = true;
    }
    ::closedir(d);
    return best;
}

}  // namespace

std::string FindFileNoCase(const std::string& path) {
    if (path.empty()) return std::string();
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) return path;

    // When the folder of the last name exists as written, every name above
    // it does too: only the last one is looked up.
    size_t end = path.size();
    while (end > 0 && path[end - 1] == '/') --end;
    // The search starts before any final slashes. In "/Data/Lib/PART.txt" lastStart is 10; if
    // "/Data/Lib/" exists, "Data" (start 1) and "Lib" (start 6) are taken as written and only
    // "PART.txt" is looked up.
    const size_t lastSlash = end == 0 ? std::string::npos : path.rfind('/', end - 1);
    const size_t lastStart = lastSlash == std::string::npos ? 0 : lastSlash + 1;
    bool folderExists = false;
    if (lastStart > 0) {
        const std::string folder = path.substr(0, lastStart);
        folderExists = ::lstat(folder.c_str(), &st) == 0;
    }

    std::string result;
    size_t pos = 0;
    if (path[0] == '/') {
        result = "/";
        pos = 1;
    }
    // At the top of each round result is empty or ends with "/", so a name can be appended
    // directly. After a last name without a slash pos lies beyond the end, which stops the loop.
    while (pos <= path.size()) {
        size_t next = path.find('/', pos);
        if (next == std::string::npos) next = path.size();
        const size_t start = pos;
        std::string part = path.substr(pos, next - pos);
        pos = next + 1;
        if (part.empty()) {
            if (next == path.size()) break;  // a final "/"
            continue;
        }
        std::string candidate = result + part;
        // The dot names must not reach MatchNoCase, which skips those entries and would report no
        // match.
        if (part == "." || part == ".." || (folderExists && start < lastStart) ||
            ::lstat(candidate.c_str(), &st) == 0) {
            result = candidate;
        } else {
            const std::string match = MatchNoCase(result.empty() ? std::string(".") : result, part);
            if (match.empty()) return std::string();
            result += match;
        }
        if (next < path.size()) result += '/';
    }
    return result;
}

std::string FileNameOnDisk(const std::string& path) {
    const std::string found = FindFileNoCase(path);
    return found.empty() ? path : found;
}

std::FILE* OpenFileForReading(const std::string& path) {
    if (path.empty()) return nullptr;
    return std::fopen(FileNameOnDisk(path).c_str(), "rb");
}

std::string GetTempPath() {
    const char* t = std::getenv("TMPDIR");
    std::string dir = (t && *t) ? t : "/tmp";
    if (dir.back() != '/') dir += '/';
    return dir;
}

std::string GetTempFileName(const std::string& folder, const std::string& prefix, uint32_t unique) {
    std::string dir = folder.empty() ? std::string(".") : folder;
    if (dir.back() != '/') dir += '/';
    std::string head = dir + prefix.substr(0, std::min<size_t>(3, prefix.size()));
    char buf[16];
    if (unique != 0) {
        snprintf(buf, sizeof buf, "%X.tmp", unique & 0xFFFF);
        return head + buf;
    }
    // Start somewhere that differs between processes and calls, then walk the
    // 65535 names like the platform does.
    static std::atomic<uint32_t> counter{0};
    uint32_t seed = static_cast<uint32_t>(::getpid()) * 2654435761u ^
                    static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                    (counter.fetch_add(1) * 40503u);
    for (uint32_t i = 0; i < 0xFFFF; ++i) {
        // Brings the number into 1 to 65535, as 0 is the caller's request for a free name:
        // remainder 0 gives "0001", 65534 gives "FFFF".
        uint32_t n = (seed + i) % 0xFFFF + 1;
        snprintf(buf, sizeof buf, "%04X.tmp", n);
        std::string name = head + buf;
        // O_EXCL creates the file only if the name is free, which reserves it against other
        // processes; it is closed at once and left empty.
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        if (errno != EEXIST) return std::string();
    }
    return std::string();
}

std::string GetCurrentDirectory() {
    std::string buf(4096, '\0');
    for (;;) {
        if (::getcwd(buf.data(), buf.size())) {
            buf.resize(std::strlen(buf.c_str()));
            return buf;
        }
        if (errno != ERANGE) return std::string();
        buf.resize(buf.size() * 2);
    }
}

bool SetCurrentDirectory(const std::string& path) { return !path.empty() && ::chdir(path.c_str()) == 0; }

std::string QuorinSettingsFolder() {
    const char* home = std::getenv("QUORIN_HOME");
    std::string folder;
    if (home && *home) {
        folder = home;
    } else {
        const char* h = std::getenv("HOME");
        if (!h || !*h) {
            passwd* pw = ::getpwuid(::getuid());
            h = pw ? pw->pw_dir : "/tmp";
        }
        folder = std::string(h) + "/.quorin";
    }
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes) {
    std::string dir = ParentOf(path);
    std::string base = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    // rename works only within one file system, so the temporary file lies beside the target:
    // "/a/b.ini" is first written as "/a/.b.ini." plus six characters chosen by mkstemp.
    std::string tmpl = (dir.empty() ? std::string() : (dir == "/" ? dir : dir + "/")) + "." + base + ".XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) return false;
    bool ok = true;
    for (size_t done = 0; done < bytes.size();) {
        ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) { ok = false; break; }
        done += static_cast<size_t>(w);
    }
    // mkstemp makes the file private; give it the usual permissions.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    if (::close(fd) != 0) ok = false;
    // The switch comes last, after every byte is written and the close has succeeded; until then
    // path keeps its old content.
    if (ok && ::rename(name.data(), path.c_str()) != 0) ok = false;
    if (!ok) ::unlink(name.data());
    return ok;
}

// Locks a file beside path because WriteFileAtomically puts a new file in the place of path: a
// lock on the old one would not stop a process that opens the new one. The call waits without
// limit, and a second TFileLock on the same path in one thread would wait for the first for ever.
TFileLock::TFileLock(const std::string& path) {
    const std::string lock = path + ".lock";
    fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        ::close(fd_);
        fd_ = -1;
        return;
    }
}

// The lock file stays on disk: if it were removed, one process could lock the old file and another
// a new one, both at once.
TFileLock::~TFileLock() {
    if (fd_ < 0) return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    int fd = path.empty() ? -1 : ::open(FileNameOnDisk(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // The size is only a hint for the allocation; the loop reads to the end, so a file that grows
    // or reports size 0 is still read in full.
    if (st.st_size > 0) bytes.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        bytes.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}
