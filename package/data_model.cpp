// DDDataModel: the facade of the device description. Each member hands its arguments to the
// registration procedure or name dispatcher of its kind.
#include "host/package.h"
#include "package/frame.h"
#include "package/module.h"
#include "package/procedures.h"

namespace dd {
namespace {

using Register = void (*)(IDDComponentModel*, IDDReferenceList*, IDDReferenceList*);

// Matches the ComputeXxxByName dispatchers: a null return means no item was produced.
template <class T>
using Dispatcher = T* (*)(IDDKernel*, IDDComponentModel*, BSTR*, T**);

// Every public member validates its output pointer where it has one, takes a Hold, and runs its
// work inside boundary, whose HRESULT is returned to the caller.
class DDDataModel final : public PackageObject<DDDataModel, _DDDataModel, IDDDataModel> {
public:
    // Returns a new collection created by CreateCollection. *result is nulled first, so it stays
    // null on any failure.
    HRESULT GetCompilerAttrs(ICollection** result) override {
        if (!result) return E_POINTER;
        *result = nullptr;
        Hold hold(this);
        return boundary([&] {
            ComPtr<ICollection> attrs;
            // need(attrs) is checked before ownership is handed to the caller through detach.
            hr(CreateCollection(&attrs));
            need(attrs);
            *result = attrs.detach();
        });
    }

    // Each Init member differs only in the Register procedure of its kind that init runs.
    HRESULT InitVariables(IDDComponentModel* cm, IDDReferenceList* cl, IDDReferenceList* rl) override {
        return init(&RegisterVariables, cm, cl, rl);
    }
    HRESULT InitCommands(IDDComponentModel* cm, IDDReferenceList* cl, IDDReferenceList* rl) override {
        return init(&RegisterCommands, cm, cl, rl);
    }
    HRESULT InitCollections(IDDComponentModel* cm, IDDReferenceList* cl, IDDReferenceList* rl) override {
        return init(&RegisterCollections, cm, cl, rl);
    }
    HRESULT InitMenus(IDDComponentModel* cm, IDDReferenceList* cl, IDDReferenceList* rl) override {
        return init(&RegisterMenus, cm, cl, rl);
    }
    HRESULT InitEditDisplays(IDDComponentModel* cm, IDDReferenceList* cl, IDDReferenceList* rl) override {
        return init(&RegisterEditDisplays, cm, cl, rl);
    }
    HRESULT InitMethods(IDDComponentModel* cm, IDDReferenceList* cl, IDDReferenceList* rl) override {
        return init(&RegisterMethods, cm, cl, rl);
    }
    HRESULT InitRelations(IDDComponentModel* cm, IDDReferenceList* cl, IDDReferenceList* rl) override {
        return init(&RegisterRelations, cm, cl, rl);
    }
    HRESULT InitArrays(IDDComponentModel* cm, IDDReferenceList* cl, IDDReferenceList* rl) override {
        return init(&RegisterArrays, cm, cl, rl);
    }

    // Each Compute member pairs its kind's name dispatcher with the shared compute helper.
    HRESULT ComputeArrayAttrs(IDDKernel* k, IDDComponentModel* cm, BSTR* Name, IDDItemArray** Obj,
                              IDDItemArray** result) override {
        return compute(&ComputeArrayAttrsByName, k, cm, Name, Obj, result);
    }
    HRESULT ComputeCmdAttrs(IDDKernel* k, IDDComponentModel* cm, BSTR* Name, IDDCommand** Obj,
                            IDDCommand** result) override {
        return compute(&ComputeCmdAttrsByName, k, cm, Name, Obj, result);
    }
    HRESULT ComputeCollectionAttrs(IDDKernel* k, IDDComponentModel* cm, BSTR* Name, IDDCollection** Obj,
                                   IDDCollection** result) override {
        return compute(&ComputeCollectionAttrsByName, k, cm, Name, Obj, result);
    }
    HRESULT ComputeEditDisplayAttrs(IDDKernel* k, IDDComponentModel* cm, BSTR* Name, IDDEditDisplay** Obj,
                                    IDDEditDisplay** result) override {
        return compute(&ComputeEditDisplayAttrsByName, k, cm, Name, Obj, result);
    }
    HRESULT ComputeMenuAttrs(IDDKernel* k, IDDComponentModel* cm, BSTR* Name, IDDMenu** Obj, IDDMenu** result) override {
        return compute(&ComputeMenuAttrsByName, k, cm, Name, Obj, result);
    }
    HRESULT ComputeMethodAttrs(IDDKernel* k, IDDComponentModel* cm, BSTR* Name, IDDMethod** Obj,
                               IDDMethod** result) override {
        return compute(&ComputeMethodAttrsByName, k, cm, Name, Obj, result);
    }
    HRESULT ComputeRefreshSpecifier(IDDKernel* k, IDDComponentModel* cm, BSTR* Name, IDDRefreshRelation** Obj,
                                    IDDRefreshRelation** result) override {
        return compute(&ComputeRefreshSpecifierByName, k, cm, Name, Obj, result);
    }
    HRESULT ComputeUnitSpecifier(IDDKernel* k, IDDComponentModel* cm, BSTR* Name, IDDUnitRelation** Obj,
                                 IDDUnitRelation** result) override {
        return compute(&ComputeUnitSpecifierByName, k, cm, Name, Obj, result);
    }
    HRESULT ComputeVarAttrs(IDDKernel* k, IDDComponentModel* cm, BSTR* Name, IDDVariable** Obj,
                            IDDVariable** result) override {
        return compute(&ComputeVarAttrsByName, k, cm, Name, Obj, result);
    }
    HRESULT ComputeWriteAsOneSpecifier(IDDKernel* k, IDDComponentModel* cm, BSTR* Name, IDDWriteAsOneRelation** Obj,
                                       IDDWriteAsOneRelation** result) override {
        return compute(&ComputeWriteAsOneSpecifierByName, k, cm, Name, Obj, result);
    }

