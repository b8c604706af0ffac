// Modules loaded by path and owned by the runtime: counted references, unloads decided through each
// module's DllCanUnloadNow, and the descriptors the modules announce at their load entries.
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/elf_file.h"
#include "platform/internal.h"
#include "platform/runtime.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using platform::detail::FileId;
using platform::detail::Mapping;

namespace {
// A loaded module: what CoLoadModule hands out, and its references (a load's, or a creation's through the
// in-process class registry). Everything but the counts, the candidacy and the mark of a DllCanUnloadNow
// being asked is set before the record is handed out and never changed; the record is freed when the module
// is unloaded.
struct Record : LoadedModule {
    std::uint64_t serial = 0;                      // never reused, unlike the record's address
    long references = 0;
    std::uint64_t loads = 0;                       // loads and creations so far
    Clock::time_point idleAt;                      // when its last reference was given back
    std::optional<Clock::time_point> idleSince;    // since when it is a candidate for unloading
    bool asking = false;                           // its DllCanUnloadNow is being asked
    const ModuleDescriptor* descriptor = nullptr;  // what the module announced at its load entry, if anything
    const char* noDescriptor = nullptr;            // else why it has none
    Mapping mapping;                               // where the loader mapped it
    std::vector<Mapping> needs;                    // the libraries it needs, directly or through others

    // Takes a reference: a load's or a creation's.
    void take() {
        ++references;
        ++loads;
        idleSince.reset();
    }
    // Gives a reference back: false when none is held.
    bool giveBack() {
        if (references == 0) return false;
        if (--references == 0) idleAt = Clock::now();
        return true;
    }
};

// An announced descriptor: its announcement's number; the loader's entry, the start of the mapped module
// and the loader's name of it then; the runtime's load during whose load entry it ran (0 for none) and that
// load's file, once the load found it at its entry; and the module's file, for its services.
struct Announced {
    std::uint64_t generation;
    const void* entry;
    const void* base;
    std::string name;
    std::uint64_t load;
    std::optional<FileId> file;
    std::string path;
};

// A load by the runtime whose load entry may run on this thread: what an announcement made there belongs to.
struct LoadOnThread {
    std::uint64_t serial;
    const char* unannounced = nullptr;  // why a descriptor announced meanwhile was not taken in
    LoadOnThread* outer = nullptr;
};
thread_local LoadOnThread* loadOnThread = nullptr;

// A file a thread is loading or unloading, by its file and by the name the loader knows it by.
constexpr const char* kBeingLoaded = "it is being loaded";
constexpr const char* kBeingUnloaded = "it is being unloaded";
struct InTransit {
    FileId file;
    std::string_view path;           // the caller's, for the life of the mark
    const char* reason;              // kBeingLoaded or kBeingUnloaded
    const Record* record = nullptr;  // the module a pass unloads, for the life of the mark
};

// The libraries that a load under way may have mapped: until its dlopen returns, any that the loader did not
// hold before it; then those of the module and the libraries it needs that the loader did not hold before.
struct MayMap {
    std::vector<Mapping> libraries;
    bool opened = false;  // its dlopen returned: `libraries` are what it mapped, else what the loader held before

    bool covers(const Mapping& library) const {
        return opened == (std::find(libraries.begin(), libraries.end(), library) != libraries.end());
    }
};

// A library without a build id that the runtime mapped: where, the file it checked for it, and how many
// times the process had unloaded libraries then (nothing for one linked -z nodelete, which the loader never
// unmaps). While no library is unloaded, none can have been mapped where it was.
struct MappedByRuntime {
    Mapping mapping;
    FileId file;
    std::optional<unsigned long long> unloads;
};

struct ModuleTable {
    // Serialises loads and unloads. Recursive: a module's load or unload entry may load another module.
    std::recursive_mutex loading;
    // Guards what follows. Never held across a loader call or a call into a module: the loader runs the
    // load and unload entries, which take it.
    std::mutex mutex;
    std::map<FileId, std::unique_ptr<Record>> live;
    std::map<const ModuleDescriptor*, Announced> announced;
    std::uint64_t generations = 0;
    std::uint64_t serials = 0;
    // Files being opened or closed: only by the thread that holds `loading`, under `mutex`.
    std::vector<InTransit> inTransit;
    // The loads under way, from before the loader maps the module until it is live or closed: what each may
    // have mapped (which goes with it if it fails).
    std::vector<const MayMap*> loadsUnderWay;
    // Libraries without a build id that the runtime mapped, each with the file it checked then, while they
    // surely stay where they were: the loader may keep one past the runtime's close and hand it out again
    // under its name.
    std::vector<MappedByRuntime> mappedByRuntime;
};
ModuleTable& moduleTable() {
    static ModuleTable* table = new ModuleTable;
    return *table;
}

// How many times the process has unloaded libraries so far.
unsigned long long unloadsSoFar() {
    unsigned long long unloads = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t size, void* data) {
            if (size >= offsetof(dl_phdr_info, dlpi_subs) + sizeof info->dlpi_subs)
                *static_cast<unsigned long long*>(data) = info->dlpi_subs;
            return 1;
        },
        &unloads);
    return unloads;
}

