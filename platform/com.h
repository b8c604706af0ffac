// Component-model runtime: the small COM subset that the package and its hosts share.
// Result codes, GUIDs, IUnknown/IDispatch, BSTR, VARIANT, SAFEARRAY-lite and ComPtr.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#if defined(DDPLATFORM_BUILD)
#define DDPLATFORM_API __attribute__((visibility("default")))
#else
#define DDPLATFORM_API
#endif

// ---------------------------------------------------------------------------------------------
// Scalar types
// ---------------------------------------------------------------------------------------------
using HRESULT = std::int32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using BYTE = std::uint8_t;
using UINT = unsigned int;
using DWORD = std::uint32_t;
using LCID = std::uint32_t;
using WORD = std::uint16_t;
using FLOAT = float;
using DOUBLE = double;
using VARIANT_BOOL = std::int16_t;  // -1 true, 0 false
using VARTYPE = std::uint16_t;
using OLECHAR = char16_t;
using BSTR = OLECHAR*;            // points at the text; a 32-bit byte length precedes it
using DISPID = LONG;

inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// ---------------------------------------------------------------------------------------------
// Result codes. hresultName() gives each its name; anything else prints as hex.
// ---------------------------------------------------------------------------------------------
#define DDPLATFORM_RESULT_CODES(X)                                       \
    X(S_OK, 0x00000000u)                                                 \
    X(S_FALSE, 0x00000001u)                                              \
    X(E_NOTIMPL, 0x80004001u)                                            \
    X(E_NOINTERFACE, 0x80004002u)                                        \
    X(E_POINTER, 0x80004003u)    /* also: object variable not set */     \
    X(E_ABORT, 0x80004004u)                                              \
    X(E_FAIL, 0x80004005u)                                               \
    X(E_UNEXPECTED, 0x8000FFFFu)                                         \
    X(E_ACCESSDENIED, 0x80070005u)                                       \
    X(E_OUTOFMEMORY, 0x8007000Eu)                                        \
    X(E_INVALIDARG, 0x80070057u)                                         \
    X(CLASS_E_NOAGGREGATION, 0x80040110u)                                \
    X(CLASS_E_CLASSNOTAVAILABLE, 0x80040111u)                            \
    X(REGDB_E_CLASSNOTREG, 0x80040154u)                                  \
    X(REGDB_E_WRITEREGDB, 0x80040151u)                                   \
    X(CO_E_DLLNOTFOUND, 0x800401F8u)                                     \
    X(CO_E_ERRORINDLL, 0x800401F9u)                                      \
    X(DISP_E_MEMBERNOTFOUND, 0x80020003u)                                \
    X(DISP_E_PARAMNOTFOUND, 0x80020004u)  /* argument left out */        \
    X(DISP_E_TYPEMISMATCH, 0x80020005u)                                  \
    X(DISP_E_OVERFLOW, 0x8002000Au)                                      \
    X(DISP_E_BADINDEX, 0x8002000Bu)                                      \
    X(DISP_E_BADVARTYPE, 0x80020008u)

#define DDPLATFORM_DECLARE_CODE(name, value) inline constexpr HRESULT name = static_cast<HRESULT>(value);
DDPLATFORM_RESULT_CODES(DDPLATFORM_DECLARE_CODE)
#undef DDPLATFORM_DECLARE_CODE

// The runtime's error for calling a member through a variable that holds no object.
inline constexpr HRESULT E_OBJECT_NOT_SET = E_POINTER;

// "E_NOINTERFACE", or "0x8004ABCD" for a code without a name.
DDPLATFORM_API std::string hresultName(HRESULT hr);

// ---------------------------------------------------------------------------------------------
// GUID
// ---------------------------------------------------------------------------------------------
struct GUID {
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::uint8_t Data4[8] = {};

    friend constexpr bool operator==(const GUID& a, const GUID& b) {
        if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
        for (int i = 0; i < 8; ++i)
            if (a.Data4[i] != b.Data4[i]) return false;
        return true;
    }
    friend constexpr bool operator<(const GUID& a, const GUID& b) {
        if (a.Data1 != b.Data1) return a.Data1 < b.Data1;
        if (a.Data2 != b.Data2) return a.Data2 < b.Data2;
        if (a.Data3 != b.Data3) return a.Data3 < b.Data3;
        for (int i = 0; i < 8; ++i)
            if (a.Data4[i] != b.Data4[i]) return a.Data4[i] < b.Data4[i];
        return false;
    }
};
using IID = GUID;
using CLSID = GUID;
using REFIID = const GUID&;
using REFCLSID = const GUID&;

