#include "common/ui/plaintextmemo.h"

#include <QMimeData>

PlainTextMemo::PlainTextMemo(QWidget* parent)
    : QPlainTextEdit(parent)
{
}

bool PlainTextMemo::canInsertFromMimeData(const QMimeData* source) const
{
    return source && source->hasText() && !source->text().isEmpty();
}

void PlainTextMemo::insertFromMimeData(const QMimeData* source)
{
    if (!source)
        return;
    // Read once: the owner of an X selection can go between two questions about its formats.
    const QString text = source->text();
    if (text.isEmpty())
        return;
    QMimeData plain;
    plain.setText(text);
    QPlainTextEdit::insertFromMimeData(&plain);
}
