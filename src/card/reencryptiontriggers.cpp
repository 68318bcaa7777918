/*
 * Turns the configured trigger switches into flags and decides, event by event, whether the
 * passwords are re-encrypted. A one-second counter drives the clock trigger. FromSettings reads
 * each key once through the given lookup, Fires checks the flags for one event, and Tick is called
 * once a second with the same triggers.
 */
#include "card/reencryptiontriggers.h"

ReencryptionTriggers ReencryptionTriggers::FromSettings(const std::function<QString(const QString& key)>& value)
{
    auto on = [&](const char* key) {
        const QString v = value(QString::fromLatin1(key));
        return v.isNull() || v == QLatin1String("True");
    };
    ReencryptionTriggers t;
    if (on("NorvEncryptionEventMouse")) {
        t.Lab_ev1 = true;
        // The key is stored with a trailing blank.
        const bool left = on("NorvEncryptionLeftMouse ");
        // Left and right exclude each other: when mouse events are on, exactly one of the two is
        // set; when they are off, both stay false.
        t.Lab_even1 = left;
        t.Lab_even2 = !left;
    }
    t.Lab_ev2 = on("NorvEncryptionClockEvent");
    if (t.Lab_ev2) {
        const QString v = value(QStringLiteral("NorvEncryptionClockTime"));
        bool ok = false;
        const int minutes = v.isNull() ? 3 : v.trimmed().toInt(&ok);
        // A missing period gives 3, and so does one that does not read or lies outside 3 to 99:
        // "120" or "x" give 3, while " 7 " gives 7.
        t.Lab_clock = (v.isNull() || ok) && minutes >= 3 && minutes <= 99 ? minutes : 3;
    }
    t.Lab_ev3 = on("NorvEncryptionOpenWindow");
    t.lab_ev4 = on("NorvEncryptionCloseWindow");
    t.Lab_ev5 = on("NorvEncryptionDecPasw");
    t.Lab_ev6 = on("NorvEncryptionClipbrd");
    t.Lab_ev7 = on("NorvEncryptionMem");
    return t;
}

bool ReencryptionTriggers::Fires(ReencryptTrigger trigger, bool hasEntries) const
{
    switch (trigger) {
    case ReencryptTrigger::TreeClick:
    case ReencryptTrigger::GridClick:
        return Lab_ev1 && Lab_even1 && hasEntries;
    case ReencryptTrigger::TreePopup:
        return Lab_ev1 && Lab_even2 && hasEntries;
    case ReencryptTrigger::GridRightButton:
    case ReencryptTrigger::GridPopup:
        // These fire even for a card with no records.
        return true;
    case ReencryptTrigger::DecodePasswords:
        return Lab_ev5 && hasEntries;
    case ReencryptTrigger::ShowAllToggle:
        return hasEntries;
    case ReencryptTrigger::Clipboard:
        return Lab_ev6 && hasEntries;
    case ReencryptTrigger::SaveCard:
        return Lab_ev7 && hasEntries;
    case ReencryptTrigger::DialogShown:
        return Lab_ev3 && hasEntries;
    case ReencryptTrigger::DialogClosed:
        return lab_ev4 && hasEntries;
    }
    return false;
}

bool ReencryptionClock::Tick(const ReencryptionTriggers& triggers, bool hasEntries)
{
    if (++Lab_csec == 60) {
        Lab_csec = 0;
        ++Lab_cmin;
    }
    if (Lab_cmin != triggers.Lab_clock)
        return false;
    Lab_cmin = 0;
    return triggers.Lab_ev2 && hasEntries;
}
