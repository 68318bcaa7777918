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
