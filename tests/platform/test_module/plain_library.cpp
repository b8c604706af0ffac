// A library that is no module (it exports no DllGetClassObject) and starts nothing: its load entry tells the
// test modules' hook.
#include "tests/platform/test_module/test_module.h"

namespace {
const ModuleDescriptor kNone{};

[[maybe_unused]] const bool loaded = [] {
    callTestModuleHook(TestModuleEntry::load, kNone);
    return true;
}();
}  // namespace