// Whether what the runtime recorded about a library it mapped still holds, `unloads` being how many times the
// process unloaded libraries so far.
bool stillWhereRecorded(const MappedByRuntime& mapped, unsigned long long unloads) {
    return !mapped.unloads || *mapped.unloads == unloads;
}

Record* liveRecord(ModuleTable& t, const LoadedModule* module) {
    for (auto& [file, record] : t.live)
        if (record.get() == module) return record.get();
    return nullptr;
}

template <class Fn>
Fn symbol(void* handle, const char* name) {
    return reinterpret_cast<Fn>(dlsym(handle, name));
}

// A failed load: its code, with the reason as this thread's error info.
HRESULT refuse(HRESULT hr, const std::string& reason) {
    SetErrorInfo(hr, u"CoLoadModule", fromUtf8(reason));
    return hr;
}

// Drops an announcement and its lock count (`mutex` held); the next one.
std::map<const ModuleDescriptor*, Announced>::iterator dropAnnouncement(
    ModuleTable& t, std::map<const ModuleDescriptor*, Announced>::iterator it) {
    platform::detail::forgetLockCount(*it->first);
    return t.announced.erase(it);
}

// Whether the module that announced `m` is still mapped where it was then, asked of the loader's list in
// memory: no file is opened. An announcement whose module is gone is dropped, with its lock count.
bool stillAnnounced(ModuleTable& t, const ModuleDescriptor* m, std::uint64_t generation, const void* entry,
                    const void* base) {
    Dl_info info{};
    link_map* map = nullptr;
    if (dladdr1(m, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) && map == entry && info.dli_fbase == base)
        return true;
    std::lock_guard lock(t.mutex);
    auto it = t.announced.find(m);
    if (it != t.announced.end() && it->second.generation == generation) dropAnnouncement(t, it);
    return false;
}

// Drops the classes and announcements of modules no longer mapped (left by modules without an unload entry,
// or by one that did not take them out).
void forgetUnmapped(ModuleTable& t) {
    platform::detail::forgetUnmappedClasses();
    std::vector<std::tuple<const ModuleDescriptor*, std::uint64_t, const void*, const void*>> all;
    {
        std::lock_guard lock(t.mutex);
        for (const auto& [m, a] : t.announced) all.emplace_back(m, a.generation, a.entry, a.base);
    }
    for (const auto& [m, generation, entry, base] : all) stillAnnounced(t, m, generation, entry, base);
    const unsigned long long unloads = unloadsSoFar();
    std::lock_guard lock(t.mutex);
    std::erase_if(t.mappedByRuntime,
                  [unloads](const MappedByRuntime& m) { return !stillWhereRecorded(m, unloads); });
}

// The descriptor of the module that load `serial` of `file` found at this loader entry: announced while its
// load entry ran, or at an earlier load of the same file that the loader kept mapped (it runs no load entry
// again), or before the runtime loaded it by a handle of the host's, under the same loader's name. Any other
// announcement at this entry is of a library gone since: it is dropped, with its lock count, and the library
// mapped now is not given it.
const ModuleDescriptor* announcedAt(ModuleTable& t, const link_map* map, std::uint64_t serial, const FileId& file) {
    const std::string_view name = map->l_name ? map->l_name : "";
    const ModuleDescriptor* m = nullptr;
    std::uint64_t generation = 0;
    const void* base = nullptr;
    {
        std::lock_guard lock(t.mutex);
        for (auto it = t.announced.begin(); it != t.announced.end();) {
            auto& [d, a] = *it;
            if (a.entry != map) {
                ++it;
                continue;
            }
            if (a.load == serial) {
                a.file = file;
                return d;
            }
            if (a.name == name && (!a.file || *a.file == file)) {
                m = d;
                generation = a.generation;
                base = a.base;
                ++it;
                continue;
            }
            it = dropAnnouncement(t, it);
        }
    }
    if (!m || !stillAnnounced(t, m, generation, map, base)) return nullptr;
    std::lock_guard lock(t.mutex);
    auto it = t.announced.find(m);
    if (it == t.announced.end() || it->second.generation != generation) return nullptr;
    it->second.file = file;
    return m;
}

