// Card open and save at 10,000 entries beside the raw chained cipher over the same bytes,
// re-encryption of every password, and the key-rounds delay.
#include "cardfixture.h"

#include "card/cardtext.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr int kEntries = 10000;
constexpr int kGroups = 100;

struct Fixture {
    QTemporaryDir dir;
    CardComponents c;
    CardComponents reader; // the session that opens the card
    const CardModel& card = c.session.Card();
    QString path;
    qint64 fileSize = 0;

    Fixture()
    {
        c.session.Card() = MakeCard(c.keys, kGroups, kEntries);
        c.session.SetKeyRounds(1);
        reader.session.SetKeyRounds(1);
        path = dir.filePath("bench.tlq");
        if (!c.session.SaveAs(path, AsBytes(std::string_view("Benchmark key")), 0).ok())
            std::abort();
        fileSize = QFile(path).size();
    }
};

Fixture& F()
{
    static Fixture f;
    return f;
}

void SetBytes(benchmark::State& state, qint64 bytes)
{
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["card_bytes"] = static_cast<double>(bytes);
}

void BM_OpenCard(benchmark::State& state)
{
    Fixture& f = F();
    for (auto _ : state) {
        const CardOutcome o = f.reader.session.Open(f.path, AsBytes(std::string_view("Benchmark key")));
        if (!o.ok() || f.reader.session.Card().records.size() != kEntries)
            state.SkipWithError("open failed");
        benchmark::DoNotOptimize(f.reader.session.Card());
    }
    SetBytes(state, f.fileSize);
}

void BM_SaveCardAs(benchmark::State& state)
{
    Fixture& f = F();
    for (auto _ : state) {
        if (!f.c.session.SaveAs(f.path, AsBytes(std::string_view("Benchmark key")), 0).ok())
            state.SkipWithError("save failed");
    }
    SetBytes(state, f.fileSize);
}

// The save action: a fresh session key for every password, then the write.
void BM_SaveCard(benchmark::State& state)
{
    Fixture& f = F();
    for (auto _ : state) {
        if (!f.c.session.Save().ok())
            state.SkipWithError("save failed");
    }
    SetBytes(state, f.fileSize);
}

// The two in-memory steps alone: parsing and building the card text.
void BM_ParseCardPlaintext(benchmark::State& state)
{
    Fixture& f = F();
    SecureBytes text;
    CardText::BuildCardPlaintext(f.card, f.c.keys.WrappedSessionKey, text);
    for (auto _ : state) {
        CardModel parsed;
        QString key;
        if (!CardText::ParseCardPlaintext(text, parsed, key))
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(parsed);
    }
    SetBytes(state, static_cast<qint64>(text.size()));
}

void BM_BuildCardPlaintext(benchmark::State& state)
{
    Fixture& f = F();
    for (auto _ : state) {
        SecureBytes text;
        CardText::BuildCardPlaintext(f.card, f.c.keys.WrappedSessionKey, text);
        benchmark::DoNotOptimize(text.data());
    }
    SetBytes(state, f.fileSize);
}

// The raw cipher over the same number of bytes as the card body: the yardstick of open and save.
void RawChained(benchmark::State& state, bool encrypt)
{
    Fixture& f = F();
    SecureBytes body(static_cast<std::size_t>(f.fileSize - 32), 0x5A);
    const SecureBytes key(32, 0x11);
    for (auto _ : state) {
        f.c.rijndael1.SetupKey(key.data(), 256);
        if (encrypt)
            f.c.rijndael1.EncryptChained(body.data(), body.data(), body.size());
        else
            f.c.rijndael1.DecryptChained(body.data(), body.data(), body.size());
        benchmark::DoNotOptimize(body.data());
    }
    SetBytes(state, f.fileSize);
}

void BM_RawDecryptChained(benchmark::State& state)
{
    RawChained(state, false);
}

void BM_RawEncryptChained(benchmark::State& state)
{
    RawChained(state, true);
}

void BM_ReencryptPasswords(benchmark::State& state)
{
    CardComponents c;
    CardModel card = MakeCard(c.keys, kGroups, static_cast<int>(state.range(0)), false);
    for (auto _ : state) {
        if (!c.keys.ReencryptPasswords(card.records).ok)
            state.SkipWithError("re-encryption failed");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_KeyRounds(benchmark::State& state)
{
    CardComponents c;
    const SecureBytes master = CardContainer::MasterPassphrase(AsBytes(std::string_view("Benchmark key")));
    for (auto _ : state)
        benchmark::DoNotOptimize(CardContainer::DeriveCardKey(c.Lbr1, master, static_cast<int>(state.range(0))));
}

} // namespace

BENCHMARK(BM_RawDecryptChained)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseCardPlaintext)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawEncryptChained)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveCardAs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildCardPlaintext)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveCard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReencryptPasswords)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyRounds)->Arg(7000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
