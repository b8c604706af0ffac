// Collections, item arrays and relations as constexpr rows, and one interpreter per kind that makes the
// host calls. Every computation installs new lists on the object before it adds the first entry.
#pragma once

#include <initializer_list>

#include "host/items.h"
#include "host/relations.h"
#include "package/frame.h"
#include "package/procedures.h"
#include "package/text.h"
#include "relations/reference.h"

namespace dd::rel {

inline constexpr LONG Variable = DDItemKind_Variable, Collection = DDItemKind_Collection;

// --- collections ---------------------------------------------------------------------------------

// A member names its target (a DD name of `kind`) or evaluates it; description and help are always set,
// to the empty text where none is given. An evaluated target that fails leaves the member without one.
struct Member {
    Text name = nullptr;
    Text target = nullptr;
    LONG kind = Variable;
    ref::Expression evaluated = {};
    Text description = nullptr;
    Text help = nullptr;
};

struct CollectionRow {
    Text label = nullptr;  // label and help: set where given
    Text help = nullptr;
    std::initializer_list<Member> members = {};
};

IDDCollection* compute(IDDKernel* Kernel, IDDComponentModel* ComponentModel, IDDCollection** Obj,
                       const CollectionRow& c);

// --- item arrays ---------------------------------------------------------------------------------

// An element: its index, its target (of the array's kind) and its description; its help is empty.
struct Element {
    SHORT index = 0;
    Text target = nullptr;
    Text description = nullptr;
};

struct ArrayRow {
    Text help = nullptr;     // set where given
    LONG kind = Collection;  // kind of every element's target
    std::initializer_list<Element> elements = {};
};

IDDItemArray* compute(IDDKernel* Kernel, IDDComponentModel* ComponentModel, IDDItemArray** Obj, const ArrayRow& a);

// --- relations -----------------------------------------------------------------------------------

// A variable of a relation: by its DD name, or evaluated (left out when the evaluation fails).
struct Target {
    Text variable = nullptr;
    ref::Expression evaluated = {};
    constexpr Target(Text name) : variable(name) {}
    constexpr Target(const ref::Expression& e) : evaluated(e) {}
};

struct UnitRow {
    Target unit;
    std::initializer_list<Target> dependents = {};
};

struct WriteAsOneRow {
    std::initializer_list<Target> items = {};
};

struct RefreshRow {
    std::initializer_list<Target> refresh = {};  // re-read
    std::initializer_list<Target> trigger = {};
};

IDDUnitRelation* compute(IDDKernel* Kernel, IDDComponentModel* ComponentModel, IDDUnitRelation** Obj, const UnitRow& r);
IDDWriteAsOneRelation* compute(IDDKernel* Kernel, IDDComponentModel* ComponentModel, IDDWriteAsOneRelation** Obj,
                               const WriteAsOneRow& r);
IDDRefreshRelation* compute(IDDKernel* Kernel, IDDComponentModel* ComponentModel, IDDRefreshRelation** Obj,
                            const RefreshRow& r);

}  // namespace dd::rel
