#pragma once

#include <QAbstractNativeEventFilter>
#include <QString>

// A log of the clicks, focus moves, maps and window-manager requests (the close among them) the
// program takes from the X server, each as Qt hands it on, and of what the program did with the
// ones it serves itself (Note). Written line by line to the file the environment variable
// NORVELLA_INPUT_LOG names; without it nothing is kept. It tells, when a click or a close seems
// lost, whether it reached the program and when. Keys are never written.
class X11InputLog : public QAbstractNativeEventFilter {
public:
    static constexpr const char* kVariable = "NORVELLA_INPUT_LOG";

    // Starts the log on the application when the variable names a file (once a process).
    static void StartFromEnvironment();
    // Whether the log is kept.
    static bool On();
    // A line of the program's own; nothing when the log is not kept.
    static void Note(const QString& what);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
};
