// How often damage inside a card goes unnoticed. A card of 12 groups and 60 entries is sealed
// with each cipher; then single bits are flipped at random places of the sealed body (after
// the 32-byte check block), the last bytes are cut and bytes are appended. Each damaged file
// is opened and counted as refused, opened with the damage named (the open dialog then asks
// the user), or opened as if nothing were wrong. The card format has no checksum, so the last
// share cannot reach zero; it is what the reader's checks leave.
//   bench_card_damage [--flips=300] [--seed=1]
#include "cardfixture.h"

#include "card/cardcontainer.h"
#include "card/cardtext.h"
#include "crypto/randomsource.h"
#include "support/testrandomsources.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const std::string_view kKey = "Chiave di prova";

struct Tally {
    int refused = 0, named = 0, silent = 0;
    void Count(const CardOutcome& o)
    {
        if (!o.ok())
            ++refused;
        else if (o.damage.Found())
            ++named;
        else
            ++silent;
    }
    int Total() const { return refused + named + silent; }
};

void Print(const char* cipher, const char* what, const Tally& t)
{
    std::printf("  %-10s %-28s %5d %9d %8d %8d  %6.2f%%\n", cipher, what, t.Total(), t.refused, t.named, t.silent,
                t.Total() ? 100.0 * t.silent / t.Total() : 0.0);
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

} // namespace

int main(int argc, char** argv)
{
    const int flips = Option(argc, argv, "flips", 300);
    SeededRandomSource random(static_cast<std::uint64_t>(Option(argc, argv, "seed", 1)));
    CardComponents c;
    const CardModel card = MakeCard(c.keys, 12, 60);
    SecureBytes text;
    if (!CardText::BuildCardPlaintext(card, c.keys.WrappedSessionKey, text)) {
        std::fprintf(stderr, "the card text could not be built\n");
        return 1;
    }
    const SecureBytes keyBlock = CardContainer::DeriveCardKey(c.Lbr1, CardContainer::MasterPassphrase(AsBytes(kKey)), 1);
    auto open = [&](const QByteArray& bytes) {
        CardModel model;
        QString key;
        int cipher = -1;
        return CardFile::UnsealCard(AsBytes(bytes), AsBytes(kKey), c.ciphers, 1, model, key, cipher);
    };

    std::printf("Damaged cards (12 groups, 60 entries, %lld bytes of text)\n", static_cast<long long>(text.size()));
    std::printf("  %-10s %-28s %5s %9s %8s %8s  %7s\n", "cipher", "damage", "cases", "refused", "named", "silent",
                "silent");
    const char* names[] = {"Rijndael", "Twofish", "Blowfish"};
    Tally all;
    for (int cipher = 0; cipher < 3; ++cipher) {
        const QByteArray good = [&] {
            const SecureBytes sealed = CardContainer::Seal(c.ciphers, cipher, keyBlock, SecureBytes(text));
            return QByteArray(reinterpret_cast<const char*>(sealed.data()), static_cast<qsizetype>(sealed.size()));
        }();
        if (!open(good).ok() || open(good).damage.Found()) {
            std::fprintf(stderr, "the sound card does not open as sound\n");
            return 1;
        }
        Tally flipped, cut, appended;
        for (int i = 0; i < flips; ++i) {
            QByteArray bytes = good;
            const qsizetype at = 32 + static_cast<qsizetype>(random.Below(static_cast<std::uint32_t>(good.size() - 32)));
            bytes[at] = static_cast<char>(bytes[at] ^ (1 << random.Below(8)));
            flipped.Count(open(bytes));
        }
        for (int n = 1; n <= 16; ++n) {
            cut.Count(open(good.left(good.size() - n)));
            QByteArray extra(n, '\0');
            random.Fill(reinterpret_cast<std::uint8_t*>(extra.data()), static_cast<std::size_t>(n));
            appended.Count(open(good + extra));
        }
        Print(names[cipher], "one bit flipped in the body", flipped);
        Print(names[cipher], "last 1-16 bytes cut", cut);
        Print(names[cipher], "1-16 random bytes appended", appended);
        all.refused += flipped.refused;
        all.named += flipped.named;
        all.silent += flipped.silent;
    }
    Print("all", "one bit flipped in the body", all);
    return 0;
}
