// Throughput of the chained block-cipher mode (64 MiB in 8192-byte chunks, in place, as the card
// container runs it), then AES-256 beside OpenSSL's AES-256-CBC (libcrypto, in this process, the
// code `openssl speed -evp aes-256-cbc` measures) on the same buffers: one 8 KiB piece (in cache,
// as the card code decrypts) and 64 KiB, 1 MiB and 64 MiB in the file layer's pieces, timed
// alternately round by round, each side's median, fastest and slowest and the ratio printed. Last, the key rounds as the card
// code spends them at the default settings: the passphrase keyed once, the text made each round.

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

#if defined(NORVELLA_BENCH_OPENSSL)
#include <openssl/evp.h>
#endif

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
    std::uint8_t key[32];
    for (int i = 0; i < 32; ++i)
        key[i] = static_cast<std::uint8_t>(i * 3 + 1);
    cipher->SetupKey(key, 256);
    auto& buffer = Buffer();
    for (auto _ : state) {
        cipher->RestartChain();
        for (std::size_t at = 0; at < buffer.size(); at += kChunk) {
            if (encrypt)
                cipher->EncryptChained(buffer.data() + at, buffer.data() + at, kChunk);
            else
                cipher->DecryptChained(buffer.data() + at, buffer.data() + at, kChunk);
        }
        benchmark::ClobberMemory();
    }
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

BENCHMARK(BM_EncryptChained)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_DecryptChained)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Keeps the figures the summary needs while printing as usual.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations == 0)
                continue;
            const auto rate = run.counters.find("bytes_per_second");
            if (rate != run.counters.end())
                bytesPerSecond[run.benchmark_name()] = rate->second.value;
            secondsPerIteration[run.benchmark_name()] = run.real_accumulated_time / static_cast<double>(run.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> bytesPerSecond;
    std::map<std::string, double> secondsPerIteration;
};

// The figure of the first benchmark whose name starts with `prefix` ("BM_EncryptChained/0").
std::optional<double> Find(const std::map<std::string, double>& figures, const std::string& prefix)
{
    const auto it = figures.lower_bound(prefix);
    if (it == figures.end() || it->first.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    return it->second;
}

double Mbps(double bytesPerSecond)
{
    return bytesPerSecond / 1e6;
}

void PrintSummary(const RecordingReporter& r)
{
    std::printf("\n== Chained mode, 64 MiB in 8192-byte chunks, in place ==\n");
    for (int which = 0; which < 3; ++which) {
        const auto enc = Find(r.bytesPerSecond, "BM_EncryptChained/" + std::to_string(which) + "/");
        const auto dec = Find(r.bytesPerSecond, "BM_DecryptChained/" + std::to_string(which) + "/");
        if (enc && dec)
            std::printf("%-9s encrypt %8.1f MB/s   decrypt %8.1f MB/s\n", CipherName(which), Mbps(*enc), Mbps(*dec));
    }
}

#if defined(NORVELLA_BENCH_OPENSSL)
// AES-256-CBC through libcrypto over a buffer in pieces of one chain.
struct OpenSslCbc {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~OpenSslCbc() { EVP_CIPHER_CTX_free(ctx); }
    void Run(bool encrypt, std::uint8_t* data, std::size_t size, std::size_t piece, const std::uint8_t* key,
             const std::uint8_t* iv)
    {
        EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, iv, encrypt ? 1 : 0);
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        int out = 0;
        for (std::size_t at = 0; at < size; at += piece)
            EVP_CipherUpdate(ctx, data + at, &out, data + at, static_cast<int>(std::min(piece, size - at)));
    }
};
#endif

