// A reference-counting test object that reports its count and how many such objects live.
#pragma once

#include <atomic>

#include "platform/runtime.h"

namespace platform_test {

class Counted final : public IDispatch {
public:
    static inline std::atomic<int> live{0};

    // Starts with one reference, owned by the caller.
    static Counted* make() { return new Counted; }

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (riid != IUnknown::iid && riid != IDispatch::iid) return E_NOINTERFACE;
        *ppv = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, void**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, OLECHAR**, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }

    ULONG refs() const { return refs_; }

private:
    Counted() { ++live; }
    ~Counted() { --live; }
    std::atomic<ULONG> refs_{1};
};

}  // namespace platform_test
