// Compiles and lists the largest store the engine can load. Run with
// --benchmark_repetitions=9 --benchmark_report_aggregates_only=true for medians.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "convert/listing_compiler.h"
#include "convert/listing_writer.h"
#include "largest_store.h"

namespace {

std::string scratch(const char* name) { return "/tmp/keyvane-bench-" + std::to_string(getpid()) + name; }

struct Files {
    std::string listing = scratch(".txt"), macros = scratch(".kvn"), relisted = scratch(".lst");
    Files() { std::ofstream(listing, std::ios::binary) << largestStoreListing(); }
    ~Files() {
        std::remove(listing.c_str());
        std::remove(macros.c_str());
        std::remove(relisted.c_str());
    }
};

// Keeps the converters' messages off the benchmark's report while one runs.
class QuietConsole {
public:
    QuietConsole() : saved_(dup(1)) {
        std::fflush(stdout);
        int silent = open("/dev/null", O_WRONLY);
        dup2(silent, 1);
        close(silent);
    }
    ~QuietConsole() {
        dup2(saved_, 1);
        close(saved_);
    }

private:
    int saved_;
};

Files& files() {
    static Files shared;
    return shared;
}

void compileLargestStore(benchmark::State& state) {
    QuietConsole quiet;
    for (auto _ : state) benchmark::DoNotOptimize(compileListingFile(files().listing.c_str(), files().macros.c_str()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 65519);
}

void listLargestStore(benchmark::State& state) {
    QuietConsole quiet;
    compileListingFile(files().listing.c_str(), files().macros.c_str());
    ListingSettings settings{defaultLineLimit, false};
    for (auto _ : state)
        benchmark::DoNotOptimize(listMacroFile(files().macros.c_str(), files().relisted.c_str(), settings));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 65519);
}

}  // namespace

BENCHMARK(compileLargestStore)->Unit(benchmark::kMillisecond);
BENCHMARK(listLargestStore)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
