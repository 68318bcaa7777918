#include "card/sessionkeys.h"

#include "card/cardcontainer.h"
#include "crypto/cryptoerror.h"
#include "crypto/randomsource.h"
#include "crypto/tlbrijndael.h"

#include <QTime>

#include <vector>

namespace {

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
    static const QByteArray pool = BuildPool();
    return pool;
}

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
    SecureWipe(WrappedSessionPassphrase);
    WrappedSessionPassphrase.clear();
    try {
        const SecureBytes passphrase = Draw(kSessionPassphraseLength);
        const SecureBytes wrappingKey = Draw(kWrappingKeyLength);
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
    const SecureBytes key = Draw(kSessionKeyLength);
    c_.Rinpas.KeyFromPassphrase(sessionKeySecret_);
    return c_.Rinpas.EncryptText(key);
}

bool SessionKeys::MakeSessionKey()
{
    try {
        QString fresh = NewWrappedSessionKey();
        WrappedSessionKey.swap(fresh);
        return true;
    } catch (const CryptoError&) {
        return false;
    }
}

SecureBytes SessionKeys::UnwrapSessionKey(const QString& wrapped) const
{
    c_.Rinpas.KeyFromPassphrase(sessionKeySecret_);
    return c_.Rinpas.DecryptText(wrapped);
}

int SessionKeys::UnwrappedSessionKeyLength(const QString& wrapped) const
{
    try {
        const std::size_t length = UnwrapSessionKey(wrapped).size();
        return length == 0 ? -1 : static_cast<int>(length);
    } catch (const CryptoError&) {
        return -1;
    }
}

void SessionKeys::LoadSessionKey()
{
    c_.Lbrd.KeyFromPassphrase(UnwrapSessionKey(WrappedSessionKey));
}

void SessionKeys::LoadSessionPassphrase()
{
    c_.Lbrd.KeyFromPassphrase(c_.Rin1.DecryptText(WrappedSessionPassphrase));
}

QString SessionKeys::WrapMaster(ByteView masterKey)
{
    LoadSessionPassphrase();
    return c_.Lbrd.EncryptText(CardContainer::MasterPassphrase(masterKey));
}

void SessionKeys::WrapMasterPassphrase(ByteView masterKey)
{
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
    return c_.Lbrd.EncryptText(clear);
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
    bool keyed = true;
    try {
        LoadSessionKey();
    } catch (const CryptoError&) {
        keyed = false;
    }
    SecureBytes clear;
    FieldText::WideRoom room;
    for (int i = 0; i < records.size(); ++i) {
        bool ok = keyed;
        clear.clear();
        if (ok) {
            try {
                c_.Lbrd.DecryptTextAppend(records.at(i).FieldView(Password).Wide(room), clear);
            } catch (const CryptoError&) {
                ok = false;
            }
        }
        visit(i, ok ? &clear : nullptr);
        Botan::secure_scrub_memory(clear.data(), clear.size());
    }
}

ReencryptResult SessionKeys::PrepareRenewal(const QList<EntryRecord>& records, SessionKeyRenewal& out)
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
    int at = -1;
    try {
        if (!records.isEmpty()) {
            LoadSessionKey();
            for (at = 0; at < records.size(); ++at) {
                const FieldText stored = records.at(at).FieldView(Password);
                if (stored.IsWide())
                    c_.Lbrd.DecryptTextAppend(stored.Utf16(), clear);
                else
                    c_.Lbrd.DecryptTextAppend(stored.Latin1(), clear);
                ends.push_back(clear.size());
            }
            at = -1;
        }
        SessionKeyRenewal made;
        made.wrappedSessionKey = NewWrappedSessionKey();
        made.passwordEnds.reserve(records.size());
        // A password's cipher text is as long under any key: the old fields give the room.
        qsizetype room = 0;
        for (const EntryRecord& r : records)
            room += r.FieldView(Password).size();
        made.passwordText.reserve(room);
        if (!records.isEmpty()) {
            c_.Lbrd.KeyFromPassphrase(UnwrapSessionKey(made.wrappedSessionKey));
            std::size_t start = 0;
            for (const std::size_t end : ends) {
                made.passwordText += c_.Lbrd.EncryptText(ByteView(clear.data() + start, end - start));
                made.passwordEnds.append(made.passwordText.size());
                start = end;
            }
        }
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
    for (qsizetype i = 0; i < records.size() && i < renewal.Count(); ++i)
        records[i].SetField(Password, renewal.Password(i));
    WrappedSessionKey.swap(renewal.wrappedSessionKey);
}

ReencryptResult SessionKeys::RenewSessionKey(QList<EntryRecord>& records)
{
    SessionKeyRenewal renewal;
    const ReencryptResult result = PrepareRenewal(records, renewal);
    if (result.ok)
        ApplyRenewal(records, std::move(renewal));
    return result;
}

ReencryptResult SessionKeys::ReencryptPasswords(QList<EntryRecord>& records)
{
    ReencryptResult result = RenewSessionKey(records);
    if (result.ok) {
        ++lab_cripta;
        Chart3Title = QStringLiteral(" Norvella encryption archive: ") + QTime::currentTime().toString(QStringLiteral("hh.mm.ss"));
    }
    return result;
}
