#include "secureinput/decoytext.h"

#include "crypto/randomsource.h"

namespace {

bool Alphanumeric(int code)
{
    return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
}

} // namespace

DecoyText::DecoyText(RandomSource& random) : random_(random) {}

QString DecoyText::Draws()
{
    // Draws from 1 to 100 until 62 codes of digits and letters are kept: the small letters
    // stop at "d".
    QString pool;
    while (pool.size() < kPoolLimit) {
        const int code = static_cast<int>(random_.Below(100)) + 1;
        if (Alphanumeric(code))
            pool += QChar(code);
    }
    return pool;
}

QString DecoyText::Pool()
{
    QString pool = Draws();
    const QString other = Draws();
    // A piece of the second pool (length and start each below 40), followed by a blank.
    const int length = static_cast<int>(random_.Below(40));
    const int start = std::max(1, static_cast<int>(random_.Below(40)));
    const QString piece = other.mid(start - 1, length) + QLatin1Char(' ');
    const int place = static_cast<int>(random_.Below(9));
    if (place <= 3)
        pool = piece + pool;
    else if (place <= 6)
        pool = QLatin1Char(' ') + piece + QLatin1Char(' ') + pool;
    return pool.left(kPoolLimit);
}

QString DecoyText::Burst()
{
    const int length = static_cast<int>(random_.Below(kLongestBurst + 1));
    return Pool().left(length);
}

int DecoyText::SliderPosition()
{
    return static_cast<int>(random_.Below(9));
}

bool DecoyText::IsDecoyCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'd') || u == ' ';
}
