// The runtime side of a module's entry points: lock counts, class factories, registration, resources.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <new>
#include <unordered_map>

#include "platform/internal.h"
#include "platform/runtime.h"

// ---------------------------------------------------------------------------------------------
// Module lock counts (objects and LockServer), per descriptor
// ---------------------------------------------------------------------------------------------
namespace {
// A descriptor's entry stays at a count of 0, with the moment it came there, until its module is unloaded:
// an unload pass asks whether an object came and went since it last looked.
struct LockTable {
    std::mutex mutex;
    std::unordered_map<const ModuleDescriptor*, platform::detail::LockState> counts;
};
LockTable& lockTable() {
    // The table is allocated once and never deleted, so calls made while the program exits still
    // find it.
    static LockTable* table = new LockTable;
    return *table;
}

// Every create, destroy and LockServer call goes through here under the table's mutex; the map
// insertion may throw, and that is swallowed so callers, destructors among them, never see an
// exception.
void adjustCount(const ModuleDescriptor& m, long delta) {
    try {
        LockTable& t = lockTable();
        std::lock_guard lock(t.mutex);
        // The first adjustment for a descriptor creates its entry, which then stays until
        // forgetLockCount erases it.
        platform::detail::LockState& s = t.counts[&m];
        const long was = s.count;
        s.count = std::max(0L, was + delta);  // an unbalanced release never makes the count negative
        // Only a drop from above zero counts as going idle: with count 1 and delta -1 the count
        // becomes 0, idled goes up by one and idleAt is stamped; with count 0 and delta -1 the
        // count stays 0 and nothing is stamped.
        if (was > 0 && s.count == 0) {
            ++s.idled;
            s.idleAt = std::chrono::steady_clock::now();
        }
    } catch (...) {
    }
}
}  // namespace

void ModuleLock::objectCreated(const ModuleDescriptor& m) { adjustCount(m, +1); }
void ModuleLock::objectDestroyed(const ModuleDescriptor& m) { adjustCount(m, -1); }
// LockServer locks and live objects share one count, so either keeps the module from unloading.
void ModuleLock::lock(const ModuleDescriptor& m, bool on) { adjustCount(m, on ? +1 : -1); }

// Once the entry is erased, lockState reports a default LockState and count reports 0 for this
// descriptor.
void platform::detail::forgetLockCount(const ModuleDescriptor& m) {
    LockTable& t = lockTable();
    std::lock_guard lock(t.mutex);
    t.counts.erase(&m);
}

std::size_t platform::detail::lockCountEntries() {
    LockTable& t = lockTable();
    std::lock_guard lock(t.mutex);
    return t.counts.size();
}

platform::detail::LockState platform::detail::lockState(const ModuleDescriptor& m) {
    LockTable& t = lockTable();
    std::lock_guard lock(t.mutex);
    auto it = t.counts.find(&m);
    // A descriptor that was never adjusted, or was forgotten, reads as a default LockState.
    return it == t.counts.end() ? LockState{} : it->second;
}

long ModuleLock::count(const ModuleDescriptor& m) {
    LockTable& t = lockTable();
    std::lock_guard lock(t.mutex);
    auto it = t.counts.find(&m);
    return it == t.counts.end() ? 0 : it->second.count;
}

// ---------------------------------------------------------------------------------------------
// Module side of the entry points
// ---------------------------------------------------------------------------------------------
namespace {
// The factory keeps references to both descriptors, so they must outlive it; it counts itself as
// an object of its module.
class ClassFactory final : public RefCounted<ClassFactory, IClassFactory> {
public:
    ClassFactory(const ModuleDescriptor& m, const ClassDescriptor& c) : module_(m), class_(c) {
        ModuleLock::objectCreated(module_);
    }
    ClassFactory(const ClassFactory&) = delete;
    ClassFactory& operator=(const ClassFactory&) = delete;

    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        // The out pointer is cleared before any other check, so every failure leaves it null.
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        if (!class_.create) return E_UNEXPECTED;
        try {
            // Exceptions from the class's create function are turned into HRESULTs, so none escape
            // through the interface.
            return class_.create(riid, ppv);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        } catch (...) {
            return E_UNEXPECTED;
        }
    }
    HRESULT LockServer(int lock) override {
        // Any nonzero argument counts as a lock and zero as an unlock.
        ModuleLock::lock(module_, lock != 0);
        return S_OK;
    }

private:
    // A live factory keeps the module: its classes' code lies there.
    friend RefCounted;
    ~ClassFactory() { ModuleLock::objectDestroyed(module_); }

    const ModuleDescriptor& module_;
    const ClassDescriptor& class_;
};
}  // namespace
HRESULT ModuleGetClassObject(const ModuleDescriptor& m, REFCLSID clsid, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    const ClassDescriptor* found = nullptr;
    // The search is linear and takes the first class with a matching clsid; a null class array or
    // a classCount of 0 gives CLASS_E_CLASSNOTAVAILABLE.
    for (std::size_t i = 0; m.classes && i < m.classCount; ++i)
        if (m.classes[i].clsid == clsid) {
            found = &m.classes[i];
            break;
        }
    if (!found) return CLASS_E_CLASSNOTAVAILABLE;
    auto* factory = new (std::nothrow) ClassFactory(m, *found);
    if (!factory) return E_OUTOFMEMORY;
    // The AddRef here keeps the factory alive while QueryInterface runs, and the Release after it
    // balances that AddRef.
    factory->AddRef();
    HRESULT hr = factory->QueryInterface(riid, ppv);
    factory->Release();
    return hr;
}

// The module reports it can unload only when no factory, object or LockServer lock is counted.
HRESULT ModuleCanUnloadNow(const ModuleDescriptor& m) { return ModuleLock::count(m) == 0 ? S_OK : S_FALSE; }

HRESULT ModuleRegisterServer(const ModuleDescriptor& m) {
    try {
        const std::string path = ModuleFilePath(m);
        // An empty path means the module's file could not be found, so nothing is registered.
        if (path.empty()) return E_FAIL;
        std::vector<RegisteredClass> entries;
        for (std::size_t i = 0; m.classes && i < m.classCount; ++i) {
            const ClassDescriptor& c = m.classes[i];
            // Null name, threading model or library fields are stored as empty strings.
            entries.push_back({c.clsid, c.name ? c.name : "", path, m.threadingModel ? m.threadingModel : "",
                               m.libraryName ? m.libraryName : ""});
        }
        // Registration adds these entries and removes none; unregistration below does the reverse.
        return platform::detail::updateStore(entries, {});
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

HRESULT ModuleUnregisterServer(const ModuleDescriptor& m) {
    try {
        std::vector<CLSID> ids;
        for (std::size_t i = 0; m.classes && i < m.classCount; ++i) ids.push_back(m.classes[i].clsid);
        return platform::detail::updateStore({}, ids);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

const ResourceEntry* ModuleFindResource(const ModuleDescriptor& m, std::string_view type, int id) {
    for (std::size_t i = 0; m.resources && i < m.resourceCount; ++i) {
        const ResourceEntry& r = m.resources[i];
        // Entries with a null type are skipped, and the first entry matching both id and type is
        // returned.
        if (r.id == id && r.type && type == r.type) return &r;
    }
    return nullptr;
}
