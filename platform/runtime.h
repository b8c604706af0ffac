// Component-model runtime services: class registry and factories, modules and their entry points,
// registration store, resources, pictures, application services, the ordered keyed collection
// and per-thread error info.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/com.h"

// ---------------------------------------------------------------------------------------------
// Class factories and the class registry
// ---------------------------------------------------------------------------------------------
struct IClassFactory : IUnknown {
    static constexpr GUID iid = makeGuid("00000001-0000-0000-c000-000000000046");
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) = 0;
    virtual HRESULT LockServer(int lock) = 0;

protected:
    ~IClassFactory() = default;
};

inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;

// Creates a new object of a class and asks it for riid. Returns the factory's code;
// CLASS_E_CLASSNOTAVAILABLE for an id nobody registered.
using CreateFn = std::function<HRESULT(REFIID riid, void** ppv)>;

// Registers an in-process factory for a class id under a readable class name (replaces any earlier one; the
// replaced factory is destroyed outside the registry's lock, as an unregistered one is). A class goes with the
// library whose code registers it, where its create function is made (the caller's address tells): a module, a
// library that modules need, the host program. A creation holds, as a load does, that library where it is a module
// the runtime has loaded, and every loaded module that needs it (directly or through other libraries), so that no
// pass unmaps the code under the call. It is refused with CLASS_E_CLASSNOTAVAILABLE, the error info saying why,
// while the module that registered it from its own code has no live load ("its module is not loaded"), and while no
// loaded module holds its library but a module that needs it is being unloaded ("its library may go with a module
// being unloaded") or a load under way may have mapped it ("its library may go with a load under way"): until the
// load's dlopen returns, a library that the loader did not hold when the load found it free (a dlopen of the host's
// under way has landed by then); from then on, the module and the libraries it needs that the loader did not hold
// before. A limit there: a library that the host opens in the instant before the load's dlopen, or as it returns,
// is taken for the load's meanwhile. A library that a module opens itself later (not one it needs) is held by
// nothing, as code in no file the loader knows is. A module unregisters its classes at its unload entry; a library
// that leaves its classes registered takes them along when the runtime's close of a module unmaps it (refused as
// above while that close runs): they are no longer registered, a creation is left to the registration store and,
// where that has none, refused ("its library was unmapped"), and their factories, code of the gone library, are
// neither run nor destroyed. Limits there: what a pass run by an unload entry unloads is unmapped by the close that
// ran the entry, and the classes of a library that goes with it are made until then, under that close too; a
// library that the host closes itself takes its classes along at the runtime's next load or pass, and making,
// replacing or unregistering one before then runs code that is gone. An object that a class of a library that is no
// module makes is counted by no module: once its creation returns, nothing keeps the library mapped, so a host that
// holds such an object past an idle pass of the module that needs the library runs code that is gone.
DDPLATFORM_API HRESULT CoRegisterClass(REFCLSID clsid, const char* className, CreateFn create);
DDPLATFORM_API HRESULT CoUnregisterClass(REFCLSID clsid);
// Name under which a class id was registered (or "" when unknown).
DDPLATFORM_API std::string CoClassName(REFCLSID clsid);

// Creation by class id: first the in-process registry, then the registration store (loading the
// module by path through its DllGetClassObject).
DDPLATFORM_API HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** ppv);
template <class T>
HRESULT CoCreateInstance(REFCLSID clsid, T** out) {
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, uuidof<T>(), reinterpret_cast<void**>(out));
}

// Class object of a class registered in the registration store: loads its module by path and calls its
// DllGetClassObject. The module stays loaded while the class object or its objects live, and after them
// until CoFreeUnusedModules finds it idle for the unload delay.
DDPLATFORM_API HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* reserved, REFIID riid, void** ppv);

// ---------------------------------------------------------------------------------------------
// Modules: a loaded in-process component and its four entry points
// ---------------------------------------------------------------------------------------------
using DllGetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);
using DllCanUnloadNowFn = HRESULT (*)();
using DllRegisterServerFn = HRESULT (*)();

