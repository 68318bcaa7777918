#pragma once

// Looks for a secret in everything a window shows or hands to the platform: the text, display
// text and input-method view of every line edit, the accessible texts of every widget, and the
// text of labels, buttons and combo boxes. Used after typing a distinctive password.

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QWidget>

// Where the secret (or any piece of it of `piece` characters) shows in the window; empty when
// nowhere.
inline QStringList PlacesHoldingInClear(QWidget* root, const QString& secret, int piece = 4)
{
    QStringList pieces;
    for (int i = 0; i + piece <= secret.size(); ++i)
        pieces << secret.mid(i, piece);
    auto holds = [&](const QString& text) {
        for (const QString& p : pieces) {
            if (text.contains(p))
                return true;
        }
        return false;
    };
    QStringList places;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        const QString name = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            if (holds(e->text()) || holds(e->displayText()))
                places << name + QStringLiteral(" text");
            for (Qt::InputMethodQuery q : {Qt::ImSurroundingText, Qt::ImCurrentSelection, Qt::ImTextBeforeCursor,
                                           Qt::ImTextAfterCursor}) {
                if (holds(e->inputMethodQuery(q).toString()))
                    places << name + QStringLiteral(" input method");
            }
        }
        if (auto* l = qobject_cast<QLabel*>(w); l && holds(l->text()))
            places << name + QStringLiteral(" label");
        if (auto* b = qobject_cast<QAbstractButton*>(w); b && (holds(b->text()) || holds(b->toolTip())))
            places << name + QStringLiteral(" button");
        if (auto* c = qobject_cast<QComboBox*>(w); c && holds(c->currentText()))
            places << name + QStringLiteral(" combo");
        if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w)) {
            for (QAccessible::Text t : {QAccessible::Name, QAccessible::Value, QAccessible::Description}) {
                if (holds(a->text(t)))
                    places << name + QStringLiteral(" accessible");
            }
            if (QAccessibleTextInterface* ti = a->textInterface(); ti && holds(ti->text(0, ti->characterCount())))
                places << name + QStringLiteral(" accessible text");
        }
    }
    return places;
}
