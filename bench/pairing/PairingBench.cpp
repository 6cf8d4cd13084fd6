// Output that arrives before the approval link, in chunks of various sizes: the scan resumes
// where it stopped, so the cost per byte must not depend on the chunk size or the total.
#include "core/onboarding/PairFlow.h"

#include <benchmark/benchmark.h>

namespace {

// Lines like an agent's progress output: words, paths and links that are not the one sought.
QString filler(qsizetype size) {
    const QString line = QStringLiteral(
        "2026-03-14T15:00:00Z INFO fetching https://cdn.example.test/models/part-0001 into "
        "/var/cache/agent [\"resume\"] (42%)\n");
    QString text;
    text.reserve(size);
    while (text.size() < size)
        text += line;
    text.truncate(size);
    return text;
}

// range(0): total bytes before the link; range(1): chunk size.
void scanBeforeLink(benchmark::State& state) {
    const qsizetype total = state.range(0);
    const qsizetype chunk = state.range(1);
    const QString output = filler(total);
    const QString link = QStringLiteral("\nOpen https://console.test/devices/new?code=ABCD-1234\n");
    for (auto _ : state) {
        PairFlow::OutputBuffer buffer;
        // Each chunk is a fresh string, as each read of the pipe is.
        for (qsizetype at = 0; at < total; at += chunk) {
            if (buffer.appendAndParse(output.mid(at, chunk))) state.SkipWithError("fired early");
        }
        if (!buffer.appendAndParse(link)) state.SkipWithError("link missed");
    }
    state.SetBytesProcessed(state.iterations() * total);
}

constexpr int64_t mb = 1000 * 1000;
BENCHMARK(scanBeforeLink)
    ->ArgsProduct({{mb, 10 * mb}, {1, 4096, 65536}})
    ->ArgNames({"bytes", "chunk"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
