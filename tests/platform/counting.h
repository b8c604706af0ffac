// A reference-counting test object that reports its count and how many such objects live.
#pragma once

#include <atomic>

#include "platform/runtime.h"

namespace platform_test {

class Counted final : public RefCounted<Counted, IDispatch> {
public:
    static inline std::atomic<int> live{0};

    // Starts with one reference, owned by the caller.
    static Counted* make() { return new Counted; }

    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, void**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, OLECHAR**, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }

    using RefCounted::refs;

private:
    friend RefCounted;
    Counted() : RefCounted(1) { ++live; }
    ~Counted() { --live; }
};

}  // namespace platform_test
