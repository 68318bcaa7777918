// libFuzzer target for the card text parser. Any input must parse or be refused without a
// crash; a text that parses must write back to a text that parses to the same writing.
#include "card/cardtext.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CardModel card;
    QString key;
    if (!CardText::ParseCardPlaintext(ByteView(data, size), card, key))
        return 0;

    SecureBytes first;
    if (!CardText::BuildCardPlaintext(card, key, first))
        std::abort(); // everything the reader gives back can be written
    CardModel again;
    QString againKey;
    QString error;
    CardDamage damage;
    if (!CardText::ParseCardPlaintext(first, again, againKey, &error, &damage))
        std::abort(); // the writer's text always reads back
    SecureBytes second;
    if (!CardText::BuildCardPlaintext(again, againKey, second))
        std::abort();
    // Writing is a fixed point after one read, for a text without signs of damage (a damaged
    // one may have more passwords marked as damaged at each read).
    if (!damage.Found() && second != first)
        std::abort();
    return 0;
}
