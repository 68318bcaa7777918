#include "card/cardtext.h"

#include "foundation/cp1252codec.h"
#include "foundation/hugepages.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// The Windows-1252 character of every byte, and the byte of every character (0 when the
// character has none; NUL itself is handled apart).
struct CodePage {
    std::array<char16_t, 256> toChar{};
    std::array<std::uint8_t, 0x10000> toByte{};

    CodePage()
    {
        QByteArray bytes(256, '\0');
        for (int b = 0; b < 256; ++b)
            bytes[b] = static_cast<char>(b);
        const QString decoded = Cp1252Codec::Decode(bytes);
        for (int b = 0; b < 256; ++b) {
            const char16_t c = decoded.at(b).unicode();
            toChar[static_cast<std::size_t>(b)] = c;
            toByte[c] = static_cast<std::uint8_t>(b);
        }
        // Line breaks inside a value are stored as blanks; the fields take no other control
        // character on input.
        toByte[u'\r'] = ' ';
        toByte[u'\n'] = ' ';
    }
};

const CodePage& Cp1252()
{
    static const CodePage table;
    return table;
}

// Room past the end of a text that block-wise encoding and decoding may write into.
constexpr std::size_t kBlockSlack = 16;

// Writes n characters at p as Windows-1252 bytes at d; line breaks become blanks. False when
// a character has no Windows-1252 byte. Sixteen characters at a time while they are all
// printable and stand for their own byte value; the blocks may read characters up to
// `readEnd` and, when `slack` is set, write up to 15 bytes past the n (room the caller
// keeps and overwrites).
//
// `block(at)` looks at the 16 characters from `at`: it gives the bytes they stand for and a
// mask of the ones that do not stand for their own byte (those go through the table).
template <bool slack, typename Char, typename Block>
[[gnu::always_inline]] inline bool EncodeBlockwise(std::uint8_t*& d, const Char* p, std::size_t n,
                                                   const Char* readEnd, const std::uint8_t* toByte,
                                                   [[maybe_unused]] Block block)
{
    std::uint8_t* o = d;
    std::size_t i = 0;
    bool ok = true;
    auto one = [&](std::size_t at) {
        const Char c = p[at];
        const std::uint8_t b = toByte[c];
        ok &= b != 0 || c == 0;
        o[at] = b;
    };
#if defined(__SSE2__)
    const std::size_t readable = static_cast<std::size_t>(readEnd - p);
    while (i < n) {
        const std::size_t left = n - i;
        if (i + 16 <= readable && (slack || left >= 16)) {
            auto [bytes, bad] = block(p + i);
            if (left < 16)
                bad &= (1u << left) - 1;
            if (bad == 0) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o + i), bytes);
                i += 16;
                continue;
            }
        }
        const std::size_t stop = std::min(n, i + 16);
        for (; i < stop; ++i)
            one(i);
    }
#else
    (void)readEnd;
    for (; i < n; ++i)
        one(i);
#endif
    d = o + n;
    return ok;
}

#if defined(__SSE2__)
struct EncodedBlock {
    __m128i bytes;
    unsigned bad;
};
#endif

template <bool slack>
[[gnu::always_inline]] inline bool EncodeTo(std::uint8_t*& d, const char16_t* p, std::size_t n,
                                            const char16_t* readEnd, const std::uint8_t* toByte)
{
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i byteTop = _mm_set1_epi16(0xFF);
    const __m128i printable = _mm_set1_epi16(0x20);
    const __m128i c1 = _mm_set1_epi16(0x80);
    const __m128i del = _mm_set1_epi16(0x7F);
    // Zero in the lanes of characters that stand for their own byte (0x20-0x7E, 0xA0-0xFF).
    auto special = [&](__m128i c) {
        return _mm_or_si128(_mm_or_si128(_mm_subs_epu16(c, byteTop), _mm_subs_epu16(printable, c)),
                            _mm_or_si128(_mm_subs_epu16(printable, _mm_sub_epi16(c, c1)), _mm_cmpeq_epi16(c, del)));
    };
    auto block = [&](const char16_t* at) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 8));
        const __m128i good = _mm_packs_epi16(_mm_cmpeq_epi16(special(a), zero), _mm_cmpeq_epi16(special(b), zero));
        return EncodedBlock{_mm_packus_epi16(a, b), ~static_cast<unsigned>(_mm_movemask_epi8(good)) & 0xFFFF};
    };
#else
    auto block = nullptr;
#endif
    return EncodeBlockwise<slack>(d, p, n, readEnd, toByte, block);
}

// As EncodeTo, from Latin-1 bytes: only control characters, DEL and the bytes 0x80..0x9F (the
// characters U+0080..U+009F, most of which Windows-1252 cannot store) are looked up.
template <bool slack>
[[gnu::always_inline]] inline bool EncodeNarrowTo(std::uint8_t*& d, const std::uint8_t* p, std::size_t n,
                                                  const std::uint8_t* readEnd, const std::uint8_t* toByte)
{
#if defined(__SSE2__)
    const __m128i top = _mm_set1_epi8(0x1F);
    const __m128i bias = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i del = _mm_set1_epi8(0x7F);
    auto block = [&](const std::uint8_t* at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i control = _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(v, top), v), _mm_cmpeq_epi8(v, del));
        const __m128i t = _mm_xor_si128(v, bias);
        const __m128i c1 = _mm_cmpeq_epi8(_mm_min_epu8(t, top), t);
        return EncodedBlock{v, static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(control, c1)))};
    };
#else
    auto block = nullptr;
#endif
    return EncodeBlockwise<slack>(d, p, n, readEnd, toByte, block);
}

const char16_t* Chars(QStringView s)
{
    return s.utf16();
}

bool EncodeTo(std::uint8_t*& d, QStringView text, const std::uint8_t* toByte)
{
    const char16_t* p = Chars(text);
    return EncodeTo<false>(d, p, static_cast<std::size_t>(text.size()), p + text.size(), toByte);
}

void PutLineEnd(std::uint8_t*& d)
{
    *d++ = '\r';
    *d++ = '\n';
}

// Room for a number line: up to 20 digits and the line end.
constexpr std::size_t kNumberLine = 22;

