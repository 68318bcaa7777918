// Quick search per keystroke at 10,000 and 100,000 entries, with and without the password
// fields (each decrypted into a wiped buffer), and the expiry count of a whole card.
// Goals: without passwords < 5 ms at 10,000 and < 16.7 ms (one 60 Hz frame) at 100,000; with
// passwords (as the tool-bar box runs it) < 50 ms at 10,000 and within one frame at 100,000; the
// expiry count of 100,000 entries within one frame. On a busy machine run it with
// --benchmark_repetitions=9 and read the minimum and the median. This times the search alone:
// what the user waits for after Enter in the search box (the result group shown and painted)
// is timed in the running program by bench_window_open --part=search.

#include "card/cardmodel.h"
#include "card/sessionkeys.h"
#include "crypto/tlbrijndael.h"
#include "workspace/cardsearch.h"
#include "workspace/expirycount.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string_view>

namespace {

struct Card {
    TLbRijndael Rin1{cmCBC, ks256}, Rinpas{cmCBC, ks256}, Lbrd{cmCBC, ks256};
    SessionKeys keys{{Rin1, Rinpas, Lbrd}, AsBytes(std::string_view("bench secret"))};
    CardModel card;

    explicit Card(int entries)
    {
        if (!keys.MakeSessionPassphrase() || !keys.MakeSessionKey())
            std::abort();
        card.groups = GroupModel::NewCard();
        const QDate base(2024, 1, 1);
        card.records.reserve(entries);
        for (int i = 0; i < entries; ++i) {
            const QString n = QString::number(i);
            const QByteArray pw = "Pw" + QByteArray::number(i * 7919) + "xQ!";
            EntryRecord r;
            r.GroupTag = QStringLiteral(" ");
            const QDate expiry = base.addDays(i % 400);
            r.SetFields({QStringLiteral("Servizio numero ") + n, QStringLiteral("https://sito") + n + QStringLiteral(".example.com"),
                         QStringLiteral("utente") + n + QStringLiteral("@posta.example"), keys.EncryptPassword(AsBytes(pw)),
                         QStringLiteral("Parola") + n, QString::number(1 + i % 13), QStringLiteral("Internet"),
                         EntryRecord::FormatStamp(base, QTime(10, 11, 12)), QStringLiteral("62"), QStringLiteral("3"),
                         QStringLiteral("MEDIA"), QStringLiteral("Dizionario Italiano"), QStringLiteral("7.75"),
                         QStringLiteral("0"), EntryRecord::FormatStamp(expiry, QTime(10, 11, 12)),
                         QStringLiteral("----"), QString(), i % 10 == 0 ? QStringLiteral("N") : QStringLiteral("S"),
                         QStringLiteral("----"), QStringLiteral("----")});
            card.records.append(std::move(r));
        }
        card.groups.RebuildListIndex(card.records);
    }
};

Card& CardOf(int entries)
{
    static Card small(10000);
    static Card large(100000);
    return entries == 10000 ? small : large;
}

// A keystroke's text that few entries hold, so every field of almost every record is read.
void BM_QuickSearch(benchmark::State& state, bool passwords)
{
    Card& c = CardOf(static_cast<int>(state.range(0)));
    SearchQuery q = CardSearch::QuickQuery(QStringLiteral("SITO9999."));
    q.fields.password = passwords;
    int hits = 0;
    for (auto _ : state) {
        const SearchOutcome out = CardSearch::Run(c.card, c.keys, q);
        hits = static_cast<int>(out.hits.size());
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = hits;
    state.counters["goal_ms"] = state.range(0) == 10000 ? (passwords ? 50.0 : 5.0) : 16.7;
}

void BM_CountExpiries(benchmark::State& state)
{
    Card& c = CardOf(static_cast<int>(state.range(0)));
    const QDate today(2024, 6, 15);
    for (auto _ : state) {
        const ExpiryCounts n = ExpiryCount::Count(c.card.records, today);
        benchmark::DoNotOptimize(n);
    }
    state.counters["goal_ms"] = 16.7;
}

} // namespace

BENCHMARK_CAPTURE(BM_QuickSearch, without_passwords, false)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
// Runs alternate with the search without passwords when repeated, so a busy moment slows both.
BENCHMARK_CAPTURE(BM_QuickSearch, with_passwords, true)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountExpiries)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