struct LoadedModule {
    std::string path;
    void* handle = nullptr;
    DllGetClassObjectFn getClassObject = nullptr;
    DllCanUnloadNowFn canUnloadNow = nullptr;
    DllRegisterServerFn registerServer = nullptr;
    DllRegisterServerFn unregisterServer = nullptr;
};
// Modules belong to the runtime. CoLoadModule takes one reference per call and CoFreeModule gives one
// back. Only the runtime opens and closes modules; a record lives while its module is loaded.
//
// Unloading is delayed, so that a thread still running the end of an object's last release (the rest of
// its destructor, Release, operator delete: code of the module) has left the module first. A call of
// CoFreeUnusedModulesEx that finds a module idle (no reference, and its DllCanUnloadNow says S_OK) makes it
// a candidate; a later call unloads it once it has stayed a candidate, and idle, for at least unloadDelayMs:
// the delay counts from the later of the candidacy's start and the moment the module last became idle (its
// last reference given back, its count of objects and locks back at 0). A load of it (CoLoadModule, and so
// CoGetClassObject and CoCreateInstance, which hand out its class objects) or a DllCanUnloadNow that says
// S_FALSE ends the candidacy. DllCanUnloadNow is asked with no lock of the runtime held (it may take a lock
// of its module's own), and the module is unloaded only if no load, object or lock came in between. A
// module whose DllCanUnloadNow, load entry or unload entry is running is not unloaded by a call made
// meanwhile (one whose DllCanUnloadNow another thread's call is asking is left to that call). A call made
// from a module's load or unload entry asks DllCanUnloadNow with the loader's lock held by its own thread,
// as every call of the loader's from there is: a DllCanUnloadNow must not wait for a thread that loads or
// unloads. A process forked while another thread is inside the runtime must not call it in the child (a
// lock may be held there for ever); the child may exec.
// CoFreeUnusedModulesEx(0) unloads every idle module at once, for a caller that knows no thread is inside
// one; CoFreeUnusedModules() waits DEFAULT_UNLOAD_DELAY_MS (5 seconds). A load or unload entry,
// and a DllCanUnloadNow, may call any of these functions; a load of the file that the thread is loading or
// unloading is refused (CO_E_DLLNOTFOUND, "it is being loaded" or "it is being unloaded"), and the outer
// load or unload goes on.
//
// A module is a file (its device and inode): two paths to one file are one module, copies are two. A
// module keeps the name it was loaded by: the path from the working folder at the call, "." left out and
// each ".." taken as the kernel takes it (the folder above where the path so far leads, links followed),
// every other part as written. A folder link stays a link in the module's path, the loader's name, the
// folder of its services and the path it registers, so that pointing the link elsewhere switches the module
// that the store loads. A file that is not a whole shared object is refused before it is mapped, and so is one
// whose own dynamic symbol table exports no DllGetClassObject (a module exports the entry itself: one that
// takes it from a library it needs is refused too) or cannot be read, so none of its code runs. The name is
// looked up as the loader looks it up, through the GNU hash table where there is one, else the SysV one,
// reading a bounded number of symbols whatever the file claims. A limit: the loader opens the path anew, so a
// file put there between the check and the load is not the file checked; its load entry runs before the
// runtime can tell (where /proc cannot be read, a module put there loads), and one refused then is unmapped
// under any thread its load entry started. Whether a module is still mapped is asked of the loader's memory,
// never of its file: a module that the loader keeps mapped after its unload (-z nodelete, a unique symbol,
// another handle of it) keeps its descriptor and its classes for its next load. What the loader maps must be
// the file checked (the same device and inode): the loader hands out a module it keeps mapped under the name,
// so while an earlier build of the file at a path is mapped, the file now there is refused ("an earlier build
// of this file is still mapped"). Where /proc cannot be read (a chroot, a small container), a library that
// the loader did not hold before the load is the file it maps then, and one it held is the file checked when
// both carry the same GNU build id (another id: an earlier build). A limit there, for a file built without a
// build id: only a library that the runtime mapped and the loader kept while no library was unloaded since
// (or one linked -z nodelete) is the file the runtime checked then; any other (the host's own, or one held by
// another handle once a library was unloaded) is refused ("what the loader mapped cannot be told"). A load
// that fails after the loader mapped the module gives the loader's reference back. On failure the thread's
// error info says why (the loader's own message where the loader refused it): CO_E_DLLNOTFOUND when the file
// cannot be loaded, CO_E_ERRORINDLL when it exports no DllGetClassObject or its dynamic symbol table cannot be
// read ("its dynamic symbol table cannot be read"). Any thread may load, use, free and unload while others do;
// an object of a module is used by whoever holds a reference to it, or an object or lock of it.
DDPLATFORM_API HRESULT CoLoadModule(const std::string& path, const LoadedModule** out);
// E_POINTER for null, CO_E_DLLNOTFOUND for a record the runtime does not hold, E_UNEXPECTED when no
// reference is left to give back.
DDPLATFORM_API HRESULT CoFreeModule(const LoadedModule* module);
inline constexpr DWORD DEFAULT_UNLOAD_DELAY_MS = 5000;
DDPLATFORM_API HRESULT CoFreeUnusedModulesEx(DWORD unloadDelayMs);
DDPLATFORM_API HRESULT CoFreeUnusedModules();
// The descriptor that a loaded module announced at its load entry (its resources, classes, type
// library): the one announced while this load ran its load entry, or for a module that the loader kept
// mapped (it runs no load entry again), the one announced at its earlier load of the same file and loader's
// name; a library mapped since where a gone module was is never given the gone one's. CO_E_DLLNOTFOUND for a
// record the runtime does not hold (it is never read), CO_E_ERRORINDLL when the module announced none (or the
// runtime had no memory to take it in), with the reason as the thread's error info.
struct ModuleDescriptor;
DDPLATFORM_API HRESULT CoModuleDescriptor(const LoadedModule& module, const ModuleDescriptor** out);