void PutNumberLine(std::uint8_t*& d, qint64 n)
{
    char digits[24];
    int len = 0;
    std::uint64_t v = n < 0 ? 0 : static_cast<std::uint64_t>(n);
    do {
        digits[len++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (len > 0)
        *d++ = static_cast<std::uint8_t>(digits[--len]);
    PutLineEnd(d);
}

struct Line {
    std::size_t start = 0;
    std::size_t size = 0;
};

// ---- Damage checks -------------------------------------------------------------------------

// Bytes a writer never writes: control characters other than TAB, CR and LF; DEL; the five
// bytes Windows-1252 leaves undefined.
constexpr bool IsForeignByte(std::uint8_t b)
{
    return !Cp1252Codec::IsLineTextByte(b) && b != '\r' && b != '\n';
}

// Bits of a 64-byte block: foreign bytes, CRs, LFs, and the bytes 0x80..0x9F (those that may
// stand for a character of another value).
struct ByteMasks {
    std::uint64_t foreign = 0, cr = 0, lf = 0, special = 0;
};

[[gnu::always_inline]] inline ByteMasks ScanBlock(const std::uint8_t* p)
{
    ByteMasks m;
#if defined(__SSE2__)
    const __m128i top = _mm_set1_epi8(0x1F);
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i del = _mm_set1_epi8(0x7F);
    const __m128i u81 = _mm_set1_epi8(static_cast<char>(0x81));
    const __m128i u8d = _mm_set1_epi8(static_cast<char>(0x8D));
    const __m128i u8f = _mm_set1_epi8(static_cast<char>(0x8F));
    const __m128i u90 = _mm_set1_epi8(static_cast<char>(0x90));
    const __m128i u9d = _mm_set1_epi8(static_cast<char>(0x9D));
    const __m128i bias = _mm_set1_epi8(static_cast<char>(0x80));
    for (int i = 0; i < 64; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i isCr = _mm_cmpeq_epi8(v, cr);
        const __m128i isLf = _mm_cmpeq_epi8(v, lf);
        const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, top), v);
        const __m128i allowed = _mm_or_si128(_mm_or_si128(isCr, isLf), _mm_cmpeq_epi8(v, tab));
        __m128i bad = _mm_andnot_si128(allowed, control);
        bad = _mm_or_si128(bad, _mm_or_si128(_mm_cmpeq_epi8(v, del), _mm_cmpeq_epi8(v, u81)));
        bad = _mm_or_si128(bad, _mm_or_si128(_mm_cmpeq_epi8(v, u8d), _mm_cmpeq_epi8(v, u8f)));
        bad = _mm_or_si128(bad, _mm_or_si128(_mm_cmpeq_epi8(v, u90), _mm_cmpeq_epi8(v, u9d)));
        const int shift = i;
        m.foreign |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(bad))) << shift;
        m.cr |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(isCr))) << shift;
        m.lf |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(isLf))) << shift;
        const __m128i t = _mm_xor_si128(v, bias); // 0x00..0x1F for the bytes 0x80..0x9F
        m.special |= static_cast<std::uint64_t>(
                         static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(t, top), t))))
                  << shift;
    }
#else
    for (int i = 0; i < 64; ++i) {
        const std::uint64_t bit = std::uint64_t{1} << i;
        m.foreign |= IsForeignByte(p[i]) ? bit : 0;
        m.cr |= p[i] == '\r' ? bit : 0;
        m.lf |= p[i] == '\n' ? bit : 0;
        m.special |= (p[i] & 0xE0) == 0x80 ? bit : 0;
    }
#endif
    return m;
}

// NORVELLA_PORTABLE_SCAN leaves the AVX2 form out, so the portable one runs on every processor
// (a build of the card tests uses it to run them over that form too).
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(NORVELLA_PORTABLE_SCAN)
#define NORVELLA_AVX2_SCAN 1
// The same 32 bytes at a time, where the processor has AVX2.
[[gnu::target("avx2")]] ByteMasks ScanBlockAvx2(const std::uint8_t* p)
{
    ByteMasks m;
    const __m256i top = _mm256_set1_epi8(0x1F);
    const __m256i tab = _mm256_set1_epi8('\t');
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i lf = _mm256_set1_epi8('\n');
    // 0x7F and the undefined bytes 0x81, 0x8D, 0x8F, 0x90, 0x9D, looked up by their low
    // nibble among the bytes 0x70..0x9F: bit 0 for 0x7_, bit 1 for 0x8_, bit 2 for 0x9_.
    // Bit 3 of the high nibble's entry marks 0x8_ and 0x9_ (the special bytes).
    const __m256i lowBits = _mm256_setr_epi8(4, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 0, 3, 4, 2, 0, 0, 0, 0, 0, 0,
                                             0, 0, 0, 0, 0, 6, 0, 3);
    const __m256i high = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 1, 10, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1,
                                          10, 12, 0, 0, 0, 0, 0, 0);
    const __m256i specialBit = _mm256_set1_epi8(8);
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i zero = _mm256_setzero_si256();
    for (int i = 0; i < 64; i += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
        const __m256i isCr = _mm256_cmpeq_epi8(v, cr);
        const __m256i isLf = _mm256_cmpeq_epi8(v, lf);
        const __m256i control = _mm256_cmpeq_epi8(_mm256_min_epu8(v, top), v);
        const __m256i allowed = _mm256_or_si256(_mm256_or_si256(isCr, isLf), _mm256_cmpeq_epi8(v, tab));
        const __m256i low = _mm256_shuffle_epi8(lowBits, _mm256_and_si256(v, nibble));
        const __m256i hi = _mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble));
        const __m256i undefined = _mm256_xor_si256(_mm256_cmpeq_epi8(_mm256_and_si256(low, hi), zero),
                                                   _mm256_set1_epi8(-1));
        const __m256i bad = _mm256_or_si256(_mm256_andnot_si256(allowed, control), undefined);
        m.foreign |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(bad))) << i;
        m.cr |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(isCr))) << i;
        m.lf |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(isLf))) << i;
        const __m256i special = _mm256_cmpeq_epi8(_mm256_and_si256(hi, specialBit), specialBit);
        m.special |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(special))) << i;
    }
    return m;
}
#endif

// The block scan this processor runs best.
ByteMasks ScanBlockPortable(const std::uint8_t* p)
{
    return ScanBlock(p);
}

ByteMasks (*BlockScan())(const std::uint8_t*)
{
#if defined(NORVELLA_AVX2_SCAN)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        return &ScanBlockAvx2;
#endif
    return &ScanBlockPortable;
}

// The lines of a text one after the other: ended by CR LF, LF or CR; a last line without an
// end counts too. Line ends are found a block of bytes at a time.
class LineReader {
public:
    explicit LineReader(ByteView text) : p_(text.data()), n_(text.size()) {}

    [[gnu::always_inline]] bool Next(Line& line)
    {
        while (mask_ == 0) {
            if (next_ >= n_) {
                if (start_ >= n_)
                    return false;
                line = {start_, n_ - start_};
                start_ = n_;
                ++count_;
                return true;
            }
            Scan(next_);
            next_ += kBlock;
        }
        const int bit = std::countr_zero(mask_);
        const std::size_t at = base_ + static_cast<std::size_t>(bit);
        const std::size_t pair = (pairs_ >> bit) & 1; // the LF of a CR LF: the CR is no part of the line
        mask_ &= mask_ - 1;
        line = {start_, at - start_ - pair};
        start_ = at + 1;
        ++count_;
        return true;
    }

