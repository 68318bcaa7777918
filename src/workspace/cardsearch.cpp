#include "workspace/cardsearch.h"

#include "foundation/cp1252codec.h"
#include "app/languagetable.h"
#include "card/cardmodel.h"
#include "card/sessionkeys.h"
#include "crypto/cryptoerror.h"
#include "crypto/tlbrijndael.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif


namespace {

// The code of a character unit: Latin-1 bytes, UTF-16 units and raw bytes alike.
constexpr char16_t Unit(char c)
{
    return static_cast<unsigned char>(c);
}
constexpr char16_t Unit(char16_t c)
{
    return c;
}
constexpr char16_t Unit(std::uint8_t c)
{
    return c;
}

template <typename Char>
constexpr char16_t Fold(Char c, bool ignoreCase)
{
    const char16_t u = Unit(c);
    return ignoreCase && u >= 'A' && u <= 'Z' ? static_cast<char16_t>(u + ('a' - 'A')) : u;
}

// Naive substring search with A-Z folding: fields are short, and no copy is made. The value
// and the text may be held in different forms (a record's Latin-1 field, a typed text).
template <typename ValueChar, typename TextChar>
bool Contains(const ValueChar* value, std::size_t valueSize, const TextChar* text, std::size_t textSize,
              bool ignoreCase)
{
    if (textSize == 0 || textSize > valueSize)
        return false;
    const char16_t first = Fold(text[0], ignoreCase);
    const std::size_t last = valueSize - textSize;
    for (std::size_t i = 0; i <= last; ++i) {
        if (Fold(value[i], ignoreCase) != first)
            continue;
        std::size_t j = 1;
        while (j < textSize && Fold(value[i + j], ignoreCase) == Fold(text[j], ignoreCase))
            ++j;
        if (j == textSize)
            return true;
    }
    return false;
}

// The search text made ready once for a walk over many fields: as Latin-1 bytes (folded when
// case is ignored), since most fields are stored so; a text Latin-1 cannot hold is in no such
// field.
class Needle {
public:
    Needle(QStringView text, bool ignoreCase) : text_(text), fold_(ignoreCase)
    {
        latin1_ = true;
        for (const QChar c : text) {
            if (c.unicode() > 0xFF) {
                latin1_ = false;
                break;
            }
            bytes_.push_back(static_cast<std::uint8_t>(Fold(c.unicode(), fold_)));
        }
        if (!bytes_.empty()) {
            first_ = bytes_[0];
            letter_ = fold_ && first_ >= 'a' && first_ <= 'z';
        }
    }

    bool In(FieldText value) const
    {
        if (value.IsWide())
            return Contains(value.Utf16().utf16(), static_cast<std::size_t>(value.size()), text_.utf16(),
                            static_cast<std::size_t>(text_.size()), fold_);
        return InLatin1(reinterpret_cast<const std::uint8_t*>(value.Latin1().data()),
                        static_cast<std::size_t>(value.size()));
    }

private:
    bool InLatin1(const std::uint8_t* value, std::size_t size) const
    {
        const std::size_t m = bytes_.size();
        if (!latin1_ || m == 0 || m > size)
            return false;
        // Places where the first character may start, sixteen at a time: a byte ORed with
        // 0x20 equals a lower-case letter exactly when it is that letter in either case.
        const std::size_t starts = size - m + 1;
        for (std::size_t at = 0; at < starts; at += 16) {
            std::uint32_t mask = Candidates(value, size, at);
            if (starts - at < 16)
                mask &= (1u << (starts - at)) - 1;
            while (mask != 0) {
                const std::size_t i = at + static_cast<std::size_t>(__builtin_ctz(mask));
                mask &= mask - 1;
                std::size_t j = 1;
                while (j < m && Fold(value[i + j], fold_) == bytes_[j])
                    ++j;
                if (j == m)
                    return true;
            }
        }
        return false;
    }

