// Working upper range value: the upper range value plus a fifth of the span, into its host-side variable.
#include "methods/wizard_trim_shared.h"

namespace dd::method::rows {
constexpr Attributes method_upper_range{};  // sets nothing
}  // namespace dd::method::rows

DD_METHOD_ATTRIBUTES(method_upper_range)

namespace dd::method {
namespace {

// dynamic_variables[1].RANGING.<final member> at one source line.
constexpr wiztrim::MethodReference range(Text finalMember, int column) {
    return {u"dynamic_variables"_t, 1, u"RANGING"_t, finalMember, 1055, column, column + 6, column + 14};
}

}  // namespace
}  // namespace dd::method

DD_METHOD_BODY(method_upper_range) {
    using namespace dd::method;
    using namespace dd::method::wiztrim;
    MethodRun m(Kernel, ComponentModel, Name, Obj, InAbort, {});
    m.run([&] {
        const Bstr upper1 = variableName(Kernel, ComponentModel, range(u"UPPER_RANGE_VALUE"_t, 44));
        const Bstr upper2 = variableName(Kernel, ComponentModel, range(u"UPPER_RANGE_VALUE"_t, 108));
        const Bstr lower = variableName(Kernel, ComponentModel, range(u"LOWER_RANGE_VALUE"_t, 171));
        const double u2 = m.fVarValue(upper2.get());
        const double l = m.fVarValue(lower.get());
        const double u1 = m.fVarValue(upper1.get());
        const FLOAT result = toSingleChecked(sum(product(difference(u2, l), 0.2), u1));
        m.fAssign(u"pv_upper_range_value_local"_t, result);
        m.saveValues();
    });
}
