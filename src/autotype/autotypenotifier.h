#pragma once

#include <QString>

// What keystroke sending and the recipe player tell their host window. The window layer shows
// real boxes; tests record the calls.
class AutoTypeNotifier {
public:
    virtual ~AutoTypeNotifier() = default;
    // A modal box with one OK button; returns when it was dismissed.
    virtual void ShowMessage(const QString& caption, const QString& text) = 0;
    // The verdict of a test run: "Test passed!" with its icon, or "Test failed!" with its icon.
    virtual void ShowVerdict(bool passed) { (void)passed; }
    // The recipe was refused: the focus goes to the recipe field.
    virtual void FocusRecipe() {}
    // Lets the host's own windows handle their pending events while keys are being sent.
    virtual void ProcessEvents() {}
};
