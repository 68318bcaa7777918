#pragma once

#include "services/countdowntimer.h"

#include <functional>
#include <utility>

// A one-second timer that the test ticks itself: a second passes at each Tick.
class ManualTimer : public CountdownTimer {
public:
    explicit ManualTimer(std::function<void()> onTick = {}) : m_onTick(std::move(onTick)) {}
    void Start() override { active = true; }
    void Stop() override { active = false; }
    bool IsActive() const override { return active; }
    // A second passes: the owner's tick runs while the timer runs, as with a real timer.
    void Tick()
    {
        if (active && m_onTick)
            m_onTick();
    }
    // The owner's tick runs whether the timer runs or not.
    void Fire()
    {
        if (m_onTick)
            m_onTick();
    }
    bool active = false;

private:
    std::function<void()> m_onTick;
};
