/*
 * Divides the two counts and pads with zeros until two digits precede the comma.
 */
#include "generator/ratiotext.h"

#include <QLocale>

QString RatioText(int incomplete, int complete)
{
    const double ratio = complete != 0 ? static_cast<double>(incomplete) / complete : incomplete;
    QString text = QLocale(QLocale::Italian).toString(ratio, 'f', 2);
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    // For 0.5 the text is "0,50" with the comma at index 1, so one zero gives "00,50".
    if (comma >= 0 && comma < 2)
        text.prepend(QString(2 - comma, QLatin1Char('0')));
    return text;
}
