// Result-code names, GUID text, BSTR, UTF-8 conversion, SAFEARRAY-lite and VARIANT.
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

#include "platform/com.h"

// ---------------------------------------------------------------------------------------------
// Result codes
// ---------------------------------------------------------------------------------------------
std::string hresultName(HRESULT hr) {
    try {
        // Each code listed in DDPLATFORM_RESULT_CODES becomes a case that returns its name. Any
        // other code falls through to hex text.
        switch (static_cast<std::uint32_t>(hr)) {
#define DDPLATFORM_CODE_NAME(name, value) \
    case value:                           \
        return #name;
            DDPLATFORM_RESULT_CODES(DDPLATFORM_CODE_NAME)
#undef DDPLATFORM_CODE_NAME
            default:
                break;
        }
        // "0x", eight hex digits and the terminator need 11 bytes, so 16 is enough. An unlisted
        // code 0x12345678 comes out as "0x12345678".
        char buf[16];
        std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(hr));
        return buf;
    } catch (...) {
        return {};
    }
}

// ---------------------------------------------------------------------------------------------
// GUID
// ---------------------------------------------------------------------------------------------
std::string guidToString(const GUID& g) {
    char buf[40];
    // The braced form is 38 characters plus the terminator, which fits the 40-byte buffer. Digits
    // are written in upper case.
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", static_cast<unsigned>(g.Data1),
                  unsigned(g.Data2), unsigned(g.Data3), unsigned(g.Data4[0]), unsigned(g.Data4[1]), unsigned(g.Data4[2]),
                  unsigned(g.Data4[3]), unsigned(g.Data4[4]), unsigned(g.Data4[5]), unsigned(g.Data4[6]),
                  unsigned(g.Data4[7]));
    try {
        return buf;
    } catch (...) {
        return {};
    }
}

namespace {
// Returns -1 for a non-hex character so that hexRun can reject it.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
// Reads exactly digits characters from pos, most significant first. The caller must keep them in
// range, and at most eight fit in the 32-bit result.
bool hexRun(std::string_view s, std::size_t pos, int digits, std::uint32_t& out) {
    out = 0;
    for (int i = 0; i < digits; ++i) {
        int d = hexValue(s[pos + static_cast<std::size_t>(i)]);
        if (d < 0) return false;
        out = out * 16 + static_cast<std::uint32_t>(d);
    }
    return true;
}
}  // namespace

bool guidFromString(std::string_view text, GUID& out) {
    // Braces are optional. A 38-character text must be braced and is trimmed to its inner 36
    // characters.
    if (text.size() == 38) {
        if (text.front() != '{' || text.back() != '}') return false;
        text = text.substr(1, 36);
    }
    if (text.size() != 36) return false;
    // Hyphens must sit at the fixed offsets of the 8-4-4-4-12 layout, and hexRun reads the groups
    // between them.
    if (text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') return false;
    // Fields are built in a local so that out is written only after every group has parsed.
    GUID g;
    std::uint32_t v = 0;
    if (!hexRun(text, 0, 8, v)) return false;
    g.Data1 = v;
    if (!hexRun(text, 9, 4, v)) return false;
    g.Data2 = static_cast<std::uint16_t>(v);
    if (!hexRun(text, 14, 4, v)) return false;
    g.Data3 = static_cast<std::uint16_t>(v);
    // The fourth group's four digits fill the first two bytes of Data4, and the last group's
    // twelve digits fill the other six.
    for (int i = 0; i < 2; ++i) {
        if (!hexRun(text, 19 + 2 * static_cast<std::size_t>(i), 2, v)) return false;
        g.Data4[i] = static_cast<std::uint8_t>(v);
    }
    for (int i = 0; i < 6; ++i) {
        if (!hexRun(text, 24 + 2 * static_cast<std::size_t>(i), 2, v)) return false;
        g.Data4[2 + i] = static_cast<std::uint8_t>(v);
    }
    out = g;
    return true;
}

// ---------------------------------------------------------------------------------------------
// BSTR: [uint32 byte length][text][NUL], the pointer at the text.
// ---------------------------------------------------------------------------------------------
namespace {
constexpr std::size_t kPrefix = sizeof(std::uint32_t);
// The limit keeps prefix, text and terminator within a 32-bit byte count, so the later cast of the
// byte length never truncates.
constexpr UINT kMaxLength = (std::numeric_limits<std::uint32_t>::max() - kPrefix - sizeof(OLECHAR)) / sizeof(OLECHAR);
}  // namespace

BSTR SysAllocString(const OLECHAR* text) {
    // Null text gives a null result, not an empty string.
    if (!text) return nullptr;
    std::size_t n = 0;
    while (text[n]) ++n;
    if (n > kMaxLength) return nullptr;
    return SysAllocStringLen(text, static_cast<UINT>(n));
}

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
    // A length over the limit fails with null, the same as an allocation failure.
    if (length > kMaxLength) return nullptr;
    const std::size_t bytes = std::size_t(length) * sizeof(OLECHAR);
    auto* block = static_cast<unsigned char*>(std::malloc(kPrefix + bytes + sizeof(OLECHAR)));
    if (!block) return nullptr;
    const auto byteLength = static_cast<std::uint32_t>(bytes);
    // The length is stored with memcpy, so the prefix needs no particular alignment.
    std::memcpy(block, &byteLength, kPrefix);
    auto* s = reinterpret_cast<OLECHAR*>(block + kPrefix);
    // With null text, a nonzero length gives that many zero units. Exactly length units are
    // copied, so the text may hold embedded NULs.
    if (text && length)
        std::memcpy(s, text, bytes);
    else if (length)
        std::memset(s, 0, bytes);
    // The terminator is always written, so the result is NUL-terminated even when its length
    // counts embedded NULs.
    s[length] = 0;
    return s;
}

