// What a shared object's own ELF data says about it, read from its file before the loader maps it (every
// offset and size checked against the file, so a damaged or crafted file is never read past its end), and
// its build id and the libraries it needs read from a library the loader mapped.
#pragma once

#include <link.h>
#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/internal.h"

namespace platform::detail {
// Why an open file is not a whole shared object of this word size and machine, or nothing when it is one.
std::optional<std::string> notWholeSharedObject(int fd, const struct stat& st);

// Whether a whole shared object (open at `fd`, `size` bytes) exports a function of this name itself: defined
// in it, global or weak, of default or protected visibility, looked up as the loader looks names up (through
// the GNU hash table where there is one, else the SysV one). Unreadable where those tables cannot be read, or
// the name's hash chain does not end within a bounded number of symbols: the cost is bounded whatever the file
// claims.
enum class Export { defined, absent, unreadable };
Export exportsFunction(int fd, std::uint64_t size, std::string_view name);

// A GNU build id: of a whole shared object's file (open at `fd`, `size` bytes), or of a library the loader
// mapped (its program headers and notes in memory); nothing where there is none or it cannot be read.
using BuildId = std::string;
std::optional<BuildId> fileBuildId(int fd, std::uint64_t size);
std::optional<BuildId> mappedBuildId(const link_map& map);

// The libraries that a library the loader mapped needs (DT_NEEDED), directly and through other libraries, as
// its dynamic section in memory names them (the kernel's vDSO is passed over).
std::vector<Mapping> neededBy(const link_map& library);
// The libraries the loader holds now in the program's namespace.
std::vector<Mapping> loadedLibraries();
}  // namespace platform::detail
