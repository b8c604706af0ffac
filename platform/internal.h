// Inside the runtime only: what its parts ask of each other.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime.h"

namespace platform::detail {
// An announced descriptor: its announcement's number (a new one at every load) and its module's file
// (empty when it cannot be found). Read from the runtime's table alone: no loader call, no lock that an
// unload holds while module code runs.
struct Announcement {
    std::uint64_t generation;
    std::string file;
};
std::optional<Announcement> announcement(const ModuleDescriptor& m);
std::size_t threadServiceCount();

// The number of the module whose load by the runtime runs its load entry on this thread, 0 when none.
std::uint64_t loadingModule();
// Holds that module as a load does, if the runtime still holds it (false once an unload took it), and
// gives the hold back. Neither waits on the loader or on an unload.
bool holdModule(std::uint64_t module);
void releaseModule(std::uint64_t module);

// A module's count of objects and locks, how often it came back to 0 and when it last did.
struct LockState {
    long count = 0;
    std::uint64_t idled = 0;
    std::chrono::steady_clock::time_point idleAt{};
};
LockState lockState(const ModuleDescriptor& m);
// Drops the lock count of a module that is being unloaded.
void forgetLockCount(const ModuleDescriptor& m);
// Modules with lock counts: objects or locks now, or since their load.
std::size_t lockCountEntries();

// Writes and removes entries in one rewrite of the registration store.
HRESULT updateStore(const std::vector<RegisteredClass>& writes, const std::vector<CLSID>& removes);
}  // namespace platform::detail
