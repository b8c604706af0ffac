// Whether the loader's list holds a file (its name and the loader's names compared with links resolved),
// read without loading or unloading anything; and objects released last beside unloads.
#pragma once

#include <gtest/gtest.h>
#include <link.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime.h"
#include "tests/support/sanitized.h"

namespace ddtest {
inline bool inProcess(const std::filesystem::path& file) {
    struct Query {
        std::string name;
        bool found = false;
    } query{std::filesystem::weakly_canonical(file).string()};
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto& q = *static_cast<Query*>(data);
            std::error_code ec;
            if (info->dlpi_name && *info->dlpi_name &&
                q.name == std::filesystem::weakly_canonical(info->dlpi_name, ec).string())
                q.found = true;
            return 0;
        },
        &query);
    return query.found;
}

// Four threads that each make an object of a module (the file) and release it last, in bursts with
// pauses longer than the unload delay between them, beside a thread that frees unused modules with that
// delay all along: the module is unloaded in the pauses, never under a thread still in its code. `make`
// holds no reference of the module when it returns the object; half the threads are asked to make theirs
// through the registration store. A thread stalled at the end of its last release for longer than the delay
// would be unloaded under: where a sanitizer slows the code, and a loaded machine stalls it the more, the
// delay (and so the pauses) is ten times as long.
inline void releaseLastBesideUnloads(const std::filesystem::path& file, int rounds,
                                     const std::function<ComPtr<IUnknown>(bool throughTheStore)>& make) {
    constexpr DWORD kDelay = DD_SANITIZED ? 1000 : 100;
    constexpr int kThreads = 4, kBursts = 6;
    std::atomic<bool> done{false};
    int unloads = 0;
    std::thread unloader([&] {
        for (bool loaded = inProcess(file); !done;) {
            EXPECT_EQ(CoFreeUnusedModulesEx(kDelay), S_OK);
            const bool now = inProcess(file);
            unloads += loaded && !now;
            loaded = now;
        }
    });
    std::barrier burst(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, throughTheStore = i % 2 == 0] {
            for (int b = 0; b < kBursts; ++b) {
                burst.arrive_and_wait();
                for (int n = 0; n < rounds / kBursts && !testing::Test::HasFailure(); ++n)
                    make(throughTheStore).reset();
                std::this_thread::sleep_for(std::chrono::milliseconds(3 * kDelay));
            }
        });
    for (std::thread& t : threads) t.join();
    done = true;
    unloader.join();
    EXPECT_GT(unloads, 0) << "the module was never unloaded while the threads paused";
}
}  // namespace ddtest
