// The package as a component module: its descriptor, default interfaces and the base of its two classes.
#pragma once

#include <atomic>

#include "package/ids.h"
#include "platform/runtime.h"

namespace dd {

// The version block (resource VERSION 1): fixed versions, then the string block's values.
struct VersionBlock {
    WORD fileVersion[4];
    WORD productVersion[4];
    DWORD fileFlags;
    const char* operatingSystem;
    const char* fileType;
    WORD language;
    WORD codePage;
    const char16_t* companyName;
    const char16_t* legalCopyright;
    const char16_t* productName;
    const char16_t* fileVersionText;
    const char16_t* productVersionText;
    const char16_t* internalName;
    const char16_t* originalFilename;
    const char16_t* oleSelfRegister;  // present and empty: the file registers itself
};

// The module descriptor the platform runtime serves the entry points from.
const ModuleDescriptor& module();

// The default interfaces of the two classes: dispatch interfaces without members of their own.
struct _KernelInformation : IDispatch {
    static constexpr GUID iid = IID__KernelInformation;

protected:
    ~_KernelInformation() = default;
};
struct _DDDataModel : IDispatch {
    static constexpr GUID iid = IID__DDDataModel;

protected:
    ~_DDDataModel() = default;
};

// An object of the package: its default interface first, then the host interface it implements;
// nothing else. Counts itself in the module for DllCanUnloadNow.
template <class Derived, class Default, class HostInterface>
class PackageObject : public Default, public HostInterface {
public:
    PackageObject() { ModuleLock::objectCreated(module()); }
    PackageObject(const PackageObject&) = delete;
    PackageObject& operator=(const PackageObject&) = delete;

    static HRESULT create(REFIID riid, void** ppv) {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        auto* obj = new (std::nothrow) Derived();
        if (!obj) return E_OUTOFMEMORY;
        obj->AddRef();
        HRESULT r = obj->QueryInterface(riid, ppv);
        obj->Release();
        return r;
    }

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (riid == IUnknown::iid || riid == IDispatch::iid || riid == Default::iid)
            *ppv = static_cast<Default*>(this);
        else if (riid == HostInterface::iid)
            *ppv = static_cast<HostInterface*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        const ULONG n = --refs_;
        if (n == 0) delete static_cast<Derived*>(this);
        return n;
    }

    // Name lookup and invoke are the platform's.
    HRESULT GetTypeInfoCount(UINT* count) override { return count ? (*count = 0, S_OK) : E_POINTER; }
    HRESULT GetTypeInfo(UINT, LCID, void**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, OLECHAR**, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }

protected:
    virtual ~PackageObject() { ModuleLock::objectDestroyed(module()); }

    // Holds the object for the length of a member, whatever the host releases meanwhile.
    struct Hold {
        explicit Hold(PackageObject* o) : obj(o) { obj->AddRef(); }
        ~Hold() { obj->Release(); }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        PackageObject* obj;
    };

private:
    std::atomic<ULONG> refs_{0};
};

HRESULT CreateKernelInformation(REFIID riid, void** ppv);
HRESULT CreateDDDataModel(REFIID riid, void** ppv);

}  // namespace dd