// The name a module is loaded by: `path` from the working folder, "." left out, each ".." taken as the
// kernel takes it (the folder above where the path so far leads, links followed), every other part kept as
// it is written, the file's own name too: a folder link stays a link, so switching it switches the module.
std::string moduleName(const std::string& path, std::error_code& ec) {
    const fs::path given(path);
    fs::path name = given.is_absolute() ? given.root_path() : fs::current_path(ec);
    for (const fs::path& part : given.relative_path()) {
        if (ec) return {};
        if (part != "." && part != ".." && !part.empty()) {
            name /= part;
            continue;
        }
        // The kernel takes these only after a folder.
        const fs::path folder = part == ".." ? fs::canonical(name, ec) : name;
        if (!ec && !fs::is_directory(folder, ec) && !ec) ec = std::make_error_code(std::errc::not_a_directory);
        if (part == "..") name = folder.parent_path();
    }
    return ec ? std::string() : name.string();
}

// Marks a file as being loaded or unloaded by this thread while it lives (`loading` held). Cannot fail
// once room for it was reserved.
class InTransitMark {
public:
    InTransitMark(ModuleTable& t, const FileId& file, std::string_view path, const char* reason) : t_(t) {
        std::lock_guard lock(t_.mutex);
        t_.inTransit.push_back({file, path, reason});
    }
    // The mark of a module that a pass unloads, made with `mutex` held where its record leaves the table.
    InTransitMark(ModuleTable& t, const FileId& file, const Record& record, std::adopt_lock_t) : t_(t) {
        t_.inTransit.push_back({file, record.path, kBeingUnloaded, &record});
    }
    InTransitMark(const InTransitMark&) = delete;
    InTransitMark& operator=(const InTransitMark&) = delete;
    ~InTransitMark() {
        std::lock_guard lock(t_.mutex);
        t_.inTransit.pop_back();
    }

private:
    ModuleTable& t_;
};

// Makes a load by the runtime the one whose load entry runs on this thread while it lives.
class LoadingOnThread {
public:
    explicit LoadingOnThread(LoadOnThread& load) : load_(load) {
        load_.outer = std::exchange(loadOnThread, &load_);
    }
    LoadingOnThread(const LoadingOnThread&) = delete;
    LoadingOnThread& operator=(const LoadingOnThread&) = delete;
    ~LoadingOnThread() { loadOnThread = load_.outer; }

private:
    LoadOnThread& load_;
};

// Marks a load by the runtime as under way while it lives, with a new serial and what it may have mapped: at
// first any library that the loader does not hold now, from its dlopen's return only what that mapped.
class LoadUnderWay {
public:
    LoadUnderWay(ModuleTable& t, LoadOnThread& load) : t_(t) {
        mayMap_.libraries = platform::detail::loadedLibraries();
        std::lock_guard lock(t_.mutex);
        t_.loadsUnderWay.push_back(&mayMap_);
        load.serial = ++t_.serials;
    }
    LoadUnderWay(const LoadUnderWay&) = delete;
    LoadUnderWay& operator=(const LoadUnderWay&) = delete;
    ~LoadUnderWay() {
        std::lock_guard lock(t_.mutex);
        std::erase(t_.loadsUnderWay, &mayMap_);
    }

    // Its dlopen returned `module` (null when it failed: the loader unmapped what it mapped), whose needed
    // libraries are `needs`: of these, those the loader did not hold before may go with the load.
    void opened(const link_map* module, const std::vector<Mapping>& needs) {
        std::vector<Mapping> mapped;
        if (module) {
            mapped.reserve(needs.size() + 1);
            mapped.push_back({module, module->l_addr});
            mapped.insert(mapped.end(), needs.begin(), needs.end());
            std::erase_if(mapped, [this](const Mapping& m) { return !mayMap_.covers(m); });
        }
        std::lock_guard lock(t_.mutex);
        mayMap_.libraries.swap(mapped);
        mayMap_.opened = true;
    }

private:
    ModuleTable& t_;
    MayMap mayMap_;
};

// Clears the mark of a module's DllCanUnloadNow being asked however the step of a pass ends.
class AskingMark {
public:
    AskingMark(ModuleTable& t, const FileId& file, std::uint64_t serial) : t_(t), file_(file), serial_(serial) {}
    AskingMark(const AskingMark&) = delete;
    AskingMark& operator=(const AskingMark&) = delete;
    ~AskingMark() {
        std::lock_guard lock(t_.mutex);
        if (auto it = t_.live.find(file_); it != t_.live.end() && it->second->serial == serial_)
            it->second->asking = false;
    }

private:
    ModuleTable& t_;
    FileId file_;
    std::uint64_t serial_;
};

