// Throughput of the chained block-cipher mode (64 MiB in 8192-byte chunks, in place, as the card
// container runs it), then the key rounds as the card code spends them at the default settings:
// the passphrase keyed once, the text made each round.

#include "app/configfile.h"
#include "app/lockstate.h"
#include "app/mainsettings.h"
#include "app/settingssnapshot.h"
#include "app/viewsettings.h"
#include "benchsupport.h"
#include "card/cardcontainer.h"
#include "crypto/tdcp_blockcipher.h"
#include "crypto/tlbrijndael.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kBufferSize = 64u << 20;
constexpr std::size_t kChunk = 8192;

// Argument 0 gives AES-256 (Rijndael), 1 Twofish, and any other value Blowfish, the same mapping
// CipherName uses; the two must change together or the summary rows get the wrong names.
std::unique_ptr<TDCP_blockcipher> MakeCipher(int which)
{
    switch (which) {
    case 0:
        return std::make_unique<TDCP_rijndael>();
    case 1:
        return std::make_unique<TDCP_twofish>();
    default:
        return std::make_unique<TDCP_blowfish>();
    }
}

const char* CipherName(int which)
{
    return which == 0 ? "AES-256" : which == 1 ? "Twofish" : "Blowfish";
}

std::vector<std::uint8_t>& Buffer()
{
    // Built once on first use and shared by every run. Byte i is (i * 131 + 7) mod 256, so byte 1
    // is 138. Runs encrypt and decrypt it in place, so each run starts from whatever the previous
    // run left.
    static std::vector<std::uint8_t> buffer = [] {
        std::vector<std::uint8_t> b(kBufferSize);
        for (std::size_t i = 0; i < b.size(); ++i)
            b[i] = static_cast<std::uint8_t>(i * 131 + 7);
        return b;
    }();
    return buffer;
}

void RunChained(benchmark::State& state, bool encrypt)
{
    const int which = static_cast<int>(state.range(0));
    auto cipher = MakeCipher(which);
    // A fixed 256-bit key with bytes i * 3 + 1, from 1 up to 94.
    std::uint8_t key[32];
    for (int i = 0; i < 32; ++i)
        key[i] = static_cast<std::uint8_t>(i * 3 + 1);
    cipher->SetupKey(key, 256);
    auto& buffer = Buffer();
    for (auto _ : state) {
        // Each timed pass restarts the chain, so every pass chains from a fresh start rather than
        // carrying on from the end of the last pass.
        cipher->RestartChain();
        // kBufferSize is an exact multiple of kChunk, so no chunk runs past the buffer; any change
        // to either must keep that.
        for (std::size_t at = 0; at < buffer.size(); at += kChunk) {
            if (encrypt)
                cipher->EncryptChained(buffer.data() + at, buffer.data() + at, kChunk);
            else
                cipher->DecryptChained(buffer.data() + at, buffer.data() + at, kChunk);
        }
        // Tells the compiler the buffer's memory is used, so the in-place writes cannot be
        // dropped.
        benchmark::ClobberMemory();
    }
    // Iterations times the 64 MiB buffer; the library turns this into the bytes_per_second counter
    // that the reporter reads.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(buffer.size()));
    state.SetLabel(CipherName(which));
}

void BM_EncryptChained(benchmark::State& state)
{
    RunChained(state, true);
}
void BM_DecryptChained(benchmark::State& state)
{
    RunChained(state, false);
}

// Args 0 to 2 become part of each run's name, and each cipher runs for at least one second.
BENCHMARK(BM_EncryptChained)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_DecryptChained)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Keeps the figures the summary needs while printing as usual.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // Failed or empty runs are skipped, which also keeps the division below from dividing
            // by zero iterations.
            if (run.error_occurred || run.iterations == 0)
                continue;
            const auto rate = run.counters.find("bytes_per_second");
            if (rate != run.counters.end())
                bytesPerSecond[run.benchmark_name()] = rate->second.value;
            secondsPerIteration[run.benchmark_name()] = run.real_accumulated_time / static_cast<double>(run.iterations);
        }
        // The figures are recorded first, then the runs are passed on, so the console output is
        // unchanged.
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> bytesPerSecond;
    std::map<std::string, double> secondsPerIteration;
};

// The figure of the first benchmark whose name starts with `prefix` ("BM_EncryptChained/0").
std::optional<double> Find(const std::map<std::string, double>& figures, const std::string& prefix)
{
    // In the sorted map, any name that starts with the prefix begins at lower_bound. The trailing
    // "/" in the prefixes PrintSummary builds keeps "/1" from matching "/10".
    const auto it = figures.lower_bound(prefix);
    if (it == figures.end() || it->first.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    return it->second;
}

double Mbps(double bytesPerSecond)
{
    // Decimal megabytes, so one pass of 64 MiB counts as about 67.1 MB.
    return bytesPerSecond / 1e6;
}

void PrintSummary(const RecordingReporter& r)
{
    std::printf("\n== Chained mode, 64 MiB in 8192-byte chunks, in place ==\n");
    for (int which = 0; which < 3; ++which) {
        const auto enc = Find(r.bytesPerSecond, "BM_EncryptChained/" + std::to_string(which) + "/");
        const auto dec = Find(r.bytesPerSecond, "BM_DecryptChained/" + std::to_string(which) + "/");
        // A row appears only when both directions were measured, for example not when a filter ran
        // only one of them.
        if (enc && dec)
            std::printf("%-9s encrypt %8.1f MB/s   decrypt %8.1f MB/s\n", CipherName(which), Mbps(*enc), Mbps(*dec));
    }
}

// The key rounds of a fresh configuration, spent as the card code spends them.
void DefaultKeyRounds()
{
    QTemporaryDir dir;
    ConfigFile config(dir.path());
    // A fresh ini file in a temporary folder, so KeyRounds holds the default value.
    config.EnsureIniFile();
    SettingsSnapshot state;
    LockSettings lock;
    ViewSettings view;
    LoadSettings(config, state, lock, view);
    TLbRijndael Lbr1(cmECB, ks256);
    const SecureBytes master = CardContainer::MasterPassphrase(AsBytes(std::string_view("Benchmark key")));
    std::vector<double> times;
    // Seven timings are taken and the median reported, so one slow run does not move the figure.
    for (int i = 0; i < 7; ++i)
        times.push_back(bench::Seconds([&] { CardContainer::DeriveCardKey(Lbr1, master, state.KeyRounds); }));
    std::printf("\n== Card key derivation at the default settings (%d rounds, keyed once) ==\n", state.KeyRounds);
    // Per-round time is the median in seconds times 1e6, divided by the rounds: 50 ms over 100000
    // rounds gives 0.5 us.
    std::printf("%.2f ms per open or save; %.3f us per round\n", bench::Median(times) * 1e3,
                bench::Median(times) * 1e6 / state.KeyRounds);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Stops with status 1 on an unknown flag before anything runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintSummary(reporter);
    DefaultKeyRounds();
    benchmark::Shutdown();
    return 0;
}