    // No output. The kernel and model are held in ComPtrs for the whole call while the named body
    // runs.
    HRESULT ExecuteMethodBody(IDDKernel* k, IDDComponentModel* cm, BSTR* Name, IDDItem** Obj,
                              VARIANT_BOOL* InAbort) override {
        Hold hold(this);
        ComPtr<IDDKernel> kernel(k);
        ComPtr<IDDComponentModel> model(cm);
        return boundary([&] { ExecuteMethodBodyByName(k, cm, Name, Obj, InAbort); });
    }

    // The package holds no validity rule for methods or variables: every item is valid. The one method
    // whose validity follows the device state receives it as an attribute through ComputeMethodAttrs.
    HRESULT ComputeMethodValidity(IDDKernel*, IDDComponentModel*, BSTR*, IDDMethod**, VARIANT_BOOL* result) override {
        return valid(result);
    }
    HRESULT ComputeVarValidity(IDDKernel*, IDDComponentModel*, BSTR*, IDDVariable**, VARIANT_BOOL* result) override {
        return valid(result);
    }

    // The variable item itself, its attributes computed, as a generic object.
    HRESULT ComputeVarType(IDDKernel* k, IDDComponentModel* cm, BSTR* Name, IDDVariable** Obj,
                           IDispatch** result) override {
        // Reuses ComputeVarAttrs and hands its reference straight to the caller without a further
        // AddRef.
        if (!result) return E_POINTER;
        *result = nullptr;
        Hold hold(this);
        IDDVariable* variable = nullptr;
        // The call goes through the IDDDataModel interface, so the attribute path is exactly the
        // one external callers use.
        HRESULT code = static_cast<IDDDataModel*>(this)->ComputeVarAttrs(k, cm, Name, Obj, &variable);
        if (SUCCEEDED(code)) *result = variable;  // IDDVariable is a dispatch interface
        return code;
    }

private:
    // The component model and both reference lists are held in ComPtrs while the registration
    // procedure runs.
    HRESULT init(Register procedure, IDDComponentModel* cm, IDDReferenceList* cl, IDDReferenceList* rl) {
        Hold hold(this);
        ComPtr<IDDComponentModel> model(cm);
        ComPtr<IDDReferenceList> commands(cl), relations(rl);
        return boundary([&] { procedure(cm, cl, rl); });
    }

    // Shared by every Compute member: null the result, run the dispatcher inside boundary, and
    // hand out a reference only when one was produced.
    template <class T>
    HRESULT compute(Dispatcher<T> dispatcher, IDDKernel* k, IDDComponentModel* cm, BSTR* Name, T** Obj, T** result) {
        if (!result) return E_POINTER;
        *result = nullptr;
        Hold hold(this);
        ComPtr<IDDKernel> kernel(k);
        ComPtr<IDDComponentModel> model(cm);
        T* value = nullptr;
        HRESULT code = boundary([&] { value = dispatcher(k, cm, Name, Obj); });
        // AddRef happens only on success with a non-null item. A dispatcher returning null still
        // yields success with a null *result.
        if (SUCCEEDED(code) && value) {
            value->AddRef();
            *result = value;
        }
        return code;
    }

    // Always VARIANT_TRUE for a non-null pointer. A null pointer gives E_POINTER.
    HRESULT valid(VARIANT_BOOL* result) {
        if (!result) return E_POINTER;
        *result = VARIANT_TRUE;
        return S_OK;
    }
};

}  // namespace

// Creates the data model and returns the requested interface through ppv.
HRESULT CreateDDDataModel(REFIID riid, void** ppv) { return DDDataModel::create(riid, ppv); }

}  // namespace dd