// The device and inode that the kernel shows for the file mapped at each address, as `maps` (/proc/self/maps)
// says: no file is opened that could block; empty for an address where no file is mapped.
std::vector<std::string> mappedFiles(std::istream& maps, const std::vector<const void*>& at) {
    std::vector<std::string> files(at.size());
    for (std::string line; std::getline(maps, line);) {
        unsigned long long from = 0, to = 0, inode = 0;
        char device[32] = {};
        if (std::sscanf(line.c_str(), "%llx-%llx %*s %*s %31s %llu", &from, &to, device, &inode) != 4 || inode == 0)
            continue;
        for (std::size_t i = 0; i < at.size(); ++i) {
            const auto address = reinterpret_cast<std::uintptr_t>(at[i]);
            if (address >= from && address < to) files[i] = std::string(device) + " " + std::to_string(inode);
        }
    }
    return files;
}

constexpr const char* kEarlierBuild = "an earlier build of this file is still mapped";
constexpr const char* kCannotTell = "what the loader mapped cannot be told";
constexpr const char* kNoEntry = "it exports no DllGetClassObject";
constexpr const char* kUnreadableSymbols = "its dynamic symbol table cannot be read";

// The file a load checked, open until what the loader maps is compared with it.
struct CheckedFile {
    int fd = -1;
    FileId id;
    std::optional<platform::detail::BuildId> buildId;

    CheckedFile() = default;
    CheckedFile(const CheckedFile&) = delete;
    CheckedFile& operator=(const CheckedFile&) = delete;
    ~CheckedFile() {
        if (fd >= 0) ::close(fd);
    }
};

// Whether the loader held a library by the name, or of the file, before a load.
enum class Before { notHeld, held };

// By /proc (`maps`): why the library mapped at `map` is not the file open at `fd`, or nothing when it is: a
// mapping of each shows the same device and inode.
std::optional<std::string> notTheFileByDevice(std::istream& maps, int fd, const link_map& map) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    void* own = mmap(nullptr, page, PROT_READ, MAP_PRIVATE, fd, 0);
    if (own == MAP_FAILED) return "it cannot be mapped: " + std::string(std::strerror(errno));
    const std::vector<std::string> files = [&] {
        struct Unmap {
            void* at;
            std::size_t size;
            ~Unmap() { munmap(at, size); }
        } unmap{own, page};
        return mappedFiles(maps, {map.l_ld, own});
    }();
    if (files[0].empty() || files[1].empty()) return kCannotTell;
    if (files[0] != files[1]) return kEarlierBuild;
    return std::nullopt;
}

// By build id: whether the library mapped at `map` is the checked file's build, where both carry one.
std::optional<bool> sameBuild(const CheckedFile& checked, const link_map& map) {
    if (!checked.buildId) return std::nullopt;
    const auto mapped = platform::detail::mappedBuildId(map);
    if (!mapped) return std::nullopt;
    return *mapped == *checked.buildId;
}

// By the runtime's record: why the library mapped at `map` is not `file`, or nothing when it is the file that
// the runtime checked when it mapped it there.
std::optional<std::string> notTheFileByRecord(ModuleTable& t, const link_map& map, const FileId& file) {
    const unsigned long long unloads = unloadsSoFar();
    const Mapping mapping{&map, map.l_addr};
    std::lock_guard lock(t.mutex);
    const auto recorded =
        std::find_if(t.mappedByRuntime.begin(), t.mappedByRuntime.end(), [&](const MappedByRuntime& m) {
            return m.mapping == mapping && stillWhereRecorded(m, unloads);
        });
    if (recorded == t.mappedByRuntime.end()) return kCannotTell;
    if (recorded->file != file) return kEarlierBuild;
    return std::nullopt;
}

// Why the library that the loader handed out at `map` is not the checked file, or nothing when it is. The
// loader hands out a library it holds under the name (one it keeps mapped: an earlier build of the file)
// without looking at the file. Where /proc can be read it tells; without it, a library the loader did not hold
// before is the file it maps now, and one it held is told by its build id, or else by the runtime's record.
std::optional<std::string> notTheCheckedFile(ModuleTable& t, const CheckedFile& checked, const link_map& map,
                                             Before before) {
    if (std::ifstream maps("/proc/self/maps"); maps) return notTheFileByDevice(maps, checked.fd, map);
    if (before == Before::notHeld) return std::nullopt;
    if (const auto same = sameBuild(checked, map))
        return *same ? std::nullopt : std::optional<std::string>(kEarlierBuild);
    return notTheFileByRecord(t, map, checked.id);
}

