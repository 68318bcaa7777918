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
    if (!CardText::ParseCardPlaintext(first, again, againKey))
        std::abort(); // the writer's text always reads back
    SecureBytes second;
    if (!CardText::BuildCardPlaintext(again, againKey, second) || second != first)
        std::abort(); // writing is a fixed point after one read
    return 0;
}
