#include "package/resolve.h"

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

}  // namespace dd
