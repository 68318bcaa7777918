/*
 * Escapes hidden characters for display. Of walks the text by code point and writes each control,
 * format, line or paragraph separator, surrogate or unassigned character as "<U+XXXX>". Cut
 * escapes first and then shortens the result.
 */
#include "foundation/visibletext.h"

#include <QChar>
#include <QList>

namespace VisibleText {

namespace {

bool IsHidden(char32_t code)
{
    switch (QChar::category(code)) {
    case QChar::Other_Control:        // C0, DEL, C1
    case QChar::Other_Format:         // bidirectional marks, embeddings, overrides, isolates; zero-width characters
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_Surrogate:      // a half of a pair
    case QChar::Other_NotAssigned:
        return true;
    default:
        return false;
    }
}

} // namespace

QString Of(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    // toUcs4 joins surrogate pairs, so only an unpaired half reaches Other_Surrogate.
    for (const char32_t code : text.toUcs4()) {
        if (IsHidden(code))
            shown += QStringLiteral("<U+%1>").arg(static_cast<uint>(code), 4, 16, QLatin1Char('0')).toUpper();
        else
            shown += QString::fromUcs4(&code, 1);
    }
    return shown;
}

QString Cut(const QString& text, int maxChars)
{
    const QString shown = Of(text);
    if (shown.size() <= maxChars || maxChars < 3)
        return shown;
    // Example: maxChars 10 keeps 4 characters, then "…", then 5. Below 3, no cut is made.
    const qsizetype head = (maxChars - 1) / 2;
    const qsizetype tail = maxChars - 1 - head;
    return shown.left(head) + QChar(0x2026) + shown.right(tail);
}

} // namespace VisibleText
