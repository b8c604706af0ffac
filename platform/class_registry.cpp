// In-process class registry, and creation of registered classes through the registration store.
#include <map>
#include <mutex>
#include <new>
#include <utility>

#include "platform/internal.h"
#include "platform/runtime.h"

namespace {
// A class, and the module whose load entry registered it (0 for code the runtime did not load: a host
// library, a test). Lock order: the class table, then the module table.
struct ClassEntry {
    std::string name;
    CreateFn create;
    std::uint64_t module = 0;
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
    CreateFn replaced;  // destroyed outside the lock
    try {
        ClassEntry entry{className ? className : "", std::move(create), platform::detail::loadingModule()};
        ClassTable& t = classTable();
        std::lock_guard lock(t.mutex);
        auto [it, added] = t.classes.try_emplace(clsid);
        replaced = std::exchange(it->second.create, {});
        it->second = std::move(entry);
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
        // A module's class is made while the module is held, as a load holds it, and its create function
        // (module code, the copy's destructor too) is gone before the hold is given back. Once an unload
        // took the module, its classes are not available.
        struct Hold {
            std::uint64_t module = 0;
            ~Hold() {
                if (module) platform::detail::releaseModule(module);
            }
        } hold;
        CreateFn create;
        {
            ClassTable& t = classTable();
            std::lock_guard lock(t.mutex);
            if (auto it = t.classes.find(clsid); it != t.classes.end()) {
                if (it->second.module && !platform::detail::holdModule(it->second.module))
                    return CLASS_E_CLASSNOTAVAILABLE;
                hold.module = it->second.module;
                create = it->second.create;
            }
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
        hr = module->getClassObject(clsid, riid, ppv);
        CoFreeModule(module);  // what the class object makes holds the module from here on
        return hr;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}
