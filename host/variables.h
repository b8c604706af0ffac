// Host variable model: the variable item, its type, class set, enumeration and bit entries,
// status and output classes, and the index list of an index variable.
// Conventions as in host/items.h: members in the host's slot order, results in the trailing out-parameter.
#pragma once

#include "host/fwd.h"
#include "platform/runtime.h"

// The codes are sparse: 1, 9 and 10 have no enumerator, so code that maps type codes must not
// assume a contiguous range.
enum DDVariableTypeCode : LONG {
    DDVariableTypeCode_Float = 0,
    DDVariableTypeCode_Integer = 2,
    DDVariableTypeCode_Unsigned = 3,
    DDVariableTypeCode_Enumerated = 4,
    DDVariableTypeCode_BitEnumerated = 5,
    DDVariableTypeCode_Index = 6,
    DDVariableTypeCode_Ascii = 7,
    DDVariableTypeCode_PackedAscii = 8,
    DDVariableTypeCode_Date = 11,
};

// Index of IDDClassSet.Flag; a class set holds all 13.
enum DDVariableClass : LONG {
    DDVariableClass_Class0 = 0,
    DDVariableClass_Totalizer = 1,
    DDVariableClass_Input = 2,
    DDVariableClass_LocalDisplay = 3,
    DDVariableClass_AnalogOutput = 4,
    DDVariableClass_PulseOutput = 5,
    DDVariableClass_Class6 = 6,
    DDVariableClass_Hart = 7,
    DDVariableClass_Device = 8,
    DDVariableClass_Dynamic = 9,
    DDVariableClass_Diagnostic = 10,
    DDVariableClass_Class11 = 11,
    DDVariableClass_Local = 12,
};
// Equals DDVariableClass_Local + 1; the class enumerators run 0 to 12 without gaps, so a loop from
// 0 to below 13 visits every flag once.
inline constexpr LONG DDVariableClassCount = 13;

// Index of IDDVariable.Handling.
enum DDHandling : LONG {
    DDHandling_Write = 0,
    DDHandling_Read = 1,
};
// Two handling flags, Write at 0 and Read at 1, each set on its own through put_Handling.
inline constexpr LONG DDHandlingCount = 2;

// Index of IDDStatusClassSet.Flag; a status class set holds 16 flags (14 has no name).
enum DDStatusClass : LONG {
    DDStatusClass_Hardware = 0,
    DDStatusClass_Software = 1,
    DDStatusClass_Process = 2,
    DDStatusClass_Mode = 3,
    DDStatusClass_Data = 4,
    DDStatusClass_Misc = 5,
    DDStatusClass_Event = 6,
    DDStatusClass_State = 7,
    DDStatusClass_SelfCorrecting = 8,
    DDStatusClass_Correctable = 9,
    DDStatusClass_Uncorrectable = 10,
    DDStatusClass_Summary = 11,
    DDStatusClass_Detail = 12,
    DDStatusClass_More = 13,
    DDStatusClass_IgnoreInTemporaryMaster = 15,
};
// Counts index 14 too, so a loop from 0 to below 16 sets the unnamed flag along with the 15 named
// ones.
inline constexpr LONG DDStatusClassCount = 16;

// Kind 1 has no enumerator; the value goes to IDDOutputClass::put_Kind.
enum DDOutputKind : LONG {
    DDOutputKind_DeviceVariable = 0,
    DDOutputKind_AnalogOutput = 2,
    DDOutputKind_AllOutputs = 3,
};

// Index of IDDOutputClass.Flag: Manual (true manual, false automatic), Bad (true bad, false good).
enum DDOutputClassFlag : LONG {
    DDOutputClassFlag_Manual = 0,
    DDOutputClassFlag_Bad = 1,
};
// Manual at 0 and Bad at 1 are the only two indexes of an output class's Flag.
inline constexpr LONG DDOutputClassFlagCount = 2;

