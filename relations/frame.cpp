/*
 * Turns the constexpr rows declared in frame.h into host calls on the object handed over through
 * Obj, and returns that same object. Each compute first creates a new list and installs it on the
 * object. Only then does it add entries, and each entry goes to the list fetched afresh from the
 * object through its getter, not to the list held locally. Targets given by name become new
 * references at once. Evaluated targets go through ref::evaluate, which has already logged any
 * failure, so a relation leaves out an entry whose evaluation fails and a collection member keeps
 * no reference.
 */
#include "relations/frame.h"

#include "package/resolve.h"

namespace dd::rel {

namespace {

// Used for absent descriptions and help, so their setters are still called with a text.
constexpr Text kEmpty = u""_t;

// A null text becomes kEmpty; any other text passes through unchanged.
Text orEmpty(Text t) { return t ? t : kEmpty; }

template <class T>
T* objectOf(T** Obj) {
    // The object the host passes by pointer-to-pointer; a null Obj hands nullptr to need.
    return need(Obj ? *Obj : nullptr);
}

// A list fetched afresh from its owner through one of the owner's getters.
template <class List, class Owner>
ComPtr<List> fetch(Owner* owner, HRESULT (Owner::*get)(List**)) {
    // The getter is called on every use, so an Add always goes to whatever list the owner holds at
    // that moment.
    ComPtr<List> list;
    hr((owner->*get)(&list));
    return ComPtr<List>(need(list));
}

// The reference a relation entry adds: a new one for a named variable, the evaluated one, or none
// after a failed evaluation.
ComPtr<IDDItemReference> entryReference(IDDKernel* Kernel, IDDComponentModel* ComponentModel, const Target& t) {
    // A Target built from a name has no array, so given() is false and the name becomes a new
    // Variable reference without any kernel call.
    if (!t.evaluated.given()) return newReference(arg(t.variable), Variable);
    ref::Result r = ref::evaluate(Kernel, ComponentModel, t.evaluated);
    // A failed evaluation yields null, which callers take as "leave this entry out".
    return r ? r.reference : nullptr;
}

// A new reference list installed on the owner, then each entry appended to the list read afresh.
template <class Owner>
void fill(IDDKernel* Kernel, IDDComponentModel* ComponentModel, Owner* owner,
          HRESULT (Owner::*install)(IDDVariableReferenceList*), HRESULT (Owner::*get)(IDDVariableReferenceList**),
          std::initializer_list<Target> entries) {
    // The list is installed before the loop, so an empty entries list still replaces the owner's
    // list with an empty one.
    ComPtr<IDDVariableReferenceList> list = create<IDDVariableReferenceList>(CLSID_DDVariableReferenceList);
    hr((owner->*install)(list.get()));
    for (const Target& t : entries) {
        ComPtr<IDDItemReference> reference = entryReference(Kernel, ComponentModel, t);
        // Example: in a row of three entries where the second evaluation fails, the installed list
        // ends with two references, in row order.
        if (!reference) continue;
        // Add takes the address of a pointer, hence the local raw copy.
        IDDItemReference* added = reference.get();
        hr(fetch(owner, get)->Add(&added));
    }
}

}  // namespace

// Label and help are set only when given. Every member gets a name, a description and help, and
// its reference depends on how its target is given.
IDDCollection* compute(IDDKernel* Kernel, IDDComponentModel* ComponentModel, IDDCollection** Obj,
                       const CollectionRow& c) {
    IDDCollection* obj = objectOf(Obj);
    if (c.label) hr(obj->put_Label(arg(c.label)));
    if (c.help) hr(obj->put_Help(arg(c.help)));
    ComPtr<IDDMemberList> list = create<IDDMemberList>(CLSID_DDMemberList);
    hr(obj->putref_Members(list.get()));
    for (const Member& m : c.members) {
        ComPtr<IDDMember> member = create<IDDMember>(CLSID_DDMember);
        hr(member->put_Name(arg(m.name)));
        // If the evaluation fails, putref_Reference is never called, but the member is still added
        // with its name, description and help.
        if (m.evaluated.given()) {
            ref::Result r = ref::evaluate(Kernel, ComponentModel, m.evaluated);
            if (r) hr(member->putref_Reference(r.reference.get()));
        } else {
            // A named member's reference has m.kind, which defaults to Variable.
            ComPtr<IDDItemReference> reference = newReference(arg(m.target), m.kind);
            hr(member->putref_Reference(reference.get()));
        }
        hr(member->put_Description(arg(orEmpty(m.description))));
        hr(member->put_Help(arg(orEmpty(m.help))));
        IDDMember* added = member.get();
        // The member goes to the list fetched again from the collection, the one installed just
        // above.
        hr(fetch(obj, &IDDCollection::get_Members)->Add(&added));
    }
    return obj;
}

// The kernel and component model go unused because elements are always named, never evaluated.
IDDItemArray* compute(IDDKernel*, IDDComponentModel*, IDDItemArray** Obj, const ArrayRow& a) {
    IDDItemArray* obj = objectOf(Obj);
    if (a.help) hr(obj->put_Help(arg(a.help)));
    ComPtr<IDDElementList> list = create<IDDElementList>(CLSID_DDElementList);
    hr(obj->putref_Elements(list.get()));
    for (const Element& e : a.elements) {
        ComPtr<IDDElement> element = create<IDDElement>(CLSID_DDElement);
        hr(element->put_Index(e.index));
        // The kind comes from the array row, so every element of one array shares it.
        ComPtr<IDDItemReference> reference = newReference(arg(e.target), a.kind);
        hr(element->putref_Reference(reference.get()));
        hr(element->put_Description(arg(orEmpty(e.description))));
        hr(element->put_Help(arg(kEmpty)));
        IDDElement* added = element.get();
        // Both position arguments are handed over as DDListPosition_None.
        LONG before = DDListPosition_None, after = DDListPosition_None;
        hr(fetch(obj, &IDDItemArray::get_Elements)->Add(&added, &before, &after));
    }
    return obj;
}

IDDUnitRelation* compute(IDDKernel* Kernel, IDDComponentModel* ComponentModel, IDDUnitRelation** Obj,
                         const UnitRow& r) {
    IDDUnitRelation* obj = objectOf(Obj);
    // The setter takes the address of a raw pointer; the ComPtr parameter keeps the reference
    // alive for the duration of the call.
    auto setUnit = [&](ComPtr<IDDItemReference> unit) {
        IDDItemReference* set = unit.get();
        hr(obj->putref_UnitVariable(&set));
    };
    // A named unit becomes a new Variable reference. An evaluated unit uses the item the
    // evaluation reached and reads its Reference again. If the evaluation fails,
    // putref_UnitVariable is never called, yet the dependents are still filled.
    if (!r.unit.evaluated.given())
        setUnit(newReference(arg(r.unit.variable), Variable));
    else if (ref::Result found = ref::evaluate(Kernel, ComponentModel, r.unit.evaluated))
        setUnit(ref::referenceOf(found.item.get()));  // the member's Reference, read once more
    // Dependents are installed after the unit; entries whose evaluation fails are skipped.
    fill(Kernel, ComponentModel, obj, &IDDUnitRelation::putref_Dependents, &IDDUnitRelation::get_Dependents,
         r.dependents);
    return obj;
}

IDDWriteAsOneRelation* compute(IDDKernel* Kernel, IDDComponentModel* ComponentModel, IDDWriteAsOneRelation** Obj,
                               const WriteAsOneRow& r) {
    IDDWriteAsOneRelation* obj = objectOf(Obj);
    ComPtr<IDDWriteAsOneItemList> list = create<IDDWriteAsOneItemList>(CLSID_DDWriteAsOneItemList);
    hr(obj->putref_Items(list.get()));
    for (const Target& t : r.items) {
        ComPtr<IDDItemReference> reference = entryReference(Kernel, ComponentModel, t);
        // A failed entry creates no IDDWriteAsOneItem at all.
        if (!reference) continue;
        ComPtr<IDDWriteAsOneItem> item = create<IDDWriteAsOneItem>(CLSID_DDWriteAsOneItem);
        hr(item->putref_Reference(reference.get()));
        IDDWriteAsOneItem* added = item.get();
        LONG before = DDListPosition_None, after = DDListPosition_None;
        hr(fetch(obj, &IDDWriteAsOneRelation::get_Items)->Add(&added, &before, &after));
    }
    return obj;
}

IDDRefreshRelation* compute(IDDKernel* Kernel, IDDComponentModel* ComponentModel, IDDRefreshRelation** Obj,
                            const RefreshRow& r) {
    IDDRefreshRelation* obj = objectOf(Obj);
    // The refresh list is installed and filled before the trigger list, and each fill installs its
    // own new list.
    fill(Kernel, ComponentModel, obj, &IDDRefreshRelation::putref_RefreshItems, &IDDRefreshRelation::get_RefreshItems,
         r.refresh);
    fill(Kernel, ComponentModel, obj, &IDDRefreshRelation::putref_TriggerItems, &IDDRefreshRelation::get_TriggerItems,
         r.trigger);
    return obj;
}

}  // namespace dd::rel
