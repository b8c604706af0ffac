// In-process class registry, and creation of registered classes through the registration store.
#include <map>
#include <mutex>
#include <new>

#include "platform/runtime.h"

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
        hr = module->getClassObject(clsid, riid, ppv);
        CoFreeModule(module);  // what the class object makes holds the module from here on
        return hr;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}
