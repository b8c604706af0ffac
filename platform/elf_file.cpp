// A shared object's ELF data read from its file by offset, every offset and size checked against the file
// (nothing of it is mapped or run); build ids and needed libraries read from mapped libraries.
#include "platform/elf_file.h"

#include <elf.h>
#include <link.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace {
using platform::detail::Mapping;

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

// The most read of a dynamic section, and of a note segment: far more than any real one holds.
constexpr std::uint64_t kMostDynamicEntries = 4096;
constexpr std::uint64_t kMostNoteBytes = 64 * 1024;

// A whole shared object's program headers, and its contents read by file offset or by the address it is
// linked at, inside the file only.
class ElfFile {
public:
    ElfFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}

    // Reads the program headers: false where they cannot be read.
    bool open() {
        ElfW(Ehdr) h{};
        if (!read(&h, sizeof h, 0) || h.e_phentsize != sizeof(ElfW(Phdr)) || h.e_phnum == 0 || h.e_phnum == PN_XNUM)
            return false;
        segments.resize(h.e_phnum);
        return read(segments.data(), segments.size() * sizeof(ElfW(Phdr)), h.e_phoff);
    }

    // Reads `length` bytes at `offset` of the file, where they lie inside it.
    bool read(void* into, std::uint64_t length, std::uint64_t offset) const {
        return offset <= size_ && length <= size_ - offset && readAt(fd_, into, length, offset);
    }

    // The file offset of what a segment holds at `address`, and how many bytes of that segment's file
    // contents follow from there.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> locate(std::uint64_t address) const {
        for (const ElfW(Phdr)& p : segments)
            if (p.p_type == PT_LOAD && address >= p.p_vaddr && address - p.p_vaddr < p.p_filesz) {
                if (p.p_offset > size_ || p.p_filesz > size_ - p.p_offset) return std::nullopt;
                return std::pair{p.p_offset + (address - p.p_vaddr), p.p_filesz - (address - p.p_vaddr)};
            }
        return std::nullopt;
    }

    // `count` items of T at `address`, all inside one segment's file contents.
    template <class T>
    std::optional<std::vector<T>> itemsAt(std::uint64_t address, std::uint64_t count) const {
        const auto at = locate(address);
        if (!at || count > at->second / sizeof(T)) return std::nullopt;
        std::vector<T> items(count);
        if (!read(items.data(), count * sizeof(T), at->first)) return std::nullopt;
        return items;
    }

    std::vector<ElfW(Phdr)> segments;

private:
    int fd_;
    std::uint64_t size_;
};

// What the dynamic section says about the dynamic symbol table (the last entry of a tag counts, as for the
// loader).
struct SymbolTable {
    std::optional<std::uint64_t> symbols, strings, stringBytes, entrySize, hash, gnuHash;
};

std::optional<SymbolTable> symbolTable(const ElfFile& f) {
    const auto dynamic = std::find_if(f.segments.begin(), f.segments.end(),
                                      [](const ElfW(Phdr)& p) { return p.p_type == PT_DYNAMIC; });
    if (dynamic == f.segments.end()) return std::nullopt;
    std::vector<ElfW(Dyn)> entries(std::min(dynamic->p_filesz / sizeof(ElfW(Dyn)), kMostDynamicEntries));
    if (!f.read(entries.data(), entries.size() * sizeof(ElfW(Dyn)), dynamic->p_offset)) return std::nullopt;
    SymbolTable table;
    for (const ElfW(Dyn)& d : entries) {
        switch (d.d_tag) {
        case DT_NULL: return table;
        case DT_SYMTAB: table.symbols = d.d_un.d_ptr; break;
        case DT_STRTAB: table.strings = d.d_un.d_ptr; break;
        case DT_STRSZ: table.stringBytes = d.d_un.d_val; break;
        case DT_SYMENT: table.entrySize = d.d_un.d_val; break;
        case DT_HASH: table.hash = d.d_un.d_ptr; break;
        case DT_GNU_HASH: table.gnuHash = d.d_un.d_ptr; break;
        default: break;
        }
    }
    return std::nullopt;  // no end within what was read
}

