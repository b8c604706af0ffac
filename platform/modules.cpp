// Modules loaded by path and the descriptors they announce at their load entries.
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <list>
#include <map>
#include <mutex>
#include <unordered_set>

#include "platform/internal.h"
#include "platform/runtime.h"

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// Loaded modules and announced descriptors. A host may unload a module (dlclose of its handle once
// DllCanUnloadNow says so) on any thread, so nothing here is trusted without checking that its load is
// still the loader's. That check reads the loader's list under the loader's own lock and never opens or
// closes a module. No loader call is made while the table is locked: the loader calls the modules' load
// and unload entries, which lock it.
// ---------------------------------------------------------------------------------------------
namespace {
// One load of one file as the loader knows it: its entry in the loader's list, where the file lies and
// the name the loader gave it. Compared with the loader's list, never read through.
struct Load {
    const void* entry = nullptr;
    ElfW(Addr) base = 0;
    bool anyBase = false;  // a handle made outside the runtime: its base is not known
    std::string name;
};

Load loadOf(const link_map& map) { return {&map, map.l_addr, false, map.l_name ? map.l_name : ""}; }

bool sameLoad(const Load& a, const Load& b) {
    return a.entry == b.entry && (a.anyBase || b.anyBase || a.base == b.base) && a.name == b.name;
}

// What CoLoadModule hands out: the module's entry points and the load they belong to. Made whole before
// it is handed out, then never changed nor freed.
struct Record : LoadedModule {
    Load load;
    dev_t device = 0;  // the file as it was when loaded, to know it under another path
    ino_t inode = 0;
};

bool sameRecord(const Record& a, const Record& b) {
    return a.path == b.path && a.handle == b.handle && a.getClassObject == b.getClassObject &&
           a.canUnloadNow == b.canUnloadNow && a.registerServer == b.registerServer &&
           a.unregisterServer == b.unregisterServer && sameLoad(a.load, b.load);
}

// Where an announced descriptor lay when it was announced: the load that held it.
struct Announced {
    std::uint64_t generation;
    Load load;
};

struct ModuleTable {
    std::mutex mutex;
    // The records kept, in the order they were made: those of loads under way and, for each file, the few
    // last ones of its loads that are over (the loader reuses handles and addresses, so a load that looks
    // like an earlier one in every respect gets its record again).
    std::list<Record> records;
    std::unordered_set<const LoadedModule*> handedOut;
    std::map<std::string, const Record*> latest;     // the latest load of each file
    std::map<std::string, std::string> byRequest;    // every path asked for, and its file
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

// The runtime's own entry in the loader's list: the runtime stays loaded while its code runs, and its
// entry leads to every other one of its namespace. Kept without a guarded static: the lookup waits for
// the loader, which may be running a module's load entry that calls here.
const link_map* ownEntry() {
    static std::atomic<const link_map*> entry{nullptr};
    static const char marker = 0;
    if (const link_map* known = entry.load(std::memory_order_acquire)) return known;
    Dl_info info{};
    link_map* map = nullptr;
    if (!dladdr1(&marker, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) || !map) return nullptr;
    entry.store(map, std::memory_order_release);
    return map;
}

struct LoadQuery {
    const std::vector<const Load*>& loads;
    std::vector<char>& found;
};

// The loader's lock is out of the thread checker's sight: what is read under it is not checked.
#if defined(__SANITIZE_THREAD__)
#define DD_THREAD_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define DD_THREAD_CHECKER 1
#endif
#endif
#ifdef DD_THREAD_CHECKER
extern "C" void AnnotateIgnoreReadsBegin(const char* file, int line);
extern "C" void AnnotateIgnoreReadsEnd(const char* file, int line);
struct UncheckedReads {
    UncheckedReads() { AnnotateIgnoreReadsBegin(__FILE__, __LINE__); }
    ~UncheckedReads() { AnnotateIgnoreReadsEnd(__FILE__, __LINE__); }
};
#else
struct UncheckedReads {};
#endif

// Walks the loader's list once; the loader holds its lock while it calls here, so no entry is added,
// unlinked or freed meanwhile. Allocates nothing.
int findLoads(dl_phdr_info*, std::size_t, void* data) {
    [[maybe_unused]] const UncheckedReads unchecked;
    auto& query = *static_cast<LoadQuery*>(data);
    const link_map* first = ownEntry();
    while (first && first->l_prev) first = first->l_prev;
    for (const link_map* l = first; l; l = l->l_next)
        for (std::size_t i = 0; i < query.loads.size(); ++i) {
            const Load& load = *query.loads[i];
            if (l == load.entry && (load.anyBase || l->l_addr == load.base) &&
                std::strcmp(l->l_name ? l->l_name : "", load.name.c_str()) == 0)
                query.found[i] = 1;
        }
    return 1;  // the whole list is seen at the first call
}

// Whether each load is still in the loader's list: the same entry, at the same place, under the same name.
std::vector<char> stillLoaded(const std::vector<const Load*>& loads) {
    std::vector<char> found(loads.size(), 0);
    if (loads.empty() || !ownEntry()) return found;
    LoadQuery query{loads, found};
    dl_iterate_phdr(findLoads, &query);
    return found;
}

bool stillLoaded(const Load& load) { return stillLoaded(std::vector<const Load*>{&load})[0] != 0; }

// Drops the descriptors of loads that are gone (a module without its unload entry leaves its own).
void forgetUnloaded() {
    ModuleTable& t = moduleTable();
    std::vector<std::pair<const ModuleDescriptor*, Announced>> all;
    {
        std::lock_guard lock(t.mutex);
        all.assign(t.announced.begin(), t.announced.end());
    }
    std::vector<const Load*> loads;
    for (const auto& entry : all) loads.push_back(&entry.second.load);
    const std::vector<char> loaded = stillLoaded(loads);
    std::lock_guard lock(t.mutex);
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (loaded[i]) continue;
        auto it = t.announced.find(all[i].first);
        if (it != t.announced.end() && it->second.generation == all[i].second.generation) t.announced.erase(it);
    }
}

// A path with a folder is made absolute, so the module's own file path does not depend on the working
// folder; a bare name is searched as the loader does.
std::string fileOf(const std::string& path) {
    if (path.find('/') == std::string::npos) return path;
    std::error_code ec;
    fs::path full = fs::absolute(path, ec);
    return ec ? path : full.lexically_normal().string();
}

// The record of a file when that file is loaded now: the latest load of this path, or of the same
// file under another path.
const Record* loadedRecord(const std::string& file, const struct stat* st) {
    ModuleTable& t = moduleTable();
    std::vector<const Record*> candidates;
    {
        std::lock_guard lock(t.mutex);
        if (auto it = t.latest.find(file); it != t.latest.end()) candidates.push_back(it->second);
        if (st)
            for (const auto& [other, record] : t.latest)
                if (other != file && record->device == st->st_dev && record->inode == st->st_ino)
                    candidates.push_back(record);
    }
    std::vector<const Load*> loads;
    for (const Record* r : candidates) loads.push_back(&r->load);
    const std::vector<char> loaded = stillLoaded(loads);
    for (std::size_t i = 0; i < candidates.size(); ++i)
        if (loaded[i]) return candidates[i];
    return nullptr;
}

// Records of a file's loads that are over, kept beyond its latest one: one handed out before a reload
// still answers for its own load (its descriptor is not found) until this many loads of the file came after
// it. The loader hands a reload a new handle now and then, so keeping every record would grow without end.
constexpr std::size_t kOverLoadsKept = 8;

// The record of a new load of `file`: an earlier record when the load looks like its load in every respect
// (table locked). Only a new load of a file makes room among the records of its loads that are over.
const Record* keep(ModuleTable& t, const std::string& file, Record&& made) {
    for (const Record& r : t.records)
        if (sameRecord(r, made)) return &r;
    const Record& record = t.records.emplace_back(std::move(made));
    t.handedOut.insert(&record);
    // A new load is made only when the file's latest one is over, so every other record of the file is of
    // a load that is over.
    std::size_t over = 0;
    for (const Record& r : t.records)
        if (r.path == file && &r != &record) ++over;
    for (auto it = t.records.begin(); over > kOverLoadsKept && it != t.records.end();) {
        if (it->path != file || &*it == &record) {
            ++it;
            continue;
        }
        t.handedOut.erase(&*it);
        it = t.records.erase(it);
        --over;
    }
    return &record;
}
}  // namespace

