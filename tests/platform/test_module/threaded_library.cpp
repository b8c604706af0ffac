// A library that is no module (it exports no DllGetClassObject) whose load entry tells the test modules' hook
// and starts a thread that runs in its code for the life of the process.
#include <atomic>
#include <chrono>
#include <thread>

#include "tests/platform/test_module/test_module.h"

namespace {
std::atomic<unsigned long> rounds{0};
const ModuleDescriptor kNone{};

[[maybe_unused]] const bool started = [] {
    callTestModuleHook(TestModuleEntry::load, kNone);
    std::thread([] {
        for (;;) {
            rounds.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }).detach();
    return true;
}();
}  // namespace
