/*
 * Wraps the application's QClipboard behind ClipboardAccess, using only the Clipboard mode. Each
 * call returns false, empty or nothing when no clipboard exists. MakeMimeData builds the one
 * payload that both SetText and the record grid's text drags use.
 */
#include "workspace/ui/qtclipboardaccess.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

QMimeData* QtClipboardAccess::MakeMimeData(const QString& text, bool secret)
{
    auto* data = new QMimeData;
    data->setText(text);
    // The hint is an extra format next to the plain text. Readers that ignore it still get the
    // text through setText.
    if (secret)
        data->setData(QString::fromLatin1(kHintFormat), QByteArrayLiteral("secret"));
    return data;
}

bool QtClipboardAccess::SetText(const QString& text, bool secret)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    // QClipboard takes ownership of the QMimeData, so the object created by MakeMimeData is not
    // deleted here.
    clipboard->setMimeData(MakeMimeData(text, secret), QClipboard::Clipboard);
    return true;
}

bool QtClipboardAccess::HoldsText() const
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
    return data && data->hasText();
}

QString QtClipboardAccess::Text() const
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text(QClipboard::Clipboard) : QString();
}

void QtClipboardAccess::Clear()
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->clear(QClipboard::Clipboard);
}
