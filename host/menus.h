// Host menu model: the menu item, its entry list and its entries.
// Conventions as in host/items.h.
#pragma once

#include "host/items.h"

enum DDMenuItemQualifier : LONG {
    DDMenuItemQualifier_DisplayValue = 0,  // the entry shows the variable's current value
    DDMenuItemQualifier_ReadOnly = 1,      // shown, not editable from this menu
};

struct IDDMenu : IDispatch {
    static constexpr GUID iid = makeGuid("7970fe2a-802a-4f64-9561-2bb24892da8f");
    virtual HRESULT get_Items(IDDMenuItemList** result) = 0;
    virtual HRESULT putref_Items(IDDMenuItemList* Items) = 0;
    virtual HRESULT put_Label(BSTR Label) = 0;
    virtual HRESULT putref_Reference(IDDItemReference** Reference) = 0;
    virtual HRESULT get_Item(IDispatch** result) = 0;

protected:
    ~IDDMenu() = default;
};
inline constexpr CLSID CLSID_DDMenu = makeGuid("5d3453dc-ef46-4219-9edd-cb896f0bc830");

struct IDDMenuItemList : IDispatch {
    static constexpr GUID iid = makeGuid("858e51ad-3f0c-4897-b51b-da56a29599ab");
    // Before/After: DDListPosition; (0, 0) appends, (1, 0) inserts in front of the first entry.
    virtual HRESULT Add(IDDMenuItem** Item, LONG* Before, LONG* After) = 0;

protected:
    ~IDDMenuItemList() = default;
};
inline constexpr CLSID CLSID_DDMenuItemList = makeGuid("44a8a6e3-1caf-4ac5-8750-013e59d8677f");

struct IDDMenuItem : IDispatch {
    static constexpr GUID iid = makeGuid("5bba64f5-46c6-4f96-bfc9-7b874a83416e");
    virtual HRESULT putref_Reference(IDDItemReference* Reference) = 0;
    virtual HRESULT put_Qualifier(LONG* Index, VARIANT_BOOL Value) = 0;

protected:
    ~IDDMenuItem() = default;
};
inline constexpr CLSID CLSID_DDMenuItem = makeGuid("3644e9c6-e420-4fb9-8a5c-c8b359d3601a");
