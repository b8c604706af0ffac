// Every host call of every item's computation, failed in turn: the facade hands back exactly the
// injected code, and every host object is released once the host lets go (checked by the fixture).
#include "tests/support/package_fixture.h"

namespace {

using ddtest::kComputeOrder;
using ddtest::PackageFixture;

constexpr HRESULT kInjected = static_cast<HRESULT>(0x8004D00Du);

TEST_F(PackageFixture, EveryFailingHostCallEndsTheComputationWithItsCode) {
    // Everything computed once, so that no later computation computes another item on the way.
    for (DDItemKind kind : kComputeOrder)
        for (auto* item : host().items(kind)) ASSERT_EQ(host().compute(*item), S_OK) << item->nameUtf8();

    auto& in = hostlib::Instruments::get();
    for (DDItemKind kind : kComputeOrder) {
        for (auto* item : host().items(kind)) {
            in.resetCalls();
            ASSERT_EQ(host().compute(*item), S_OK);
            const std::uint64_t calls = in.calls();
            for (std::uint64_t n = 1; n <= calls; ++n) {
                in.resetCalls();
                in.failAt(n, kInjected);
                const HRESULT hr = host().compute(*item);
                in.clearFaults();
                if (hr != kInjected) {
                    ADD_FAILURE() << item->nameUtf8() << ": call " << n << " of " << calls << " failed, the package returned "
                                  << hresultName(hr);
                    break;
                }
            }
        }
    }
}

}  // namespace
