// Throughput of the chained block-cipher mode (64 MiB in 8192-byte chunks, in place, as the card
// container runs it) beside OpenSSL's own AES-256-CBC figure measured in the same run, and the
// cost of one card key round (KeyFromPassphrase + EncryptText of a 45-byte text under ECB).

#include "crypto/tdcp_blockcipher.h"
#include "crypto/tlbrijndael.h"

#include <QProcess>
#include <QRegularExpression>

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

void BM_KeyRound(benchmark::State& state)
{
    TLbRijndael lb(cmECB, ks256);
    const std::string_view passphrase = "0123456789ABCDEF0123456789ABCDEF01234567Secret";
    const std::string_view text = "The quick brown fox jumps over the lazy dog..";
    for (auto _ : state) {
        lb.KeyFromPassphrase(AsBytes(passphrase));
        QString s = lb.EncryptText(AsBytes(text));
        benchmark::DoNotOptimize(s);
    }
}

BENCHMARK(BM_EncryptChained)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_DecryptChained)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_KeyRound)->Unit(benchmark::kMicrosecond);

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

// OpenSSL's AES-256-CBC rate on 8192-byte blocks in bytes per second, or nothing without openssl.
std::optional<double> OpenSslRate(bool decrypt)
{
    QStringList args = {QStringLiteral("speed"), QStringLiteral("-seconds"), QStringLiteral("3"),
                        QStringLiteral("-bytes"), QStringLiteral("8192")};
    if (decrypt)
        args << QStringLiteral("-decrypt");
    args << QStringLiteral("-evp") << QStringLiteral("aes-256-cbc");
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"), args);
    if (!openssl.waitForStarted(5000) || !openssl.waitForFinished(60000) || openssl.exitCode() != 0)
        return std::nullopt;
    const QString out = QString::fromLocal8Bit(openssl.readAllStandardOutput());
    const auto match = QRegularExpression(QStringLiteral("^aes-256-cbc\\s+([0-9.]+)k\\s*$"),
                                          QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption)
                           .match(out);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toDouble() * 1000.0;
}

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
    const auto aesEnc = Find(r.bytesPerSecond, "BM_EncryptChained/0/");
    const auto aesDec = Find(r.bytesPerSecond, "BM_DecryptChained/0/");
    if (aesEnc && aesDec) {
        const auto sslEnc = OpenSslRate(false);
        const auto sslDec = OpenSslRate(true);
        if (!sslEnc || !sslDec) {
            std::printf("openssl not available (or its output not understood): ratio skipped\n");
        } else {
            std::printf("openssl speed -evp aes-256-cbc (8192 bytes): encrypt %8.1f MB/s   decrypt %8.1f MB/s\n",
                        Mbps(*sslEnc), Mbps(*sslDec));
            std::printf("AES-256 ratio to OpenSSL: encrypt %.2fx (target >= 0.60)   decrypt %.2fx (target >= 0.50)\n",
                        *aesEnc / *sslEnc, *aesDec / *sslDec);
        }
    }
    if (const auto round = Find(r.secondsPerIteration, "BM_KeyRound")) {
        const double us = *round * 1e6;
        std::printf("\n== Card key round (KeyFromPassphrase + EncryptText of 45 bytes, ECB) ==\n");
        std::printf("%.2f us per round; 7,000 rounds %.3f s; 750,000 rounds %.3f s\n", us, us * 7000 / 1e6,
                    us * 750000 / 1e6);
    }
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
    benchmark::Shutdown();
    return 0;
}
