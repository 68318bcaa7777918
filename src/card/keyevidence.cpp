#include "card/keyevidence.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The kinds of bytes a password draws from.
enum Kind { Digit, Lower, Upper, Ascii, HighText, Other, kKinds };

// The chance that a password draws from each kind (independently); a kind left out is a byte
// it holds only by the outlier chance.
constexpr double kKindChance[kKinds] = {0.75, 0.75, 0.75, 0.75, 0.4, 0.05};
// The chance that a byte is any byte at all rather than one of its password's kinds.
constexpr double kOutlier = 1.0 / 16;

constexpr bool Undefined(int b)
{
    return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
}

constexpr Kind KindOf(int b)
{
    if (b >= '0' && b <= '9')
        return Digit;
    if (b >= 'a' && b <= 'z')
        return Lower;
    if (b >= 'A' && b <= 'Z')
        return Upper;
    if (b >= 0x20 && b <= 0x7E)
        return Ascii;
    if (b >= 0x80 && !Undefined(b))
        return HighText;
    return Other;
}

struct Model {
    std::array<Kind, 256> kind{};
    // For each set of kinds (bit k for kind k; 1 .. 63): log2 of its chance (over the non-empty
    // sets) and the bits a byte within it and a byte outside it bear.
    static constexpr int kSets = 1 << kKinds;
    std::array<double, kSets> prior{};
    std::array<double, kSets> inside{};
    double outside = 0;

    Model()
    {
        std::array<int, kKinds> sizes{};
        for (int b = 0; b < 256; ++b) {
            kind[static_cast<std::size_t>(b)] = KindOf(b);
            ++sizes[KindOf(b)];
        }
        double total = 0;
        std::array<double, kSets> chance{};
        for (int set = 1; set < kSets; ++set) {
            double p = 1;
            for (int k = 0; k < kKinds; ++k)
                p *= (set >> k & 1) ? kKindChance[k] : 1 - kKindChance[k];
            chance[static_cast<std::size_t>(set)] = p;
            total += p;
        }
        for (int set = 1; set < kSets; ++set) {
            int size = 0;
            for (int k = 0; k < kKinds; ++k)
                size += (set >> k & 1) ? sizes[static_cast<std::size_t>(k)] : 0;
            prior[static_cast<std::size_t>(set)] = std::log2(chance[static_cast<std::size_t>(set)] / total);
            inside[static_cast<std::size_t>(set)] = std::log2(256.0 * (1 - kOutlier) / size + kOutlier);
        }
        outside = std::log2(kOutlier);
    }
};

const Model& TheModel()
{
    static const Model model;
    return model;
}

// log2(2^a + 2^b) without overflow.
double AddBits(double a, double b)
{
    if (a < b)
        std::swap(a, b);
    return a + std::log2(1 + std::exp2(b - a));
}

} // namespace

double KeyEvidence::CountBits(std::size_t count)
{
    const double chance = count == 15 ? 1.0 / 2 : count == 14 ? 1.0 / 4 : count == 13 ? 1.0 / 8 : 1.0 / 104;
    return 8.0 * (16 - static_cast<double>(count % 16)) + std::log2(chance);
}

namespace {

// log2 of the sum over the sets of kinds of 2^term (exact), or its largest term alone (a lower
// bound, at most log2(63) below the sum and mostly within 2 bits).
double Text(ByteView clear, bool exact)
{
    const Model& m = TheModel();
    std::array<std::size_t, kKinds> counts{};
    for (const std::uint8_t b : clear)
        ++counts[m.kind[b]];
    std::array<double, Model::kSets> terms{};
    // in[set]: the bytes within the set's kinds, from the set less its lowest kind.
    std::array<std::size_t, Model::kSets> in{};
    double largest = -INFINITY;
    for (int set = 1; set < Model::kSets; ++set) {
        const int lowest = __builtin_ctz(static_cast<unsigned>(set));
        const std::size_t within = in[static_cast<std::size_t>(set & (set - 1))] + counts[static_cast<std::size_t>(lowest)];
        in[static_cast<std::size_t>(set)] = within;
        const std::size_t out = clear.size() - within;
        const double term = m.prior[static_cast<std::size_t>(set)]
                          + static_cast<double>(within) * m.inside[static_cast<std::size_t>(set)]
                          + static_cast<double>(out) * m.outside;
        terms[static_cast<std::size_t>(set)] = term;
        largest = std::max(largest, term);
    }
    if (!exact)
        return largest;
    double sum = 0;
    for (int set = 1; set < Model::kSets; ++set)
        sum += std::exp2(terms[static_cast<std::size_t>(set)] - largest);
    return largest + std::log2(sum);
}

} // namespace

