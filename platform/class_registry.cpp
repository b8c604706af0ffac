// In-process class registry, and creation of registered classes through the registration store.
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "platform/internal.h"
#include "platform/runtime.h"

namespace {
// A class, the code that registered it (which made its create function) and that code's library. Lock order:
// the class table, then the module table.
struct ClassEntry {
    std::string name;
    CreateFn create;
    const void* code = nullptr;
    std::optional<platform::detail::CodeOwner> owner;
    // The loader unmapped that library: the class is no longer registered, and its create function, code of the
    // gone library, is neither run nor destroyed.
    bool unmapped = false;
};
struct ClassTable {
    std::mutex mutex;
    std::map<CLSID, ClassEntry> classes;
    // Create functions of unmapped classes registered again since, kept for the same reason.
    std::vector<CreateFn> abandoned;
};
// Never destroyed: modules and static objects may still use it while the process ends.
ClassTable& classTable() {
    static ClassTable* table = new ClassTable;
    return *table;
}

constexpr const char16_t* kUnmapped = u"its library was unmapped";

// A creation refused with the reason as this thread's error info.
HRESULT notAvailable(std::u16string_view why) {
    SetErrorInfo(CLASS_E_CLASSNOTAVAILABLE, u"CoCreateInstance", why);
    return CLASS_E_CLASSNOTAVAILABLE;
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
    // The caller's code (never a tail call: the create function, an argument by value, is destroyed after
    // the call returns).
    const void* code = static_cast<const char*>(__builtin_return_address(0)) - 1;
    if (!create) return E_INVALIDARG;
    CreateFn replaced;  // destroyed outside the lock
    try {
        ClassEntry entry{className ? className : "", std::move(create), code, platform::detail::ownerOf(code)};
        ClassTable& t = classTable();
        std::lock_guard lock(t.mutex);
        auto [it, added] = t.classes.try_emplace(clsid);
        if (it->second.unmapped)
            t.abandoned.push_back(std::move(it->second.create));
        else
            replaced = std::exchange(it->second.create, {});
        it->second = std::move(entry);
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

void platform::detail::forgetUnmappedClasses() noexcept {
    ClassTable& t = classTable();
    std::lock_guard lock(t.mutex);
    for (auto& [clsid, entry] : t.classes)
        // Code in no library the loader knows cannot be told gone.
        if (!entry.unmapped && entry.owner && entry.owner->mapping.entry &&
            !stillMapped(entry.code, entry.owner->mapping))
            entry.unmapped = true;
}

HRESULT CoUnregisterClass(REFCLSID clsid) {
    CreateFn dropped;  // destroyed outside the lock
    ClassTable& t = classTable();
    {
        std::lock_guard lock(t.mutex);
        auto it = t.classes.find(clsid);
        if (it == t.classes.end() || it->second.unmapped) return REGDB_E_CLASSNOTREG;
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
        return it == t.classes.end() || it->second.unmapped ? std::string() : it->second.name;
    } catch (...) {
        return {};
    }
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    try {
        // A class is made while the live modules that keep its code mapped are held, as a load holds them,
        // and its create function (their code, the copy's destructor too) is gone before the holds are given
        // back. While its code cannot be held, the class is not available.
        struct Hold {
            std::vector<platform::detail::FileId> modules;
            ~Hold() { platform::detail::releaseModules(modules); }
        } hold;
        CreateFn create;
        const char* refused = nullptr;
        bool unmapped = false;
        {
            ClassTable& t = classTable();
            std::lock_guard lock(t.mutex);
            if (auto it = t.classes.find(clsid); it != t.classes.end()) {
                const ClassEntry& entry = it->second;
                unmapped = entry.unmapped;
                auto held = unmapped || !entry.owner ? platform::detail::CodeHold{}
                                                     : platform::detail::holdCode(*entry.owner);
                refused = held.refused;
                if (!unmapped && !refused) {
                    hold.modules = std::move(held.modules);
                    create = entry.create;
                }
            }
        }
        if (refused) return notAvailable(fromUtf8(refused));
        if (create) return callCreate(create, riid, ppv);
        // A class gone with its library is left to the store, as an unregistered one is.
        if (RegisteredClass stored; unmapped && !RegistryLookup(clsid, stored)) return notAvailable(kUnmapped);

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
        hr = module->getClassObject(clsid, riid, ppv);
        CoFreeModule(module);  // what the class object makes holds the module from here on
        return hr;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}
