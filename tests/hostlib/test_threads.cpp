// Instruments per thread: a thread's calls count, trace and fail against its own instruments; live
// counts are the process's and follow an object that dies on another thread.
#include <gtest/gtest.h>

#include <thread>

#include "hostlib/methods.h"

using namespace hostlib;

namespace {

TEST(HostThreads, EachThreadCountsTracesAndFailsOnItsOwn) {
    auto& in = Instruments::get();
    in.reset();
    const long live = in.liveTotal(), methods = in.live("DDMethod");
    auto method = makeHostObject<DDMethod>();
    in.setTracing(true);
    in.failAt(1, E_ACCESSDENIED, true);

    HRESULT there = E_FAIL;
    int instanceThere = 0;
    std::vector<std::string> traceThere;
    std::thread([&] {
        auto& own = Instruments::get();
        own.setTracing(true);
        there = method->put_Validity(VARIANT_TRUE);  // the main thread's fault plan does not reach here
        instanceThere = makeHostObject<DDMethod>()->hostInstance();
        traceThere = own.trace();
        EXPECT_EQ(own.calls(), 1u);
    }).join();
    EXPECT_EQ(there, S_OK);
    EXPECT_EQ(instanceThere, 1);  // numbered on its thread
    EXPECT_EQ(traceThere, std::vector<std::string>{"DDMethod#1.put_Validity(BOOL:-1)"});

    EXPECT_EQ(in.calls(), 0u);
    EXPECT_EQ(method->put_Validity(VARIANT_TRUE), E_ACCESSDENIED);
    EXPECT_EQ(in.trace(), std::vector<std::string>{"DDMethod#1.put_Validity(BOOL:-1) !! E_ACCESSDENIED"});
    in.reset();

    // Made here, released there.
    EXPECT_EQ(in.live("DDMethod"), methods + 1);
    std::thread([m = std::move(method)]() mutable { m.reset(); }).join();
    EXPECT_EQ(in.live("DDMethod"), methods);
    EXPECT_EQ(in.liveTotal(), live);
}

}  // namespace