double KeyEvidence::TextBits(ByteView clear)
{
    return Text(clear, true);
}

double KeyEvidence::SeedBits(std::uint8_t seed0, std::uint8_t seed1)
{
    // Under the sound key: always marked by a writer of the format, by chance (2 in 256)
    // by another; under a wrong key by chance alone.
    static const double marked = std::log2(15.0 / 16 * 128 + 1.0 / 16);
    static const double unmarked = std::log2(1.0 / 16);
    const std::uint8_t apart = static_cast<std::uint8_t>(seed1 - seed0);
    return apart <= 1 ? marked : unmarked;
}

double KeyEvidence::PasswordBits(ByteView clear, std::uint8_t seed0, std::uint8_t seed1)
{
    // Where the final block and the seed already bear much, the clear bytes are weighed less
    // finely: evidence taken lower, never higher, so the bound on a wrong key holds, and most
    // passwords of a large card cost no look at their bytes. From 40 bits on (a count of 10 or
    // less with its seed marked) the text counts as the mixture's term for every kind of byte
    // (its least, a few bits below none); from 24 bits on (a count of 12 or less) as its largest
    // term alone; below, as the whole sum.
    const std::size_t count = clear.size() % 16;
    const double frame = CountBits(count) + SeedBits(seed0, seed1);
    if (frame >= 40)
        return frame + TheModel().prior[Model::kSets - 1];
    return frame + Text(clear, count >= 13);
}

double KeyEvidence::SoundShare(double passwordBits)
{
    // log2((1 - d) 2^bits + d), d the chance of a damaged field.
    static const double sound = std::log2(1 - std::exp2(kDamagedFieldBits));
    // Far above the damaged field's share, the sum is the first term (less by under 2^-40).
    if (passwordBits > 40)
        return sound + passwordBits;
    return AddBits(sound + passwordBits, kDamagedFieldBits);
}

double KeyEvidence::TaggedShare(double passwordBits, bool tagHolds)
{
    // log2(d/2 + d/2 2^bits), and with the tag holding log2((1 - d) 2^(bits + 48) + that).
    static constexpr double half = TaggedDamagedShare();
    static const double intact = std::log2(1 - std::exp2(kDamagedFieldBits));
    const double garbled = half + AddBits(0, passwordBits);
    return tagHolds ? AddBits(intact + passwordBits + kTagBits, garbled) : garbled;
}

void KeyEvidence::Sum::AddSound(double passwordBits, bool tagHolds)
{
    tagging_ += TaggedShare(passwordBits, tagHolds);
    other_ += SoundShare(passwordBits);
}

void KeyEvidence::Sum::AddDamaged()
{
    tagging_ += TaggedDamagedShare();
    other_ += DamagedShare();
}

void KeyEvidence::Sum::Add(const Sum& other)
{
    tagging_ += other.tagging_;
    other_ += other.other_;
}

namespace {

// log2 of the chance beforehand of another writer's card.
double OtherWriterPrior()
{
    static const double bits = std::log2(1 - std::exp2(KeyEvidence::kTaggingWriterBits));
    return bits;
}

} // namespace

double KeyEvidence::Sum::Bits() const
{
    return AddBits(kTaggingWriterBits + tagging_, OtherWriterPrior() + other_);
}

bool KeyEvidence::Sum::Tagged() const
{
    return kTaggingWriterBits + tagging_ > OtherWriterPrior() + other_;
}

KeyEvidence::Verdict KeyEvidence::Judge(qint64 tried, double totalBits)
{
    if (tried == 0 || totalBits >= kSoundBits)
        return Verdict::Sound;
    return totalBits >= kUnprovenBits ? Verdict::Unproven : Verdict::Refused;
}