namespace platform::detail {
constexpr std::uint32_t hexDigit(char c) {
    return c >= '0' && c <= '9'   ? std::uint32_t(c - '0')
           : c >= 'a' && c <= 'f' ? std::uint32_t(c - 'a' + 10)
           : c >= 'A' && c <= 'F' ? std::uint32_t(c - 'A' + 10)
                                  : throw "bad hex digit in GUID";
}
constexpr std::uint32_t hexField(const char* s, int digits) {
    std::uint32_t v = 0;
    for (int i = 0; i < digits; ++i) v = v * 16 + hexDigit(s[i]);
    return v;
}
}  // namespace platform::detail

// "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx", checked at compile time.
consteval GUID makeGuid(const char (&s)[37]) {
    using platform::detail::hexField;
    if (s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-') throw "bad GUID layout";
    GUID g;
    g.Data1 = hexField(s, 8);
    g.Data2 = static_cast<std::uint16_t>(hexField(s + 9, 4));
    g.Data3 = static_cast<std::uint16_t>(hexField(s + 14, 4));
    g.Data4[0] = static_cast<std::uint8_t>(hexField(s + 19, 2));
    g.Data4[1] = static_cast<std::uint8_t>(hexField(s + 21, 2));
    for (int i = 0; i < 6; ++i) g.Data4[2 + i] = static_cast<std::uint8_t>(hexField(s + 24 + 2 * i, 2));
    return g;
}

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
DDPLATFORM_API std::string guidToString(const GUID& g);
// Accepts the form above, with or without braces; false when malformed.
DDPLATFORM_API bool guidFromString(std::string_view text, GUID& out);

// Every interface carries its identifier as `iid`; uuidof<T>() reads it.
template <class T>
constexpr const GUID& uuidof() {
    return T::iid;
}

// ---------------------------------------------------------------------------------------------
// IUnknown, IDispatch
// ---------------------------------------------------------------------------------------------
struct IUnknown {
    static constexpr GUID iid = makeGuid("00000000-0000-0000-c000-000000000046");
    virtual HRESULT QueryInterface(REFIID riid, void** ppv) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

    template <class T>
    HRESULT QueryInterface(T** pp) {
        return QueryInterface(uuidof<T>(), reinterpret_cast<void**>(pp));
    }

protected:
    ~IUnknown() = default;
};

struct VARIANT;
struct DISPPARAMS;
struct EXCEPINFO;

// Name lookup and invoke belong to the platform; objects here may answer E_NOTIMPL.
struct IDispatch : IUnknown {
    static constexpr GUID iid = makeGuid("00020400-0000-0000-c000-000000000046");
    virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
    virtual HRESULT GetTypeInfo(UINT index, LCID lcid, void** typeInfo) = 0;
    virtual HRESULT GetIDsOfNames(REFIID riid, OLECHAR** names, UINT count, LCID lcid, DISPID* ids) = 0;
    virtual HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* excepInfo, UINT* argErr) = 0;

protected:
    ~IDispatch() = default;
};

// The IUnknown of an object that offers the interface `Face` and the interfaces `Face` derives from that
// are listed in `Bases`: counted references, deleted at the last Release. A class whose destructor is
// private makes this its friend.
template <class Derived, class Face, class... Bases>
class RefCounted : public Face {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (riid != IUnknown::iid && riid != Face::iid && ((riid != Bases::iid) && ...)) return E_NOINTERFACE;
        *ppv = static_cast<Face*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        ULONG n = --refs_;
        if (n == 0) delete static_cast<Derived*>(this);
        return n;
    }

protected:
    explicit RefCounted(ULONG refs = 0) : refs_(refs) {}
    ~RefCounted() = default;
    ULONG refs() const { return refs_; }

private:
    std::atomic<ULONG> refs_;
};

// ---------------------------------------------------------------------------------------------
// BSTR: length-prefixed UTF-16. A null BSTR and an empty one are different values.
// ---------------------------------------------------------------------------------------------
DDPLATFORM_API BSTR SysAllocString(const OLECHAR* text);                    // null in -> null out
DDPLATFORM_API BSTR SysAllocStringLen(const OLECHAR* text, UINT length);    // text may be null: zero-filled
DDPLATFORM_API void SysFreeString(BSTR s);                                   // null is fine
DDPLATFORM_API UINT SysStringLen(BSTR s);                                    // 0 for null
DDPLATFORM_API UINT SysStringByteLen(BSTR s);

// A BSTR literal in static storage: same layout as an allocated one, never freed.
// An [in] string is never freed by the callee, so the package can pass these directly.
template <std::size_t N>
struct StaticBstr {
    alignas(4) std::uint32_t byteLength;
    OLECHAR text[N];