struct IDDVariable : IDispatch {
    static constexpr GUID iid = makeGuid("77340ca6-ba11-4b4a-856b-772c98c4cba8");
    // There is no putref for the class set, so flags are written on the object this getter
    // returns, one put_Flag call per DDVariableClass index.
    virtual HRESULT get_ClassSet(IDDClassSet** result) = 0;
    virtual HRESULT put_ConstantUnit(BSTR Value) = 0;
    virtual HRESULT put_Help(BSTR Value) = 0;
    virtual HRESULT put_Label(BSTR Value) = 0;
    virtual HRESULT putref_PreEditActions(IDDReferenceList* Value) = 0;
    virtual HRESULT get_Type(IDDVariableType** result) = 0;
    virtual HRESULT putref_Type(IDDVariableType* Value) = 0;
    // An indexed property: Index, a DDHandling value passed by pointer, picks which of the two
    // flags Value sets.
    virtual HRESULT put_Handling(LONG* Index, VARIANT_BOOL Value) = 0;
    virtual HRESULT putref_Reference(IDDItemReference** Value) = 0;
    virtual HRESULT get_Item(IDispatch** result) = 0;
    // The value comes back as a VARIANT that the caller owns and must clear.
    virtual HRESULT get_Value(VARIANT* result) = 0;

protected:
    ~IDDVariable() = default;
};
inline constexpr CLSID CLSID_DDVariable = makeGuid("8df018dc-3613-4704-a1e3-737bebefb088");

struct IDDVariableType : IDispatch {
    static constexpr GUID iid = makeGuid("8bfdbbbb-5835-4b41-a7a5-f59a0139596b");
    // Unlike most setters in these headers, the type's scalar and string setters take their value
    // by pointer, so a caller passes the address of a local.
    virtual HRESULT put_TypeCode(LONG* Value) = 0;
    virtual HRESULT put_Size(SHORT* Value) = 0;
    virtual HRESULT put_ArithmeticFlag(VARIANT_BOOL* Value) = 0;
    // Min and max values are indexed, so one type can hold several bounds; both the index and the
    // value are passed by pointer.
    virtual HRESULT put_MinValue(LONG* Index, VARIANT* Value) = 0;
    virtual HRESULT put_MaxValue(LONG* Index, VARIANT* Value) = 0;
    virtual HRESULT put_ScalingFactor(VARIANT* Value) = 0;
    virtual HRESULT put_DisplayFormat(BSTR* Value) = 0;
    virtual HRESULT put_EditFormat(BSTR* Value) = 0;
    virtual HRESULT put_EnumValueLimit(LONG* Value) = 0;
    virtual HRESULT put_BitValueLimit(LONG* Value) = 0;
    // Takes the enumeration value and hands the entry back as a plain IDispatch.
    virtual HRESULT get_EnumValue(LONG Value, IDispatch** result) = 0;
    // Value or Mask goes in by value and the entry by pointer-to-pointer; enumeration entries take
    // a value, bit entries a mask.
    virtual HRESULT AddEnumValue(LONG Value, IDDEnumValue** Entry) = 0;
    virtual HRESULT AddBitEnumValue(LONG Mask, IDDBitEnumValue** Entry) = 0;
    virtual HRESULT get_IndexedArray(IDDItemArray** result) = 0;
    // The getters return single pointers but these putref members take pointer-to-pointers, so
    // pass the address of the array or list pointer.
    virtual HRESULT putref_IndexedArray(IDDItemArray** Value) = 0;
    virtual HRESULT get_IndexValues(IDDIndexList** result) = 0;
    virtual HRESULT putref_IndexValues(IDDIndexList** Value) = 0;

protected:
    ~IDDVariableType() = default;
};
inline constexpr CLSID CLSID_DDVariableType = makeGuid("6c0eef6b-2ac2-4a6d-92eb-a5b12a999f63");

// The variable's class flags (held by the variable; the package never creates one).
struct IDDClassSet : IDispatch {
    static constexpr GUID iid = makeGuid("97d2868a-2755-461b-b69d-42fa85d5a822");
    // Index is a DDVariableClass value passed by pointer, from 0 to DDVariableClassCount - 1.
    virtual HRESULT put_Flag(LONG* Index, VARIANT_BOOL Value) = 0;

protected:
    ~IDDClassSet() = default;
};

