// The settings store goes to the file on every call: a read stats it (and parses when it
// changed), a write locks, re-reads, writes a temporary file and renames it into place.
#include "core/base/UserDefaults.h"
#include "TempHome.h"

#include <benchmark/benchmark.h>

namespace {

const QString key = QStringLiteral("idleStart");

// A document of a realistic size: the keys the application keeps, as numbers and texts.
void fill(UserDefaults& defaults) {
    for (int i = 0; i < 20; ++i)
        defaults.setText(QStringLiteral("key%1").arg(i), QStringLiteral("value %1").arg(i));
    defaults.setWholeNumber(key, 22);
}

void readOneKey(benchmark::State& state) {
    TempHome home;
    UserDefaults defaults;
    fill(defaults);
    for (auto _ : state)
        benchmark::DoNotOptimize(defaults.wholeNumber(key));
}
BENCHMARK(readOneKey)->Unit(benchmark::kMicrosecond);

void writeOneKey(benchmark::State& state) {
    TempHome home;
    UserDefaults defaults;
    fill(defaults);
    qint64 value = 0;
    for (auto _ : state) {
        if (!defaults.setWholeNumber(key, ++value % 24)) state.SkipWithError("write failed");
    }
}
BENCHMARK(writeOneKey)->Unit(benchmark::kMicrosecond);

void thousandWrites(benchmark::State& state) {
    TempHome home;
    UserDefaults defaults;
    fill(defaults);
    for (auto _ : state) {
        for (qint64 i = 0; i < 1000; ++i) {
            if (!defaults.setWholeNumber(key, i % 24)) state.SkipWithError("write failed");
        }
    }
}
BENCHMARK(thousandWrites)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
