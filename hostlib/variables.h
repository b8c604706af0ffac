// Host classes of the variable model: DDVariable, DDVariableType, the class set, enumeration and bit
// entries, status class sets, output classes and index lists.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/relations.h"
#include "host/variables.h"
#include "hostlib/item_base.h"
#include "hostlib/items.h"

namespace hostlib {

// One flag per variable class, indexed 0 to DDVariableClassCount-1, all false until put_Flag sets
// them.
class DDClassSet : public HostObject<DDClassSet, IDDClassSet> {
public:
    static constexpr const char* className = "DDClassSet";

    HRESULT put_Flag(LONG* Index, VARIANT_BOOL Value) override;

    // An index outside the range reads as false instead of indexing past the array, where put_Flag
    // answers E_INVALIDARG for the same index.
    bool flag(LONG index) const { return index >= 0 && index < DDVariableClassCount && flags_[index]; }
    const std::array<bool, DDVariableClassCount>& flags() const { return flags_; }

private:
    std::array<bool, DDVariableClassCount> flags_{};
};

// One enumeration entry. value_ comes from put_Value and need not equal the key AddEnumValue
// stored the entry under.
class DDEnumValue : public HostObject<DDEnumValue, IDDEnumValue> {
public:
    static constexpr const char* className = "DDEnumValue";

    HRESULT put_Value(LONG Value) override;
    HRESULT get_Description(BSTR* result) override;
    HRESULT put_Description(BSTR Value) override;
    HRESULT put_Help(BSTR Value) override;

    LONG value() const { return value_; }
    const std::u16string& description() const { return description_; }
    const std::u16string& help() const { return help_; }
    // Host side: fills the entry without host calls.
    void set(LONG value, std::u16string description, std::u16string help = {}) {
        // The texts are taken by value and moved in, so passing temporaries copies no characters.
        value_ = value;
        description_ = std::move(description);
        help_ = std::move(help);
    }

private:
    LONG value_ = 0;
    std::u16string description_, help_;
};

// An output class's kind and its flags, indexed by the DDOutputClassFlag constants and all false
// until put_Flag sets them.
class DDOutputClass : public HostObject<DDOutputClass, IDDOutputClass> {
public:
    static constexpr const char* className = "DDOutputClass";

    HRESULT put_Flag(LONG* Index, VARIANT_BOOL Value) override;
    HRESULT put_Kind(LONG Value) override;

    LONG kind() const { return kind_; }
    // manual and bad index flags_ directly without a range check, so they rely on their constants
    // being below DDOutputClassFlagCount.
    bool manual() const { return flags_[DDOutputClassFlag_Manual]; }
    bool bad() const { return flags_[DDOutputClassFlag_Bad]; }

private:
    LONG kind_ = 0;
    std::array<bool, DDOutputClassFlagCount> flags_{};
};

class DDOutputClassList : public HostObject<DDOutputClassList, IDDOutputClassList> {
public:
    static constexpr const char* className = "DDOutputClassList";

    HRESULT Add(IDDOutputClass** OutputClass) override;

    // In Add order, with duplicates kept.
    const std::vector<ComPtr<IDDOutputClass>>& entries() const { return entries_; }

private:
    std::vector<ComPtr<IDDOutputClass>> entries_;
};

class DDStatusClassSet : public HostObject<DDStatusClassSet, IDDStatusClassSet> {
public:
    static constexpr const char* className = "DDStatusClassSet";

    HRESULT get_OutputClasses(IDDOutputClassList** result) override;
    HRESULT putref_OutputClasses(IDDOutputClassList* Value) override;
    HRESULT put_Flag(LONG* Index, VARIANT_BOOL Value) override;

    // Not owned by the caller. It is null until putref_OutputClasses has been given a list.
    IDDOutputClassList* outputClasses() const { return outputClasses_.get(); }
    bool flag(LONG index) const { return index >= 0 && index < DDStatusClassCount && flags_[index]; }
    const std::array<bool, DDStatusClassCount>& flags() const { return flags_; }

private:
    ComPtr<IDDOutputClassList> outputClasses_;
    std::array<bool, DDStatusClassCount> flags_{};
};

// One bit enumeration entry. The mask AddBitEnumValue received lives in the type's Entry, apart
// from value_ set through put_Value.
class DDBitEnumValue : public HostObject<DDBitEnumValue, IDDBitEnumValue> {
public:
    static constexpr const char* className = "DDBitEnumValue";

