// Inside the runtime only: what its parts ask of each other.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/runtime.h"

namespace platform::detail {
// The load of an announced descriptor: a new number at every load, 0 when the descriptor is not (or no
// longer) announced.
std::uint64_t moduleGeneration(const ModuleDescriptor& m);
std::size_t threadServiceCount();

// Drops the lock count of a module that is being unloaded.
void forgetLockCount(const ModuleDescriptor& m);
// Modules with objects or locks.
std::size_t lockCountEntries();

// Writes and removes entries in one rewrite of the registration store.
HRESULT updateStore(const std::vector<RegisteredClass>& writes, const std::vector<CLSID>& removes);
}  // namespace platform::detail