// Whether the loader never unmaps a library (linked -z nodelete).
bool neverUnmapped(const link_map& map) {
    for (const ElfW(Dyn)* d = map.l_ld; d && d->d_tag != DT_NULL; ++d)
        if (d->d_tag == DT_FLAGS_1) return (d->d_un.d_val & DF_1_NODELETE) != 0;
    return false;
}

// Records that the runtime mapped `file` at `map`, which it holds (a library gone from there goes).
void recordMapping(ModuleTable& t, const link_map& map, const FileId& file) {
    const Mapping mapping{&map, map.l_addr};
    MappedByRuntime mapped{mapping, file, std::nullopt};
    if (!neverUnmapped(map)) mapped.unloads = unloadsSoFar();
    std::lock_guard lock(t.mutex);
    std::erase_if(t.mappedByRuntime, [&](const MappedByRuntime& m) { return m.mapping == mapping; });
    t.mappedByRuntime.push_back(mapped);
}

// The loader's reference of a load that has not succeeded yet: every failure after the mapping gives it
// back, with the file marked as being unloaded (its unload entry may run), and forgets what a module gone
// with it left.
class Opened {
public:
    Opened(ModuleTable& t, const FileId& file, std::string_view path) : t_(t), file_(file), path_(path) {}
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;
    ~Opened() { close(); }

    void close() {
        if (!handle) return;
        {
            const InTransitMark closing(t_, file_, path_, kBeingUnloaded);  // its room was reserved when opened
            dlclose(std::exchange(handle, nullptr));
        }
        try {
            forgetUnmapped(t_);
        } catch (...) {  // left for the next pass
        }
    }

    void* handle = nullptr;

private:
    ModuleTable& t_;
    FileId file_;
    std::string_view path_;
};

