/*
 * Registers the two method-model host classes with the platform's class registry and implements
 * their interface members. Each interface member records a host call through HOST_CALL before it
 * checks or stores anything. DDCharArray keeps its length and its text apart, so an item read is
 * bounded by the length and pads with 0 past the text.
 */
#include "hostlib/methods.h"

#include <algorithm>

#include "hostlib/items.h"

namespace hostlib {

namespace {

// This is the factory handed to the registry for each class. It builds a T through
// createHostObject, so a creation is counted and traced like any other host call, and it runs that
// inside guarded.
template <class T>
HRESULT create(REFIID riid, void** ppv) {
    return guarded([&] { return createHostObject<T>(riid, ppv); });
}

}  // namespace

void registerMethodClasses() {
    CoRegisterClass(CLSID_DDMethod, DDMethod::className, create<DDMethod>);
    CoRegisterClass(CLSID_DDCharArray, DDCharArray::className, create<DDCharArray>);
}

// --- DDMethod ---

HRESULT DDMethod::put_Label(BSTR Label) {
    HOST_CALL("put_Label", Label);
    return setText(label_, Label);
}

HRESULT DDMethod::put_Help(BSTR Help) {
    HOST_CALL("put_Help", Help);
    return setText(help_, Help);
}

HRESULT DDMethod::put_Validity(VARIANT_BOOL Validity) {
    HOST_CALL("put_Validity", Bool{Validity});
    // Any nonzero VARIANT_BOOL counts as true, not only VARIANT_TRUE.
    validity_ = Validity != VARIANT_FALSE;
    return S_OK;
}

// --- DDCharArray ---

HRESULT DDCharArray::put_Length(LONG Length) {
    HOST_CALL("put_Length", Length);
    // A negative length is refused and the previous length stays.
    if (Length < 0) return E_INVALIDARG;
    length_ = Length;
    return S_OK;
}

HRESULT DDCharArray::get_Text(BSTR* result) {
    HOST_CALL("get_Text");
    if (!result) return E_POINTER;
    *result = SysAllocStringLen(text_.data(), static_cast<UINT>(text_.size()));
    // A null result is taken as an allocation failure.
    if (!*result) return E_OUTOFMEMORY;
    call_.result(*result);
    return S_OK;
}

HRESULT DDCharArray::put_Text(BSTR Text) {
    HOST_CALL("put_Text", Text);
    return guarded([&] {
        text_.assign(bstrView(Text));
        return S_OK;
    });
}

HRESULT DDCharArray::get_Item(LONG Index, BYTE* result) {
    HOST_CALL("get_Item", Index);
    if (!result) return E_POINTER;
    // The bound is length_, not the text's size. An index inside the length but past the text
    // reads 0 through element.
    if (Index < 0 || Index >= length_) return DISP_E_BADINDEX;
    *result = element(Index);
    call_.result(*result);
    return S_OK;
}

BYTE DDCharArray::element(LONG i) const {
    if (i < 0 || i >= length_ || static_cast<std::size_t>(i) >= text_.size()) return 0;
    return static_cast<BYTE>(text_[static_cast<std::size_t>(i)] & 0xFF);
}

void DDCharArray::fill(const std::vector<BYTE>& bytes) {
    // Replaces the text with length_ NULs, then copies at most that many bytes. With length 4, {7}
    // gives 7,0,0,0 and {1,2,3,4,5,6} gives 1,2,3,4.
    text_.assign(static_cast<std::size_t>(length_), u'\0');
    const std::size_t n = std::min(bytes.size(), text_.size());
    for (std::size_t i = 0; i < n; ++i) text_[i] = bytes[i];
}

}  // namespace hostlib
