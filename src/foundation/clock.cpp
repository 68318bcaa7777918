/*
 * Supplies the one process-wide clock, which returns the current local time.
 */
#include "foundation/clock.h"

namespace {

class SystemClock : public Clock {
public:
    QDateTime Now() const override { return QDateTime::currentDateTime(); }
};

} // namespace

Clock& Clock::System()
{
    static SystemClock clock;
    return clock;
}
