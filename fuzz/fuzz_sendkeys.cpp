// libFuzzer target for the key-description parser: any text parses or is refused without a
// crash, and no description, whole or stopped early, leaves a key down or releases a key that
// is not down. A key pressed while down stays down once, as on the X server ("%%" holds Alt
// with two key-down events and one key-up).
#include "fuzzsupport.h"

#include "autotype/sendkeysparser.h"

#include <QSet>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(Fuzz::Bytes(data, size));
    QList<KeyAction> actions;
    SendKeysParser::Parse(text, &actions);
    QSet<std::uint32_t> down;
    for (const KeyAction& a : actions) {
        if (a.kind == KeyAction::Kind::Press)
            down.insert(a.keysym);
        else if (a.kind == KeyAction::Kind::Release && !down.remove(a.keysym))
            std::abort();
    }
    if (!down.isEmpty())
        std::abort();
    return 0;
}