    // Lines returned so far.
    qint64 Count() const { return count_; }
    // Whether a byte 0x80..0x9F may lie at `from` or after it among the lines returned so far
    // (a byte in the block read ahead can make it say so when there is none).
    bool SpecialFrom(std::size_t from) const { return specialEnd_ > from; }

private:
    static constexpr std::size_t kBlock = 64;

    // The line ends of the block at `at`: every LF, and every CR not followed by an LF; and
    // which of those LFs follow a CR. The block's bytes are checked on the way (FirstForeign).
    void Scan(std::size_t at)
    {
        const std::size_t n = std::min(kBlock, n_ - at);
        const std::uint8_t* p = p_ + at;
        std::uint8_t tail[kBlock];
        if (n < kBlock) {
            std::memset(tail, 'A', sizeof tail);
            std::memcpy(tail, p, n);
            p = tail;
        }
        const ByteMasks m = scan_(p);
        std::uint64_t lfNext = m.lf >> 1;
        if (n == kBlock && at + kBlock < n_ && p_[at + kBlock] == '\n')
            lfNext |= std::uint64_t{1} << 63;
        mask_ = m.lf | (m.cr & ~lfNext);
        const std::uint64_t crBefore = (m.cr << 1) | crCarry_;
        pairs_ = m.lf & crBefore;
        if (foreign_ == kNone) {
            std::uint64_t bad = m.foreign | (m.lf ^ crBefore);
            if (n < kBlock)
                bad &= (std::uint64_t{1} << n) - 1;
            if (bad != 0) {
                const std::size_t first = at + static_cast<std::size_t>(std::countr_zero(bad));
                // A CR without its LF is marked on the byte after it: name the CR itself.
                foreign_ = p_[first] != '\n' && first > 0 && p_[first - 1] == '\r' ? first - 1 : first;
            }
        }
        crCarry_ = m.cr >> 63;
        base_ = at;
        if (m.special != 0)
            specialEnd_ = at + kBlock - static_cast<std::size_t>(std::countl_zero(m.special));
    }

public:
    static constexpr std::size_t kNone = ~std::size_t{0};
    // The first byte read so far that a writer could not have written there: a foreign byte,
    // a CR not followed by LF or an LF not preceded by CR; kNone when there is none.
    std::size_t FirstForeign() const { return foreign_; }

private:
    ByteMasks (*scan_)(const std::uint8_t*) = BlockScan();
    std::size_t foreign_ = kNone;
    const std::uint8_t* p_;
    std::size_t n_;
    std::size_t start_ = 0; // first byte of the next line
    std::size_t next_ = 0;  // first byte not scanned yet
    std::size_t base_ = 0;  // first byte of the block mask_ covers
    std::uint64_t mask_ = 0;    // line ends not returned yet
    std::uint64_t pairs_ = 0;   // LFs of the block that end a CR LF
    std::uint64_t crCarry_ = 0; // the block before ended in a CR
    std::size_t specialEnd_ = 0; // one past the last byte 0x80..0x9F scanned; 0 for none
    qint64 count_ = 0;
};

// Windows-1252 bytes to characters at d. Only the bytes 0x80 to 0x9F stand for a character
// of another value; other bytes are widened sixteen at a time. The blocks may read bytes
// up to `readEnd` past the n given and, when `slack` is set, write up to 15 characters past
// the n decoded (room the caller keeps and overwrites).
template <bool slack>
[[gnu::always_inline]] inline void DecodeTo(char16_t*& d, const std::uint8_t* p, std::size_t n,
                                            const std::uint8_t* readEnd, const char16_t* toChar)
{
    char16_t* o = d;
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i bias = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i top = _mm_set1_epi8(0x1F);
    const std::size_t readable = static_cast<std::size_t>(readEnd - p);
    while (i < n) {
        const std::size_t left = n - i;
        if (i + 16 <= readable && (slack || left >= 16)) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const __m128i t = _mm_xor_si128(v, bias); // 0x00..0x1F for the bytes 0x80..0x9F
            unsigned special = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(t, top), t)));
            if (left < 16)
                special &= (1u << left) - 1;
            if (special == 0) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o + i), _mm_unpacklo_epi8(v, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o + i + 8), _mm_unpackhi_epi8(v, zero));
                i += 16;
                continue;
            }
        }
        const std::size_t stop = std::min(n, i + 16);
        for (; i < stop; ++i)
            o[i] = toChar[p[i]];
    }
#else
    (void)readEnd;
    for (; i < n; ++i)
        o[i] = toChar[p[i]];
#endif
    d = o + n;
}

char16_t* Chars(QString& s)
{
    return reinterpret_cast<char16_t*>(s.data());
}

QString Decode(ByteView text, Line line)
{
    QString out(static_cast<qsizetype>(line.size), Qt::Uninitialized);
    char16_t* d = Chars(out);
    DecodeTo<false>(d, text.data() + line.start, line.size, text.data() + text.size(), Cp1252().toChar.data());
    return out;
}

// Leading and trailing blanks and control characters removed.
inline Line Trimmed(ByteView text, Line line)
{
    // Nearly every line has nothing to trim: both ends are tested at once first.
    if (line.size == 0 || ((text[line.start] > ' ') & (text[line.start + line.size - 1] > ' ')))
        return line;
    while (line.size > 0 && text[line.start] <= ' ') {
        ++line.start;
        --line.size;
    }
    while (line.size > 0 && text[line.start + line.size - 1] <= ' ')
        --line.size;
    return line;
}

// A non-negative decimal count (blanks around it allowed); -1 when it is not one.
qint64 Count(ByteView text, Line line)
{
    const Line t = Trimmed(text, line);
    if (t.size == 0 || t.size > 12)
        return -1;
    qint64 v = 0;
    for (std::size_t i = 0; i < t.size; ++i) {
        const std::uint8_t b = text[t.start + i];
        if (b < '0' || b > '9')
            return -1;
        v = v * 10 + (b - '0');
    }
    return v;
}

// An entry stamp with a two-digit year (17 characters) gets "20" after its sixth character.
constexpr std::size_t kShortStamp = 17;
constexpr std::size_t kStampCentury = 6;

void UpgradeStamp(EntryRecord& r)
{
    if (static_cast<std::size_t>(r.FieldView(EntryStamp).size()) == kShortStamp) {
        QString stamp = r.Field(EntryStamp);
        stamp.insert(kStampCentury, QStringLiteral("20"));
        r.SetField(EntryStamp, stamp);
    }
}

bool Fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

