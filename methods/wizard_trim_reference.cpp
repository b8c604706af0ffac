// The method form of a reference expression (item array, constant element, a member that is a collection,
// a final member that is a variable), and the real arithmetic of the scripts that use it.
#include <cmath>

#include "methods/wizard_trim_shared.h"
#include "package/resolve.h"
#include "relations/reference.h"

namespace dd::method::wiztrim {

namespace {

constexpr Text kMustBeCollections = u"reference must evaluate to collections"_t;
constexpr Text kMustBeCollection = u"reference must evaluate to collection"_t;
constexpr Text kMustBeVariable = u"reference must evaluate to Variable"_t;

// The error of a division of a finite number by zero.
constexpr HRESULT kDivisionByZero = static_cast<HRESULT>(0x80020012u);

// The result of one operation: infinite from finite operands is an overflow, NaN from numbers is an invalid
// operation, reported as an overflow.
double checked(double result, double a, double b) {
    if (std::isinf(result) && std::isfinite(a) && std::isfinite(b)) fail(DISP_E_OVERFLOW);
    if (std::isnan(result) && !std::isnan(a) && !std::isnan(b)) fail(DISP_E_OVERFLOW);
    return result;
}

// Doubles from 2^128 - 2^103 up round to infinity in single precision.
const double kSingleLimit = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);

// A lookup result taken as IDDItem, and that item's Reference taken as IDDItemReference.
ComPtr<IDDItem> itemOf(const ComPtr<IDispatch>& found) { return as<IDDItem>(found); }
LONG kindOf(const ComPtr<IDDItemReference>& reference) {
    LONG kind = 0;
    hr(need(reference)->get_Kind(&kind));
    return kind;
}
ComPtr<IDDCollection> collectionOf(const ComPtr<IDDItem>& item) {
    ComPtr<IDispatch> collection;
    hr(item->get_Collection(&collection));
    return as<IDDCollection>(collection);
}
ComPtr<IDDItem> member(IDDKernel* Kernel, const ComPtr<IDDCollection>& collection, Text name) {
    IDDCollection* collectionArg = collection.get();
    Variant nameArg = Variant::str(bstrView(arg(name)));
    if (!nameArg.raw().bstrVal) throw std::bad_alloc();
    ComPtr<IDispatch> found;
    hr(need(Kernel)->GetCollectionMember(&collectionArg, nameArg.get(), &found));
    return itemOf(found);
}

}  // namespace

double sum(double a, double b) { return checked(a + b, a, b); }
double difference(double a, double b) { return checked(a - b, a, b); }
double product(double a, double b) { return checked(a * b, a, b); }
double quotient(double a, double b) {
    if (b == 0 && std::isfinite(a) && a != 0) fail(kDivisionByZero);
    return checked(a / b, a, b);
}

FLOAT toSingle(double value) {
    if (value >= kSingleLimit) return INFINITY;
    if (value <= -kSingleLimit) return -INFINITY;
    return static_cast<FLOAT>(value);
}

FLOAT toSingleChecked(double value) {
    if (std::isnan(value) || std::fabs(value) >= kSingleLimit) fail(DISP_E_OVERFLOW);
    return static_cast<FLOAT>(value);
}

Bstr variableName(IDDKernel* Kernel, IDDComponentModel* ComponentModel, const MethodReference& r) {
    auto report = [&](int column, Text text) { ref::report(ComponentModel, ref::Methods, r.line, column, text); };

    ComPtr<IDDCollection> collection;
    if (ComPtr<IDDItemArray> array = resolveItemArray(Kernel, r.array)) {
        IDDItemArray* arrayArg = array.get();
        Variant index = Variant::i2(r.index);
        ComPtr<IDispatch> found;
        hr(Kernel->GetArrayElement(&arrayArg, index.get(), &found));
        if (ComPtr<IDDItem> element = itemOf(found)) {
            if (kindOf(ref::referenceOf(element.get())) == DDItemKind_Collection)
                collection = collectionOf(element);
            else
                report(r.elementColumn, kMustBeCollections);
        }
    }

    if (collection) {
        ComPtr<IDDItem> first = member(Kernel, collection, r.member);
        collection.reset();
        if (!first)
            report(r.memberColumn, ref::EvaluatesToNothing);
        else if (kindOf(ref::referenceOf(first.get())) == DDItemKind_Collection)
            collection = collectionOf(first);
        else
            report(r.memberColumn, kMustBeCollection);
    }

    if (collection) {
        ComPtr<IDDItem> last = member(Kernel, collection, r.finalMember);
        if (!last) {
            report(r.finalColumn, ref::EvaluatesToNothing);
        } else {
            ComPtr<IDDItemReference> reference = ref::referenceOf(last.get());
            if (kindOf(reference) == DDItemKind_Variable) {
                Bstr name;
                hr(reference->get_Name(&name));
                return name;
            }
            report(r.finalColumn, kMustBeVariable);
        }
    }
    return text(bstrView(arg(kNothingName)));
}

}  // namespace dd::method::wiztrim
