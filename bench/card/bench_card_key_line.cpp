// How the session-key check of an open fares, counted as the open dialog meets it:
//  1. sound cards: 1, 2, 3 and 16 typed passwords (printable ASCII) of every length 0-40, with
//     each cipher, opened as the open dialog opens them (the session's read of the file);
//  2. cards this program wrote: 1, 2, 3 and 16 passwords of every length 0-40, with each cipher,
//     for each kind of password (typed ASCII, typed on an Italian keyboard, any Windows-1252
//     character, random bytes), written as a new card saved under a name (the entry editor's
//     passwords, the save's renewed session key and tags) and opened;
//  3. the same table written by another writer (no tags): each card opened, then, once the user
//     has agreed to open it, saved by the program and opened again; "as untagged" counts the
//     cards whose verdict differs from the one their passwords bear without tags being read;
//     Then the shapes users met, many cards of each (--cards): one password of 15 or 31
//     characters typed on an Italian keyboard, of any Windows-1252 character or of random bytes,
//     written by this program (saved under a name, then saved) and by another writer (opened,
//     then saved by the program);
//  4. damaged key lines: one character of the session-key line of one of the cards of 1 and of
//     2 changed to another Base64 character (changes that leave the key's bytes as they were are
//     counted apart), each card opened as the open dialog opens it;
//  5. wrong keys on the cards that bear least, another writer's and this program's: random
//     session keys put to the key check alone.
// Each open is counted as refused, warned (opened once the user has been told) or silent;
// "marked" counts passwords marked damaged, "wrong pw" opened cards showing a password other
// than the one written.
//   bench_card_key_line [--changes=20000] [--tries=100000] [--cards=60] [--seed=1]
#include "cardfixture.h"
#include "passworddraws.h"

#include "card/cardcontainer.h"
#include "card/keyevidence.h"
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

// Printable ASCII, as users type and generators make passwords.
QByteArray Typed(RandomSource& random, int length) { return DrawPassword(random, PasswordKind::TypedAscii, length); }

struct Card {
    QList<QByteArray> passwords;
    CardModel model;
    QString keyLine;
    int cipher = 0;
};

struct Tally {
    qint64 cases = 0, refused = 0, warned = 0, silent = 0, marked = 0, wrong = 0, same = 0;
    void Add(const Tally& t)
    {
        cases += t.cases;
        refused += t.refused;
        warned += t.warned;
        silent += t.silent;
        marked += t.marked;
        wrong += t.wrong;
        same += t.same;
    }
};

void PrintOpens(const char* what, const Tally& t)
{
    std::printf("  %-22s %8lld %8lld %8lld %8lld %8lld %8lld\n", what, t.cases, t.refused, t.warned, t.silent, t.marked,
                t.wrong);
}

} // namespace

