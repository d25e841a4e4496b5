// Micro-benchmarks of the passes that a run spends its time in, on the generated input
// (bench/generate.py). `--input=DIR` points them at another generated directory.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/worker_pool.h"
#include "output/header_writer.h"
#include "output/pack_writer.h"
#include "output/version_hash.h"
#include "run/run.h"
#include "source/language_reader.h"

namespace lexicomp {
namespace {

std::string input_dir = LEXICOMP_BENCH_INPUT;

struct Inputs {
  std::string master;
  std::string translation;
  int64_t strings = 0;
};

std::string read_whole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "lexicomp_bench: cannot read %s (generate it with bench/generate.py)\n",
                 path.c_str());
    std::exit(1);
  }
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// Messages would cost terminal time inside the measurement; they are kept here instead and
// the run is refused when any of them is an error.
std::string messages;

const Inputs& inputs() {
  static const Inputs loaded = [] {
    Inputs in;
    in.master = read_whole(input_dir + "/lang/english.txt");
    in.translation = read_whole(input_dir + "/lang/translation.txt");
    return in;
  }();
  return loaded;
}

std::unique_ptr<Run> fresh_run(bool master) {
  auto run = std::make_unique<Run>();
  run->master_run = master;
  run->diag.capture = &messages;
  messages.clear();
  return run;
}

void read_master(Run& run) {
  read_language_text(run, "lang/english.txt", inputs().master, true);
  compute_version(run);
}

void read_translation(Run& run) {
  read_language_text(run, "lang/translation.txt", inputs().translation, false);
}

int64_t used_slots(const Run& run) {
  int64_t count = 0;
  for_each_string(run.master->table, [&count](uint32_t, const StringEntry&) { ++count; });
  return count;
}

// False (and the benchmark skipped) when the input does not compile cleanly.
bool usable(benchmark::State& state, const Run& run) {
  if (run.diag.error_count == 0) return true;
  state.SkipWithError(("the input has errors: " + messages.substr(0, 300)).c_str());
  return false;
}

void count(benchmark::State& state, int64_t bytes, int64_t strings) {
  state.SetBytesProcessed(state.iterations() * bytes);
  state.SetItemsProcessed(state.iterations() * strings);
  state.counters["per_string"] =
      benchmark::Counter(static_cast<double>(state.iterations() * strings),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ReadMaster(benchmark::State& state) {
  int64_t strings = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto run = fresh_run(true);
    state.ResumeTiming();
    read_language_text(*run, "lang/english.txt", inputs().master, true);
    state.PauseTiming();
    if (!usable(state, *run)) return;
    strings = used_slots(*run);
    run.reset();  // releasing 60,000 entries is not reading
    state.ResumeTiming();
  }
  count(state, inputs().master.size(), strings);
}
BENCHMARK(BM_ReadMaster)->Unit(benchmark::kMillisecond);

void BM_VersionHash(benchmark::State& state) {
  auto run = fresh_run(true);
  read_master(*run);
  if (!usable(state, *run)) return;
  for (auto _ : state) {
    compute_version(*run);
    benchmark::DoNotOptimize(run->master->version_hash);
  }
  count(state, inputs().master.size(), used_slots(*run));
}
BENCHMARK(BM_VersionHash)->Unit(benchmark::kMillisecond);

void BM_EncodeMasterPack(benchmark::State& state) {
  auto run = fresh_run(true);
  read_master(*run);
  if (!usable(state, *run)) return;
  size_t pack_size = 0;
  for (auto _ : state) {
    std::string pack = language_pack_bytes(*run, UNTRANSLATED_NONE);
    pack_size = pack.size();
    benchmark::DoNotOptimize(pack.data());
  }
  count(state, inputs().master.size(), used_slots(*run));
  state.counters["pack_bytes"] = static_cast<double>(pack_size);
}
BENCHMARK(BM_EncodeMasterPack)->Unit(benchmark::kMillisecond);

void BM_HeaderText(benchmark::State& state) {
  auto run = fresh_run(true);
  read_master(*run);
  if (!usable(state, *run)) return;
  for (auto _ : state) {
    std::string header = header_text(run->master->table, run->master->version_hash);
    benchmark::DoNotOptimize(header.data());
  }
  count(state, inputs().master.size(), used_slots(*run));
}
BENCHMARK(BM_HeaderText)->Unit(benchmark::kMillisecond);

// The template check of every translated text happens while the translation is read.
void BM_ReadTranslation(benchmark::State& state) {
  int64_t strings = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto run = fresh_run(false);
    read_master(*run);
    state.ResumeTiming();
    read_translation(*run);
    state.PauseTiming();
    if (!usable(state, *run)) return;
    strings = used_slots(*run);
    run.reset();
    state.ResumeTiming();
  }
  count(state, inputs().translation.size(), strings);
}
BENCHMARK(BM_ReadTranslation)->Unit(benchmark::kMillisecond);

void BM_EncodeTranslationPack(benchmark::State& state) {
  auto run = fresh_run(false);
  read_master(*run);
  read_translation(*run);
  if (!usable(state, *run)) return;
  for (auto _ : state) {
    std::string pack = language_pack_bytes(*run, UNTRANSLATED_TODO);
    benchmark::DoNotOptimize(pack.data());
  }
  count(state, inputs().translation.size(), used_slots(*run));
}
BENCHMARK(BM_EncodeTranslationPack)->Unit(benchmark::kMillisecond);

// What lending a part to a helper of the pool costs beyond its work: waking the helper, and
// waiting for it. Each part waits until both have started, so the helper really takes one.
// The parallel thresholds weigh this against the passes' bytes per second.
void BM_LendAPart(benchmark::State& state) {
  WorkerPool workers(1);
  for (auto _ : state) {
    std::atomic<int> started{0};
    std::vector<std::exception_ptr> failures = workers.run_parts(2, [&](size_t) {
      ++started;
      while (started.load() < 2) {
      }
    });
    benchmark::DoNotOptimize(failures.data());
  }
}
BENCHMARK(BM_LendAPart)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lexicomp

int main(int argc, char** argv) {
  // Our one flag goes before Google Benchmark sees the rest.
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--input=", 8) == 0) {
      lexicomp::input_dir = argv[i] + 8;
    } else {
      args.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  lexicomp::inputs();  // a missing input stops here, before any benchmark starts
  try {
    benchmark::RunSpecifiedBenchmarks();
  } catch (const lexicomp::FatalError&) {
    std::fprintf(stderr, "lexicomp_bench: the input is refused:\n%s", lexicomp::messages.c_str());
    return 1;
  }
  benchmark::Shutdown();
  return 0;
}