void SysFreeString(BSTR s) {
    // Only a pointer from SysAllocStringLen may be passed, since the block starts kPrefix bytes
    // before the text.
    if (s) std::free(reinterpret_cast<unsigned char*>(s) - kPrefix);
}

UINT SysStringByteLen(BSTR s) {
    if (!s) return 0;
    std::uint32_t byteLength = 0;
    std::memcpy(&byteLength, reinterpret_cast<const unsigned char*>(s) - kPrefix, kPrefix);
    return byteLength;
}

// Example: a stored byte length of 10 gives 5 units.
UINT SysStringLen(BSTR s) { return SysStringByteLen(s) / sizeof(OLECHAR); }

// ---------------------------------------------------------------------------------------------
// UTF-16 <-> UTF-8. Unpaired surrogates and malformed UTF-8 become U+FFFD.
// ---------------------------------------------------------------------------------------------
namespace {
constexpr char32_t kReplacement = 0xFFFD;

void appendUtf8(std::string& out, char32_t c) {
    // Callers pass only scalar values up to U+10FFFF or the replacement, so at most four bytes are
    // written. For U+00E9, 0xE9 >> 6 is 3 and 0xE9 & 0x3F is 0x29, giving C3 A9.
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void appendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        // Example: U+1F600 minus 0x10000 is 0xF600, whose top ten bits 0x3D and low ten bits 0x200
        // give the pair D83D DE00.
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
}
}  // namespace

std::string toUtf8(std::u16string_view text) {
    try {
        std::string out;
        // The reserve is a lower bound, because each unit yields at least one byte.
        out.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            char32_t c = text[i];
            // A high surrogate pairs only with a low one right after it. D83D DE00 gives 0x10000 +
            // 0xF400 + 0x200 = U+1F600, and i then skips the low half.
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
                ++i;
            } else if (c >= 0xD800 && c <= 0xDFFF) {
                c = kReplacement;
            }
            appendUtf8(out, c);
        }
        return out;
    } catch (...) {
        return {};
    }
}

