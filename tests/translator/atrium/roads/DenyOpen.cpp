// Preloaded into a program under test: opening the one path named by the
// environment variable ROADS_DENY_OPEN fails with "Permission denied", as a
// file without read permission does for a user who is not root (the tests
// run as root, whom permissions do not stop).
#include <dlfcn.h>
#include <fcntl.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

bool Denied(const char* path) {
    const char* denied = std::getenv("ROADS_DENY_OPEN");
    return denied && path && std::strcmp(denied, path) == 0;
}

using OpenFunction = int (*)(const char*, int, ...);

int OpenThrough(const char* name, const char* path, int flags, mode_t mode) {
    if (Denied(path)) {
        errno = EACCES;
        return -1;
    }
    auto real = reinterpret_cast<OpenFunction>(dlsym(RTLD_NEXT, name));
    if (!real) {
        errno = ENOSYS;
        return -1;
    }
    return real(path, flags, mode);
}

mode_t ModeOf(int flags, va_list arguments) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return OpenThrough("open", path, flags, mode);
}

__attribute__((visibility("default"))) int open64(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return OpenThrough("open64", path, flags, mode);
}

}  // extern "C"
