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
// The most symbols that one lookup of a name reads (a hash chain longer than this is taken for damaged: a real
// one holds a few), and the entries of a GNU hash chain read at once.
constexpr std::uint64_t kMostSymbolsRead = 1 << 14;
constexpr std::uint64_t kChainEntriesAtOnce = 1024;

// What a segment holds in the file from an address it is linked at on: the file offset, and how many bytes
// of the segment's file contents follow from there.
struct Region {
    std::uint64_t offset = 0, bytes = 0;
};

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
    // Reads `length` bytes at `at` of a region, where they lie inside it.
    bool read(void* into, std::uint64_t length, const Region& region, std::uint64_t at) const {
        return at <= region.bytes && length <= region.bytes - at && read(into, length, region.offset + at);
    }

    // Where a segment holds what is linked at `address`, inside the file.
    std::optional<Region> locate(std::uint64_t address) const {
        for (const ElfW(Phdr)& p : segments)
            if (p.p_type == PT_LOAD && address >= p.p_vaddr && address - p.p_vaddr < p.p_filesz) {
                if (p.p_offset > size_ || p.p_filesz > size_ - p.p_offset) return std::nullopt;
                return Region{p.p_offset + (address - p.p_vaddr), p.p_filesz - (address - p.p_vaddr)};
            }
        return std::nullopt;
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

// The dynamic symbols and the string table of their names (as long as DT_STRSZ says).
struct Symbols {
    Region symbols, names;
};

// Whether symbol `index` is a function of this name that the file exports itself: defined in it, global or
// weak, of default or protected visibility. Nothing where the symbol, or its name, lies outside its table. Of
// the name no more is read than could match.
std::optional<bool> exportedAs(const ElfFile& f, const Symbols& table, std::uint64_t index, std::string_view name) {
    ElfW(Sym) s{};
    if (!f.read(&s, sizeof s, table.symbols, index * sizeof s)) return std::nullopt;
    // The info and visibility bits are alike in both classes.
    const unsigned bind = ELF64_ST_BIND(s.st_info), type = ELF64_ST_TYPE(s.st_info);
    const unsigned visibility = ELF64_ST_VISIBILITY(s.st_other);
    if (s.st_shndx == SHN_UNDEF || (bind != STB_GLOBAL && bind != STB_WEAK) ||
        (type != STT_FUNC && type != STT_GNU_IFUNC) || (visibility != STV_DEFAULT && visibility != STV_PROTECTED))
        return false;
    if (s.st_name >= table.names.bytes) return std::nullopt;
    std::string named(std::min<std::uint64_t>(name.size() + 1, table.names.bytes - s.st_name), '\0');
    if (!f.read(named.data(), named.size(), table.names, s.st_name)) return std::nullopt;
    return named.size() == name.size() + 1 && named.back() == '\0' && named.compare(0, name.size(), name) == 0;
}

// Looks a name up as the loader does in a GNU hash table: its bloom filter, then the chain of its bucket, one
// entry per symbol from the bucket's on (the symbol's hash, its lowest bit set at the chain's end). Nothing
// where the table cannot be read, or the chain does not end within the most symbols read.
std::optional<bool> inGnuHash(const ElfFile& f, const Region& hashTable, const Symbols& table, std::string_view name) {
    std::uint32_t head[4];  // buckets, the first hashed symbol, bloom filter words, bloom shift
    if (!f.read(head, sizeof head, hashTable, 0)) return std::nullopt;
    const std::uint32_t buckets = head[0], first = head[1], bloomWords = head[2], shift = head[3];
    if (buckets == 0 || bloomWords == 0) return std::nullopt;
    std::uint32_t hash = 5381;
    for (const char c : name) hash = hash * 33 + static_cast<unsigned char>(c);

    constexpr unsigned kBits = sizeof(ElfW(Addr)) * 8;
    ElfW(Addr) bloom = 0;
    if (!f.read(&bloom, sizeof bloom, hashTable, sizeof head + ((hash / kBits) & (bloomWords - 1)) * sizeof bloom))
        return std::nullopt;
    const unsigned second = shift < 32 ? (hash >> shift) % kBits : 0;
    if (((bloom >> (hash % kBits)) & (bloom >> second) & 1) == 0) return false;

    const std::uint64_t bucketsAt = sizeof head + std::uint64_t{bloomWords} * sizeof bloom;
    std::uint32_t symbol = 0;
    if (!f.read(&symbol, sizeof symbol, hashTable, bucketsAt + std::uint64_t{hash % buckets} * 4))
        return std::nullopt;
    if (symbol == 0) return false;
    if (symbol < first) return std::nullopt;
    std::uint64_t at = bucketsAt + std::uint64_t{buckets} * 4 + std::uint64_t{symbol - first} * 4;
    std::uint32_t chain[kChainEntriesAtOnce];
    for (std::uint64_t read = 0; read < kMostSymbolsRead;) {
        const std::uint64_t room = at < hashTable.bytes ? (hashTable.bytes - at) / 4 : 0;
        const std::uint64_t n = std::min({kChainEntriesAtOnce, kMostSymbolsRead - read, room});
        if (n == 0 || !f.read(chain, n * 4, hashTable, at)) return std::nullopt;
        for (std::uint64_t i = 0; i < n; ++i) {
            if (((chain[i] ^ hash) >> 1) == 0)
                if (const auto found = exportedAs(f, table, symbol + read + i, name); !found || *found) return found;
            if (chain[i] & 1) return false;
        }
        read += n;
        at += n * 4;
    }
    return std::nullopt;
}

// Looks a name up as the loader does in a SysV hash table: the chain of its bucket, each entry the next symbol.
// Nothing where the table cannot be read, or the chain does not end within the most symbols read.
std::optional<bool> inSysvHash(const ElfFile& f, const Region& hashTable, const Symbols& table, std::string_view name) {
    std::uint32_t head[2];  // buckets, chain entries (one a symbol)
    if (!f.read(head, sizeof head, hashTable, 0)) return std::nullopt;
    const std::uint32_t buckets = head[0], symbols = head[1];
    if (buckets == 0) return std::nullopt;
    std::uint32_t hash = 0;
    for (const char c : name) {
        hash = (hash << 4) + static_cast<unsigned char>(c);
        const std::uint32_t high = hash & 0xf0000000;
        hash = (hash ^ (high >> 24)) & ~high;
    }
    const std::uint64_t chainAt = sizeof head + std::uint64_t{buckets} * 4;
    std::uint32_t symbol = 0;
    if (!f.read(&symbol, sizeof symbol, hashTable, sizeof head + std::uint64_t{hash % buckets} * 4))
        return std::nullopt;
    for (std::uint64_t read = 0; symbol != 0; ++read) {
        if (read == kMostSymbolsRead || symbol >= symbols) return std::nullopt;
        if (const auto found = exportedAs(f, table, symbol, name); !found || *found) return found;
        if (!f.read(&symbol, sizeof symbol, hashTable, chainAt + std::uint64_t{symbol} * 4)) return std::nullopt;
    }
    return false;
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
    const auto symbols = f.locate(*table->symbols), names = f.locate(*table->strings);
    if (!symbols || !names || *table->stringBytes > names->bytes) return Export::unreadable;
    const Symbols t{*symbols, {names->offset, *table->stringBytes}};
    // The loader looks names up through the GNU hash table where there is one, else through the SysV one.
    std::optional<bool> found;
    if (table->gnuHash) {
        if (const auto at = f.locate(*table->gnuHash)) found = inGnuHash(f, *at, t, name);
    } else if (table->hash) {
        if (const auto at = f.locate(*table->hash)) found = inSysvHash(f, *at, t, name);
    }
    if (!found) return Export::unreadable;
    return *found ? Export::defined : Export::absent;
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