// Collects the lines of one record and writes the record's text into the card's shared block:
// the trimmed field lines back to back, with "----" fields up to the current count and the
// entry stamp upgraded (UpgradeCardRecords). The bytes are copied as they are (Latin-1) unless
// one of them stands for a character of another value, which makes the record UTF-16.
class RecordBuilder {
public:
    // The records' text is kept in blocks of this size: small enough for the allocator to
    // serve from memory it keeps (a card opened again reuses the last one's), large enough
    // to hold a few hundred records.
    static constexpr std::size_t kTextBlock = 64 * 1024 - 64;
    // A larger card's text goes into blocks of up to 4 MiB instead, each faulted in at once
    // (in 2 MiB pages where it can): the small blocks of a card the allocator does not keep
    // at hand cost a page fault per 4 KiB at every open.
    static constexpr std::size_t kLargeTextBlock = (std::size_t(4) << 20) - 64;

    explicit RecordBuilder(ByteView text)
        : text_(text), end_(text.data() + text.size()), toChar_(Cp1252().toChar.data()),
          blocks_(text.size() >= (std::size_t(1) << 20) ? std::min(kLargeTextBlock, text.size() + kTextBlock)
                                                         : kTextBlock)
    {
        fields_.resize(EntryRecord::kFieldCount + 4);
    }

    // A new record begins: its text is copied as its lines come, into room for the usual
    // record (kFieldCount fields, short enough for single-byte ends, every byte its own
    // character); any other record is written again when it is finished.
    void Start()
    {
        room_ = blocks_.Begin(EntryRecord::kFieldCount, kUsualMost, false);
        at_ = room_.chars;
        usual_ = true;
        count_ = 0;
    }

    // A field line, its TAB first.
    [[gnu::always_inline]] void AddField(Line line)
    {
        if (count_ == fields_.size())
            fields_.resize(2 * count_);
        const Line f = Trimmed(text_, {line.start + 1, line.size - 1});
        fields_[count_] = f;
        if (usual_) {
            usual_ = count_ < EntryRecord::kFieldCount && static_cast<std::size_t>(at_ - room_.chars) + f.size <= kUsualMost
                  && !(count_ == EntryStamp && f.size == kShortStamp);
            if (usual_) {
                CopyPlain(at_, text_.data() + f.start, f.size);
                room_.ends[count_] = static_cast<std::uint8_t>(at_ - room_.chars);
            }
        }
        ++count_;
    }
    std::size_t Fields() const { return count_; }
    Line FieldLine(std::size_t i) const { return fields_[i]; }

    // special: the record's lines may hold a byte 0x80..0x9F (its copy is then written again,
    // checked).
    void Finish(EntryRecord& record, bool special)
    {
        if (usual_ && !special && count_ == EntryRecord::kFieldCount) {
            blocks_.Shrink(room_, static_cast<std::size_t>(at_ - room_.chars));
            blocks_.Commit(record, room_);
            return;
        }
        blocks_.Undo(room_);
        const std::size_t pad = count_ < EntryRecord::kFieldCount ? EntryRecord::kFieldCount - count_ : 0;
        const auto count = static_cast<quint32>(count_ + pad);
        const bool upgrade = count_ > EntryStamp && fields_[EntryStamp].size == kShortStamp;
        std::size_t characters = 4 * pad + (upgrade ? 2 : 0);
        for (std::size_t i = 0; i < count_; ++i)
            characters += fields_[i].size;
        RecordTextBlock::Builder::Room room = blocks_.Begin(count, characters, false);
        if (!WriteNarrow(room, pad, upgrade)) {
            blocks_.Undo(room);
            room = blocks_.Begin(count, characters, true);
            WriteWide(room, pad, upgrade);
        }
        blocks_.Commit(record, room);
    }

private:
    // The most characters of a usual record: single-byte ends.
    static constexpr std::size_t kUsualMost = 255;

    // Copies n bytes from p to d, sixteen at a time while the text goes on that far (d may be
    // written up to 15 bytes past n, at least once even when n is 0): the usual record's fields,
    // which the line reader says hold no byte 0x80..0x9F.
    // (The room keeps kSlack bytes past the record's characters, so a block begun before n
    // always fits.)
    [[gnu::always_inline]] inline void CopyPlain(std::uint8_t*& d, const std::uint8_t* p, std::size_t n)
    {
        if (static_cast<std::size_t>(end_ - p) >= n + 16) {
            std::size_t i = 0;
            do {
                std::memcpy(d + i, p + i, 16);
                i += 16;
            } while (i < n);
        } else {
            std::memcpy(d, p, n);
        }
        d += n;
    }

    // The same for any record, sixteen at a time where the room allows; false when a byte is
    // not its own character.
    [[gnu::always_inline]] inline bool Copy(std::uint8_t*& d, const std::uint8_t* p, std::size_t n)
    {
        std::size_t i = 0;
        unsigned special = 0;
#if defined(__SSE2__)
        const __m128i bias = _mm_set1_epi8(static_cast<char>(0x80));
        const __m128i top = _mm_set1_epi8(0x1F);
        const auto readable = static_cast<std::size_t>(end_ - p);
        while (i < n && i + 16 <= readable) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), v);
            const __m128i t = _mm_xor_si128(v, bias); // 0x00..0x1F for the bytes 0x80..0x9F
            unsigned hit = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(t, top), t)));
            if (n - i < 16)
                hit &= (1u << (n - i)) - 1;
            special |= hit;
            i += 16;
        }