// The project's AES-256 beside OpenSSL's on the same buffer, alternately: an 8 KiB piece in
// cache (as the card code decrypts), then buffers of 64 KiB and more handed over in pieces of
// the file layer's size (256 KiB), as the file encryption runs them. Goal on 64 KiB and more:
// at least 0.9 times OpenSSL's speed, encryption and decryption alike.
void CompareWithOpenSsl()
{
#if defined(NORVELLA_BENCH_OPENSSL)
    std::printf("\n== AES-256 chained mode beside OpenSSL's AES-256-CBC (libcrypto), same buffers, alternated ==\n");
    std::uint8_t key[32];
    std::uint8_t iv[16] = {};
    for (int i = 0; i < 32; ++i)
        key[i] = static_cast<std::uint8_t>(i * 3 + 1);
    TDCP_rijndael ours;
    OpenSslCbc theirs;
    auto& big = Buffer();
    struct Size {
        const char* name;
        std::size_t size;
        std::size_t piece;
        int repeat;
        double goal; // the least speed ratio asked for (0: none)
    };
    const Size sizes[] = {{"8 KiB", kChunk, kChunk, 4096, 0},
                          {"64 KiB", 64u << 10, 64u << 10, 512, 0.9},
                          {"1 MiB", 1u << 20, 256u << 10, 32, 0.9},
                          {"64 MiB", big.size(), 256u << 10, 1, 0.9}};
    for (const Size& sz : sizes) {
        std::uint8_t* const data = big.data();
        for (const bool encrypt : {true, false}) {
            auto mine = [&] {
                for (int i = 0; i < sz.repeat; ++i) {
                    ours.SetupKey(key, 256);
                    for (std::size_t at = 0; at < sz.size; at += sz.piece) {
                        if (encrypt)
                            ours.EncryptChained(data + at, data + at, std::min(sz.piece, sz.size - at));
                        else
                            ours.DecryptChained(data + at, data + at, std::min(sz.piece, sz.size - at));
                    }
                }
            };
            auto openssl = [&] {
                for (int i = 0; i < sz.repeat; ++i)
                    theirs.Run(encrypt, data, sz.size, sz.piece, key, iv);
            };
            const bench::Pair p = bench::Alternate(15, openssl, mine);
            const double bytes = static_cast<double>(sz.size) * sz.repeat;
            const double speed = p.ratio > 0 ? 1 / p.ratio : 0;
            std::printf("%-7s %-7s Norvella %8.1f MB/s (min %.1f, max %.1f)   OpenSSL %8.1f MB/s (min %.1f, max %.1f)   "
                        "speed ratio %.2f",
                        sz.name, encrypt ? "encrypt" : "decrypt", Mbps(bytes / p.subject),
                        Mbps(bytes / p.subjectSpread.max), Mbps(bytes / p.subjectSpread.min), Mbps(bytes / p.yardstick),
                        Mbps(bytes / p.yardstickSpread.max), Mbps(bytes / p.yardstickSpread.min), speed);
            if (sz.goal > 0)
                std::printf(" (goal >= %.2f: %s)", sz.goal, speed >= sz.goal ? "met" : "MISSED");
            std::printf("\n");
        }
    }
#else
    std::printf("\nOpenSSL's libcrypto was not found at build time: the comparison is skipped\n");
#endif
}

// The key rounds of a fresh configuration, spent as the card code spends them.
void DefaultKeyRounds()
{
    QTemporaryDir dir;
    ConfigFile config(dir.path());
    config.EnsureIniFile();
    SettingsSnapshot state;
    LockSettings lock;
    ViewSettings view;
    LoadSettings(config, state, lock, view);
    TLbRijndael Lbr1(cmECB, ks256);
    const SecureBytes master = CardContainer::MasterPassphrase(AsBytes(std::string_view("Benchmark key")));
    std::vector<double> times;
    for (int i = 0; i < 7; ++i)
        times.push_back(bench::Seconds([&] { CardContainer::DeriveCardKey(Lbr1, master, state.KeyRounds); }));
    std::printf("\n== Card key derivation at the default settings (%d rounds, keyed once) ==\n", state.KeyRounds);
    std::printf("%.2f ms per open or save; %.3f us per round\n", bench::Median(times) * 1e3,
                bench::Median(times) * 1e6 / state.KeyRounds);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintSummary(reporter);
    CompareWithOpenSsl();
    DefaultKeyRounds();
    benchmark::Shutdown();
    return 0;
}
