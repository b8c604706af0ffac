// Renders the computed state of host items as a tree, as indented text or as JSON.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/items.h"
#include "platform/runtime.h"

namespace hostlib {

class DDMenuItem;

// One line of the rendering: a key, its value and nested lines. A leaf with an empty value is an
// empty text (attributes that were never written have no node at all). A value that is a multilingual
// text is marked, so that the text rendering can show one language's segment.
struct Node {
    std::string key, value;
    std::vector<Node> children;
    bool text = false;
};

// The state of any item (through any of its interfaces), or of one of its parts (a type, an entry,
// a list, ...). An object the host does not know renders as its trace name.
Node inspect(IUnknown* item);

// "key: value" lines indented two blanks per level; a group line is its key (and value) alone. With a
// language ("en", "fr", ...), a text value shows that language's segment; without one, the whole text.
std::string renderText(const Node& node, std::u16string_view language = {});
// {"key": ..., "value": ..., "children": [...]}; "value" left out on a group without one,
// "children" left out when there are none.
std::string renderJson(const Node& node);

// Building blocks, shared with the renderers of the other families.
std::string kindName(LONG kind);                     // "Variable", "ItemArray", ...
std::string referenceText(IDDItemReference* ref);    // "Collection scaling", "Nothing"
std::string variantText(const VARIANT& v);           // as in the trace: "I2:1", "R8:0.01", "EMPTY"
std::string utf8(std::u16string_view text);
std::string responseTypeName(LONG type);             // a DDResponseCodeType: "ModeError", ...
std::string typeCodeName(LONG code);                 // "Float", "Ascii", ...
Node textNode(std::string key, std::u16string_view text);  // a leaf whose value is a multilingual text
// A menu entry's qualifiers as the menu descriptions write them: "DisplayValue, ReadOnly"; "" for none.
std::string qualifierText(const DDMenuItem& entry);

// Renderers of the command, menu and method families (their own file); false when item is not one.
bool inspectCommand(IUnknown* item, Node& out);
bool inspectMenu(IUnknown* item, Node& out);
bool inspectMethod(IUnknown* item, Node& out);

}  // namespace hostlib
