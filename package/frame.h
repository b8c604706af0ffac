// How the package calls the host: every host result goes through one check that throws on failure,
// and every interface member of the package is one boundary that turns the error back into its code.
#pragma once

#include <new>
#include <string_view>

#include "platform/runtime.h"

namespace dd {

// A failing host call, failed query, missing object or raised error, on its way to the interface member.
struct Failure {
    HRESULT code;
};

[[noreturn]] inline void fail(HRESULT code) { throw Failure{code}; }

// The one check for host results.
inline HRESULT hr(HRESULT code) {
    if (FAILED(code)) fail(code);
    return code;
}

// An object the next step calls a member of: its absence is the runtime's object-not-set error.
template <class T>
T* need(T* p) {
    if (!p) fail(E_OBJECT_NOT_SET);
    return p;
}
template <class T>
T* need(const ComPtr<T>& p) {
    return need(p.get());
}

// "Taken as T": a query for T; an object without T is a type mismatch, Nothing stays Nothing.
template <class T>
ComPtr<T> as(IUnknown* p) {
    ComPtr<T> out;
    if (!p) return out;
    if (FAILED(p->QueryInterface(uuidof<T>(), reinterpret_cast<void**>(&out))) || !out) fail(DISP_E_TYPEMISMATCH);
    return out;
}
template <class T, class U>
ComPtr<T> as(const ComPtr<U>& p) {
    return as<T>(p.get());
}

// A new host object through the platform's object creation.
template <class T>
ComPtr<T> create(REFCLSID clsid) {
    ComPtr<T> p;
    hr(CoCreateInstance(clsid, &p));
    return ComPtr<T>(need(p));
}

// The boundary of an interface member: no exception leaves it.
template <class F>
HRESULT boundary(F&& body) noexcept {
    try {
        body();
        return S_OK;
    } catch (const Failure& f) {
        return f.code;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

// A BSTR copy of a text, owned by the caller's Bstr.
inline Bstr text(std::u16string_view s) {
    Bstr b(s);
    if (b.isNull()) throw std::bad_alloc();
    return b;
}

}  // namespace dd