// How many symbols the dynamic symbol table holds, as its hash table says, and no more than `most`.
std::optional<std::uint64_t> symbolCount(const ElfFile& f, const SymbolTable& table, std::uint64_t most) {
    if (table.hash) {
        const auto words = f.itemsAt<std::uint32_t>(*table.hash, 2);  // buckets, chain entries (one a symbol)
        if (!words || (*words)[1] > most) return std::nullopt;
        return (*words)[1];
    }
    if (!table.gnuHash) return std::nullopt;
    // Buckets, the first hashed symbol, bloom filter words, shift; the filter; the buckets; then one chain
    // entry per hashed symbol, the last of each chain with its lowest bit set.
    const auto head = f.itemsAt<std::uint32_t>(*table.gnuHash, 4);
    if (!head) return std::nullopt;
    const std::uint32_t bucketCount = (*head)[0], first = (*head)[1], bloomWords = (*head)[2];
    const std::uint64_t bucketsAt = *table.gnuHash + 16 + std::uint64_t{bloomWords} * sizeof(ElfW(Addr));
    const auto buckets = f.itemsAt<std::uint32_t>(bucketsAt, bucketCount);
    if (!buckets) return std::nullopt;
    // The symbol that the last chain starts at; the table ends with that chain.
    const std::uint32_t last = buckets->empty() ? 0 : *std::max_element(buckets->begin(), buckets->end());
    if (last < first) return first <= most ? std::optional<std::uint64_t>(first) : std::nullopt;
    if (last >= most) return std::nullopt;
    std::uint64_t at = bucketsAt + std::uint64_t{bucketCount} * 4 + std::uint64_t{last - first} * 4;
    for (std::uint64_t symbol = last; symbol < most;) {
        const auto room = f.locate(at);
        if (!room || room->second < 4) return std::nullopt;
        const std::uint64_t n = std::min({room->second / 4, most - symbol, std::uint64_t{256}});
        const auto chain = f.itemsAt<std::uint32_t>(at, n);
        if (!chain) return std::nullopt;
        for (std::uint64_t i = 0; i < n; ++i)
            if ((*chain)[i] & 1) return symbol + i + 1;
        symbol += n;
        at += n * 4;
    }
    return std::nullopt;
}

// The build id among notes (`size` bytes, each part aligned to `align`).
std::optional<platform::detail::BuildId> buildIdIn(const unsigned char* notes, std::uint64_t size,
                                                   std::uint64_t align) {
    align = align == 8 ? 8 : 4;
    const auto padded = [align](std::uint64_t n) { return (n + align - 1) & ~(align - 1); };
    for (std::uint64_t at = 0; size - at >= sizeof(ElfW(Nhdr));) {
        ElfW(Nhdr) note;
        std::memcpy(&note, notes + at, sizeof note);
        const std::uint64_t name = at + sizeof note, desc = name + padded(note.n_namesz);
        if (name + note.n_namesz > size || desc > size || note.n_descsz > size - desc) return std::nullopt;
        if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 && std::memcmp(notes + name, "GNU", 4) == 0 &&
            note.n_descsz > 0)
            return platform::detail::BuildId(reinterpret_cast<const char*>(notes + desc), note.n_descsz);
        const std::uint64_t next = desc + padded(note.n_descsz);
        if (next >= size) break;
        at = next;
    }
    return std::nullopt;
}

// The names in a library's dynamic section: its own (DT_SONAME, or null) and those of the libraries it needs
// (DT_NEEDED); nothing where its string table cannot be found in the library. The loader relocates the
// addresses in a writable dynamic section and leaves a read-only one as linked. The kernel's vDSO is passed
// over.
struct DynamicNames {
    const char* soname = nullptr;
    std::vector<const char*> needed;
};
std::optional<DynamicNames> dynamicNames(const link_map& map) {
    dl_find_object found{};
    if (!map.l_ld || _dl_find_object(map.l_ld, &found) != 0) return std::nullopt;
    const auto inside = [&found](std::uintptr_t address) {
        return address >= reinterpret_cast<std::uintptr_t>(found.dlfo_map_start) &&
               address < reinterpret_cast<std::uintptr_t>(found.dlfo_map_end);
    };
    if (inside(getauxval(AT_SYSINFO_EHDR))) return std::nullopt;
    std::uintptr_t strings = 0, size = 0;
    for (const ElfW(Dyn)* d = map.l_ld; d->d_tag != DT_NULL; ++d) {
        if (d->d_tag == DT_STRTAB) strings = d->d_un.d_ptr;
        if (d->d_tag == DT_STRSZ) size = d->d_un.d_val;
    }
    if (!strings) return std::nullopt;
    if (!inside(strings)) strings += map.l_addr;
    if (!inside(strings) || size == 0 || !inside(strings + size - 1)) return std::nullopt;
    DynamicNames names;
    for (const ElfW(Dyn)* d = map.l_ld; d->d_tag != DT_NULL; ++d) {
        if ((d->d_tag == DT_SONAME || d->d_tag == DT_NEEDED) && d->d_un.d_val >= size) continue;
        const char* name = reinterpret_cast<const char*>(strings + d->d_un.d_val);
        if (d->d_tag == DT_SONAME) names.soname = name;
        if (d->d_tag == DT_NEEDED) names.needed.push_back(name);
    }
    return names;
}

