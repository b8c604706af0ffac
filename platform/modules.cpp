// Modules loaded by path and the descriptors they announce at their load entries.
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <filesystem>
#include <list>
#include <map>
#include <mutex>

#include "platform/internal.h"
#include "platform/runtime.h"

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// Loaded modules and announced descriptors. A host may unload a module (dlclose of its handle once
// DllCanUnloadNow says so), so nothing here is trusted without checking that it is still loaded. No
// loader call is made while the table is locked: the loader calls the modules' load and unload entries,
// which lock it.
// ---------------------------------------------------------------------------------------------
namespace {
// Where an announced descriptor lay when it was announced: the file that held it and that file's base.
struct Announced {
    std::uint64_t generation;
    std::string file;
    const void* base;
};

struct ModuleTable {
    std::mutex mutex;
    std::list<LoadedModule> modules;  // one per file: the record of an unloaded module serves its next load
    std::map<std::string, LoadedModule*> byRequest;  // every path asked for
    std::map<const ModuleDescriptor*, Announced> announced;
    std::uint64_t generations = 0;
};
ModuleTable& moduleTable() {
    static ModuleTable* table = new ModuleTable;
    return *table;
}

template <class Fn>
Fn symbol(void* handle, const char* name) {
    return reinterpret_cast<Fn>(dlsym(handle, name));
}

// Whether a module is loaded as the record says: its file is loaded with the same handle and the same
// entry point (a module loaded again may get the handle of the one unloaded before it).
bool stillLoaded(const LoadedModule& m) {
    if (!m.handle || m.path.empty()) return false;
    void* h = dlopen(m.path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!h) return false;
    const bool same = h == m.handle && symbol<DllGetClassObjectFn>(h, "DllGetClassObject") == m.getClassObject;
    dlclose(h);
    return same;
}

// Where an address lies: the file and its base, false when no loaded file holds it. Reads nothing at
// the address itself.
bool locate(const void* address, std::string& file, const void*& base) {
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname) return false;
    file = info.dli_fname;
    base = info.dli_fbase;
    return true;
}

// Whether an announced descriptor still lies in the file that announced it (its module may have been
// unloaded without its unload entry, and the range taken by another mapping).
bool stillMapped(const ModuleDescriptor* m, const Announced& a) {
    std::string file;
    const void* base = nullptr;
    return locate(m, file, base) && file == a.file && base == a.base;
}

// The record kept for a module file, or null (table locked).
LoadedModule* recordOfFile(ModuleTable& t, const std::string& file) {
    auto it = std::find_if(t.modules.begin(), t.modules.end(), [&](const LoadedModule& r) { return r.path == file; });
    return it == t.modules.end() ? nullptr : &*it;
}

// The record when its module is still loaded, else null.
LoadedModule* ifStillLoaded(ModuleTable& t, LoadedModule* record) {
    if (!record) return nullptr;
    LoadedModule seen;
    {
        std::lock_guard lock(t.mutex);
        seen = *record;
    }
    return stillLoaded(seen) ? record : nullptr;
}

std::vector<std::pair<const ModuleDescriptor*, Announced>> announcedNow() {
    ModuleTable& t = moduleTable();
    std::lock_guard lock(t.mutex);
    return {t.announced.begin(), t.announced.end()};
}

void forget(const ModuleDescriptor* m, std::uint64_t generation) {
    ModuleTable& t = moduleTable();
    std::lock_guard lock(t.mutex);
    if (auto it = t.announced.find(m); it != t.announced.end() && it->second.generation == generation)
        t.announced.erase(it);
}

// Drops the descriptors whose modules are gone; the others, in no order.
std::vector<std::pair<const ModuleDescriptor*, Announced>> liveDescriptors() {
    auto all = announcedNow();
    std::erase_if(all, [](const auto& entry) {
        if (stillMapped(entry.first, entry.second)) return false;
        forget(entry.first, entry.second.generation);
        return true;
    });
    return all;
}
}  // namespace

