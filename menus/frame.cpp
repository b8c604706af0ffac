#include "menus/frame.h"

#include <cmath>

#include "package/resolve.h"

namespace dd::menu {

IDDMenu* Frame::compute(const Menu& m) {
    if (m.labelRule)
        m.labelRule(*this);
    else if (m.label)
        label(m.label);
    newList();
    for (const Entry& e : m.entries)
        if (!e.when || e.when(*this)) add(e);
    return obj();
}

void Frame::label(Text t) { hr(obj()->put_Label(arg(t))); }

void Frame::newList() {
    ComPtr<IDDMenuItemList> list = create<IDDMenuItemList>(CLSID_DDMenuItemList);
    hr(obj()->putref_Items(list.get()));
}

void Frame::add(const Entry& e) {
    ComPtr<IDDMenuItem> item = create<IDDMenuItem>(CLSID_DDMenuItem);
    ComPtr<IDDItemReference> reference = newReference(arg(e.name), e.kind);
    hr(item->putref_Reference(reference.get()));
    if (e.qualifiers & DisplayValue) {
        LONG index = DDMenuItemQualifier_DisplayValue;
        hr(item->put_Qualifier(&index, VARIANT_TRUE));
    }
    if (e.qualifiers & ReadOnly) {
        LONG index = DDMenuItemQualifier_ReadOnly;
        hr(item->put_Qualifier(&index, VARIANT_TRUE));
    }
    ComPtr<IDDMenuItemList> list;
    hr(obj()->get_Items(&list));
    IDDMenuItem* entry = item.get();
    LONG before = 0;
    LONG after = 0;
    hr(need(list)->Add(&entry, &before, &after));
}

LONG Frame::valueOf(Text name) { return integerOf(currentValue(kernel_, name).raw()); }

LONG integerOf(const VARIANT& v) {
    Variant plain;
    hr(VariantCopyInd(plain.get(), &v));
    const VARIANT& p = plain.raw();
    const auto real = [](double x) -> LONG {
        const double r = std::nearbyint(x);  // to nearest, ties to even
        if (!(r >= -2147483648.0 && r <= 2147483647.0)) fail(DISP_E_OVERFLOW);
        return static_cast<LONG>(r);
    };
    switch (p.vt) {
        case VT_EMPTY:
            return 0;
        case VT_I2:
            return p.iVal;
        case VT_I4:
            return p.lVal;
        case VT_UI1:
            return p.bVal;
        case VT_BOOL:
            return p.boolVal;
        case VT_R4:
            return real(p.fltVal);
        case VT_R8:
            return real(p.dblVal);
        default:
            fail(DISP_E_TYPEMISMATCH);
    }
}

}  // namespace dd::menu