int main(int argc, char** argv)
{
    const int changes = Option(argc, argv, "changes", 20000);
    const int tries = Option(argc, argv, "tries", 100000);
    const int shapeCards = Option(argc, argv, "cards", 60);
    SeededRandomSource random(static_cast<std::uint64_t>(Option(argc, argv, "seed", 1)));
    QTemporaryDir dir;
    CardComponents c;
    c.session.SetKeyRounds(1);
    const QString path = dir.filePath(QStringLiteral("key.tlq"));
    const SecureBytes master = CardContainer::MasterPassphrase(AsBytes(kKey));

    // Another writer's card: its passwords encrypted straight under a fresh session key (their
    // seed blocks random past the counter readings: no tag).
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
    // The passwords as this program's entry editor encrypts them, under a fresh session key.
    auto makeOwn = [&](const QList<QByteArray>& passwords) {
        Card card;
        card.passwords = passwords;
        if (!c.keys.MakeSessionKey())
            std::exit(1);
        card.keyLine = c.keys.WrappedSessionKey;
        card.model = MakeCard(c.keys, 2, static_cast<int>(passwords.size()), false);
        for (int i = 0; i < passwords.size(); ++i)
            card.model.records[i].SetField(Password, c.keys.EncryptPassword(AsBytes(passwords[i])));
        return card;
    };
    // This program's card: a new card with the entry editor's passwords saved under a name (the
    // file is at `path`); the card as written.
    auto writeOwn = [&](const QList<QByteArray>& passwords, int cipher) {
        c.session.New(GroupModel());
        Card card = makeOwn(passwords);
        card.cipher = cipher;
        c.session.Card() = card.model;
        if (!c.session.SaveAs(path, AsBytes(kKey), CardCipherFromNumber(cipher)).ok()) {
            std::fprintf(stderr, "the card could not be saved\n");
            std::exit(1);
        }
        card.model = c.session.Card();
        card.keyLine = c.keys.WrappedSessionKey;
        return card;
    };
    auto seal = [&](const Card& card, const QString& keyLine) {
        SecureBytes bytes;
        QFile f(path);
        if (!CardFile::SealCard(card.model, keyLine, master, card.cipher, c.ciphers, 1, bytes).ok()
            || !f.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) != qint64(bytes.size())) {
            std::fprintf(stderr, "the card could not be written\n");
            std::exit(1);
        }
    };
    // Reads the file as the open dialog does and counts the outcome; a card that opens is left
    // open (as once the user has agreed). False when it was refused.
    auto read = [&](const QList<QByteArray>& passwords, Tally& tally) {
        ++tally.cases;
        StagedCard staged;
        const CardOutcome o = c.session.Read(path, AsBytes(kKey), staged);
        if (!o.ok()) {
            ++tally.refused;
            return false;
        }
        ++(o.damage.Found() ? tally.warned : tally.silent);
        for (const CardDamage::Place& place : o.damage.places)
            tally.marked += place.password;
        c.session.Commit(std::move(staged));
        for (int i = 0; i < passwords.size(); ++i) {
            const std::optional<SecureBytes> clear = c.session.ClearPassword(i);
            if (clear && Bytes(*clear) != passwords[i]) {
                ++tally.wrong;
                break;
            }
        }
        return true;
    };
    // Opens the card with the key line given as the open dialog does, and counts the outcome.
    auto open = [&](const Card& card, const QString& keyLine, Tally& tally) {
        seal(card, keyLine);
        read(card.passwords, tally);
    };
    auto header = [] {
        std::printf("  %-22s %8s %8s %8s %8s %8s %8s\n", "", "cards", "refused", "warned", "silent", "marked", "wrong pw");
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
    std::printf("Sound cards of another writer (1, 2, 3, 16 typed passwords of every length 0-40, three ciphers)\n");
    header();
    PrintOpens("typed ASCII", sound);
    std::printf("\n");

    // 2. Cards this program wrote, and 3. the same table from another writer, before and after
    // the program saved it.
    QList<Card> own;
    Tally ownAll, firstAll, savedAll;
    Tally ownBy[4], firstBy[4], savedBy[4];
    qint64 changedVerdicts = 0;
    for (std::size_t k = 0; k < kPasswordKinds.size(); ++k) {
        const PasswordKind kind = kPasswordKinds[k];
        for (int cipher = 0; cipher < 3; ++cipher)
            for (const int count : {1, 2, 3, 16})
                for (int length = 0; length <= 40; ++length) {
                    QList<QByteArray> passwords;
                    for (int i = 0; i < count; ++i)
                        passwords.append(DrawPassword(random, kind, length));
                    const Card mine = writeOwn(passwords, cipher);
                    read(passwords, ownBy[k]);
                    if (count <= 2)
                        own.append(mine);

                    QList<QByteArray> others;
                    for (int i = 0; i < count; ++i)
                        others.append(DrawPassword(random, kind, length));
                    const Card theirs = make(others, cipher);
                    const SessionKeys::KeyCheck check = c.keys.CheckSessionKey(theirs.keyLine, theirs.model.records);
                    changedVerdicts += KeyEvidence::Judge(check.tried, check.evidenceBits)
                                       != KeyEvidence::Judge(check.tried, check.otherWriterBits);
                    seal(theirs, theirs.keyLine);
                    if (!read(others, firstBy[k]))
                        continue;
                    if (!c.session.Save().ok()) {
                        std::fprintf(stderr, "the card could not be saved\n");
                        return 1;
                    }
                    read(others, savedBy[k]);
                }
        ownAll.Add(ownBy[k]);
        firstAll.Add(firstBy[k]);
        savedAll.Add(savedBy[k]);
    }
    std::printf("Cards this program wrote (a new card saved under a name: 1, 2, 3, 16 passwords of every length "
                "0-40, three ciphers)\n");
    header();
    for (std::size_t k = 0; k < kPasswordKinds.size(); ++k)
        PrintOpens(PasswordKindName(kPasswordKinds[k]), ownBy[k]);
    PrintOpens("all", ownAll);
    std::printf("\nThe same table from another writer (no tags), opened first\n");
    header();
    for (std::size_t k = 0; k < kPasswordKinds.size(); ++k)
        PrintOpens(PasswordKindName(kPasswordKinds[k]), firstBy[k]);
    PrintOpens("all", firstAll);
    std::printf("  verdicts that differ from the one the passwords bear without tags read: %lld\n", changedVerdicts);
    std::printf("\n... and again once the program saved those that opened\n");
    header();
    for (std::size_t k = 0; k < kPasswordKinds.size(); ++k)
        PrintOpens(PasswordKindName(kPasswordKinds[k]), savedBy[k]);
    PrintOpens("all", savedAll);
    std::printf("\n");

    // The shapes users met, many cards of each: one password of 15 or 31 characters, written
    // by this program (saved under a name, then saved again) and by another writer (opened, then
    // saved by the program and opened again).
    std::printf("One password a card, %d cards of each: opens warned (or refused) of all opens\n", shapeCards);
    std::printf("  %-34s %14s %14s %14s %14s\n", "password", "own, Save As", "own, Save", "other, first",
                "other, saved");
    const struct {
        const char* name;
        PasswordKind kind;
        int length;
    } met[] = {
        {"typed Italian of 15", PasswordKind::TypedItalian, 15},
        {"any Windows-1252 of 15", PasswordKind::Windows1252, 15},
        {"any Windows-1252 of 31", PasswordKind::Windows1252, 31},
        {"random bytes of 15", PasswordKind::AnyBytes, 15},
    };
    auto told = [](const Tally& t) { return std::to_string(t.refused + t.warned) + "/" + std::to_string(t.cases); };
    for (const auto& shape : met) {
        Tally saveAs, save, first, saved;
        for (int n = 0; n < shapeCards; ++n) {
            const QList<QByteArray> passwords = {DrawPassword(random, shape.kind, shape.length)};
            writeOwn(passwords, n % 3);
            if (read(passwords, saveAs)) {
                c.session.MarkModified();
                if (!c.session.Save().ok())
                    return 1;
                read(passwords, save);
            }
            const Card theirs = make(passwords, n % 3);
            seal(theirs, theirs.keyLine);
            if (read(passwords, first)) {
                if (!c.session.Save().ok())
                    return 1;
                read(passwords, saved);
            }
        }
        std::printf("  %-34s %14s %14s %14s %14s\n", shape.name, told(saveAs).c_str(), told(save).c_str(),
                    told(first).c_str(), told(saved).c_str());
    }
    std::printf("\n");

    // 4. Damaged key lines of another writer's cards (the first table) and of this program's
    // cards of one and two passwords (all kinds).
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::printf("Damaged session-key lines (one character changed)\n");
    std::printf("  %-22s %8s %8s %8s %8s %8s %8s %8s\n", "cards", "changes", "refused", "warned", "silent", "wrong pw",
                "1 in", "same key");
    for (const auto& [name, cards] : {std::pair<const char*, const QList<Card>*>{"another writer's", &table},
                                      std::pair<const char*, const QList<Card>*>{"this program's", &own}}) {
        Tally damaged;
        while (damaged.cases < changes) {
            const Card& card = (*cards)[static_cast<qsizetype>(random.Below(static_cast<std::uint32_t>(cards->size())))];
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
        std::printf("  %-22s %8lld %8lld %8lld %8lld %8lld %8s %8lld\n", name, damaged.cases, damaged.refused,
                    damaged.warned, damaged.silent, damaged.wrong,
                    damaged.warned + damaged.silent
                        ? std::to_string((damaged.cases) / (damaged.warned + damaged.silent)).c_str()
                        : "-",
                    damaged.same);
    }
    std::printf("\n");

    // 5. Wrong keys on the cards that bear least (the key check alone).
    struct Shape {
        const char* name;
        QList<QByteArray> passwords;
    };
    const Shape shapes[] = {
        {"one typed password of 15", {Typed(random, 15)}},
        {"one typed password of 31", {Typed(random, 31)}},
        {"one typed password of 14", {Typed(random, 14)}},
        {"two typed passwords of 15", {Typed(random, 15), Typed(random, 15)}},
        {"one Italian typed of 15", {DrawPassword(random, PasswordKind::TypedItalian, 15)}},
        {"one Windows-1252 text of 15", {DrawPassword(random, PasswordKind::Windows1252, 15)}},
        {"one Windows-1252 text of 31", {DrawPassword(random, PasswordKind::Windows1252, 31)}},
        {"one password of 15 any bytes", {DrawPassword(random, PasswordKind::AnyBytes, 15)}},
    };
    std::printf("Wrong session keys on the cards that bear least (%d random keys each, the key check)\n", tries);
    std::printf("  %-16s %-30s %8s %8s %8s %8s\n", "writer", "card", "sound", "refused", "warned", "silent");
    for (const bool tagged : {false, true}) {
        for (const Shape& shape : shapes) {
            const Card card = tagged ? makeOwn(shape.passwords) : make(shape.passwords, 0);
            const SessionKeys::KeyCheck held = c.keys.CheckSessionKey(card.keyLine, card.model.records);
            const char* verdict = held.keyLength < 0                           ? "refused"
                                  : (held.unproven || !held.damaged.isEmpty()) ? "warned"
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
            std::printf("  %-16s %-30s %8s %8lld %8lld %8lld\n", tagged ? "this program" : "another writer",
                        shape.name, verdict, wrong.refused, wrong.warned, wrong.silent);
        }
    }
    return 0;
}
