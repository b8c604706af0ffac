// Timings of the package against a host that records nothing: registration of every kind, computing
// every item, and the name lookup of the first and the last variable (which must cost about the same).
#include <benchmark/benchmark.h>

#include <optional>

#include "hostlib/host.h"
#include "hostlib/instruments.h"
#include "package/catalogue.h"

namespace {

constexpr DDItemKind kKinds[] = {
    DDItemKind_ItemArray,    DDItemKind_Collection,         DDItemKind_Variable,
    DDItemKind_Command,      DDItemKind_Menu,               DDItemKind_Method,
    DDItemKind_UnitRelation, DDItemKind_WriteAsOneRelation, DDItemKind_RefreshRelation,
};

// Host calls per iteration, shown as time per host call.
void perCall(benchmark::State& state, std::uint64_t calls) {
    state.counters["calls"] = static_cast<double>(calls);
    state.counters["per_call"] =
        benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void RegisterEveryKind(benchmark::State& state) {
    std::uint64_t calls = 0;
    std::optional<hostlib::Host> host;
    for (auto _ : state) {
        state.PauseTiming();
        host.reset();
        host.emplace();
        if (FAILED(host->loadPackage(DD_PACKAGE_PATH))) state.SkipWithError("package not loaded");
        auto& in = host->instruments();  // each new host counts on its own
        in.resetCalls();
        state.ResumeTiming();
        benchmark::DoNotOptimize(host->registerAll());
        calls = in.calls();
    }
    perCall(state, calls);
}
BENCHMARK(RegisterEveryKind)->Unit(benchmark::kMillisecond);

void ComputeEveryItem(benchmark::State& state) {
    hostlib::Host host;
    if (FAILED(host.loadPackage(DD_PACKAGE_PATH)) || FAILED(host.registerAll())) state.SkipWithError("no package");
    std::vector<hostlib::ItemCore*> items;
    for (DDItemKind kind : kKinds)
        for (auto* item : host.items(kind)) items.push_back(item);
    for (auto* item : items) host.compute(*item);  // nested resolutions settled once
    auto& in = hostlib::Instruments::get();
    in.resetCalls();
    std::uint64_t calls = 0;
    for (auto _ : state) {
        in.resetCalls();
        for (auto* item : items) benchmark::DoNotOptimize(host.compute(*item));
        calls = in.calls();
    }
    perCall(state, calls);
}
BENCHMARK(ComputeEveryItem)->Unit(benchmark::kMillisecond)->Iterations(5);

void LookUpVariableName(benchmark::State& state, std::u16string_view name) {
    for (auto _ : state) benchmark::DoNotOptimize(dd::kVariables.find(name));
}
BENCHMARK_CAPTURE(LookUpVariableName, first, std::u16string_view(u"units_code"));
BENCHMARK_CAPTURE(LookUpVariableName, last, std::u16string_view(u"elect_resist_value_local_hh"));
BENCHMARK_CAPTURE(LookUpVariableName, unknown, std::u16string_view(u"no_such_variable"));

}  // namespace

BENCHMARK_MAIN();
