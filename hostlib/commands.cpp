/*
 * Implements the host objects that describe a device command: the command with its transaction
 * list, each transaction's request and reply data-item lists, data items, and response-code lists
 * and codes. Every member opens with HOST_CALL naming itself and its arguments, then stores its
 * argument in a field; getters pass their field out through handOut, which adds a reference and
 * records the result on call_. Lists grow by plain append or, for data items, by a positioned
 * insertAt. A command builds its transaction list in its constructor; response codes, request and
 * reply stay null until a putref sets them, and reading them earlier yields Nothing with S_OK.
 */
#include "hostlib/commands.h"

#include "hostlib/items.h"

namespace hostlib {

namespace {

// Hands out a new reference to obj (null is Nothing) and records it as the call's result.
template <class T>
HRESULT handOut(Call& call, T* obj, T** result) {
    // A null out-pointer is refused before anything is written.
    if (!result) return E_POINTER;
    *result = obj;
    // The caller gets its own reference and must Release it; a null obj writes null, so a getter
    // called before its putref still succeeds.
    if (obj) obj->AddRef();
    call.result(static_cast<IUnknown*>(obj));
    return S_OK;
}

template <class T>
HRESULT append(std::vector<ComPtr<T>>& items, T** item) {
    // Both a null outer pointer and a null entry are refused, so these lists never store an empty
    // slot.
    if (!item || !*item) return E_POINTER;
    return guarded([&] {
        items.emplace_back(*item);
        return S_OK;
    });
}

template <class T>
HRESULT create(REFIID riid, void** ppv) {
    return guarded([&] { return createHostObject<T>(riid, ppv); });
}

}  // namespace

// Six classes are registered; DDTransactionList is not among them, and each DDCommand builds its
// own list in its constructor.
void registerCommandClasses() {
    CoRegisterClass(CLSID_DDCommand, DDCommand::className, create<DDCommand>);
    CoRegisterClass(CLSID_DDTransaction, DDTransaction::className, create<DDTransaction>);
    CoRegisterClass(CLSID_DDDataItemList, DDDataItemList::className, create<DDDataItemList>);
    CoRegisterClass(CLSID_DDDataItem, DDDataItem::className, create<DDDataItem>);
    CoRegisterClass(CLSID_DDResponseCodeList, DDResponseCodeList::className, create<DDResponseCodeList>);
    CoRegisterClass(CLSID_DDResponseCode, DDResponseCode::className, create<DDResponseCode>);
}

// --- DDTransactionList ---

HRESULT DDTransactionList::Add(IDDTransaction** Transaction) {
    HOST_CALL("Add", Transaction);
    return append(items_, Transaction);
}

// --- DDCommand ---

DDCommand::DDCommand() : transactions_(makeHostObject<DDTransactionList>()) {}

HRESULT DDCommand::put_Number(LONG Number) {
    HOST_CALL("put_Number", Number);
    number_ = Number;
    return S_OK;
}

HRESULT DDCommand::get_Transactions(IDDTransactionList** result) {
    HOST_CALL("get_Transactions");
    // T is named because transactions_ holds the object made by makeHostObject<DDTransactionList>,
    // whose pointer type differs from the out-parameter's.
    return handOut<IDDTransactionList>(call_, transactions_.get(), result);
}

HRESULT DDCommand::get_ResponseCodes(IDDResponseCodeList** result) {
    HOST_CALL("get_ResponseCodes");
    return handOut(call_, responseCodes_.get(), result);
}

HRESULT DDCommand::putref_ResponseCodes(IDDResponseCodeList* ResponseCodes) {
    HOST_CALL("putref_ResponseCodes", ResponseCodes);
    responseCodes_ = ComPtr<IDDResponseCodeList>(ResponseCodes);
    return S_OK;
}

HRESULT DDCommand::put_Operation(LONG Operation) {
    HOST_CALL("put_Operation", Operation);
    operation_ = Operation;
    return S_OK;
}

// --- DDTransaction ---

HRESULT DDTransaction::put_Number(LONG Number) {
    HOST_CALL("put_Number", Number);
    number_ = Number;
    return S_OK;
}

HRESULT DDTransaction::get_Request(IDDDataItemList** result) {
    HOST_CALL("get_Request");
    return handOut(call_, request_.get(), result);
}

HRESULT DDTransaction::putref_Request(IDDDataItemList* Request) {
    HOST_CALL("putref_Request", Request);
    request_ = ComPtr<IDDDataItemList>(Request);
    return S_OK;
}

HRESULT DDTransaction::get_Reply(IDDDataItemList** result) {
    HOST_CALL("get_Reply");
    return handOut(call_, reply_.get(), result);
}

HRESULT DDTransaction::putref_Reply(IDDDataItemList* Reply) {
    HOST_CALL("putref_Reply", Reply);
    reply_ = ComPtr<IDDDataItemList>(Reply);
    return S_OK;
}

// --- DDDataItemList ---

HRESULT DDDataItemList::Add(IDDDataItem** Item, LONG* Before, LONG* After) {
    HOST_CALL("Add", Item, Before, After);
    if (!Item) return E_POINTER;
    return insertAt(items_, *Item, Before, After);
}

// --- DDDataItem ---

HRESULT DDDataItem::put_Mask(LONG Mask) {
    HOST_CALL("put_Mask", Mask);
    mask_ = Mask;
    return S_OK;
}

HRESULT DDDataItem::put_IndexQualifier(VARIANT_BOOL IndexQualifier) {
    HOST_CALL("put_IndexQualifier", Bool{IndexQualifier});
    // Any nonzero value counts as true, not only VARIANT_TRUE; 1 gives true.
    indexQualifier_ = IndexQualifier != VARIANT_FALSE;
    return S_OK;
}

HRESULT DDDataItem::put_InfoQualifier(VARIANT_BOOL InfoQualifier) {
    HOST_CALL("put_InfoQualifier", Bool{InfoQualifier});
    infoQualifier_ = InfoQualifier != VARIANT_FALSE;
    return S_OK;
}

HRESULT DDDataItem::put_Kind(LONG* Kind) {
    HOST_CALL("put_Kind", Kind);
    if (!Kind) return E_POINTER;
    kind_ = *Kind;
    return S_OK;
}

HRESULT DDDataItem::put_Value(VARIANT Value) {
    HOST_CALL("put_Value", Value);
    Variant copy;
    // The copy goes into a fresh Variant first, so a failed VariantCopy returns its error and
    // leaves the earlier value_ in place.
    HRESULT hr = VariantCopy(copy.get(), &Value);
    if (FAILED(hr)) return hr;
    value_ = std::move(copy);
    return S_OK;
}

HRESULT DDDataItem::putref_Reference(IDDItemReference** Reference) {
    HOST_CALL("putref_Reference", Reference);
    if (!Reference) return E_POINTER;
    // A null *Reference clears reference_, so referenceSet_ alone records that putref_Reference
    // was called.
    reference_ = ComPtr<IDDItemReference>(*Reference);
    referenceSet_ = true;
    return S_OK;
}

// --- DDResponseCodeList ---

HRESULT DDResponseCodeList::Add(IDDResponseCode** Code) {
    HOST_CALL("Add", Code);
    return append(items_, Code);
}

// --- DDResponseCode ---

HRESULT DDResponseCode::put_Value(LONG Value) {
    HOST_CALL("put_Value", Value);
    value_ = Value;
    return S_OK;
}

HRESULT DDResponseCode::put_Description(BSTR Description) {
    HOST_CALL("put_Description", Description);
    return setText(description_, Description);
}

HRESULT DDResponseCode::put_Help(BSTR Help) {
    HOST_CALL("put_Help", Help);
    return setText(help_, Help);
}

HRESULT DDResponseCode::put_Type(LONG Type) {
    HOST_CALL("put_Type", Type);
    type_ = Type;
    return S_OK;
}

}  // namespace hostlib