// ---------------------------------------------------------------------------------------------
// What a component module describes about itself
// ---------------------------------------------------------------------------------------------
struct ResourceEntry {
    const char* type;  // "ICONGROUP", "ICON", "STRING", "TYPELIB", "VERSION", "_IID_KERNELINFORMATION", ...
    int id;
    int language;      // 0 neutral, 1033 US English
    const void* data;
    std::size_t size;
};

struct TypeLibEntry {
    const char* name;   // "_KernelInformation"
    const char* kind;   // "interface" or "coclass"
    GUID guid;
    const char* detail; // flags / implemented interfaces, as text
};

struct TypeLibDescriptor {
    const char* name;
    GUID libid;
    WORD majorVersion, minorVersion;
    LCID locale;
    const TypeLibEntry* entries;
    std::size_t entryCount;
    const char* const* imports;  // "STDOLE2.TLB 2.0", ...
    std::size_t importCount;
};

struct ClassDescriptor {
    const char* name;
    CLSID clsid;
    IID defaultInterface;
    HRESULT (*create)(REFIID riid, void** ppv);  // a new object per call
};

struct ModuleDescriptor {
    const char* libraryName;          // "KDXQVLHR500K90302"
    const char* threadingModel;       // "Apartment"
    const ClassDescriptor* classes;
    std::size_t classCount;
    const TypeLibDescriptor* typeLib;
    const ResourceEntry* resources;
    std::size_t resourceCount;
    const void* anchor;               // any address inside the module (to find its file)
};

// Per-module object and lock count, for DllCanUnloadNow.
struct ModuleLock {
    static DDPLATFORM_API void objectCreated(const ModuleDescriptor& m);
    static DDPLATFORM_API void objectDestroyed(const ModuleDescriptor& m);
    static DDPLATFORM_API void lock(const ModuleDescriptor& m, bool on);
    static DDPLATFORM_API long count(const ModuleDescriptor& m);
};

// The runtime side of a module's entry points; a module's exports forward to these unchanged.
// ModuleLoaded finds the module by the descriptor's address: the descriptor lies in the module's own memory
// (static storage, as `anchor`) and lasts until ModuleUnloaded. One that lies elsewhere (the heap, a stack)
// is not announced, and CoModuleDescriptor says so.
DDPLATFORM_API void ModuleLoaded(const ModuleDescriptor& m);    // the load entry
DDPLATFORM_API void ModuleUnloaded(const ModuleDescriptor& m);  // the unload entry
DDPLATFORM_API HRESULT ModuleGetClassObject(const ModuleDescriptor& m, REFCLSID clsid, REFIID riid, void** ppv);
DDPLATFORM_API HRESULT ModuleCanUnloadNow(const ModuleDescriptor& m);
DDPLATFORM_API HRESULT ModuleRegisterServer(const ModuleDescriptor& m);
DDPLATFORM_API HRESULT ModuleUnregisterServer(const ModuleDescriptor& m);
// Full path of the module's file (empty when it cannot be found).
DDPLATFORM_API std::string ModuleFilePath(const ModuleDescriptor& m);
// A resource of the module, or nullptr.
DDPLATFORM_API const ResourceEntry* ModuleFindResource(const ModuleDescriptor& m, std::string_view type, int id);

