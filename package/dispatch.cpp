// Name dispatchers: route a request to the procedure of the item with that exact name.
#include "package/catalogue.h"
#include "package/frame.h"

namespace dd {
namespace {

// Stores a procedure's result into the host's Obj variable (procedures normally hand back Obj itself).
template <class T>
void assign(T** Obj, T* result) {
    // Returning early when the procedure hands back Obj itself, which is the usual case, skips an
    // AddRef and Release pair on the same object.
    if (*Obj == result) return;
    // The new result is referenced before the old object is released, so a result that is kept
    // alive only through the old object survives the swap.
    if (result) result->AddRef();
    if (*Obj) (*Obj)->Release();
    *Obj = result;
}

// A null Name pointer becomes an empty view, and the index's find answers that with nullptr, so
// the request is treated as an unknown name.
std::u16string_view nameOf(BSTR* Name) { return Name ? bstrView(*Name) : std::u16string_view(); }

template <class T, class Index>
T* dispatch(const Index& index, IDDKernel* Kernel, IDDComponentModel* ComponentModel, BSTR* Name, T** Obj) {
    // A null Obj is thrown as a Failure carrying E_POINTER, which the calling boundary returns as
    // that code.
    if (!Obj) fail(E_POINTER);
    // Only a found entry runs its procedure. For an unknown name Obj is neither read nor written,
    // and anything the procedure throws passes straight out.
    if (const auto* entry = index.find(nameOf(Name))) assign(Obj, entry->proc(Kernel, ComponentModel, Obj));
    return *Obj;
}

}  // namespace

// Each ...ByName wrapper binds one kind's index to the shared dispatch, so every wrapper gets the
// same null check and leaves Obj unchanged for an unknown name.
IDDVariable* ComputeVarAttrsByName(IDDKernel* Kernel, IDDComponentModel* ComponentModel, BSTR* Name, IDDVariable** Obj) {
    return dispatch(kVariables, Kernel, ComponentModel, Name, Obj);
}
IDDCommand* ComputeCmdAttrsByName(IDDKernel* Kernel, IDDComponentModel* ComponentModel, BSTR* Name, IDDCommand** Obj) {
    return dispatch(kCommands, Kernel, ComponentModel, Name, Obj);
}
IDDMenu* ComputeMenuAttrsByName(IDDKernel* Kernel, IDDComponentModel* ComponentModel, BSTR* Name, IDDMenu** Obj) {
    return dispatch(kMenus, Kernel, ComponentModel, Name, Obj);
}
// The description has no edit displays: every name leaves Obj as it came.
IDDEditDisplay* ComputeEditDisplayAttrsByName(IDDKernel*, IDDComponentModel*, BSTR*, IDDEditDisplay** Obj) {
    if (!Obj) fail(E_POINTER);
    return *Obj;
}
IDDMethod* ComputeMethodAttrsByName(IDDKernel* Kernel, IDDComponentModel* ComponentModel, BSTR* Name, IDDMethod** Obj) {
    if (!Obj) fail(E_POINTER);
    // Method entries carry two procedures. This one uses the attribute procedure and stores its
    // result through assign, as dispatch does.
    if (const auto* entry = kMethods.find(nameOf(Name))) assign(Obj, entry->proc.attrs(Kernel, ComponentModel, Obj));
    return *Obj;
}
void ExecuteMethodBodyByName(IDDKernel* Kernel, IDDComponentModel* ComponentModel, BSTR* Name, IDDItem** Obj,
                             VARIANT_BOOL* InAbort) {
    // The kernel and model are wrapped for the length of the call, while the body still receives
    // the raw pointers.
    ComPtr<IDDKernel> kernel(Kernel);
    ComPtr<IDDComponentModel> model(ComponentModel);
    // Obj is not checked here. Name, Obj and InAbort go to the method body as they came, and an
    // unknown name does nothing.
    if (const auto* entry = kMethods.find(nameOf(Name))) entry->proc.body(Kernel, ComponentModel, Name, Obj, InAbort);
}
IDDRefreshRelation* ComputeRefreshSpecifierByName(IDDKernel* Kernel, IDDComponentModel* ComponentModel, BSTR* Name,
                                                  IDDRefreshRelation** Obj) {
    return dispatch(kRefreshRelations, Kernel, ComponentModel, Name, Obj);
}
IDDUnitRelation* ComputeUnitSpecifierByName(IDDKernel* Kernel, IDDComponentModel* ComponentModel, BSTR* Name,
                                            IDDUnitRelation** Obj) {
    return dispatch(kUnitRelations, Kernel, ComponentModel, Name, Obj);
}
IDDWriteAsOneRelation* ComputeWriteAsOneSpecifierByName(IDDKernel* Kernel, IDDComponentModel* ComponentModel,
                                                        BSTR* Name, IDDWriteAsOneRelation** Obj) {
    return dispatch(kWriteAsOneRelations, Kernel, ComponentModel, Name, Obj);
}
IDDItemArray* ComputeArrayAttrsByName(IDDKernel* Kernel, IDDComponentModel* ComponentModel, BSTR* Name,
                                      IDDItemArray** Obj) {
    return dispatch(kArrays, Kernel, ComponentModel, Name, Obj);
}
IDDCollection* ComputeCollectionAttrsByName(IDDKernel* Kernel, IDDComponentModel* ComponentModel, BSTR* Name,
                                            IDDCollection** Obj) {
    return dispatch(kCollections, Kernel, ComponentModel, Name, Obj);
}

}  // namespace dd
