// What a shared object's own ELF data says about it, read from its file before the loader maps it.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

namespace platform::detail {
// Why an open file is not a whole shared object of this word size and machine, or nothing when it is one.
std::optional<std::string> notWholeSharedObject(int fd, const struct stat& st);
}  // namespace platform::detail
