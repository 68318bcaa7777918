#pragma once

#include "services/generatorhook.h"
#include "secureinput/ui/safetypanel.h"

#include <QString>

#include <functional>

class AutoTypeEngine;
class KeyInjector;
struct ShellServices;

// What the auto-typing windows (the recipe window, the entry editor's auto-typing page) use of
// the program: the shell's services, the recipe player on the desktop's keys and windows, and a
// few hooks of the main window. The program fills it; tests fill it with the fakes of
// tests/support. Hooks left empty do nothing.
struct AutoTypeServices {
    explicit AutoTypeServices(ShellServices& shell_) : shell(shell_) {}

    ShellServices& shell;
    // The recipe player, made at its first use; null (after a box saying why) where keys
    // cannot be sent to other windows.
    std::function<AutoTypeEngine*()> player;
    OpenGenerator openGenerator;                     // the generator for the recipe window
    std::function<SafetyPanel::Flags()> safetyFlags; // the main window's protection flags
    std::function<void()> stopClipboardCountdown;    // before the recipe window shows

    AutoTypeEngine* Player() const { return player ? player() : nullptr; }
};
