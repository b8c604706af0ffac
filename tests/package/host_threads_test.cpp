// Hosts on several threads at once, and a host handed from thread to thread: each host's call count,
// trace, faults, object numbers and method-run call limit are its own, and every host object is
// released once the hosts are gone.
#include <algorithm>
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

// Runs the loop test on the host with every dialog answered by default, so that only the call limit
// ends it. `keep` (when given) keeps a reference to the run's runtime object beyond the run.
bool runaway(hostlib::Host& host, std::uint64_t callLimit, ComPtr<IDispatch>* keep = nullptr) {
    hostlib::MethodScript script;
    script.defaults = true;
    script.callLimit = callLimit;
    script.abortCallLimit = 0;  // the run's host is stopped at once
    script.values.emplace("write_protect", Variant::i2(0));
    script.varIds.emplace("loopCurrent", SHORT{1});
    host.setMethodRuntimeProvider([&script, keep](IDDItem* item, BSTR* name, IDispatch** out) {
        const HRESULT hr = hostlib::createScriptedRuntime(script, item, name, out);
        if (keep && SUCCEEDED(hr)) *keep = ComPtr<IDispatch>(*out);
        return hr;
    });
    auto* method = host.find("transmitter_loop_test", DDItemKind_Method);
    EXPECT_NE(method, nullptr);
    if (!method) return false;
    Bstr name(u"transmitter_loop_test");
    BSTR nameArg = name.get();
    IDDItem* obj = method->itemFace();
    VARIANT_BOOL inAbort = VARIANT_FALSE;
    (void)host.dataModel()->ExecuteMethodBody(host.kernel(), host.componentModel(), &nameArg, &obj, &inAbort);
    host.setMethodRuntimeProvider(nullptr);
    return script.runs.size() == 1 && script.runs.front().aborted && script.calls > callLimit;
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
        const auto runawayRun = [](hostlib::Host& host, HostRun& run) { run.limitReached = runaway(host, 2); };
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

// The package called directly (here a method run) on a thread other than the host's: with the host's
// instruments put in use there, what the package makes is the host's, as on the host's own thread.
TEST(HostThreads, PackageCalledOnAnotherThreadRecordsIntoTheInstrumentsPutInUse) {
    const auto traceOfRun = [](bool elsewhere) {
        hostlib::Host host;
        auto& in = hostlib::Instruments::get();
        EXPECT_EQ(host.loadPackage(DD_PACKAGE_PATH), S_OK);
        EXPECT_EQ(host.registerAll(), S_OK);
        in.setTracing(true);
        bool stopped = false;
        if (elsewhere) {
            std::thread([&] {
                hostlib::InstrumentsInUse use(host.instruments());
                stopped = runaway(host, 40);
            }).join();
        } else {
            stopped = runaway(host, 40);
        }
        EXPECT_TRUE(stopped);
        return in.trace();
    };
    const Lines here = traceOfRun(false);
    EXPECT_TRUE(std::any_of(here.begin(), here.end(), [](const std::string& l) { return l.starts_with("new "); }));
    EXPECT_EQ(firstDifference(here, traceOfRun(true)), "");
}

// The call limit of a run stops that run without touching the fault plan of the embedder: a fault planned
// within the run or after it comes as planned.
TEST(HostThreads, CallLimitLeavesTheEmbeddersFaultPlanAlone) {
    constexpr HRESULT code = static_cast<HRESULT>(0x8004D1FFu);
    // On a new host: the plan (none at 0), the run, then three computations; the trace of it all.
    bool stopped = false;
    const auto traced = [&stopped](std::uint64_t at, bool fromThereOn) {
        hostlib::Host host;
        auto& in = hostlib::Instruments::get();
        EXPECT_EQ(host.loadPackage(DD_PACKAGE_PATH), S_OK);
        EXPECT_EQ(host.registerAll(), S_OK);
        in.resetCalls();
        if (at != 0) in.failAt(at, code, fromThereOn);
        in.setTracing(true);
        stopped = runaway(host, 40);
        for (int i = 0; i < 3; ++i) (void)host.compute("units_code", DDItemKind_Variable);
        return in.trace();
    };
    const Lines plain = traced(0, false);
    ASSERT_TRUE(stopped);
    const auto halted = std::find_if(plain.begin(), plain.end(),
                                     [](const std::string& l) { return l.ends_with(" !! E_ABORT"); });
    ASSERT_NE(halted, plain.end());
    const auto runEnd = std::find_if(plain.begin(), plain.end(), [](const std::string& l) {
        return l.starts_with("DDVariable#") || l.starts_with("DDKernel#");
    });  // the first call of the computations after the run
    ASSERT_NE(runEnd, plain.end());
    const auto firstAbort = static_cast<std::uint64_t>(halted - plain.begin()) + 1;
    const auto afterRun = static_cast<std::uint64_t>(runEnd - plain.begin()) + 1;
    ASSERT_LT(firstAbort, afterRun);
    for (std::uint64_t i = afterRun; i <= plain.size(); ++i)
        ASSERT_EQ(plain[i - 1].find(" !! "), std::string::npos) << plain[i - 1];

    struct Case {
        const char* what;
        std::uint64_t at;
        bool fromThereOn;
    };
    const Case cases[] = {
        {"once, at a call that the limit fails too", firstAbort, false},
        {"from that call on", firstAbort, true},
        {"once after the run", afterRun + 1, false},
        {"from a call after the run on", afterRun + 2, true},
    };
    for (const Case& c : cases) {
        const Lines trace = traced(c.at, c.fromThereOn);
        EXPECT_TRUE(stopped) << c.what;
        ASSERT_GE(trace.size(), c.at) << c.what;
        EXPECT_TRUE(trace[c.at - 1].ends_with(" !! " + hresultName(code))) << c.what << ": " << trace[c.at - 1];
        if (c.fromThereOn) {
            EXPECT_TRUE(trace.back().ends_with(" !! " + hresultName(code))) << c.what << ": " << trace.back();
        } else if (c.at >= afterRun) {
            EXPECT_EQ(std::count_if(trace.begin() + static_cast<std::ptrdiff_t>(afterRun - 1), trace.end(),
                                    [](const std::string& l) { return l.find(" !! ") != std::string::npos; }),
                      1)
                << c.what;
        }
    }
}

// A runtime object kept beyond its run and released on another thread after the run's thread ended: the
// release lifts the limit of the run's host and leaves every other host alone.
TEST(HostThreads, RuntimeReleasedAfterItsThreadEndedTouchesOnlyItsHost) {
    const long live = hostlib::Instruments::get().liveTotal();
    {
        hostlib::Host host;
        ASSERT_EQ(host.loadPackage(DD_PACKAGE_PATH), S_OK);
        ASSERT_EQ(host.registerAll(), S_OK);
        ComPtr<IDispatch> kept;
        bool stopped = false;
        std::thread([&] { stopped = runaway(host, 2, std::addressof(kept)); }).join();
        ASSERT_TRUE(stopped);
        ASSERT_TRUE(kept);
        EXPECT_EQ(host.compute("units_code", DDItemKind_Variable), E_ABORT) << "the run's limit stops its host";

        HRESULT planned = S_OK, later = S_OK;
        std::thread([&] {
            hostlib::Host other;
            auto& in = hostlib::Instruments::get();
            if (FAILED(other.loadPackage(DD_PACKAGE_PATH)) || FAILED(other.registerAll())) return;
            in.resetCalls();
            in.failAt(2, E_ACCESSDENIED);
            kept.reset();
            planned = other.compute("units_code", DDItemKind_Variable);
            later = other.compute("units_code", DDItemKind_Variable);
        }).join();
        EXPECT_EQ(planned, E_ACCESSDENIED) << "the other host lost its planned fault";
        EXPECT_EQ(later, S_OK);
        EXPECT_EQ(host.compute("units_code", DDItemKind_Variable), S_OK) << "the run's limit outlived its runtime";
    }
    EXPECT_EQ(hostlib::Instruments::get().liveTotal(), live) << "host objects still alive";
}

// A host with the package's items computed, held by a thread_local made before the thread-locals of the
// instruments and the platform, goes at the thread's end after them; the host last made on that thread
// went on another thread before.
TEST(HostThreads, HostWithThePackageGoesAtTheThreadsEndAfterItsThreadLocals) {
    const long live = hostlib::Instruments::get().liveTotal();
    HRESULT setUp = E_FAIL;
    std::thread([&setUp] {
        thread_local std::unique_ptr<hostlib::Host> held;
        held = std::make_unique<hostlib::Host>();
        setUp = held->loadPackage(DD_PACKAGE_PATH);
        if (SUCCEEDED(setUp)) setUp = held->registerAll();
        if (SUCCEEDED(setUp)) setUp = held->compute("units_code", DDItemKind_Variable);
        auto later = std::make_unique<hostlib::Host>();
        std::thread([&later] { later.reset(); }).join();
    }).join();
    EXPECT_EQ(setUp, S_OK);
    EXPECT_EQ(hostlib::Instruments::get().liveTotal(), live) << "host objects still alive";
}

}  // namespace
