#pragma once

#include <QDateTime>

// The time of day as the program reads it (lock hints, the session start). The program uses
// the system clock; tests install one they set by hand.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime Now() const = 0;

    // The system's local time.
    static Clock& System();
};

// A clock that stands still until it is set or advanced.
class ManualClock : public Clock {
public:
    explicit ManualClock(const QDateTime& now) : now_(now) {}
    QDateTime Now() const override { return now_; }
    void Set(const QDateTime& now) { now_ = now; }
    void AddSecs(qint64 seconds) { now_ = now_.addSecs(seconds); }

private:
    QDateTime now_;
};
