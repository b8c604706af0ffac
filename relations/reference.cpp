/*
 * Evaluates reference expressions through the kernel and logs their failures. evaluate resolves
 * the array and reads its element for the index. It then walks up to two members through each
 * item's Collection, calling report for every missing result and for a failed kind test. message
 * builds the text that report sends to the error log fetched from the component model.
 */
#include "relations/reference.h"

#include <string>

#include "package/resolve.h"

namespace dd::ref {

namespace {

// A number right-aligned in a field of `width` characters (wider numbers keep all their digits).
void appendAligned(std::u16string& out, int value, std::size_t width) {
    // Example: 7 in width 4 gives three spaces then "7"; 12345 in width 3 stays "12345". The
    // characters from to_string are widened one at a time.
    const std::string digits = std::to_string(value);
    if (digits.size() < width) out.append(width - digits.size(), u' ');
    for (char c : digits) out += static_cast<char16_t>(c);
}

// A lookup result taken as IDDItem.
ComPtr<IDDItem> itemOf(const ComPtr<IDispatch>& found) { return as<IDDItem>(found); }

}  // namespace

Bstr message(Text stem, int line, int column, Text text) {
    std::u16string m(bstrView(arg(stem)));
    m += u':';
    appendAligned(m, line, 4);
    m += u',';
    appendAligned(m, column, 3);
    m += u": ";
    m += bstrView(arg(text));
    return dd::text(m);
}

void report(IDDComponentModel* ComponentModel, Text stem, int line, int column, Text text) {
    Bstr m = message(stem, line, column, text);
    ComPtr<IDDErrorLog> log;
    // The log is fetched from the component model on every report.
    hr(need(ComponentModel)->get_ErrorLog(&log));
    BSTR messageArg = m.get();
    hr(need(log)->ReportError(&messageArg));
}

ComPtr<IDDItemReference> referenceOf(IDDItem* item) {
    ComPtr<IDispatch> reference;
    hr(need(item)->get_Reference(&reference));
    return as<IDDItemReference>(reference);
}

Result evaluate(IDDKernel* Kernel, IDDComponentModel* ComponentModel, const Expression& e) {
    const Site& s = e.site;

    ComPtr<IDDItemArray> array = resolveItemArray(Kernel, e.array);
    ComPtr<IDispatch> arrayItem;
    hr(need(array)->get_Item(&arrayItem));
    ComPtr<IDDItem> arrayFace = as<IDDItem>(arrayItem);

    // A constant index is narrowed to SHORT; an index variable's current value is passed on
    // unchanged.
    Variant index =
        e.index.variable ? currentValue(Kernel, e.index.variable) : Variant::i2(static_cast<SHORT>(e.index.constant));

    ComPtr<IDispatch> arrayObject;
    hr(need(arrayFace)->get_ItemArray(&arrayObject));
    ComPtr<IDDItemArray> itemArray = as<IDDItemArray>(arrayObject);
    IDDItemArray* arrayArg = itemArray.get();
    ComPtr<IDispatch> element;
    hr(need(Kernel)->GetArrayElement(&arrayArg, index.get(), &element));
    ComPtr<IDDItem> x = itemOf(element);
    // A missing element is reported at the site's own column, and the walk continues so the member
    // tests still report.
    if (!x) report(ComponentModel, s.stem, s.line, s.column, EvaluatesToNothing);

    for (Text member : e.members) {
        // An unused slot of members is null, and the first null ends the walk.
        if (!member) break;
        // Once x is null, the lookups are skipped but each remaining member reports again. With a
        // missing element and two members, that makes three reports.
        if (x) {
            ComPtr<IDispatch> collectionObject;
            hr(x->get_Collection(&collectionObject));
            ComPtr<IDDCollection> collection = as<IDDCollection>(collectionObject);
            IDDCollection* collectionArg = collection.get();
            Variant name = Variant::str(bstrView(arg(member)));
            // A null string inside the VARIANT is treated as an allocation failure.
            if (!name.raw().bstrVal) throw std::bad_alloc();
            ComPtr<IDispatch> found;
            hr(Kernel->GetCollectionMember(&collectionArg, name.get(), &found));
            x = itemOf(found);
        }
        if (!x) report(ComponentModel, s.stem, s.line, s.membersAt(), EvaluatesToNothing);
    }
    if (!x) return {};

    Result r;
    r.reference = referenceOf(x.get());
    // When the kind test fails, its own text is reported and an empty Result returns, even though
    // the reference was already read.
    if (e.kindTest) {
        LONG kind = 0;
        hr(need(r.reference)->get_Kind(&kind));
        if (kind != DDItemKind_Variable) {
            report(ComponentModel, s.stem, s.line, s.membersAt(), e.kindTest);
            return {};
        }
    }
    r.ok = true;
    // ok is set only here, so every early return converts to false.
    r.item = std::move(x);
    return r;
}

}  // namespace dd::ref
