// The card safety statistics at 100,000 entries: building the rows (every password decrypted
// under the session key, measured and sealed under the statistics' own key, the classes and the
// average) and a sort of the rows; and the analysis of one password.
// Goals: the statistics of 100,000 entries within 100 ms, a sort within 50 ms, one password's
// analysis within one 60 Hz frame (16.7 ms).

#include "analysis/passwordanalysis.h"
#include "analysis/safetystatistics.h"
#include "card/cardmodel.h"
#include "card/sessionkeys.h"
#include "crypto/tlbrijndael.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string_view>

namespace {

struct Card {
    TLbRijndael Rin1{cmCBC, ks256}, Rinpas{cmCBC, ks256}, Lbrd{cmCBC, ks256};
    SessionKeys keys{{Rin1, Rinpas, Lbrd}, AsBytes(std::string_view("bench secret"))};
    QList<EntryRecord> records;

    explicit Card(int entries)
    {
        if (!keys.MakeSessionPassphrase() || !keys.MakeSessionKey())
            std::abort();
        records.reserve(entries);
        for (int i = 0; i < entries; ++i) {
            const QByteArray pw = "Pw" + QByteArray::number(i * 7919) + "xQ!";
            EntryRecord r;
            QStringList fields(EntryRecord::kFieldCount, QStringLiteral("----"));
            fields[Password] = keys.EncryptPassword(AsBytes(pw));
            fields[SubstituteWord] = QStringLiteral("Parola") + QString::number(i);
            fields[GroupNodeIndex] = QString::number(1 + i % 13);
            fields[StrengthValue] = QString::number(i * 37 % 100);
            fields[EntryIcon] = QStringLiteral("3");
            r.SetFields(fields);
            records.append(std::move(r));
        }
    }
    SafetyStatistics::Decrypt Decrypt()
    {
        return [this](const SessionKeys::ClearVisitor& visit) { keys.VisitClearPasswords(records, visit); };
    }
};

Card& CardOf(int entries)
{
    static Card card(entries);
    return card;
}

void BM_StatisticsOpen(benchmark::State& state)
{
    Card& c = CardOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        SafetyStatistics s(c.records, c.Decrypt());
        benchmark::DoNotOptimize(s.average);
    }
    state.counters["goal_ms"] = 100;
}

void BM_StatisticsSort(benchmark::State& state)
{
    Card& c = CardOf(static_cast<int>(state.range(0)));
    SafetyStatistics s(c.records, c.Decrypt());
    bool ascending = false;
    for (auto _ : state) {
        // Alternating the column and the direction, so every sort moves the rows.
        s.Sort(ascending ? SafetyStatistics::Column::Length : SafetyStatistics::Column::Value, ascending);
        ascending = !ascending;
        benchmark::DoNotOptimize(s.Rows().data());
    }
    state.counters["goal_ms"] = 50;
}

void BM_AnalyseOnePassword(benchmark::State& state)
{
    const QByteArray password("Zq9!aB{c\xE9" "xyz123<>\x80" "Aa", 20);
    for (auto _ : state) {
        const PasswordAnalysis a = PasswordAnalysis::Analyse(AsBytes(password));
        benchmark::DoNotOptimize(a.Length());
    }
    state.counters["goal_ms"] = 16.7;
}

} // namespace

BENCHMARK(BM_StatisticsOpen)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatisticsSort)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyseOnePassword)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
