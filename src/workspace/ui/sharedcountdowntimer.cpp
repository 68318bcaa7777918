/*
 * Adapts a QTimer owned elsewhere to the CountdownTimer interface by forwarding start, stop and
 * the active check.
 */
#include "workspace/ui/sharedcountdowntimer.h"

#include <QTimer>

SharedCountdownTimer::SharedCountdownTimer(QTimer& timer) : timer_(timer) {}

void SharedCountdownTimer::Start() { timer_.start(); }

void SharedCountdownTimer::Stop() { timer_.stop(); }

bool SharedCountdownTimer::IsActive() const { return timer_.isActive(); }