    consteval StaticBstr(const char16_t (&s)[N]) : byteLength(static_cast<std::uint32_t>((N - 1) * 2)), text{} {
        for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
    }
    // The callee takes [in] strings as BSTR; it never writes through them.
    BSTR get() const { return const_cast<BSTR>(text); }
    operator BSTR() const { return get(); }
    std::u16string_view view() const { return {text, N - 1}; }
};

// Text of a BSTR as a view (empty for null).
inline std::u16string_view bstrView(BSTR s) { return s ? std::u16string_view(s, SysStringLen(s)) : std::u16string_view(); }
// UTF-16 <-> UTF-8 for tools and traces.
DDPLATFORM_API std::string toUtf8(std::u16string_view text);
DDPLATFORM_API std::u16string fromUtf8(std::string_view text);

// Owning BSTR holder.
class Bstr {
public:
    Bstr() = default;
    explicit Bstr(const OLECHAR* text) : s_(text ? SysAllocString(text) : nullptr) {}
    explicit Bstr(std::u16string_view text) : s_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
    Bstr(const Bstr& o) : s_(o.s_ ? SysAllocStringLen(o.s_, SysStringLen(o.s_)) : nullptr) {}
    Bstr(Bstr&& o) noexcept : s_(std::exchange(o.s_, nullptr)) {}
    Bstr& operator=(Bstr o) noexcept {
        std::swap(s_, o.s_);
        return *this;
    }
    ~Bstr() { SysFreeString(s_); }

    BSTR get() const { return s_; }
    BSTR* operator&() { return reset(), &s_; }  // for out-parameters: must be empty first
    BSTR detach() { return std::exchange(s_, nullptr); }
    void attach(BSTR s) {
        SysFreeString(s_);
        s_ = s;
    }
    void reset() { attach(nullptr); }
    bool isNull() const { return s_ == nullptr; }
    std::u16string_view view() const { return bstrView(s_); }
    std::string utf8() const { return toUtf8(view()); }

private:
    BSTR s_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// SAFEARRAY-lite: one dimension, elements of one fixed-size type.
// ---------------------------------------------------------------------------------------------
struct SAFEARRAY {
    VARTYPE vt = 0;          // element type (VT_I4 for the arrays the contract uses)
    LONG lowerBound = 0;
    ULONG count = 0;
    void* data = nullptr;
};
DDPLATFORM_API SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG count);  // VT_I2, VT_I4, VT_UI1, VT_R4, VT_R8
DDPLATFORM_API HRESULT SafeArrayDestroy(SAFEARRAY* array);
DDPLATFORM_API HRESULT SafeArrayCopy(const SAFEARRAY* array, SAFEARRAY** out);

// ---------------------------------------------------------------------------------------------
// VARIANT
// ---------------------------------------------------------------------------------------------
enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_UI1 = 17,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    VT_TYPEMASK = 0x0FFF,
};

struct VARIANT {
    VARTYPE vt;
    WORD reserved1, reserved2, reserved3;
    union {
        SHORT iVal;
        LONG lVal;
        FLOAT fltVal;
        DOUBLE dblVal;
        DOUBLE date;
        VARIANT_BOOL boolVal;
        BYTE bVal;
        HRESULT scode;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        SAFEARRAY* parray;
        SHORT* piVal;
        LONG* plVal;
        FLOAT* pfltVal;
        DOUBLE* pdblVal;
        VARIANT_BOOL* pboolVal;
        BYTE* pbVal;
        BSTR* pbstrVal;
        IUnknown** ppunkVal;
        IDispatch** ppdispVal;
        SAFEARRAY** pparray;
        VARIANT* pvarVal;
    };
};
using VARIANTARG = VARIANT;

DDPLATFORM_API void VariantInit(VARIANT* v);
DDPLATFORM_API HRESULT VariantClear(VARIANT* v);                       // frees what it owns, leaves VT_EMPTY
DDPLATFORM_API HRESULT VariantCopy(VARIANT* dest, const VARIANT* src);  // deep copy; by-ref forms copy the pointer
DDPLATFORM_API HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* src);  // follows one by-ref level

// Numbers in conditions; both follow one by-reference level, as VariantCopyInd does.
// VarNumber: the value of a numeric kind (I2, I4, R4, R8, UI1; a Boolean is -1 or 0, Empty is 0); S_FALSE
// (and 0) for Null; DISP_E_TYPEMISMATCH for a value that cannot be read as a number (a text, an object,
// an array, an error code, a date).
DDPLATFORM_API HRESULT VarNumber(const VARIANT* value, DOUBLE* result);
// VarEqualsNumber: the equality test of a value with a numeric constant. A value that cannot be read as
// a number, Null included, is not equal; only a malformed value (bad type, null reference) is an error.
DDPLATFORM_API HRESULT VarEqualsNumber(const VARIANT* value, DOUBLE number, VARIANT_BOOL* result);

