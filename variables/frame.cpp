/*
 * Interprets a constexpr Variable row against the host's variable object. compute walks the row's
 * groups, in the row's own order or the usual one, and calls one setter per group, each writing
 * through obj() to the object Obj points at. The type group does the most work: it may attach a
 * new type object, then writes code and size and branches to arithmetic, enumeration,
 * bit-enumeration or index steps. These steps mostly re-read the type through freshType, so they
 * see whatever object an earlier putref attached. A null entry description is borrowed at run time
 * from another variable's enumeration through borrow.
 */
#include "variables/frame.h"

#include <cmath>

#include "package/resets.h"
#include "package/resolve.h"

namespace dd::var {

// Integral values in SHORT range become I2, other integral values in LONG range become I4, and
// everything else becomes R8. So 5.0 gives I2 5, 40000.0 gives I4 40000, and 2.5 and 3e9 give R8.
// NaN fails the trunc comparison and infinity fails both ranges, so both end as R8.
Variant numberVariant(double value) {
    if (std::trunc(value) == value) {
        if (value >= -32768.0 && value <= 32767.0) return Variant::i2(static_cast<SHORT>(value));
        if (value >= -2147483648.0 && value <= 2147483647.0) return Variant::i4(static_cast<LONG>(value));
    }
    return Variant::r8(value);
}

namespace {

// compute uses this order when a row's order list is empty. A row with its own order, such as
// {Label, Classes, Help, Type}, never runs the groups it leaves out.
constexpr Group kUsualOrder[] = {Label, Help, Classes, Handling, ConstantUnit, Type, PreEdit};

// An object the host handed back, given to a setter that takes it by reference.
template <class T>
T** byRef(T*& p) {
    return &p;
}

// The largest value among the entries (a limit, not a count).
template <class E>
LONG largest(std::initializer_list<E> entries, LONG E::*field) {
    // Starts from the first entry rather than from 0, so an all-negative list keeps its true
    // maximum; an empty list returns 0. For the flow unit list the codes go up to 253, so 253 is
    // written, not the entry count 46.
    LONG limit = 0;
    bool first = true;
    for (const E& e : entries) {
        if (first || e.*field > limit) limit = e.*field;
        first = false;
    }
    return limit;
}

}  // namespace

// Any result other than S_OK makes the test false without comparing; this includes the S_FALSE
// that the trailing comment ties to a Null.
bool lessThan(const VARIANT& operand, double constant) {
    DOUBLE value = 0;
    return hr(VarNumber(&operand, &value)) == S_OK && value < constant;  // S_FALSE: Null
}

// A null label, help, constant unit or pre-edit method skips its setter. With Access::None and no
// handlingRule, the host's handling is left untouched rather than reset. handlingRule takes
// precedence over handling when both are set.
IDDVariable* Frame::compute(const Variable& v) {
    auto apply = [&](Group g) {
        switch (g) {
            case Label:
                if (v.label) label(v.label);
                break;
            case Help:
                if (v.help) help(v.help);
                break;
            case Classes: classes(v.classes); break;
            case Handling:
                if (v.handlingRule)
                    v.handlingRule(*this);
                else if (v.handling != Access::None)
                    handling(v.handling);
                break;
            case ConstantUnit:
                if (v.constantUnit) constantUnit(v.constantUnit);
                break;
            case Type: type(v.type, v.displayFormatRule); break;
            case PreEdit:
                if (v.preEditMethod) preEdit(v.preEditMethod);
                break;
        }
    };
    if (v.order.size())
        for (Group g : v.order) apply(g);
    else
        for (Group g : kUsualOrder) apply(g);
    return *obj_;
}

void Frame::label(Text t) { hr(obj()->put_Label(arg(t))); }

void Frame::help(Text t) { hr(obj()->put_Help(arg(t))); }

// ResetClassFlags runs on the current set first, then one flag is set per listed class, fetching
// the set again for each; an empty list only resets. The index is copied into a local because
// put_Flag takes a pointer.
void Frame::classes(std::initializer_list<LONG> classes) {
    ComPtr<IDDClassSet> set;
    hr(obj()->get_ClassSet(&set));
    IDDClassSet* raw = set.get();
    ResetClassFlags(kernel_, componentModel_, &raw);
    for (LONG c : classes) {
        ComPtr<IDDClassSet> fresh;
        hr(obj()->get_ClassSet(&fresh));
        LONG index = c;
        hr(need(fresh)->put_Flag(&index, VARIANT_TRUE));
    }
}

void Frame::resetHandling() { ResetHandling(kernel_, componentModel_, obj_); }

void Frame::setHandling(LONG index) {
    LONG i = index;
    hr(obj()->put_Handling(&i, VARIANT_TRUE));
}

// Read and ReadWrite set the Read flag, and Write and ReadWrite set the Write flag, always after
// resetHandling.
void Frame::handling(Access access) {
    resetHandling();
    if (access == Access::Read || access == Access::ReadWrite) setHandling(DDHandling_Read);
    if (access == Access::Write || access == Access::ReadWrite) setHandling(DDHandling_Write);
}

void Frame::constantUnit(Text t) { hr(obj()->put_ConstantUnit(arg(t))); }

ComPtr<IDDVariableType> Frame::freshType() {
    ComPtr<IDDVariableType> t;
    hr(obj()->get_Type(&t));
    need(t);
    return t;
}

void Frame::type(const TypeSpec& t, DisplayFormatRule displayFormatRule) {
    // Only Float and Integer get a newly created type object; every other code writes into the
    // type the variable already holds. Size is skipped for Float, so a Float row's size field has
    // no effect.
    if (t.code == Float || t.code == Integer) {
        ComPtr<IDDVariableType> created = create<IDDVariableType>(CLSID_DDVariableType);
        hr(obj()->putref_Type(created.get()));
    }
    LONG code = t.code;
    hr(freshType()->put_TypeCode(&code));
    if (t.code != Float) {
        SHORT size = t.size;
        hr(freshType()->put_Size(&size));
    }
    switch (t.code) {
        case Float:
        case Integer:
        case Unsigned: arithmetic(t, displayFormatRule); break;
        case Enumerated: enumeration(t); break;
        case BitEnumerated: bitEnumeration(t); break;
        case Index: index(t); break;
        default: break;  // text and date types have no further steps
    }
}

// Defaults are written first (scaling 1 as I2, %G for both formats, arithmetic flag off) and are
// then overwritten by whatever the row gives, so this order must stay. For kVerificationReading
// only the display format becomes 7.1f; the edit format stays %G.
void Frame::arithmetic(const TypeSpec& t, DisplayFormatRule displayFormatRule) {
    static constexpr auto kDefaultFormat = u"%G"_t;
    Variant one = Variant::i2(1);
    hr(freshType()->put_ScalingFactor(one.get()));
    BSTR format = arg(kDefaultFormat);
    hr(freshType()->put_DisplayFormat(&format));
    format = arg(kDefaultFormat);
    hr(freshType()->put_EditFormat(&format));
    VARIANT_BOOL arithmeticFlag = VARIANT_FALSE;
    hr(freshType()->put_ArithmeticFlag(&arithmeticFlag));

    if (t.min.given) {
        LONG index = 0;
        Variant v = numberVariant(t.min.value);
        hr(freshType()->put_MinValue(&index, v.get()));
    }
    if (t.max.given) {
        LONG index = 0;
        Variant v = numberVariant(t.max.value);
        hr(freshType()->put_MaxValue(&index, v.get()));
    }
    // A displayFormatRule replaces the row's displayFormat even when that is set. A null result
    // writes nothing, which keeps %G.
    const Text display = displayFormatRule ? displayFormatRule(*this) : t.displayFormat;
    if (display) {
        BSTR f = arg(display);
        hr(freshType()->put_DisplayFormat(&f));
    }
    if (t.editFormat) {
        BSTR f = arg(t.editFormat);
        hr(freshType()->put_EditFormat(&f));
    }
    if (t.scaling.given) {
        Variant v = numberVariant(t.scaling.value);
        hr(freshType()->put_ScalingFactor(v.get()));
    }
}

// Follows the named table variable to its item, then to that item's variable and its type, looks
// up the entry for value, and copies its description into holder. The returned Text points into
// holder, so the caller's Bstr must outlive its use, as borrowedText does in the loops below. For
// example, borrowed(135, units_code) yields the description of code 135 in units_code.
Text Frame::borrow(Text table, LONG value, Bstr& holder) {
    ComPtr<IDDVariable> resolved = resolveVariable(kernel_, table);
    ComPtr<IDispatch> itemObject;
    hr(need(resolved)->get_Item(&itemObject));
    ComPtr<IDDItem> item = as<IDDItem>(itemObject);
    ComPtr<IDispatch> variableObject;
    hr(need(item)->get_Variable(&variableObject));
    ComPtr<IDDVariable> variable = as<IDDVariable>(variableObject);
    ComPtr<IDDVariableType> tableType;
    hr(need(variable)->get_Type(&tableType));
    ComPtr<IDispatch> entryObject;
    hr(need(tableType)->get_EnumValue(value, &entryObject));
    ComPtr<IDDEnumValue> entry = as<IDDEnumValue>(entryObject);
    hr(need(entry)->get_Description(&holder));
    return holder.get();
}

void Frame::enumeration(const TypeSpec& t) {
    // Entries are added in row order, each with its own or a borrowed description, and with an
    // empty help when none is given.
    LONG limit = largest(t.entries, &EnumEntry::value);
    hr(freshType()->put_EnumValueLimit(&limit));
    for (const auto& e : t.entries) {
        ComPtr<IDDEnumValue> entry = create<IDDEnumValue>(CLSID_DDEnumValue);
        hr(entry->put_Value(e.value));
        Bstr borrowedText;
        const Text description = e.description ? e.description : borrow(e.table, e.value, borrowedText);
        hr(entry->put_Description(arg(description)));
        hr(entry->put_Help(arg(e.help ? e.help : u""_t)));
        IDDEnumValue* added = entry.get();
        hr(freshType()->AddEnumValue(e.value, byRef(added)));
    }
}

void Frame::bitEnumeration(const TypeSpec& t) {
    LONG limit = largest(t.bits, &BitEntry::mask);
    hr(freshType()->put_BitValueLimit(&limit));
    for (const auto& b : t.bits) {
        ComPtr<IDDBitEnumValue> entry = create<IDDBitEnumValue>(CLSID_DDBitEnumValue);
        hr(entry->put_Value(b.mask));
        Bstr borrowedText;
        const Text description = b.description ? b.description : borrow(b.table, b.mask, borrowedText);
        hr(entry->put_Description(arg(description)));
        hr(entry->put_Help(arg(b.help ? b.help : u""_t)));
        hr(entry->putref_Actions(nullptr));
        hr(entry->putref_ClassSet(nullptr));
        // A bit with no status classes and no present output gets no status set at all. Otherwise
        // it gets a new status set holding an empty output list, and an output class is added to
        // that list only when present.
        if (b.status == 0 && !b.output.present()) {
            hr(entry->putref_StatusClasses(nullptr));
        } else {
            ComPtr<IDDStatusClassSet> set = create<IDDStatusClassSet>(CLSID_DDStatusClassSet);
            hr(entry->putref_StatusClasses(set.get()));
            ComPtr<IDDOutputClassList> outputs = create<IDDOutputClassList>(CLSID_DDOutputClassList);
            auto statusClasses = [&] {
                ComPtr<IDDStatusClassSet> s;
                hr(entry->get_StatusClasses(&s));
                return ComPtr<IDDStatusClassSet>(need(s));
            };
            hr(statusClasses()->putref_OutputClasses(outputs.get()));
            // Every index below DDStatusClassCount is tested against the mask in ascending order:
            // Hardware|Process sets exactly those two flags, and status bits at or above the count
            // are ignored.
            for (LONG c = 0; c < DDStatusClassCount; ++c) {
                if (!(b.status & status(c))) continue;
                LONG index = c;
                hr(statusClasses()->put_Flag(&index, VARIANT_TRUE));
            }
            if (b.output.present()) {
                ComPtr<IDDOutputClass> oc = create<IDDOutputClass>(CLSID_DDOutputClass);
                hr(oc->put_Kind(b.output.kind));
                LONG manual = DDOutputClassFlag_Manual, bad = DDOutputClassFlag_Bad;
                hr(oc->put_Flag(&manual, b.output.manual ? VARIANT_TRUE : VARIANT_FALSE));
                hr(oc->put_Flag(&bad, b.output.bad ? VARIANT_TRUE : VARIANT_FALSE));
                ComPtr<IDDOutputClassList> list;
                hr(statusClasses()->get_OutputClasses(&list));
                IDDOutputClass* added = oc.get();
                hr(need(list)->Add(byRef(added)));
            }
        }
        IDDBitEnumValue* added = entry.get();
        hr(freshType()->AddBitEnumValue(b.mask, byRef(added)));
    }
}

// Attaches the array face of the named item array as the indexed array and attaches a new empty
// index list. It then reads the array back and adds each element's Index, as I2, in enumeration
// order; an array with no elements leaves the list empty.
void Frame::index(const TypeSpec& t) {
    ComPtr<IDDItemArray> array = resolveItemArray(kernel_, t.indexArray);
    ComPtr<IDispatch> itemObject;
    hr(need(array)->get_Item(&itemObject));
    ComPtr<IDDItem> item = as<IDDItem>(itemObject);

    ComPtr<IDDVariableType> type = freshType();
    ComPtr<IDispatch> arrayFaceObject;
    hr(need(item)->get_ItemArray(&arrayFaceObject));
    ComPtr<IDDItemArray> arrayFace = as<IDDItemArray>(arrayFaceObject);
    IDDItemArray* indexed = arrayFace.get();
    hr(type->putref_IndexedArray(byRef(indexed)));

    // The type is fetched before the new list is made, as for IndexedArray above.
    ComPtr<IDDVariableType> target = freshType();
    ComPtr<IDDIndexList> values = create<IDDIndexList>(CLSID_DDIndexList);
    IDDIndexList* fresh = values.get();
    hr(target->putref_IndexValues(byRef(fresh)));

    ComPtr<IDDItemArray> current;
    hr(freshType()->get_IndexedArray(&current));
    ComPtr<IDDElementList> elements;
    hr(need(current)->get_Elements(&elements));
    ComPtr<IUnknown> enumObject;
    hr(need(elements)->get__NewEnum(&enumObject));
    ComPtr<IEnumVARIANT> walk = as<IEnumVARIANT>(enumObject);
    for (;;) {
        Variant element;
        ULONG fetched = 0;
        hr(need(walk)->Next(1, element.get(), &fetched));
        if (fetched == 0) break;
        IUnknown* object = element.type() == VT_DISPATCH ? element.raw().pdispVal : element.raw().punkVal;
        if (element.type() != VT_DISPATCH && element.type() != VT_UNKNOWN) fail(DISP_E_TYPEMISMATCH);
        ComPtr<IDDElement> el = as<IDDElement>(object);
        ComPtr<IDDIndexList> list;
        hr(freshType()->get_IndexValues(&list));
        SHORT indexValue = 0;
        hr(need(el)->get_Index(&indexValue));
        Variant value = Variant::i2(indexValue);
        hr(need(list)->Add(value.get()));
    }
}

// Builds a new list holding a single method reference at the first position and puts it as the
// variable's pre-edit actions.
void Frame::preEdit(Text method) {
    ComPtr<IDDReferenceList> list = create<IDDReferenceList>(CLSID_DDReferenceList);
    ComPtr<IDDItemReference> reference = newReference(arg(method), DDItemKind_Method);
    LONG before = DDListPosition_First, after = DDListPosition_None;
    IDDItemReference* ref = reference.get();
    hr(list->Add(&ref, &before, &after));
    hr(obj()->putref_PreEditActions(list.get()));
}

Variant Frame::valueOf(Text name) { return currentValue(kernel_, name); }

}  // namespace dd::var
