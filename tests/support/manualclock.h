#pragma once

#include "foundation/clock.h"

// A clock for tests that stands still until it is set or advanced.
class ManualClock : public Clock {
public:
    explicit ManualClock(const QDateTime& now) : now_(now) {}
    QDateTime Now() const override { return now_; }
    void Set(const QDateTime& now) { now_ = now; }
    void AddSecs(qint64 seconds) { now_ = now_.addSecs(seconds); }

private:
    QDateTime now_;
};
