// Whether the loader's list holds a file (named as the runtime names it, links resolved), read without
// loading or unloading anything; and objects released last beside unloads.
#pragma once

#include <gtest/gtest.h>
#include <link.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime.h"

namespace ddtest {
inline bool inProcess(const std::filesystem::path& file) {
    struct Query {
        std::string name;
        bool found = false;
    } query{std::filesystem::weakly_canonical(file).string()};
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto& q = *static_cast<Query*>(data);
            if (info->dlpi_name && q.name == info->dlpi_name) q.found = true;
            return 0;
        },
        &query);
    return query.found;
}

// Four threads that each make an object of a module `rounds` times and release it last, beside a thread
// that frees unused modules all along. `make` holds no reference of the module when it returns the object;
// half the threads are asked to make theirs through the registration store.
inline void releaseLastBesideUnloads(int rounds, const std::function<ComPtr<IUnknown>(bool throughTheStore)>& make) {
    std::atomic<bool> done{false};
    std::thread unloader([&] {
        while (!done) EXPECT_EQ(CoFreeUnusedModules(), S_OK);
    });
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&, throughTheStore = i % 2 == 0] {
            for (int n = 0; n < rounds && !testing::Test::HasFailure(); ++n) make(throughTheStore).reset();
        });
    for (std::thread& t : threads) t.join();
    done = true;
    unloader.join();
}
}  // namespace ddtest
