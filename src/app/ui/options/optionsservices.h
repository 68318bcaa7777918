#pragma once

#include "platform/desktopintegration.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <functional>

struct ShellServices;
class QWidget;

// What the options window uses of the running program: the shell's services and the few things
// only this window needs. The program fills it; a test fills it with fakes.
struct OptionsServices {
    explicit OptionsServices(ShellServices& shell_) : shell(shell_) {}

    ShellServices& shell;

    // `Lab_opzioni`: the page to open ("1" to "10"; anything else opens page 1), set back to 0 when
    // the window hides.
    int startPage = 0;
    std::function<void()> resetStartPage;

    // Where associations and shortcuts go, and what they start.
    DesktopIntegration::Roots desktopRoots;
    DesktopIntegration::Program program;

    // Saves the main window's layout lines and with them the whole configuration (sound choices).
    std::function<void()> saveLayout;

    // The colour and font dialogs; an invalid colour or an empty family is a cancel. Qt's own when empty.
    std::function<QColor(QWidget* parent, const QColor& initial)> chooseColor;
    std::function<QFont(QWidget* parent, const QFont& initial, bool* ok)> chooseFont;
};
