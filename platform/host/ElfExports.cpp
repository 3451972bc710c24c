/*
 * Finds out whether an ELF library offers a function of a given name by reading the file's own
 * tables with plain file reads. FindElfExport checks the header, loads the section table, then
 * walks each dynamic symbol section together with the string section it links to. Every table goes
 * through ElfFile::at, which refuses ranges outside the file, so a truncated file ends in
 * NotASharedObject with a reason set by Fail. The first matching symbol ends the search.
 */
#include "ElfExports.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace host {
namespace {

// The file, read piece by piece: only the header and the tables looked at
// are read, never the whole library.
class ElfFile {
public:
    // A failed open or fstat, an empty file, or anything but a regular file leaves size_ at 0,
    // which is what ok() tests.
    explicit ElfFile(const std::string& path) {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) return;
        struct stat st {};
        if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) size_ = static_cast<uint64_t>(st.st_size);
    }
    ~ElfFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    ElfFile(const ElfFile&) = delete;
    ElfFile& operator=(const ElfFile&) = delete;

    bool ok() const { return size_ > 0; }
    // A pointer to count objects of T read from offset (kept in out), or
    // nullptr when they do not lie inside the file or cannot be read.
    template <class T>
    const T* at(uint64_t offset, uint64_t count, std::vector<T>& out) const {
        // Dividing the room left, rather than multiplying count, keeps a huge count from
        // overflowing. With size_ 100, offset 40 and 24-byte entries, 60 / 24 gives 2, so a count
        // of 3 is refused.
        if (offset > size_ || count > (size_ - offset) / sizeof(T)) return nullptr;
        // An empty table still gets one element, so data() is not null and callers can tell it
        // from a failure.
        out.resize(count ? count : 1);
        const size_t bytes = static_cast<size_t>(count * sizeof(T));
        size_t done = 0;
        while (done < bytes) {
            const ssize_t n = ::pread(fd_, reinterpret_cast<char*>(out.data()) + done, bytes - done,
                                      static_cast<off_t>(offset + done));
            // pread may return fewer bytes than asked, so the loop goes on from done; 0 means the
            // file ended early, for instance because it shrank after fstat.
            if (n <= 0) return nullptr;
            done += static_cast<size_t>(n);
        }
        return out.data();
    }

private:
    int fd_ = -1;
    uint64_t size_ = 0;
};

ElfExportResult Fail(std::string* reason, const char* text) {
    if (reason) *reason = text;
    return ElfExportResult::NotASharedObject;
}

}  // namespace

ElfExportResult FindElfExport(const std::string& path, const std::string& symbol, std::string* reason) {
    ElfFile file(path);
    if (!file.ok()) return Fail(reason, "cannot be read");
    std::vector<Elf64_Ehdr> header;
    const auto* eh = file.at<Elf64_Ehdr>(0, 1, header);
    if (!eh || std::memcmp(eh->e_ident, ELFMAG, SELFMAG) != 0) return Fail(reason, "not an ELF file");
    if (eh->e_ident[EI_CLASS] != ELFCLASS64 || eh->e_ident[EI_DATA] != ELFDATA2LSB || eh->e_machine != EM_X86_64)
        return Fail(reason, "built for another machine");
    if (eh->e_type != ET_DYN) return Fail(reason, "not a shared object");
    if (eh->e_shentsize != sizeof(Elf64_Shdr) || eh->e_shnum == 0) return Fail(reason, "no section table");
    std::vector<Elf64_Shdr> sectionTable;
    const auto* sections = file.at<Elf64_Shdr>(eh->e_shoff, eh->e_shnum, sectionTable);
    if (!sections) return Fail(reason, "truncated section table");

    for (unsigned i = 0; i < eh->e_shnum; ++i) {
        const Elf64_Shdr& sh = sections[i];
        if (sh.sh_type != SHT_DYNSYM) continue;
        if (sh.sh_entsize != sizeof(Elf64_Sym) || sh.sh_link >= eh->e_shnum) return Fail(reason, "damaged symbol table");
        const Elf64_Shdr& strings = sections[sh.sh_link];
        std::vector<char> nameTable;
        std::vector<Elf64_Sym> symbolTable;
        const auto* names = file.at<char>(strings.sh_offset, strings.sh_size, nameTable);
        const auto* syms = names ? file.at<Elf64_Sym>(sh.sh_offset, sh.sh_size / sizeof(Elf64_Sym), symbolTable) : nullptr;
        if (!names || !syms) return Fail(reason, "truncated symbol table");
        const uint64_t count = sh.sh_size / sizeof(Elf64_Sym);
        for (uint64_t k = 0; k < count; ++k) {
            const Elf64_Sym& s = syms[k];
            if (s.st_name >= strings.sh_size) continue;
            const char* name = names + s.st_name;
            const size_t room = strings.sh_size - s.st_name;
            // strnlen stops at the end of the string section when a name has no terminator.
            // Comparing lengths first keeps ServerFactoryEx from matching ServerFactory and keeps
            // memcmp inside the name.
            if (strnlen(name, room) != symbol.size() || std::memcmp(name, symbol.data(), symbol.size()) != 0) continue;
            const unsigned bind = ELF64_ST_BIND(s.st_info);
            const unsigned type = ELF64_ST_TYPE(s.st_info);
            const unsigned vis = ELF64_ST_VISIBILITY(s.st_other);
            // An undefined entry is an import of the name, not an export, so the search goes on
            // past it.
            if (s.st_shndx != SHN_UNDEF && (bind == STB_GLOBAL || bind == STB_WEAK) && type == STT_FUNC &&
                (vis == STV_DEFAULT || vis == STV_PROTECTED))
                return ElfExportResult::Exported;
        }
    }
    if (reason) *reason = "exports no " + symbol;
    return ElfExportResult::NotExported;
}

}  // namespace host
