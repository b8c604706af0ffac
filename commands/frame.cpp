/*
 * Turns a constexpr CommandRow into the host's command object. compute sets the number and
 * operation, then builds one transaction whose request and reply lists are filled item by item
 * through build, attaches it to the command, and finally appends one response code per row entry.
 * fill walks each layout backwards and inserts every item at the front, so the finished lists come
 * out in wire order. Every host call is wrapped in hr, and every created object comes from create
 * with its class id.
 */
#include "commands/frame.h"

#include <iterator>

#include "package/resolve.h"

namespace dd::cmd {
namespace {

// Reads the command through the caller's double pointer on each use. A null Obj hands a null
// pointer to need.
ComPtr<IDDCommand> command(IDDCommand** Obj) { return ComPtr<IDDCommand>(need(Obj ? *Obj : nullptr)); }

// Builds one host data item from a row entry, either as a constant or as a reference.
ComPtr<IDDDataItem> build(IDDKernel* Kernel, IDDComponentModel* ComponentModel, const DataItem& d) {
    ComPtr<IDDDataItem> item = create<IDDDataItem>(CLSID_DDDataItem);
    // A constant item carries only its value, as a two-byte integer variant. Mask and qualifiers
    // are never set on it.
    if (d.constant) {
        LONG kind = DDDataItemKind_Constant;
        hr(item->put_Kind(&kind));
        Variant value = Variant::i2(d.value);
        hr(item->put_Value(value.raw()));
        return item;
    }
    LONG kind = DDDataItemKind_Reference;
    hr(item->put_Kind(&kind));
    // An evaluated item resolves deviceVariables[index].member at this point, and evaluate yields
    // null when that reference fails. Any other item gets a fresh variable reference made from its
    // name.
    ComPtr<IDDItemReference> reference = d.evaluated ? evaluate(Kernel, ComponentModel, *d.evaluated)
                                                     : newReference(arg(d.variable), DDItemKind_Variable);
    IDDItemReference* ref = reference.get();
    hr(item->putref_Reference(&ref));
    hr(item->put_Mask(d.mask));
    // Qualifiers are only switched on and never written false, so an item without info or index
    // keeps the host object's default.
    if (d.info) hr(item->put_InfoQualifier(VARIANT_TRUE));
    if (d.index) hr(item->put_IndexQualifier(VARIANT_TRUE));
    return item;
}

// Builds a list from its last wire position to its first, each item inserted in front.
template <class Get>
void fill(IDDKernel* Kernel, IDDComponentModel* ComponentModel, std::initializer_list<DataItem> items, Get list) {
    // Example with the reply {response_code, device_status, po_mode}: po_mode is inserted first,
    // giving [po_mode]. Then device_status goes in front of it, then response_code, which ends as
    // [response_code, device_status, po_mode].
    for (auto it = std::rbegin(items); it != std::rend(items); ++it) {
        ComPtr<IDDDataItem> item = build(Kernel, ComponentModel, *it);
        // The target list is fetched anew from the transaction through the caller's getter for
        // every item, instead of being held once.
        ComPtr<IDDDataItemList> target = list();
        LONG before = DDListPosition_First, after = DDListPosition_None;
        IDDDataItem* added = item.get();
        hr(need(target)->Add(&added, &before, &after));
    }
}

}  // namespace

// Fills the command passed in Obj and returns that same command.
IDDCommand* compute(IDDKernel* Kernel, IDDComponentModel* ComponentModel, IDDCommand** Obj, const CommandRow& row) {
    hr(command(Obj)->put_Number(row.number));
    hr(command(Obj)->put_Operation(row.operation));

    ComPtr<IDDTransaction> transaction = create<IDDTransaction>(CLSID_DDTransaction);
    // Each row becomes exactly one transaction, numbered 0.
    hr(transaction->put_Number(0));
    ComPtr<IDDDataItemList> request = create<IDDDataItemList>(CLSID_DDDataItemList);
    // The empty list is attached before fill runs, because fill reads it back through get_Request.
    // A read row's empty request leaves this list attached and empty.
    hr(transaction->putref_Request(request.get()));
    fill(Kernel, ComponentModel, row.request, [&] {
        ComPtr<IDDDataItemList> l;
        hr(transaction->get_Request(&l));
        return l;
    });
    ComPtr<IDDDataItemList> reply = create<IDDDataItemList>(CLSID_DDDataItemList);
    hr(transaction->putref_Reply(reply.get()));
    // The reply list is attached and filled the same way, and it starts with response_code and
    // device_status in every row.
    fill(Kernel, ComponentModel, row.reply, [&] {
        ComPtr<IDDDataItemList> l;
        hr(transaction->get_Reply(&l));
        return l;
    });
    ComPtr<IDDTransactionList> transactions;
    hr(command(Obj)->get_Transactions(&transactions));
    IDDTransaction* added = transaction.get();
    // The transaction is added only after both of its lists are complete.
    hr(need(transactions)->Add(&added));

    ComPtr<IDDResponseCodeList> codes = create<IDDResponseCodeList>(CLSID_DDResponseCodeList);
    hr(command(Obj)->putref_ResponseCodes(codes.get()));
    // Codes are appended in row order, and the rows keep that order ascending by value.
    for (const ResponseCode& c : row.codes) {
        ComPtr<IDDResponseCode> code = create<IDDResponseCode>(CLSID_DDResponseCode);
        hr(code->put_Value(c.value));
        hr(code->put_Type(c.type));
        hr(code->put_Description(arg(c.description)));
        hr(code->put_Help(arg(u""_t)));
        ComPtr<IDDResponseCodeList> list;
        hr(command(Obj)->get_ResponseCodes(&list));
        IDDResponseCode* code_ = code.get();
        hr(need(list)->Add(&code_));
    }
    return *Obj;
}

}  // namespace dd::cmd
