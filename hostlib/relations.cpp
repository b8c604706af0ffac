/*
 * Holds the host objects a method builds collections, item arrays and relations from. String
 * setters store text through setText, putref setters keep a ComPtr to the interface they are
 * given, and get_ accessors pass the held list out through handOut together with call_. Lists grow
 * through Add: members and variable references are appended at the end, while elements and
 * write-as-one items go through insertAt with the Before and After arguments. An element list
 * hands out a DDElementEnum cursor over its entries, and registerRelationClasses ties each class
 * ID to its class.
 */
#include "hostlib/relations.h"

namespace hostlib {

namespace {

// Appends the interface that an Add call passes by address. Both the address and the interface it
// points at must be non-null; otherwise the result is E_POINTER and the list is unchanged.
template <class T>
HRESULT append(std::vector<ComPtr<T>>& list, T** entry) {
    if (!entry || !*entry) return E_POINTER;
    // The push runs inside guarded because growing the vector can throw.
    return guarded([&] {
        list.emplace_back(*entry);
        return S_OK;
    });
}

}  // namespace

// --- DDMember, DDMemberList, DDCollection ---

HRESULT DDMember::put_Name(BSTR Value) {
    HOST_CALL("put_Name", Value);
    return setText(name_, Value);
}

HRESULT DDMember::put_Description(BSTR Value) {
    HOST_CALL("put_Description", Value);
    return setText(description_, Value);
}

HRESULT DDMember::put_Help(BSTR Value) {
    HOST_CALL("put_Help", Value);
    return setText(help_, Value);
}

HRESULT DDMember::putref_Reference(IDDItemReference* Value) {
    HOST_CALL("putref_Reference", Value);
    // Replaces any earlier reference, so a second putref_Reference on the same member drops the
    // first one.
    reference_ = ComPtr<IDDItemReference>(Value);
    return S_OK;
}

HRESULT DDMemberList::Add(IDDMember** Member) {
    HOST_CALL("Add", Member);
    // Each Add appends, so entries keep the order of the calls, and a repeated name is kept twice.
    return append(entries_, Member);
}

DDMember* DDMemberList::find(std::u16string_view name) const {
    // Scans in list order. Entries that hostCast cannot turn into a DDMember are passed over
    // rather than compared.
    for (const auto& m : entries_)
        if (auto* member = hostCast<DDMember>(m.get()); member && member->name() == name) return member;
    return nullptr;
}

HRESULT DDCollection::get_Members(IDDMemberList** result) {
    HOST_CALL("get_Members");
    return handOut(call_, members_.get(), result);
}

HRESULT DDCollection::putref_Members(IDDMemberList* Value) {
    HOST_CALL("putref_Members", Value);
    members_ = ComPtr<IDDMemberList>(Value);
    return S_OK;
}

HRESULT DDCollection::put_Label(BSTR Value) {
    HOST_CALL("put_Label", Value);
    return setText(label_, Value);
}

HRESULT DDCollection::put_Help(BSTR Value) {
    HOST_CALL("put_Help", Value);
    return setText(help_, Value);
}

// --- DDElement, DDElementList, DDElementEnum, DDItemArray ---

HRESULT DDElement::get_Index(SHORT* result) {
    HOST_CALL("get_Index");
    if (!result) return E_POINTER;
    *result = index_;
    call_.result(index_);
    return S_OK;
}

HRESULT DDElement::put_Index(SHORT Value) {
    HOST_CALL("put_Index", Value);
    // Any SHORT is accepted, and nothing stops two elements of one list from sharing an index;
    // DDElementList::find then returns whichever comes first in the list.
    index_ = Value;
    return S_OK;
}

HRESULT DDElement::put_Description(BSTR Value) {
    HOST_CALL("put_Description", Value);
    return setText(description_, Value);
}

HRESULT DDElement::put_Help(BSTR Value) {
    HOST_CALL("put_Help", Value);
    return setText(help_, Value);
}

HRESULT DDElement::putref_Reference(IDDItemReference* Value) {
    HOST_CALL("putref_Reference", Value);
    reference_ = ComPtr<IDDItemReference>(Value);
    return S_OK;
}

HRESULT DDElementList::get__NewEnum(IUnknown** enumerator) {
    HOST_CALL("get__NewEnum");
    if (!enumerator) return E_POINTER;
    *enumerator = nullptr;
    // *enumerator was cleared before this point, so the caller sees null if making the enumerator
    // throws.
    return guarded([&] {
        // The cast picks the IEnumVARIANT base of the new enumerator before converting to
        // IUnknown*, and detach passes its reference to the caller.
        auto e = makeHostObject<DDElementEnum>(entries_);
        *enumerator = static_cast<IEnumVARIANT*>(e.detach());
        call_.result(*enumerator);
        return S_OK;
    });
}

HRESULT DDElementList::Add(IDDElement** Element, LONG* Before, LONG* After) {
    HOST_CALL("Add", Element, Before, After);
    if (!Element) return E_POINTER;
    // Only the outer pointer is checked here; the element itself and the Before and After
    // positions go to insertAt as given.
    return insertAt(entries_, *Element, Before, After);
}

DDElement* DDElementList::find(LONG index) const {
    // index() is a SHORT compared with a LONG, so an index outside -32768 to 32767, such as 70000,
    // never matches and find returns null.
    for (const auto& e : entries_)
        if (auto* element = hostCast<DDElement>(e.get()); element && element->index() == index) return element;
    return nullptr;
}

HRESULT DDElementEnum::Next(ULONG count, VARIANT* items, ULONG* fetched) {
    HOST_CALL("Next", static_cast<LONG>(count));
    if (fetched) *fetched = 0;
    // A zero count needs no output array: it fetches nothing and returns S_OK.
    if (count > 0 && !items) return E_POINTER;
    ULONG n = 0;
    while (n < count && position_ < items_.size()) {
        IDDElement* element = items_[position_++].get();
        // Each handed-out element gets a reference of its own for the caller's VARIANT, while
        // items_ keeps its own reference.
        element->AddRef();
        items[n].vt = VT_DISPATCH;
        items[n].pdispVal = element;
        ++n;
    }
    if (fetched) *fetched = n;
    call_.result(static_cast<LONG>(n));
    // Fewer items than asked means the end was reached. With 3 items at position 2, Next(2) gives
    // 1 item, sets *fetched to 1 and returns S_FALSE.
    return n == count ? S_OK : S_FALSE;
}

HRESULT DDElementEnum::Skip(ULONG count) {
    HOST_CALL("Skip", static_cast<LONG>(count));
    // Next and Skip never move position_ past items_.size(), so this difference cannot wrap.
    const std::size_t left = items_.size() - position_;
    position_ += std::min<std::size_t>(count, left);
    // Skipping past the end stops at the end: with 5 items at position 3, Skip(4) moves to 5 and
    // returns S_FALSE.
    return count <= left ? S_OK : S_FALSE;
}

HRESULT DDElementEnum::Reset() {
    HOST_CALL("Reset");
    position_ = 0;
    return S_OK;
}

HRESULT DDElementEnum::Clone(IEnumVARIANT** out) {
    HOST_CALL("Clone");
    if (!out) return E_POINTER;
    *out = nullptr;
    // The clone gets the same items and the current position, then moves on its own, so a Next on
    // one leaves the other's position where it was.
    return guarded([&] {
        *out = makeHostObject<DDElementEnum>(items_, position_).detach();
        return S_OK;
    });
}

HRESULT DDItemArray::put_Help(BSTR Value) {
    HOST_CALL("put_Help", Value);
    return setText(help_, Value);
}

HRESULT DDItemArray::get_Elements(IDDElementList** result) {
    HOST_CALL("get_Elements");
    return handOut(call_, elements_.get(), result);
}

HRESULT DDItemArray::putref_Elements(IDDElementList* Value) {
    HOST_CALL("putref_Elements", Value);
    elements_ = ComPtr<IDDElementList>(Value);
    return S_OK;
}

// --- relations and their lists ---

HRESULT DDVariableReferenceList::Add(IDDItemReference** Reference) {
    HOST_CALL("Add", Reference);
    return append(entries_, Reference);
}

HRESULT DDUnitRelation::get_Dependents(IDDVariableReferenceList** result) {
    HOST_CALL("get_Dependents");
    return handOut(call_, dependents_.get(), result);
}

HRESULT DDUnitRelation::putref_Dependents(IDDVariableReferenceList* Value) {
    HOST_CALL("putref_Dependents", Value);
    dependents_ = ComPtr<IDDVariableReferenceList>(Value);
    return S_OK;
}

// Unlike the other putref setters, this one takes the reference by address, so it checks the
// address and stores the interface behind it.
HRESULT DDUnitRelation::putref_UnitVariable(IDDItemReference** Value) {
    HOST_CALL("putref_UnitVariable", Value);
    if (!Value) return E_POINTER;
    unitVariable_ = ComPtr<IDDItemReference>(*Value);
    return S_OK;
}

HRESULT DDRefreshRelation::get_RefreshItems(IDDVariableReferenceList** result) {
    HOST_CALL("get_RefreshItems");
    return handOut(call_, refreshItems_.get(), result);
}

HRESULT DDRefreshRelation::putref_RefreshItems(IDDVariableReferenceList* Value) {
    HOST_CALL("putref_RefreshItems", Value);
    refreshItems_ = ComPtr<IDDVariableReferenceList>(Value);
    return S_OK;
}

HRESULT DDRefreshRelation::get_TriggerItems(IDDVariableReferenceList** result) {
    HOST_CALL("get_TriggerItems");
    return handOut(call_, triggerItems_.get(), result);
}

HRESULT DDRefreshRelation::putref_TriggerItems(IDDVariableReferenceList* Value) {
    HOST_CALL("putref_TriggerItems", Value);
    triggerItems_ = ComPtr<IDDVariableReferenceList>(Value);
    return S_OK;
}

HRESULT DDWriteAsOneItem::putref_Reference(IDDItemReference* Value) {
    HOST_CALL("putref_Reference", Value);
    reference_ = ComPtr<IDDItemReference>(Value);
    return S_OK;
}

HRESULT DDWriteAsOneItemList::Add(IDDWriteAsOneItem** Item, LONG* Before, LONG* After) {
    HOST_CALL("Add", Item, Before, After);
    if (!Item) return E_POINTER;
    // As in DDElementList::Add, placement is left to insertAt with Before and After.
    return insertAt(entries_, *Item, Before, After);
}

HRESULT DDWriteAsOneRelation::get_Items(IDDWriteAsOneItemList** result) {
    HOST_CALL("get_Items");
    return handOut(call_, items_.get(), result);
}

HRESULT DDWriteAsOneRelation::putref_Items(IDDWriteAsOneItemList* Value) {
    HOST_CALL("putref_Items", Value);
    items_ = ComPtr<IDDWriteAsOneItemList>(Value);
    return S_OK;
}

// --- registration ---

void registerRelationClasses() {
    // Twelve classes get a class ID here. DDElementEnum gets none, since it is made only by
    // get__NewEnum and Clone.
    registerHostClass<DDCollection>(CLSID_DDCollection);
    registerHostClass<DDMemberList>(CLSID_DDMemberList);
    registerHostClass<DDMember>(CLSID_DDMember);
    registerHostClass<DDItemArray>(CLSID_DDItemArray);
    registerHostClass<DDElementList>(CLSID_DDElementList);
    registerHostClass<DDElement>(CLSID_DDElement);
    registerHostClass<DDUnitRelation>(CLSID_DDUnitRelation);
    registerHostClass<DDRefreshRelation>(CLSID_DDRefreshRelation);
    registerHostClass<DDWriteAsOneRelation>(CLSID_DDWriteAsOneRelation);
    registerHostClass<DDVariableReferenceList>(CLSID_DDVariableReferenceList);
    registerHostClass<DDWriteAsOneItemList>(CLSID_DDWriteAsOneItemList);
    registerHostClass<DDWriteAsOneItem>(CLSID_DDWriteAsOneItem);
}

}  // namespace hostlib
