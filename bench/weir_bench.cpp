// Solve and format of one row: the work done for each weir of the table.
#include <benchmark/benchmark.h>

#include "weir/result_row.h"
#include "weir/weir_equation.h"

namespace {

void solveAndFormat(benchmark::State& state, WeirRow given)
{
    for (auto _ : state) {
        WeirRow row = given;
        benchmark::DoNotOptimize(row);
        solveWeirRow(row);
        std::string line = formatWeirRow(row);
        benchmark::DoNotOptimize(line);
    }
}

BENCHMARK_CAPTURE(solveAndFormat, flowrate, WeirRow{0, 10, 3.33, 1});
BENCHMARK_CAPTURE(solveAndFormat, length, WeirRow{100, 0, 3, 2});
BENCHMARK_CAPTURE(solveAndFormat, head, WeirRow{1000, 10, 3, 0});
BENCHMARK_CAPTURE(solveAndFormat, too_wide, WeirRow{0, 1e9, 1e5, 1e4});

}  // namespace