HRESULT load(const std::string& path, const LoadedModule** out) {
    ModuleTable& t = moduleTable();
    std::error_code ec;
    const std::string file = moduleName(path, ec);
    if (ec) return refuse(CO_E_DLLNOTFOUND, ec.message());

    const std::lock_guard serial(t.loading);
    CheckedFile checked;
    checked.fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (checked.fd < 0) return refuse(CO_E_DLLNOTFOUND, std::strerror(errno));
    struct stat st {};
    std::optional<std::string> why;
    if (fstat(checked.fd, &st) != 0)
        why = std::strerror(errno);
    else
        why = platform::detail::notWholeSharedObject(checked.fd, st);
    if (why) return refuse(CO_E_DLLNOTFOUND, *why);
    const FileId id{st.st_dev, st.st_ino};
    checked.id = id;

    // A load or unload entry that loads its own file would get the module half made or half gone: the
    // loader hands it out under its file and under its name.
    for (const InTransit& busy : t.inTransit)
        if (busy.file == id || busy.path == file) return refuse(CO_E_DLLNOTFOUND, busy.reason);
    {
        std::lock_guard lock(t.mutex);
        if (auto it = t.live.find(id); it != t.live.end()) {
            it->second->take();
            *out = it->second.get();
            return S_OK;
        }
    }

    // A file that is no module is refused before any of its code runs, as its own symbol table says (a
    // module exports the entry itself), and so is one whose symbol table cannot be read: its load entry might
    // start a thread that an unmapping after the load would leave in gone code.
    const auto size = static_cast<std::uint64_t>(st.st_size);
    switch (platform::detail::exportsFunction(checked.fd, size, "DllGetClassObject")) {
    case platform::detail::Export::defined: break;
    case platform::detail::Export::absent: return refuse(CO_E_ERRORINDLL, kNoEntry);
    case platform::detail::Export::unreadable: return refuse(CO_E_ERRORINDLL, kUnreadableSymbols);
    }
    checked.buildId = platform::detail::fileBuildId(checked.fd, size);

    // Classes of code gone since go before the module may register its own again.
    platform::detail::forgetUnmappedClasses();
    // The loader runs the module's load entry, which calls back into the runtime: the table is not locked.
    LoadOnThread thisLoad{};
    std::optional<LoadUnderWay> underWay;  // outlives the loader's references below
    // Whether the loader holds a library by this name, or of this file, already: else what it maps now is
    // the file checked. The probe's reference goes once the load holds its own.
    Opened probe(t, id, file);
    Opened opened(t, id, file);
    {
        const InTransitMark opening(t, id, file, kBeingLoaded);
        probe.handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
        // The probe waited for the loader's lock: a dlopen of the host's that held it has mapped what it maps.
        underWay.emplace(t, thisLoad);
        const LoadingOnThread loading(thisLoad);
        opened.handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    // From here only what the load mapped may go with it: a library that the host opens meanwhile (the loader's
    // list grows at once) is not the load's.
    link_map* map = nullptr;
    if (opened.handle && (dlinfo(opened.handle, RTLD_DI_LINKMAP, &map) != 0 || !map)) map = nullptr;
    std::vector<Mapping> needs = map ? platform::detail::neededBy(*map) : std::vector<Mapping>();
    if (map || !opened.handle) underWay->opened(map, needs);
    const Before before = probe.handle ? Before::held : Before::notHeld;
    if (!opened.handle) {
        // The loader's message, less the file name it starts with when it is about this file.
        const char* said = dlerror();
        std::string reason = said ? said : "the loader refused it";
        if (reason.starts_with(file + ": ")) reason.erase(0, file.size() + 2);
        probe.close();
        return refuse(CO_E_DLLNOTFOUND, reason);
    }
    probe.close();
    // A refusal gives the loader's reference back first: an unload entry that runs then may raise errors.
    const auto refuseOpened = [&opened](HRESULT hr, const std::string& reason) {
        opened.close();
        return refuse(hr, reason);
    };
    void* const handle = opened.handle;
    bool earlier = false;
    {
        std::lock_guard lock(t.mutex);
        earlier = std::any_of(t.live.begin(), t.live.end(),
                              [&](const auto& entry) { return entry.second->handle == handle; });
    }
    // The loader already holds a module under this name: an earlier file at this path, still loaded.
    if (earlier) return refuseOpened(CO_E_DLLNOTFOUND, "an earlier file at this path is still loaded");
    if (!map) return refuseOpened(CO_E_DLLNOTFOUND, kCannotTell);
    if (const auto other = notTheCheckedFile(t, checked, *map, before)) return refuseOpened(CO_E_DLLNOTFOUND, *other);

    auto record = std::make_unique<Record>();
    record->path = file;
    record->handle = handle;
    record->getClassObject = symbol<DllGetClassObjectFn>(handle, "DllGetClassObject");
    // Where the loader finds no DllGetClassObject after all (a file put at the path since the check, taken for
    // the file checked where /proc cannot be read), the loader's reference goes back, as at any failure.
    if (!record->getClassObject) return refuseOpened(CO_E_ERRORINDLL, kNoEntry);
    record->canUnloadNow = symbol<DllCanUnloadNowFn>(handle, "DllCanUnloadNow");
    record->registerServer = symbol<DllRegisterServerFn>(handle, "DllRegisterServer");
    record->unregisterServer = symbol<DllRegisterServerFn>(handle, "DllUnregisterServer");
    record->mapping = {map, map->l_addr};
    record->needs = std::move(needs);
    if (!checked.buildId) recordMapping(t, *map, id);
    // Announcements of modules gone since, where this one may lie now, go first.
    forgetUnmapped(t);
    record->descriptor = announcedAt(t, map, thisLoad.serial, id);
    if (!record->descriptor)
        record->noDescriptor = thisLoad.unannounced ? thisLoad.unannounced : "it announced no descriptor";
    {
        std::lock_guard lock(t.mutex);
        record->serial = thisLoad.serial;
        record->references = 1;
        record->loads = 1;
        const Record* kept = t.live.emplace(id, std::move(record)).first->second.get();
        *out = kept;
    }
    opened.handle = nullptr;  // the record holds it
    return S_OK;
}
}  // namespace

