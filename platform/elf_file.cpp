// A shared object's ELF data read from its file by offset, every offset and size checked against the file.
#include "platform/elf_file.h"

#include <elf.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {
bool readAt(int fd, void* into, std::size_t size, std::uint64_t offset) {
    auto* p = static_cast<char*>(into);
    while (size > 0) {
        const ssize_t n = pread(fd, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        offset += static_cast<std::uint64_t>(n);
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char kByteOrder = ELFDATA2LSB;
#else
constexpr unsigned char kByteOrder = ELFDATA2MSB;
#endif
constexpr unsigned char kClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
// The machine this runtime is built for, where it is known (the loader names no reason for another one).
#if defined(__x86_64__)
constexpr int kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr int kMachine = EM_AARCH64;
#elif defined(__i386__)
constexpr int kMachine = EM_386;
#else
constexpr int kMachine = -1;
#endif

}  // namespace

namespace platform::detail {
// Checked: the ELF header (magic, class, byte order, type, machine), that the program headers and section
// headers lie inside the file, and that the file contents of every segment do, since a mapping that reached
// past the file's end would fault when touched. Not checked: what the segments hold (the dynamic section, symbol
// and relocation tables): the loader reads those as it finds them, and a crafted one can crash it, as the
// module's own code could.
std::optional<std::string> notWholeSharedObject(int fd, const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return "it is a folder";
    if (!S_ISREG(st.st_mode)) return "it is not a regular file";
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (size == 0) return "it is empty";
    ElfW(Ehdr) h{};
    if (size < sizeof h || !readAt(fd, &h, sizeof h, 0) || std::memcmp(h.e_ident, ELFMAG, SELFMAG) != 0)
        return "it is not a shared object (no ELF header)";
    if (h.e_ident[EI_CLASS] != kClass || h.e_ident[EI_DATA] != kByteOrder)
        return "it is not a shared object of this machine (another word size or byte order)";
    if (h.e_type != ET_DYN) return "it is not a shared object (ELF type " + std::to_string(h.e_type) + ")";
    if (kMachine >= 0 && h.e_machine != kMachine)
        return "it is built for another machine (ELF machine " + std::to_string(h.e_machine) + ")";
    if (h.e_phentsize != sizeof(ElfW(Phdr)) || h.e_phnum == 0 || h.e_phnum == PN_XNUM)
        return "it is not a whole shared object (its program headers are damaged)";

    // The least size the file must have: headers, program headers, section headers and segment contents.
    std::uint64_t need = sizeof h;
    const auto upTo = [&need](std::uint64_t offset, std::uint64_t length) {
        need = std::max(need, offset > UINT64_MAX - length ? UINT64_MAX : offset + length);
    };
    upTo(h.e_phoff, std::uint64_t{h.e_phnum} * sizeof(ElfW(Phdr)));
    if (h.e_shoff != 0) upTo(h.e_shoff, std::uint64_t{h.e_shnum} * h.e_shentsize);
    if (need <= size) {
        std::vector<ElfW(Phdr)> ph(h.e_phnum);
        if (!readAt(fd, ph.data(), ph.size() * sizeof(ElfW(Phdr)), h.e_phoff))
            return "it cannot be read: " + std::string(std::strerror(errno ? errno : EIO));
        for (const ElfW(Phdr)& p : ph)
            if (p.p_type != PT_NULL) upTo(p.p_offset, p.p_filesz);
    }
    if (need > size)
        return "it is not a whole shared object (" + std::to_string(size) + " bytes of at least " +
               std::to_string(need) + ")";
    return std::nullopt;
}

}  // namespace platform::detail
