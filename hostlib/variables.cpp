/*
 * Implements the host-side COM objects a DD script fills in to describe a variable: its type,
 * class set, enumeration and bit entries, status and output classes and index lists. The put and
 * putref methods store flags, texts, copied variants and object references. The get methods hand
 * back what is held, and the accessors in the header let the host read it without a host call.
 * Each method opens with HOST_CALL naming itself and its arguments, then checks its pointers
 * before anything is stored. A get method passes its result to call_.result only once the result
 * exists. registerVariableClasses ties each class to its CLSID so the class registry can create
 * it.
 */
#include "hostlib/variables.h"

namespace hostlib {

namespace {

// Shared by every flag array of this family. N is the array's size, so an index outside 0..N-1
// answers E_INVALIDARG instead of writing past the end. Any VARIANT_BOOL other than VARIANT_FALSE
// sets the flag, so both VARIANT_TRUE (-1) and 1 read as true.
template <std::size_t N>
HRESULT setFlag(std::array<bool, N>& flags, const LONG* index, VARIANT_BOOL value) {
    if (!index) return E_POINTER;
    if (*index < 0 || static_cast<std::size_t>(*index) >= N) return E_INVALIDARG;
    flags[static_cast<std::size_t>(*index)] = value != VARIANT_FALSE;
    return S_OK;
}

// Keeps a copy of a variant argument; a by-reference argument is followed, so nothing dangles.
HRESULT keep(Variant& slot, const VARIANT* value) {
    if (!value) return E_POINTER;
    // The copy is built in a fresh Variant and moved into the slot only after VariantCopyInd
    // succeeds, so a failed copy leaves the slot's earlier value in place.
    Variant copy;
    HRESULT hr = VariantCopyInd(copy.get(), value);
    if (FAILED(hr)) return hr;
    slot = std::move(copy);
    return S_OK;
}

// One copied value per index in a map: indices need not be contiguous or non-negative, and a
// repeated index replaces the value stored before.
HRESULT keepIndexed(std::map<LONG, Variant>& slots, const LONG* index, const VARIANT* value) {
    if (!index || !value) return E_POINTER;
    return guarded([&] { return keep(slots[*index], value); });
}

}  // namespace

// --- DDClassSet ---

HRESULT DDClassSet::put_Flag(LONG* Index, VARIANT_BOOL Value) {
    HOST_CALL("put_Flag", Index, Bool{Value});
    return setFlag(flags_, Index, Value);
}

// --- DDEnumValue ---

HRESULT DDEnumValue::put_Value(LONG Value) {
    HOST_CALL("put_Value", Value);
    value_ = Value;
    return S_OK;
}

// The caller owns the returned BSTR and must free it. Passing the length keeps any embedded null
// characters. An empty description still gives a non-null empty BSTR, so a null result here can
// only mean the allocation failed.
HRESULT DDEnumValue::get_Description(BSTR* result) {
    HOST_CALL("get_Description");
    if (!result) return E_POINTER;
    *result = SysAllocStringLen(description_.data(), static_cast<UINT>(description_.size()));
    if (!*result) return E_OUTOFMEMORY;
    call_.result(*result);
    return S_OK;
}

HRESULT DDEnumValue::put_Description(BSTR Value) {
    HOST_CALL("put_Description", Value);
    return setText(description_, Value);
}

HRESULT DDEnumValue::put_Help(BSTR Value) {
    HOST_CALL("put_Help", Value);
    return setText(help_, Value);
}

// --- DDOutputClass, DDOutputClassList ---

HRESULT DDOutputClass::put_Flag(LONG* Index, VARIANT_BOOL Value) {
    HOST_CALL("put_Flag", Index, Bool{Value});
    return setFlag(flags_, Index, Value);
}

HRESULT DDOutputClass::put_Kind(LONG Value) {
    HOST_CALL("put_Kind", Value);
    kind_ = Value;
    return S_OK;
}

// Both the out-pointer and the object it points at must be non-null. Entries keep the order of the
// Add calls, and adding the same object twice keeps both.
HRESULT DDOutputClassList::Add(IDDOutputClass** OutputClass) {
    HOST_CALL("Add", OutputClass);
    if (!OutputClass || !*OutputClass) return E_POINTER;
    return guarded([&] {
        entries_.emplace_back(*OutputClass);
        return S_OK;
    });
}

// --- DDStatusClassSet ---

HRESULT DDStatusClassSet::get_OutputClasses(IDDOutputClassList** result) {
    HOST_CALL("get_OutputClasses");
    // Hands out the held list, which is null until putref_OutputClasses has been given one.
    return handOut(call_, outputClasses_.get(), result);
}

HRESULT DDStatusClassSet::putref_OutputClasses(IDDOutputClassList* Value) {
    HOST_CALL("putref_OutputClasses", Value);
    // A null Value empties the held reference, and a later get_OutputClasses then has nothing to
    // hand out.
    outputClasses_ = ComPtr<IDDOutputClassList>(Value);
    return S_OK;
}

HRESULT DDStatusClassSet::put_Flag(LONG* Index, VARIANT_BOOL Value) {
    HOST_CALL("put_Flag", Index, Bool{Value});
    return setFlag(flags_, Index, Value);
}

// --- DDBitEnumValue ---

HRESULT DDBitEnumValue::put_Value(LONG Value) {
    HOST_CALL("put_Value", Value);
    value_ = Value;
    return S_OK;
}

HRESULT DDBitEnumValue::put_Description(BSTR Value) {
    HOST_CALL("put_Description", Value);
    return setText(description_, Value);
}

HRESULT DDBitEnumValue::put_Help(BSTR Value) {
    HOST_CALL("put_Help", Value);
    return setText(help_, Value);
}

HRESULT DDBitEnumValue::putref_ClassSet(IDDClassSet* Value) {
    HOST_CALL("putref_ClassSet", Value);
    classSet_ = ComPtr<IDDClassSet>(Value);
    return S_OK;
}

HRESULT DDBitEnumValue::get_StatusClasses(IDDStatusClassSet** result) {
    HOST_CALL("get_StatusClasses");
    return handOut(call_, statusClasses_.get(), result);
}

HRESULT DDBitEnumValue::putref_StatusClasses(IDDStatusClassSet* Value) {
    HOST_CALL("putref_StatusClasses", Value);
    statusClasses_ = ComPtr<IDDStatusClassSet>(Value);
    return S_OK;
}

HRESULT DDBitEnumValue::putref_Actions(IDDItemReference* Value) {
    HOST_CALL("putref_Actions", Value);
    actions_ = ComPtr<IDDItemReference>(Value);
    return S_OK;
}

// --- DDIndexList ---

HRESULT DDIndexList::Add(VARIANT* Value) {
    // Values are appended in call order with duplicates kept. A by-reference argument is stored as
    // the value it points at, and a failed copy appends nothing.
    HOST_CALL("Add", Value);
    if (!Value) return E_POINTER;
    return guarded([&] {
        Variant v;
        HRESULT hr = keep(v, Value);
        if (FAILED(hr)) return hr;
        values_.push_back(std::move(v));
        return S_OK;
    });
}

// --- DDVariableType ---

HRESULT DDVariableType::put_TypeCode(LONG* Value) {
    // Like the other by-pointer puts of this class, it reads the value at call time and keeps its
    // own copy. The optional turns from unset to set, and a second call overwrites the first.
    HOST_CALL("put_TypeCode", Value);
    if (!Value) return E_POINTER;
    typeCode_ = *Value;
    return S_OK;
}

HRESULT DDVariableType::put_Size(SHORT* Value) {
    HOST_CALL("put_Size", Value);
    if (!Value) return E_POINTER;
    size_ = *Value;
    return S_OK;
}

HRESULT DDVariableType::put_ArithmeticFlag(VARIANT_BOOL* Value) {
    HOST_CALL("put_ArithmeticFlag", BoolRef{Value});
    if (!Value) return E_POINTER;
    arithmeticFlag_ = *Value != VARIANT_FALSE;
    return S_OK;
}

// The same index in minValues_ and maxValues_ names one range's lowest and highest value. The two
// maps are filled by separate calls, so one may hold an index the other lacks.
HRESULT DDVariableType::put_MinValue(LONG* Index, VARIANT* Value) {
    HOST_CALL("put_MinValue", Index, Value);
    return keepIndexed(minValues_, Index, Value);
}

HRESULT DDVariableType::put_MaxValue(LONG* Index, VARIANT* Value) {
    HOST_CALL("put_MaxValue", Index, Value);
    return keepIndexed(maxValues_, Index, Value);
}

// Kept in whatever VARIANT type the script passes, with a by-reference value followed. A second
// call replaces the first.
HRESULT DDVariableType::put_ScalingFactor(VARIANT* Value) {
    HOST_CALL("put_ScalingFactor", Value);
    return keep(scalingFactor_, Value);
}

HRESULT DDVariableType::put_DisplayFormat(BSTR* Value) {
    HOST_CALL("put_DisplayFormat", Value);
    if (!Value) return E_POINTER;
    // Only the outer pointer is checked here; the BSTR it points at goes to setText as it is.
    return setText(displayFormat_, *Value);
}

HRESULT DDVariableType::put_EditFormat(BSTR* Value) {
    HOST_CALL("put_EditFormat", Value);
    if (!Value) return E_POINTER;
    return setText(editFormat_, *Value);
}

HRESULT DDVariableType::put_EnumValueLimit(LONG* Value) {
    HOST_CALL("put_EnumValueLimit", Value);
    if (!Value) return E_POINTER;
    enumValueLimit_ = *Value;
    return S_OK;
}

HRESULT DDVariableType::put_BitValueLimit(LONG* Value) {
    HOST_CALL("put_BitValueLimit", Value);
    if (!Value) return E_POINTER;
    bitValueLimit_ = *Value;
    return S_OK;
}

// Scans from the back, so when AddEnumValue was called twice with the same value the later entry
// wins. The pointer returned is not owned by the caller and stays valid while the entry remains in
// enumEntries_.
IDDEnumValue* DDVariableType::findEnumValue(LONG value) const {
    for (auto it = enumEntries_.rbegin(); it != enumEntries_.rend(); ++it)
        if (it->value == value) return it->entry.get();
    return nullptr;
}

HRESULT DDVariableType::get_EnumValue(LONG Value, IDispatch** result) {
    HOST_CALL("get_EnumValue", Value);
    // A value with no entry gives handOut a null pointer.
    return handOut<IDispatch>(call_, findEnumValue(Value), result);
}

// The lookup key is this Value argument, not the value the entry itself holds through put_Value;
// the two are stored apart and may differ.
HRESULT DDVariableType::AddEnumValue(LONG Value, IDDEnumValue** Entry) {
    HOST_CALL("AddEnumValue", Value, Entry);
    if (!Entry || !*Entry) return E_POINTER;
    return guarded([&] {
        enumEntries_.push_back({Value, ComPtr<IDDEnumValue>(*Entry)});
        return S_OK;
    });
}

// The mask is stored as given, in Add order. Neither its bit count nor its uniqueness among
// earlier masks is checked.
HRESULT DDVariableType::AddBitEnumValue(LONG Mask, IDDBitEnumValue** Entry) {
    HOST_CALL("AddBitEnumValue", Mask, Entry);
    if (!Entry || !*Entry) return E_POINTER;
    return guarded([&] {
        bitEntries_.push_back({Mask, ComPtr<IDDBitEnumValue>(*Entry)});
        return S_OK;
    });
}

HRESULT DDVariableType::get_IndexedArray(IDDItemArray** result) {
    HOST_CALL("get_IndexedArray");
    return handOut(call_, indexedArray_.get(), result);
}

// The argument is a pointer to the reference: only the outer pointer must be non-null, and a null
// *Value empties the held array.
HRESULT DDVariableType::putref_IndexedArray(IDDItemArray** Value) {
    HOST_CALL("putref_IndexedArray", Value);
    if (!Value) return E_POINTER;
    indexedArray_ = ComPtr<IDDItemArray>(*Value);
    return S_OK;
}

HRESULT DDVariableType::get_IndexValues(IDDIndexList** result) {
    HOST_CALL("get_IndexValues");
    return handOut(call_, indexValues_.get(), result);
}

HRESULT DDVariableType::putref_IndexValues(IDDIndexList** Value) {
    HOST_CALL("putref_IndexValues", Value);
    if (!Value) return E_POINTER;
    indexValues_ = ComPtr<IDDIndexList>(*Value);
    return S_OK;
}

// --- DDVariable ---

DDVariable::DDVariable()
    : classSet_(makeHostObject<DDClassSet>()), type_(makeHostObject<DDVariableType>()) {}

HRESULT DDVariable::get_ClassSet(IDDClassSet** result) {
    HOST_CALL("get_ClassSet");
    return handOut(call_, classSet_.get(), result);
}

HRESULT DDVariable::put_ConstantUnit(BSTR Value) {
    HOST_CALL("put_ConstantUnit", Value);
    return setText(constantUnit_, Value);
}

HRESULT DDVariable::put_Help(BSTR Value) {
    HOST_CALL("put_Help", Value);
    return setText(help_, Value);
}

HRESULT DDVariable::put_Label(BSTR Value) {
    HOST_CALL("put_Label", Value);
    return setText(label_, Value);
}

HRESULT DDVariable::putref_PreEditActions(IDDReferenceList* Value) {
    HOST_CALL("putref_PreEditActions", Value);
    preEditActions_ = ComPtr<IDDReferenceList>(Value);
    return S_OK;
}

HRESULT DDVariable::get_Type(IDDVariableType** result) {
    HOST_CALL("get_Type");
    return handOut(call_, type_.get(), result);
}

// Replaces the type object the constructor made. A null Value leaves the variable without a type,
// and get_Type then has nothing to hand out.
HRESULT DDVariable::putref_Type(IDDVariableType* Value) {
    HOST_CALL("putref_Type", Value);
    type_ = ComPtr<IDDVariableType>(Value);
    return S_OK;
}

HRESULT DDVariable::put_Handling(LONG* Index, VARIANT_BOOL Value) {
    HOST_CALL("put_Handling", Index, Bool{Value});
    return setFlag(handling_, Index, Value);
}

// VariantInit comes before VariantCopy because VariantCopy clears the destination first, and an
// out-parameter the caller never initialised could hold anything. The caller owns the copy and
// must clear it. The value is EMPTY until the host calls setValue.
HRESULT DDVariable::get_Value(VARIANT* result) {
    HOST_CALL("get_Value");
    if (!result) return E_POINTER;
    VariantInit(result);
    HRESULT hr = VariantCopy(result, value_.get());
    if (SUCCEEDED(hr)) call_.result(*result);
    return hr;
}

// --- registration ---

void registerVariableClasses() {
    // Each registered class can then be created by its CLSID. The class set a variable holds is
    // the one DDVariable's constructor makes with makeHostObject.
    registerHostClass<DDVariable>(CLSID_DDVariable);
    registerHostClass<DDVariableType>(CLSID_DDVariableType);
    registerHostClass<DDEnumValue>(CLSID_DDEnumValue);
    registerHostClass<DDBitEnumValue>(CLSID_DDBitEnumValue);
    registerHostClass<DDStatusClassSet>(CLSID_DDStatusClassSet);
    registerHostClass<DDOutputClassList>(CLSID_DDOutputClassList);
    registerHostClass<DDOutputClass>(CLSID_DDOutputClass);
    registerHostClass<DDIndexList>(CLSID_DDIndexList);
}

}  // namespace hostlib
