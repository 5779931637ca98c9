// readImage against the library's own scanline loop over the same files
// (reported only; never run by CTest): megapixels per second of each, so
// the ratio shows what the bridge itself costs (the Java stream, the
// call-backs, widening colour rows, a progressive image's passes).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "jpegfuzz.h"
#include "picdec16/jpegfile.h"

namespace {

ExecEnv g_env;

constexpr int kWidth = 1024, kHeight = 768;

// A 1024x768 colour photograph-like pattern, compressed in memory.
std::string compressed(bool progressive) {
  std::vector<JSAMPLE> image(static_cast<size_t>(kWidth) * kHeight * 3);
  unsigned seed = 7;
  for (size_t i = 0; i < image.size(); ++i) {
    seed = seed * 1103515245u + 12345u;
    const size_t x = (i / 3) % kWidth, y = i / 3 / kWidth;
    image[i] = static_cast<JSAMPLE>((x / 3 + y / 2 + (i % 3) * 80 + (seed >> 28)) & 0xFF);
  }
  jpeg_compress_struct cinfo;
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char *out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = kWidth;
  cinfo.image_height = kHeight;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 85, TRUE);
  if (progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = &image[cinfo.next_scanline * kWidth * 3];
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::string bytes(reinterpret_cast<char *>(out), size);
  free(out);
  return bytes;
}

// The library alone: the file into a plain buffer of RGB lines.
int library(const std::string &jpeg) {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(jpeg.data()), jpeg.size());
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  std::vector<JSAMPLE> line(static_cast<size_t>(cinfo.output_width) * 3);
  int rows = 0;
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = line.data();
    rows += static_cast<int>(jpeg_read_scanlines(&cinfo, &row, 1));
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return rows;
}

void report(benchmark::State &state) {
  state.counters["Mpx/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kWidth * kHeight / 1e6,
                                               benchmark::Counter::kIsRate);
}

void BM_LibraryScanlines(benchmark::State &state) {
  const std::string jpeg = compressed(state.range(0) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(library(jpeg));
  report(state);
}

void BM_ReadImage(benchmark::State &state) {
  const std::string jpeg = compressed(state.range(0) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(jpeg_Drain(&g_env, jpeg));
  report(state);
}

// 0: baseline, 1: progressive.
BENCHMARK(BM_LibraryScanlines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadImage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

// The VM is created below the benchmarks' frames, which hold Java arrays.
int main(int argc, char **argv) {
  jpeg_CreateVM(&g_env, "JPEG benchmarks");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
