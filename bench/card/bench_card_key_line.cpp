// How the session-key check of an open fares, counted as the open dialog meets it:
//  1. sound cards: 1, 2, 3 and 16 typed passwords (printable ASCII) of every length 0-40, with
//     each cipher, opened as the open dialog opens them (the session's read of the file);
//  2. damaged key lines: one character of the session-key line of one of those cards changed
//     to another Base64 character (changes that leave the key's bytes as they were are counted
//     apart), each card opened as the open dialog opens it;
//  3. wrong keys on the cards that bear least: random session keys put to the key check alone.
// Each open is counted as refused, warned (opened once the user has been told) or silent;
// "marked" counts passwords marked damaged, "wrong pw" opened cards showing a password other
// than the one written.
//   bench_card_key_line [--changes=20000] [--tries=100000] [--seed=1]
#include "cardfixture.h"

#include "card/cardcontainer.h"
#include "crypto/randomsource.h"
#include "support/testrandomsources.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const std::string_view kKey = "Chiave di prova";

int Option(int argc, char** argv, const char* name, int fallback)
{
    const std::string prefix = std::string("--") + name + "=";
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0)
            return std::atoi(argv[i] + prefix.size());
    return fallback;
}

QByteArray Bytes(const SecureBytes& s) { return QByteArray(reinterpret_cast<const char*>(s.data()), qsizetype(s.size())); }

QByteArray Draw(RandomSource& random, int length, int from, int count)
{
    QByteArray out;
    for (int i = 0; i < length; ++i) {
        int b = from + static_cast<int>(random.Below(static_cast<std::uint32_t>(count)));
        out += static_cast<char>(b);
    }
    return out;
}

// Printable ASCII, as users type and generators make passwords.
QByteArray Typed(RandomSource& random, int length) { return Draw(random, length, 0x20, 95); }

// Text of all Windows-1252: printable ASCII and the upper half it defines.
QByteArray Windows1252Text(RandomSource& random, int length)
{
    QByteArray out;
    while (out.size() < length) {
        const int b = 0x20 + static_cast<int>(random.Below(224));
        if (b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D)
            continue;
        out += static_cast<char>(b);
    }
    return out;
}

struct Card {
    QList<QByteArray> passwords;
    CardModel model;
    QString keyLine;
    int cipher = 0;
};

struct Tally {
    qint64 cases = 0, refused = 0, warned = 0, silent = 0, marked = 0, wrong = 0, same = 0;
};

} // namespace

