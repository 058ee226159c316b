// Compiles and lists the largest store the engine can load, of letters and
// of named keys. Run with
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

// The process id in the name keeps two runs at the same time from overwriting each other's files.
std::string scratch(const char* name) { return "/tmp/keyvane-bench-" + std::to_string(getpid()) + name; }

// Only the listing exists after construction; the converters create the other two files while a
// benchmark runs. The destructor removes all three names, and a name that was never created merely
// makes its remove call fail.
struct Files {
    std::string listing, macros, relisted;
    Files(const char* stem, const std::string& text)
        : listing(scratch(stem) + ".txt"), macros(scratch(stem) + ".kvn"), relisted(scratch(stem) + ".lst") {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the listing before a converter opens it.
        std::ofstream(listing, std::ios::binary) << text;
    }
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
        // Report text still buffered must go out while descriptor 1 leads to the real output;
        // flushed later, it would land in /dev/null.
        std::fflush(stdout);
        int silent = open("/dev/null", O_WRONLY);
        dup2(silent, 1);
        // Descriptor 1 now holds its own reference to /dev/null, so the extra one can go.
        close(silent);
    }
    ~QuietConsole() {
        dup2(saved_, 1);
        close(saved_);
    }

private:
    int saved_;
};

Files& letters() {
    // Built on the first call and kept until the program exits, because the library may enter a
    // benchmark function several times while it settles the iteration count.
    static Files shared("-letters", largestStoreListing());
    return shared;
}

Files& namedKeys() {
    static Files shared("-named", namedKeyStoreListing());
    return shared;
}

void compileStore(benchmark::State& state, Files& files) {
    QuietConsole quiet;
    for (auto _ : state) benchmark::DoNotOptimize(compileListingFile(files.listing.c_str(), files.macros.c_str()));
    // Counts the bytes of the compiled store, not of the listing text, so the rates of all four
    // benchmarks refer to the same amount.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 65519);
}

void listStore(benchmark::State& state, Files& files) {
    QuietConsole quiet;
    // Compiled once outside the timed loop, so the macro file is there even when a filter selects
    // the listing benchmark alone.
    compileListingFile(files.listing.c_str(), files.macros.c_str());
    ListingSettings settings{defaultLineLimit, false};
    for (auto _ : state)
        benchmark::DoNotOptimize(listMacroFile(files.macros.c_str(), files.relisted.c_str(), settings));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 65519);
}

void compileLargestStore(benchmark::State& state) { compileStore(state, letters()); }
void listLargestStore(benchmark::State& state) { listStore(state, letters()); }
void compileNamedKeyStore(benchmark::State& state) { compileStore(state, namedKeys()); }
void listNamedKeyStore(benchmark::State& state) { listStore(state, namedKeys()); }

}  // namespace

BENCHMARK(compileLargestStore)->Unit(benchmark::kMillisecond);
BENCHMARK(listLargestStore)->Unit(benchmark::kMillisecond);
BENCHMARK(compileNamedKeyStore)->Unit(benchmark::kMillisecond);
BENCHMARK(listNamedKeyStore)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