struct IDDEnumValue : IDispatch {
    static constexpr GUID iid = makeGuid("d1deaa5b-d885-4777-9a94-cdc2a12c964c");
    virtual HRESULT put_Value(LONG Value) = 0;
    virtual HRESULT get_Description(BSTR* result) = 0;
    virtual HRESULT put_Description(BSTR Value) = 0;
    virtual HRESULT put_Help(BSTR Value) = 0;

protected:
    ~IDDEnumValue() = default;
};
inline constexpr CLSID CLSID_DDEnumValue = makeGuid("d5de4b9e-80d9-4226-b83a-1128b71dc559");

struct IDDBitEnumValue : IDispatch {
    static constexpr GUID iid = makeGuid("e36341a5-fff8-474e-b0b3-f609aaac9a39");
    virtual HRESULT put_Value(LONG Value) = 0;
    virtual HRESULT put_Description(BSTR Value) = 0;
    virtual HRESULT put_Help(BSTR Value) = 0;
    // A bit entry takes a class set through a single pointer, while IDDVariable only hands out its
    // own.
    virtual HRESULT putref_ClassSet(IDDClassSet* Value) = 0;
    // Each bit entry has its own status class set, read with get_ and replaced with putref_.
    virtual HRESULT get_StatusClasses(IDDStatusClassSet** result) = 0;
    virtual HRESULT putref_StatusClasses(IDDStatusClassSet* Value) = 0;
    // Actions is a single item reference rather than a list.
    virtual HRESULT putref_Actions(IDDItemReference* Value) = 0;

protected:
    ~IDDBitEnumValue() = default;
};
inline constexpr CLSID CLSID_DDBitEnumValue = makeGuid("27c1b7a5-61e3-4858-a7e4-643a7c83d072");

struct IDDStatusClassSet : IDispatch {
    static constexpr GUID iid = makeGuid("54d229ce-4b98-4669-a3ef-093cccbc7eb1");
    // A status class set carries a list of output classes besides its 16 flags.
    virtual HRESULT get_OutputClasses(IDDOutputClassList** result) = 0;
    virtual HRESULT putref_OutputClasses(IDDOutputClassList* Value) = 0;
    // Index is a DDStatusClass value by pointer; 14 is a valid index even though it has no name.
    virtual HRESULT put_Flag(LONG* Index, VARIANT_BOOL Value) = 0;

protected:
    ~IDDStatusClassSet() = default;
};
inline constexpr CLSID CLSID_DDStatusClassSet = makeGuid("23f56bba-e3b9-459c-adb8-1251f40ea224");

struct IDDOutputClassList : IDispatch {
    static constexpr GUID iid = makeGuid("5ffd87a6-2a57-4149-a702-e327559efd0c");
    virtual HRESULT Add(IDDOutputClass** OutputClass) = 0;

protected:
    ~IDDOutputClassList() = default;
};
inline constexpr CLSID CLSID_DDOutputClassList = makeGuid("0538de9d-da72-45a1-9548-3824aa962d9b");

struct IDDOutputClass : IDispatch {
    static constexpr GUID iid = makeGuid("197555c1-84db-4890-8997-8e567ce090dc");
    // Index is a DDOutputClassFlag; Kind takes a DDOutputKind value directly.
    virtual HRESULT put_Flag(LONG* Index, VARIANT_BOOL Value) = 0;
    virtual HRESULT put_Kind(LONG Value) = 0;

protected:
    ~IDDOutputClass() = default;
};
inline constexpr CLSID CLSID_DDOutputClass = makeGuid("f586a6ce-de87-4b33-853a-18fa5f34b3ba");

struct IDDIndexList : IDispatch {
    static constexpr GUID iid = makeGuid("119a7e12-c4e0-45b1-ae8e-9220e0707035");
    // Each index value is passed as a VARIANT by pointer, one per call.
    virtual HRESULT Add(VARIANT* Value) = 0;

protected:
    ~IDDIndexList() = default;
};
inline constexpr CLSID CLSID_DDIndexList = makeGuid("1e00e363-858c-4b97-9db7-4f39fb73e0b1");