#endif
        for (; i < n; ++i) {
            d[i] = p[i];
            special |= (p[i] & 0xE0) == 0x80;
        }
        d += n;
        if (special == 0)
            return true;
        // Of the bytes 0x80..0x9F, those Windows-1252 leaves undefined read as themselves.
        for (std::size_t j = 0; j < n; ++j)
            if (toChar_[p[j]] != p[j])
                return false;
        return true;
    }

    bool WriteNarrow(const RecordTextBlock::Builder::Room& room, std::size_t pad, bool upgrade)
    {
        std::uint8_t* const begin = room.chars;
        std::uint8_t* d = begin;
        bool ok = true;
        for (std::size_t i = 0; i < count_; ++i) {
            const Line& f = fields_[i];
            const std::uint8_t* from = text_.data() + f.start;
            if (upgrade && i == EntryStamp) {
                ok &= Copy(d, from, kStampCentury);
                *d++ = '2';
                *d++ = '0';
                ok &= Copy(d, from + kStampCentury, f.size - kStampCentury);
            } else {
                ok &= Copy(d, from, f.size);
            }
            RecordTextBlock::Builder::PutEnd(room, static_cast<quint32>(i), static_cast<std::size_t>(d - begin));
        }
        for (std::size_t i = 0; i < pad; ++i) {
            std::memcpy(d, "----", 4);
            d += 4;
            RecordTextBlock::Builder::PutEnd(room, static_cast<quint32>(count_ + i),
                                             static_cast<std::size_t>(d - begin));
        }
        return ok;
    }

    void WriteWide(const RecordTextBlock::Builder::Room& room, std::size_t pad, bool upgrade)
    {
        char16_t* const begin = reinterpret_cast<char16_t*>(room.chars);
        char16_t* d = begin;
        const auto* roomEnd = reinterpret_cast<const char16_t*>(room.roomEnd);
        auto decode = [&](const std::uint8_t* from, std::size_t n) {
            if (roomEnd - d >= static_cast<std::ptrdiff_t>(n + kBlockSlack))
                DecodeTo<true>(d, from, n, end_, toChar_);
            else
                DecodeTo<false>(d, from, n, end_, toChar_);
        };
        for (std::size_t i = 0; i < count_; ++i) {
            const Line& f = fields_[i];
            const std::uint8_t* from = text_.data() + f.start;
            if (upgrade && i == EntryStamp) {
                decode(from, kStampCentury);
                *d++ = u'2';
                *d++ = u'0';
                decode(from + kStampCentury, f.size - kStampCentury);
            } else {
                decode(from, f.size);
            }
            RecordTextBlock::Builder::PutEnd(room, static_cast<quint32>(i), static_cast<std::size_t>(d - begin));
        }
        for (std::size_t i = 0; i < pad; ++i) {
            for (char16_t c : std::u16string_view(u"----"))
                *d++ = c;
            RecordTextBlock::Builder::PutEnd(room, static_cast<quint32>(count_ + i),
                                             static_cast<std::size_t>(d - begin));
        }
    }

    ByteView text_;
    const std::uint8_t* end_;
    const char16_t* toChar_;
    RecordTextBlock::Builder blocks_;
    std::vector<Line> fields_; // the record's field lines, trimmed: the first count_
    std::size_t count_ = 0;
    RecordTextBlock::Builder::Room room_; // of the record begun last
    std::uint8_t* at_ = nullptr;          // where its next field goes while it is usual
    bool usual_ = false;
};

// Base64 (the standard alphabet, padded) of a whole number of 16-byte cipher blocks.
bool IsBlockBase64(ByteView text, Line line)
{
    if (line.size == 0 || line.size % 4 != 0)
        return false;
    const std::uint8_t* p = text.data() + line.start;
    std::size_t pad = 0;
    while (pad < 2 && p[line.size - 1 - pad] == '=')
        ++pad;
    static constexpr std::array<std::uint8_t, 256> kAlphabet = [] {
        std::array<std::uint8_t, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[static_cast<std::size_t>(b)] = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9')
                                          || b == '+' || b == '/';
        return t;
    }();
    const std::size_t n = line.size - pad;
    std::size_t i = 0;
#if defined(__SSE2__)
    // Sixteen characters at a time while the text goes on that far.
    const auto readable = static_cast<std::size_t>(text.data() + text.size() - p);
    auto range = [](__m128i v, char low, char count) {
        const __m128i from = _mm_sub_epi8(v, _mm_set1_epi8(low));
        return _mm_cmpeq_epi8(_mm_min_epu8(from, _mm_set1_epi8(static_cast<char>(count - 1))), from);
    };
    for (; i < n && i + 16 <= readable; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i good = _mm_or_si128(
            _mm_or_si128(_mm_or_si128(range(v, 'A', 26), range(v, 'a', 26)), range(v, '0', 10)),
            _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('+')), _mm_cmpeq_epi8(v, _mm_set1_epi8('/'))));
        unsigned bad = ~static_cast<unsigned>(_mm_movemask_epi8(good)) & 0xFFFF;
        if (n - i < 16)
            bad &= (1u << (n - i)) - 1;
        if (bad != 0)
            return false;
    }
#endif
    // Without a branch per character: the text is nearly always sound.
    std::uint8_t ok = 1;
    for (; i < n; ++i)
        ok &= kAlphabet[p[i]];
    return ok && (line.size / 4 * 3 - pad) % 16 == 0;
}

// Keeps the first sign of damage in text order.
void Note(CardDamage* damage, CardDamage::Check check, qint64 line)
{
    if (damage && (!damage->Found() || line < damage->line)) {
        damage->check = check;
        damage->line = line;
    }
}

// The line (from 0) that holds byte `at`, its line end included.
qint64 LineOfOffset(ByteView text, std::size_t at)
{
    LineReader lines(text);
    Line line;
    qint64 number = 0;
    while (lines.Next(line)) {
        if (at <= line.start + line.size)
            return number;
        ++number;
    }
    return number;
}

qint64 LineCount(ByteView text)
{
    LineReader lines(text);
    Line line;
    while (lines.Next(line)) {
    }
    return lines.Count();
}

// Section, group, record and field of the damage's line, read from the text again (only when
// damage was found).
void Locate(ByteView text, CardDamage& damage, qint64 entryLines)
{
    LineReader lines(text);
    Line line;
    qint64 counts[4] = {0, 0, 0, 0};
    qint64 number = 0;
    for (; number < 5 && lines.Next(line); ++number)
        if (number < 4)
            counts[number] = std::max<qint64>(0, Count(text, line));
    if (damage.line < 5) {
        damage.section = CardDamage::Section::Header;
        return;
    }
    const qint64 treeEnd = 5 + counts[0], entryEnd = treeEnd + entryLines, alphabetEnd = entryEnd + counts[2],
                 keyEnd = alphabetEnd + counts[3];
    if (damage.line < treeEnd) {
        damage.section = CardDamage::Section::Tree;
        damage.group = static_cast<int>(damage.line - 5);
        return;
    }
    if (damage.line >= entryEnd) {
        damage.section = damage.line < alphabetEnd ? CardDamage::Section::Alphabet
                       : damage.line < keyEnd      ? CardDamage::Section::Key
                       : damage.line < LineCount(text) ? CardDamage::Section::Images
                                                       : CardDamage::Section::End;
        return;
    }
    damage.section = CardDamage::Section::Entries;
    while (number < treeEnd && lines.Next(line))
        ++number;
    int record = -1;
    int field = -1;
    bool past = false;
    for (; number < entryEnd && lines.Next(line); ++number) {
        const bool caption = line.size == 0 || (text[line.start] != '\t' && text[line.start] != '@');
        if (caption && past)
            break;
        if (caption) {
            ++record;
            field = -1;
        } else if (text[line.start] == '\t') {
            ++field;
            if (field == GroupNodeIndex && record >= 0) {
                const qint64 g = Count(text, line);
                damage.group = g >= 0 && g <= std::numeric_limits<int>::max() ? static_cast<int>(g) : -1;
            }
        }
        if (number == damage.line) {
            damage.record = record;
            damage.field = field;
            past = true;
        }
    }
}

} // namespace

