// Hosts on several threads at once, and a host handed from thread to thread: each host's call count,
// trace, faults, object numbers and method-run call limit are its own, and every host object is
// released once the hosts are gone.
#include <latch>
#include <memory>
#include <regex>
#include <set>
#include <thread>

#include "hostlib/runtime.h"
#include "tests/support/package_fixture.h"

namespace {

using ddtest::kComputeOrder;
using ddtest::Lines;

constexpr int kThreads = 8;

// What one host did on its thread.
struct HostRun {
    HRESULT setUp = E_FAIL;  // loading the package and registering every item
    Lines trace;             // every item computed once, with the trace on
    Lines failed;            // "name: CODE" of every computation that failed
    HRESULT own = S_OK;      // the computation that met this host's own injected fault
    bool limitReached = false;
};

// A new host on the calling thread, with fresh instruments: loads and registers the package,
// lets `before` act on it, then computes every item with the trace on, then lets `after` act.
template <class Before, class After>
HostRun onNewHost(Before before, After after) {
    HostRun run;
    hostlib::Host host;
    auto& in = hostlib::Instruments::get();  // the host's, fresh
    run.setUp = host.loadPackage(DD_PACKAGE_PATH);
    if (SUCCEEDED(run.setUp)) run.setUp = host.registerAll();
    if (FAILED(run.setUp)) return run;
    before(host, run);
    in.setTracing(true);
    for (DDItemKind kind : kComputeOrder)
        for (auto* item : host.items(kind)) {
            const HRESULT hr = host.compute(*item);
            if (FAILED(hr)) run.failed.push_back(item->nameUtf8() + ": " + hresultName(hr));
        }
    in.setTracing(false);
    run.trace = in.trace();
    in.clearTrace();
    after(host, run);
    return run;
}

constexpr auto nothing = [](hostlib::Host&, HostRun&) {};

// Runs body(i) on kThreads threads that start together.
template <class Body>
void onThreads(Body body) {
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            body(i);
        });
    for (auto& t : threads) t.join();
}

// "" when the traces are equal, else where they part.
std::string firstDifference(const Lines& expected, const Lines& actual) {
    const std::size_t n = std::min(expected.size(), actual.size());
    for (std::size_t i = 0; i < n; ++i)
        if (expected[i] != actual[i])
            return "line " + std::to_string(i + 1) + ": expected " + expected[i] + "\n  actual " + actual[i];
    if (expected.size() != actual.size())
        return "expected " + std::to_string(expected.size()) + " lines, got " + std::to_string(actual.size());
    return {};
}

// The trace and results of a host that had the process to itself.
HostRun alone() {
    HostRun reference = onNewHost(nothing, nothing);
    EXPECT_EQ(reference.setUp, S_OK);
    EXPECT_EQ(reference.failed, Lines{});
    EXPECT_GT(reference.trace.size(), 1000u);
    return reference;
}

void expectAlike(const HostRun& reference, const HostRun& run, int i) {
    EXPECT_EQ(run.setUp, S_OK) << "host " << i;
    EXPECT_EQ(run.failed, Lines{}) << "host " << i;
    EXPECT_EQ(firstDifference(reference.trace, run.trace), "") << "host " << i;
}

TEST(HostThreads, EachHostComputesEveryItemWithItsOwnTraceAndFaults) {
    const long live = hostlib::Instruments::get().liveTotal();
    const HostRun reference = alone();
    std::vector<HostRun> runs(kThreads);
    onThreads([&](int i) {
        // After the sweep, this host's call 2 + i fails with a code of its own.
        const auto ownFault = [i](hostlib::Host& host, HostRun& run) {
            auto& in = hostlib::Instruments::get();
            in.resetCalls();
            in.failAt(static_cast<std::uint64_t>(2 + i), static_cast<HRESULT>(0x8004D100u + static_cast<unsigned>(i)));
            run.own = host.compute("units_code", DDItemKind_Variable);
            in.clearFaults();
        };
        runs[static_cast<std::size_t>(i)] = onNewHost(nothing, ownFault);
    });
    for (int i = 0; i < kThreads; ++i) {
        const HostRun& run = runs[static_cast<std::size_t>(i)];
        expectAlike(reference, run, i);
        EXPECT_EQ(run.own, static_cast<HRESULT>(0x8004D100u + static_cast<unsigned>(i))) << "host " << i;
    }
    EXPECT_EQ(hostlib::Instruments::get().liveTotal(), live) << "host objects still alive";
}

