// The host harness: owns the kernel, component model, catalogue, error log and the two registration
// lists, loads a device package by path, registers and computes its items, and holds variable values.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/items.h"
#include "host/package.h"
#include "hostlib/item_base.h"
#include "hostlib/items.h"
#include "platform/runtime.h"

namespace hostlib {

// Registers every host class of every family with the class registry (idempotent).
void registerHostClasses();

// Readable name of a DDItemKind ("Variable", "ItemArray", ...); "Kind<n>" for others.
std::string kindName(LONG kind);

// Every object the host makes, itself or through the package, counts, traces and fails against the
// host's own instruments, whichever thread calls. The members that call into the package put them in
// use on the calling thread; whoever calls the package directly on a thread other than the host's
// making thread puts them in use first (InstrumentsInUse). One host used by two threads at the same
// time is the caller's to serialise.
class Host {
public:
    // Registers the host classes and makes the host's own objects (no host call is counted).
    Host();
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Loads the package module by path and creates its DDDataModel and KernelInformation objects
    // through its DllGetClassObject. The kernel then computes items through that data model.
    HRESULT loadPackage(const std::string& path);
    // Uses a data model that the caller made (tests); null detaches.
    void setDataModel(IDDDataModel* model);

    Instruments& instruments() const { return instruments_.get(); }
    IDDDataModel* dataModel() const { return dataModel_.get(); }
    IKernelInformation* kernelInformation() const { return kernelInformation_.get(); }
    const LoadedModule* module() const { return module_; }
    DDKernel* kernel() const { return kernel_.get(); }
    DDComponentModel* componentModel() const { return componentModel_.get(); }
    DDItemCatalog* catalog() const { return catalog_.get(); }
    DDErrorLog* errorLog() const { return errorLog_.get(); }
    DDReferenceList* commandList() const { return commandList_.get(); }
    DDReferenceList* relationList() const { return relationList_.get(); }

    // The eight Init members in interface order (variables, commands, collections, menus, edit displays,
    // methods, relations, arrays); stops at the first failure and returns its code.
    HRESULT registerAll();
    // The one Init member that registers items of this kind (the three relation kinds share one).
    HRESULT registerKind(DDItemKind kind);

    // A registered item (null when there is none).
    ItemCore* find(std::u16string_view name, DDItemKind kind) const;
    ItemCore* find(std::string_view name, DDItemKind kind) const;
    // The registered items of a kind, in registration order.
    std::vector<ItemCore*> items(DDItemKind kind) const;
    // A registered item as its host class, e.g. host.item<DDVariable>("loop_alarm_code").
    template <class C>
    C* item(std::string_view name) const {
        ItemCore* core = find(name, C::kind);
        return core ? hostCast<C>(core->itemFace()) : nullptr;
    }

    // Calls the data model's Compute member for the item with its own object (every time it is asked)
    // and marks it computed, so that the kernel does not compute it again on resolution.
    HRESULT compute(std::string_view name, DDItemKind kind);
    HRESULT compute(ItemCore& item);

    // Current values of variables, as the kernel hands them to the package. False when no such variable.
    bool setValue(std::string_view name, Variant value);
    Variant value(std::string_view name) const;

    // Messages that the package reported to the error log, in order.
    std::vector<std::string> errorMessages() const;

    // Where GetMethodRuntime gets a method run's runtime object.
    void setMethodRuntimeProvider(MethodRuntimeProvider provider);

private:
    HostInstruments instruments_;  // first: the objects below record into them
    ComPtr<DDItemCatalog> catalog_;
    ComPtr<DDErrorLog> errorLog_;
    ComPtr<DDComponentModel> componentModel_;
    ComPtr<DDKernel> kernel_;
    ComPtr<DDReferenceList> commandList_, relationList_;
    ComPtr<IDDDataModel> dataModel_;
    ComPtr<IKernelInformation> kernelInformation_;
    const LoadedModule* module_ = nullptr;
};

}  // namespace hostlib
