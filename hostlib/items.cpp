/*
 * Implements the host item model's interface members: reading a reference's identity, positional
 * list insertion, a catalogue keyed by kind and name, the error log, the kernel's resolvers and
 * the component model's accessors. Most members open with HOST_CALL, check their out-pointers,
 * then run their body through guarded so that exceptions become HRESULTs. referenceIdentity is the
 * shared identity reader: the catalogue and the kernel key every lookup on the (kind, name) pair
 * it yields. The kernel finds items in the catalogue it was given and, through ensureComputed,
 * runs the installed compute function on a host item once before handing it out.
 */
#include "hostlib/items.h"

#include "hostlib/relations.h"
#include "hostlib/variables.h"

namespace hostlib {

bool referenceIdentity(IDDItemReference* reference, std::u16string& name, LONG& kind) {
    // Outputs are reset first, so every false return leaves an empty name and kind 0;
    // ItemCore::name relies on this to give empty text when no reference is set.
    name.clear();
    kind = 0;
    if (!reference) return false;
    // A host reference is read directly, with no traced call; a foreign one costs two interface
    // calls, either of which may fail.
    if (auto* own = hostCast<DDItemReference>(reference)) {
        name = own->name();
        kind = own->kind();
        return true;
    }
    Bstr n;
    if (FAILED(reference->get_Name(&n)) || FAILED(reference->get_Kind(&kind))) return false;
    // The text is copied into name, so nothing here depends on n after it goes out of scope.
    name = std::u16string(n.view());
    return true;
}

// --- DDItemReference ---

HRESULT DDItemReference::get_Name(BSTR* result) {
    HOST_CALL("get_Name");
    if (!result) return E_POINTER;
    *result = SysAllocStringLen(name_.data(), static_cast<UINT>(name_.size()));
    if (!*result) return E_OUTOFMEMORY;
    call_.result(*result);
    return S_OK;
}

HRESULT DDItemReference::get_Kind(LONG* result) {
    HOST_CALL("get_Kind");
    if (!result) return E_POINTER;
    *result = kind_;
    call_.result(kind_);
    return S_OK;
}

HRESULT DDItemReference::Init(BSTR* Name, LONG* Kind) {
    HOST_CALL("Init", Name, Kind);
    if (!Name || !Kind) return E_POINTER;
    // Copying the text may throw, hence guarded; set also marks the reference initialised, and a
    // second Init replaces the identity.
    return guarded([&] {
        set(text(*Name), *Kind);
        return S_OK;
    });
}

// --- DDReferenceList ---

HRESULT DDReferenceList::Add(IDDItemReference** Reference, LONG* Before, LONG* After) {
    HOST_CALL("Add", Reference, Before, After);
    if (!Reference) return E_POINTER;
    // insertAt also rejects a null *Reference with E_POINTER and any position pair other than (0,
    // 0) or (1, 0) with E_INVALIDARG.
    return insertAt(entries_, *Reference, Before, After);
}

// --- DDItemCatalog ---

HRESULT DDItemCatalog::get_Item(IDDItemReference** Reference, IDispatch** result) {
    HOST_CALL("get_Item", Reference);
    // A null reference is E_POINTER, an unreadable one E_INVALIDARG, while an unknown identity is
    // no error: the result is Nothing with S_OK.
    if (!Reference || !*Reference || !result) return E_POINTER;
    return guarded([&] {
        std::u16string name;
        LONG kind = 0;
        if (!referenceIdentity(*Reference, name, kind)) return E_INVALIDARG;
        const Entry* e = find(name, kind);
        return handOut<IDispatch>(call_, e ? e->item.get() : nullptr, result);
    });
}

HRESULT DDItemCatalog::Add(IDDItem** Item) {
    HOST_CALL("Add", Item);
    if (!Item) return E_POINTER;
    return add(*Item);
}

const DDItemCatalog::Entry* DDItemCatalog::find(std::u16string_view name, LONG kind) const {
    auto it = index_.find(std::make_pair(kind, std::u16string(name)));
    // The pointer aims into entries_, so it stays valid only until the next add (push_back may
    // reallocate) or clear.
    return it == index_.end() ? nullptr : &entries_[it->second];
}

HRESULT DDItemCatalog::add(IDDItem* item) {
    if (!item) return E_POINTER;
    return guarded([&] {
        Entry e;
        e.item = ComPtr<IDDItem>(item);
        // Only host items yield an ItemCore; their identity comes from the stored reference with
        // no host call, and one without a reference fails with E_INVALIDARG.
        e.core = hostCast<ItemCore>(item);
        if (e.core) {
            if (!referenceIdentity(e.core->reference(), e.name, e.kind)) return E_INVALIDARG;
        } else {
            // A foreign item: ask its own face for its identity.
            ComPtr<IDispatch> ref;
            ComPtr<IDDItemReference> reference;
            // A failing get_Reference passes its HRESULT on; a result without IDDItemReference is
            // E_INVALIDARG.
            HRESULT hr = item->get_Reference(&ref);
            if (FAILED(hr)) return hr;
            if (FAILED(ref.as(reference)) || !referenceIdentity(reference.get(), e.name, e.kind)) return E_INVALIDARG;
        }
        auto key = std::make_pair(e.kind, e.name);
        auto it = index_.find(key);
        // A re-added identity overwrites its slot, keeping position and index. Example: add x/1,
        // y/1, then another x/1 gives entries [new x, y].
        if (it != index_.end()) {
            entries_[it->second] = std::move(e);
        } else {
            entries_.push_back(std::move(e));
            // After push_back the new entry sits at size() - 1, which is the position the index
            // must record.
            index_.emplace(std::move(key), entries_.size() - 1);
        }
        return S_OK;
    });
}

void DDItemCatalog::clear() {
    // Index values are positions into entries_, so both are emptied together.
    index_.clear();
    entries_.clear();
}

// --- DDErrorLog ---

HRESULT DDErrorLog::ReportError(BSTR* Message) {
    HOST_CALL("ReportError", Message);
    if (!Message) return E_POINTER;
    return guarded([&] {
        messages_.push_back(text(*Message));
        return S_OK;
    });
}

std::vector<std::string> DDErrorLog::messagesUtf8() const {
    std::vector<std::string> out;
    for (const auto& m : messages_) out.push_back(toUtf8(m));
    return out;
}

// --- DDKernel ---

namespace {

// An element index as a number: I2, I4 or UI1, also by reference (or through a by-reference variant).
// EMPTY (a variable without a value) selects nothing.
enum class IndexForm { Number, Empty, Invalid };
// One level of by-reference variant is followed; a deeper (or circular) chain is refused.
IndexForm indexValue(const VARIANT* v, LONG& out, bool followed = false) {
    if (!v) return IndexForm::Invalid;
    // A by-reference variant is followed once; a null pvarVal reaches the null check as Invalid.
    // Examples: VT_I2 3 gives 3, VT_BYREF|VT_I4 pointing at 7 gives 7, VT_BYREF|VT_EMPTY is
    // Invalid.
    if (v->vt == (VT_BYREF | VT_VARIANT)) return followed ? IndexForm::Invalid : indexValue(v->pvarVal, out, true);
    const bool byRef = (v->vt & VT_BYREF) != 0;
    // plVal shares the union with piVal and pbVal, so this one null check covers every
    // by-reference form.
    if (byRef && !v->plVal) return IndexForm::Invalid;
    switch (v->vt & ~VT_BYREF) {
        case VT_I2: out = byRef ? *v->piVal : v->iVal; return IndexForm::Number;
        case VT_I4: out = byRef ? *v->plVal : v->lVal; return IndexForm::Number;
        case VT_UI1: out = byRef ? *v->pbVal : v->bVal; return IndexForm::Number;
        case VT_EMPTY: return byRef ? IndexForm::Invalid : IndexForm::Empty;
        default: return IndexForm::Invalid;
    }
}

// A member name: a string, also by reference.
bool nameValue(const VARIANT* v, std::u16string_view& out, bool followed = false) {
    if (!v) return false;
    // Same single-level rule as indexValue; out views the caller's string and is valid only while
    // that variant holds it.
    if (v->vt == (VT_BYREF | VT_VARIANT)) return !followed && nameValue(v->pvarVal, out, true);
    if (v->vt == VT_BSTR) return out = bstrView(v->bstrVal), true;
    if (v->vt == (VT_BYREF | VT_BSTR) && v->pbstrVal) return out = bstrView(*v->pbstrVal), true;
    return false;
}

}  // namespace

HRESULT DDKernel::ensureComputed(ItemCore& item) {
    // The Running state stops recursion: if computing an item reaches the same item again, it is
    // handed out uncomputed with S_OK.
    if (!compute_ || item.computeState() != ItemCore::ComputeState::None) return S_OK;
    item.setComputeState(ItemCore::ComputeState::Running);
    HRESULT hr = guarded([&] { return compute_(item); });
    // A failure, including an exception turned into E_OUTOFMEMORY or E_FAIL, resets the state to
    // None so the next hand-out retries.
    item.setComputeState(SUCCEEDED(hr) ? ItemCore::ComputeState::Done : ItemCore::ComputeState::None);
    return hr;
}

HRESULT DDKernel::resolve(IDDItemReference** reference, DDItemKind kind, Call& call, IDispatch** result) {
    if (!reference || !*reference || !result) return E_POINTER;
    *result = nullptr;
    // Without a catalogue every reference resolves to Nothing with S_OK.
    if (!catalog_) return handOut<IDispatch>(call, static_cast<IDispatch*>(nullptr), result);
    return guarded([&]() -> HRESULT {
        std::u16string name;
        LONG refKind = 0;
        if (!referenceIdentity(*reference, name, refKind)) return E_INVALIDARG;
        const DDItemCatalog::Entry* e = catalog_->find(name, refKind);
        if (!e) return handOut<IDispatch>(call, static_cast<IDispatch*>(nullptr), result);
        ComPtr<IDDItem> item = e->item;  // keeps it alive through a computation
        ItemCore* core = e->core;
        // Only a host item of the requested kind is computed and handed out under its kind
        // interface; a foreign item or one of another kind goes out uncomputed under IDDItem.
        if (!core || core->itemKind() != kind) return handOut<IDispatch>(call, item.get(), result);
        HRESULT hr = ensureComputed(*core);
        if (FAILED(hr)) return hr;
        return handOut<IDispatch>(call, core->kindFace(), result);
    });
}

// Unlike resolve, an unreadable target, a missing catalogue or an unknown identity all give
// Nothing with S_OK; a found item always goes out under IDDItem.
HRESULT DDKernel::handTarget(IDDItemReference* target, Call& call, IDispatch** result) {
    std::u16string name;
    LONG kind = 0;
    const DDItemCatalog::Entry* e =
        catalog_ && referenceIdentity(target, name, kind) ? catalog_->find(name, kind) : nullptr;
    if (!e) return handOut<IDispatch>(call, static_cast<IDispatch*>(nullptr), result);
    // Copied before computing, since e may dangle if the computation adds catalogue entries.
    ComPtr<IDDItem> item = e->item;
    if (e->core) {
        HRESULT hr = ensureComputed(*e->core);
        if (FAILED(hr)) return hr;
    }
    return handOut<IDispatch>(call, item.get(), result);
}

HRESULT DDKernel::ResolveVariable(IDDItemReference** Reference, IDispatch** result) {
    HOST_CALL("ResolveVariable", Reference);
    return resolve(Reference, DDItemKind_Variable, call_, result);
}

HRESULT DDKernel::ResolveItemArray(IDDItemReference** Reference, IDispatch** result) {
    HOST_CALL("ResolveItemArray", Reference);
    return resolve(Reference, DDItemKind_ItemArray, call_, result);
}

HRESULT DDKernel::ResolveMethod(IDDItemReference** Reference, IDispatch** result) {
    HOST_CALL("ResolveMethod", Reference);
    return resolve(Reference, DDItemKind_Method, call_, result);
}

HRESULT DDKernel::GetArrayElement(IDDItemArray** Array, VARIANT* Index, IDispatch** result) {
    HOST_CALL("GetArrayElement", Array, Index);
    if (!Array || !*Array || !Index || !result) return E_POINTER;
    *result = nullptr;
    auto* array = hostCast<DDItemArray>(*Array);
    // Only host arrays are accepted; the index form is checked before any computation, so EMPTY
    // returns Nothing without computing the array.
    if (!array) return E_INVALIDARG;
    return guarded([&]() -> HRESULT {
        LONG index = 0;
        switch (indexValue(Index, index)) {
            case IndexForm::Invalid: return DISP_E_TYPEMISMATCH;
            case IndexForm::Empty: return handOut<IDispatch>(call_, static_cast<IDispatch*>(nullptr), result);
            case IndexForm::Number: break;
        }
        ComPtr<IDDItemArray> keep(*Array);
        // The array is computed before its elements are read; a missing list or element gives
        // Nothing.
        HRESULT hr = ensureComputed(*array);
        if (FAILED(hr)) return hr;
        auto* list = hostCast<DDElementList>(array->elements());
        DDElement* element = list ? list->find(index) : nullptr;
        return handTarget(element ? element->reference() : nullptr, call_, result);
    });
}

HRESULT DDKernel::GetCollectionMember(IDDCollection** Collection, VARIANT* Name, IDispatch** result) {
    HOST_CALL("GetCollectionMember", Collection, Name);
    if (!Collection || !*Collection || !Name || !result) return E_POINTER;
    *result = nullptr;
    auto* collection = hostCast<DDCollection>(*Collection);
    if (!collection) return E_INVALIDARG;
    std::u16string_view name;
    // Names have no EMPTY form, so an empty variant is a type mismatch, checked before the
    // collection is computed.
    if (!nameValue(Name, name)) return DISP_E_TYPEMISMATCH;
    return guarded([&]() -> HRESULT {
        ComPtr<IDDCollection> keep(*Collection);
        HRESULT hr = ensureComputed(*collection);
        if (FAILED(hr)) return hr;
        auto* list = hostCast<DDMemberList>(collection->members());
        DDMember* member = list ? list->find(name) : nullptr;
        return handTarget(member ? member->reference() : nullptr, call_, result);
    });
}

// --- DDComponentModel ---

HRESULT DDComponentModel::GetMethodRuntime(IDDItem* Item, BSTR* Name, IDispatch** result) {
    HOST_CALL("GetMethodRuntime", Item, Name);
    if (!result) return E_POINTER;
    *result = nullptr;
    // *result was already nulled, so this failure leaves Nothing in it.
    if (!provider_) return E_NOTIMPL;
    // Item and Name reach the provider unchecked; the result is recorded only on success.
    HRESULT hr = guarded([&] { return provider_(Item, Name, result); });
    if (SUCCEEDED(hr)) call_.result(static_cast<IUnknown*>(*result));
    return hr;
}

HRESULT DDComponentModel::get_Catalog(IDDItemCatalog** result) {
    HOST_CALL("get_Catalog");
    // A component model without a catalogue hands out Nothing with S_OK; get_ErrorLog behaves the
    // same.
    return handOut<IDDItemCatalog>(call_, static_cast<IDDItemCatalog*>(catalog_.get()), result);
}

HRESULT DDComponentModel::get_ErrorLog(IDDErrorLog** result) {
    HOST_CALL("get_ErrorLog");
    return handOut<IDDErrorLog>(call_, static_cast<IDDErrorLog*>(errorLog_.get()), result);
}

// --- registration ---

void registerItemClasses() {
    registerHostClass<DDItemReference>(CLSID_DDItemReference);
    registerHostClass<DDReferenceList>(CLSID_DDReferenceList);
}

}  // namespace hostlib
