// A library that is no module (it exports no DllGetClassObject) whose load entry starts a thread that runs in
// its code for the life of the process.
#include <atomic>
#include <chrono>
#include <thread>

namespace {
std::atomic<unsigned long> rounds{0};

[[maybe_unused]] const bool started = [] {
    std::thread([] {
        for (;;) {
            rounds.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }).detach();
    return true;
}();
}  // namespace
