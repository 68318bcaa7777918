/*
 * Implements CountdownTimer over a member QTimer whose interval defaults to 1000 milliseconds.
 * Start, Stop and IsActive pass straight to it, and the tick callback is bound once at
 * construction.
 */
#pragma once

#include "services/countdowntimer.h"

#include <QTimer>

#include <functional>

// CountdownTimer over a QTimer of the given interval.
class QtCountdownTimer : public CountdownTimer {
public:
    explicit QtCountdownTimer(std::function<void()> onTick, int intervalMs = 1000);
    void Start() override { timer_.start(); }
    void Stop() override { timer_.stop(); }
    bool IsActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
};
