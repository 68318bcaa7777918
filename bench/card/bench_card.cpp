// Card open and save beside the raw chained cipher over the same bytes, at the entry counts
// given (--entries=1000,10000,100000; 10,000 by default). Every pair is timed alternately,
// round by round, and the ratio is the median of the rounds' ratios. Also: the text parse and
// build alone, the damage checks, re-encryption of every password, the key rounds the card code
// spends at the default settings (reported apart: open and save above run one round), and the
// peak memory of a process that opens the card.
// The open is also timed cold: each run in a fresh process of its own (a child of this one),
// where every buffer is memory the process touches for the first time, beside the raw
// decryption of the same bytes in a fresh process, alternated run by run; cold and warm are
// printed side by side with their min/median/max.
//   bench_card --entries=1000,10000,100000[,1000000] [--cold-runs=11]
//   bench_card --entries=100000 --write-card=FILE; bench_card --cold=open|raw --card=FILE
#include "cardfixture.h"

#include "app/configfile.h"
#include "app/lockstate.h"
#include "app/mainsettings.h"
#include "app/settingssnapshot.h"
#include "app/viewsettings.h"
#include "benchsupport.h"
#include "card/cardtext.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

#include <sys/resource.h>

namespace {

constexpr int kGroups = 100;
const std::string_view kMasterKey = "Benchmark key";

// The key rounds of a fresh configuration, as the program computes them at start.
int DefaultKeyRounds()
{
    QTemporaryDir dir;
    ConfigFile config(dir.path());
    config.EnsureIniFile();
    SettingsSnapshot state;
    LockSettings lock;
    ViewSettings view;
    LoadSettings(config, state, lock, view);
    return state.KeyRounds;
}

void Line(const char* what, double seconds, const char* note = "")
{
    std::printf("  %-44s %10.3f ms  %s\n", what, seconds * 1e3, note);
}

// The ratio and its goal; `judged` false where the goal is not set (it is then only shown).
void Ratio(const char* what, const bench::Pair& p, double goal, bool judged = true)
{
    if (judged)
        std::printf("  %-44s %10.2fx     goal <= %.0fx: %s\n", what, p.ratio, goal, p.ratio <= goal ? "met" : "NOT MET");
    else
        std::printf("  %-44s %10.2fx     (goal <= %.0fx at 10,000 entries and more)\n", what, p.ratio, goal);
}

// The open of a card file in a process of its own: resident memory before, peak and resident
// after, in kilobytes, on one line.
int OpenOnly(const QString& path)
{
    CardComponents c;
    c.session.SetKeyRounds(1);
    const long before = bench::StatusKb("VmRSS");
    const CardOutcome o = c.session.Open(path, AsBytes(kMasterKey));
    if (!o.ok())
        return 1;
    std::printf("%ld %ld %ld %lld\n", before, bench::StatusKb("VmHWM"), bench::StatusKb("VmRSS"),
                static_cast<long long>(c.session.Card().records.size()));
    return 0;
}

// One cold run in this (fresh) process: "open" times the open of the card; "raw" reads the
// file into a fresh buffer and times the raw chained decryption of its body. Prints the
// milliseconds.
int ColdRun(const std::string& what, const QString& path)
{
    if (what == "open") {
        CardComponents c;
        c.session.SetKeyRounds(1);
        bool ok = false;
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        const double s = bench::Seconds([&] { ok = c.session.Open(path, AsBytes(kMasterKey)).ok(); });
        getrusage(RUSAGE_SELF, &after);
        if (!ok)
            return 1;
        std::printf("%.6f %ld\n", s * 1e3, after.ru_minflt - before.ru_minflt);
        return 0;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    SecureBytes body(static_cast<std::size_t>(file.size()));
    if (file.read(reinterpret_cast<char*>(body.data()), file.size()) != file.size())
        return 1;
    CardComponents c;
    const SecureBytes rawKey(32, 0x11);
    const double s = bench::Seconds([&] {
        c.rijndael1.SetupKey(rawKey.data(), 256);
        CardContainer::DecryptCardBody(c.rijndael1, std::span(body).subspan(CardContainer::kCheckBlockSize));
    });
    std::printf("%.6f\n", s * 1e3);
    return 0;
}

double ColdChild(const char* what, const QString& path)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--cold=") + QLatin1String(what), QStringLiteral("--card=") + path});
    if (!child.waitForFinished(300000) || child.exitCode() != 0)
        return -1;
    return child.readAllStandardOutput().trimmed().split(' ').value(0).toDouble();
}


int g_coldRuns = 11;

struct Memory {
    long before = 0, peak = 0, after = 0;
    bool ok = false;
};

Memory MeasureOpen(const QString& path)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--open-only=") + path});
    Memory m;
    if (!child.waitForFinished(120000) || child.exitCode() != 0)
        return m;
    const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
    if (parts.size() < 3)
        return m;
    m.before = parts[0].toLong();
    m.peak = parts[1].toLong();
    m.after = parts[2].toLong();
    m.ok = true;
    return m;
}

