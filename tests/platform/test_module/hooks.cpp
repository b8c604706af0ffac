// The hook that test modules call at their entries, set by a test of the test program.
#include <mutex>
#include <utility>

#include "tests/platform/test_module/test_module.h"

namespace {
std::mutex mutex;
TestModuleHook hook = nullptr;
void* context = nullptr;
}  // namespace

void setTestModuleHook(TestModuleHook h, void* c) {
    std::lock_guard lock(mutex);
    hook = h;
    context = c;
}

void callTestModuleHook(TestModuleEntry where, const ModuleDescriptor& module) {
    std::pair<TestModuleHook, void*> now;
    {
        std::lock_guard lock(mutex);
        now = {hook, context};
    }
    if (now.first) now.first(where, module, now.second);
}

HRESULT registerThroughHooks(TestWidgetCreateFn create) {
    return CoRegisterClass(CLSID_TestWidgetInProcess, "TestWidget", create);
}
