// The package as a component: entry points, class factory, registration, resources.
#include <gtest/gtest.h>
#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/package.h"
#include "hostlib/host.h"
#include "package/ids.h"
#include "package/module.h"
#include "platform/runtime.h"
#include "tests/support/in_child.h"
#include "tests/support/in_process.h"

namespace {

// A reference to the package for the life of the object.
class Package {
public:
    Package() { EXPECT_EQ(CoLoadModule(DD_PACKAGE_PATH, &module_), S_OK); }
    ~Package() { EXPECT_EQ(CoFreeModule(module_), S_OK); }
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;
    const LoadedModule& operator*() const { return *module_; }

private:
    const LoadedModule* module_ = nullptr;
};

TEST(PackageModule, ExportsTheFourEntryPoints) {
    const Package package;
    const LoadedModule& m = *package;
    EXPECT_NE(m.getClassObject, nullptr);
    EXPECT_NE(m.canUnloadNow, nullptr);
    EXPECT_NE(m.registerServer, nullptr);
    EXPECT_NE(m.unregisterServer, nullptr);
}

TEST(PackageModule, ClassFactoriesCreateNewObjectsAndRefuseOtherClasses) {
    const Package package;
    const LoadedModule& m = *package;
    for (const CLSID& clsid : {CLSID_KernelInformation, CLSID_DDDataModel}) {
        ComPtr<IClassFactory> factory;
        ASSERT_EQ(m.getClassObject(clsid, IClassFactory::iid, reinterpret_cast<void**>(&factory)), S_OK);
        ComPtr<IUnknown> a, b;
        ASSERT_EQ(factory->CreateInstance(nullptr, IUnknown::iid, reinterpret_cast<void**>(&a)), S_OK);
        ASSERT_EQ(factory->CreateInstance(nullptr, IUnknown::iid, reinterpret_cast<void**>(&b)), S_OK);
        EXPECT_NE(a.get(), b.get());
        EXPECT_EQ(m.canUnloadNow(), S_FALSE) << "objects alive";
    }
    EXPECT_EQ(m.canUnloadNow(), S_OK) << "every object released";

    ComPtr<IClassFactory> none;
    EXPECT_EQ(m.getClassObject(IDDDataModel::iid, IClassFactory::iid, reinterpret_cast<void**>(&none)),
              CLASS_E_CLASSNOTAVAILABLE);
}

// Where /proc is not mounted (a chroot, a small container), a host loads the package, makes its objects and
// registers every item, as anywhere: also where another handle of the process mapped the package first (the
// package is told by its build id then).
TEST(PackageModule, LoadsWhereProcIsNotMounted) {
    for (const bool mappedBefore : {false, true}) {
        SCOPED_TRACE(mappedBefore ? "mapped by another handle first" : "mapped by the host");
        const auto found = ddtest::inChild(
            [mappedBefore] {
                void* other = mappedBefore ? dlopen(DD_PACKAGE_PATH, RTLD_NOW | RTLD_LOCAL) : nullptr;
                if (mappedBefore && !other) return std::string("another handle cannot map the package");
                hostlib::Host host;
                if (host.loadPackage(DD_PACKAGE_PATH) != S_OK)
                    return "the host cannot load the package: " + toUtf8(GetErrorInfo().description);
                if (host.registerAll() != S_OK) return std::string("the host cannot register the package's items");
                return std::string();
            },
            ddtest::Proc::unmounted);
        if (!found) GTEST_SKIP() << "no mount namespace without /proc can be made here";
        EXPECT_EQ(*found, "");
    }
}

// The registration store in a folder of its own under the temporary folder, so that runs at the same
// time do not share it; the folder goes and the store's variable comes back after.
class OwnStore {
public:
    OwnStore() {
        std::string folder = (std::filesystem::temp_directory_path() / "dd-package-module-XXXXXX").string();
        if (!mkdtemp(folder.data())) return;
        folder_ = folder;
        if (const char* was = std::getenv(kVariable)) previous_ = was;
        set_ = setenv(kVariable, (folder_ / "registry").c_str(), 1) == 0;
    }
    ~OwnStore() {
        if (set_ && previous_) setenv(kVariable, previous_->c_str(), 1);
        else if (set_) unsetenv(kVariable);
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }
    OwnStore(const OwnStore&) = delete;
    OwnStore& operator=(const OwnStore&) = delete;

