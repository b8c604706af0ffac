// A library that a test module needs: its load entry, which runs within the module's load, registers the
// module's class in the in-process class registry, made by the function the module hands it at its own load
// entry; its unload entry takes the class out.
#include <atomic>

#include "tests/platform/test_module/test_module.h"

namespace {
std::atomic<TestWidgetCreateFn> makeWith{nullptr};

[[maybe_unused]] const bool registered = SUCCEEDED(CoRegisterClass(CLSID_TestWidgetInProcess, "TestWidget", [](REFIID riid, void** ppv) {
    const TestWidgetCreateFn make = makeWith.load();
    return make ? make(riid, ppv) : E_UNEXPECTED;
}));

__attribute__((destructor)) void unloaded() { CoUnregisterClass(CLSID_TestWidgetInProcess); }
}  // namespace

void testHelperMakesWith(TestWidgetCreateFn create) { makeWith = create; }
