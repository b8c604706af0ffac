// Host method model: the method item, the runtime of one method run (IDDMethodRuntime with
// IDDMethodExecution on the same object), character arrays, and the codes that cross the runtime.
// Conventions as in host/items.h. Runtime members whose result no body reads still carry it.
#pragma once

#include "host/items.h"

// Action of the status-handling setters.
enum StatusHandlingAction : LONG {
    StatusHandlingAction_Ignore = 0,  // the body tests the codes itself
    StatusHandlingAction_Abort = 1,
    StatusHandlingAction_Retry = 2,
};

// Mask of the status-handling setters: all bits of the communication or device status byte.
enum StatusMask : BYTE {
    StatusMask_AllBits = 0xFF,
};

// Response codes that the bodies test in element 0 of a status array.
enum HartResponseCode : BYTE {
    HartResponseCode_Success = 0,
    HartResponseCode_ParameterTooLarge = 3,
    HartResponseCode_ParameterTooSmall = 4,
    HartResponseCode_UpdateInProgress = 8,
    HartResponseCode_Busy = 32,
};

// Identifier argument of the prompting calls: NoIds is a variant holding I2 0 (by reference);
// IdArray is a by-reference I4 array variant (LocalsVariantType_LongArrayLocal) of an integer-array local.
inline constexpr SHORT IdsArgument_NoIds = 0;

// InAbort of a body: the host runs it, or another body runs it as an abort method.
enum InAbortFlag : VARIANT_BOOL {
    InAbortFlag_NormalRun = VARIANT_FALSE,
    InAbortFlag_AbortMethodRun = VARIANT_TRUE,
};

// Type tags of the locals-table entries.
enum LocalsVariantType : VARTYPE {
    LocalsVariantType_LongLocal = VT_BYREF | VT_I4,                  // 0x4003
    LocalsVariantType_SingleLocal = VT_BYREF | VT_R4,                // 0x4004
    LocalsVariantType_CharArrayLocal = VT_BYREF | VT_DISPATCH,       // 0x4009
    LocalsVariantType_LongArrayLocal = VT_BYREF | VT_ARRAY | VT_I4,  // 0x6003
};

// Sizes of the character-array locals.
enum CharArrayLength : LONG {
    CharArrayLength_StatusLength = 3,
    CharArrayLength_MoreStatusLength = 25,
    CharArrayLength_DisplayStringLength = 60,
    CharArrayLength_LongDisplayStringLength = 125,
};

// Bounds of the polling loops.
enum PollLimit : LONG {
    PollLimit_LongTestPolls = 30,
    PollLimit_ZeroTrimPolls = 15,
    PollLimit_ElectronicsTrimPolls = 45,
    PollLimit_SelfTestPolls = 10,
};

// Value of write_protect when the device is write-protected.
enum WriteProtectState : SHORT {
    WriteProtectState_Protected = 1,
};

// Bits of element 0 of the command-48 data that report a self-test failure.
enum MoreStatusFailureBit : BYTE {
    MoreStatusFailureBit_SelfTestBits = 0xFF,
};

struct IDDMethod : IDispatch {
    static constexpr GUID iid = makeGuid("5cb70a50-1bf7-4ca9-9ca1-001d0643c28e");
    virtual HRESULT put_Label(BSTR Label) = 0;
    virtual HRESULT put_Help(BSTR Help) = 0;
    virtual HRESULT put_Validity(VARIANT_BOOL Validity) = 0;
    virtual HRESULT putref_Reference(IDDItemReference** Reference) = 0;
    virtual HRESULT get_Item(IDispatch** result) = 0;

protected:
    ~IDDMethod() = default;
};
inline constexpr CLSID CLSID_DDMethod = makeGuid("9bf7f037-561b-4deb-8b1e-05efee92512c");

