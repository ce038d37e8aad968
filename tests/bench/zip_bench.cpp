// Time of a county lookup from the delivered ZIP code table, as the ZIP and city lookups
// run it: the table opened, one query, the table closed; and of the query alone.
#include "countydb/zip_table.h"
#include "support/temp_program_folder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <benchmark/benchmark.h>

namespace {

struct ZipWorld {
    ZipWorld() { size = QFileInfo(folder.installZipTable()).size(); }
    testsupport::TempProgramFolder folder;
    qint64 size = 0;
};

ZipWorld& world() {
    static ZipWorld w;
    return w;
}

// A code of four counties, a code the table lacks, and a place of many codes.
void BM_ZipLookup(benchmark::State& state) {
    world();
    for (auto _ : state) {
        const core::ZipTable table;
        benchmark::DoNotOptimize(table.placesOfZip(QStringLiteral("80020")));
    }
    state.counters["file_MB"] = static_cast<double>(world().size) / 1e6;
}
BENCHMARK(BM_ZipLookup)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ZipLookupUnknownCode(benchmark::State& state) {
    world();
    for (auto _ : state) {
        const core::ZipTable table;
        benchmark::DoNotOptimize(table.placesOfZip(QStringLiteral("00000")));
    }
}
BENCHMARK(BM_ZipLookupUnknownCode)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_CityLookup(benchmark::State& state) {
    world();
    for (auto _ : state) {
        const core::ZipTable table;
        benchmark::DoNotOptimize(table.countiesOfTypedPlace(QStringLiteral("TX"), QStringLiteral("Houston")));
    }
}
BENCHMARK(BM_CityLookup)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ZipQueryOpenTable(benchmark::State& state) {
    world();
    const core::ZipTable table;
    for (auto _ : state) benchmark::DoNotOptimize(table.placesOfZip(QStringLiteral("80020")));
}
BENCHMARK(BM_ZipQueryOpenTable)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
