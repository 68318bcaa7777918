// libFuzzer target for key files (".srd"). The first byte picks the mode: either the rest is the
// encrypted body behind a valid check block for a fixed path (decrypted into whatever it
// becomes), or it is split at zero bytes into a password and decoy words that are sealed and
// read back. The reader must never crash, and a password without line breaks must come back
// exactly as written.
#include "fuzzsupport.h"

#include "card/keyfile.h"
#include "crypto/tdcp_blockcipher.h"
#include "crypto/tlbrijndael.h"

#include <cstdlib>

namespace {

struct Components {
    TLbRijndael Lbrd{cmCBC, ks256};
    TDCP_rijndael rijndael1;
    KeyFile keys{Lbrd, rijndael1, AsBytes(std::string_view("segreto dei file"))};
    const QString path = QStringLiteral("/home/utente/Chiavi/banca.srd");
};

Components& Shared()
{
    static Components components;
    return components;
}

QByteArray WithoutLineBreaks(QByteArray bytes)
{
    bytes.replace('\r', "");
    bytes.replace('\n', "");
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    Components& c = Shared();
    const QByteArray rest = Fuzz::Bytes(data + 1, size - 1);
    SecureBytes key;
    if ((data[0] & 1) != 0) {
        SecureBytes file = c.keys.SealKeyFile(c.path, ByteView(), {}, {});
        file.resize(32);
        file.insert(file.end(), rest.begin(), rest.end());
        (void)c.keys.UnsealKeyFile(c.path, file, key);
        return 0;
    }
    QList<QByteArray> parts = rest.split('\0');
    const QByteArray password = WithoutLineBreaks(parts.takeFirst());
    QList<QByteArray> before, after;
    for (int i = 0; i < KeyFile::kDecoyWords; ++i) {
        const QByteArray word = i < parts.size() ? WithoutLineBreaks(parts.at(i)) : QByteArray("parola");
        before.append(word.isEmpty() ? QByteArray("x") : word);
        after.prepend(before.last());
    }
    const SecureBytes file = c.keys.SealKeyFile(c.path, AsBytes(password), before, after);
    if (c.keys.UnsealKeyFile(c.path, file, key) != KeyFileResult::Ok)
        std::abort(); // what was written reads
    if (QByteArray(reinterpret_cast<const char*>(key.data()), static_cast<qsizetype>(key.size())) != password)
        std::abort(); // and gives the password back
    SecureBytes other;
    if (c.keys.UnsealKeyFile(c.path + QStringLiteral("x"), file, other) == KeyFileResult::Ok)
        std::abort(); // bound to its path
    return 0;
}
