#pragma once

#include <QString>

// Text from outside the program (a file name from a package, a line from the server) as it may
// be shown: every control character, bidirectional control and other invisible formatting
// character is written as "<U+XXXX>", so nothing is hidden and nothing reorders what follows.
namespace VisibleText {

QString Of(const QString& text);

// The same, cut in the middle with "…" when it is longer than maxChars characters.
QString Cut(const QString& text, int maxChars);

} // namespace VisibleText
