/*
 * Registers the three menu classes and implements their members: a menu holds an item list and a
 * label, the list takes menu items by position, and a menu item holds a reference and two
 * qualifier flags.
 */
#include "hostlib/menus.h"

#include "hostlib/items.h"

namespace hostlib {

namespace {

template <class T>
HRESULT create(REFIID riid, void** ppv) {
    // Unlike registerHostClass, the factory runs inside guarded, so an exception during creation
    // becomes an HRESULT.
    return guarded([&] { return createHostObject<T>(riid, ppv); });
}

}  // namespace

void registerMenuClasses() {
    CoRegisterClass(CLSID_DDMenu, DDMenu::className, create<DDMenu>);
    CoRegisterClass(CLSID_DDMenuItemList, DDMenuItemList::className, create<DDMenuItemList>);
    CoRegisterClass(CLSID_DDMenuItem, DDMenuItem::className, create<DDMenuItem>);
}

// --- DDMenu ---

HRESULT DDMenu::get_Items(IDDMenuItemList** result) {
    HOST_CALL("get_Items");
    if (!result) return E_POINTER;
    *result = items_.get();
    if (*result) (*result)->AddRef();
    call_.result(static_cast<IUnknown*>(*result));
    return S_OK;
}

HRESULT DDMenu::putref_Items(IDDMenuItemList* Items) {
    HOST_CALL("putref_Items", Items);
    // A null list is accepted and clears the slot.
    items_ = ComPtr<IDDMenuItemList>(Items);
    return S_OK;
}

HRESULT DDMenu::put_Label(BSTR Label) {
    HOST_CALL("put_Label", Label);
    // A failed copy keeps the old label; a null label is kept as a null Bstr, distinct from a
    // label never set.
    return setText(label_, Label);
}

// --- DDMenuItemList ---

HRESULT DDMenuItemList::Add(IDDMenuItem** Item, LONG* Before, LONG* After) {
    HOST_CALL("Add", Item, Before, After);
    if (!Item) return E_POINTER;
    return insertAt(items_, *Item, Before, After);
}

// --- DDMenuItem ---

HRESULT DDMenuItem::putref_Reference(IDDItemReference* Reference) {
    HOST_CALL("putref_Reference", Reference);
    // Unlike ItemBase::putref_Reference, null is accepted here and clears the reference.
    reference_ = ComPtr<IDDItemReference>(Reference);
    return S_OK;
}

HRESULT DDMenuItem::put_Qualifier(LONG* Index, VARIANT_BOOL Value) {
    HOST_CALL("put_Qualifier", Index, Bool{Value});
    if (!Index) return E_POINTER;
    // Valid indexes are 0 and 1; -1 or 2 give DISP_E_BADINDEX and leave both flags unchanged. Any
    // value other than VARIANT_FALSE is stored as true.
    if (*Index < 0 || *Index >= qualifierCount) return DISP_E_BADINDEX;
    qualifiers_[static_cast<std::size_t>(*Index)] = Value != VARIANT_FALSE;
    return S_OK;
}

}  // namespace hostlib
