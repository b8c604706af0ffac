// Host model of collections, item arrays and relations (unit, refresh, write-as-one) with their lists.
// Conventions as in host/items.h: members in the host's slot order, results in the trailing out-parameter.
#pragma once

#include "host/fwd.h"
#include "platform/runtime.h"

// A collection keeps its member list as a separate object: get_Members hands out the current list
// and putref_Members replaces it with another list object.
struct IDDCollection : IDispatch {
    static constexpr GUID iid = makeGuid("b766def4-a4d1-4cb1-b24a-c5726d1950cb");
    virtual HRESULT get_Members(IDDMemberList** result) = 0;
    virtual HRESULT putref_Members(IDDMemberList* Value) = 0;
    virtual HRESULT put_Label(BSTR Value) = 0;
    virtual HRESULT put_Help(BSTR Value) = 0;
    // Takes IDDItemReference** here, while IDDMember and IDDElement take a single pointer, so
    // callers must pass the address of their pointer on this one.
    virtual HRESULT putref_Reference(IDDItemReference** Value) = 0;
    virtual HRESULT get_Item(IDispatch** result) = 0;

protected:
    // As with every interface in this file, the protected destructor means these objects cannot be
    // deleted through an interface pointer; they are released instead.
    ~IDDCollection() = default;
};
// Class identifier for creating the collection object, separate from the interface identifier
// above.
inline constexpr CLSID CLSID_DDCollection = makeGuid("e83f9a4e-4e9a-4fb4-b7bc-5df6181ae47f");

// Members are added one by one, in call order.
struct IDDMemberList : IDispatch {
    static constexpr GUID iid = makeGuid("931d043a-fe70-4730-bf7c-6e6765739fad");
    // The member is passed as a pointer-to-pointer, and no position is given.
    virtual HRESULT Add(IDDMember** Member) = 0;

protected:
    ~IDDMemberList() = default;
};
inline constexpr CLSID CLSID_DDMemberList = makeGuid("0af3fc74-e830-4157-8d6e-6577df3b81f6");

struct IDDMember : IDispatch {
    static constexpr GUID iid = makeGuid("e7686252-2e6a-4d64-9d03-cb46015371ba");
    virtual HRESULT put_Name(BSTR Value) = 0;
    virtual HRESULT put_Description(BSTR Value) = 0;
    virtual HRESULT put_Help(BSTR Value) = 0;
    // A single pointer here, unlike the collection's own putref_Reference.
    virtual HRESULT putref_Reference(IDDItemReference* Value) = 0;

protected:
    ~IDDMember() = default;
};
inline constexpr CLSID CLSID_DDMember = makeGuid("fdaaa92e-ac6b-4adb-a479-64fe9a80bdd9");

// Like the collection, an item array holds its element list as a separate object that
// putref_Elements can replace.
struct IDDItemArray : IDispatch {
    static constexpr GUID iid = makeGuid("8ae292f1-4002-41d9-bf20-7287b08e05f0");
    virtual HRESULT put_Help(BSTR Value) = 0;
    virtual HRESULT get_Elements(IDDElementList** result) = 0;
    virtual HRESULT putref_Elements(IDDElementList* Value) = 0;
    virtual HRESULT putref_Reference(IDDItemReference** Value) = 0;
    virtual HRESULT get_Item(IDispatch** result) = 0;

protected:
    ~IDDItemArray() = default;
};
inline constexpr CLSID CLSID_DDItemArray = makeGuid("62839d64-4249-4f1d-bb89-ef9251acfc84");

// An item array's elements. Enumerable first to last (get__NewEnum yields each element as an object
// that answers IDDElement); the list also answers IEnumerable.
struct IDDElementList : IEnumerable {
    static constexpr GUID iid = makeGuid("f7f80f3b-6e41-446c-92a8-1bf75202f821");
    // Before and After are passed by pointer to place the new element; DDDataItemList::Add in
    // hostlib passes the same pair on to insertAt.
    virtual HRESULT Add(IDDElement** Element, LONG* Before, LONG* After) = 0;

protected:
    ~IDDElementList() = default;
};
inline constexpr CLSID CLSID_DDElementList = makeGuid("a1d13e5c-7f5e-4cf9-8a9e-29b78389fc9a");

struct IDDElement : IDispatch {
    static constexpr GUID iid = makeGuid("97c903e4-2940-4f04-a1d4-b53ac941d21e");
    // The element's index is a SHORT that can be read back as well as set, unlike the other
    // members of this entry, which are only set.
    virtual HRESULT get_Index(SHORT* result) = 0;
    virtual HRESULT put_Index(SHORT Value) = 0;
    virtual HRESULT put_Description(BSTR Value) = 0;
    virtual HRESULT put_Help(BSTR Value) = 0;
    virtual HRESULT putref_Reference(IDDItemReference* Value) = 0;

protected:
    ~IDDElement() = default;
};
inline constexpr CLSID CLSID_DDElement = makeGuid("443e0adc-b87a-4854-afbc-46de88fc0b5d");