bool CardText::BuildCardPlaintext(const CardModel& card, const QString& wrappedSessionKey, SecureBytes& out,
                                  QString* error)
{
    // The temporary search-result group lives only on screen: it never reaches a card.
    const bool searchGroup = card.groups.HasSearchGroup();
    QStringList tree = card.groups.ToTreeLines();
    const QList<int> images = searchGroup ? card.groups.ListBox11.first(card.groups.ListBox11.size() - 1)
                                          : card.groups.ListBox11;
    if (searchGroup)
        tree.removeLast();

    // Room for the whole text up front: one byte per character, CR LF per line (a TAB more
    // for field lines), the header and image numbers at their longest.
    qint64 entryLines = 0;
    std::size_t size = 5 * kNumberLine;
    for (const QString& line : tree)
        size += static_cast<std::size_t>(line.size()) + 2;
    for (const EntryRecord& r : card.records) {
        const int fields = r.FieldCount();
        entryLines += 1 + fields;
        size += static_cast<std::size_t>(r.GroupTag.size()) + 2 + 3 * static_cast<std::size_t>(fields);
        size += static_cast<std::size_t>(r.PackedFields().size());
    }
    for (const QString& line : card.Listalfa)
        size += static_cast<std::size_t>(line.size()) + 2;
    size += static_cast<std::size_t>(wrappedSessionKey.size()) + 2
          + kNumberLine * static_cast<std::size_t>(images.size());

    // Room made first and sized after, so that a large text is laid in 2 MiB pages.
    SecureBytes text;
    text.reserve(size + kBlockSlack);
    HugePages::Prepare(text.data(), text.capacity());
    text.resize(size + kBlockSlack);
    std::uint8_t* d = text.data();
    const std::uint8_t* toByte = Cp1252().toByte.data();
    PutNumberLine(d, tree.size());
    PutNumberLine(d, entryLines);
    PutNumberLine(d, card.Listalfa.size());
    PutNumberLine(d, 1);
    PutNumberLine(d, images.size());

    auto refuse = [&](const char* what, qsizetype index) {
        return Fail(error, QStringLiteral("%1 %2 holds a character that Windows-1252 cannot store")
                               .arg(QLatin1String(what))
                               .arg(index + 1));
    };
    auto put = [&](QStringView line) {
        const bool ok = EncodeTo(d, line, toByte);
        PutLineEnd(d);
        return ok;
    };

    for (qsizetype i = 0; i < tree.size(); ++i)
        if (!put(tree.at(i)))
            return refuse("Group", i);
    for (qsizetype i = 0; i < card.records.size(); ++i) {
        const EntryRecord& r = card.records.at(i);
        bool ok = put(r.GroupTag);
        // The fields lie back to back: blocks may read on into the next field. A password
        // marked damaged is written as it was read: the mark lives only in memory, so that
        // every reader still reads the field (and finds it damaged as this one did).
        const FieldText packed = r.PackedFields();
        if (packed.IsWide()) {
            const char16_t* readEnd = packed.Utf16().utf16() + packed.size();
            r.ForEachField([&](int f, FieldText field) {
                QStringView value = field.Utf16();
                if (f == Password && value.startsWith(QLatin1Char(kDamagedPasswordMark)))
                    value = value.sliced(1);
                *d++ = '\t';
                ok &= EncodeTo<true>(d, Chars(value), static_cast<std::size_t>(value.size()), readEnd, toByte);
                PutLineEnd(d);
            });
        } else {
            const auto* readEnd = reinterpret_cast<const std::uint8_t*>(packed.Latin1().data()) + packed.size();
            r.ForEachField([&](int f, FieldText field) {
                QLatin1StringView value = field.Latin1();
                if (f == Password && value.startsWith(QLatin1Char(kDamagedPasswordMark)))
                    value = value.sliced(1);
                *d++ = '\t';
                ok &= EncodeNarrowTo<true>(d, reinterpret_cast<const std::uint8_t*>(value.data()),
                                           static_cast<std::size_t>(value.size()), readEnd, toByte);
                PutLineEnd(d);
            });
        }
        if (!ok)
            return refuse("Entry", i);
    }
    for (qsizetype i = 0; i < card.Listalfa.size(); ++i)
        if (!put(card.Listalfa.at(i)))
            return refuse("Alphabet line", i);
    if (!put(wrappedSessionKey))
        return refuse("Key line", 0);
    for (int image : images)
        PutNumberLine(d, image < 0 ? 0 : image); // -1 marks a damaged line read earlier

    text.resize(static_cast<std::size_t>(d - text.data()));
    out.swap(text);
    return true;
}