// What neededBy finds, read while the loader's list cannot change.
std::vector<Mapping> neededWhileListed(const link_map& module) {
    struct Library {
        const link_map* map;
        std::optional<DynamicNames> names;
    };
    // The libraries of the module's namespace, in the loader's order.
    const link_map* first = &module;
    while (first->l_prev) first = first->l_prev;
    std::vector<Library> libraries;
    for (const link_map* m = first; m; m = m->l_next) libraries.push_back({m, dynamicNames(*m)});
    // The library that the loader took for a needed name: the one of that soname, else of that file name (the
    // whole name, for one with a folder).
    const auto named = [&libraries](std::string_view name) -> const Library* {
        for (const Library& l : libraries)
            if (l.names && l.names->soname && name == l.names->soname) return &l;
        const bool withFolder = name.find('/') != std::string_view::npos;
        for (const Library& l : libraries) {
            const std::string_view file = l.map->l_name ? l.map->l_name : "";
            if (!file.empty() && (withFolder ? file : file.substr(file.rfind('/') + 1)) == name) return &l;
        }
        return nullptr;
    };
    std::vector<const Library*> found;
    for (const Library& l : libraries)
        if (l.map == &module) found.push_back(&l);
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (!found[i]->names) continue;
        for (const char* name : found[i]->names->needed)
            if (const Library* l = named(name); l && std::find(found.begin(), found.end(), l) == found.end())
                found.push_back(l);
    }
    std::vector<Mapping> needs;
    for (std::size_t i = 1; i < found.size(); ++i) needs.push_back({found[i]->map, found[i]->map->l_addr});
    return needs;
}

// Runs `read` while the loader's list cannot change (it changes the list only with the lock that it holds while
// it calls back here), and passes on what it throws.
template <class Fn>
void whileListed(Fn&& read) {
    struct Walk {
        Fn* read;
        std::exception_ptr failed;
    } walk{&read, nullptr};
    dl_iterate_phdr(
        [](dl_phdr_info*, std::size_t, void* data) {
            auto& w = *static_cast<Walk*>(data);
            try {
                (*w.read)();
            } catch (...) {
                w.failed = std::current_exception();
            }
            return 1;
        },
        &walk);
    if (walk.failed) std::rethrow_exception(walk.failed);
}
}  // namespace

namespace platform::detail {
// Checked: the ELF header (magic, class, byte order, type, machine), that the program headers and section
// headers lie inside the file, and that the file contents of every segment do, since a mapping that reached
// past the file's end would fault when touched. Of what the segments hold, the dynamic symbol table and the
// notes are read below; the loader reads the rest (relocation tables) as it finds it, and a crafted one can
// crash it, as the module's own code could.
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

    // The least size the file must have: headers, program headers, section headers and segment contents (past
    // any size at all where an offset and a length overflow).
    std::uint64_t need = sizeof h;
    bool pastAnySize = false;
    const auto upTo = [&](std::uint64_t offset, std::uint64_t length) {
        if (offset > UINT64_MAX - length) pastAnySize = true;
        else need = std::max(need, offset + length);
    };
    upTo(h.e_phoff, std::uint64_t{h.e_phnum} * sizeof(ElfW(Phdr)));
    if (h.e_shoff != 0) upTo(h.e_shoff, std::uint64_t{h.e_shnum} * h.e_shentsize);
    if (!pastAnySize && need <= size) {
        std::vector<ElfW(Phdr)> ph(h.e_phnum);
        if (!readAt(fd, ph.data(), ph.size() * sizeof(ElfW(Phdr)), h.e_phoff))
            return "it cannot be read: " + std::string(std::strerror(errno ? errno : EIO));
        for (const ElfW(Phdr)& p : ph)
            if (p.p_type != PT_NULL) upTo(p.p_offset, p.p_filesz);
    }
    if (pastAnySize) return "it is not a whole shared object (its headers point past its end)";
    if (need > size)
        return "it is not a whole shared object (" + std::to_string(size) + " bytes of at least " +
               std::to_string(need) + ")";
    return std::nullopt;
}