struct SizeFigures {
    int entries = 0;
    double textBytesPerEntry = 0;
    Memory memory;
};

SizeFigures RunSize(int entries)
{
    SizeFigures out;
    out.entries = entries;
    QTemporaryDir dir;
    CardComponents c;
    CardComponents reader; // the session that opens the card
    c.session.SetKeyRounds(1);
    reader.session.SetKeyRounds(1);
    c.session.Card() = MakeCard(c.keys, kGroups, entries);
    const CardModel& card = c.session.Card();
    const QString path = dir.filePath(QStringLiteral("bench.tlq"));
    if (!c.session.SaveAs(path, AsBytes(kMasterKey), CardCipher::Rijndael).ok()) {
        std::printf("%d entries: the card could not be written\n", entries);
        return out;
    }
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray fileBytes = file.readAll();
    const std::size_t bodySize = static_cast<std::size_t>(fileBytes.size()) - CardContainer::kCheckBlockSize;
    SecureBytes text;
    CardText::BuildCardPlaintext(card, c.keys.WrappedSessionKey, text);
    out.textBytesPerEntry = static_cast<double>(text.size()) / entries;

    std::printf("\n== %d entries, %d groups: card file %.2f MB (%.0f bytes of text per entry) ==\n", entries,
                kGroups, static_cast<double>(fileBytes.size()) / 1e6, out.textBytesPerEntry);

    const SecureBytes rawKey(32, 0x11);
    SecureBytes body(bodySize, 0x5A);
    auto rawDecrypt = [&] {
        c.rijndael1.SetupKey(rawKey.data(), 256);
        CardContainer::DecryptCardBody(c.rijndael1, body);
    };
    auto open = [&] {
        const CardOutcome o = reader.session.Open(path, AsBytes(kMasterKey));
        if (!o.ok() || o.damage.Found() || reader.session.Card().records.size() != entries)
            std::abort();
    };
    const double once = bench::Seconds(open);
    const bench::Pair opening = bench::Alternate(bench::RoundsFor(once), rawDecrypt, open);
    // Cold, in fresh processes, alternated with the warm open and the raw decryption in this one.
    std::vector<double> coldRaw, coldOpen, warmOpen, coldOverRaw, coldOverWarm;
    for (int i = 0; i < g_coldRuns; ++i) {
        const double raw = ColdChild("raw", path);
        const double cold = ColdChild("open", path);
        const double warm = bench::Seconds(open) * 1e3;
        if (raw <= 0 || cold <= 0) {
            std::printf("%d entries: a cold run failed\n", entries);
            break;
        }
        coldRaw.push_back(raw);
        coldOpen.push_back(cold);
        warmOpen.push_back(warm);
        coldOverRaw.push_back(cold / raw);
        coldOverWarm.push_back(cold / warm);
    }

    const QString rawPath = dir.filePath(QStringLiteral("raw.tlq"));
    auto rawEncryptWrite = [&] {
        c.rijndael1.SetupKey(rawKey.data(), 256);
        CardContainer::EncryptCardBody(c.rijndael1, body);
        if (!CardFile::WriteFileAtomically(rawPath, body))
            std::abort();
    };
    auto saveAs = [&] {
        if (!c.session.SaveAs(path, AsBytes(kMasterKey), CardCipher::Rijndael).ok())
            std::abort();
    };
    auto save = [&] {
        if (!c.session.Save().ok())
            std::abort();
    };
    const int saveRounds = bench::RoundsFor(bench::Seconds(saveAs));
    const bench::Pair savingAs = bench::Alternate(saveRounds, rawEncryptWrite, saveAs);
    const bench::Pair saving = bench::Alternate(saveRounds, rawEncryptWrite, save);

    // The steps alone, each beside the raw decryption for scale.
    auto parse = [&] {
        CardModel parsed;
        QString key;
        if (!CardText::ParseCardPlaintext(text, parsed, key))
            std::abort();
    };
    auto parseChecked = [&] {
        CardModel parsed;
        QString key;
        CardDamage damage;
        if (!CardText::ParseCardPlaintext(text, parsed, key, nullptr, &damage) || damage.Found())
            std::abort();
    };
    auto build = [&] {
        SecureBytes built;
        CardText::BuildCardPlaintext(card, c.keys.WrappedSessionKey, built);
    };
    const int stepRounds = bench::RoundsFor(bench::Seconds(parse));
    const bench::Pair parsing = bench::Alternate(stepRounds, rawDecrypt, parse);
    const bench::Pair checking = bench::Alternate(stepRounds, rawDecrypt, parseChecked);
    const bench::Pair building = bench::Alternate(stepRounds, rawDecrypt, build);

    CardModel plain = MakeCard(c.keys, kGroups, entries, false);
    std::vector<double> reencrypt;
    for (int i = 0; i < 7; ++i)
        reencrypt.push_back(bench::Seconds([&] {
            if (!c.keys.ReencryptPasswords(plain.records).ok)
                std::abort();
        }));

    Line("raw chained decryption (AES-256, 8 KiB pieces)", opening.yardstick);
    Line("open (read, check block, decrypt, parse, checks)", opening.subject);
    Line("  of which the text parse", parsing.subject);
    Line("  the text parse with the damage checks", checking.subject);
    // No goal: the open as a whole process is set beside a decryption of the same bytes by a
    // separate tool instead (see the README).
    std::printf("  %-44s %10.2fx\n", "open / raw decryption", opening.ratio);
    if (!coldOpen.empty()) {
        const bench::Spread r = bench::SpreadOf(coldRaw), co = bench::SpreadOf(coldOpen), w = bench::SpreadOf(warmOpen);
        std::printf("  %-44s %10s %10s %10s  (%zu runs, alternated)\n", "cold and warm, ms", "min", "median", "max",
                    coldOpen.size());
        std::printf("  %-44s %10.3f %10.3f %10.3f\n", "raw decryption, fresh process", r.min, r.median, r.max);
        std::printf("  %-44s %10.3f %10.3f %10.3f\n", "open, fresh process (cold)", co.min, co.median, co.max);
        std::printf("  %-44s %10.3f %10.3f %10.3f\n", "open, this process (warm)", w.min, w.median, w.max);
        const double overWarm = bench::Median(coldOverWarm), overRaw = bench::Median(coldOverRaw);
        const bool judged = entries >= 10000 && entries <= 100000;
        std::printf("  %-44s %10.2fx     goal <= 2x%s\n", "cold open / warm open", overWarm,
                    judged ? (overWarm <= 2 ? ": met" : ": NOT MET") : " (set at 10,000 and 100,000 entries)");
        std::printf("  %-44s %10.2fx\n", "cold open / raw decryption, fresh process", overRaw);
    }
    Line("raw chained encryption + atomic write", savingAs.yardstick);
    Line("save as (build, encrypt, atomic write)", savingAs.subject);
    Line("save (fresh session key, then as above)", saving.subject);
    Line("  of which the text build", building.subject);
    Ratio("save as / raw encryption + write", savingAs, entries >= 1000000 ? 3 : 5);
    Ratio("save / raw encryption + write", saving, entries >= 1000000 ? 3 : 5);
    const double reencryptMs = bench::Median(reencrypt) * 1e3;
    std::printf("  %-44s %10.3f ms  goal < 100 ms at 100,000 entries%s\n", "re-encryption of every password",
                reencryptMs, entries == 100000 ? (reencryptMs < 100 ? ": met" : ": NOT MET") : "");

    out.memory = MeasureOpen(path);
    return out;
}

