// The menu procedure: one interpreter that fills a host menu from a constexpr row. A row reads like
// the menu's description: its label (or none), then its entries in display order, each the kind and
// DD name of its target, variable entries with their qualifiers.
//
//   constexpr Menu Configure_hh{
//       .label = u"|en|Configure"_t,
//       .entries = {menu(u"Guided_Setup_hh"_t), variable(u"flow_value"_t, DisplayValue),
//                   variable(u"loopCurrent"_t, DisplayValue | ReadOnly), method(u"run_x"_t)},
//   };
//   DD_MENU_ROW(Configure_hh)
//   DD_MENU_ROW_AS(Configure_COND_1_hh, Configure_hh)   // a family member with the same content
//
// A conditional label is a rule (`labelRule`) that calls Frame::label itself; a conditional entry is
// an entry under `when(condition, entry)`, its condition evaluated where the entry stands.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "host/items.h"
#include "host/menus.h"
#include "package/frame.h"
#include "package/procedures.h"
#include "package/text.h"

namespace dd::menu {

// --- vocabulary of the rows ---------------------------------------------------------------------

// Qualifiers of a variable entry, as a set; ReadOnly only together with DisplayValue.
enum Qualifiers : std::uint8_t { NoQualifier = 0, DisplayValue = 1, ReadOnly = 2 };
constexpr Qualifiers operator|(Qualifiers a, Qualifiers b) {
    return static_cast<Qualifiers>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}

class Frame;
// Decides a conditional entry when its turn comes (reads through the frame).
using Condition = bool (*)(Frame&);
// Sets the label of a menu whose label depends on the device (Label calls through the frame).
using LabelRule = void (*)(Frame&);

struct Entry {
    LONG kind = DDItemKind_Variable;  // DDItemKind: Variable, Menu or Method
    Text name = nullptr;              // the target's DD name
    Qualifiers qualifiers = NoQualifier;
    Condition when = nullptr;         // null: always added
};

consteval Entry variable(Text name, Qualifiers q = NoQualifier) {
    if ((q & ReadOnly) && !(q & DisplayValue)) throw "ReadOnly stands only with DisplayValue";
    return {DDItemKind_Variable, name, q};
}
consteval Entry menu(Text name) { return {DDItemKind_Menu, name}; }
consteval Entry method(Text name) { return {DDItemKind_Method, name}; }
// An entry added only when the condition holds at its turn.
consteval Entry when(Condition c, Entry e) {
    e.when = c;
    return e;
}

struct Menu {
    Text label = nullptr;                      // null: no Label call
    std::initializer_list<Entry> entries = {};  // in display order
    LabelRule labelRule = nullptr;             // replaces `label` when given
};

// --- the interpreter ----------------------------------------------------------------------------

class Frame {
public:
    Frame(IDDKernel* kernel, IDDComponentModel* componentModel, IDDMenu** obj)
        : kernel_(kernel), componentModel_(componentModel), obj_(obj) {}

    // The whole procedure: label (or rule), a new entry list, the entries; returns Obj.
    IDDMenu* compute(const Menu& m);

    // Single steps, for rules and hand-written procedures.
    void label(Text t);        // one Label call on Obj
    void newList();            // a new DDMenuItemList set as Obj.Items
    void add(const Entry& e);  // one entry appended to Obj.Items (its condition is not looked at)

    // Condition operands: the current value of a variable, resolved and read afresh, as an integer.
    LONG valueOf(Text name);
    LONG masked(Text name, SHORT mask) { return valueOf(name) & mask; }
    // Equality of the current value (resolved and read afresh) with a constant: -1 when it holds, 0
    // otherwise; a value that cannot be read as a number is not equal.
    LONG equals(Text name, SHORT constant);

    IDDKernel* kernel() const { return kernel_; }
    IDDComponentModel* componentModel() const { return componentModel_; }
    IDDMenu* obj() const { return need(obj_ ? *obj_ : nullptr); }

private:
    IDDKernel* kernel_;
    IDDComponentModel* componentModel_;
    IDDMenu** obj_;
};

// A menu procedure that is nothing but its row.
inline IDDMenu* compute(IDDKernel* Kernel, IDDComponentModel* ComponentModel, IDDMenu** Obj, const Menu& m) {
    return Frame(Kernel, ComponentModel, Obj).compute(m);
}

}  // namespace dd::menu

// The one line of a menu whose content is its row (dd::menu::rows::<name>).
#define DD_MENU_ROW(name) DD_MENU_ROW_AS(name, name)
// The one line of a family member: a procedure of its own whose content is the family's row.
#define DD_MENU_ROW_AS(name, row)                                                                            \
    IDDMenu* dd::ComputeMenuAttrs_##name(IDDKernel* Kernel, IDDComponentModel* ComponentModel, IDDMenu** Obj) { \
        return dd::menu::compute(Kernel, ComponentModel, Obj, dd::menu::rows::row);                          \
    }
