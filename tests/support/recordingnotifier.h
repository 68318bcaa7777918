#pragma once

#include "autotype/autotypenotifier.h"

#include <QStringList>

#include <functional>

// Notifier for tests: each call becomes a line ("box SendKeys: No Close", "verdict passed",
// "focus recipe"); the lines go to `lines` and, when set, to a shared log as well.
class RecordingNotifier : public AutoTypeNotifier {
public:
    void ShowMessage(const QString& caption, const QString& text) override;
    void ShowVerdict(bool passed) override;
    void FocusRecipe() override;
    void ProcessEvents() override;

    QStringList lines;
    QStringList* sharedLog = nullptr;
    int processEventsCalls = 0;
    std::function<void()> onProcessEvents; // runs inside ProcessEvents (tests move the focus here)

private:
    void Add(const QString& line);
};
