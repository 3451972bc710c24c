// The simulation settings' parameter string at growing sizes: n global
// parameters and n selected signals, saved and loaded back, for n up to
// 10,000. The complexity fit shows how the time grows with n (the writer and
// the reader must stay linear).
#include <benchmark/benchmark.h>

#include "SimSettings.h"

namespace {

void Fill(TBaseQelSimNetlistSettings& s, int n) {
    for (int i = 0; i < n; ++i) {
        s.GlobalParameters.push_back({"P" + std::to_string(i), std::to_string(i) + "k"});
        s.Variables.push_back("node" + std::to_string(i));
    }
}

void BM_SimSettingsSave(benchmark::State& state) {
    TBaseQelSimNetlistSettings s;
    Fill(s, int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(s.SaveToParameterString());
    state.SetComplexityN(state.range(0));
}

void BM_SimSettingsLoad(benchmark::State& state) {
    TBaseQelSimNetlistSettings s;
    Fill(s, int(state.range(0)));
    const AnsiString text = s.SaveToParameterString();
    for (auto _ : state) {
        TBaseQelSimNetlistSettings t;
        if (!t.LoadFromParameterString(text) || t.GlobalParameters.size() != s.GlobalParameters.size())
            state.SkipWithError("the string did not load back");
    }
    state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_SimSettingsSave)->RangeMultiplier(10)->Range(100, 10000)->Complexity();
BENCHMARK(BM_SimSettingsLoad)->RangeMultiplier(10)->Range(100, 10000)->Complexity();