    HRESULT put_Value(LONG Value) override;
    HRESULT put_Description(BSTR Value) override;
    HRESULT put_Help(BSTR Value) override;
    HRESULT putref_ClassSet(IDDClassSet* Value) override;
    HRESULT get_StatusClasses(IDDStatusClassSet** result) override;
    HRESULT putref_StatusClasses(IDDStatusClassSet* Value) override;
    HRESULT putref_Actions(IDDItemReference* Value) override;

    LONG value() const { return value_; }
    const std::u16string& description() const { return description_; }
    const std::u16string& help() const { return help_; }
    // These getters return pointers the caller does not own. Each is valid while this entry still
    // holds the reference, and each is null until its putref has been given an object.
    IDDClassSet* classSet() const { return classSet_.get(); }
    IDDStatusClassSet* statusClasses() const { return statusClasses_.get(); }
    IDDItemReference* actions() const { return actions_.get(); }

private:
    LONG value_ = 0;
    std::u16string description_, help_;
    ComPtr<IDDClassSet> classSet_;
    ComPtr<IDDStatusClassSet> statusClasses_;
    ComPtr<IDDItemReference> actions_;
};

// Each value is a copy taken when Add was called, with a by-reference argument followed.
class DDIndexList : public HostObject<DDIndexList, IDDIndexList> {
public:
    static constexpr const char* className = "DDIndexList";

    HRESULT Add(VARIANT* Value) override;

    const std::vector<Variant>& values() const { return values_; }

private:
    std::vector<Variant> values_;
};

// Keeps each type attribute as the script wrote it, with optionals telling an unset attribute from
// one set to zero.
class DDVariableType : public HostObject<DDVariableType, IDDVariableType> {
public:
    static constexpr const char* className = "DDVariableType";

    HRESULT put_TypeCode(LONG* Value) override;
    HRESULT put_Size(SHORT* Value) override;
    HRESULT put_ArithmeticFlag(VARIANT_BOOL* Value) override;
    HRESULT put_MinValue(LONG* Index, VARIANT* Value) override;
    HRESULT put_MaxValue(LONG* Index, VARIANT* Value) override;
    HRESULT put_ScalingFactor(VARIANT* Value) override;
    HRESULT put_DisplayFormat(BSTR* Value) override;
    HRESULT put_EditFormat(BSTR* Value) override;
    HRESULT put_EnumValueLimit(LONG* Value) override;
    HRESULT put_BitValueLimit(LONG* Value) override;
    HRESULT get_EnumValue(LONG Value, IDispatch** result) override;
    HRESULT AddEnumValue(LONG Value, IDDEnumValue** Entry) override;
    HRESULT AddBitEnumValue(LONG Mask, IDDBitEnumValue** Entry) override;
    HRESULT get_IndexedArray(IDDItemArray** result) override;
    HRESULT putref_IndexedArray(IDDItemArray** Value) override;
    HRESULT get_IndexValues(IDDIndexList** result) override;
    HRESULT putref_IndexValues(IDDIndexList** Value) override;

    // Pairs the key passed to the Add call with the entry object; E is IDDEnumValue or
    // IDDBitEnumValue.
    template <class E>
    struct Entry {
        LONG value;  // the value or mask handed to AddEnumValue / AddBitEnumValue
        ComPtr<E> entry;
    };

    // Unset attributes are empty (std::nullopt, an EMPTY variant).
    const std::optional<LONG>& typeCode() const { return typeCode_; }
    const std::optional<SHORT>& size() const { return size_; }
    const std::optional<bool>& arithmeticFlag() const { return arithmeticFlag_; }
    // Keyed by range index in ascending order; an index may appear in one map and not the other.
    const std::map<LONG, Variant>& minValues() const { return minValues_; }
    const std::map<LONG, Variant>& maxValues() const { return maxValues_; }
    const Variant& scalingFactor() const { return scalingFactor_; }
    const std::optional<std::u16string>& displayFormat() const { return displayFormat_; }
    const std::optional<std::u16string>& editFormat() const { return editFormat_; }
    const std::optional<LONG>& enumValueLimit() const { return enumValueLimit_; }
    const std::optional<LONG>& bitValueLimit() const { return bitValueLimit_; }
    // Both lists are in Add order with duplicate keys kept, and findEnumValue relies on that
    // order.
    const std::vector<Entry<IDDEnumValue>>& enumEntries() const { return enumEntries_; }
    const std::vector<Entry<IDDBitEnumValue>>& bitEntries() const { return bitEntries_; }
    IDDItemArray* indexedArray() const { return indexedArray_.get(); }
    IDDIndexList* indexValues() const { return indexValues_.get(); }
    // The entry added last with that value, or null.
    IDDEnumValue* findEnumValue(LONG value) const;

