/*
 * Creates the host's own objects and connects them, loads a package module and keeps its data
 * model and kernel-information objects, and drives the package through those objects. Host classes
 * are registered once per process. The constructor hands the catalogue and error log to the
 * component model and the catalogue to the kernel, and gives the kernel a callback that leads back
 * into compute. registerKind and compute choose the data-model member to call from the item kind.
 * Both return E_POINTER until loadPackage or setDataModel has supplied a data model.
 */
#include "hostlib/host.h"

#include <mutex>
#include <utility>

#include "host/commands.h"
#include "host/menus.h"
#include "host/methods.h"
#include "hostlib/relations.h"
#include "hostlib/variables.h"
#include "package/ids.h"

namespace hostlib {

// Provided by the command, method and menu families.
void registerCommandClasses();
void registerMethodClasses();
void registerMenuClasses();

void registerHostClasses() {
    // std::call_once runs the registrations a single time even if several Hosts are built, on any
    // number of threads. If a registration throws, the flag stays unset and the next call tries
    // again.
    static std::once_flag once;
    std::call_once(once, [] {
        registerItemClasses();
        registerVariableClasses();
        registerRelationClasses();
        registerCommandClasses();
        registerMethodClasses();
        registerMenuClasses();
    });
}

// Kinds 0 to 9 are looked up by their position in names. A negative or larger kind is spelled out
// instead, so 12 gives "Kind12".
std::string kindName(LONG kind) {
    static constexpr const char* names[] = {"Variable",        "Command",      "Menu",
                                            "EditDisplay",     "Method",       "RefreshRelation",
                                            "UnitRelation",    "WriteAsOneRelation", "ItemArray",
                                            "Collection"};
    if (kind >= 0 && kind < static_cast<LONG>(std::size(names))) return names[kind];
    return "Kind" + std::to_string(kind);
}

// The catalogue and error log are made before the component model and the kernel, which receive
// pointers to them.
Host::Host() {
    registerHostClasses();
    InstrumentsInUse use(instruments());
    catalog_ = makeHostObject<DDItemCatalog>();
    errorLog_ = makeHostObject<DDErrorLog>();
    componentModel_ = makeHostObject<DDComponentModel>();
    componentModel_->setCatalog(catalog_.get());
    componentModel_->setErrorLog(errorLog_.get());
    kernel_ = makeHostObject<DDKernel>();
    kernel_->setCatalog(catalog_.get());
    // While no data model is attached, the callback returns S_OK and computes nothing. It captures
    // this, so the destructor must clear it before the Host goes away.
    kernel_->setComputer([this](ItemCore& item) { return dataModel_ ? compute(item) : S_OK; });
    commandList_ = makeHostObject<DDReferenceList>();
    relationList_ = makeHostObject<DDReferenceList>();
}

Host::~Host() {
    // The kernel callback and the method runtime provider are cleared first, so that nothing can
    // call back into the Host while it is being torn down.
    kernel_->setComputer(nullptr);
    componentModel_->setMethodRuntimeProvider(nullptr);
    catalog_->clear();
    commandList_->clear();
    relationList_->clear();
    // The package's own objects are released before CoFreeModule gives back the module that holds
    // their code.
    dataModel_.reset();
    kernelInformation_.reset();
    if (module_) CoFreeModule(module_);
}

// On every early return, the destructor of reference frees the newly loaded module. dataModel_ and
// kernelInformation_ are replaced only after both objects have been created, so a failed load
// leaves the previous package in place.
HRESULT Host::loadPackage(const std::string& path) {
    InstrumentsInUse use(instruments());
    const LoadedModule* module = nullptr;
    HRESULT hr = CoLoadModule(path, &module);
    if (FAILED(hr)) return hr;
    // The reference is given back unless the host keeps the module.
    struct Reference {
        const LoadedModule* module;
        ~Reference() {
            if (module) CoFreeModule(module);
        }
    } reference{module};
    // A module without a class-object entry point is refused, and reference frees it.
    if (!module->getClassObject) return CO_E_ERRORINDLL;

    auto create = [&](REFCLSID clsid, REFIID iid, void** out) {
        ComPtr<IClassFactory> factory;
        HRESULT r = module->getClassObject(clsid, IClassFactory::iid, reinterpret_cast<void**>(&factory));
        if (FAILED(r)) return r;
        // A factory call that reports success but returns no factory is still treated as a
        // failure.
        if (!factory) return E_POINTER;
        return factory->CreateInstance(nullptr, iid, out);
    };
    ComPtr<IDDDataModel> model;
    ComPtr<IKernelInformation> info;
    hr = create(CLSID_DDDataModel, IDDDataModel::iid, reinterpret_cast<void**>(&model));
    if (FAILED(hr)) return hr;
    hr = create(CLSID_KernelInformation, IKernelInformation::iid, reinterpret_cast<void**>(&info));
    if (FAILED(hr)) return hr;
    dataModel_ = model;
    kernelInformation_ = info;
    // When no module was held before, reference receives null and frees nothing.
    std::swap(module_, reference.module);  // a module loaded before is given back
    return S_OK;
}

// Leaves module_ and kernelInformation_ untouched. With null, compute returns E_POINTER and the
// kernel callback returns S_OK.
void Host::setDataModel(IDDDataModel* model) { dataModel_ = ComPtr<IDDDataModel>(model); }

// Returns E_POINTER when no model is attached and E_INVALIDARG for an unknown kind. Every Init
// member receives the component model and both registration lists.
HRESULT Host::registerKind(DDItemKind kind) {
    if (!dataModel_) return E_POINTER;
    using Init = HRESULT (IDDDataModel::*)(IDDComponentModel*, IDDReferenceList*, IDDReferenceList*);
    Init init = nullptr;
    switch (kind) {
        case DDItemKind_Variable: init = &IDDDataModel::InitVariables; break;
        case DDItemKind_Command: init = &IDDDataModel::InitCommands; break;
        case DDItemKind_Collection: init = &IDDDataModel::InitCollections; break;
        case DDItemKind_Menu: init = &IDDDataModel::InitMenus; break;
        case DDItemKind_EditDisplay: init = &IDDDataModel::InitEditDisplays; break;
        case DDItemKind_Method: init = &IDDDataModel::InitMethods; break;
        case DDItemKind_RefreshRelation:
        case DDItemKind_UnitRelation:
        case DDItemKind_WriteAsOneRelation: init = &IDDDataModel::InitRelations; break;
        case DDItemKind_ItemArray: init = &IDDDataModel::InitArrays; break;
        default: return E_INVALIDARG;
    }
    // The local ComPtr holds its own reference, so the model stays alive through the call even if
    // dataModel_ is replaced during it.
    ComPtr<IDDDataModel> model = dataModel_;
    InstrumentsInUse use(instruments());
    return (model.get()->*init)(componentModel_.get(), commandList_.get(), relationList_.get());
}

HRESULT Host::registerAll() {
    // UnitRelation is the only relation kind listed, because all three relation kinds reach
    // InitRelations; listing each of them would run InitRelations three times.
    static constexpr DDItemKind order[] = {DDItemKind_Variable, DDItemKind_Command,     DDItemKind_Collection,
                                           DDItemKind_Menu,     DDItemKind_EditDisplay, DDItemKind_Method,
                                           DDItemKind_UnitRelation, DDItemKind_ItemArray};
    for (DDItemKind kind : order) {
        HRESULT hr = registerKind(kind);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

ItemCore* Host::find(std::u16string_view name, DDItemKind kind) const { return catalog_->findItem(name, kind); }

// Converts the UTF-8 name to UTF-16 and searches the catalogue with it.
ItemCore* Host::find(std::string_view name, DDItemKind kind) const { return find(fromUtf8(name), kind); }

std::vector<ItemCore*> Host::items(DDItemKind kind) const {
    std::vector<ItemCore*> out;
    // Catalogue entries of the kind that have no core are skipped.
    for (const auto& e : catalog_->entries())
        if (e.kind == kind && e.core) out.push_back(e.core);
    return out;
}

namespace {

// One Compute member: hands the item's own object in Obj (a reference the callee may replace) and
// drops what comes back.
template <class I, class Member>
HRESULT computeWith(IDDDataModel* model, DDKernel* kernel, DDComponentModel* cm, ItemCore& item, Member member) {
    ComPtr<I> obj;
    HRESULT hr = ComPtr<IDispatch>(item.kindFace()).as(obj);
    if (FAILED(hr)) return hr;
    Bstr name(item.name());
    BSTR n = name.get();  // Bstr's & is for out-parameters
    // detach hands the reference to inOut, so the callee may release it and put another object
    // there. The Release after the call balances whichever pointer remains.
    I* inOut = obj.detach();
    I* result = nullptr;
    hr = (model->*member)(kernel, cm, &n, &inOut, &result);
    if (inOut) inOut->Release();
    if (result) result->Release();
    return hr;
}

}  // namespace

HRESULT Host::compute(ItemCore& item) {
    ComPtr<IDDDataModel> model = dataModel_;
    if (!model) return E_POINTER;
    DDKernel* k = kernel_.get();
    DDComponentModel* cm = componentModel_.get();
    InstrumentsInUse use(instruments());
    // On success the item is marked Done. On failure it goes back to its earlier state, so a later
    // resolution can compute it again.
    const auto previous = item.computeState();
    item.setComputeState(ItemCore::ComputeState::Running);
    // Stays E_INVALIDARG for kinds without a case here, such as EditDisplay; such an item returns
    // that code and gets its earlier state back.
    HRESULT hr = E_INVALIDARG;
    switch (item.itemKind()) {
        case DDItemKind_Variable: hr = computeWith<IDDVariable>(model.get(), k, cm, item, &IDDDataModel::ComputeVarAttrs); break;
        case DDItemKind_Command: hr = computeWith<IDDCommand>(model.get(), k, cm, item, &IDDDataModel::ComputeCmdAttrs); break;
        case DDItemKind_Menu: hr = computeWith<IDDMenu>(model.get(), k, cm, item, &IDDDataModel::ComputeMenuAttrs); break;
        case DDItemKind_Method:
            hr = computeWith<IDDMethod>(model.get(), k, cm, item, &IDDDataModel::ComputeMethodAttrs);
            break;
        case DDItemKind_RefreshRelation:
            hr = computeWith<IDDRefreshRelation>(model.get(), k, cm, item, &IDDDataModel::ComputeRefreshSpecifier);
            break;
        case DDItemKind_UnitRelation:
            hr = computeWith<IDDUnitRelation>(model.get(), k, cm, item, &IDDDataModel::ComputeUnitSpecifier);
            break;
        case DDItemKind_WriteAsOneRelation:
            hr = computeWith<IDDWriteAsOneRelation>(model.get(), k, cm, item,
                                                    &IDDDataModel::ComputeWriteAsOneSpecifier);
            break;
        case DDItemKind_ItemArray:
            hr = computeWith<IDDItemArray>(model.get(), k, cm, item, &IDDDataModel::ComputeArrayAttrs);
            break;
        case DDItemKind_Collection:
            hr = computeWith<IDDCollection>(model.get(), k, cm, item, &IDDDataModel::ComputeCollectionAttrs);
            break;
        default: break;
    }
    item.setComputeState(SUCCEEDED(hr) ? ItemCore::ComputeState::Done : previous);
    return hr;
}

HRESULT Host::compute(std::string_view name, DDItemKind kind) {
    ItemCore* item = find(name, kind);
    // An unknown name, or a name registered under another kind, gives E_INVALIDARG.
    if (!item) return E_INVALIDARG;
    return compute(*item);
}

bool Host::setValue(std::string_view name, Variant value) {
    // item<DDVariable> looks for the name among items of kind Variable and returns null when the
    // found item is not a DDVariable host object.
    auto* variable = item<DDVariable>(name);
    if (!variable) return false;
    variable->setValue(std::move(value));
    return true;
}

Variant Host::value(std::string_view name) const {
    auto* variable = item<DDVariable>(name);
    // A missing variable gives an empty Variant, which looks the same as a variable whose value
    // was never set.
    return variable ? variable->value() : Variant();
}

std::vector<std::string> Host::errorMessages() const { return errorLog_->messagesUtf8(); }

void Host::setMethodRuntimeProvider(MethodRuntimeProvider provider) {
    componentModel_->setMethodRuntimeProvider(std::move(provider));
}

}  // namespace hostlib