Export exportsFunction(int fd, std::uint64_t size, std::string_view name) {
    ElfFile f(fd, size);
    if (!f.open()) return Export::unreadable;
    const auto table = symbolTable(f);
    if (!table || !table->symbols || !table->strings || !table->stringBytes ||
        (table->entrySize && *table->entrySize != sizeof(ElfW(Sym))))
        return Export::unreadable;
    const auto room = f.locate(*table->symbols);
    if (!room) return Export::unreadable;
    const auto count = symbolCount(f, *table, room->second / sizeof(ElfW(Sym)));
    if (!count) return Export::unreadable;
    const auto symbols = f.itemsAt<ElfW(Sym)>(*table->symbols, *count);
    const auto strings = f.itemsAt<char>(*table->strings, *table->stringBytes);
    if (!symbols || !strings) return Export::unreadable;
    for (const ElfW(Sym)& s : *symbols) {  // the info and visibility bits are alike in both classes
        const unsigned bind = ELF64_ST_BIND(s.st_info), type = ELF64_ST_TYPE(s.st_info);
        const unsigned visibility = ELF64_ST_VISIBILITY(s.st_other);
        if (s.st_shndx == SHN_UNDEF || (bind != STB_GLOBAL && bind != STB_WEAK) ||
            (type != STT_FUNC && type != STT_GNU_IFUNC) || (visibility != STV_DEFAULT && visibility != STV_PROTECTED))
            continue;
        if (s.st_name < strings->size() && strings->size() - s.st_name > name.size() &&
            name.compare(0, name.size(), strings->data() + s.st_name, name.size()) == 0 &&
            (*strings)[s.st_name + name.size()] == '\0')
            return Export::defined;
    }
    return Export::absent;
}

std::optional<BuildId> fileBuildId(int fd, std::uint64_t size) {
    ElfFile f(fd, size);
    if (!f.open()) return std::nullopt;
    for (const ElfW(Phdr)& p : f.segments) {
        if (p.p_type != PT_NOTE || p.p_filesz > kMostNoteBytes) continue;
        std::vector<unsigned char> notes(p.p_filesz);
        if (!f.read(notes.data(), notes.size(), p.p_offset)) continue;
        if (auto id = buildIdIn(notes.data(), notes.size(), p.p_align)) return id;
    }
    return std::nullopt;
}

std::optional<BuildId> mappedBuildId(const link_map& map) {
    struct Query {
        const link_map& map;
        std::optional<BuildId> id;
    } query{map, std::nullopt};
    // The loader's entry of the library whose dynamic section the link map names (never the vDSO's, whose
    // memory is not read here); its notes are read only where a readable segment maps them from the file.
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto& q = *static_cast<Query*>(data);
            const std::span<const ElfW(Phdr)> segments(info->dlpi_phdr, info->dlpi_phnum);
            const auto at = [info](const ElfW(Phdr)& p) { return info->dlpi_addr + p.p_vaddr; };
            if (info->dlpi_addr != q.map.l_addr ||
                std::none_of(segments.begin(), segments.end(), [&](const ElfW(Phdr)& p) {
                    return p.p_type == PT_DYNAMIC && at(p) == reinterpret_cast<ElfW(Addr)>(q.map.l_ld);
                }))
                return 0;
            for (const ElfW(Phdr)& note : segments) {
                if (note.p_type != PT_NOTE || note.p_filesz > kMostNoteBytes) continue;
                const bool mapped = std::any_of(segments.begin(), segments.end(), [&](const ElfW(Phdr)& p) {
                    return p.p_type == PT_LOAD && (p.p_flags & PF_R) && note.p_vaddr >= p.p_vaddr &&
                           note.p_vaddr - p.p_vaddr <= p.p_filesz &&
                           note.p_filesz <= p.p_filesz - (note.p_vaddr - p.p_vaddr);
                });
                if (!mapped) continue;
                q.id = buildIdIn(reinterpret_cast<const unsigned char*>(at(note)), note.p_filesz, note.p_align);
                if (q.id) break;
            }
            return 1;
        },
        &query);
    return query.id;
}

std::vector<Mapping> neededBy(const link_map& module) {
    std::vector<Mapping> needs;
    whileListed([&] { needs = neededWhileListed(module); });
    return needs;
}

std::vector<Mapping> loadedLibraries() {
    std::vector<Mapping> libraries;
    whileListed([&] {
        for (const link_map* m = _r_debug.r_map; m; m = m->l_next) libraries.push_back({m, m->l_addr});
    });
    return libraries;
}
}  // namespace platform::detail