// Owning VARIANT with typed constructors.
class Variant {
public:
    Variant() { VariantInit(&v_); }
    Variant(const Variant& o) : Variant() { VariantCopy(&v_, &o.v_); }
    Variant(Variant&& o) noexcept : v_(o.v_) { VariantInit(&o.v_); }
    Variant& operator=(const Variant& o) {
        if (this != std::addressof(o)) VariantCopy(&v_, &o.v_);
        return *this;
    }
    Variant& operator=(Variant&& o) noexcept {
        if (this != std::addressof(o)) {
            VariantClear(&v_);
            v_ = o.v_;
            VariantInit(&o.v_);
        }
        return *this;
    }
    ~Variant() { VariantClear(&v_); }

    static Variant i2(SHORT x) { return make(VT_I2, [&](VARIANT& v) { v.iVal = x; }); }
    static Variant i4(LONG x) { return make(VT_I4, [&](VARIANT& v) { v.lVal = x; }); }
    static Variant r4(FLOAT x) { return make(VT_R4, [&](VARIANT& v) { v.fltVal = x; }); }
    static Variant r8(DOUBLE x) { return make(VT_R8, [&](VARIANT& v) { v.dblVal = x; }); }
    static Variant ui1(BYTE x) { return make(VT_UI1, [&](VARIANT& v) { v.bVal = x; }); }
    static Variant boolean(bool x) { return make(VT_BOOL, [&](VARIANT& v) { v.boolVal = x ? VARIANT_TRUE : VARIANT_FALSE; }); }
    static Variant null() { return make(VT_NULL, [](VARIANT&) {}); }
    static Variant str(std::u16string_view s) {
        return make(VT_BSTR, [&](VARIANT& v) { v.bstrVal = SysAllocStringLen(s.data(), static_cast<UINT>(s.size())); });
    }
    static Variant dispatch(IDispatch* p) {
        if (p) p->AddRef();
        return make(VT_DISPATCH, [&](VARIANT& v) { v.pdispVal = p; });
    }
    static Variant unknown(IUnknown* p) {
        if (p) p->AddRef();
        return make(VT_UNKNOWN, [&](VARIANT& v) { v.punkVal = p; });
    }

    VARTYPE type() const { return v_.vt; }
    VARIANT* get() { return &v_; }
    const VARIANT* get() const { return &v_; }
    VARIANT* operator&() { return VariantClear(&v_), &v_; }  // for out-parameters
    VARIANT& raw() { return v_; }
    const VARIANT& raw() const { return v_; }

private:
    template <class F>
    static Variant make(VARTYPE vt, F&& fill) {
        Variant r;
        r.v_.vt = vt;
        fill(r.v_);
        return r;
    }
    VARIANT v_;
};

// ---------------------------------------------------------------------------------------------
// ComPtr
// ---------------------------------------------------------------------------------------------
template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    ComPtr(T* p) : p_(p) {  // takes a new reference
        if (p_) p_->AddRef();
    }
    ComPtr(const ComPtr& o) : ComPtr(o.p_) {}
    ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    ComPtr(const ComPtr<U>& o) : ComPtr(static_cast<T*>(o.get())) {}
    ComPtr& operator=(ComPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    ~ComPtr() { reset(); }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // For out-parameters: the pointer must be empty, so nothing leaks.
    T** operator&() {
        if (p_) std::abort();
        return &p_;
    }
    T** put() { return &*this; }
    void reset() {
        if (p_) std::exchange(p_, nullptr)->Release();
    }
    void attach(T* p) {
        reset();
        p_ = p;
    }
    T* detach() { return std::exchange(p_, nullptr); }
    // Hands out a new reference.
    HRESULT copyTo(T** out) const {
        if (!out) return E_POINTER;
        *out = p_;
        if (p_) p_->AddRef();
        return S_OK;
    }
    // QueryInterface into another smart pointer.
    template <class U>
    HRESULT as(ComPtr<U>& out) const {
        out.reset();
        if (!p_) return E_OBJECT_NOT_SET;
        return p_->QueryInterface(uuidof<U>(), reinterpret_cast<void**>(&out));
    }

    friend bool operator==(const ComPtr& a, const ComPtr& b) { return a.p_ == b.p_; }
    friend bool operator==(const ComPtr& a, std::nullptr_t) { return a.p_ == nullptr; }

private:
    T* p_ = nullptr;
};
