// Inside the runtime only: what its parts ask of each other.
#pragma once

#include <pthread.h>
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/runtime.h"

namespace platform::detail {
// A thread's own T under a thread key, deleted when the thread ends. Per-thread state that module threads
// reach lives here, never in a thread_local object with a destructor: the first use of one on a thread
// registers it under the loader's lock, which an unload entry that joins the thread holds.
template <class T>
class ThreadSlot {
public:
    // This thread's T, or null when it has none.
    static T* find() {
        const pthread_key_t* k = key(false);
        return k ? static_cast<T*>(pthread_getspecific(*k)) : nullptr;
    }
    // This thread's T, made on first use; null when the system has no key left (the key is asked for again
    // at the next call) or no memory for it.
    static T* own() {
        if (T* found = find()) return found;
        const pthread_key_t* k = key(true);
        if (!k) return nullptr;
        std::unique_ptr<T> made(new (std::nothrow) T());
        if (!made || pthread_setspecific(*k, made.get()) != 0) return nullptr;
        return made.release();
    }

private:
    // The key once a call that may make it has made it; null before.
    static const pthread_key_t* key(bool make) {
        static std::atomic<bool> made{false};
        static pthread_key_t k{};
        static pthread_mutex_t making = PTHREAD_MUTEX_INITIALIZER;
        if (made.load(std::memory_order_acquire)) return &k;
        if (!make) return nullptr;
        pthread_mutex_lock(&making);
        if (!made.load(std::memory_order_relaxed) &&
            pthread_key_create(&k, [](void* slot) { delete static_cast<T*>(slot); }) == 0)
            made.store(true, std::memory_order_release);
        pthread_mutex_unlock(&making);
        return made.load(std::memory_order_acquire) ? &k : nullptr;
    }
};

// A module is a file: its device and inode.
using FileId = std::pair<dev_t, ino_t>;

// Where the loader mapped a library: its entry in the loader's list and its load bias.
struct Mapping {
    const void* entry = nullptr;
    std::uintptr_t bias = 0;
    bool operator==(const Mapping&) const = default;
};
// The library whose code lies at an address: its mapping, and the file of the module it is when the runtime
// holds or is loading that module. Nothing for code in no library the loader knows. Asks the loader without a
// lock (nothing an unload holds).
struct CodeOwner {
    Mapping mapping;
    std::optional<FileId> module;
};
std::optional<CodeOwner> ownerOf(const void* code);
// Whether `code` still lies in the library mapped at `mapping`, asked of the loader's memory without a lock.
bool stillMapped(const void* code, const Mapping& mapping);
// Takes out the classes whose registering code the loader has unmapped (their create functions, code of the
// gone library, are kept, never run nor destroyed). Allocates nothing.
void forgetUnmappedClasses() noexcept;

// An announced descriptor: its announcement's number (a new one at every load) and its module's file
// (empty when it cannot be found). Read from the runtime's table alone: no loader call, no lock that an
// unload holds while module code runs.
struct Announcement {
    std::uint64_t generation;
    std::string file;
};
std::optional<Announcement> announcement(const ModuleDescriptor& m);
std::size_t threadServiceCount();

// Holds, as a load does, the live modules that keep the code of `owner` mapped: the module its library is,
// and every module that needs that library (directly or through other libraries); none for code the runtime
// does not map. Refused, holding nothing, when the code is not available: its library is a module not loaded
// now, or no live module holds it and it may go with a module being unloaded or with a load under way that may
// have mapped it. releaseModules gives the holds back. Neither waits on the loader or on an unload.
struct CodeHold {
    std::vector<FileId> modules;
    const char* refused = nullptr;  // why it was refused, or null
};
CodeHold holdCode(const CodeOwner& owner);
void releaseModules(const std::vector<FileId>& modules);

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
