// Host item model: item identity, reference lists, the common item face, the catalogue,
// the error log, the resolver (kernel) and the component model.
// Conventions: an [in] object by value is `I*`, by reference `I**`; a value by reference is a pointer;
// a result travels in the trailing out-parameter. Members stand in the host's slot order.
#pragma once

#include "host/fwd.h"
#include "platform/runtime.h"

enum DDItemKind : LONG {
    DDItemKind_Variable = 0,
    DDItemKind_Command = 1,
    DDItemKind_Menu = 2,
    DDItemKind_EditDisplay = 3,
    DDItemKind_Method = 4,
    DDItemKind_RefreshRelation = 5,
    DDItemKind_UnitRelation = 6,
    DDItemKind_WriteAsOneRelation = 7,
    DDItemKind_ItemArray = 8,
    DDItemKind_Collection = 9,
};

// Before/After of the ordered lists' Add: (0, 0) appends, (1, 0) inserts in front of the first entry.
enum DDListPosition : LONG {
    DDListPosition_None = 0,
    DDListPosition_First = 1,
};

struct IDDItemReference : IDispatch {
    static constexpr GUID iid = makeGuid("9e2a6b10-4c3d-4e8f-a1b2-00d0c0a80101");
    virtual HRESULT get_Name(BSTR* result) = 0;
    virtual HRESULT get_Kind(LONG* result) = 0;
    virtual HRESULT Init(BSTR* Name, LONG* Kind) = 0;

protected:
    ~IDDItemReference() = default;
};
inline constexpr CLSID CLSID_DDItemReference = makeGuid("9e2a6b10-4c3d-4e8f-a1b2-00d0c0a80102");

struct IDDReferenceList : IDispatch {
    static constexpr GUID iid = makeGuid("9e2a6b10-4c3d-4e8f-a1b2-00d0c0a80103");
    virtual HRESULT Add(IDDItemReference** Reference, LONG* Before, LONG* After) = 0;

protected:
    ~IDDReferenceList() = default;
};
inline constexpr CLSID CLSID_DDReferenceList = makeGuid("9e2a6b10-4c3d-4e8f-a1b2-00d0c0a80104");

// The common face of every item: its identity, then one typed getter per kind in DDItemKind order.
// Results are generic objects that the caller takes as the kind's interface.
struct IDDItem : IDispatch {
    static constexpr GUID iid = makeGuid("9e2a6b10-4c3d-4e8f-a1b2-00d0c0a80105");
    virtual HRESULT get_Reference(IDispatch** result) = 0;
    virtual HRESULT get_Variable(IDispatch** result) = 0;
    virtual HRESULT get_Command(IDispatch** result) = 0;
    virtual HRESULT get_Menu(IDispatch** result) = 0;
    virtual HRESULT get_EditDisplay(IDispatch** result) = 0;
    virtual HRESULT get_Method(IDispatch** result) = 0;
    virtual HRESULT get_RefreshRelation(IDispatch** result) = 0;
    virtual HRESULT get_UnitRelation(IDispatch** result) = 0;
    virtual HRESULT get_WriteAsOneRelation(IDispatch** result) = 0;
    virtual HRESULT get_ItemArray(IDispatch** result) = 0;
    virtual HRESULT get_Collection(IDispatch** result) = 0;

protected:
    ~IDDItem() = default;
};

struct IDDItemCatalog : IDispatch {
    static constexpr GUID iid = makeGuid("9e2a6b10-4c3d-4e8f-a1b2-00d0c0a80106");
    virtual HRESULT get_Item(IDDItemReference** Reference, IDispatch** result) = 0;
    virtual HRESULT Add(IDDItem** Item) = 0;

protected:
    ~IDDItemCatalog() = default;
};

struct IDDErrorLog : IDispatch {
    static constexpr GUID iid = makeGuid("9e2a6b10-4c3d-4e8f-a1b2-00d0c0a80107");
    virtual HRESULT ReportError(BSTR* Message) = 0;

protected:
    ~IDDErrorLog() = default;
};

struct IDDKernel : IDispatch {
    static constexpr GUID iid = makeGuid("9e2a6b10-4c3d-4e8f-a1b2-00d0c0a80108");
    virtual HRESULT ResolveVariable(IDDItemReference** Reference, IDispatch** result) = 0;
    virtual HRESULT ResolveItemArray(IDDItemReference** Reference, IDispatch** result) = 0;
    virtual HRESULT GetArrayElement(IDDItemArray** Array, VARIANT* Index, IDispatch** result) = 0;
    virtual HRESULT GetCollectionMember(IDDCollection** Collection, VARIANT* Name, IDispatch** result) = 0;
    virtual HRESULT ResolveMethod(IDDItemReference** Reference, IDispatch** result) = 0;

protected:
    ~IDDKernel() = default;
};

struct IDDComponentModel : IDispatch {
    static constexpr GUID iid = makeGuid("9e2a6b10-4c3d-4e8f-a1b2-00d0c0a80109");
    virtual HRESULT GetMethodRuntime(IDDItem* Item, BSTR* Name, IDispatch** result) = 0;
    virtual HRESULT get_Catalog(IDDItemCatalog** result) = 0;
    virtual HRESULT get_ErrorLog(IDDErrorLog** result) = 0;

protected:
    ~IDDComponentModel() = default;
};

// An edit display: handed in and back, never called.
struct IDDEditDisplay : IDispatch {
    static constexpr GUID iid = makeGuid("9e2a6b10-4c3d-4e8f-a1b2-00d0c0a8010a");

protected:
    ~IDDEditDisplay() = default;
};