std::u16string fromUtf8(std::string_view text) {
    try {
        std::u16string out;
        out.reserve(text.size());
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
        std::size_t i = 0;
        while (i < text.size()) {
            const unsigned char b = byte(i);
            // ASCII bytes map one to one.
            if (b < 0x80) {
                out += static_cast<char16_t>(b);
                ++i;
                continue;
            }
            // Lead byte: number of continuation bytes and the allowed range of the first one.
            int more = 0;
            unsigned char lo = 0x80, hi = 0xBF;
            char32_t c = 0;
            // C0 and C1 are excluded because they could only start overlong two-byte forms.
            if (b >= 0xC2 && b <= 0xDF) {
                more = 1;
                c = b & 0x1F;
            } else if (b >= 0xE0 && b <= 0xEF) {
                more = 2;
                c = b & 0x0F;
                if (b == 0xE0) lo = 0xA0;  // no overlong forms
                if (b == 0xED) hi = 0x9F;  // no encoded surrogates
            } else if (b >= 0xF0 && b <= 0xF4) {
                more = 3;
                c = b & 0x07;
                if (b == 0xF0) lo = 0x90;
                if (b == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
            } else {
                out += static_cast<char16_t>(kReplacement);
                ++i;
                continue;
            }
            std::size_t j = i + 1;
            bool ok = true;
            for (int k = 0; k < more; ++k, ++j) {
                if (j >= text.size()) {
                    ok = false;
                    break;
                }
                const unsigned char t = byte(j);
                // Only the first continuation byte has the narrowed range, and later ones must lie
                // in 80 to BF.
                if (t < (k == 0 ? lo : 0x80) || t > (k == 0 ? hi : 0xBF)) {
                    ok = false;
                    break;
                }
                c = (c << 6) | (t & 0x3F);
            }
            // A broken sequence gives one replacement for its valid prefix.
            appendUtf16(out, ok ? c : kReplacement);
            // On failure j stops at the offending byte, which is read again as a new lead. For E2
            // 82 41 the output is one replacement followed by 'A'. At a truncated end, j equals
            // the size.
            i = j;
        }
        return out;
    } catch (...) {
        return {};
    }
}

// ---------------------------------------------------------------------------------------------
// SAFEARRAY-lite
// ---------------------------------------------------------------------------------------------
namespace {
// Zero marks a type that cannot be an array element here.
std::size_t elementSize(VARTYPE vt) {
    switch (vt) {
        case VT_I2: return sizeof(SHORT);
        case VT_I4: return sizeof(LONG);
        case VT_UI1: return sizeof(BYTE);
        case VT_R4: return sizeof(FLOAT);
        case VT_R8: return sizeof(DOUBLE);
        default: return 0;
    }
}
}  // namespace

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG count) {
    const std::size_t size = elementSize(vt);
    // Unsupported element types fail with null, as does any count whose byte size would exceed
    // size_t.
    if (!size || count > std::numeric_limits<std::size_t>::max() / size) return nullptr;
    auto* a = new (std::nothrow) SAFEARRAY;
    if (!a) return nullptr;
    a->vt = vt;
    a->lowerBound = lowerBound;
    a->count = count;
    if (count) {
        // calloc zero-fills the elements.
        a->data = std::calloc(count, size);
        if (!a->data) {
            delete a;
            return nullptr;
        }
    }
    return a;
}

HRESULT SafeArrayDestroy(SAFEARRAY* array) {
    // A null array is accepted as a no-op.
    if (!array) return S_OK;
    std::free(array->data);
    delete array;
    return S_OK;
}

HRESULT SafeArrayCopy(const SAFEARRAY* array, SAFEARRAY** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // A null source yields a null copy and S_OK.
    if (!array) return S_OK;
    const std::size_t size = elementSize(array->vt);
    if (!size) return DISP_E_BADVARTYPE;
    // A nonempty array without storage is rejected before anything is allocated.
    if (array->count && !array->data) return E_INVALIDARG;
    SAFEARRAY* copy = SafeArrayCreateVector(array->vt, array->lowerBound, array->count);
    if (!copy) return E_OUTOFMEMORY;
    // The copy has the same type, lower bound and count. The elements are plain numbers, so a byte
    // copy duplicates them.
    if (array->count) std::memcpy(copy->data, array->data, array->count * size);
    *out = copy;
    return S_OK;
}