    bool ready() const { return set_; }

private:
    static constexpr const char* kVariable = "DDPLATFORM_REGISTRY";
    std::filesystem::path folder_;
    std::optional<std::string> previous_;
    bool set_ = false;
};

TEST(PackageModule, RegistersItselfInTheStoreAndUnregisters) {
    const OwnStore store;
    ASSERT_TRUE(store.ready()) << "no folder for the store";
    const Package package;
    const LoadedModule& m = *package;

    ASSERT_EQ(m.registerServer(), S_OK);
    for (const CLSID& clsid : {CLSID_KernelInformation, CLSID_DDDataModel}) {
        RegisteredClass entry;
        ASSERT_TRUE(RegistryLookup(clsid, entry));
        EXPECT_EQ(entry.modulePath, std::filesystem::canonical(DD_PACKAGE_PATH).string());
        EXPECT_EQ(entry.threadingModel, "Apartment");
        EXPECT_EQ(entry.libraryName, "KDXQVLHR500K90302");
    }
    // A host finds the class by its id alone.
    ComPtr<IKernelInformation> ki;
    ASSERT_EQ(CoCreateInstance(CLSID_KernelInformation, &ki), S_OK);
    Bstr name;
    EXPECT_EQ(ki->get_DeviceName(&name), S_OK);
    EXPECT_EQ(name.view(), u"Q4T7 V03.02");

    ASSERT_EQ(m.unregisterServer(), S_OK);
    RegisteredClass gone;
    EXPECT_FALSE(RegistryLookup(CLSID_DDDataModel, gone));
}

// Threads that each load the package, make an object, give the reference back and then release the
// object (the rest of its last release runs in the package's code), beside a thread that frees unused
// modules all along: the package is unloaded while they pause, never while a thread can still be inside it.
TEST(ModuleThreads, LastReleaseOfThePackageBesideUnloads) {
    const OwnStore store;
    ASSERT_TRUE(store.ready()) << "no folder for the store";
    {
        const Package package;
        ASSERT_EQ((*package).registerServer(), S_OK);
    }
    ddtest::releaseLastBesideUnloads(DD_PACKAGE_PATH, 2500, [](bool throughTheStore) -> ComPtr<IUnknown> {
        ComPtr<IKernelInformation> ki;
        if (throughTheStore) {
            EXPECT_EQ(CoCreateInstance(CLSID_KernelInformation, &ki), S_OK);
        } else {
            const Package package;
            ComPtr<IClassFactory> factory;
            EXPECT_EQ((*package).getClassObject(CLSID_KernelInformation, IClassFactory::iid,
                                                reinterpret_cast<void**>(&factory)),
                      S_OK);
            if (factory) {
                EXPECT_EQ(factory->CreateInstance(nullptr, IKernelInformation::iid, reinterpret_cast<void**>(&ki)),
                          S_OK);
            }
        }
        Bstr name;
        if (ki) {
            EXPECT_EQ(ki->get_DeviceName(&name), S_OK);
        }
        return ki;
    });
    EXPECT_EQ(CoFreeUnusedModulesEx(0), S_OK);
    EXPECT_FALSE(ddtest::inProcess(DD_PACKAGE_PATH));
}

TEST(PackageModule, ResourcesOfTheModule) {
    const ModuleDescriptor* d = nullptr;
    const Package package;
    ASSERT_EQ(CoModuleDescriptor(*package, &d), S_OK);
    EXPECT_STREQ(d->libraryName, "KDXQVLHR500K90302");
    EXPECT_STREQ(d->threadingModel, "Apartment");

    // Each default interface's id: a 32-bit length (16), then the id in its standard byte layout.
    const struct {
        const char* type;
        IID iid;
    } ids[] = {{"_IID_KERNELINFORMATION", IID__KernelInformation}, {"_IID_DDDATAMODEL", IID__DDDataModel}};
    for (const auto& id : ids) {
        const ResourceEntry* r = ModuleFindResource(*d, id.type, 1);
        ASSERT_NE(r, nullptr) << id.type;
        ASSERT_EQ(r->size, 20u);
        const auto* bytes = static_cast<const std::uint8_t*>(r->data);
        EXPECT_EQ(bytes[0], 16);
        EXPECT_EQ(bytes[1] | bytes[2] | bytes[3], 0);
        EXPECT_EQ(bytes[4], id.iid.Data1 & 0xFF) << "Data1 little-endian";
        EXPECT_EQ(bytes[7], id.iid.Data1 >> 24);
        EXPECT_EQ(bytes[12], id.iid.Data4[0]);
        EXPECT_EQ(bytes[19], id.iid.Data4[7]);
    }

    const ResourceEntry* text = ModuleFindResource(*d, "STRING", 1000);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string_view(static_cast<const char16_t*>(text->data)), u"QVLHART");
    EXPECT_EQ(text->language, 1033);

