// One keystroke in a protected field of 40 characters: decrypt, edit, encrypt again.
// Goal: well under 1 ms per keystroke.
#include "secureinput/protectedtext.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

void BM_KeystrokeIn40CharacterField(benchmark::State& state)
{
    ProtectedText text;
    const std::string start(40, 'p');
    if (!text.Assign(AsBytes(start))) {
        state.SkipWithError("cipher failed");
        return;
    }
    std::uint8_t c = 'a';
    for (auto _ : state) {
        // A character typed over one selected character: the field stays at 40.
        const ProtectedText::Result r = text.Type({20, 1}, c);
        benchmark::DoNotOptimize(r);
        c = c == 'z' ? 'a' : static_cast<std::uint8_t>(c + 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KeystrokeIn40CharacterField)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("goal: one keystroke in a 40-character protected field well under 1 ms (1000 us)\n");
    return 0;
}
