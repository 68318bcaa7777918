#pragma once

#include "services/keyinjector.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSet>
#include <QStringList>
#include <QWidget>

// Stands in for the X server in widget tests: every key typed is posted to the widget that has
// the focus, as the display server would deliver it after the sender has returned.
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
    int HeldModifiers() override { return 0; }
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
    QStringList locks;  // lock changes asked for
};
