// libFuzzer target for the card container: a card with a valid check block for a fixed master
// key and a fuzzed body, under each of the three ciphers. The first byte picks the cipher and
// whether the rest is the card text (sealed here, so the parser sees it after decryption) or the
// encrypted body itself (decrypted into whatever it becomes). Either way the card must open or
// be refused without a crash, and a card that opens must seal and open again to the same text.
#include "fuzzsupport.h"

#include "card/cardfile.h"
#include "card/cardtext.h"
#include "crypto/tdcp_blockcipher.h"
#include "crypto/tlbrijndael.h"

#include <cstdlib>

namespace {

struct Components
{
    TLbRijndael Lbr1{cmECB, ks256};
    TDCP_rijndael rijndael1;
    TDCP_twofish twofish1;
    TDCP_blowfish blowfish1;
    CardCiphers ciphers{Lbr1, rijndael1, twofish1, blowfish1};
    const ByteView masterKey = AsBytes(std::string_view("chiave di prova"));
    SecureBytes keyBlock;

    Components()
    {
        keyBlock = CardContainer::DeriveCardKey(Lbr1, CardContainer::MasterPassphrase(masterKey), 1);
    }
};

Components& Shared()
{
    static Components components;
    return components;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    Components& c = Shared();
    const int cipher = data[0] % 3;
    const bool rawBody = (data[0] & 0x80) != 0;
    const ByteView rest(data + 1, size - 1);

    SecureBytes file;
    if (rawBody) {
        file = CardContainer::Seal(c.ciphers, cipher, c.keyBlock, SecureBytes());
        file.insert(file.end(), rest.begin(), rest.end());
    } else {
        file = CardContainer::Seal(c.ciphers, cipher, c.keyBlock, ToSecure(rest));
    }

    CardModel card;
    QString sessionKey;
    int number = -1;
    const CardOutcome opened = CardFile::UnsealCard(file, c.masterKey, c.ciphers, 1, card, sessionKey, number);
    if (opened.result == CardResult::PasswordMismatch)
        std::abort(); // the check block is valid: the key always matches
    if (!opened.ok())
        return 0;
    if (number != cipher)
        std::abort();

    SecureBytes text;
    if (!CardText::BuildCardPlaintext(card, sessionKey, text))
        std::abort(); // whatever opened can be written
    const SecureBytes again = CardContainer::Seal(c.ciphers, cipher, c.keyBlock, text);
    CardModel reopened;
    QString reopenedKey;
    const CardOutcome reopenedOutcome = CardFile::UnsealCard(again, c.masterKey, c.ciphers, 1, reopened, reopenedKey, number);
    if (!reopenedOutcome.ok())
        std::abort(); // what was written opens
    SecureBytes second;
    if (!CardText::BuildCardPlaintext(reopened, reopenedKey, second))
        std::abort();
    // A text without signs of damage is a fixed point; a damaged one may have more passwords
    // marked as damaged at each open (those within reach of the signs).
    if (!reopenedOutcome.damage.Found() && second != text)
        std::abort();
    return 0;
}