HRESULT CoLoadModule(const std::string& path, const LoadedModule** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (path.empty()) return CO_E_DLLNOTFOUND;
    try {
        ModuleTable& t = moduleTable();
        // A path asked for before.
        LoadedModule* record = nullptr;
        {
            std::lock_guard lock(t.mutex);
            if (auto it = t.byRequest.find(path); it != t.byRequest.end()) record = it->second;
        }
        if (ifStillLoaded(t, record)) return *out = record, S_OK;

        // A path with a folder is made absolute, so the module's own file path does not depend on
        // the working folder; a bare name is searched as the loader does.
        std::string file = path;
        if (path.find('/') != std::string::npos) {
            std::error_code ec;
            fs::path full = fs::absolute(path, ec);
            if (!ec) file = full.lexically_normal().string();
        }
        // Another path of a file loaded before.
        {
            std::lock_guard lock(t.mutex);
            record = recordOfFile(t, file);
        }
        if (ifStillLoaded(t, record)) {
            std::lock_guard lock(t.mutex);
            t.byRequest[path] = record;
            return *out = record, S_OK;
        }

        // The loader runs the module's initialisers, which call back into the runtime: no lock here.
        void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) return CO_E_DLLNOTFOUND;
        LoadedModule m;
        m.path = file;
        m.handle = handle;
        m.getClassObject = symbol<DllGetClassObjectFn>(handle, "DllGetClassObject");
        m.canUnloadNow = symbol<DllCanUnloadNowFn>(handle, "DllCanUnloadNow");
        m.registerServer = symbol<DllRegisterServerFn>(handle, "DllRegisterServer");
        m.unregisterServer = symbol<DllRegisterServerFn>(handle, "DllUnregisterServer");
        // Left loaded: its initialisers ran and may have handed the runtime addresses inside it.
        if (!m.getClassObject) return CO_E_ERRORINDLL;

        std::lock_guard lock(t.mutex);
        // The same module under another name keeps its record (and this reference: whether the record's
        // own one is still held cannot be told); an unloaded module's record serves its new load.
        auto same = std::find_if(t.modules.begin(), t.modules.end(), [&](const LoadedModule& r) {
            return r.handle == handle && r.getClassObject == m.getClassObject;
        });
        LoadedModule* stored = same != t.modules.end() ? &*same : recordOfFile(t, file);
        if (!stored)
            stored = &t.modules.emplace_back(std::move(m));
        else if (stored->handle != handle || stored->getClassObject != m.getClassObject)
            *stored = std::move(m);
        t.byRequest[path] = stored;
        *out = stored;
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

void ModuleLoaded(const ModuleDescriptor& m) {
    try {
        // Descriptors of modules unloaded without their unload entry go first: their range may hold this one.
        liveDescriptors();
        Announced where{0, {}, nullptr};
        if (!locate(&m, where.file, where.base)) return;
        ModuleTable& t = moduleTable();
        std::lock_guard lock(t.mutex);
        where.generation = ++t.generations;
        t.announced.insert_or_assign(&m, std::move(where));
    } catch (...) {
    }
}

void ModuleUnloaded(const ModuleDescriptor& m) {
    {
        ModuleTable& t = moduleTable();
        std::lock_guard lock(t.mutex);
        t.announced.erase(&m);
    }
    platform::detail::forgetLockCount(m);
}

HRESULT CoModuleDescriptor(const LoadedModule& module, const ModuleDescriptor** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    try {
        if (!stillLoaded(module)) return CO_E_DLLNOTFOUND;
        for (const auto& [m, where] : liveDescriptors()) {
            void* h = dlopen(where.file.c_str(), RTLD_NOW | RTLD_NOLOAD);
            if (h) dlclose(h);
            if (h == module.handle) return *out = m, S_OK;
        }
        return CO_E_ERRORINDLL;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

std::uint64_t platform::detail::moduleGeneration(const ModuleDescriptor& m) {
    ModuleTable& t = moduleTable();
    std::lock_guard lock(t.mutex);
    auto it = t.announced.find(&m);
    return it == t.announced.end() ? 0 : it->second.generation;
}

platform::testing::ModuleRecords platform::testing::moduleRecords() {
    ModuleRecords records{};
    {
        ModuleTable& t = moduleTable();
        std::lock_guard lock(t.mutex);
        records.modules = t.modules.size();
        records.paths = t.byRequest.size();
        records.descriptors = t.announced.size();
    }
    records.lockCounts = platform::detail::lockCountEntries();
    records.services = platform::detail::threadServiceCount();
    return records;
}

std::string ModuleFilePath(const ModuleDescriptor& m) {
    try {
        const void* address = m.anchor ? m.anchor : &m;
        Dl_info info{};
        link_map* map = nullptr;
        if (!dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) || !map) return {};
        std::string name = map->l_name ? map->l_name : "";
        std::error_code ec;
        if (name.empty()) {  // the main program
            name = fs::read_symlink("/proc/self/exe", ec).string();
            if (ec) return {};
        }
        if (name.empty()) return {};
        if (name.front() != '/') {
            fs::path full = fs::absolute(name, ec);
            if (ec) return {};
            name = full.lexically_normal().string();
        }
        return name;
    } catch (...) {
        return {};
    }
}
