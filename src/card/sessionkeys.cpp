/*
 * Makes, wraps and uses the session secrets that guard passwords held in memory, through three
 * shared ciphers of the components. Rinpas, keyed from the session-key secret, wraps the session
 * key, and Rin1, keyed from a random wrapping key, wraps the session passphrase. Lbrd is rekeyed
 * on each call, from the unwrapped session key for password work or from the session passphrase to
 * wrap the master passphrase, so each operation loads its own key first. CheckSessionKey weighs a
 * wrapped key against the stored passwords, on helper threads for large cards. Renewal re-encrypts
 * every password under a fresh key before swapping it in.
 */
#include "card/sessionkeys.h"
#include "card/clearpasswords.h"

#include "card/cardcontainer.h"
#include "card/cardtext.h"
#include "card/keyevidence.h"
#include "card/passwordtag.h"
#include "crypto/cryptoerror.h"
#include "crypto/randomsource.h"
#include "crypto/tlbrijndael.h"

#include <QTime>

#include <botan/block_cipher.h>

#include <algorithm>
#include <array>
#include <exception>
#include <thread>
#include <vector>

namespace {

// Built once by List_mia; Draw picks each byte of a key or passphrase from it, so every character
// here can appear in those secrets.
QByteArray BuildPool()
{
    QByteArray pool("1234567890abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    // 33 punctuation marks (the apostrophe twice).
    pool += "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~'";
    // 28 signs of the upper half: currency signs, marks and fractions.
    for (int b = 0xA1; b <= 0xBF; ++b)
        if (b != 0xA8 && b != 0xAD && b != 0xB4)
            pool += static_cast<char>(b);
    // 64 accented letters (with the multiplication and division signs).
    for (int b = 0xC0; b <= 0xFF; ++b)
        pool += static_cast<char>(b);
    return pool;
}

} // namespace

SessionKeys::SessionKeys(SessionComponents components, ByteView sessionKeySecret)
    : c_(components), sessionKeySecret_(ToSecure(sessionKeySecret))
{
}

const QByteArray& SessionKeys::List_mia()
{
    // A function-local static is initialised once, thread-safely, on first use.
    static const QByteArray pool = BuildPool();
    return pool;
}

// Each byte is drawn on its own with Below(pool size), so repeats occur; count becomes a size and
// must not be negative.
SecureBytes SessionKeys::Draw(int count) const
{
    const QByteArray& pool = List_mia();
    SecureBytes out(static_cast<std::size_t>(count));
    RandomSource& rng = c_.Rin1.Random();
    for (auto& b : out)
        b = static_cast<std::uint8_t>(pool.at(rng.Below(static_cast<std::uint32_t>(pool.size()))));
    return out;
}

bool SessionKeys::MakeSessionPassphrase()
{
    // The old value goes first, so a failed draw or wrap leaves the member empty rather than
    // stale.
    SecureWipe(WrappedSessionPassphrase);
    WrappedSessionPassphrase.clear();
    try {
        const SecureBytes passphrase = Draw(kSessionPassphraseLength);
        const SecureBytes wrappingKey = Draw(kWrappingKeyLength);
        // The wrapping key lives on only as Rin1's key state: LoadSessionPassphrase decrypts with
        // Rin1 without rekeying it, so Rin1 must keep this key until the session passphrase is
        // replaced.
        c_.Rin1.KeyFromPassphrase(wrappingKey);
        WrappedSessionPassphrase = c_.Rin1.EncryptText(passphrase);
        return true;
    } catch (const CryptoError&) {
        WrappedSessionPassphrase.clear();
        return false;
    }
}

QString SessionKeys::NewWrappedSessionKey()
{
    // Returns a fresh wrapped key without touching WrappedSessionKey; a CryptoError from any step
    // propagates.
    const SecureBytes key = Draw(kSessionKeyLength);
    c_.Rinpas.KeyFromPassphrase(sessionKeySecret_);
    return c_.Rinpas.EncryptText(key);
}

bool SessionKeys::MakeSessionKey()
{
    try {
        QString fresh = NewWrappedSessionKey();
        // Swapped in only after wrapping succeeded, so a failure keeps the previous wrapped key.
        WrappedSessionKey.swap(fresh);
        return true;
    } catch (const CryptoError&) {
        return false;
    }
}

SecureBytes SessionKeys::UnwrapSessionKey(const QString& wrapped) const
{
    // Rinpas is rekeyed on every unwrap, so the result does not depend on what it was last keyed
    // with.
    c_.Rinpas.KeyFromPassphrase(sessionKeySecret_);
    return c_.Rinpas.DecryptText(wrapped);
}

namespace {

// What the passwords of records [from, to) say of the key the cipher is keyed with.
struct KeyTrial {
    qint64 tried = 0;
    KeyEvidence::Sum evidence;
    QList<int> failed;    // final block not sound
    QList<int> untagged;  // final block sound, tag failing
    std::exception_ptr failure; // of a helper thread
};

// The value of each Base64 character; -1 for any other.
constexpr std::array<std::int8_t, 128> Base64Values()
{
    std::array<std::int8_t, 128> v{};
    // Every other code, the '=' padding included, stays -1.
    for (auto& x : v)
        x = -1;
    for (int i = 0; i < 26; ++i) {
        v[static_cast<std::size_t>('A' + i)] = static_cast<std::int8_t>(i);
        v[static_cast<std::size_t>('a' + i)] = static_cast<std::int8_t>(26 + i);
    }
    for (int i = 0; i < 10; ++i)
        v[static_cast<std::size_t>('0' + i)] = static_cast<std::int8_t>(52 + i);
    v['+'] = 62;
    v['/'] = 63;
    return v;
}

// The first 16 bytes a Base64 text stands for; false when its first 22 characters are not all
// of the Base64 alphabet.
template <typename Text>
bool SeedBlockOf(Text text, std::uint8_t (&block)[16])
{
    static constexpr std::array<std::int8_t, 128> values = Base64Values();
    // When the text is too short, the result is false and the block is left as it was.
    if (text.size() < 22)
        return false;
    std::uint32_t quad = 0;
    int bad = 0;
    for (int i = 0; i < 22; ++i) {
        const char16_t ch = text.at(i).unicode();
        const int v = ch < 128 ? values[ch] : -1;
        // A -1 sets the sign bit of bad for good; v & 63 keeps a bad character from spilling into
        // the bits of its neighbours.
        bad |= v;
        quad = (quad << 6) | static_cast<std::uint32_t>(v & 63);
        // Every fourth character completes 24 bits: i = 3 fills bytes 0 to 2, and i = 19 fills
        // bytes 12 to 14.
        if ((i & 3) == 3) {
            block[i / 4 * 3] = static_cast<std::uint8_t>(quad >> 16);
            block[i / 4 * 3 + 1] = static_cast<std::uint8_t>(quad >> 8);
            block[i / 4 * 3 + 2] = static_cast<std::uint8_t>(quad);
        }
    }
    // Characters 20 and 21 give the 16th byte: 12 bits, of which the first 8.
    block[15] = static_cast<std::uint8_t>(quad >> 4);
    return bad >= 0;
}

// Decrypts each password of records [from, to) with cipher and adds what it shows to out; empty
// fields and fields starting with the damaged mark are skipped and not counted.
void TryPasswords(const QList<EntryRecord>& records, int from, int to, const TLbRijndael& cipher, KeyTrial& out)
{
    static const QString mark{QLatin1Char(CardText::kDamagedPasswordMark)};
    // The chained mode's seed blocks, decrypted on their own, and the tags they may carry.
    std::unique_ptr<Botan::BlockCipher> aes;
    std::optional<PasswordTag> tag;
    // Tags exist only in CBC mode; in any other mode no password can count as tagged.
    if (cipher.CipherMode() == cmCBC) {
        const int length = cipher.KeyLength();
        // Key length 16 picks AES-128, 24 picks AES-192, and any other length picks AES-256.
        aes = Botan::BlockCipher::create_or_throw(length == 16 ? "AES-128" : length == 24 ? "AES-192" : "AES-256");
        aes->set_key(cipher.Key().data(), static_cast<std::size_t>(length));
        tag.emplace(cipher);
    }
    SecureBytes clear;
    for (int i = from; i < to; ++i) {
        const FieldText stored = records.at(i).FieldView(Password);
        if (stored.isEmpty() || stored.startsWith(mark))
            continue;
        clear.clear();
        const TLbRijndael::Padded padded =
            stored.Visit([&](auto text) { return cipher.DecryptPaddedTextAppend(text, clear); });
        // A field that is no cipher text decrypts under no key: it says nothing of this one
        // (the text's own checks name it) and needs no mark.
        if (padded == TLbRijndael::Padded::NoCipherText)
            continue;
        ++out.tried;
        if (padded == TLbRijndael::Padded::Sound) {
            // The seed block: the first 16 bytes of the cipher text (its first 22 Base64
            // characters). A seed that cannot be taken out shows no mark.
            std::uint8_t seed[16] = {0, 2};
            const bool decoded = stored.Visit([&](auto text) { return SeedBlockOf(text, seed); });
            bool tagged = false;
            if (aes && decoded) {
                aes->decrypt(seed);
                tagged = tag->Holds(seed, AsBytes(clear));
            } else {
                // Back to 0 and 2: SeedBlockOf may have written some bytes before failing, and
                // outside CBC the decoded bytes are still cipher text.
                seed[0] = 0;
                seed[1] = 2;
            }
            out.evidence.AddSound(KeyEvidence::PasswordBits(AsBytes(clear), seed[0], seed[1]), tagged);
            // In modes without a tag, every sound password lands here.
            if (!tagged)
                out.untagged.append(i);
            Botan::secure_scrub_memory(seed, sizeof seed);
        } else {
            out.evidence.AddDamaged();
            out.failed.append(i);
        }
        Botan::secure_scrub_memory(clear.data(), clear.size());
    }
}

// From this many records on, the passwords are tried on up to four threads, each with a cipher
// of its own: decrypting every password costs most of an open's check.
constexpr int kSharedFrom = 16384;
constexpr unsigned kMostThreads = 4;

} // namespace

SessionKeys::KeyCheck SessionKeys::CheckSessionKey(const QString& wrapped, const QList<EntryRecord>& records) const
{
    KeyCheck check;
    SecureBytes key;
    c_.Rinpas.KeyFromPassphrase(sessionKeySecret_);
    // Writers draw their keys from pools of their own: any byte a line of the card text can
    // hold may stand in a key.
    if (c_.Rinpas.DecryptPaddedTextAppend(wrapped, key) != TLbRijndael::Padded::Sound || key.empty()
        || !std::all_of(key.begin(), key.end(), CardText::CarriedInLine))
        return check;
    const int n = static_cast<int>(records.size());
    // Lbrd is rekeyed only when there are records; with none, no password is tried and tried stays
    // 0.
    if (n > 0)
        c_.Lbrd.KeyFromPassphrase(key);
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // Example: 20000 records on 8 cores give 4 shares, and from() gives 0, 5000, 10000, 15000,
    // 20000; the qint64 product keeps n * k from overflowing.
    const int shares = n >= kSharedFrom ? static_cast<int>(std::min(cores, kMostThreads)) : 1;
    std::vector<KeyTrial> trials(static_cast<std::size_t>(shares));
    auto from = [&](int k) { return static_cast<int>(static_cast<qint64>(n) * k / shares); };
    {
        // The records do not change while this thread waits for the others.
        std::vector<std::thread> helpers;
        for (int k = 1; k < shares; ++k)
            helpers.emplace_back([&, k] {
                KeyTrial& mine = trials[static_cast<std::size_t>(k)];
                try {
                    TLbRijndael own(c_.Lbrd.CipherMode(), c_.Lbrd.KeySize());
                    own.KeyFromPassphrase(key);
                    TryPasswords(records, from(k), from(k + 1), own, mine);
                } catch (...) {
                    mine.failure = std::current_exception();
                }
            });
        TryPasswords(records, 0, from(1), c_.Lbrd, trials[0]);
        for (std::thread& helper : helpers)
            helper.join();
    }
    // Rethrown only after every helper has been joined, because the helpers reference key, records
    // and trials on this stack.
    for (const KeyTrial& trial : trials)
        if (trial.failure)
            std::rethrow_exception(trial.failure);
    KeyEvidence::Sum evidence;
    for (const KeyTrial& trial : trials) {
        check.tried += trial.tried;
        evidence.Add(trial.evidence);
    }
    check.evidenceBits = evidence.Bits();
    check.otherWriterBits = evidence.OtherWriterBits();
    check.tagged = check.tried > 0 && evidence.Tagged();
    // The trials hold the records in order: each one's failures, merged, keep it.
    for (const KeyTrial& trial : trials) {
        // Without tags, a sound password that fails the tag says nothing, so only undecodable ones
        // count as damaged; with tags, both lists count. Both lists ascend and the shares follow
        // record order, so failed [3, 9] and untagged [5] merge to 3, 5, 9 and damaged stays
        // ascending.
        if (!check.tagged) {
            check.damaged.append(trial.failed);
            continue;
        }
        const qsizetype at = check.damaged.size();
        check.damaged.resize(at + trial.failed.size() + trial.untagged.size());
        std::merge(trial.failed.begin(), trial.failed.end(), trial.untagged.begin(), trial.untagged.end(),
                   check.damaged.begin() + at);
    }
    // Refused leaves no damaged records and no key length; Unproven still reports both, with the
    // unproven flag set.
    switch (KeyEvidence::Judge(check.tried, check.evidenceBits)) {
    case KeyEvidence::Verdict::Refused:
        check.damaged.clear();
        return check;
    case KeyEvidence::Verdict::Unproven:
        check.unproven = true;
        break;
    case KeyEvidence::Verdict::Sound:
        break;
    }
    check.keyLength = static_cast<int>(key.size());
    return check;
}

void SessionKeys::LoadSessionKey()
{
    // Lbrd is rekeyed from the session key on every call, because WrapMaster and renewal leave it
    // keyed otherwise.
    c_.Lbrd.KeyFromPassphrase(UnwrapSessionKey(WrappedSessionKey));
}

void SessionKeys::LoadSessionPassphrase()
{
    c_.Lbrd.KeyFromPassphrase(c_.Rin1.DecryptText(WrappedSessionPassphrase));
}

QString SessionKeys::WrapMaster(ByteView masterKey)
{
    // Leaves Lbrd keyed with the session passphrase; the next password operation reloads the
    // session key.
    LoadSessionPassphrase();
    return c_.Lbrd.EncryptText(CardContainer::MasterPassphrase(masterKey));
}

void SessionKeys::WrapMasterPassphrase(ByteView masterKey)
{
    // Wrapped before the old value is wiped, so a CryptoError keeps the previous wrapped
    // passphrase.
    QString wrapped = WrapMaster(masterKey);
    ForgetMasterPassphrase();
    WrappedMasterPassphrase.swap(wrapped);
}

bool SessionKeys::MatchMasterPassphrase(ByteView masterKey)
{
    if (WrappedMasterPassphrase.isEmpty())
        return false;
    try {
        const SecureBytes held = UnwrapMasterPassphrase();
        const SecureBytes typed = CardContainer::MasterPassphrase(masterKey);
        // After the length check, every byte is compared without an early exit; an empty stored
        // value or a failed unwrap gives false.
        if (held.size() != typed.size())
            return false;
        std::uint8_t diff = 0;
        for (std::size_t i = 0; i < held.size(); ++i)
            diff |= static_cast<std::uint8_t>(held[i] ^ typed[i]);
        return diff == 0;
    } catch (const CryptoError&) {
        return false;
    }
}

SecureBytes SessionKeys::UnwrapMasterPassphrase()
{
    LoadSessionPassphrase();
    return c_.Lbrd.DecryptText(WrappedMasterPassphrase);
}

void SessionKeys::ForgetMasterPassphrase()
{
    SecureWipe(WrappedMasterPassphrase);
    WrappedMasterPassphrase.clear();
}

QString SessionKeys::EncryptPassword(ByteView clear)
{
    LoadSessionKey();
    // The tag is made after LoadSessionKey, so its MAC key follows the session key, as does the
    // tag TryPasswords builds from the same cipher.
    const PasswordTag tag(c_.Lbrd);
    return c_.Lbrd.EncryptText(clear, &tag);
}

SecureBytes SessionKeys::DecryptPassword(const QString& stored)
{
    LoadSessionKey();
    return c_.Lbrd.DecryptText(stored);
}

std::optional<SecureBytes> SessionKeys::TryDecryptPassword(const QString& stored)
{
    try {
        return DecryptPassword(stored);
    } catch (const CryptoError&) {
        return std::nullopt;
    }
}

void SessionKeys::VisitClearPasswords(const QList<EntryRecord>& records, const ClearVisitor& visit)
{
    if (records.isEmpty())
        return;
    // A key that cannot be loaded still visits every record, each with a null pointer.
    bool keyed = true;
    try {
        LoadSessionKey();
    } catch (const CryptoError&) {
        keyed = false;
    }
    (void)VisitClearPasswordsWith(records, keyed ? &c_.Lbrd : nullptr, visit);
}

bool VisitClearPasswordsWith(const QList<EntryRecord>& records, const TLbRijndael* cipher,
                             const SessionKeys::ClearVisitor& visit, const std::atomic<bool>* stop)
{
    SecureBytes clear;
    FieldText::WideRoom room;
    for (int i = 0; i < records.size(); ++i) {
        // Stop is polled at records 0, 1024, 2048 and so on; false means the walk ended early.
        if (stop && (i & 1023) == 0 && stop->load(std::memory_order_relaxed))
            return false;
        bool ok = cipher != nullptr;
        clear.clear();
        if (ok) {
            try {
                cipher->DecryptTextAppend(records.at(i).FieldView(Password).Wide(room), clear);
            } catch (const CryptoError&) {
                ok = false;
            }
        }
        // The clear bytes are valid only during the call; they are scrubbed before the next
        // record.
        visit(i, ok ? &clear : nullptr);
        Botan::secure_scrub_memory(clear.data(), clear.size());
    }
    return true;
}

ReencryptResult SessionKeys::PrepareRenewal(const QList<EntryRecord>& records, SessionKeyRenewal& out)
{
    ReencryptResult result;
    try {
        SecureBytes oldKey;
        // With no records the old key is not needed, and an empty key is passed on.
        if (!records.isEmpty())
            oldKey = UnwrapSessionKey(WrappedSessionKey);
        QString wrapped = NewWrappedSessionKey();
        // The new key is unwrapped back from its wrapped text, so the key used is exactly what
        // that text will give later.
        const SecureBytes newKey = UnwrapSessionKey(wrapped);
        result = RenewPasswords(records, oldKey, newKey, c_.Lbrd, out);
        // Only a complete renewal carries the new wrapped key; WrappedSessionKey itself changes
        // only in ApplyRenewal.
        if (result.ok)
            out.wrappedSessionKey.swap(wrapped);
    } catch (const CryptoError& e) {
        result.ok = false;
        result.error = QString::fromLatin1(e.what());
    }
    return result;
}

SessionKeys::RenewalKeys SessionKeys::MakeRenewalKeys()
{
    RenewalKeys keys;
    // Unlike PrepareRenewal, this unwraps the old key even for an empty card, and any CryptoError
    // reaches the caller.
    keys.oldKey = UnwrapSessionKey(WrappedSessionKey);
    keys.wrappedNewKey = NewWrappedSessionKey();
    keys.newKey = UnwrapSessionKey(keys.wrappedNewKey);
    return keys;
}

ReencryptResult SessionKeys::RenewPasswords(const QList<EntryRecord>& records, ByteView oldKey, ByteView newKey,
                                            TLbRijndael& cipher, SessionKeyRenewal& out,
                                            const std::atomic<bool>* stop)
{
    ReencryptResult result;
    // Every password in the clear, back to back in one wiped buffer (one allocation, not one
    // per record), password i ending at ends[i]. Base64 is at least 4/3 of the bytes it holds.
    SecureBytes clear;
    std::size_t most = 0;
    for (const EntryRecord& r : records)
        most += static_cast<std::size_t>(r.FieldView(Password).size()) * 3 / 4;
    clear.reserve(most);
    std::vector<std::size_t> ends;
    ends.reserve(static_cast<std::size_t>(records.size()));
    auto stopped = [stop](qsizetype i) {
        return stop && (i & 1023) == 0 && stop->load(std::memory_order_relaxed);
    };
    // Holds the record being decrypted when a CryptoError hits, reported as damagedRecord; it is
    // -1 outside the decryption pass.
    int at = -1;
    try {
        if (!records.isEmpty()) {
            cipher.KeyFromPassphrase(oldKey);
            for (at = 0; at < records.size(); ++at) {
                if (stopped(at)) {
                    result.ok = false;
                    result.error = QStringLiteral("Stopped");
                    return result;
                }
                const FieldText stored = records.at(at).FieldView(Password);
                if (stored.IsWide())
                    cipher.DecryptTextAppend(stored.Utf16(), clear);
                else
                    cipher.DecryptTextAppend(stored.Latin1(), clear);
                ends.push_back(clear.size());
            }
            // From here on, an error is not blamed on a record.
            at = -1;
        }
        SessionKeyRenewal made;
        made.passwordEnds.reserve(records.size());
        // A password's cipher text is as long under any key: the old fields give the room.
        qsizetype room = 0;
        for (const EntryRecord& r : records)
            room += r.FieldView(Password).size();
        made.passwordText.reserve(room);
        if (!records.isEmpty()) {
            cipher.KeyFromPassphrase(newKey);
            const PasswordTag tag(cipher);
            std::size_t start = 0;
            for (const std::size_t end : ends) {
                // Polled by the count of passwords made, every 1024.
                if (stopped(made.passwordEnds.size())) {
                    result.ok = false;
                    result.error = QStringLiteral("Stopped");
                    return result;
                }
                // Password i is the slice [start, end) of the clear buffer, tagged under the new
                // key.
                made.passwordText += cipher.EncryptText(ByteView(clear.data() + start, end - start), &tag);
                made.passwordEnds.append(made.passwordText.size());
                start = end;
            }
        }
        // out changes only here, after every password is made, so a stop or error leaves it as it
        // was. On success, cipher stays keyed with the new key.
        out = std::move(made);
    } catch (const CryptoError& e) {
        result.ok = false;
        result.damagedRecord = at;
        result.error = QString::fromLatin1(e.what());
    }
    return result;
}

void SessionKeys::ApplyRenewal(QList<EntryRecord>& records, SessionKeyRenewal&& renewal)
{
    QList<EntryRecord> renewed = RecordsWithPasswords(records, renewal);
    // Record by record, so that the records stay where they lie.
    for (qsizetype i = 0; i < records.size() && i < renewed.size(); ++i)
        records[i] = std::move(renewed[i]);
    // After the swap, renewal holds the old wrapped key.
    WrappedSessionKey.swap(renewal.wrappedSessionKey);
}

QList<EntryRecord> SessionKeys::RecordsWithPasswords(const QList<EntryRecord>& records,
                                                     const SessionKeyRenewal& renewal, const std::atomic<bool>* stop)
{
    // Blocks of about the card's size, up to 4 MiB each (records hold about 300 bytes).
    const std::size_t blockBytes =
        std::clamp<std::size_t>(static_cast<std::size_t>(records.size()) * 320, 64 * 1024, (std::size_t(4) << 20) - 64);
    RecordTextBlock::Builder builder(blockBytes);
    QList<EntryRecord> out;
    out.reserve(records.size());
    for (qsizetype i = 0; i < records.size(); ++i) {
        // A stop yields an empty list, not a partial one.
        if ((i & 1023) == 0 && stop && stop->load(std::memory_order_relaxed))
            return {};
        EntryRecord r = records.at(i);
        // Records beyond the renewal's count keep their stored password.
        if (i < renewal.Count())
            builder.SetField(r, Password, renewal.Password(i));
        out.append(std::move(r));
    }
    return out;
}

void SessionKeys::CountReencryption()
{
    ++reencryptionCount;
    lastReencryption = QTime::currentTime();
}

ReencryptResult SessionKeys::RenewSessionKey(QList<EntryRecord>& records)
{
    SessionKeyRenewal renewal;
    // On failure, neither the records nor WrappedSessionKey change.
    const ReencryptResult result = PrepareRenewal(records, renewal);
    if (result.ok)
        ApplyRenewal(records, std::move(renewal));
    return result;
}

ReencryptResult SessionKeys::ReencryptPasswords(QList<EntryRecord>& records)
{
    ReencryptResult result = RenewSessionKey(records);
    // Only a completed re-encryption is counted and timed.
    if (result.ok)
        CountReencryption();
    return result;
}
