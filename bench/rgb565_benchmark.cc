// Nanoseconds per pixel of the RGB565 row conversion, for every routine this
// processor runs, on a panel-wide row and on a row of the widest pictures.
//   rgb565_benchmark [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <vector>

#include "display_data/rgb565.h"

namespace {

void ConvertRow(benchmark::State& state, rgb565pack::Rgb565Converter converter) {
  const size_t pixels = static_cast<size_t>(state.range(0));
  std::vector<uint8_t> bgr(3 * pixels);
  for (size_t i = 0; i < bgr.size(); ++i) bgr[i] = static_cast<uint8_t>(i * 131 + 7);
  std::vector<uint8_t> out(2 * pixels);
  for (auto _ : state) {
    converter.convert(bgr.data(), pixels, out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  // An inverted rate of pixels per nanosecond: nanoseconds per pixel.
  state.counters["ns_per_pixel"] = benchmark::Counter(
      static_cast<double>(pixels) * 1e-9,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

const bool registered = [] {
  for (const auto& converter : rgb565pack::SupportedRgb565Converters()) {
    benchmark::RegisterBenchmark((std::string("ConvertRow/") + converter.name).c_str(), ConvertRow,
                                 converter)
        ->Arg(480)
        ->Arg(8192);
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
