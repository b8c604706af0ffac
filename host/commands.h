// Host command model: the command item, its transactions with request and reply data items,
// and its response codes.
// Conventions as in host/items.h: members in the host's slot order, results in the trailing
// out-parameter, [in] objects `I*` by value and `I**` by reference.
#pragma once

#include "host/items.h"

enum DDCommandOperation : LONG {
    DDCommandOperation_Read = 0,
    DDCommandOperation_Write = 1,
    DDCommandOperation_Command = 2,
};

enum DDDataItemKind : LONG {
    DDDataItemKind_Constant = 0,   // a fixed value carried in Value
    DDDataItemKind_Reference = 1,  // a variable named by Reference
};

enum DDResponseCodeType : LONG {
    DDResponseCodeType_Success = 0,
    DDResponseCodeType_DataEntryWarning = 1,
    DDResponseCodeType_MiscWarning = 2,
    DDResponseCodeType_DataEntryError = 3,
    DDResponseCodeType_ModeError = 4,
    DDResponseCodeType_ProcessError = 5,
    DDResponseCodeType_MiscError = 6,
};

struct IDDCommand : IDispatch {
    static constexpr GUID iid = makeGuid("a8e8c613-ba0c-4f46-8ac4-bee7abd837ce");
    virtual HRESULT put_Number(LONG Number) = 0;
    virtual HRESULT get_Transactions(IDDTransactionList** result) = 0;
    virtual HRESULT get_ResponseCodes(IDDResponseCodeList** result) = 0;
    virtual HRESULT putref_ResponseCodes(IDDResponseCodeList* ResponseCodes) = 0;
    virtual HRESULT putref_Reference(IDDItemReference** Reference) = 0;
    virtual HRESULT get_Item(IDispatch** result) = 0;
    virtual HRESULT put_Operation(LONG Operation) = 0;

protected:
    ~IDDCommand() = default;
};
inline constexpr CLSID CLSID_DDCommand = makeGuid("23a93769-33d0-4367-8fbe-10362b417660");

// Held by the command from its creation; no class of its own for the package.
struct IDDTransactionList : IDispatch {
    static constexpr GUID iid = makeGuid("fd836af5-b589-417f-a1fc-e4a921326780");
    virtual HRESULT Add(IDDTransaction** Transaction) = 0;

protected:
    ~IDDTransactionList() = default;
};

struct IDDTransaction : IDispatch {
    static constexpr GUID iid = makeGuid("ef93663a-313c-4371-a1c3-d42300e169d7");
    virtual HRESULT put_Number(LONG Number) = 0;
    virtual HRESULT get_Request(IDDDataItemList** result) = 0;
    virtual HRESULT putref_Request(IDDDataItemList* Request) = 0;
    virtual HRESULT get_Reply(IDDDataItemList** result) = 0;
    virtual HRESULT putref_Reply(IDDDataItemList* Reply) = 0;

protected:
    ~IDDTransaction() = default;
};
inline constexpr CLSID CLSID_DDTransaction = makeGuid("a4f4db62-3895-4ad9-8ad9-a0d639101f86");

struct IDDDataItemList : IDispatch {
    static constexpr GUID iid = makeGuid("67ef7232-1453-49af-ad48-c136cc82c451");
    // Before/After: DDListPosition; (1, 0) inserts in front of the first entry, (0, 0) appends.
    virtual HRESULT Add(IDDDataItem** Item, LONG* Before, LONG* After) = 0;

protected:
    ~IDDDataItemList() = default;
};
inline constexpr CLSID CLSID_DDDataItemList = makeGuid("e9ff1839-637e-4413-b50f-b303b18c2328");

struct IDDDataItem : IDispatch {
    static constexpr GUID iid = makeGuid("78dd45c8-2789-4204-85f9-215c3d41d197");
    virtual HRESULT put_Mask(LONG Mask) = 0;
    virtual HRESULT put_IndexQualifier(VARIANT_BOOL IndexQualifier) = 0;
    virtual HRESULT put_InfoQualifier(VARIANT_BOOL InfoQualifier) = 0;
    virtual HRESULT put_Kind(LONG* Kind) = 0;
    virtual HRESULT put_Value(VARIANT Value) = 0;
    virtual HRESULT putref_Reference(IDDItemReference** Reference) = 0;

protected:
    ~IDDDataItem() = default;
};
inline constexpr CLSID CLSID_DDDataItem = makeGuid("0c91ff4c-3ad9-453b-bbd0-826737b28bb8");

struct IDDResponseCodeList : IDispatch {
    static constexpr GUID iid = makeGuid("b7136929-530a-453d-8d8f-3d061cec8bd7");
    virtual HRESULT Add(IDDResponseCode** Code) = 0;

protected:
    ~IDDResponseCodeList() = default;
};
inline constexpr CLSID CLSID_DDResponseCodeList = makeGuid("ac3da7b4-5c61-4242-9171-2faaaa1a6bcd");

struct IDDResponseCode : IDispatch {
    static constexpr GUID iid = makeGuid("28dfc8c3-3708-43e5-8e20-eedad4989dc7");
    virtual HRESULT put_Value(LONG Value) = 0;
    virtual HRESULT put_Description(BSTR Description) = 0;
    virtual HRESULT put_Help(BSTR Help) = 0;
    virtual HRESULT put_Type(LONG Type) = 0;

protected:
    ~IDDResponseCode() = default;
};
inline constexpr CLSID CLSID_DDResponseCode = makeGuid("6e3ccb89-2457-4251-8006-afa5560d2b8a");