namespace platform::testing {
// What the runtime keeps about modules, for tests that load and unload them over and over.
struct ModuleRecords {
    std::size_t modules;      // modules loaded by path (one per file)
    std::size_t descriptors;  // descriptors announced by modules still loaded
    std::size_t lockCounts;   // modules with objects or locks now, or since their load
    std::size_t services;     // application services of this thread
    bool operator==(const ModuleRecords&) const = default;
};
DDPLATFORM_API ModuleRecords moduleRecords();
}  // namespace platform::testing

// ---------------------------------------------------------------------------------------------
// Registration store: a small text file of class id -> module path, class name, threading model.
// Location: $DDPLATFORM_REGISTRY, else $XDG_DATA_HOME/ddplatform/registry, else ~/.local/share/ddplatform/registry.
// A store that is not a regular file is an error: lookups find nothing in it and writes fail with
// REGDB_E_WRITEREGDB. It is opened without blocking (a FIFO there holds up nobody). Lookups find nothing in a
// store larger than 1 MiB; a write to one (told by its size, unread) or one whose store would be larger is
// refused (REGDB_E_WRITEREGDB) and changes nothing; a removal is made whatever its size. A removal that finds
// nothing to remove writes nothing. Writers take turns through a lock file beside the store, NAME.lock, that
// only the store's writers may open: mode 0600, or 0660 with the group that writes the store or its folder
// (the folder's when there is no store yet); its owner opens one of mode 0600 to that group at its next
// write. It is never removed; one that is not such a regular file refuses every rewrite. Every failed write
// or removal says why in the error info (the file; a lock file's owner, group and mode; the sizes).
// A new store is made as any new file is: 0666 less the umask. Under umask 0 that is 0666: any local user may
// then write module paths into it, which CoCreateInstance loads.
// ---------------------------------------------------------------------------------------------
struct RegisteredClass {
    CLSID clsid;
    std::string className;
    std::string modulePath;
    std::string threadingModel;
    std::string libraryName;
};
DDPLATFORM_API std::string RegistryPath();
DDPLATFORM_API HRESULT RegistryWrite(const RegisteredClass& entry);
DDPLATFORM_API HRESULT RegistryRemove(REFCLSID clsid);
DDPLATFORM_API bool RegistryLookup(REFCLSID clsid, RegisteredClass& out);

// ---------------------------------------------------------------------------------------------
// Pictures and application services
// ---------------------------------------------------------------------------------------------
inline constexpr SHORT PICTYPE_ICON = 1;

// Data of an "ICONGROUP" resource: its images, each held by an "ICON" resource of the same module
// (id `id`) whose data is the raw pixels, at least width * height * bitsPerPixel / 8 bytes.
struct IconImageInfo {
    int id;
    int width;
    int height;
    int bitsPerPixel;
};
struct IconGroupData {
    int imageCount;  // 1 to 4
    IconImageInfo images[4];
};

// The picture object the icon members return (the platform's picture, of kind icon).
struct IPictureDisp : IDispatch {
    static constexpr GUID iid = makeGuid("7bf80981-bf32-101a-8bbb-00aa00300cab");
    virtual HRESULT get_Type(SHORT* type) = 0;
    // Number of images and the size of each, index from 0 (for tools and tests).
    virtual HRESULT get_ImageCount(LONG* count) = 0;
    virtual HRESULT GetImageSize(LONG index, LONG* width, LONG* height) = 0;

protected:
    ~IPictureDisp() = default;
};

// Application services of one module in one apartment: its folder and its resource-picture loader. What
// they answer with is taken when they are made (their caller, the module's code, holds the module then):
// the folder of the file the module was loaded from, and the image sizes of each icon group, checked then.
// They never read the module again, so they may be held and asked past its unload; they call no loader
// function and wait on no unload.
struct IAppServices : IUnknown {
    static constexpr GUID iid = makeGuid("3d8c9a51-6f0e-4b7a-9e2d-5a1c4b7e0f11");
    // Folder that holds the module's file, no separator added or removed; E_FAIL for a descriptor that was
    // not announced (the runtime does not know its file).
    virtual HRESULT get_Path(BSTR* path) = 0;
    // A new picture from a resource of the module: id holds I2 (or I4) resource id, kind 1 = icon group.
    // E_INVALIDARG for a group the module does not hold, E_FAIL for one that is broken.
    virtual HRESULT LoadResPicture(VARIANT* id, SHORT kind, IPictureDisp** picture) = 0;

protected:
    ~IAppServices() = default;
};