    // Host side: sets the type code and appends an entry without host calls.
    void setTypeCode(LONG code) { typeCode_ = code; }
    // The entry joins enumEntries_ after those added earlier, so findEnumValue prefers it over an
    // earlier entry with the same value.
    void addEnumEntry(LONG value, IDDEnumValue* entry) { enumEntries_.push_back({value, ComPtr<IDDEnumValue>(entry)}); }

private:
    std::optional<LONG> typeCode_;
    std::optional<SHORT> size_;
    std::optional<bool> arithmeticFlag_;
    std::map<LONG, Variant> minValues_, maxValues_;
    Variant scalingFactor_;
    std::optional<std::u16string> displayFormat_, editFormat_;
    std::optional<LONG> enumValueLimit_, bitValueLimit_;
    std::vector<Entry<IDDEnumValue>> enumEntries_;
    std::vector<Entry<IDDBitEnumValue>> bitEntries_;
    ComPtr<IDDItemArray> indexedArray_;
    ComPtr<IDDIndexList> indexValues_;
};

// A DD variable. Holds a type object and a class set from its creation; its current value is the host's.
class DDVariable : public ItemBase<DDVariable, IDDVariable, DDItemKind_Variable> {
public:
    static constexpr const char* className = "DDVariable";
    // Makes the class set and the type object, so both getters have an object to hand out from the
    // start.
    DDVariable();

    HRESULT get_ClassSet(IDDClassSet** result) override;
    HRESULT put_ConstantUnit(BSTR Value) override;
    HRESULT put_Help(BSTR Value) override;
    HRESULT put_Label(BSTR Value) override;
    HRESULT putref_PreEditActions(IDDReferenceList* Value) override;
    HRESULT get_Type(IDDVariableType** result) override;
    HRESULT putref_Type(IDDVariableType* Value) override;
    HRESULT put_Handling(LONG* Index, VARIANT_BOOL Value) override;
    HRESULT get_Value(VARIANT* result) override;

    // Unwritten texts are std::nullopt (the host's default stands).
    const std::optional<std::u16string>& label() const { return label_; }
    const std::optional<std::u16string>& help() const { return help_; }
    const std::optional<std::u16string>& constantUnit() const { return constantUnit_; }
    // Set by the constructor; only dropClassSet empties it.
    IDDClassSet* classSet() const { return classSet_.get(); }
    // For tests: a variable whose ClassSet gives no object.
    void dropClassSet() { classSet_.reset(); }
    // Null after putref_Type has been given null.
    IDDVariableType* type() const { return type_.get(); }
    IDDReferenceList* preEditActions() const { return preEditActions_.get(); }
    // Range-checked like DDClassSet::flag, whereas readable and writable index the array directly.
    bool handling(LONG index) const { return index >= 0 && index < DDHandlingCount && handling_[index]; }
    bool readable() const { return handling_[DDHandling_Read]; }
    bool writable() const { return handling_[DDHandling_Write]; }

    // The current value (EMPTY until the host sets one).
    const Variant& value() const { return value_; }
    // Replaces what get_Value copies out on its next call.
    void setValue(Variant v) { value_ = std::move(v); }

private:
    ComPtr<IDDClassSet> classSet_;
    ComPtr<IDDVariableType> type_;
    ComPtr<IDDReferenceList> preEditActions_;
    std::optional<std::u16string> label_, help_, constantUnit_;
    // All false until put_Handling sets them, so a new variable is neither readable nor writable.
    std::array<bool, DDHandlingCount> handling_{};
    Variant value_;
};

// Registers the classes of this family with the class registry.
void registerVariableClasses();

}  // namespace hostlib
