// Host classes of collections, item arrays and relations with their lists and entries.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "host/relations.h"
#include "hostlib/item_base.h"
#include "hostlib/items.h"

namespace hostlib {

// A named entry of a member list, holding name, description and help text plus an item reference.
// The put_ and putref_ members only store values, and the const accessors read back what was
// stored.
class DDMember : public HostObject<DDMember, IDDMember> {
public:
    static constexpr const char* className = "DDMember";

    HRESULT put_Name(BSTR Value) override;
    HRESULT put_Description(BSTR Value) override;
    HRESULT put_Help(BSTR Value) override;
    HRESULT putref_Reference(IDDItemReference* Value) override;

    const std::u16string& name() const { return name_; }
    const std::u16string& description() const { return description_; }
    const std::u16string& help() const { return help_; }
    // A borrowed pointer from reference_; it is null until putref_Reference is called, and the
    // member keeps the reference.
    IDDItemReference* reference() const { return reference_.get(); }

private:
    std::u16string name_, description_, help_;
    ComPtr<IDDItemReference> reference_;
};

// Members in the order their Add calls came, duplicates included; find looks names up in that
// order.
class DDMemberList : public HostObject<DDMemberList, IDDMemberList> {
public:
    static constexpr const char* className = "DDMemberList";

    HRESULT Add(IDDMember** Member) override;

    // A read-only view of the entries, returned by reference, so the vector is not copied.
    const std::vector<ComPtr<IDDMember>>& entries() const { return entries_; }
    // The first member with exactly that name, or null.
    DDMember* find(std::u16string_view name) const;

private:
    std::vector<ComPtr<IDDMember>> entries_;
};

// An item of kind DDItemKind_Collection that holds a member list set through putref_Members, plus
// optional label and help text.
class DDCollection : public ItemBase<DDCollection, IDDCollection, DDItemKind_Collection> {
public:
    static constexpr const char* className = "DDCollection";

    HRESULT get_Members(IDDMemberList** result) override;
    HRESULT putref_Members(IDDMemberList* Value) override;
    HRESULT put_Label(BSTR Value) override;
    HRESULT put_Help(BSTR Value) override;

    IDDMemberList* members() const { return members_.get(); }
    const std::optional<std::u16string>& label() const { return label_; }
    const std::optional<std::u16string>& help() const { return help_; }

private:
    ComPtr<IDDMemberList> members_;
    // Both stay std::nullopt until put_Label or put_Help is called.
    std::optional<std::u16string> label_, help_;
};

// An entry of an item array's element list, carrying the 16-bit index that DDElementList::find
// matches against.
class DDElement : public HostObject<DDElement, IDDElement> {
public:
    static constexpr const char* className = "DDElement";

    HRESULT get_Index(SHORT* result) override;
    HRESULT put_Index(SHORT Value) override;
    HRESULT put_Description(BSTR Value) override;
    HRESULT put_Help(BSTR Value) override;
    HRESULT putref_Reference(IDDItemReference* Value) override;

    SHORT index() const { return index_; }
    const std::u16string& description() const { return description_; }
    const std::u16string& help() const { return help_; }
    IDDItemReference* reference() const { return reference_.get(); }

private:
    // Holds 0 until put_Index is called; nothing keeps the indexes within one list distinct.
    SHORT index_ = 0;
    std::u16string description_, help_;
    ComPtr<IDDItemReference> reference_;
};

// Enumerable first to last: get__NewEnum gives an enumerator over the elements as they stand.
class DDElementList : public HostObject<DDElementList, IDDElementList> {
public:
    static constexpr const char* className = "DDElementList";

    HRESULT get__NewEnum(IUnknown** enumerator) override;
    HRESULT Add(IDDElement** Element, LONG* Before, LONG* After) override;

    void* queryMore(REFIID riid) { return riid == IEnumerable::iid ? static_cast<IEnumerable*>(this) : nullptr; }

    const std::vector<ComPtr<IDDElement>>& entries() const { return entries_; }
    // The first element with that index, or null.
    DDElement* find(LONG index) const;

private:
    // Kept in the order insertAt leaves them; both find and get__NewEnum walk the entries in this
    // order.
    std::vector<ComPtr<IDDElement>> entries_;
};

// The enumerator that DDElementList hands out; each Next is a host call.
class DDElementEnum : public HostObject<DDElementEnum, IEnumVARIANT> {
public:
    static constexpr const char* className = "DDElementEnum";
    // position lets Clone start its copy where the original stands; a new enumerator from
    // get__NewEnum starts at the first element.
    explicit DDElementEnum(std::vector<ComPtr<IDDElement>> items, std::size_t position = 0)
        : items_(std::move(items)), position_(position) {}

    HRESULT Next(ULONG count, VARIANT* items, ULONG* fetched) override;
    HRESULT Skip(ULONG count) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumVARIANT** out) override;

private:
    std::vector<ComPtr<IDDElement>> items_;
    // Index of the next element that Next hands out, from 0 up to items_.size(); Reset puts it
    // back to 0.
    std::size_t position_;
};