TEST(HostThreads, CallLimitOfOneMethodRunEndsWithTheRun) {
    const long live = hostlib::Instruments::get().liveTotal();
    const HostRun reference = alone();
    std::vector<HostRun> runs(kThreads);
    onThreads([&](int i) {
        if (i != 0) {
            runs[static_cast<std::size_t>(i)] = onNewHost(nothing, nothing);
            return;
        }
        // Host 0 first runs a method that goes beyond its call limit, then computes every item.
        const auto runawayRun = [](hostlib::Host& host, HostRun& run) {
            hostlib::MethodScript script;
            script.callLimit = 2;
            host.setMethodRuntimeProvider([&script](IDDItem* item, BSTR* name, IDispatch** out) {
                return hostlib::createScriptedRuntime(script, item, name, out);
            });
            auto* method = host.find("transmitter_loop_test", DDItemKind_Method);
            if (!method) return;
            Bstr name(u"transmitter_loop_test");
            BSTR nameArg = name.get();
            IDDItem* obj = method->itemFace();
            VARIANT_BOOL inAbort = VARIANT_FALSE;
            (void)host.dataModel()->ExecuteMethodBody(host.kernel(), host.componentModel(), &nameArg, &obj, &inAbort);
            host.setMethodRuntimeProvider(nullptr);
            run.limitReached = script.runs.size() == 1 && script.runs.front().aborted;
        };
        runs[0] = onNewHost(runawayRun, nothing);
    });
    EXPECT_TRUE(runs[0].limitReached);
    EXPECT_EQ(runs[0].setUp, S_OK);
    EXPECT_EQ(runs[0].failed, Lines{}) << "the run's call limit outlived the run";
    for (int i = 1; i < kThreads; ++i) expectAlike(reference, runs[static_cast<std::size_t>(i)], i);
    EXPECT_EQ(hostlib::Instruments::get().liveTotal(), live) << "host objects still alive";
}

// A host made on one thread and then used on others, one at a time: its calls, trace, faults and object
// numbers are the host's, as if one thread had done it all.
TEST(HostThreads, HostHandedToAnotherThreadKeepsItsTraceFaultsAndNumbers) {
    const long live = hostlib::Instruments::get().liveTotal();
    const HostRun reference = alone();
    HostRun run;
    std::set<int> registered;  // instance numbers of the references made by registration
    // The making thread plans and reads; two others use the host in turn.
    std::thread([&] {
        auto host = std::make_unique<hostlib::Host>();
        auto& in = hostlib::Instruments::get();
        run.setUp = host->loadPackage(DD_PACKAGE_PATH);
        if (SUCCEEDED(run.setUp)) run.setUp = host->registerAll();
        if (FAILED(run.setUp)) return;
        for (DDItemKind kind : kComputeOrder)
            for (auto* item : host->items(kind)) {
                if (auto* r = hostlib::hostCast<hostlib::DDItemReference>(item->reference()))
                    registered.insert(r->hostInstance());
            }
        in.setTracing(true);
        std::thread([&] {
            for (DDItemKind kind : kComputeOrder)
                for (auto* item : host->items(kind)) {
                    const HRESULT hr = host->compute(*item);
                    if (FAILED(hr)) run.failed.push_back(item->nameUtf8() + ": " + hresultName(hr));
                }
        }).join();
        in.setTracing(false);
        run.trace = in.trace();
        in.clearTrace();
        in.resetCalls();
        in.failAt(2, E_ACCESSDENIED);  // planned here, met there
        std::thread([&] { run.own = host->compute("units_code", DDItemKind_Variable); }).join();
        in.clearFaults();
        host.reset();
    }).join();
    expectAlike(reference, run, 0);
    EXPECT_EQ(run.own, E_ACCESSDENIED);
    static const std::regex made(R"(^new DDItemReference#(\d+)$)");
    std::smatch m;
    int references = 0;
    for (const auto& line : run.trace) {
        if (std::regex_match(line, m, made)) {
            ++references;
            EXPECT_FALSE(registered.contains(std::stoi(m[1]))) << line << " again";
        }
    }
    EXPECT_GT(references, 0);
    EXPECT_EQ(hostlib::Instruments::get().liveTotal(), live) << "host objects still alive";
}

}  // namespace
