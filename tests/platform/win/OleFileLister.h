// Lists a compound file with a second, independent reader (Debian's
// python3-olefile), run as a child process from an argument vector.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "WinProcess.h"

namespace olefile_lister {

// One element: "storage" or "stream", its path inside the file with "/"
// between the names (bytes below 0x20 and "\" written as \xNN), its size and
// up to 64 bytes of its content in hexadecimal. In the order of the file's
// directory entries.
struct Entry {
    std::string kind;
    std::string path;
    long size = 0;
    std::string head;
};

inline const char* Script() {
    return "import sys, olefile\n"
           "o = olefile.OleFileIO(sys.argv[1])\n"
           "found = {}\n"
           "def walk(e, prefix):\n"
           "    for k in e.kids:\n"
           "        p = prefix + [k.name]\n"
           "        found[k.sid] = (k, p)\n"
           "        walk(k, p)\n"
           "walk(o.root, [])\n"
           "def esc(n):\n"
           "    return ''.join(c if 32 <= ord(c) < 127 and c != '\\\\' else '\\\\x%02x' % ord(c) for c in n)\n"
           "for sid in sorted(found):\n"
           "    k, p = found[sid]\n"
           "    kind = 'storage' if k.entry_type == 1 else 'stream'\n"
           "    head = ''\n"
           "    if k.entry_type == 2:\n"
           "        head = o.openstream(p).read()[:64].hex()\n"
           "    print('%s\\t%s\\t%d\\t%s' % (kind, '/'.join(esc(n) for n in p), k.size if k.entry_type == 2 else 0, head))\n";
}

inline std::string Python() {
    return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

inline bool Run(const std::vector<std::string>& args, std::string& output) {
    char name[] = "/tmp/olefile-lister-XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) return false;
    close(fd);
    STARTUPINFO startup;
    startup.stdoutFile = name;
    startup.stderrFile = std::string(name) + ".err";
    PROCESS_INFORMATION info;
    bool ok = CreateProcess(args, startup, info);
    DWORD code = 1;
    if (ok) {
        WaitForSingleObject(info.hProcess, INFINITE);
        GetExitCodeProcess(info.hProcess, code);
        CloseHandle(info.hProcess);
    }
    std::ifstream in(name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    output = text.str();
    std::remove(name);
    std::remove(startup.stderrFile.c_str());
    return ok && code == 0;
}

// True when python3 with olefile can be run here.
inline bool Available() {
    std::string out;
    return Run({Python(), "-c", "import olefile"}, out);
}

// Lists the file; false when the reader could not read it.
inline bool List(const std::string& path, std::vector<Entry>& entries) {
    std::string out;
    if (!Run({Python(), "-c", Script(), path}, out)) return false;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        Entry e;
        std::istringstream f(line);
        std::string size;
        std::getline(f, e.kind, '\t');
        std::getline(f, e.path, '\t');
        std::getline(f, size, '\t');
        std::getline(f, e.head);
        e.size = std::stol(size);
        entries.push_back(e);
    }
    return true;
}

}  // namespace olefile_lister
