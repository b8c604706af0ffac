// A tiny in-process module: one class, one icon group, the four entry points, the load and unload entries.
// Built as variants: without its unload entry, without announcing itself (and with an icon group of its own),
// registering its class in the in-process class registry at its load entry (and taking it out at its unload
// entry), needing a library whose load entry registers that class, another build (its code answers another
// build number), and taking its DllGetClassObject from a library it needs; every variant registers its class
// when asked later.
#include <atomic>
#include <new>
#include <thread>

#include "tests/platform/test_module/test_module.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

#ifndef TEST_MODULE_BUILD
#define TEST_MODULE_BUILD 1
#endif

namespace {
extern const ModuleDescriptor kModule;

class TestWidget final : public RefCounted<TestWidget, ITestWidget> {
public:
    TestWidget() { ModuleLock::objectCreated(kModule); }

    HRESULT get_Value(LONG* value) override {
        if (!value) return E_POINTER;
        *value = 42;
        return S_OK;
    }

private:
    friend RefCounted;
    ~TestWidget() {
        ModuleLock::objectDestroyed(kModule);
        // Still in the module's code, as the rest of any destructor and Release are: a yield lets an
        // unload on another thread in here.
        std::this_thread::yield();
    }
};

HRESULT createWidget(REFIID riid, void** ppv) {
    callTestModuleHook(TestModuleEntry::create, kModule);
    auto* w = new (std::nothrow) TestWidget;
    if (!w) return E_OUTOFMEMORY;
    w->AddRef();
    HRESULT hr = w->QueryInterface(riid, ppv);
    w->Release();
    return hr;
}

const ClassDescriptor kClasses[] = {
    {"TestWidget", CLSID_TestWidget, ITestWidget::iid, createWidget},
};

#ifndef TEST_MODULE_WITHOUT_ANNOUNCEMENT
// Icon group 100: a 32 by 32 and a 16 by 16 image, 32 bits per pixel.
const IconGroupData kIconGroup = {2, {{1, 32, 32, 32}, {2, 16, 16, 32}}};
#else
// Icon group 100: one 16 by 16 image.
const IconGroupData kIconGroup = {1, {{2, 16, 16, 32}}};
#endif
const std::uint32_t kIcon32[32 * 32] = {};
const std::uint32_t kIcon16[16 * 16] = {};
const char16_t kName[] = u"TestModule";

const ResourceEntry kResources[] = {
    {"ICONGROUP", kTestIconGroup, 0, &kIconGroup, sizeof kIconGroup},
    {"ICON", 1, 0, kIcon32, sizeof kIcon32},
    {"ICON", 2, 0, kIcon16, sizeof kIcon16},
    {"STRING", 1000, 1033, kName, sizeof kName},
};

const ModuleDescriptor kModule = {
    "TestModule", "Apartment", kClasses, std::size(kClasses), nullptr, kResources, std::size(kResources), &kModule,
};

// The load entry.
[[maybe_unused]] const bool loaded = [] {
#ifndef TEST_MODULE_WITHOUT_ANNOUNCEMENT
    callTestModuleHook(TestModuleEntry::announce, kModule);
    ModuleLoaded(kModule);
#endif
#ifdef TEST_MODULE_REGISTERS_CLASS
    CoRegisterClass(CLSID_TestWidgetInProcess, "TestWidget", createWidget);
#endif
#ifdef TEST_MODULE_WITH_HELPER
    testHelperMakesWith(createWidget);
#endif
    callTestModuleHook(TestModuleEntry::load, kModule);
    return true;
}();

// What the unload entry calls first, set by a test.
TestModuleUnloadHook unloadHook = nullptr;
void* unloadContext = nullptr;

#ifndef TEST_MODULE_WITHOUT_UNLOAD_ENTRY
// The unload entry (a module built without it is left for the runtime to find gone).
__attribute__((destructor)) void unloaded() {
    callTestModuleHook(TestModuleEntry::unload, kModule);
    if (unloadHook) unloadHook(unloadContext);
#ifdef TEST_MODULE_REGISTERS_CLASS
    CoUnregisterClass(CLSID_TestWidgetInProcess);
#endif
    ModuleUnloaded(kModule);
}
#endif
}  // namespace

#ifdef TEST_MODULE_ENTRY_FROM_LIBRARY
// Its DllGetClassObject is the one of a library it needs, which it hands on.
extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv);
EXPORT DllGetClassObjectFn TestModuleBorrowedEntry() { return &DllGetClassObject; }
#else
EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    return ModuleGetClassObject(kModule, clsid, riid, ppv);
}
#endif
EXPORT HRESULT DllCanUnloadNow() {
    callTestModuleHook(TestModuleEntry::canUnloadNow, kModule);
    return ModuleCanUnloadNow(kModule);
}
EXPORT HRESULT DllRegisterServer() { return ModuleRegisterServer(kModule); }
EXPORT HRESULT DllUnregisterServer() { return ModuleUnregisterServer(kModule); }
EXPORT const ModuleDescriptor* TestModuleDescriptor() { return &kModule; }
EXPORT int TestModuleBuild() { return TEST_MODULE_BUILD; }
EXPORT HRESULT TestModuleRegisterClass(bool fromItsOwnThread) {
    const auto put = [] { return CoRegisterClass(CLSID_TestWidgetInProcess, "TestWidget", createWidget); };
    if (!fromItsOwnThread) return put();
    HRESULT hr = E_FAIL;
    std::thread([&hr, &put] { hr = put(); }).join();
    return hr;
}
EXPORT void TestModuleOnUnload(TestModuleUnloadHook hook, void* context) {
    unloadHook = hook;
    unloadContext = context;
}
