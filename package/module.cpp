// The package as an in-process component: descriptor, type library, resources, version block and the
// entry points, which forward to the platform runtime unchanged.
#include "package/module.h"

#include <array>

#include "host/package.h"
#include "package/icons.h"

namespace dd {
namespace {

// --- type library -----------------------------------------------------------------------------
constexpr TypeLibEntry kTypeLibEntries[] = {
    {"_KernelInformation", "interface", IID__KernelInformation, "dual hidden nonextensible oleautomation : IDispatch"},
    {"KernelInformation", "coclass", CLSID_KernelInformation, "default _KernelInformation; implements IKernelInformation"},
    {"_DDDataModel", "interface", IID__DDDataModel, "dual hidden nonextensible oleautomation : IDispatch"},
    {"DDDataModel", "coclass", CLSID_DDDataModel, "default _DDDataModel; implements IDDDataModel"},
};
// The type library imports the standard OLE library and one host component library, each given
// with its version.
constexpr const char* kTypeLibImports[] = {"STDOLE2.TLB 2.0", "KDXHartComps.dll 0.24"};
// The entry and import counts come from std::size, so adding a row to either table keeps the
// descriptor in step with it.
constexpr TypeLibDescriptor kTypeLib = {
    "KDXQVLHR500K90302", LIBID_KDXQVLHR500K90302, 1, 0, 0,
    kTypeLibEntries,     std::size(kTypeLibEntries),
    kTypeLibImports,     std::size(kTypeLibImports),
};

// --- resources --------------------------------------------------------------------------------
// An interface-id resource: a 32-bit little-endian length (16), then the identifier in its standard
// byte layout (Data1, Data2, Data3 little-endian, then Data4).
constexpr std::array<std::uint8_t, 20> iidResource(const GUID& g) {
    // Bytes 0 to 3 hold the length 16 in little-endian order; the remaining sixteen bytes start as
    // zero and are overwritten below.
    std::array<std::uint8_t, 20> r{16, 0, 0, 0};
    // For example, a Data1 of 0x11223344 gives the bytes 44 33 22 11 at offsets 4 to 7; Data2 and
    // Data3 follow the same low-byte-first rule.
    for (int i = 0; i < 4; ++i) r[4 + i] = static_cast<std::uint8_t>(g.Data1 >> (8 * i));
    for (int i = 0; i < 2; ++i) r[8 + i] = static_cast<std::uint8_t>(g.Data2 >> (8 * i));
    for (int i = 0; i < 2; ++i) r[10 + i] = static_cast<std::uint8_t>(g.Data3 >> (8 * i));
    // Data4 is already a byte array, so its bytes are copied in order.
    for (int i = 0; i < 8; ++i) r[12 + i] = g.Data4[i];
    return r;
}
// Both resources are built at compile time from the ids in ids.h.
constexpr auto kKernelInformationIid = iidResource(IID__KernelInformation);
constexpr auto kDataModelIid = iidResource(IID__DDDataModel);

// Each group lists two images, 32 by 32 and 16 by 16, which refer to ICON resources 1 and 2 for
// the manufacturer and 3 and 4 for the device.
constexpr IconGroupData kManufacturerIcons = {2, {{1, 32, 32, 4}, {2, 16, 16, 4}}};
constexpr IconGroupData kDeviceIcons = {2, {{3, 32, 32, 4}, {4, 16, 16, 4}}};

constexpr char16_t kStringTable1000[] = u"QVLHART";

constexpr VersionBlock kVersion = {
    {1, 4, 181, 2},
    {1, 4, 0, 181},
    0,
    "32-bit Windows",
    "dynamic-link library",
    1033,
    1200,
    u"Talvernik",
    u"Copyright (C) Talvernik",
    u"Q4T7 V03.02",
    u"1.04.0181",
    u"1.4.181.2",
    u"KDXQVLHR500K90302",
    u"KDXQVLHR500K90302.dll",
    u"",
};

constexpr int kNeutral = 0;
// 1033 is the US English language id. The type library and interface-id resources use the neutral
// language instead.
constexpr int kUsEnglish = 1033;

// The ICONGROUP ids here are the ones KernelInformation loads for its icons, so renumbering one
// means renumbering the other.
constexpr ResourceEntry kResources[] = {
    {"TYPELIB", 1, kNeutral, &kTypeLib, sizeof kTypeLib},
    {"_IID_KERNELINFORMATION", 1, kNeutral, kKernelInformationIid.data(), kKernelInformationIid.size()},
    {"_IID_DDDATAMODEL", 1, kNeutral, kDataModelIid.data(), kDataModelIid.size()},
    {"ICONGROUP", 100, kUsEnglish, &kManufacturerIcons, sizeof kManufacturerIcons},
    {"ICONGROUP", 101, kUsEnglish, &kDeviceIcons, sizeof kDeviceIcons},
    {"ICON", 1, kUsEnglish, icons::kManufacturer32.data(), icons::kManufacturer32.size()},
    {"ICON", 2, kUsEnglish, icons::kManufacturer16.data(), icons::kManufacturer16.size()},
    {"ICON", 3, kUsEnglish, icons::kDevice32.data(), icons::kDevice32.size()},
    {"ICON", 4, kUsEnglish, icons::kDevice16.data(), icons::kDevice16.size()},
    {"STRING", 1000, kUsEnglish, kStringTable1000, sizeof kStringTable1000},
    {"VERSION", 1, kUsEnglish, &kVersion, sizeof kVersion},
};

// --- classes ----------------------------------------------------------------------------------
constexpr ClassDescriptor kClasses[] = {
    {"DDDataModel", CLSID_DDDataModel, IID__DDDataModel, &CreateDDDataModel},
    {"KernelInformation", CLSID_KernelInformation, IID__KernelInformation, &CreateKernelInformation},
};

// The descriptor ends with a pointer to itself, and its classes are served with apartment
// threading.
const ModuleDescriptor kModule = {
    "KDXQVLHR500K90302", "Apartment", kClasses, std::size(kClasses), &kTypeLib, kResources, std::size(kResources),
    &kModule,
};

// The load and unload entries.
__attribute__((constructor)) void onLoad() { ModuleLoaded(kModule); }
// The constructor and destructor attributes make these run when the library is loaded and
// unloaded.
__attribute__((destructor)) void onUnload() { ModuleUnloaded(kModule); }

}  // namespace

// This is the single descriptor that every entry point and every PackageObject's object counting
// refer to.
const ModuleDescriptor& module() { return kModule; }

}  // namespace dd

// --- entry points -----------------------------------------------------------------------------
#define DD_EXPORT extern "C" __attribute__((visibility("default")))

// All four entry points only forward to the runtime, passing this module's descriptor.
DD_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    return ModuleGetClassObject(dd::module(), clsid, riid, ppv);
}
DD_EXPORT HRESULT DllCanUnloadNow() { return ModuleCanUnloadNow(dd::module()); }
DD_EXPORT HRESULT DllRegisterServer() { return ModuleRegisterServer(dd::module()); }
DD_EXPORT HRESULT DllUnregisterServer() { return ModuleUnregisterServer(dd::module()); }