// ---------------------------------------------------------------------------------------------
// VARIANT
// ---------------------------------------------------------------------------------------------
namespace {
// The untagged types a variant may hold directly.
bool isScalarType(VARTYPE t) {
    switch (t) {
        case VT_I2:
        case VT_I4:
        case VT_R4:
        case VT_R8:
        case VT_DATE:
        case VT_BSTR:
        case VT_DISPATCH:
        case VT_ERROR:
        case VT_BOOL:
        case VT_UNKNOWN:
        case VT_UI1:
            return true;
        default:
            return false;
    }
}

// The type tags this runtime knows.
bool isValidType(VARTYPE vt) {
    if (vt == VT_EMPTY || vt == VT_NULL) return true;
    const VARTYPE base = vt & VT_TYPEMASK;
    const VARTYPE flags = vt & ~VARTYPE(VT_TYPEMASK);
    // flags holds every bit outside VT_TYPEMASK, and any combination other than none, BYREF,
    // ARRAY, or ARRAY with BYREF makes the tag invalid.
    if (flags == 0) return isScalarType(base);
    if (flags == VT_BYREF) return isScalarType(base) || base == VT_VARIANT;
    // Arrays need a fixed-size numeric element type, so VT_ARRAY with VT_BSTR is rejected.
    if (flags == VT_ARRAY || flags == (VT_ARRAY | VT_BYREF)) return elementSize(base) != 0;
    return false;
}

// A copy of the value of src into dest (which owns nothing yet).
HRESULT copyValue(VARIANT& dest, const VARIANT& src) {
    // The struct copy takes every field. The cases below replace the borrowed string, interface or
    // by-value array with an owned one, while by-reference values keep sharing their pointer.
    dest = src;
    switch (src.vt) {
        case VT_BSTR:
            if (src.bstrVal) {
                dest.bstrVal = SysAllocStringLen(src.bstrVal, SysStringLen(src.bstrVal));
                // On failure dest is reset so that it owns nothing and the caller can drop it.
                if (!dest.bstrVal) return VariantInit(&dest), E_OUTOFMEMORY;
            }
            return S_OK;
        case VT_DISPATCH:
        case VT_UNKNOWN:
            if (src.punkVal) src.punkVal->AddRef();
            return S_OK;
        default:
            break;
    }
    // Only arrays held by value are deep copied. A by-reference array keeps the caller's pointer.
    if ((src.vt & (VT_ARRAY | VT_BYREF)) == VT_ARRAY) {
        dest.parray = nullptr;
        HRESULT hr = SafeArrayCopy(src.parray, &dest.parray);
        if (FAILED(hr)) VariantInit(&dest);
        return hr;
    }
    return S_OK;
}

// A value copy of what a by-reference variant points at.
HRESULT copyReferenced(VARIANT& dest, const VARIANT& src) {
    const VARTYPE base = src.vt & ~VARTYPE(VT_BYREF);
    // All pointer members share the union, so this one null check covers every referenced type.
    if (!src.pvarVal) return E_POINTER;
    if (base == VT_VARIANT) {
        const VARIANT& inner = *src.pvarVal;
        // A nested by-reference VARIANT is rejected, so at most one variant level is followed and
        // the recursion below ends after one step.
        if (inner.vt == (VT_BYREF | VT_VARIANT)) return E_INVALIDARG;
        if (!isValidType(inner.vt)) return DISP_E_BADVARTYPE;
        if (inner.vt & VT_BYREF) return copyReferenced(dest, inner);
        return copyValue(dest, inner);
    }
    // value borrows what src points at and is never cleared, because copyValue makes the owned
    // copy.
    VARIANT value;
    VariantInit(&value);
    value.vt = base;
    if (base & VT_ARRAY) {
        // A referenced array is read into value, which carries the plain array tag, so copyValue
        // deep-copies it.
        value.parray = *src.pparray;
    } else {
        switch (base) {
            case VT_I2: value.iVal = *src.piVal; break;
            case VT_I4: value.lVal = *src.plVal; break;
            case VT_R4: value.fltVal = *src.pfltVal; break;
            case VT_R8: value.dblVal = *src.pdblVal; break;
            case VT_DATE: value.date = *src.pdblVal; break;
            case VT_BSTR: value.bstrVal = *src.pbstrVal; break;
            case VT_DISPATCH: value.pdispVal = *src.ppdispVal; break;
            case VT_UNKNOWN: value.punkVal = *src.ppunkVal; break;
            case VT_ERROR: value.scode = *src.plVal; break;
            case VT_BOOL: value.boolVal = *src.pboolVal; break;
            case VT_UI1: value.bVal = *src.pbVal; break;
            default: return DISP_E_BADVARTYPE;
        }
    }
    return copyValue(dest, value);
}

// Replaces dest's value by a ready copy; dest's old value is released after the copy was made.
HRESULT store(VARIANT* dest, VARIANT& copy) {
    // If dest holds an unknown type, clearing fails, copy is released and dest keeps its old
    // contents.
    HRESULT hr = VariantClear(dest);
    if (FAILED(hr)) {
        VariantClear(&copy);
        return hr;
    }
    *dest = copy;
    return S_OK;
}
}  // namespace

