// What the tests know about the test module: its class and interface.
#pragma once

#include "platform/runtime.h"

struct ITestWidget : IUnknown {
    static constexpr GUID iid = makeGuid("5e0b7c2a-91d4-4f3e-8a6b-2c7d9e1f0a31");
    virtual HRESULT get_Value(LONG* value) = 0;

protected:
    ~ITestWidget() = default;
};

inline constexpr CLSID CLSID_TestWidget = makeGuid("5e0b7c2a-91d4-4f3e-8a6b-2c7d9e1f0a32");
inline constexpr int kTestIconGroup = 100;
// The class that the registering variant puts in the in-process class registry at its load entry.
inline constexpr CLSID CLSID_TestWidgetInProcess = makeGuid("5e0b7c2a-91d4-4f3e-8a6b-2c7d9e1f0a33");

// Extra export of the test module: its descriptor, for calls the runtime makes on a module's behalf.
using TestModuleDescriptorFn = const ModuleDescriptor* (*)();
// Another: the number of its build (1, or 2 for the other build).
using TestModuleBuildFn = int (*)();
// Another: puts its class in the in-process class registry under CLSID_TestWidgetInProcess, by its own code,
// on the caller's thread or on a thread it starts (and waits for). Only the registering variant takes it out
// at its unload entry.
using TestModuleRegisterClassFn = HRESULT (*)(bool fromItsOwnThread);
// Another: a function its unload entry calls first, with a context (a test's, in the test program).
using TestModuleUnloadHook = void (*)(void* context);
using TestModuleOnUnloadFn = void (*)(TestModuleUnloadHook hook, void* context);

// A hook of the test program that every test module calls at its load entry (before it announces itself,
// and last), at its DllCanUnloadNow (before it answers), at its unload entry (first) and when it makes an
// object (before it does); none while it is not set.
enum class TestModuleEntry { announce, load, canUnloadNow, unload, create };
using TestModuleHook = void (*)(TestModuleEntry where, const ModuleDescriptor& module, void* context);
extern "C" __attribute__((visibility("default"))) void setTestModuleHook(TestModuleHook hook, void* context);
extern "C" __attribute__((visibility("default"))) void callTestModuleHook(TestModuleEntry where,
                                                                         const ModuleDescriptor& module);

// What the helper library of a module exports: the module hands it the function that makes the objects of the
// class that the helper registers (CLSID_TestWidgetInProcess) at its load entry.
using TestWidgetCreateFn = HRESULT (*)(REFIID riid, void** ppv);
extern "C" __attribute__((visibility("default"))) void testHelperMakesWith(TestWidgetCreateFn create);
// Registers that class by the helper's own code (the variant that registers it only when asked does so here).
using TestHelperRegisterClassFn = HRESULT (*)();
extern "C" __attribute__((visibility("default"))) HRESULT testHelperRegisterClass();
// Registers CLSID_TestWidgetInProcess, whose objects `create` makes, by the code of the hooks' library: a library
// that the test program holds before any module loads.
extern "C" __attribute__((visibility("default"))) HRESULT registerThroughHooks(TestWidgetCreateFn create);