HRESULT CoLoadModule(const std::string& path, const LoadedModule** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (path.empty()) return CO_E_DLLNOTFOUND;
    try {
        ModuleTable& t = moduleTable();
        std::string file;
        {
            std::lock_guard lock(t.mutex);
            if (auto it = t.byRequest.find(path); it != t.byRequest.end()) file = it->second;
        }
        if (file.empty()) file = fileOf(path);
        struct stat st {};
        const bool found = stat(file.c_str(), &st) == 0;
        if (const Record* loaded = loadedRecord(file, found ? &st : nullptr)) {
            std::lock_guard lock(t.mutex);
            t.byRequest.insert_or_assign(path, loaded->path);
            return *out = loaded, S_OK;
        }

        // The loader runs the module's initialisers, which call back into the runtime: no lock here.
        void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) return CO_E_DLLNOTFOUND;
        Record made;
        made.path = file;
        made.handle = handle;
        made.getClassObject = symbol<DllGetClassObjectFn>(handle, "DllGetClassObject");
        made.canUnloadNow = symbol<DllCanUnloadNowFn>(handle, "DllCanUnloadNow");
        made.registerServer = symbol<DllRegisterServerFn>(handle, "DllRegisterServer");
        made.unregisterServer = symbol<DllRegisterServerFn>(handle, "DllUnregisterServer");
        // Left loaded: its initialisers ran and may have handed the runtime addresses inside it.
        if (!made.getClassObject) return CO_E_ERRORINDLL;
        // The reference just taken keeps the loader's entry while it is read.
        link_map* map = nullptr;
        if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map) return CO_E_ERRORINDLL;
        made.load = loadOf(*map);
        if (found) {
            made.device = st.st_dev;
            made.inode = st.st_ino;
        }

        std::lock_guard lock(t.mutex);
        const Record* record = keep(t, file, std::move(made));
        t.latest.insert_or_assign(file, record);
        t.byRequest.insert_or_assign(path, file);
        *out = record;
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
        forgetUnloaded();
        // The module is being loaded on this thread, under the loader's lock: its entry stays while read.
        Dl_info info{};
        link_map* map = nullptr;
        if (!dladdr1(&m, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) || !map) return;
        Announced where{0, loadOf(*map)};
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
        ModuleTable& t = moduleTable();
        // A record of the runtime stands for its own load, and only while that is its file's latest one;
        // a record made elsewhere for what its handle and path say.
        Load load;
        {
            std::lock_guard lock(t.mutex);
            if (t.handedOut.count(&module)) {
                const auto& record = static_cast<const Record&>(module);
                auto it = t.latest.find(record.path);
                if (it == t.latest.end() || it->second != &record) return CO_E_DLLNOTFOUND;
                load = record.load;
            } else {
                load = {module.handle, 0, true, module.path};
            }
        }
        if (!load.entry || load.name.empty() || !stillLoaded(load)) return CO_E_DLLNOTFOUND;
        forgetUnloaded();
        std::lock_guard lock(t.mutex);
        const ModuleDescriptor* found = nullptr;
        std::uint64_t generation = 0;
        for (const auto& [m, where] : t.announced)
            if (sameLoad(where.load, load) && where.generation > generation) {
                found = m;
                generation = where.generation;
            }
        if (!found) return CO_E_ERRORINDLL;
        *out = found;
        return S_OK;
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
        records.modules = t.latest.size();
        records.paths = t.byRequest.size();
        records.descriptors = t.announced.size();
    }
    records.lockCounts = platform::detail::lockCountEntries();
    records.services = platform::detail::threadServiceCount();
    return records;
}

std::size_t platform::testing::keptModuleRecords() {
    ModuleTable& t = moduleTable();
    std::lock_guard lock(t.mutex);
    return t.records.size();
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
