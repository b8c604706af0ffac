// Class registry, module loading, the module side of the entry points and the registration store.
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <list>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <unordered_map>

#include "platform/runtime.h"

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// In-process class registry
// ---------------------------------------------------------------------------------------------
namespace {
struct ClassEntry {
    std::string name;
    CreateFn create;
};
struct ClassTable {
    std::mutex mutex;
    std::map<CLSID, ClassEntry> classes;
};
// Never destroyed: modules and static objects may still use it while the process ends.
ClassTable& classTable() {
    static ClassTable* table = new ClassTable;
    return *table;
}

HRESULT callCreate(const CreateFn& create, REFIID riid, void** ppv) {
    try {
        return create(riid, ppv);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}
}  // namespace

HRESULT CoRegisterClass(REFCLSID clsid, const char* className, CreateFn create) {
    if (!create) return E_INVALIDARG;
    try {
        ClassEntry entry{className ? className : "", std::move(create)};
        ClassTable& t = classTable();
        std::lock_guard lock(t.mutex);
        t.classes.insert_or_assign(clsid, std::move(entry));
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

HRESULT CoUnregisterClass(REFCLSID clsid) {
    CreateFn dropped;  // destroyed outside the lock
    ClassTable& t = classTable();
    {
        std::lock_guard lock(t.mutex);
        auto it = t.classes.find(clsid);
        if (it == t.classes.end()) return REGDB_E_CLASSNOTREG;
        dropped = std::move(it->second.create);
        t.classes.erase(it);
    }
    return S_OK;
}

std::string CoClassName(REFCLSID clsid) {
    try {
        ClassTable& t = classTable();
        std::lock_guard lock(t.mutex);
        auto it = t.classes.find(clsid);
        return it == t.classes.end() ? std::string() : it->second.name;
    } catch (...) {
        return {};
    }
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    try {
        CreateFn create;
        {
            ClassTable& t = classTable();
            std::lock_guard lock(t.mutex);
            auto it = t.classes.find(clsid);
            if (it != t.classes.end()) create = it->second.create;
        }
        if (create) return callCreate(create, riid, ppv);

        ComPtr<IClassFactory> factory;
        HRESULT hr = CoGetClassObject(clsid, context, nullptr, IClassFactory::iid, reinterpret_cast<void**>(&factory));
        if (FAILED(hr)) return hr;
        if (!factory) return E_UNEXPECTED;
        return factory->CreateInstance(nullptr, riid, ppv);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD, void*, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    try {
        RegisteredClass entry;
        if (!RegistryLookup(clsid, entry)) return CLASS_E_CLASSNOTAVAILABLE;
        const LoadedModule* module = nullptr;
        HRESULT hr = CoLoadModule(entry.modulePath, &module);
        if (FAILED(hr)) return hr;
        return module->getClassObject(clsid, riid, ppv);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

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

// ---------------------------------------------------------------------------------------------
// Module lock counts (objects and LockServer), per descriptor
// ---------------------------------------------------------------------------------------------
namespace {
struct LockTable {
    std::mutex mutex;
    std::unordered_map<const ModuleDescriptor*, long> counts;
};
LockTable& lockTable() {
    static LockTable* table = new LockTable;
    return *table;
}

void adjustCount(const ModuleDescriptor& m, long delta) {
    try {
        LockTable& t = lockTable();
        std::lock_guard lock(t.mutex);
        long& n = t.counts[&m];
        n = std::max(0L, n + delta);  // an unbalanced release never makes the count negative
        if (n == 0) t.counts.erase(&m);  // kept only while objects or locks hold the module
    } catch (...) {
    }
}
}  // namespace

void ModuleLock::objectCreated(const ModuleDescriptor& m) { adjustCount(m, +1); }
void ModuleLock::objectDestroyed(const ModuleDescriptor& m) { adjustCount(m, -1); }
void ModuleLock::lock(const ModuleDescriptor& m, bool on) { adjustCount(m, on ? +1 : -1); }

long ModuleLock::count(const ModuleDescriptor& m) {
    LockTable& t = lockTable();
    std::lock_guard lock(t.mutex);
    auto it = t.counts.find(&m);
    return it == t.counts.end() ? 0 : it->second;
}

// ---------------------------------------------------------------------------------------------
// Module side of the entry points
// ---------------------------------------------------------------------------------------------
namespace {
class ClassFactory final : public IClassFactory {
public:
    ClassFactory(const ModuleDescriptor& m, const ClassDescriptor& c) : module_(m), class_(c) {
        ModuleLock::objectCreated(module_);
    }
    ClassFactory(const ClassFactory&) = delete;
    ClassFactory& operator=(const ClassFactory&) = delete;

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (riid != IUnknown::iid && riid != IClassFactory::iid) return E_NOINTERFACE;
        *ppv = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }

    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        if (!class_.create) return E_UNEXPECTED;
        try {
            return class_.create(riid, ppv);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        } catch (...) {
            return E_UNEXPECTED;
        }
    }
    HRESULT LockServer(int lock) override {
        ModuleLock::lock(module_, lock != 0);
        return S_OK;
    }

private:
    // A live factory keeps the module: its classes' code lies there.
    ~ClassFactory() { ModuleLock::objectDestroyed(module_); }

    const ModuleDescriptor& module_;
    const ClassDescriptor& class_;
    std::atomic<ULONG> refs_{0};
};

HRESULT updateStore(const std::vector<RegisteredClass>& writes, const std::vector<CLSID>& removes);
}  // namespace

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
    LockTable& t = lockTable();
    std::lock_guard lock(t.mutex);
    t.counts.erase(&m);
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
    {
        LockTable& t = lockTable();
        std::lock_guard lock(t.mutex);
        records.lockCounts = t.counts.size();
    }
    records.services = platform::detail::threadServiceCount();
    return records;
}

HRESULT ModuleGetClassObject(const ModuleDescriptor& m, REFCLSID clsid, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    const ClassDescriptor* found = nullptr;
    for (std::size_t i = 0; m.classes && i < m.classCount; ++i)
        if (m.classes[i].clsid == clsid) {
            found = &m.classes[i];
            break;
        }
    if (!found) return CLASS_E_CLASSNOTAVAILABLE;
    auto* factory = new (std::nothrow) ClassFactory(m, *found);
    if (!factory) return E_OUTOFMEMORY;
    factory->AddRef();
    HRESULT hr = factory->QueryInterface(riid, ppv);
    factory->Release();
    return hr;
}

HRESULT ModuleCanUnloadNow(const ModuleDescriptor& m) { return ModuleLock::count(m) == 0 ? S_OK : S_FALSE; }

HRESULT ModuleRegisterServer(const ModuleDescriptor& m) {
    try {
        const std::string path = ModuleFilePath(m);
        if (path.empty()) return E_FAIL;
        std::vector<RegisteredClass> entries;
        for (std::size_t i = 0; m.classes && i < m.classCount; ++i) {
            const ClassDescriptor& c = m.classes[i];
            entries.push_back({c.clsid, c.name ? c.name : "", path, m.threadingModel ? m.threadingModel : "",
                               m.libraryName ? m.libraryName : ""});
        }
        return updateStore(entries, {});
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
        return updateStore({}, ids);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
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

const ResourceEntry* ModuleFindResource(const ModuleDescriptor& m, std::string_view type, int id) {
    for (std::size_t i = 0; m.resources && i < m.resourceCount; ++i) {
        const ResourceEntry& r = m.resources[i];
        if (r.id == id && r.type && type == r.type) return &r;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Registration store: one line per class, tab-separated:
//   {CLSID}  class name  module path  threading model  library name
// ---------------------------------------------------------------------------------------------
namespace {
std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    struct passwd pw {};
    struct passwd* found = nullptr;
    std::vector<char> buf(16384);
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir) return found->pw_dir;
    return {};
}

bool parseLine(std::string_view line, RegisteredClass& out) {
    // Exactly five fields: a line with more is not one of ours.
    std::string_view fields[5];
    std::size_t n = 0;
    bool more = true;
    while (more && n < 5) {
        const std::size_t tab = line.find('\t');
        fields[n++] = line.substr(0, tab);
        more = tab != std::string_view::npos;
        if (more) line.remove_prefix(tab + 1);
    }
    if (n != 5 || more) return false;
    RegisteredClass e;
    if (!guidFromString(fields[0], e.clsid)) return false;
    e.className = fields[1];
    e.modulePath = fields[2];
    e.threadingModel = fields[3];
    e.libraryName = fields[4];
    out = std::move(e);
    return true;
}

bool fieldOk(const std::string& s) { return s.find_first_of("\t\r\n") == std::string::npos; }

std::mutex& storeMutex() {
    static std::mutex* m = new std::mutex;
    return *m;
}

// One line of the store: its text and its own line end ("\n", "\r\n", or none at the end of the file).
struct StoreLine {
    std::string_view text;
    std::string_view end;
};

std::vector<StoreLine> splitLines(std::string_view content) {
    std::vector<StoreLine> lines;
    while (!content.empty()) {
        const std::size_t newline = content.find('\n');
        const std::size_t length = newline == std::string_view::npos ? content.size() : newline + 1;
        std::size_t end = 0;
        if (newline != std::string_view::npos) end = newline > 0 && content[newline - 1] == '\r' ? 2 : 1;
        lines.push_back({content.substr(0, length - end), content.substr(length - end, end)});
        content.remove_prefix(length);
    }
    return lines;
}

// Reads the whole store; false when it exists but cannot be read (a missing store reads as empty).
bool readStore(const std::string& path, std::string& content) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::error_code ec;
        return !fs::exists(path, ec) && !ec;
    }
    content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The file a store path names, symbolic links followed: the store is rewritten there, not over a link.
// A path that is not there (yet) stays as it is.
bool resolveLinks(std::string& path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        std::error_code ec;
        const fs::path target = fs::read_symlink(path, ec);
        if (ec) return false;
        path = (target.is_absolute() ? target : fs::path(path).parent_path() / target).string();
    }
    return false;  // a loop of links
}

// A store that we may not change: without any write permission, or one the system refuses us.
bool readOnly(const std::string& path, const struct stat& st) {
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
    return access(path.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS || errno == EPERM);
}

// Holds an exclusive lock on the store's folder while the store is rewritten (other processes too).
class FolderLock {
public:
    explicit FolderLock(const fs::path& folder) : fd_(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ >= 0) {
            while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock() {
        if (fd_ >= 0) close(fd_);
    }
    bool locked() const { return fd_ >= 0; }

private:
    int fd_;
};

// Writes a file; with a mode, the file gets that mode whatever the umask.
bool writeAll(const std::string& file, const std::string& content, std::optional<mode_t> mode) {
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = !mode || fchmod(fd, *mode) == 0;
    const char* p = content.data();
    std::size_t left = content.size();
    while (ok && left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (ok && fsync(fd) != 0) ok = false;
    if (close(fd) != 0) ok = false;
    return ok;
}

// Writes and removes entries in one rewrite of the store (temporary file beside it, then rename). Lines
// that are not entries being written or removed keep their bytes, line ends included.
HRESULT updateStore(const std::vector<RegisteredClass>& writes, const std::vector<CLSID>& removes) {
    for (const RegisteredClass& e : writes)
        if (!fieldOk(e.className) || !fieldOk(e.modulePath) || !fieldOk(e.threadingModel) || !fieldOk(e.libraryName))
            return E_INVALIDARG;
    std::string path = RegistryPath();
    if (path.empty()) return REGDB_E_WRITEREGDB;
    std::lock_guard guard(storeMutex());
    if (!resolveLinks(path)) return REGDB_E_WRITEREGDB;
    std::error_code ec;
    if (writes.empty() && !fs::exists(path, ec)) return ec ? REGDB_E_WRITEREGDB : S_OK;

    const fs::path folder = fs::path(path).parent_path().empty() ? fs::path(".") : fs::path(path).parent_path();
    fs::create_directories(folder, ec);
    if (ec) return REGDB_E_WRITEREGDB;
    FolderLock folderLock(folder);
    if (!folderLock.locked()) return REGDB_E_WRITEREGDB;

    std::string old;
    if (!readStore(path, old)) return REGDB_E_WRITEREGDB;
    const auto replaced = [&](const CLSID& id) {
        return std::any_of(writes.begin(), writes.end(), [&](const RegisteredClass& e) { return e.clsid == id; }) ||
               std::find(removes.begin(), removes.end(), id) != removes.end();
    };
    std::string content;
    bool changed = !writes.empty();
    for (const StoreLine& line : splitLines(old)) {
        RegisteredClass e;
        if (parseLine(line.text, e) && replaced(e.clsid)) {
            changed = true;
            continue;
        }
        content += line.text;
        content += line.end;
    }
    if (!changed) return S_OK;
    if (!content.empty() && content.back() != '\n' && !writes.empty()) content += '\n';
    for (const RegisteredClass& e : writes) {
        content += guidToString(e.clsid) + '\t' + e.className + '\t' + e.modulePath + '\t' + e.threadingModel + '\t' +
                   e.libraryName + '\n';
    }

    // An existing store keeps its mode; a read-only one is left as it is.
    std::optional<mode_t> mode;
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) {
        if (readOnly(path, st)) return E_ACCESSDENIED;
        mode = st.st_mode & 07777;
    }
    const std::string temp = path + ".tmp." + std::to_string(getpid());
    if (!writeAll(temp, content, mode) || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return REGDB_E_WRITEREGDB;
    }
    return S_OK;
}
}  // namespace

std::string RegistryPath() {
    try {
        if (const char* p = std::getenv("DDPLATFORM_REGISTRY"); p && *p) return p;
        // A relative XDG_DATA_HOME is not valid and is ignored.
        if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/') return std::string(x) + "/ddplatform/registry";
        std::string home = homeFolder();
        if (home.empty()) return {};
        return home + "/.local/share/ddplatform/registry";
    } catch (...) {
        return {};
    }
}

HRESULT RegistryWrite(const RegisteredClass& entry) {
    try {
        return updateStore({entry}, {});
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

HRESULT RegistryRemove(REFCLSID clsid) {
    try {
        return updateStore({}, {clsid});
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

bool RegistryLookup(REFCLSID clsid, RegisteredClass& out) {
    try {
        const std::string path = RegistryPath();
        if (path.empty()) return false;
        std::string content;
        if (!readStore(path, content)) return false;
        for (const StoreLine& line : splitLines(content)) {
            RegisteredClass e;
            if (parseLine(line.text, e) && e.clsid == clsid) {
                out = std::move(e);
                return true;
            }
        }
        return false;
    } catch (...) {
        return false;
    }
}
