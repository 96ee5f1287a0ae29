#include <benchmark/benchmark.h>

#include "marvek_sim/default_driver.h"

static void BM_OpenDefaultBus(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(marvek_sim::DefaultKernelDriver());
}
BENCHMARK(BM_OpenDefaultBus);
BENCHMARK_MAIN();
