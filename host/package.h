// The two host interfaces that a device package implements.
#pragma once

#include "host/fwd.h"
#include "platform/runtime.h"

// Identity of a device package. Members follow IDispatch's seven operations in this slot order.
struct IKernelInformation : IDispatch {
    // The iid is a compile-time constant built by makeGuid from the text form, so it can be
    // compared with a requested interface identifier without any setup at run time.
    static constexpr GUID iid = makeGuid("6c1e4a20-3b7d-4f59-a2c8-1d0e9f3b5a71");
    // Each get_ member hands its value back through the trailing pointer: the icons as
    // IPictureDisp objects, the names and paths as BSTRs.
    virtual HRESULT get_ManufacturerIcon(IPictureDisp** result) = 0;
    virtual HRESULT get_ManufacturerName(BSTR* result) = 0;
    virtual HRESULT get_DeviceIcon(IPictureDisp** result) = 0;
    virtual HRESULT get_DeviceName(BSTR* result) = 0;
    virtual HRESULT get_DeviceDescription(BSTR* result) = 0;
    virtual HRESULT get_ExternalHelpFile(BSTR* result) = 0;
    // Takes a MenuId in front of the out-parameter, so the text returned depends on which menu is
    // asked for.
    virtual HRESULT get_StdMenuEntry(LONG MenuId, BSTR* result) = 0;
    virtual HRESULT get_ExtMenuEntry(LONG Index, BSTR* result) = 0;
    // Gives back three values at once, through ApplicationID, Name and Description, for the
    // extension entry at Index.
    virtual HRESULT GetExtMenuDescription(LONG Index, LONG* ApplicationID, BSTR* Name, BSTR* Description) = 0;
    virtual HRESULT get_ServerPath(BSTR* result) = 0;
    virtual HRESULT get_ServerName(BSTR* result) = 0;
    virtual HRESULT get_GetLocalVersion(BSTR* result) = 0;

protected:
    // The destructor is protected and not virtual, so code holding only this interface cannot
    // delete the object; its lifetime goes through Release.
    ~IKernelInformation() = default;
};

// The host's road to the content of a device description. Slot order is the host's (not alphabetical).
struct IDDDataModel : IDispatch {
    static constexpr GUID iid = makeGuid("0f7a3c52-8e14-4b6d-9d21-7c5e3a1b9f04");
    // The only member with nothing in front of its result; it hands back a collection.
    virtual HRESULT GetCompilerAttrs(ICollection** result) = 0;
    // The eight Init members share one parameter list: the component model plus the command and
    // relation reference lists, all passed as plain interface pointers.
    virtual HRESULT InitVariables(IDDComponentModel* ComponentModel, IDDReferenceList* CommandList, IDDReferenceList* RelationList) = 0;
    virtual HRESULT InitCommands(IDDComponentModel* ComponentModel, IDDReferenceList* CommandList, IDDReferenceList* RelationList) = 0;
    virtual HRESULT InitCollections(IDDComponentModel* ComponentModel, IDDReferenceList* CommandList, IDDReferenceList* RelationList) = 0;
    virtual HRESULT InitMenus(IDDComponentModel* ComponentModel, IDDReferenceList* CommandList, IDDReferenceList* RelationList) = 0;
    virtual HRESULT InitEditDisplays(IDDComponentModel* ComponentModel, IDDReferenceList* CommandList, IDDReferenceList* RelationList) = 0;
    virtual HRESULT InitMethods(IDDComponentModel* ComponentModel, IDDReferenceList* CommandList, IDDReferenceList* RelationList) = 0;
    virtual HRESULT InitRelations(IDDComponentModel* ComponentModel, IDDReferenceList* CommandList, IDDReferenceList* RelationList) = 0;
    virtual HRESULT InitArrays(IDDComponentModel* ComponentModel, IDDReferenceList* CommandList, IDDReferenceList* RelationList) = 0;
    // The Compute members take Kernel, ComponentModel, the item Name by pointer and Obj by
    // pointer-to-pointer; from here through ComputeWriteAsOneSpecifier, each result has the same
    // interface type as Obj.
    virtual HRESULT ComputeArrayAttrs(IDDKernel* Kernel, IDDComponentModel* ComponentModel, BSTR* Name, IDDItemArray** Obj, IDDItemArray** result) = 0;
    virtual HRESULT ComputeCmdAttrs(IDDKernel* Kernel, IDDComponentModel* ComponentModel, BSTR* Name, IDDCommand** Obj, IDDCommand** result) = 0;
    virtual HRESULT ComputeCollectionAttrs(IDDKernel* Kernel, IDDComponentModel* ComponentModel, BSTR* Name, IDDCollection** Obj, IDDCollection** result) = 0;
    virtual HRESULT ComputeEditDisplayAttrs(IDDKernel* Kernel, IDDComponentModel* ComponentModel, BSTR* Name, IDDEditDisplay** Obj, IDDEditDisplay** result) = 0;
    virtual HRESULT ComputeMenuAttrs(IDDKernel* Kernel, IDDComponentModel* ComponentModel, BSTR* Name, IDDMenu** Obj, IDDMenu** result) = 0;
    virtual HRESULT ComputeMethodAttrs(IDDKernel* Kernel, IDDComponentModel* ComponentModel, BSTR* Name, IDDMethod** Obj, IDDMethod** result) = 0;
    virtual HRESULT ComputeRefreshSpecifier(IDDKernel* Kernel, IDDComponentModel* ComponentModel, BSTR* Name, IDDRefreshRelation** Obj, IDDRefreshRelation** result) = 0;
    virtual HRESULT ComputeUnitSpecifier(IDDKernel* Kernel, IDDComponentModel* ComponentModel, BSTR* Name, IDDUnitRelation** Obj, IDDUnitRelation** result) = 0;
    virtual HRESULT ComputeVarAttrs(IDDKernel* Kernel, IDDComponentModel* ComponentModel, BSTR* Name, IDDVariable** Obj, IDDVariable** result) = 0;
    virtual HRESULT ComputeWriteAsOneSpecifier(IDDKernel* Kernel, IDDComponentModel* ComponentModel, BSTR* Name, IDDWriteAsOneRelation** Obj, IDDWriteAsOneRelation** result) = 0;
    // Unlike its neighbours it has no result parameter, takes Obj as a general IDDItem, and gets
    // InAbort by pointer: VARIANT_FALSE when the host runs the body, VARIANT_TRUE when another
    // body runs it as an abort method.
    virtual HRESULT ExecuteMethodBody(IDDKernel* Kernel, IDDComponentModel* ComponentModel, BSTR* Name, IDDItem** Obj, VARIANT_BOOL* InAbort) = 0;
    virtual HRESULT ComputeMethodValidity(IDDKernel* Kernel, IDDComponentModel* ComponentModel, BSTR* Name, IDDMethod** Obj, VARIANT_BOOL* result) = 0;
    // The result is a plain IDispatch rather than a typed interface, so callers query it for the
    // interface they need.
    virtual HRESULT ComputeVarType(IDDKernel* Kernel, IDDComponentModel* ComponentModel, BSTR* Name, IDDVariable** Obj, IDispatch** result) = 0;
    // Both validity members answer with a VARIANT_BOOL instead of an object.
    virtual HRESULT ComputeVarValidity(IDDKernel* Kernel, IDDComponentModel* ComponentModel, BSTR* Name, IDDVariable** Obj, VARIANT_BOOL* result) = 0;

protected:
    ~IDDDataModel() = default;
};
