// What a caller pays for the identity: a create-or-load (key already stored) and a signature,
// each a full TPM conversation with a private swtpm.
#include "SoftwareTpm.h"
#include "TempHome.h"

#include <benchmark/benchmark.h>
#include <tarnix_enclave.h>
#include <vector>

namespace {

void createOrLoad(benchmark::State& state) {
    // The home and the TPM outlive the loop, so a key stored by one iteration is there for the
    // next to load.
    TempHome home;
    SoftwareTpm tpm;
    for (auto _ : state) {
        void* handle = nullptr;
        if (tarnix_enclave_create_or_load(&handle) != 0) {
            state.SkipWithError("create_or_load failed");
            break;
        }
        // Released in each iteration so that handles do not pile up; its cost is part of the
        // measurement.
        tarnix_enclave_release(handle);
    }
}
BENCHMARK(createOrLoad)->Unit(benchmark::kMillisecond);

void sign(benchmark::State& state) {
    TempHome home;
    SoftwareTpm tpm;
    void* handle = nullptr;
    if (tarnix_enclave_create_or_load(&handle) != 0) {
        state.SkipWithError("create_or_load failed");
        return;
    }
    const std::vector<uint8_t> message(256, 0x5a);
    for (auto _ : state) {
        uint8_t signature[TARNIX_ENCLAVE_MAX_SIGNATURE_SIZE];
        // Goes in as the buffer's capacity and is passed by address, so it is set again for each
        // signature.
        intptr_t size = sizeof signature;
        if (tarnix_enclave_sign(handle, message.data(), message.size(), signature, &size) != 0) {
            state.SkipWithError("sign failed");
            // Leaves the loop instead of returning, so the handle is still released below.
            break;
        }
        benchmark::DoNotOptimize(signature);
    }
    tarnix_enclave_release(handle);
}
BENCHMARK(sign)->Unit(benchmark::kMillisecond);

} // namespace
