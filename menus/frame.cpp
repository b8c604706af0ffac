/*
 * Implements the interpreter behind every row. compute applies the label rule if one is given,
 * else the plain label, else none. It then installs a fresh item list on Obj and appends each
 * entry whose condition passes, in row order. add turns one entry into a host item with its
 * reference and any qualifiers.
 */
#include "menus/frame.h"


#include "package/resolve.h"

namespace dd::menu {

IDDMenu* Frame::compute(const Menu& m) {
    if (m.labelRule)
        m.labelRule(*this);
    else if (m.label)
        label(m.label);
    // Must run before add, which fetches Obj.Items on every call and appends to the list installed
    // here.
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
    // Each qualifier bit becomes its own put_Qualifier call, so DisplayValue | ReadOnly sets both.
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

LONG Frame::valueOf(Text name) { return currentInteger(kernel_, name); }

LONG Frame::equals(Text name, SHORT constant) { return currentEquals(kernel_, name, constant) ? -1 : 0; }


}  // namespace dd::menu
