/*
 * Connects the timer's timeout to onTick, skipping an empty callback; the interval is set before
 * any Start.
 */
#include "services/qtcountdowntimer.h"

QtCountdownTimer::QtCountdownTimer(std::function<void()> onTick, int intervalMs)
{
    timer_.setInterval(intervalMs);
    QObject::connect(&timer_, &QTimer::timeout, [tick = std::move(onTick)] {
        if (tick)
            tick();
    });
}