namespace {

// One reading of a card text with the entries taking a given number of lines.
struct Reading {
    CardModel card;
    QString key;
    CardDamage found;
    qint64 tree = 0, entries = 0, alphabet = 0, keys = 0; // lines of each section
    qint64 lines = 0;          // lines of the whole text
    qint64 imagesSaid = -1;    // the header's count of image lines; -1 when it is no number
    bool keyShaped = false;    // the key line is Base64 of whole cipher blocks, as every wrapped key
    bool imagesMatch = false;  // the image lines are as many as the header says
};

// Reads the text with the entries taking `entryLines` lines (-1: the header's count).
bool ReadLayout(ByteView text, qint64 entryLines, Reading& reading, QString* error, bool checks)
{
    CardDamage* const check = checks ? &reading.found : nullptr;

    LineReader lines(text);
    qint64 counts[5];
    for (int i = 0; i < 5; ++i) {
        Line line;
        if (!lines.Next(line))
            return Fail(error, QStringLiteral("The card text has no header"));
        counts[i] = Count(text, line);
    }
    // Reading needs the first four counts; the fifth (image lines) is only compared.
    for (int i = 0; i < 4; ++i)
        if (counts[i] < 0)
            return Fail(error, QStringLiteral("Header line %1 is not a number").arg(i + 1));
    const qint64 t = counts[0], e = entryLines >= 0 ? entryLines : counts[1], a = counts[2], k = counts[3],
                 n = counts[4];
    if (k < 1)
        return Fail(error, QStringLiteral("The card text has no key line"));
    if (n < 0)
        Note(check, CardDamage::Check::ImageCountNotANumber, 4);
    if (k != 1)
        Note(check, CardDamage::Check::Counts, 3);
    const qint64 imageStart = 5 + t + e + a + k;
    // Every line but the last ends in at least one byte: no count can exceed this.
    const qint64 most = static_cast<qint64>(text.size()) + 1;
    auto shortText = [&] {
        Line rest;
        while (lines.Next(rest)) {
        }
        return Fail(error, QStringLiteral("The header counts %1 lines, the card text holds %2")
                               .arg(imageStart)
                               .arg(lines.Count()));
    };

    CardModel staged;
    Line line;

    QStringList treeLines;
    treeLines.reserve(std::min(t, most));
    for (qint64 i = 0; i < t; ++i) {
        if (!lines.Next(line))
            return shortText();
        treeLines.append(Decode(text, line));
    }

    staged.records.reserve(std::min(e, most) / (1 + EntryRecord::kFieldCount) + 1);
    HugePages::Prepare(staged.records.data(), static_cast<std::size_t>(staged.records.capacity()) * sizeof(EntryRecord));
    staged.groups.ListIndex.reserve(staged.records.capacity());
    RecordBuilder builder(text);
    EntryRecord* current = nullptr;
    constexpr int kGroupIndexLater = -2;
    // A record is finished while its lines are at hand: fields copied and padded to the
    // current count, the stamp upgraded (UpgradeCardRecords); group indexes are read once
    // the records hold their text.
    qint64 captionLine = 0;
    std::size_t recordStart = 0; // the caption's first byte
    auto finish = [&] {
        if (check) {
            const std::size_t fields = builder.Fields();
            if (fields != EntryRecord::kFieldCount && fields != EntryRecord::kOldFieldCount)
                Note(check, CardDamage::Check::FieldCount, captionLine);
            if (fields > Password && !IsBlockBase64(text, builder.FieldLine(Password)))
                Note(check, CardDamage::Check::PasswordNotBlocks, captionLine + 1 + Password);
        }
        // Plain digits are read from the line; anything else once the record holds its text.
        const Line group = builder.Fields() > GroupNodeIndex ? builder.FieldLine(GroupNodeIndex) : Line{};
        const std::optional<int> plain = EntryRecord::PlainGroupIndex(
            QLatin1StringView(reinterpret_cast<const char*>(text.data() + group.start), static_cast<qsizetype>(group.size)));
        staged.groups.ListIndex.append(plain ? *plain : kGroupIndexLater);
        builder.Finish(*current, lines.SpecialFrom(recordStart));
    };
    Line lastCaption;
    QString lastTag;
    for (qint64 i = 0; i < e; ++i) {
        if (!lines.Next(line))
            return shortText();
        const std::uint8_t first = line.size > 0 ? text[line.start] : 0;
        if (first == '\t') {
            if (current)
                builder.AddField(line);
            else
                Note(check, CardDamage::Check::FieldCount, lines.Count() - 1);
        } else if (first == '@') {
            if (current) {
                const std::uint8_t digit = line.size > 1 ? text[line.start + 1] : 0;
                current->listImage = digit >= '0' && digit <= '9' ? digit - '0' : 0;
            }
        } else {
            if (current)
                finish();
            captionLine = lines.Count() - 1;
            recordStart = line.start;
            current = &staged.records.emplaceBack();
            builder.Start();
            // Most records share one caption, nearly always the writer's single blank: decode
            // it once and share the text (the blank as a literal, which copies without a
            // reference count).
            if (line.size != lastCaption.size
                || std::memcmp(text.data() + line.start, text.data() + lastCaption.start, line.size) != 0) {
                lastCaption = line;
                lastTag = line.size == 1 && text[line.start] == ' ' ? QStringLiteral(" ") : Decode(text, line);
            }
            current->GroupTag = lastTag;
        }
    }
    if (current)
        finish();
    for (qsizetype i = 0; i < staged.records.size(); ++i)
        if (staged.groups.ListIndex[i] == kGroupIndexLater)
            staged.groups.ListIndex[i] = staged.records.at(i).GroupIndex();

    staged.Listalfa.reserve(std::min(a, most));
    for (qint64 i = 0; i < a; ++i) {
        if (!lines.Next(line))
            return shortText();
        staged.Listalfa.append(Decode(text, line));
    }

    Line keyLine;
    for (qint64 i = 0; i < k; ++i)
        if (!lines.Next(keyLine))
            return shortText();
    const QString key = Decode(text, Trimmed(text, keyLine));

    QString treeError;
    if (!GroupModel::FromTreeLines(treeLines, staged.groups.nodes, &treeError))
        return Fail(error, treeError);

    bool first = true;
    while (lines.Next(line)) {
        const std::uint8_t b = line.size > 0 ? text[line.start] : 0;
        if (first && (b < '0' || b > '9')) {
            first = false;
            continue;
        }
        first = false;
        const qint64 v = Count(text, line);
        const bool number = v >= 0 && v <= std::numeric_limits<int>::max();
        if (!number)
            Note(check, CardDamage::Check::ImageLines, lines.Count() - 1);
        staged.groups.ListBox11.append(number ? static_cast<int>(v) : -1);
    }
    if (check && n >= 0 && n != staged.groups.ListBox11.size())
        Note(check, CardDamage::Check::ImageLines, std::min(imageStart + n, lines.Count()));
    // Every byte has been through the line reader's checks by now. Their sign comes first
    // of the signs on its line.
    if (check) {
        CardDamage bytes;
        const std::size_t foreign = lines.FirstForeign();
        if (foreign != LineReader::kNone)
            Note(&bytes, CardDamage::Check::ControlCharacter, LineOfOffset(text, foreign));
        else if (!text.empty() && text[text.size() - 1] != '\n')
            Note(&bytes, CardDamage::Check::AfterLastLine, LineOfOffset(text, text.size()));
        if (bytes.Found() && (!check->Found() || bytes.line <= check->line))
            *check = bytes;
    }

    reading.card = std::move(staged);
    reading.key = key;
    reading.tree = t;
    reading.entries = e;
    reading.alphabet = a;
    reading.keys = k;
    reading.lines = lines.Count();
    reading.imagesSaid = n;
    reading.keyShaped = IsBlockBase64(text, keyLine);
    reading.imagesMatch = n >= 0 && n == reading.card.groups.ListBox11.size();
    return true;
}

// The number of entry lines that leaves, after the header's tree lines, exactly the header's
// alphabet, key and image lines at the end of the text (an image line per group when the
// header's image count is no number); -1 when the header cannot tell or says the same.
qint64 EntryLinesFromTheEnd(ByteView text)
{
    LineReader lines(text);
    Line line;
    qint64 counts[5];
    for (qint64& count : counts) {
        if (!lines.Next(line))
            return -1;
        count = Count(text, line);
    }
    for (int i = 0; i < 4; ++i)
        if (counts[i] < 0)
            return -1;
    const qint64 images = counts[4] >= 0 ? counts[4] : counts[0];
    const qint64 total = LineCount(text);
    const qint64 entries = total - 5 - counts[0] - counts[2] - counts[3] - images;
    return entries >= 0 && entries != counts[1] ? entries : -1;
}

// How far one flipped bit reaches in the card text: the cipher block that holds it is garbled
// (16 bytes at most) and the same bit flips in the next block. A sign of damage may stand in
// either block, so everything within two blocks of it on either side may be touched.
constexpr std::size_t kFlipReach = 32;

// Every sign of damage in the text read, not only the first: the records within reach of one
// are named in found.places, and a password within reach is marked damaged (it could decrypt
// to another password). Only run on a text already found damaged.
void Survey(ByteView text, Reading& reading)
{
    struct Span {
        std::size_t from, to;
    };
    std::vector<Span> signs;
    struct RecordSpan {
        Span whole{0, 0};
        Span password{0, 0};
        int fields = 0;
        int firstSignField = -2; // the first field (-1 caption) with a foreign byte; -2 none
        bool passwordDecrypts = false;
    };
    std::vector<RecordSpan> records;
    const qint64 entriesFrom = 5 + reading.tree, entriesTo = entriesFrom + reading.entries;
    const qint64 imagesFrom = entriesTo + reading.alphabet + reading.keys;

    // Each line with its end, and whether that end is a CR LF.
    struct LineAt {
        Line line;
        std::size_t after;
        bool pair;
    };
    std::vector<LineAt> all;
    {
        LineReader lines(text);
        Line line;
        while (lines.Next(line)) {
            const std::size_t end = line.start + line.size;
            const bool pair = end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n';
            all.push_back({line, std::min(text.size(), end + (pair ? 2 : 1)), pair});
        }
    }
    for (std::size_t number = 0; number < all.size(); ++number) {
        const Line line = all[number].line;
        const std::size_t end = line.start + line.size, after = all[number].after;
        std::size_t foreign = LineReader::kNone;
        for (std::size_t i = line.start; i < end && foreign == LineReader::kNone; ++i)
            if (IsForeignByte(text[i]))
                foreign = i;
        // A lone CR or LF (or none) among CR LF line ends: a reader takes CR or LF alone, but
        // a text whose neighbouring lines end in CR LF was written with CR LF throughout.
        const bool pairedAround = (number == 0 || all[number - 1].pair)
                               && (number + 1 == all.size() || all[number + 1].pair);
        if (foreign == LineReader::kNone && !all[number].pair && pairedAround)
            foreign = end;
        if (foreign != LineReader::kNone)
            signs.push_back({foreign, foreign + 1});
        const auto at = static_cast<qint64>(number);
        if (at >= imagesFrom && Count(text, line) < 0)
            signs.push_back({line.start, after});
        if (at < entriesFrom || at >= entriesTo)
            continue;
        const std::uint8_t first = line.size > 0 ? text[line.start] : 0;
        if (first == '@')
            continue;
        if (first != '\t') {
            records.push_back({{line.start, after}});
            if (foreign != LineReader::kNone)
                records.back().firstSignField = -1;
            continue;
        }
        if (records.empty()) {
            signs.push_back({line.start, after}); // a field line before any record
            continue;
        }
        RecordSpan& r = records.back();
        r.whole.to = after;
        if (r.fields == Password) {
            r.password = {line.start, after};
            // A password that is no Base64 of whole blocks never decrypts: a sign, and
            // nothing to mark.
            r.passwordDecrypts = IsBlockBase64(text, {line.start + 1, line.size - 1});
            if (!r.passwordDecrypts)
                signs.push_back(r.password);
        }
        if (foreign != LineReader::kNone && r.firstSignField == -2)
            r.firstSignField = r.fields;
        ++r.fields;
    }
    for (const RecordSpan& r : records)
        if (r.fields != EntryRecord::kFieldCount && r.fields != EntryRecord::kOldFieldCount)
            signs.push_back(r.whole);

    auto inReach = [&](Span s) {
        if (s.to <= s.from)
            return false;
        for (const Span& sign : signs)
            if (s.from < sign.to + kFlipReach && sign.from < s.to + kFlipReach)
                return true;
        return false;
    };
    CardDamage& found = reading.found;
    found.places.clear();
    for (std::size_t i = 0; i < records.size() && i < static_cast<std::size_t>(reading.card.records.size()); ++i) {
        const RecordSpan& r = records[i];
        if (!inReach(r.whole))
            continue;
        EntryRecord& record = reading.card.records[static_cast<qsizetype>(i)];
        CardDamage::Place place;
        place.record = static_cast<int>(i);
        place.group = record.GroupIndex();
        place.field = r.firstSignField >= -1 ? r.firstSignField : -1;
        if (r.passwordDecrypts && inReach(r.password)) {
            record.SetField(Password, CardText::MarkPasswordDamaged(record.Field(Password)));
            place.password = true;
        }
        found.places.append(place);
    }
}

} // namespace

