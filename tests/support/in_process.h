// Whether the loader's list holds a file, read without loading or unloading anything.
#pragma once

#include <link.h>

#include <filesystem>
#include <string>

namespace ddtest {
inline bool inProcess(const std::filesystem::path& file) {
    struct Query {
        std::string name;
        bool found = false;
    } query{std::filesystem::absolute(file).lexically_normal().string()};
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto& q = *static_cast<Query*>(data);
            if (info->dlpi_name && q.name == info->dlpi_name) q.found = true;
            return 0;
        },
        &query);
    return query.found;
}
}  // namespace ddtest
