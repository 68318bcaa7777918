// How a damaged card fares when it is opened the way the open dialog opens it (the session's
// read of the file). A card of 12 groups is saved with each cipher; then single bits are
// flipped at random places of the body (after the 32-byte check block), the last bytes are
// cut and bytes are appended. Each damaged file is counted as refused, opened with the damage
// named (the open dialog then asks the user), or opened silently (as if nothing were wrong).
// The card format has no checksum, so the silent share cannot reach zero; it is what the
// reader's checks leave. "wrong pw" counts the cases where a password decrypted to another
// password, named or not.
//   bench_card_damage [--flips=300] [--entries=200] [--seed=1]
#include "cardfixture.h"

#include "crypto/randomsource.h"
#include "support/testrandomsources.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const std::string_view kKey = "Chiave di prova";

struct Tally {
    int refused = 0, named = 0, silent = 0, wrongPassword = 0;
    int Total() const { return refused + named + silent; }
    void Add(const Tally& t)
    {
        refused += t.refused;
        named += t.named;
        silent += t.silent;
        wrongPassword += t.wrongPassword;
    }
};

void Print(const char* cipher, const char* what, const Tally& t)
{
    std::printf("  %-10s %-28s %5d %8d %7d %7d %7.2f%% %8d\n", cipher, what, t.Total(), t.refused, t.named, t.silent,
                t.Total() ? 100.0 * t.silent / t.Total() : 0.0, t.wrongPassword);
}

int Option(int argc, char** argv, const char* name, int fallback)
{
    const std::string prefix = std::string("--") + name + "=";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0)
            return std::atoi(argv[i] + prefix.size());
    }
    return fallback;
}

bool Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The number n of MakeCard's entry n when its identifier and site both say so; -1 otherwise.
int EntryNumber(const EntryRecord& r)
{
    const QString id = r.Field(Identifier);
    const int n = id.mid(6).toInt();
    return id == QStringLiteral("Entry %1").arg(n)
                   && r.Field(Site) == QStringLiteral("https://site%1.example/login").arg(n)
               ? n
               : -1;
}

} // namespace

int main(int argc, char** argv)
{
    const int flips = Option(argc, argv, "flips", 300);
    const int entries = Option(argc, argv, "entries", 200);
    SeededRandomSource random(static_cast<std::uint64_t>(Option(argc, argv, "seed", 1)));
    QTemporaryDir dir;
    CardComponents c;
    c.session.SetKeyRounds(1);
    const QString path = dir.filePath(QStringLiteral("damaged.tlq"));

    // Opens the file as the open dialog does and counts the outcome.
    auto open = [&](const QByteArray& bytes, Tally& tally) {
        if (!Write(path, bytes)) {
            std::fprintf(stderr, "the damaged card could not be written\n");
            std::exit(1);
        }
        StagedCard staged;
        const CardOutcome o = c.session.Read(path, AsBytes(kKey), staged);
        if (!o.ok()) {
            ++tally.refused;
            return;
        }
        ++(o.damage.Found() ? tally.named : tally.silent);
        c.session.Commit(std::move(staged));
        const CardModel& read = c.session.Card();
        for (int i = 0; i < read.records.size(); ++i) {
            const int n = EntryNumber(read.records[i]);
            if (n < 0)
                continue;
            if (const std::optional<SecureBytes> clear = c.session.ClearPassword(i)) {
                const QByteArray expected = ClearPassword(n).toLatin1();
                if (clear->size() != static_cast<std::size_t>(expected.size())
                    || std::memcmp(clear->data(), expected.data(), clear->size()) != 0) {
                    ++tally.wrongPassword;
                    return;
                }
            }
        }
    };

    std::printf("Damaged cards opened as the open dialog opens them (12 groups, %d entries)\n", entries);
    std::printf("  %-10s %-28s %5s %8s %7s %7s %8s %8s\n", "cipher", "damage", "cases", "refused", "named", "silent",
                "silent", "wrong pw");
    const char* names[] = {"Rijndael", "Twofish", "Blowfish"};
    Tally all;
    for (int cipher = 0; cipher < 3; ++cipher) {
        c.session.New(GroupModel());
        c.session.Card() = MakeCard(c.keys, 12, entries);
        if (!c.session.SaveAs(path, AsBytes(kKey), CardCipherFromNumber(cipher)).ok()) {
            std::fprintf(stderr, "the card could not be saved\n");
            return 1;
        }
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return 1;
        const QByteArray good = f.readAll();
        f.close();
        Tally sound;
        open(good, sound);
        if (sound.named + sound.refused + sound.wrongPassword != 0) {
            std::fprintf(stderr, "the sound card does not open as sound\n");
            return 1;
        }
        Tally flipped, cut, appended;
        for (int i = 0; i < flips; ++i) {
            QByteArray bytes = good;
            const qsizetype at = 32 + static_cast<qsizetype>(random.Below(static_cast<std::uint32_t>(good.size() - 32)));
            bytes[at] = static_cast<char>(bytes[at] ^ (1 << random.Below(8)));
            open(bytes, flipped);
        }
        for (int n = 1; n <= 16; ++n) {
            open(good.left(good.size() - n), cut);
            QByteArray extra(n, '\0');
            random.Fill(reinterpret_cast<std::uint8_t*>(extra.data()), static_cast<std::size_t>(n));
            open(good + extra, appended);
        }
        Print(names[cipher], "one bit flipped in the body", flipped);
        Print(names[cipher], "last 1-16 bytes cut", cut);
        Print(names[cipher], "1-16 random bytes appended", appended);
        all.Add(flipped);
    }
    Print("all", "one bit flipped in the body", all);
    return 0;
}
