#pragma once

#include "workspace/countdowntimer.h"

class QTimer;

// CountdownTimer over a timer that its owner keeps and ticks (the main window's Timer2): the
// owner connects the timer's timeout to the countdown; this only starts, stops and reports it.
class SharedCountdownTimer : public CountdownTimer {
public:
    explicit SharedCountdownTimer(QTimer& timer);
    void Start() override;
    void Stop() override;
    bool IsActive() const override;

private:
    QTimer& timer_;
};
