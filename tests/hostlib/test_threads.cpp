// Instruments follow the object, not the thread: an object counts, traces and fails against the
// instruments it was made with, whichever thread calls it, and what a call makes records there too.
// Live counts are the process's and follow an object that dies on another thread.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <thread>

#include "hostlib/host.h"
#include "hostlib/methods.h"
#include "hostlib/relations.h"

using namespace hostlib;

namespace {

using Lines = std::vector<std::string>;

TEST(HostThreads, ObjectRecordsIntoItsOwnInstrumentsOnAnyThread) {
    auto& in = Instruments::get();  // no host here: the thread's own
    in.reset();
    const long live = in.liveTotal(), methods = in.live("DDMethod");
    auto method = makeHostObject<DDMethod>();
    auto list = makeHostObject<DDElementList>();
    in.setTracing(true);
    in.failAt(2, E_ACCESSDENIED);

    HRESULT first = E_FAIL, second = S_OK;
    int madeThere = 0, enumerated = 0;
    Lines traceThere;
    std::thread([&] {
        auto& own = Instruments::get();
        own.setTracing(true);
        first = method->put_Validity(VARIANT_TRUE);
        second = method->put_Validity(VARIANT_FALSE);  // the making thread's planned fault
        madeThere = makeHostObject<DDMethod>()->hostInstance();  // numbered on this thread's own
        ComPtr<IUnknown> walk;
        if (SUCCEEDED(list->get__NewEnum(&walk))) {  // made in a call of the list: the list's
            enumerated = hostCast<DDElementEnum>(walk.get())->hostInstance();
            ComPtr<IEnumVARIANT> e;
            if (SUCCEEDED(walk.as(e))) e->Reset();
        }
        traceThere = own.trace();
        EXPECT_EQ(own.calls(), 0u);
    }).join();
    EXPECT_EQ(first, S_OK);
    EXPECT_EQ(second, E_ACCESSDENIED);
    EXPECT_EQ(madeThere, 1);
    EXPECT_EQ(enumerated, 1);
    EXPECT_EQ(traceThere, Lines{});
    EXPECT_EQ(in.trace(), (Lines{"DDMethod#1.put_Validity(BOOL:-1)",
                                 "DDMethod#1.put_Validity(BOOL:0) !! E_ACCESSDENIED",
                                 "DDElementList#1.get__NewEnum() -> DDElementEnum#1", "DDElementEnum#1.Reset()"}));
    EXPECT_EQ(in.calls(), 4u);
    in.reset();

    // Made here, released there.
    EXPECT_EQ(in.live("DDMethod"), methods + 1);
    std::thread([m = std::move(method)]() mutable { m.reset(); }).join();
    list.reset();
    EXPECT_EQ(in.live("DDMethod"), methods);
    EXPECT_EQ(in.liveTotal(), live);
}

// A host made on the calling thread and destroyed on another: the calling thread still links to it.
void lastHostGoneElsewhere() {
    auto host = std::make_unique<Host>();
    std::thread([&host] { host.reset(); }).join();
}

// A host may go after the thread-locals that its instruments use: held by a thread_local made before
// them, it goes at the thread's end after them; with static storage, at the process's end.
TEST(HostThreads, HostHeldByAnEarlierThreadLocalGoesAtTheThreadsEnd) {
    const long live = Instruments::get().liveTotal();
    std::thread([] {
        thread_local std::unique_ptr<Host> held;  // made before the host touches any thread-local
        held = std::make_unique<Host>();
        held->instruments().setTracing(true);
        lastHostGoneElsewhere();
    }).join();
    EXPECT_EQ(Instruments::get().liveTotal(), live) << "host objects still alive";
}

// Makes a host object outside any host when it goes, and keeps what it recorded into.
struct MakesAnObjectWhenItGoes {
    int* instance;
    bool* intoGet;
    ~MakesAnObjectWhenItGoes() {
        auto method = makeHostObject<DDMethod>();
        *instance = method->hostInstance();
        *intoGet = &method->hostInstruments() == &Instruments::get();
    }
};

TEST(HostThreads, ObjectMadeAfterTheThreadLocalsOfTheInstrumentsAreGone) {
    const long live = Instruments::get().liveTotal();
    int instance = 0;
    bool intoGet = false;
    std::thread([&] {
        thread_local MakesAnObjectWhenItGoes last{&instance, &intoGet};  // made before them
        makeHostObject<DDMethod>();
    }).join();
    EXPECT_EQ(instance, 1) << "numbered afresh";
    EXPECT_TRUE(intoGet);
    EXPECT_EQ(Instruments::get().liveTotal(), live);
}

TEST(HostThreadsDeathTest, HostWithStaticStorageGoesAtTheProcessEnd) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static Host host;
            host.instruments().setTracing(true);
            lastHostGoneElsewhere();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
