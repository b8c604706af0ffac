// What a shared object's own ELF data says about it, read from its file before the loader maps it (every
// offset and size checked against the file, so a damaged or crafted file is never read past its end).
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::detail {
// Why an open file is not a whole shared object of this word size and machine, or nothing when it is one.
std::optional<std::string> notWholeSharedObject(int fd, const struct stat& st);

// Whether a whole shared object (open at `fd`, `size` bytes) exports a function of this name itself: defined
// in it, global or weak, of default or protected visibility, in the dynamic symbol table that the loader
// looks names up in.
enum class Export { defined, absent, unreadable };
Export exportsFunction(int fd, std::uint64_t size, std::string_view name);
}  // namespace platform::detail