    for (int group : {100, 101}) {
        const ResourceEntry* icons = ModuleFindResource(*d, "ICONGROUP", group);
        ASSERT_NE(icons, nullptr);
        const auto* g = static_cast<const IconGroupData*>(icons->data);
        ASSERT_EQ(g->imageCount, 2);
        EXPECT_EQ(g->images[0].width, 32);
        EXPECT_EQ(g->images[1].width, 16);
        EXPECT_EQ(g->images[0].bitsPerPixel, 4) << "16 colours";
    }
    EXPECT_EQ(ModuleFindResource(*d, "ICONGROUP", 102), nullptr);

    const ResourceEntry* lib = ModuleFindResource(*d, "TYPELIB", 1);
    ASSERT_NE(lib, nullptr);
    const auto* tl = static_cast<const TypeLibDescriptor*>(lib->data);
    EXPECT_STREQ(tl->name, "KDXQVLHR500K90302");
    EXPECT_EQ(tl->majorVersion, 1);
    EXPECT_EQ(tl->minorVersion, 0);
    ASSERT_EQ(tl->entryCount, 4u);
    const char* order[] = {"_KernelInformation", "KernelInformation", "_DDDataModel", "DDDataModel"};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_STREQ(tl->entries[i].name, order[i]);
}

TEST(PackageModule, VersionBlock) {
    const ModuleDescriptor* d = nullptr;
    const Package package;
    ASSERT_EQ(CoModuleDescriptor(*package, &d), S_OK);
    const ResourceEntry* r = ModuleFindResource(*d, "VERSION", 1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->language, 1033);
    ASSERT_EQ(r->size, sizeof(dd::VersionBlock));
    const auto& v = *static_cast<const dd::VersionBlock*>(r->data);
    // The fixed versions differ from each other and from the version strings.
    EXPECT_EQ(std::vector<WORD>(v.fileVersion, v.fileVersion + 4), (std::vector<WORD>{1, 4, 181, 2}));
    EXPECT_EQ(std::vector<WORD>(v.productVersion, v.productVersion + 4), (std::vector<WORD>{1, 4, 0, 181}));
    EXPECT_EQ(v.fileFlags, 0u);
    EXPECT_EQ(v.language, 1033);
    EXPECT_EQ(v.codePage, 1200);
    const struct {
        const char16_t* actual;
        std::u16string_view expected;
    } texts[] = {
        {v.productName, u"Q4T7 V03.02"},
        {v.fileVersionText, u"1.04.0181"},
        {v.productVersionText, u"1.4.181.2"},
        {v.internalName, u"KDXQVLHR500K90302"},
        {v.originalFilename, u"KDXQVLHR500K90302.dll"},
        {v.oleSelfRegister, u""},
    };
    for (const auto& t : texts) {
        ASSERT_NE(t.actual, nullptr) << toUtf8(t.expected) << ": present";
        EXPECT_EQ(std::u16string_view(t.actual), t.expected);
    }
    EXPECT_NE(v.companyName, nullptr);
    EXPECT_NE(v.legalCopyright, nullptr);
}

}  // namespace
