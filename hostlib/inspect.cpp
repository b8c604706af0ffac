/*
 * Turns host objects into a tree of Node entries, each with a key, a value, children and a flag
 * marking text that can be translated. inspect picks a renderer by trying hostCast against one
 * host class after another. It tries the item classes first, then the command, menu and method
 * hooks, then the parts of items. Renderers that reach a nested object go through objectNode,
 * which calls inspect again and puts the result under the parent's key. renderText and renderJson
 * then write such a tree as indented lines or as nested JSON objects.
 */
#include "hostlib/inspect.h"

#include <cstdio>

#include "hostlib/item_base.h"
#include "hostlib/relations.h"
#include "hostlib/text.h"
#include "hostlib/values.h"
#include "hostlib/variables.h"

namespace hostlib {

namespace {

// A node with no children and no text flag.
Node leaf(std::string key, std::string value) { return Node{std::move(key), std::move(value), {}}; }

// Text that was never set adds no child. Text that was set to an empty string still adds one.
void addText(Node& n, const char* key, const std::optional<std::u16string>& text) {
    if (text) n.children.push_back(textNode(key, *text));
}

// flags and names must each have at least count entries. With kHandlingNames and both flags set
// the result is "Write, Read", with neither set it is "none", and a flag with a null name shows
// its index instead.
std::string joinFlags(const bool* flags, LONG count, const char* const* names) {
    std::string out;
    for (LONG i = 0; i < count; ++i) {
        if (!flags[i]) continue;
        if (!out.empty()) out += ", ";
        out += names[i] ? names[i] : std::to_string(i);
    }
    return out.empty() ? "none" : out;
}

constexpr const char* kClassNames[DDVariableClassCount] = {
    "Class0", "Totalizer", "Input",   "LocalDisplay", "AnalogOutput", "PulseOutput", "Class6",
    "Hart",   "Device",    "Dynamic", "Diagnostic",   "Class11",      "Local"};
// Index 14 has no name, so joinFlags writes that flag as "14".
constexpr const char* kStatusNames[DDStatusClassCount] = {
    "Hardware",       "Software",    "Process",       "Mode",    "Data",   "Misc", "Event",   "State",
    "SelfCorrecting", "Correctable", "Uncorrectable", "Summary", "Detail", "More", nullptr,   "IgnoreInTemporaryMaster"};
constexpr const char* kHandlingNames[DDHandlingCount] = {"Write", "Read"};

// A kind without a name is spelled out, so 7 gives "OutputKind7".
std::string outputKindName(LONG kind) {
    switch (kind) {
        case DDOutputKind_DeviceVariable: return "DeviceVariable";
        case DDOutputKind_AnalogOutput: return "AnalogOutput";
        case DDOutputKind_AllOutputs: return "AllOutputs";
        default: return "OutputKind" + std::to_string(kind);
    }
}

// Declared here because the renderers below call objectNode, which is defined after them and calls
// inspect in turn.
Node objectNode(const char* key, IUnknown* obj);

// One leaf keyed "reference" for each entry, in list order; the parent node's value stays empty.
Node referenceList(const char* key, const std::vector<ComPtr<IDDItemReference>>& refs) {
    Node n{key, "", {}};
    for (const auto& r : refs) n.children.push_back(leaf("reference", referenceText(r.get())));
    return n;
}

Node classSetNode(DDClassSet& set) { return leaf("classes", joinFlags(set.flags().data(), DDVariableClassCount, kClassNames)); }

Node outputClassNode(DDOutputClass& c) {
    // For example, "AnalogOutput, manual, good".
    return leaf("output class", outputKindName(c.kind()) + ", " + (c.manual() ? "manual" : "automatic") + ", " +
                                    (c.bad() ? "bad" : "good"));
}

Node statusClassesNode(DDStatusClassSet& set) {
    Node n{"status classes", joinFlags(set.flags().data(), DDStatusClassCount, kStatusNames), {}};
    // A host-class list gives one child for each DDOutputClass entry, and a null list gives a
    // "Nothing" leaf. Any other non-null list object adds no child.
    if (auto* list = hostCast<DDOutputClassList>(set.outputClasses())) {
        for (const auto& c : list->entries())
            if (auto* oc = hostCast<DDOutputClass>(c.get())) n.children.push_back(outputClassNode(*oc));
    } else if (!set.outputClasses()) {
        n.children.push_back(leaf("output classes", "Nothing"));
    }
    return n;
}

// The key is the enumeration key. A "value" child appears only when the entry's own value differs
// from the key, while help is always added even when it is empty.
Node enumValueNode(LONG key, DDEnumValue& e) {
    Node n = textNode(std::to_string(key), e.description());
    if (e.value() != key) n.children.push_back(leaf("value", std::to_string(e.value())));
    n.children.push_back(textNode("help", e.help()));
    return n;
}

Node bitEnumValueNode(LONG mask, DDBitEnumValue& e) {
    // The key is bitsText of the mask. Status classes are shown only when they are a host
    // DDStatusClassSet, and the class set is rendered through objectNode.
    Node n = textNode(bitsText(mask), e.description());
    if (e.value() != mask) n.children.push_back(leaf("value", bitsText(e.value())));
    n.children.push_back(textNode("help", e.help()));
    if (auto* s = hostCast<DDStatusClassSet>(e.statusClasses())) n.children.push_back(statusClassesNode(*s));
    if (e.classSet()) n.children.push_back(objectNode("class set", e.classSet()));
    if (e.actions()) n.children.push_back(leaf("actions", referenceText(e.actions())));
    return n;
}

std::string arrayText(IDDItemArray* array) {
    if (!array) return "Nothing";
    auto* core = hostCast<ItemCore>(array);
    // An item array that is not a host item shows as "Object".
    return core ? referenceText(core->reference()) : "Object";
}

Node typeNode(DDVariableType& t) {
    // The node value is the name of the type code, or empty when no type code has been set.
    Node n{"type", t.typeCode() ? typeCodeName(*t.typeCode()) : "", {}};
    if (t.size()) n.children.push_back(leaf("size", std::to_string(*t.size())));
    if (t.arithmeticFlag()) n.children.push_back(leaf("arithmetic", *t.arithmeticFlag() ? "true" : "false"));
    // One child for each indexed minimum or maximum, keyed for example "min[0]".
    for (const auto& [i, v] : t.minValues()) n.children.push_back(leaf("min[" + std::to_string(i) + "]", variantText(v.raw())));
    for (const auto& [i, v] : t.maxValues()) n.children.push_back(leaf("max[" + std::to_string(i) + "]", variantText(v.raw())));
    // The scaling factor is omitted while it is still VT_EMPTY.
    if (t.scalingFactor().type() != VT_EMPTY) n.children.push_back(leaf("scaling", variantText(t.scalingFactor().raw())));
    addText(n, "display format", t.displayFormat());
    addText(n, "edit format", t.editFormat());
    if (t.enumValueLimit()) n.children.push_back(leaf("enumeration limit", std::to_string(*t.enumValueLimit())));
    if (t.bitValueLimit()) n.children.push_back(leaf("bit limit", bitsText(*t.bitValueLimit())));
    if (!t.enumEntries().empty()) {
        Node entries{"enumeration", "", {}};
        for (const auto& e : t.enumEntries())
            if (auto* v = hostCast<DDEnumValue>(e.entry.get())) entries.children.push_back(enumValueNode(e.value, *v));
        n.children.push_back(std::move(entries));
    }
    if (!t.bitEntries().empty()) {
        Node bits{"bits", "", {}};
        for (const auto& e : t.bitEntries())
            if (auto* v = hostCast<DDBitEnumValue>(e.entry.get())) bits.children.push_back(bitEnumValueNode(e.value, *v));
        n.children.push_back(std::move(bits));
    }
    if (t.indexedArray()) n.children.push_back(leaf("indexed array", arrayText(t.indexedArray())));
    if (auto* list = hostCast<DDIndexList>(t.indexValues())) {
        std::string values;
        for (const auto& v : list->values()) values += (values.empty() ? "" : ", ") + variantText(v.raw());
        n.children.push_back(leaf("index values", values));
    }
    return n;
}

Node variableNode(DDVariable& v) {
    Node n{"Variable", v.nameUtf8(), {}};
    addText(n, "label", v.label());
    addText(n, "help", v.help());
    if (auto* set = hostCast<DDClassSet>(v.classSet())) n.children.push_back(classSetNode(*set));
    // The order of this array must match kHandlingNames: Write first, then Read.
    bool handling[DDHandlingCount] = {v.handling(DDHandling_Write), v.handling(DDHandling_Read)};
    // Always added, so a variable with neither kind of handling shows "none".
    n.children.push_back(leaf("handling", joinFlags(handling, DDHandlingCount, kHandlingNames)));
    addText(n, "constant unit", v.constantUnit());
    if (v.value().type() != VT_EMPTY) n.children.push_back(leaf("value", variantText(v.value().raw())));
    // A type that is not a DDVariableType goes through objectNode, so a null type shows as
    // "Nothing".
    if (auto* t = hostCast<DDVariableType>(v.type()))
        n.children.push_back(typeNode(*t));
    else
        n.children.push_back(objectNode("type", v.type()));
    if (auto* list = hostCast<DDReferenceList>(v.preEditActions()))
        n.children.push_back(referenceList("pre-edit actions", list->entries()));
    return n;
}

Node memberNode(DDMember& m) {
    // The key is the member's own name, and the value is the item it refers to.
    Node n{utf8(m.name()), referenceText(m.reference()), {}};
    n.children.push_back(textNode("description", m.description()));
    n.children.push_back(textNode("help", m.help()));
    return n;
}

Node collectionNode(DDCollection& c) {
    Node n{"Collection", c.nameUtf8(), {}};
    addText(n, "label", c.label());
    addText(n, "help", c.help());
    if (c.members()) n.children.push_back(objectNode("members", c.members()));
    return n;
}

Node elementNode(DDElement& e) {
    // The key is the element's index in brackets, so index 3 gives "[3]".
    Node n{"[" + std::to_string(e.index()) + "]", referenceText(e.reference()), {}};
    n.children.push_back(textNode("description", e.description()));
    n.children.push_back(textNode("help", e.help()));
    return n;
}

Node arrayNode(DDItemArray& a) {
    Node n{"ItemArray", a.nameUtf8(), {}};
    addText(n, "help", a.help());
    if (a.elements()) n.children.push_back(objectNode("elements", a.elements()));
    return n;
}

Node unitNode(DDUnitRelation& r) {
    Node n{"UnitRelation", r.nameUtf8(), {}};
    if (r.unitVariable()) n.children.push_back(leaf("unit variable", referenceText(r.unitVariable())));
    if (r.dependents()) n.children.push_back(objectNode("dependents", r.dependents()));
    return n;
}

Node refreshNode(DDRefreshRelation& r) {
    Node n{"RefreshRelation", r.nameUtf8(), {}};
    if (r.refreshItems()) n.children.push_back(objectNode("refresh items", r.refreshItems()));
    if (r.triggerItems()) n.children.push_back(objectNode("trigger items", r.triggerItems()));
    return n;
}

Node writeAsOneNode(DDWriteAsOneRelation& r) {
    Node n{"WriteAsOneRelation", r.nameUtf8(), {}};
    if (r.items()) n.children.push_back(objectNode("items", r.items()));
    return n;
}

// A part of an item under the given key.
Node objectNode(const char* key, IUnknown* obj) {
    // When inspect returns another key, the parent's key replaces it. If the node held nothing
    // else, its old key moves into value so that it is not lost: an empty DDReferenceList under
    // "dependents" becomes key "dependents" with value "references".
    if (!obj) return leaf(key, "Nothing");
    Node n = inspect(obj);
    if (!n.key.empty() && n.key != key) {
        if (n.value.empty() && n.children.empty()) n.value = n.key;
        n.key = key;
    }
    return n;
}

}  // namespace

// Converts UTF-16 text to UTF-8.
std::string utf8(std::u16string_view text) { return toUtf8(text); }

std::string typeCodeName(LONG code) {
    switch (code) {
        case DDVariableTypeCode_Float: return "Float";
        case DDVariableTypeCode_Integer: return "Integer";
        case DDVariableTypeCode_Unsigned: return "Unsigned";
        case DDVariableTypeCode_Enumerated: return "Enumerated";
        case DDVariableTypeCode_BitEnumerated: return "BitEnumerated";
        case DDVariableTypeCode_Index: return "Index";
        case DDVariableTypeCode_Ascii: return "Ascii";
        case DDVariableTypeCode_PackedAscii: return "PackedAscii";
        case DDVariableTypeCode_Date: return "Date";
        // An unknown code is spelled out, so 99 gives "TypeCode99".
        default: return "TypeCode" + std::to_string(code);
    }
}

// The fourth field marks the node as text, which renderText may translate.
Node textNode(std::string key, std::u16string_view text) { return Node{std::move(key), utf8(text), {}, true}; }

std::string variantText(const VARIANT& v) { return fmt(v); }

std::string referenceText(IDDItemReference* ref) {
    if (!ref) return "Nothing";
    std::u16string name;
    LONG kind = 0;
    // "Object" when the reference's identity cannot be read. Otherwise it is the kind name and the
    // item name, so kind 1 with name x gives "Command x".
    if (!referenceIdentity(ref, name, kind)) return "Object";
    return kindName(kind) + " " + utf8(name);
}

Node inspect(IUnknown* obj) {
    // Anything that matches none of the classes below becomes an "object" leaf whose value is fmt
    // of the pointer.
    if (!obj) return leaf("object", "Nothing");
    if (auto* p = hostCast<DDVariable>(obj)) return variableNode(*p);
    if (auto* p = hostCast<DDCollection>(obj)) return collectionNode(*p);
    if (auto* p = hostCast<DDItemArray>(obj)) return arrayNode(*p);
    if (auto* p = hostCast<DDUnitRelation>(obj)) return unitNode(*p);
    if (auto* p = hostCast<DDRefreshRelation>(obj)) return refreshNode(*p);
    if (auto* p = hostCast<DDWriteAsOneRelation>(obj)) return writeAsOneNode(*p);
    Node n;
    // The || stops at the first hook that returns true, and that hook has filled n.
    if (inspectCommand(obj, n) || inspectMenu(obj, n) || inspectMethod(obj, n)) return n;

    if (auto* p = hostCast<DDVariableType>(obj)) return typeNode(*p);
    if (auto* p = hostCast<DDClassSet>(obj)) return classSetNode(*p);
    if (auto* p = hostCast<DDEnumValue>(obj)) return enumValueNode(p->value(), *p);
    if (auto* p = hostCast<DDBitEnumValue>(obj)) return bitEnumValueNode(p->value(), *p);
    if (auto* p = hostCast<DDStatusClassSet>(obj)) return statusClassesNode(*p);
    if (auto* p = hostCast<DDOutputClass>(obj)) return outputClassNode(*p);
    if (auto* p = hostCast<DDOutputClassList>(obj)) {
        Node list{"output classes", "", {}};
        for (const auto& c : p->entries())
            if (auto* oc = hostCast<DDOutputClass>(c.get())) list.children.push_back(outputClassNode(*oc));
        return list;
    }
    if (auto* p = hostCast<DDIndexList>(obj)) {
        std::string values;
        for (const auto& v : p->values()) values += (values.empty() ? "" : ", ") + variantText(v.raw());
        return leaf("index values", values);
    }
    if (auto* p = hostCast<DDMember>(obj)) return memberNode(*p);
    if (auto* p = hostCast<DDMemberList>(obj)) {
        Node list{"members", "", {}};
        for (const auto& m : p->entries())
            if (auto* member = hostCast<DDMember>(m.get())) list.children.push_back(memberNode(*member));
        return list;
    }
    if (auto* p = hostCast<DDElement>(obj)) return elementNode(*p);
    if (auto* p = hostCast<DDElementList>(obj)) {
        Node list{"elements", "", {}};
        for (const auto& e : p->entries())
            if (auto* element = hostCast<DDElement>(e.get())) list.children.push_back(elementNode(*element));
        return list;
    }
    if (auto* p = hostCast<DDVariableReferenceList>(obj)) return referenceList("references", p->entries());
    if (auto* p = hostCast<DDReferenceList>(obj)) return referenceList("references", p->entries());
    if (auto* p = hostCast<DDWriteAsOneItem>(obj)) return leaf("item", referenceText(p->reference()));
    if (auto* p = hostCast<DDWriteAsOneItemList>(obj)) {
        Node list{"items", "", {}};
        for (const auto& i : p->entries())
            if (auto* item = hostCast<DDWriteAsOneItem>(i.get())) list.children.push_back(leaf("item", referenceText(item->reference())));
        return list;
    }
    if (auto* p = hostCast<DDItemReference>(obj)) return leaf("reference", referenceText(p));
    return leaf("object", fmt(obj));
}

std::string renderText(const Node& node, std::u16string_view language) {
    std::string out;
    // The generic lambda receives itself as self, since a lambda cannot refer to itself by name.
    auto walk = [&](auto& self, const Node& n, int depth) -> void {
        out.append(static_cast<std::size_t>(depth) * 2, ' ');
        out += n.key;
        // A text node is translated only when a language is given. The value goes through UTF-16
        // for languageText and comes back as UTF-8.
        const std::string value = n.text && !language.empty() ? utf8(languageText(fromUtf8(n.value), language)) : n.value;
        // A leaf with an empty value prints `: ""`, while a node with children and no value prints
        // its key alone. For example, {type, Float, [{size, 4}]} prints "type: Float" and then "
        // size: 4".
        if (!value.empty())
            out += ": " + value;
        else if (n.children.empty())
            out += ": \"\"";
        out += '\n';
        for (const auto& c : n.children) self(self, c, depth + 1);
    };
    walk(walk, node, 0);
    return out;
}

namespace {
void jsonString(std::string& out, std::string_view s) {
    out += '"';
    // Reading each byte as unsigned char keeps bytes from 0x80 up out of the control-character
    // branch, so UTF-8 sequences are copied unchanged.
    for (unsigned char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}
}  // namespace

// Text nodes are written untranslated. The value is omitted only when it is empty and the node has
// children, as in renderText, so a leaf such as {size, 4} becomes {"key":"size","value":"4"}.
std::string renderJson(const Node& node) {
    std::string out;
    auto walk = [&](auto& self, const Node& n) -> void {
        out += "{\"key\":";
        jsonString(out, n.key);
        if (!n.value.empty() || n.children.empty()) {
            out += ",\"value\":";
            jsonString(out, n.value);
        }
        if (!n.children.empty()) {
            out += ",\"children\":[";
            bool first = true;
            for (const auto& c : n.children) {
                // Commas go only between children, never before the first one.
                if (!first) out += ',';
                first = false;
                self(self, c);
            }
            out += ']';
        }
        out += '}';
    };
    walk(walk, node);
    return out;
}

}  // namespace hostlib
