// Inside the runtime only: what its parts ask of each other.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/runtime.h"

namespace platform::detail {
// The load of an announced descriptor: a new number at every load, 0 when the descriptor is not (or no
// longer) announced.
std::uint64_t moduleGeneration(const ModuleDescriptor& m);
std::size_t threadServiceCount();
// Calls `read` while no unload can take the module, if `m` is still announced by the load of `generation`;
// CO_E_DLLNOTFOUND when it is not.
HRESULT readModule(const ModuleDescriptor& m, std::uint64_t generation, const std::function<HRESULT()>& read);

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