void KeyRounds()
{
    CardComponents c;
    const int rounds = DefaultKeyRounds();
    const SecureBytes master = CardContainer::MasterPassphrase(AsBytes(kMasterKey));
    std::vector<double> times;
    for (int i = 0; i < 5; ++i)
        times.push_back(bench::Seconds([&] { CardContainer::DeriveCardKey(c.Lbr1, master, rounds); }));
    std::printf("\n== Key rounds at the default settings: %d, spent once per open and once per save ==\n", rounds);
    Line("key derivation as the card code runs it", bench::Median(times));
}

void PrintMemory(const std::vector<SizeFigures>& sizes)
{
    std::printf("\n== Memory of a process that opens the card (resident before, peak, resident after) ==\n");
    const SizeFigures* last = nullptr;
    for (const SizeFigures& s : sizes) {
        if (!s.memory.ok)
            continue;
        std::printf("  %7d entries: %7.1f MB before, %7.1f MB peak, %7.1f MB after; %6.0f bytes per entry held\n",
                    s.entries, s.memory.before / 1024.0, s.memory.peak / 1024.0, s.memory.after / 1024.0,
                    (s.memory.after - s.memory.before) * 1024.0 / s.entries);
        if (last) {
            const double perEntryPeak = (s.memory.peak - last->memory.peak) * 1024.0 / (s.entries - last->entries);
            const double perEntryHeld = (s.memory.after - last->memory.after) * 1024.0 / (s.entries - last->entries);
            std::printf("  growth from %d to %d entries: %.0f bytes per entry at the peak, %.0f held; the entry's "
                        "text is %.0f bytes (goal: held <= text + a small constant)\n",
                        last->entries, s.entries, perEntryPeak, perEntryHeld, s.textBytesPerEntry);
        }
        last = &s;
    }
}

} // namespace