struct IDDUnitRelation : IDispatch {
    static constexpr GUID iid = makeGuid("06f0ae39-075e-42a2-83d5-92e3366deee0");
    // The unit relation has two sides: Dependents, a list of variable references, and
    // UnitVariable, a single reference given by pointer-to-pointer.
    virtual HRESULT get_Dependents(IDDVariableReferenceList** result) = 0;
    virtual HRESULT putref_Dependents(IDDVariableReferenceList* Value) = 0;
    virtual HRESULT putref_UnitVariable(IDDItemReference** Value) = 0;
    virtual HRESULT putref_Reference(IDDItemReference** Value) = 0;
    virtual HRESULT get_Item(IDispatch** result) = 0;

protected:
    ~IDDUnitRelation() = default;
};
inline constexpr CLSID CLSID_DDUnitRelation = makeGuid("c7870fcf-8fa6-4627-87d3-e18223e6e579");

struct IDDRefreshRelation : IDispatch {
    static constexpr GUID iid = makeGuid("b64b9893-41f7-4dee-a7c0-4545d413a69c");
    // RefreshItems and TriggerItems are two separate lists of the same type, each readable and
    // replaceable on its own.
    virtual HRESULT get_RefreshItems(IDDVariableReferenceList** result) = 0;
    virtual HRESULT putref_RefreshItems(IDDVariableReferenceList* Value) = 0;
    virtual HRESULT get_TriggerItems(IDDVariableReferenceList** result) = 0;
    virtual HRESULT putref_TriggerItems(IDDVariableReferenceList* Value) = 0;
    virtual HRESULT putref_Reference(IDDItemReference** Value) = 0;
    virtual HRESULT get_Item(IDispatch** result) = 0;

protected:
    ~IDDRefreshRelation() = default;
};
inline constexpr CLSID CLSID_DDRefreshRelation = makeGuid("95b3999a-7bb1-4569-87c8-241fc6f61288");

struct IDDWriteAsOneRelation : IDispatch {
    static constexpr GUID iid = makeGuid("4328c18c-5052-4438-b9e0-cdee17322eb9");
    // Write-as-one items sit in their own list type, which, unlike IDDVariableReferenceList, takes
    // positions on Add.
    virtual HRESULT get_Items(IDDWriteAsOneItemList** result) = 0;
    virtual HRESULT putref_Items(IDDWriteAsOneItemList* Value) = 0;
    virtual HRESULT putref_Reference(IDDItemReference** Value) = 0;
    virtual HRESULT get_Item(IDispatch** result) = 0;

protected:
    ~IDDWriteAsOneRelation() = default;
};
inline constexpr CLSID CLSID_DDWriteAsOneRelation = makeGuid("3778c757-7e2a-4d31-8e1c-62e3c8e83c93");

// Appends, in call order (no positions).
struct IDDVariableReferenceList : IDispatch {
    static constexpr GUID iid = makeGuid("b123f520-babf-4efb-a1c8-255b8b1fd080");
    virtual HRESULT Add(IDDItemReference** Reference) = 0;

protected:
    ~IDDVariableReferenceList() = default;
};
inline constexpr CLSID CLSID_DDVariableReferenceList = makeGuid("adaa0bed-5ce4-495a-bdc3-ef1b995b4a95");

struct IDDWriteAsOneItemList : IDispatch {
    static constexpr GUID iid = makeGuid("a5e3a50d-b4a3-446b-877c-59fc1975ea3e");
    // Same positioned shape as IDDElementList::Add: the item by pointer-to-pointer, then Before
    // and After by pointer.
    virtual HRESULT Add(IDDWriteAsOneItem** Item, LONG* Before, LONG* After) = 0;

protected:
    ~IDDWriteAsOneItemList() = default;
};
inline constexpr CLSID CLSID_DDWriteAsOneItemList = makeGuid("e00ebb29-7e6c-45ca-b5dc-1e39c32c23b3");

struct IDDWriteAsOneItem : IDispatch {
    static constexpr GUID iid = makeGuid("40bee949-1ebe-4092-9925-b8501babb9df");
    // Each write-as-one item carries only a reference, set through a single pointer.
    virtual HRESULT putref_Reference(IDDItemReference* Value) = 0;

protected:
    ~IDDWriteAsOneItem() = default;
};
inline constexpr CLSID CLSID_DDWriteAsOneItem = makeGuid("f7d5ee2e-717b-4ea6-932e-c2fed9d68ce7");