    // Bit k set where byte k of the n (at most 16) bytes from at may be the first character.
    std::uint32_t Candidates(const std::uint8_t* value, std::size_t size, std::size_t at) const
    {
        const std::size_t n = std::min<std::size_t>(16, size - at);
#if defined(__SSE2__)
        // Sixteen bytes that end within the field: from at, or the field's last sixteen.
        if (size >= 16) {
            const std::size_t from = n == 16 ? at : size - 16;
            __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(value + from));
            if (letter_)
                chunk = _mm_or_si128(chunk, _mm_set1_epi8(0x20));
            const auto mask = static_cast<std::uint32_t>(
                _mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(static_cast<char>(first_)))));
            return mask >> (at - from);
        }
#endif
        std::uint32_t mask = 0;
        for (std::size_t k = 0; k < n; ++k)
            if ((letter_ ? (value[at + k] | 0x20) : value[at + k]) == first_)
                mask |= 1u << k;
        return mask;
    }

    QStringView text_;
    bool fold_;
    bool latin1_ = false;
    std::vector<std::uint8_t> bytes_;
    std::uint8_t first_ = 0;
    bool letter_ = false; // the first character is a letter whose case is ignored
};

} // namespace

bool CardSearch::FindInMemo(QStringView value, QStringView text, bool ignoreCase)
{
    return Contains(value.utf16(), static_cast<std::size_t>(value.size()), text.utf16(),
                    static_cast<std::size_t>(text.size()), ignoreCase);
}

bool CardSearch::FindInBytes(ByteView value, ByteView text, bool ignoreCase)
{
    return Contains(value.data(), value.size(), text.data(), text.size(), ignoreCase);
}

SearchQuery CardSearch::QuickQuery(const QString& text)
{
    SearchQuery q;
    q.text = text;
    return q;
}

namespace {

// One stretch of the records searched: its hits and unreadable passwords in record order.
struct Stretch {
    int from = 0;
    int to = 0;
    QList<int> hits;
    QList<int> unreadable;
    std::exception_ptr failure;
};

// lbrd keyed with the session key, or null when no password is searched.
void SearchStretch(const CardModel& card, const TLbRijndael* lbrd, const SearchQuery& query, const Needle& text,
                   const QByteArray& needle, Stretch& out)
{
    const SearchFields& f = query.fields;
    const bool wholeCard = query.scope == SearchScope::WholeCard;
    const bool groupName = f.groupName && wholeCard;
    const bool fold = query.ignoreCase;
    // One wiped buffer for every clear password of the walk, emptied after each comparison.
    SecureBytes clear;
    clear.reserve(256);
    for (int i = out.from; i < out.to; ++i) {
        const EntryRecord& r = card.records.at(i);
        if (!wholeCard && r.GroupIndex() != query.group)
            continue;
        auto in = [&](int field) { return text.In(r.FieldView(field)); };
        bool hit = (f.identifier && in(Identifier)) || (f.site && in(Site)) || (f.userName && in(UserName))
                || (f.substituteWord && in(SubstituteWord)) || (f.entryStamp && in(EntryStamp))
                || (f.expiryStamp && in(ExpiryStamp)) || (groupName && in(GroupName));
        if (!hit && lbrd) {
            try {
                const FieldText stored = r.FieldView(Password);
                if (stored.IsWide())
                    lbrd->DecryptTextAppend(stored.Utf16(), clear);
                else
                    lbrd->DecryptTextAppend(stored.Latin1(), clear);
                hit = CardSearch::FindInBytes(AsBytes(clear), AsBytes(needle), fold);
            } catch (const CryptoError&) {
                out.unreadable.append(i);
            }
            Botan::secure_scrub_memory(clear.data(), clear.size());
            clear.clear();
        }
        if (hit)
            out.hits.append(i);
    }
}

// From this many records on, a search with the passwords is shared out among threads: each
// password is decrypted on its own, which costs most of the search. The records go in stretches
// of kStretch that each thread takes one after the other from a common counter, so a thread
// that waits for a core (a busy machine) holds up the others by one stretch at most, never by
// a whole share of the card.
constexpr int kSharedFrom = 16384;
constexpr int kStretch = 2048;
constexpr unsigned kMostThreads = 8;

} // namespace

