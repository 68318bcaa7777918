#pragma once

#include "autotype/autotypenotifier.h"

#include <functional>

class MessageBoxHost;

// The program's notifier of keystroke sending and the recipe player: its boxes are the
// program's message boxes, and while keys are sent the program's own windows keep handling
// their events. A window that shows a verdict sets the two hooks.
class QtAutoTypeNotifier : public AutoTypeNotifier {
public:
    explicit QtAutoTypeNotifier(MessageBoxHost& box) : box_(box) {}

    void ShowMessage(const QString& caption, const QString& text) override;
    void ShowVerdict(bool passed) override;
    void FocusRecipe() override;
    void ProcessEvents() override;

    std::function<void(bool passed)> onVerdict;
    std::function<void()> onFocusRecipe;

private:
    MessageBoxHost& box_;
};
