/*
 * Holds back keys pressed before the box in front came up. BoxUp records the time, DropPress marks
 * keys pressed no later than it, and DropRelease drops them until they are released.
 */
#include "app/typedahead.h"

void TypedAhead::BoxUp(quint32 upAt)
{
    state_ = State::Up;
    upAt_ = upAt;
}

void TypedAhead::NoBox()
{
    state_ = State::None;
    ahead_.clear();
}

bool TypedAhead::DropPress(quint32 code, quint32 time)
{
    if (state_ == State::None)
        return false;
    if (ahead_.contains(code))
        return true;
    // Time 0 is never ahead. With upAt_ 500, a press at 500 is ahead (Earlier(500,500) is false),
    // but a press at 501 is not.
    const bool ahead = time != 0 && !Earlier(upAt_, time);
    if (ahead)
        ahead_.insert(code);
    return ahead;
}

bool TypedAhead::DropRelease(quint32 code, bool stillDown)
{
    if (state_ == State::None || !ahead_.contains(code))
        return false;
    if (!stillDown)
        ahead_.remove(code);
    return true;
}
