// Host classes of the command model: DDCommand (with its transaction list), DDTransaction,
// DDDataItemList, DDDataItem, DDResponseCodeList and DDResponseCode.
// Every interface member is one host call; the C++ accessors are for tests and tools and make none.
#pragma once

#include <optional>
#include <vector>

#include "host/commands.h"
#include "hostlib/item_base.h"

namespace hostlib {

// Registers the classes the package creates (DDCommand, DDTransaction, DDDataItemList, DDDataItem,
// DDResponseCodeList, DDResponseCode) with the platform's class registry.
void registerCommandClasses();

// The list a command holds from its creation: Add appends.
class DDTransactionList final : public HostObject<DDTransactionList, IDDTransactionList> {
public:
    static constexpr const char* className = "DDTransactionList";

    // Add appends, so items_ keeps the transactions in the order of the Add calls.
    HRESULT Add(IDDTransaction** Transaction) override;

    // Iterators and element references taken from this vector are invalidated by a later Add that
    // makes it grow.
    const std::vector<ComPtr<IDDTransaction>>& transactions() const { return items_; }

private:
    std::vector<ComPtr<IDDTransaction>> items_;
};

class DDCommand final : public ItemBase<DDCommand, IDDCommand, DDItemKind_Command> {
public:
    static constexpr const char* className = "DDCommand";
    // The command has no number or operation until the matching put_ member is called.
    DDCommand();

    HRESULT put_Number(LONG Number) override;
    HRESULT get_Transactions(IDDTransactionList** result) override;
    HRESULT get_ResponseCodes(IDDResponseCodeList** result) override;
    // putref_ assigns the list object itself, so the command ends up holding whatever list
    // implementation the caller passes.
    HRESULT putref_ResponseCodes(IDDResponseCodeList* ResponseCodes) override;
    HRESULT put_Operation(LONG Operation) override;

    // An empty optional means the put_ member was never called, so a test can tell an unset value
    // from a value set to zero.
    std::optional<LONG> number() const { return number_; }
    std::optional<LONG> operation() const { return operation_; }
    DDTransactionList* transactionList() const { return transactions_.get(); }
    IDDResponseCodeList* responseCodes() const { return responseCodes_.get(); }

private:
    std::optional<LONG> number_;
    std::optional<LONG> operation_;
    // Typed as the concrete DDTransactionList, so transactionList() exposes its C++ accessors such
    // as transactions().
    ComPtr<DDTransactionList> transactions_;
    // Only the interface is held, because putref_ResponseCodes may install a list that is not a
    // host class.
    ComPtr<IDDResponseCodeList> responseCodes_;
};

class DDTransaction final : public HostObject<DDTransaction, IDDTransaction> {
public:
    static constexpr const char* className = "DDTransaction";

    HRESULT put_Number(LONG Number) override;
    HRESULT get_Request(IDDDataItemList** result) override;
    HRESULT putref_Request(IDDDataItemList* Request) override;
    HRESULT get_Reply(IDDDataItemList** result) override;
    HRESULT putref_Reply(IDDDataItemList* Reply) override;

    // Empty until put_Number has been called.
    std::optional<LONG> number() const { return number_; }
    // Null until a Request list has been assigned.
    IDDDataItemList* request() const { return request_.get(); }
    IDDDataItemList* reply() const { return reply_.get(); }

private:
    std::optional<LONG> number_;
    ComPtr<IDDDataItemList> request_;
    ComPtr<IDDDataItemList> reply_;
};

// (1, 0) inserts in front of the first entry, (0, 0) appends; other positions are refused.
class DDDataItemList final : public HostObject<DDDataItemList, IDDDataItemList> {
public:
    static constexpr const char* className = "DDDataItemList";

    HRESULT Add(IDDDataItem** Item, LONG* Before, LONG* After) override;

    // Entries in list order, after the front-insert or append rule of Add has been applied.
    const std::vector<ComPtr<IDDDataItem>>& items() const { return items_; }

private:
    std::vector<ComPtr<IDDDataItem>> items_;
};

class DDDataItem final : public HostObject<DDDataItem, IDDDataItem> {
public:
    static constexpr const char* className = "DDDataItem";

    HRESULT put_Mask(LONG Mask) override;
    HRESULT put_IndexQualifier(VARIANT_BOOL IndexQualifier) override;
    HRESULT put_InfoQualifier(VARIANT_BOOL InfoQualifier) override;
    HRESULT put_Kind(LONG* Kind) override;
    HRESULT put_Value(VARIANT Value) override;
    HRESULT putref_Reference(IDDItemReference** Reference) override;

    // Each optional stays empty until its own put_ member has been called.
    std::optional<LONG> mask() const { return mask_; }
    std::optional<bool> indexQualifier() const { return indexQualifier_; }
    std::optional<bool> infoQualifier() const { return infoQualifier_; }
    std::optional<LONG> kind() const { return kind_; }
    const Variant& value() const { return value_; }  // EMPTY until set
    bool referenceSet() const { return referenceSet_; }
    IDDItemReference* reference() const { return reference_.get(); }  // null: never set, or Nothing

private:
    std::optional<LONG> mask_;
    std::optional<bool> indexQualifier_;
    std::optional<bool> infoQualifier_;
    std::optional<LONG> kind_;
    Variant value_;
    // Needed because reference_ is null both before any putref_Reference and after a
    // putref_Reference with Nothing; this flag tells the two apart.
    bool referenceSet_ = false;
    ComPtr<IDDItemReference> reference_;
};

class DDResponseCodeList final : public HostObject<DDResponseCodeList, IDDResponseCodeList> {
public:
    static constexpr const char* className = "DDResponseCodeList";

    HRESULT Add(IDDResponseCode** Code) override;

    // Codes in the order in which Add received them.
    const std::vector<ComPtr<IDDResponseCode>>& codes() const { return items_; }

private:
    std::vector<ComPtr<IDDResponseCode>> items_;
};

class DDResponseCode final : public HostObject<DDResponseCode, IDDResponseCode> {
public:
    static constexpr const char* className = "DDResponseCode";

    HRESULT put_Value(LONG Value) override;
    HRESULT put_Description(BSTR Description) override;
    HRESULT put_Help(BSTR Help) override;
    HRESULT put_Type(LONG Type) override;

    // Empty until put_Value has been called.
    std::optional<LONG> value() const { return value_; }
    // Empty until put_Description has been called; once set, holds the string as it was passed,
    // which may be empty.
    const std::optional<Bstr>& description() const { return description_; }
    const std::optional<Bstr>& help() const { return help_; }
    std::optional<LONG> type() const { return type_; }

private:
    std::optional<LONG> value_;
    std::optional<Bstr> description_;
    std::optional<Bstr> help_;
    std::optional<LONG> type_;
};

}  // namespace hostlib