int main(int argc, char** argv)
{
    const int changes = Option(argc, argv, "changes", 20000);
    const int tries = Option(argc, argv, "tries", 100000);
    SeededRandomSource random(static_cast<std::uint64_t>(Option(argc, argv, "seed", 1)));
    QTemporaryDir dir;
    CardComponents c;
    c.session.SetKeyRounds(1);
    const QString path = dir.filePath(QStringLiteral("key.tlq"));
    const SecureBytes master = CardContainer::MasterPassphrase(AsBytes(kKey));

    auto make = [&](const QList<QByteArray>& passwords, int cipher) {
        Card card;
        card.passwords = passwords;
        card.cipher = cipher;
        if (!c.keys.MakeSessionKey())
            std::exit(1);
        card.keyLine = c.keys.WrappedSessionKey;
        card.model = MakeCard(c.keys, 2, static_cast<int>(passwords.size()), false);
        c.keys.LoadSessionKey();
        for (int i = 0; i < passwords.size(); ++i)
            card.model.records[i].SetField(Password, c.keys.Lbrd().EncryptText(AsBytes(passwords[i])));
        return card;
    };
    // Opens the card with the key line given as the open dialog does, and counts the outcome.
    auto open = [&](const Card& card, const QString& keyLine, Tally& tally) {
        SecureBytes bytes;
        QFile f(path);
        if (!CardFile::SealCard(card.model, keyLine, master, card.cipher, c.ciphers, 1, bytes).ok()
            || !f.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) != qint64(bytes.size())) {
            std::fprintf(stderr, "the card could not be written\n");
            std::exit(1);
        }
        f.close();
        ++tally.cases;
        StagedCard staged;
        const CardOutcome o = c.session.Read(path, AsBytes(kKey), staged);
        if (!o.ok()) {
            ++tally.refused;
            return;
        }
        ++(o.damage.Found() ? tally.warned : tally.silent);
        for (const CardDamage::Place& place : o.damage.places)
            tally.marked += place.password;
        c.session.Commit(std::move(staged));
        for (int i = 0; i < card.passwords.size(); ++i) {
            const std::optional<SecureBytes> clear = c.session.ClearPassword(i);
            if (clear && Bytes(*clear) != card.passwords[i]) {
                ++tally.wrong;
                return;
            }
        }
    };

    // 1. The table of sound cards.
    QList<Card> table;
    for (int cipher = 0; cipher < 3; ++cipher)
        for (const int count : {1, 2, 3, 16})
            for (int length = 0; length <= 40; ++length) {
                QList<QByteArray> passwords;
                for (int i = 0; i < count; ++i)
                    passwords.append(Typed(random, length));
                table.append(make(passwords, cipher));
            }
    Tally sound;
    for (const Card& card : table)
        open(card, card.keyLine, sound);
    std::printf("Sound cards (1, 2, 3, 16 typed passwords of every length 0-40, three ciphers)\n");
    std::printf("  %8s %8s %8s %8s %8s %8s\n", "cards", "refused", "warned", "silent", "marked", "wrong pw");
    std::printf("  %8lld %8lld %8lld %8lld %8lld %8lld\n\n", sound.cases, sound.refused, sound.warned, sound.silent,
                sound.marked, sound.wrong);

    // 2. Damaged key lines of those cards.
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    Tally damaged;
    while (damaged.cases < changes) {
        const Card& card = table[static_cast<qsizetype>(random.Below(static_cast<std::uint32_t>(table.size())))];
        const qsizetype at = static_cast<qsizetype>(random.Below(static_cast<std::uint32_t>(card.keyLine.size())));
        const QChar replacement = QLatin1Char(alphabet[random.Below(64)]);
        if (card.keyLine.at(at) == replacement)
            continue;
        QString line = card.keyLine;
        line[at] = replacement;
        if (QByteArray::fromBase64(line.toLatin1()) == QByteArray::fromBase64(card.keyLine.toLatin1())) {
            ++damaged.same; // the same key: not damage
            continue;
        }
        open(card, line, damaged);
    }
    std::printf("Damaged session-key lines (one character changed, cards of the table above)\n");
    std::printf("  %8s %8s %8s %8s %8s %8s %8s\n", "changes", "refused", "warned", "silent", "wrong pw", "1 in",
                "same key");
    std::printf("  %8lld %8lld %8lld %8lld %8lld %8s %8lld\n\n", damaged.cases, damaged.refused, damaged.warned,
                damaged.silent, damaged.wrong,
                damaged.warned + damaged.silent
                    ? std::to_string((damaged.cases) / (damaged.warned + damaged.silent)).c_str()
                    : "-",
                damaged.same);

    // 3. Wrong keys on the cards that bear least (the key check alone).
    struct Shape {
        const char* name;
        QList<QByteArray> passwords;
    };
    const Shape shapes[] = {
        {"one typed password of 15", {Typed(random, 15)}},
        {"one typed password of 31", {Typed(random, 31)}},
        {"one typed password of 14", {Typed(random, 14)}},
        {"two typed passwords of 15", {Typed(random, 15), Typed(random, 15)}},
        {"one Windows-1252 text of 15", {Windows1252Text(random, 15)}},
        {"one Windows-1252 text of 31", {Windows1252Text(random, 31)}},
        {"one password of 15 any bytes", {Draw(random, 15, 0, 256)}},
    };
    std::printf("Wrong session keys on the cards that bear least (%d random keys each, the key check)\n", tries);
    std::printf("  %-30s %8s %8s %8s %8s\n", "card", "sound", "refused", "warned", "silent");
    for (const Shape& shape : shapes) {
        const Card card = make(shape.passwords, 0);
        const SessionKeys::KeyCheck own = c.keys.CheckSessionKey(card.keyLine, card.model.records);
        const char* verdict = own.keyLength < 0 ? "refused" : (own.unproven || !own.damaged.isEmpty()) ? "warned"
                                                                                                       : "silent";
        Tally wrong;
        for (int t = 0; t < tries; ++t) {
            if (!c.keys.MakeSessionKey())
                return 1;
            const SessionKeys::KeyCheck check = c.keys.CheckSessionKey(c.keys.WrappedSessionKey, card.model.records);
            ++wrong.cases;
            if (check.keyLength < 0)
                ++wrong.refused;
            else if (check.unproven || !check.damaged.isEmpty())
                ++wrong.warned;
            else
                ++wrong.silent;
        }
        std::printf("  %-30s %8s %8lld %8lld %8lld\n", shape.name, verdict, wrong.refused, wrong.warned, wrong.silent);
    }
    return 0;
}