// The services of a module on this thread: created on first use, then the same object while the announcement
// of its descriptor lasts (a module loaded again gets new ones). Services of a descriptor that was not
// announced, and every services while the system has no thread key left (one is asked for at each call), are
// new at every call.
DDPLATFORM_API HRESULT GetAppServices(const ModuleDescriptor& m, IAppServices** out);

namespace platform::testing {
// Replaces how application services are created (on threads that have none yet); empty restores the default.
using AppServicesFactory = std::function<HRESULT(const ModuleDescriptor&, IAppServices**)>;
DDPLATFORM_API void setAppServicesFactory(AppServicesFactory factory);
// The default services object, for wrapping in a test.
DDPLATFORM_API HRESULT createDefaultAppServices(const ModuleDescriptor& m, IAppServices** out);
}  // namespace platform::testing

// ---------------------------------------------------------------------------------------------
// Ordered keyed collection (items are variants, keys optional and unique, 1-based index)
// ---------------------------------------------------------------------------------------------
struct IEnumVARIANT : IUnknown {
    static constexpr GUID iid = makeGuid("00020404-0000-0000-c000-000000000046");
    virtual HRESULT Next(ULONG count, VARIANT* items, ULONG* fetched) = 0;  // S_FALSE when fewer
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumVARIANT** out) = 0;

protected:
    ~IEnumVARIANT() = default;
};

// An object that can be walked first to last.
struct IEnumerable : IDispatch {
    static constexpr GUID iid = makeGuid("8b1f5c3e-2d4a-4e6b-9c7d-1e2f3a4b5c6d");
    virtual HRESULT get__NewEnum(IUnknown** enumerator) = 0;  // gives an IEnumVARIANT

protected:
    ~IEnumerable() = default;
};

struct ICollection : IEnumerable {
    static constexpr GUID iid = makeGuid("a4c4671c-499f-101b-bb78-00aa00383cbb");
    // Key: VT_BSTR, or VT_EMPTY / VT_ERROR (missing) for none. Before/After: missing, or a 1-based index or key.
    // A duplicate key fails with E_INVALIDARG.
    virtual HRESULT Add(VARIANT* item, VARIANT* key, VARIANT* before, VARIANT* after) = 0;
    virtual HRESULT get_Count(LONG* count) = 0;
    // Index: 1-based number, or a key. DISP_E_BADINDEX when there is no such entry.
    virtual HRESULT Item(VARIANT* index, VARIANT* item) = 0;
    virtual HRESULT Remove(VARIANT* index) = 0;
    // Key of the entry at a 1-based position (null BSTR when it has none).
    virtual HRESULT KeyAt(LONG position, BSTR* key) = 0;

protected:
    ~ICollection() = default;
};

inline constexpr CLSID CLSID_Collection = makeGuid("a4c46780-499f-101b-bb78-00aa00383cbb");

// Creates a new, empty collection (the same as CoCreateInstance of CLSID_Collection).
DDPLATFORM_API HRESULT CreateCollection(ICollection** out);
// A variant that counts as "argument left out".
DDPLATFORM_API VARIANT MissingArgument();

// ---------------------------------------------------------------------------------------------
// Error info of the last raised error, per thread (kept under a thread key: a module's threads may raise it
// while an unload entry waits for them; while the system has no thread key left, in a room of the thread's
// own that keeps the source's first 64 code units and the description's first 512, cut at a whole character)
// ---------------------------------------------------------------------------------------------
struct ErrorInfo {
    HRESULT number = S_OK;
    std::u16string source;
    std::u16string description;
};
DDPLATFORM_API void SetErrorInfo(HRESULT number, std::u16string_view source, std::u16string_view description);
DDPLATFORM_API void ClearErrorInfo();
DDPLATFORM_API ErrorInfo GetErrorInfo();  // number S_OK when none was raised