int main(int argc, char** argv)
{
    SetUpSecretPool(); // as the program does at its start
    QCoreApplication app(argc, argv);
    const std::string openOnly = bench::TakeOption(argc, argv, "open-only");
    if (!openOnly.empty())
        return OpenOnly(QString::fromStdString(openOnly));
    const std::string cold = bench::TakeOption(argc, argv, "cold");
    const std::string card = bench::TakeOption(argc, argv, "card");
    if (!cold.empty())
        return ColdRun(cold, QString::fromStdString(card));
    if (const std::string runs = bench::TakeOption(argc, argv, "cold-runs"); !runs.empty())
        g_coldRuns = std::max(1, std::atoi(runs.c_str()));
    const std::string write = bench::TakeOption(argc, argv, "write-card");
    const std::vector<int> counts = bench::TakeEntryCounts(argc, argv, {10000});
    if (!write.empty()) {
        // The card of the first entry count, written for whole-process timings
        // (bench_card --cold=open --card=FILE).
        CardComponents c;
        c.session.SetKeyRounds(1);
        c.session.Card() = MakeCard(c.keys, kGroups, counts.front());
        return c.session.SaveAs(QString::fromStdString(write), AsBytes(kMasterKey), CardCipher::Rijndael).ok() ? 0 : 1;
    }
    std::vector<SizeFigures> sizes;
    for (int n : counts)
        sizes.push_back(RunSize(n));
    KeyRounds();
    PrintMemory(sizes);
    return 0;
}
