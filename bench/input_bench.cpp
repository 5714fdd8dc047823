// The input parser on a megabyte: a refused paste (bracketed, junk inside)
// and a stream of keys (arrow keys and digits), beside a plain loop over
// the same bytes as the baseline. Figures in bytes per second.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "bench/megabyte.h"
#include "console/input/input_parser.h"

namespace {

KeyTable benchTable()
{
    KeyTable table{{{"\x1b[A", {}}, {"\x1b[B", {}}, {"\x1b[C", {}}, {"\x1b[D", {}}, {"\x1b[3~", {}}, {"\x7f", {Key::Kind::Backspace}}},
                   "\x1b[M"};
    for (const auto& code : KEYPAD_CODES) table.keys.push_back({std::string{'\x1b', 'O', code.code}, code.key});
    return table;
}

std::string keysMegabyte()
{
    constexpr std::string_view KEYS[] = {"\x1b[A", "1", "\x1b[D", "2", "\x1b[B", ".", "\x1b[C", "5"};
    std::string bytes;
    for (std::size_t i = 0; bytes.size() < MEGABYTE; ++i) bytes += KEYS[i % 8];
    return bytes;
}

void parse(benchmark::State& state, const std::string& bytes)
{
    const KeyTable table = benchTable();
    for (auto _ : state) {
        InputParser parser(table, {"\x1b[200~", "\x1b[201~"}, {0x03, 0x1c, 0x1a}, std::chrono::milliseconds(25),
                           CharacterSet::Utf8);
        auto events = parser.feed(bytes, InputParser::Clock::time_point{});
        benchmark::DoNotOptimize(events.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// What any reader must do at least: look at every byte once.
void baseline(benchmark::State& state, const std::string& bytes)
{
    for (auto _ : state) {
        unsigned sum = 0;
        for (const char c : bytes) sum += static_cast<unsigned char>(c);
        const void* escape = std::memchr(bytes.data(), '\x1b', bytes.size());
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(escape);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

BENCHMARK_CAPTURE(parse, refused_paste, refusedPasteMegabyte())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(baseline, refused_paste, refusedPasteMegabyte())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(parse, keys, keysMegabyte())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(baseline, keys, keysMegabyte())->Unit(benchmark::kMillisecond);

}  // namespace
