#pragma once

#include "crypto/securebytes.h"

#include <QtGlobal>

// What the stored passwords of a card say of the session key they are decrypted with.
//
// Every writer ends a password's cipher text with a final block of zeros between its clear
// bytes and their count, and passwords are text. Under a wrong session key every block of every
// password decrypts to random bytes: the final block shows a count (at most 15) and the zeros
// after the clear bytes only by chance (1 in 2^(8 (16 - count))), and the clear bytes then fall
// where random bytes fall, not where a password's characters do.
//
// Each password that decrypts to a sound final block bears
//     bits = log2(P(its count | sound key) * 2^(8 (16 - count)))      (the final block)
//          + log2(P(its clear bytes | a password) * 256^length)        (its clear bytes)
// the logarithm of how much likelier its shape is under the sound key than under a wrong one.
// P(count) leans to the counts that bear the fewest zeros: 1/2 for 15, 1/4 for 14, 1/8 for 13
// and 1/104 for each of the others (whose zeros bear 32 bits and more anyway). P(clear bytes)
// is a mixture over which kinds of characters the password draws from: digits, lower-case,
// upper-case letters, the other printable ASCII characters, the upper half Windows-1252 defines,
// and the other bytes (control bytes, DEL and the five undefined ones); a password drawing from
// kinds K takes each byte from them uniformly, and any byte at all with chance 1/16, so no byte
// value is ever impossible. A password of random bytes bears few bits or a few less than none;
// a password of text bears about 1.4 bits a character (printable ASCII) up to 4.6 (digits).
//
// The seed block before a password's blocks bears its writer's mark too: a writer of the format
// puts two readings of a millisecond counter's low byte in its first two bytes, which are then
// equal or one apart (under a wrong key: 2 times in 256). A writer that puts anything else
// there is allowed with chance 1/16, so a password adds
//     log2((15/16) 128 + 1/16) = 6.9 bits when its seed shows the mark, log2(1/16) = -4 when not.
//
// A password that does not decrypt to a sound final block is impossible under the sound key
// unless its field is damaged, which a card allows with chance d = 1/256: it adds
// log2(d) = -8 bits, and one that decrypts adds log2((1 - d) 2^bits + d).
//
// This program's writer also keeps a tag in every password's seed block (PasswordTag): 48 bits
// over the seed and the clear bytes, keyed by the session key, which a wrong key matches once
// in 2^48, as another writer's random bytes there do. Whether a card comes from a writer that
// tags is not known before its passwords are read, so the card's likelihood ratio is the mixture
//     2^total = w * (product of the tagged shares) + (1 - w) * (product of the shares above)
// with w = 2^kTaggingWriterBits, the chance given beforehand to a tagging writer. On another
// writer's card a tag holds as seldom as under a wrong key, so the shares above stand as they
// are for it (and the second product is the whole total before tags were read). Under a tagging
// writer a
// password is intact (1 - d): its shape as above and its tag holds; or damaged (d): half the
// time its final block is garbled (it then looks as it does under a wrong key), half the time
// only its seed or clear bytes are (its shape as above, its tag fails). A password so adds to
// the tagged product
//     (1 - d) 2^(bits + 48) + d/2 + d/2 2^bits    when its tag holds,
//     d/2 + d/2 2^bits                            when its final block is sound and its tag fails,
//     d/2                                         when its final block is not sound.
// A card of this writer's gains about 32 bits with its first password and 48 with each other
// one; a card of another writer's bears log2(1 - 2^-16) (0.00002) bits less than without tags.
// When the tagged product is the likelier part of the mixture (a card of this writer's), a
// password whose tag fails is damaged, as one whose final block is not sound is.
//
// Every share, tagged or not, has the expected value 1 under a wrong key, and a wrong key
// decrypts each password independently of the others: the expected value of 2^total under a
// wrong key is 1, so a wrong key reaches a total of t bits with a chance of at most 2^-t,
// whatever the card holds:
//  - kSoundBits (20) and more: the key is sound (a wrong key: less than one in a million);
//  - kUnprovenBits (8) up to kSoundBits: unproven, the card opens once the user has been told;
//  - less: the key is refused.
// A card with no password to try bears nothing and its key is taken as sound: no password can
// be read wrongly under it, and its next save writes a new one.
class KeyEvidence {
public:
    static constexpr double kSoundBits = 20.0;
    static constexpr double kUnprovenBits = 8.0;
    // log2 of the chance that one password field of a sound card is damaged.
    static constexpr double kDamagedFieldBits = -8.0;
    // The bits of a password's tag, and log2 of the chance given beforehand to a card of a
    // writer that tags.
    static constexpr double kTagBits = 48.0;
    static constexpr double kTaggingWriterBits = -16.0;

    // The bits of a password whose final block is sound, from its clear bytes and the first
    // two bytes of its seed block (decrypted). Where the final block and the seed bear 24 bits
    // or more, the clear bytes are weighed by a lower bound of TextBits (its largest term, or
    // from 40 bits on the term for every kind of byte), which spares the look at most bytes.
    static double PasswordBits(ByteView clear, std::uint8_t seed0, std::uint8_t seed1);
    static double SeedBits(std::uint8_t seed0, std::uint8_t seed1);
    // The two parts: the final block's count and zeros, and the clear bytes.
    static double CountBits(std::size_t count);
    static double TextBits(ByteView clear);

    // What one tried password adds to the product of another writer's card.
    static double SoundShare(double passwordBits);
    static constexpr double DamagedShare() { return kDamagedFieldBits; }
    // What it adds to the product of a tagging writer's card: a sound final block with its tag
    // holding or not, and a final block that is not sound.
    static double TaggedShare(double passwordBits, bool tagHolds);
    static constexpr double TaggedDamagedShare() { return kDamagedFieldBits - 1; }

    // The passwords of one card weighed under both kinds of writer.
    class Sum {
    public:
        void AddSound(double passwordBits, bool tagHolds);
        void AddDamaged();
        void Add(const Sum& other);
        // The card's total: the logarithm of the mixture.
        double Bits() const;
        // What the passwords bear as another writer's card (the total before tags were read).
        double OtherWriterBits() const { return other_; }
        // The card is likelier a tagging writer's: a password whose tag fails is damaged.
        bool Tagged() const;

    private:
        double tagging_ = 0; // log2 of the product of the tagged shares
        double other_ = 0;   // log2 of the product of the other shares
    };

    enum class Verdict { Sound, Unproven, Refused };
    static Verdict Judge(qint64 tried, double totalBits);
};
