#pragma once

#include "services/keyinjector.h"

#include <QApplication>
#include <QKeyEvent>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QWidget>

// Stands in for the X server in widget tests: every key typed is posted to the widget that has
// the focus, as the display server would deliver it after the sender has returned. Decoys are
// recorded and, as the display's own injector keeps them, never delivered to the program.
class LoopbackInjector : public KeyInjector {
public:
    QString Problem() const override { return QString(); }
    bool KeyDown(std::uint32_t) override { return true; }
    bool KeyUp(std::uint32_t) override { return true; }
    bool TypeKeysym(std::uint32_t keysym) override
    {
        const QChar c(static_cast<char16_t>(keysym));
        const QString text = capsLock ? QString(c).toUpper() : QString(c);
        typed += text;
        ++keys;
        const int key = c.toUpper().unicode();
        if (down.contains(key))
            return true; // the server does not press a key that is already down: nothing comes
        if (QWidget* target = QApplication::focusWidget()) {
            QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
            QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
        }
        return true;
    }
    QString TypeDecoys(const QString& text) override
    {
        decoys << text;
        decoyFocus << QApplication::focusWidget();
        for (QChar c : text)
            heldTapped += down.contains(c.toUpper().unicode()) ? 1 : 0;
        typed += text;
        keys += static_cast<int>(text.size());
        return text;
    }
    int HeldModifiers() override { return heldModifiers; }
    bool CapsLock() override { return capsLock; }
    void SetCapsLock(bool on) override
    {
        capsLock = on;
        locks << (on ? QStringLiteral("caps on") : QStringLiteral("caps off"));
    }
    bool NumLock() override { return false; }
    void SetNumLock(bool) override {}
    bool EscapePressed() override { return false; }
    void Sync() override {}

    QString typed;      // every decoy character, in order
    int keys = 0;
    bool capsLock = false;
    QSet<int> down;     // keys the user holds down (Qt key codes)
    int heldModifiers = 0;
    QStringList decoys;            // each decoy text, in order
    QList<QWidget*> decoyFocus;    // the focus widget when each was typed
    int heldTapped = 0;            // decoys on a key the user held down
    QStringList locks;  // lock changes asked for
};
