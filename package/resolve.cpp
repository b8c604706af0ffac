/*
 * Builds a fresh item reference for each lookup and asks the kernel to resolve it, then reads a
 * variable's value and turns variants into integers or compares them with numbers; every platform
 * call's result passes through hr.
 */
#include "package/resolve.h"

#include <cmath>

namespace dd {

ComPtr<IDDItemReference> newReference(BSTR name, LONG kind) {
    ComPtr<IDDItemReference> reference = create<IDDItemReference>(CLSID_DDItemReference);
    BSTR nameArg = name;
    LONG kindArg = kind;
    hr(reference->Init(&nameArg, &kindArg));
    return reference;
}

ComPtr<IDDVariable> resolveVariable(IDDKernel* Kernel, Text name) {
    ComPtr<IDDItemReference> reference = newReference(arg(name), DDItemKind_Variable);
    ComPtr<IDispatch> resolved;
    IDDItemReference* ref = reference.get();
    hr(need(Kernel)->ResolveVariable(&ref, &resolved));
    return as<IDDVariable>(resolved);
}

ComPtr<IDDItemArray> resolveItemArray(IDDKernel* Kernel, Text name) {
    ComPtr<IDDItemReference> reference = newReference(arg(name), DDItemKind_ItemArray);
    ComPtr<IDispatch> resolved;
    IDDItemReference* ref = reference.get();
    hr(need(Kernel)->ResolveItemArray(&ref, &resolved));
    return as<IDDItemArray>(resolved);
}

Variant currentValue(IDDKernel* Kernel, Text name) {
    ComPtr<IDDVariable> variable = resolveVariable(Kernel, name);
    Variant value;
    hr(need(variable)->get_Value(&value));
    return value;
}


bool equals(const VARIANT& v, double constant) {
    VARIANT_BOOL equal = VARIANT_FALSE;
    hr(VarEqualsNumber(&v, constant, &equal));
    return equal != VARIANT_FALSE;
}

LONG integerOf(const VARIANT& v) {
    Variant plain;
    // Copies through any by-reference level, so a VT_BYREF|VT_I4 value reaches the switch as plain
    // VT_I4.
    hr(VariantCopyInd(plain.get(), &v));
    const VARIANT& p = plain.raw();
    const auto real = [](double x) -> LONG {
        const double r = std::nearbyint(x);  // to nearest, ties to even
        // A NaN fails both comparisons and so overflows too; e.g. 2.5 rounds to 2, 3.5 to 4, and
        // 2147483647.5 rounds to 2147483648 and overflows.
        if (!(r >= -2147483648.0 && r <= 2147483647.0)) fail(DISP_E_OVERFLOW);
        return static_cast<LONG>(r);
    };
    switch (p.vt) {
        case VT_EMPTY:
            return 0;
        case VT_I2:
            return p.iVal;
        case VT_I4:
            return p.lVal;
        case VT_UI1:
            return p.bVal;
        case VT_BOOL:
            // VARIANT_TRUE is -1, so true yields -1 and false yields 0.
            return p.boolVal;
        case VT_R4:
            return real(p.fltVal);
        case VT_R8:
            return real(p.dblVal);
        default:
            // Strings, dates, currency and every other type, even one holding a number, are type
            // mismatches.
            fail(DISP_E_TYPEMISMATCH);
    }
}

}  // namespace dd
