#pragma once

// A repeating one-second timer that the owner ticks through its callback.
class CountdownTimer {
public:
    virtual ~CountdownTimer() = default;
    virtual void Start() = 0; // restarts a running timer
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;
};
