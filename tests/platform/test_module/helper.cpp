// A library that a test module needs: its load entry, which runs within the module's load, registers the
// module's class in the in-process class registry, made by the function the module hands it at its own load
// entry; its unload entry takes the class out. Built as variants: leaving the class registered when it goes,
// and that registering it only when asked, after the load.
#include <atomic>

#include "tests/platform/test_module/test_module.h"

namespace {
std::atomic<TestWidgetCreateFn> makeWith{nullptr};

HRESULT create(REFIID riid, void** ppv) {
    const TestWidgetCreateFn make = makeWith.load();
    return make ? make(riid, ppv) : E_UNEXPECTED;
}

#ifndef TEST_HELPER_REGISTERS_LATER
[[maybe_unused]] const bool registered = SUCCEEDED(CoRegisterClass(CLSID_TestWidgetInProcess, "TestWidget", create));
#endif

#ifndef TEST_HELPER_LEAVES_CLASS
__attribute__((destructor)) void unloaded() { CoUnregisterClass(CLSID_TestWidgetInProcess); }
#endif
}  // namespace

void testHelperMakesWith(TestWidgetCreateFn create) { makeWith = create; }
HRESULT testHelperRegisterClass() { return CoRegisterClass(CLSID_TestWidgetInProcess, "TestWidget", create); }
