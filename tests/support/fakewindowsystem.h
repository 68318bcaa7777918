#pragma once

#include "services/windowsystem.h"

// Window system for tests: a list of windows the test sets up, activation only moves a field.
class FakeWindowSystem : public WindowSystem {
public:
    QString Problem() const override { return problem; }
    QList<Window> TopLevelWindows() override { return windows; }
    std::uint64_t ActiveWindow() override { return active; }
    bool Activate(std::uint64_t id) override;

    std::uint64_t Add(const QString& title); // a new window; returns its id

    QList<Window> windows;
    std::uint64_t active = 0;
    QString problem;
    bool refuseActivation = false; // Activate finds the window but focus does not move
    int activations = 0;
};