struct IDDMethodRuntime : IDispatch {
    static constexpr GUID iid = makeGuid("8bcfa332-5ebf-4469-a70a-9b3fa3f774f2");
    virtual HRESULT get_Aborted(VARIANT_BOOL* result) = 0;
    // An ordered, enumerable collection of IDDItemReference entries.
    virtual HRESULT get_AbortMethods(IDispatch** result) = 0;
    virtual HRESULT SetCommStatusHandling(BYTE Mask, LONG Action) = 0;
    virtual HRESULT SetAllResponseCodesHandling(LONG Action) = 0;
    virtual HRESULT SetNoDeviceHandling(LONG Action) = 0;
    virtual HRESULT SetResponseCodeHandling(BYTE Code, LONG Action) = 0;
    virtual HRESULT SetDeviceStatusHandling(BYTE Mask, LONG Action) = 0;
    virtual HRESULT SetCommErrorHandling(LONG Action) = 0;
    virtual HRESULT Abort(VARIANT_BOOL* Flag) = 0;
    virtual HRESULT Acknowledge(BSTR Prompt, VARIANT* Ids, LONG* result) = 0;
    virtual HRESULT AddAbortMethod(BSTR MethodName, VARIANT_BOOL* result) = 0;
    virtual HRESULT AssignFloat(BSTR VarName, FLOAT Value, VARIANT_BOOL* result) = 0;
    virtual HRESULT AssignInt(BSTR VarName, LONG Value, VARIANT_BOOL* result) = 0;
    virtual HRESULT Delay(LONG Seconds, BSTR Prompt, VARIANT* Ids) = 0;
    virtual HRESULT DisplayResponseStatus(LONG Command, BYTE ResponseCode) = 0;
    virtual HRESULT DisplayXmtrStatus(BSTR VarName, SHORT Value) = 0;
    virtual HRESULT FAssign(BSTR VarName, FLOAT Value, VARIANT_BOOL* result) = 0;
    virtual HRESULT FVarValue(BSTR VarName, DOUBLE* result) = 0;
    virtual HRESULT GetDevVarValue(BSTR Prompt, VARIANT* Ids, BSTR VarName, LONG* result) = 0;
    virtual HRESULT GetLocalVarValue(BSTR Prompt, VARIANT* Ids, VARIANT* LocalValue, LONG* result) = 0;
    virtual HRESULT GetMoreStatus(IDDCharArray** Status, IDDCharArray** MoreStatus, LONG* result) = 0;
    virtual HRESULT IAssign(BSTR VarName, SHORT Value, VARIANT_BOOL* result) = 0;
    virtual HRESULT IVarValue(BSTR VarName, SHORT* result) = 0;
    virtual HRESULT ProcessAbort() = 0;
    virtual HRESULT PutMessage(BSTR Text, VARIANT* Ids) = 0;
    virtual HRESULT RemoveAbortMethod(BSTR MethodName, VARIANT_BOOL* result) = 0;
    virtual HRESULT SaveValues(LONG* result) = 0;
    virtual HRESULT SelectFromList(BSTR Prompt, VARIANT* Ids, BSTR Options, LONG* result) = 0;
    virtual HRESULT Send(LONG Command, IDDCharArray** Status, LONG* result) = 0;
    virtual HRESULT SendCommand(LONG Command, LONG* result) = 0;
    virtual HRESULT SetNumberOfRetries(LONG Count) = 0;
    virtual HRESULT VarId(BSTR VarName, SHORT* result) = 0;
    virtual HRESULT AssignString(BSTR VarName, BSTR Value, VARIANT_BOOL* result) = 0;
    virtual HRESULT GetLanguageText(BSTR Text, BSTR* result) = 0;
    virtual HRESULT SetLocals(ICollection** Locals) = 0;

protected:
    ~IDDMethodRuntime() = default;
};

// Second face of the runtime object: held by a body for its run, never called.
struct IDDMethodExecution : IDispatch {
    static constexpr GUID iid = makeGuid("6c30dc46-0069-472c-9651-c8e78b4d6065");

protected:
    ~IDDMethodExecution() = default;
};

struct IDDCharArray : IDispatch {
    static constexpr GUID iid = makeGuid("8d015b5a-b2af-43c8-9374-e9597b488e9b");
    virtual HRESULT put_Length(LONG Length) = 0;
    virtual HRESULT get_Text(BSTR* result) = 0;
    virtual HRESULT put_Text(BSTR Text) = 0;
    virtual HRESULT get_Item(LONG Index, BYTE* result) = 0;

protected:
    ~IDDCharArray() = default;
};
inline constexpr CLSID CLSID_DDCharArray = makeGuid("89d93373-d70d-41a6-a3ac-9c7582a66a77");
