// Renderers of the command, menu and method families: a command's number, operation, transactions
// with their request and reply items, and response codes; a menu's label and entries; a method's
// label, help and validity. Attributes never written have no node.
#include "hostlib/commands.h"
#include "hostlib/inspect.h"
#include "hostlib/menus.h"
#include "hostlib/methods.h"

namespace hostlib {

namespace {

// Builds a node with no children whose text flag stays false, so the text rendering shows the
// value as it stands rather than one language's segment.
Node leaf(std::string key, std::string value) { return Node{std::move(key), std::move(value), {}}; }

// Adds a node only when the text was written; a text written empty still gets a node with an empty
// value, unlike one never written.
void addText(Node& n, const char* key, const std::optional<Bstr>& text) {
    if (text) n.children.push_back(textNode(key, text->view()));
}

// Adds nothing for an unset number; a written mask of 255 becomes "mask: 255".
void addNumber(Node& n, const char* key, std::optional<LONG> v) {
    if (v) n.children.push_back(leaf(key, std::to_string(*v)));
}

// Codes outside the three known operations keep their number, e.g. 7 renders as "Operation7".
std::string operationName(LONG op) {
    switch (op) {
        case DDCommandOperation_Read: return "Read";
        case DDCommandOperation_Write: return "Write";
        case DDCommandOperation_Command: return "Command";
        default: return "Operation" + std::to_string(op);
    }
}

// "constant: I2:254" or "reference: Variable loopCurrent", with what else was written beneath.
Node dataItemNode(const DDDataItem& item) {
    // The kind picks the head: a constant shows its value, a reference its target, and an unset or
    // other kind an "item" head. The children then record what was written that the head does not
    // already show, so a constant whose reference was also set still lists it.
    const std::optional<LONG> kind = item.kind();
    const bool constant = kind == DDDataItemKind_Constant;
    const bool reference = kind == DDDataItemKind_Reference;
    // A value of VT_EMPTY counts as never written, so a constant without one gets an empty head
    // value.
    const bool hasValue = item.value().type() != VT_EMPTY;
    Node n = constant    ? leaf("constant", hasValue ? variantText(item.value().raw()) : "")
             : reference ? leaf("reference", item.referenceSet() ? referenceText(item.reference()) : "")
                         : leaf("item", "");
    // Only a kind outside the two named ones is listed here; an unset kind adds nothing.
    if (kind && !constant && !reference) n.children.push_back(leaf("kind", std::to_string(*kind)));
    if (!reference && item.referenceSet()) n.children.push_back(leaf("reference", referenceText(item.reference())));
    if (!constant && hasValue) n.children.push_back(leaf("value", variantText(item.value().raw())));
    addNumber(n, "mask", item.mask());
    // The outer test asks whether the qualifier was written, the dereference gives its value, so
    // one written false still shows "info: false".
    if (item.infoQualifier()) n.children.push_back(leaf("info", *item.infoQualifier() ? "true" : "false"));
    if (item.indexQualifier()) n.children.push_back(leaf("index", *item.indexQualifier() ? "true" : "false"));
    return n;
}

// A null list reads "Nothing", a list the host did not make shows its trace name through fmt, and
// a host list reads "none" when empty or has one child per item. An item that is not a host data
// item also falls back to its trace name, so a foreign object never stops the rendering.
Node dataItemListNode(const char* key, IDDDataItemList* list) {
    if (!list) return leaf(key, "Nothing");
    auto* held = hostCast<DDDataItemList>(list);
    if (!held) return leaf(key, fmt(list));
    Node n{key, held->items().empty() ? "none" : "", {}};
    for (const auto& item : held->items()) {
        if (auto* d = hostCast<DDDataItem>(item.get()))
            n.children.push_back(dataItemNode(*d));
        else
            n.children.push_back(leaf("item", fmt(item.get())));
    }
    return n;
}

Node transactionNode(const DDTransaction& t) {
    // A transaction whose number was never written gets an empty head value; request and reply are
    // both added, a null one as "Nothing".
    Node n{"transaction", t.number() ? std::to_string(*t.number()) : "", {}};
    n.children.push_back(dataItemListNode("request", t.request()));
    n.children.push_back(dataItemListNode("reply", t.reply()));
    return n;
}

Node transactionListNode(const DDTransactionList& list) {
    Node n{"transactions", list.transactions().empty() ? "none" : "", {}};
    for (const auto& t : list.transactions()) {
        if (auto* held = hostCast<DDTransaction>(t.get()))
            n.children.push_back(transactionNode(*held));
        else
            n.children.push_back(leaf("transaction", fmt(t.get())));
    }
    return n;
}

// "0: |en|No specific error", with type and help beneath.
Node responseCodeNode(const DDResponseCode& code) {
    // The key is the code's number when written, else "code"; the description becomes the
    // multilingual value, empty when unset.
    Node n = textNode(code.value() ? std::to_string(*code.value()) : "code",
                      code.description() ? code.description()->view() : std::u16string_view());
    if (code.type()) n.children.push_back(leaf("type", responseTypeName(*code.type())));
    addText(n, "help", code.help());
    return n;
}

// Follows the data item list pattern: null, foreign list, "none" when empty, and foreign entries
// shown by trace name.
Node responseCodeListNode(IDDResponseCodeList* list) {
    if (!list) return leaf("response codes", "Nothing");
    auto* held = hostCast<DDResponseCodeList>(list);
    if (!held) return leaf("response codes", fmt(list));
    Node n{"response codes", held->codes().empty() ? "none" : "", {}};
    for (const auto& c : held->codes()) {
        if (auto* code = hostCast<DDResponseCode>(c.get()))
            n.children.push_back(responseCodeNode(*code));
        else
            n.children.push_back(leaf("code", fmt(c.get())));
    }
    return n;
}

// Each attribute is added only when written, and an unset name leaves the head value as nameUtf8
// gives it.
Node commandNode(const DDCommand& c) {
    Node n{"Command", c.nameUtf8(), {}};
    addNumber(n, "number", c.number());
    if (c.operation()) n.children.push_back(leaf("operation", operationName(*c.operation())));
    if (c.transactionList()) n.children.push_back(transactionListNode(*c.transactionList()));
    if (c.responseCodes()) n.children.push_back(responseCodeListNode(c.responseCodes()));
    return n;
}

// "Variable tag [DisplayValue, ReadOnly]", as the menu descriptions write an entry.
Node menuEntryNode(const DDMenuItem& entry) {
    // A reference whose DisplayValue qualifier was written true and ReadOnly written false gives
    // its reference text followed by " [DisplayValue, not ReadOnly]"; with no qualifier written
    // nothing follows.
    const std::string qualifiers = qualifierText(entry);
    std::string value = referenceText(entry.reference());
    if (!qualifiers.empty()) value += " [" + qualifiers + "]";
    return leaf("entry", value);
}

// Same four cases as the other lists, with "entries" as the key and "entry" for each child.
Node menuItemListNode(IDDMenuItemList* list) {
    if (!list) return leaf("entries", "Nothing");
    auto* held = hostCast<DDMenuItemList>(list);
    if (!held) return leaf("entries", fmt(list));
    Node n{"entries", held->entries().empty() ? "none" : "", {}};
    for (const auto& e : held->entries()) {
        if (auto* entry = hostCast<DDMenuItem>(e.get()))
            n.children.push_back(menuEntryNode(*entry));
        else
            n.children.push_back(leaf("entry", fmt(e.get())));
    }
    return n;
}

Node menuNode(const DDMenu& m) {
    Node n{"Menu", m.nameUtf8(), {}};
    addText(n, "label", m.label());
    if (m.items()) n.children.push_back(menuItemListNode(m.items()));
    return n;
}

Node methodNode(const DDMethod& m) {
    Node n{"Method", m.nameUtf8(), {}};
    addText(n, "label", m.label());
    addText(n, "help", m.help());
    if (m.validity()) n.children.push_back(leaf("validity", *m.validity() ? "true" : "false"));
    return n;
}

}  // namespace

// Type numbers outside the seven known ones keep their number, e.g. 9 renders as "Type9".
std::string responseTypeName(LONG type) {
    switch (type) {
        case DDResponseCodeType_Success: return "Success";
        case DDResponseCodeType_DataEntryWarning: return "DataEntryWarning";
        case DDResponseCodeType_MiscWarning: return "MiscWarning";
        case DDResponseCodeType_DataEntryError: return "DataEntryError";
        case DDResponseCodeType_ModeError: return "ModeError";
        case DDResponseCodeType_ProcessError: return "ProcessError";
        case DDResponseCodeType_MiscError: return "MiscError";
        default: return "Type" + std::to_string(type);
    }
}

// Walks qualifier numbers from 0 upward, using q both as the DDMenuItemQualifier value and as the
// index into names, and skips those never written. A qualifier written false gets "not " before
// its name, so the text tells unset, set and cleared apart.
std::string qualifierText(const DDMenuItem& entry) {
    static constexpr const char* names[DDMenuItem::qualifierCount] = {"DisplayValue", "ReadOnly"};
    std::string qualifiers;
    for (LONG q = 0; q < DDMenuItem::qualifierCount; ++q) {
        const auto set = entry.qualifier(static_cast<DDMenuItemQualifier>(q));
        if (!set) continue;
        if (!qualifiers.empty()) qualifiers += ", ";
        qualifiers += std::string(*set ? "" : "not ") + names[q];
    }
    return qualifiers;
}

// Tries each type of the command family in turn and stops at the first the item casts to; the
// comma expression stores the node and returns true. A data item list rendered on its own takes
// the key "items", since nothing here says whether it is a request or a reply.
bool inspectCommand(IUnknown* item, Node& out) {
    if (auto* p = hostCast<DDCommand>(item)) return out = commandNode(*p), true;
    if (auto* p = hostCast<DDTransactionList>(item)) return out = transactionListNode(*p), true;
    if (auto* p = hostCast<DDTransaction>(item)) return out = transactionNode(*p), true;
    if (auto* p = hostCast<DDDataItemList>(item)) return out = dataItemListNode("items", p), true;
    if (auto* p = hostCast<DDDataItem>(item)) return out = dataItemNode(*p), true;
    if (auto* p = hostCast<DDResponseCodeList>(item)) return out = responseCodeListNode(p), true;
    if (auto* p = hostCast<DDResponseCode>(item)) return out = responseCodeNode(*p), true;
    return false;
}

// Tries menu, entry list and entry in that order; out is left untouched when none matches.
bool inspectMenu(IUnknown* item, Node& out) {
    if (auto* p = hostCast<DDMenu>(item)) return out = menuNode(*p), true;
    if (auto* p = hostCast<DDMenuItemList>(item)) return out = menuItemListNode(p), true;
    if (auto* p = hostCast<DDMenuItem>(item)) return out = menuEntryNode(*p), true;
    return false;
}

bool inspectMethod(IUnknown* item, Node& out) {
    if (auto* p = hostCast<DDMethod>(item)) return out = methodNode(*p), true;
    return false;
}

}  // namespace hostlib
