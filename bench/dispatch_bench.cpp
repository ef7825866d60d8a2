// Dispatcher overhead: a trivial command through the whole decode/encode path, as the shell
// sees it (command name + argument text in, reply text out).
#include <benchmark/benchmark.h>

#include "lib.hpp"
#include "test_support.hpp"

namespace {

void BM_TrivialCommand(benchmark::State& st) {
  corvane::test::TestApp app;
  for (auto _ : st) {
    auto r = corvane::dispatch_text(app.state, "startup_timings", "{}");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_TrivialCommand);

void BM_CommandWithArgument(benchmark::State& st) {
  corvane::test::TestApp app;
  for (auto _ : st) {
    auto r = corvane::dispatch_text(app.state, "list_audit", R"({"limit":300})");
    benchmark::DoNotOptimize(r);  // refused by the owner check after decoding
  }
}
BENCHMARK(BM_CommandWithArgument);

void BM_GetSettings(benchmark::State& st) {
  corvane::test::TestApp app;
  for (auto _ : st) {
    auto r = corvane::dispatch_text(app.state, "get_settings", "{}");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_GetSettings);

}  // namespace

BENCHMARK_MAIN();
