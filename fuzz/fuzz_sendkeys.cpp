// libFuzzer target for the key-description parser: any text parses or is refused without a
// crash, and no description, whole or stopped early, leaves a key down or releases a key that
// it did not press.
#include "fuzzsupport.h"

#include "autotype/sendkeysparser.h"

#include <QHash>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(Fuzz::Bytes(data, size));
    QList<KeyAction> actions;
    SendKeysParser::Parse(text, &actions);
    QHash<std::uint32_t, int> down;
    for (const KeyAction& a : actions) {
        if (a.kind == KeyAction::Kind::Press)
            ++down[a.keysym];
        else if (a.kind == KeyAction::Kind::Release && --down[a.keysym] < 0)
            std::abort();
    }
    for (const int n : std::as_const(down)) {
        if (n != 0)
            std::abort();
    }
    return 0;
}