void VariantInit(VARIANT* v) {
    if (!v) return;
    v->vt = VT_EMPTY;
    // A null pointer is ignored. The tag, the reserved fields and the value are all reset.
    v->reserved1 = v->reserved2 = v->reserved3 = 0;
    v->dblVal = 0;
}

HRESULT VariantClear(VARIANT* v) {
    if (!v) return E_INVALIDARG;
    // A variant with an unknown tag is left untouched and the error is reported.
    if (!isValidType(v->vt)) return DISP_E_BADVARTYPE;
    switch (v->vt) {
        case VT_BSTR:
            SysFreeString(v->bstrVal);
            break;
        case VT_DISPATCH:
        case VT_UNKNOWN:
            if (v->punkVal) v->punkVal->Release();
            break;
        default:
            // By-reference values are not owned, so they are only reset, while arrays held by
            // value are destroyed.
            if ((v->vt & (VT_ARRAY | VT_BYREF)) == VT_ARRAY) SafeArrayDestroy(v->parray);
            break;
    }
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* src) {
    if (!dest || !src) return E_INVALIDARG;
    // Copying a variant onto itself returns at once. Otherwise clearing dest would free the very
    // value being copied.
    if (dest == src) return S_OK;
    if (!isValidType(src->vt)) return DISP_E_BADVARTYPE;
    VARIANT copy;
    VariantInit(&copy);
    // The copy is complete before dest is touched, so a failure leaves dest as it was.
    HRESULT hr = copyValue(copy, *src);
    if (FAILED(hr)) return hr;
    return store(dest, copy);
}

HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* src) {
    if (!dest || !src) return E_INVALIDARG;
    // Plain values go through VariantCopy, and only by-reference values are dereferenced.
    if (!(src->vt & VT_BYREF)) return VariantCopy(dest, src);
    if (!isValidType(src->vt)) return DISP_E_BADVARTYPE;
    VARIANT copy;
    VariantInit(&copy);
    // The referenced value is copied before dest is cleared, so dest may be the same variant as
    // src, in which case its reference is replaced by the value.
    HRESULT hr = copyReferenced(copy, *src);
    if (FAILED(hr)) return hr;
    return store(dest, copy);
}

HRESULT VarNumber(const VARIANT* value, DOUBLE* result) {
    if (!value || !result) return E_INVALIDARG;
    *result = 0;
    VARIANT plain;
    VariantInit(&plain);
    // By-reference inputs are dereferenced first, so a reference to a number reads the same as the
    // number.
    HRESULT hr = VariantCopyInd(&plain, value);
    if (FAILED(hr)) return hr;
    switch (plain.vt) {
        // An empty value counts as 0 with S_OK and null as 0 with S_FALSE. Strings, dates and
        // other types give DISP_E_TYPEMISMATCH and leave the result at 0.
        case VT_EMPTY: break;
        case VT_NULL: hr = S_FALSE; break;
        case VT_I2: *result = plain.iVal; break;
        case VT_I4: *result = plain.lVal; break;
        case VT_R4: *result = plain.fltVal; break;
        case VT_R8: *result = plain.dblVal; break;
        case VT_UI1: *result = plain.bVal; break;
        // boolVal is taken as stored, not mapped to 0 or 1.
        case VT_BOOL: *result = plain.boolVal; break;
        default: hr = DISP_E_TYPEMISMATCH; break;
    }
    // Clearing releases anything the copy owned, such as a string or an interface from a
    // non-numeric value.
    VariantClear(&plain);
    return hr;
}

HRESULT VarEqualsNumber(const VARIANT* value, DOUBLE number, VARIANT_BOOL* result) {
    if (!result) return E_INVALIDARG;
    DOUBLE read = 0;
    const HRESULT hr = VarNumber(value, &read);
    // A type mismatch only makes the comparison false, and other failures are passed on.
    if (FAILED(hr) && hr != DISP_E_TYPEMISMATCH) return hr;
    *result = hr == S_OK && read == number ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}