HRESULT CoLoadModule(const std::string& path, const LoadedModule** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    try {
        if (path.empty()) return refuse(CO_E_DLLNOTFOUND, "no file named");
        return load(path, out);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

HRESULT CoFreeModule(const LoadedModule* module) {
    if (!module) return E_POINTER;
    ModuleTable& t = moduleTable();
    std::lock_guard lock(t.mutex);
    Record* record = liveRecord(t, module);
    if (!record) return CO_E_DLLNOTFOUND;
    return record->giveBack() ? S_OK : E_UNEXPECTED;  // freed more often than loaded
}

HRESULT CoFreeUnusedModulesEx(DWORD unloadDelayMs) {
    try {
        ModuleTable& t = moduleTable();
        // One idle module at a time, in the table's order, found again by its file and serial after each
        // step: a DllCanUnloadNow, load or unload entry may load, free and unload meanwhile.
        std::optional<FileId> after;
        for (;;) {
            FileId file;
            std::uint64_t serial = 0, loads = 0;
            DllCanUnloadNowFn canUnloadNow = nullptr;
            const ModuleDescriptor* descriptor = nullptr;
            {
                std::lock_guard lock(t.mutex);
                auto it = after ? t.live.upper_bound(*after) : t.live.begin();
                // A module whose DllCanUnloadNow is being asked is left to the pass that asks it.
                while (it != t.live.end() && (it->second->references != 0 || it->second->asking)) ++it;
                if (it == t.live.end()) break;
                Record& record = *it->second;
                file = it->first;
                serial = record.serial;
                loads = record.loads;
                canUnloadNow = record.canUnloadNow;
                descriptor = record.descriptor;
                record.asking = true;
            }
            after = file;
            const AskingMark asked(t, file, serial);
            const auto objects = [descriptor] {
                return descriptor ? platform::detail::lockState(*descriptor) : platform::detail::LockState{};
            };
            const platform::detail::LockState before = objects();
            // Asked with no lock of the runtime held (it may take a lock of its own that a thread holds
            // while it loads); a module that cannot say whether it may go stays.
            const bool mayGo = canUnloadNow && canUnloadNow() == S_OK;

            const std::lock_guard serialise(t.loading);
            std::unique_ptr<Record> gone;
            std::optional<InTransitMark> closing;  // made as the record leaves the table
            {
                std::lock_guard lock(t.mutex);
                auto it = t.live.find(file);
                if (it == t.live.end() || it->second->serial != serial) continue;
                Record& record = *it->second;
                record.asking = false;
                // A load, or an object made and released, came in between: it is looked at again later.
                const platform::detail::LockState now = objects();
                if (record.references != 0 || record.loads != loads || now.count != 0 || now.idled != before.idled)
                    continue;
                if (!mayGo) {
                    record.idleSince.reset();
                    continue;
                }
                const Clock::time_point at = Clock::now();
                if (!record.idleSince) record.idleSince = at;
                // The delay counts from the later of the candidacy's start and the moment the module last
                // became idle.
                if (at - std::max({*record.idleSince, record.idleAt, now.idleAt}) <
                    std::chrono::milliseconds(unloadDelayMs))
                    continue;
                t.inTransit.reserve(t.inTransit.size() + 1);  // the mark cannot fail once the record is gone
                gone = std::move(it->second);
                t.live.erase(it);
                closing.emplace(t, file, *gone, std::adopt_lock);
            }
            dlclose(gone->handle);
            // The classes of what it took along go while its mark still refuses them (no allocation: they are
            // marked in place).
            platform::detail::forgetUnmappedClasses();
        }
        // Once every close made here is over (the loader ends a close made by an unload entry with the
        // close that ran it).
        forgetUnmapped(t);
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

HRESULT CoFreeUnusedModules() { return CoFreeUnusedModulesEx(DEFAULT_UNLOAD_DELAY_MS); }

void ModuleLoaded(const ModuleDescriptor& m) {
    try {
        // Called from the loader while it loads the module, so its entry stays while read.
        Dl_info info{};
        link_map* map = nullptr;
        if (!dladdr1(&m, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) || !map) {
            if (loadOnThread) loadOnThread->unannounced = "the descriptor it announced lies in no module";
            return;
        }
        Announced a{0, map, info.dli_fbase, map->l_name ? map->l_name : "", loadOnThread ? loadOnThread->serial : 0,
                    std::nullopt, ModuleFilePath(m)};
        ModuleTable& t = moduleTable();
        std::lock_guard lock(t.mutex);
        // An announcement at this entry is of a load that is over (the loader reuses its entries), and so is
        // its lock count.
        for (auto it = t.announced.begin(); it != t.announced.end();)
            it = it->second.entry == map || it->first == &m ? dropAnnouncement(t, it) : std::next(it);
        a.generation = ++t.generations;
        t.announced.emplace(&m, std::move(a));
    } catch (...) {
        if (loadOnThread) loadOnThread->unannounced = "there was no memory to take in the descriptor it announced";
    }
}

void ModuleUnloaded(const ModuleDescriptor& m) {
    ModuleTable& t = moduleTable();
    std::lock_guard lock(t.mutex);
    if (auto it = t.announced.find(&m); it != t.announced.end())
        dropAnnouncement(t, it);
    else
        platform::detail::forgetLockCount(m);
}

HRESULT CoModuleDescriptor(const LoadedModule& module, const ModuleDescriptor** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    ModuleTable& t = moduleTable();
    const char* why = nullptr;
    {
        std::lock_guard lock(t.mutex);
        const Record* record = liveRecord(t, &module);
        if (!record) return CO_E_DLLNOTFOUND;
        *out = record->descriptor;
        why = record->noDescriptor;
    }
    if (*out) return S_OK;
    SetErrorInfo(CO_E_ERRORINDLL, u"CoModuleDescriptor", fromUtf8(why));  // neither throws
    return CO_E_ERRORINDLL;
}

std::optional<platform::detail::Announcement> platform::detail::announcement(const ModuleDescriptor& m) {
    ModuleTable& t = moduleTable();
    std::lock_guard lock(t.mutex);
    auto it = t.announced.find(&m);
    if (it == t.announced.end()) return std::nullopt;
    return Announcement{it->second.generation, it->second.path};
}

namespace {
// Why a creation through the class registry cannot hold the code of its class.
constexpr const char* kModuleNotLoaded = "its module is not loaded";
constexpr const char* kGoesWithAnUnload = "its library may go with a module being unloaded";
constexpr const char* kGoesWithALoad = "its library may go with a load under way";

// Whether a module keeps a library mapped: it is that library, or needs it.
bool keepsMapped(const Record& module, const Mapping& library) {
    return module.mapping == library ||
           std::find(module.needs.begin(), module.needs.end(), library) != module.needs.end();
}

// Why a creation cannot hold the code of `owner` now, or null when it can, `held` telling whether a live
// module keeps that code mapped (`mutex` held).
const char* refusal(const ModuleTable& t, const platform::detail::CodeOwner& owner, bool held) {
    if (owner.module && !t.live.contains(*owner.module)) return kModuleNotLoaded;
    if (held) return nullptr;
    // Code that nothing holds may go under the creation with a module that a pass unloads, or with a load under
    // way that may have mapped it.
    for (const InTransit& busy : t.inTransit)
        if (busy.record && keepsMapped(*busy.record, owner.mapping)) return kGoesWithAnUnload;
    for (const MayMap* load : t.loadsUnderWay)
        if (load->covers(owner.mapping)) return kGoesWithALoad;
    return nullptr;
}
}  // namespace

std::optional<platform::detail::CodeOwner> platform::detail::ownerOf(const void* code) {
    dl_find_object found{};
    if (_dl_find_object(const_cast<void*>(code), &found) != 0) return std::nullopt;
    const link_map* map = found.dlfo_link_map;  // the caller's library, mapped while its code runs
    const std::string_view name = map->l_name ? map->l_name : "";
    CodeOwner owner{{map, map->l_addr}, std::nullopt};
    ModuleTable& t = moduleTable();
    std::lock_guard lock(t.mutex);
    for (const auto& [file, record] : t.live)
        if (record->mapping == owner.mapping) owner.module = file;
    // A module whose load entry runs: the loader knows it by the name it is loaded by.
    for (const InTransit& busy : t.inTransit)
        if (!owner.module && busy.reason == kBeingLoaded && busy.path == name) owner.module = busy.file;
    return owner;
}

bool platform::detail::stillMapped(const void* code, const Mapping& mapping) {
    dl_find_object found{};
    return _dl_find_object(const_cast<void*>(code), &found) == 0 && found.dlfo_link_map == mapping.entry &&
           found.dlfo_link_map->l_addr == mapping.bias;
}

platform::detail::CodeHold platform::detail::holdCode(const CodeOwner& owner) {
    ModuleTable& t = moduleTable();
    std::lock_guard lock(t.mutex);
    CodeHold hold;
    for (const auto& [file, record] : t.live)
        if (file == owner.module || keepsMapped(*record, owner.mapping)) hold.modules.push_back(file);
    hold.refused = refusal(t, owner, !hold.modules.empty());
    if (hold.refused) {
        hold.modules.clear();
        return hold;
    }
    for (const FileId& file : hold.modules) t.live.find(file)->second->take();
    return hold;
}

void platform::detail::releaseModules(const std::vector<FileId>& modules) {
    if (modules.empty()) return;
    ModuleTable& t = moduleTable();
    std::lock_guard lock(t.mutex);
    for (const FileId& module : modules)
        if (auto it = t.live.find(module); it != t.live.end()) it->second->giveBack();
}

platform::testing::ModuleRecords platform::testing::moduleRecords() {
    ModuleRecords records{};
    {
        ModuleTable& t = moduleTable();
        std::lock_guard lock(t.mutex);
        records.modules = t.live.size();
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
            fs::path full = fs::weakly_canonical(name, ec);
            if (ec) return {};
            name = full.string();
        }
        return name;
    } catch (...) {
        return {};
    }
}