// An item of kind DDItemKind_ItemArray whose elements sit in the list set by putref_Elements;
// help_ stays std::nullopt until put_Help is called.
class DDItemArray : public ItemBase<DDItemArray, IDDItemArray, DDItemKind_ItemArray> {
public:
    static constexpr const char* className = "DDItemArray";

    HRESULT put_Help(BSTR Value) override;
    HRESULT get_Elements(IDDElementList** result) override;
    HRESULT putref_Elements(IDDElementList* Value) override;

    const std::optional<std::u16string>& help() const { return help_; }
    IDDElementList* elements() const { return elements_.get(); }

private:
    std::optional<std::u16string> help_;
    ComPtr<IDDElementList> elements_;
};

// References in the order of their Add calls. DDUnitRelation holds such a list for its dependents,
// and DDRefreshRelation holds one each for its refresh and trigger items.
class DDVariableReferenceList : public HostObject<DDVariableReferenceList, IDDVariableReferenceList> {
public:
    static constexpr const char* className = "DDVariableReferenceList";

    HRESULT Add(IDDItemReference** Reference) override;

    const std::vector<ComPtr<IDDItemReference>>& entries() const { return entries_; }

private:
    std::vector<ComPtr<IDDItemReference>> entries_;
};

// An item of kind DDItemKind_UnitRelation pairing one unit variable reference with a dependents
// list; both are null until their putref setters run.
class DDUnitRelation : public ItemBase<DDUnitRelation, IDDUnitRelation, DDItemKind_UnitRelation> {
public:
    static constexpr const char* className = "DDUnitRelation";

    HRESULT get_Dependents(IDDVariableReferenceList** result) override;
    HRESULT putref_Dependents(IDDVariableReferenceList* Value) override;
    // Takes IDDItemReference** rather than the IDDItemReference* of the other putref setters, so
    // the definition checks the outer pointer before storing.
    HRESULT putref_UnitVariable(IDDItemReference** Value) override;

    IDDVariableReferenceList* dependents() const { return dependents_.get(); }
    IDDItemReference* unitVariable() const { return unitVariable_.get(); }

private:
    ComPtr<IDDVariableReferenceList> dependents_;
    ComPtr<IDDItemReference> unitVariable_;
};

// An item of kind DDItemKind_RefreshRelation with two separate reference lists, refresh items and
// trigger items, each set and read on its own.
class DDRefreshRelation : public ItemBase<DDRefreshRelation, IDDRefreshRelation, DDItemKind_RefreshRelation> {
public:
    static constexpr const char* className = "DDRefreshRelation";

    HRESULT get_RefreshItems(IDDVariableReferenceList** result) override;
    HRESULT putref_RefreshItems(IDDVariableReferenceList* Value) override;
    HRESULT get_TriggerItems(IDDVariableReferenceList** result) override;
    HRESULT putref_TriggerItems(IDDVariableReferenceList* Value) override;

    IDDVariableReferenceList* refreshItems() const { return refreshItems_.get(); }
    IDDVariableReferenceList* triggerItems() const { return triggerItems_.get(); }

private:
    ComPtr<IDDVariableReferenceList> refreshItems_, triggerItems_;
};

// Wraps a single item reference so it can sit in a DDWriteAsOneItemList, which places its entries
// by Before and After.
class DDWriteAsOneItem : public HostObject<DDWriteAsOneItem, IDDWriteAsOneItem> {
public:
    static constexpr const char* className = "DDWriteAsOneItem";

    HRESULT putref_Reference(IDDItemReference* Value) override;

    IDDItemReference* reference() const { return reference_.get(); }

private:
    ComPtr<IDDItemReference> reference_;
};

// Entries in the order insertAt leaves them, exposed read-only through entries().
class DDWriteAsOneItemList : public HostObject<DDWriteAsOneItemList, IDDWriteAsOneItemList> {
public:
    static constexpr const char* className = "DDWriteAsOneItemList";

    HRESULT Add(IDDWriteAsOneItem** Item, LONG* Before, LONG* After) override;

    const std::vector<ComPtr<IDDWriteAsOneItem>>& entries() const { return entries_; }

private:
    std::vector<ComPtr<IDDWriteAsOneItem>> entries_;
};

// An item of kind DDItemKind_WriteAsOneRelation whose entries live in the list set by
// putref_Items; items_ is null until then.
class DDWriteAsOneRelation : public ItemBase<DDWriteAsOneRelation, IDDWriteAsOneRelation, DDItemKind_WriteAsOneRelation> {
public:
    static constexpr const char* className = "DDWriteAsOneRelation";

    HRESULT get_Items(IDDWriteAsOneItemList** result) override;
    HRESULT putref_Items(IDDWriteAsOneItemList* Value) override;

    // Like the other accessors in this header, it returns a borrowed pointer while the object
    // keeps its reference.
    IDDWriteAsOneItemList* items() const { return items_.get(); }

private:
    ComPtr<IDDWriteAsOneItemList> items_;
};

// Registers the classes of this family with the class registry.
void registerRelationClasses();

}  // namespace hostlib
