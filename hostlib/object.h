// Base of every host object: reference counting, QueryInterface over the listed interfaces,
// instance numbering for the trace and live counts.
#pragma once

#include <atomic>
#include <memory>
#include <new>
#include <type_traits>

#include "hostlib/instruments.h"
#include "platform/runtime.h"

namespace hostlib {

// The object's interfaces. Name lookup and invoke are the platform's, not ours: where one of them is a
// dispatch interface, IDispatch's members answer E_NOTIMPL.
template <bool Dispatch, class... Faces>
class FaceSet : public Faces... {};

template <class... Faces>
class FaceSet<true, Faces...> : public Faces... {
public:
    HRESULT GetTypeInfoCount(UINT* count) override { return count ? (*count = 0, S_OK) : E_POINTER; }
    HRESULT GetTypeInfo(UINT, LCID, void**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, OLECHAR**, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
};

template <class Derived, class First, class... Rest>
class HostObject
    : public FaceSet<(std::is_base_of_v<IDispatch, First> || ... || std::is_base_of_v<IDispatch, Rest>), First, Rest...>,
      public IHostObject {
public:
    // Records into the instruments in use on the making thread.
    HostObject() : instruments_(Instruments::current()), instance_(instruments_->nextInstance(Derived::className)) {
        liveCounter<Derived>().created();
    }
    HostObject(const HostObject&) = delete;
    HostObject& operator=(const HostObject&) = delete;

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (riid == IUnknown::iid || riid == First::iid || (std::is_base_of_v<IDispatch, First> && riid == IDispatch::iid))
            *ppv = static_cast<First*>(this);
        else if (riid == IHostObject::iid)
            *ppv = static_cast<IHostObject*>(this);
        else
            (void)((riid == Rest::iid ? (*ppv = static_cast<Rest*>(this), true) : false) || ...);
        if (!*ppv) *ppv = static_cast<Derived*>(this)->queryMore(riid);
        if (!*ppv) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        ULONG n = --refs_;
        if (n == 0) delete static_cast<Derived*>(this);
        return n;
    }

    const char* hostClassName() const override { return Derived::className; }
    int hostInstance() const override { return instance_; }
    Instruments& hostInstruments() const override { return *instruments_; }

    // Interfaces beyond the listed ones (for faces that are separate objects); none by default.
    void* queryMore(REFIID) { return nullptr; }

protected:
    virtual ~HostObject() { liveCounter<Derived>().destroyed(); }

private:
    std::atomic<ULONG> refs_{0};
    std::shared_ptr<Instruments> instruments_;
    int instance_;
};

// Creates a host object as the platform's object creation does: a counted host call that can fail,
// traced as `new DDVariable#4`.
template <class T, class... A>
HRESULT createHostObject(REFIID riid, void** ppv, A&&... args) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    Instruments& in = Instruments::get();
    HRESULT hr = in.countCall();
    if (FAILED(hr)) {
        if (in.recording()) in.append(std::string("new ") + T::className + " !! " + hresultName(hr));
        return hr;
    }
    T* obj = new (std::nothrow) T(std::forward<A>(args)...);
    if (!obj) return E_OUTOFMEMORY;
    obj->AddRef();
    hr = obj->QueryInterface(riid, ppv);
    if (SUCCEEDED(hr) && in.recording())
        in.append(std::string("new ") + T::className + "#" + std::to_string(obj->hostInstance()));
    obj->Release();
    return hr;
}

// Makes a host object for the host's own use (not counted as a call, not traced).
template <class T, class... A>
ComPtr<T> makeHostObject(A&&... args) {
    return ComPtr<T>(new T(std::forward<A>(args)...));
}

}  // namespace hostlib