SearchOutcome CardSearch::Run(const CardModel& card, SessionKeys& keys, const SearchQuery& query)
{
    SearchOutcome out;
    if (query.text.isEmpty())
        return out;

    // The password is compared as the bytes the card stores; a text Windows-1252 cannot hold
    // occurs in no password.
    bool encodable = false;
    const QByteArray needle = Cp1252Codec::Encode(query.text, &encodable);
    bool passwords = query.fields.password && encodable;
    if (passwords) {
        try {
            keys.LoadSessionKey();
        } catch (const CryptoError&) {
            out.keyFailed = true;
            passwords = false;
        }
    }
    const TLbRijndael& lbrd = keys.Lbrd();
    const Needle text(query.text, query.ignoreCase);
    const int n = static_cast<int>(card.records.size());
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    int threads = passwords && n >= kSharedFrom ? static_cast<int>(std::min(cores, kMostThreads)) : 1;
    SecureBytes key; // the clear session key of the other threads' ciphers
    if (threads > 1) {
        try {
            key = keys.ClearSessionKey();
        } catch (const CryptoError&) {
            threads = 1;
        }
    }
    if (threads == 1) {
        Stretch all;
        all.to = n;
        SearchStretch(card, passwords ? &lbrd : nullptr, query, text, needle, all);
        out.hits = std::move(all.hits);
        out.unreadable = std::move(all.unreadable);
        return out;
    }

    std::vector<Stretch> stretches(static_cast<std::size_t>((n + kStretch - 1) / kStretch));
    for (std::size_t k = 0; k < stretches.size(); ++k) {
        stretches[k].from = static_cast<int>(k) * kStretch;
        stretches[k].to = std::min(n, stretches[k].from + kStretch);
    }
    std::atomic<std::size_t> next{0};
    // Takes stretches until none is left; a failure ends the thread's part (its stretch keeps it).
    const auto work = [&](const TLbRijndael& cipher) {
        for (std::size_t k = next.fetch_add(1); k < stretches.size(); k = next.fetch_add(1)) {
            try {
                SearchStretch(card, &cipher, query, text, needle, stretches[k]);
            } catch (...) {
                stretches[k].failure = std::current_exception();
                return;
            }
        }
    };
    // The other threads, each with a cipher instance of its own keyed with the clear session
    // key; they only read the records, which do not change while this thread waits for them.
    std::vector<std::thread> helpers;
    std::vector<std::exception_ptr> keyFailures(static_cast<std::size_t>(threads - 1));
    helpers.reserve(static_cast<std::size_t>(threads - 1));
    for (std::size_t h = 0; h + 1 < static_cast<std::size_t>(threads); ++h) {
        helpers.emplace_back([&, h] {
            try {
                TLbRijndael own(lbrd.CipherMode(), lbrd.KeySize());
                own.KeyFromPassphrase(key);
                work(own);
            } catch (...) {
                keyFailures[h] = std::current_exception();
            }
        });
    }
    work(lbrd);
    for (std::thread& helper : helpers)
        helper.join();
    Botan::secure_scrub_memory(key.data(), key.size());
    for (const std::exception_ptr& failure : keyFailures)
        if (failure)
            std::rethrow_exception(failure);
    for (Stretch& done : stretches) {
        if (done.failure)
            std::rethrow_exception(done.failure);
        out.hits.append(done.hits);
        out.unreadable.append(done.unreadable);
    }
    return out;
}

QString CardSearch::ResultGroupText(const LanguageTable& language, int hits)
{
    return language.Row(238) + QStringLiteral(": ") + QString::number(hits) + QStringLiteral(" record");
}