bool CardText::ParseCardPlaintext(ByteView text, CardModel& out, QString& wrappedSessionKey, QString* error,
                                  CardDamage* damage)
{
    Reading reading;
    const bool read = ReadLayout(text, -1, reading, error, damage != nullptr);
    Reading* chosen = read ? &reading : nullptr;
    // A flipped bit garbles a cipher block, and the line ends in it with it: the entries then
    // take more or fewer lines than the header says and every section after them moves. When
    // the text does not read as the header says, the sections after the entries are found
    // again from the end of the text, and that reading is taken when it finds a key line and
    // the first does not.
    Reading fromEnd;
    if (!read || !reading.keyShaped || !reading.imagesMatch) {
        const qint64 entries = EntryLinesFromTheEnd(text);
        if (entries >= 0 && ReadLayout(text, entries, fromEnd, nullptr, damage != nullptr) && fromEnd.keyShaped
            && !(read && reading.keyShaped))
            chosen = &fromEnd;
    }
    if (!chosen)
        return false;
    if (error)
        error->clear();
    if (damage) {
        CardDamage& found = chosen->found;
        if (found.Found() || chosen == &fromEnd)
            Survey(text, *chosen);
        if (!found.Found() && chosen == &fromEnd)
            Note(&found, CardDamage::Check::Counts, 1);
        if (found.Found())
            Locate(text, found, chosen->entries);
        *damage = found;
    }
    out = std::move(chosen->card);
    wrappedSessionKey = chosen->key;
    return true;
}


QString CardDamage::Describe() const
{
    static const char* const checks[] = {"none", "header counts", "image count not a number", "image lines",
                                          "bytes after the last line", "control character", "field count",
                                          "password not whole cipher blocks", "session key length",
                                          "session key unproven", "password not under the session key"};
    static const char* const sections[] = {"header", "tree", "entries", "alphabet", "key", "images", "end"};
    return QStringLiteral("%1 at line %2 (%3, group %4, record %5, field %6)")
        .arg(QLatin1String(checks[static_cast<int>(check)]))
        .arg(line + 1)
        .arg(QLatin1String(sections[static_cast<int>(section)]))
        .arg(group)
        .arg(record)
        .arg(field);
}

bool CardText::CarriedInLine(std::uint8_t b)
{
    return Cp1252Codec::IsLineTextByte(b);
}

QString CardText::MarkPasswordDamaged(const QString& stored)
{
    return stored.startsWith(QLatin1Char(kDamagedPasswordMark)) ? stored : QLatin1Char(kDamagedPasswordMark) + stored;
}

void CardText::UpgradeCardRecords(QList<EntryRecord>& records)
{
    for (EntryRecord& r : records) {
        r.PadFields();
        UpgradeStamp(r);
    }
}
